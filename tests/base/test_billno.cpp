// Bill numbers: the ten styles, period restarts, prefix changes, per-customer sequences, the
// begin number, growth past the width, hand-typed numbers and LIKE wildcards in the head.
#include "base/BillNo.h"

#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "support/TestDb.h"

#include <QDate>

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

// Converts to std::string, so EXPECT_EQ can compare against char literals and print both sides on
// failure.
std::string s(const QString &t)
{
    return t.toStdString();
}

// Parses an ISO date-time such as "2010-05-16T10:58:34". The tests pass it as the moment that
// picks the period and the stamp.
QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// One delivery note as the Styles cases see it: its key and the number both of its lines carry.
struct Bill {
    int key;
    const char *billNo;
};

// One row of the Styles table. Style, width and begin go into SysParas; bills are inserted first;
// customer and now are passed to GetNewBillNo; expected is the exact string returned.
struct Case {
    const char *name;
    int style;
    int width;
    const char *begin;
    std::vector<Bill> bills; // delivery notes present, by key
    const char *customer;
    const char *now;
    const char *expected;
};

// Each test starts with the delivery-note prefix "XS-" and the sale-return prefix "TH-". The
// global SysParas is restored afterwards, because params writes into that shared global and a
// later test would otherwise inherit the style.
class BillNoTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        // The copy is taken after the base SetUp and written back before the base TearDown, so
        // every test changes SysParas only within its own run.
        saved = SysParas;
        setPrefix(BillKindDeliveryNote, "XS-");
        setPrefix(BillKindSaleReturn, "TH-");
    }
    void TearDown() override
    {
        SysParas = saved;
        SchemaDbTest::TearDown();
    }
    // The three parameters are stored as text, as SysParas holds them. The begin number defaults
    // to "0", which the cases show still starts a sequence at 1.
    void params(int style, int width, const char *begin = "0")
    {
        SysParas.BILLNOSTYLE = QString::number(style);
        SysParas.BILLNODECIMAL = QString::number(width);
        SysParas.BEGINBILLNO = QString::fromUtf8(begin);
    }
    // The prefix is bound as a value and written to the kind's row in cqStockBillType, which the
    // numbering reads on every call.
    void setPrefix(int kind, const char *prefix)
    {
        db->exec("update cqStockBillType set FPrefix=? where FTypeID=?",
                 {QString::fromUtf8(prefix), kind});
    }
    // One bill of two lines, as the save writes it; ftype as the kind's numbering statement
    // expects.
    void addSaleBill(int key, const char *billNo, int kind = BillKindDeliveryNote)
    {
        const int ftype = kind == BillKindSaleReturn ? 2 : 1;
        // Both lines carry the same number. The database's one-number-per-kind rule applies to the
        // first line only, so this pair is not a conflict.
        for (int line = 1; line <= 2; ++line)
            db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno) values(?,?,?,?)",
                     {key, line, ftype, QString::fromUtf8(billNo)});
    }
    // The default moment, 2010-05-16T10:58:34, is what the stamp styles print as 20100516105834.
    // The customer defaults to empty.
    QString next(int kind = BillKindDeliveryNote, const char *customer = "",
                 const char *now = "2010-05-16T10:58:34")
    {
        return GetNewBillNo(*db, kind, QString::fromUtf8(customer), at(now));
    }
    TSysParas saved;
};

} // namespace

