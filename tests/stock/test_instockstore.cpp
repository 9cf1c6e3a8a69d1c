// The goods-in bill's storage without a window: numbering, the save's refusals and what it
// stores, the lines that count, the status commands, bills written by other documents, and the
// goods-out bills that share the table and the ids.

#include "StockTestSupport.h"

#include "base/BillNo.h"
#include "base/BillStatus.h"
#include "bills/BillFollowUps.h"
#include "bills/BillStatusService.h"
#include "bills/BillStore.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// The goods-in traits are handed to the generic store and status functions, which also serve other
// bill kinds.
class InStockStoreTest : public BillDbTest {
protected:
    const BillTraits &in = InStockTraits();

    void SetUp() override
    {
        BillDbTest::SetUp();
        // Line rule "1", under which a line with a name and no size counts;
        // RefusalsInTheOrderTheUserMeetsThem switches to "2" and "x", under which such a line
        // counts for nothing.
        SysParas.savepanduan = QStringLiteral("1");
    }
    // A snapshot of every stored row in id order, compared before and after a refused save to show
    // nothing was written.
    QStringList stockRows()
    {
        return RowsOf(*db, {"select FInterID,FEntryID,ftype,fbillno,fxinghao,fguige,fqty,"
                            "FBillStatus,fautoid from cqstockbill order by FInterID,FEntryID"});
    }
    int count(const QString &sql, const Params &params = {})
    {
        return db->scalar(sql, params).toInt();
    }
};

TEST_F(InStockStoreTest, NewBillDrawsItsNumberInsideTheSaveAndSharesTheTestWithGoodsOut)
{
    const QString next = NewBillNumber(*db, in, QStringLiteral("甲公司"));
    // The customer passed in makes no difference: the goods-in number equals the one drawn with an
    // empty code.
    EXPECT_EQ(next, GetNewBillNo(*db, BillKindStockIn, QString())); // no customer code
    BillSaveResult r = SaveInStockBill(*db, StockDocument({{"螺丝", "M6", "3"}}));
    ASSERT_TRUE(r.saved) << r.refusal.message;
    // The number is drawn inside the save, replacing whatever the document carried.
    EXPECT_EQ(r.billNo, next); // the typed number was replaced
    EXPECT_EQ(RowOf(*db, "select fbillno,ftype,FBillStatus,fstock,fcs from cqstockbill"),
              QStringList({next, "1", "未打印", "成品仓", ""}));

    // A goods-out bill holding the number the next goods-in bill draws: refused.
    const QString taken = NewBillNumber(*db, in, QString());
    // A type 2 row takes the number the next goods-in save would draw, so the duplicate check
    // covers both kinds in the shared table.
    InsertStockRows(*db, 50, 2, {{"fbillno", taken}}, {{{"fxinghao", QStringLiteral("x")}}});
    const QStringList before = stockRows();
    r = SaveInStockBill(*db, StockDocument({{"螺丝", "M6", "3"}}));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, "单号已被使用。单号不允许重复，请更改！");
    EXPECT_EQ(r.refusal.focus, "edzbbillno");
    EXPECT_EQ(stockRows(), before);
}

// The refusal of a bill without warehouse on a database that has none: where they are made, as
// the main window shows the way.
const char *const kNoWarehouseRefusal =
    "必须选择【仓库】！\n尚无仓库：请先在左侧功能栏点 系统管理 → 辅助设置 → 仓库设置，"
    "新增仓库类型为“产品类型”的仓库，再重新打开本窗口。";

TEST_F(InStockStoreTest, RefusalsInTheOrderTheUserMeetsThem)
{
    struct Case {
        const char *what;
        std::function<void(BillDocument &)> change;
        const char *savepanduan;
        const char *message;
        const char *focus;
        bool warning = false;
    };
    // The cases follow the order the checks run: the first one breaks both warehouse and number,
    // and the warehouse is reported.
    const Case cases[] = {
        {"no warehouse, no number: the warehouse first",
         [](BillDocument &d) {
             // A warehouse of a single space counts as missing; the fixture's database has no
             // warehouse of type 产品类型, hence the long refusal.
             d.header["fstock"] = " ";
             d.header["fbillno"] = "";
         },
         "1", kNoWarehouseRefusal, "eddepartment"},
        {"empty number of a new bill", [](BillDocument &d) { d.header["fbillno"] = " "; }, "1",
         "必须输入【单号】！", "edBillNo"},
        {"no partner is needed", [](BillDocument &d) { d.header["fcs"] = ""; }, "1", nullptr,
         nullptr},
        {"name without 规格 under 2 counts for nothing", [](BillDocument &) {}, "2",
         "必须在表格至少录入一个产品！", ""},
        {"unknown line rule", [](BillDocument &) {}, "x", "必须在表格至少录入一个产品！", ""},
        {"required quantity 0",
         [](BillDocument &d) {
             // Column 5 made required with "0" typed: zero counts as missing, and this refusal is
             // a warning with no field to focus.
             d.columns[5].required = true;
             d.lines[0].cells[5] = "0";
         },
         "1", "【数量】列数据录入不完整，请检查！", "", true},
    };
    for (const Case &c : cases) {
        SysParas.savepanduan = QString::fromLatin1(c.savepanduan);
        // Each case starts from a fresh one-line document with a name and no size.
        BillDocument d = StockDocument({{"螺丝", "", "3"}});
        c.change(d);
        const BillSaveResult r = SaveInStockBill(*db, d);
        if (!c.message) {
            EXPECT_TRUE(r.saved) << c.what << " " << r.refusal.message.toStdString();
            continue;
        }
        EXPECT_FALSE(r.saved) << c.what;
        EXPECT_EQ(r.refusal.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.refusal.focus, QString::fromLatin1(c.focus)) << c.what;
        EXPECT_EQ(r.refusal.warning, c.warning) << c.what;
    }
    // Only the "no partner" case saves, so exactly one bill is stored.
    EXPECT_EQ(count("select count(distinct FInterID) from cqstockbill"), 1);
}

