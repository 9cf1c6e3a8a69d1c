// What a print of a bill hands its template: the view of the kind and option, the rows in line
// order, the boxed digits of the total, the eight figures of a delivery note, and the "已打印"
// stamp after each print sent, with the run's log entry once it sent one.

#include "BillTemplates.h"
#include "ReportTestUtil.h"
#include "ShownBills.h"
#include "bills/BillTestSupport.h"

#include "base/Numbers.h"
#include "printing/BillPrint.h"
#include "printing/ui_BillPrintRun.h"
#include "printing/ui_Report.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>

using namespace vorda;
using namespace vorda::test;

namespace {

class BillPrintTest : public BillDbTest {
protected:
    // Each test starts from an amount mask with thousands separators and from an empty
    // cqprintpara. The boxed-digit case relies on the mask to show that separators never reach the
    // digits, and the empty table means only print parameters a test inserts join the rows.
    void SetUp() override
    {
        BillDbTest::SetUp();
        SysParas.jineround = QStringLiteral("#,##0.00");
        db->exec("delete from cqprintpara");
    }
    // A delivery note of one customer with one line per amount.
    void note(qint64 id, const QString &customer, std::vector<double> amounts,
              const QString &status = QStringLiteral("未打印"), double receipt = 0)
    {
        // Every line is one 螺丝 of quantity 1 whose amount is the given value, so a bill's total is
        // the sum of its amounts; an empty list gives a bill with no lines.
        std::vector<Values> lines;
        for (double a : amounts)
            lines.push_back({{"fxinghao", QStringLiteral("螺丝")}, {"fqty", 1.0}, {"famount", a}});
        // The bill number is XS- plus the id, which the run tests find in the printed text and use
        // as the log memo. The receipt goes to FSelfShoukuanAmount and is read back as the figure
        // 本次收款.
        InsertBillRows(*db, id, 1,
                       {{"fbillno", QStringLiteral("XS-%1").arg(id)},
                        {"fcs", customer},
                        {"FDate", QStringLiteral("2024-03-05")},
                        {"FBillStatus", status},
                        {"FSelfShoukuanAmount", receipt}},
                       lines);
    }
    std::map<QString, QString> texts(const BillPrintValues &v)
    {
        // Copying into a std::map sorts by key, so the comparisons below hold whatever order the
        // values come in, and a failure prints a readable map.
        std::map<QString, QString> out(v.texts.begin(), v.texts.end());
        return out;
    }
    std::map<QString, double> numbers(const BillPrintValues &v)
    {
        return std::map<QString, double>(v.numbers.begin(), v.numbers.end());
    }
    QString status(const char *table, const char *key, qint64 id)
    {
        // The table and key column are pasted into the statement; only the id is bound.
        return db->scalarText(QStringLiteral("select FBillStatus from %1 where %2=?")
                                  .arg(QLatin1String(table), QLatin1String(key)),
                              {id});
    }
};

TEST_F(BillPrintTest, EachKindAndOptionReadsItsView)
{
    struct Case {
        int kind, option;
        bool multi;
        const char *view;
    };
    const Case cases[] = {
        {103, 0, false, "pntSaleBill"},
        {103, 1, false, "pntSaleBillNoPrice"},
        {103, 2, false, "pntSaleBillNoPriceNoAmount"},
        {103, 3, false, "piNullPntTable"},
        {103, 3, true, ""},
        {103, 1, true, "pntSaleBillNoPrice"},
        {105, 1, false, "pntSaleBillNoPrice"},
        {105, 3, false, ""},
        {102, 2, false, "pntOrderBillNoPriceNoAmount"},
        {1, 0, false, "pntStockBill"},
        {2, 1, false, "pntStockBillNoPrice"},
        {104, 0, false, "pntSaleShouKuan"},
        {104, 2, false, "pntSaleShouKuan"},
        {104, 3, false, "pntSaleShouKuan"},
        {150, 1, false, "pntPiperFinance"},
        {151, 3, false, "pntPiperFinance"},
        {1001, 0, false, ""},
    };
    // Option 3 of a single sale bill reads piNullPntTable, but a multi-bill run reads nothing.
    // Kind 104 reads the same view for every option, and an unknown kind such as 1001 gives an
    // empty name.
    for (const Case &c : cases)
        EXPECT_EQ(BillPrintView(c.kind, c.option, c.multi), QString::fromLatin1(c.view))
            << c.kind << "/" << c.option << (c.multi ? " multi" : "");
}

TEST_F(BillPrintTest, RowsFollowTheLinesAndTheOptionWithParametersInFront)
{
    // The second parameter is hidden (FHide 1) and shares its name 单号 with a view column; the loop
    // below shows that its value still prints in that column.
    db->exec("insert into cqprintpara(FItemID,FName,FValue,FHide,FIndex) values "
             "(1,'公司名称','衡舟五金',0,1),(2,'单号','参数单号',1,2)");
    InsertBillRows(*db, 7, 1, {{"fbillno", QStringLiteral("XS-7")}, {"fcs", QStringLiteral("甲")}},
                   {{{"FEntryID", 0}, {"fguige", QStringLiteral("A")}, {"fprice", 2.0}},
                    {{"fguige", QStringLiteral("B")}, {"fprice", 3.0}}});
    // Lines stored out of order print in line order.
    db->exec("update cqsalebill set FEntryID=3 where FInterID=7 and fguige='A'");
    // This puts a second bill in the same table; the row counts below show that only bill 7's
    // lines are read.
    InsertDeliveryNote(*db, 8, 1);

    struct Case {
        int option;
        int rows;
        QString firstGuige, firstPrice;
    };
    // Option 0 prints line B's price of 3, since B comes first once line A moves to entry 3.
    // Option 1 leaves the price empty, and option 3 gives one row with neither. The price is
    // compared as a number, whatever its formatting, and separately for emptiness, so an empty
    // price is not confused with a formatted zero.
    for (const Case &c : {Case{0, 2, "B", "3"}, Case{1, 2, "B", ""}, Case{3, 1, "", ""}}) {
        SCOPED_TRACE(c.option);
        const ReportRows rows = ReadBillPrintRows(*db, 103, c.option, 7);
        ASSERT_EQ(rows.rowCount(), c.rows);
        EXPECT_EQ(rows.text(0, rows.columnIndex("规格")), c.firstGuige);
        EXPECT_EQ(StrToNum(rows.text(0, rows.columnIndex("单价"))), StrToNum(c.firstPrice));
        EXPECT_EQ(rows.text(0, rows.columnIndex("单价")).isEmpty(), c.firstPrice.isEmpty());
        EXPECT_EQ(rows.text(0, rows.columnIndex("公司名称")), "衡舟五金");
        // A print parameter named like a view column prints in its place.
        EXPECT_EQ(rows.text(0, rows.columnIndex("单号")), "参数单号");
    }
    EXPECT_EQ(ReadBillPrintRows(*db, 103, 0, 7).text(1, 0), QString()); // 空白内容
    // Combinations whose view name is empty in the table above yield rows with no columns at all.
    EXPECT_EQ(ReadBillPrintRows(*db, 105, 3, 7).columnCount(), 0);
    EXPECT_EQ(ReadBillPrintRows(*db, 103, 3, 7, true).columnCount(), 0);
}

TEST_F(BillPrintTest, BoxedDigitsOfTheBillTotal)
{
    struct Case {
        std::vector<double> amounts;
        std::map<QString, QString> digits;
    };
    // Worked number for the first case: 123.4 puts 零 in 分, 肆 in 角, 叁 in 个, 贰 in 十 and 壹 in 百, with
    // no 千 entry. A bill without lines and a bill of 0 both give only the three lowest positions,
    // each 零. In the last case 1000 plus the absolute 234.56 is 1234.56, read digit by digit from
    // 陆 up to 壹.
    const Case cases[] = {
        {{123.4}, {{"分位", "零"}, {"角位", "肆"}, {"个位", "叁"}, {"十位", "贰"}, {"百位", "壹"}}},
        {{}, {{"分位", "零"}, {"角位", "零"}, {"个位", "零"}}},
        {{0}, {{"分位", "零"}, {"角位", "零"}, {"个位", "零"}}},
        // Returned lines count by their absolute amount; the separators of the amount mask never
        // reach the digits.
        {{1000, -234.56},
         {{"分位", "陆"},
          {"角位", "伍"},
          {"个位", "肆"},
          {"十位", "叁"},
          {"百位", "贰"},
          {"千位", "壹"}}},
    };
    qint64 id = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(id);
        // Each case writes a fresh bill, 41 to 44, and kinds 103 and 105 must give the same digits
        // for it.
        note(++id, "甲", c.amounts);
        EXPECT_EQ(texts(ReadBillPrintValues(*db, 103, id)), c.digits);
        EXPECT_EQ(texts(ReadBillPrintValues(*db, 105, id)), c.digits);
    }
}