// Each case empties cqsalebill, writes the case's style, width and begin number into SysParas,
// inserts its delivery notes and asks for the next delivery-note number. A failure prints the case
// name.
TEST_F(BillNoTest, Styles)
{
    // Worked example, style 2 with width 4: a bill "2010040009" from April does not count in May,
    // so the result is "2010050001". In "continues the month" the highest key holds "2010050009",
    // giving "2010050010". Begin number 500 only starts an empty period, and it is not cut to a
    // width of 2.
    const Case cases[] = {
        {"1 first", 1, 7, "0", {}, "", "2010-05-16T10:58:34", "0000001"},
        {"1 after 41",
         1,
         7,
         "0",
         {{1, "0000040"}, {2, "0000041"}},
         "",
         "2010-05-16T10:58:34",
         "0000042"},
        {"1 grows past the width",
         1,
         7,
         "0",
         {{1, "9999999"}},
         "",
         "2010-05-16T10:58:34",
         "10000000"},
        {"1 continues the highest key, not the highest number",
         1,
         3,
         "0",
         {{1, "050"}, {2, "007"}},
         "",
         "2010-05-16T10:58:34",
         "008"},
        {"2 first of the month",
         2,
         4,
         "0",
         {{1, "2010040009"}},
         "",
         "2010-05-16T10:58:34",
         "2010050001"},
        {"2 continues the month",
         2,
         4,
         "0",
         {{1, "2010050009"}, {2, "2010040077"}},
         "",
         "2010-05-31T23:59:59",
         "2010050010"},
        {"3 a new day starts again",
         3,
         3,
         "0",
         {{1, "20100515041"}},
         "",
         "2010-05-16T00:00:01",
         "20100516001"},
        {"3 same day", 3, 3, "0", {{1, "20100516041"}}, "", "2010-05-16T08:00:00", "20100516042"},
        {"4 prefix", 4, 5, "0", {}, "", "2010-05-16T10:58:34", "XS-00001"},
        {"5 first of the month",
         5,
         4,
         "0",
         {{1, "XS-2010040003"}},
         "",
         "2010-05-16T10:58:34",
         "XS-2010050001"},
        {"5 next", 5, 4, "0", {{1, "XS-2010050001"}}, "", "2010-05-16T10:58:34", "XS-2010050002"},
        {"6 day", 6, 3, "0", {{1, "XS-20100516009"}}, "", "2010-05-16T10:58:34", "XS-20100516010"},
        {"7 stamp", 7, 4, "0", {{1, "x"}}, "", "2010-05-16T10:58:34", "20100516105834"},
        {"8 prefix and stamp", 8, 4, "0", {}, "", "2010-05-16T09:05:04", "XS-20100516090504"},
        {"9 first of the customer",
         9,
         3,
         "0",
         {{1, "KH-2013007"}},
         "JS",
         "2013-04-02T10:00:00",
         "JS-2013001"},
        {"9 per customer and year",
         9,
         3,
         "0",
         {{1, "JS-2013001"}, {2, "KH-2013007"}, {3, "JS-2012044"}},
         " JS ",
         "2013-04-02T10:00:00",
         "JS-2013002"},
        {"9 without a customer", 9, 3, "0", {}, "", "2013-04-02T10:00:00", "!!XS--2013001"},
        {"10 per customer and month",
         10,
         3,
         "0",
         {{1, "JS-201303005"}, {2, "JS-201304001"}},
         "JS",
         "2013-04-30T10:00:00",
         "JS-201304002"},
        {"begin number, none yet", 1, 7, "500", {}, "", "2010-05-16T10:58:34", "0000500"},
        {"begin number 1", 1, 7, "1", {}, "", "2010-05-16T10:58:34", "0000001"},
        {"begin number not a number", 1, 7, "abc", {}, "", "2010-05-16T10:58:34", "0000001"},
        {"begin number wider than the width",
         5,
         2,
         "500",
         {},
         "",
         "2010-05-16T10:58:34",
         "XS-201005500"},
        {"begin number only starts a period",
         5,
         4,
         "500",
         {{1, "XS-2010050007"}},
         "",
         "2010-05-16T10:58:34",
         "XS-2010050008"},
        {"style 0 is style 1", 0, 3, "0", {{1, "012"}}, "", "2010-05-16T10:58:34", "013"},
        {"style 11 is style 1", 11, 3, "0", {}, "", "2010-05-16T10:58:34", "001"},
        {"empty tail counts as 0",
         5,
         3,
         "0",
         {{1, "XS-201005"}},
         "",
         "2010-05-16T10:58:34",
         "XS-201005001"},
    };
    // The table is emptied for every case, so one case's bills never feed the serial of the next
    // case.
    for (const Case &c : cases) {
        db->exec("delete from cqsalebill");
        for (const Bill &b : c.bills)
            addSaleBill(b.key, b.billNo);
        params(c.style, c.width, c.begin);
        // The case name is streamed into the failure message, so a failing row in the loop can be
        // identified.
        EXPECT_EQ(s(next(BillKindDeliveryNote, c.customer, c.now)), c.expected) << c.name;
    }
}