// A bill without warehouse is refused in the words it always was; while the database has no
// warehouse the stock bills offer (of the type 产品类型), the refusal also says where one is made.
TEST_F(InStockStoreTest, AMissingWarehouseIsRefusedWithWhereToMakeOneWhileThereIsNone)
{
    struct Case {
        const char *what;
        const char *warehouse; // a warehouse of this type exists
        const char *message;
    };
    const Case cases[] = {
        {"none at all", nullptr, kNoWarehouseRefusal},
        {"only one of another type", "原料类型", kNoWarehouseRefusal},
        {"one the stock bills offer", "产品类型", "必须选择【仓库】！"},
    };
    for (const Case &c : cases) {
        // cqstock is emptied before each case so only that case's warehouse exists.
        db->exec("delete from cqstock");
        if (c.warehouse)
            db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓',?)",
                     {QString::fromUtf8(c.warehouse)});
        BillDocument d = StockDocument({{"螺丝", "", "3"}});
        d.header["fstock"] = "";
        const BillSaveResult r = SaveInStockBill(*db, d);
        EXPECT_FALSE(r.saved) << c.what;
        EXPECT_EQ(r.refusal.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.refusal.focus, "eddepartment") << c.what;
    }
    // Every case is refused, so no row is stored.
    EXPECT_EQ(count("select count(*) from cqstockbill"), 0);
}

TEST_F(InStockStoreTest, LinesThatCountAreStoredInOrderWithTheirFigures)
{
    std::vector<StockLine> lines;
    for (int i = 1; i <= 10; ++i)
        lines.push_back({i == 3 ? "" : "螺丝", "", "1,234.5"});
    BillDocument d = StockDocument(lines);
    d.lines[3].cells[11] = "17"; // FSaleInterID
    const BillSaveResult r = SaveInStockBill(*db, d);
    ASSERT_TRUE(r.saved) << r.refusal.message;
    // Nine lines stored as entries 1..9 without a gap: 9 × 1234.5 = 11110.5.
    EXPECT_EQ(RowsOf(*db, {"select count(*), min(FEntryID), max(FEntryID), sum(fqty) "
                           "from cqstockbill"}),
              QStringList({"9|1|9|11110.5"}));
    // lines[3] is the fourth line, which becomes entry 3 once the empty third is dropped; its
    // FSaleInterID of 17 is kept and the FSaleEntryID it was never given is stored as 0.
    EXPECT_EQ(RowOf(*db, "select FSaleInterID,FSaleEntryID from cqstockbill where FEntryID=3"),
              QStringList({"17", "0"}));
    EXPECT_EQ(r.savedLines.size(), 9u);
}

TEST_F(InStockStoreTest, TextsLongerThanTheirColumnsAreRefusedByName)
{
    struct Case {
        const char *what;
        std::function<void(BillDocument &)> change;
        const char *named; // nullptr: saved
    };
    // Fifty characters is the limit of a link and a remark; a partner of 101 characters exceeds
    // its own limit.
    const QString fifty(50, QChar(u'长'));
    const Case cases[] = {
        {"a 51-character link", [&](BillDocument &d) { d.lines[0].cells[10] = fifty + "x"; },
         "关联属性1"},
        {"a 50-character link", [&](BillDocument &d) { d.lines[0].cells[10] = fifty; }, nullptr},
        {"a 51-character remark", [&](BillDocument &d) { d.lines[0].cells[9] = fifty + "x"; },
         "表格备注2"},
        {"a 101-character partner", [&](BillDocument &d) { d.header["fcs"] = fifty + fifty + "x"; },
         "客户"},
    };
    for (const Case &c : cases) {
        BillDocument d = StockDocument({{"螺丝", "M6", "1"}});
        c.change(d);
        // The row count just before the save, so a refused case is seen to write nothing.
        const int before = count("select count(*) from cqstockbill");
        const BillSaveResult r = SaveInStockBill(*db, d);
        EXPECT_EQ(r.saved, c.named == nullptr) << c.what;
        if (!c.named)
            continue;
        // The refusal names the column's caption in 【】 before saying the content is too long.
        EXPECT_TRUE(r.refusal.message.startsWith(QStringLiteral("【") + QString::fromUtf8(c.named) +
                                                 QStringLiteral("】的内容超过")))
            << c.what << " " << r.refusal.message.toStdString();
        EXPECT_EQ(count("select count(*) from cqstockbill"), before) << c.what;
    }
}

