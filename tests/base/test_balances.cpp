// Receivable, opening and account balances summed from the documents, on both engines: every
// mode, void documents left out, opening receivables, date bounds, the amount mask.
#include "base/Balances.h"

#include "base/BillStatus.h"
#include "base/SysParas.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

// Customer B's name holds a quote and differs from other stored spellings only in ASCII case,
// which the spelling test relies on; A has no such variants.
const QString A = QStringLiteral("华兴五金");
const QString B = QStringLiteral("O'Neil 商行"); // a quote in a name is just a character
const QString kCash = QStringLiteral("现金");

// Every test starts from the same documents inserted in SetUp on both engines, with the amount
// mask fixed so that results compare as strings.
class Balances : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        // SysParas is program-wide state, so it is copied here and written back in TearDown to
        // keep the mask change from reaching other tests.
        saved = SysParas;
        // With this mask every formatted balance has two decimals, e.g. 60 becomes "60.00"; the
        // cases that expect a bare "0" are ones the routines answer without formatting.
        SysParas.jineround = QStringLiteral("#0.00");
        // Customer A: notes of 100 (two lines) and 50, a return of -30, a void note of 1000,
        // a receipt of 60 for XS-1 and a void one. Customer B: a note of 500 and an opening
        // receivable of 200 (stored negated).
        sale(1, 1, 1, "XS-1", "2024-03-01", A, 60, "HT-1", "FP-1");
        // Second line of note XS-1: the note totals 60 + 40 = 100, which is why its entry id
        // differs from the line above.
        sale(1, 2, 1, "XS-1", "2024-03-01", A, 40, "HT-1", "FP-1");
        sale(2, 1, 1, "XS-2", "2024-03-10", A, 50, "HT-1", "");
        sale(3, 1, 2, "TH-1", "2024-03-15", A, -30, "", "");
        // Void documents are never counted, so this 1000 and the void receipt of 999 below must
        // drop out of every expected sum.
        sale(4, 1, 1, "XS-3", "2024-03-20", A, 1000, "HT-1", "FP-1", kStatusVoid);
        sale(5, 1, 1, "XS-4", "2024-03-10", B, 500, "", "");
        receipt(1, 1, "2024-03-10", A, 60, kCash, "XS-1", "HT-1");
        receipt(2, 1, "2024-03-11", A, 999, kCash, "XS-2", "HT-1", kStatusVoid);
        // Type 2 in the receipt table is an opening receivable; storing -200 raises B's balance to
        // 500 + 200 = 700, and its empty account keeps it out of account balances.
        receipt(3, 2, "2022-01-01", B, -200, "", "", "");
    }
    void TearDown() override
    {
        SysParas = saved;
        SchemaDbTest::TearDown();
    }

    void sale(int id, int entry, int type, const char *billNo, const char *date,
              const QString &customer, double amount, const char *contract, const char *invoice,
              const char *status = kStatusPrinted)
    {
        // One row per bill line; the amounts of a bill's lines are summed by the routines under
        // test.
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,fcontractno,"
                 "finvoiceno,FBillStatus,famount) values (?,?,?,?,?,?,?,?,?,?)",
                 {id, entry, type, billNo, date, customer, contract, invoice,
                  QString::fromUtf8(status), amount});
    }
    void receipt(int id, int type, const char *date, const QString &customer, double amount,
                 const QString &account, const char *note, const char *contract,
                 const char *status = kStatusPrinted)
    {
        // Receipts always have a single line, so the entry id is fixed at 1.
        db->exec(
            "insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fcs,famount,faccount,"
            "foutstockno,fcontractno,FBillStatus) values (?,1,?,?,?,?,?,?,?,?)",
            {id, type, date, customer, amount, account, note, contract, QString::fromUtf8(status)});
    }

    TSysParas saved;
};

using Routine = QString (*)(Db &, const QString &, int, const QString &);

