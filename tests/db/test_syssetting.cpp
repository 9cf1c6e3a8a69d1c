// The system settings window: the checks of a save with their messages, pages and focus, what a
// save writes (one transaction, values bound, fresh values, stored values kept), the precision
// boxes and colour boxes, and the print-parameter and bill-type lists with their two editors.

#include "app/frmprogramwindows.h"
#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/MiscRoutines.h"
#include "base/SysParas.h"
#include "db/PrintParas.h"
#include "db/SysSettings.h"
#include "db/frmbillinfoedit.h"
#include "db/frmprintedit.h"
#include "db/frmsyssetting.h"
#include "ui/ColorBox.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/UpDown.h"
#include "ui/WindowRegistry.h"

#include "support/StaleListWindows.h"
#include "support/StaleRows.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vorda {
namespace {

using Page = SysSettingPage;
using test::kSince;
using test::Since;
using test::SinceCase;

// Fixture shared by every test below. SysParas is global, so it is cleared before loading and
// again after the test; otherwise values saved by one test would reach the next. Each test starts
// with the stored parameters loaded into memory and the built-in administrator logged in.
class SysSettingTest : public test::DataModuleDbTest {
protected:
    void SetUp() override
    {
        DataModuleDbTest::SetUp();
        // The structure is cleared before LoadSysParas, so loading fills a blank one rather than
        // layering over what an earlier test saved.
        SysParas = TSysParas{};
        InitProgramTexts();
        // The load reads the same database the window reads, so fieldsOf(SysParas) matches the
        // stored rows when each test starts.
        LoadSysParas(data.db());
        // The settings are an administrator's: the built-in one is logged in.
        test::SetCurrentUser(QStringLiteral("系统管理员"),
                             db->scalarText(QStringLiteral("select FUserID from cq_user where "
                                                           "FUserName='系统管理员'")),
                             QStringLiteral("1"));
    }
    void TearDown() override
    {
        // A save writes into the global SysParas, so it is reset here as well as in SetUp.
        SysParas = TSysParas{};
        DataModuleDbTest::TearDown();
    }

    // Reads one stored parameter by the same name FindSysParameter takes, so a case can compare
    // the table row with the in-memory field for that name.
    QString param(const char *fname)
    {
        return db->scalarText(QStringLiteral("select fparameter from pisysparameter where fname=?"),
                              {QString::fromUtf8(fname)});
    }
    // Writes straight to the table and leaves SysParas alone, so a window opened later loads this
    // value as the stored one.
    void setParam(const char *fname, const QString &value)
    {
        db->exec(QStringLiteral("update pisysparameter set fparameter=? where fname=?"),
                 {value, QString::fromUtf8(fname)});
    }
    // The column name is spliced into the statement, so callers pass literal column names. Only
    // the company row with FItemID 1 is read.
    QString company(const char *column)
    {
        return db->scalarText(QStringLiteral("select ") + QLatin1String(column) +
                              QStringLiteral(" from cqcompanyinfo where FItemID=1"));
    }

    // Every stored parameter and the company row, to compare before and after.
    QStringList snapshot()
    {
        QStringList out;
        Query q = db->query(
            QStringLiteral("select fname, fparameter from pisysparameter order by fitemid"));
        // Each parameter becomes "name=value", ordered by fitemid, so two snapshots compare
        // element by element.
        while (q.next())
            out << q.text(0) + QLatin1Char('=') + q.text(1);
        // When the company table has been dropped, the snapshot stops after the parameters instead
        // of querying a missing table.
        if (!db->hasTable(QStringLiteral("cqcompanyinfo")))
            return out;
        Query c = db->query(QStringLiteral("select * from cqcompanyinfo order by FItemID"));
        // Every column of every company row is appended as "column=value", so a change to any
        // company field changes the snapshot.
        while (c.next())
            for (int i = 0; i < c.fieldCount(); ++i)
                out << c.fieldName(i).toLower() + QLatin1Char('=') + c.text(i);
        return out;
    }
    static QStringList fieldsOf(const TSysParas &p)
    {
        QStringList out;
        // Walks the pointers to members that SysSettingFields gives, in their order. Comparing two
        // such lists shows whether a refused or failed save left memory untouched.
        for (QString TSysParas::*f : SysSettingFields())
            out << p.*f;
        return out;
    }

    // Finds a named descendant of the given type and throws with that name if there is none, so a
    // renamed widget fails the test by name instead of through a null pointer.
    template <class W> static W *child(QWidget &parent, const char *name)
    {
        W *w = parent.findChild<W *>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }
    static void showDialog(QDialog &d)
    {
        // Shown rather than exec'd, so the test drives the open window with clicks. Waiting for
        // exposure gives later focus and visibility checks a real window.
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    }
    static void selectText(QComboBox *box, const QString &text)
    {
        // findText matches exactly and case-sensitively by default. A missing item fails the
        // assertion before any index is set.
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text;
        box->setCurrentIndex(i);
    }

