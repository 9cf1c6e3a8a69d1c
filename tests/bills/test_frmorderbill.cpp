// The sales order window offscreen: a new order's defaults, the save from the window (which rows
// become lines, required columns, a text too long for its column, the number drawn again or
// taken, the cost from the price), the status commands on every status with their exact texts,
// navigation, and the customer drop-down shared with the delivery note.

#include "BillTestSupport.h"

#include "bills/frmorderbill.h"
#include "printing/frmbillprintselect.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const char *const kNoRight = "您没有权限进行此操作！请咨询系统管理员。";

class OrderWindowTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"},
              std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::GRCBZERO, "0"},
              std::pair{&TSysParas::CSINFOSOURCE, "客户资料"},
              std::pair{&TSysParas::DefaultCS, "默认客户"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }

    std::unique_ptr<TfrmOrderBill> open(const QString &id = QStringLiteral("0"))
    {
        auto w = std::make_unique<TfrmOrderBill>();
        w->l_InterID = id;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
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
    void typeLine(TfrmOrderBill &w, int row, const QString &name, const QString &guige,
                  const QString &qty = QStringLiteral("2"))
    {
        setCell(w, "FXINGHAO", row, name);
        setCell(w, "FGUIGE", row, guige);
        setCell(w, "FQTY", row, qty);
        setCell(w, "FPRICE", row, QStringLiteral("1.50"));
    }
    // A stored order of one line, as a save leaves it.
    void storeOrder(qint64 id, const QString &status = QStringLiteral("未打印"))
    {
        db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fcs,FDate,"
                                "FBillStatus,fxinghao,fguige,fqty,FOutQty,FNoOutQty) "
                                "values(?,1,?,?,'2024-03-05',?,?,'M6',2,0,2)"),
                 {id, QStringLiteral("DD-%1").arg(id), QStringLiteral("甲公司"), status,
                  QStringLiteral("螺丝")});
    }
    QString text(const QString &sql, const Params &params = {})
    {
        return db->scalarText(sql, params);
    }
    QStringList column(const QString &sql, const Params &params = {})
    {
        QStringList out;
        Query q = db->query(sql, params);
        while (q.next())
            out << q.text(0);
        return out;
    }
    QAction *menuItem(TfrmOrderBill &w, const char *name)
    {
        QAction *a = w.pm1->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
};

