// The goods-out window and its pick dialog offscreen: the window as the goods-in window with the
// goods-out kind, figures typed positive and shown again, a copy that ships nothing, the open
// delivery lines listed by the dialog (grouping, subtotals, footer, filters and refusals), the
// picked lines imported and, once saved, no longer listed; and a save that fails part way.

#include "StockTestSupport.h"

#include "app/FunctionTable.h"
#include "app/frmprogramwindows.h"
#include "bills/BillStore.h"
#include "stock/frmimportsale.h"
#include "stock/frmoutstockbill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// Fixture on top of BillDbTest. It seeds one stock, one department, two customers and the
// parameters the bill window reads. Its helpers insert delivery notes, open the goods-out window
// or the pick dialog offscreen, read and write grid cells by field name, click buttons by object
// name, and turn the pick grid into comparable strings.
class OutStockWindowTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        // Only FItemID 1 is inserted, so a new bill has a single stock and a single department to
        // default to.
        db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型')");
        db->exec("insert into cqdepartment(FItemID,FName) values(1,'生产部')");
        // Each pair holds a pointer to a TSysParas member and the text that setParameter stores
        // for it.
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::SSHAUTO, "0"},
              std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"}})
            setParameter(field, QString::fromUtf8(value));
        // All four display masks become "#0.00". That is why typed figures come back as "5.00" and
        // subtotals show two decimals, while the dialog's totals show three: the length 5 less 2.
        for (QString *mask :
             {&SysParas.qtyround, &SysParas.priceround, &SysParas.jineround, &SysParas.weighrround})
            *mask = QStringLiteral("#0.00");
        // Two customers, so that the dialog's customer filter and its refusal of mixed customers
        // have something to tell apart.
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        InsertCustomer(*db, QStringLiteral("乙公司"), QStringLiteral("YI"));
    }

    // A delivery note of today's month (or `date`) with one line per (quantity, shipped).
    struct L {
        double qty;
        QVariant out; // FOutQty; a null QVariant for NULL
    };
    // Writes one header row and one line row per entry of `lines`. Price is fixed at 2.5, the
    // amount is 2.5 × quantity and the weight is 8.0. A null `out` stores NULL in FOutQty.
    void note(qint64 id, const std::vector<L> &lines, const QString &customer = "甲公司",
              const QDate &date = QDate::currentDate(), const QString &status = "未打印")
    {
        std::vector<Values> rows;
        // A braced list is evaluated left to right, so ++i in fguige runs before fbianma reads i.
        // The first line gets M1 and LS-1, the second M2 and LS-2.
        int i = 0;
        for (const L &l : lines)
            rows.push_back({{"fxinghao", QStringLiteral("螺丝")},
                            {"fguige", QStringLiteral("M%1").arg(++i)},
                            {"fbianma", QStringLiteral("LS-%1").arg(i)},
                            {"funit", QStringLiteral("个")},
                            {"fqty", l.qty},
                            {"fprice", 2.5},
                            {"famount", 2.5 * l.qty},
                            {"FWeight", 8.0},
                            {"FOutQty", l.out}});
        InsertBillRows(*db, id, 1,
                       {{"fbillno", QStringLiteral("XS-%1").arg(id)},
                        {"fcs", customer},
                        {"fcontractno", QStringLiteral("HT-%1").arg(id)},
                        {"FDate", date.toString("yyyy-MM-dd")},
                        {"FBillStatus", status}},
                       rows);
    }

    // l_InterID is set before show(), so the window loads that bill on opening. The default "0"
    // opens a new bill, titled "新增" in the first test. EXPECT rather than ASSERT is used because
    // ASSERT cannot return from a function that yields a value.
    std::unique_ptr<TfrmOutStockBill> open(const QString &id = QStringLiteral("0"))
    {
        auto w = std::make_unique<TfrmOutStockBill>();
        w->l_InterID = id;
        w->show();
        // The helpers wait until the window is exposed, so that later clicks and grid reads act on
        // a laid-out window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    std::unique_ptr<TfrmImportSale> dialog()
    {
        auto d = std::make_unique<TfrmImportSale>();
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }
    // A missing field makes FindGridCol give 0 or less. The EXPECT then names the field, and the
    // bad column is still returned, so the calling cell read fails visibly instead of crashing.
    int col(TfrmBillEditor &w, const char *field)
    {
        const int c = FindGridCol(*w.advgrid, QString::fromLatin1(field));
        EXPECT_GT(c, 0) << field;
        return c;
    }
    QString cell(TfrmBillEditor &w, const char *field, int row = 1)
    {
        return w.advgrid->cells(col(w, field), row);
    }
    void setCell(TfrmBillEditor &w, const char *field, const QString &value, int row = 1)
    {
        w.advgrid->setCells(col(w, field), row, value);
    }
    // ASSERT_NE inside a void helper only leaves this helper, so a missing button is reported but
    // the test goes on.
    void click(QWidget &w, const char *button)
    {
        auto *b = w.findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Every row of the pick grid below the captions: the columns 1..15 joined, "#rgb" of a
    // coloured row appended.
    static QStringList listed(const TfrmImportSale &d)
    {
        QStringList rows;
        for (int r = 1; r < d.advgrid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= 15; ++c)
                cells << (c == 3 ? (d.advgrid->hasCheckBox(3, r) ? "[ ]" : "")
                                 : d.advgrid->cells(c, r));
            QString row = cells.join('|');
            const QColor color = d.advgrid->rowColor(r);
            if (color.isValid())
                row += QStringLiteral(" #%1%2%3")
                           .arg(color.red(), 2, 16, QLatin1Char('0'))
                           .arg(color.green(), 2, 16, QLatin1Char('0'))
                           .arg(color.blue(), 2, 16, QLatin1Char('0'));
            rows << row;
        }
        return rows;
    }
    // Ticks the listed lines of these (note, line) pairs.
    static void tick(TfrmImportSale &d, const std::vector<std::pair<int, int>> &lines)
    {
        for (auto [id, entry] : lines)
            for (int r = 1; r <= d.advgrid->lastDataRow(); ++r)
                if (d.advgrid->cells(1, r) == QString::number(id) &&
                    d.advgrid->cells(2, r) == QString::number(entry))
                    d.advgrid->setChecked(3, r, true);
    }
};

