// The finance reports' figures on both engines: customer balances and ledgers, account
// balances and ledgers, income and expense per item or handler. Balances are checked against
// base/Balances (the routines the document windows show), ledgers line by line.
#include "finance/FinanceReports.h"

#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/SysParas.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

const QString kWang = QStringLiteral("王记");
const QString kWu = QStringLiteral("王五");
const QString kReturner = QStringLiteral("李退");
const QString kIdle1 = QStringLiteral("闲一");
const QString kIdle2 = QStringLiteral("闲二");
// Holds a percent sign so the summary's key search can be shown to treat a typed % as a plain
// character.
const QString kPercent = QStringLiteral("百分%行");

// Both ends belong to the range: the ledger and voucher tests expect documents dated on the first
// and the last day.
const DateRange kMarch{QDate(2024, 3, 1), QDate(2024, 3, 31)};

// The helpers insert rows straight into the tables the reports read, bypassing the save routines,
// so amounts, signs, statuses and dates are exactly as given. SetUp and TearDown keep and restore
// the global system parameters around the two-decimal format.
class FinanceReportsTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        saved = SysParas;
        SysParas.jineround = QStringLiteral("#,##0.00");
    }
    void TearDown() override
    {
        SysParas = saved;
        SchemaDbTest::TearDown();
    }

    // A master customer row; the name doubles as its code, and hide sets FHide.
    void customer(const QString &name, int hide = 0)
    {
        db->exec("insert into picuslink(FParentID,FName,FBianma,FHide) values (1,?,?,?)",
                 {name, name, hide});
    }
    // One sales line; several lines of one bill share the id and differ in entry. Type 2 is a
    // return, which the callers give a negative amount.
    void sale(int id, int type, const char *date, const QString &cs, double amount,
              const char *status = kStatusPrinted, int entry = 1)
    {
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,finvoiceno,"
                 "FBillStatus,famount,fmemo) values (?,?,?,?,?,?,'',?,?,'')",
                 {id, entry, type, QStringLiteral("XS-%1").arg(id), date, cs,
                  QString::fromUtf8(status), amount});
    }
    // A receipt. Callers use type 2 for opening receivables, stored negated, and an empty account
    // for receipts on no account.
    void receipt(int id, int type, const char *date, const QString &cs, double amount,
                 const QString &account = QString(), const char *status = kStatusPrinted)
    {
        db->exec("insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fbillno,fdate,fcs,famount,"
                 "faccount,FBillStatus,fmemo) values (?,1,?,?,?,?,?,?,?,'')",
                 {id, type, QStringLiteral("SK-%1").arg(id), date, cs, amount, account,
                  QString::fromUtf8(status)});
    }
    // An income (type 1) or expense (type 2) voucher; the item goes to fstyle and the handler to
    // fjingshou.
    void voucher(int id, int type, const char *date, const QString &account, double amount,
                 const QString &item = QString(), const QString &handler = QString(),
                 const char *status = kStatusPrinted)
    {
        db->exec("insert into piperfinance(FItemID,ftype,fdate,fbillno,faccount,fstyle,famount,"
                 "fjingshou,FBillStatus,fmemo) values (?,?,?,?,?,?,?,?,?,'')",
                 {id, type, date, QStringLiteral("SR-%1").arg(id), account, item, amount, handler,
                  QString::fromUtf8(status)});
    }
    void payment(int id, const char *date, const QString &account, double amount,
                 const char *status = kStatusPrinted)
    {
        db->exec("insert into cqcgfukuan(FInterID,ftype,fbillno,fdate,faccount,famount,"
                 "FBillStatus,fmemo) values (?,1,?,?,?,?,?,'')",
                 {id, QStringLiteral("FK-%1").arg(id), date, account, amount,
                  QString::fromUtf8(status)});
    }
    void account(int id, const QString &number, double opening)
    {
        db->exec("insert into cqcwaccount(FItemID,FNAME,FBANK,FACCOUNT,FBALANCE) values "
                 "(?,'户','行',?,?)",
                 {id, number, opening});
    }

    TSysParas saved;
};

