// The delivery-note window, offscreen: opening a new bill and a stored one, view and edit mode by
// status and right, previous and next, title labels, header heights, hidden layout columns, the
// column-layout save, the new-bill button, the opening entry for other windows, its place in the
// main window, and a bill typed with the keyboard alone. The window fixture is a BillDbTest:
// the program runs on both database engines.

#include "SaleBillWindowSupport.h"
#include "app/frmprogramwindows.h"

#include "app/FunctionTable.h"
#include "base/BillNo.h"
#include "base/Ini.h"
#include "bills/frmsalebill.h"
#include "db/frmgridsetting.h"
#include "db/frmtitlesetting.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vorda;
using namespace vorda::test;

namespace {

// Drives TfrmSaleBill through the SaleBillWindowTest fixture. Each case seeds the database with
// helpers such as InsertDeliveryNote, InsertBillRows or InsertProduct, sets parameters, and logs
// in as an administrator or as a clerk with a list of rights. It then opens the window and reads
// back its flags, header controls, grid cells and totals. Messages the window raises are read
// through texts() and emptied with messages->clear() when only later ones matter, and modal
// dialogs are caught by a handler or script instead of running. The login in force when a command
// is clicked decides its right check, so several cases switch users after open().
TEST_F(SaleBillWindowTest, OpensAsANewBillWithANumberTheDefaultCustomerAndItsLists)
{
    // The default customer is stored and the parameters reloaded before open(), because the window
    // reads them as it opens.
    setParameter(&TSysParas::DefaultCS, QStringLiteral("零售客户"));
    LoadSysParas(*db);
    InsertCustomer(*db, QStringLiteral("零售客户"), QStringLiteral("LS"));
    // Two of the three stocks share one type. The stock list below holds 2 entries starting with
    // 成品仓, so the stock of the other type is left out.
    db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型'),"
             "(2,'原料仓','原料类型'),(3,'退货仓','产品类型')");
    // The one stored bill supplies the salesman 张三 to the salesman list. Its empty driver adds
    // nothing, which leaves the driver list at 0 entries.
    InsertBillRows(*db, 1, 1, {{"fyewuyuan", QStringLiteral("张三")}, {"fsiji", QString()}},
                   {{{"fxinghao", QStringLiteral("螺丝")}}});
    // Drawn before the window opens and compared with what it shows. Showing the number on a new
    // bill therefore does not use it up.
    const QString expectedNo = GetNewBillNo(*db, 103, QString());

