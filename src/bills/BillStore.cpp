/*
 * Reads stored bills and the value lists the bill windows offer, and formats stored values the way
 * the windows show them. LoadStoredBill reads every row of a bill in FEntryID order, takes the
 * header from the first row and runs each configured line field through StoredToShown and then
 * FormatStoredLineValue; afterwards it lists the bills its lines quote. The navigation, edit-gate
 * and other-kind lookups share billKey, which turns the window's id text into a bound integer or
 * nothing, together with an FType filter for kinds that share a table. The remaining helpers fetch
 * single-column lists for header fields.
 */
#include "bills/BillStore.h"

#include "base/BillNo.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SqlValues.h"

#include <QSqlRecord>

#include <cmath>

namespace vorda {

namespace {

// A bill id as bound to the integer key column; nullopt for text that is no id.
std::optional<qlonglong> billKey(const QString &interId)
{
    // Surrounding spaces are dropped. Text such as "12a" or "" gives nullopt, and callers then
    // skip the query instead of binding text to the key.
    bool ok = false;
    const qlonglong id = interId.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(id) : std::nullopt;
}

QString table(const BillTraits &traits)
{
    return QString::fromLatin1(traits.table);
}

} // namespace

QString FormatStoredLineValue(const QVariant &value, LineFieldFormat format, bool showZero)
{
    // Text comes back as stored, whatever showZero says.
    if (format == LineFieldFormat::Text)
        return valueText(value);
    if (value.isNull() && !showZero)
        return QString();
    bool ok = value.isNull();
    double number = ok ? 0.0 : value.toDouble(&ok);
    if (!ok)
        number = StrToNum(valueText(value), &ok);
    if (!ok)
        return valueText(value); // not a number: shown as stored rather than as 0
    // With showZero set, NULL and 0 come out as a formatted zero.
    if (number == 0 && !showZero)
        return QString();
    // Each numeric format rounds by its own system parameter; any other format falls back to the
    // stored text.
    switch (format) {
    case LineFieldFormat::Qty:
        return FormatFloat(SysParas.qtyround, number);
    case LineFieldFormat::Price:
        return FormatFloat(SysParas.priceround, number);
    case LineFieldFormat::Amount:
        return FormatFloat(SysParas.jineround, number);
    case LineFieldFormat::Weight:
        return FormatFloat(SysParas.weighrround, number);
    default:
        return valueText(value);
    }
}

QVariant StoredToShown(const QVariant &value, StoredSign sign)
{
    // AsShown values and NULLs pass through untouched.
    if (sign == StoredSign::AsShown || value.isNull())
        return value;
    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok)
        number = StrToNum(valueText(value), &ok);
    // Returning 0 as stored means negation can never produce -0.
    if (!ok || number == 0)
        return value; // no number (shown as stored), or 0, which has no sign to show
    // Negated flips the sign: stored -5 shows as 5, and stored 5 shows as -5. The remaining sign
    // shows the magnitude, so -5 shows as 5.
    return sign == StoredSign::Negated ? -number : std::abs(number);
}