TEST_F(BillPrintTest, DeliveryNoteFigures)
{
    // Bill 31 of 丁 is void, so for bill 32 the previous bill is 30 and its 1234 counts once. 乙's
    // bill 11 carries a receipt of 100.
    note(5, "丙", {50});
    note(10, "乙", {100, 200});
    note(11, "乙", {500}, "未打印", 100);
    note(30, "丁", {1234});
    note(31, "丁", {99}, "已作废");
    note(32, "丁", {1500, 500});
    struct Case {
        const char *what;
        qint64 id;
        double total, receivable, withoutBill, previousTotal, previousOpen, receipt, withoutReceipt,
            withoutBoth;
    };
    // Trace of 500/800/100: 乙's bills total 300 and 500, giving 客户应收额 800 and 300 without this
    // bill. Bill 10 is the previous one, at 300, and none of it is received. 不含本次收款 is 800 plus
    // the receipt of 100, which is 900, and taking away this bill's 500 leaves 400. The other
    // cases keep the same relations with no receipt.
    const Case cases[] = {
        {"first bill of the customer", 5, 50, 50, 0, 0, 0, 0, 50, 0},
        {"500/800/100", 11, 500, 800, 300, 300, 300, 100, 900, 400},
        {"void previous bill, thousands", 32, 2000, 3234, 1234, 1234, 1234, 0, 3234, 1234},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<QString, double> expected = {
            {"本单总金额", c.total},
            {"客户应收额", c.receivable},
            {"不含本单客户应收额", c.withoutBill},
            {"上单总金额", c.previousTotal},
            {"上单未收款", c.previousOpen},
            {"本次收款", c.receipt},
            {"不含本次收款客户应收额", c.withoutReceipt},
            {"不含本次收款不含本单客户应收额", c.withoutBoth},
        };
        EXPECT_EQ(numbers(ReadBillPrintValues(*db, 103, c.id)), expected);
    }
    // Only a delivery note has them.
    EXPECT_TRUE(ReadBillPrintValues(*db, 105, 11).numbers.empty());
}