    auto w = open();
    // An id of "0" marks an unsaved bill, and a new bill starts in edit mode as a first save.
    EXPECT_EQ(w->l_InterID, "0");
    EXPECT_TRUE(w->b_IfEdit);
    EXPECT_TRUE(w->b_IfFirstSave);
    EXPECT_EQ(w->pResult->text(), " " + BillParas.BillName_ss + " - 新增");
    EXPECT_EQ(w->windowTitle(), "销售(送货)单");
    // The number is drawn before the default customer is filled in, so without its code.
    EXPECT_EQ(textOf(*w, "edBillNo"), expectedNo);
    EXPECT_EQ(textOf(*w, "edcs"), "零售客户");
    // Opening a new bill leaves the status label empty; the new-bill button fills it in (see the
    // later case).
    EXPECT_EQ(textOf(*w, "lBillStatus"), "");
    EXPECT_EQ(textOf(*w, "edzhidan"), SysParas.UserName);
    EXPECT_EQ(w->headerValues().value("fdate"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(textOf(*w, "edwei"), "0.00");
    EXPECT_TRUE(w->pkuan->isVisible());

    auto *stock = child<QComboBox>(*w, "edstock");
    ASSERT_EQ(stock->count(), 2);
    EXPECT_EQ(stock->currentText(), "成品仓");
    EXPECT_EQ(child<QComboBox>(*w, "edyewuyuan")->findText("张三"), 0);
    EXPECT_EQ(child<QComboBox>(*w, "edsiji")->count(), 0);

    // The grid is also empty of lines here; only the row count and captions are set up.
    EXPECT_EQ(w->advgrid->rowCount(), 11); // DefRowCount, caption row included
    // Column 0 holds the line numbers and is kept at width 0.
    EXPECT_EQ(w->advgrid->colWidth(0), 0);
    // cells() takes the column first, then the row. Column 0, row 10 carries the number of the
    // tenth and last line.
    EXPECT_EQ(w->advgrid->cells(0, 10), "10");
    EXPECT_TRUE(w->advgrid->isEditable());
    // Row 0 is the caption row, so column 1 of it holds a caption rather than data.
    EXPECT_EQ(w->advgrid->cells(1, 0), "产品编码");
    // With no stored header height, the header opens at its smallest height of 100.
    EXPECT_EQ(w->ptitle->height(), 100);
    EXPECT_TRUE(child<QLineEdit>(*w, "edBillNo")->isReadOnly());
    EXPECT_FALSE(child<QLineEdit>(*w, "edzhidan")->isEnabled());
    // Opening a new bill raises no message at all.
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SaleBillWindowTest, OptionalPanelsFollowTheirParameters)
{
    // Runs twice, first with all four switches off, then with all of them on.
    for (const char *on : {"0", "1"}) {
        // Pointers to TSysParas members let one loop write each switch straight into SysParas. No
        // reload is needed because the window reads these at open().
        for (auto f : {&TSysParas::IFSHOW5PRICE, &TSysParas::showdaxie, &TSysParas::SHOWWEIGHT,
                       &TSysParas::tiaomastart})
            SysParas.*f = QString::fromLatin1(on);
        auto w = open();
        const bool shown = QString::fromLatin1(on) == "1";
        EXPECT_EQ(w->pjinqijiage->isVisible(), shown) << on;
        EXPECT_EQ(w->pdaxieparent->isVisible(), shown);
        EXPECT_EQ(w->pweightparent->isVisible(), shown);
        EXPECT_EQ(w->headerControl("edtiaoma")->isVisible(), shown);
        EXPECT_EQ(child<QLabel>(*w, "ltiaoma")->isVisible(), shown);
        // Opening every band of the header leaves a switched-off barcode box hidden.
        for (int height : {kHeaderHeightBand3, kHeaderHeightBand2, kHeaderHeightBand1}) {
            w->setHeaderHeight(height);
            EXPECT_EQ(w->headerControl("edtiaoma")->isVisible(), shown) << height;
            EXPECT_EQ(child<QLabel>(*w, "ltiaoma")->isVisible(), shown) << height;
        }
    }
    // Without the receipt right there is no receipt panel.
    loginAsClerk({110210, 110211});
    auto w = open();
    EXPECT_FALSE(w->pkuan->isVisible());
}

TEST_F(SaleBillWindowTest, StoredBillOfTwentyLinesShowsEveryFieldAndLineAsStored)
{
    db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型'),"
             "(2,'二号仓','产品类型')");
    // Keys are cqsalebill column names in mixed case. headerValues() keys are lower case, so the
    // loop below lowers each key before looking it up. The trailing space in fmemo must come back
    // unchanged.
    const Values header = {
        {"fbillno", QStringLiteral("XS-2024-0042")},
        {"fzbbillno", QStringLiteral("ZB-7")},
        {"FDate", QStringLiteral("2024-02-29")},
        {"fcs", QStringLiteral("甲公司")},
        {"fcsbianma", QStringLiteral("JGS")},
        {"fcsaddress", QStringLiteral("北京路1号")},
        {"fcsphone", QStringLiteral("020-1234")},
        {"fcsfax", QStringLiteral("020-5678")},
        {"fcslinker", QStringLiteral("王经理")},
        {"faddress", QStringLiteral("工地3号门")},
        {"fzhidan", QStringLiteral("李四")},
        {"fzhidantime", QStringLiteral("2024-02-29 09:30:00")},
        {"fyewuyuan", QStringLiteral("张三")},
        {"fstock", QStringLiteral("二号仓")},
        {"forderno", QStringLiteral("DD-1")},
        {"fcontractno", QStringLiteral("HT-1")},
        {"finvoiceno", QStringLiteral("FP-1")},
        {"fpaystyle", QStringLiteral("月结")},
        {"fsiji", QStringLiteral("老赵")},
        {"fchepai", QStringLiteral("粤A12345")},
        {"fmemo", QStringLiteral("轻放 ")},
        {"FMemo2", QStringLiteral("备一")},
        {"FMemo3", QStringLiteral("备二")},
        {"FMemo4", QStringLiteral("备三")},
        {"FMemo5", QStringLiteral("备四")},
        {"FBillStatus", QStringLiteral("已打印")},
        {"fdayin", QStringLiteral("王五")},
        {"fdayintime", QStringLiteral("2024-03-01 10:00:00")},
        {"FSelfShoukuanStyle", QStringLiteral("转账")},
        {"FSelfShoukuanAmount", 88.8},
        {"FSelfShoukuanDate", QStringLiteral("2024-03-02")},
    };
    std::vector<Values> lines;
    for (int i = 1; i <= 20; ++i)
        lines.push_back({{"fbianma", QStringLiteral("C%1").arg(i)},
                         {"fxinghao", QStringLiteral("产品%1").arg(i)},
                         {"fguige", QStringLiteral("规格%1").arg(i)},
                         {"fdescription", QStringLiteral("备注 %1").arg(i)},
                         {"fqty", double(i)},
                         {"fprice", 2.5},
                         {"famount", i * 2.5},
                         {"FWeight", i == 3 ? 0.0 : 1.25}});
    // The bill is stored under FInterID 42, which open() is then given.
    InsertBillRows(*db, 42, 1, header, lines);

    // Opening with a stored id lands in view mode, not edit mode.
    auto w = open(QStringLiteral("42"));
    EXPECT_EQ(w->pResult->text(), " " + BillParas.BillName_ss + " - 查看");
    EXPECT_FALSE(w->b_IfEdit);
    EXPECT_FALSE(w->b_IfFirstSave);

    const QHash<QString, QString> shown = w->headerValues();
    for (const auto &[column, value] : header) {
        // The received amount is checked separately through the edwei box below.
        if (column == "FSelfShoukuanAmount")
            continue;
        EXPECT_EQ(shown.value(column.toLower()), value.toString()) << column.toStdString();
    }
    // The received amount is shown as stored, not reset.
    EXPECT_EQ(textOf(*w, "edwei"), "88.8");
    EXPECT_EQ(textOf(*w, "edstyle"), "转账");

    // 21 rows: the caption row plus the twenty stored lines, with no spare empty lines added in
    // view mode.
    ASSERT_EQ(w->advgrid->rowCount(), 21);
    for (int r = 1; r <= 20; ++r) {
        EXPECT_EQ(w->advgrid->cells(0, r), QString::number(r));
        EXPECT_EQ(cell(*w, "FBIANMA", r), QStringLiteral("C%1").arg(r));
        EXPECT_EQ(cell(*w, "FXINGHAO", r), QStringLiteral("产品%1").arg(r));
        EXPECT_EQ(cell(*w, "FGUIGE", r), QStringLiteral("规格%1").arg(r));
        EXPECT_EQ(cell(*w, "FDESCRIPTION", r), QStringLiteral("备注 %1").arg(r));
        // Numbers are shown with two decimals, so quantity 7 reads "7.00".
        EXPECT_EQ(cell(*w, "FQTY", r), QStringLiteral("%1.00").arg(r));
        EXPECT_EQ(cell(*w, "FPRICE", r), "2.50");
        EXPECT_EQ(cell(*w, "FAMOUNT", r), QString::number(r * 2.5, 'f', 2));
        EXPECT_EQ(cell(*w, "FWEIGHT", r), r == 3 ? "" : "1.25");
        // FENTRYID runs 1 to 20 in line order.
        EXPECT_EQ(cell(*w, "FENTRYID", r), QString::number(r));
    }
    // Quantity total is 1+2+…+20 = 210.
    EXPECT_EQ(w->pqty->text(), "210.00");
    // Amount total is 210 × 2.5 = 525.
    EXPECT_EQ(w->pamount->text(), "525.00");
    EXPECT_EQ(w->pweight->text(), "23.75");
    // The amount in Chinese capital numerals: 525 yuan exactly.
    EXPECT_EQ(w->pdaxie->text(), "伍佰贰拾伍元整");

    // View mode: nothing can be typed.
    EXPECT_FALSE(w->advgrid->isEditable());
    EXPECT_FALSE(w->headerControl("edcs")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*w, "edcsaddress")->isReadOnly());
    EXPECT_FALSE(w->headerControl("eddate")->isEnabled());
    EXPECT_FALSE(w->headerControl("edstock")->isEnabled());
    EXPECT_FALSE(w->pkuan->isEnabled());
    EXPECT_FALSE(child<QToolButton>(*w, "btnshoukuan")->isEnabled());
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SaleBillWindowTest, EditButtonFollowsStatusAndRights)
{
    // One row of the table. It gives a stored status, the clerk's rights, whether the edit button
    // must switch to edit mode, and the single message expected, or none.
    struct Case {
        const char *status;
        std::vector<int> rights; // empty: the administrator
        bool editable;
        const char *message;
    };
    // Only 已打印 and 已签回 refuse a clerk holding just 110210 and 110211. 已收款 is accepted once 110214
    // is added, and 已作废 is refused even to the administrator with its own message.
    const std::vector<Case> cases = {
        {"未打印", {110210, 110211}, true, nullptr},
        {"", {110210, 110211}, true, nullptr},
        {"已打印", {110210, 110211}, false, kNoRight},
        {"已签回", {110210, 110211}, false, kNoRight},
        {"已收款", {110210, 110211, 110214}, true, nullptr},
        {"未打印", {110210}, false, kNoRight}, // the edit button itself needs 110211
        {"已作废", {}, false, "本单在【已作废】状态，不能再次编辑！"},
    };
    // Each case stores its own bill under the next id, 1 to 7, so cases do not see each other's
    // state.
    int id = 0;
    for (const Case &c : cases) {
        InsertDeliveryNote(*db, ++id, 2, QString::fromUtf8(c.status));
        if (c.rights.empty()) {
            loginAs(QStringLiteral("系统管理员"));
        } else {
            // A clerk with no rights is logged in first. The case's rights are then written as
            // cq_UserPermission rows for that clerk's id.
            loginAsClerk({});
            for (int right : c.rights)
                db->exec("insert into cq_UserPermission(FUserID,FPermissionID) values(?,?)",
                         {SysParas.UserID.toLongLong(), right});
        }
        auto w = open(QString::number(id));
        // Messages from opening are dropped, so texts() holds only what the edit button raised.
        messages->clear();
        w->speditbillClick();
        EXPECT_EQ(w->b_IfEdit, c.editable) << c.status;
        EXPECT_EQ(w->advgrid->isEditable(), c.editable) << c.status;
        EXPECT_EQ(w->headerControl("edcs")->isEnabled(), c.editable) << c.status;
        // The title ends in 编辑 after a successful edit and keeps 查看 after a refusal.
        EXPECT_EQ(w->pResult->text().endsWith(c.editable ? "编辑" : "查看"), true) << c.status;
        if (c.message)
            EXPECT_EQ(texts(), QStringList{QString::fromUtf8(c.message)}) << c.status;
        else
            EXPECT_TRUE(texts().isEmpty()) << c.status;
        // Who made and who printed the bill never become writable.
        EXPECT_FALSE(w->headerControl("edzhidan")->isEnabled());
        EXPECT_FALSE(w->headerControl("eddayin")->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(*w, "edBillNo")->isReadOnly());
    }
}

