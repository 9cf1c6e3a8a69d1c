// The sales order window's line grid offscreen: the cell editors and the lists they offer by the
// source parameter, the product drop-down from past orders, products added by the picker's
// message and by the barcode box, the recent prices of ordered lines, the row commands, read-only
// columns, the administrators' grid commands and the totals of what was just typed.

#include "BillTestSupport.h"
#include "SaleBillWindowSupport.h"

#include "bills/frmorderbill.h"
#include "masterdata/frmproductselect.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vorda;
using namespace vorda::test;

namespace {

// The refusal message the tests expect in the captured messages when a command is run without the
// needed right. It is compared exactly, so the texts must match character for character.
const char *const kNoRight = "您没有权限进行此操作！请咨询系统管理员。";

// A fixture on the bill database test. It stores the parameters the order window reads, two
// customers and three products. Its helpers open the window and read, write or type into grid
// cells by field name.
class OrderLinesTest : public BillDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because the parameters and rows below are written through the
        // database it prepares.
        BillDbTest::SetUp();
        // Each pair names a TSysParas member by pointer-to-member, with the text that setParameter
        // stores. AutoFillPrice "1" with PriceSource 销售价1 prices products from FSalePrice1, which
        // is why later tests expect 10 for LS-6 and 12.5 for DP-8.
        for (auto [field, value] :
             {std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"},
              std::pair{&TSysParas::DefaultCS, ""}, std::pair{&TSysParas::DefRowCount, "2"},
              std::pair{&TSysParas::IFSHOW5PRICE, "0"}, std::pair{&TSysParas::tiaomastart, "0"},
              std::pair{&TSysParas::xsdqslzy, "1"}, std::pair{&TSysParas::AutoFillPrice, "1"},
              std::pair{&TSysParas::PRICEZHEKOU, "1"}, std::pair{&TSysParas::TIAOMAINPUTQTY, ""},
              std::pair{&TSysParas::PriceSource, "销售价1"}})
            setParameter(field, QString::fromUtf8(value));
        // The four rounding masks are all "#0.00", so quantities and amounts read back with two
        // decimals: a typed 1,200 shows as "1200.00".
        for (QString TSysParas::*mask : {&TSysParas::qtyround, &TSysParas::priceround,
                                         &TSysParas::jineround, &TSysParas::weighrround})
            setParameter(mask, QStringLiteral("#0.00"));
        // Only the first customer gets a rate of 0.9. A typed name and 规格 then give 12.5 × 0.9 =
        // 11.25 for 垫片, while codes, drop-down picks and added products keep the plain price.
        const qint64 jia = InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        db->exec("update picuslink set FZHEKOU=0.9 where FItemID=?", {jia});
        InsertCustomer(*db, QStringLiteral("乙公司"), QStringLiteral("YI"));
        // Products 1 to 3 are referred to by FModelID later on. The third has no sale price set
        // here.
        InsertProduct(*db, 1, "LS-6", "螺丝", "M6", "个", "不锈钢");
        InsertProduct(*db, 2, "DP-8", "垫片", "8mm", "片", "镀锌");
        InsertProduct(*db, 3, "LM-10", "螺母", "M10", "个", "铁");
        db->exec("update cqproduct set FSalePrice1=10 where FModelID=1");
        db->exec("update cqproduct set FSalePrice1=12.5 where FModelID=2");
    }

    // An id of "0" opens a new order, and any other id loads that stored order. The window must be
    // active before typed keys and focus changes reach it. EXPECT is used rather than ASSERT
    // because gtest allows ASSERT only in functions returning void.
    std::unique_ptr<TfrmOrderBill> open(const QString &id = QStringLiteral("0"))
    {
        auto w = std::make_unique<TfrmOrderBill>();
        w->l_InterID = id;
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    int col(TfrmOrderBill &w, const char *field)
    {
        const int c = FindGridCol(*w.advgrid, QString::fromLatin1(field));
        EXPECT_GT(c, 0) << field;
        return c;
    }
    void setCell(TfrmOrderBill &w, const char *field, int row, const QString &text)
    {
        w.advgrid->setCells(col(w, field), row, text);
    }
    QString cell(TfrmOrderBill &w, const char *field, int row)
    {
        return w.advgrid->cells(col(w, field), row);
    }
    // Reads rows 1 through lastDataRow, since row 0 is the header. Empty lines in between come
    // back as empty strings.
    QStringList column(TfrmOrderBill &w, const char *field)
    {
        QStringList out;
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            out << cell(w, field, r);
        return out;
    }
    // Types into a cell and ends the edit with Enter, as a user does.
    void typeInto(TfrmOrderBill &w, const char *field, int row, const QString &text)
    {
        DataGrid &g = *w.advgrid;
        // Rows are added until the target row exists, so the edit has a row to open on.
        while (g.lastDataRow() < row)
            g.addRow();
        g.setFocus();
        g.editCell(col(w, field), row);
        ASSERT_TRUE(g.isEditing()) << field;
        // The editor is taken from the focus widget. A combo editor is typed into through its line
        // edit.
        QWidget *editor = QApplication::focusWidget();
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            editor = combo->lineEdit();
        auto *e = qobject_cast<QLineEdit *>(editor);
        ASSERT_NE(e, nullptr) << field;
        // Selecting everything first makes the typed text replace the old value instead of being
        // added to it.
        e->selectAll();
        // Keys carry ASCII only: Chinese text arrives as an input method would hand it over.
        bool ascii = true;
        for (const QChar ch : text)
            ascii = ascii && ch.unicode() < 128;
        if (ascii)
            typeText(w, text);
        else
            e->insert(text);
        // Enter ends the edit, and that is when the window works the value out: prices, amounts
        // and totals, as the tests check.
        press(w, Qt::Key_Return);
    }
    // One stored order line per entry: customer, product name, 规格, date, price.
    struct PastLine {
        const char *customer, *name, *guige, *date;
        double price;
        // The description goes into fname and the company into fcompany. The product name itself
        // goes into fxinghao, and 规格 into fguige.
        const char *description = "";
        const char *company = "";
    };
    void storeOrders(std::initializer_list<PastLine> lines, int firstId = 100)
    {
        // Each entry becomes its own order, with FInterID firstId, firstId + 1 and so on, one line
        // each, bill number DD-<id> and quantity 1, so its amount equals its price.
        int id = firstId;
        for (const PastLine &l : lines) {
            db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fcs,FDate,"
                                    "FBillStatus,fxinghao,fguige,fname,fcompany,FXINGHAOPYM,"
                                    "fprice,fqty,famount) values(?,1,?,?,?,'未打印',?,?,?,?,'py',"
                                    "?,1,?)"),
                     {id, QStringLiteral("DD-%1").arg(id), QString::fromUtf8(l.customer),
                      QString::fromLatin1(l.date), QString::fromUtf8(l.name),
                      QString::fromUtf8(l.guige), QString::fromUtf8(l.description),
                      QString::fromUtf8(l.company), l.price, l.price});
            ++id;
        }
    }
    void trigger(TfrmOrderBill &w, const char *name)
    {
        // The action is found by its object name. The test stops if the window has no such action.
        QAction *a = w.findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    QStringList texts() { return messages->texts(); }
};

