// Receipts, income and expense vouchers stored by the one routine, on both engines: amounts per
// kind, the checks in their order, in-place re-saves, status refusals read at the moment of the
// save, navigation within a kind, the month's list, and saves that keep the stored row whole
// when a statement fails.
#include "finance/FinanceDocs.h"

#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/SysParas.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorda;
using vorda::test::LoggedInDbTest;

namespace {

// The three kinds every per-kind test loops over, so each rule is checked against each kind's own
// table, key column and traits.
const FinanceKind kKinds[] = {FinanceKind::Receipt, FinanceKind::Income, FinanceKind::Expense};

// SetUp loads the stored system parameters first and only then sets jineround, so amounts format
// with two decimals whatever the database holds. In the reverse order the load would overwrite the
// setting.
class FinanceDocs : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        LoadSysParas(*db);
        SysParas.jineround = QStringLiteral("#,##0.00");
    }

    // A document that passes every check. The number "shown" is a marker that lets a test see the
    // save draw its own number. The default amount of 100 is what the status test expects to find
    // still stored after a refused save.
    static FinanceDoc doc(const QString &amount = QStringLiteral("100"))
    {
        FinanceDoc d;
        d.date = QStringLiteral("2024-03-05");
        d.billNo = QStringLiteral("shown");
        d.customer = QStringLiteral("华兴五金");
        d.amount = amount;
        d.maker = QStringLiteral("张三");
        d.style = QStringLiteral("现金");
        return d;
    }
    QString table(const FinanceKindDef &def) const { return QLatin1String(def.traits.table); }
    QString key(const FinanceKindDef &def) const { return QLatin1String(def.traits.keyColumn); }
    QVariant stored(const FinanceKindDef &def, const QString &id, const char *column)
    {
        return db->scalar(QStringLiteral("select ") + QLatin1String(column) +
                              QStringLiteral(" from ") + table(def) + QStringLiteral(" where ") +
                              key(def) + QStringLiteral("=?"),
                          {id.toLongLong()});
    }
    // Uses EXPECT_TRUE rather than an assertion, so a refusal is reported with its message and the
    // caller still gets the result's id.
    QString saved(const FinanceKindDef &def, const FinanceDoc &d)
    {
        const FinanceSaveResult r = SaveFinanceDoc(*db, def, d);
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
        return r.id;
    }
    // Writes the status straight into the stored row, as another workstation printing or voiding
    // the document would, without the save routine or its checks.
    void setStatus(const FinanceKindDef &def, const QString &id, const char *status)
    {
        db->exec(QStringLiteral("update ") + table(def) +
                     QStringLiteral(" set FBillStatus=? where ") + key(def) + QStringLiteral("=?"),
                 {QString::fromUtf8(status), id.toLongLong()});
    }
    int logRows(const QString &action)
    {
        return db->scalar("select count(*) from piOperation where FFunction=?", {action}).toInt();
    }
};

// Each typed amount is tried against each kind. Receipts and income store the number as typed. An
// expense stores the negated size, so "1,234.50" becomes -1234.5 and "-1234.5" stays -1234.5. Text
// that is not a number, or that overflows a double ("1e999"), is refused as wrong input. Blank
// text is refused as missing. Both refusals carry the kind's own amount label and put focus on the
// amount field.
TEST_F(FinanceDocs, AmountsAreStoredPerKindAndRefusedWithTheKindsWords)
{
    struct Case {
        const char *typed;
        // NAN marks an input that must be refused; std::isnan picks that branch below.
        double receiptAndIncome; // stored; NAN: refused
        double expense;
        const char *refusal; // with the kind's label in place of %1
    };
    const Case cases[] = {
        {"1,234.50", 1234.5, -1234.5, ""},
        {"-1234.5", -1234.5, -1234.5, ""},
        {"0", 0, 0, ""},
        {"-50", -50, -50, ""},
        {"12a", NAN, NAN, "【%1】输入有误！"},
        {" ", NAN, NAN, "必须输入【%1】！"},
        {"1e999", NAN, NAN, "【%1】输入有误！"},
    };
    for (FinanceKind kind : kKinds) {
        const FinanceKindDef &def = FinanceKindOf(kind);
        for (const Case &c : cases) {
            const FinanceSaveResult r = SaveFinanceDoc(*db, def, doc(QString::fromUtf8(c.typed)));
            const double want = kind == FinanceKind::Expense ? c.expense : c.receiptAndIncome;
            const std::string what = std::string(def.amountLabel) + " " + c.typed;
            if (std::isnan(want)) {
                EXPECT_FALSE(r.saved) << what;
                EXPECT_EQ(r.refusal.message,
                          QString::fromUtf8(c.refusal).arg(QString::fromUtf8(def.amountLabel)))
                    << what;
                EXPECT_EQ(r.refusal.focus, "edamount");
                continue;
            }
            ASSERT_TRUE(r.saved) << what;
            EXPECT_DOUBLE_EQ(stored(def, r.id, "famount").toDouble(), want) << what;
            FinanceDoc back;
            ASSERT_TRUE(LoadFinanceDoc(*db, def, r.id, back));
            // The expense voucher shows what was typed without its sign; a re-save keeps it.
            if (kind == FinanceKind::Expense) {
                // Worked case: -50 stored loads as 50, and re-saving that 50 must store -50 again,
                // not +50.
                EXPECT_DOUBLE_EQ(back.amount.toDouble(), std::fabs(want)) << what;
                ASSERT_TRUE(SaveFinanceDoc(*db, def, back).saved);
                EXPECT_DOUBLE_EQ(stored(def, r.id, "famount").toDouble(), want) << what;
            } else {
                EXPECT_DOUBLE_EQ(back.amount.toDouble(), want) << what;
            }
        }
    }
}

