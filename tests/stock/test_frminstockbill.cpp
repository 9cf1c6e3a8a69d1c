// The goods-in window offscreen: a new bill as it opens, lines typed and saved, the product
// drop-down and products added by the picker or a barcode, the opening stock count, the status
// commands from the menu, and a goods-out id that must not open here.

#include "StockTestSupport.h"

#include "app/FunctionTable.h"
#include "app/frmprogramwindows.h"
#include "bills/BillStore.h"
#include "stock/frminstockbill.h"
#include "stock/frmoutstockbill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// Sets up two warehouses, one department and one product with a cost price of 3.5 and a barcode. A
// default customer is set so that tests can show goods-in bills ignore it.
class InStockWindowTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型')");
        db->exec("insert into cqstock(FItemID,FName,FType) values(2,'原料仓','产品类型')");
        db->exec("insert into cqdepartment(FItemID,FName) values(1,'生产部')");
        InsertProduct(*db, 1, "LS-6", "螺丝", "M6", "个", "不锈钢螺丝");
        // The cost of 3.5 is what a drop-down pick and an auto-filled price are expected to bring.
        db->exec("update cqproduct set FCBPrice=3.5, ftiaoma='6901' where FModelID=1");
        SetBillTypingParameters();
        SysParas.savepanduan = QStringLiteral("1");
        SysParas.DefaultCS = QStringLiteral("默认客户");
    }

    // An id of "0" opens a new bill, and any other id is loaded. The exposure check is non-fatal,
    // so the window is returned either way.
    std::unique_ptr<TfrmInStockBill> open(const QString &id = QStringLiteral("0"))
    {
        auto w = std::make_unique<TfrmInStockBill>();
        w->l_InterID = id;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    // Reads a header control by object name as a line edit, a label or a combo box. Any other kind
    // of control, or a missing one, fails the test and reads as empty.
    QString text(QWidget &w, const char *name)
    {
        QWidget *c = w.findChild<QWidget *>(QString::fromLatin1(name));
        if (auto *e = qobject_cast<QLineEdit *>(c))
            return e->text();
        if (auto *l = qobject_cast<QLabel *>(c))
            return l->text();
        if (auto *b = qobject_cast<QComboBox *>(c))
            return b->currentText();
        ADD_FAILURE() << name;
        return QString();
    }
    // Fails non-fatally for an unknown field and returns the non-positive value, so the cell read
    // that follows also misses.
    int col(TfrmInStockBill &w, const char *field)
    {
        const int c = FindGridCol(*w.advgrid, QString::fromLatin1(field));
        EXPECT_GT(c, 0) << field;
        return c;
    }
    // Rows are 1-based; the default is the first line.
    QString cell(TfrmInStockBill &w, const char *field, int row = 1)
    {
        return w.advgrid->cells(col(w, field), row);
    }
    void setCell(TfrmInStockBill &w, const char *field, const QString &value, int row = 1)
    {
        w.advgrid->setCells(col(w, field), row, value);
    }
    // A missing button ends only this helper through ASSERT_NE; the test goes on with the failure
    // recorded.
    void click(TfrmInStockBill &w, const char *button)
    {
        auto *b = w.findChild<QToolButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    // Commands are found by object name among the actions of the pm1 menu.
    void trigger(TfrmInStockBill &w, const char *item)
    {
        auto *a = w.pm1->findChild<QAction *>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
};

TEST_F(InStockWindowTest, NewBillOpensWithItsNumberAndSavesWhatWasTyped)
{
    auto w = open();
    EXPECT_EQ(w->pResult->text(), " 产品进仓单 - 新增");
    // The number shown for a new bill is the one NewBillNumber gives for goods in at this point.
    EXPECT_EQ(text(*w, "edBillNo"), NewBillNumber(*db, InStockTraits(), QString()));
    EXPECT_EQ(text(*w, "edcs"), ""); // no default customer on a stock bill
    // The first warehouse is preselected.
    EXPECT_EQ(text(*w, "edstock"), "成品仓");
    EXPECT_EQ(text(*w, "edzhidan"), SysParas.UserName);
    // The maker is the logged-in user, and the field cannot be edited.
    EXPECT_FALSE(w->headerControl("edzhidan")->isEnabled());
    // The shipped layout shows the line columns; ids, kind and links are hidden.
    for (const char *shown : {"FBIANMA", "FXINGHAO", "FGUIGE", "FQTY", "FPRICE", "FAMOUNT"})
        EXPECT_GT(w->advgrid->colWidth(col(*w, shown)), 0) << shown;
    for (const char *hidden : {"FINTERID", "FENTRYID", "FTYPE", "FSaleInterID", "FSaleEntryID"})
        EXPECT_EQ(w->advgrid->colWidth(col(*w, hidden)), 0) << hidden;

    setCell(*w, "FXINGHAO", "螺丝");
    setCell(*w, "FGUIGE", "M6");
    // Typed with a thousands separator; stored as 1234.5.
    setCell(*w, "FQTY", "1,234.5");
    setCell(*w, "FPRICE", "2");
    w->setHeaderText("eddepartment", "生产部");
    click(*w, "spsavebill");
    EXPECT_EQ(messages->texts(), QStringList());
    // After a save, the window switches to viewing.
    EXPECT_EQ(w->pResult->text(), " 产品进仓单 - 查看");
    // The bill is stored as kind 1, unprinted, with the warehouse and department from the header
    // and no customer.
    EXPECT_EQ(RowOf(*db, "select ftype,fqty,fprice,fstock,fdepartment,fcs,FBillStatus from "
                         "cqstockbill"),
              QStringList({"1", "1234.5", "2", "成品仓", "生产部", "", "未打印"}));
    // The saved lines get their kind and bill id back in the grid.
    EXPECT_EQ(cell(*w, "FTYPE"), "1");
    EXPECT_EQ(cell(*w, "FINTERID"), w->l_InterID);

    // Opened again: the figures in their masks, a 0 price shown as 0.00.
    db->exec("update cqstockbill set fprice=0");
    auto again = open(w->l_InterID);
    // 1234.5 is shown through the #0.00 mask as 1234.50.
    EXPECT_EQ(cell(*again, "FQTY"), "1234.50");
    EXPECT_EQ(cell(*again, "FPRICE"), "0.00");
    EXPECT_EQ(text(*again, "edstock"), "成品仓");
}

TEST_F(InStockWindowTest, EnterInThePartnerBoxTakesTheListedNameAndNothingElse)
{
    // Only 甲公司 has an address; the test picks 乙公司, whose code YG is typed in lower case.
    const qint64 id = InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JG"));
    db->exec("update picuslink set faddress='长安街1号' where FItemID=?", {id});
    InsertCustomer(*db, QStringLiteral("乙公司"), QStringLiteral("YG"));
    auto w = open();
    auto *partner = qobject_cast<QLineEdit *>(w->headerControl("edcs"));
    ASSERT_NE(partner, nullptr);
    partner->setFocus();
    QTest::keyClicks(partner, QStringLiteral("yg"));
    // Typing the code opens the customer list.
    EXPECT_TRUE(w->advcsgrid->isVisible());
    // Enter takes the listed name, closes the list and moves focus to the memo, leaving the memo
    // empty.
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(partner->text(), "乙公司");
    EXPECT_FALSE(w->advcsgrid->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->headerControl("edmemo"));
    EXPECT_EQ(text(*w, "edmemo"), "");
    // A name no customer has stays as typed.
    partner->setFocus();
    partner->selectAll();
    // insert() puts the text in without key events, so the list stays closed.
    partner->insert(QStringLiteral("丙")); // as an input method enters it
    EXPECT_FALSE(w->advcsgrid->isVisible());
    QTest::keyClick(partner, Qt::Key_Return);
    // With no listed match, Enter keeps the typed name.
    EXPECT_EQ(partner->text(), "丙");
}

TEST_F(InStockWindowTest, MakerAndHandlerSitInTheBottomBarBelowTheTotals)
{
    auto w = open();
    QWidget *bar = w->findChild<QWidget *>("pfunction");
    ASSERT_NE(bar, nullptr);
    // The maker, the handler and their labels all live inside the pfunction bar and are visible.
    for (const char *moved : {"edzhidan", "edjingshou", "lzhidan", "ljingshou"}) {
        QWidget *c = w->findChild<QWidget *>(QString::fromLatin1(moved));
        ASSERT_NE(c, nullptr) << moved;
        EXPECT_TRUE(bar->isAncestorOf(c)) << moved;
        EXPECT_TRUE(c->isVisible()) << moved;
    }
    // The bar sits lower in the window than apbottom.
    EXPECT_GT(bar->mapTo(w.get(), QPoint()).y(), w->apbottom->mapTo(w.get(), QPoint()).y());
    // The total labels keep their captions.
    for (auto [label, caption] : {std::pair{"lpqty", "数量:"}, std::pair{"lpamount", "金额:"},
                                  std::pair{"lpweight", "重量:"}, std::pair{"lpdaxie", "大写:"}})
        EXPECT_EQ(text(*w, label), QString::fromUtf8(caption)) << label;
    // The handler typed in the bar is saved as the header's.
    w->setHeaderText("edjingshou", "老王");
    setCell(*w, "FXINGHAO", "螺丝");
    setCell(*w, "FQTY", "2");
    click(*w, "spsavebill");
    EXPECT_EQ(RowOf(*db, "select fjingshou,fzhidan from cqstockbill"),
              QStringList({"老王", SysParas.UserName}));
}

TEST_F(InStockWindowTest, NewAndCopyPutTheFocusOnTheOwnNumber)
{
    // A stored goods-in bill 4 to start from.
    InsertStockBill(*db, 4, 1);
    for (const char *command : {"spnewbill", "ncopy"}) {
        SCOPED_TRACE(command);
        auto w = open(QStringLiteral("4"));
        w->headerControl("edmemo")->setFocus();
        // ncopy is a menu action, while spnewbill is a tool button.
        if (QLatin1String(command) == QLatin1String("ncopy"))
            trigger(*w, command);
        else
            click(*w, command);
        EXPECT_EQ(w->pResult->text(), " 产品进仓单 - 新增");
        // Both commands leave a new bill with focus in edzbbillno, whatever had focus before.
        EXPECT_EQ(QApplication::focusWidget(), w->headerControl("edzbbillno"));
    }
}

TEST_F(InStockWindowTest, AWarehouseNoLongerListedLoadsAsNoneAndStopsTheSave)
{
    InsertStockBill(*db, 4, 1);
    // A warehouse name that is not in cqstock.
    db->exec("update cqstockbill set fstock='旧仓'");
    auto w = open(QStringLiteral("4"));
    // The box shows empty for that name.
    EXPECT_EQ(text(*w, "edstock"), "");
    // Editing and then saving is refused with the warehouse message, and focus goes to
    // eddepartment.
    click(*w, "speditbill");
    click(*w, "spsavebill");
    EXPECT_EQ(messages->lastText(), "必须选择【仓库】！");
    EXPECT_EQ(QApplication::focusWidget(), w->headerControl("eddepartment"));
}

// A new database has no warehouse: the goods-in and goods-out editors refuse the save, and say
// where warehouses are made, the way the main window shows it (the 系统管理 group of the function
// column on the left, 辅助设置, 仓库设置): in a hint under the header, shown whole at the
// narrowest and a wide window, and in the refusal. The empty box says only that there is none,
// in words it shows whole. Once there is one, the next editor opened offers it and says nothing
// more.
TEST_F(InStockWindowTest, WithoutAWarehouseTheEditorSaysWhereTheyAreMade)
{
    db->exec("delete from cqstock");
    const QString path = QStringLiteral("左侧功能栏点 系统管理 → 辅助设置 → 仓库设置");
    // The goods-out editor is held through a TfrmInStockBill pointer, so the same checks run on
    // both kinds.
    const auto openKind = [](bool out) -> std::unique_ptr<TfrmInStockBill> {
        std::unique_ptr<TfrmInStockBill> w;
        if (out)
            w = std::make_unique<TfrmOutStockBill>();
        else
            w = std::make_unique<TfrmInStockBill>();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    };
    for (bool out : {false, true}) {
        SCOPED_TRACE(out ? "goods out" : "goods in");
        auto w = openKind(out);
        auto *stock = qobject_cast<QComboBox *>(w->headerControl(QStringLiteral("edstock")));
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->count(), 0);
        EXPECT_EQ(stock->currentText(), "");
        EXPECT_EQ(stock->placeholderText(), "尚无仓库");
        // The edit field's rect comes from the style, so the check measures the room the
        // placeholder actually has.
        QStyleOptionComboBox box;
        box.initFrom(stock);
        const QRect field = stock->style()->subControlRect(QStyle::CC_ComboBox, &box,
                                                           QStyle::SC_ComboBoxEditField, stock);
        EXPECT_GE(field.width(), stock->fontMetrics().horizontalAdvance(stock->placeholderText()));

        QLabel *hint = w->lnostock;
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->text().contains(path)) << hint->text().toStdString();
        // A narrow window and a wide one.
        for (int width : {900, 1600}) {
            SCOPED_TRACE(width);
            w->resize(width, 600);
            QApplication::processEvents();
            EXPECT_TRUE(hint->isVisible());
            // Whole: on one line, or wrapped with the height of every line.
            const bool oneLine =
                hint->contentsRect().width() >= hint->fontMetrics().horizontalAdvance(hint->text());
            EXPECT_TRUE(oneLine || (hint->wordWrap() &&
                                    hint->height() >= hint->heightForWidth(hint->width())));
            EXPECT_GE(hint->geometry().right(), hint->geometry().left());
            // The hint stays inside the window.
            EXPECT_LE(hint->geometry().right(), w->width());
        }

        setCell(*w, "FXINGHAO", QStringLiteral("螺丝"));
        setCell(*w, "FQTY", QStringLiteral("2"));
        messages->clear();
        click(*w, "spsavebill");
        // The refusal is the warehouse message, a newline, and then the hint's own text.
        EXPECT_EQ(messages->texts(),
                  QStringList{QStringLiteral("必须选择【仓库】！\n") + hint->text()});
        // Nothing is stored.
        EXPECT_EQ(db->scalar("select count(*) from cqstockbill").toInt(), 0);
    }
    // With one warehouse, each newly opened editor preselects it, drops the placeholder and hides
    // the hint.
    db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型')");
    for (bool out : {false, true}) {
        auto w = openKind(out);
        auto *stock = qobject_cast<QComboBox *>(w->headerControl(QStringLiteral("edstock")));
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(stock->currentText(), "成品仓");
        EXPECT_EQ(stock->placeholderText(), "");
        EXPECT_FALSE(w->lnostock->isVisible());
    }
}