StoredBill LoadStoredBill(Db &db, const BillTraits &traits, const QString &interId)
{
    StoredBill bill;
    // lineFields is filled before any read, so an unknown id still returns the column list, just
    // with no lines.
    for (const LineFieldDef &f : *traits.lineFields)
        bill.lineFields << QString::fromLatin1(f.field);
    const std::optional<qlonglong> key = billKey(interId);
    if (!key)
        return bill;

    // A kind that shares its table and ids with another reads only its own bills.
    const bool guarded = traits.guardsKind();
    Params params{*key};
    if (guarded)
        params << traits.fType;
    Query q = db.query(QStringLiteral("select * from ") + table(traits) +
                           QStringLiteral(" where FInterID=?") +
                           (guarded ? QStringLiteral(" and ftype=?") : QString()) +
                           QStringLiteral(" order by fentryid asc"),
                       params);
    std::vector<int> index; // record position of each line field, -1 when the table lacks it
    // index stays empty until the first row. That row fixes the header (lower-case names, text
    // values) and each line field's record position, so header values on later rows are never
    // read.
    while (q.next()) {
        if (index.empty()) {
            const QSqlRecord record = q.raw().record();
            for (int i = 0; i < record.count(); ++i)
                bill.header.insert(record.fieldName(i).toLower(), q.text(i));
            for (const QString &field : bill.lineFields)
                index.push_back(record.indexOf(field));
        }
        std::vector<QString> line;
        line.reserve(index.size());
        // A field the table lacks gives an empty cell, so each line stays as long as lineFields.
        for (size_t i = 0; i < index.size(); ++i)
            line.push_back(index[i] < 0
                               ? QString()
                               : FormatStoredLineValue(
                                     StoredToShown(q.value(index[i]), (*traits.lineFields)[i].sign),
                                     (*traits.lineFields)[i].format,
                                     (*traits.lineFields)[i].showZero));
        bill.lines.push_back(std::move(line));
        // entries runs parallel to lines: entries[i] is the FEntryID of lines[i].
        bill.entries.push_back(q.value(QStringLiteral("FEntryID")).toInt());
    }
    // Runs only for a kind with quoted bills and a bill that was found. The same params are reused
    // because the subquery repeats the key and ftype placeholders.
    if (const BillTraits::QuotedBills *quoted = traits.quotedBills(); quoted && bill.found()) {
        Query b = db.query(
            QStringLiteral("select distinct q.FInterID, q.fbillno, q.FSaveStamp "
                           "from ") +
                QLatin1String(quoted->table) + QStringLiteral(" q where q.FInterID in (select ") +
                QLatin1String(quoted->linkColumn) + QStringLiteral(" from ") + table(traits) +
                QStringLiteral(" where FInterID=?") +
                (guarded ? QStringLiteral(" and ftype=?") : QString()) + QStringLiteral(")"),
            params);
        while (b.next())
            bill.quoted.push_back({b.value(0).toLongLong(), b.text(2), b.text(1), ShownIn::Quoted});
    }
    return bill;
}

bool HoldsOtherKind(Db &db, const BillTraits &traits, const QString &interId)
{
    const std::optional<qlonglong> key = billKey(interId);
    // False for an unguarded kind, for text that is no id, and for 0 or below.
    if (!traits.guardsKind() || !key || *key <= 0)
        return false;
    // A row whose ftype is NULL also counts as another kind's, since ftype<>? alone never matches
    // NULL.
    return !GetFieldValue(db, table(traits), QStringLiteral("FInterID"),
                          QStringLiteral(" where FInterID=? and (ftype is null or ftype<>?)"),
                          {*key, traits.fType})
                .isEmpty();
}

QString GetPreNextBill(Db &db, const BillTraits &traits, int kind, const QString &interId)
{
    // "0" or unparsable text binds no id, so the max over the kind gives the newest bill in either
    // direction.
    const bool newBill = interId.trimmed() == QLatin1String("0");
    const std::optional<qlonglong> key = billKey(interId);
    QStringList conditions;
    Params params;
    if (traits.fType != 0) {
        conditions << QStringLiteral("FType=?");
        params << traits.fType;
    }
    QString field = QStringLiteral("max(FInterID)");
    // kind 1 takes the largest id below the current one; any other kind takes the smallest above.
    // With ids 3, 7 and 9 and current 7, kind 1 gives 3 and any other kind gives 9.
    if (!newBill && key) {
        if (kind == 1) {
            conditions << QStringLiteral("FInterID<?");
        } else {
            field = QStringLiteral("min(FInterID)");
            conditions << QStringLiteral("FInterID>?");
        }
        params << *key;
    }
    const QString where =
        conditions.isEmpty() ? QString()
                             : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    const QString id = GetFieldValue(db, table(traits), field, where, params).trimmed();
    // No neighbour gives kNoPreNextBill rather than an empty string.
    return id.isEmpty() ? QString::fromLatin1(kNoPreNextBill) : id;
}

