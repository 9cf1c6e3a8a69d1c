// Stock on hand through the life of the documents that move stock, and the finder's delete of a
// goods-out bill: every delivery note it shipped counted again, all or nothing, also while
// another workstation saves a goods-out bill of the same note.

#include "StockTestSupport.h"

#include "base/OutQty.h"
#include "bills/BillFollowUps.h"
#include "bills/BillStatusService.h"
#include "bills/BillStore.h"
#include "bills/ReturnBill.h"
#include "stock/StockBillList.h"
#include "stock/StockOnHand.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>
#include <thread>

using namespace vorda;
using namespace vorda::test;

namespace {

class StockBillListTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::SSHAUTO, "1"},
              std::pair{&TSysParas::STHAUTO, "1"}, std::pair{&TSysParas::STHAUTOPRICE, "1"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"}, std::pair{&TSysParas::AutoSaveCB, "0"},
              std::pair{&TSysParas::AUTOSAVECSINFO, "0"}, std::pair{&TSysParas::GRCBZERO, "0"},
              std::pair{&TSysParas::CON_LOWESTPRICE, "0"}})
            setParameter(field, QString::fromUtf8(value));
        for (QString *mask :
             {&SysParas.qtyround, &SysParas.priceround, &SysParas.jineround, &SysParas.weighrround})
            *mask = QStringLiteral("#0.00");
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }
    Db &app() { return data.db(); }

    // A delivery note or a return of one line of 螺丝 M6.
    static BillDocument saleDocument(const char *qty, const BillSaveResult *saved = nullptr)
    {
        BillDocument d;
        d.interId = saved ? saved->interId : QStringLiteral("0");
        d.loadedBillNo = saved ? saved->billNo : QString();
        d.loadedStamp = saved ? saved->saveStamp : QString();
        d.header = {{"fbillno", saved ? saved->billNo : QStringLiteral("显示")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"fdate", QStringLiteral("2024-03-05")},
                    {"fstock", QStringLiteral("成品仓")},
                    {"fzhidan", QStringLiteral("系统管理员")}};
        for (auto [field, caption] :
             {std::pair{"FXINGHAO", "产品名称"}, {"FGUIGE", "规格"}, {"FQTY", "数量"}})
            d.columns.push_back({QString::fromLatin1(field), QString::fromUtf8(caption)});
        BillLine line;
        line.cells = {QStringLiteral("螺丝"), QStringLiteral("M6"), QString::fromUtf8(qty)};
        if (saved)
            line.storedEntry = 1;
        d.lines.push_back(line);
        return d;
    }
    static BillSaveResult saved(const BillSaveResult &r)
    {
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
        return r;
    }
    // What stock on hand is by its definition: the plain sum over the lines of bills not void.
    double definition()
    {
        return db
            ->scalar(QStringLiteral("select coalesce(sum(fqty),0) from cqstockbill where "
                                    "coalesce(FBillStatus,'')<>?"),
                     {QStringLiteral("已作废")})
            .toDouble();
    }
    void expectStock(double expected)
    {
        EXPECT_DOUBLE_EQ(definition(), expected);
        for (StockGrouping g : {StockGrouping::All, StockGrouping::WarehouseOnly}) {
            const auto rows = StockOnHand(*db, g, {QStringLiteral("螺丝"), QStringLiteral("m6")});
            ASSERT_EQ(rows.size(), 1u) << "one product, one row";
            EXPECT_DOUBLE_EQ(rows[0].qty, expected);
        }
        EXPECT_DOUBLE_EQ(ProductStockOnHand(*db, QStringLiteral("螺丝"), QStringLiteral("M6")),
                         expected);
    }
    // A delivery note of `lines` lines of 2 and a goods-out bill shipping each of them.
    void shippedNotes(qint64 goodsOut, const std::vector<qint64> &notes)
    {
        std::vector<Values> stockLines;
        for (qint64 n : notes) {
            InsertBillRows(*db, n, 1,
                           {{"fbillno", QStringLiteral("XS-%1").arg(n)},
                            {"fcs", QStringLiteral("甲公司")},
                            {"FDate", QStringLiteral("2024-03-05")},
                            {"FBillStatus", QStringLiteral("未打印")}},
                           {{{"fxinghao", QStringLiteral("螺丝")}, {"fqty", 2.0}}});
            stockLines.push_back({{"fxinghao", QStringLiteral("螺丝")},
                                  {"fqty", -2.0},
                                  {"FSaleInterID", n},
                                  {"FSaleEntryID", 1}});
        }
        InsertStockRows(*db, goodsOut, 2,
                        {{"fbillno", QStringLiteral("CC-%1").arg(goodsOut)},
                         {"FDate", QStringLiteral("2024-03-05")},
                         {"FBillStatus", QStringLiteral("未打印")}},
                        stockLines);
        UpdateSaleBillOutQty(*db);
    }
    QStringList outQty()
    {
        return RowsOf(*db, {"select FInterID,FOutQty from cqsalebill order by FInterID"});
    }
};

