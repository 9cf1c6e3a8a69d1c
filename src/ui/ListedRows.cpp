#include "ui/ListedRowDelete.h"

#include "ui/Msg.h"

namespace vorda {

bool DeleteListedRow(QWidget *parent, Db &db, const RowNaming &naming, const ShownRow &listed,
                     const QString &question, const std::function<QString()> &remove,
                     const std::function<void()> &relist)
{
    // Nothing is asked about a row that is no longer the one listed.
    QString refused = ShownRowRefusal(db, naming, listed, RowAct::Delete);
    if (refused.isEmpty()) {
        if (!Msg::ask(question, parent))
            return false;
        refused = remove();
    }
    relist();
    if (!refused.isEmpty())
        Msg::info(refused, parent);
    return refused.isEmpty();
}

} // namespace vorda