TEST_F(OrderWindowTest, ANewOrderShowsTheDefaultsAndTheControlsByName)
{
    auto w = open();
    EXPECT_EQ(w->headerText(QStringLiteral("edcs")), QStringLiteral("默认客户"));
    EXPECT_EQ(w->headerText(QStringLiteral("eddate")),
              QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(w->headerText(QStringLiteral("edzhidan")), SysParas.UserName);
    EXPECT_TRUE(w->headerText(QStringLiteral("edBillNo")).startsWith(QStringLiteral("DD-")));
    EXPECT_EQ(w->pResult->text(),
              QStringLiteral(" ") + BillParas.BillName_sd + QStringLiteral(" - 新增"));
    EXPECT_TRUE(w->b_IfEdit);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售订单"));
    EXPECT_GE(w->minimumWidth(), 900);
    EXPECT_GE(w->minimumHeight(), 550);
    for (auto [label, caption] : {std::pair{"lcs", "客户名称:"},
                                  {"lcsphone", "客户电话:"},
                                  {"lcsfax", "客户传真:"},
                                  {"laddress", "客户地址:"},
                                  {"lmemo", "备注:"},
                                  {"lBillNo", "系统单号:"},
                                  {"lzbbillno", "自编单号:"},
                                  {"ldate", "日期:"},
                                  {"lcontractno", "合同号:"},
                                  {"lzhidan", "制单人:"},
                                  {"lyewuyuan", "业务员:"}}) {
        auto *l = w->findChild<QLabel *>(QString::fromLatin1(label));
        ASSERT_NE(l, nullptr) << label;
        EXPECT_EQ(l->text(), QString::fromUtf8(caption));
    }
    EXPECT_FALSE(w->headerControl(QStringLiteral("edzhidan"))->isEnabled());
    EXPECT_TRUE(w->pfunction->isAncestorOf(w->headerControl(QStringLiteral("edyewuyuan"))));
    for (const char *item :
         {"mprevious", "mnext", "naddrow", "ndeleterow", "nmoveup", "nmovedown", "nexcel",
          "ngripropertyset", "nsavegridproperty", "ncopy", "nfanshen", "nzuofei"})
        menuItem(*w, item);
    // The recent prices float over the grid's lower right corner, shown when asked for.
    EXPECT_EQ(w->pjinqijiage->isVisible(), SysParas.IFSHOW5PRICE == QLatin1String("1"));
    EXPECT_EQ(w->pjinqijiage->geometry().right() + 1, w->advgrid->width() - 5);
    EXPECT_EQ(w->pjinqijiage->title(), QStringLiteral("近5次售价"));
    // The shipped layout shows the order's line columns.
    EXPECT_GT(w->advgrid->colWidth(col(*w, "FXINGHAO")), 0);
    EXPECT_GT(w->advgrid->colWidth(col(*w, "FQTY")), 0);
    EXPECT_EQ(w->advgrid->colWidth(col(*w, "FQuoteInterID")), 0);
}

// Which rows a save takes as lines, by savepanduan; the lines are stored 1..n and the grid keeps
// only them.
TEST_F(OrderWindowTest, TheRowsThatAreLinesAreStoredAsEntriesOneToN)
{
    struct Case {
        const char *rule;
        QStringList stored; // products of the stored lines, in order; empty: refused
    };
    const Case cases[] = {
        {"1", {"名称||", "名称|规格|", "|规格|"}},
        {"2", {"名称|规格|"}},
        {"3", {"名称||", "名称|规格|", "|规格|", "||描述"}},
        {"x", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        setParameter(&TSysParas::savepanduan, QString::fromLatin1(c.rule));
        auto w = open();
        messages->clear();
        w->advgrid->setRowCount(8);
        typeLine(*w, 2, QStringLiteral("名称"), QString());
        typeLine(*w, 4, QStringLiteral("名称"), QStringLiteral("规格"));
        typeLine(*w, 5, QString(), QStringLiteral("规格"));
        setCell(*w, "FNAME", 6, QStringLiteral("描述"));
        setCell(*w, "FQTY", 6, QStringLiteral("1"));
        w->spsavebillClick();
        if (c.stored.isEmpty()) {
            EXPECT_EQ(messages->lastText(), QStringLiteral("必须在表格至少录入一个产品！"));
            EXPECT_EQ(w->l_InterID, QStringLiteral("0"));
            continue;
        }
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->lastText().toStdString();
        const QStringList stored =
            column(QStringLiteral("select coalesce(fxinghao,'')||'|'||coalesce(fguige,'')||'|'||"
                                  "coalesce(fname,'') from cqorderbill where FInterID=? "
                                  "order by FEntryID"),
                   {w->l_InterID});
        EXPECT_EQ(column(QStringLiteral("select FEntryID from cqorderbill where FInterID=? "
                                        "order by FEntryID"),
                         {w->l_InterID})
                      .join(QLatin1Char(',')),
                  QStringList({"1", "2", "3", "4"}).mid(0, c.stored.size()).join(QLatin1Char(',')));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(w->advgrid->lastDataRow(), c.stored.size());
        EXPECT_EQ(cell(*w, "FENTRYID", 1), QStringLiteral("1"));
        EXPECT_FALSE(w->b_IfEdit);
        db->exec(QStringLiteral("delete from cqorderbill"));
    }
}

// A required number column counts 0 and 0.00 as missing; of two missing columns the right-most
// is named. A text too long for its column and a number taken elsewhere are refused, the window
// keeping what was typed.
TEST_F(OrderWindowTest, RefusedSavesKeepTheWindowAsTyped)
{
    struct Case {
        const char *what;
        std::function<void(TfrmOrderBill &)> type;
        QString message;
        const char *focus; // nullptr: not checked
    };
    const QString incomplete = QStringLiteral("【订货数量】列数据录入不完整，请检查！");
    const Case cases[] = {
        {"quantity 0", [&](TfrmOrderBill &w) { setCell(w, "FQTY", 1, "0"); }, incomplete, nullptr},
        {"quantity 0.00", [&](TfrmOrderBill &w) { setCell(w, "FQTY", 1, "0.00"); }, incomplete,
         nullptr},
        {"quantity empty", [&](TfrmOrderBill &w) { setCell(w, "FQTY", 1, ""); }, incomplete,
         nullptr},
        {"phone of 51",
         [&](TfrmOrderBill &w) { w.setHeaderText(QStringLiteral("edcsphone"), QString(51, '1')); },
         QStringLiteral("【客户电话】的内容超过50个字，单据没有保存，请检查！"), "edcsphone"},
        {"no customer", [&](TfrmOrderBill &w) { w.setHeaderText(QStringLiteral("edcs"), " "); },
         QStringLiteral("必须输入【客户名称】！"), "edcs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto w = open();
        messages->clear();
        // Typed after the customer box was left: leaving it fills the phone from the customer.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->headerControl(QStringLiteral("edmemo"))->setFocus();
        typeLine(*w, 1, QStringLiteral("螺丝"), QStringLiteral("M6"));
        c.type(*w);
        const QString typedPhone = w->headerText(QStringLiteral("edcsphone"));
        w->spsavebillClick();
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_EQ(w->l_InterID, QStringLiteral("0"));
        EXPECT_TRUE(w->b_IfEdit);
        EXPECT_EQ(w->headerText(QStringLiteral("edcsphone")), typedPhone);
        EXPECT_EQ(cell(*w, "FXINGHAO", 1), QStringLiteral("螺丝"));
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), w->headerControl(QString::fromLatin1(c.focus)));
        }
        EXPECT_EQ(text(QStringLiteral("select count(*) from cqorderbill")), QStringLiteral("0"));
    }

    // Two required columns missing: the right-most is named.
    db->exec(QStringLiteral("update picxGridsetting set FNULL=-1 where ftablename='cqorderbill' "
                            "and upper(ffieldname) in ('FPRICE','FWEIGHT')"));
    db->exec(QStringLiteral("update picxGridsetting set FEDITORTYPE='edFloat' where "
                            "ftablename='cqorderbill' and upper(ffieldname)='FWEIGHT'"));
    auto w = open();
    messages->clear();
    typeLine(*w, 1, QStringLiteral("螺丝"), QStringLiteral("M6"));
    setCell(*w, "FPRICE", 1, QString());
    w->spsavebillClick();
    EXPECT_EQ(messages->lastText(), QStringLiteral("【重量】列数据录入不完整，请检查！"));
}

