// The sales return window offscreen: a new return's defaults and controls, the save from the
// window (figures stored negated, shown positive again, the goods-in bill booked), the new
// command's keep list, a delivery note's id in the return window, a fault in the middle of the
// save, a product added by the picker, and the print stamp.

#include "BillTestSupport.h"

#include "base/Numbers.h"
#include "bills/BillStore.h"
#include "bills/frmsalebilltuihuo.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// Fixture for the sales return window. SetUp pins the parameters and adds customer 甲公司 and three
// warehouses. The helpers open the window on an id and read or write grid cells and header fields
// by field name.
class ReturnWindowTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        // AutoNewBill 0 keeps the saved return in the window, and DefaultCS makes 默认客户 the
        // customer of a new return, as the first test checks. The other values are held fixed for
        // every test.
        for (auto [field, value] :
             {std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"},
              std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::GRCBZERO, "0"},
              std::pair{&TSysParas::STHAUTO, "1"}, std::pair{&TSysParas::STHAUTOPRICE, "1"},
              std::pair{&TSysParas::AutoFillPrice, "0"},
              std::pair{&TSysParas::CSINFOSOURCE, "客户资料"},
              std::pair{&TSysParas::DefaultCS, "默认客户"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        // Two warehouses of the product type and one of another type; the warehouse box lists only
        // the first two.
        db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型'),"
                 "(2,'退货仓','产品类型'),(3,'原料仓','原料类型')");
    }

    // The id is set before show, so the window opens on it, and 0 opens a new return. The wait
    // makes the window exposed before a test types into it.
    std::unique_ptr<TfrmSaleBillTuihuo> open(const QString &id = QStringLiteral("0"))
    {
        auto w = std::make_unique<TfrmSaleBillTuihuo>();
        w->l_InterID = id;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    // A result of 0 or less is recorded as a failure naming the field but still returned.
    int col(TfrmSaleBillTuihuo &w, const char *field)
    {
        const int c = FindGridCol(*w.advgrid, QString::fromLatin1(field));
        EXPECT_GT(c, 0) << field;
        return c;
    }
    void setCell(TfrmSaleBillTuihuo &w, const char *field, int row, const QString &text)
    {
        w.advgrid->setCells(col(w, field), row, text);
    }
    QString cell(TfrmSaleBillTuihuo &w, const char *field, int row)
    {
        return w.advgrid->cells(col(w, field), row);
    }
    QToolButton *button(TfrmSaleBillTuihuo &w, const char *name)
    {
        // A missing button is recorded as a failure and returned as null.
        auto *b = w.findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // A return of 5 at 3 (amount 15) and 2 at 1.5 to 甲公司.
    void typeReturn(TfrmSaleBillTuihuo &w)
    {
        w.setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
        // The amounts are written as typed, 15 and 3, so the return totals 7 pieces and 18.
        for (auto [row, name, qty, price, amount] :
             {std::tuple{1, "螺丝", "5", "3", "15"}, std::tuple{2, "螺母", "2", "1.5", "3"}}) {
            setCell(w, "FXINGHAO", row, QString::fromUtf8(name));
            setCell(w, "FGUIGE", row, QStringLiteral("M6"));
            setCell(w, "FQTY", row, QString::fromLatin1(qty));
            setCell(w, "FPRICE", row, QString::fromLatin1(price));
            setCell(w, "FAMOUNT", row, QString::fromLatin1(amount));
        }
    }
    QString text(const QString &sql, const Params &params = {})
    {
        return db->scalarText(sql, params);
    }
    int count(const QString &sql, const Params &params = {})
    {
        return db->scalar(sql, params).toInt();
    }
};

TEST_F(ReturnWindowTest, ANewReturnOpensWithItsDefaultsAndControls)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售退货单"));
    EXPECT_EQ(w->pResult->text(),
              QStringLiteral(" ") + BillParas.BillName_st + QStringLiteral(" - 新增"));
    // A new return is numbered with the TH- prefix, names the default customer and is dated today.
    EXPECT_TRUE(w->headerText(QStringLiteral("edBillNo")).startsWith(QStringLiteral("TH-")));
    EXPECT_EQ(w->headerText(QStringLiteral("edcs")), QStringLiteral("默认客户"));
    EXPECT_EQ(w->headerText(QStringLiteral("eddate")),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // The warehouse box cannot be typed into, holds the two product-type warehouses, and starts on
    // the first.
    auto *stock = w->findChild<QComboBox *>(QStringLiteral("edstock"));
    ASSERT_NE(stock, nullptr);
    EXPECT_FALSE(stock->isEditable());
    EXPECT_EQ(stock->count(), 2);
    EXPECT_EQ(stock->currentText(), QStringLiteral("成品仓"));
    // The return has no contract-number control.
    EXPECT_EQ(w->headerControl(QStringLiteral("edcontractno")), nullptr);
    for (auto [label, caption] : {std::pair{"lcs", "客户名称:"},
                                  {"lBillNo", "系统单号:"},
                                  {"lzbbillno", "自编单号:"},
                                  {"ldate", "日期:"},
                                  {"laddress", "客户地址:"},
                                  {"lcsphone", "客户电话:"},
                                  {"lcsfax", "客户传真:"},
                                  {"lmemo", "备注:"},
                                  {"lstock", "仓库:"},
                                  {"lzhidan", "制单人:"},
                                  {"lyewuyuan", "业务员:"},
                                  {"lsiji", "司机:"}}) {
        auto *l = w->findChild<QLabel *>(QString::fromLatin1(label));
        ASSERT_NE(l, nullptr) << label;
        EXPECT_EQ(l->text(), QString::fromUtf8(caption));
    }
    // The maker field is filled by the window and cannot be edited.
    EXPECT_FALSE(w->headerControl(QStringLiteral("edzhidan"))->isEnabled());
    // The layout is the delivery note's, edited from there: no layout items, and a double
    // click on the grid's header row opens nothing.
    for (const char *item : {"ngripropertyset", "nsavegridproperty", "mnititlesetting"})
        EXPECT_FALSE(w->pm1->findChild<QAction *>(QString::fromLatin1(item))->isVisible()) << item;
    // The status, copy, export and browsing items remain in the menu.
    for (const char *item : {"nfanshen", "nzuofei", "ncopy", "nexcel", "mprevious", "mnext"})
        EXPECT_NE(w->pm1->findChild<QAction *>(QString::fromLatin1(item)), nullptr) << item;
    // Row 0 is the header row of the grid.
    w->advgridDblClickCell(col(*w, "FQTY"), 0);
    EXPECT_EQ(dialogs->count(), 0);
    EXPECT_TRUE(messages->texts().isEmpty());

    // In view mode the warehouse and driver cannot be changed.
    typeReturn(*w);
    // The save leaves view mode, which disables the warehouse and driver controls.
    button(*w, "spsavebill")->click();
    ASSERT_FALSE(w->b_IfEdit) << messages->lastText().toStdString();
    EXPECT_FALSE(stock->isEnabled());
    EXPECT_FALSE(w->headerControl(QStringLiteral("edsiji"))->isEnabled());
}

// What is typed positive is stored negated, with its goods-in bill, and opens positive again.
TEST_F(ReturnWindowTest, ASavedReturnIsStoredNegatedAndOpensAsTyped)
{
    auto w = open();
    typeReturn(*w);
    // The return warehouse and a driver are chosen, and both are checked in the stored row.
    w->setHeaderText(QStringLiteral("edstock"), QStringLiteral("退货仓"));
    w->setHeaderText(QStringLiteral("edsiji"), QStringLiteral("老王"));
    button(*w, "spsavebill")->click();
    ASSERT_FALSE(w->b_IfEdit) << messages->lastText().toStdString();
    const QString id = w->l_InterID;
    // The first line is stored with ftype 2, the chosen warehouse and driver, unprinted.
    EXPECT_EQ(RowOf(*db,
                    QStringLiteral("select ftype,fstock,fsiji,FBillStatus from cqsalebill "
                                   "where FInterID=? and FEntryID=1"),
                    {id}),
              (QStringList{"2", "退货仓", "老王", "未打印"}));
    // Quantities 5 + 2 are stored as −7, and amounts 15 + 3 as −18.
    EXPECT_DOUBLE_EQ(StrToNum(text(QStringLiteral("select sum(fqty) from cqsalebill where "
                                                  "FInterID=?"),
                                   {id})),
                     -7);
    EXPECT_DOUBLE_EQ(StrToNum(text(QStringLiteral("select sum(famount) from cqsalebill where "
                                                  "FInterID=?"),
                                   {id})),
                     -18);
    // The goods-in rows carry ftype 1 in the return warehouse and hold +7.
    EXPECT_DOUBLE_EQ(StrToNum(text(QStringLiteral("select sum(fqty) from cqstockbill where "
                                                  "fautoid=? and ftype=1 and fstock='退货仓'"),
                                   {id})),
                     7);
    // The window's quantity total is not shown negative.
    EXPECT_EQ(w->pqty->text().startsWith('-'), false);

    // Reopened, the lines show positive with two decimals, and the totals are 7 and 18.
    auto again = open(id);
    EXPECT_EQ(cell(*again, "FQTY", 1), QStringLiteral("5.00"));
    EXPECT_EQ(cell(*again, "FAMOUNT", 1), QStringLiteral("15.00"));
    EXPECT_EQ(cell(*again, "FPRICE", 2), QStringLiteral("1.50"));
    EXPECT_EQ(again->headerText(QStringLiteral("edstock")), QStringLiteral("退货仓"));
    EXPECT_DOUBLE_EQ(StrToNum(again->pqty->text()), 7);
    EXPECT_DOUBLE_EQ(StrToNum(again->pamount->text()), 18);
}

// The new command clears the header but for phone, fax and driver.
TEST_F(ReturnWindowTest, TheNewCommandKeepsPhoneFaxAndDriver)
{
    auto w = open();
    struct Case {
        const char *control, *typed;
        bool kept;
    };
    // Phone, fax and driver survive the new command; address, memo, salesperson and own number are
    // cleared.
    const Case cases[] = {
        {"edcsphone", "0571-1", true},  {"edcsfax", "0571-2", true}, {"edsiji", "老王", true},
        {"edaddress", "西湖路", false}, {"edmemo", "备注", false},   {"edyewuyuan", "小李", false},
        {"edzbbillno", "Z-9", false},
    };
    for (const Case &c : cases)
        w->setHeaderText(QString::fromLatin1(c.control), QString::fromUtf8(c.typed));
    w->setHeaderText(QStringLiteral("edstock"), QStringLiteral("退货仓"));
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    messages->answerSave(Msg::Choice::Discard); // the typed work is dropped
    button(*w, "spnewbill")->click();
    for (const Case &c : cases)
        EXPECT_EQ(w->headerText(QString::fromLatin1(c.control)),
                  c.kept ? QString::fromUtf8(c.typed) : QString())
            << c.control;
    // The warehouse goes back to the first, the customer to the default, and the maker to the
    // current user.
    EXPECT_EQ(w->headerText(QStringLiteral("edstock")), QStringLiteral("成品仓"));
    EXPECT_EQ(w->headerText(QStringLiteral("edcs")), QStringLiteral("默认客户"));
    EXPECT_EQ(w->headerText(QStringLiteral("edzhidan")), SysParas.UserName);
}

// A delivery note's id in the return window: nothing of the note shows, and a save is refused
// with the note unchanged; the opener refuses it outright.
TEST_F(ReturnWindowTest, ADeliveryNotesIdIsNeitherOpenedNorSaved)
{
    // Delivery note 7 with two lines, the id the return window is pointed at.
    InsertDeliveryNote(*db, 7, 2, QStringLiteral("未打印"), 1);
    // The note's lines and the goods-out row count, compared before and after the refused save.
    const auto note = [this] {
        return RowsOf(*db, {"select * from cqsalebill order by FInterID,FEntryID",
                            "select count(*) from cqstockbill"});
    };
    const QStringList before = note();

    // The opener refuses id 7 outright with kOtherKindNoOpen.
    EXPECT_FALSE(OpenSaleReturn(QStringLiteral("7")));
    EXPECT_EQ(messages->lastText(), QString::fromUtf8(kOtherKindNoOpen));

    // Opened directly, the window loads neither the note's lines nor its number.
    auto w = open(QStringLiteral("7"));
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), QString());
    EXPECT_EQ(w->headerText(QStringLiteral("edBillNo")), QString());
    button(*w, "speditbill")->click();
    typeReturn(*w);
    // A number is typed in, since the window shows none for this id.
    w->setHeaderText(QStringLiteral("edBillNo"), QStringLiteral("TH-7"));
    messages->clear();
    button(*w, "spsavebill")->click();
    // The save is refused with the note unchanged and the typed lines still in the grid.
    EXPECT_TRUE(messages->lastText().startsWith(QStringLiteral("本单内码下存放的是另一类单据")))
        << messages->lastText().toStdString();
    EXPECT_EQ(note(), before);
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), QStringLiteral("螺丝"));
}