TEST_F(StockBillListTest, StockOnHandFollowsEveryDocumentThatMovesStock)
{
    const BillSaveResult in = saved(SaveInStockBill(app(), StockDocument({{"螺丝", "M6", "10"}})));
    expectStock(10);
    const BillSaveResult out =
        saved(SaveOutStockBill(app(), StockDocument({{"螺丝", "m6 ", "3"}})));
    expectStock(7);
    // The delivery note books its own goods-out bill, which follows its re-save.
    const BillSaveResult note = saved(SaveDeliveryNote(app(), saleDocument("4")));
    expectStock(3);
    const BillSaveResult again = saved(SaveDeliveryNote(app(), saleDocument("5", &note)));
    expectStock(2);
    // The return books a goods-in bill.
    saved(SaveReturn(app(), saleDocument("2")));
    expectStock(4);
    // Voids: the goods-out bill, then the delivery note with its goods-out bill.
    EXPECT_EQ(RunStatusCommand(app(), OutStockTraits(), BillStatusCommand::Void,
                               StoredAsShown(app(), OutStockTraits(), out.interId)),
              QString());
    expectStock(7);
    EXPECT_EQ(RunStatusCommand(app(), DeliveryNoteTraits(), BillStatusCommand::Void,
                               StoredAsShown(app(), DeliveryNoteTraits(), again.interId)),
              QString());
    expectStock(12);
    // The finder's delete of the goods-in bill.
    EXPECT_EQ(DeleteStockListBill(app(), StockListKind::In,
                                  StoredAsShown(app(), InStockTraits(), in.interId, ShownIn::List)),
              QString());
    expectStock(2);
}

// The search words are walked pair by pair along the index: every name and size of the lines,
// void and goods out included, one item per trimmed text without regard to case; a NULL size
// (kept after a name's other sizes, or before them, by the engine) neither ends the walk nor
// hides the name's other sizes.
TEST_F(StockBillListTest, SearchWordsListEveryProductOfTheLinesOnce)
{
    db->exec(
        QStringLiteral("insert into cqstock(FItemID,FName,FType) values(2,'二号仓','产品类型'),"
                       "(1,'一号仓','产品类型'),(3,'原料仓','原料类型')"));
    const QVariant null;
    const struct {
        qint64 bill;
        int ftype;
        const char *status;
        QVariant name, size;
    } lines[] = {
        {1, 1, "未打印", QStringLiteral("垫片"), null},
        {1, 1, "未打印", QStringLiteral("螺丝"), QStringLiteral("M8")},
        {1, 1, "未打印", QStringLiteral("螺丝"), null},
        {2, 2, "已作废", QStringLiteral("弹簧"), QStringLiteral("K1")},
        {2, 2, "已作废", QStringLiteral(" 螺丝"), QStringLiteral("M6")},
        {3, 1, "已打印", QStringLiteral("螺丝"), QStringLiteral("M6 ")},
        {3, 1, "已打印", QStringLiteral("螺丝"), QStringLiteral("m8")},
        {3, 1, "已打印", QStringLiteral("螺丝"), QStringLiteral("")},
        {4, 2, "", QStringLiteral("A"), null},
        {4, 2, "", QStringLiteral("A"), QStringLiteral("x")},
        {4, 2, "", QStringLiteral("B"), QStringLiteral("y")},
        {5, 1, "未打印", null, QStringLiteral("z")},
        {5, 1, "未打印", null, QStringLiteral("z")},
    };
    std::map<qint64, std::vector<Values>> bills;
    std::map<qint64, std::pair<int, QString>> headers;
    for (const auto &l : lines) {
        bills[l.bill].push_back({{"fxinghao", l.name}, {"fguige", l.size}, {"fqty", 1.0}});
        headers[l.bill] = {l.ftype, QString::fromUtf8(l.status)};
    }
    for (const auto &[bill, rows] : bills)
        InsertStockRows(*db, bill, headers[bill].first,
                        {{"fbillno", QStringLiteral("B-%1").arg(bill)},
                         {"FDate", QStringLiteral("2024-03-05")},
                         {"FBillStatus", headers[bill].second}},
                        rows);
    EXPECT_EQ(
        StockListSearchItems(*db),
        (QStringList{QStringLiteral("一号仓"), QStringLiteral("二号仓"), QStringLiteral(" z"),
                     QStringLiteral("A "), QStringLiteral("A x"), QStringLiteral("B y"),
                     QStringLiteral("垫片 "), QStringLiteral("弹簧 K1"), QStringLiteral("螺丝 "),
                     QStringLiteral("螺丝 M6"), QStringLiteral("螺丝 M8")}));
}

