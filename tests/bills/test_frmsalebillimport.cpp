// The delivery note's 引入 offscreen on both engines: open order lines picked in the pick dialog
// become the bill's lines with their open quantities and quote pairs, the header takes the first
// line's order, nothing is written before the save, and the save recounts the quoted orders.

#include "ImportOrderSupport.h"
#include "SaleBillWindowSupport.h"

#include "salelists/SaleBillList.h"

#include <QComboBox>
#include <QToolButton>

using namespace vorda;
using namespace vorda::test;

namespace {

class SaleBillImportTest : public SaleBillWindowTest {
protected:
    void SetUp() override
    {
        SaleBillWindowTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"},
              std::pair{&TSysParas::AUTOHINTSKOUKUAN, "0"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"},
              std::pair{&TSysParas::AUTOSAVECSINFO, "0"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        // Order 1 (older) and order 2 of 甲公司, order 3 of 乙公司.
        InsertOrder(*db, 1, QStringLiteral("甲公司"), QStringLiteral("2024-03-01"),
                    {{QStringLiteral("螺丝"),
                      10,
                      4.0,
                      2.5,
                      {{"FWeight", 7.0},
                       {"fcolor", QStringLiteral("红")},
                       {"FGRCB", 1.25},
                       {"fguige2", QStringLiteral("20")},
                       {"FTDQty1", 1.5},
                       {"FLinkProperty3", QStringLiteral("L3")}}},
                     {QStringLiteral("螺母"), 5, 0.0, 1}},
                    QStringLiteral("未打印"),
                    {{"faddress", QStringLiteral("旧址")}, {"fzbbillno", QStringLiteral("ZB-1")}});
        InsertOrder(*db, 2, QStringLiteral("甲公司"), QStringLiteral("2024-03-05"),
                    {{QStringLiteral("垫片"), 3, 0.0, 2}}, QStringLiteral("未打印"),
                    {{"faddress", QStringLiteral("新址")},
                     {"fmemo", QStringLiteral("加急")},
                     {"fyewuyuan", QStringLiteral("张三")},
                     {"fzbbillno", QStringLiteral("ZB-2")}});
    }

    // 引入 with the dialog driven: the period of March 2024, the lines ticked, 引入(&I).
    void importLines(TfrmSaleBill &w, const QStringList &ticked)
    {
        dialogs->setHandler([ticked](QDialog &dialog) {
            auto &d = dynamic_cast<TfrmImportOrder &>(dialog);
            ListPeriod(d, QDate(2024, 3, 1), QDate(2024, 3, 31));
            TickAndImport(d, ticked);
        });
        child<QToolButton>(w, "spImport")->click();
        dialogs->setHandler({});
    }
    QString header(TfrmSaleBill &w, const char *name)
    {
        return w.headerText(QString::fromLatin1(name));
    }
    // The rows that hold anything; the empty lines of a new bill follow the imported ones.
    QList<int> heldRows(TfrmSaleBill &w)
    {
        QList<int> rows;
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            for (int c = 1; c < w.advgrid->colCount(); ++c)
                if (!w.advgrid->cells(c, r).trimmed().isEmpty()) {
                    rows << r;
                    break;
                }
        return rows;
    }
    int lineRows(TfrmSaleBill &w)
    {
        int n = 0;
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            if (!cell(w, "FQuoteInterID", r).isEmpty())
                ++n;
        return n;
    }
};

TEST_F(SaleBillImportTest, EachLineComesWithItsOpenQuantityAndItsOrderLine)
{
    auto w = open();
    const QString number = textOf(*w, "edBillNo");
    messages->answer(true);
    importLines(*w, {"1:1", "1:2"});
    ASSERT_EQ(heldRows(*w), (QList<int>{1, 2}));
    // 10 ordered, 4 delivered: 6 at 6 x 2.50.
    EXPECT_EQ(cell(*w, "FQTY", 1), "6.00");
    EXPECT_EQ(cell(*w, "FPRICE", 1), "2.50");
    EXPECT_EQ(cell(*w, "FAMOUNT", 1), "15.00");
    // What is left weighs its share of the line's 7: no product gives a unit weight to go by.
    EXPECT_EQ(cell(*w, "FWEIGHT", 1), "4.20");
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "螺丝");
    EXPECT_EQ(cell(*w, "FGUIGE", 1), "M6");
    EXPECT_EQ(cell(*w, "fcolor", 1), "红");
    EXPECT_EQ(cell(*w, "FGRCB", 1), "1.25");
    EXPECT_EQ(cell(*w, "fguige2", 1), "20");
    EXPECT_EQ(cell(*w, "FTDQty1", 1), "1.5");
    EXPECT_EQ(cell(*w, "FLinkProperty3", 1), "L3");
    EXPECT_EQ(cell(*w, "FQuoteInterID", 1), "1");
    EXPECT_EQ(cell(*w, "FQuoteEntryID", 1), "1");
    EXPECT_EQ(cell(*w, "FQTY", 2), "5.00");
    EXPECT_EQ(cell(*w, "FQuoteEntryID", 2), "2");
    EXPECT_EQ(w->advgrid->cells(0, 2), "2");
    EXPECT_EQ(w->pqty->text(), "11.00");
    EXPECT_EQ(w->pamount->text(), "20.00");
    // A new bill in edit mode; its number stays the one drawn for it.
    EXPECT_TRUE(w->b_IfEdit);
    EXPECT_TRUE(w->pResult->text().endsWith("编辑"));
    EXPECT_EQ(w->l_InterID, "0");
    EXPECT_EQ(textOf(*w, "edBillNo"), number);
    EXPECT_EQ(header(*w, "edcs"), "甲公司");
    // Filled by the program: the customer's own fill-in did not run.
    EXPECT_EQ(header(*w, "edcsbianma"), "");
    EXPECT_EQ(header(*w, "edcsaddress"), "");
    EXPECT_EQ(header(*w, "edcsphone"), "");
    // The question was asked of a new bill in edit mode, then nothing else.
    EXPECT_EQ(texts(), QStringList({"您正在编辑单据，引入操作将放弃现有编辑，重新新增一张" +
                                    BillParas.BillName_ss + "，继续吗？"}));
    EXPECT_EQ(count("select count(*) from cqsalebill"), 0);
}

TEST_F(SaleBillImportTest, TheHeaderTakesTheNewestOrderAndItsNumberByTheParameter)
{
    struct Case {
        const char *source;
        const char *orderNo;
    };
    int id = 20;
    for (const Case &c : {Case{"0", "DD-2"}, Case{"1", "ZB-2"}, Case{"2", "手写"}}) {
        setParameter(&TSysParas::GENERALORDERNO, QString::fromLatin1(c.source));
        // A stored bill in view mode: nothing resets its header before the import.
        ++id;
        InsertBillRows(*db, id, 1,
                       {{"fbillno", QStringLiteral("XS-%1").arg(id)},
                        {"fcs", QStringLiteral("乙公司")},
                        {"FDate", QStringLiteral("2024-03-05")},
                        {"FBillStatus", QStringLiteral("未打印")},
                        {"forderno", QStringLiteral("手写")},
                        {"faddress", QStringLiteral("乙址")}},
                       {{{"fxinghao", QStringLiteral("旧货")}, {"fqty", 1.0}}});
        auto w = open(QString::number(id));
        importLines(*w, {"1:2", "2:1"});
        // The list shows order 2 first: its line comes first and names the header.
        EXPECT_EQ(cell(*w, "FQuoteInterID", 1), "2") << c.source;
        EXPECT_EQ(cell(*w, "FQuoteInterID", 2), "1") << c.source;
        EXPECT_EQ(header(*w, "edcs"), "甲公司") << c.source;
        EXPECT_EQ(header(*w, "edaddress"), "新址") << c.source;
        EXPECT_EQ(header(*w, "edmemo"), "加急") << c.source;
        EXPECT_EQ(header(*w, "edyewuyuan"), "张三") << c.source;
        EXPECT_EQ(header(*w, "edorderno"), QString::fromUtf8(c.orderNo)) << c.source;
        EXPECT_EQ(header(*w, "edBillNo"), QStringLiteral("XS-%1").arg(id)) << c.source;
    }
}

TEST_F(SaleBillImportTest, NoToTheQuestionLeavesTheTypedBillAlone)
{
    auto w = open();
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("乙公司"));
    w->advgrid->setCells(FindGridCol(*w->advgrid, "FXINGHAO"), 1, QStringLiteral("手填"));
    messages->answer(false);
    importLines(*w, {"1:1"});
    EXPECT_EQ(header(*w, "edcs"), "乙公司");
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "手填");
    EXPECT_EQ(dialogs->count(), 0);
    // Without the right nothing is asked.
    loginAsClerk({110210});
    messages->clear();
    importLines(*w, {"1:1"});
    EXPECT_EQ(texts(), QStringList{kNoRight});
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "手填");
    EXPECT_EQ(dialogs->count(), 0);
}

