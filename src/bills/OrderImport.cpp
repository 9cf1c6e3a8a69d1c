/*
 * Lists open order lines for the delivery note's pick dialog and turns the picked lines into
 * header texts and grid lines. listedColumns drives both the select list of OpenOrderLinesSql and
 * the field formats of OpenOrderLinesListing, so the two match by position, with FSaveStamp
 * selected just past them. ReadPickedOrderLines reads every line of the picked orders in one
 * statement. It then asks ShownBillsRefusal whether those orders are still as the dialog listed
 * them. Only when nothing is refused does it build one line per picked pair, with the open
 * quantity in place of the ordered one.
 */
#include "bills/OrderImport.h"

#include "base/GridTypes.h"
#include "base/Numbers.h"
#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/OrderBill.h"
#include "bills/SaleLineRules.h"
#include "lists/ReportRows.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace vorda {

namespace {

// How a listed column is shown.
enum class Show {
    Text,   // as stored
    Qty,    // quantity mask, empty when 0
    Price,  // price mask, empty when 0
    Amount, // amount mask, empty when 0
    Plain,  // plain number, empty when 0
};

// column is a literal name used twice: in the select list and, through FieldKey, as the pick
// field's name.
struct ListedColumn {
    const char *column;
    Show show;
};

// The listing's columns in select order. The first three are read by position.
const std::vector<ListedColumn> &listedColumns()
{
    // An entry's position is both its result column and its listing field index. Inserting an
    // entry shifts every later index, including the stamp column, which is taken from the field
    // count.
    static const std::vector<ListedColumn> columns = {
        {"FInterID", Show::Text},      {"FEntryID", Show::Text},      {"FBillStatus", Show::Text},
        {"fbillno", Show::Text},       {"fzbbillno", Show::Text},     {"FDate", Show::Text},
        {"fcs", Show::Text},           {"fname", Show::Text},         {"fxinghao", Show::Text},
        {"fguige", Show::Text},        {"fcolor", Show::Text},        {"fpack", Show::Text},
        {"fqty", Show::Qty},           {"FTDQty1", Show::Qty},        {"FTDQty2", Show::Qty},
        {"FTDQty3", Show::Qty},        {"FTDQty4", Show::Qty},        {"FGUIGE1", Show::Text},
        {"FGUIGE2", Show::Text},       {"FGUIGE3", Show::Text},       {"FGUIGE4", Show::Text},
        {"FGUIGE5", Show::Text},       {"fprice", Show::Price},       {"funit", Show::Text},
        {"famount", Show::Amount},     {"fdescription", Show::Text},  {"fdescription2", Show::Text},
        {"fdescription3", Show::Text}, {"fdescription4", Show::Text}, {"fdescription5", Show::Text},
        {"fzhidan", Show::Text},       {"fyewuyuan", Show::Text},     {"fmemo", Show::Text},
        {"FJIANQTY", Show::Plain},     {"FOUTQTY", Show::Qty},        {"FNOOUTQTY", Show::Qty},
        {"FBIANMA", Show::Text},
    };
    return columns;
}

// A picked pair as bound: the order line, or nothing when a text is no number.
struct Pair {
    std::optional<qint64> interId;
    std::optional<qint64> entryId;
};

// Returns an empty text when the row lacks the column, as the shared empty row of a pair whose
// line is gone does.
QString header(const std::map<QString, QString> &row, const char *column)
{
    const auto it = row.find(QString::fromLatin1(column));
    return it == row.end() ? QString() : it->second;
}

} // namespace

const QStringList &OrderSearchColumns()
{
    // Each search word adds one LIKE test per column, so a word binds as many patterns as this
    // list has names (18).
    static const QStringList columns = {
        "FCS",           "fmemo",         "fdescription", "fdescription2", "fdescription3",
        "fdescription4", "fdescription5", "faddress",     "fcontractno",   "fzbbillno",
        "fyewuyuan",     "fzhidan",       "fjingshou",    "FBillNo",       "FName",
        "FBianma",       "FXinghao",      "FGuige"};
    return columns;
}