TEST_F(InStockWindowTest, DropDownPickIsAtCost)
{
    SysParas.xsdqslzy = QStringLiteral("1");
    // Price filling is off, yet the pick is expected to bring the cost price.
    SysParas.AutoFillPrice = QStringLiteral("0");
    auto w = open();
    // Quantity, amount and weight are filled first, so the pick can be seen to empty them.
    setCell(*w, "FQTY", "4");
    setCell(*w, "FAMOUNT", "8");
    setCell(*w, "FWEIGHT", "1");
    w->advgrid->setRow(1);
    // The pinyin column's drop-down lists the one product.
    w->advgrid->setCol(col(*w, "FXINGHAOPYM"));
    ASSERT_EQ(w->advgrid->dropDownItemCount(), 1);
    w->advgrid->setDropDownSelectedItem(0);
    // Applies the selected item as a pick from the drop-down.
    w->_SELECTDROPDOWN();
    EXPECT_EQ(cell(*w, "FXINGHAO"), "螺丝");
    EXPECT_EQ(cell(*w, "FPRICE"), "3.5");
    for (const char *emptied : {"FQTY", "FAMOUNT", "FWEIGHT"})
        EXPECT_EQ(cell(*w, emptied), "") << emptied;
    // The cursor moves on to the quantity.
    EXPECT_EQ(w->advgrid->col(), col(*w, "FQTY"));
}