// The figures of a note stored under "acme" are those of the customer "ACME": its previous bill
// and its receivable under any spelling that differs in ASCII letter case only; a letter beyond
// ASCII in another case is another customer.
TEST_F(BillPrintTest, DeliveryNoteFiguresTakeEverySpellingOfTheCustomer)
{
    note(60, "ACME", {100});
    note(61, "Acme Ltd", {1000}); // another customer
    note(62, "acme", {50});
    // A receipt of 30 is filed under a third spelling, aCmE. For bill 62 the receivable is 100
    // plus 50 minus 30, which is 120, while Acme Ltd's 1000 stays out. Bill 64 under äcme sees
    // neither Äcme's 7 nor any earlier bill, so its previous figures are 0.
    db->exec("insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fcs,famount,FBillStatus) "
             "values (1,1,1,'2024-03-06','aCmE',30,'未打印')");
    note(63, "Äcme", {7});
    note(64, "äcme", {9});
    struct Case {
        const char *what;
        qint64 id;
        double total, receivable, previousTotal, previousOpen;
    };
    const Case cases[] = {
        {"stored under another case than its previous bill", 62, 50, 120, 100, 100},
        {"a letter beyond ASCII in another case", 64, 9, 9, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<QString, double> n = numbers(ReadBillPrintValues(*db, 103, c.id));
        EXPECT_EQ(n.at("本单总金额"), c.total);
        EXPECT_EQ(n.at("客户应收额"), c.receivable);
        EXPECT_EQ(n.at("不含本单客户应收额"), c.receivable - c.total);
        EXPECT_EQ(n.at("上单总金额"), c.previousTotal);
        EXPECT_EQ(n.at("上单未收款"), c.previousOpen);
    }
}

TEST_F(BillPrintTest, TheStampFollowsTheStatusAndTheKind)
{
    struct Table {
        int kind;
        const char *table, *key;
        bool stamp;
    };
    // Only the cqsalebill kinds (103 and 105) have fdayin checked; the status change itself is
    // expected on every table.
    const Table tables[] = {
        {103, "cqsalebill", "FInterID", true},   {105, "cqsalebill", "FInterID", true},
        {102, "cqorderbill", "FInterID", false}, {1, "cqstockbill", "FInterID", false},
        {2, "cqstockbill", "FInterID", false},   {104, "cqsaleshoukuan", "FInterID", false},
        {150, "piperfinance", "FItemID", false}, {151, "piperfinance", "FItemID", false},
    };
    const std::pair<const char *, const char *> statuses[] = {
        {"未打印", "已打印"}, {"已打印", "已打印"}, {"已签回", "已签回"},
        {"已收款", "已收款"}, {"已作废", "已作废"},
    };
    qint64 id = 100;
    for (const Table &t : tables)
        for (const auto &[before, after] : statuses) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(t.kind).arg(before).toStdString());
            ++id;
            // Each row holds only its key and status, with one fresh id per kind and status.
            db->exec(QStringLiteral("insert into %1(%2,FBillStatus) values(?,?)")
                         .arg(QLatin1String(t.table), QLatin1String(t.key)),
                     {id, QString::fromUtf8(before)});
            // A bill is stamped, and the call returns true, only from 未打印 or 已打印. 已签回, 已收款 and 已作废
            // stay as they are, and the call returns false.
            const bool marks =
                QString::fromUtf8(before) == "未打印" || QString::fromUtf8(before) == "已打印";
            EXPECT_EQ(MarkPrintedByKind(*db, t.kind, StoredAsShownForPrint(*db, t.kind, id),
                                        "打印员", "2024-05-06 07:08:09"),
                      marks);
            EXPECT_EQ(status(t.table, t.key, id), QString::fromUtf8(after));
            if (t.stamp) {
                // The printer's name lands in fdayin only when the bill was stamped.
                EXPECT_EQ(db->scalarText("select fdayin from cqsalebill where FInterID=?", {id}),
                          marks ? "打印员" : "");
            }
        }
    // An unknown kind and a bill id of 0 never stamp.
    EXPECT_FALSE(MarkPrintedByKind(*db, 1001, ShownBill{5}, "打印员", "2024-05-06 07:08:09"));
    EXPECT_FALSE(MarkPrintedByKind(*db, 103, ShownBill{0}, "打印员", "2024-05-06 07:08:09"));
}