// Each case is a document on which every later check fails too, so the message shows which check
// comes first. The order is the stored status of an existing row, then the customer, then the
// number (worded with each kind's number label), then the amount. The status refusal has an empty
// focus because no field on the form can fix it.
TEST_F(FinanceDocs, ChecksRunInTheirOrder)
{
    const FinanceKindDef &receipt = FinanceKindOf(FinanceKind::Receipt);
    const FinanceKindDef &income = FinanceKindOf(FinanceKind::Income);
    const QString printed = saved(receipt, doc());
    setStatus(receipt, printed, kStatusPrinted);

    // The base for every case: no amount, no customer, and a number of spaces only, which counts
    // as not entered.
    FinanceDoc empty = doc(QString());
    empty.customer.clear();
    empty.billNo = QStringLiteral("  ");
    struct Case {
        const FinanceKindDef &def;
        FinanceDoc d;
        const char *message;
        const char *focus;
    };
    FinanceDoc storedPrinted = empty;
    storedPrinted.id = printed;
    FinanceDoc noNumber = empty;
    noNumber.customer = QStringLiteral("华兴五金");
    FinanceDoc noAmount = noNumber;
    noAmount.billNo = QStringLiteral("SK-1");
    const Case cases[] = {
        {receipt, storedPrinted, "本单在【已打印】状态，并被锁定！请先反审本单才能继续编辑并保存！",
         ""},
        {receipt, empty, "必须输入【客户名称】！", "edcs"},
        {income, empty, "必须输入【收入单号】！", "edBillNo"},
        {receipt, noNumber, "必须输入【收款单号】！", "edBillNo"},
        {receipt, noAmount, "必须输入【收款金额】！", "edamount"},
    };
    for (const Case &c : cases) {
        const BillSaveRefusal r = CheckFinanceDoc(*db, c.def, c.d);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focus, QString::fromUtf8(c.focus)) << c.message;
    }
}

