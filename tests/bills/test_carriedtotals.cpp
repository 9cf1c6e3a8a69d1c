// The totals carried forward per customer and per product per month, and the balances read from
// them: random sequences of what users do with delivery notes (saves, re-saves with other lines,
// dates and customers, voids, deletes, receipts, clearings, lines without customer or date)
// leave every total equal to a full recount, and the balance routines equal to sums over the
// lines themselves, to the cent.

#include "BillTestSupport.h"

#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/CarriedTotals.h"
#include "base/Numbers.h"
#include "bills/BillFollowUps.h"
#include "bills/BillStatusService.h"
#include "db/ClearData.h"
#include "db/Upgrade.h"

#include <QRandomGenerator>

#include <cmath>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const char *const kCustomers[] = {"甲公司", "乙公司", "Ａ商行"};
const char *const kProducts[] = {"螺丝", "螺母", "垫片"};

class CarriedTotalsTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::SSHAUTO, "1"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"}, std::pair{&TSysParas::AutoSaveCB, "0"},
              std::pair{&TSysParas::AUTOSAVECSINFO, "0"}, std::pair{&TSysParas::GRCBZERO, "0"},
              std::pair{&TSysParas::CON_LOWESTPRICE, "0"},
              std::pair{&TSysParas::jineround, "#0.00"}})
            setParameter(field, QString::fromUtf8(value));
        int code = 0;
        for (const char *c : kCustomers)
            InsertCustomer(*db, QString::fromUtf8(c), QStringLiteral("K%1").arg(++code));
    }

    QString pick(QRandomGenerator &r, const char *const *from, int n)
    {
        return QString::fromUtf8(from[r.bounded(n)]);
    }
    QString day(QRandomGenerator &r)
    {
        return QDate(2024, 1, 1).addDays(r.bounded(120)).toString(QStringLiteral("yyyy-MM-dd"));
    }

    BillDocument note(QRandomGenerator &r, const QString &id = QStringLiteral("0"),
                      const QString &number = QStringLiteral("新"))
    {
        BillDocument d;
        d.interId = id;
        d.header = {{"fbillno", number},
                    {"fcs", pick(r, kCustomers, 3)},
                    {"fdate", day(r)},
                    {"fzhidan", QStringLiteral("系统管理员")}};
        for (const char *f : {"FXINGHAO", "FGUIGE", "FQTY", "FPRICE", "FAMOUNT", "FENTRYID"})
            d.columns.push_back({QString::fromLatin1(f), QString::fromLatin1(f),
                                 QLatin1String(f) != QLatin1String("FENTRYID"), false,
                                 QLatin1String(f) != QLatin1String("FXINGHAO") &&
                                     QLatin1String(f) != QLatin1String("FGUIGE")});
        const int lines = 1 + int(r.bounded(4));
        for (int i = 0; i < lines; ++i) {
            const int qty = 1 + int(r.bounded(20));
            const double price = (50 + r.bounded(2000)) / 100.0;
            BillLine l;
            l.cells = {pick(r, kProducts, 3),
                       QStringLiteral("M6"),
                       QString::number(qty),
                       QString::number(price, 'f', 2),
                       QString::number(qty * price, 'f', 2),
                       QString::number(i + 1)};
            l.storedEntry = id == QLatin1String("0") ? 0 : i + 1;
            d.lines.push_back(l);
        }
        return d;
    }

    std::vector<std::pair<QString, QString>> notes() // id, number
    {
        std::vector<std::pair<QString, QString>> out;
        Query q = db->query(QStringLiteral("select FInterID, min(fbillno) from cqsalebill "
                                           "where ftype=1 group by FInterID order by FInterID"));
        while (q.next())
            out.emplace_back(q.text(0), q.text(1));
        return out;
    }

    // One thing a user (or another part of the program) does.
    void act(QRandomGenerator &r, int step)
    {
        const auto stored = notes();
        const auto any = [&] { return stored[size_t(r.bounded(int(stored.size())))]; };
        const int what = stored.empty() ? 0 : int(r.bounded(100));
        if (what < 35) {
            ASSERT_TRUE(SaveDeliveryNote(data.db(), note(r)).saved) << step;
        } else if (what < 60) {
            const auto [id, number] = any();
            const BillSaveResult saved = SaveDeliveryNote(data.db(), note(r, id, number));
            // A void note refuses, as the window does; nothing changes then.
            ASSERT_TRUE(saved.saved || !saved.refusal.message.isEmpty()) << step;
        } else if (what < 70) {
            RunStatusCommand(data.db(), DeliveryNoteTraits(), BillStatusCommand::Void,
                             StoredAsShown(data.db(), DeliveryNoteTraits(), any().first));
        } else if (what < 78) {
            const QString id = any().first;
            Db::Transaction tx(data.db());
            data.db().exec(QStringLiteral("delete from cqstockbill where fautoid=?"), {id});
            data.db().exec(QStringLiteral("delete from cqsalebill where FInterID=?"), {id});
            tx.commit();
        } else if (what < 90) {
            const auto [id, number] = any();
            MakeShoukuanBill(data.db(),
                             {StoredAsShown(data.db(), DeliveryNoteTraits(), id),
                              QString::number(1 + r.bounded(300)), QStringLiteral("现金"), day(r)});
        } else if (what < 93) {
            ClearData(data.db(),
                      *FindClearDataGroup(QString::fromLatin1(r.bounded(2) ? "b8" : "b10")));
        } else if (what < 95) {
            ClearData(data.db(), *FindClearDataGroup(QStringLiteral("b7")));
        } else {
            // Lines and receipts without a customer or a date, and an opening receivable.
            Db::Transaction tx(data.db());
            const qint64 next =
                data.db()
                    .scalar(QStringLiteral("select coalesce(max(FInterID),0)+1 from "
                                           "cqsalebill"))
                    .toLongLong();
            InsertBillRows(data.db(), next, 1,
                           {{"FBillStatus", QStringLiteral("未打印")}, {"famount", 7.25}},
                           {{{"fcs", r.bounded(2) ? QVariant(pick(r, kCustomers, 3)) : QVariant()}},
                            {{"fdate", day(r)}}});
            data.db().exec(QStringLiteral("insert into cqsaleshoukuan(FInterID,ftype,fcs,fdate,"
                                          "famount,FBillStatus) select coalesce(max(FInterID),0)"
                                          "+1,2,?,NULL,?,'未打印' from cqsaleshoukuan"),
                           {pick(r, kCustomers, 3), -12.5});
            // A stock line without a status counts in stock, as a printed one does.
            data.db().exec(
                QStringLiteral("insert into cqstockbill(FInterID,FEntryID,ftype,"
                               "fxinghao,fguige,fqty,famount,FBillStatus,fdate) "
                               "select coalesce(max(FInterID),0)+1,1,1,?,?,?,?,?,? "
                               "from cqstockbill"),
                {pick(r, kProducts, 3), r.bounded(2) ? QVariant(QStringLiteral("M6")) : QVariant(),
                 40, 80.0, r.bounded(2) ? QVariant(QStringLiteral("未打印")) : QVariant(), day(r)});
            tx.commit();
        }
    }

    // One thing done, then every total against a full recount.
    void actAndCompare(QRandomGenerator &r, int step)
    {
        act(r, step);
        if (HasFatalFailure())
            return;
        const QStringList differences = CarriedTotalsDifferences(*db);
        ASSERT_TRUE(differences.isEmpty())
            << "step " << step << ": " << differences.join(QStringLiteral("; ")).toStdString();
    }

    double lineSum(const QString &sql, const Params &params)
    {
        return db->scalar(sql, params).toDouble();
    }

    // Every balance routine on the totals against the same sum over the lines.
    void expectBalancesAsTheLines(int step)
    {
        const QString voided = QString::fromUtf8(kStatusVoid);
        // A sum that cancels out to a rounding remainder is 0, not "-0.00".
        const auto money = [](double v) {
            return FormatFloat(QStringLiteral("#0.00"), std::round(v * 1e6) / 1e6 + 0.0);
        };
        for (const char *c : kCustomers) {
            const QString customer = QString::fromUtf8(c);
            for (const QString date : {"2024-01-01", "2024-02-15", "2024-03-31", "2024-05-01"}) {
                const double sales = lineSum(
                    "select coalesce(sum(famount),0) from cqsalebill where FBillStatus<>? and "
                    "fcs=? and fdate<?",
                    {voided, customer, date});
                const double received = lineSum(
                    "select coalesce(sum(famount),0) from cqsaleshoukuan where FBillStatus<>? "
                    "and ftype=1 and fcs=? and fdate<?",
                    {voided, customer, date});
                const double opening =
                    lineSum("select coalesce(sum(famount*-1),0) from cqsaleshoukuan where "
                            "FBillStatus<>? and ftype=2 and fcs=?",
                            {voided, customer});
                EXPECT_EQ(GetCustomerOpeningBalance(*db, customer, date),
                          money(sales + opening - received))
                    << step << ' ' << c << ' ' << date.toStdString();
                const QString dayBefore =
                    QDate::fromString(date, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
                const double allSales = lineSum(
                    "select coalesce(sum(famount),0) from cqsalebill where FBillStatus<>? and "
                    "fdate<?",
                    {voided, date});
                const double allReceipts = lineSum(
                    "select coalesce(sum(famount),0) from cqsaleshoukuan where FBillStatus<>? "
                    "and fdate<?",
                    {voided, date});
                const double toReceipts = lineSum(
                    "select coalesce(sum(famount),0) from cqsaleshoukuan where FBillStatus<>? "
                    "and fdate<? and fcs=?",
                    {voided, date, customer});
                EXPECT_EQ(GetReceivableBalance(*db, customer, ReceivableAll, dayBefore),
                          money(allSales - allReceipts))
                    << step << ' ' << date.toStdString();
                EXPECT_EQ(GetReceivableBalance(*db, customer, ReceivableCustomerTo, dayBefore),
                          money(sales - toReceipts))
                    << step << ' ' << c << ' ' << date.toStdString();
            }
            const double sales =
                lineSum("select coalesce(sum(famount),0) from cqsalebill where FBillStatus<>? "
                        "and fcs=?",
                        {voided, customer});
            const double receipts =
                lineSum("select coalesce(sum(famount),0) from cqsaleshoukuan where "
                        "FBillStatus<>? and fcs=?",
                        {voided, customer});
            EXPECT_EQ(GetReceivableBalance(*db, customer, ReceivableCustomer, "2024-01-01"),
                      money(sales - receipts))
                << step << ' ' << c;
            EXPECT_EQ(GetReceivableBalance2(*db, customer, ReceivableCustomer, "2024-01-01"),
                      money(receipts))
                << step << ' ' << c;
        }
        for (const char *p : kProducts)
            for (const QString date : {"2024-02-01", "2024-03-17"}) {
                const ProductStock stock =
                    GetProductStockBefore(*db, QString::fromUtf8(p), QStringLiteral("M6"), date);
                Query q = db->query(QStringLiteral("select coalesce(sum(fqty),0), "
                                                   "coalesce(sum(famount),0) from cqstockbill "
                                                   "where coalesce(FBillStatus,'')<>? and "
                                                   "fxinghao=? and fguige=? and fdate<?"),
                                    {voided, QString::fromUtf8(p), QStringLiteral("M6"), date});
                ASSERT_TRUE(q.next());
                EXPECT_EQ(money(stock.qty), money(q.value(0).toDouble())) << step << ' ' << p;
                EXPECT_EQ(money(stock.amount), money(q.value(1).toDouble())) << step << ' ' << p;
            }
    }
};