// A NaN amount marks a side the line does not carry; these helpers count it as 0 so every line
// compares the same way.
double inOf(const LedgerLine &l)
{
    return std::isnan(l.in) ? 0 : l.in;
}
double outOf(const LedgerLine &l)
{
    return std::isnan(l.out) ? 0 : l.out;
}

// --- customers ---

class CustomerReports : public FinanceReportsTest {
protected:
    void SetUp() override
    {
        FinanceReportsTest::SetUp();
        // 王记: opening receivable 100 (stored negated), sales of 50 (two lines) and 30, a
        // receipt of 60 dated between them, a void bill and a void receipt.
        customer(kWang);
        // Type 2 with -100 is an opening receivable of 100, dated before March so it feeds the
        // opening line.
        receipt(1, 2, "2023-12-31", kWang, -100);
        sale(1, 1, "2024-03-02", kWang, 20);
        sale(1, 1, "2024-03-02", kWang, 30, kStatusPrinted, 2);
        receipt(2, 1, "2024-03-03", kWang, 60);
        sale(2, 1, "2024-03-05", kWang, 30);
        sale(3, 1, "2024-03-06", kWang, 1000, kStatusVoid);
        receipt(3, 1, "2024-03-07", kWang, 999, QString(), kStatusVoid);
        // 王五: a bill and an opening receivable both after the end of March.
        receipt(4, 2, "2024-05-01", kWu, -70);
        sale(4, 1, "2024-04-10", kWu, 40);
        // 李退: a delivery of 80 and a return of 25.
        sale(5, 1, "2024-03-10", kReturner, 80);
        sale(6, 2, "2024-03-12", kReturner, -25);
        // Two master customers without any document, one of them hidden, side by side.
        customer(kIdle1);
        customer(kIdle2, 1);
        customer(kPercent);
    }
};

// Lines run opening first, then the sales by date, then the receipts, so the receipt of March 3
// follows the sale of March 5. The two lines of bill 1 show as one line of 50, and void documents
// are absent. The running balance goes 100, +50 = 150, +30 = 180, -60 = 120. The opening counts in
// the total in.
TEST_F(CustomerReports, LedgerRunsSalesFirstThenReceipts)
{
    const Ledger l = CustomerLedger(*db, kMarch, kWang);
    ASSERT_EQ(l.lines.size(), 4u);
    struct Want {
        const char *type;
        double in, out, balance;
    };
    const Want want[] = {
        {"1", 100, 0, 100}, {"1", 50, 0, 150}, {"1", 30, 0, 180}, {"2", 0, 60, 120}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.lines[i].type, QLatin1String(want[i].type));
        EXPECT_DOUBLE_EQ(inOf(l.lines[i]), want[i].in);
        EXPECT_DOUBLE_EQ(outOf(l.lines[i]), want[i].out);
        EXPECT_DOUBLE_EQ(l.lines[i].balance, want[i].balance);
    }
    EXPECT_TRUE(l.lines[0].id.isEmpty());
    EXPECT_EQ(l.lines[0].date, QStringLiteral(" 期初(截至2024-03-01)"));
    EXPECT_TRUE(std::isnan(l.lines[3].in)) << "a receipt has no sales amount";
    EXPECT_DOUBLE_EQ(l.totalIn, 180);
    EXPECT_DOUBLE_EQ(l.totalOut, 60);
    EXPECT_DOUBLE_EQ(l.balance, 120);
    // The closing balance, formatted as the document windows show it, must match the customer's
    // balance to the range end.
    EXPECT_EQ(FormatFloat(SysParas.jineround, l.balance),
              GetReceivableBalance(*db, kWang, ReceivableCustomerTo, "2024-03-31"));
}