TEST_F(SaleBillImportTest, AStoredBillInViewModeIsReplacedWithoutAQuestion)
{
    struct Case {
        const char *status;
        bool editable;
        const char *message;
    };
    int id = 10;
    for (const Case &c : {Case{"未打印", true, nullptr},
                          Case{"已作废", false, "本单在【已作废】状态，不能再次编辑！"}}) {
        InsertDeliveryNote(*db, ++id, 3, QString::fromUtf8(c.status));
        auto w = open(QString::number(id));
        ASSERT_FALSE(w->b_IfEdit);
        messages->clear();
        importLines(*w, {"2:1"});
        EXPECT_EQ(w->l_InterID, QString::number(id)) << c.status;
        EXPECT_EQ(lineRows(*w), 1) << c.status;
        EXPECT_EQ(heldRows(*w), QList<int>{1}) << c.status;
        EXPECT_EQ(cell(*w, "FXINGHAO", 1), "垫片") << c.status;
        EXPECT_EQ(header(*w, "edmemo"), "加急") << c.status;
        EXPECT_EQ(w->b_IfEdit, c.editable) << c.status;
        EXPECT_TRUE(w->pResult->text().endsWith(c.editable ? "编辑" : "查看")) << c.status;
        if (c.message)
            EXPECT_EQ(texts(), QStringList{QString::fromUtf8(c.message)}) << c.status;
        else
            EXPECT_TRUE(texts().isEmpty()) << c.status;
        // Nothing is written before the save.
        EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=?", {id}), 3);
        // The imported lines are unsaved work: closing asks (unanswered: the window stays).
        w->close();
        EXPECT_EQ(w->isVisible(), c.editable) << c.status;
    }
}

