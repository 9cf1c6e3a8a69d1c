#pragma once
// A row of master data or settings (an account, an item, a product, a warehouse, a class, a
// notice, an SMS template, a contact …) as a list or an editor read it. A delete or a save from
// there acts on the row stored under its key only while it is still the row read: one deleted
// since is not brought back nor written over, and one stored otherwise under the key (its name
// or code no longer the one read, as a workstation of an earlier release could leave it after
// giving a deleted row's key again) is not the row the user looked at.
//
// Two editors that save the same row one after the other, its name and code unchanged, both
// save: the later one's other fields win, as they always did.

#include "base/Db.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vorda {

// How the rows of a table are told apart by what the user sees: the key column and the columns
// that name a row (its name, its code). Program constants.
struct RowNaming {
    const char *table;
    const char *keyColumn;
    const char *nameColumns; // a select list: "FNAME,FACCOUNT"
};

struct ShownRow {
    qint64 key = 0;    // 0: no row (a new one)
    QStringList names; // the naming columns' texts as read with the key, in their order
};

enum class RowAct { Delete, Save };

// The refusals: "该记录已在别处被删除，不能删除。", "该记录已在别处被修改，不能保存。请重新查询后再操作。" …
QString ShownRowRefusalText(RowAct act, bool gone);

// "FItemID,FNAME,FACCOUNT": the key and the naming columns, to read a ShownRow with.
QString ShownRowColumns(const RowNaming &naming);
// The row read by a statement whose select list holds ShownRowColumns(naming) from `first` on.
ShownRow ShownRowOf(const Query &q, const RowNaming &naming, int first = 0);
// The row `key` among the rows a list read; one with no names when it is not among them (which
// no stored row passes for).
ShownRow ListedRowOf(const std::vector<ShownRow> &rows, qint64 key);
// The same for the key as the list's cell holds it; no row when the text is no key.
ShownRow ListedRowOf(const std::vector<ShownRow> &rows, const QString &keyText);
// The row stored under `key` now, as a list would read it; key 0 when there is none.
ShownRow ReadShownRow(Db &db, const RowNaming &naming, qint64 key);

// The refusal of `act` on `shown`, "" when the row stored under its key is still the row read.
// Inside the write's transaction, after its lock of the table, so that the answer holds for the
// write that follows.
QString ShownRowRefusal(Db &db, const RowNaming &naming, const ShownRow &shown, RowAct act);

// The refusal of an editor's save of the row `key`, the editor having read `read`: as
// ShownRowRefusal, a key other than the one read counting as no row read.
QString SavedRowRefusal(Db &db, const RowNaming &naming, qint64 key, const ShownRow &read);

// Runs `write` as one write action on the row `shown`: the table locked, the row checked, then
// written. The refusal when it is not the row read (nothing written); "" when written.
QString WriteShownRow(Db &db, const RowNaming &naming, const ShownRow &shown, RowAct act,
                      const std::function<void()> &write);

} // namespace vorda