TEST_F(CarriedTotalsTest, RandomWorkLeavesTheTotalsEqualToARecount)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator r(seed);
    for (int step = 0; step < 80; ++step) {
        actAndCompare(r, step);
        if (HasFatalFailure())
            return;
        if (step % 10 == 9)
            expectBalancesAsTheLines(step);
    }
    expectBalancesAsTheLines(80);
    EXPECT_GT(db->scalar(QStringLiteral("select count(*) from cqcustomertotal")).toInt(), 0);

    // The recount the upgrade runs gives the same totals.
    RecountCarriedTotals(*db);
    EXPECT_TRUE(CarriedTotalsDifferences(*db).isEmpty());
    expectBalancesAsTheLines(81);
}

// SQLite keeps the totals in the order of their key; a database whose totals an earlier release
// made as a table with a unique index gets them made again at the upgrade, recounted, and kept
// by the triggers as before.
TEST_F(CarriedTotalsTest, TotalsOfAnEarlierShapeAreMadeAgainInKeyOrderAtTheUpgrade)
{
    if (db->isPg())
        GTEST_SKIP() << "PostgreSQL keeps the tables with their unique index";
    QRandomGenerator r(33);
    for (int step = 0; step < 15; ++step)
        act(r, step);
    for (const QString &sql : SqliteCarriedTotalsDropSql())
        db->exec(sql);
    db->exec("create table cqcustomertotal (FSource INTEGER, FCS TEXT, FNulls INTEGER, FType "
             "INTEGER, FMonth TEXT, FAmount REAL)");
    db->exec("create unique index ux_cqcustomertotal on cqcustomertotal (FSource, FCS, FNulls, "
             "FType, FMonth)");
    db->exec("create table cqproducttotal (FXinghao TEXT, FGuige TEXT, FNulls INTEGER, FType "
             "INTEGER, FMonth TEXT, FQty REAL, FAmount REAL)");
    db->exec("create unique index ux_cqproducttotal on cqproducttotal (FXinghao, FGuige, FNulls, "
             "FType, FMonth)");
    const QStringList earlier = {kCustomerTotals, kProductTotals};
    for (const QString &sql : CarriedTotalsTriggerSql(*db, earlier))
        db->exec(sql);
    // The product totals' triggers of that release.
    for (const char *when : {"insert", "delete"})
        db->exec(QStringLiteral("create trigger trg_cqstockbill_totals_%1 after %2 on cqstockbill "
                                "begin insert or ignore into cqproducttotal(FXinghao,FGuige,"
                                "FNulls,FType,FMonth,FQty,FAmount) values ('',  '', 0, 0, '', "
                                "0, 0); end")
                     .arg(QLatin1String(when).left(3), QLatin1String(when)));
    RecountCarriedTotals(*db, earlier);
    for (int step = 15; step < 25; ++step)
        act(r, step);
    ASSERT_TRUE(CarriedTotalsDifferences(*db).isEmpty());

    RunDatabaseUpgrade(*db);
    EXPECT_TRUE(db->scalarText("select sql from sqlite_master where name='cqcustomertotal'")
                    .endsWith(QStringLiteral(" without rowid")));
    EXPECT_EQ(
        db->scalar("select count(*) from sqlite_master where name like 'ux_cq%total'").toInt(), 0);
    EXPECT_GT(db->scalar("select count(*) from cqcustomertotal").toInt(), 0);
    // The product totals went, with their triggers: the stock flow totals hold their sums.
    EXPECT_EQ(db->scalar("select count(*) from sqlite_master where name='cqproducttotal' or "
                         "tbl_name='cqproducttotal' or name like 'trg_cqstockbill_totals%'")
                  .toInt(),
              0);
    for (int step = 25; step < 45; ++step) {
        act(r, step);
        const QStringList differences = CarriedTotalsDifferences(*db);
        ASSERT_TRUE(differences.isEmpty())
            << "step " << step << ": " << differences.join(QStringLiteral("; ")).toStdString();
    }
    expectBalancesAsTheLines(45);
}