TEST_F(SaleBillImportTest, AnOrderGoneSinceListedIsNotImportedAndAMissingLineComesEmpty)
{
    auto w = open();
    const auto importAfter = [&](const char *meanwhile, const QStringList &ticked) {
        messages->answer(true);
        dialogs->setHandler([&](QDialog &dialog) {
            auto &d = dynamic_cast<TfrmImportOrder &>(dialog);
            ListPeriod(d, QDate(2024, 3, 1), QDate(2024, 3, 31));
            db->exec(QString::fromUtf8(meanwhile));
            TickAndImport(d, ticked);
        });
        child<QToolButton>(*w, "spImport")->click();
        dialogs->setHandler({});
    };

    // Deleted by another workstation after it was listed: nothing is imported.
    importAfter("delete from cqorderbill where FInterID=2", {"2:1", "1:2"});
    EXPECT_EQ(messages->lastText(), "所选单据【DD-2】已在别处被删除，不能引入。");
    EXPECT_EQ(lineRows(*w), 0);

    // A line missing from an order still stored as listed (gone without a save, as a damaged
    // database holds it): an empty line with its quote, which the save drops.
    importAfter("delete from cqorderbill where FInterID=1 and FEntryID=1", {"1:1", "1:2"});
    ASSERT_EQ(heldRows(*w), (QList<int>{1, 2}));
    for (const char *field : {"FXINGHAO", "FGUIGE", "fcolor"})
        EXPECT_EQ(cell(*w, field, 1), "") << field;
    EXPECT_EQ(cell(*w, "FQTY", 1), "0.00");
    EXPECT_EQ(cell(*w, "FPRICE", 1), "0.00");
    EXPECT_EQ(cell(*w, "FAMOUNT", 1), "0.00");
    EXPECT_EQ(cell(*w, "FWEIGHT", 1), "0.00");
    EXPECT_EQ(cell(*w, "FQuoteInterID", 1), "1");
    EXPECT_EQ(cell(*w, "FQuoteEntryID", 1), "1");
    // The first line named the header: it is emptied.
    EXPECT_EQ(header(*w, "edcs"), "");
    EXPECT_EQ(header(*w, "edmemo"), "");
    EXPECT_EQ(header(*w, "edorderno"), "");

    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    child<QToolButton>(*w, "spsavebill")->click();
    ASSERT_NE(w->l_InterID, "0") << texts().join('|').toStdString();
    EXPECT_EQ(count("select count(*) from cqsalebill where FInterID=?", {w->l_InterID}), 1);
    EXPECT_EQ(count("select count(*) from cqsalebill where FQuoteInterID=1 and FQuoteEntryID=2"),
              1);
}