// Each new document draws a fresh number and the next key, while a re-save of a loaded one updates
// its row in place. The memo is stored trimmed, and quotes and percent signs in memo and account
// are stored as typed.
TEST_F(FinanceDocs, ASaveDrawsItsNumberAndKeyAndAReSaveKeepsThem)
{
    for (FinanceKind kind : kKinds) {
        const FinanceKindDef &def = FinanceKindOf(kind);
        FinanceDoc d = doc();
        d.memo = QStringLiteral(" O'Neil 100% ");
        d.account = QStringLiteral("6222'%");
        const FinanceSaveResult first = SaveFinanceDoc(*db, def, d);
        const FinanceSaveResult second = SaveFinanceDoc(*db, def, d);
        ASSERT_TRUE(first.saved && second.saved);
        EXPECT_NE(first.billNo, "shown") << "the number is drawn at the save";
        EXPECT_NE(first.billNo, second.billNo);
        EXPECT_EQ(second.id.toLongLong(), first.id.toLongLong() + 1);
        EXPECT_EQ(stored(def, first.id, "fmemo").toString(), "O'Neil 100%");
        EXPECT_EQ(stored(def, first.id, "faccount").toString(), "6222'%");
        EXPECT_EQ(stored(def, first.id, "ftype").toInt(), def.traits.fType);
        EXPECT_EQ(stored(def, first.id, "FBillStatus").toString(), kStatusNotPrinted);

        // Edited elsewhere: new maker and number typed, printed and re-opened meanwhile.
        FinanceDoc edit;
        // The reloaded document has its number and maker replaced. The re-save must keep the
        // stored number and maker, take only the new amount, and add no row.
        ASSERT_TRUE(LoadFinanceDoc(*db, def, first.id, edit));
        edit.amount = QStringLiteral("70");
        edit.maker = QStringLiteral("李四");
        edit.billNo = QStringLiteral("typed");
        const int rows = db->scalar(QStringLiteral("select count(*) from ") + table(def)).toInt();
        const FinanceSaveResult again = SaveFinanceDoc(*db, def, edit);
        ASSERT_TRUE(again.saved);
        EXPECT_EQ(again.id, first.id);
        EXPECT_EQ(again.billNo, first.billNo);
        EXPECT_EQ(stored(def, first.id, "fbillno").toString(), first.billNo);
        EXPECT_EQ(stored(def, first.id, "fzhidan").toString(), "张三");
        EXPECT_EQ(std::fabs(stored(def, first.id, "famount").toDouble()), 70.0);
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from ") + table(def)).toInt(), rows);
    }
    // Three kinds times three successful saves each (first, second, again) gives 9 save-log rows.
    EXPECT_EQ(logRows(QStringLiteral("保存")), 9);
}

// The save re-reads the stored status instead of trusting the one loaded into the window. A row
// printed, signed back or voided after loading is refused with that status's words, and a row
// deleted meanwhile is refused with the gone text. Only the not-printed status lets the save
// through.
TEST_F(FinanceDocs, TheStatusStoredAtTheMomentOfTheSaveDecides)
{
    struct Case {
        const char *status; // nullptr: the row was deleted meanwhile
        const char *refusal;
    };
    const Case cases[] = {
        {kStatusNotPrinted, ""},
        {kStatusPrinted, "本单在【已打印】状态，并被锁定！请先反审本单才能继续编辑并保存！"},
        {kStatusSignedBack, "本单在【已签回】状态，并被锁定！请先反审本单才能继续编辑并保存！"},
        {kStatusVoid, "本单在【已作废】状态，不能再次编辑并保存！"},
        {nullptr, kFinanceDocGoneText},
    };
    for (FinanceKind kind : kKinds) {
        const FinanceKindDef &def = FinanceKindOf(kind);
        for (const Case &c : cases) {
            FinanceDoc d;
            ASSERT_TRUE(LoadFinanceDoc(*db, def, saved(def, doc()), d));
            // Printed (or voided, or deleted) on another workstation after the window loaded it.
            if (c.status)
                setStatus(def, d.id, c.status);
            else
                db->exec(QStringLiteral("delete from ") + table(def) + QStringLiteral(" where ") +
                             key(def) + QStringLiteral("=?"),
                         {d.id.toLongLong()});
            d.amount = QStringLiteral("55");
            const FinanceSaveResult r = SaveFinanceDoc(*db, def, d);
            // An empty refusal text means the save must succeed.
            EXPECT_EQ(r.saved, *c.refusal == 0) << c.refusal;
            EXPECT_EQ(r.refusal.message, QString::fromUtf8(c.refusal));
            // After each status refusal the stored row must keep its new status and the original
            // amount of 100, not the 55 typed.
            if (c.status && *c.refusal) {
                EXPECT_EQ(stored(def, d.id, "FBillStatus").toString(), c.status);
                EXPECT_EQ(std::fabs(stored(def, d.id, "famount").toDouble()), 100.0);
            }
        }
    }
}

