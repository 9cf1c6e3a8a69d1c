#include "ui/ListedRows.h"

#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QAbstractItemView>

namespace vorda {

namespace {

const char *const kRelistedText = "列表已重新查询，现显示的是库中当前的资料。";

// A refusal because the stored row is gone or another than `listed`, as opposed to a rule that
// keeps the row (in use …): checked again after the write's refusal, since it may have gone while
// the question was open.
bool rowIsStale(Db &db, const RowNaming &naming, const ShownRow &listed)
{
    return !ShownRowRefusal(db, naming, listed, RowAct::Delete).isEmpty();
}

} // namespace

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
    if (auto *grid = qobject_cast<DataGrid *>(view)) {
        grid->clearCurrentRow();
        return;
    }
    view->setCurrentIndex(QModelIndex());
    view->clearSelection();
}

QString RelistedRefusalText(const QString &refusal)
{
    QString told = refusal;
    const QString advice = QStringLiteral("请重新查询后再操作。");
    if (told.endsWith(advice))
        told.chop(advice.size());
    return told + QString::fromUtf8(kRelistedText);
}

bool DeleteListedRow(QWidget *parent, Db &db, const RowNaming &naming, const ShownRow &listed,
                     const QString &question, const std::function<QString()> &remove,
                     const RowList &list)
{
    // Nothing is asked about a row that is no longer the one listed.
    QString refused = ShownRowRefusal(db, naming, listed, RowAct::Delete);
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
        stale = rowIsStale(db, naming, listed);
    }
    if (stale) {
        RelistWithoutCurrentRow(list);
        Msg::info(RelistedRefusalText(refused), parent);
    } else {
        Msg::info(refused, parent);
    }
    return false;
}

namespace {

bool editListed(QWidget *parent, Db &db, const RowNaming &naming, qint64 key,
                const ShownRow *listed, const std::function<bool()> &edit, const RowList &list)
{
    const ShownRow opened = ReadShownRow(db, naming, key);
    if (opened.key == 0) {
        RelistWithoutCurrentRow(list);
        Msg::info(ListedRowGoneText(), parent);
        return false;
    }
    if (edit()) {
        if (list.relist)
            list.relist();
        return true;
    }
    const bool stale = !ShownRowRefusal(db, naming, opened, RowAct::Save).isEmpty() ||
                       (listed && !ShownRowRefusal(db, naming, *listed, RowAct::Save).isEmpty());
    if (stale)
        RelistWithoutCurrentRow(list);
    else if (list.relistAfterEveryEditor && list.relist)
        list.relist();
    return false;
}

} // namespace

bool EditListedRow(QWidget *parent, Db &db, const RowNaming &naming, qint64 key,
                   const std::function<bool()> &edit, const RowList &list)
{
    return editListed(parent, db, naming, key, nullptr, edit, list);
}

bool EditListedRow(QWidget *parent, Db &db, const RowNaming &naming, const ShownRow &listed,
                   const std::function<bool()> &edit, const RowList &list)
{
    return editListed(parent, db, naming, listed.key, &listed, edit, list);
}

} // namespace vorda