TEST_F(SaleBillImportTest, TheSaveRecountsTheOrdersAndADeliveredLineIsNoLongerListed)
{
    // The 4 delivered of line 1:1.
    InsertBillRows(*db, 40, 1,
                   {{"fbillno", QStringLiteral("XS-40")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"FDate", QStringLiteral("2024-03-02")},
                    {"FBillStatus", QStringLiteral("未打印")}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"fqty", 4.0},
                     {"FQuoteInterID", 1},
                     {"FQuoteEntryID", 1}}});
    auto w = open();
    messages->answer(true);
    importLines(*w, {"1:1", "1:2", "2:1"});
    // Less than is open on one line.
    const int qty = FindGridCol(*w->advgrid, "FQTY");
    for (int r = 1; r <= 3; ++r)
        if (cell(*w, "FXINGHAO", r) == QStringLiteral("螺母"))
            w->advgrid->setCells(qty, r, QStringLiteral("2.00"));
    child<QToolButton>(*w, "spsavebill")->click();
    ASSERT_NE(w->l_InterID, "0") << texts().join('|').toStdString();
    EXPECT_EQ(RowOf(*db, "select FOutQty, FNoOutQty from cqorderbill where FInterID=1 and "
                         "FEntryID=1"),
              QStringList({"10", "0"}));
    EXPECT_EQ(RowOf(*db, "select FOutQty, FNoOutQty from cqorderbill where FInterID=1 and "
                         "FEntryID=2"),
              QStringList({"2", "3"}));
    EXPECT_EQ(RowOf(*db, "select FOutQty, FNoOutQty from cqorderbill where FInterID=2"),
              QStringList({"3", "0"}));

    TfrmImportOrder d;
    d.show();
    ListPeriod(d, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(ListedLines(d), QStringList({"1:2"}));
}

} // namespace