TEST_F(SaleBillWindowTest, PreviousAndNextAcrossKindsAndAtBothEnds)
{
    // Bills 5, 9 and 12 are ordinary notes with 3, 12 and 1 lines. Bill 10 is stored as another
    // kind, which browsing must skip.
    InsertDeliveryNote(*db, 5, 3);
    InsertDeliveryNote(*db, 9, 12);
    InsertDeliveryNote(*db, 10, 1, QStringLiteral("未打印"), 2); // a sales return
    InsertDeliveryNote(*db, 12, 1);
    auto w = open();
    w->mpreviousClick(); // a new bill leads to the newest note
    EXPECT_EQ(w->l_InterID, "12");
    EXPECT_EQ(textOf(*w, "edBillNo"), "XS-12");
    // A bill reached by browsing opens in view mode.
    EXPECT_FALSE(w->b_IfEdit);

    w->mnextClick();
    // At the newest note, next stays put and says so. No message was raised by the earlier step,
    // since texts() holds only this one.
    EXPECT_EQ(texts(), QStringList{"已到最后一张单据！"});
    EXPECT_EQ(w->l_InterID, "12");

    w->mpreviousClick(); // past the return 10
    EXPECT_EQ(w->l_InterID, "9");
    // 13 rows: the caption row plus the 12 lines of bill 9.
    EXPECT_EQ(w->advgrid->rowCount(), 13);
    w->mpreviousClick();
    EXPECT_EQ(w->l_InterID, "5");
    // Fewer lines than before: nothing of the longer bill is left behind.
    EXPECT_EQ(w->advgrid->rowCount(), 4);
    // The third line of bill 5 carries its own spec, not one left from bill 9.
    EXPECT_EQ(cell(*w, "FGUIGE", 3), "M3");
    messages->clear();
    w->mpreviousClick();
    EXPECT_EQ(texts(), QStringList{"已到第一张单据！"});
    EXPECT_EQ(w->l_InterID, "5");

    // Two steps from bill 5 pass bill 9 and then skip the return 10 on the way to 12.
    w->mnextClick();
    w->mnextClick();
    EXPECT_EQ(w->l_InterID, "12");
    // Bill 12 has one line, so 2 rows remain and row 1 holds its own spec.
    EXPECT_EQ(w->advgrid->rowCount(), 2);
    EXPECT_EQ(cell(*w, "FGUIGE", 1), "M1");
}

