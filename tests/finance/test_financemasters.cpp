// Accounts, income and expense items and opening receivables on both engines: the checks in
// their order, uniqueness, values stored as typed, and what an opening receivable does to the
// customer's balance.
#include "finance/FinanceMasters.h"

#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/SaveStamp.h"
#include "base/SysParas.h"
#include "support/ShownBills.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::SchemaDbTest;
using vorda::test::StoredAsShown;

namespace {

// SetUp keeps a copy of the global system parameters before setting jineround, and TearDown puts
// the copy back, so the two-decimal format does not leak into later tests.
class FinanceMasters : public SchemaDbTest {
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
    TSysParas saved;
};

// Two accounts are stored first, as ids 1 and 2. Blank name, bank and number are refused in that
// order before the balance is read, which is why "x" never shows. A balance with a group separator
// is refused. A number already held by another row is refused, both for a new account and for a
// different stored one. Id 1 may keep its own number even when typed with padding.
TEST_F(FinanceMasters, AccountChecksRunInOrderAndTheNumberIsUnique)
{
    ASSERT_EQ(SaveFinanceAccount(*db, {"0", "公司", "工商银行", "6222 01", ""}).message, "");
    ASSERT_EQ(SaveFinanceAccount(*db, {"0", "O'Neil", "农行 100%", "6222'%", "-200"}).message, "");
    struct Case {
        FinanceAccount a;
        const char *message;
        const char *focus;
    };
    const Case cases[] = {
        {{"0", " ", "", "", "x"}, "必须输入【开户名称】！", "edname"},
        {{"0", "甲", " ", "", "x"}, "必须输入【开户银行】！", "edbank"},
        {{"0", "甲", "乙", " ", "x"}, "必须输入【账号】！", "edaccount"},
        {{"0", "甲", "乙", "丙", "1,000"}, "【初始余额】输入有误！", "edbalance"},
        {{"0", "甲", "乙", "6222 01", ""}, "【银行账号】已经使用，请重新输入！", "edaccount"},
        {{"2", "甲", "乙", "6222 01", ""}, "【银行账号】已经使用，请重新输入！", "edaccount"},
        // Its own number, and one that differs only in letter case, pass.
        {{"1", "公司", "工商银行", " 6222 01 ", "12.5"}, "", ""},
        {{"0", "丁", "戊", "6222'%X", ""}, "", ""},
    };
    for (const Case &c : cases) {
        // A stored account is saved as its dialog read it.
        FinanceAccount a = c.a;
        FinanceAccount read;
        // Only a stored id takes a fresh shown state; a new account (id 0) keeps the one it was
        // built with.
        if (a.itemId != "0" && ReadFinanceAccount(*db, a.itemId, read))
            a.shown = read.shown;
        const BillSaveRefusal r = SaveFinanceAccount(*db, a);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.a.account.toStdString();
        EXPECT_EQ(r.focus, QString::fromUtf8(c.focus));
    }
    // Three rows remain. Id 1 has its number trimmed and a balance of 12.5. Next is the account
    // with quote and percent signs. Last is the final new one, whose empty balance is stored as 0,
    // not NULL.
    const std::vector<FinanceAccount> rows = LoadFinanceAccounts(*db);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].account, "6222 01");
    EXPECT_EQ(StrToNum(rows[0].balance), 12.5);
    EXPECT_EQ(rows[1].name, "O'Neil");
    EXPECT_EQ(rows[1].bank, "农行 100%");
    EXPECT_EQ(rows[1].account, "6222'%");
    EXPECT_EQ(StrToNum(rows[1].balance), -200);
    EXPECT_EQ(StrToNum(rows[2].balance), 0) << "an empty balance is stored as 0";
    EXPECT_FALSE(db->scalar("select FBALANCE from cqcwaccount where FItemID=3").isNull());

    // Deleting by the row's shown state as listed removes it.
    EXPECT_EQ(DeleteFinanceRow(*db, kAccountTable, rows[1].shown), "");
    EXPECT_EQ(LoadFinanceAccounts(*db).size(), 2u);
}

