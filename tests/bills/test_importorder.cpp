// The order-line pick dialog, offscreen on both engines: which order lines it lists (open, not
// void, within both dates, holding every word literally), how it shows them (a subtotal row per
// order, header cells on an order's first line only, the footer over the lines alone, masks and
// colours), what it hands back and what it refuses.

#include "ImportOrderSupport.h"

#include "base/Today.h"
#include "db/Upgrade.h"
#include "ui/DateRangeEdit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

using namespace vorda;
using namespace vorda::test;

namespace {

// Each test fills cqorderbill through InsertOrder, which takes an order id, a customer, a date and
// lines of name, quantity, delivered quantity (std::nullopt for NULL) and optional price and extra
// columns, then a status and header columns. The test then opens a fresh TfrmImportOrder, lists a
// period with ListPeriod and reads the grid back by "order:entry" keys through ListedLines and
// RowOfLine. Grid rows and columns count from 1, and cell() finds a column by field name through
// PickCol. Parameters are set before open(), so a test that varies masks opens a new window per
// case.
const QDate kDay(2024, 3, 13); // a Wednesday

class ImportOrderTest : public BillDbTest {
protected:
    std::unique_ptr<TfrmImportOrder> open()
    {
        // Each call builds and shows a new dialog, and waits until it is exposed so that sizes and
        // geometry are real.
        auto d = std::make_unique<TfrmImportOrder>();
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    QString cell(const TfrmPickLines &d, const char *field, int row)
    {
        const int c = PickCol(d, field);
        // PickCol gives a column above 0 for a known field; the message names the field when the
        // lookup fails.
        EXPECT_GT(c, 0) << field;
        return d.advgrid->cells(c, row);
    }
};

TEST_F(ImportOrderTest, ListsOnlyOpenLinesOfOrdersThatAreNotVoidWithinBothDates)
{
    // Delivered against 10 ordered: 10, 0, NULL, 4 and 12. Only 1:2 (0 delivered) and 1:4 (4
    // delivered) are still open; the NULL line and the over-delivered line are left out.
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("全送"), 10, 10.0},
                 {QStringLiteral("未送"), 10, 0.0},
                 {QStringLiteral("空"), 10, std::nullopt},
                 {QStringLiteral("部分"), 10, 4.0},
                 {QStringLiteral("多送"), 10, 12.0}});
    // The 31st is inside the range because the end date counts, while Feb 29 and Apr 1 each fall
    // one day outside it.
    InsertOrder(*db, 2, QStringLiteral("甲公司"), QStringLiteral("2024-03-31"),
                {{QStringLiteral("末日"), 5, 0.0}});
    InsertOrder(*db, 3, QStringLiteral("甲公司"), QStringLiteral("2024-02-29"),
                {{QStringLiteral("前一日"), 5, 0.0}});
    InsertOrder(*db, 4, QStringLiteral("甲公司"), QStringLiteral("2024-04-01"),
                {{QStringLiteral("后一日"), 5, 0.0}});
    // A 已作废 order is left out whatever its lines; the 已打印 order below, with 1 of 5 delivered, is
    // listed.
    InsertOrder(*db, 5, QStringLiteral("甲公司"), QStringLiteral("2024-03-10"),
                {{QStringLiteral("作废"), 5, 0.0}}, QStringLiteral("已作废"));
    InsertOrder(*db, 6, QStringLiteral("甲公司"), QStringLiteral("2024-03-10"),
                {{QStringLiteral("已打印"), 5, 1.0}}, QStringLiteral("已打印"));

    auto d = open();
    ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Newest order first, its lines ascending.
    EXPECT_EQ(ListedLines(*d), QStringList({"6:1", "2:1", "1:2", "1:4"}));
    // Open quantity is 10 ordered minus 4 delivered, which is 6.
    EXPECT_EQ(cell(*d, "FNOOUTQTY", RowOfLine(*d, "1:4")), "6.00");
    EXPECT_EQ(cell(*d, "FOUTQTY", RowOfLine(*d, "1:4")), "4.00");
    // A line with nothing delivered shows no delivered quantity.
    EXPECT_EQ(cell(*d, "FOUTQTY", RowOfLine(*d, "1:2")), "");
    // Joining the texts prints any unexpected messages with the failure.
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
}