// Direction 1 steps to the previous (lower) key and 2 to the next, within the kind. A current of
// "0" (an unsaved document) goes to the kind's newest in either direction. "-999" means there is
// no neighbour, also on an empty table. Expense rows saved between the income rows are skipped;
// the voided income row is not.
TEST_F(FinanceDocs, PreviousAndNextStayWithinTheKindVoidIncluded)
{
    const FinanceKindDef &income = FinanceKindOf(FinanceKind::Income);
    const FinanceKindDef &expense = FinanceKindOf(FinanceKind::Expense);
    EXPECT_EQ(FinancePreNext(*db, income, "0", 1), "-999");
    const QString i1 = saved(income, doc());
    const QString e1 = saved(expense, doc());
    const QString i2 = saved(income, doc());
    const QString e2 = saved(expense, doc());
    setStatus(income, i2, kStatusVoid);
    const QString i3 = saved(income, doc());
    struct Case {
        const FinanceKindDef &def;
        QString current;
        int direction;
        QString want;
    };
    // Trace: going back from i3 reaches the void i2, then i1, then "-999". Forward from i1 is i2,
    // and forward from i3 is "-999".
    const Case cases[] = {
        {income, "0", 1, i3},    {income, "0", 2, i3},    {income, i3, 1, i2},
        {income, i2, 1, i1},     {income, i1, 1, "-999"}, {income, i1, 2, i2},
        {income, i3, 2, "-999"}, {expense, "0", 1, e2},   {expense, e2, 1, e1},
        {expense, e1, 2, e2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FinancePreNext(*db, c.def, c.current, c.direction), c.want)
            << c.def.numberLabel << " " << c.current.toStdString() << " " << c.direction;
}

// The list's columns follow the layout rows by findex. A field the table lacks becomes NULL, so
// later columns keep their places, and a hidden field is dropped from its place. The key and the
// save stamp are appended at the end in every case. Only the month's rows are listed, void ones
// included.
TEST_F(FinanceDocs, TheListTakesTheLayoutsFieldsAndAlwaysTheKeyNumberAndStamp)
{
    const FinanceKindDef &receipt = FinanceKindOf(FinanceKind::Receipt);
    db->exec("delete from picxGridsetting where ftablename='cqsaleshoukuan'");
    // A layout that hides the key and names a field the table lacks.
    db->exec("insert into picxGridsetting(ftablename,ffieldname,fshowname,findex,fhide) values "
             "('cqsaleshoukuan','fbillno','单号',1,0),('cqsaleshoukuan','nosuch','x',2,0),"
             "('cqsaleshoukuan','FInterID','ID',3,1),('cqsaleshoukuan','famount','金额',4,0)");
    FinanceDoc march = doc(QStringLiteral("-30"));
    const QString a = saved(receipt, march);
    march.date = QStringLiteral("2024-04-01");
    saved(receipt, march);
    setStatus(receipt, a, kStatusVoid);

    const FinanceListStatement s = FinanceListSql(*db, receipt, "2024-03-01", "2024-03-31");
    EXPECT_EQ(s.fields, (QStringList{"fbillno", "NULL", "famount", "FInterID", "FSaveStamp"}));
    Query q = db->query(s.sql, s.params);
    ASSERT_TRUE(q.next()) << "a void receipt is listed";
    EXPECT_EQ(q.text(3), a);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), -30);
    EXPECT_FALSE(q.next());
}

// A DbError is thrown by the first statement with the given prefix. This happens during an edit
// (its update or its log insert) or a new save (its row insert or its log insert). Each failure
// must leave the table and the save-log count exactly as before, so the row write and its log
// entry stand or fall together. The same edit retried afterwards is stored once.
TEST_F(FinanceDocs, AFailedStatementLeavesTheStoredRowAndARetrySavesOnce)
{
    for (FinanceKind kind : kKinds) {
        const FinanceKindDef &def = FinanceKindOf(kind);
        const QString id = saved(def, doc());
        const auto snapshot = [&] {
            QStringList rows;
            Query q = db->query(QStringLiteral("select * from ") + table(def) +
                                QStringLiteral(" order by ") + key(def));
            while (q.next())
                for (int i = 0; i < q.fieldCount(); ++i)
                    rows << q.text(i);
            rows << QString::number(logRows(QStringLiteral("保存")));
            return rows;
        };
        const QStringList before = snapshot();
        FinanceDoc edit;
        ASSERT_TRUE(LoadFinanceDoc(*db, def, id, edit));
        edit.amount = QStringLiteral("999");
        const FinanceDoc fresh = doc(QStringLiteral("5"));
        const QString insertRow = QStringLiteral("insert into ") + table(def);
        const QString insertLog = QStringLiteral("insert into piOperation");
        const struct {
            const FinanceDoc &d;
            QString statement;
        } faults[] = {
            {edit, QStringLiteral("update ")},
            {edit, insertLog},
            {fresh, insertRow},
            {fresh, insertLog},
        };
        for (const auto &f : faults) {
            db->setStatementObserver([&](const QString &sql) {
                if (sql.startsWith(f.statement))
                    throw DbError(sql, QStringLiteral("injected fault"));
            });
            EXPECT_THROW(SaveFinanceDoc(*db, def, f.d), DbError) << f.statement.toStdString();
            db->setStatementObserver(nullptr);
            EXPECT_EQ(snapshot(), before) << f.statement.toStdString();
        }
        // Only the retried edit lands: its row carries 999, and the table holds a single row of
        // the kind's ftype, so none of the fresh documents was kept.
        ASSERT_TRUE(SaveFinanceDoc(*db, def, edit).saved);
        EXPECT_EQ(std::fabs(stored(def, id, "famount").toDouble()), 999.0);
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from ") + table(def) +
                                 QStringLiteral(" where ftype=?"),
                             {def.traits.fType})
                      .toInt(),
                  1);
        db->exec(QStringLiteral("delete from ") + table(def));
    }
}

