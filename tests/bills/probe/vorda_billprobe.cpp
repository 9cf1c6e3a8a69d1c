// A workstation that only saves delivery notes, as a separate process: the crash and
// concurrency tests run several at once or kill one at random moments.
//
//   vorda_billprobe save-loop DB          saves delivery notes, sales returns, sales orders,
//                                        goods-in and goods-out stock bills until killed: new
//                                        ones and new versions of stored notes, returns and
//                                        orders, each note with its goods-out bill, each return
//                                        with its goods-in bill, goods-out bills shipping older
//                                        notes;
//                                        prints "ready", then "saved N" after each save
//   vorda_billprobe save-bills DB N TAG  saves N new delivery notes of three lines, each line's
//                                        note "TAG-i-line"; prints "ok" or "fail <reason>"
//   vorda_billprobe save-stock DB N TAG  the same with N new goods-in stock bills
//   vorda_billprobe ship-note DB ID N    saves N goods-out bills, each shipping 1 of lines 1 and
//                                        2 of the delivery note ID
//   vorda_billprobe save-returns DB N TAG the same with N new sales returns, each with its
//                                        goods-in bill
//
//   vorda_billprobe save-orders DB N TAG saves N new sales orders of three lines, noted as above
//   vorda_billprobe move-order DB ID N   saves the order ID N times, its lines turned round each
//                                        time (the delivery lines quoting them follow)
//   vorda_billprobe quote-notes DB ID N  saves N delivery notes, each delivering 1 against lines
//                                        1 and 2 of the order ID
//
// DB is a SQLite file or a PostgreSQL description. Every bill carries the number of its lines
// in fzbbillno, so that a checker can tell a whole bill from a part of one.
#include "base/Db.h"
#include "base/SysParas.h"
#include "bills/BillFollowUps.h"
#include "bills/OrderBill.h"
#include "bills/ReturnBill.h"
#include "stock/StockBills.h"
#include "support/ProbeOutput.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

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

// What a window that opened the stored bill holds of it: its number and save stamp.
BillDocument opened(Db &db, const char *table, BillDocument d)
{
    if (d.interId == QLatin1String("0"))
        return d;
    Query q = db.query(QStringLiteral("select fbillno,FSaveStamp from ") + QLatin1String(table) +
                           QStringLiteral(" where FInterID=? order by FEntryID limit 1"),
                       {d.interId.toLongLong()});
    if (q.next()) {
        d.loadedBillNo = q.text(0);
        d.loadedStamp = q.text(1);
    }
    return d;
}

