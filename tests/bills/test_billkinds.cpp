// The shared save, status and print code serving a second kind of bill: each kind gets what its
// traits name and nothing of the delivery note's. The order's table has no FType, no print stamp
// and no making time; it has no lowest-price check, no product hooks, no paid status and no
// generated stock bill, and its ids are its own (order 5 and delivery note 5 are strangers).

#include "BillTestSupport.h"

#include "base/Numbers.h"

#include "bills/BillRepository.h"
#include "bills/BillStatusService.h"
#include "bills/BillStore.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

class BillKindsTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::SSHAUTO, "0"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"}, std::pair{&TSysParas::AutoSaveCB, "0"},
              std::pair{&TSysParas::AUTOSAVECSINFO, "0"}, std::pair{&TSysParas::GRCBZERO, "0"},
              std::pair{&TSysParas::CON_LOWESTPRICE, "0"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }

    Db &app() { return data.db(); }

    // A bill of one line per product name, the number and the columns the two kinds share.
    static BillDocument bill(const QStringList &names, const QString &id = QStringLiteral("0"),
                             const QString &number = QStringLiteral("显示的单号"))
    {
        BillDocument d;
        d.interId = id;
        d.loadedBillNo = id == QLatin1String("0") ? QString() : number;
        d.header = {{"fbillno", number},
                    {"fcs", QStringLiteral("甲公司")},
                    {"fdate", QStringLiteral("2024-03-05")},
                    {"fzhidan", QStringLiteral("系统管理员")}};
        for (auto [field, caption] : {std::pair{"FXINGHAO", "产品名称"},
                                      {"FGUIGE", "规格"},
                                      {"FQTY", "数量"},
                                      {"FPRICE", "单价"},
                                      {"FGRCB", "成本价"}})
            d.columns.push_back({QString::fromLatin1(field), QString::fromUtf8(caption)});
        for (const QString &name : names)
            d.lines.push_back({{name, name.isEmpty() ? QString() : QStringLiteral("M6"),
                                QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("4")}});
        return d;
    }

    int count(const QString &sql, const Params &params = {})
    {
        return db->scalar(sql, params).toInt();
    }
    QString text(const QString &sql, const Params &params = {})
    {
        return db->scalarText(sql, params);
    }
    void insertOrder(qint64 id, const QString &status)
    {
        for (int entry : {1, 2})
            db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fcs,"
                                    "FBillStatus,fxinghao,fqty) values(?,?,?,?,?,?,0)"),
                     {id, entry, QStringLiteral("DD-%1").arg(id), QStringLiteral("甲公司"), status,
                      QStringLiteral("螺丝")});
    }
};

// A table without FType, print stamp, making time or save stamp is written and re-written all
// the same.
TEST_F(BillKindsTest, AnOrderIsSavedAndReSavedWithoutTheDeliveryNoteColumns)
{
    const BillSaveResult first = SaveBill(app(), OrderTraits(), bill({"螺丝", "螺母"}));
    ASSERT_TRUE(first.saved) << first.refusal.message.toStdString();
    EXPECT_TRUE(first.billNo.startsWith(QStringLiteral("DD-")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqorderbill where FInterID=? and "
                                   "FBillStatus='未打印'"),
                    {first.interId}),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill")), 0);

    // Re-saved as a window does it: with the number and stamp the first save gave.
    BillDocument d = bill({"垫片"}, first.interId, first.billNo);
    d.loadedStamp = first.saveStamp;
    const BillSaveResult again = SaveBill(app(), OrderTraits(), d);
    ASSERT_TRUE(again.saved) << again.refusal.message.toStdString();
    EXPECT_EQ(again.interId, first.interId);
    EXPECT_EQ(
        text(QStringLiteral("select fxinghao from cqorderbill where FInterID=?"), {first.interId}),
        QStringLiteral("垫片"));
}