// The menu entry btnS2 must be guarded by right 130110, and its form class must build a
// TfrmOutStockBill through the modal factory.
TEST_F(OutStockWindowTest, OpensAsTheGoodsOutBillAndShowsTheFiguresAsTyped)
{
    RegisterProgramWindows();
    const FunctionDef *f = FindFunction(QStringLiteral("btnS2"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->permission, 130110);
    const ModalWindowFactory *make = FindModalWindow(f->formClass);
    ASSERT_NE(make, nullptr);
    std::unique_ptr<QDialog> made((*make)());
    ASSERT_NE(qobject_cast<TfrmOutStockBill *>(made.get()), nullptr);

    auto w = open();
    EXPECT_EQ(w->pResult->text(), " 产品出仓单 - 新增");
    EXPECT_EQ(w->findChild<QToolButton *>("speditbill")->toolTip(), "修改产品出仓单");
    auto *import = w->findChild<QToolButton *>("spImport");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), "引入");
    EXPECT_EQ(import->toolTip(), "从订单引入");
    auto *bar = static_cast<QHBoxLayout *>(w->aptitlechild->layout());
    // The import button sits left of the new-bill button in the title bar.
    EXPECT_LT(bar->indexOf(import), bar->indexOf(w->findChild<QToolButton *>("spnewbill")));
    // The number shown on a new bill is the next number NewBillNumber derives from the stored
    // bills.
    EXPECT_EQ(w->headerText("edBillNo"), NewBillNumber(*db, OutStockTraits(), QString()));

    // Figures are typed positive. On save with ftype 2, quantity, amount and weight are stored
    // negated (5 → -5, 50 → -50, 2 → -2), while the price stays 10. Reopening shows them positive
    // again with the "#0.00" mask.
    setCell(*w, "FXINGHAO", "螺丝");
    setCell(*w, "FQTY", "5");
    setCell(*w, "FPRICE", "10");
    setCell(*w, "FAMOUNT", "50");
    setCell(*w, "FWEIGHT", "2");
    click(*w, "spsavebill");
    EXPECT_EQ(messages->texts(), QStringList());
    EXPECT_EQ(RowOf(*db, "select ftype,fqty,fprice,famount,FWeight from cqstockbill"),
              QStringList({"2", "-5", "10", "-50", "-2"}));
    EXPECT_EQ(cell(*w, "FTYPE"), "2");
    const QString id = w->l_InterID;
    w.reset();
    w = open(id);
    EXPECT_EQ(w->pResult->text(), " 产品出仓单 - 查看");
    EXPECT_EQ(cell(*w, "FQTY") + "|" + cell(*w, "FAMOUNT") + "|" + cell(*w, "FWEIGHT"),
              "5.00|50.00|2.00");

    // The open right of a stored bill is the goods-out one.
    loginAsClerk({130010});
    EXPECT_FALSE(OpenOutStockBill(id));
    EXPECT_EQ(messages->lastText(), "您没有权限进行此操作！请咨询系统管理员。");
}