EditGate CheckEditGate(Db &db, const BillTraits &traits, const QString &interId)
{
    // A new bill, or text that is no id, is editable without a query.
    if (interId.trimmed() == QLatin1String("0"))
        return EditGate::Allowed;
    const std::optional<qlonglong> key = billKey(interId);
    if (!key)
        return EditGate::Allowed;
    const QString status =
        GetFieldValue(db, table(traits), QStringLiteral("FBillStatus"),
                      QStringLiteral(" where FInterID=?") +
                          (traits.guardsKind() ? QStringLiteral(" and ftype=?") : QString()),
                      traits.guardsKind() ? Params{*key, traits.fType} : Params{*key})
            .trimmed();
    // Printed, signed back and, for kinds that know it, paid bills need the reopen right. Void is
    // never editable. Any other status, including none found, is allowed.
    if (status == QStringLiteral("已打印") || status == QStringLiteral("已签回") ||
        (traits.knowsPaidStatus && status == QStringLiteral("已收款"))) {
        if (!CheckPermission(traits.right(BillActionReopen)))
            return EditGate::NoReopenRight;
    } else if (status == QStringLiteral("已作废")) {
        return EditGate::Void;
    }
    return EditGate::Allowed;
}

QString CustomerCodeOfName(Db &db, const QString &customerName)
{
    const QString name = customerName.trimmed();
    if (name.isEmpty())
        return QString();
    // Customer names were always compared without regard to case.
    return GetFieldValue(db, QStringLiteral("picuslink"), QStringLiteral("FBianma"),
                         QStringLiteral(" where upper(FName)=upper(?)"), {name});
}

QString NewBillNumber(Db &db, const BillTraits &traits, const QString &customerName)
{
    // The customer's name is used only by the series that embeds the customer code; the other
    // series gets an empty name.
    return traits.customerCodeInNumber ? GetNewBillNoOfCustomer(db, traits.billKind, customerName)
                                       : GetNewBillNo(db, traits.billKind, QString());
}

QStringList DistinctColumnValues(Db &db, const QString &table, const QString &column,
                                 bool nonEmptyIndex)
{
    // The smallest value, then repeatedly the smallest value above the last one: each step is
    // one index seek, however many lines share a value. An index of the non-empty values only
    // serves a statement that names its condition.
    const QString nonEmpty = nonEmptyIndex ? column + QStringLiteral(" <> '' and ") : QString();
    // %3 puts the non-empty condition into both the seed and the step. For example, values b, a,
    // '' and a give a, then b; the next step's min is NULL, which ends the recursion, and the
    // final filter drops it.
    const QString sql =
        QStringLiteral("with recursive d(v) as (select min(%2) from %1 where %3%2 > '' "
                       "union all select (select min(%2) from %1 where %3%2 > d.v) from d "
                       "where d.v is not null) select v from d where v is not null")
            .arg(table, column, nonEmpty);
    QStringList values;
    Query q = db.query(sql);
    while (q.next())
        values << q.text(0);
    return values;
}

QStringList FirstColumnValues(Db &db, const QString &sql, const Params &params)
{
    QStringList values;
    Query q = db.query(sql, params);
    while (q.next())
        values << q.text(0);
    return values;
}

SaleHeaderLists LoadSaleHeaderLists(Db &db)
{
    auto column = [&db](const QString &sql, const Params &params = {}) {
        return FirstColumnValues(db, sql, params);
    };
    SaleHeaderLists lists;
    // Stock names are filtered by the product-type word and kept in FItemID order. Customer codes
    // take only rows with a parent that are not hidden, distinct and sorted.
    lists.stock = column(QStringLiteral("select fname from cqstock where FType=? order by FItemID"),
                         {QStringLiteral("产品类型")});
    const QString bills = QStringLiteral("cqsalebill");
    // Salesmen, pay styles, drivers and plates are the distinct non-empty values already used on
    // sale bills, in ascending order.
    lists.salesmen = DistinctColumnValues(db, bills, QStringLiteral("fyewuyuan"));
    lists.customerCodes =
        column(QStringLiteral("select distinct(fbianma) as fbianma from picuslink "
                              "where FParentID<>0 and FHide=0 order by fbianma"));
    lists.payStyles = DistinctColumnValues(db, bills, QStringLiteral("fpaystyle"));
    lists.drivers = DistinctColumnValues(db, bills, QStringLiteral("fsiji"));
    lists.plates = DistinctColumnValues(db, bills, QStringLiteral("fchepai"));
    return lists;
}

} // namespace vorda