// A new order's number is drawn again as it is saved; a stored order given another order's
// number is refused, the focus on the own number.
TEST_F(OrderWindowTest, TheNumberIsDrawnAgainAndATakenOneRefused)
{
    auto w = open();
    const QString shown = w->headerText(QStringLiteral("edBillNo"));
    storeOrder(50);
    db->exec(QStringLiteral("update cqorderbill set fbillno=? where FInterID=50"), {shown});
    typeLine(*w, 1, QStringLiteral("螺丝"), QStringLiteral("M6"));
    w->spsavebillClick();
    ASSERT_NE(w->l_InterID, QStringLiteral("0")) << messages->lastText().toStdString();
    const QString stored =
        text(QStringLiteral("select fbillno from cqorderbill where FInterID=?"), {w->l_InterID});
    EXPECT_NE(stored, shown);
    EXPECT_EQ(w->headerText(QStringLiteral("edBillNo")), stored);

    w->speditbillClick();
    w->setHeaderText(QStringLiteral("edBillNo"), shown);
    messages->clear();
    w->spsavebillClick();
    EXPECT_EQ(messages->lastText(), QStringLiteral("单号已被使用。单号不允许重复，请更改！"));
    EXPECT_EQ(QApplication::focusWidget(), w->headerControl(QStringLiteral("edzbbillno")));
    EXPECT_EQ(
        text(QStringLiteral("select fbillno from cqorderbill where FInterID=?"), {w->l_InterID}),
        stored);
}