// Used where the order of the offered items is not part of what is checked.
QStringList sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

TEST_F(OrderLinesTest, CellEditorsAndTheirListsFollowTheSourceTheLineAndTheCustomer)
{
    // Two past orders that differ in customer, product, 规格, material and company. The lists for
    // source 2 and source 3 are drawn from them.
    storeOrders({{"甲公司", "螺母", "M10", "2024-03-01", 1, "铁", "甲厂"},
                 {"乙公司", "螺栓", "M12", "2024-03-02", 1, "铜", "乙厂"}});
    // Past line notes and dimensions exist, but the order offers no lists of them.
    db->exec("update cqorderbill set fdescription='旧备注', fguige1='12'");
    // These three fields are given a combo editor in the layout, so that their lists can be
    // inspected. Past notes and dimensions are still expected to give no list.
    db->exec(
        "update picxGridsetting set FEDITORTYPE='edComboEdit' where "
        "ftablename='cqorderbill' and upper(ffieldname) in ('FGUIGE1','FDESCRIPTION','FNAME')");
    setParameter(&TSysParas::REMSALEMEMO, QStringLiteral("1"));
    // A colour is inserted so the colour list compared below is not empty.
    db->exec("insert into cqColor(FItemID,FName) values(9001,'红')");
    auto w = open();
    DataGrid &g = *w->advgrid;

    struct Case {
        const char *field, *source, *customer, *description, *productName;
        QStringList items;
    };
    // Source 1 lists from the product records, source 2 from all past orders, and source 3 from
    // the current customer's orders. The FNAME cell narrows the product list and the FXINGHAO cell
    // narrows the 规格 list. For example, source 3 for the first customer with 铜 gives nothing,
    // because only the second customer ordered that line.
    const Case cases[] = {
        {"FNAME", "1", "甲公司", "", "", {"不锈钢", "铁", "镀锌"}},
        {"FNAME", "2", "甲公司", "", "", {"铁", "铜"}},
        {"FNAME", "3", "甲公司", "", "", {"铁"}},
        {"FNAME", "3", "乙公司", "", "", {"铜"}},
        {"FXINGHAO", "1", "甲公司", "", "", {"垫片", "螺丝", "螺母"}},
        {"FXINGHAO", "1", "甲公司", "不锈", "", {"螺丝"}},
        {"FXINGHAO", "2", "甲公司", "", "", {"螺母", "螺栓"}},
        {"FXINGHAO", "2", "甲公司", "铜", "", {"螺栓"}},
        {"FXINGHAO", "3", "甲公司", "", "", {"螺母"}},
        {"FXINGHAO", "3", "甲公司", "铜", "", {}},
        {"FXINGHAO", "3", "乙公司", "铜", "", {"螺栓"}},
        {"FGUIGE", "1", "甲公司", "", "", {"8mm", "M10", "M6"}},
        {"FGUIGE", "1", "甲公司", "", "螺丝", {"M6"}},
        {"FGUIGE", "2", "甲公司", "", "", {"M10", "M12"}},
        {"FGUIGE", "2", "甲公司", "", "螺栓", {"M12"}},
        {"FGUIGE", "3", "甲公司", "", "螺栓", {}},
        {"FGUIGE", "3", "乙公司", "", "", {"M12"}},
        // Units, colours and packs from their lists, companies from past orders, by any source.
        {"FCOMPANY", "3", "甲公司", "", "", {"甲厂", "乙厂"}},
        // No list of past dimensions; past notes are plain text (below).
        {"FGUIGE1", "2", "甲公司", "", "", {}},
    };
    for (const Case &c : cases) {
        const std::string where = std::string(c.field) + " source " + c.source + " " + c.customer +
                                  " desc '" + c.description + "' name '" + c.productName + "'";
        // SysParas is changed in memory rather than through setParameter. The window that is
        // already open picks up each new source on the next editor request.
        SysParas.xsdqslzy = QString::fromLatin1(c.source);
        w->setHeaderText(QStringLiteral("edcs"), QString::fromUtf8(c.customer));
        setCell(*w, "FNAME", 1, QString::fromUtf8(c.description));
        setCell(*w, "FXINGHAO", 1, QString::fromUtf8(c.productName));
        // The items are cleared before the editor is asked for, so only what this request loaded
        // gets compared.
        g.clearComboItems();
        EXPECT_EQ(g.editorKind(col(*w, c.field), 1), DataGrid::EditorKind::Combo) << where;
        EXPECT_EQ(sorted(g.comboItems()), sorted(c.items)) << where;
    }
    // Units, colours and packs are compared unsorted, in FItemID order, exactly as their tables
    // list them.
    for (auto [field, table] : {std::pair{"FUNIT", "cqUnit"}, std::pair{"FCOLOR", "cqColor"},
                                std::pair{"FPACK", "cqPack"}}) {
        QStringList expected;
        Query q = db->query(QStringLiteral("select FName from %1 order by FItemID").arg(table));
        while (q.next())
            expected << q.text(0);
        g.clearComboItems();
        g.editorKind(col(*w, field), 1);
        EXPECT_EQ(g.comboItems(), expected) << field;
    }

    // The line notes remember nothing here: plain text, whatever REMSALEMEMO says.
    const int note = col(*w, "FDESCRIPTION");
    db->exec("update picxGridsetting set FEDITORTYPE='' where ftablename='cqorderbill' and "
             "upper(ffieldname)='FDESCRIPTION'");
    auto fresh = open();
    EXPECT_EQ(fresh->advgrid->editorKind(FindGridCol(*fresh->advgrid, "FDESCRIPTION"), 1),
              DataGrid::EditorKind::Default);
    // The first window keeps the layout it loaded. It still gives a combo for the notes, but an
    // empty one, although past notes exist and REMSALEMEMO is 1.
    EXPECT_EQ(g.editorKind(col(*w, "FQTY"), 1), DataGrid::EditorKind::Float);
    EXPECT_EQ(g.editorKind(col(*w, "FXINGHAOPYM"), 1), DataGrid::EditorKind::GridDropDown);
    g.clearComboItems();
    EXPECT_EQ(g.editorKind(note, 1), DataGrid::EditorKind::Combo); // the layout asks for one
    EXPECT_TRUE(g.comboItems().isEmpty());
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(OrderLinesTest, ProductDropDownOffersPastOrdersAndItsPickIsPricedWithoutTheRate)
{
    storeOrders(
        {{"甲公司", "螺丝", "M6", "2024-03-01", 1}, {"乙公司", "垫片", "8mm", "2024-03-02", 1}});
    // Source 3 limits the drop-down to the customer's orders. With no customer set, it still lists
    // every order's product.
    setParameter(&TSysParas::xsdqslzy, QStringLiteral("3"));
    auto w = open();
    DataGrid &g = *w->advgrid;
    // Column 5 of each drop-down row holds the product name compared here.
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < g.dropDownItemCount(); ++i)
            out << g.dropDownItemText(i, 5);
        return sorted(out);
    };
    // No customer yet: every past order's product.
    EXPECT_EQ(names(), (QStringList{"垫片", "螺丝"}));
    // Leaving the customer box reloads the drop-down with that customer's orders.
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    w->edcsExit();
    EXPECT_EQ(names(), QStringList{"螺丝"});
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("乙公司"));
    w->edcsExit();
    EXPECT_EQ(names(), QStringList{"垫片"});

    // The pick is found by name and 规格 and priced by the price source alone, rate or not.
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    w->edcsExit();
    // With only the first customer's 螺丝 in the list, item 0 is that product. The pick fills code
    // LS-6 and material 不锈钢 at price 10, not the 9 the 0.9 rate would give, and moves the cursor
    // to the quantity column.
    g.setCurrentCell(col(*w, "FXINGHAOPYM"), 1);
    g.setDropDownSelectedItem(0);
    w->_SELECTDROPDOWN();
    EXPECT_EQ(cell(*w, "FBIANMA", 1), "LS-6");
    EXPECT_EQ(cell(*w, "FNAME", 1), "不锈钢");
    EXPECT_EQ(cell(*w, "FPRICE", 1), "10");
    EXPECT_EQ(g.col(), col(*w, "FQTY"));

    // Switching to source 2 and reloading lists every customer's products even though a customer
    // is set.
    SysParas.xsdqslzy = QStringLiteral("2");
    w->LOADPRODUCTDROPDOWNDATA();
    EXPECT_EQ(names(), (QStringList{"垫片", "螺丝"}));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(OrderLinesTest, AddedProductsGoAfterTheLastLineAndArePricedByTheParameters)
{
    struct Case {
        const char *autoFill, *quantity;
        const char *price, *qty, *amount;
    };
    // AutoFillPrice 1 with quantity 1 gives 12.5 × 1 = 12.50. An empty TIAOMAINPUTQTY leaves
    // quantity and amount blank. AutoFillPrice 0 fills no price even when a quantity is set.
    const Case cases[] = {
        {"1", "1", "12.5", "1.00", "12.50"},
        {"1", "", "12.5", "", ""},
        {"0", "1", "", "", ""},
    };
    for (const Case &c : cases) {
        const std::string where =
            std::string("AutoFillPrice ") + c.autoFill + " TIAOMAINPUTQTY '" + c.quantity + "'";
        SysParas.AutoFillPrice = QString::fromLatin1(c.autoFill);
        SysParas.TIAOMAINPUTQTY = QString::fromLatin1(c.quantity);
        auto w = open();
        w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
        // Lines 1 and 3 typed, 2 left empty: the product goes to a new line 4.
        w->advgrid->setRowCount(4);
        setCell(*w, "FXINGHAO", 1, QStringLiteral("螺丝"));
        setCell(*w, "FGUIGE", 3, QStringLiteral("M6"));
        // The argument is the product's FModelID: 2 is the 垫片 with code DP-8.
        w->WMAddProduct(2);
        EXPECT_EQ(w->advgrid->lastDataRow(), 4) << where;
        EXPECT_EQ(column(*w, "FXINGHAO"), (QStringList{"螺丝", "", "", "垫片"})) << where;
        EXPECT_EQ(cell(*w, "FBIANMA", 4), "DP-8") << where;
        // The customer's rate is not taken for an added product.
        EXPECT_EQ(cell(*w, "FPRICE", 4), c.price) << where;
        EXPECT_EQ(cell(*w, "FQTY", 4), c.qty) << where;
        EXPECT_EQ(cell(*w, "FAMOUNT", 4), c.amount) << where;
        // The next one takes the line after it.
        w->WMAddProduct(1);
        EXPECT_EQ(cell(*w, "FXINGHAO", 5), "螺丝") << where;
        // Column 0 numbers the new line as well.
        EXPECT_EQ(w->advgrid->cells(0, 5), "5") << where;
        EXPECT_TRUE(texts().isEmpty()) << where;
    }
}