TEST_F(InStockStoreTest, EditVoidAndReopenByStatus)
{
    struct Case {
        const char *status; // nullptr: a bill never saved
        EditGate edit;
        const char *voidAnswer;   // the refusal, or the question
        const char *reopenAnswer; // the same
    };
    const Case cases[] = {
        {"未打印", EditGate::Allowed, "确实要要将本单设置为【已作废】状态吗？",
         "本单还在【未打印】状态，不能反审！"},
        {"已打印", EditGate::Allowed, "本单已在【已打印】状态，不能作废！请先执行反审操作！",
         "确实要要将本单反审到【未打印】状态吗？"},
        {"已签回", EditGate::Allowed, "本单已在【已签回】状态，不能作废！请先执行反审操作！",
         "确实要要将本单反审到【未打印】状态吗？"},
        {"已作废", EditGate::Void, "本单已经作废，不能再次作废！", "本单已经作废，不能反审！"},
        {nullptr, EditGate::Allowed, "单据还未有保存，不能作废！", "单据还未有保存，不能反审！"},
    };
    // The statused cases become bills 1 to 4 in table order; the unsaved case uses id "0".
    qint64 id = 0;
    for (const Case &c : cases) {
        QString interId = QStringLiteral("0");
        if (c.status) {
            InsertStockBill(*db, ++id, 1, QString::fromUtf8(c.status));
            interId = QString::number(id);
        }
        const std::string where = c.status ? c.status : "unsaved";
        EXPECT_EQ(CheckEditGate(*db, in, interId), c.edit) << where;
        EXPECT_EQ(
            DecideStatusCommand(*db, in, BillStatusCommand::Void, StoredAsShown(*db, in, interId))
                .message,
            QString::fromUtf8(c.voidAnswer))
            << where;
        EXPECT_EQ(
            DecideStatusCommand(*db, in, BillStatusCommand::Reopen, StoredAsShown(*db, in, interId))
                .message,
            QString::fromUtf8(c.reopenAnswer))
            << where;
    }
    // Printed and signed-back bills need the re-open right to be edited.
    loginAsClerk({130010, 130011});
    EXPECT_EQ(CheckEditGate(*db, in, QStringLiteral("2")), EditGate::NoReopenRight);
    EXPECT_EQ(CheckEditGate(*db, in, QStringLiteral("3")), EditGate::NoReopenRight);
    EXPECT_EQ(CheckEditGate(*db, in, QStringLiteral("1")), EditGate::Allowed);
}

TEST_F(InStockStoreTest, AFinishedPrintSetsTheStatusOnly)
{
    // Only a bill not yet printed changes; every other status stays as it was.
    const char *const statuses[][2] = {
        {"未打印", "已打印"}, {"已打印", "已打印"}, {"已签回", "已签回"}, {"已作废", "已作废"}};
    qint64 id = 0;
    for (const auto &[before, after] : statuses) {
        InsertStockBill(*db, ++id, 1, QString::fromUtf8(before), 0, 2);
        MarkBillPrinted(*db, in, StoredAsShown(*db, in, QString::number(id)),
                        QStringLiteral("系统管理员"), QStringLiteral("2024-03-05 08:00:00"));
        // One distinct status over all rows of the bill: each row ends with the same status.
        EXPECT_EQ(RowOf(*db,
                        "select count(distinct FBillStatus), min(FBillStatus) from cqstockbill "
                        "where FInterID=?",
                        {id}),
                  QStringList({"1", QString::fromUtf8(after)}))
            << before;
    }
}