// GRCBZERO: an empty cost takes the price, stored and shown.
TEST_F(OrderWindowTest, AnEmptyCostTakesThePriceWhenAsked)
{
    setParameter(&TSysParas::GRCBZERO, QStringLiteral("1"));
    auto w = open();
    typeLine(*w, 1, QStringLiteral("螺丝"), QStringLiteral("M6"));
    w->spsavebillClick();
    ASSERT_NE(w->l_InterID, QStringLiteral("0"));
    EXPECT_EQ(
        text(QStringLiteral("select FGRCB from cqorderbill where FInterID=?"), {w->l_InterID}),
        QStringLiteral("1.5"));
    EXPECT_EQ(cell(*w, "FGRCB", 1), QStringLiteral("1.50"));
}

// Edit, void and re-open on every status and on an unsaved order, with the exact texts; a
// printed or signed-back order needs the re-open right to be edited.
TEST_F(OrderWindowTest, StatusCommandsOnEveryStatus)
{
    struct Case {
        const char *status; // nullptr: unsaved
        const char *edit;   // the refusal, nullptr: edit mode
        const char *voidOutcome;
        const char *reopenOutcome; // a refusal, or the status reached after a yes
    };
    const char *const askVoid = "确实要要将本单设置为【已作废】状态吗？";
    const char *const askReopen = "确实要要将本单反审到【未打印】状态吗？";
    const Case cases[] = {
        {"未打印", nullptr, "已作废", "本单还在【未打印】状态，不能反审！"},
        {"已打印", kNoRight, "本单已在【已打印】状态，不能作废！请先执行反审操作！", "未打印"},
        {"已签回", kNoRight, "本单已在【已签回】状态，不能作废！请先执行反审操作！", "未打印"},
        {"已作废", "本单在【已作废】状态，不能再次编辑！", "本单已经作废，不能再次作废！",
         "本单已经作废，不能反审！"},
        {nullptr, nullptr, "单据还未有保存，不能作废！", "单据还未有保存，不能反审！"},
    };
    qint64 id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status ? c.status : "unsaved");
        QString key = QStringLiteral("0");
        if (c.status) {
            storeOrder(++id, QString::fromUtf8(c.status));
            key = QString::number(id);
        }
        // Edit, as a clerk without the re-open right.
        loginAsClerk({110110, 110111, 110113, 110115});
        {
            auto w = open(key);
            messages->clear();
            w->speditbillClick();
            EXPECT_EQ(messages->lastText(), c.edit ? QString::fromUtf8(c.edit) : QString());
            EXPECT_EQ(w->b_IfEdit, !c.edit);
        }
        loginAs(QStringLiteral("系统管理员"));
        for (bool reopen : {false, true}) {
            if (c.status)
                db->exec(QStringLiteral("update cqorderbill set FBillStatus=? where FInterID=?"),
                         {QString::fromUtf8(c.status), id});
            auto w = open(key);
            messages->clear();
            messages->answer(true);
            menuItem(*w, reopen ? "nfanshen" : "nzuofei")->trigger();
            const QString outcome = QString::fromUtf8(reopen ? c.reopenOutcome : c.voidOutcome);
            const QString stored =
                text(QStringLiteral("select FBillStatus from cqorderbill where FInterID=?"), {id});
            if (outcome == QStringLiteral("已作废") || outcome == QStringLiteral("未打印")) {
                EXPECT_EQ(messages->texts(),
                          QStringList{QString::fromUtf8(reopen ? askReopen : askVoid)});
                EXPECT_EQ(stored, outcome);
                EXPECT_EQ(text(QStringLiteral("select count(*) from piOperation where FMemo=? "
                                              "and FFunction=?"),
                               {QStringLiteral("DD-%1").arg(id),
                                reopen ? QStringLiteral("反审") : QStringLiteral("作废")}),
                          QStringLiteral("1"));
            } else {
                EXPECT_EQ(messages->texts(), QStringList{outcome});
                if (c.status) {
                    EXPECT_EQ(stored, QString::fromUtf8(c.status));
                }
            }
        }
    }
}