TEST_F(OutStockWindowTest, ACopyShipsNothingTheOriginalShips)
{
    note(1, {{10, QVariant()}});
    auto w = open();
    w->importSaleLines({"1"}, {"1"}, {StoredAsShown(*db, DeliveryNoteTraits(), 1, ShownIn::Pick)});
    click(*w, "spsavebill");
    ASSERT_EQ(db->scalarText("select FOutQty from cqsalebill"), "10");
    auto *copy = w->pm1->findChild<QAction *>("ncopy");
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(cell(*w, "FSaleInterID"), "");
    EXPECT_EQ(cell(*w, "FQTY"), "10.00");
    click(*w, "spsavebill");
    EXPECT_EQ(messages->texts(), QStringList());
    EXPECT_EQ(RowsOf(*db, {"select FInterID,fqty,FSaleInterID,FSaleEntryID from cqstockbill "
                           "order by FInterID"}),
              QStringList({"1|-10|1|1", "2|-10|0|0"}));
    EXPECT_EQ(db->scalarText("select FOutQty from cqsalebill"), "10");
}

// Only the current month is listed by default, with both the first and the last day included.
// Notes 5 and 6 fall just outside, note 3 is void, and the return 7 is not a delivery line.
TEST_F(OutStockWindowTest, TheDialogListsOpenLinesByBillWithSubtotalsAndTotals)
{
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // 10/4 open 6; fully shipped; NULL shipped; typed -3.
    note(1, {{10, 4.0}, {5, 5.0}, {3, QVariant()}, {-3, 0.0}}, "甲公司", first);
    note(2, {{7, 0.0}}, "甲公司", last);
    note(3, {{9, 0.0}}, "甲公司", first, "已作废"); // void: not listed
    note(4, {{4, 0.0}}, "乙公司", first);
    note(5, {{6, 0.0}}, "甲公司", first.addDays(-1)); // before the month
    note(6, {{6, 0.0}}, "甲公司", last.addDays(1));   // after it
    InsertBillRows(*db, 7, 2,
                   {{"fcs", QStringLiteral("甲公司")}, {"FDate", first.toString("yyyy-MM-dd")}},
                   {{{"fqty", -2.0}, {"FOutQty", 0.0}}}); // a return

    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), "将送货单(或退货单)内容引入到出仓单，快捷生成出仓单");
    EXPECT_GE(d->width(), 920);
    EXPECT_EQ(d->pResult->text(), " 从送货单引入");
    EXPECT_EQ(d->dtpfrom->date(), first); // 今月, both days included
    EXPECT_EQ(d->dtpend->date(), last);
    const QString f = first.toString("yyyy-MM-dd"), l = last.toString("yyyy-MM-dd");
    const QString magenta = " #ff80ff", footer = " #f4c6d8";
    // Customer, date, bill number and contract appear only on a note's first listed line. Note 1's
    // subtotal is 10+3+3 = 16 with 6+3+3 = 12 open. The footer sums the subtotals: 16+7+4 = 27 and
    // 12+7+4 = 23, shown with three decimals.
    EXPECT_EQ(
        listed(*d),
        QStringList({"1|1|[ ]|甲公司|" + f + "|XS-1|HT-1|螺丝|M1|||10.00||个|6.00",
                     "1|3|[ ]|||||螺丝|M3|||3.00||个|3.00", "1|4|[ ]|||||螺丝|M4|||3.00||个|3.00",
                     "|||本单小计||||||||16.00|||12.00" + magenta,
                     "2|1|[ ]|甲公司|" + l + "|XS-2|HT-2|螺丝|M1|||7.00||个|7.00",
                     "|||本单小计||||||||7.00|||7.00" + magenta,
                     "4|1|[ ]|乙公司|" + f + "|XS-4|HT-4|螺丝|M1|||4.00||个|4.00",
                     "|||本单小计||||||||4.00|||4.00" + magenta,
                     "|||所有合计||||||||27.000|||23.000" + footer}));
    // The note and line id columns are kept at zero width, so they are hidden from view yet still
    // read by tick() and by the import.
    EXPECT_EQ(d->advgrid->colWidth(1), 0);
    EXPECT_EQ(d->advgrid->colWidth(2), 0);

    // One customer, matched exactly.
    d->edcs->setEditText("甲公司");
    click(*d, "sprefresh");
    EXPECT_EQ(listed(*d).size(), 7);
    // A partial name matches nothing. The grid still holds one empty subtotal row and a zero
    // footer.
    d->edcs->setEditText("甲");
    click(*d, "sprefresh");
    EXPECT_EQ(listed(*d), QStringList({"|||本单小计||||||||||| #ff80ff",
                                       "|||所有合计||||||||0.000|||0.000" + footer}));

    // The open sum of a subtotal takes the price mask; the totals the longer mask's length
    // less 2 as decimals ("#0.00" gives 3).
    EXPECT_EQ(d->advgrid->floatFormat(), "%.3f");
    // "#0.0000" is 7 characters long, so the totals switch to %.5f. The open subtotal follows the
    // price mask (4.0000), while the quantity subtotal keeps the quantity mask (4.00).
    SysParas.priceround = QStringLiteral("#0.0000");
    d->edcs->setEditText("乙公司");
    click(*d, "sprefresh");
    EXPECT_EQ(d->advgrid->floatFormat(), "%.5f");
    EXPECT_EQ(listed(*d), QStringList({"4|1|[ ]|乙公司|" + f + "|XS-4|HT-4|螺丝|M1|||4.00||个|4.00",
                                       "|||本单小计||||||||4.00|||4.0000" + magenta,
                                       "|||所有合计||||||||4.00000|||4.00000" + footer}));
}