TEST_F(SaleBillWindowTest, TitleLabelsComeFromTheTitleSettings)
{
    // Title row 2 of the header-text settings gets a new caption, the font style fsBold and the
    // colour Red. Label L2 must show all three when the window opens.
    db->exec("update picxGridsetting set fshowname=?,FFONTSTYLE=?,FFONTCOLOR=? where "
             "ftablename=? and FColID=2",
             {QStringLiteral("顾客:"), QStringLiteral("fsBold"), QStringLiteral("Red"),
              QStringLiteral("送货单表头文字")});
    auto w = open();
    auto *customer = child<QLabel>(*w, "L2");
    EXPECT_EQ(customer->text(), "顾客:");
    EXPECT_TRUE(customer->font().bold());
    EXPECT_EQ(customer->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(child<QLabel>(*w, "L3")->text(), "客户地址:");

    // After the title settings the texts are applied again; only administrators get there.
    db->exec("update picxGridsetting set fshowname=? where ftablename=? and FColID=3",
             {QStringLiteral("地址:"), QStringLiteral("送货单表头文字")});
    // A clerk holding the bill rights is still refused the title settings. The label keeps its
    // text and no dialog opens.
    loginAsClerk({110210, 110211});
    w->mnititlesettingClick();
    EXPECT_EQ(texts(), QStringList{kNoRight});
    EXPECT_EQ(child<QLabel>(*w, "L3")->text(), "客户地址:");
    EXPECT_EQ(dialogs->count(), 0);
    loginAs(QStringLiteral("系统管理员"));
    QString key;
    // The handler runs in place of the modal title-settings dialog and records which settings
    // table it was opened on.
    dialogs->setHandler([&](QDialog &d) { key = static_cast<Tfrmtitlesetting &>(d).l_tn; });
    w->mnititlesettingClick();
    EXPECT_EQ(dialogs->titles(), QStringList{"单据标题文字设置-" + BillParas.BillName_ss});
    EXPECT_EQ(key, "送货单表头文字");
    // After the dialog closes, the labels are read again, so the changed caption of row 3 now
    // shows.
    EXPECT_EQ(child<QLabel>(*w, "L3")->text(), "地址:");
}

TEST_F(SaleBillWindowTest, HeaderHeightIsRememberedAndSwitchedByTheSmallButtons)
{
    // Both header switches are stored as "2" before opening, which gives the tallest header of
    // 188.
    WriteIniString(IniKeys::FormSaleBillPanel, "2");
    WriteIniString(IniKeys::FormSaleBillPanel2, "2");
    auto w = open();
    EXPECT_EQ(w->ptitle->height(), 188);
    EXPECT_TRUE(w->headerControl("edmemo5")->isVisible());
    // sbmore folds the header to 100, hides the fax box and the second button, and writes "1" back
    // at once.
    child<QToolButton>(*w, "sbmore")->click();
    EXPECT_EQ(w->ptitle->height(), 100);
    EXPECT_FALSE(w->headerControl("edcsfax")->isVisible());
    EXPECT_FALSE(child<QToolButton>(*w, "sbmore2")->isVisible());
    EXPECT_EQ(ReadIniString(IniKeys::FormSaleBillPanel), "1");
    child<QToolButton>(*w, "sbmore")->click();
    EXPECT_EQ(w->ptitle->height(), 188);
    // With the header open again, sbmore2 picks the middle height of 156. That shows the fax box
    // but hides the extra memo boxes.
    child<QToolButton>(*w, "sbmore2")->click();
    EXPECT_EQ(w->ptitle->height(), 156);
    EXPECT_TRUE(w->headerControl("edcsfax")->isVisible());
    EXPECT_FALSE(w->headerControl("edmemo2")->isVisible());
}

TEST_F(SaleBillWindowTest, ColumnsTheLayoutHidesAreKeptAndLayoutSavesLeaveThemAlone)
{
    // The colour column is marked hidden in the stored layout of cqsalebill before the bill is
    // opened.
    db->exec("update picxGridsetting set fhide=1 where ftablename='cqsalebill' and "
             "ffieldname='FCOLOR'");
    InsertBillRows(*db, 3, 1, {{"fbillno", QStringLiteral("XS-3")}},
                   {{{"fxinghao", QStringLiteral("布")}, {"fcolor", QStringLiteral("红")}}});
    auto w = open(QStringLiteral("3"));
    const int colour = FindGridCol(*w->advgrid, QStringLiteral("fcolor"));
    ASSERT_GT(colour, 0);
    // The hidden column still exists in the grid and is filled with the stored value.
    EXPECT_TRUE(w->advgrid->isColumnHidden(colour));
    EXPECT_EQ(w->advgrid->cells(colour, 1), "红");
    // The grid's field list includes hidden columns but not FINTERID.
    EXPECT_TRUE(GetGridFieldList(*w->advgrid).contains("FCOLOR"));
    EXPECT_FALSE(GetGridFieldList(*w->advgrid).contains("FINTERID"));

    // The layout save: administrators only, and the hidden row keeps its position.
    w->advgrid->moveColumn(3, 1);
    loginAsClerk({110210, 110211});
    w->nsavegridpropertyClick();
    EXPECT_EQ(texts(), QStringList{kNoRight});
    loginAs(QStringLiteral("系统管理员"));
    messages->clear();
    w->nsavegridpropertyClick();
    EXPECT_EQ(texts(), QStringList{"表格的宽度和列顺序保存成功。"});
    // count() returns the first value of its query. Here that value is the stored position of one
    // field.
    auto position = [&](const char *field) {
        return count("select findex from picxGridsetting where ftablename='cqsalebill' and "
                     "ffieldname=?",
                     {QString::fromLatin1(field)});
    };
    EXPECT_EQ(position("FGUIGE"), 1);
    EXPECT_EQ(position("FBIANMA"), 2);
    EXPECT_EQ(position("FCOLOR"), 19);
    // A successful save writes exactly one entry in the operation log under the bill's module
    // name.
    EXPECT_EQ(count("select count(*) from piOperation where FModule=? and FFunction='其它' and "
                    "FMemo='保存表格宽度和列顺序'",
                    {BillParas.BillName_ss}),
              1);
}

TEST_F(SaleBillWindowTest, NewBillButtonStartsAFreshBillAndLeavesTheStoredOneAlone)
{
    setParameter(&TSysParas::DefaultCS, QStringLiteral("零售客户"));
    LoadSysParas(*db);
    // Bill 12 is stored with 4 lines and the status 已签回. The final count checks that the new-bill
    // button leaves it as stored.
    InsertDeliveryNote(*db, 12, 4, QStringLiteral("已签回"));
    auto w = open(QStringLiteral("12"));

    // 110210 alone is not enough for a new bill. The window keeps bill 12 in view mode and shows
    // the no-right message.
    loginAsClerk({110210});
    w->spnewbillClick();
    EXPECT_EQ(texts(), QStringList{kNoRight});
    EXPECT_EQ(w->l_InterID, "12");
    EXPECT_FALSE(w->b_IfEdit);

    loginAsClerk({110210, 110211});
    messages->clear();
    w->spnewbillClick();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(w->l_InterID, "0");
    EXPECT_TRUE(w->b_IfEdit);
    EXPECT_FALSE(w->b_IfFirstSave); // left as it was
    EXPECT_EQ(w->pResult->text(), " " + BillParas.BillName_ss + " - 新增");
    // A new bill reached through the button shows 未打印, unlike the empty status label on opening a
    // new window.
    EXPECT_EQ(textOf(*w, "lBillStatus"), "未打印");
    EXPECT_EQ(textOf(*w, "edcs"), "零售客户");
    // The made-by box shows the clerk now logged in, not the maker of bill 12.
    EXPECT_EQ(textOf(*w, "edzhidan"), "开单员");
    // The number shown equals a fresh draw, so it was not taken from bill 12 or used up.
    EXPECT_EQ(textOf(*w, "edBillNo"), GetNewBillNo(*db, 103, QString()));
    EXPECT_EQ(w->headerValues().value("fdate"), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(textOf(*w, "edwei"), "0.00");
    EXPECT_EQ(w->advgrid->rowCount(), 11);
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "");
    // Totals of an empty bill are blank rather than "0.00".
    EXPECT_EQ(w->pqty->text(), "");
    EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=12 and FBillStatus='已签回'"),
              4);
}