// Width 3 takes the last three characters "012" of the old bill as the tail, ignoring the old
// head, so the new "SO-" prefix continues at 013.
TEST_F(BillNoTest, PrefixChangeTakesTheTailByLength)
{
    params(4, 3);
    addSaleBill(1, "XS-012");
    setPrefix(BillKindDeliveryNote, "SO-");
    EXPECT_EQ(s(next()), "SO-013");
}

// Delivery notes (ftype 1) and sale returns (ftype 2) share cqsalebill but keep separate serials:
// 0007 becomes XS-0008 and 0003 becomes TH-0004.
TEST_F(BillNoTest, KindsSharingATableNumberApart)
{
    params(4, 4);
    addSaleBill(1, "XS-0007");
    addSaleBill(2, "TH-0003", BillKindSaleReturn);
    EXPECT_EQ(s(next(BillKindDeliveryNote)), "XS-0008");
    EXPECT_EQ(s(next(BillKindSaleReturn)), "TH-0004");
}

// piperfinance is keyed by FItemID rather than FInterID. The ftype 2 row "ZC-020" is not counted
// for the income kind, so "SR-004" gives "SR-005". The same holds for cqstockbill, where "JC-010"
// gives "JC-011".
TEST_F(BillNoTest, OtherTablesAndKeyColumns)
{
    params(4, 3);
    db->exec("update cqStockBillType set FPrefix='SR-' where FTypeID=150");
    db->exec("insert into piperfinance(FItemID,ftype,fbillno) values(4,1,'SR-004')");
    db->exec("insert into piperfinance(FItemID,ftype,fbillno) values(9,2,'ZC-020')");
    EXPECT_EQ(s(next(BillKindIncome)), "SR-005");

    db->exec("update cqStockBillType set FPrefix='JC-' where FTypeID=1");
    db->exec("insert into cqstockbill(FInterID,FEntryID,ftype,fbillno) values(3,1,1,'JC-010')");
    EXPECT_EQ(s(next(BillKindStockIn)), "JC-011");
}

// Bills whose tail is not digits of the width are passed over, even when they hold the highest
// key. Key 3 "XS-2010050004A" is skipped and key 1's 0003 is continued, giving 0004.
TEST_F(BillNoTest, AHandTypedNumberDoesNotStopTheNumbering)
{
    params(5, 4);
    addSaleBill(1, "XS-2010050003");
    addSaleBill(2, "XS-201005-特急");
    addSaleBill(3, "XS-2010050004A");
    EXPECT_EQ(s(next()), "XS-2010050004");

    // Only hand-typed numbers in the period: the period starts afresh.
    db->exec("delete from cqsalebill");
    // The only bill in the period has a non-numeric tail, so nothing is continued and the serial
    // restarts at 0001.
    addSaleBill(1, "XS-201005ABC");
    EXPECT_EQ(s(next()), "XS-2010050001");

    // The same in the unrestricted styles.
    params(1, 3);
    // Style 1 has no head and no period, yet the hand-typed key 2 is still skipped, and "017"
    // gives "018".
    db->exec("delete from cqsalebill");
    addSaleBill(1, "017");
    addSaleBill(2, "手工单号");
    EXPECT_EQ(s(next()), "018");
}

