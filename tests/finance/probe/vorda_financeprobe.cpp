// A workstation that only saves receipts and opening receivables, as a separate process: the
// crash and concurrency tests run several at once or kill one at random moments.
//
//   vorda_financeprobe save-loop DB         saves until killed: new receipts, new versions of
//                                           stored ones (fzbbillno counts the saves of each) and
//                                           opening receivables; prints "ready", then "saved N"
//                                           after each save
//   vorda_financeprobe save-docs DB N TAG   saves N new receipts and N opening receivables, each
//                                           with the memo "TAG-i"; prints "ok" or "fail <reason>"
//
// DB is a SQLite file or a PostgreSQL description.
#include "base/Db.h"
#include "base/SysParas.h"
#include "finance/FinanceDocs.h"
#include "finance/FinanceMasters.h"
#include "support/ProbeOutput.h"

#include <QCoreApplication>
#include <QRandomGenerator>

using namespace vorda;

namespace {

using test::say;

FinanceDoc receipt(const QString &id, const QString &memo, int amount)
{
    FinanceDoc d;
    d.id = id;
    d.date = QStringLiteral("2024-06-01");
    d.billNo = QStringLiteral("新");
    d.customer = QStringLiteral("甲公司");
    d.amount = QString::number(amount);
    d.maker = QStringLiteral("probe");
    d.memo = memo;
    return d;
}

void prepare(Db &db)
{
    LoadSysParas(db);
    SysParas.UserName = QStringLiteral("probe");
}

bool saveReceipt(Db &db, const FinanceDoc &d)
{
    const FinanceSaveResult r = SaveFinanceDoc(db, FinanceKindOf(FinanceKind::Receipt), d);
    if (!r.saved)
        say(QStringLiteral("fail ") + r.refusal.message);
    return r.saved;
}

bool saveOpening(Db &db, const QString &memo, int amount)
{
    const BillSaveRefusal r =
        SaveOpeningReceivable(db, {QStringLiteral("0"), QStringLiteral("甲公司"), QString(),
                                   QString::number(amount), QStringLiteral("2024-01-01"), memo});
    if (!r.message.isEmpty())
        say(QStringLiteral("fail ") + r.message);
    return r.message.isEmpty();
}

int saveLoop(const QString &description)
try {
    auto db = Db::open(description);
    prepare(*db);
    say(QStringLiteral("ready"));
    auto *random = QRandomGenerator::global();
    for (int n = 1;; ++n) {
        const int amount = 1 + int(random->bounded(1000));
        bool ok = true;
        if (n % 3 == 0) {
            ok = saveOpening(*db, QStringLiteral("loop"), amount);
        } else {
            // A receipt counts its saves in its own number: a checker finds as many log
            // entries as the row says it was saved.
            FinanceDoc d = receipt(QStringLiteral("0"), QStringLiteral("loop"), amount);
            d.zbBillNo = QStringLiteral("1");
            const QString last = db->scalarText(
                QStringLiteral("select max(FInterID) from cqsaleshoukuan where ftype=1"));
            FinanceDoc stored;
            if (n % 3 == 2 && !last.isEmpty() &&
                LoadFinanceDoc(*db, FinanceKindOf(FinanceKind::Receipt), last, stored)) {
                stored.zbBillNo = QString::number(stored.zbBillNo.toInt() + 1);
                stored.amount = QString::number(amount);
                d = stored;
            }
            ok = saveReceipt(*db, d);
        }
        if (!ok)
            return 3;
        say(QStringLiteral("saved %1").arg(n));
    }
} catch (const std::exception &e) {
    say(QStringLiteral("fail ") + ErrorText(e));
    return 2;
}

int saveDocs(const QString &description, int count, const QString &tag)
{
    try {
        auto db = Db::open(description);
        prepare(*db);
        for (int i = 1; i <= count; ++i) {
            const QString memo = tag + QStringLiteral("-%1").arg(i);
            if (!saveReceipt(*db, receipt(QStringLiteral("0"), memo, i)) ||
                !saveOpening(*db, memo, i))
                return 3;
        }
    } catch (const std::exception &e) {
        say(QStringLiteral("fail ") + ErrorText(e));
        return 2;
    }
    say(QStringLiteral("ok"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("save-loop"))
        return saveLoop(args[2]);
    if (args.size() >= 5 && args[1] == QLatin1String("save-docs"))
        return saveDocs(args[2], args[3].toInt(), args[4]);
    say(QStringLiteral("usage: vorda_financeprobe save-loop DB | save-docs DB N TAG"));
    return 1;
}
