#include "base/BillNo.h"

#include "base/SqlValues.h"
#include "base/SysParas.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace vorda {

namespace {

const QString kKindWhere = QStringLiteral(" where FTypeID=?");

struct Head {
    QString text;
    bool restricted = false; // only numbers beginning with the head continue the serial
    bool serial = true;
};

int wholeNumber(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

Head headFor(int style, const QString &prefix, const QString &customer, const QDateTime &now)
{
    const QString y = now.toString(QStringLiteral("yyyy"));
    const QString ym = now.toString(QStringLiteral("yyyyMM"));
    const QString ymd = now.toString(QStringLiteral("yyyyMMdd"));
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    switch (style) {
    case 2:
        return {ym, true, true};
    case 3:
        return {ymd, true, true};
    case 4:
        return {prefix, false, true};
    case 5:
        return {prefix + ym, true, true};
    case 6:
        return {prefix + ymd, true, true};
    case 7:
        return {stamp, false, false};
    case 8:
        return {prefix + stamp, false, false};
    case 9:
        return {customer + QLatin1Char('-') + y, true, true};
    case 10:
        return {customer + QLatin1Char('-') + ym, true, true};
    default:
        return {QString(), false, true};
    }
}

QString padded(const QString &digits, int width)
{
    return digits.size() < width ? QString(width - digits.size(), QLatin1Char('0')) + digits
                                 : digits;
}

// Decimal text of the digit string's value + 1; never overflows, however long the serial grew.
QString incremented(const QString &digits)
{
    QString s = digits;
    while (s.size() > 1 && s.front() == QLatin1Char('0'))
        s.remove(0, 1);
    if (s.isEmpty())
        s = QStringLiteral("0");
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        if (s.at(i) != QLatin1Char('9')) {
            s[i] = QChar(s.at(i).unicode() + 1);
            return s;
        }
        s[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + s;
}

bool allDigits(const QString &s)
{
    return std::all_of(s.cbegin(), s.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool columnsHave(Db &db, const QString &table, const QString &column)
{
    const QStringList columns = db.columnNames(table);
    return std::any_of(columns.cbegin(), columns.cend(), [&](const QString &c) {
        return c.compare(column, Qt::CaseInsensitive) == 0;
    });
}

void checkIdentifier(const QString &name, const QString &what)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw DbError(QString(), QStringLiteral("cqStockBillType: invalid ") + what +
                                     QStringLiteral(" '") + name + QLatin1Char('\''));
}

// The numbering statement of a kind, rebuilt from its checked parts: "select max(KEY) from
// TABLE where …" with the filter's values bound.
struct NumberingSelect {
    QString sql;
    Params params;
};

NumberingSelect numberingSelect(Db &db, int kind, const QString &stored, const QString &table,
                                const QString &keyField)
{
    auto refuse = [&](const QString &why) {
        return DbError(stored, QStringLiteral("cqStockBillType.FBillNoSQL of bill kind %1 is not "
                                              "\"select max(key) from table where "
                                              "column=value\": %2")
                                   .arg(kind)
                                   .arg(why));
    };
    static const QRegularExpression shape(
        QStringLiteral("^\\s*select\\s+max\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)"
                       "(?:\\s+as\\s+[A-Za-z_][A-Za-z0-9_]*)?\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)"
                       "\\s+where\\s+(.+?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(stored);
    if (!m.hasMatch())
        throw refuse(QStringLiteral("another statement"));
    if (m.captured(1).compare(keyField, Qt::CaseInsensitive) != 0)
        throw refuse(QStringLiteral("it does not select the key ") + keyField);
    if (m.captured(2).compare(table, Qt::CaseInsensitive) != 0)
        throw refuse(QStringLiteral("it does not read the table ") + table);

    QStringList columns;
    for (const QString &c : db.columnNames(table))
        columns << c.toLower();
    if (!columns.contains(keyField.toLower()) || !columns.contains(QStringLiteral("fbillno")))
        throw refuse(QStringLiteral("the table has no key or bill number column"));

    static const QRegularExpression andWord(QStringLiteral("\\s+and\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression always(QStringLiteral("^1\\s*=\\s*1$"));
    static const QRegularExpression compare(
        QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(?:(-?[0-9]{1,9})|'([^']*)')$"));
    NumberingSelect out;
    QStringList terms;
    for (const QString &rawTerm : m.captured(3).split(andWord)) {
        const QString term = rawTerm.trimmed();
        if (always.match(term).hasMatch()) {
            terms << QStringLiteral("1=1");
            continue;
        }
        const QRegularExpressionMatch c = compare.match(term);
        if (!c.hasMatch())
            throw refuse(QStringLiteral("the filter \"") + term +
                         QStringLiteral("\" is not a comparison of a column with a value"));
        const QString column = c.captured(1);
        if (!columns.contains(column.toLower()))
            throw refuse(QStringLiteral("the table has no column ") + column);
        terms << column + QStringLiteral("=?");
        if (c.captured(2).isEmpty())
            out.params << c.captured(3);
        else
            out.params << c.captured(2).toInt();
    }
    out.sql = QStringLiteral("select max(") + keyField + QStringLiteral(") from ") + table +
              QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
    return out;
}

} // namespace

QString BillNoIndexName(const QString &table)
{
    return QStringLiteral("ux_") + table.toLower() + QStringLiteral("_billno");
}

QString BillNoIndexCondition(const QString &table, bool hasEntryId)
{
    const QString numbered = QStringLiteral("fbillno <> ''");
    // A receipt's FEntryID is not a line number: each row is a document of its own.
    if (!hasEntryId || table.compare(QLatin1String("cqsaleshoukuan"), Qt::CaseInsensitive) == 0)
        return numbered;
    return QStringLiteral("FEntryID = 1 and ") + numbered;
}

bool IsBillNoConflict(const DbError &error)
{
    if (error.kind() != DbErrorKind::UniqueViolation)
        return false;
    for (const char *table :
         {"cqsalebill", "cqorderbill", "cqstockbill", "cqsaleshoukuan", "piperfinance"})
        if (error.violates(BillNoIndexName(QString::fromLatin1(table))))
            return true;
    return false;
}

namespace {

// A kind's numbering as cqStockBillType holds it.
struct KindNumbering {
    QString prefix, select, table, keyField;
};

// The numberings read in the transaction open now on a connection: a save numbers its bill and
// then its automatic stock bill, and the kinds' rows do not change in between for its purpose.
struct KindsRead {
    const Db *db = nullptr;
    quint64 transaction = 0;
    QHash<int, KindNumbering> kinds;
};

KindsRead &kindsRead()
{
    static thread_local KindsRead read;
    return read;
}

// The kind's numbering; with `customerName`, also the code of the customer of that name (the
// first one, names compared without regard to case; "" for none) in the same statement. Inside
// a transaction every kind is read at once and kept for the transaction's length.
KindNumbering kindNumbering(Db &db, int kind, const QString *customerName, QString *customerCode)
{
    KindsRead &read = kindsRead();
    const quint64 transaction = db.transactionSerial();
    const bool kept = transaction != 0 && read.db == &db && read.transaction == transaction;
    if (kept && !customerName) {
        const auto found = read.kinds.constFind(kind);
        return found == read.kinds.cend() ? KindNumbering{} : *found;
    }
    QString sql = QStringLiteral("select FTypeID, FPrefix, FBillNoSQL, FTableName, "
                                 "FInterIDFieldByName, cast(null as text) from cqStockBillType");
    Params params;
    if (transaction == 0) {
        sql += kKindWhere;
        params << kind;
    }
    if (customerName) {
        sql += QStringLiteral(" union all select null, null, null, null, null, FBianma from "
                              "(select FBianma from picuslink where upper(FName)=upper(?) "
                              "limit 1) c");
        params << *customerName;
    }
    QHash<int, KindNumbering> kinds;
    Query q = db.query(sql, params);
    while (q.next()) {
        if (q.value(0).isNull()) {
            *customerCode = q.text(5);
            continue;
        }
        kinds.insert(q.value(0).toInt(), {q.text(1), q.text(2).trimmed(), q.text(3).trimmed(),
                                          q.text(4).trimmed()});
    }
    if (transaction != 0) {
        read.db = &db;
        read.transaction = transaction;
        read.kinds = kinds;
    }
    return kinds.value(kind);
}

QString newBillNo(Db &db, int kind, const QString *customerName, const QString &customerCode,
                  const QDateTime &now)
{
    int style = wholeNumber(SysParas.BILLNOSTYLE, 1);
    if (style < 1 || style > 10)
        style = 1;
    // The kind's prefix, and for a serial style its numbering, in one read (with the customer's
    // code when asked); a time-stamped number never consults the bills.
    const bool serial = headFor(style, QString(), QString(), now).serial;
    QString code = customerCode;
    const KindNumbering kindRow = kindNumbering(db, kind, customerName, &code);
    const QString prefix = kindRow.prefix;
    const QString select = serial ? kindRow.select : QString();
    const QString table = serial ? kindRow.table : QString();
    const QString keyField = serial ? kindRow.keyField : QString();
    QString customer = code.trimmed();
    if (customer.isEmpty())
        customer = QStringLiteral("!!") + prefix;

    const Head head = headFor(style, prefix, customer, now);
    if (!head.serial)
        return head.text;

    const int width = wholeNumber(SysParas.BILLNODECIMAL, kDefaultBillNoDecimal);

    if (select.isEmpty())
        throw DbError(QString(), QStringLiteral("cqStockBillType: no numbering statement for "
                                                "bill kind ") +
                                     QString::number(kind));
    checkIdentifier(table, QStringLiteral("table"));
    checkIdentifier(keyField, QStringLiteral("key column"));
    const NumberingSelect numbering = numberingSelect(db, kind, select, table, keyField);
    if (db.inTransaction())
        db.lockTable(table);

    // The serial continues the newest bill (highest key) whose number is the head followed by
    // digits only. A number typed by hand with letters after the head is passed over instead of
    // stopping the numbering of the whole kind; so is a bill without a number (it would restart
    // the serial).
    const QString digitsAfterHead =
        QStringLiteral(" and ltrim(substr(FBillNo, ?), '0123456789') = ''");
    const int tailStart = int(head.text.size() + 1);
    // The number of the bill whose key `keySelect` gives, the outer filter `outer` applied.
    auto numberOf = [&](const QString &keySelect, const QString &outer, const Params &params) {
        Query q =
            db.query(QStringLiteral("select FBillNo from ") + table + QStringLiteral(" where ") +
                         keyField + QStringLiteral("=(") + keySelect + QLatin1Char(')') + outer,
                     params);
        return q.next() ? std::optional<QString>(q.text(0)) : std::nullopt;
    };
    std::optional<QString> latest;
    if (head.restricted) {
        // Bill numbers were always compared without regard to case. The head is a pattern that
        // matches itself only: a prefix or customer code holding "_" or "%" must not widen the
        // match to other numbers. Both statements name the condition of the number indexes of
        // the table's first lines as the indexes state it, so that both engines read them.
        const QString numbered =
            QStringLiteral(" and ") +
            BillNoIndexCondition(table, columnsHave(db, table, QStringLiteral("FEntryID")));
        const QString headMatch = numbered + QStringLiteral(" and ") +
                                  SqlLikeNoCase(QStringLiteral("FBillNo")) + digitsAfterHead;
        const QString pattern = LikeEscaped(head.text) + QLatin1Char('%');
        // Mostly the newest numbered bill of the kind carries the head: one seek.
        latest = numberOf(numbering.sql + numbered, headMatch,
                          numbering.params + Params{pattern, tailStart});
        if (!latest) {
            // Else the newest of the head's numbers, read as the head's range of an index (the
            // first bill of a period, or after a number typed by hand): a walk back over the
            // keys would read the whole history before it found none.
            QString sql = numbering.sql + headMatch;
            Params params = numbering.params;
            params << pattern << tailStart;
            if (db.isSqlite()) {
                // SQLite reads a pattern from an index only on a plain column: the same prefix
                // as a range of the upper-cased numbers, in code-point order as SQLite compares
                // text. The pattern stays the exact test.
                sql += QStringLiteral(" and upper(FBillNo) >= upper(?) and "
                                      "upper(FBillNo) < upper(?) || char(1114111)");
                params << head.text << head.text;
            }
            latest = numberOf(sql, QString(), params);
        }
    } else {
        // Every numbered bill of the kind continues the serial: the walk back from the newest
        // key ends at the first one.
        latest = numberOf(numbering.sql + QStringLiteral(" and FBillNo <> ''") + digitsAfterHead,
                          QString(), numbering.params + Params{tailStart});
    }
    QString next;
    if (latest) {
        const QString tail =
            latest->size() > head.text.size() ? latest->mid(head.text.size()) : QString();
        if (allDigits(tail))
            next = incremented(tail);
    }
    if (next.isEmpty()) {
        bool ok = false;
        const qlonglong begin = SysParas.BEGINBILLNO.trimmed().toLongLong(&ok);
        next = QString::number(std::max<qlonglong>(1, ok ? begin : 0));
    }
    return head.text + padded(next, width);
}

} // namespace

QString GetNewBillNo(Db &db, int kind, const QString &customerCode, const QDateTime &now)
{
    return newBillNo(db, kind, nullptr, customerCode, now);
}

QString GetNewBillNoOfCustomer(Db &db, int kind, const QString &customerName, const QDateTime &now)
{
    const QString name = customerName.trimmed();
    if (name.isEmpty())
        return newBillNo(db, kind, nullptr, QString(), now);
    return newBillNo(db, kind, &name, QString(), now);
}

} // namespace vorda