// A fault in the middle of a re-save: the return and its goods-in bill as they were, the window
// as typed; saving again stores the return once, with one goods-in bill.
TEST_F(ReturnWindowTest, AFaultInTheMiddleOfASaveLosesNothing)
{
    struct Fault {
        const char *name, *statement;
    };
    // Each fault fires on the first statement that starts with its text.
    for (const Fault &f : {Fault{"goods-in lines", "insert into cqstockbill"},
                           // The lines carry their moved quantities (FOutQty) as they are
                           // written.
                           Fault{"lines with their moved quantities", "insert into cqsalebill"},
                           Fault{"old goods-in bill", "delete from cqstockbill"},
                           Fault{"log entry", "insert into piOperation"}}) {
        SCOPED_TRACE(f.name);
        auto w = open();
        typeReturn(*w);
        button(*w, "spsavebill")->click();
        ASSERT_FALSE(w->b_IfEdit) << messages->lastText().toStdString();
        const QString id = w->l_InterID;
        button(*w, "speditbill")->click();
        setCell(*w, "FQTY", 1, QStringLiteral("6"));
        const auto snapshot = [&] {
            return RowsOf(*db, {"select * from cqsalebill order by FInterID,FEntryID",
                                "select * from cqstockbill order by FInterID,FEntryID",
                                "select FItemID,FMemo from piOperation order by 1"});
        };
        const QStringList before = snapshot();
        messages->clear();
        // Only the first matching statement throws; thrown then also proves the save reached it.
        bool thrown = false;
        data.db().setStatementObserver([&](const QString &sql) {
            if (!thrown && sql.startsWith(QString::fromLatin1(f.statement), Qt::CaseInsensitive)) {
                thrown = true;
                throw DbError(sql, QStringLiteral("injected fault"));
            }
        });
        button(*w, "spsavebill")->click();
        data.db().setStatementObserver(nullptr);
        ASSERT_TRUE(thrown);
        ASSERT_EQ(messages->records().size(), 1u);
        EXPECT_TRUE(messages->records()[0].text.contains(QStringLiteral("injected fault")));
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(w->b_IfEdit);
        EXPECT_EQ(w->l_InterID, id);
        EXPECT_EQ(cell(*w, "FQTY", 1), QStringLiteral("6"));

        messages->clear();
        // Saved again without faults, silently, as savehint is 0.
        button(*w, "spsavebill")->click();
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->lastText().toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill where FInterID=?"), {id}),
                  2);
        EXPECT_EQ(count(QStringLiteral("select count(distinct FInterID) from cqstockbill where "
                                       "fautoid=?"),
                        {id}),
                  1);
        EXPECT_DOUBLE_EQ(StrToNum(text(QStringLiteral("select fqty from cqstockbill where "
                                                      "fautoid=? and fentryid=1"),
                                       {id})),
                         6);
        // Both tables are emptied so the next fault starts from a new return.
        db->exec("delete from cqsalebill");
        db->exec("delete from cqstockbill");
    }
}