TEST_F(ImportOrderTest, EveryWordMustMatchSomeColumnTakenLiterally)
{
    const auto line = [](const char *name, Values more) {
        // Every line is open, with 10 ordered, 0 delivered and a price of 2, plus the one extra
        // column that tells it apart.
        return OrderLine{QString::fromUtf8(name), 10, 0.0, 2, std::move(more)};
    };
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-05"),
                {line("螺丝", {{"fmemo", QStringLiteral("加急")}}),
                 line("螺母", {{"fdescription3", QStringLiteral("蓝色")}}),
                 line("垫片", {{"FBianma", QStringLiteral("A%B")}}),
                 line("弹簧", {{"FBianma", QStringLiteral("AxB")}}),
                 line("销钉", {{"fguige", QStringLiteral("x_y")}}),
                 line("铆钉", {{"fguige", QStringLiteral("xzy")}}),
                 line("卡扣", {{"fcontractno", QStringLiteral("O'Neil")}})},
                QStringLiteral("未打印"), {{"fyewuyuan", QStringLiteral("张三")}});
    InsertOrder(*db, 2, QStringLiteral("乙公司"), QStringLiteral("2024-03-06"),
                {line("螺丝", {{"fmemo", QStringLiteral("普通")}})}, QStringLiteral("未打印"),
                {{"fyewuyuan", QStringLiteral("李四")}});

    struct Case {
        const char *words;
        QStringList listed;
    };
    const Case cases[] = {
        {"", {"2:1", "1:1", "1:2", "1:3", "1:4", "1:5", "1:6", "1:7"}},
        // Two words found in different columns of one line: customer and memo.
        {"甲公司 加急", {"1:1"}},
        {"  张三   蓝色 ", {"1:2"}},
        {"螺丝", {"2:1", "1:1"}},
        {"螺丝 李四", {"2:1"}},
        {"a%b", {"1:3"}},
        {"x_y", {"1:5"}},
        {"O'Neil", {"1:7"}},
        {"'", {"1:7"}},
        {"%", {"1:3"}},
        {"_", {"1:5"}},
        {"甲公司 无此词", {}},
    };
    auto d = open();
    // One window is reused, and each ListPeriod replaces the previous listing.
    for (const Case &c : cases) {
        ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31), QString::fromUtf8(c.words));
        EXPECT_EQ(ListedLines(*d), c.listed) << c.words;
    }
}