OrderLinesStatement OpenOrderLinesSql(const DateRange &range, const QString &searchText)
{
    QStringList select;
    for (const ListedColumn &c : listedColumns())
        select << QString::fromLatin1(c.column);
    OrderLinesStatement s;
    // The save stamp last, after the listed fields: what a pick of the lines takes over.
    s.sql = QStringLiteral("select ") + select.join(QLatin1Char(',')) +
            QStringLiteral(",FSaveStamp from cqorderbill where fdate>=? and fdate<? and ") +
            OpenOrderLineCondition();
    // Parameters follow the placeholders in the text: the date bounds first, then the void status
    // of OpenOrderLineCondition, then the search patterns appended below.
    s.params = DayRangeParams(range) + OpenOrderLineParams();
    const QString text = searchText.trimmed();
    if (!text.isEmpty()) {
        // The word's upper case once per statement, not once per line and column: a kept
        // statement's plan on PostgreSQL does not fold upper() of a bound value.
        QStringList anyColumn;
        for (const QString &column : OrderSearchColumns())
            anyColumn << QStringLiteral("upper(") + column +
                             QStringLiteral(") like (select upper(?)) escape '\\'");
        // The same clause is appended once per word, so words combine with AND and columns within
        // a word with OR. For "red 40", a line needs "red" in some column and "40" in some column,
        // not necessarily the same one.
        const QString clause =
            QStringLiteral(" and (") + anyColumn.join(QStringLiteral(" or ")) + QLatin1Char(')');
        for (const QString &word : SplitBySpace(text)) {
            // An empty piece adds neither a clause nor parameters, keeping text and parameters in
            // step.
            if (word.isEmpty())
                continue;
            s.sql += clause;
            // Built once per word and bound once per column; the clause names backslash as its
            // escape character.
            const QString pattern = LikeContains(word);
            // One copy for each of the clause's placeholders, in column order.
            for (qsizetype i = 0; i < OrderSearchColumns().size(); ++i)
                s.params << pattern;
        }
    }
    // Newest order first, then its lines in entry order. This keeps each order's lines together,
    // which PickListing needs because it starts a new bill only where FInterID changes.
    s.sql += QStringLiteral(" order by FInterID desc, FEntryID asc");
    return s;
}

PickListing OpenOrderLinesListing(Db &db, const DateRange &range, const QString &searchText)
{
    std::vector<PickField> fields;
    for (const ListedColumn &c : listedColumns()) {
        const QString name = FieldKey(QString::fromLatin1(c.column));
        const auto masked = [&name](const QString &mask) {
            return PickField{name, PickShow::MaskedUnlessZero, mask};
        };
        // The masks are read from SysParas when the listing is built, so a changed setting shows
        // in the next listing.
        switch (c.show) {
        case Show::Text:
            fields.push_back({name, PickShow::Text, QString()});
            break;
        case Show::Qty:
            fields.push_back(masked(SysParas.qtyround));
            break;
        case Show::Price:
            fields.push_back(masked(SysParas.priceround));
            break;
        case Show::Amount:
            fields.push_back(masked(SysParas.jineround));
            break;
        case Show::Plain:
            fields.push_back({name, PickShow::PlainUnlessZero, QString()});
            break;
        }
    }
    // FInterID first, FBillStatus third, fbillno fourth; the stamp after the fields.
    const int stampColumn = int(fields.size());
    PickListing listing(std::move(fields), 0, 2);
    listing.keepBills(stampColumn, 3);
    const OrderLinesStatement s = OpenOrderLinesSql(range, searchText);
    // Each row's columns are the fields in order followed by the stamp, which is what addLine and
    // keepBills expect.
    EachRow(db, s.sql, s.params, [&](const RowView &q) { listing.addLine(q); });
    return listing;
}

