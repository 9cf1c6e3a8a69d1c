// The customer statement without its window: which lines a search lists and how they read, the
// balance panel, the paid amounts written before a print, the print rows, and the statement's
// seed template printed to PDF.
#include "../printing/ReportTestUtil.h"
#include "SaleStatementFixture.h"
#include "TestDb.h"

#include "base/SysParas.h"
#include "db/SeedTemplates.h"
#include "finance/SaleStatement.h"
#include "printing/ui_Report.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const DateRange kMarch{kMarchFirst, kMarchLast};

class SaleStatementTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.00");
        SysParas.jineround = QStringLiteral("#0.00");
        SysParas.weighrround = QStringLiteral("#0.00");
        AddStatementHistory(*db);
    }

    // "bill/line" of every listed line, in order.
    QStringList lines(const ListResult &r)
    {
        const int no = r.member().fieldIndex(QStringLiteral("fbillno"));
        const int type = r.member().fieldIndex(QStringLiteral("ftype"));
        QStringList out;
        for (int i = 0; i < r.rows(); ++i)
            out << r.text(i, no) + QLatin1Char('/') + r.text(i, type);
        return out;
    }
    QString cell(const ListResult &r, int row, const char *field)
    {
        return r.cellText(row, r.member().fieldIndex(QString::fromLatin1(field)));
    }
    QString paid(int id, int entry, const char *column)
    {
        return db->scalarText(QStringLiteral("select %1 from cqsalebill where FInterID=? and "
                                             "FEntryID=?")
                                  .arg(QLatin1String(column)),
                              {id, entry});
    }
    void refuseUpdatesOf(int id)
    {
        if (db->isPg()) {
            db->exec("create function refuse_paid() returns trigger as $$ begin raise exception "
                     "'paid refused'; end $$ language plpgsql");
            db->exec(QStringLiteral("create trigger refuse_paid before update on cqsalebill for "
                                    "each row when (old.FInterID=%1) execute function "
                                    "refuse_paid()")
                         .arg(id));
        } else {
            db->exec(QStringLiteral("create trigger refuse_paid before update on cqsalebill "
                                    "when old.FInterID=%1 begin select raise(abort, "
                                    "'paid refused'); end")
                         .arg(id));
        }
    }
};