// PostgreSQL adds a statement's lines to the totals at once, one change per totals row (a bill
// of several lines of one product and month among them); a database whose triggers an earlier
// release made per line gets them replaced at the upgrade, and the totals it kept go on.
TEST_F(CarriedTotalsTest, EarlierTriggersPerLineAreReplacedAtTheUpgrade)
{
    if (!db->isPg())
        GTEST_SKIP() << "SQLite keeps the totals per line";
    QRandomGenerator r(51);
    for (int step = 0; step < 15; ++step)
        act(r, step);
    // The earlier release's one trigger per line and table, here one that refuses every change.
    QStringList triggers;
    Query q = db->query("select tgname, tgrelid::regclass::text from pg_trigger where not "
                        "tgisinternal and tgname like 'trg_%'");
    while (q.next())
        triggers << QStringLiteral("drop trigger ") + q.text(0) + QStringLiteral(" on ") +
                        q.text(1);
    ASSERT_FALSE(triggers.isEmpty());
    for (const QString &sql : triggers)
        db->exec(sql);
    db->exec("create function trg_cqsalebill_totals() returns trigger language plpgsql as "
             "$body$ begin raise exception 'earlier trigger'; end $body$");
    db->exec("create trigger trg_cqsalebill_totals after insert or delete on cqsalebill for each "
             "row execute function trg_cqsalebill_totals()");
    db->exec("delete from cq_ShippedRows where FName='carried totals per statement'");

    RunDatabaseUpgrade(*db);
    EXPECT_EQ(
        db->scalar("select count(*) from pg_proc where proname='trg_cqsalebill_totals'").toInt(),
        0);
    // Lines written and removed per statement on every line table; changed columns per line.
    EXPECT_EQ(db->scalar("select count(*) from pg_trigger where not tgisinternal and "
                         "tgname like 'trg_%' and tgtype & 1 = 0")
                  .toInt(),
              8);
    for (int step = 15; step < 40; ++step) {
        actAndCompare(r, step);
        if (HasFatalFailure())
            return;
    }
    expectBalancesAsTheLines(40);
}