// One rule for every document: a void one moves nothing. Two partial notes on one order line,
// then the second voided, re-opened (refused: a void bill stays void), deleted, and the first
// voided by the batch status change and deleted: after each step the order line's delivered and
// open quantities and what the pick dialog offers of it.
TEST_F(SaleBillImportTest, AVoidNoteDeliversNothingAndGivesItsQuantityBack)
{
    setParameter(&TSysParas::GENERALORDERNO, QStringLiteral("0"));
    InsertOrder(*db, 7, QStringLiteral("甲公司"), QStringLiteral("2024-03-20"),
                {{QStringLiteral("扳手"), 10, 0.0, 3}});
    // "delivered/open offered": offered is what the pick dialog lists of the line, "-" when
    // it is not listed.
    const auto state = [this] {
        TfrmImportOrder d;
        d.show();
        ListPeriod(d, QDate(2024, 3, 1), QDate(2024, 3, 31));
        const int row = RowOfLine(d, QStringLiteral("7:1"));
        const QString offered =
            row > 0 ? d.advgrid->cells(PickCol(d, "FNOOUTQTY"), row) : QStringLiteral("-");
        const QStringList quantities =
            RowOf(*db, "select FOutQty, FNoOutQty from cqorderbill where FInterID=7");
        return quantities.join('/') + QLatin1Char(' ') + offered;
    };
    // A note made from the order line with `qty` of what is offered.
    auto w = open();
    const auto deliver = [&](const char *qty, const char *offered) {
        if (w->l_InterID != "0")
            child<QToolButton>(*w, "spnewbill")->click();
        messages->answer(true);
        importLines(*w, {"7:1"});
        EXPECT_EQ(cell(*w, "FQTY", 1), QString::fromLatin1(offered));
        w->advgrid->setCells(FindGridCol(*w->advgrid, "FQTY"), 1, QString::fromLatin1(qty));
        child<QToolButton>(*w, "spsavebill")->click();
        EXPECT_NE(w->l_InterID, "0") << texts().join('|').toStdString();
        return w->l_InterID;
    };
    const QString first = deliver("4", "10.00");
    EXPECT_EQ(state(), "4/6 6.00");
    const QString second = deliver("3", "6.00");
    ASSERT_EQ(state(), "7/3 3.00");

    struct Step {
        const char *what;
        std::function<void()> act;
        QString message; // what the user is told last, "" for nothing
        const char *after;
    };
    const Step steps[] = {
        {"void the second note in its window",
         [&] {
             messages->answer(true);
             w->nzuofeiClick();
         },
         QStringLiteral("确实要要将本单设置为【已作废】状态吗？"), "4/6 6.00"},
        {"re-open it", [&] { w->nfanshenClick(); }, QStringLiteral("本单已经作废，不能反审！"),
         "4/6 6.00"},
        {"a third note of 2: delivered so far on its lines leaves the void one out",
         [&] {
             const QString third = deliver("2", "6.00");
             EXPECT_EQ(
                 db->scalarText("select FOrderOutQty from cqsalebill where FInterID=?", {third}),
                 "6");
         },
         QStringLiteral("您正在编辑单据，引入操作将放弃现有编辑，重新新增一张") +
             BillParas.BillName_ss + QStringLiteral("，继续吗？"),
         "6/4 4.00"},
        {"delete the void note from the bill list",
         [&] {
             EXPECT_EQ(
                 DeleteListedBill(*db, SaleListKind::Delivery,
                                  StoredAsShown(*db, DeliveryNoteTraits(), second, ShownIn::List)),
                 "");
         },
         QString(), "6/4 4.00"},
        {"void the first by the batch status change",
         [&] {
             EXPECT_EQ(SetBillStatus(*db, DeliveryNoteTraits(),
                                     StoredAsShown(*db, DeliveryNoteTraits(), first),
                                     QStringLiteral("已作废"), BillParas.BillName_ss),
                       "");
         },
         QString(), "2/8 8.00"},
        {"delete it",
         [&] {
             EXPECT_EQ(
                 DeleteListedBill(*db, SaleListKind::Delivery,
                                  StoredAsShown(*db, DeliveryNoteTraits(), first, ShownIn::List)),
                 "");
         },
         QString(), "2/8 8.00"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        messages->clear();
        s.act();
        EXPECT_EQ(messages->lastText(), s.message);
        EXPECT_EQ(state(), s.after);
    }
}

namespace {

// A note made from an order keeps the customer's own data empty, as the import leaves it; the
// user chooses the customer again (into the name box and out of it) and the note takes the code,
// address, phone, fax and contact from the customer record.
TEST_F(SaleBillImportTest, ChoosingTheCustomerAgainFillsWhatTheImportLeftEmpty)
{
    setParameter(&TSysParas::CSINFOSOURCE, QStringLiteral("客户资料"));
    db->exec("update picuslink set faddress='长江路1号',fphone='0571-1',ffax='0571-2',"
             "flinker='王五' where FName=?",
             {QStringLiteral("甲公司")});
    auto w = open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    messages->answer(true);
    importLines(*w, {"2:1"});
    for (const char *empty : {"edcsbianma", "edcsaddress", "edcsphone", "edcsfax", "edcslinker"})
        EXPECT_EQ(header(*w, empty), "") << empty;

    child<QLineEdit>(*w, "edcs")->setFocus();
    child<QLineEdit>(*w, "edmemo")->setFocus();
    const std::pair<const char *, const char *> filled[] = {
        {"edcs", "甲公司"},      {"edcsbianma", "JA"},  {"edcsaddress", "长江路1号"},
        {"edcsphone", "0571-1"}, {"edcsfax", "0571-2"}, {"edcslinker", "王五"},
        {"edmemo", "加急"},      {"edaddress", "新址"},
    };
    for (const auto &[control, text] : filled)
        EXPECT_EQ(header(*w, control), QString::fromUtf8(text)) << control;
}

} // namespace
