// Accounts and income/expense items as the finance settings list and its dialogs read them,
// acted on after the row was deleted, replaced under its key or renamed elsewhere, on both
// engines; and their keys never given twice.
#include "finance/FinanceMasters.h"

#include "support/StaleRows.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::StaleRowKind;

namespace {

qint64 keyNamed(Db &db, const char *table, const QString &name)
{
    return db
        .scalar(QStringLiteral("select FItemID from ") + QLatin1String(table) +
                    QStringLiteral(" where FNAME=?"),
                {name})
        .toLongLong();
}

template <class Row> ShownRow listedOf(const std::vector<Row> &rows, qint64 key)
{
    for (const Row &r : rows)
        if (r.shown.key == key)
            return r.shown;
    return {};
}

const StaleRowKind &accounts()
{
    static const StaleRowKind kind{
        "account",
        kAccountNaming,
        [](Db &db, const QString &name) {
            EXPECT_EQ(SaveFinanceAccount(db, {"0", name, "工商银行", name + "-6222", "100"}).message,
                      "");
            return keyNamed(db, kAccountTable, name);
        },
        [](Db &db, qint64 key) { return listedOf(LoadFinanceAccounts(db), key); },
        [](Db &db, const ShownRow &listed) {
            return DeleteFinanceRow(db, kAccountTable, listed);
        },
        [](Db &db, qint64 key) {
            FinanceAccount read;
            EXPECT_TRUE(ReadFinanceAccount(db, QString::number(key), read));
            return std::function<QString(Db &)>([read](Db &db) {
                FinanceAccount typed = read;
                typed.bank = QStringLiteral("农业银行");
                typed.balance = QStringLiteral("250.5");
                return SaveFinanceAccount(db, typed).message;
            });
        }};
    return kind;
}

const StaleRowKind &items()
{
    static const StaleRowKind kind{
        "income/expense item",
        kFinanceItemNaming,
        [](Db &db, const QString &name) {
            EXPECT_EQ(SaveFinanceItem(db, {"0", name, "支出"}).message, "");
            return keyNamed(db, kFinanceItemTable, name);
        },
        [](Db &db, qint64 key) { return listedOf(LoadFinanceItems(db), key); },
        [](Db &db, const ShownRow &listed) {
            return DeleteFinanceRow(db, kFinanceItemTable, listed);
        },
        [](Db &db, qint64 key) {
            FinanceItem read;
            EXPECT_TRUE(ReadFinanceItem(db, QString::number(key), read));
            return std::function<QString(Db &)>([read](Db &db) {
                FinanceItem typed = read;
                typed.type = QStringLiteral("收入");
                return SaveFinanceItem(db, typed).message;
            });
        }};
    return kind;
}

class FinanceStaleRows : public vorda::test::SchemaDbTest {};

TEST_F(FinanceStaleRows, AStaleListOrEditorActsOnlyOnTheRowItRead)
{
    for (const StaleRowKind *kind : {&accounts(), &items()})
        vorda::test::RunStaleRowCases(*db, *kind);
}

TEST_F(FinanceStaleRows, ADeletedRowsKeyIsNeverGivenAgain)
{
    for (const StaleRowKind *kind : {&accounts(), &items()}) {
        SCOPED_TRACE(kind->name);
        vorda::test::RunNewKeyCases(*database, *db, *kind);
    }
}

} // namespace