    // Its absolute path is the existing directory the backup case expects to pass; the logo test
    // also writes its picture here.
    test::TempProgramFolder folder_;
    // Records each message with its text and kind, and answers questions with whatever answer()
    // last set, so no box waits for a user.
    Msg::Script msg_;
};

// ---------------------------------------------------------------------------------------------
// The checks of a save

struct CheckCase {
    // Texts are applied in order, so a later entry for the same box wins.
    std::vector<std::pair<const char *, QString>> typed; // edit objectName, text
    std::vector<const char *> checked;                   // radio buttons to check
    const char *message;                                 // nullptr: the save goes through
    // The tab a refusal must switch to; ignored when the save goes through.
    Page page;
    // Object name of the widget that must hold focus after a refusal; unused on success.
    const char *focus;
    std::vector<std::pair<const char *, QString>> stored; // fname, value after the save
};

TEST_F(SysSettingTest, EveryCheckPassesAtItsBoundaryAndRefusesOneLessOnItsPage)
{
    // An absolute path that exists, so the backup case that uses it passes the directory check.
    const QString existing = QDir(folder_.path()).absolutePath();
    // Each count is tried at its smallest accepted value and one below: rows 3, days 2, serial
    // digits 2, barcode length 3. An empty box saves its default: 11 rows, 7 days, 3 digits, start
    // 0, barcode length 3. The start number is bounded by the serial width: with 3 digits, 999
    // passes and 1000 is refused; with 10 digits, 9999999999 passes and 10000000000 is refused.
    // Serial and start-number refusals go to BillNo, the spec-to-quantity fields to Billing, and
    // all others to Basic. With backup set to no, a missing directory is not checked and "" is
    // stored.
    const std::vector<CheckCase> cases = {
        {{{"edDefRowCount", "3"}}, {}, nullptr, Page::Basic, "", {{"默认单据行数", "3"}}},
        {{{"edDefRowCount", "2"}},
         {},
         "默认单据行数必须大于3，请更正!",
         Page::Basic,
         "edDefRowCount",
         {}},
        {{{"edDefRowCount", ""}}, {}, nullptr, Page::Basic, "", {{"默认单据行数", "11"}}},
        {{{"edAutoSearchDay", "2"}}, {}, nullptr, Page::Basic, "", {{"自动查单天数", "2"}}},
        {{{"edAutoSearchDay", "1"}},
         {},
         "自动查单天数必须大于2，请更正!",
         Page::Basic,
         "edAutoSearchDay",
         {}},
        {{{"edAutoSearchDay", ""}}, {}, nullptr, Page::Basic, "", {{"自动查单天数", "7"}}},
        {{{"edAutoSearchDay", "7天"}},
         {},
         "自动查单天数输入错误，请更正!",
         Page::Basic,
         "edAutoSearchDay",
         {}},
        // The window reads these back as whole numbers: a fraction is refused, not stored.
        {{{"edAutoSearchDay", "2.5"}},
         {},
         "自动查单天数输入错误，请更正!",
         Page::Basic,
         "edAutoSearchDay",
         {}},
        {{{"edBILLNODECIMAL", "2"}, {"edBEGINBILLNO", "0"}},
         {},
         nullptr,
         Page::Basic,
         "",
         {{"单据编号流水号位数", "2"}}},
        {{{"edBILLNODECIMAL", "1"}},
         {},
         "流水编号位数必须大于2，请更正!",
         Page::BillNo,
         "edBILLNODECIMAL",
         {}},
        {{{"edBILLNODECIMAL", ""}, {"edBEGINBILLNO", ""}},
         {},
         nullptr,
         Page::Basic,
         "",
         {{"单据编号流水号位数", "3"}, {"起始单号", "0"}}},
        {{{"edtiaomaqty", "3"}}, {}, nullptr, Page::Basic, "", {{"条形码最短长度", "3"}}},
        {{{"edtiaomaqty", "2"}},
         {},
         "条码最少位数必须大于3，请更正!",
         Page::Basic,
         "edtiaomaqty",
         {}},
        {{{"edtiaomaqty", ""}}, {}, nullptr, Page::Basic, "", {{"条形码最短长度", "3"}}},
        // The start number against as many nines as the serial has digits.
        {{{"edBILLNODECIMAL", "3"}, {"edBEGINBILLNO", "999"}},
         {},
         nullptr,
         Page::Basic,
         "",
         {{"起始单号", "999"}}},
        {{{"edBILLNODECIMAL", "3"}, {"edBEGINBILLNO", "1000"}},
         {},
         "起始单号设置过大，请重新设置!",
         Page::BillNo,
         "edBEGINBILLNO",
         {}},
        {{{"edBILLNODECIMAL", "10"}, {"edBEGINBILLNO", "9999999999"}},
         {},
         nullptr,
         Page::Basic,
         "",
         {{"起始单号", "9999999999"}}},
        {{{"edBILLNODECIMAL", "10"}, {"edBEGINBILLNO", "10000000000"}},
         {},
         "起始单号设置过大，请重新设置!",
         Page::BillNo,
         "edBEGINBILLNO",
         {}},
        {{{"edBEGINBILLNO", "A100"}},
         {},
         "起始单号设置错误，必须输入数字!",
         Page::BillNo,
         "edBEGINBILLNO",
         {}},
        // Numbering reads the digits saved: a start number that is a number but not written as
        // a whole one is refused like the other counts.
        {{{"edBEGINBILLNO", "100.0"}},
         {},
         "起始单号设置错误，必须输入数字!",
         Page::BillNo,
         "edBEGINBILLNO",
         {}},
        {{{"edBEGINBILLNO", "1e2"}},
         {},
         "起始单号设置错误，必须输入数字!",
         Page::BillNo,
         "edBEGINBILLNO",
         {}},
        {{{"edDEFAULTSHUILV", "17%"}},
         {},
         "默认税率输入错误，请更正!",
         Page::Basic,
         "edDEFAULTSHUILV",
         {}},
        {{{"edDEFAULTSHUILV", ""}, {"edTIAOMAINPUTQTY", " 2 "}},
         {},
         nullptr,
         Page::Basic,
         "",
         {{"默认税率", ""}, {"条码自动输入数量", "2"}}},
        {{{"edTIAOMAINPUTQTY", "一"}},
         {},
         "“条码开单自动输入数量”输入错误，请更正!",
         Page::Basic,
         "edTIAOMAINPUTQTY",
         {}},
        {{{"AUTOBACKUPDirectory", "/no/such/folder"}},
         {"AUTOBACKUP_yes"},
         "数据备份存放目录不正确，请选择正确的存放目录!",
         Page::Basic,
         "AUTOBACKUPDirectory",
         {}},
        {{{"AUTOBACKUPDirectory", existing}},
         {"AUTOBACKUP_yes"},
         nullptr,
         Page::Basic,
         "",
         {{"退出时自动备份数据库", existing}}},
        {{{"AUTOBACKUPDirectory", "/no/such/folder"}},
         {"AUTOBACKUP_no"},
         nullptr,
         Page::Basic,
         "",
         {{"退出时自动备份数据库", ""}}},
        {{{"edGuigeToQtyFG", ""}},
         {"GuigeToQty_yes"},
         "根据规格推导计算数量时，必须输入数字间的分隔符号!",
         Page::Billing,
         "edGuigeToQtyFG",
         {}},
        {{{"edGuigeToQtyFG", "x"}, {"edGuigeToQtyFM", "十"}},
         {"GuigeToQty_yes"},
         "分母参数设置错误，必须输入数字!",
         Page::Billing,
         "edGuigeToQtyFM",
         {}},
        {{{"edGuigeToQtyFG", "x"}, {"edGuigeToQtyFM", ""}},
         {"GuigeToQty_yes"},
         nullptr,
         Page::Basic,
         "",
         {{"根据规格推导计算数量", "1"},
          {"规格推导计算数量分隔符", "x"},
          {"规格推导计算数量后分母参数", "1"}}},
        {{{"edGuigeToQtyFG", ""}, {"edGuigeToQtyFM", ""}},
         {"GuigeToQty_no"},
         nullptr,
         Page::Basic,
         "",
         {{"根据规格推导计算数量", "0"},
          {"规格推导计算数量分隔符", "*"},
          {"规格推导计算数量后分母参数", "1"}}},
        // Checks run in their order: the row count is reported before the search days.
        {{{"edDefRowCount", "2"}, {"edAutoSearchDay", "1"}},
         {},
         "默认单据行数必须大于3，请更正!",
         Page::Basic,
         "edDefRowCount",
         {}},
    };

    for (size_t i = 0; i < cases.size(); ++i) {
        const CheckCase &c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        // Taken before the window opens, so a refused save must leave every stored value and the
        // company row exactly as they were loaded.
        const QStringList before = snapshot();
        const QStringList memoryBefore = fieldsOf(SysParas);
        msg_.clear();
        // A fresh window for each case, so text typed in one case never reaches the next.
        TFRMSYSSETTING d;
        showDialog(d);
        // Start elsewhere, so that the page a check switches to is seen.
        d.pc->setCurrentIndex(int(Page::Company));
        for (const auto &[name, text] : c.typed)
            child<QLineEdit>(d, name)->setText(text);
        for (const char *name : c.checked)
            child<QRadioButton>(d, name)->setChecked(true);
        // A real click runs the save the way a user does, which also requires the button to be
        // enabled.
        QTest::mouseClick(d.btnsave, Qt::LeftButton);

        if (c.message) {
            // Exactly one message: a second check that also reported after the first would fail
            // here.
            ASSERT_EQ(msg_.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Warning);
            EXPECT_EQ(d.pc->currentIndex(), int(c.page));
            // The refused box must own focus. child throws if c.focus names no widget.
            EXPECT_EQ(d.focusWidget(), child<QWidget>(d, c.focus));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(snapshot(), before);
            // A refused save leaves memory as it was, as well as the table.
            EXPECT_EQ(fieldsOf(SysParas), memoryBefore);
        } else {
            EXPECT_TRUE(msg_.texts().isEmpty()) << msg_.texts();
            // Success closes the window as accepted.
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(d.result(), QDialog::Accepted);
            for (const auto &[fname, value] : c.stored) {
                EXPECT_EQ(param(fname), value) << fname;
                // FindSysParameter maps the stored name to its TSysParas field, so the same value
                // must appear both in the table and in memory.
                EXPECT_EQ(SysParas.*(FindSysParameter(QString::fromUtf8(fname))->field), value)
                    << fname;
            }
        }
    }
}

TEST_F(SysSettingTest, AnEmptyWindowSavesEveryDefaultAndTheCompanyRecord)
{
    TFRMSYSSETTING d;
    showDialog(d);
    // Every count box is emptied, so each one falls back to its default.
    for (const char *name : {"edDefRowCount", "edAutoSearchDay", "edBILLNODECIMAL", "edBEGINBILLNO",
                             "edtiaomaqty", "edGuigeToQtyFG", "edGuigeToQtyFM"})
        child<QLineEdit>(d, name)->clear();
    // The precision boxes are editable combo boxes; emptying their edit text makes each save the
    // "#0.00" mask.
    for (QComboBox *box : {d.edqtyround, d.edpriceround, d.edjineround, d.edweightround})
        box->setEditText(QString());
    // With "yes", an empty separator is refused, as one of the check cases shows; "no" lets the
    // save go through.
    child<QRadioButton>(d, "GuigeToQty_no")->setChecked(true);
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    ASSERT_TRUE(msg_.texts().isEmpty()) << msg_.texts();

    const std::vector<std::pair<const char *, const char *>> expected = {
        {"默认单据行数", "11"},
        {"自动查单天数", "7"},
        {"单据编号流水号位数", "3"},
        {"起始单号", "0"},
        {"条形码最短长度", "3"},
        {"规格推导计算数量分隔符", "*"},
        {"规格推导计算数量后分母参数", "1"},
        {"数量精度", "#0.00"},
        {"单价精度", "#0.00"},
        {"金额精度", "#0.00"},
        {"重量精度", "#0.00"},
    };
    for (const auto &[fname, value] : expected)
        EXPECT_EQ(param(fname), QString::fromUtf8(value)) << fname;
}

TEST_F(SysSettingTest, NumberingStyleIsTheItemPositionAndAStyleOutsideTheListBecomesTheFirst)
{
    // A stored style n in 1..10 selects item n-1 and saves back as n. "0", "11" and "" select
    // nothing and save "1"; for example, "11" gives index -1 and then "1".
    const std::vector<std::pair<QString, QString>> cases = {
        {"10", "10"}, {"4", "4"}, {"0", "1"}, {"11", "1"}, {"", "1"}};
    for (const auto &[stored, saved] : cases) {
        SCOPED_TRACE(stored.toStdString());
        setParam("单据编号方式", stored);
        TFRMSYSSETTING d;
        showDialog(d);
        // toInt gives 0 for "", which lies outside 1..10, so its expected index is -1 like "0".
        const int n = stored.toInt();
        EXPECT_EQ(d.cbBILLNOSTYLE->currentIndex(), n >= 1 && n <= 10 ? n - 1 : -1);
        QTest::mouseClick(d.btnsave, Qt::LeftButton);
        EXPECT_EQ(param("单据编号方式"), saved);
    }
    TFRMSYSSETTING d;
    showDialog(d);
    // Selecting the tenth item by its text must store "10" both in the table and in SysParas.
    selectText(d.cbBILLNOSTYLE,
               QStringLiteral("10、客户编码+“-”+按年月+流水编号(如:JS-201304001)"));
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    EXPECT_EQ(param("单据编号方式"), "10");
    EXPECT_EQ(SysParas.BILLNOSTYLE, "10");
}

TEST_F(SysSettingTest, RadioGroupsShowTheStoredChoiceAndAGroupWithoutDefaultKeepsAnUnknownValue)
{
    // "9" matches none of the six TUIDAOSUANFA buttons, so none is checked, and because that group
    // has no default the save keeps "9".
    setParam("推导性数量的算法", "9");
    setParam("销售送货单价使用客户折扣率", "1");
    setParam("销售单列取数来自", "3");
    setParam("送货单保存成功后自动提示收款", "1");
    setParam("显示大写", "0");
    setParam("单据上双击某个产品是否弹出存货信息", "1");
    setParam("启用条码功能", "1");
    TFRMSYSSETTING d;
    showDialog(d);
    // The group's buttons are numbered 0 to 5.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(
            child<QRadioButton>(d, QStringLiteral("TUIDAOSUANFA_%1").arg(i).toLatin1().constData())
                ->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "PRICEZHEKOU_yes")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "rbkhcp")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "AUTOHINTSKOUKUAN_1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "showdaxie_no")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(d, "EJECTSTOCKINFO_YES")->isChecked());
    EXPECT_TRUE(d.cbtiaomastart->isChecked());

    // Three groups are changed and the rest are left alone. Changed groups write their new value,
    // and untouched ones keep theirs, the unknown "9" included.
    child<QRadioButton>(d, "rbzeroprice_no")->setChecked(true);
    child<QRadioButton>(d, "GGAUTOUNITCALC_0")->setChecked(true);
    d.cbtiaomastart->setChecked(false);
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    EXPECT_EQ(param("推导性数量的算法"), "9");
    EXPECT_EQ(param("销售送货单价使用客户折扣率"), "1");
    EXPECT_EQ(param("销售单列取数来自"), "3");
    EXPECT_EQ(param("送货单保存成功后自动提示收款"), "1");
    // rbzeroprice saves under this name and GGAUTOUNITCALC under the next; both chosen buttons
    // store "0".
    EXPECT_EQ(param("送货单自动填写个人成本"), "0");
    EXPECT_EQ(param("按单位不同计算金额"), "0");
    EXPECT_EQ(param("启用条码功能"), "0");
}