TEST_F(OrderLinesTest, BarcodeBoxAddsAProductOnceItsCodeIsLongEnough)
{
    setParameter(&TSysParas::tiaomastart, QStringLiteral("1"));
    // Barcodes are four characters long here. The second product's code, 69, is shorter, so typing
    // it adds nothing even though it matches.
    setParameter(&TSysParas::tiaomaweishu, QStringLiteral("4"));
    db->exec("update cqproduct set ftiaoma='6901' where FModelID=1");
    db->exec("update cqproduct set ftiaoma='69' where FModelID=2"); // shorter than a barcode
    auto w = open();
    ASSERT_TRUE(w->ptools->isVisible());
    auto *box = qobject_cast<QLineEdit *>(w->headerControl(QStringLiteral("edsearch")));
    ASSERT_NE(box, nullptr);
    struct Case {
        const char *typed;
        bool added;
    };
    // An unknown code of full length adds nothing. The same code scanned twice adds two lines
    // rather than merging them.
    const Case cases[] = {{"69", false}, {"6901", true}, {"9999", false}, {"6901", true}};
    int lines = 0;
    for (const Case &c : cases) {
        box->clear();
        box->setFocus();
        typeText(*w, QString::fromLatin1(c.typed));
        QCoreApplication::processEvents(); // the queued add
        if (c.added)
            ++lines;
        const QStringList names = column(*w, "FXINGHAO");
        EXPECT_EQ(names.count(QStringLiteral("螺丝")), lines) << c.typed;
        EXPECT_FALSE(names.contains(QStringLiteral("垫片"))) << c.typed;
        // A found code empties the box for the next scan; an unknown one stays to be seen.
        EXPECT_EQ(box->text(), c.added ? QString() : QString::fromLatin1(c.typed)) << c.typed;
    }
    // The search button and Enter look the box's code up as well.
    box->blockSignals(true);
    box->setText(QStringLiteral("6901"));
    box->blockSignals(false);
    w->findChild<QToolButton *>(QStringLiteral("sbsearch"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(column(*w, "FXINGHAO").count(QStringLiteral("螺丝")), 3);

    // Without the right to edit the scan is refused once.
    loginAsClerk({110110});
    box->clear();
    box->setFocus();
    typeText(*w, QStringLiteral("6901"));
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), QStringList{kNoRight});
    EXPECT_EQ(column(*w, "FXINGHAO").count(QStringLiteral("螺丝")), 3);
}

