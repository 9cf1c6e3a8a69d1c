#pragma once
// The finance master data and the opening receivables: bank and cash accounts (cqcwaccount),
// income and expense items (cqcwszitem), and each customer's debt from before the system was
// taken into use (cqsaleshoukuan rows of FType 2, the amount stored negated).
//
// Vouchers and receipts name accounts and items by their text, so renaming or deleting one here
// changes nothing stored elsewhere. Each save is one write action in which the uniqueness test
// runs, so two workstations cannot both add the same account number.

#include "base/Db.h"
#include "base/ShownRow.h"
#include "bills/BillRepository.h"

#include <QString>

#include <vector>

namespace vorda {

inline constexpr const char *kAccountTable = "cqcwaccount";
inline constexpr const char *kFinanceItemTable = "cqcwszitem";
// An account is known by its name and number, an item by its name.
inline constexpr RowNaming kAccountNaming{kAccountTable, "FItemID", "FNAME,FACCOUNT"};
inline constexpr RowNaming kFinanceItemNaming{kFinanceItemTable, "FItemID", "FNAME"};

struct FinanceAccount {
    QString itemId; // "0" or empty: a new account
    QString name;
    QString bank;
    QString account;
    QString balance; // as typed; empty is stored as 0
    ShownRow shown{}; // the stored row as read: what the save of a stored account acts on
};

struct FinanceItem {
    QString itemId;
    QString name;
    QString type;     // "收入" or "支出"
    ShownRow shown{}; // the stored row as read
};

// The rows in FItemID order, as the settings window lists them (the balance as stored).
std::vector<FinanceAccount> LoadFinanceAccounts(Db &db);
std::vector<FinanceItem> LoadFinanceItems(Db &db);
bool ReadFinanceAccount(Db &db, const QString &itemId, FinanceAccount &out);
bool ReadFinanceItem(Db &db, const QString &itemId, FinanceItem &out);

// Checks in their order (name, bank, number, balance; then in the write's transaction the stored
// row still the one read (`shown`), the number in use by another row) and writes the account: a
// new one under a key never given before, a stored one in place. Texts trimmed. The refusal
// names the control to focus. Empty message: written.
BillSaveRefusal SaveFinanceAccount(Db &db, const FinanceAccount &account);
// Checks (name, type; the stored row still the one read, the name in use by another item of
// either type) and writes the item.
BillSaveRefusal SaveFinanceItem(Db &db, const FinanceItem &item);
// Deletes the `listed` row of the table (kAccountTable or kFinanceItemTable), nothing asked about
// its use, in one write action: a row gone since or stored otherwise is left and the refusal
// returned (ShownRowRefusal); "" when it is deleted.
QString DeleteFinanceRow(Db &db, const char *table, const ShownRow &listed);

// One opening receivable as its dialog holds it.
struct OpeningReceivable {
    QString id = QStringLiteral("0"); // "0": a new one
    QString customer;
    QString salesman;
    QString amount; // as typed: positive for a debt
    QString date;   // "yyyy-MM-dd"
    QString memo;
    QString loadedStamp{}; // the save stamp of the stored row as read (base/SaveStamp.h)
};

// A row of the list: the amount as owed (the stored value negated).
struct OpeningReceivableRow {
    QString id;
    QString customer;
    QString salesman;
    double amount = 0;
    QString date;
    QString memo;
    QString stamp{}; // its save stamp as read: what a delete from the list acts on
};

std::vector<OpeningReceivableRow> LoadOpeningReceivables(Db &db);
// The stored row; its amount shown as owed with two decimals.
bool ReadOpeningReceivable(Db &db, const QString &id, OpeningReceivable &out);
// Checks (customer, amount: a plain number, no thousands separators) and writes the row with
// FType 2, the amount negated, status "" (so every balance counts it), in one write action; a
// stored row is updated in place, and one deleted, changed elsewhere or replaced by another row
// under its id meanwhile is refused. Nothing is logged.
BillSaveRefusal SaveOpeningReceivable(Db &db, const OpeningReceivable &row,
                                      QString *savedId = nullptr);
// Deletes the `listed` row, in one write action: a row no longer stored as listed (deleted,
// changed elsewhere, another row under its id) is left and ShownBillRefusal's message returned.
// "" when it is gone.
QString DeleteOpeningReceivable(Db &db, const ShownBill &listed);

inline constexpr const char *kOpeningGoneText = "此初始应收款已被删除，不能保存！";

} // namespace vorda