// Customer 华兴五金: note XS-1 (HT-1, FP-1) of 100 paid 100, XS-2 (HT-2, FP-1) of 80 paid 30,
// XS-3 (HT-3) of 50 with a void receipt of 50, a void note XS-4 (HT-4), and XS-5 of 0.004
// (shown as 0.00); another customer's receipt of 80 on HT-2 settles that contract.
TEST_F(FinanceDocs, TheOfferedNumbersAreThoseStillOwed)
{
    const auto sale = [&](int id, const char *no, const char *contract, const char *invoice,
                          double amount, const char *status = kStatusPrinted) {
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fdate,fcs,fcontractno,"
                 "finvoiceno,FBillStatus,famount) values(?,1,1,?,'2024-03-01',?,?,?,?,?)",
                 {id, no, QStringLiteral("华兴五金"), contract, invoice, QString::fromUtf8(status),
                  amount});
    };
    const auto pay = [&](int id, const char *cs, const char *note, const char *contract,
                         double amount, const char *status = kStatusNotPrinted) {
        db->exec("insert into cqsaleshoukuan(FInterID,ftype,fdate,fcs,foutstockno,fcontractno,"
                 "FInvoiceNo,famount,FBillStatus) values(?,1,'2024-03-02',?,?,?,'',?,?)",
                 {id, QString::fromUtf8(cs), note, contract, amount, QString::fromUtf8(status)});
    };
    sale(1, "XS-1", "HT-1", "FP-1", 100);
    sale(2, "XS-2", "HT-2", "FP-1", 80);
    sale(3, "XS-3", "HT-3", "", 50);
    sale(4, "XS-4", "HT-4", "FP-4", 70, kStatusVoid);
    sale(5, "XS-5", "", "", 0.004);
    pay(1, "华兴五金", "XS-1", "HT-1", 100);
    pay(2, "华兴五金", "XS-2", "", 30);
    pay(3, "华兴五金", "XS-3", "HT-3", 50, kStatusVoid);
    pay(4, "别家", "", "HT-2", 80);

    // XS-1 is paid in full and XS-2 still owes 50. XS-3's only receipt is void, so all 50 is owed.
    // XS-4 is void, and XS-5's 0.004 rounds to 0.00, so it counts as settled. HT-2 is settled by
    // the other customer's receipt, which counts by contract, so only HT-3 is an open contract.
    EXPECT_EQ(OpenNotesOfCustomer(*db, "华兴五金"), (QStringList{"XS-2", "XS-3"}));
    EXPECT_EQ(OpenContractsOfCustomer(*db, "华兴五金"), (QStringList{"HT-3"}));
    EXPECT_EQ(OpenInvoicesOfCustomer(*db, "华兴五金"), (QStringList{"FP-1"}));
    // Both contracts under FP-1 are settled, HT-1 by its own receipt and HT-2 by the other
    // customer's.
    EXPECT_EQ(OpenContractsOfInvoice(*db, "华兴五金", "FP-1"), QStringList{});
    // This list names the notes under a contract even when that contract is settled.
    EXPECT_EQ(NotesOfContract(*db, "HT-2"), QStringList{"XS-2"});
    // Each list agrees with the balance of each number it was pruned from.
    for (const QString n : {"XS-1", "XS-2", "XS-3", "XS-4", "XS-5"})
        EXPECT_EQ(OpenNotesOfCustomer(*db, "华兴五金").contains(n),
                  StrToNum(GetReceivableBalance(*db, n, ReceivableBill, "2013-05-07")) > 0)
            << n.toStdString();
}

} // namespace