TEST_F(SaleStatementTest, WordsNarrowTheNonVoidLinesOfTheRangeAsBoundGroups)
{
    const struct {
        const char *words;
        QStringList expected; // bill number / kind, in order
    } cases[] = {
        // Deliveries of the first customer by date, then its return (dated earlier), then the
        // other customer; the void note and the bills outside the range never; a customer name
        // stored twice does not repeat a line.
        {"", {"XS-001/1", "XS-001/1", "XS-002/1", "TH-001/2", "XS-004/1"}},
        {"  ", {"XS-001/1", "XS-001/1", "XS-002/1", "TH-001/2", "XS-004/1"}},
        // Two words found in different columns (customer and bill number).
        {"华东 xs-002", {"XS-002/1"}},
        {"二厂 XS-001", {}},
        // Quote, percent and underscore are only themselves.
        {"'", {"XS-002/1"}},
        {"O'Brien", {"XS-002/1"}},
        {"%", {"XS-001/1", "XS-001/1"}},
        {"_", {}},
        // Product name and status are searched too.
        {"合页", {"XS-001/1", "TH-001/2"}},
        {"已打印", {"XS-002/1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(lines(SearchSaleStatement(*db, kMarch, QString::fromUtf8(c.words))), c.expected);
    }
    // Both ends of the range are whole days.
    EXPECT_EQ(lines(SearchSaleStatement(*db, {kMarchLast, kMarchLast}, QString())),
              QStringList({"XS-004/1"}));
    EXPECT_TRUE(
        lines(SearchSaleStatement(*db, {QDate(2026, 5, 1), QDate(2026, 5, 31)}, "")).empty());
}

TEST_F(SaleStatementTest, LinesReadAsTheStatementShowsThem)
{
    // The name is also part of the other customer's: its lines follow.
    const ListResult r = SearchSaleStatement(*db, kMarch, kStatementCustomer);
    ASSERT_EQ(r.rows(), 5);
    const struct {
        int row;
        const char *field, *text;
    } cases[] = {
        {0, "fsalesyle", "送货"},
        {0, "fqty", "10.00"},
        {0, "fprice", "3.50"},
        {0, "famount", "35.00"},
        {0, "FDate", "2026-03-05"},
        // A line of zeros shows empty cells.
        {1, "fqty", ""},
        {1, "fprice", ""},
        {1, "famount", ""},
        {1, "fweight", ""},
        // The return: its word, negative quantity and amount.
        {3, "fsalesyle", "退货"},
        {3, "fqty", "-2.00"},
        {3, "famount", "-7.00"},
        {3, "ftype", "2"},
        {4, "fcs", "华东五金二厂"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cell(r, c.row, c.field), QString::fromUtf8(c.text)) << c.row << c.field;
    // The print rows carry the model and size together.
    const ReportRows rows = StatementPrintRows(*db, kMarch, kStatementCustomer, {}, "张三");
    EXPECT_EQ(rows.text(0, rows.columnIndex("FXinghaoguige")), "不锈钢合页/4寸");
}

TEST_F(SaleStatementTest, AReadOfSomeFieldsGivesTheirCellsAsTheWholeReadDoes)
{
    db->exec("update cqsalebill set fmemo2='二号', FJIANQTY=3, fcsphone='021' where FInterID=2");
    const struct {
        const char *words;
        QStringList fields;
    } cases[] = {
        // Only what every read takes.
        {"", {}},
        // The computed kind word (its values bound before the row filter's), numbers, a date.
        {"华东五金", {"fsalesyle", "FQTY", "famount", "FDate", "fprice"}},
        // Words in a column that is not read; a hidden remark and a footer sum.
        {"O'Brien", {"fmemo2", "FJIANQTY", "fweight", "fcsphone"}},
        {"100% 合页", {"fmemo", "fxinghao", "fsalesyle", "FTDQty1"}},
        // Every field, in another order, and a name that is no field of the statement.
        {"",
         [] {
             QStringList all{"nosuchfield"};
             for (const ListField &f : SaleStatementMember().fields)
                 all.prepend(QString::fromLatin1(f.name));
             return all;
         }()},
    };
    const QStringList always{"FInterID", "fbillno", "ftype", "FBillStatus", "fcs"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        SCOPED_TRACE(c.fields.join(','));
        const QString words = QString::fromUtf8(c.words);
        const ListResult whole = SearchSaleStatement(*db, kMarch, words);
        const ListResult part = SearchSaleStatement(*db, kMarch, words, c.fields);
        ASSERT_GT(whole.rows(), 0);
        ASSERT_EQ(part.rows(), whole.rows());
        const ListMember &m = part.member();
        // The member's fields that are read, and nothing else.
        int read = 0;
        for (const ListField &f : SaleStatementMember().fields) {
            const QString name = QString::fromLatin1(f.name);
            const bool wanted = c.fields.contains(name, Qt::CaseInsensitive) ||
                                always.contains(name, Qt::CaseInsensitive);
            EXPECT_EQ(m.fieldIndex(name) >= 0, wanted) << f.name;
            if (!wanted)
                continue;
            ++read;
            for (int r = 0; r < whole.rows(); ++r) {
                EXPECT_EQ(part.billId(r), whole.billId(r));
                EXPECT_EQ(cell(part, r, f.name), cell(whole, r, f.name)) << f.name << " " << r;
                EXPECT_EQ(part.number(r, m.fieldIndex(name)),
                          whole.number(r, whole.member().fieldIndex(name)))
                    << f.name << " " << r;
            }
        }
        EXPECT_EQ(static_cast<int>(m.fields.size()), read);
        // The footer sums those read.
        for (const char *sum : SaleStatementMember().footerSums)
            EXPECT_EQ(std::count_if(m.footerSums.begin(), m.footerSums.end(),
                                    [&](const char *s) { return qstricmp(s, sum) == 0; }),
                      m.fieldIndex(QString::fromLatin1(sum)) >= 0 ? 1 : 0)
                << sum;
        // The same read asked again shares its member.
        EXPECT_EQ(&SaleStatementMember(c.fields), &m);
    }
    // The hidden remark read when asked for.
    const ListResult r = SearchSaleStatement(*db, kMarch, "O'Brien", {"fmemo2"});
    ASSERT_EQ(r.rows(), 1);
    EXPECT_EQ(cell(r, 0, "fmemo2"), "二号");
}

TEST_F(SaleStatementTest, ThePanelShowsTheNamedCustomersBalancesOnlyWithWords)
{
    const StatementPanel none = StatementBalances(*db, kMarch, "  ");
    EXPECT_FALSE(none.shown);
    for (const QString &v : {none.C1, none.C2, none.C3, none.C4})
        EXPECT_EQ(v, "0");
    EXPECT_EQ(none.L1, "截止至2026-02-28的欠款数");
    EXPECT_EQ(none.L2, "截止至2026-03-31的欠款数");
    EXPECT_EQ(none.L11, "期间内(2026-03-01~2026-03-31)新增收款");
    EXPECT_EQ(none.L12, "期间内(2026-03-01~2026-03-31)新增货款");

    const StatementPanel p = StatementBalances(*db, kMarch, " " + kStatementCustomer + " ");
    EXPECT_TRUE(p.shown);
    EXPECT_EQ(p.customer, kStatementCustomer);
    // Before: the note of 28 February. March: 35 + 15 - 7 of sales (the void note left out),
    // 20 received (the void receipt left out).
    EXPECT_EQ(p.C1, "50.00");
    EXPECT_EQ(p.C2, "73.00");
    EXPECT_EQ(p.C3, "20.00");
    EXPECT_EQ(p.C4, "43.00");
    EXPECT_DOUBLE_EQ(p.C2.toDouble() - p.C1.toDouble(), p.C4.toDouble() - p.C3.toDouble());

    // Two words are taken whole as one customer name: nobody's.
    const StatementPanel two = StatementBalances(*db, kMarch, kStatementCustomer + " XS-001");
    EXPECT_TRUE(two.shown);
    for (const QString &v : {two.C1, two.C2, two.C3, two.C4})
        EXPECT_EQ(v, "0.00");
}

TEST_F(SaleStatementTest, PaidAmountsGoOnTheFirstLineOfEachListedBillOnly)
{
    const ListResult r = SearchSaleStatement(*db, kMarch, kStatementCustomer);
    const std::vector<StatementBill> bills = ListedStatementBills(r);
    ASSERT_EQ(bills.size(), 4u);
    // Since it was listed, another bill is stored under the id of bill 3.
    db->exec("update cqsalebill set fbillno='XS-别的单' where FInterID=3");
    WriteStatementPaidAmounts(*db, bills);
    const struct {
        int id, entry;
        const char *amount, *date;
    } cases[] = {
        // A valid and a void receipt: the valid one's amount and date.
        {1, 1, "20.00", "2026-03-20"},
        // Later lines keep what they held.
        {1, 2, "旧值", "旧日期"},
        // No receipt.
        {2, 1, "0.00", ""},
        {5, 1, "0.00", ""},
        // The bill under a listed id that is not the listed one: the listed number's figures
        // are not its own.
        {3, 1, "旧值", "旧日期"},
        // Not listed: the bill outside the range, and the return that shares a listed note's
        // number.
        {6, 1, "旧值", "旧日期"},
        {8, 1, "旧值", "旧日期"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(paid(c.id, c.entry, "FAleadyPayAmount"), QString::fromUtf8(c.amount)) << c.id;
        EXPECT_EQ(paid(c.id, c.entry, "FLastPayDate"), QString::fromUtf8(c.date)) << c.id;
    }
}

TEST_F(SaleStatementTest, AFailureAtTheThirdBillWritesNoPaidAmountAtAll)
{
    const std::vector<StatementBill> bills =
        ListedStatementBills(SearchSaleStatement(*db, kMarch, kStatementCustomer));
    ASSERT_EQ(bills.size(), 4u);
    refuseUpdatesOf(static_cast<int>(bills[2].interId));
    EXPECT_THROW(WriteStatementPaidAmounts(*db, bills), DbError);
    for (int id : {1, 2, 3, 5})
        EXPECT_EQ(paid(id, 1, "FAleadyPayAmount"), "旧值") << id;
}

TEST_F(SaleStatementTest, PrintRowsCarryTheSearchTheDatesAndWithAPanelTheCustomer)
{
    const StatementPanel panel = StatementBalances(*db, kMarch, kStatementCustomer);
    WriteStatementPaidAmounts(
        *db, ListedStatementBills(SearchSaleStatement(*db, kMarch, kStatementCustomer)));
    const ReportRows with = StatementPrintRows(*db, kMarch, kStatementCustomer, panel, "张三");
    ASSERT_EQ(with.rowCount(), 5);
    const struct {
        const char *column, *text;
    } cases[] = {
        {"截止至开始日期的欠款数", "50.00"},
        {"截止至结束日期的欠款数", "73.00"},
        {"期间内新增收款", "20.00"},
        {"期间内新增货款", "43.00"},
        // The customer stored twice: one address, not two rows.
        {"客户地址", "上海市嘉定区叶城路88号"},
        {"客户电话", "021-5555 0101"},
        {"联系人", "王经理"},
        {"FBegDate", "2026-03-01"},
        {"FEndDate", "2026-03-31"},
        {"FUserName", "张三"},
        {"fbillno", "XS-001"},
        {"FAleadyPayAmount", "20.00"},
        {"FLastPayDate", "2026-03-20"},
    };
    for (const auto &c : cases) {
        const int col = with.columnIndex(QString::fromUtf8(c.column));
        ASSERT_GE(col, 0) << c.column;
        EXPECT_EQ(with.text(0, col), QString::fromUtf8(c.text)) << c.column;
    }
    EXPECT_GE(with.columnIndex("空白内容"), 0);

    // Without the panel no customer columns.
    const ReportRows without = StatementPrintRows(*db, kMarch, QString(), {}, "张三");
    EXPECT_EQ(without.rowCount(), 5);
    for (const char *c : {"截止至开始日期的欠款数", "客户地址", "联系人"})
        EXPECT_LT(without.columnIndex(QString::fromUtf8(c)), 0) << c;
}

TEST_F(SaleStatementTest, TheSeedTemplatePrintsTheCustomerPeriodLinesAndFigures)
{
    db->exec("delete from cqprintpara");
    db->exec("insert into cqprintpara(FItemID,FName,FValue,FHide,FIndex) values "
             "(1,'公司名称','衡舟五金商行',0,1)");
    db->exec("delete from cq_doc_template");
    ASSERT_EQ(InsertMissingSeedTemplatesOfKind(*db, 1001), 1);
    const QString name = db->scalarText("select FName from cq_doc_template where FGongneng=1001");
    const QByteArray content =
        db->scalar("select FContent from cq_doc_template where FName=?", {name}).toByteArray();

    const StatementPanel panel = StatementBalances(*db, kMarch, kStatementCustomer);
    WriteStatementPaidAmounts(
        *db, ListedStatementBills(SearchSaleStatement(*db, kMarch, kStatementCustomer)));
    const ReportRows rows = StatementPrintRows(*db, kMarch, kStatementCustomer, panel, "张三");

    TempProgramFolder folder;
    Report report;
    ASSERT_TRUE(report.LoadFromBytes(content, name + ".grf")) << report.errorString();
    ASSERT_NE(report.DetailGrid(), nullptr);
    report.DetailGrid()->setRecordset(rows);
    const QString pdf = QDir(folder.path()).filePath("statement.pdf");
    ASSERT_TRUE(report.ExportPdf(pdf)) << report.errorString();
    auto squeezed = [](QString s) { return s.remove(QRegularExpression("\\s")); };
    const QString text = pdfText(pdf);
    const QString flat = squeezed(text);
    for (const char *s : {"衡舟五金商行",  "华东五金",   "上海市嘉定区叶城路88号",
                          "021-5555 0101", "王经理",     "2026-03-01",
                          "2026-03-31",    "XS-001",     "XS-002",
                          "TH-001",        "不锈钢合页", "膨胀螺丝",
                          "退货",          "35.00",      "-7.00",
                          "20.00",         "2026-03-20", "0.00",
                          "50.00",         "73.00",      "43.00",
                          "张三"})
        EXPECT_TRUE(flat.contains(squeezed(QString::fromUtf8(s)))) << s << "\n"
                                                                   << text.toStdString();
    saveShots(report, "statement", 1);
}

} // namespace