// --- the run on a report object ---------------------------------------------------------------

// The bill number, the lines and three boxed digits with the template's own values.
QByteArray runTemplate()
{
    // Starting from the delivery-note template, three parameter items are placed 14 apart, at x 0,
    // 14 and 28. Each parameter's own value is 模 plus the first character of its name, so 千位 shows
    // 模千 whenever a print leaves it unset.
    ReportTemplate t = NoteTemplate(QString());
    double x = 0;
    for (const char *name : {"千位", "百位", "个位"}) {
        const QString digit = QString::fromUtf8(name);
        t.parameters.push_back({digit, false, QStringLiteral("模") + digit.left(1)});
        t.pageHeader.items.push_back(PrintItem(ReportItemType::Parameter, digit, x, 6, 12));
        x += 14;
    }
    return WriteReportTemplate(t);
}

class BillPrintRunTest : public BillPrintTest {
protected:
    void SetUp() override
    {
        BillPrintTest::SetUp();
        output = std::make_unique<ReportOutput::Script>(out.path());
        ASSERT_TRUE(report.LoadFromBytes(runTemplate(), "run.grf"));
    }
    void TearDown() override
    {
        output.reset();
        BillPrintTest::TearDown();
    }
    QString jobText(size_t job)
    {
        // An index past the last job gives an empty text, so a missing job fails a contains check
        // instead of reading out of range.
        return job < output->jobs().size() ? pdfText(output->jobs()[job].file) : QString();
    }
    // A delivery note as the window printing it shows it.
    ShownBill shown(qint64 id) { return StoredAsShownForPrint(*db, 103, id); }
    // A run of the job that logs "打印" with `memo`.
    static BillPrintJob logged(BillPrintJob job, const QString &memo)
    {
        // Every run logs under module 送货单 and action 打印; the memo differs per test or case, and
        // entries() selects on it.
        job.log = PrintLog{QStringLiteral("送货单"), QStringLiteral("打印"), memo};
        return job;
    }
    // The entries "module|action|memo" logged with `memo`.
    QStringList entries(const QString &memo)
    {
        QStringList out;
        Query q =
            db->query("select FModule,FFunction,FMemo from piOperation where FMemo=?", {memo});
        while (q.next())
            out << QStringList{q.text(0), q.text(1), q.text(2)}.join('|');
        return out;
    }