// Notes 1 and 3 belong to 甲公司 and note 2 to 乙公司. Ticking across notes 1 and 2 therefore mixes
// customers, while notes 1 and 3 share one.
TEST_F(OutStockWindowTest, TheDialogRefusesNothingTickedAndTwoCustomers)
{
    note(1, {{10, 0.0}});
    note(2, {{5, 0.0}}, "乙公司");
    note(3, {{4, 0.0}, {2, 0.0}});
    auto d = dialog();
    struct Case {
        std::vector<std::pair<int, int>> ticked;
        const char *refusal; // nullptr: accepted
    };
    const Case cases[] = {
        {{}, "选择一个或几个产品，才可以进行引入！"},
        {{{1, 1}, {2, 1}}, "所选择的产品属于不同的客户，必须选择相同客户的产品才可以进行引入！"},
        {{{3, 2}, {1, 1}}, nullptr},
    };
    // Every checkbox is cleared first, so each case sees only its own ticks and not those left by
    // the case before.
    for (const Case &c : cases) {
        for (int r = 1; r <= d->advgrid->lastDataRow(); ++r)
            if (d->advgrid->hasCheckBox(3, r))
                d->advgrid->setChecked(3, r, false);
        tick(*d, c.ticked);
        messages->clear();
        click(*d, "spImport");
        // A refusal is a single error message. The dialog stays open with bOK false.
        if (c.refusal) {
            ASSERT_EQ(messages->records().size(), 1u);
            EXPECT_EQ(messages->records()[0].kind, Msg::Kind::Error);
            EXPECT_EQ(messages->lastText(), QString::fromUtf8(c.refusal));
            EXPECT_FALSE(d->bOK);
            EXPECT_TRUE(d->isVisible());
        } else {
            EXPECT_TRUE(messages->texts().isEmpty());
            EXPECT_TRUE(d->bOK);
            // In list order: note 1 before note 3.
            EXPECT_EQ(d->sInterID, QStringList({"1", "3"}));
            EXPECT_EQ(d->sEntryID, QStringList({"1", "2"}));
        }
    }
}