TEST_F(InStockWindowTest, AddedProductsFollowThePriceFillAndTheBarcodeQuantity)
{
    // The quantity weighs as a typed one does, in the total weight too.
    db->exec("update cqproduct set FWeight=0.25 where FModelID=1");
    struct Case {
        const char *autoFill, *barcodeQty;
        const char *price, *qty, *amount, *weight, *totalWeight;
    };
    // With price filling off, only the product comes, even with a barcode quantity. With filling
    // on and no barcode quantity, only the cost price comes. With both, a quantity of 2 gives an
    // amount of 2 × 3.5 = 7.00 and a weight of 2 × 0.25 = 0.50; that is also the total weight,
    // since the 垫片 line weighs nothing.
    const Case cases[] = {{"0", "2", "", "", "", "", "0.00"},
                          {"1", "", "3.5", "", "", "", "0.00"},
                          {"1", "2", "3.5", "2.00", "7.00", "0.50", "0.50"}};
    for (const Case &c : cases) {
        SysParas.AutoFillPrice = QString::fromLatin1(c.autoFill);
        SysParas.TIAOMAINPUTQTY = QString::fromLatin1(c.barcodeQty);
        auto w = open();
        setCell(*w, "FXINGHAO", "垫片"); // the product goes after the last used line
        // Adds product 1 as if it were picked.
        w->WMAddProduct(1);
        const std::string where = std::string(c.autoFill) + "/" + c.barcodeQty;
        EXPECT_EQ(cell(*w, "FXINGHAO", 2), "螺丝") << where;
        EXPECT_EQ(cell(*w, "FPRICE", 2), c.price) << where;
        EXPECT_EQ(cell(*w, "FQTY", 2), c.qty) << where;
        EXPECT_EQ(cell(*w, "FAMOUNT", 2), c.amount) << where;
        EXPECT_EQ(cell(*w, "FWEIGHT", 2), c.weight) << where;
        EXPECT_EQ(w->pweight->text(), c.totalWeight) << where;
    }
}

