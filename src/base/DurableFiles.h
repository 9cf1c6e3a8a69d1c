#pragma once
// Putting a file in place so that a crash or a power cut leaves either the old file or the new
// one, whole: the new file is written under a name of its own, flushed to disk, renamed over
// (or beside) the old name in one step, and the folder flushed so that the rename lasts.

#include <QByteArray>
#include <QString>

namespace vorda {

// Flushes a file, or a folder (its entries, as after a rename), to disk. False when it cannot.
bool SyncPath(const QString &path, bool folder);

// Renames from to to unless to exists; never replaces. False, with errno EEXIST when to exists.
bool RenameWithoutReplacing(const QString &from, const QString &to);

// Renames from to to, replacing a file of that name in one step. False with errno set.
bool RenameReplacing(const QString &from, const QString &to);

// Removes an SQLite file with its journals ("-journal", "-wal", "-shm").
void RemoveWithJournals(const QString &path);

// Writes bytes to path so that a crash leaves the old file or the new one, whole: a file of its
// own beside path, flushed, renamed over path, the folder flushed. Returns "" when done, else
// why not (the old file is then untouched and the file of its own removed).
QString WriteFileDurably(const QString &path, const QByteArray &bytes);

// The system's text for an errno value.
QString SystemErrorText(int error);

} // namespace vorda