TEST_F(SaleBillWindowTest, OtherWindowsOpenAStoredBillThroughTheOpenRight)
{
    InsertDeliveryNote(*db, 7, 2);
    QStringList seen;
    // The script runs inside the modal window's event loop and records what the window shows at
    // that moment.
    ModalDialogs::Script dialogs([&](QDialog &d) {
        auto &bill = static_cast<TfrmSaleBill &>(d);
        seen << bill.l_InterID << textOf(bill, "edBillNo") << bill.pResult->text();
    });
    // 110211 alone does not allow opening. OpenSaleBill returns false, shows the no-right message
    // and builds no window.
    loginAsClerk({110211});
    EXPECT_FALSE(OpenSaleBill(QStringLiteral("7")));
    EXPECT_EQ(texts(), QStringList{kNoRight});
    EXPECT_TRUE(seen.isEmpty());
    loginAsClerk({110210});
    // With 110210, the bill opens modally under the object name frmSaleBill, loaded and in view
    // mode.
    EXPECT_TRUE(OpenSaleBill(QStringLiteral("7")));
    EXPECT_EQ(dialogs.names(), QStringList{"frmSaleBill"});
    EXPECT_EQ(seen, (QStringList{"7", "XS-7", " " + BillParas.BillName_ss + " - 查看"}));
}