    QTemporaryDir out;
    std::unique_ptr<ReportOutput::Script> output;
    Report report;
};

TEST_F(BillPrintRunTest, AMultiBillRunResetsTheDigitsOfTheBillBefore)
{
    // Bill 1 totals 1234, putting 壹 in 千 and 贰 in 百. Bill 2 totals 5 and has only a 个 digit, so
    // for it 千 and 百 must fall back to the template's 模千 and 模百, and no 壹 may carry over from bill
    // 1.
    note(1, "甲", {1234});
    note(2, "甲", {5});
    RunBillPrintJob(report, *db,
                    logged({103, 0, {shown(1), shown(2)}, {}, false, true}, QStringLiteral("批量")),
                    nullptr);
    ASSERT_EQ(output->jobs().size(), 2u);
    EXPECT_EQ(entries(QStringLiteral("批量")), QStringList{"送货单|打印|批量"}) << "one per run";
    EXPECT_EQ(output->printDialogs(), 0); // never asks for a printer between bills
    const QString first = jobText(0), second = jobText(1);
    EXPECT_TRUE(first.contains("壹") && first.contains("贰") && first.contains("XS-1"))
        << first.toStdString();
    EXPECT_TRUE(second.contains("模千") && second.contains("模百") && second.contains("伍") &&
                second.contains("XS-2"))
        << second.toStdString();
    EXPECT_FALSE(second.contains("壹")) << second.toStdString();
    EXPECT_EQ(status("cqsalebill", "FInterID", 1), "已打印");
    EXPECT_EQ(status("cqsalebill", "FInterID", 2), "已打印");
}

TEST_F(BillPrintRunTest, ABillIsStampedAndTheRunLoggedOnlyWhenItsPrintWasSent)
{
    // Builds a preview handler that presses the preview's print button the given number of times
    // and then closes the preview.
    const auto fromThePreview = [](int prints) {
        return [prints](QDialog &d) {
            for (int i = 0; i < prints; ++i)
                d.findChild<QAbstractButton *>("btnPrint")->click();
            d.reject();
        };
    };
    struct Case {
        const char *what;
        bool preview, dialog;
        std::function<void(qint64 id)> arrange; // queued answers, what happens meanwhile
        std::function<void(QDialog &)> drive;
        const char *status; // 已打印: printed, and logged once
        const char *told = "";
    };
    const Case cases[] = {
        {"printed", false, false, {}, {}, "已打印"},
        {"printer dialog accepted",
         false,
         true,
         [&](qint64) { output->answerPrintDialog(true); },
         {},
         "已打印"},
        {"printer dialog cancelled", false, true, {}, {}, "未打印"},
        {"printer failed",
         false,
         false,
         [&](qint64) {
             // The job's file cannot be written: the printer fails.
             ASSERT_TRUE(QDir(out.path())
                             .mkdir(QStringLiteral("job-%1.pdf").arg(output->jobs().size() + 1)));
         },
         {},
         "未打印",
         "打印失败，请检查打印机是否可用！"},
        {"saved again elsewhere since it was shown",
         false,
         false,
         [&](qint64 id) {
             // The stored save stamp no longer matches the one taken when the bill was shown, so
             // the run refuses the bill and says why.
             db->exec("update cqsalebill set FSaveStamp='elsewhere' where FInterID=?", {id});
         },
         {},
         "未打印",
         "本单已在别处被修改，不能打印。请重新打开本单后再操作。"},
        {"preview closed", true, false, {}, {}, "未打印"},
        {"printed from the preview", true, false, [&](qint64) { output->answerPrintDialog(true); },
         fromThePreview(1), "已打印"},
        {"printed twice from the preview", true, false,
         [&](qint64) {
             // This queues one printer-dialog answer for each of the two prints from the preview.
             output->answerPrintDialog(true);
             output->answerPrintDialog(true);
         },
         fromThePreview(2), "已打印"},
    };
    qint64 id = 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        note(++id, "甲", {10});
        const ShownBill bill = shown(id);
        const QString memo = QStringLiteral("XS-%1").arg(id);
        if (c.arrange)
            c.arrange(id);
        // Messages are cleared so each case compares only what its own run said.
        messages->clear();
        // Without a driver every dialog is rejected, which closes a preview without printing.
        dialogs->setHandler(c.drive ? c.drive : [](QDialog &d) { d.reject(); });
        RunBillPrintJob(report, *db, logged({103, 0, {bill}, {}, c.preview, c.dialog}, memo),
                        nullptr);
        // Removes the folder that the printer-failed case put in place of the job file, so later
        // jobs can write theirs; in the other cases there is no such folder and the call changes
        // nothing.
        QDir(out.path()).rmdir(QStringLiteral("job-%1.pdf").arg(output->jobs().size() + 1));
        EXPECT_EQ(status("cqsalebill", "FInterID", id), QString::fromUtf8(c.status));
        // A bill counts as sent only when it ended 已打印, and only then must exactly one log entry
        // carry its memo.
        const bool sent = QLatin1String(c.status) == QLatin1String("已打印");
        EXPECT_EQ(entries(memo), sent ? QStringList{"送货单|打印|" + memo} : QStringList{});
        EXPECT_EQ(messages->texts(), *c.told ? QStringList{c.told} : QStringList{});
    }
    // The statement's rows print as handed over; nothing is stamped, the print is logged.
    ReportRows rows(QStringList{"规格", "单号"});
    rows.addRow({"对账行", "对账单"});
    // The statement kind has its rows handed over directly and no bills: its rows print, no bill
    // is stamped, and the run is logged.
    RunBillPrintJob(report, *db,
                    logged({kStatementPrintKind, 0, {}, rows, false, false}, "报表打印"), nullptr);
    EXPECT_TRUE(jobText(output->jobs().size() - 1).contains("对账行"));
    EXPECT_EQ(entries("报表打印"), QStringList{"送货单|打印|报表打印"});
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
}