// Each case names the routine, the key, the mode selecting what the key means (1 customer, 2
// contract, 3 invoice, 4 note, 11 customer up to a date, 0 all up to a date) and the formatted
// result.
TEST_F(Balances, ReceivableModes)
{
    struct Case {
        const char *what;
        Routine routine;
        QString key;
        int mode;
        const char *date;
        const char *expected;
    } cases[] = {
        {"customer: 100 + 50 - 30 - 60", GetReceivableBalance, A, 1, "2013-05-07", "60.00"},
        {"opening receivable counts", GetReceivableBalance, B, 1, "2013-05-07", "700.00"},
        {"contract", GetReceivableBalance, "HT-1", 2, "2013-05-07", "90.00"},
        {"invoice", GetReceivableBalance, "FP-1", 3, "2013-05-07", "100.00"},
        {"one note less its receipts", GetReceivableBalance, "XS-1", 4, "2013-05-07", "40.00"},
        {"note without receipt", GetReceivableBalance, "XS-2", 4, "2013-05-07", "50.00"},
        {"up to the end date, included", GetReceivableBalance, A, 11, "2024-03-10", "90.00"},
        {"day before the receipt", GetReceivableBalance, A, 11, "2024-03-09", "100.00"},
        {"single-digit date", GetReceivableBalance, A, 11, "2024-3-9", "100.00"},
        {"everything up to the date", GetReceivableBalance, "x", 0, "2024-03-10", "790.00"},
        {"mode not in the table", GetReceivableBalance, A, 7, "2013-05-07", "0"},
        {"empty key", GetReceivableBalance, "", 1, "2013-05-07", "0"},
        {"unknown customer", GetReceivableBalance, "无名", 1, "2013-05-07", "0.00"},
        {"receipts of a customer", GetReceivableBalance2, A, 1, "2013-05-07", "60.00"},
        {"receipts of a note", GetReceivableBalance2, "XS-1", 4, "2013-05-07", "60.00"},
        {"receipts, mode not in the table", GetReceivableBalance2, A, 5, "2013-05-07", "0"},
        {"sales of a customer", GetReceivableBalance3, A, 1, "2013-05-07", "120.00"},
        {"sales of a note", GetReceivableBalance3, "XS-1", 4, "2013-05-07", "100.00"},
        {"sales up to a date", GetReceivableBalance3, A, 11, "2024-03-14", "150.00"},
    };
    // Worked example, contract HT-1: notes 100 + 50 (void XS-3 left out) less the receipt of 60 =
    // 90; mode 0 up to 2024-03-10 is A's 90 plus B's 700 = 790.
    for (const Case &c : cases)
        EXPECT_EQ(c.routine(*db, c.key, c.mode, QString::fromUtf8(c.date)),
                  QString::fromUtf8(c.expected))
            << c.what;
}