TEST_F(OutStockWindowTest, ImportedLinesCarryTheOpenQuantityAndGoOnceSaved)
{
    note(1, {{10, 4.0}, {-3, 0.0}});
    note(2, {{7, QVariant()}});
    // What has left the stock for the first line so far.
    InsertStockRows(*db, 90, 2, {{"fbillno", QStringLiteral("CC-90")}},
                    {{{"fqty", -4.0}, {"FSaleInterID", 1}, {"FSaleEntryID", 1}}});
    auto w = open();
    const int newBillLines = w->advgrid->lastDataRow();
    // The memo is emptied so that the text checked after the import comes from the import alone.
    w->setHeaderText("edmemo", "");
    // The handler stands in for the user of the modal pick dialog. It checks that the dialog is
    // opened with l_type 1, ticks three lines and presses its import button.
    dialogs->setHandler([&](QDialog &shown) {
        auto *d = qobject_cast<TfrmImportSale *>(&shown);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->l_type, 1);
        tick(*d, {{1, 1}, {1, 2}, {2, 1}});
        d->findChild<QAbstractButton *>("spImport")->click();
    });
    click(*w, "spImport");
    EXPECT_EQ(messages->texts(), QStringList());
    EXPECT_EQ(w->pResult->text(), " 产品出仓单 - 编辑");
    struct Row {
        const char *qty, *price, *amount, *weight, *saleId, *saleEntry;
    };
    // The part of a line weighs its share of the line's weight (no product gives a unit weight
    // here); a line taken whole keeps its weight.
    const Row rows[] = {{"6.00", "2.50", "15.00", "4.80", "1", "1"},
                        {"-3.00", "2.50", "-7.50", "8.00", "1", "2"},
                        {"7.00", "2.50", "17.50", "8.00", "2", "1"}};
    // The empty lines of a new bill follow the imported ones.
    ASSERT_EQ(w->advgrid->lastDataRow(), 3 + newBillLines);
    for (int r = 4; r <= w->advgrid->lastDataRow(); ++r)
        EXPECT_EQ(cell(*w, "FXINGHAO", r) + cell(*w, "FQTY", r), "") << r;
    for (int r = 1; r <= 3; ++r) {
        const Row &e = rows[r - 1];
        EXPECT_EQ(QStringList({cell(*w, "FQTY", r), cell(*w, "FPRICE", r), cell(*w, "FAMOUNT", r),
                               cell(*w, "FWEIGHT", r), cell(*w, "FSaleInterID", r),
                               cell(*w, "FSaleEntryID", r)}),
                  QStringList({e.qty, e.price, e.amount, e.weight, e.saleId, e.saleEntry}))
            << r;
        EXPECT_EQ(cell(*w, "FXINGHAO", r), "螺丝");
        EXPECT_EQ(cell(*w, "FBIANMA", r), r == 3 ? "LS-1" : QStringLiteral("LS-%1").arg(r));
    }
    EXPECT_EQ(w->headerText("edmemo"), "从销售送货单:XS-2引用生成");
    // The footers are 6 − 3 + 7 = 10 in quantity and 15 − 7.5 + 17.5 = 25 in amount.
    EXPECT_EQ(w->pqty->text(), "10.00");
    EXPECT_EQ(w->pamount->text(), "25.00");

    click(*w, "spsavebill");
    EXPECT_EQ(messages->texts(), QStringList());
    // Saving adds each line's quantity to FOutQty: line (1,1) goes 4 + 6 = 10, (1,2) reads 3 for
    // the −3 line, and (2,1) reads 7.
    EXPECT_EQ(RowsOf(*db, {"select FInterID,FEntryID,FOutQty from cqsalebill order by 1,2"}),
              QStringList({"1|1|10", "1|2|3", "2|1|7"}));
    // Shipped in full: nothing is listed any more.
    auto d = dialog();
    // With every line shipped, the grid's first row is the empty subtotal, and no note id remains.
    EXPECT_EQ(d->advgrid->cells(4, 1), "本单小计");
    EXPECT_EQ(d->advgrid->cells(1, 1), "");
}