// A picked product becomes the line after the last used one, at its factory price.
TEST_F(ReturnWindowTest, AnAddedProductGetsItsFactoryPrice)
{
    InsertProduct(*db, 1, QStringLiteral("LS-6"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    // The factory price 8 is the price the added line must get.
    db->exec("update cqproduct set FFactoryPrice=8 where FModelID=1");
    auto w = open();
    // Row 1 is already used, so the picked product goes into row 2.
    setCell(*w, "FXINGHAO", 1, QStringLiteral("垫片"));
    w->WMAddProduct(1);
    EXPECT_EQ(cell(*w, "FXINGHAO", 2), QStringLiteral("螺丝"));
    EXPECT_DOUBLE_EQ(StrToNum(cell(*w, "FPRICE", 2)), 8);
}

// A finished print stamps the printer and the time and marks the return printed.
TEST_F(ReturnWindowTest, AFinishedPrintStampsTheReturn)
{
    auto w = open();
    typeReturn(*w);
    button(*w, "spsavebill")->click();
    ASSERT_FALSE(w->b_IfEdit) << messages->lastText().toStdString();
    w->GridppReportPrintEnd();
    // The second line is read, showing that the stamp reaches beyond the first line.
    const QStringList row = RowOf(*db,
                                  QStringLiteral("select FBillStatus,fdayin,fdayintime from "
                                                 "cqsalebill where FInterID=? and FEntryID=2"),
                                  {w->l_InterID});
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[0], QStringLiteral("已打印"));
    EXPECT_EQ(row[1], SysParas.UserName);
    EXPECT_FALSE(row[2].isEmpty());
}

// The tool strip's buttons act on the return as on the order: the search button looks the box's
// barcode up and adds its product, the picker button opens the product picker.
TEST_F(ReturnWindowTest, TheToolStripSearchesTheBarcodeAndOpensThePicker)
{
    setParameter(&TSysParas::tiaomastart, QStringLiteral("1"));
    setParameter(&TSysParas::tiaomaweishu, QStringLiteral("4"));
    InsertProduct(*db, 1, QStringLiteral("LS-6"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    // The product's ftiaoma equals the text typed into the search box below.
    db->exec("update cqproduct set ftiaoma='6901' where FModelID=1");
    auto w = open();
    auto *box = qobject_cast<QLineEdit *>(w->headerControl(QStringLiteral("edsearch")));
    ASSERT_NE(box, nullptr);
    // Signals are blocked while the text is set, so the box's own text handling does not run and
    // the search comes only from the button.
    box->blockSignals(true);
    box->setText(QStringLiteral("6901"));
    box->blockSignals(false);
    button(*w, "sbsearch")->click();
    // Pending events are handled before the grid is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), QStringLiteral("螺丝"));

    // Any dialog opened is closed at once, so the picker does not block the test.
    dialogs->setHandler([](QDialog &d) { d.close(); });
    button(*w, "spselectproduct")->click();
    // The picker button opened one dialog and showed no message.
    EXPECT_EQ(dialogs->count(), 1);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->lastText().toStdString();
}

} // namespace