TEST_F(ImportOrderTest, EachOrderEndsInASubtotalRowAndTheFooterSumsTheLinesOnly)
{
    setParameter(&TSysParas::COLOR_YDY, QStringLiteral("$000080FF"));
    // Line amounts are quantity times price: 10×2=20, 3×1.5=4.5 and 1×0=0. Order 7's subtotal is
    // therefore quantity 14 and amount 24.50, with FJIANQTY 2.5+1=3.5, delivered 4 and open
    // 6+3+1=10.
    InsertOrder(*db, 7, QStringLiteral("甲公司"), QStringLiteral("2024-03-05"),
                {{QStringLiteral("螺丝"), 10, 4.0, 2, {{"FJIANQTY", 2.5}}},
                 {QStringLiteral("螺母"), 3, 0.0, 1.5, {{"FTDQty1", 0.0}}},
                 {QStringLiteral("垫片"), 1, 0.0, 0, {{"FJIANQTY", 1.0}}}},
                QStringLiteral("已打印"),
                {{"fmemo", QStringLiteral("急")}, {"fzhidan", QStringLiteral("王五")}});
    // Order 3 is listed after order 7 because its id is lower, not because of its date.
    InsertOrder(*db, 3, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("弹簧"), 2, 0.0, 5}});

    auto d = open();
    ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
    DataGrid &g = *d->advgrid;
    // Rows: three lines of order 7, its subtotal, one line of order 3, its subtotal, the footer.
    ASSERT_EQ(g.rowCount(), 8);
    EXPECT_EQ(g.footerRow(), 7);
    EXPECT_EQ(ListedLines(*d), QStringList({"7:1", "7:2", "7:3", "3:1"}));

    // Header cells only on an order's first line.
    for (const char *field : {"fbillno", "FBillStatus", "Fdate", "fcs", "fzhidan", "fmemo"}) {
        EXPECT_FALSE(cell(*d, field, 1).isEmpty()) << field;
        EXPECT_TRUE(cell(*d, field, 2).isEmpty()) << field;
        EXPECT_TRUE(cell(*d, field, 3).isEmpty()) << field;
    }
    EXPECT_EQ(cell(*d, "fbillno", 1), "DD-7");
    EXPECT_EQ(cell(*d, "Fdate", 1), "2024-03-05");
    // Masks, zeros left empty, plain numbers as stored.
    EXPECT_EQ(cell(*d, "fqty", 1), "10.00");
    EXPECT_EQ(cell(*d, "fprice", 2), "1.50");
    EXPECT_EQ(cell(*d, "famount", 1), "20.00");
    EXPECT_EQ(cell(*d, "famount", 3), "");
    EXPECT_EQ(cell(*d, "fprice", 3), "");
    EXPECT_EQ(cell(*d, "FTDQty1", 2), "");
    EXPECT_EQ(cell(*d, "FJIANQTY", 1), "2.5");
    EXPECT_EQ(cell(*d, "FJIANQTY", 2), "");
    // The tick boxes, unticked, on the lines only.
    const int check = PickCol(*d, "FCHECK");
    for (int r : {1, 2, 3, 5}) {
        EXPECT_TRUE(g.hasCheckBox(check, r)) << r;
        EXPECT_FALSE(g.isChecked(check, r)) << r;
    }
    for (int r : {4, 6})
        EXPECT_FALSE(g.hasCheckBox(check, r)) << r;
    // FENTRYID is kept in the grid at zero width, so the entry ids can be read back without being
    // shown.
    EXPECT_EQ(g.colWidth(check), 45);
    EXPECT_EQ(g.colWidth(PickCol(*d, "FENTRYID")), 0);

    // The subtotal rows: pink, "本单小计", the order's sums; a zero sum stays empty.
    const QColor pink(255, 128, 255);
    for (int r : {4, 6}) {
        EXPECT_EQ(g.rowColor(r), pink) << r;
        EXPECT_EQ(cell(*d, "fcs", r), "本单小计");
    }
    EXPECT_EQ(cell(*d, "fqty", 4), "14.00");
    EXPECT_EQ(cell(*d, "famount", 4), "24.50");
    EXPECT_EQ(cell(*d, "FJIANQTY", 4), "3.50");
    EXPECT_EQ(cell(*d, "FOUTQTY", 4), "4.00");
    EXPECT_EQ(cell(*d, "FNOOUTQTY", 4), "10.00");
    EXPECT_EQ(cell(*d, "FOUTQTY", 6), "");
    // Order 3 alone: 2 ordered, nothing delivered, so its FOUTQTY is empty.
    EXPECT_EQ(cell(*d, "fqty", 6), "2.00");

    // Row colours by status, through the stored colour numbers.
    EXPECT_EQ(g.rowColor(1), QColor(255, 128, 0));
    EXPECT_EQ(g.rowColor(5), QColor(255, 255, 255));

    // The footer: the lines' sums (not twice with the subtotals), 3 decimals for "#0.00".
    EXPECT_EQ(g.rowColor(7), QColor(244, 198, 216));
    EXPECT_EQ(cell(*d, "fcs", 7), "所有合计");
    // The footer adds up the line rows only: 14+2=16 for quantity, 24.5+10=34.5 for amount and
    // 10+2=12 open, with subtotal rows left out.
    EXPECT_EQ(cell(*d, "fqty", 7), "16.000");
    EXPECT_EQ(cell(*d, "famount", 7), "34.500");
    EXPECT_EQ(cell(*d, "FNOOUTQTY", 7), "12.000");
}