// A customer is every spelling of its name that differs in ASCII letter case only, in the
// customer's receivable over its history and up to a date; a letter beyond ASCII in another case
// names another customer. The receivables ledger's opening balance goes by the name as stored, as
// the ledger lists its lines.
TEST_F(Balances, ACustomersReceivableTakesEverySpellingOfItsName)
{
    // The void spelling, the Ö spellings and the receipt under yet another case test which rows
    // join B's receivable.
    sale(10, 1, 1, "XS-10", "2024-03-12", QStringLiteral("o'neil 商行"), 40, "", "");
    sale(11, 1, 1, "XS-11", "2024-03-12", QStringLiteral("O'NEIL 商行"), 4, "", "", kStatusVoid);
    receipt(10, 1, "2024-03-13", QStringLiteral("O'neil 商行"), 15, kCash, "XS-10", "");
    sale(12, 1, 1, "XS-12", "2024-03-12", QStringLiteral("Ö'Neil 商行"), 1000, "", "");
    sale(13, 1, 1, "XS-13", "2024-03-12", QStringLiteral("ö'neil 商行"), 1, "", "");
    struct Case {
        const char *what;
        Routine routine;
        QString key;
        int mode;
        const char *date;
        const char *expected;
    } cases[] = {
        {"whole history: 500 + 40 + 200 opening - 15", GetReceivableBalance, B, 1, "2013-05-07",
         "725.00"},
        {"asked under another spelling", GetReceivableBalance, QStringLiteral("o'NEIL 商行"), 1,
         "2013-05-07", "725.00"},
        {"up to the day before the receipt", GetReceivableBalance, B, 11, "2024-03-12", "740.00"},
        {"receipts up to a date", GetReceivableBalance2, B, 11, "2024-03-31", "-185.00"},
        {"sales", GetReceivableBalance3, QStringLiteral("O'neil 商行"), 1, "2013-05-07", "540.00"},
        {"a letter beyond ASCII", GetReceivableBalance, QStringLiteral("Ö'Neil 商行"), 1,
         "2013-05-07", "1000.00"},
        {"its other case", GetReceivableBalance, QStringLiteral("ö'neil 商行"), 11, "2024-03-31",
         "1.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.routine(*db, c.key, c.mode, QString::fromUtf8(c.date)),
                  QString::fromUtf8(c.expected))
            << c.what;
    // Only the exact name counts here: 500 + 200 = 700, without the 40 of "o'neil" or its receipt
    // of 15.
    EXPECT_EQ(GetCustomerOpeningBalance(*db, B, "2030-01-01"), "700.00");
    QStringList spellings = CustomerSpellings(*db, B);
    // The spelling asked for comes first; the rest are compared after sorting because their order
    // is not fixed.
    EXPECT_EQ(spellings.value(0), B);
    spellings.sort();
    QStringList expected = {B, QStringLiteral("O'neil 商行"), QStringLiteral("o'neil 商行")};
    expected.sort();
    EXPECT_EQ(spellings, expected) << "void bills and other letters left out";
}

TEST_F(Balances, VoidingAReturnRaisesTheBalance)
{
    db->exec("update cqsalebill set FBillStatus=? where fbillno='TH-1'",
             {QString::fromUtf8(kStatusVoid)});
    // With the return of -30 void, A's balance is 100 + 50 - 60 = 90.
    EXPECT_EQ(GetReceivableBalance(*db, A, 1, "2013-05-07"), "90.00");
}

// The start date itself belongs to the period: a note or receipt dated on it is not opening
// balance, whereas a type-2 opening receivable counts even when dated after it.
TEST_F(Balances, CustomerOpeningBalanceCountsOnlyWhatLiesBeforeTheDate)
{
    struct Case {
        QString customer;
        const char *date;
        const char *expected;
    } cases[] = {
        {A, "2024-03-01", "0.00"},   // the first note is dated on the start date
        {A, "2024-03-10", "100.00"}, // the note and the receipt of the 10th belong to the period
        {A, "2024-03-11", "90.00"},  {A, "2030-01-01", "60.00"},
        {B, "2000-01-01", "200.00"}, // opening receivables count whatever their date
        {B, "2024-03-11", "700.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetCustomerOpeningBalance(*db, c.customer, QString::fromUtf8(c.date)),
                  QString::fromUtf8(c.expected))
            << c.date;
}

TEST_F(Balances, AccountBalanceBeforeADate)
{
    // The account's stored balance of 5000 is the base that documents before the date are added to
    // or taken from.
    db->exec("insert into cqcwaccount(FItemID,FNAME,FACCOUNT,FBALANCE) values (1,'现金',?,5000)",
             {kCash});
    receipt(4, 1, "2024-03-12", B, 80, kCash, "", "");
    receipt(5, 1, "2024-03-02", B, 7777, "6222", "", ""); // another account
    auto payment = [&](int id, const char *date, double amount, const char *status) {
        db->exec("insert into cqcgfukuan(FInterID,fdate,faccount,famount,FBillStatus) "
                 "values (?,?,?,?,?)",
                 {id, date, kCash, amount, QString::fromUtf8(status)});
    };
    payment(1, "2024-03-05", 30, kStatusPrinted);
    // Both payments lower the balance by their size, 30 and 20, whatever sign is stored.
    payment(2, "2024-03-06", -20, kStatusPrinted); // stored sign does not matter
    auto voucher = [&](int id, int type, const char *date, double amount, const char *status) {
        db->exec("insert into piperfinance(FItemID,ftype,fdate,faccount,famount,FBillStatus) "
                 "values (?,?,?,?,?,?)",
                 {id, type, date, kCash, amount, QString::fromUtf8(status)});
    };
    // Type 1 vouchers add (100), type 2 subtract (40); the void one of 500 is left out.
    voucher(1, 1, "2024-03-01", 100, kStatusPrinted);
    voucher(2, 2, "2024-03-02", -40, kStatusPrinted);
    voucher(3, 2, "2024-03-03", -500, kStatusVoid);

    // Only documents strictly before the date count: on 2024-03-01 the voucher of that day is not
    // yet in, so the result is the bare 5000.
    struct Case {
        QString account;
        const char *date;
        const char *expected;
    } cases[] = {
        {kCash, "2024-03-01", "5000.00"},
        {kCash, "2024-03-10",
         "5010.00"}, // 5000 - 30 - 20 + 100 - 40; the receipt of the 10th not yet
        {kCash, "2024-03-11", "5070.00"},
        {kCash, "2024-03-13", "5150.00"},
        {"无此账户", "2024-03-13", "0.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetAccountBalance(*db, c.account, QString::fromUtf8(c.date)),
                  QString::fromUtf8(c.expected))
            << c.date;
}

TEST_F(Balances, AmountMaskAndInvalidDates)
{
    // The mask applies to every routine: 1234.5 under "#,##0.00" becomes "1,234.50".
    sale(6, 1, 1, "XS-5", "2024-04-01", "大客户", 1234.5, "", "");
    SysParas.jineround = QStringLiteral("#,##0.00");
    EXPECT_EQ(GetReceivableBalance(*db, "大客户", 1, "2013-05-07"), "1,234.50");
    EXPECT_EQ(GetCustomerOpeningBalance(*db, "大客户", "2025-01-01"), "1,234.50");

    // A date that is none fails before any statement, also where the mode does not use it.
    int statements = 0;
    // Counting statements shows the bad dates are rejected before the database is touched,
    // including modes 1 and 4, which do not filter by date.
    db->setStatementObserver([&](const QString &) { ++statements; });
    for (int mode : {0, 1, 4, 11})
        EXPECT_THROW(GetReceivableBalance(*db, A, mode, "2024-13-01"), std::invalid_argument);
    EXPECT_THROW(GetCustomerOpeningBalance(*db, A, "昨天"), std::invalid_argument);
    EXPECT_THROW(GetAccountBalance(*db, kCash, ""), std::invalid_argument);
    EXPECT_EQ(statements, 0);
    // An empty key needs no date.
    EXPECT_EQ(GetReceivableBalance(*db, "", 1, "bad"), "0");
}

// B contains a quote and every date contains 2024, so neither may appear in any statement text;
// both must reach the database as bound values.
TEST_F(Balances, KeysAndDatesTravelAsBoundValues)
{
    QStringList seen;
    db->setStatementObserver([&](const QString &sql) { seen << sql; });
    GetReceivableBalance(*db, B, 11, "2024-03-10");
    GetCustomerOpeningBalance(*db, B, "2024-03-10");
    GetAccountBalance(*db, B, "2024-03-10");
    ASSERT_FALSE(seen.isEmpty());
    for (const QString &sql : seen) {
        EXPECT_FALSE(sql.contains("O'Neil")) << sql.toStdString();
        EXPECT_FALSE(sql.contains("2024")) << sql.toStdString();
    }
}

} // namespace