TEST_F(SaleBillWindowTest, MainWindowOffersTheDeliveryNoteAsANewBill)
{
    // Fills the function table and window registry that the main window reads.
    RegisterProgramWindows();
    const FunctionDef *def = FindFunction(QStringLiteral("btnX2"));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->caption, "开送货单");
    EXPECT_EQ(def->permission, 110210);
    // The function's form class is the key under which the window factory is found.
    const ModalWindowFactory *factory = FindModalWindow(def->formClass);
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<QDialog> window((*factory)());
    auto *bill = qobject_cast<TfrmSaleBill *>(window.get());
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->l_InterID, "0");
    // The form class is taken out of the registry again once the check is done.
    UnregisterWindow(def->formClass);
}

TEST_F(SaleBillWindowTest, ProductCodeQuantityAndPriceTypedWithTheKeyboardGiveTheTotals)
{
    InsertProduct(*db, 1, "LS-6", "不锈钢螺丝", "M6");
    auto w = open();
    // Keys reach only an active window, so the case waits for activation before typing. Focus
    // starts on the customer box.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_EQ(QApplication::focusWidget(), w->headerControl("edcs"));

    // Tab through the header to the grid.
    for (int i = 0; i < 80 && QApplication::focusWidget() != w->advgrid; ++i)
        press(*w, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->advgrid);
    // Entering the grid lands on the first line at the product code column.
    ASSERT_EQ(w->advgrid->row(), 1);
    ASSERT_EQ(w->advgrid->col(), FindGridCol(*w->advgrid, "FBIANMA"));

    typeText(*w, "LS-6");
    // Return after a known code looks the product up, fills its name and spec, and moves on to
    // quantity.
    press(*w, Qt::Key_Return);
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "不锈钢螺丝");
    EXPECT_EQ(cell(*w, "FGUIGE", 1), "M6");
    EXPECT_EQ(w->advgrid->col(), FindGridCol(*w->advgrid, "FQTY"));

    typeText(*w, "5");
    press(*w, Qt::Key_Return);
    EXPECT_EQ(w->advgrid->col(), FindGridCol(*w->advgrid, "FPRICE"));
    typeText(*w, "12.5");
    press(*w, Qt::Key_Return);

    EXPECT_EQ(cell(*w, "FQTY", 1), "5.00");
    EXPECT_EQ(cell(*w, "FPRICE", 1), "12.50");
    // Amount is quantity × price: 5 × 12.5 = 62.50.
    EXPECT_EQ(cell(*w, "FAMOUNT", 1), "62.50");
    EXPECT_EQ(w->pqty->text(), "5.00");
    EXPECT_EQ(w->pamount->text(), "62.50");
    // 62.50 in Chinese capital numerals.
    EXPECT_EQ(w->pdaxie->text(), "陆拾贰元伍角整");
    EXPECT_TRUE(texts().isEmpty());
}

} // namespace

