/*
 * Checks the listed row first, so a stale row is refused without a question. A "no" gives nullopt;
 * otherwise the result of remove is passed on unchanged.
 */
#include "ui/ListedRowDelete.h"

#include "ui/Msg.h"

namespace vorda {

std::optional<QString> DeleteListedRow(QWidget *parent, Db &db, const RowNaming &naming,
                                       const ShownRow &listed, const QString &question,
                                       const std::function<QString()> &remove)
{
    const QString stale = ShownRowRefusal(db, naming, listed, RowAct::Delete);
    if (!stale.isEmpty())
        return stale;
    if (!Msg::ask(question, parent))
        return std::nullopt;
    return remove();
}

} // namespace vorda