TEST_F(OrderLinesTest, ThePickerAddsLinesAlsoInViewModeAndNeedsTheRightToChangeOrders)
{
    setParameter(&TSysParas::tiaomastart, QStringLiteral("1"));
    // Stored order 7 makes the window open in view mode. The picker is still expected to add a
    // line there.
    storeOrders({{"甲公司", "螺丝", "M6", "2024-03-01", 1}}, 7);
    // The picker lists the products of the first class.
    for (auto [id, name] : {std::pair{1, "五金"}, std::pair{2, "电器"}})
        db->exec("insert into cqproductclass(FClassID,FParentID,FName,FIndex,FHide) "
                 "values (?,0,?,?,0)",
                 {id, QString::fromUtf8(name), id});
    auto w = open(QStringLiteral("7"));
    ASSERT_FALSE(w->b_IfEdit);
    QString title;
    // The handler looks in every column for 垫片 and double-clicks it. Posted events are flushed so
    // the add reaches the order window before the dialog closes.
    dialogs->setHandler([&](QDialog &d) {
        auto *picker = qobject_cast<TfrmProductSelect *>(&d);
        ASSERT_NE(picker, nullptr);
        title = picker->ptitle()->text();
        DataGrid &list = *picker->browser()->advgrid;
        for (int r = 1; r <= list.lastDataRow(); ++r)
            for (int c = 1; c < list.colCount(); ++c)
                if (list.cells(c, r) == QStringLiteral("垫片")) {
                    list.setCurrentCell(c, r);
                    emit list.dblClickCell(c, r);
                }
        QCoreApplication::sendPostedEvents();
        d.close();
    });
    auto *button = w->findChild<QToolButton *>(QStringLiteral("spselectproduct"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    button->click();
    EXPECT_EQ(dialogs->count(), 1);
    EXPECT_EQ(title, QStringLiteral("   产品资料列表 (操作方法:双击某个产品进行选择)"));
    EXPECT_EQ(column(*w, "FXINGHAO"), (QStringList{"螺丝", "垫片"}));
    EXPECT_TRUE(texts().isEmpty());

    // The clerk's click is refused before any dialog opens, so the count stays at 1.
    loginAsClerk({110110});
    button->click();
    EXPECT_EQ(dialogs->count(), 1);
    EXPECT_EQ(texts(), QStringList{kNoRight});
}

TEST_F(OrderLinesTest, RecentPricesShowTheLastFiveOrderPricesOfTheLinesProduct)
{
    setParameter(&TSysParas::IFSHOW5PRICE, QStringLiteral("1"));
    // Six 螺丝 orders alternate between the customers. The m6 line at 9 is still listed among the
    // five, so the 规格 is matched whatever its case. The oldest line, at 8, falls outside the five.
    storeOrders({{"甲公司", "螺丝", "M6", "2024-03-01", 8},
                 {"乙公司", "螺丝", "m6", "2024-03-02", 9},
                 {"甲公司", "螺丝", "M6", "2024-03-03", 10},
                 {"乙公司", "螺丝", "M6", "2024-03-04", 11},
                 {"甲公司", "螺丝", "M6", "2024-03-05", 12},
                 {"乙公司", "螺丝", "M6", "2024-03-06", 13},
                 {"甲公司", "垫片", "8mm", "2024-03-07", 1}});
    // A delivery note's price is no order price.
    InsertBillRows(*db, 1, 1,
                   {{"FDate", QStringLiteral("2024-04-01")}, {"fcs", QStringLiteral("甲公司")}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"fguige", QStringLiteral("M6")},
                     {"fprice", 99.0}}});
    auto w = open();
    ASSERT_TRUE(w->pjinqijiage->isVisible());
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    DataGrid &g = *w->advgrid;
    g.setRowCount(4);
    setCell(*w, "FXINGHAO", 1, QStringLiteral("螺丝"));
    setCell(*w, "FGUIGE", 1, QStringLiteral("M6"));
    setCell(*w, "FPRICE", 1, QStringLiteral("13.00"));
    setCell(*w, "FXINGHAO", 2, QStringLiteral("垫片"));
    setCell(*w, "FGUIGE", 2, QStringLiteral("8mm"));

    struct Case {
        const char *customerOnly;
        int row;
        QString text;
    };
    const QString five = QStringLiteral("2024-03-06【13】\n2024-03-05【12】\n2024-03-04【11】\n"
                                        "2024-03-03【10】\n2024-03-02【9】\n");
    const Case cases[] = {
        // Five at most, newest first; the same price as the last one is a ratio of 0.
        {"0", 1, five + QStringLiteral("\n价格比率【0.00%】")},
        {"0", 2, QStringLiteral("2024-03-07【1】\n")},
        // Only the customer's own orders.
        {"1", 1,
         QStringLiteral(
             "2024-03-05【12】\n2024-03-03【10】\n2024-03-01【8】\n\n价格比率【8.33%】")},
        // A line without product leaves the panel as it was.
        {"1", 3,
         QStringLiteral(
             "2024-03-05【12】\n2024-03-03【10】\n2024-03-01【8】\n\n价格比率【8.33%】")},
    };
    for (const Case &c : cases) {
        SysParas.SHOW5CUSPRICE = QString::fromLatin1(c.customerOnly);
        // Moving to another row first makes the move to the checked row a real change of row, so
        // the panel is refreshed.
        g.setCurrentCell(col(*w, "FNAME"), c.row == 1 ? 2 : 1); // move away first
        g.setCurrentCell(col(*w, "FQTY"), c.row);
        EXPECT_EQ(w->l5price->text(), c.text) << c.customerOnly << " row " << c.row;
    }
    EXPECT_EQ(w->l5price->toolTip(), "价格比率：(即时价格-最近价格)/最近价格");

    // Typing a price refreshes the panel with the price just typed.
    SysParas.SHOW5CUSPRICE = QStringLiteral("0");
    // Typing 26 against the latest 13 gives (26 − 13) / 13 = 100.00%.
    typeInto(*w, "FPRICE", 1, QStringLiteral("26"));
    EXPECT_TRUE(w->l5price->text().endsWith(QStringLiteral("价格比率【100.00%】")))
        << w->l5price->text().toStdString();
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(OrderLinesTest, RowCommandsWorkInEditModeOnly)
{
    int entry = 0;
    // Order 7 gets three lines, M1, M2 and M3, with amounts 1, 2 and 4.
    for (auto [guige, amount] : {std::pair{"M1", 1.0}, {"M2", 2.0}, {"M3", 4.0}})
        db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fcs,FDate,"
                                "FBillStatus,fxinghao,fguige,fqty,famount,FOutQty,FNoOutQty) "
                                "values(7,?,'DD-7',?,'2024-03-05','未打印',?,?,1,?,0,1)"),
                 {++entry, QStringLiteral("甲公司"), QStringLiteral("螺丝"),
                  QString::fromLatin1(guige), amount});
    auto w = open(QStringLiteral("7"));
    DataGrid &g = *w->advgrid;
    const int guige = col(*w, "FGUIGE");
    ASSERT_FALSE(w->b_IfEdit);
    // In view mode, all four row commands leave the lines as stored and show no message.
    g.setCurrentCell(guige, 2);
    for (const char *command : {"naddrow", "ndeleterow", "nmoveup", "nmovedown"})
        trigger(*w, command);
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M1", "M2", "M3"}));
    EXPECT_TRUE(texts().isEmpty());

    w->speditbillClick();
    ASSERT_TRUE(w->b_IfEdit);
    // A block of lines 2 and 3 moves up and stays selected.
    g.setCurrentCell(guige, 2);
    g.selectionModel()->select(QItemSelection(g.model()->index(1, 0), g.model()->index(2, 3)),
                               QItemSelectionModel::ClearAndSelect);
    trigger(*w, "nmoveup");
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M2", "M3", "M1"}));
    EXPECT_EQ(g.row(), 1);
    trigger(*w, "nmovedown");
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M1", "M2", "M3"}));
    // Deleting a line takes its amount off the totals.
    g.setCurrentCell(guige, 2);
    // Deleting M2 leaves 1 + 4 = 5.00.
    trigger(*w, "ndeleterow");
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M1", "M3"}));
    EXPECT_EQ(w->pamount->text(), "5.00");
    // The only line of a two-row grid is emptied and kept.
    g.setRowCount(2);
    g.setCurrentCell(guige, 1);
    trigger(*w, "ndeleterow");
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(column(*w, "FGUIGE"), QStringList{""});
    EXPECT_EQ(w->pamount->text(), "0.00");
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(OrderLinesTest, ReadOnlyColumnsAndTheGridCommandsOfAdministrators)
{
    // Even with FReadOnly cleared in the layout, the price column stays uneditable and greyed,
    // while the quantity column can be edited.
    db->exec("update picxGridsetting set FReadOnly=0 where ftablename='cqorderbill' and "
             "upper(ffieldname)='FPRICE'");
    auto w = open();
    DataGrid &g = *w->advgrid;
    EXPECT_FALSE(g.canEditCell(col(*w, "FPRICE"), 1));
    EXPECT_TRUE(g.canEditCell(col(*w, "FQTY"), 1));
    EXPECT_EQ(g.cellColor(col(*w, "FPRICE"), 1), QColor(233, 236, 237));

    // A clerk double-clicking the header, asking for the settings or saving the layout: refused.
    loginAsClerk({110110, 110111});
    emit g.dblClickCell(col(*w, "FPRICE"), 0);
    trigger(*w, "ngripropertyset");
    trigger(*w, "nsavegridproperty");
    EXPECT_EQ(texts(), (QStringList{kNoRight, kNoRight, kNoRight}));

    // A line double-click without the stock right does nothing, silently.
    setCell(*w, "FXINGHAO", 1, QStringLiteral("螺丝"));
    // With EJECTSTOCKINFO on, the line double-click adds no fourth message.
    setParameter(&TSysParas::EJECTSTOCKINFO, QStringLiteral("1"));
    emit g.dblClickCell(col(*w, "FQTY"), 1);
    EXPECT_EQ(texts().size(), 3);
}