// New clears the customer's phone, fax and address and the lines; with AutoNewBill a save goes on
// to a new order at once. F9 goes to the barcode box when the barcode strip is on.
TEST_F(OrderWindowTest, NewOrderAndAutoNewBill)
{
    setParameter(&TSysParas::tiaomastart, QStringLiteral("1"));
    auto w = open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F9);
    EXPECT_EQ(QApplication::focusWidget(), w->headerControl(QStringLiteral("edsearch")));
    for (const char *box : {"edcsphone", "edcsfax", "edaddress", "edmemo", "edzbbillno"})
        w->setHeaderText(QString::fromLatin1(box), QStringLiteral("typed"));
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    typeLine(*w, 1, QStringLiteral("螺丝"), QStringLiteral("M6"));
    w->spsavebillClick();
    ASSERT_NE(w->l_InterID, QStringLiteral("0"));
    w->spnewbillClick();
    EXPECT_EQ(w->l_InterID, QStringLiteral("0"));
    for (const char *box : {"edcsphone", "edcsfax", "edaddress", "edmemo", "edzbbillno"})
        EXPECT_EQ(w->headerText(QString::fromLatin1(box)), QString()) << box;
    EXPECT_EQ(w->headerText(QStringLiteral("edcs")), QStringLiteral("默认客户"));
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), QString());
    EXPECT_EQ(w->pResult->text(),
              QStringLiteral(" ") + BillParas.BillName_sd + QStringLiteral(" - 新增"));

    setParameter(&TSysParas::AutoNewBill, QStringLiteral("1"));
    typeLine(*w, 1, QStringLiteral("螺母"), QStringLiteral("M6"));
    w->spsavebillClick();
    EXPECT_EQ(w->l_InterID, QStringLiteral("0"));
    EXPECT_TRUE(w->b_IfEdit);
    EXPECT_EQ(text(QStringLiteral("select count(distinct FInterID) from cqorderbill")),
              QStringLiteral("2"));
}

// Preview and print refuse an unsaved order; a saved one goes to the print dialog, which logs
// "打印" only for a print it sent.
TEST_F(OrderWindowTest, PrintingNeedsASavedOrderAndIsLoggedWhenSent)
{
    auto w = open();
    for (auto command : {&TfrmOrderBill::sppreviewbillClick, &TfrmOrderBill::sbprintbillClick}) {
        messages->clear();
        ((*w).*command)();
        EXPECT_EQ(messages->lastText(),
                  QStringLiteral("单据保存后才能进行打印操作，请先保存单据!"));
    }
    typeLine(*w, 1, QStringLiteral("螺丝"), QStringLiteral("M6"));
    w->spsavebillClick();
    ASSERT_NE(w->l_InterID, QStringLiteral("0"));
    QStringList handed;
    dialogs->setHandler([&](QDialog &d) {
        if (const auto *print = qobject_cast<Tfrmbillprintselect *>(&d); print && print->l_Log)
            handed << QStringList{print->l_Log->module, print->l_Log->action, print->l_Log->memo}
                          .join('|');
    });
    w->sppreviewbillClick();
    w->sbprintbillClick();
    EXPECT_EQ(dialogs->names().size(), 2);
    const QString entry = BillParas.BillName_sd + QStringLiteral("|打印|") +
                          w->headerText(QStringLiteral("edBillNo"));
    EXPECT_EQ(handed, QStringList({entry, entry}));
    // Both closed without printing.
    EXPECT_EQ(text(QStringLiteral("select count(*) from piOperation where FFunction='打印'")),
              QStringLiteral("0"));
}