TEST_F(SysSettingTest, UpDownsStepWithinTheirRangeFromTheTypedNumber)
{
    TFRMSYSSETTING d;
    showDialog(d);
    auto *edit = child<QLineEdit>(d, "edDefRowCount");
    auto *ud = child<UpDown>(d, "uddefrowcount");
    edit->setText(QStringLiteral("98"));
    // From the typed 98, two steps up stop at 99, the top of the range.
    ud->step(1);
    ud->step(1);
    EXPECT_EQ(edit->text(), "99");
    edit->setText(QStringLiteral("4"));
    // From 4, two clicks down stop at 3, the same minimum row count the save enforces, and the
    // position follows the text.
    QTest::mouseClick(ud->downButton(), Qt::LeftButton);
    QTest::mouseClick(ud->downButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "3");
    EXPECT_EQ(ud->position(), 3);
    auto *days = child<QLineEdit>(d, "edAutoSearchDay");
    days->setText(QStringLiteral("30"));
    // The Up key in the edit steps from the typed 30 to 31, so stepping starts from the edit's
    // text rather than the up-down's last position.
    QTest::keyClick(days, Qt::Key_Up);
    EXPECT_EQ(days->text(), "31");
}

// ---------------------------------------------------------------------------------------------
// Precision masks and colours