// An item name may be used once whatever its type. An income item named like the stored expense
// item is refused, and a trailing space does not make a name new. The stored item may keep its own
// name while its type changes. The name is checked before the type.
TEST_F(FinanceMasters, AnItemNameIsUniqueOverBothTypes)
{
    struct Case {
        FinanceItem item;
        const char *message;
        const char *focus;
    };
    const Case cases[] = {
        {{"0", "房租", "支出"}, "", ""},
        {{"0", " ", "收入"}, "必须输入【项目名称】！", "edname"},
        {{"0", "利息", ""}, "必须输入【收支类型】！", "edtype"},
        {{"0", "房租", "收入"}, "【项目名称】已经使用，请重新输入！", "edname"},
        {{"1", "房租", "收入"}, "", ""},
        {{"0", "O'Neil 50%", "收入"}, "", ""},
        {{"0", "房租 ", "支出"}, "【项目名称】已经使用，请重新输入！", "edname"},
    };
    for (const Case &c : cases) {
        FinanceItem item = c.item;
        FinanceItem read;
        if (item.itemId != "0" && ReadFinanceItem(*db, item.itemId, read))
            item.shown = read.shown;
        const BillSaveRefusal r = SaveFinanceItem(*db, item);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.item.name.toStdString();
        EXPECT_EQ(r.focus, QString::fromUtf8(c.focus));
    }
    // Two rows: the first item, now of the income type, and the one with quote and percent in its
    // name.
    const std::vector<FinanceItem> rows = LoadFinanceItems(*db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, "收入");
    EXPECT_EQ(rows[1].name, "O'Neil 50%");
}

// An opening receivable is stored as the negated typed amount at full precision. Typing 1000
// stores -1000 and raises the customer's balance by 1000. A group separator, letters or empty text
// are all refused as wrong input. Only a blank customer gets the missing-customer message.
TEST_F(FinanceMasters, OpeningAmountsAreStoredNegatedAndRaiseTheBalance)
{
    const QString cs = QStringLiteral("华兴五金");
    struct Case {
        const char *typed;
        double stored;
        const char *refusal;
    };
    const Case cases[] = {
        {"1000", -1000, ""},
        {"-200", 200, ""},
        {"0.123456789", -0.123456789, ""},
        {"1,000", 0, "【初始应收余额】输入有误！"},
        {"12a", 0, "【初始应收余额】输入有误！"},
        {"", 0, "【初始应收余额】输入有误！"},
    };
    for (const Case &c : cases) {
        const double before =
            StrToNum(GetReceivableBalance(*db, cs, ReceivableCustomer, "2013-05-07"));
        QString id;
        const BillSaveRefusal r = SaveOpeningReceivable(
            *db, {"0", cs, "", QString::fromUtf8(c.typed), "2024-01-01", ""}, &id);
        EXPECT_EQ(r.message, QString::fromUtf8(c.refusal)) << c.typed;
        if (*c.refusal)
            continue;
        EXPECT_DOUBLE_EQ(
            db->scalar("select famount from cqsaleshoukuan where FInterID=?", {id.toLongLong()})
                .toDouble(),
            c.stored)
            << "full precision, no rounding";
        EXPECT_EQ(
            db->scalar("select FBillStatus from cqsaleshoukuan where FInterID=?", {id.toLongLong()})
                .toString(),
            "");
        const double after =
            StrToNum(GetReceivableBalance(*db, cs, ReceivableCustomer, "2013-05-07"));
        // The balance comes back formatted to two decimals, so 0.123456789 adds only 0.12; the
        // 0.006 tolerance absorbs that rounding.
        EXPECT_NEAR(after - before, -c.stored, 0.006) << c.typed;
    }
    EXPECT_EQ(SaveOpeningReceivable(*db, {"0", "  ", "", "5", "2024-01-01", ""}).message,
              "必须输入【客户名称】！");
}

