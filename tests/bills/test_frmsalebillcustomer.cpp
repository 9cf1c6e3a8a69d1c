// Customer entry of the delivery note, offscreen with a user's keys: the name box's drop-down
// (code before name, arrows that wrap, Enter taking the highlighted customer), the fill-ins by
// name and by code from the customer record or the latest bill, and the customer picker. The
// fixture is a BillDbTest: the program runs on both database engines.

#include "SaleBillWindowSupport.h"

#include "bills/CustomerEntry.h"
#include "bills/frmcustomerselect.h"
#include "masterdata/MasterList.h"
#include "ui/ClassTree.h"

#include <QAction>
#include <QTimer>
#include <QToolButton>

using namespace vorda;
using namespace vorda::test;

namespace {

class CustomerEntryTest : public SaleBillWindowTest {
protected:
    void SetUp() override
    {
        SaleBillWindowTest::SetUp();
        SysParas.BILLNOSTYLE = QStringLiteral("9");
        SysParas.CSINFOSOURCE = QStringLiteral("客户资料");
        SysParas.AUTOSAVEWULIU = QStringLiteral("1");
        SysParas.AUTOSAVEMEMO1 = QStringLiteral("1");
        const qint64 jia = InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("J01"));
        db->exec("update picuslink set faddress='长江路1号',fphone='0571-1',ffax='0571-2',"
                 "flinker='王五',FQUANPIN='JIAGONGSI' where FItemID=?",
                 {jia});
        InsertCustomer(*db, QStringLiteral("13号商行"), QStringLiteral("K01"));
        InsertCustomer(*db, QStringLiteral("乙公司"), QStringLiteral("X13"));
        // Two bills of 甲公司: each past-bill field comes from the newest bill where it is set.
        InsertBillRows(*db, 1, 1,
                       {{"fbillno", "J01-1"},
                        {"fcs", QStringLiteral("甲公司")},
                        {"fcsbianma", "J01"},
                        {"fpaystyle", QStringLiteral("现金")},
                        {"fyewuyuan", QStringLiteral("张三")},
                        {"fchepai", "A1"},
                        {"faddress", QStringLiteral("一号仓")},
                        {"fcsaddress", "old"}},
                       {{{"fxinghao", "x"}}});
        InsertBillRows(*db, 2, 1,
                       {{"fbillno", "J01-2"},
                        {"fcs", QStringLiteral("甲公司")},
                        {"fcsbianma", "J01"},
                        {"fpaystyle", ""},
                        {"fyewuyuan", QStringLiteral("李四")},
                        {"fmemo2", "m2"},
                        {"faddress", QStringLiteral("二号仓")},
                        {"fcsphone", "stored"}},
                       {{{"fxinghao", "x"}}});
    }
    std::unique_ptr<TfrmSaleBill> openActive()
    {
        auto w = open();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    QString highlighted(TfrmSaleBill &w) { return w.advcsgrid->cells(3, w.advcsgrid->row()); }
    void typeName(TfrmSaleBill &w, const QString &text)
    {
        auto *box = child<QLineEdit>(w, "edcs");
        box->setFocus();
        box->selectAll();
        // Chinese characters arrive as text, as an input method hands them over.
        for (const QChar c : text) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &key);
        }
    }
    std::map<QString, QString> fill(CustomerKey by, const QString &key)
    {
        std::map<QString, QString> out;
        for (const auto &[control, value] : LoadCustomerFillIn(*db, by, key).fields)
            out[control] = value;
        return out;
    }
};