// Head "A_" must not pick up "AB-2013005", and head "A%" must not pick up "A%X-2013009". Both
// therefore start at 001. Once "A_-2013001" exists, the next "A_" number is 002.
TEST_F(BillNoTest, WildcardsInTheHeadMatchThemselvesOnly)
{
    params(9, 3);
    addSaleBill(1, "AB-2013005");
    addSaleBill(2, "A%X-2013009");
    EXPECT_EQ(s(next(BillKindDeliveryNote, "A_", "2013-04-02T10:00:00")), "A_-2013001");
    EXPECT_EQ(s(next(BillKindDeliveryNote, "A%", "2013-04-02T10:00:00")), "A%-2013001");
    addSaleBill(3, "A_-2013001");
    EXPECT_EQ(s(next(BillKindDeliveryNote, "A_", "2013-04-02T10:00:00")), "A_-2013002");
    // Letter case does not part sequences, on either engine.
    addSaleBill(4, "JS-2013007");
    // "js" continues "JS-2013007" to 008, but the returned head keeps the customer code as it was
    // typed.
    EXPECT_EQ(s(next(BillKindDeliveryNote, "js", "2013-04-02T10:00:00")), "js-2013008");
    // A quote in the code is data.
    EXPECT_EQ(s(next(BillKindDeliveryNote, "O'B", "2013-04-02T10:00:00")), "O'B-2013001");
}

// Both the stamp styles (7 and 8) build their number from the moment and the prefix alone. The
// delivery note's numbering statement is corrupted to prove they never run it.
TEST_F(BillNoTest, StampStylesNeverConsultTheBills)
{
    // With the numbering statement broken, only the stamp styles still work.
    db->exec("update cqStockBillType set FBillNoSQL='select nonsense' where FTypeID=103");
    QStringList statements;
    // The observer records every statement sent to the database until it is cleared.
    db->setStatementObserver([&](const QString &sql) { statements << sql; });
    params(7, 4);
    EXPECT_EQ(s(next()), "20100516105834");
    params(8, 4);
    EXPECT_EQ(s(next()), "XS-20100516105834");
    db->setStatementObserver(nullptr);
    // The kinds' numbering rows are read (their prefix), no bill table.
    const QRegularExpression bills(
        "\\b(cqsalebill|cqorderbill|cqstockbill|cqsaleshoukuan|piperfinance|cqcgfukuan)\\b",
        QRegularExpression::CaseInsensitiveOption);
    // No recorded statement names any bill table. Only the kind's row in cqStockBillType is read,
    // to get its prefix.
    for (const QString &sql : statements)
        EXPECT_FALSE(bills.match(sql).hasMatch()) << s(sql);
    params(1, 4);
    // Style 1 does need the corrupted statement, so the same call now fails with DbError.
    EXPECT_THROW(next(), DbError);
}

// Style 10 writes the customer code, "-", yyyyMM and a three-digit serial. A code holding a quote
// and "--" comes back intact, and no statement text contains "JS", so the code reached the
// database only as a bound value.
TEST_F(BillNoTest, TypedValuesAreBoundNeverSpliced)
{
    params(10, 3);
    QStringList statements;
    db->setStatementObserver([&](const QString &sql) { statements << sql; });
    EXPECT_EQ(s(next(BillKindDeliveryNote, "JS'--", "2013-04-02T10:00:00")), "JS'---201304001");
    db->setStatementObserver(nullptr);
    for (const QString &sql : statements)
        EXPECT_FALSE(sql.contains("JS")) << s(sql);
}

// Kind 999 has no numbering row. Serial styles throw DbError, while a stamp style still returns a
// number, since it reads no bill.
TEST_F(BillNoTest, UnknownKindHasNoSerial)
{
    params(1, 3);
    EXPECT_THROW(next(999), DbError);
    params(7, 3);
    EXPECT_EQ(s(next(999)), "20100516105834");
}