TEST_F(InStockWindowTest, OpeningStockIsAnOrdinaryGoodsInBill)
{
    // Fills the function and window tables that the lookups below read.
    RegisterProgramWindows();
    const FunctionDef *f = FindFunction(QStringLiteral("NPRODUCTBALANCE"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->formClass, "TfrmInStockBill");
    EXPECT_EQ(f->permission, 130010);
    const ModalWindowFactory *make = FindModalWindow(f->formClass);
    ASSERT_NE(make, nullptr);
    // The dialog the factory makes is owned here and deleted at the end of the test.
    std::unique_ptr<QDialog> dialog((*make)());
    auto *w = qobject_cast<TfrmInStockBill *>(dialog.get());
    ASSERT_NE(w, nullptr);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    setCell(*w, "FXINGHAO", "螺丝");
    setCell(*w, "FQTY", "100");
    click(*w, "spsavebill");
    // Saved as an ordinary goods-in row: kind 1, with no fautoid.
    EXPECT_EQ(RowOf(*db, "select ftype,fqty,fautoid from cqstockbill"),
              QStringList({"1", "100", ""}));
}

TEST_F(InStockWindowTest, OpeningAStoredBillNeedsTheOpenRight)
{
    InsertStockBill(*db, 3, 1);
    // Without the open right, the call returns false and shows the refusal; with the right, the
    // bill opens.
    loginAsClerk({130011});
    EXPECT_FALSE(OpenInStockBill(QStringLiteral("3")));
    EXPECT_EQ(messages->lastText(), "您没有权限进行此操作！请咨询系统管理员。");
    loginAsClerk({130010});
    EXPECT_TRUE(OpenInStockBill(QStringLiteral("3")));
}

TEST_F(InStockWindowTest, StatusCommandsFromTheMenu)
{
    InsertStockBill(*db, 3, 1);
    auto w = open(QStringLiteral("3"));
    // Answers yes to the void confirmation.
    messages->answer(true);
    trigger(*w, "nzuofei");
    EXPECT_EQ(RowOf(*db, "select FBillStatus from cqstockbill where FInterID=3"),
              QStringList({"已作废"}));
    // Once the bill is void, reverse-audit and edit are both refused, and the window stays in
    // viewing.
    trigger(*w, "nfanshen");
    EXPECT_EQ(messages->lastText(), "本单已经作废，不能反审！");
    click(*w, "speditbill");
    EXPECT_EQ(messages->lastText(), "本单在【已作废】状态，不能再次编辑！");
    EXPECT_EQ(w->pResult->text(), " 产品进仓单 - 查看");
}

TEST_F(InStockWindowTest, AGoodsOutIdShowsNothingAndSavesNothing)
{
    // Bill 7 is stored as kind 2, a goods-out bill.
    InsertStockBill(*db, 7, 2, QStringLiteral("未打印"), 0, 2);
    // Every column of every row is kept for comparison after the attempted save.
    const QStringList before = RowsOf(*db, {"select * from cqstockbill order by FEntryID"});
    auto w = open(QStringLiteral("7"));
    // The goods-in window shows none of this bill's lines.
    EXPECT_EQ(cell(*w, "FXINGHAO"), "");
    click(*w, "speditbill");
    setCell(*w, "FXINGHAO", "螺丝");
    click(*w, "spsavebill");
    // The save is refused with a message naming another kind of bill, and the table stays as it
    // was.
    EXPECT_TRUE(messages->lastText().contains("另一类单据")) << messages->lastText().toStdString();
    EXPECT_EQ(RowsOf(*db, {"select * from cqstockbill order by FEntryID"}), before);
}

TEST_F(InStockWindowTest, AFailedSaveLeavesTableAndWindowAsTheyWereAndARetrySavesOnce)
{
    // A statement prefix to fail, and which of its matching calls fails.
    struct Fault {
        const char *name, *statement;
        int nth;
    };
    // Both a new bill and an already stored bill are tried.
    for (bool stored : {false, true}) {
        // The lines go in batches of 32: the second fails after the first was written.
        for (const Fault &f :
             {Fault{"second batch of 40 line inserts", "insert into cqstockbill", 2},
              Fault{"log entry", "insert into piOperation", 1}}) {
            SCOPED_TRACE(std::string(f.name) + (stored ? ", stored bill" : ", new bill"));
            auto w = open();
            if (stored) {
                // The stored case saves a one-line bill first and then reopens it for editing.
                setCell(*w, "FXINGHAO", "旧");
                click(*w, "spsavebill");
                ASSERT_NE(w->l_InterID, "0");
                click(*w, "speditbill");
            }
            const QString id = w->l_InterID;
            const QString number = text(*w, "edBillNo");
            // 40 lines plus one empty row.
            w->advgrid->setRowCount(41);
            for (int r = 1; r <= 40; ++r) {
                setCell(*w, "FXINGHAO", QStringLiteral("产品%1").arg(r), r);
                setCell(*w, "FQTY", QString::number(r), r);
            }
            // Both tables, including the log's ids and memos, to compare before and after.
            auto snapshot = [&] {
                return RowsOf(*db, {"select * from cqstockbill order by FInterID,FEntryID",
                                    "select FItemID,FMemo from piOperation order by 1"});
            };
            const QStringList before = snapshot();
            messages->clear();
            int seen = 0;
            // Throws a DbError on the nth statement that starts with the prefix, case aside, so
            // the save fails partway through.
            data.db().setStatementObserver([&](const QString &sql) {
                if (sql.startsWith(QString::fromLatin1(f.statement), Qt::CaseInsensitive) &&
                    ++seen == f.nth)
                    throw DbError(sql, QStringLiteral("injected fault"));
            });
            click(*w, "spsavebill");
            // The observer is removed before any check, so the snapshot and the retry run
            // unhindered.
            data.db().setStatementObserver(nullptr);
            // Exactly one message, and it is an error.
            ASSERT_EQ(messages->records().size(), 1u);
            EXPECT_EQ(messages->records()[0].kind, Msg::Kind::Error);
            // Neither the first batch of lines nor a log entry is left behind.
            EXPECT_EQ(snapshot(), before);
            // The window stays in editing with the same id, number and 40 lines, so the user can
            // retry.
            EXPECT_TRUE(w->b_IfEdit);
            EXPECT_EQ(w->l_InterID, id);
            EXPECT_EQ(text(*w, "edBillNo"), number);
            EXPECT_EQ(w->advgrid->lastDataRow(), 40);
            EXPECT_EQ(cell(*w, "FXINGHAO", 7), "产品7");

            messages->clear();
            // The retry saves all 40 lines once, under the window's bill id.
            click(*w, "spsavebill");
            EXPECT_TRUE(messages->texts().isEmpty()) << messages->lastText().toStdString();
            EXPECT_EQ(
                db->scalar("select count(*) from cqstockbill where FInterID=?", {w->l_InterID})
                    .toInt(),
                40);
            // A new bill gets one 保存 log entry; the stored bill also keeps the entry from its
            // first save.
            EXPECT_EQ(db->scalar("select count(*) from piOperation where FFunction='保存' and "
                                 "FMemo=?",
                                 {text(*w, "edBillNo")})
                          .toInt(),
                      stored ? 2 : 1);
        }
    }
}

} // namespace