// A stored, saved bill is open in the window. Importing into it must first be confirmed, and the
// stored row itself must never change.
TEST_F(OutStockWindowTest, ImportingIntoAStoredBillAsksFirst)
{
    note(1, {{10, 0.0}});
    auto w = open();
    setCell(*w, "FXINGHAO", "旧");
    setCell(*w, "FQTY", "1");
    click(*w, "spsavebill");
    const QString stored = w->l_InterID;
    ASSERT_NE(stored, "0");
    int shown = 0;
    dialogs->setHandler([&](QDialog &d) {
        ++shown;
        auto *pick = qobject_cast<TfrmImportSale *>(&d);
        tick(*pick, {{1, 1}});
        pick->findChild<QAbstractButton *>("spImport")->click();
    });
    // The "no" answer comes first, so the "yes" pass still starts from the stored bill.
    for (bool yes : {false, true}) {
        messages->clear();
        messages->answer(yes);
        click(*w, "spImport");
        EXPECT_EQ(messages->records().front().text,
                  "您正在编辑单据，引入操作将放弃现有编辑，重新新增一张产品出仓单，继续吗？");
        // On "no" the pick dialog is never shown and the window keeps the stored bill. On "yes" it
        // starts a new bill ("0") holding the imported line.
        EXPECT_EQ(shown, yes ? 1 : 0);
        EXPECT_EQ(w->l_InterID, yes ? "0" : stored);
        EXPECT_EQ(cell(*w, "FXINGHAO"), yes ? "螺丝" : "旧");
    }
    EXPECT_EQ(RowOf(*db, "select fxinghao,fqty from cqstockbill"), QStringList({"旧", "-1"}));
}

