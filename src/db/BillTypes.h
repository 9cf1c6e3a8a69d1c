#pragma once
// Bill types (cqStockBillType): the caption under which each bill kind is shown, the prefix of
// its numbers and a description. The settings window lists the visible kinds; the bill type
// editor changes one kind. Kinds are never added or removed.

#include "base/Db.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

struct BillTypeRow {
    QString FTypeID;
    QString FName;
    QString FCaptionName;
    QString FPrefix;
    QString FDescription;
};

// The kinds that are not hidden, by FTypeID.
std::vector<BillTypeRow> LoadBillTypeRows(Db &db);
// One kind (hidden or not); nothing when there is no such row.
std::optional<BillTypeRow> LoadBillType(Db &db, const QString &typeId);

struct BillTypeFailure {
    enum Field { Caption, Prefix };
    QString message;
    Field field; // the entry that gets the focus
};

// Checks and writes the caption, prefix and description of one kind, all trimmed, in one
// transaction. The checks, in order: a caption, a prefix, no other kind (hidden ones included)
// with exactly this caption, none with exactly this prefix (letter case counts). Returns the
// first failed check with nothing written.
std::optional<BillTypeFailure> SaveBillType(Db &db, const QString &typeId, const QString &caption,
                                            const QString &prefix, const QString &description);

} // namespace vorda
