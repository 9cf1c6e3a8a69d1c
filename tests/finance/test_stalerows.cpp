// Accounts and income/expense items as the finance settings list and its dialogs read them,
// acted on after the row was deleted, replaced under its key or renamed elsewhere, on both
// engines: through the routines, and in the window as its user drives it; and their keys never
// given twice.
#include "finance/FinanceMasters.h"
#include "finance/frmcwset.h"

#include "masterdata/MasterDataTest.h"
#include "support/StaleListWindows.h"
#include "support/StaleRows.h"
#include "support/TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::StaleRowKind;

namespace {

// Finds a row's FItemID by its FNAME: the table name is spliced into the SQL text, while the name
// is bound as a parameter.
qint64 keyNamed(Db &db, const char *table, const QString &name)
{
    return db
        .scalar(QStringLiteral("select FItemID from ") + QLatin1String(table) +
                    QStringLiteral(" where FNAME=?"),
                {name})
        .toLongLong();
}

// Returns the shown part of the first loaded row whose shown key equals `key`, or a default
// ShownRow when no loaded row has that key.
template <class Row> ShownRow listedOf(const std::vector<Row> &rows, qint64 key)
{
    for (const Row &r : rows)
        if (r.shown.key == key)
            return r.shown;
    return {};
}

const StaleRowKind &accounts()
{
    // Built once on the first call, then shared by every test that uses it; none of its lambdas
    // capture anything, so sharing it carries no state between tests.
    static const StaleRowKind kind{
        "account",
        kAccountNaming,
        [](Db &db, const QString &name) {
            // An empty message counts as a saved row; the new key is then looked up again by the
            // name just saved.
            EXPECT_EQ(
                SaveFinanceAccount(db, {"0", name, "工商银行", name + "-6222", "100"}).message, "");
            return keyNamed(db, kAccountTable, name);
        },
        [](Db &db, qint64 key) { return listedOf(LoadFinanceAccounts(db), key); },
        [](Db &db, const ShownRow &listed) { return DeleteFinanceRow(db, kAccountTable, listed); },
        [](Db &db, qint64 key) {
            // The row is read now, when the editor opens; the returned closure saves that read
            // copy later, with only bank and balance changed. So if the row is deleted, replaced
            // or renamed in between, the save still carries what was read, which is what the stale
            // cases check.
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
            // Items are added as 支出, so the later save as 收入 is a real change.
            EXPECT_EQ(SaveFinanceItem(db, {"0", name, "支出"}).message, "");
            return keyNamed(db, kFinanceItemTable, name);
        },
        [](Db &db, qint64 key) { return listedOf(LoadFinanceItems(db), key); },
        [](Db &db, const ShownRow &listed) {
            return DeleteFinanceRow(db, kFinanceItemTable, listed);
        },
        [](Db &db, qint64 key) {
            // Same pattern as the account editor: the row is read once and the copy is saved
            // later, with only its type changed.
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
        // Both database handles are passed, as the key cases need.
        vorda::test::RunNewKeyCases(*database, *db, *kind);
    }
}

class FinanceStaleListWindows : public vorda::test::MasterDataTest {
protected:
    // The finance settings window on the node of `kind`, and the dialog its double-click opens.
    static vorda::test::ListWindowKind windowOf(const StaleRowKind &kind, bool accounts)
    {
        using vorda::test::ListWindow;
        return {kind.name,
                kind.naming,
                kind.add,
                [accounts] {
                    // The shared_ptr goes into the ListWindow, which keeps the window alive. The
                    // raw `p` captured by the lambdas is valid only while that ListWindow holds
                    // it.
                    auto w = std::make_shared<Tfrmcwset>();
                    w->resize(900, 500);
                    w->show();
                    // Items live under the tree's second top-level node; accounts keep the node
                    // the window starts on.
                    if (!accounts)
                        w->tvcwset->setCurrentItem(w->tvcwset->topLevelItem(1));
                    Tfrmcwset *p = w.get();
                    // Column 2 of the grid gives the listed rows, sbdeleteLinker deletes, and a
                    // double-click on the current row opens the editor dialog.
                    return ListWindow{w, p->advgrid, [p] { return column(*p->advgrid, 2); },
                                      [p] { QTest::mouseClick(p->sbdeleteLinker, Qt::LeftButton); },
                                      [p] { vorda::test::DoubleClickCurrentRow(p->advgrid); }};
                },
                {},
                [accounts](QDialog &dialog) {
                    // The dialog is filled as a user would: accounts get a balance of 999; items
                    // take index 0 of the type box. Both are confirmed with btnYES.
                    if (accounts) {
                        auto &d = dynamic_cast<Tfrmaddcwaccount &>(dialog);
                        typeInto(d.edbalance, QStringLiteral("999"));
                        QTest::mouseClick(d.btnYES, Qt::LeftButton);
                    } else {
                        // Added as 支出.
                        auto &d = dynamic_cast<Tfrmaddcwszitem &>(dialog);
                        d.edtype->setCurrentIndex(0);
                        QTest::mouseClick(d.btnYES, Qt::LeftButton);
                    }
                }};
    }
};

TEST_F(FinanceStaleListWindows, AfterARefusalTheListShowsWhatIsStoredWithNoRowCurrent)
{
    // onModal receives the dialogs that the double-click and refusals open.
    for (const auto &kind : {windowOf(accounts(), true), windowOf(items(), false)})
        vorda::test::RunStaleListWindowCases(*db, kind, onModal);
}

} // namespace