TEST_F(BillPrintRunTest, ASignBackBetweenPrintAndStampStaysAndAFailedStampSaysWhy)
{
    note(70, "甲", {10});
    // A second connection stands for the other workstation.
    auto other = database->connect();
    // Another workstation signs the bill back while it prints: connected first, so it runs
    // before the stamp.
    auto c = QObject::connect(&report, &Report::PrintEnd, [&] {
        // The bill turns 已签回 after the print ends but before the stamp; the stamp must then leave
        // that status alone, while the run is still logged.
        other->exec("update cqsalebill set FBillStatus='已签回' where FInterID=70");
    });
    RunBillPrintJob(report, *db, logged({103, 0, {shown(70)}, {}, false, false}, "XS-70"), nullptr);
    // Disconnecting here keeps the second run below from being signed back.
    QObject::disconnect(c);
    EXPECT_EQ(status("cqsalebill", "FInterID", 70), "已签回");
    EXPECT_EQ(entries("XS-70"), QStringList{"送货单|打印|XS-70"}) << "the print went out";

    note(71, "甲", {10});
    // A trigger fails every update of cqsalebill, written in each engine's dialect: a plpgsql
    // function and trigger on PostgreSQL, and raise(abort) on SQLite. It makes the stamp itself
    // fail.
    if (db->isPg()) {
        db->exec("create function refuse_stamp() returns trigger as $$ begin raise exception "
                 "'stamp refused'; end $$ language plpgsql");
        db->exec("create trigger refuse_stamp before update on cqsalebill for each row execute "
                 "function refuse_stamp()");
    } else {
        db->exec("create trigger refuse_stamp before update on cqsalebill begin select "
                 "raise(abort, 'stamp refused'); end");
    }
    RunBillPrintJob(report, *db, logged({103, 0, {shown(71)}, {}, false, false}, "XS-71"), nullptr);
    // The failed stamp leaves the bill 未打印 and takes its log entry with it, and the message shown
    // carries the database's error text.
    EXPECT_EQ(status("cqsalebill", "FInterID", 71), "未打印");
    EXPECT_EQ(entries("XS-71"), QStringList{}) << "the entry goes with the stamp";
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->lastText().contains("stamp refused"))
        << messages->lastText().toStdString();
}

} // namespace
