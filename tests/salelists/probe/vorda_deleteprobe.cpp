// A workstation that only deletes delivery notes from the bill list, as a separate process the
// crash test kills at random moments:
//
//   vorda_deleteprobe delete-loop DB   deletes the newest delivery note, one after the other,
//                                      until none is left; prints "ready", then "deleted N"
//                                      after each, and "done" at the end
//
// DB is a SQLite file or a PostgreSQL description.
#include "base/Db.h"
#include "base/SysParas.h"
#include "salelists/SaleBillList.h"
#include "support/ProbeOutput.h"
#include "support/ShownBills.h"

#include <QCoreApplication>

using namespace vorda;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args[1] != QLatin1String("delete-loop"))
        return 2;
    try {
        auto db = Db::open(args[2]);
        SysParas.UserName = QStringLiteral("probe");
        BillParas.BillName_ss = QStringLiteral("销售送货单");
        test::say(QStringLiteral("ready"));
        for (;;) {
            const QString id = db->scalarText(
                QStringLiteral("select max(FInterID) from cqsalebill where ftype=1"));
            if (id.isEmpty())
                break;
            // Listed, then deleted, as the list does.
            const QString refused = DeleteListedBill(
                *db, SaleListKind::Delivery,
                test::StoredAsShown(*db, "cqsalebill", id.toLongLong(), 1, ShownIn::List));
            test::say(refused.isEmpty() ? QStringLiteral("deleted ") + id
                                        : QStringLiteral("fail ") + refused);
        }
        test::say(QStringLiteral("done"));
    } catch (const std::exception &e) {
        test::say(QStringLiteral("fail ") + QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