TEST_F(CustomerEntryTest, TheDropDownFindsACodeBeforeANameAndTheArrowsWrap)
{
    auto w = openActive();
    DataGrid &grid = *w->advcsgrid;
    EXPECT_FALSE(grid.isVisible());
    typeName(*w, "13");
    EXPECT_TRUE(grid.isVisible());
    EXPECT_EQ(highlighted(*w), "乙公司"); // code X13, although 13号商行 comes first by name

    typeName(*w, "nowhere");
    EXPECT_FALSE(grid.isVisible());
    w->findChild<QAction *>("edcsbutton")->trigger();
    EXPECT_TRUE(grid.isVisible());
    // Coming back to the window closes the list.
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(w.get(), &activation);
    EXPECT_FALSE(grid.isVisible());
    w->findChild<QAction *>("edcsbutton")->trigger();
    EXPECT_TRUE(grid.isVisible());

    // From the last customer Down goes to the first, and Up back to the last.
    grid.setCurrentCell(3, grid.lastDataRow());
    press(*w, Qt::Key_Down);
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(textOf(*w, "edcs"), highlighted(*w));
    press(*w, Qt::Key_Up);
    EXPECT_EQ(grid.row(), grid.lastDataRow());
    EXPECT_EQ(textOf(*w, "edcs"), highlighted(*w));

    // Full pinyin finds a customer too; "'" is searched as typed.
    typeName(*w, "jiagong");
    EXPECT_EQ(highlighted(*w), "甲公司");
    typeName(*w, "'");
    EXPECT_FALSE(grid.isVisible());
    InsertCustomer(*db, QStringLiteral("引号'行"), QStringLiteral("Q1"));
    w->LoadCustomerGrid();
    typeName(*w, "'");
    EXPECT_EQ(highlighted(*w), "引号'行");

    // Once the focus has left both the box and the list, the list goes within 300 ms.
    child<QLineEdit>(*w, "edmemo")->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !grid.isVisible(); }, 5000));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(CustomerEntryTest, EnterTakesTheHighlightedCustomerAndItsFillIn)
{
    auto w = openActive();
    typeName(*w, QStringLiteral("甲"));
    ASSERT_EQ(highlighted(*w), "甲公司");
    press(*w, Qt::Key_Return);
    EXPECT_EQ(textOf(*w, "edcs"), "甲公司");
    EXPECT_EQ(textOf(*w, "edcsbianma"), "J01");
    EXPECT_EQ(textOf(*w, "edcsaddress"), "长江路1号");
    EXPECT_TRUE(child<QLineEdit>(*w, "edcsaddress")->hasFocus());
    EXPECT_FALSE(w->advcsgrid->isVisible());
}