TEST_F(SysSettingTest, APrecisionMaskShowsItsExampleAndAMaskWithoutDigitsWarnsWhenLeft)
{
    // A mask with a thousands separator and three decimals. The example label formats 1234.56 with
    // it, which gives "1,234.560".
    setParam("金额精度", "#,##0.000");
    TFRMSYSSETTING d;
    showDialog(d);
    EXPECT_EQ(d.edjineround->currentText(), "#,##0.000");
    EXPECT_EQ(d.ljineround->text(), "1,234.560");
    // The quantity box keeps its stored mask, so its example has no separator.
    EXPECT_EQ(d.lqtyround->text(), "1234.56");

    // The example is redone as the mask is typed, before the box is left.
    d.edqtyround->setEditText(QStringLiteral("#,##0.00"));
    EXPECT_EQ(d.lqtyround->text(), "1,234.56");
    // Called directly with a mask that has digits, the exit check shows nothing.
    d.precisionExit(d.edqtyround);
    EXPECT_TRUE(msg_.texts().isEmpty());

    // Leaving the box for real: the warning comes and the focus goes back.
    d.activateWindow();
    // Focus-out events only come while the window is active, so the setFocus calls below must run
    // in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.pc->setCurrentIndex(int(Page::Other));
    d.edpriceround->setFocus();
    // "abc" has no digit. Moving focus to the weight box runs the exit check: one warning, and
    // focus goes back to the price box.
    d.edpriceround->setEditText(QStringLiteral("abc"));
    d.edweightround->setFocus();
    EXPECT_EQ(msg_.texts(), QStringList{QStringLiteral("数据精度格式设置错误！")});
    EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Warning);
    EXPECT_EQ(d.focusWidget(), d.edpriceround);
}

TEST_F(SysSettingTest, ColourBoxesReadBothColourTextsAndWriteNamesWhereTheColourHasOne)
{
    setParam("未打印的颜色", "clWhite");
    // Hex colour texts are read as $00BBGGRR: $00FF8000 gives blue FF, green 80 and red 00, which
    // is the QColor below.
    setParam("已打印的颜色", "$00FF8000");
    // $000000FF is pure red, which has a name, so it is listed as 红色 and written back as "clRed".
    setParam("已签回的颜色", "$000000FF");
    // An empty colour text is saved as "clWhite".
    setParam("已收款的颜色", "");
    setParam("已作废的颜色", "clRed");
    TFRMSYSSETTING d;
    showDialog(d);
    EXPECT_EQ(child<ColorBox>(d, "C_YDY")->selectedColor(), QColor(0, 0x80, 0xFF));
    // Listed under its Chinese name; stored under its colour text.
    EXPECT_EQ(child<ColorBox>(d, "C_YQH")->currentText(), "红色");
    EXPECT_EQ(child<ColorBox>(d, "C_YQH")->colorText(), "clRed");
    auto *yzf = child<ColorBox>(d, "C_YZF");
    // Items carry their colour text as data, so findData selects navy by "clNavy".
    yzf->setCurrentIndex(yzf->findData(QStringLiteral("clNavy")));
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    EXPECT_EQ(param("未打印的颜色"), "clWhite");
    EXPECT_EQ(param("已打印的颜色"), "$00FF8000");
    EXPECT_EQ(param("已签回的颜色"), "clRed");
    EXPECT_EQ(param("已收款的颜色"), "clWhite");
    EXPECT_EQ(param("已作废的颜色"), "clNavy");
    // A colour without a name keeps its hex text in memory as well as in the table.
    EXPECT_EQ(SysParas.COLOR_YDY, "$00FF8000");
}

// ---------------------------------------------------------------------------------------------
// What a save writes

TEST_F(SysSettingTest, TheSaveIsOneTransactionAFailureAtTheFortiethValueChangesNothing)
{
    TFRMSYSSETTING d;
    showDialog(d);
    // The typed values hold quotes and SQL text, and the tax number has surrounding spaces.
    child<QLineEdit>(d, "eddefaultcs")->setText(QStringLiteral("新客户"));
    child<QLineEdit>(d, "edDefRowCount")->setText(QStringLiteral("20"));
    child<QLineEdit>(d, "edCName")->setText(QStringLiteral("O'Neil \"衡舟\" 贸易公司"));
    child<QLineEdit>(d, "edShuihao")->setText(QStringLiteral("  91-'; drop table x;--  "));
    child<QRadioButton>(d, "USESKIN_no")->setChecked(true);
    const QStringList before = snapshot();
    const QStringList memoryBefore = fieldsOf(SysParas);

    int parameterWrites = 0;
    // Counts the parameter updates and throws DbError at the 40th, partway through the save.
    data.db().setStatementObserver([&](const QString &sql) {
        if (sql.trimmed().startsWith(QLatin1String("update pisysparameter"), Qt::CaseInsensitive) &&
            ++parameterWrites == 40)
            throw DbError(sql, QStringLiteral("injected failure"));
    });
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    // Cleared before the checks, so the second save below is neither counted nor failed.
    data.db().setStatementObserver({});
    // Exactly 40: the failure stopped the save, and no further update was issued.
    EXPECT_EQ(parameterWrites, 40);
    // The one message is the error reported for the failed save.
    ASSERT_EQ(msg_.records().size(), 1u);
    EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Error);
    EXPECT_TRUE(d.isVisible());
    // Every write before the failure was undone, the company row included.
    EXPECT_EQ(snapshot(), before);
    // Memory keeps its old values, so after the failure memory and table still match.
    EXPECT_EQ(fieldsOf(SysParas), memoryBefore);

    // The same save again goes through, every value intact.
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    // Still one record: the successful save adds no message.
    EXPECT_EQ(msg_.records().size(), 1u);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(param("默认客户"), "新客户");
    EXPECT_EQ(param("默认单据行数"), "20");
    // Quotes and SQL text are stored as typed.
    EXPECT_EQ(company("FCName"), "O'Neil \"衡舟\" 贸易公司");
    // The tax number is stored with its surrounding spaces trimmed.
    EXPECT_EQ(company("FShuihao"), "91-'; drop table x;--");
    EXPECT_EQ(SysParas.DefaultCS, "新客户");
    EXPECT_EQ(SysParas.DefRowCount, "20");
    // The skin choice is written both to the table and to the ini file.
    EXPECT_EQ(param("是否使用皮肤功能"), "0");
    EXPECT_EQ(ReadIniString(IniKeys::DataUseSkin), "0");
}

