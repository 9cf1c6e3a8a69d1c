#pragma once
// The main window's three administrator items on the database file: "数据备份" (nbackup),
// "数据恢复" (nrestore) and the hidden "压缩和修复数据(X)" (nrepair). Each checks the
// administrator right first (restore and compaction again as they replace or compact); on
// PostgreSQL each only explains that the server's own tools serve. The work itself is app/Backup.h.

class QWidget;

namespace vorda {

void nbackupClick(QWidget *owner);
void nrestoreClick(QWidget *owner);
void nrepairClick(QWidget *owner);

} // namespace vorda