TEST_F(OrderLinesTest, TypedLinesAreWorkedOutAndTheTotalsCountTheValueJustTyped)
{
    // Typing a code uses the plain price of 10. The typed "1,200" is read as 1200, giving 1200 ×
    // 10 = 12000.00.
    setParameter(&TSysParas::PRICEZHEKOU, QStringLiteral("1"));
    auto w = open();
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    typeInto(*w, "FBIANMA", 1, QStringLiteral("LS-6"));
    // A code is priced without the customer's rate.
    EXPECT_EQ(cell(*w, "FPRICE", 1), "10");
    typeInto(*w, "FQTY", 1, QStringLiteral("1,200"));
    EXPECT_EQ(cell(*w, "FQTY", 1), "1200.00");
    EXPECT_EQ(cell(*w, "FAMOUNT", 1), "12000.00");
    EXPECT_EQ(w->pqty->text(), "1200.00");
    EXPECT_EQ(w->pamount->text(), "12000.00");
    // A typed name takes the rate.
    typeInto(*w, "FXINGHAO", 2, QStringLiteral("垫片"));
    typeInto(*w, "FGUIGE", 2, QStringLiteral("8mm"));
    EXPECT_EQ(cell(*w, "FPRICE", 2), "11.25");
    typeInto(*w, "FQTY", 2, QStringLiteral("2"));
    EXPECT_EQ(w->pqty->text(), "1202.00");
    EXPECT_EQ(w->pamount->text(), "12022.50");
    EXPECT_TRUE(texts().isEmpty());
}

} // namespace