TEST_F(OutStockWindowTest, AFailedSaveLeavesStockShippedQuantitiesAndWindowAsTheyWere)
{
    note(1, {{100, 0.0}});
    struct Fault {
        const char *name;
        const char *statement; // failed as it is sent; null: the engine fails the 7th line
    };
    // The engine itself refuses the 7th of the 20 lines, after the 6 before it went in: the
    // statement and the whole save go back.
    const bool pg = testingPostgres();
    auto failSeventhLine = [&](bool on) {
        if (on && pg) {
            db->exec("create function fail_seventh() returns trigger language plpgsql as $$ begin "
                     "if new.FEntryID = 7 then raise exception 'injected fault'; end if; return "
                     "new; end $$");
            db->exec("create trigger fail_seventh before insert on cqstockbill for each row "
                     "execute function fail_seventh()");
        } else if (on) {
            db->exec("create trigger fail_seventh before insert on cqstockbill when "
                     "new.FEntryID=7 begin select raise(abort, 'injected fault'); end");
        } else {
            db->exec(pg ? "drop trigger fail_seventh on cqstockbill" : "drop trigger fail_seventh");
            if (pg)
                db->exec("drop function fail_seventh()");
        }
    };
    for (const Fault &f :
         {Fault{"line inserts", "insert into cqstockbill"}, Fault{"the 7th of 20 lines", nullptr},
          Fault{"shipped quantities", "update cqsalebill set FOutQty"},
          Fault{"log entry", "insert into piOperation"}}) {
        SCOPED_TRACE(f.name);
        auto w = open();
        w->advgrid->setRowCount(21);
        for (int r = 1; r <= 20; ++r) {
            setCell(*w, "FXINGHAO", QStringLiteral("产品%1").arg(r), r);
            setCell(*w, "FQTY", "1", r);
            setCell(*w, "FSaleInterID", "1", r);
            setCell(*w, "FSaleEntryID", "1", r);
        }
        // The snapshot covers stock lines, shipped quantities and the operation log, so any
        // partial write by a failed save shows up as a difference.
        auto snapshot = [&] {
            return RowsOf(*db, {"select * from cqstockbill order by FInterID,FEntryID",
                                "select FInterID,FEntryID,FOutQty from cqsalebill",
                                "select FItemID,FMemo from piOperation order by 1"});
        };
        const QStringList before = snapshot();
        const QString number = w->headerText("edBillNo");
        messages->clear();
        bool thrown = false;
        // The thrown flag makes only the first matching statement fail, even though the line
        // inserts send the same prefix 20 times.
        if (f.statement)
            data.db().setStatementObserver([&](const QString &sql) {
                if (!thrown &&
                    sql.startsWith(QString::fromLatin1(f.statement), Qt::CaseInsensitive)) {
                    thrown = true;
                    throw DbError(sql, QStringLiteral("injected fault"));
                }
            });
        else
            failSeventhLine(true);
        click(*w, "spsavebill");
        if (f.statement) {
            data.db().setStatementObserver(nullptr);
            ASSERT_TRUE(thrown);
        } else {
            failSeventhLine(false);
        }
        // After the failure there is exactly one message carrying the fault text, the database
        // equals its snapshot, and the window is still a new bill with the same number and its
        // lines.
        ASSERT_EQ(messages->records().size(), 1u);
        EXPECT_TRUE(messages->lastText().contains(QStringLiteral("injected fault")))
            << messages->lastText().toStdString();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(w->l_InterID, "0");
        EXPECT_EQ(w->headerText("edBillNo"), number);
        EXPECT_EQ(cell(*w, "FXINGHAO", 7), "产品7");

        // Saving again must then succeed and store all 20 lines under the new FInterID.
        messages->clear();
        click(*w, "spsavebill");
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->lastText().toStdString();
        EXPECT_EQ(db->scalar("select count(*) from cqstockbill where FInterID=?",
                             {w->l_InterID.toLongLong()})
                      .toInt(),
                  20);
    }
    // Each of the four rounds finally saves 20 × 1, so 80 of the note's 100 is shipped. Failed
    // attempts add nothing.
    EXPECT_EQ(db->scalarText("select FOutQty from cqsalebill"), "80");
}

} // namespace