TEST_F(ImportOrderTest, FooterDecimalsFollowTheLongerOfTheQuantityAndPriceMasks)
{
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-05"),
                {{QStringLiteral("螺丝"), 1.25, 0.0, 2}});
    struct Case {
        const char *qtyMask;
        const char *priceMask;
        const char *footerQty;
    };
    // In these cases, two decimals in both masks give three in the footer, and four in either
    // gives five. Under "#0" the line shows 1.25 as "1", and the footer adds up that shown 1.
    for (const Case &c : {Case{"#0.00", "#0.00", "1.250"}, Case{"#0.0000", "#0.00", "1.25000"},
                          Case{"#0.00", "#0.0000", "1.25000"},
                          // At least two; the sum is that of the cells as shown.
                          Case{"#0", "#0", "1.00"}}) {
        // Set before open(), since each case builds a new window.
        setParameter(&TSysParas::qtyround, QString::fromLatin1(c.qtyMask));
        setParameter(&TSysParas::priceround, QString::fromLatin1(c.priceMask));
        auto d = open();
        ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
        EXPECT_EQ(cell(*d, "fqty", d->advgrid->footerRow()), c.footerQty) << c.qtyMask;
    }
}

// What went and what is still open of a line are quantities: the line and its order's subtotal
// show them in the quantity mask, whatever the amount mask, and the footer in the totals'
// decimals, summing them as shown.
TEST_F(ImportOrderTest, DeliveredAndOpenQuantitiesShowInTheQuantityMask)
{
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-05"),
                {{QStringLiteral("螺丝"), 10, 4.4, 2}});
    struct Case {
        const char *qtyMask, *amountMask;
        const char *out, *open;             // the line and the subtotal
        const char *footerOut, *footerOpen; // the footer
    };
    // In the "#0" case, 4.4 delivered shows as "4" and 10−4.4=5.6 open shows as "6". The footer
    // adds up those shown values, giving "4.000" and "6.000", not 4.4 and 5.6.
    for (const Case &c : {Case{"#0.000", "#0.00", "4.400", "5.600", "4.4000", "5.6000"},
                          Case{"#0", "#0.0000", "4", "6", "4.000", "6.000"},
                          Case{"#,##0.00", "#0", "4.40", "5.60", "4.400000", "5.600000"}}) {
        SCOPED_TRACE(c.qtyMask);
        setParameter(&TSysParas::qtyround, QString::fromLatin1(c.qtyMask));
        setParameter(&TSysParas::jineround, QString::fromLatin1(c.amountMask));
        auto d = open();
        ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
        // One line at row 1, its subtotal at row 2 and the footer at row 3.
        ASSERT_EQ(d->advgrid->footerRow(), 3);
        for (int row : {1, 2}) {
            EXPECT_EQ(cell(*d, "FOUTQTY", row), c.out) << row;
            EXPECT_EQ(cell(*d, "FNOOUTQTY", row), c.open) << row;
        }
        EXPECT_EQ(cell(*d, "FOUTQTY", 3), c.footerOut);
        EXPECT_EQ(cell(*d, "FNOOUTQTY", 3), c.footerOpen);
    }
}

TEST_F(ImportOrderTest, AnEmptyPeriodShowsOnlyTheFooter)
{
    // All 10 are delivered, so the period lists no line and no subtotal, only the footer.
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-05"),
                {{QStringLiteral("螺丝"), 10, 10.0}});
    auto d = open();
    ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(d->advgrid->rowCount(), 2);
    EXPECT_EQ(d->advgrid->footerRow(), 1);
    EXPECT_EQ(cell(*d, "fcs", 1), "所有合计");
    EXPECT_EQ(cell(*d, "fqty", 1), "0.000");
}