// A line's date column left empty is stored as no date (PostgreSQL takes no empty text for a
// date); a typed date is stored as typed.
TEST_F(BillKindsTest, AnEmptyLineDateIsNoDate)
{
    BillDocument d = bill({"螺丝", "螺母"});
    d.columns.push_back({QStringLiteral("FJHDATE"), QStringLiteral("交货日期")});
    d.lines[0].cells.push_back(QString());
    d.lines[1].cells.push_back(QStringLiteral("2024-05-01"));
    const BillSaveResult r = SaveBill(app(), OrderTraits(), d);
    ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqorderbill where fjhdate is null")), 1);
    EXPECT_EQ(text(QStringLiteral("select fjhdate from cqorderbill where FEntryID=2")),
              QStringLiteral("2024-05-01"));
}

// The lowest price and the product hooks belong to the kinds that name them.
TEST_F(BillKindsTest, LowestPriceAndProductHooksOnlyForTheKindsThatHaveThem)
{
    setParameter(&TSysParas::CON_LOWESTPRICE, QStringLiteral("1"));
    InsertProduct(*db, 1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    db->exec(QStringLiteral("update cqproduct set FLOWESTPRICE=10"));
    struct Case {
        const BillTraits &traits;
        bool refused;
    };
    for (const Case &c : {Case{DeliveryNoteTraits(), true}, Case{OrderTraits(), false}}) {
        SCOPED_TRACE(c.traits.table);
        const BillSaveResult r = SaveBill(app(), c.traits, bill({"螺丝"}));
        EXPECT_EQ(r.saved, !c.refused);
        EXPECT_EQ(r.refusal.message.contains(QStringLiteral("售价低于最低价格")), c.refused);
    }

    setParameter(&TSysParas::CON_LOWESTPRICE, QStringLiteral("0"));
    setParameter(&TSysParas::AUTOSAVEMODEL, QStringLiteral("1"));
    setParameter(&TSysParas::AutoSaveCB, QStringLiteral("1"));
    db->exec(QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName) "
                            "values(1,0,'五金')"));
    const QString products = QStringLiteral("select count(*) from cqproduct");
    const QString cost = QStringLiteral("select FCBPrice from cqproduct where FBianma='P1'");
    ASSERT_TRUE(SaveBill(app(), OrderTraits(), bill({"螺丝", "新产品甲"})).saved);
    EXPECT_EQ(count(products), 1);
    EXPECT_EQ(text(cost), QStringLiteral("3.5"));
    ASSERT_TRUE(SaveBill(app(), DeliveryNoteTraits(), bill({"螺丝", "新产品乙"})).saved);
    EXPECT_EQ(count(products), 2);
    EXPECT_EQ(text(cost), QStringLiteral("4"));
}

// A taken number sends the user to the field the kind's users correct it in.
TEST_F(BillKindsTest, ATakenNumberFocusesTheKindsOwnField)
{
    insertOrder(7, QStringLiteral("未打印"));
    InsertDeliveryNote(*db, 7);
    for (const BillTraits *traits : {&DeliveryNoteTraits(), &OrderTraits()}) {
        SCOPED_TRACE(traits->table);
        const BillSaveResult first = SaveBill(app(), *traits, bill({"螺丝"}));
        ASSERT_TRUE(first.saved);
        const QString taken = traits == &OrderTraits() ? "DD-7" : "XS-7";
        BillDocument d = bill({"螺丝"}, first.interId, first.billNo);
        d.header[QStringLiteral("fbillno")] = taken;
        d.loadedStamp = first.saveStamp;
        const BillSaveResult r = SaveBill(app(), *traits, d);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal.message, QStringLiteral("单号已被使用。单号不允许重复，请更改！"));
        EXPECT_EQ(r.refusal.focus, QString::fromLatin1(traits->billNoTakenFocus));
    }
    EXPECT_EQ(QString::fromLatin1(OrderTraits().billNoTakenFocus), QStringLiteral("edzbbillno"));
}