namespace {

TEST_F(SaleBillWindowTest, CopyCellAndRowOnlyInEditModeAndIntoARowBelow)
{
    InsertDeliveryNote(*db, 3, 2);
    auto w = open(QStringLiteral("3"));
    DataGrid &g = *w->advgrid;
    const int guige = FindGridCol(g, "FGUIGE");
    // setCurrentCell takes the column first, then the row, like cells().
    g.setCurrentCell(guige, 2);
    // In view mode the copy command is ignored without a message, and the grid keeps its 3 rows.
    w->mni1Click(); // view mode: nothing, and no message
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_TRUE(texts().isEmpty());

    w->speditbillClick();
    g.setCurrentCell(guige, 2);
    // Copying down from the last line first appends a row. Only the current cell is copied, so the
    // product name of row 3 stays empty.
    w->mniN5Click(); // the last row: a row is added to copy into
    ASSERT_EQ(g.rowCount(), 4);
    EXPECT_EQ(g.cells(guige, 3), "M2");
    EXPECT_EQ(cell(*w, "FXINGHAO", 3), "");
    g.setCurrentCell(guige, 1);
    w->mniN4Click();
    EXPECT_EQ(cell(*w, "FGUIGE", 2), "M1");
    EXPECT_EQ(cell(*w, "FXINGHAO", 2), "螺丝");
    EXPECT_EQ(g.cells(0, 2), "2");             // line numbers stay
    EXPECT_EQ(cell(*w, "FAMOUNT", 2), "3.00"); // copied as text, nothing recomputed

    loginAsClerk({110210});
    // A clerk without 110211 is refused this command with the no-right message.
    w->mni2Click();
    EXPECT_EQ(texts(), QStringList{kNoRight});
}

TEST_F(SaleBillWindowTest, GridSettingsAndTitlePictureAreForAdministrators)
{
    auto w = open();
    loginAsClerk({110210, 110211});
    w->ngripropertysetClick();
    // A double click on the caption row is the second way into the grid settings, and it is
    // checked for rights like the menu.
    w->advgridDblClickCell(2, 0);
    w->aptitleDblClick();
    EXPECT_EQ(texts(), (QStringList{kNoRight, kNoRight, kNoRight}));
    EXPECT_EQ(dialogs->count(), 0);

    // Both ways to the grid settings open them on the delivery note's grid, as a bill editor's.
    loginAs(QStringLiteral("系统管理员"));
    messages->clear();
    QStringList opened;
    // The handler records the settings dialog's table name and flag, joined by "|". An empty flag
    // after the bar is the expected one.
    dialogs->setHandler([&](QDialog &d) {
        auto &settings = static_cast<Tfrmgridsetting &>(d);
        opened << settings.l_tn + "|" + settings.l_flag;
    });
    w->ngripropertysetClick();
    w->advgridDblClickCell(2, 0);
    // A double click on a data row opens nothing, so only two entries are recorded.
    w->advgridDblClickCell(2, 1); // a line: not the settings
    EXPECT_EQ(opened, (QStringList{"cqsalebill|", "cqsalebill|"}));
    EXPECT_EQ(dialogs->titles().value(0), "表格设置-" + BillParas.BillName_ss);

    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString chosen = folder->path() + "mine.jpg";
    ASSERT_TRUE(picture.save(chosen, "JPG"));
    // The answers are taken in order: the first choice is the green picture, the second an empty
    // one, which stands for a cancelled dialog.
    FileDialogs::Script dialogs;
    dialogs.answer(chosen);
    dialogs.answer(QString()); // then a cancelled choice changes nothing
    w->aptitleDblClick();
    // The chosen picture is copied to resource/billtop.jpg under the fixture folder. The cancelled
    // second choice leaves that file in place.
    const QString target = folder->path() + "resource/billtop.jpg";
    EXPECT_TRUE(QFile::exists(target));
    w->aptitleDblClick();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(texts().isEmpty());
    // The next window opens with the picture as its title.
    auto next = open();
    // JPEG is lossy, so the corner pixel is checked only as mostly green rather than for an exact
    // colour.
    const QColor corner = next->aptitle->grab().toImage().pixelColor(2, 2);
    EXPECT_LT(corner.red(), 40);
    EXPECT_GT(corner.green(), 100);

    // An administrator who loses the right while he chooses the picture changes nothing.
    QImage red(40, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString other = folder->path() + "other.jpg";
    ASSERT_TRUE(red.save(other, "JPG"));
    // The stored picture's bytes are kept for comparison after the refused attempt.
    const QByteArray before = [&] {
        QFile f(target);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // A second administrator, so the right can be taken away from a user other than the fixture's.
    db->exec("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
             "values('经理','经理','',1,1)");
    loginAs(QStringLiteral("经理"));
    dialogs.answer(other);
    // Runs while the file dialog is open and disables the user. The right is therefore checked
    // again after the choice is made, and the copy is refused.
    dialogs.onOpened(
        [&](const QString &) { db->exec("update cq_user set FValid=0 where FUserName='经理'"); });
    next->aptitleDblClick();
    EXPECT_EQ(texts(), QStringList{kNoRight});
    QFile stored(target);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
}

TEST_F(SaleBillWindowTest, BillAskedForBeforeTheWindowIsShownAndABillWithoutRows)
{
    InsertDeliveryNote(*db, 4, 3);
    // Built directly rather than through open(), as other windows build it before showing it.
    TfrmSaleBill w;
    w.l_InterID = QStringLiteral("4");
    w.GetBillStatus(); // as a window shown without modality is prepared
    EXPECT_EQ(w.advgrid->rowCount(), 4);
    EXPECT_EQ(textOf(w, "edBillNo"), "XS-4");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Showing the window after GetBillStatus keeps the 4 rows rather than loading the lines a
    // second time.
    EXPECT_EQ(w.advgrid->rowCount(), 4);
    EXPECT_FALSE(w.b_IfEdit);

    // An id without rows shows an empty bill with one empty line.
    w.l_InterID = QStringLiteral("99");
    w.GetBillStatus();
    EXPECT_EQ(textOf(w, "edBillNo"), "");
    EXPECT_EQ(w.advgrid->rowCount(), 2);
    EXPECT_EQ(cell(w, "FXINGHAO", 1), "");
    EXPECT_EQ(w.advgrid->cells(0, 1), "1");
    EXPECT_TRUE(texts().isEmpty());
}

} // namespace

namespace {

TEST_F(SaleBillWindowTest, PinyinCodeTypedInTheLinePicksFromTheProductDropDown)
{
    InsertProduct(*db, 1, "LS-6", "不锈钢螺丝", "M6");
    InsertProduct(*db, 2, "DP-8", "垫片", "8mm");
    auto w = open();
    DataGrid &g = *w->advgrid;
    // The product drop-down of the grid holds the two stored products.
    ASSERT_EQ(g.dropDownItemCount(), 2);
    const int pinyin = FindGridCol(g, "FXINGHAOPYM");
    ASSERT_GT(pinyin, 0);
    g.setColWidth(pinyin, 60); // the shipped layout keeps it narrow
    g.setFocus();
    g.editCell(pinyin, 1);
    ASSERT_TRUE(g.isEditing());
    typeText(*w, "dp");
    EXPECT_TRUE(g.isDropDownOpen());
    // Return takes the drop-down entry matching "dp" and fills name, code and pinyin code. The
    // cursor then moves to quantity, as after typing a code.
    press(*w, Qt::Key_Return);
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "垫片");
    EXPECT_EQ(cell(*w, "FBIANMA", 1), "DP-8");
    EXPECT_EQ(cell(*w, "FXINGHAOPYM", 1), "dp-8");
    EXPECT_EQ(g.col(), FindGridCol(g, "FQTY"));
    EXPECT_TRUE(texts().isEmpty());
}

// Relative luminance of a colour, as contrast ratios are defined on it.
double Luminance(QRgb c)
{
    // Turns an 8-bit channel into linear light: a straight line below 0.03928, a power curve
    // above. For example, 255 gives 1.0 and 0 gives 0.
    auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white has luminance 1.0 and black 0.
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast of a caption with what is behind it, in a picture of the button: the background
// is the most common brightness, the caption the pixel that differs most from it.
double CaptionContrast(const QImage &button)
{
    std::vector<double> l;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            l.push_back(Luminance(button.pixel(x, y)));
    // nth_element moves the middle value of the sorted order to size/2 without sorting everything,
    // and that value is taken as the background.
    std::nth_element(l.begin(), l.begin() + l.size() / 2, l.end());
    const double background = l[l.size() / 2];
    double caption = background;
    // Keeps the luminance farthest from the background on either side, darker or lighter.
    for (double v : l)
        if (std::abs(v - background) > std::abs(caption - background))
            caption = v;
    // The ratio of lighter plus 0.05 to darker plus 0.05 runs from 1 for equal values to 21 for
    // black on white (1.05 / 0.05).
    return (std::max(background, caption) + 0.05) / (std::min(background, caption) + 0.05);
}

// Under no skin and each of the nine, every command of the bar stands out from the bar, and so
// does 保存F3 with the pointer over it. With VORDA_SCREENSHOT_DIR set, the window is written there
// as one PNG per skin.
TEST_F(SaleBillWindowTest, TheCommandBarIsReadableUnderEverySkinAndOnHover)
{
    // The destructor puts the application's previous style sheet back even when an ASSERT leaves
    // the case early.
    struct RestoreSheet {
        QString sheet = qApp->styleSheet();
        ~RestoreSheet() { qApp->setStyleSheet(sheet); }
    } restore;
    // The empty entry stands for no skin. The rest are skin01 to skin09, numbered in two digits
    // with a leading zero.
    QStringList skins{QString()};
    for (int i = 1; i <= 9; ++i)
        skins << QStringLiteral("skin%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString shots = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    for (const QString &skin : skins) {
        SCOPED_TRACE(skin.isEmpty() ? std::string("no skin") : skin.toStdString());
        QString sheet;
        if (!skin.isEmpty()) {
            // VORDA_SKIN_DIR is a compile-time path to the .qss files. A skin that cannot be read
            // stops the case.
            QFile f(QStringLiteral(VORDA_SKIN_DIR "/") + skin + QStringLiteral(".qss"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            sheet = QString::fromUtf8(f.readAll());
        }
        qApp->setStyleSheet(sheet);
        auto w = open();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Grabs the whole window and cuts out the button's rectangle, 3 pixels in on each side, so
        // the frame does not count as caption or background.
        auto area = [&](QToolButton *b) {
            // Inside the button's frame: the caption and what is behind it.
            return w->grab().toImage().copy(
                QRect(b->mapTo(w.get(), QPoint(0, 0)), b->size()).adjusted(3, 3, -3, -3));
        };
        // Every tool button on the command bar must reach a contrast of at least 3.0.
        for (QToolButton *b : w->aptitlechild->findChildren<QToolButton *>())
            EXPECT_GE(CaptionContrast(area(b)), 3.0) << b->text().toStdString();

        QToolButton *save = child<QToolButton>(*w, "spsavebill");
        QTest::mouseMove(save, save->rect().center());
        // Waits up to 5 seconds for the pointer to register over the button. The repaint makes
        // sure the hover look is drawn before the grab.
        ASSERT_TRUE(QTest::qWaitFor([&] { return save->underMouse(); }, 5000));
        save->repaint();
        EXPECT_GE(CaptionContrast(area(save)), 3.0) << "hovered";
        // Screenshots are written only when the variable names a folder, one PNG per skin.
        if (!shots.isEmpty())
            w->grab().save(shots + QStringLiteral("/billbar-") +
                           (skin.isEmpty() ? QStringLiteral("noskin") : skin) +
                           QStringLiteral(".png"));
    }
}

} // namespace