TEST_F(InStockStoreTest, VoidingStockBillNLeavesTheGoodsOutBillOfNoteNAlone)
{
    InsertDeliveryNote(*db, 5);
    InsertStockBill(*db, 5, 1);                              // goods-in bill 5
    InsertStockBill(*db, 6, 2, QStringLiteral("已打印"), 5); // note 5's goods-out bill
    // An empty message means the command ran.
    EXPECT_EQ(RunStatusCommand(*db, in, BillStatusCommand::Void,
                               StoredAsShown(*db, in, QStringLiteral("5"))),
              "");
    // Bill 6, which stands for delivery note 5, is untouched though it shares the number 5 with
    // the voided bill.
    EXPECT_EQ(RowsOf(*db, {"select FInterID,FBillStatus from cqstockbill order by FInterID"}),
              QStringList({"5|已作废", "6|已打印"}));
}

TEST_F(InStockStoreTest, AutomaticBillKeepsItsSourceThroughEveryResave)
{
    // Delivery note 5 and the stock bill it stands behind (its goods-in counterpart here).
    InsertDeliveryNote(*db, 5, 2);
    InsertStockBill(*db, 9, 1, QStringLiteral("已打印"), 5, 2);
    // Bill 9 is printed, so voiding is refused until it is reopened, and reopening is refused
    // because the bill was made by the system.
    EXPECT_EQ(
        DecideStatusCommand(*db, in, BillStatusCommand::Void, StoredAsShown(*db, in, "9")).message,
        "本单已在【已打印】状态，不能作废！请先执行反审操作！");
    EXPECT_EQ(DecideStatusCommand(*db, in, BillStatusCommand::Reopen, StoredAsShown(*db, in, "9"))
                  .message,
              "本单是系统自动生成的单据，不能反审！");
    EXPECT_EQ(RunStatusCommand(*db, in, BillStatusCommand::Reopen, StoredAsShown(*db, in, "9")),
              "本单是系统自动生成的单据，不能反审！");

    // Edited (a user with the re-open right), a line added, saved again.
    const StoredBill stored = LoadStoredBill(*db, in, "9");
    ASSERT_TRUE(stored.found());
    // Three lines: the first two keep stored entries 1 and 2, the third is new.
    BillDocument d =
        StockDocument({{"螺丝", "M1", "2"}, {"螺丝", "M2", "2"}, {"垫片", "8", "4"}}, "9");
    d.header["fbillno"] = stored.headerValue("fbillno");
    d.loadedBillNo = stored.headerValue("fbillno");
    d.lines[0].storedEntry = 1;
    d.lines[1].storedEntry = 2;
    const BillSaveResult r = SaveInStockBill(*db, d);
    ASSERT_TRUE(r.saved) << r.refusal.message;
    // The new line as well takes the source 5 and the printed status.
    EXPECT_EQ(RowsOf(*db, {"select FEntryID,fautoid,FBillStatus from cqstockbill "
                           "where FInterID=9 order by FEntryID"}),
              QStringList({"1|5|已打印", "2|5|已打印", "3|5|已打印"}));

    // The source saved again rewrites its bill: one bill stands behind it, never two.
    Db::Transaction tx(*db);
    MakeOutStockBill(*db, 5, QStringLiteral("XS-5"));
    tx.commit();
    EXPECT_EQ(count("select count(distinct FInterID) from cqstockbill where fautoid=5"), 1);
    // The rewrite removes bill 9 and leaves one bill of another id standing behind note 5.
    EXPECT_EQ(count("select count(*) from cqstockbill where FInterID=9"), 0);
}

TEST_F(InStockStoreTest, AGoodsOutIdNeitherLoadsNorSavesHere)
{
    InsertStockBill(*db, 7, 2, QStringLiteral("未打印"), 0, 2);
    // A type 2 bill is invisible to the goods-in traits even when its id is asked for directly.
    EXPECT_FALSE(LoadStoredBill(*db, in, "7").found());
    const QStringList before = stockRows();
    // Refused whether the document claims no loaded number or the number the bill carries.
    for (const QString &loaded : {QString(), QStringLiteral("CC-7")}) {
        BillDocument d = StockDocument({{"螺丝", "M1", "5"}}, "7");
        d.header["fbillno"] = QStringLiteral("CC-7");
        d.loadedBillNo = loaded;
        const BillSaveResult r = SaveInStockBill(*db, d);
        EXPECT_FALSE(r.saved);
        EXPECT_FALSE(r.refusal.message.isEmpty());
    }
    EXPECT_EQ(stockRows(), before);
    // The navigation of goods-in bills passes goods-out bills by.
    InsertStockBill(*db, 3, 1);
    InsertStockBill(*db, 11, 1);
    // From 3, 2 gives 11, and from 11, 1 gives 3, each passing over goods-out bill 7 between them.
    EXPECT_EQ(GetPreNextBill(*db, in, 2, "3"), "11");
    EXPECT_EQ(GetPreNextBill(*db, in, 1, "11"), "3");
    // From id 0, 1 gives the highest goods-in id, 11.
    EXPECT_EQ(GetPreNextBill(*db, in, 1, "0"), "11");
}

} // namespace