TEST_F(CustomerEntryTest, ByNameFromTheRecordWithANewNumberAndByCodeWithoutOne)
{
    auto w = openActive();
    const QString opened = textOf(*w, "edBillNo");
    typeName(*w, QStringLiteral("甲公司"));
    child<QLineEdit>(*w, "edmemo")->setFocus();
    EXPECT_EQ(textOf(*w, "edcsbianma"), "J01");
    EXPECT_EQ(textOf(*w, "edcsaddress"), "长江路1号");
    EXPECT_EQ(textOf(*w, "edcsphone"), "0571-1");
    EXPECT_EQ(textOf(*w, "edcsfax"), "0571-2");
    EXPECT_EQ(textOf(*w, "edcslinker"), "王五");
    EXPECT_EQ(textOf(*w, "edpaystyle"), "现金"); // the newest bill has none
    EXPECT_EQ(textOf(*w, "edyewuyuan"), "李四");
    EXPECT_EQ(textOf(*w, "edchepai"), "A1");
    EXPECT_EQ(textOf(*w, "edaddress"), "二号仓");
    EXPECT_EQ(textOf(*w, "edmemo2"), "m2");
    auto *addresses = child<QComboBox>(*w, "edaddress");
    EXPECT_EQ(addresses->count(), 2);
    EXPECT_TRUE(textOf(*w, "edBillNo").startsWith("J01-")) << textOf(*w, "edBillNo").toStdString();

    // An unknown name stays as typed; what the record would give is emptied.
    typeName(*w, QStringLiteral("路人甲"));
    child<QLineEdit>(*w, "edmemo")->setFocus();
    EXPECT_EQ(textOf(*w, "edcs"), "路人甲");
    EXPECT_EQ(textOf(*w, "edcsbianma"), "");
    EXPECT_EQ(textOf(*w, "edcsaddress"), "");
    EXPECT_EQ(textOf(*w, "edBillNo"), opened);

    // By code: the name is completed; the number stays.
    auto *code = child<QComboBox>(*w, "edcsbianma");
    code->setFocus();
    code->setEditText("J01");
    child<QLineEdit>(*w, "edmemo")->setFocus();
    EXPECT_EQ(textOf(*w, "edcs"), "甲公司");
    EXPECT_EQ(textOf(*w, "edcsphone"), "0571-1");
    EXPECT_EQ(textOf(*w, "edBillNo"), opened);
    EXPECT_FALSE(w->advcsgrid->isVisible());
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(CustomerEntryTest, AStoredBillOpenedFromTheNameBoxKeepsItsOwnCustomerData)
{
    auto w = openActive();
    typeName(*w, QStringLiteral("甲公司"));
    ASSERT_TRUE(child<QLineEdit>(*w, "edcs")->hasFocus());
    // The box is disabled by view mode while it has the focus: that is no customer entry.
    w->l_InterID = QStringLiteral("1");
    w->GetBillStatus();
    EXPECT_FALSE(w->b_IfEdit);
    EXPECT_EQ(textOf(*w, "edcsaddress"), "old");
    EXPECT_EQ(textOf(*w, "edBillNo"), "J01-1");
}

TEST_F(CustomerEntryTest, ProductsOfTheCustomersPastLinesFollowTheCustomer)
{
    SysParas.xsdqslzy = QStringLiteral("3");
    InsertBillRows(*db, 3, 1, {{"fbillno", "Y-1"}, {"fcs", QStringLiteral("乙公司")}},
                   {{{"fxinghao", QStringLiteral("垫片")}, {"fguige", "8mm"}}});
    auto w = openActive();
    // With the name box still empty the list holds every past line's product.
    EXPECT_EQ(w->advgrid->dropDownItemCount(), 2);
    typeName(*w, QStringLiteral("乙公司"));
    child<QLineEdit>(*w, "edmemo")->setFocus();
    ASSERT_EQ(w->advgrid->dropDownItemCount(), 1);
    EXPECT_EQ(w->advgrid->dropDownItemText(0, 5), "垫片");
}

TEST_F(CustomerEntryTest, FillInFromTheLatestBillTakesItsValuesAsStored)
{
    SysParas.CSINFOSOURCE = QStringLiteral("最近单据");
    for (CustomerKey by : {CustomerKey::Name, CustomerKey::Code}) {
        auto f =
            fill(by, by == CustomerKey::Name ? QStringLiteral("甲公司") : QStringLiteral("J01"));
        EXPECT_EQ(f["edcsphone"], "stored");
        EXPECT_EQ(f["edcsaddress"], ""); // empty on the latest bill
        EXPECT_EQ(f["edpaystyle"], "");
        EXPECT_EQ(f["edyewuyuan"], "李四");
        EXPECT_EQ(f["edchepai"], "");
        EXPECT_EQ(f["edmemo2"], "m2");
        if (by == CustomerKey::Name)
            EXPECT_EQ(f["edcsbianma"], "J01");
        else
            EXPECT_EQ(f["edcs"], "甲公司");
    }
    // Without a bill everything is emptied and the other box is left alone.
    auto none = fill(CustomerKey::Name, QStringLiteral("乙公司"));
    EXPECT_EQ(none["edyewuyuan"], "");
    EXPECT_EQ(none["edcsphone"], "");
    EXPECT_EQ(none.count("edcsbianma"), 0u);
    // A source the program does not know fills nothing but the address list.
    SysParas.CSINFOSOURCE = QStringLiteral("别的");
    const CustomerFillIn other =
        LoadCustomerFillIn(*db, CustomerKey::Name, QStringLiteral("甲公司"));
    EXPECT_TRUE(other.fields.empty());
    EXPECT_EQ(other.addresses.size(), 2);
    // Typed quotes and wildcards are values, not statement text.
    EXPECT_TRUE(LoadCustomerFillIn(*db, CustomerKey::Code, QStringLiteral("%' or '1'='1"))
                    .addresses.isEmpty());
}

// Each way a user enters a customer ends with the same customer in the header and the fill-in
// of that customer from the chosen source, whatever was typed on the way there.
TEST_F(CustomerEntryTest, EveryWayOfEnteringACustomerFillsTheNoteFromTheChosenSource)
{
    auto leave = [this](TfrmSaleBill &w) { child<QLineEdit>(w, "edmemo")->setFocus(); };
    const std::vector<std::pair<const char *, std::function<void(TfrmSaleBill &)>>> paths = {
        {"typed name",
         [&](TfrmSaleBill &w) {
             typeName(w, QStringLiteral("甲公司"));
             leave(w);
         }},
        {"Enter on the drop-down",
         [&](TfrmSaleBill &w) {
             typeName(w, QStringLiteral("甲"));
             ASSERT_EQ(highlighted(w), "甲公司");
             press(w, Qt::Key_Return);
         }},
        {"click on the drop-down",
         [&](TfrmSaleBill &w) {
             typeName(w, QStringLiteral("甲"));
             DataGrid &grid = *w.advcsgrid;
             int row = 1;
             while (row < grid.lastDataRow() && grid.cells(3, row) != QStringLiteral("甲公司"))
                 ++row;
             const QRect cell = grid.visualRect(grid.model()->index(row - 1, 2));
             QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
             EXPECT_EQ(textOf(w, "edcs"), "甲公司");
             leave(w);
         }},
        {"code",
         [&](TfrmSaleBill &w) {
             auto *code = child<QComboBox>(w, "edcsbianma");
             code->setFocus();
             code->setEditText("J01");
             leave(w);
         }},
        {"picker",
         [&](TfrmSaleBill &w) {
             typeName(w, QStringLiteral("甲"));
             dialogs->setHandler([](QDialog &d) {
                 dynamic_cast<TfrmCustomerSelect &>(d).l_SelectName = QStringLiteral("甲公司");
             });
             QTest::mouseDClick(child<QLineEdit>(w, "edcs"), Qt::LeftButton);
             leave(w);
         }},
    };
    struct Source {
        const char *name;
        std::map<QString, QString> expected;
    };
    const std::vector<Source> sources = {
        {"客户资料",
         {{"edcs", "甲公司"},
          {"edcsbianma", "J01"},
          {"edcsaddress", "长江路1号"},
          {"edcsphone", "0571-1"},
          {"edcslinker", "王五"}}},
        {"最近单据",
         {{"edcs", "甲公司"},
          {"edcsbianma", "J01"},
          {"edcsaddress", ""},
          {"edcsphone", "stored"},
          {"edcslinker", ""}}},
    };
    for (const Source &source : sources)
        for (const auto &[path, enter] : paths) {
            SCOPED_TRACE(std::string(source.name) + " / " + path);
            SysParas.CSINFOSOURCE = QString::fromUtf8(source.name);
            auto w = openActive();
            enter(*w);
            for (const auto &[control, value] : source.expected)
                EXPECT_EQ(textOf(*w, control.toLatin1().constData()), value) << control;
            // A number with the customer's code is drawn when the customer is entered by name.
            if (std::string(path) != "code") {
                EXPECT_TRUE(textOf(*w, "edBillNo").startsWith("J01-"));
            }
            EXPECT_TRUE(texts().isEmpty());
        }
}

// The note's save keeps the customer record up to date without ever erasing it: a field the
// note leaves empty keeps what the record holds.
TEST_F(CustomerEntryTest, SavingANoteNeverErasesWhatTheCustomerRecordHolds)
{
    for (auto [field, value] :
         {std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"},
          std::pair{&TSysParas::AUTOSAVECSINFO, "1"}, std::pair{&TSysParas::AUTOSAVEMODEL, "0"},
          std::pair{&TSysParas::AUTOHINTSKOUKUAN, "0"},
          // The source that fills nothing for a customer without bills.
          std::pair{&TSysParas::CSINFOSOURCE, "最近单据"}})
        setParameter(field, QString::fromUtf8(value));
    db->exec("update picuslink set faddress='海门路2号',fphone='0512-9',ffax='',flinker='赵六' "
             "where FName='乙公司'");
    const char *record = "select faddress,fphone,ffax,flinker,fbianma from picuslink "
                         "where FName='乙公司'";
    auto saveNote = [&](const QString &phone) {
        auto w = openActive();
        typeName(*w, QStringLiteral("乙公司"));
        child<QLineEdit>(*w, "edmemo")->setFocus();
        EXPECT_EQ(textOf(*w, "edcsaddress"), ""); // no earlier bill to fill from
        w->setHeaderText(QStringLiteral("edcsphone"), phone);
        w->advgrid->setCells(FindGridCol(*w->advgrid, "FXINGHAO"), 1, QStringLiteral("螺丝"));
        w->advgrid->setCells(FindGridCol(*w->advgrid, "FQTY"), 1, QStringLiteral("2"));
        w->advgrid->setCells(FindGridCol(*w->advgrid, "FPRICE"), 1, QStringLiteral("5.00"));
        w->advgrid->setCells(FindGridCol(*w->advgrid, "FAMOUNT"), 1, QStringLiteral("10.00"));
        EXPECT_TRUE(w->SaveBill());
    };
    saveNote(QString());
    EXPECT_EQ(RowsOf(*db, {record}), QStringList{"海门路2号|0512-9||赵六|X13"});
    saveNote(QStringLiteral("0512-1"));
    EXPECT_EQ(RowsOf(*db, {record}), QStringList{"海门路2号|0512-1||赵六|X13"});
    EXPECT_EQ(count("select count(*) from cqsalebill where fcs=?", {QStringLiteral("乙公司")}), 2);
    EXPECT_TRUE(texts().isEmpty());
}

class CustomerPickerTest : public CustomerEntryTest {
protected:
    void SetUp() override
    {
        CustomerEntryTest::SetUp();
        // A second class with customers whose names hold the search wildcards.
        db->exec("insert into picuslink(FParentID,FName,FBianma,FHide,FIndex) "
                 "values(0,'零售','',0,2)");
        const QString retail =
            db->scalarText("select FItemID from picuslink where FParentID=0 and FName='零售'");
        int index = 3;
        for (const char *name : {"百分%店", "下划_线", "引号'行", "普通店"})
            db->exec("insert into picuslink(FParentID,FName,FBianma,FPhone,FHide,FIndex) "
                     "values(?,?,?,?,0,?)",
                     {retail.toInt(), QString::fromUtf8(name), "R", "139", index--});
    }
    // The customer names listed, from the column the layout gives the name.
    QStringList names(TfrmCustomerSelect &p)
    {
        const int col = int(MasterListColumns(*db, CustomerListSource()).indexOf("fname")) + 1;
        EXPECT_GT(col, 0);
        QStringList out;
        for (int r = 1; r <= p.advgrid->lastDataRow(); ++r)
            out << p.advgrid->cells(col, r);
        return out;
    }
};

TEST_F(CustomerPickerTest, SearchesEveryWordOverAllClassesAndListsAClassByItsOrder)
{
    TfrmCustomerSelect p;
    p.l_SearchContent = QStringLiteral("  13 X ");
    p.show();
    // Both words in one of the searched columns: 乙公司 has X13 as its code.
    EXPECT_EQ(names(p), QStringList{"乙公司"});
    EXPECT_EQ(p.edsearch->text(), "13 X");

    for (auto [typed, found] :
         {std::pair{"%", "百分%店"}, std::pair{"_", "下划_线"}, std::pair{"'", "引号'行"}}) {
        p.edsearch->setText(QString::fromUtf8(typed));
        QTest::keyClick(p.edsearch, Qt::Key_Return);
        EXPECT_EQ(names(p), QStringList{QString::fromUtf8(found)}) << typed;
    }

    // Choosing a class empties the search and lists the class in its own order.
    p.tvcustomer->setCurrentItem(p.tvcustomer->topLevelItem(1));
    EXPECT_EQ(p.edsearch->text(), "");
    EXPECT_EQ(names(p), (QStringList{"普通店", "引号'行", "下划_线", "百分%店"}));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(CustomerPickerTest, WithoutSearchTheFirstClassIsListed)
{
    TfrmCustomerSelect p;
    p.show();
    EXPECT_EQ(p.windowTitle(), "客户资料 - 选择");
    EXPECT_EQ(names(p), (QStringList{"甲公司", "13号商行", "乙公司"}));
}

TEST_F(CustomerPickerTest, DoubleClickOnTheCustomerFieldPicksIntoIt)
{
    auto w = openActive();
    typeName(*w, QStringLiteral("公司"));
    QStringList listed;
    dialogs->setHandler([&](QDialog &d) {
        auto &p = dynamic_cast<TfrmCustomerSelect &>(d);
        listed = names(p);
        // A row without a customer keeps the picker open.
        p.advgrid->setRowCount(p.advgrid->rowCount() + 1);
        p.advgrid->setCurrentCell(4, p.advgrid->lastDataRow());
        emit p.advgrid->dblClickCell(4, p.advgrid->lastDataRow());
        EXPECT_TRUE(p.isVisible());
        p.advgrid->setCurrentCell(4, 2);
        emit p.advgrid->dblClickCell(4, 2);
        EXPECT_FALSE(p.isVisible());
    });
    QTest::mouseDClick(child<QLineEdit>(*w, "edcs"), Qt::LeftButton);
    EXPECT_EQ(dialogs->count(), 1);
    EXPECT_EQ(listed, (QStringList{"甲公司", "乙公司"}));
    EXPECT_EQ(textOf(*w, "edcs"), "乙公司");

    // In view mode the field opens nothing.
    w->SetEditState(1);
    QTest::mouseDClick(child<QLineEdit>(*w, "edcs"), Qt::LeftButton);
    EXPECT_EQ(dialogs->count(), 1);
}

TEST_F(CustomerPickerTest, ExportNeedsItsRight)
{
    loginAsClerk({110210});
    TfrmCustomerSelect p;
    p.show();
    QTest::mouseClick(p.sbexcel, Qt::LeftButton);
    EXPECT_EQ(texts(), QStringList{kNoRight});
    EXPECT_TRUE(p.sbexcel->isEnabled());
}

} // namespace