TEST_F(ImportOrderTest, OpensOnThisMonthAndTheWeekRunsMondayToSunday)
{
    // Pins today to the Wednesday for the window's date defaults while this object lives.
    const FixedToday today(kDay);
    // Mar 10 is the Sunday before kDay's week, Mar 11 and Mar 17 are its Monday and Sunday, and
    // Feb 29 is in the previous month.
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-10"),
                {{QStringLiteral("上周日"), 1, 0.0}});
    InsertOrder(*db, 2, QStringLiteral("甲公司"), QStringLiteral("2024-03-11"),
                {{QStringLiteral("周一"), 1, 0.0}});
    InsertOrder(*db, 3, QStringLiteral("甲公司"), QStringLiteral("2024-03-17"),
                {{QStringLiteral("周日"), 1, 0.0}});
    InsertOrder(*db, 4, QStringLiteral("甲公司"), QStringLiteral("2024-02-29"),
                {{QStringLiteral("上月"), 1, 0.0}});
    InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    InsertCustomer(*db, QStringLiteral("乙公司"), QStringLiteral("YI"));

    auto d = open();
    EXPECT_EQ(d->windowTitle(), "将订单内容引入到送货单，快捷生成送货单");
    EXPECT_EQ(d->pResult->text(), " 从订单引入");
    EXPECT_GE(d->width(), 920);
    EXPECT_EQ(d->dtpfrom->date(), QDate(2024, 3, 1));
    EXPECT_EQ(d->dtpend->date(), QDate(2024, 3, 31));
    // Order 4, dated Feb 29, is outside this month; the rest are listed by id, highest first.
    EXPECT_EQ(ListedLines(*d), QStringList({"3:1", "2:1", "1:1"}));
    QStringList names;
    for (int i = 0; i < d->edsearchcontent->count(); ++i)
        names << d->edsearchcontent->itemText(i);
    EXPECT_EQ(names, QStringList({"乙公司", "甲公司"}));

    QMenu *menu = d->spb->popupMenu();
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->objectName();
    EXPECT_EQ(items, QStringList({"ntoday", "ntoyestory", "ntotwoday", "ntothreeday", "ntoweek",
                                  "ntomonth", "ntoyear"}));
    // For Wednesday Mar 13 the week is Mon Mar 11 to Sun Mar 17, so Sunday Mar 10 and order 1 drop
    // out.
    menu->findChild<QAction *>(QStringLiteral("ntoweek"))->trigger();
    EXPECT_EQ(d->dtpfrom->date(), QDate(2024, 3, 11));
    EXPECT_EQ(d->dtpend->date(), QDate(2024, 3, 17));
    EXPECT_EQ(ListedLines(*d), QStringList({"3:1", "2:1"}));
}

TEST_F(ImportOrderTest, HandsBackTheTickedLinesOfOneCustomerInGridOrder)
{
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("螺丝"), 10, 0.0}, {QStringLiteral("螺母"), 10, 0.0}});
    InsertOrder(*db, 2, QStringLiteral("甲公司"), QStringLiteral("2024-03-02"),
                {{QStringLiteral("垫片"), 10, 0.0}, {QStringLiteral("弹簧"), 10, 0.0}});
    auto d = open();
    ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Ticked out of order, but returned in grid order: order 2 first, then order 1's lines
    // ascending. Index i of sInterID and sEntryID names one line: (2,2), (1,1), (1,2).
    TickAndImport(*d, {"1:2", "2:2", "1:1"});
    EXPECT_TRUE(d->bOK);
    EXPECT_EQ(d->sInterID, QStringList({"2", "1", "1"}));
    EXPECT_EQ(d->sEntryID, QStringList({"2", "1", "2"}));
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(ImportOrderTest, RefusesNothingTickedAndTwoCustomersAndStaysOpen)
{
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("螺丝"), 10, 0.0}});
    InsertOrder(*db, 2, QStringLiteral("乙公司"), QStringLiteral("2024-03-02"),
                {{QStringLiteral("垫片"), 10, 0.0}});
    struct Case {
        QStringList ticked;
        const char *refusal;
    };
    for (const Case &c :
         {Case{{}, "选择一个或几个产品，才可以进行引入！"},
          Case{{"1:1", "2:1"},
               "所选择的产品属于不同的客户，必须选择相同客户的产品才可以进行引入！"}}) {
        // Each case starts with a fresh window and no recorded messages, so exactly one Error can
        // be required.
        messages->clear();
        auto d = open();
        ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
        TickAndImport(*d, c.ticked);
        ASSERT_EQ(messages->records().size(), 1u);
        EXPECT_EQ(messages->records()[0].kind, Msg::Kind::Error);
        EXPECT_EQ(messages->records()[0].text, QString::fromUtf8(c.refusal));
        EXPECT_FALSE(d->bOK);
        EXPECT_TRUE(d->sInterID.isEmpty());
        EXPECT_TRUE(d->isVisible());
        // The ticks stay as they were.
        const int check = PickCol(*d, "FCHECK");
        for (const QString &l : c.ticked)
            EXPECT_TRUE(d->advgrid->isChecked(check, RowOfLine(*d, l)));
    }
}

