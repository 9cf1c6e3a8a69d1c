#pragma once
// What a list of rows (accounts, items, products, auxiliary entries, classes, notices, SMS rows,
// documents, print parameters …) does with the row its user chose: delete it, or open its editor,
// only while the stored row is still the one the list read (base/ShownRow.h). After a refusal the
// list shows what is stored and no row is current, so that the next 删除 or 编辑 acts on nothing
// the user did not choose: the row where the refused one stood may be another row now.

#include "base/ShownRow.h"

#include <QString>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace vorda {

// A list on screen: the view whose current row the actions act on, and how it reads its rows
// again (its search or its node).
struct RowList {
    QAbstractItemView *view = nullptr;
    std::function<void()> relist;
    // The list reads its rows again whenever the editor of one of them closes, saved or not.
    bool relistAfterEveryEditor = false;
};

// Said when the editor of a listed row is asked for a row deleted since.
QString ListedRowGoneText();

// The list reads its rows again and none stays current or selected until the user chooses one.
void RelistWithoutCurrentRow(const RowList &list);

// A refusal as said after the list was read again: the advice to search again is done already,
// so it says so instead ("…列表已重新查询，现显示的是库中当前的资料。", `shown` naming what the list
// shows).
QString RelistedRefusalText(const QString &refusal, const QString &shown = QStringLiteral("资料"));

// How a list tells whether the row it read is still the one stored: inside the action that
// checks it (after the table's lock) and before anything is asked or opened.
struct ListedRowCheck {
    // "" while the stored row is the one listed; else the refusal of `act` on it.
    std::function<QString(RowAct act)> refusal;
    // No row at all is stored under the listed row's key.
    std::function<bool()> gone;
};
// The check of a row of master data or settings as a list read it (base/ShownRow.h).
ListedRowCheck ListedRowCheckOf(Db &db, const RowNaming &naming, const ShownRow &listed);

// Checks the listed row against the stored one, then asks `question` (yes or no). `remove`
// deletes the row in one write action with what goes with it (its log entry), checks it again
// there and returns its refusal ("" when deleted). After a delete the list is read again. After a
// refusal because the row is gone or no longer the one listed, the list is read again with no
// row current and the refusal said; any other refusal (the row is in use …) is said and the list
// stays as it is, its row current. True when the row was deleted.
bool DeleteListedRow(QWidget *parent, const ListedRowCheck &check, const QString &question,
                     const std::function<QString()> &remove, const RowList &list);
bool DeleteListedRow(QWidget *parent, Db &db, const RowNaming &naming, const ShownRow &listed,
                     const QString &question, const std::function<QString()> &remove,
                     const RowList &list);

// Opens the editor of the listed row: `edit` shows it (modally) and returns true when it saved.
// A row no longer stored opens no editor: ListedRowGoneText() is said and the list read again
// with no row current. After a save the list is read again. After an editor closed unsaved on a
// row that is no longer the one listed (its save refused, or the row changed elsewhere before or
// while it was open) too, with no row current; on the row as listed, only when the list reads
// again after every editor (its current row then left to it). True when the editor saved.
bool EditListedRow(QWidget *parent, const ListedRowCheck &check, const std::function<bool()> &edit,
                   const RowList &list);
bool EditListedRow(QWidget *parent, Db &db, const RowNaming &naming, const ShownRow &listed,
                   const std::function<bool()> &edit, const RowList &list);

} // namespace vorda