TEST_F(SysSettingTest, AValueChangedOnAnotherWorkstationIsShownAndNotOverwritten)
{
    {
        TFRMSYSSETTING d;
        showDialog(d);
        child<QLineEdit>(d, "eddefaultcs")->setText(QStringLiteral("本机客户"));
        QTest::mouseClick(d.btnsave, Qt::LeftButton);
        // After this save, memory holds 本机客户.
        ASSERT_EQ(SysParas.DefaultCS, "本机客户");
    }
    // Another workstation changes two values this one still holds in memory.
    setParam("默认客户", QStringLiteral("别处客户"));
    setParam("自动查单天数", QStringLiteral("30"));

    TFRMSYSSETTING d;
    showDialog(d);
    // The window shows the stored values, not the ones in memory.
    EXPECT_EQ(child<QLineEdit>(d, "eddefaultcs")->text(), "别处客户");
    EXPECT_EQ(child<QLineEdit>(d, "edAutoSearchDay")->text(), "30");
    child<QLineEdit>(d, "edDefRowCount")->setText(QStringLiteral("15"));
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    // Saving a change to the row count alone keeps the values changed elsewhere, and memory is
    // refreshed to match the table.
    EXPECT_EQ(param("默认客户"), "别处客户");
    EXPECT_EQ(param("自动查单天数"), "30");
    EXPECT_EQ(param("默认单据行数"), "15");
    EXPECT_EQ(SysParas.DefaultCS, "别处客户");
    EXPECT_EQ(SysParas.AutoSearchDay, "30");
}

TEST_F(SysSettingTest, AStoredValueNoListOffersIsShownAndKept)
{
    // Only these templates: the ones a new database brings would lengthen the list.
    db->exec(QStringLiteral("delete from cq_doc_template"));
    // Two templates of kind 103 and one of kind 102. Only kind 103 is listed, in the order the
    // rows were inserted (B before A).
    db->exec(
        QStringLiteral("insert into cq_doc_template(FName,FGongneng,FDescription) values "
                       "('送货单B.json',103,''),('订单.json',102,''),('送货单A.json',103,'')"));
    // None of the lists offers these values.
    setParam("默认打印机", QStringLiteral("远程仓库打印机"));
    setParam("使用指定打印模板打印送货单", QStringLiteral("旧送货单.json"));
    setParam("填充单据单价来源于", QStringLiteral("会员价"));
    setParam("自动填充的客户资料来源", QStringLiteral("客户资料"));
    {
        TFRMSYSSETTING d;
        showDialog(d);
        // The printer list starts with an empty item.
        EXPECT_EQ(d.edPRINTERNAME->itemText(0), "");
        EXPECT_EQ(d.edPRINTERNAME->currentText(), "远程仓库打印机");
        QStringList templates;
        for (int i = 0; i < d.cbONLYMODULE->count(); ++i)
            templates << d.cbONLYMODULE->itemText(i);
        // After the leading empty item come the two listed templates, then the stored name the
        // list lacked, appended last and selected.
        EXPECT_EQ(templates, (QStringList{"", "送货单B.json", "送货单A.json", "旧送货单.json"}));
        EXPECT_EQ(d.cbONLYMODULE->currentText(), "旧送货单.json");
        EXPECT_EQ(d.edPriceSource->currentText(), "会员价");
        EXPECT_EQ(d.edCSINFOSOURCE->currentText(), "客户资料");
        // Saving without changes writes each value back unchanged.
        QTest::mouseClick(d.btnsave, Qt::LeftButton);
    }
    EXPECT_EQ(param("默认打印机"), "远程仓库打印机");
    EXPECT_EQ(param("使用指定打印模板打印送货单"), "旧送货单.json");
    EXPECT_EQ(param("填充单据单价来源于"), "会员价");
    EXPECT_EQ(param("自动填充的客户资料来源"), "客户资料");

    TFRMSYSSETTING d;
    showDialog(d);
    // Index 0 is the empty item, so choosing it stores an empty template name.
    d.cbONLYMODULE->setCurrentIndex(0);
    selectText(d.edPriceSource, QStringLiteral("销售价3"));
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    EXPECT_EQ(param("使用指定打印模板打印送货单"), "");
    EXPECT_EQ(param("填充单据单价来源于"), "销售价3");
}

TEST_F(SysSettingTest, AMissingCompanyRowIsCreatedBySaving)
{
    // With no company row, the window shows empty company fields.
    db->exec(QStringLiteral("delete from cqcompanyinfo"));
    TFRMSYSSETTING d;
    showDialog(d);
    EXPECT_EQ(child<QLineEdit>(d, "edCName")->text(), "");
    child<QLineEdit>(d, "edCName")->setText(QStringLiteral("衡舟贸易"));
    child<QLineEdit>(d, "edCPhone")->setText(QStringLiteral(" 0571-1234 "));
    // The save inserts the row, with the phone trimmed.
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    EXPECT_EQ(company("FCName"), "衡舟贸易");
    EXPECT_EQ(company("FCPhone"), "0571-1234");
    // A single row: the save did not insert it twice.
    EXPECT_EQ(db->scalarText(QStringLiteral("select count(*) from cqcompanyinfo")), "1");
}

TEST_F(SysSettingTest, TheLogoIsStoredAtOnceAndTheUpgradeButtonReports)
{
    // A PNG picture written under this name.
    const QString path = folder_.path() + QStringLiteral("logo.GIF");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path, "PNG"));
    TFRMSYSSETTING d;
    showDialog(d);
    {
        FileDialogs::Script files;
        // The scripted file dialog answers the double-click on the logo with this path.
        files.answer(path);
        QTest::mouseDClick(d.APLOGO, Qt::LeftButton);
    }
    // The logo is shown and stored under COMLOGO.gif straight away, without pressing save.
    EXPECT_FALSE(d.APLOGO->pixmap().isNull());
    EXPECT_EQ(db->scalarText(QStringLiteral("select count(*) from cq_doc_photo where FName=?"),
                             {QStringLiteral("COMLOGO.gif")}),
              "1");

    // The upgrade reports success and leaves the window open.
    QTest::mouseClick(d.btnUpdateDatabase, Qt::LeftButton);
    EXPECT_EQ(msg_.lastText(), "数据库升级成功！");
    EXPECT_TRUE(d.isVisible());
}