// The walk steps from pair to pair in byte order and passes NULL sizes and names in looks of
// their own: against every pair of the lines read whole, nothing is lost or listed twice, over
// names whose sizes are all NULL, NULL sizes before and after others, names that differ only by
// blanks or letter case, and multi-byte texts beside ASCII.
TEST_F(StockBillListTest, SearchWordsAreEveryPairOfTheLinesOnce)
{
    const QVariant null;
    const QVariant names[] = {null,
                              QStringLiteral(""),
                              QStringLiteral("A"),
                              QStringLiteral("a"),
                              QStringLiteral(" A"),
                              QStringLiteral("AB"),
                              QStringLiteral("螺丝"),
                              QStringLiteral("螺丝 "),
                              QStringLiteral("Z")};
    const QVariant sizes[] = {null,
                              QStringLiteral(""),
                              QStringLiteral(" "),
                              QStringLiteral("m6"),
                              QStringLiteral("M6"),
                              QStringLiteral("M6 "),
                              QStringLiteral("垫"),
                              QStringLiteral("~")};
    // Each name takes a different handful of sizes (a fixed pseudo-random pick), "Z" only NULL;
    // every other name has no empty or blank size, so its NULL size is listed by no other pair.
    std::vector<Values> rows;
    unsigned seed = 7;
    for (size_t n = 0; n < std::size(names); ++n) {
        for (const QVariant &size : sizes) {
            seed = seed * 1103515245u + 12345u;
            const bool blank = !size.isNull() && size.toString().trimmed().isEmpty();
            const bool onlyNull = names[n] == QVariant(QStringLiteral("Z"));
            if (onlyNull ? !size.isNull()
                         : (n % 2 == 1 && blank) || (!size.isNull() && (seed >> 16) % 3 == 0))
                continue;
            rows.push_back({{"fxinghao", names[n]}, {"fguige", size}, {"fqty", 1.0}});
        }
    }
    InsertStockRows(*db, 1, 1,
                    {{"fbillno", QStringLiteral("B-1")},
                     {"FDate", QStringLiteral("2024-03-05")},
                     {"FBillStatus", QStringLiteral("未打印")}},
                    rows);
    // The warehouses come first in the list, then the pairs.
    QSet<QString> expected;
    for (const QString &w :
         FirstColumnValues(*db, QStringLiteral("select fname from cqstock where FType=?"),
                           {QStringLiteral("产品类型")}))
        expected.insert(w.toUpper());
    {
        Query q = db->query(QStringLiteral("select fxinghao, fguige from cqstockbill"));
        while (q.next())
            expected.insert(
                (q.text(0).trimmed() + QLatin1Char(' ') + q.text(1).trimmed()).toUpper());
    }
    const QStringList items = StockListSearchItems(*db);
    QSet<QString> listed;
    for (const QString &item : items)
        listed.insert(item.toUpper());
    EXPECT_EQ(items.size(), listed.size()) << items.join('|').toStdString();
    EXPECT_EQ(listed, expected) << items.join('|').toStdString();
    // Variants were there to merge.
    EXPECT_LT(listed.size(), db->scalar(QStringLiteral("select count(*) from (select distinct "
                                                       "fxinghao, fguige from cqstockbill) d"))
                                 .toInt());
}