TEST_F(ImportOrderTest, LeavingHandsBackNothing)
{
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("螺丝"), 10, 0.0}});
    auto d = open();
    ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // A ticked line is still not handed back when the dialog is left through spExit.
    d->advgrid->setChecked(PickCol(*d, "FCHECK"), 1, true);
    d->spExit->click();
    EXPECT_FALSE(d->bOK);
    EXPECT_TRUE(d->sInterID.isEmpty());
    EXPECT_FALSE(d->isVisible());
}

TEST_F(ImportOrderTest, AnOrderLeftWithoutDeliveredCountsIsListedAfterTheUpgrade)
{
    // A NULL delivered count leaves these lines unlisted until it is recounted.
    InsertOrder(
        *db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
        {{QStringLiteral("未送"), 10, std::nullopt}, {QStringLiteral("部分"), 10, std::nullopt}});
    InsertOrder(*db, 2, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("全送"), 3, std::nullopt}});
    // Delivery lines an older program saved against lines 1:2 (4 of 10) and 2:1 (all 3).
    InsertBillRows(*db, 50, 1,
                   {{"fbillno", QStringLiteral("XS-50")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"FDate", QStringLiteral("2024-03-02")},
                    {"FBillStatus", QStringLiteral("未打印")}},
                   {{{"fxinghao", QStringLiteral("部分")},
                     {"fqty", 4.0},
                     {"FQuoteInterID", 1},
                     {"FQuoteEntryID", 2}},
                    {{"fxinghao", QStringLiteral("全送")},
                     {"fqty", 3.0},
                     {"FQuoteInterID", 2},
                     {"FQuoteEntryID", 1}}});
    auto before = open();
    ListPeriod(*before, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(ListedLines(*before).isEmpty());
    // The first dialog is closed before the upgrade changes the database.
    before.reset();

    // A database from before the count: the upgrade has not counted it yet.
    db->exec(QStringLiteral("delete from cq_ShippedRows where FName=?"),
             {QStringLiteral("recount order FOutQty")});
    RunDatabaseUpgrade(*db);
    auto after = open();
    ListPeriod(*after, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Recounted from the delivery lines' FQuoteInterID and FQuoteEntryID: 1:1 has 0 of 10
    // delivered, 1:2 has 4 of 10, which leaves 6 open, and 2:1 has 3 of 3 and drops out.
    EXPECT_EQ(ListedLines(*after), QStringList({"1:1", "1:2"}));
    EXPECT_EQ(cell(*after, "FNOOUTQTY", RowOfLine(*after, "1:2")), "6.00");
    // Once: a NULL written afterwards is left to the saves.
    db->exec(QStringLiteral("update cqorderbill set FOutQty=null where FInterID=1"));
    RunDatabaseUpgrade(*db);
    // The second upgrade leaves both NULLs of order 1 in place, so the recount runs once.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cqorderbill where FOutQty is "
                                        "null"))
                  .toInt(),
              2);
}