bool prepare(Db &db)
{
    LoadSysParas(db);
    SysParas.UserName = QStringLiteral("probe");
    SysParas.savepanduan = QStringLiteral("1");
    SysParas.SSHAUTO = QStringLiteral("1");
    SysParas.STHAUTO = QStringLiteral("1");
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
        // Of the sales bills every other one is a return.
        const bool salesReturn = (n / 3) % 2 == 1;
        if (n % 2 == 0) {
            // A new version of a stored bill of the kind, with another number of lines.
            Query q = db->query(QStringLiteral("select FInterID,fbillno from cqsalebill where "
                                               "FEntryID=1 and ftype=? order by FInterID desc "
                                               "limit 5"),
                                {salesReturn ? 2 : 1});
            std::vector<std::pair<QString, QString>> bills;
            while (q.next())
                bills.emplace_back(q.text(0), q.text(1));
            if (!bills.empty()) {
                const auto &b = bills[size_t(random->bounded(int(bills.size())))];
                id = b.first;
                number = b.second;
            }
        }
        // A third of the saves are a sales order's, new or stored, a third a new goods-in stock
        // bill's, the others a delivery note's.
        BillSaveResult r;
        if (n % 3 == 0) {
            id = QStringLiteral("0");
            number = QStringLiteral("新");
            Query q = db->query(QStringLiteral("select FInterID,fbillno from cqorderbill where "
                                               "FEntryID=1 order by FInterID desc limit 1"));
            if (n % 2 == 0 && q.next()) {
                id = q.text(0);
                number = q.text(1);
            }
            r = SaveOrder(*db, opened(*db, "cqorderbill", document(id, number, lines, QString())));
        } else if (n % 3 == 1 && n % 2 == 0) {
            // Half of those a goods-out bill shipping 1 of each line of a note that is no
            // longer saved again (past the five newest): its shipped lines must stay.
            const QString note = db->scalarText(
                QStringLiteral("select FInterID from cqsalebill where ftype=1 and FEntryID=1 "
                               "order by FInterID desc limit 1 offset 5"));
            const int noteLines = note.isEmpty()
                                      ? 0
                                      : db->scalar(QStringLiteral("select count(*) from cqsalebill "
                                                                  "where FInterID=?"),
                                                   {note.toLongLong()})
                                            .toInt();
            if (noteLines == 0) {
                // Too few notes yet: one more, so that later rounds have old notes to ship.
                r = SaveDeliveryNote(
                    *db, document(QStringLiteral("0"), QStringLiteral("新"), lines, QString()));
                if (!r.saved) {
                    say(QStringLiteral("fail ") + r.refusal.message);
                    return 3;
                }
                say(QStringLiteral("saved %1").arg(n));
                continue;
            }
            BillDocument d = document(QStringLiteral("0"), QStringLiteral("新"),
                                      std::max(1, std::min(lines, noteLines)), QString());
            d.header.insert(QStringLiteral("fstock"), QStringLiteral("成品仓"));
            d.columns.push_back({QStringLiteral("FSaleInterID"), QString(), true, false, false});
            d.columns.push_back({QStringLiteral("FSaleEntryID"), QString(), true, false, false});
            for (size_t i = 0; i < d.lines.size(); ++i) {
                d.lines[i].cells[2] = QStringLiteral("1");
                d.lines[i].cells.push_back(noteLines > 0 ? note : QString());
                d.lines[i].cells.push_back(noteLines > 0 ? QString::number(i + 1) : QString());
            }
            r = SaveOutStockBill(*db, d);
        } else if (n % 3 == 1) {
            BillDocument d = document(QStringLiteral("0"), QStringLiteral("新"), lines, QString());
            d.header.insert(QStringLiteral("fstock"), QStringLiteral("成品仓"));
            r = SaveInStockBill(*db, d);
        } else if (salesReturn) {
            r = SaveReturn(*db, opened(*db, "cqsalebill", document(id, number, lines, QString())));
        } else {
            r = SaveDeliveryNote(*db,
                                 opened(*db, "cqsalebill", document(id, number, lines, QString())));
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

// Runs `save` `count` times on one connection; prints "ok" or "fail <reason>".
int repeat(const QString &description, int count,
           const std::function<BillSaveResult(Db &, int)> &save)
{
    try {
        auto db = Db::open(description);
        prepare(*db);
        for (int i = 1; i <= count; ++i) {
            const BillSaveResult r = save(*db, i);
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

BillSaveResult moveOrder(Db &db, const QString &id)
{
    Query q = db.query(QStringLiteral("select fbillno,FEntryID,fxinghao,fguige,fqty,FSaveStamp "
                                      "from cqorderbill where FInterID=? order by FEntryID desc"),
                       {id.toLongLong()});
    std::vector<BillLine> lines;
    QString number, stamp;
    while (q.next()) {
        number = q.text(0);
        stamp = q.text(5);
        BillLine l;
        l.cells = {q.text(2), q.text(3), q.text(4), QString(), QString(), QString(), QString()};
        l.storedEntry = q.value(1).toInt();
        lines.push_back(l);
    }
    BillDocument d = document(id, number, 0, QString());
    d.loadedBillNo = number;
    d.loadedStamp = stamp;
    d.lines = lines;
    return SaveOrder(db, d);
}

BillSaveResult quoteNote(Db &db, const QString &orderId)
{
    BillDocument d = document(QStringLiteral("0"), QStringLiteral("新"), 2, QString());
    d.columns.push_back({QStringLiteral("FQuoteInterID"), QString(), true, false, false});
    d.columns.push_back({QStringLiteral("FQuoteEntryID"), QString(), true, false, false});
    for (size_t i = 0; i < d.lines.size(); ++i) {
        d.lines[i].cells[2] = QStringLiteral("1");
        d.lines[i].cells.push_back(orderId);
        d.lines[i].cells.push_back(QString::number(i + 1));
    }
    return SaveDeliveryNote(db, d);
}

BillSaveResult shipNote(Db &db, const QString &noteId)
{
    BillDocument d = document(QStringLiteral("0"), QStringLiteral("新"), 2, QString());
    d.header.insert(QStringLiteral("fstock"), QStringLiteral("成品仓"));
    d.columns.push_back({QStringLiteral("FSaleInterID"), QString(), true, false, false});
    d.columns.push_back({QStringLiteral("FSaleEntryID"), QString(), true, false, false});
    for (size_t i = 0; i < d.lines.size(); ++i) {
        d.lines[i].cells[2] = QStringLiteral("1");
        d.lines[i].cells.push_back(noteId);
        d.lines[i].cells.push_back(QString::number(i + 1));
    }
    return SaveOutStockBill(db, d);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("save-loop"))
        return saveLoop(args[2]);
    if (args.size() >= 5 && args[1] == QLatin1String("save-bills"))
        return repeat(args[2], args[3].toInt(), [&](Db &db, int i) {
            return SaveDeliveryNote(db, document(QStringLiteral("0"), QStringLiteral("新"), 3,
                                                 args[4] + QStringLiteral("-%1").arg(i)));
        });
    if (args.size() >= 5 && args[1] == QLatin1String("save-orders"))
        return repeat(args[2], args[3].toInt(), [&](Db &db, int i) {
            return SaveOrder(db, document(QStringLiteral("0"), QStringLiteral("新"), 3,
                                          args[4] + QStringLiteral("-%1").arg(i)));
        });
    if (args.size() >= 5 && args[1] == QLatin1String("move-order"))
        return repeat(args[2], args[4].toInt(),
                      [&](Db &db, int) { return moveOrder(db, args[3]); });
    if (args.size() >= 5 && args[1] == QLatin1String("quote-notes"))
        return repeat(args[2], args[4].toInt(),
                      [&](Db &db, int) { return quoteNote(db, args[3]); });
    if (args.size() >= 5 && args[1] == QLatin1String("save-stock"))
        return repeat(args[2], args[3].toInt(), [&](Db &db, int i) {
            BillDocument d = document(QStringLiteral("0"), QStringLiteral("新"), 3,
                                      args[4] + QStringLiteral("-%1").arg(i));
            d.header.insert(QStringLiteral("fstock"), QStringLiteral("成品仓"));
            return SaveInStockBill(db, d);
        });
    if (args.size() >= 5 && args[1] == QLatin1String("ship-note"))
        return repeat(args[2], args[4].toInt(), [&](Db &db, int) { return shipNote(db, args[3]); });
    if (args.size() >= 5 && args[1] == QLatin1String("save-returns"))
        return repeat(args[2], args[3].toInt(), [&](Db &db, int i) {
            return SaveReturn(db, document(QStringLiteral("0"), QStringLiteral("新"), 3,
                                           args[4] + QStringLiteral("-%1").arg(i)));
        });
    say(QStringLiteral("usage: vorda_billprobe save-loop DB | save-bills DB N TAG | "
                       "save-orders DB N TAG | move-order DB ID N | quote-notes DB ID N | "
                       "save-stock DB N TAG | ship-note DB ID N | save-returns DB N TAG"));
    return 1;
}