TEST_F(StockBillListTest, AGoodsOutDeleteCountsEveryNoteItShippedAgain)
{
    shippedNotes(7, {50, 60});
    ASSERT_EQ(outQty(), (QStringList{"50|2", "60|2"}));
    EXPECT_EQ(DeleteStockListBill(app(), StockListKind::Out,
                                  StoredAsShown(app(), OutStockTraits(), 7, ShownIn::List)),
              QString());
    EXPECT_EQ(outQty(), (QStringList{"50|0", "60|0"}));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cqstockbill")).toInt(), 0);
    // A goods-in id is no goods-out bill: to the goods-in list it is gone, nothing goes.
    shippedNotes(8, {70});
    EXPECT_EQ(DeleteStockListBill(app(), StockListKind::In,
                                  StoredAsShown(app(), InStockTraits(), 8, ShownIn::List)),
              QStringLiteral("本单已在别处被删除，不能删除。"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cqstockbill")).toInt(), 1);
}

TEST_F(StockBillListTest, AFailureAtTheRecountOrTheLogLeavesBillAndShippedQuantities)
{
    shippedNotes(7, {50, 60});
    const QStringList before =
        RowsOf(*db, {"select FInterID,FOutQty from cqsalebill order by FInterID",
                     "select FInterID,FEntryID,fqty from cqstockbill order by FInterID,FEntryID"});
    for (const char *failing : {"update cqsalebill", "insert into piOperation"}) {
        SCOPED_TRACE(failing);
        app().setStatementObserver([failing](const QString &sql) {
            if (sql.contains(QLatin1String(failing), Qt::CaseInsensitive))
                throw DbError(sql, QStringLiteral("injected"));
        });
        EXPECT_THROW(DeleteStockListBill(app(), StockListKind::Out,
                                         StoredAsShown(app(), OutStockTraits(), 7, ShownIn::List)),
                     DbError);
        app().setStatementObserver({});
        EXPECT_EQ(RowsOf(*db, {"select FInterID,FOutQty from cqsalebill order by FInterID",
                               "select FInterID,FEntryID,fqty from cqstockbill order by "
                               "FInterID,FEntryID"}),
                  before);
    }
}

TEST_F(StockBillListTest, ADeleteRacingAGoodsOutSaveOfTheSameNoteLeavesARecount)
{
    // Two workstations, each on its own connection.
    auto deleter = database->connect();
    auto saver = database->connect();
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        db->exec(QStringLiteral("delete from cqstockbill"));
        db->exec(QStringLiteral("delete from cqsalebill"));
        shippedNotes(7, {50});
        BillDocument other = StockDocument({{"螺丝", "", "1"}});
        other.lines[0].cells[11] = QStringLiteral("50");
        other.lines[0].cells[12] = QStringLiteral("1");
        std::thread deleting([&] {
            EXPECT_EQ(
                DeleteStockListBill(*deleter, StockListKind::Out,
                                    StoredAsShown(*deleter, OutStockTraits(), 7, ShownIn::List)),
                QString());
        });
        std::thread saving([&] { EXPECT_TRUE(SaveOutStockBill(*saver, other).saved); });
        deleting.join();
        saving.join();
        const QString stored = db->scalarText(
            QStringLiteral("select FOutQty from cqsalebill where FInterID=50 and FEntryID=1"));
        const double recount =
            db->scalar(QStringLiteral("select coalesce(sum(abs(fqty)),0) from cqstockbill "
                                      "where ftype=2 and FSaleInterID=50 and FSaleEntryID=1"))
                .toDouble();
        EXPECT_DOUBLE_EQ(stored.toDouble(), recount);
        EXPECT_DOUBLE_EQ(recount, 1);
    }
}

} // namespace