// A fault in the middle of a save from the window leaves the order as typed and unsaved; the
// next save stores it once.
TEST_F(OrderWindowTest, AFaultedSaveLeavesTheWindowAsTyped)
{
    auto w = open();
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    typeLine(*w, 2, QStringLiteral("螺丝"), QStringLiteral("M6"));
    data.db().setStatementObserver([](const QString &sql) {
        if (sql.startsWith(QStringLiteral("insert into piOperation"), Qt::CaseInsensitive))
            throw DbError(sql, QStringLiteral("injected fault"));
    });
    w->spsavebillClick();
    data.db().setStatementObserver(nullptr);
    EXPECT_EQ(w->l_InterID, QStringLiteral("0"));
    EXPECT_TRUE(w->b_IfEdit);
    EXPECT_EQ(cell(*w, "FXINGHAO", 2), QStringLiteral("螺丝"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from cqorderbill")), QStringLiteral("0"));
    w->spsavebillClick();
    EXPECT_NE(w->l_InterID, QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from cqorderbill")), QStringLiteral("1"));
}

// Previous from a new order shows the newest; the ends are told.
TEST_F(OrderWindowTest, NavigationWalksTheOrders)
{
    for (qint64 id : {3, 5, 9})
        storeOrder(id);
    auto w = open();
    w->mpreviousClick();
    EXPECT_EQ(w->l_InterID, QStringLiteral("9"));
    EXPECT_EQ(w->headerText(QStringLiteral("edBillNo")), QStringLiteral("DD-9"));
    w->mnextClick();
    EXPECT_EQ(messages->lastText(), QStringLiteral("已到最后一张单据！"));
    w->mpreviousClick();
    EXPECT_EQ(w->l_InterID, QStringLiteral("5"));
    w->mpreviousClick();
    w->mpreviousClick();
    EXPECT_EQ(w->l_InterID, QStringLiteral("3"));
    EXPECT_EQ(messages->lastText(), QStringLiteral("已到第一张单据！"));
    EXPECT_EQ(w->pResult->text(),
              QStringLiteral(" ") + BillParas.BillName_sd + QStringLiteral(" - 查看"));
}

// The drop-down finds codes before names, in any letter case; an empty text hides it; the arrows
// wrap. Leaving the box fills phone, fax and address from the customer record.
TEST_F(OrderWindowTest, TheCustomerDropDownAndFillIn)
{
    const qint64 b = InsertCustomer(*db, QStringLiteral("乙AB商行"), QStringLiteral("X01"));
    InsertCustomer(*db, QStringLiteral("丙公司"), QStringLiteral("AB2"));
    db->exec(QStringLiteral("update picuslink set fphone='0571-1',ffax='0571-2',faddress='长江路' "
                            "where FItemID=?"),
             {b});
    auto w = open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto *box = qobject_cast<QLineEdit *>(w->headerControl(QStringLiteral("edcs")));
    box->setFocus();
    auto highlighted = [&] { return w->advcsgrid->cells(3, w->advcsgrid->row()); };
    struct Case {
        const char *typed;
        const char *highlighted; // nullptr: the list is hidden
    };
    for (const Case &c : {Case{"ab", "丙公司"}, Case{"AB商", "乙AB商行"}, Case{"", nullptr},
                          Case{"x0", "乙AB商行"}}) {
        SCOPED_TRACE(c.typed);
        box->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(w->advcsgrid->isVisible(), c.highlighted != nullptr);
        if (c.highlighted) {
            EXPECT_EQ(highlighted(), QString::fromUtf8(c.highlighted));
        }
    }
    // Three customers by name: 丙公司, 乙AB商行, 甲公司 in the list's order; Up from the first
    // wraps to the last.
    box->setText(QStringLiteral("丙"));
    const int first = w->advcsgrid->row();
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(w->advcsgrid->row(), w->advcsgrid->lastDataRow());
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(w->advcsgrid->row(), first);

    box->setText(QStringLiteral("乙AB"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w->headerText(QStringLiteral("edcs")), QStringLiteral("乙AB商行"));
    EXPECT_EQ(QApplication::focusWidget(), w->headerControl(QStringLiteral("edaddress")));
    EXPECT_EQ(w->headerText(QStringLiteral("edcsphone")), QStringLiteral("0571-1"));
    EXPECT_EQ(w->headerText(QStringLiteral("edcsfax")), QStringLiteral("0571-2"));
    EXPECT_EQ(w->headerText(QStringLiteral("edaddress")), QStringLiteral("长江路"));
}

} // namespace
