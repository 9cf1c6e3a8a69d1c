/*
 * Reads, saves and deletes finance account and item rows, and the ftype 2 rows of cqsaleshoukuan
 * that the opening-receivable routines edit. Each save checks its texts before writing. Then,
 * inside one write action, it locks the table, refuses a stored row that changed since it was
 * shown, refuses a duplicate value, and either inserts under the next id or updates by id. Account
 * and item reads share a fixed select prefix followed by the columns ShownRowColumns adds, and
 * accountOf and itemOf pick those columns up at a fixed position. Opening amounts are stored with
 * the sign flipped and are flipped back when read.
 */
#include "finance/FinanceMasters.h"

#include "base/Numbers.h"
#include "base/SaveStamp.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

namespace vorda {

namespace {

bool isNew(const QString &id)
{
    const QString t = id.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

QString text(const QString &s)
{
    return NotNullText(s.trimmed());
}

// Whether another row of the table holds exactly this value in the column. The database's own
// comparison may be looser; only an exact match counts as taken.
bool taken(Db &db, const char *table, const char *column, const QString &value,
           const QString &itemId)
{
    // The value is bound as a parameter; only the table and column names passed by the callers
    // become statement text.
    QString sql = QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from ") +
                  QLatin1String(table) + QStringLiteral(" where ") + QLatin1String(column) +
                  QStringLiteral("=?");
    Params params = {value};
    // A stored row is excluded by its own id, so a row saved with its unchanged value does not
    // find itself.
    if (!isNew(itemId)) {
        sql += QStringLiteral(" and FItemID<>?");
        params << itemId.trimmed().toLongLong();
    }
    Query q = db.query(sql, params);
    // The text read back must equal the value exactly, so a row the database matched only loosely,
    // e.g. one differing in case, does not count.
    return q.next() && q.text(0) == value;
}

// The trailing comma lets the shown-row columns follow directly. They start at index 5 after the
// account prefix and at index 3 after the item prefix, the positions accountOf and itemOf pass.
const char *const kAccountColumns = "select FItemID,FNAME,FBANK,FACCOUNT,FBALANCE,";
const char *const kItemColumns = "select FItemID,FNAME,FTYPE,";

FinanceAccount accountOf(const Query &q)
{
    return {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), ShownRowOf(q, kAccountNaming, 5)};
}

FinanceItem itemOf(const Query &q)
{
    return {q.text(0), q.text(1), q.text(2), ShownRowOf(q, kFinanceItemNaming, 3)};
}

} // namespace

std::vector<FinanceAccount> LoadFinanceAccounts(Db &db)
{
    std::vector<FinanceAccount> out;
    // Rows come in FItemID order.
    Query q = db.query(QLatin1String(kAccountColumns) + ShownRowColumns(kAccountNaming) +
                       QStringLiteral(" from cqcwaccount order by FItemID asc"));
    while (q.next())
        out.push_back(accountOf(q));
    return out;
}

std::vector<FinanceItem> LoadFinanceItems(Db &db)
{
    std::vector<FinanceItem> out;
    Query q = db.query(QLatin1String(kItemColumns) + ShownRowColumns(kFinanceItemNaming) +
                       QStringLiteral(" from cqcwszitem order by FItemID asc"));
    while (q.next())
        out.push_back(itemOf(q));
    return out;
}

bool ReadFinanceAccount(Db &db, const QString &itemId, FinanceAccount &out)
{
    // The trimmed id is converted to an integer; non-numeric text becomes 0.
    Query q = db.query(QLatin1String(kAccountColumns) + ShownRowColumns(kAccountNaming) +
                           QStringLiteral(" from cqcwaccount where FItemID=?"),
                       {itemId.trimmed().toLongLong()});
    if (!q.next())
        return false;
    out = accountOf(q);
    return true;
}

bool ReadFinanceItem(Db &db, const QString &itemId, FinanceItem &out)
{
    Query q = db.query(QLatin1String(kItemColumns) + ShownRowColumns(kFinanceItemNaming) +
                           QStringLiteral(" from cqcwszitem where FItemID=?"),
                       {itemId.trimmed().toLongLong()});
    if (!q.next())
        return false;
    out = itemOf(q);
    return true;
}

BillSaveRefusal SaveFinanceAccount(Db &db, const FinanceAccount &a)
{
    const QString name = a.name.trimmed();
    const QString bank = a.bank.trimmed();
    const QString number = a.account.trimmed();
    QString balanceText = a.balance.trimmed();
    if (name.isEmpty())
        return {QStringLiteral("必须输入【开户名称】！"), false, QStringLiteral("edname")};
    if (bank.isEmpty())
        return {QStringLiteral("必须输入【开户银行】！"), false, QStringLiteral("edbank")};
    if (number.isEmpty())
        return {QStringLiteral("必须输入【账号】！"), false, QStringLiteral("edaccount")};
    // An empty balance saves as 0, while non-empty text must parse strictly.
    double balance = 0;
    if (!balanceText.isEmpty()) {
        const std::optional<double> v = StrToFloatStrict(balanceText);
        if (!v)
            return {QStringLiteral("【初始余额】输入有误！"), false, QStringLiteral("edbalance")};
        balance = *v;
    }
    BillSaveRefusal refusal;
    // The refusal is reset at the start of each run of the action, so a retried run does not
    // report an earlier refusal.
    RunWriteAction(db, [&] {
        refusal = {};
        db.lockTable(QLatin1String(kAccountTable));
        // A stored account is first compared with what the window showed, and a changed or missing
        // row is refused before the duplicate check.
        if (!isNew(a.itemId)) {
            const QString stale = SavedRowRefusal(db, kAccountNaming,
                                                  a.itemId.trimmed().toLongLong(), a.shown);
            if (!stale.isEmpty()) {
                refusal = {stale, false, QString()};
                return;
            }
        }
        // The duplicate check runs under the lock on the trimmed account number, excluding this
        // row's own id.
        if (taken(db, kAccountTable, "faccount", number, a.itemId)) {
            refusal = {QStringLiteral("【银行账号】已经使用，请重新输入！"), false,
                       QStringLiteral("edaccount")};
            return;
        }
        if (isNew(a.itemId)) {
            // The new id is drawn under the lock, and the shown-row columns are not part of this
            // insert.
            const QString id =
                GetNextID(db, QLatin1String(kAccountTable), QStringLiteral("FItemID"), QString());
            db.exec(QStringLiteral("insert into cqcwaccount(FItemID,FNAME,FBANK,FACCOUNT,FBALANCE) "
                                   "values(?,?,?,?,?)"),
                    {id.toLongLong(), name, bank, number, balance});
        } else {
            db.exec(QStringLiteral("update cqcwaccount set FNAME=?,FBANK=?,FACCOUNT=?,FBALANCE=? "
                                   "where FItemID=?"),
                    {name, bank, number, balance, a.itemId.trimmed().toLongLong()});
        }
    });
    return refusal;
}

BillSaveRefusal SaveFinanceItem(Db &db, const FinanceItem &item)
{
    const QString name = item.name.trimmed();
    const QString type = item.type.trimmed();
    // The name and type are both required and checked trimmed; only the name must be unique.
    if (name.isEmpty())
        return {QStringLiteral("必须输入【项目名称】！"), false, QStringLiteral("edname")};
    if (type.isEmpty())
        return {QStringLiteral("必须输入【收支类型】！"), false, QStringLiteral("edtype")};
    BillSaveRefusal refusal;
    RunWriteAction(db, [&] {
        refusal = {};
        db.lockTable(QLatin1String(kFinanceItemTable));
        // A stored item is refused when its row no longer matches what the window showed.
        if (!isNew(item.itemId)) {
            const QString stale = SavedRowRefusal(db, kFinanceItemNaming,
                                                  item.itemId.trimmed().toLongLong(), item.shown);
            if (!stale.isEmpty()) {
                refusal = {stale, false, QString()};
                return;
            }
        }
        if (taken(db, kFinanceItemTable, "fname", name, item.itemId)) {
            refusal = {QStringLiteral("【项目名称】已经使用，请重新输入！"), false,
                       QStringLiteral("edname")};
            return;
        }
        if (isNew(item.itemId)) {
            const QString id = GetNextID(db, QLatin1String(kFinanceItemTable),
                                         QStringLiteral("FItemID"), QString());
            db.exec(QStringLiteral("insert into cqcwszitem(FItemID,FNAME,FTYPE) values(?,?,?)"),
                    {id.toLongLong(), name, type});
        } else {
            db.exec(QStringLiteral("update cqcwszitem set FNAME=?,FTYPE=? where FItemID=?"),
                    {name, type, item.itemId.trimmed().toLongLong()});
        }
    });
    return refusal;
}

QString DeleteFinanceRow(Db &db, const char *table, const ShownRow &listed)
{
    const QString t = QLatin1String(table);
    // Any table other than these two returns empty without touching the database, so the table
    // name reaches statement text only when it equals one of them.
    if (t != QLatin1String(kAccountTable) && t != QLatin1String(kFinanceItemTable))
        return QString();
    const RowNaming &naming =
        t == QLatin1String(kAccountTable) ? kAccountNaming : kFinanceItemNaming;
    // The matching naming is passed to WriteShownRow together with the delete to run, and its
    // returned text is what this function returns.
    return WriteShownRow(db, naming, listed, RowAct::Delete, [&] {
        db.exec(QStringLiteral("delete from ") + t + QStringLiteral(" where FItemID=?"),
                {listed.key});
    });
}

std::vector<OpeningReceivableRow> LoadOpeningReceivables(Db &db)
{
    std::vector<OpeningReceivableRow> out;
    Query q = db.query(QStringLiteral("select FInterID,fcs,fyewuyuan,famount,fdate,fmemo,"
                                      "FSaveStamp from cqsaleshoukuan where ftype=2 order by "
                                      "FInterID"));
    while (q.next())
        out.push_back({q.text(0), q.text(1), q.text(2), -q.value(3).toDouble() + 0.0, q.text(4),
                       q.text(5), q.text(6)});
    return out;
}

bool ReadOpeningReceivable(Db &db, const QString &id, OpeningReceivable &out)
{
    Query q = db.query(QStringLiteral("select FInterID,fcs,fyewuyuan,famount,fdate,fmemo,"
                                      "FSaveStamp from cqsaleshoukuan where FInterID=? and "
                                      "ftype=2"),
                       {id.trimmed().toLongLong()});
    if (!q.next())
        return false;
    // This stamp is what SaveOpeningReceivable compares before updating.
    out.loadedStamp = q.text(6);
    out.id = q.text(0);
    out.customer = q.text(1);
    out.salesman = q.text(2);
    // The amount is shown with two decimals, e.g. a stored -1200.5 shows as "1200.50".
    out.amount = FormatFloat(QStringLiteral("0.00"), -q.value(3).toDouble());
    out.date = q.text(4);
    out.memo = q.text(5);
    return true;
}

BillSaveRefusal SaveOpeningReceivable(Db &db, const OpeningReceivable &row, QString *savedId)
{
    const QString customer = row.customer.trimmed();
    if (customer.isEmpty())
        return {QStringLiteral("必须输入【客户名称】！"), false, QStringLiteral("edcs")};
    const std::optional<double> amount = StrToFloatStrict(row.amount.trimmed());
    if (!amount)
        return {QStringLiteral("【初始应收余额】输入有误！"), false, QStringLiteral("edamount")};
    // The typed amount is stored negated, matching the negation on load: 1200 is stored as -1200,
    // and 0.0 turns a -0 into 0.
    const double stored = -*amount + 0.0;
    BillSaveRefusal refusal;
    QString id;
    RunWriteAction(db, [&] {
        refusal = {};
        db.lockTable(QStringLiteral("cqsaleshoukuan"));
        // The status is an empty text, not NULL: every balance selects rows that are not void,
        // and a NULL status would drop the debt from all of them.
        if (isNew(row.id)) {
            id = GetNextID(db, QStringLiteral("cqsaleshoukuan"), QStringLiteral("FInterID"),
                           QString());
            db.exec(QStringLiteral("insert into cqsaleshoukuan(FInterID,fdate,fcs,famount,ftype,"
                                   "fmemo,fyewuyuan,FBillStatus,FSaveStamp) "
                                   "values(?,?,?,?,2,?,?,'',?)"),
                    {id.toLongLong(), row.date.trimmed(), customer, stored, text(row.memo),
                     text(row.salesman), NewSaveStamp()});
        } else {
            // Re-serialising normalises the id, and that is the one passed back through savedId.
            id = QString::number(row.id.trimmed().toLongLong());
            // Only the row the dialog read: not one that took its id after it was deleted.
            const QVariant stamp = db.scalar(QStringLiteral("select coalesce(FSaveStamp,'') from "
                                                            "cqsaleshoukuan where FInterID=? and "
                                                            "ftype=2"),
                                             {id.toLongLong()});
            // No matching row with ftype 2 gives an invalid result, and the missing row is refused
            // rather than recreated.
            if (!stamp.isValid()) {
                refusal = {QString::fromUtf8(kOpeningGoneText), false, QString()};
                return;
            }
            // coalesce makes a NULL stamp read as "", so it matches a row that was loaded with an
            // empty stamp.
            if (valueText(stamp) != row.loadedStamp) {
                refusal = {QString::fromUtf8(kBillChangedElsewhereText), false, QString()};
                return;
            }
            // Each update writes a fresh stamp, so another window still holding the old stamp is
            // refused on its next save.
            db.exec(QStringLiteral("update cqsaleshoukuan set fdate=?,fcs=?,famount=?,fmemo=?,"
                                   "fyewuyuan=?,FBillStatus='',FSaveStamp=? where FInterID=? and "
                                   "ftype=2"),
                    {row.date.trimmed(), customer, stored, text(row.memo), text(row.salesman),
                     NewSaveStamp(), id.toLongLong()});
        }
    });
    // The id is passed out only on success, and only when a pointer was given; a refused save
    // leaves it untouched.
    if (savedId && refusal.message.isEmpty())
        *savedId = id;
    return refusal;
}

QString DeleteOpeningReceivable(Db &db, const ShownBill &listed)
{
    QString refused;
    RunWriteAction(db, [&] {
        db.lockTable(QStringLiteral("cqsaleshoukuan"));
        // The listed row is checked under the lock before deleting. The delete also matches ftype
        // 2, so a row of another type under that id stays.
        refused = ShownBillRefusal(db, "cqsaleshoukuan", "FInterID", 2, listed, BillAct::Delete);
        if (refused.isEmpty())
            db.exec(QStringLiteral("delete from cqsaleshoukuan where FInterID=? and ftype=2"),
                    {listed.id});
    });
    return refused;
}

} // namespace vorda
