// A workstation that only changes the status of delivery notes in batches, as a separate process
// the crash test kills at random moments and the concurrency test runs twice at once:
//
//   vorda_statusprobe status-loop DB FIRST LAST SEED PASSES
//       sets a status drawn from the five (rarely "已作废") on every note FIRST..LAST, one batch
//       per pass in random order, PASSES times (0: until killed); prints "ready", then
//       "changed ID" or "left ID" after each bill, and "ok" at the end
//
// DB is a SQLite file or a PostgreSQL description.
#include "base/BillStatus.h"
#include "base/Db.h"
#include "base/SysParas.h"
#include "bills/BillStatusService.h"
#include "bills/BillTraits.h"
#include "salelists/SaleBatch.h"
#include "support/ProbeOutput.h"
#include "support/ShownBills.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>

using namespace vorda;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 7 || args[1] != QLatin1String("status-loop"))
        return 2;
    try {
        auto db = Db::open(args[2]);
        SysParas.UserName = QStringLiteral("probe");
        BillParas.BillName_ss = QStringLiteral("销售送货单");
        const qint64 first = args[3].toLongLong(), last = args[4].toLongLong();
        QRandomGenerator random(args[5].toUInt());
        const int passes = args[6].toInt();
        const char *statuses[] = {kStatusNotPrinted, kStatusPrinted, kStatusSignedBack,
                                  kStatusPaid};
        // Listed once, as the batch window lists them.
        std::vector<BatchBill> bills;
        for (qint64 id = first; id <= last; ++id)
            bills.push_back(test::StoredAsShown(*db, "cqsalebill", id, 1, ShownIn::List));
        test::say(QStringLiteral("ready"));
        for (int pass = 0; passes == 0 || pass < passes; ++pass) {
            std::shuffle(bills.begin(), bills.end(), random);
            // Bill by bill as the batch window runs them; a database error ends the probe.
            for (const BatchBill &b : bills) {
                const QString status = random.bounded(20) == 0
                                           ? QString::fromUtf8(kStatusVoid)
                                           : QString::fromUtf8(statuses[random.bounded(4)]);
                const QString left = SetBillStatus(*db, DeliveryNoteTraits(), b, status,
                                                   QStringLiteral("销售送货单"));
                test::say((left.isEmpty() ? QStringLiteral("changed ") : QStringLiteral("left ")) +
                          QString::number(b.id));
            }
        }
        test::say(QStringLiteral("ok"));
    } catch (const std::exception &e) {
        test::say(QStringLiteral("fail ") + QString::fromUtf8(e.what()));
        return 1;
    }
    return 0;
}