TEST_F(SysSettingTest, AWindowThatCouldNotReadItsValuesCannotSaveThem)
{
    // Without the company table, loading the window fails.
    db->exec(QStringLiteral("drop table cqcompanyinfo"));
    const QStringList before = snapshot();
    TFRMSYSSETTING d;
    showDialog(d);
    // Opening reports one error, and the save button is disabled.
    ASSERT_EQ(msg_.records().size(), 1u);
    EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Error);
    EXPECT_FALSE(d.btnsave->isEnabled());
    // Calling the save slot directly, bypassing the disabled button, still writes nothing and
    // leaves the window open.
    d.btnsaveClick();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SysSettingTest, TheMainWindowOffersTheWindow)
{
    // The window is only found by name after registration.
    RegisterProgramWindows();
    const ModalWindowFactory *factory = FindModalWindow(QStringLiteral("TFRMSYSSETTING"));
    ASSERT_NE(factory, nullptr);
    // The test owns the dialog the factory builds.
    std::unique_ptr<QDialog> w((*factory)());
    EXPECT_EQ(w->windowTitle(), "系统设置");
    EXPECT_EQ(w->property(kHelpKeywordProperty).toString(), "VORDA");
}

// ---------------------------------------------------------------------------------------------
// Print parameters

class PrintParaTest : public SysSettingTest {
protected:
    // Explicit ids and flags let a test choose keys, hidden rows and order.
    void addPara(int id, const char *name, const char *value, int hide, int index)
    {
        db->exec(QStringLiteral("insert into cqprintpara(FItemID,FName,FValue,FHide,FIndex) "
                                "values (?,?,?,?,?)"),
                 {id, QString::fromUtf8(name), QString::fromUtf8(value), hide, index});
    }
    QStringList rows()
    {
        // Rows ordered by id, each written as "id|name|value|hide|index".
        QStringList out;
        Query q = db->query(QStringLiteral(
            "select FItemID, FName, FValue, FHide, FIndex from cqprintpara order by FItemID"));
        while (q.next())
            out << QStringList{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)}.join('|');
        return out;
    }
};

TEST_F(PrintParaTest, TheEditorChecksInOrderAndComparesNamesExactly)
{
    addPara(1, "公司电话", "0571", 0, 1);
    addPara(2, "ABC", "x", 0, 2);
    // A hidden parameter, whose name must still count as used.
    addPara(3, "隐藏参数", "h", 1, 3);
    struct Case {
        bool isNew;
        const char *id;
        QString name;
        QString value;
        const char *message; // nullptr: saved
        const char *focus;
    };
    // Blank names are refused first, then values that are only whitespace and newlines. " 空白内容 "
    // is trimmed and then matches a reserved name. A name used by a visible or hidden row is
    // refused, and so is editing row 1 to row 2's "ABC". Row 1 keeping its own name is accepted,
    // and "abc" is accepted beside "ABC" because names compare case-sensitively.
    const std::vector<Case> cases = {
        {true, "", "  ", "文本", "必须输入参数名称！", "edname"},
        {true, "", "名称", " \n ", "必须输入打印文本！", "edvalue"},
        {true, "", " 空白内容 ", "文本", "参数名称【空白内容】为系统内置参数，不能使用，请更改！",
         "edname"},
        {true, "", "公司电话", "文本", "【参数名称】已经使用，请重新输入！", "edname"},
        {true, "", "隐藏参数", "文本", "【参数名称】已经使用，请重新输入！", "edname"},
        {false, "1", "ABC", "文本", "【参数名称】已经使用，请重新输入！", "edname"},
        {false, "1", "公司电话", "0571-88", nullptr, ""},
        {true, "", "abc", "小写", nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        msg_.clear();
        const QStringList before = rows();
        TfrmPrintEdit e;
        // Set before showing, so the editor loads row 1 when it opens.
        e.l_IFNEW = c.isNew;
        e.ITEMID = QString::fromLatin1(c.id);
        showDialog(e);
        e.edname->setText(c.name);
        e.edvalue->setPlainText(c.value);
        QTest::mouseClick(e.btnYES, Qt::LeftButton);
        if (c.message) {
            ASSERT_EQ(msg_.texts(), QStringList{QString::fromUtf8(c.message)});
            // The editor reports with Info, where the settings checks use Warning.
            EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Info);
            EXPECT_EQ(e.focusWidget(), child<QWidget>(e, c.focus));
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(rows(), before);
        } else {
            EXPECT_TRUE(msg_.texts().isEmpty()) << msg_.texts();
            EXPECT_FALSE(e.isVisible());
        }
    }
    // Only the two accepted saves changed anything: row 1's value, and "abc" added with the next
    // id and index, 4.
    EXPECT_EQ(rows(), (QStringList{"1|公司电话|0571-88|0|1", "2|ABC|x|0|2", "3|隐藏参数|h|1|3",
                                   "4|abc|小写|0|4"}));
}

