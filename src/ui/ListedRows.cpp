/*
 * Helpers for acting on a row that a list shows. ListedRowCheckOf binds the database, the naming
 * and the listed row into two checks: the refusal for an act, and whether the row is gone. The
 * delete and edit routines run these checks before and after the user's action. They relist after
 * a success, and after a stale row they relist and drop the current row.
 */
#include "ui/ListedRows.h"

#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QAbstractItemView>

namespace vorda {

QString ListedRowGoneText()
{
    return QStringLiteral("该记录已在别处被删除。");
}

void RelistWithoutCurrentRow(const RowList &list)
{
    if (list.relist)
        list.relist();
    QAbstractItemView *view = list.view;
    if (!view)
        return;
    // A DataGrid clears its current row its own way; any other view has its current index and
    // selection reset.
    if (auto *grid = qobject_cast<DataGrid *>(view)) {
        grid->clearCurrentRow();
        return;
    }
    view->setCurrentIndex(QModelIndex());
    view->clearSelection();
}

QString RelistedRefusalText(const QString &refusal, const QString &shown)
{
    QString told = refusal;
    const QString advice = QStringLiteral("请重新查询后再操作。");
    // The advice to query again is dropped, because the list has just been queried again. A
    // refusal ending in it keeps only its front part, and the note on what is shown now follows.
    if (told.endsWith(advice))
        told.chop(advice.size());
    return told + QStringLiteral("列表已重新查询，现显示的是库中当前的") + shown +
           QStringLiteral("。");
}

ListedRowCheck ListedRowCheckOf(Db &db, const RowNaming &naming, const ShownRow &listed)
{
    // naming and listed are copied into the lambdas, but db is held by reference, so the check
    // must not outlive that Db. "Gone" means the stored row reads back with key 0.
    return {[&db, naming, listed](RowAct act) { return ShownRowRefusal(db, naming, listed, act); },
            [&db, naming, key = listed.key] { return ReadShownRow(db, naming, key).key == 0; }};
}

bool DeleteListedRow(QWidget *parent, const ListedRowCheck &check, const QString &question,
                     const std::function<QString()> &remove, const RowList &list)
{
    // Nothing is asked about a row that is no longer the one listed.
    QString refused = check.refusal(RowAct::Delete);
    bool stale = !refused.isEmpty();
    if (!stale) {
        if (!Msg::ask(question, parent))
            return false;
        refused = remove();
        if (refused.isEmpty()) {
            if (list.relist)
                list.relist();
            return true;
        }
        // Refused because the row went or changed while the question was open, or by a rule
        // that keeps it (in use …).
        stale = !check.refusal(RowAct::Delete).isEmpty();
    }
    // Only a stale row relists the list and drops its current row; a refusal by a rule leaves the
    // list as it is.
    if (stale) {
        RelistWithoutCurrentRow(list);
        Msg::info(RelistedRefusalText(refused), parent);
    } else {
        Msg::info(refused, parent);
    }
    return false;
}

bool DeleteListedRow(QWidget *parent, Db &db, const RowNaming &naming, const ShownRow &listed,
                     const QString &question, const std::function<QString()> &remove,
                     const RowList &list)
{
    return DeleteListedRow(parent, ListedRowCheckOf(db, naming, listed), question, remove, list);
}

bool EditListedRow(QWidget *parent, const ListedRowCheck &check, const std::function<bool()> &edit,
                   const RowList &list)
{
    if (check.gone()) {
        RelistWithoutCurrentRow(list);
        Msg::info(ListedRowGoneText(), parent);
        return false;
    }
    if (edit()) {
        if (list.relist)
            list.relist();
        return true;
    }
    // A failed edit whose save would now be refused points to a changed row, so the list is
    // relisted without it.
    if (!check.refusal(RowAct::Save).isEmpty())
        RelistWithoutCurrentRow(list);
    else if (list.relistAfterEveryEditor && list.relist)
        list.relist();
    return false;
}

bool EditListedRow(QWidget *parent, Db &db, const RowNaming &naming, const ShownRow &listed,
                   const std::function<bool()> &edit, const RowList &list)
{
    return EditListedRow(parent, ListedRowCheckOf(db, naming, listed), edit, list);
}

} // namespace vorda