const QStringList &ImportedLineFields()
{
    // FQty, FAMOUNT and the FQuote pair are computed below rather than read, so the read statement
    // leaves them out.
    static const QStringList fields = {
        "fbianma",        "fname",          "fxinghao",       "fguige",         "fcolor",
        "fpack",          "FQty",           "ffenduan",       "funit",          "fprice",
        "FAMOUNT",        "fcompany",       "fdescription",   "FQuoteInterID",  "FQuoteEntryID",
        "FGRCB",          "fbatchno",       "FWeight",        "FLINKPROPERTY1", "FLINKPROPERTY2",
        "FLINKPROPERTY3", "FLINKPROPERTY4", "FLINKPROPERTY5", "fguige1",        "fguige2",
        "fguige3",        "fguige4",        "fguige5",        "FTDQty1",        "FTDQty2",
        "FTDQty3",        "FTDQty4"};
    return fields;
}

ImportedOrderLines ReadPickedOrderLines(Db &db, const QStringList &interIds,
                                        const QStringList &entryIds,
                                        const std::vector<ShownBill> &listed,
                                        const QString &generalOrderNo)
{
    // Pairs beyond the shorter list are dropped: with 3 inter ids and 2 entry ids, only two pairs
    // are read.
    const qsizetype n = std::min(interIds.size(), entryIds.size());
    std::vector<Pair> pairs;
    QList<qint64> orders;
    QSet<qint64> seen;
    for (qsizetype i = 0; i < n; ++i) {
        // A text that is no number gives an empty optional. The pair is still kept, so the output
        // has one line per picked pair.
        Pair p{KeyFromText(interIds[i]), KeyFromText(entryIds[i])};
        // Each order id is kept once, in first-pick order, for the IN list and for out.quoted.
        if (p.interId && !seen.contains(*p.interId)) {
            seen.insert(*p.interId);
            orders << *p.interId;
        }
        pairs.push_back(p);
    }

    // Every line of the picked orders in one statement; the picked ones are taken from it.
    const QStringList &fields = ImportedLineFields();
    const QStringList headerColumns = {"fcs",       "faddress", "fmemo",
                                       "fyewuyuan", "fbillno",  "fzbbillno"};
    std::map<std::pair<qint64, qint64>, std::map<QString, QString>> stored;
    struct Numbers {
        double left = 0, price = 0, qty = 0; // open quantity, price, the line's quantity
    };
    std::map<std::pair<qint64, qint64>, Numbers> numbers;
    ReadBillIdentities identities;
    // With no numeric order id nothing is read, and every pair finds no stored line.
    if (!orders.isEmpty()) {
        QStringList marks;
        Params params;
        for (qint64 id : orders) {
            marks << QStringLiteral("?");
            params << id;
        }
        // Columns 0 to 3 are fixed: the key pair, the open quantity and the line quantity. The
        // loop below copies texts from column 4 on.
        QStringList select = {"FInterID", "FEntryID", "fqty-foutqty as leftqty", "fqty as lineqty"};
        for (const QString &f : fields)
            if (f.compare(QLatin1String("FQty"), Qt::CaseInsensitive) != 0 &&
                f.compare(QLatin1String("FAMOUNT"), Qt::CaseInsensitive) != 0 &&
                !f.startsWith(QLatin1String("FQuote"), Qt::CaseInsensitive))
                select << f;
        // The header columns come with every line's row; only the first picked pair's row is used
        // for them.
        select << headerColumns;
        // The order's save stamp with its lines: whether they are the listed order's.
        Query q = db.query(QStringLiteral("select ") + select.join(QLatin1Char(',')) +
                               QStringLiteral(",FSaveStamp from cqorderbill where FInterID in (") +
                               marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                           params);
        while (q.next()) {
            const std::pair<qint64, qint64> key{q.value(0).toLongLong(), q.value(1).toLongLong()};
            // The stamp is at index select.size(), the column just past the selected ones.
            identities.insert(
                key.first, {true, q.text(QStringLiteral("fbillno")), q.text(int(select.size()))});
            std::map<QString, QString> &row = stored[key];
            // Keys are lower-cased so that text() finds a field whatever its case in
            // ImportedLineFields; fprice and the header columns land here too.
            for (int i = 4; i < select.size(); ++i)
                row[select[i].toLower()] = q.text(i);
            // The open quantity and the line quantity are read by position, the price by name.
            numbers[key] = {q.value(2).toDouble(), q.value(QStringLiteral("fprice")).toDouble(),
                            q.value(3).toDouble()};
        }
    }

    ImportedOrderLines out;
    // What was read must be the listed orders' lines.
    for (qint64 id : orders)
        out.quoted.push_back(ListedBillOf(listed, id, ShownIn::Pick));
    out.refusal = ShownBillsRefusal(db, "cqorderbill", "FInterID", 0, out.quoted, identities,
                                    BillAct::Import);
    // A refusal returns no header, no lines and no quoted bills, only the refusal text: nothing is
    // taken over.
    if (!out.refusal.isEmpty())
        return {{}, {}, {}, out.refusal};

    const QString qtyMask = SysParas.qtyround;
    const QString priceMask = SysParas.priceround;
    const QString amountMask = SysParas.jineround;
    TakenOverWeights weights(db);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair &p = pairs[i];
        // The shared row for a pair whose line is gone: every text reads empty and every number 0.
        static const std::map<QString, QString> none;
        const std::pair<qint64, qint64> key{p.interId.value_or(0), p.entryId.value_or(0)};
        // Without this guard, a missing id would become 0 through value_or and could match a
        // stored line keyed with 0.
        const auto found = p.interId && p.entryId ? stored.find(key) : stored.end();
        const std::map<QString, QString> &row = found == stored.end() ? none : found->second;
        static const Numbers noNumbers;
        // at() finds the key, because every stored row also set numbers under the same key.
        const Numbers &nums = found == stored.end() ? noNumbers : numbers.at(key);
        const double left = nums.left;
        const double price = nums.price;
        auto text = [&row](const QString &field) {
            const auto it = row.find(field.toLower());
            return it == row.end() ? QString() : it->second;
        };
        auto number = [&](const QString &field) { return StrToNum(text(field)); };

        std::vector<QString> line;
        line.reserve(size_t(fields.size()));
        for (const QString &f : fields) {
            const QString key = f.toLower();
            // Example: FQty 10, FOutQty 4, price 2.5 gives FQty 6, FPrice 2.5 and FAMOUNT 15 (2.5
            // × 6), each in its mask. The quote pair is the picked texts trimmed, kept even when
            // they are no number.
            if (key == QLatin1String("fqty"))
                line.push_back(FormatFloat(qtyMask, left));
            else if (key == QLatin1String("fprice"))
                line.push_back(FormatFloat(priceMask, price));
            else if (key == QLatin1String("famount"))
                line.push_back(FormatFloat(amountMask, price * left));
            else if (key == QLatin1String("fquoteinterid"))
                line.push_back(interIds[qsizetype(i)].trimmed());
            else if (key == QLatin1String("fquoteentryid"))
                line.push_back(entryIds[qsizetype(i)].trimmed());
            else if (key == QLatin1String("fgrcb"))
                line.push_back(FormatFloat(priceMask, number(f)));
            else if (key == QLatin1String("fweight"))
                // What is left to deliver weighs as much as it is, not the whole line.
                line.push_back(weights.weight(text(QStringLiteral("fxinghao")),
                                              text(QStringLiteral("fguige")), nums.qty, number(f),
                                              left));
            else
                line.push_back(text(f));
        }
        out.lines.push_back(std::move(line));

        // Header texts come only from the first picked pair. If its line is gone they are empty,
        // even when later pairs were found.
        if (i == 0) {
            out.header.insert(QStringLiteral("edcs"), header(row, "fcs"));
            out.header.insert(QStringLiteral("edaddress"), header(row, "faddress"));
            out.header.insert(QStringLiteral("edmemo"), header(row, "fmemo"));
            out.header.insert(QStringLiteral("edyewuyuan"), header(row, "fyewuyuan"));
            const QString source = generalOrderNo.trimmed();
            // "0" takes the system number and "1" the own number; any other value adds no
            // edorderno key at all.
            if (source == QLatin1String("0"))
                out.header.insert(QStringLiteral("edorderno"), header(row, "fbillno"));
            else if (source == QLatin1String("1"))
                out.header.insert(QStringLiteral("edorderno"), header(row, "fzbbillno"));
        }
    }
    return out;
}

} // namespace vorda
