// A workstation that only saves delivery notes, as a separate process: the crash and
// concurrency tests run several at once or kill one at random moments.
//
//   vorda_billprobe save-loop DB          saves delivery notes until killed: new ones and new
//                                        versions of stored ones, each with its goods-out bill,
//                                        and every third time a new goods-in stock bill;
//                                        prints "ready", then "saved N" after each save
//   vorda_billprobe save-bills DB N TAG  saves N new delivery notes of three lines, each line's
//                                        note "TAG-i-line"; prints "ok" or "fail <reason>"
//   vorda_billprobe save-stock DB N TAG  the same with N new goods-in stock bills
//
// DB is a SQLite file or a PostgreSQL description. Every bill carries the number of its lines
// in fzbbillno, so that a checker can tell a whole bill from a part of one.
#include "base/Db.h"
#include "base/SysParas.h"
#include "bills/BillFollowUps.h"
#include "stock/StockBills.h"
#include "support/ProbeOutput.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

using namespace vorda;

namespace {

using test::say;

const char *const kFields[] = {"FXINGHAO", "FGUIGE",       "FQTY",    "FPRICE",
                               "FAMOUNT",  "FDESCRIPTION", "FENTRYID"};

BillDocument document(const QString &id, const QString &billNo, int lines, const QString &note)
{
    BillDocument d;
    d.interId = id;
    d.header = {{"fbillno", billNo},
                {"fcs", QStringLiteral("甲公司")},
                {"fdate", QStringLiteral("2024-06-01")},
                {"fzbbillno", QString::number(lines)},
                {"fbillstatus", QString()},
                {"fzhidan", QStringLiteral("probe")}};
    for (const char *f : kFields)
        d.columns.push_back({QString::fromLatin1(f), QString::fromLatin1(f),
                             QLatin1String(f) != QLatin1String("FENTRYID"), false, false});
    for (int i = 1; i <= lines; ++i) {
        BillLine l;
        const double qty = i;
        l.cells = {QStringLiteral("产品%1").arg(i % 5),
                   QStringLiteral("规格%1").arg(i),
                   QString::number(qty),
                   QStringLiteral("2.5"),
                   QString::number(qty * 2.5),
                   note.isEmpty() ? QString() : note + QStringLiteral("-%1").arg(i),
                   QString()};
        d.lines.push_back(l);
    }
    return d;
}

bool prepare(Db &db)
{
    LoadSysParas(db);
    SysParas.UserName = QStringLiteral("probe");
    SysParas.savepanduan = QStringLiteral("1");
    SysParas.SSHAUTO = QStringLiteral("1");
    SysParas.CON_LOWESTPRICE = QStringLiteral("0");
    return true;
}

int saveLoop(const QString &description)
try {
    auto db = Db::open(description);
    prepare(*db);
    say(QStringLiteral("ready"));
    auto *random = QRandomGenerator::global();
    for (int n = 1;; ++n) {
        const int lines = 1 + int(random->bounded(12));
        QString id = QStringLiteral("0"), number = QStringLiteral("新");
        if (n % 2 == 0) {
            // A new version of a stored bill, with another number of lines.
            Query q = db->query(QStringLiteral("select FInterID,fbillno from cqsalebill where "
                                               "FEntryID=1 order by FInterID desc limit 5"));
            std::vector<std::pair<QString, QString>> bills;
            while (q.next())
                bills.emplace_back(q.text(0), q.text(1));
            if (!bills.empty()) {
                const auto &b = bills[size_t(random->bounded(int(bills.size())))];
                id = b.first;
                number = b.second;
            }
        }
        BillSaveResult r;
        if (n % 3 == 0) {
            BillDocument d = document(QStringLiteral("0"), QStringLiteral("新"), lines, QString());
            d.header.insert(QStringLiteral("fstock"), QStringLiteral("成品仓"));
            r = SaveInStockBill(*db, d);
        } else {
            r = SaveDeliveryNote(*db, document(id, number, lines, QString()));
        }
        if (!r.saved) {
            say(QStringLiteral("fail ") + r.refusal.message);
            return 3;
        }
        say(QStringLiteral("saved %1").arg(n));
    }
} catch (const std::exception &e) {
    say(QStringLiteral("fail ") + ErrorText(e));
    return 2;
}

int saveBills(const QString &description, int count, const QString &tag, bool stock)
{
    try {
        auto db = Db::open(description);
        prepare(*db);
        for (int i = 1; i <= count; ++i) {
            BillDocument d = document(QStringLiteral("0"), QStringLiteral("新"), 3,
                                      tag + QStringLiteral("-%1").arg(i));
            d.header.insert(QStringLiteral("fstock"), QStringLiteral("成品仓"));
            const BillSaveResult r = stock ? SaveInStockBill(*db, d) : SaveDeliveryNote(*db, d);
            if (!r.saved) {
                say(QStringLiteral("fail ") + r.refusal.message);
                return 3;
            }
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
    if (args.size() >= 5 && args[1] == QLatin1String("save-bills"))
        return saveBills(args[2], args[3].toInt(), args[4], false);
    if (args.size() >= 5 && args[1] == QLatin1String("save-stock"))
        return saveBills(args[2], args[3].toInt(), args[4], true);
    say(QStringLiteral("usage: vorda_billprobe save-loop DB | save-bills DB N TAG | "
                       "save-stock DB N TAG"));
    return 1;
}