// Reading shows the stored amount negated back and formatted, with the salesman trimmed. The list
// holds opening rows only, so the ordinary receipt is not in it. After the listed row is deleted,
// the dialog's copy is refused with the gone text and is not written again.
TEST_F(FinanceMasters, AnOpeningRowIsEditedInPlaceAndListedAsOwed)
{
    QString id;
    ASSERT_EQ(
        SaveOpeningReceivable(*db, {"0", "O'Neil", " 王五 ", "1000", "2024-01-01", "100%"}, &id)
            .message,
        "");
    // A receipt saved meanwhile takes the next id; the edit keeps its own.
    db->exec("insert into cqsaleshoukuan(FInterID,ftype,fcs,famount,FBillStatus) "
             "values(?,1,'x',5,'未打印')",
             {id.toLongLong() + 1});
    OpeningReceivable row;
    ASSERT_TRUE(ReadOpeningReceivable(*db, id, row));
    EXPECT_EQ(row.amount, "1000.00");
    EXPECT_EQ(row.salesman, "王五");
    row.amount = QStringLiteral("250.5");
    QString again;
    ASSERT_EQ(SaveOpeningReceivable(*db, row, &again).message, "");
    EXPECT_EQ(again, id);
    const std::vector<OpeningReceivableRow> rows = LoadOpeningReceivables(*db);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].customer, "O'Neil");
    EXPECT_EQ(rows[0].memo, "100%");
    EXPECT_DOUBLE_EQ(rows[0].amount, 250.5);

    // Deleted from the list as listed.
    const OpeningReceivableRow &listed = rows[0];
    EXPECT_EQ(DeleteOpeningReceivable(
                  *db, {listed.id.toLongLong(), listed.stamp, QString(), ShownIn::List}),
              "");
    EXPECT_EQ(SaveOpeningReceivable(*db, row).message, kOpeningGoneText);
    EXPECT_EQ(db->scalar("select count(*) from cqsaleshoukuan").toInt(), 1)
        << "the receipt stays, the gone row is not written again";
}

} // namespace

namespace {

// A dialog still showing an opening row that was deleted, and whose id another row has taken
// since, does not write over that row.
TEST_F(FinanceMasters, AStaleOpeningRowNeverOverwritesTheRowThatTookItsId)
{
    // A row is saved, read into a dialog, captured as the list shows it, and deleted. Then a
    // second row is moved onto the deleted row's id. Both the stale list and the stale dialog are
    // refused, and the row under that id keeps its customer and its -200.
    QString id;
    ASSERT_EQ(SaveOpeningReceivable(*db, {"0", "甲", "", "100", "2024-01-01", ""}, &id).message,
              "");
    OpeningReceivable stale;
    ASSERT_TRUE(ReadOpeningReceivable(*db, id, stale));
    // Builds the list's view of the row from what is stored now, before the delete.
    const ShownBill listed =
        StoredAsShown(*db, "cqsaleshoukuan", id.toLongLong(), 2, ShownIn::List);
    ASSERT_EQ(DeleteOpeningReceivable(*db, listed), "");
    QString other;
    ASSERT_EQ(SaveOpeningReceivable(*db, {"0", "乙", "", "200", "2024-01-01", ""}, &other).message,
              "");
    // Another row under the deleted one's id, as a database that gave ids again holds it.
    db->exec("update cqsaleshoukuan set FInterID=? where FInterID=?",
             {id.toLongLong(), other.toLongLong()});
    // The list still showing the deleted row deletes nothing.
    EXPECT_EQ(DeleteOpeningReceivable(*db, listed),
              "本单已在别处被修改，不能删除。请重新查询后再操作。");

    stale.amount = QStringLiteral("999");
    EXPECT_EQ(SaveOpeningReceivable(*db, stale).message,
              QString::fromUtf8(kBillChangedElsewhereText));
    EXPECT_EQ(db->scalarText("select fcs from cqsaleshoukuan where FInterID=?", {id.toLongLong()}),
              "乙");
    EXPECT_DOUBLE_EQ(
        db->scalar("select famount from cqsaleshoukuan where FInterID=?", {id.toLongLong()})
            .toDouble(),
        -200);
}

} // namespace