TEST_F(PrintParaTest, TheListAddsEditsAndDeletesAndEveryNameAndTextReachesThePrint)
{
    TFRMSYSSETTING d;
    showDialog(d);
    DataGrid &g = *d.pntgrid;
    // No parameters: one empty row numbered 1, nothing to edit or delete.
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cells(0, 1), "1");
    EXPECT_EQ(g.cells(TFRMSYSSETTING::pntName, 1), "");
    // The item id column is kept but has zero width.
    EXPECT_EQ(g.colWidth(TFRMSYSSETTING::pntItemId), 0);
    QTest::mouseClick(d.sbpntedit, Qt::LeftButton);
    QTest::mouseClick(d.sbpntdelete, Qt::LeftButton);
    // With only the empty row, both edit and delete give the same prompt, once each.
    EXPECT_EQ(msg_.texts(), QStringList(2, QStringLiteral("请首先选择一个打印参数！")));
    EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Info);

    const QString name = QStringLiteral("客户'签 字");
    const QString value = QStringLiteral("  It's \"ok\"\n第二行  \n");
    {
        // The script runs on the editor when it opens modally, in place of a user.
        ModalDialogs::Script script([&](QDialog &dlg) {
            auto &e = static_cast<TfrmPrintEdit &>(dlg);
            EXPECT_EQ(e.windowTitle(), "打印参数");
            e.edname->setText(name);
            e.edvalue->setPlainText(value);
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
        });
        QTest::mouseClick(d.sbpntnew, Qt::LeftButton);
        ASSERT_EQ(script.count(), 1);
    }
    // Added directly, not through the window.
    addPara(7, "隐藏", "h", 1, 9);
    // The value is trimmed at both ends with its inner newline kept, and the first parameter gets
    // id 1 and index 1.
    EXPECT_EQ(rows(), (QStringList{"1|客户'签 字|It's \"ok\"\n第二行|0|1", "7|隐藏|h|1|9"}));
    // The grid lists only the parameter saved through the editor.
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.cells(TFRMSYSSETTING::pntName, 1), name);
    EXPECT_EQ(g.cells(TFRMSYSSETTING::pntItemId, 1), "1");

    // Every parameter, hidden ones too, is one column of the print data, as typed.
    {
        // GetPrintParaSQL gives a select-list fragment and its bound values. Put in front of "*
        // from cqcompanyinfo", it yields one column per parameter, named as the parameter.
        const PrintParaSql p = GetPrintParaSQL(*db);
        Query q = db->query(
            QStringLiteral("select ") + p.sql + QStringLiteral(" * from cqcompanyinfo"), p.params);
        // One row comes back only while a company row exists.
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(name), "It's \"ok\"\n第二行");
        EXPECT_EQ(q.text(QStringLiteral("隐藏")), "h");
    }

    // Editing shows the row and writes it back; cancelling changes nothing.
    g.setCurrentCell(TFRMSYSSETTING::pntName, 1);
    {
        ModalDialogs::Script script([&](QDialog &dlg) {
            auto &e = static_cast<TfrmPrintEdit &>(dlg);
            EXPECT_EQ(e.edname->text(), name);
            EXPECT_EQ(e.edvalue->toPlainText(), "It's \"ok\"\n第二行");
            e.edvalue->setPlainText(QStringLiteral("新文本"));
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
        });
        QTest::mouseClick(d.sbpntedit, Qt::LeftButton);
    }
    // The grid shows the saved value without reopening the window.
    EXPECT_EQ(g.cells(TFRMSYSSETTING::pntValue, 1), "新文本");
    {
        ModalDialogs::Script script([&](QDialog &dlg) {
            auto &e = static_cast<TfrmPrintEdit &>(dlg);
            e.edvalue->setPlainText(QStringLiteral("不要"));
            // No discards the typed text.
            QTest::mouseClick(e.btnNO, Qt::LeftButton);
        });
        QTest::mouseClick(d.sbpntedit, Qt::LeftButton);
    }
    EXPECT_EQ(g.cells(TFRMSYSSETTING::pntValue, 1), "新文本");

    // Deleting asks first; No keeps the row.
    msg_.clear();
    // The delete question will be answered No.
    msg_.answer(false);
    QTest::mouseClick(d.sbpntdelete, Qt::LeftButton);
    // The question names the parameter, quote included.
    EXPECT_EQ(msg_.texts(), QStringList{QStringLiteral("确实要删除打印参数【客户'签 字】吗？")});
    EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Question);
    EXPECT_EQ(rows().size(), 2);
    msg_.answer(true);
    QTest::mouseClick(d.sbpntdelete, Qt::LeftButton);
    // Yes deletes only the listed row; the hidden one remains.
    EXPECT_EQ(rows(), QStringList{"7|隐藏|h|1|9"});
    EXPECT_EQ(g.cells(TFRMSYSSETTING::pntName, 1), "");
}

// The list still showing a parameter that was deleted, replaced by another under its key or
// renamed elsewhere: the delete asks nothing, names what happened and deletes nothing, and the
// list shows what is stored; the editor opened on the parameter before keeps what was typed and
// saves nothing.
TEST_F(PrintParaTest, TheListAndTheEditorActOnlyOnTheParameterTheyRead)
{
    // One pass each for a parameter that is deleted, replaced under the same key, or renamed.
    for (const SinceCase &c : kSince) {
        SCOPED_TRACE(c.deleteSaid);
        db->exec(QStringLiteral("delete from cqprintpara"));
        addPara(1, "公司电话", "0571", 0, 1);
        TFRMSYSSETTING d;
        showDialog(d);
        // The grid row and the editor both read id 1 before the change below.
        d.pntgrid->setCurrentCell(TFRMSYSSETTING::pntName, 1);
        TfrmPrintEdit e;
        e.l_IFNEW = false;
        e.ITEMID = QStringLiteral("1");
        showDialog(e);
        ASSERT_EQ(e.edname->text(), "公司电话");

        // Meanwhile, elsewhere.
        if (c.since == Since::Renamed) {
            db->exec(QStringLiteral("update cqprintpara set FName='公司传真' where FItemID=1"));
        } else {
            db->exec(QStringLiteral("delete from cqprintpara"));
            // Replaced reuses id 1 under another name; otherwise the new row takes id 2 and id 1
            // is gone.
            addPara(c.since == Since::Replaced ? 1 : 2, "开户行", "工行", 0, 2);
        }
        const QStringList stored = rows();

        msg_.clear();
        // Yes is queued, so if a question were asked the delete would go ahead.
        msg_.answer(true);
        QTest::mouseClick(d.sbpntdelete, Qt::LeftButton);
        EXPECT_EQ(msg_.texts(), QStringList{test::RelistedSaid(c.deleteSaid)})
            << "nothing is asked about a parameter that is no longer the one listed";
        EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Info);
        // The refusal reloads the grid with what is stored.
        EXPECT_EQ(d.pntgrid->cells(TFRMSYSSETTING::pntName, 1),
                  c.since == Since::Renamed ? "公司传真" : "开户行");

        e.edvalue->setPlainText(QStringLiteral("0571-88"));
        // The editor's save is refused with c.saveSaid, keeps the typed text and changes no row.
        QTest::mouseClick(e.btnYES, Qt::LeftButton);
        EXPECT_EQ(msg_.texts().last(), QString::fromUtf8(c.saveSaid));
        EXPECT_TRUE(e.isVisible()) << "the typed input stays in the editor";
        EXPECT_EQ(e.edvalue->toPlainText(), "0571-88");
        EXPECT_EQ(rows(), stored);
    }
}

// The list after a refusal, as its user meets it: the delete or the editor of a parameter changed
// elsewhere, or the editor of one deleted elsewhere, leaves the list showing what is stored with
// no row current.
TEST_F(PrintParaTest, AfterARefusalTheListShowsWhatIsStoredWithNoRowCurrent)
{
    // Set by the runner for each case; while it is empty, an opened editor is left alone.
    std::function<void(QDialog &)> onEditor;
    // One script for the whole test, routing each modal editor to the current case's action.
    ModalDialogs::Script script([&](QDialog &d) {
        if (onEditor)
            onEditor(d);
    });
    // Bundles everything the shared runner needs: a label, the naming, a way to add a parameter
    // and return its id, a factory for the list window, the prompt for no selection, and the
    // editor action.
    const test::ListWindowKind kind{
        "print parameters",
        kPrintParaNaming,
        [](Db &db, const QString &name) {
            // A refusal from SavePrintPara would fail here; the new row's id is then read back by
            // its name.
            EXPECT_FALSE(
                SavePrintPara(db, true, QString(), name, QStringLiteral("打印的文字")).has_value());
            return db
                .scalar(QStringLiteral("select FItemID from cqprintpara where FName=?"), {name})
                .toLongLong();
        },
        [] {
            // Held by shared_ptr, so the ListWindow keeps the window alive after this lambda
            // returns.
            auto d = std::make_shared<TFRMSYSSETTING>();
            showDialog(*d);
            // The page that holds the list.
            for (QTabWidget *tabs : d->findChildren<QTabWidget *>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(d->pntgrid))
                        tabs->setCurrentIndex(i);
            TFRMSYSSETTING *p = d.get();
            return test::ListWindow{d, p->pntgrid,
                                    [p] {
                                        QStringList names;
                                        // Data rows run from 1 to lastDataRow; row 0 is the
                                        // header.
                                        for (int r = 1; r <= p->pntgrid->lastDataRow(); ++r)
                                            names << p->pntgrid->cells(TFRMSYSSETTING::pntName, r);
                                        return names;
                                    },
                                    [p] { QTest::mouseClick(p->sbpntdelete, Qt::LeftButton); },
                                    [p] { QTest::mouseClick(p->sbpntedit, Qt::LeftButton); }};
        },
        {QStringLiteral("请首先选择一个打印参数！")},
        [](QDialog &dialog) {
            // dynamic_cast throws if the modal dialog is not the print editor.
            auto &e = dynamic_cast<TfrmPrintEdit &>(dialog);
            e.edvalue->setPlainText(QStringLiteral("改过的文字"));
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
        }};
    test::RunStaleListWindowCases(*db, kind, onEditor);
}