// The kind's own check runs inside the save, sees which stored line goes where, and its refusal
// leaves everything as it was.
TEST_F(BillKindsTest, TheKindsOwnCheckSeesTheLinesAndItsRefusalWritesNothing)
{
    const BillSaveResult first = SaveBill(app(), OrderTraits(), bill({"甲", "乙"}));
    ASSERT_TRUE(first.saved);
    BillDocument d = bill({"", "乙", "甲"}, first.interId, first.billNo);
    d.loadedStamp = first.saveStamp;
    d.lines[1].storedEntry = 2;
    d.lines[2].storedEntry = 1;
    std::vector<int> seen;
    BillSaveOptions options;
    options.check = [&](Db &, const BillSaveContext &c) {
        for (int line : *c.savedLines)
            seen.push_back(c.document.lines[size_t(line)].storedEntry);
        return BillSaveRefusal{QStringLiteral("不能保存"), true, QStringLiteral("edcs")};
    };
    const int logs = count(QStringLiteral("select count(*) from piOperation"));
    const BillSaveResult r = SaveBill(app(), OrderTraits(), d, options);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, QStringLiteral("不能保存"));
    EXPECT_EQ(r.refusal.focus, QStringLiteral("edcs"));
    EXPECT_EQ(seen, (std::vector<int>{2, 1}));
    EXPECT_EQ(text(QStringLiteral("select fxinghao from cqorderbill where FEntryID=1")),
              QStringLiteral("甲"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation")), logs);
}

// A text longer than its column is refused naming the column as the user sees it, with nothing
// written; one of exactly the column's width is stored.
TEST_F(BillKindsTest, ATextLongerThanItsColumnIsRefusedNamingIt)
{
    const QString fifty(50, QChar(0x6587)), fiftyOne(51, QLatin1Char('7'));
    struct Case {
        const char *what;
        bool header; // a header column, else a line column
        QString text;
        QString refusal; // empty: saved
    };
    const Case cases[] = {
        {"phone of 50", true, fifty, QString()},
        {"phone of 51", true, fiftyOne,
         QStringLiteral("【客户电话】的内容超过50个字，单据没有保存，请检查！")},
        {"note of 50", false, fifty, QString()},
        {"note of 51", false, fiftyOne,
         QStringLiteral("【表格备注2】的内容超过50个字，单据没有保存，请检查！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BillDocument d = bill({"螺丝"});
        d.headerCaptions.insert(QStringLiteral("fcsphone"), QStringLiteral("客户电话"));
        d.header.insert(QStringLiteral("fcsphone"), c.header ? c.text : QString());
        d.columns.push_back({QStringLiteral("FDescription2"), QStringLiteral("表格备注2")});
        d.lines[0].cells.push_back(c.header ? QString() : c.text);
        const int before = count(QStringLiteral("select count(*) from cqorderbill"));
        const BillSaveResult r = SaveBill(app(), OrderTraits(), d);
        EXPECT_EQ(r.saved, c.refusal.isEmpty());
        EXPECT_EQ(r.refusal.message, c.refusal);
        EXPECT_EQ(count(QStringLiteral("select count(*) from cqorderbill")),
                  before + (r.saved ? 1 : 0));
        if (c.header && !r.saved) {
            EXPECT_EQ(r.refusal.focus, QStringLiteral("fcsphone"));
        }
    }
}

// Voiding order N leaves delivery note N's goods-out bill alone; the delivery note voids only its
// own goods-out bill.
TEST_F(BillKindsTest, AVoidCascadesOnlyToTheKindsOwnStockBill)
{
    const qint64 id = 5;
    insertOrder(id, QStringLiteral("未打印"));
    InsertDeliveryNote(*db, id);
    db->exec(QStringLiteral("insert into cqstockbill(FInterID,FEntryID,ftype,fautoid,FBillStatus) "
                            "values(1,1,2,?,'已打印'),(2,1,1,?,'已打印')"),
             {id, id});
    const QString stock =
        QStringLiteral("select FBillStatus from cqstockbill where FInterID=? and fautoid=?");

    EXPECT_EQ(RunStatusCommand(app(), OrderTraits(), BillStatusCommand::Void,
                               StoredAsShown(app(), OrderTraits(), "5")),
              QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqorderbill where FBillStatus='已作废'")),
              2);
    EXPECT_EQ(text(QStringLiteral("select FBillStatus from cqsalebill where FInterID=5")),
              QStringLiteral("未打印"));
    EXPECT_EQ(text(stock, {1, id}), QStringLiteral("已打印"));
    EXPECT_EQ(text(stock, {2, id}), QStringLiteral("已打印"));

    EXPECT_EQ(RunStatusCommand(app(), DeliveryNoteTraits(), BillStatusCommand::Void,
                               StoredAsShown(app(), DeliveryNoteTraits(), "5")),
              QString());
    EXPECT_EQ(text(stock, {1, id}), QStringLiteral("已作废"));
    EXPECT_EQ(text(stock, {2, id}), QStringLiteral("已打印"));
}

// The paid status gates editing and voiding only for a kind that knows it; for an order it is
// just another word.
TEST_F(BillKindsTest, ThePaidStatusCountsOnlyForKindsThatKnowIt)
{
    loginAsClerk({110111, 110115, 110211, 110215});
    insertOrder(3, QStringLiteral("已收款"));
    InsertDeliveryNote(*db, 3, 1, QStringLiteral("已收款"));
    EXPECT_EQ(CheckEditGate(*db, OrderTraits(), "3"), EditGate::Allowed);
    EXPECT_EQ(CheckEditGate(*db, DeliveryNoteTraits(), "3"), EditGate::NoReopenRight);
    EXPECT_EQ(DecideStatusCommand(app(), OrderTraits(), BillStatusCommand::Void,
                                  StoredAsShown(app(), OrderTraits(), "3"))
                  .kind,
              BillStatusDecision::Ask);
    EXPECT_EQ(DecideStatusCommand(app(), DeliveryNoteTraits(), BillStatusCommand::Void,
                                  StoredAsShown(app(), DeliveryNoteTraits(), "3"))
                  .message,
              QStringLiteral("本单已在【已收款】状态，不能作废！请先执行反审操作！"));
}

// Printing an order sets its status only: the table keeps no printer or print time.
TEST_F(BillKindsTest, PrintingSetsThePrintStampOnlyWhereTheKindKeepsIt)
{
    insertOrder(4, QStringLiteral("未打印"));
    InsertDeliveryNote(*db, 4);
    const QString user = QStringLiteral("王五"), at = QStringLiteral("2024-05-01 09:30:00");
    EXPECT_TRUE(
        MarkBillPrinted(app(), OrderTraits(), StoredAsShown(app(), OrderTraits(), "4"), user, at));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqorderbill where FBillStatus='已打印'")),
              2);
    EXPECT_EQ(text(QStringLiteral("select FBillStatus from cqsalebill where FInterID=4")),
              QStringLiteral("未打印"));
    EXPECT_TRUE(MarkBillPrinted(app(), DeliveryNoteTraits(),
                                StoredAsShown(app(), DeliveryNoteTraits(), "4"), user, at));
    EXPECT_EQ(text(QStringLiteral("select fdayin from cqsalebill where FInterID=4")), user);
}

// An order shows quantity, prices, amount and weight through their masks also when 0, the
// derived quantities only when not 0.
TEST_F(BillKindsTest, AStoredOrderShowsItsZerosAsItsKindDoes)
{
    db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fxinghao,fqty,"
                            "fprice,famount,FGRCB,FWeight,FTDQty1,FTDQty2) "
                            "values(9,1,'DD-9','螺丝',0,0,0,0,0,0,3)"));
    const StoredBill order = LoadStoredBill(*db, OrderTraits(), "9");
    ASSERT_TRUE(order.found());
    auto cell = [&](const char *field) {
        return order.lines[0][size_t(order.lineFields.indexOf(QString::fromLatin1(field)))];
    };
    EXPECT_EQ(cell("fqty"), FormatFloat(SysParas.qtyround, 0));
    EXPECT_EQ(cell("fprice"), FormatFloat(SysParas.priceround, 0));
    EXPECT_EQ(cell("famount"), FormatFloat(SysParas.jineround, 0));
    EXPECT_EQ(cell("FGRCB"), FormatFloat(SysParas.priceround, 0));
    EXPECT_EQ(cell("FWeight"), FormatFloat(SysParas.weighrround, 0));
    EXPECT_FALSE(cell("fqty").isEmpty());
    EXPECT_EQ(cell("FTDQty1"), QString());
    EXPECT_EQ(cell("FTDQty2"), FormatFloat(SysParas.qtyround, 3));
}

} // namespace