// Totals whose triggers are gone (a file edited by hand, half restored) go wrong without a word.
// The whole upgrade, from the settings window's button or at the start after another program,
// makes every missing trigger again and recounts the totals they keep; the start of a database
// this program marked costs its one read and leaves them to the button.
TEST_F(CarriedTotalsTest, TheWholeUpgradeMakesMissingTriggersAgainAndRecountsTheirTotals)
{
    const auto dropSql = [this](const QString &name) {
        for (const QString &table : {QStringLiteral("cqsalebill"), QStringLiteral("cqstockbill"),
                                     QStringLiteral("cqsaleshoukuan")})
            if (name.startsWith(QStringLiteral("trg_") + table + QLatin1Char('_')))
                return QStringLiteral("drop trigger ") + name +
                       (db->isPg() ? QStringLiteral(" on ") + table : QString());
        return QString();
    };
    const auto dropAll = [&](const QStringList &names) {
        for (const QString &name : names)
            db->exec(dropSql(name));
    };
    const struct {
        const char *name;
        std::function<void()> spoil;
        bool byButton; // else a start after another program's upgrade
    } cases[] = {
        {"one trigger of the customer totals",
         [&] { dropAll(CarriedTotalsTriggerNames({kCustomerTotals}).mid(0, 1)); }, true},
        {"every trigger of the stock totals",
         [&] { dropAll(CarriedTotalsTriggerNames({kStockTotals})); }, true},
        {"every trigger", [&] { dropAll(CarriedTotalsTriggerNames()); }, false},
        {"a trigger disabled",
         [&] {
             if (db->isPg())
                 db->exec("alter table cqstockbill disable trigger trg_cqstockbill_flowtotals_ins");
             else
                 dropAll({QStringLiteral("trg_cqstockbill_flowtotals_ins")});
         },
         true},
    };
    QRandomGenerator r(87);
    int step = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        // The work of a shop meanwhile.
        for (const int end = step + 30; step < end;)
            act(r, step++);
        ASSERT_FALSE(CarriedTotalsDifferences(*db).isEmpty()) << "the totals went wrong";
        // A start of the database as this program left it reads its mark only.
        RunStartUpgrade(*db);
        EXPECT_FALSE(CarriedTotalsDifferences(*db).isEmpty());

        if (c.byButton) {
            EXPECT_TRUE(RunDatabaseUpgradeFromSettings(*db, {}));
        } else {
            db->exec("update cq_ShippedRows set FName='upgraded by another program' "
                     "where FName like 'upgraded by %'");
            RunStartUpgrade(*db);
        }
        EXPECT_TRUE(CarriedTotalsDifferences(*db).isEmpty());
        for (const int end = step + 20; step < end; ++step) {
            actAndCompare(r, step);
            if (HasFatalFailure())
                return;
        }
    }
    expectBalancesAsTheLines(step);
}

} // namespace