TEST_F(ImportOrderTest, ExportsTheListWithoutARightOrALogEntry)
{
    // A clerk logged in with no rights can still export.
    loginAsClerk({});
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("螺丝"), 10, 0.0}});
    const QString path = folder->path() + QStringLiteral("open.xlsx");
    FileDialogs::Script files;
    // Scripts the save-file dialog to answer with this path.
    files.answer(path);
    const int logBefore = db->scalar(QStringLiteral("select count(*) from piOperation")).toInt();
    auto d = open();
    ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
    d->sbexcel->trigger();
    EXPECT_TRUE(QFile::exists(path));
    // After the export the button and the grid are enabled again.
    EXPECT_TRUE(d->sbexcel->isEnabled());
    EXPECT_TRUE(d->advgrid->isEnabled());
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from piOperation")).toInt(), logBefore);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
}

} // namespace

namespace {

// A user on a 1366-pixel screen, with the shipped layout of some forty columns: the tick column
// is the first column shown and the open quantity stands beside the quantity, so a line is
// ticked with the mouse, and what is still owed read, without scrolling.
TEST_F(ImportOrderTest, AUserTicksALineWithTheMouseAndReadsWhatIsOpenWithoutScrolling)
{
    InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                {{QStringLiteral("螺丝"), 10, 4.0}, {QStringLiteral("螺母"), 5, 0.0}});
    auto d = open();
    // The width of a 1366-pixel screen.
    d->resize(1366, 700);
    ListPeriod(*d, QDate(2024, 3, 1), QDate(2024, 3, 31));
    DataGrid &g = *d->advgrid;
    const int row = RowOfLine(*d, QStringLiteral("1:1"));
    ASSERT_GT(row, 0);
    ASSERT_GT(g.colCount(), 30);
    const auto cellRect = [&](const char *field) {
        // DataGrid rows and columns count from 1 and model indexes from 0, hence the two −1s.
        return g.visualRect(g.model()->index(row - 1, PickCol(*d, field) - 1));
    };
    for (const char *field : {"FCHECK", "fqty", "FOUTQTY", "FNOOUTQTY"}) {
        SCOPED_TRACE(field);
        EXPECT_GT(cellRect(field).width(), 20);
        // Each cell must be wider than 20 pixels and lie wholly inside the viewport, so nothing
        // needs scrolling.
        EXPECT_TRUE(g.viewport()->rect().contains(cellRect(field)));
    }
    EXPECT_EQ(PickCol(*d, "FOUTQTY"), PickCol(*d, "fqty") + 1);
    EXPECT_EQ(PickCol(*d, "FNOOUTQTY"), PickCol(*d, "fqty") + 2);
    EXPECT_EQ(g.cells(PickCol(*d, "FNOOUTQTY"), row), "6.00");
    EXPECT_EQ(g.cells(PickCol(*d, "FOUTQTY"), row), "4.00");
    // The layout rows stay as shipped.
    EXPECT_EQ(db->scalarText("select fwidth from picxGridsetting where ftablename=? and "
                             "upper(ffieldname)='FNOOUTQTY'",
                             {QString::fromUtf8(TfrmImportOrder::kGridKey)}),
              "0");

    // A click anywhere in the tick cell ticks the line; a second one unticks it.
    const int check = PickCol(*d, "FCHECK");
    // Each click in the tick cell toggles the tick, at the centre, the top-right corner or the
    // bottom-left corner, so the third click leaves the line ticked.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellRect("FCHECK").center());
    EXPECT_TRUE(g.isChecked(check, row));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellRect("FCHECK").topRight());
    EXPECT_FALSE(g.isChecked(check, row));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cellRect("FCHECK").bottomLeft());
    ASSERT_TRUE(g.isChecked(check, row));
    d->spImport->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
    EXPECT_TRUE(d->bOK);
    EXPECT_EQ(d->sInterID, QStringList({"1"}));
    EXPECT_EQ(d->sEntryID, QStringList({"1"}));
}

} // namespace