// The returner opens at 0, goes to 80 and drops to 55 after the -25 return of bill type 2; the
// opening line carries bill type 0. The May opening receivable still counts in April's opening of
// 70, and the sale of 40 then makes 110. A partial name matches nothing, leaving only a zero
// opening. Starting on March 6 folds 100 + 50 - 60 + 30 = 120 into the opening, with nothing after
// it.
TEST_F(CustomerReports, LedgerCases)
{
    struct Case {
        const char *name;
        QString customer;
        DateRange range;
        std::vector<double> balances; // per line
        std::vector<int> billTypes;
    };
    const Case cases[] = {
        {"a return is a negative sales line of bill type 2",
         kReturner,
         kMarch,
         {0, 80, 55},
         {0, 1, 2}},
        {"the opening counts an opening receivable of any date",
         kWu,
         {QDate(2024, 4, 1), QDate(2024, 4, 30)},
         {70, 110},
         {0, 1}},
        {"the customer must match exactly", QStringLiteral("王"), kMarch, {0}, {0}},
        {"a from-date after the sales puts them in the opening",
         kWang,
         {QDate(2024, 3, 6), QDate(2024, 3, 31)},
         {120},
         {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Ledger l = CustomerLedger(*db, c.range, c.customer);
        ASSERT_EQ(l.lines.size(), c.balances.size());
        for (size_t i = 0; i < l.lines.size(); ++i) {
            EXPECT_DOUBLE_EQ(l.lines[i].balance, c.balances[i]) << i;
            EXPECT_EQ(l.lines[i].billType, c.billTypes[i]) << i;
        }
    }
}

// Names come from master data, hidden ones included, and from documents. Both lists are sorted
// before comparing, so order is not checked. Hiding zeros leaves out the idle and percent names
// and the customer whose documents all fall after March. The key matches part of a name, with %
// and _ taken literally. Each listed balance must equal the balance routine's to the same date.
TEST_F(CustomerReports, SummaryListsEveryNameWithItsBalanceToTheDate)
{
    struct Case {
        const char *name;
        QString key;
        bool hideZero;
        QStringList names; // in order
    };
    const Case cases[] = {
        {"every name: master data (hidden too) and documents",
         QString(),
         false,
         {kReturner, kWu, kWang, kPercent, kIdle2, kIdle1}},
        {"zero balances left out, consecutive ones too", QString(), true, {kReturner, kWang}},
        {"a key finds the names containing it", QStringLiteral("王"), false, {kWu, kWang}},
        {"a typed % is a character", QStringLiteral("%"), false, {kPercent}},
        {"a typed _ is a character", QStringLiteral("_"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = ReceivableSummary(*db, QDate(2024, 3, 31), c.key, c.hideZero);
        QStringList got;
        for (const ReceivableBalanceRow &r : rows) {
            got << r.customer;
            EXPECT_EQ(FormatFloat(SysParas.jineround, r.balance),
                      GetReceivableBalance(*db, r.customer, ReceivableCustomerTo, "2024-03-31"))
                << r.customer.toStdString();
        }
        QStringList want = c.names;
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
    // A name that no line carries any more is nobody's, though the carried totals keep its
    // months at zero: its lines were renamed. A name whose lines cancel out is still listed.
    const QString renamed = QStringLiteral("李退新");
    db->exec("update cqsalebill set fcs=? where fcs=?", {renamed, kReturner});
    const QString even = QStringLiteral("平账");
    // Sale and return cancel to zero, yet with zeros shown the name must still be listed.
    sale(7, 1, "2024-03-13", even, 50);
    sale(8, 2, "2024-03-14", even, -50);
    QStringList listed;
    for (const ReceivableBalanceRow &r : ReceivableSummary(*db, QDate(2024, 3, 31), {}, false))
        listed << r.customer;
    EXPECT_FALSE(listed.contains(kReturner));
    EXPECT_TRUE(listed.contains(renamed));
    EXPECT_TRUE(listed.contains(even));
    // With the renamed lines gone, that name has no document left and must drop out.
    db->exec("delete from cqsalebill where fcs=?", {renamed});
    listed.clear();
    for (const ReceivableBalanceRow &r : ReceivableSummary(*db, QDate(2024, 3, 31), {}, false))
        listed << r.customer;
    EXPECT_FALSE(listed.contains(renamed));

    // 王五's bill and opening receivable lie after the date: nothing owed in March, 110 later.
    for (const auto &r : ReceivableSummary(*db, QDate(2024, 3, 31), kWu, false))
        EXPECT_DOUBLE_EQ(r.balance, 0);
    for (const auto &r : ReceivableSummary(*db, QDate(2024, 5, 1), kWu, false))
        EXPECT_DOUBLE_EQ(r.balance, 110);
}

// --- accounts ---

const QString kBank = QStringLiteral("6222-01");
const QString kIdleBank = QStringLiteral("6222-09");
const QString kLoose = QStringLiteral("LOOSE-1");
const QString kPayOnly = QStringLiteral("PAY-ONLY");

// Account 1 opens at 1000 and account 2 at 250; row 3 is registered without a number. Vouchers,
// receipts and payments then move account 1, some of them void, and two numbers appear only on
// documents.
class AccountReports : public FinanceReportsTest {
protected:
    void SetUp() override
    {
        FinanceReportsTest::SetUp();
        account(1, kBank, 1000);
        account(2, kIdleBank, 250);
        // A registered row without a number must not hide the unregistered numbers.
        db->exec("insert into cqcwaccount(FItemID,FNAME) values (3,'无号')");
        voucher(1, 1, "2024-02-29", kBank, 40, QStringLiteral("利息"));  // before: opening
        voucher(2, 1, "2024-03-01", kBank, 100, QStringLiteral("利息")); // on the from-date
        voucher(3, 2, "2024-03-02", kBank, -30, QStringLiteral("房租")); // stored negative
        voucher(4, 1, "2024-03-03", kBank, 500, QStringLiteral("利息"), QString(), kStatusVoid);
        receipt(1, 1, "2024-03-01", QStringLiteral("客"), 200, kBank);
        payment(1, "2024-03-04", kBank, 50);
        payment(2, "2024-03-05", kBank, 70, kStatusVoid);
        voucher(5, 1, "2024-03-20", kBank, -10, QStringLiteral("利息")); // dated after the receipt
        // Numbers nobody registered: one in receipts and payments, one in payments only.
        receipt(2, 1, "2024-03-01", QStringLiteral("客"), 15, kLoose);
        payment(3, "2024-03-02", kLoose, 5);
        payment(4, "2024-03-02", kPayOnly, 8);
        // A receipt without an account counts for none.
        receipt(3, 1, "2024-03-01", QStringLiteral("客"), 999);
    }
};

// Registered accounts come first, the numberless row showing as an empty account. Then each
// unregistered number appears once, though it is on several documents. Each balance is checked
// against the account balance routine at year end.
TEST_F(AccountReports, SummaryAgreesWithTheAccountBalance)
{
    struct Case {
        const char *name;
        QString typed;
        QStringList accounts;
    };
    const Case cases[] = {
        {"registered first, then unregistered numbers once each",
         QString(),
         {kBank, kIdleBank, QString(), kLoose, kPayOnly}},
        {"a typed registered account", kBank, {kBank}},
        {"a typed unregistered account", kLoose, {kLoose}},
        {"an unknown account", QStringLiteral("nobody"), {}},
        {"a typed quote is a character", QStringLiteral("6222'"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = AccountSummary(*db, c.typed);
        QStringList got;
        for (const AccountBalanceRow &r : rows) {
            got << r.account;
            // The numberless row has no balance routine to compare with.
            if (!r.account.isEmpty()) {
                EXPECT_EQ(FormatFloat(SysParas.jineround, r.balance),
                          GetAccountBalance(*db, r.account, "2024-12-31"))
                    << r.account.toStdString();
            }
        }
        EXPECT_EQ(got, c.accounts);
    }
    const auto rows = AccountSummary(*db, QString());
    // 1000 + 40 + 100 - 30 + 200 - 50 + 10 (absolute) = 1270; no movement: the opening itself.
    EXPECT_DOUBLE_EQ(rows[0].balance, 1270);
    EXPECT_DOUBLE_EQ(rows[1].balance, 250);
    // The unregistered number: a receipt of 15 minus a payment of 5, with no name since no
    // registered row holds it.
    EXPECT_DOUBLE_EQ(rows[3].balance, 10);
    EXPECT_TRUE(rows[3].name.isEmpty());
    // A number seen only on payments goes negative.
    EXPECT_DOUBLE_EQ(rows[4].balance, -8);
}

// The opening folds the registered 1000 and the voucher of February 29 into 1040. Lines follow by
// kind, not date: incomes (type 1), expenses (2), receipts (3), payments (4). A voucher counts by
// its size, so the income stored as -10 adds 10 and the expense stored as -30 takes 30 out.
// Totals: in 1040 + 100 + 10 + 200 = 1350, out 30 + 50 = 80.
TEST_F(AccountReports, LedgerListsByKindWithTheOpeningBeforeTheFromDate)
{
    const Ledger l = AccountLedger(*db, kMarch, kBank);
    struct Want {
        const char *type;
        const char *text;
        double in, out, balance;
    };
    const Want want[] = {
        {"1", "", 1040, 0, 1040},         {"1", "利息", 100, 0, 1140},
        {"1", "利息", 10, 0, 1150},       {"2", "房租", 0, 30, 1120},
        {"3", "应收-收款", 200, 0, 1320}, {"4", "应付-付款", 0, 50, 1270},
    };
    ASSERT_EQ(l.lines.size(), std::size(want));
    for (size_t i = 0; i < l.lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.lines[i].type, QLatin1String(want[i].type));
        // The opening line's text is not checked.
        if (i > 0) {
            EXPECT_EQ(l.lines[i].text, QString::fromUtf8(want[i].text));
        }
        EXPECT_DOUBLE_EQ(inOf(l.lines[i]), want[i].in);
        EXPECT_DOUBLE_EQ(outOf(l.lines[i]), want[i].out);
        EXPECT_DOUBLE_EQ(l.lines[i].balance, want[i].balance);
    }
    EXPECT_DOUBLE_EQ(l.totalIn, 1350);
    EXPECT_DOUBLE_EQ(l.totalOut, 80);
    // The closing balance is compared with the account balance asked for on the day after the
    // range.
    EXPECT_EQ(FormatFloat(SysParas.jineround, l.balance),
              GetAccountBalance(*db, kBank, "2024-04-01"));

    // An account without movement gets only its opening line.
    const Ledger idle = AccountLedger(*db, kMarch, kIdleBank);
    ASSERT_EQ(idle.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(idle.balance, 250);
}

// --- income and expense ---

TEST_F(FinanceReportsTest, VoucherGroupsShowTheirNetAndLinesTheirSize)
{
    // These are March income vouchers for the item and handler sums. One of April and a void one
    // must not count, and one expense stands alone.
    voucher(1, 1, "2024-03-01", kBank, 100, QStringLiteral("利息"), QStringLiteral("张三"));
    voucher(2, 1, "2024-03-31", kBank, -30, QStringLiteral("利息"), QStringLiteral("李四"));
    voucher(3, 1, "2024-03-10", kBank, 7, QString(), QStringLiteral("张三"));
    voucher(4, 1, "2024-03-11", kBank, 8, QStringLiteral("利息收入"), QString());
    voucher(5, 1, "2024-03-12", kBank, 900, QStringLiteral("利息"), QStringLiteral("张三"),
            kStatusVoid);
    voucher(6, 1, "2024-04-01", kBank, 900, QStringLiteral("利息"), QStringLiteral("张三"));
    voucher(7, 2, "2024-03-05", kBank, -40, QStringLiteral("房租"), QStringLiteral("张三"));
    // An item stored as NULL must still form its own group, keyed as an empty item.
    db->exec("update piperfinance set fstyle=NULL where FItemID=3");

    struct Case {
        const char *name;
        VoucherKind kind;
        VoucherGrouping grouping;
        QString item, handler;
        std::vector<std::pair<QString, double>> rows;
    };
    // A group shows the size of its net. The shared item nets 100 - 30 = 70. The handler of the
    // 100 and the 7 gets 107, and the handler with a lone -30 shows 30. Rows come in key order,
    // the empty key first. The item filter takes part of a name, so one character finds both
    // items.
    const Case cases[] = {
        {"by item: +100 and -30 net 70; no item one group",
         VoucherKind::Income,
         VoucherGrouping::Item,
         QString(),
         QString(),
         {{QString(), 7}, {QStringLiteral("利息"), 70}, {QStringLiteral("利息收入"), 8}}},
        {"by handler",
         VoucherKind::Income,
         VoucherGrouping::Handler,
         QString(),
         QString(),
         {{QString(), 8}, {QStringLiteral("张三"), 107}, {QStringLiteral("李四"), 30}}},
        {"the item filter contains",
         VoucherKind::Income,
         VoucherGrouping::Item,
         QStringLiteral("息"),
         QString(),
         {{QStringLiteral("利息"), 70}, {QStringLiteral("利息收入"), 8}}},
        {"both filters apply to either grouping",
         VoucherKind::Income,
         VoucherGrouping::Handler,
         QStringLiteral("利息"),
         QStringLiteral("张"),
         {{QStringLiteral("张三"), 100}}},
        {"expense as its size",
         VoucherKind::Expense,
         VoucherGrouping::Item,
         QString(),
         QString(),
         {{QStringLiteral("房租"), 40}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = VoucherSummary(*db, c.kind, c.grouping, kMarch, c.item, c.handler);
        std::vector<std::pair<QString, double>> got;
        for (const auto &r : rows)
            got.emplace_back(r.key, r.amount);
        EXPECT_EQ(got, c.rows);
    }

    // Detail wants the exact item. It lists the two March vouchers of it, 100 and -30, by size,
    // since they add to 130. Part of the name finds none.
    const auto lines = VoucherDetail(*db, VoucherKind::Income, VoucherGrouping::Item, kMarch,
                                     QStringLiteral("利息"));
    ASSERT_EQ(lines.size(), 2u) << "exact item, range ends included, void left out";
    EXPECT_DOUBLE_EQ(lines[0].amount + lines[1].amount, 130);
    EXPECT_TRUE(
        VoucherDetail(*db, VoucherKind::Income, VoucherGrouping::Item, kMarch, QStringLiteral("息"))
            .empty());
    // A handler's detail lists every item of the handler.
    EXPECT_EQ(VoucherDetail(*db, VoucherKind::Income, VoucherGrouping::Handler, kMarch,
                            QStringLiteral("张三"))
                  .size(),
              2u);
}

// --- over a generated year ---

// A year of random documents for a dozen customers and five accounts (one nobody registered),
// void ones, returns, negative amounts, opening receivables and documents without an account
// among them: every summary row agrees with the balance routines the document windows show.
TEST_F(FinanceReportsTest, SummariesAgreeWithTheBalanceRoutinesOverAGeneratedYear)
{
    // A fixed seed makes every run generate the same year, so a failure can be reproduced.
    QRandomGenerator random(20240501);
    const QDate first(2023, 1, 1);
    const auto day = [&] {
        return first.addDays(random.bounded(365)).toString(QStringLiteral("yyyy-MM-dd"));
    };
    // Amounts in whole cents, from 0 up to just below max.
    const auto money = [&](int max) { return random.bounded(max * 100) / 100.0; };
    // About one document in ten is void, three in ten printed, and the rest not printed.
    const auto status = [&] {
        const int r = random.bounded(10);
        return QString::fromUtf8(r == 0 ? kStatusVoid : r < 4 ? kStatusPrinted : kStatusNotPrinted);
    };
    QStringList customers, accounts;
    for (int c = 0; c < 12; ++c)
        customers << QStringLiteral("客户%1").arg(c);
    for (int a = 0; a < 5; ++a)
        accounts << QStringLiteral("62%1").arg(a);
    {
        // All documents go in under one transaction, committed before any report runs.
        Db::Transaction t(*db);
        // Customers 0, 4 and 8 are hidden; 10 and 11 exist only on documents.
        for (int c = 0; c < 10; ++c) // two customers only on documents
            customer(customers[c], c % 4 == 0 ? 1 : 0);
        // Openings fall between -1000 and 4000; accounts[4] is never registered.
        for (int a = 0; a < 4; ++a) // the last account nobody registered
            account(a + 1, accounts[a], money(5000) - 1000);
        for (int id = 1; id <= 300; ++id) {
            // One bill in eight is a return, whose lines get negative amounts.
            const int type = random.bounded(8) == 0 ? 2 : 1;
            const QString cs = customers[random.bounded(12)];
            const QString st = status();
            const QString date = day();
            for (int line = 1; line <= 1 + random.bounded(3); ++line)
                db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,"
                         "finvoiceno,FBillStatus,famount) values (?,?,?,?,?,?,'',?,?)",
                         {id, line, type, QStringLiteral("XS-%1").arg(id), date, cs, st,
                          (type == 2 ? -1 : 1) * money(800)});
        }
        for (int id = 1; id <= 150; ++id) {
            // Every fifteenth receipt is an opening receivable: type 2, negated amount, no
            // account. About one other receipt in six also has no account.
            const bool opening = id % 15 == 0;
            const QString acc =
                opening || random.bounded(6) == 0 ? QString() : accounts[random.bounded(5)];
            receipt(id, opening ? 2 : 1, day().toUtf8().constData(), customers[random.bounded(12)],
                    (opening ? -1 : 1) * money(600), acc, status().toUtf8().constData());
        }
        for (int id = 1; id <= 120; ++id)
            voucher(id, 1 + random.bounded(2), day().toUtf8().constData(),
                    accounts[random.bounded(5)], (random.bounded(5) == 0 ? -1 : 1) * money(300),
                    QStringLiteral("项%1").arg(random.bounded(4)), QString(),
                    status().toUtf8().constData());
        for (int id = 1; id <= 40; ++id)
            payment(id, day().toUtf8().constData(), accounts[random.bounded(5)], money(400),
                    status().toUtf8().constData());
        t.commit();
    }
    const QString after = QStringLiteral("2024-01-01"); // the day after the last movement
    // Receivable summaries to mid-year and to year end must list all twelve customers and agree
    // with the balance routine at each date.
    for (const QDate to : {QDate(2023, 6, 30), QDate(2023, 12, 31)}) {
        const auto rows = ReceivableSummary(*db, to, QString(), false);
        EXPECT_EQ(rows.size(), 12u);
        for (const ReceivableBalanceRow &r : rows)
            EXPECT_EQ(FormatFloat(SysParas.jineround, r.balance),
                      GetReceivableBalance(*db, r.customer, ReceivableCustomerTo,
                                           to.toString(QStringLiteral("yyyy-MM-dd"))))
                << r.customer.toStdString() << " to " << to.toString().toStdString();
    }
    const auto accountRows = AccountSummary(*db, QString());
    QStringList listed;
    for (const AccountBalanceRow &r : accountRows) {
        // Rows without an account number are not compared.
        if (r.account.isEmpty())
            continue;
        listed << r.account;
        // The balance routine is asked at the day after the last generated date, so every movement
        // counts.
        EXPECT_EQ(FormatFloat(SysParas.jineround, r.balance),
                  GetAccountBalance(*db, r.account, after))
            << r.account.toStdString();
        // The ledger of the whole year ends where the balance stands.
        const Ledger l = AccountLedger(*db, {first, QDate(2023, 12, 31)}, r.account);
        EXPECT_EQ(FormatFloat(SysParas.jineround, l.balance),
                  GetAccountBalance(*db, r.account, after))
            << r.account.toStdString();
    }
    // The four registered accounts come first, then the unregistered number, in the order of the
    // generated list.
    EXPECT_EQ(listed, accounts);
}

} // namespace