// The number is drawn and the bill inserted inside one transaction. After the commit, the next
// draw sees the new bill and continues from it: 0002, then 0003.
TEST_F(BillNoTest, InsideASaveTransactionTheNumberIsTakenUnderTheTableLock)
{
    params(5, 4);
    addSaleBill(1, "XS-2010050001");
    Db::Transaction t(*db);
    const QString no = next();
    addSaleBill(2, no.toUtf8().constData());
    t.commit();
    EXPECT_EQ(s(no), "XS-2010050002");
    EXPECT_EQ(s(next()), "XS-2010050003");
}

// An empty width is not a number, so the width falls back to seven digits and the first number is
// "0000001".
TEST_F(BillNoTest, WidthNotANumberFallsBackToSeven)
{
    SysParas.BILLNOSTYLE = "1";
    SysParas.BILLNODECIMAL = "";
    SysParas.BEGINBILLNO = "0";
    EXPECT_EQ(s(next()), "0000001");
}

namespace {

// The numbering statement in cqStockBillType runs only in the described shape: the latest key
// of the kind's table under a simple filter. Anything else placed there is refused and never
// reaches the database.
TEST_F(BillNoTest, OnlyTheDescribedShapeOfNumberingStatementRuns)
{
    // Key 7 is a delivery note numbered 0007, and key 8 a sale return numbered 0041. An accepted
    // statement filters ftype=1, so it finds key 7 and the result is 0008.
    params(1, 4);
    addSaleBill(7, "0007");
    addSaleBill(8, "0041", BillKindSaleReturn);
    struct Row {
        const char *sql;
        bool accepted;
    };
    // Accepted forms differ only in letter case, spacing, a column alias, a quoted value or an
    // extra "AND 1=1". Any other table, column, subquery, second statement, union or missing
    // filter is refused. A filter on an unknown column is refused as well.
    const Row rows[] = {
        {"select max(FInterID) from cqsalebill where ftype=1", true},
        {" SELECT MAX( finterid ) FROM CQSALEBILL WHERE FType = 1 AND 1=1 ", true},
        {"select max(FInterID) as latest from cqsalebill where ftype='1'", true},
        {"select FUserID from cq_user where 1=1", false},
        {"select max(FUserID) from cq_user where 1=1", false},
        {"select max(FInterID) from cqorderbill where 1=1", false},
        {"select max(FEntryID) from cqsalebill where 1=1", false},
        {"select max(FInterID) from cqsalebill where 1=1 or (select count(*) from cq_user) > 0",
         false},
        {"select max(FInterID) from cqsalebill where ftype=(select max(FIfAdmin) from cq_user)",
         false},
        {"select max(FInterID) from cqsalebill where ftype=1; delete from cq_user", false},
        {"select max(FInterID) from cqsalebill where ftype=1 union select max(FUserID) from "
         "cq_user where 1=1",
         false},
        {"delete from cq_user where 1=1", false},
        {"select max(FInterID) from cqsalebill where nosuchcolumn=1", false},
        {"select max(FInterID) from cqsalebill", false},
    };
    for (const Row &r : rows) {
        // The candidate statement is bound as a value into the delivery note's row, then read back
        // by the numbering on the next call.
        db->exec("update cqStockBillType set FBillNoSQL=? where FTypeID=?",
                 {QString::fromUtf8(r.sql), int(BillKindDeliveryNote)});
        QStringList statements;
        db->setStatementObserver([&](const QString &sql) { statements << sql; });
        if (r.accepted) {
            EXPECT_EQ(s(next()), "0008") << r.sql;
        } else {
            EXPECT_THROW(next(), DbError) << r.sql;
        }
        db->setStatementObserver(nullptr);
        // Whether the candidate is accepted or refused, no statement that reached the database may
        // mention cq_user or delete.
        for (const QString &sql : statements) {
            EXPECT_FALSE(sql.contains("cq_user", Qt::CaseInsensitive)) << r.sql << ": " << s(sql);
            EXPECT_FALSE(sql.contains("delete", Qt::CaseInsensitive)) << r.sql << ": " << s(sql);
        }
    }
    // cq_user still holds its single row, so none of the refused delete statements ran.
    EXPECT_EQ(db->scalar("select count(*) from cq_user").toInt(), 1);
}

// One number per kind and bill table, kept by the database itself: on the first line (the
// number is repeated on every line), without regard to letter case as the numbering compares.
TEST_F(BillNoTest, TheDatabaseKeepsOneBillNumberPerKind)
{
    struct Row {
        const char *what;
        const char *sql;
        QVariantList values;
        bool accepted;
    };
    // cqorderbill has no ftype column, so orders form one numbering group per table.
    const char *sale = "insert into cqsalebill(FInterID,FEntryID,ftype,fbillno) values(?,?,?,?)";
    const char *order = "insert into cqorderbill(FInterID,FEntryID,fbillno) values(?,?,?)";
    const char *stock = "insert into cqstockbill(FInterID,FEntryID,ftype,fbillno) values(?,?,?,?)";
    const char *receipt = "insert into cqsaleshoukuan(FInterID,ftype,fbillno) values(?,?,?)";
    const char *voucher = "insert into piperfinance(FItemID,ftype,fbillno) values(?,?,?)";
    // A repeated number is allowed on a bill's second line, on another kind in the same table, and
    // when empty. It is refused for another bill of the same kind, even in different letter case.
    const Row rows[] = {
        {"a delivery note", sale, {1, 1, 1, "XS-001"}, true},
        {"its second line", sale, {1, 2, 1, "XS-001"}, true},
        {"another note, same number", sale, {2, 1, 1, "XS-001"}, false},
        {"in other letter case", sale, {2, 1, 1, "xs-001"}, false},
        {"a return may carry it", sale, {3, 1, 2, "XS-001"}, true},
        {"bills without a number", sale, {4, 1, 1, ""}, true},
        {"and another one", sale, {5, 1, 1, ""}, true},
        {"an order", order, {1, 1, "DD-001"}, true},
        {"another order", order, {2, 1, "dd-001"}, false},
        {"a goods-in bill", stock, {1, 1, 1, "JC-001"}, true},
        {"a goods-out bill with it", stock, {2, 1, 2, "JC-001"}, true},
        {"another goods-in bill", stock, {3, 1, 1, "JC-001"}, false},
        {"a receipt", receipt, {1, 1, "SK-001"}, true},
        {"another receipt", receipt, {2, 1, "SK-001"}, false},
        {"an income voucher", voucher, {1, 1, "SR-001"}, true},
        {"another income voucher", voucher, {2, 1, "SR-001"}, false},
        {"an expense voucher with it", voucher, {3, 2, "SR-001"}, true},
    };
    for (const Row &r : rows) {
        // A row must either insert cleanly or fail with a DbError that IsBillNoConflict recognises
        // as the number clash, not with some other database error.
        try {
            db->exec(r.sql, r.values);
            EXPECT_TRUE(r.accepted) << r.what;
        } catch (const DbError &e) {
            EXPECT_FALSE(r.accepted) << r.what << ": " << e.what();
            EXPECT_TRUE(IsBillNoConflict(e)) << r.what << ": " << e.what();
        }
    }
}

// A save drew its number before another workstation saved the same one: the database refuses
// the second, and the save runs again with a fresh number.
TEST_F(BillNoTest, ASaveThatLosesTheRaceForANumberRunsAgainWithAFreshOne)
{
    params(5, 4);
    addSaleBill(1, "XS-2010050001");
    // The number shown to this user is XS-2010050002. Another workstation then saves a bill under
    // that same number before this save runs.
    const QString shown = next();
    addSaleBill(2, shown.toUtf8().constData()); // the other workstation was quicker
    int runs = 0;
    QString saved;
    WriteActionOptions options;
    // With this predicate, RunWriteAction runs the action again when the bill-number conflict is
    // thrown, in addition to whatever it already retries.
    options.retryAlso = IsBillNoConflict;
    RunWriteAction(
        *db,
        [&] {
            // The first run saves the stale number and hits the conflict. The second run draws
            // afresh and gets 0003, since 0002 is now taken.
            saved = runs++ == 0 ? shown : next();
            addSaleBill(3, saved.toUtf8().constData());
        },
        options);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(s(saved), "XS-2010050003");
    // Key 3 has exactly two lines, so only the second run's lines were stored.
    EXPECT_EQ(db->scalar("select count(*) from cqsalebill where FInterID=3").toInt(), 2);
}

// The serial continues the newest numbered bill of the kind, read from the bill-number index:
// the first lines of numbered bills. A bill without a number does not restart it, and the
// index's range holds exactly the numbers the pattern holds (other kinds in the same table,
// other heads and periods, letter case, heads of Chinese characters).
TEST_F(BillNoTest, TheSerialContinuesTheNewestNumberedBillOfTheKindAndHead)
{
    struct Row {
        int key;
        int entry;
        int ftype;
        const char *billNo; // nullptr: NULL
    };
    struct StockCase {
        const char *name;
        int style;
        const char *prefix;
        std::vector<Row> rows;
        const char *expected;
    };
    // In each case, the serial comes from the newest numbered goods-in bill whose head and period
    // match. Empty and NULL numbers, goods-out rows, other heads, other months and malformed tails
    // are passed over. In "keys with gaps", key 9's 0002 wins over key 3's 0004, giving 0003.
    const StockCase cases[] = {
        {"a newest bill without a number",
         1,
         "JC-",
         {{1, 1, 1, "0007"}, {1, 2, 1, "0007"}, {2, 1, 1, ""}, {3, 1, 1, nullptr}},
         "0008"},
        {"keys with gaps: the highest key",
         5,
         "JC-",
         {{3, 1, 1, "JC-2010050004"}, {9, 1, 1, "JC-2010050002"}, {9, 2, 1, "JC-2010050002"}},
         "JC-2010050003"},
        {"goods-out bills in the same table",
         5,
         "JC-",
         {{1, 1, 1, "JC-2010050004"}, {2, 1, 2, "CC-2010050010"}, {3, 1, 2, "JC-2010050099"}},
         "JC-2010050005"},
        {"other heads and periods",
         5,
         "JC-",
         {{1, 1, 1, "JC-2010050004"},
          {2, 1, 1, "JD-2010050050"},
          {3, 1, 1, "JC-2010060001"},
          {4, 1, 1, "JC-2010040077"},
          {5, 1, 1, "JC-20100"},
          {6, 1, 1,
           "JC-201005"
           "\xef\xbf\xbd"
           "9"}},
         "JC-2010050005"},
        {"letter case", 5, "JC-", {{1, 1, 1, "jc-2010050011"}}, "JC-2010050012"},
        {"a head of Chinese characters",
         5,
         "进仓",
         {{1, 1, 1, "进仓2010050003"}, {2, 1, 1, "进货2010050009"}, {3, 1, 1, "进仓20100"}},
         "进仓2010050004"},
        {"neighbours of the head",
         5,
         "J",
         {{1, 1, 1, "J2010050041"},
          {2, 1, 1, "K2010050099"},
          {3, 1, 1, "I2010050099"},
          {4, 1, 1, "J201006"}},
         "J2010050042"},
    };
    for (const StockCase &c : cases) {
        db->exec("delete from cqstockbill");
        // A null billNo is bound as a NULL QVariant, so the first case can hold both an empty
        // number and a true NULL.
        for (const Row &r : c.rows)
            db->exec("insert into cqstockbill(FInterID,FEntryID,ftype,fbillno) values(?,?,?,?)",
                     {r.key, r.entry, r.ftype,
                      r.billNo ? QVariant(QString::fromUtf8(r.billNo)) : QVariant()});
        params(c.style, 4);
        setPrefix(BillKindStockIn, c.prefix);
        // Goods-out gets its own prefix, so its rows in the shared cqstockbill table carry a
        // different head.
        setPrefix(BillKindStockOut, "CC-");
        EXPECT_EQ(s(next(BillKindStockIn)), c.expected) << c.name;
    }
}

// A long history does not slow the numbering: the newest numbered bill of the kind is one
// seek, and when it does not carry the head the head's numbers are read as a range of an index
// alone, never by walking the bills back from the newest key (which reads the whole history
// when the period has no bill yet).
TEST_F(BillNoTest, TheHeadsNumbersAreReadFromTheNumberIndex)
{
    params(5, 4);
    setPrefix(BillKindStockIn, "JC-");
    // Goods in (every third key) and goods out over 13 months from January 2012, 50 keys a
    // month, two lines each.
    {
        Db::Transaction t(*db);
        // Keys divisible by 3 are goods in, "JC", ftype 1; the rest are goods out, "CC". The month
        // is January 2012 plus key/50, and the serial is the key padded to four digits. So key 249
        // is "JC-2012050249", and the newest goods-in key, 648, falls in January 2013.
        for (int key = 1; key <= 650; ++key)
            for (int line = 1; line <= 2; ++line) {
                const bool in = key % 3 == 0;
                db->exec("insert into cqstockbill(FInterID,FEntryID,ftype,fbillno) "
                         "values(?,?,?,?)",
                         {key, line, in ? 1 : 2,
                          QStringLiteral("%1-%2%3")
                              .arg(in ? "JC" : "CC",
                                   QDate(2012, 1, 1).addMonths(key / 50).toString("yyyyMM"))
                              .arg(key, 4, 10, QLatin1Char('0'))});
            }
        t.commit();
    }
    // Statistics are refreshed so the planner chooses by the data just inserted: the table on
    // PostgreSQL, the whole database on SQLite.
    db->exec(db->isPg() ? "analyze cqstockbill" : "analyze");
    // May 2014 has no bill at all, so the serial starts at 0001.
    EXPECT_EQ(s(next(BillKindStockIn, "", "2014-05-16T10:58:34")), "JC-2014050001");
    QStringList numbering;
    // Only statements using LIKE are kept; these are the numbering reads.
    db->setStatementObserver([&](const QString &sql) {
        if (sql.contains("like", Qt::CaseInsensitive))
            numbering << sql;
    });
    // The May 2012 keys are 200 to 249. The newest goods-in key among them is 249, so the next
    // serial is 0250.
    EXPECT_EQ(s(next(BillKindStockIn, "", "2012-05-16T10:58:34")), "JC-2012050250");
    db->setStatementObserver(nullptr);
    // The newest numbered goods-in bill (January 2013) does not carry the head: its seek, then
    // the head's range.
    ASSERT_EQ(numbering.size(), 2);

    // Each statement with its values (kind, pattern, tail start[, range]) written in: a plan
    // for these values, as each run of the numbering is planned.
    const auto planOf = [&](const QString &statement, QStringList values) {
        QString sql;
        for (const QChar c : statement)
            sql += c == '?' ? values.takeFirst() : QString(c);
        QStringList plan;
        Query q = db->query((db->isPg() ? "explain " : "explain query plan ") + sql);
        while (q.next())
            plan << q.text(db->isPg() ? 0 : 3);
        return plan.join('\n');
    };
    // The pattern "JC-201205" is nine characters long, so the tail starts at character 10.
    const QStringList values = {"1", "'JC-201205%'", "10"};
    const QString seek = planOf(numbering[0], values);
    EXPECT_TRUE(seek.contains("ix_cqstockbill_billno_newest")) << s(seek);
    // On SQLite the range statement takes two more values, the lower and upper bounds of the head.
    // On PostgreSQL the same three values are enough.
    const QString range = planOf(
        numbering[1], db->isPg() ? values : values + QStringList{"'JC-201205'", "'JC-201205'"});
    EXPECT_TRUE(
        range.contains(db->isPg() ? "ix_cqstockbill_billno_prefix" : "ix_cqstockbill_billno_range"))
        << s(range);
}

} // namespace