// ---------------------------------------------------------------------------------------------
// Bill types

using BillTypeTest = SysSettingTest;

TEST_F(BillTypeTest, TheEditorChecksCaptionAndPrefixAgainstEveryOtherKindExactly)
{
    // Kind 151 is hidden.
    db->exec(QStringLiteral("update cqStockBillType set FHide=1 where FTypeID=151"));
    // Kind 102's caption is stored with spaces around it.
    db->exec(QStringLiteral("update cqStockBillType set FCaptionName=' 订单 ' where FTypeID=102"));
    struct Case {
        const char *caption;
        const char *prefix;
        const char *message; // nullptr: saved
        const char *focus;
    };
    // Blanks are refused caption first, then prefix. Captions and prefixes are compared exactly
    // with every other kind: " 订单 " is trimmed to "订单", which differs from the stored " 订单 " and
    // passes, while "销售退货单 " trimmed matches another kind and is refused. Kind 103 keeping its own
    // caption passes.
    const std::vector<Case> cases = {
        {"  ", "XS-", "必须输入【显示名称】！", "edcaptionname"},
        {"送货单", " ", "必须输入【编号前缀】！", "edprefix"},
        {"销售退货单", "XS-", "【显示名称】已经使用，请重新输入！", "edcaptionname"},
        {"支出单", "XS-", "【显示名称】已经使用，请重新输入！", "edcaptionname"},
        {"送货单", "ZC-", "【编号前缀】已经使用，请重新输入！", "edprefix"},
        {"销售送货单", "XS-", nullptr, ""},
        {" 订单 ", "dd-", nullptr, ""},
        {"销售退货单 ", "TH-", "【显示名称】已经使用，请重新输入！", "edcaptionname"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        msg_.clear();
        TfrmBillInfoEdit e;
        // Every case edits kind 103.
        e.TYPEID = QStringLiteral("103");
        showDialog(e);
        e.edcaptionname->setText(QString::fromUtf8(c.caption));
        e.edprefix->setText(QString::fromUtf8(c.prefix));
        // The description is saved trimmed.
        e.eddescription->setText(QStringLiteral("  送到客户  "));
        QTest::mouseClick(e.btnYES, Qt::LeftButton);
        if (c.message) {
            ASSERT_EQ(msg_.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Info);
            EXPECT_EQ(e.focusWidget(), child<QWidget>(e, c.focus));
            EXPECT_TRUE(e.isVisible());
        } else {
            EXPECT_TRUE(msg_.texts().isEmpty()) << msg_.texts();
            EXPECT_FALSE(e.isVisible());
            // The stored row has the trimmed caption, the prefix as typed (lower case "dd-" kept)
            // and the trimmed description.
            EXPECT_EQ(db->scalarText(QStringLiteral("select FCaptionName || '|' || FPrefix || "
                                                    "'|' || FDescription from cqStockBillType "
                                                    "where FTypeID=103")),
                      QString::fromUtf8(c.caption).trimmed() + QLatin1Char('|') + c.prefix +
                          QStringLiteral("|送到客户"));
        }
    }
}

TEST_F(BillTypeTest, TheListShowsVisibleKindsAndIsReloadedAfterTheEditor)
{
    db->exec(QStringLiteral("update cqStockBillType set FHide=1 where FTypeID=151"));
    TFRMSYSSETTING d;
    showDialog(d);
    DataGrid &g = *d.billgrid;
    // A header row plus eight visible kinds; the hidden 151 is not listed.
    ASSERT_EQ(g.rowCount(), 9); // eight visible kinds
    EXPECT_EQ(g.cells(TFRMSYSSETTING::billTypeId, 1), "1");
    EXPECT_EQ(g.cells(TFRMSYSSETTING::billName, 1), "产品进仓单");
    // The number column counts the rows, 1 to 8.
    EXPECT_EQ(g.cells(TFRMSYSSETTING::billNo, 8), "8");
    for (int r = 1; r < g.rowCount(); ++r)
        EXPECT_NE(g.cells(TFRMSYSSETTING::billTypeId, r), "151");
    // The type id column is kept but has zero width.
    EXPECT_EQ(g.colWidth(TFRMSYSSETTING::billTypeId), 0);
    // Descriptions are right-aligned and prefixes are not.
    EXPECT_TRUE(g.cellAlignment(TFRMSYSSETTING::billDescription, 1) & Qt::AlignRight);
    EXPECT_FALSE(g.cellAlignment(TFRMSYSSETTING::billPrefix, 1) & Qt::AlignRight);

    int row = 0;
    // Finds kind 103's row by its hidden id, whatever its position.
    for (int r = 1; r < g.rowCount(); ++r)
        if (g.cells(TFRMSYSSETTING::billTypeId, r) == QLatin1String("103"))
            row = r;
    ASSERT_GT(row, 0);
    g.setCurrentCell(TFRMSYSSETTING::billName, row);
    {
        ModalDialogs::Script script([](QDialog &dlg) {
            auto &e = static_cast<TfrmBillInfoEdit &>(dlg);
            EXPECT_EQ(e.windowTitle(), "单据编号名称 - 编辑");
            EXPECT_EQ(e.edcaptionname->text(), "销售送货单");
            // Cancel leaves the caption cell unchanged.
            QTest::mouseClick(e.btnNO, Qt::LeftButton);
        });
        QTest::mouseClick(d.sbbilledit, Qt::LeftButton);
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_EQ(g.cells(TFRMSYSSETTING::billCaption, row), "销售送货单");
    {
        ModalDialogs::Script script([](QDialog &dlg) {
            auto &e = static_cast<TfrmBillInfoEdit &>(dlg);
            e.edcaptionname->setText(QStringLiteral("送货单"));
            e.edprefix->setText(QStringLiteral("SH-"));
            // OK saves, and the grid is reloaded with the new caption and prefix in the same row.
            QTest::mouseClick(e.btnYES, Qt::LeftButton);
        });
        QTest::mouseClick(d.sbbilledit, Qt::LeftButton);
    }
    EXPECT_EQ(g.cells(TFRMSYSSETTING::billCaption, row), "送货单");
    EXPECT_EQ(g.cells(TFRMSYSSETTING::billPrefix, row), "SH-");
}

} // namespace
} // namespace vorda
