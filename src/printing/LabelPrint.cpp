/*
 * Builds the rows of label print runs and splits a line's quantity into per-label quantities using
 * exact decimal arithmetic. BuildDeliveryLineLabels reads one delivery-note line from the print
 * view and repeats its chosen columns once per copy. BuildOrderLineLabels reads many order lines
 * in statements of bound key pairs and checks that they still belong to the shown orders. It then
 * counts every line's labels against kMaxLabelsPerRun, and only after that builds rows.
 * SplitLabelQuantity relies on parseDecimal, align and decimalText, which keep a number as an
 * __int128 mantissa and a decimal scale so no binary rounding enters.
 */
#include "printing/LabelPrint.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>

namespace vorda {

namespace {

// A decimal number: mantissa / 10^scale. Quantities have a handful of digits; 128 bits leave
// room to bring two of them to one scale and divide without a rounding anywhere.
struct Decimal {
    __int128 mantissa = 0;
    int scale = 0;
};

constexpr int kMaxDigits = 36; // below 2^127 with room to spare

__int128 power10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// "12", "-0.5", "2.50", "1E-3"; nullopt for anything else (thousands separators, letters, "").
std::optional<Decimal> parseDecimal(const QString &text)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    // Only a leading sign is read; a sign anywhere else ends the digits and the text is refused
    // below.
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    Decimal d;
    int digits = 0;
    bool point = false;
    bool any = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        any = true;
        // Leading zeros do not count toward the digit limit, but after the point they still raise
        // the scale: "0.005" gives mantissa 5 and scale 3.
        if (d.mantissa == 0 && c == u'0') {
            if (point)
                ++d.scale;
            continue;
        }
        // More than 18 significant digits refuses the text.
        if (++digits > kMaxDigits / 2)
            return std::nullopt;
        d.mantissa = d.mantissa * 10 + (c.unicode() - u'0');
        if (point)
            ++d.scale;
    }
    if (!any)
        return std::nullopt;
    // After the digits only an exponent may follow. "1E-3" raises the scale from 0 to 3. "2E2"
    // gives scale -2, which becomes mantissa 200 with scale 0.
    if (i < s.size()) {
        if (s[i] != u'e' && s[i] != u'E')
            return std::nullopt;
        bool ok = false;
        const int exponent = s.mid(i + 1).toInt(&ok);
        // A space inside the exponent part refuses the text, whatever toInt makes of it.
        if (!ok || s.mid(i + 1).contains(u' ') || exponent < -kMaxDigits / 2 ||
            exponent > kMaxDigits / 2)
            return std::nullopt;
        d.scale -= exponent;
        if (d.scale < 0) {
            d.mantissa *= power10(-d.scale);
            d.scale = 0;
        }
    }
    if (d.scale > kMaxDigits / 2)
        return std::nullopt;
    // "-0" keeps mantissa 0, so it is neither negative nor positive to the callers.
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

// Both numbers at the larger scale.
void align(Decimal &a, Decimal &b)
{
    // For example, 2.5 (25, scale 1) and 0.125 (125, scale 3) become 2500 and 125 at scale 3.
    if (a.scale < b.scale) {
        a.mantissa *= power10(b.scale - a.scale);
        a.scale = b.scale;
    } else if (b.scale < a.scale) {
        b.mantissa *= power10(a.scale - b.scale);
        b.scale = a.scale;
    }
}

// The shortest text: no trailing zeros, no point for a whole number.
QString decimalText(__int128 mantissa, int scale)
{
    const bool negative = mantissa < 0;
    if (negative)
        mantissa = -mantissa;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + static_cast<int>(mantissa % 10)));
        mantissa /= 10;
    } while (mantissa > 0);
    // Pads so that at least one integer digit stays: mantissa 5 with scale 3 becomes "0005", which
    // gives "0" and ".005".
    while (digits.size() <= scale)
        digits.prepend(u'0');
    QString out = digits.left(digits.size() - scale);
    QString fraction = digits.right(scale);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    // A value that prints as zero never gets a minus sign.
    if (negative && out != QLatin1String("0"))
        out.prepend(u'-');
    return out;
}

const QString kDeliveryLabelView = QStringLiteral("pntSaleBill");

// The order-line columns of F1..F25, F10 (the label's quantity) taken from FQty.
const char *const kOrderLabelSources[] = {
    "finterid",       "fentryid",       "fbillno",        "fdate",          "fcs",
    "fbianma",        "fname",          "fxinghao",       "fguige",         "fqty",
    "funit",          "fprice",         "fguige1",        "fguige2",        "fguige3",
    "fguige4",        "fguige5",        "fjhdate",        "fpack",          "fcolor",
    "FLinkProperty1", "FLinkProperty2", "FLinkProperty3", "FLinkProperty4", "FLinkProperty5"};
constexpr int kOrderLabelValues = 25;
// An index into the 25 values. In the label rows F10 is column 10, since FID comes first.
constexpr int kOrderLabelQtyColumn = 9; // F10
// The rows carry F1 to F30, although only 25 values are read for each line.
constexpr int kOrderLabelColumns = 30;
// Pairs per statement: two bound values each, well below every engine's limit.
constexpr int kPairsPerStatement = 200;

QString tooManyLabelsText()
{
    return QStringLiteral("本次打印的标签超过%1张，请分批打印！").arg(kMaxLabelsPerRun);
}

} // namespace

// For example, " 规格, ,颜色" gives 规格 and 颜色. A text with no names at all gives 规格 alone.
QStringList LabelFieldNames(const QString &fields)
{
    QStringList names;
    for (const QString &part : fields.split(u','))
        if (const QString name = part.trimmed(); !name.isEmpty())
            names << name;
    if (names.isEmpty())
        names << QStringLiteral("规格");
    return names;
}

LabelRun BuildDeliveryLineLabels(Db &db, qint64 interId, int entryId, int copies,
                                 const QString &fields)
{
    LabelRun run;
    // Copies outside 1 to kMaxLabelCopies are refused before any query runs.
    if (copies < 1 || copies > kMaxLabelCopies) {
        run.error =
            QString::fromUtf8(copies < 1 ? kLabelCopiesBelowOneText : kLabelCopiesTooManyText);
        return run;
    }
    // The whole row of the view, one bound statement; the names of FIELDS are only looked up
    // among its columns, never put into a statement.
    Query q = db.query(QStringLiteral("select * from ") + kDeliveryLabelView +
                           QStringLiteral(" where 单据内码=? and 序号=?"),
                       {interId, entryId});
    const QStringList viewColumns = q.fieldNames();
    QStringList columns{QStringLiteral("ToWho")};
    std::vector<int> picked;
    // Names match case-insensitively and take the view's own spelling as the column name. The
    // first unknown name stops the run with an error.
    for (const QString &name : LabelFieldNames(fields)) {
        int found = -1;
        for (int c = 0; c < viewColumns.size() && found < 0; ++c)
            if (viewColumns[c].compare(name, Qt::CaseInsensitive) == 0)
                found = c;
        if (found < 0) {
            run.error = QStringLiteral("标签打印字段“%1”不是送货单打印数据中的列，请检查"
                                       "setting.ini中[LABELPRINT]的FIELDS设置！")
                            .arg(name);
            return run;
        }
        columns << viewColumns[found];
        picked.push_back(found);
    }
    // The column names are checked before the row, so a bad FIELDS setting is reported even for a
    // missing line.
    if (!q.next()) {
        run.error = QString::fromUtf8(kLabelLineMissingText);
        return run;
    }
    // The empty first value stands for ToWho. ToWho is the own column, which each copy fills with
    // its number from 1 up to copies.
    QStringList values{QString()};
    for (int c : picked)
        values << q.text(c);
    run.rows = ReportRows(columns);
    run.rows.setOwnColumns({0});
    run.rows.reserve(copies);
    run.rows.addShared(values);
    for (int i = 1; i <= copies; ++i)
        run.rows.addOwn({QString::number(i)});
    return run;
}

LabelSplit SplitLabelQuantity(const QString &quantity, const QString &labelQty, qint64 limit)
{
    LabelSplit split;
    std::optional<Decimal> q = parseDecimal(quantity);
    std::optional<Decimal> l = parseDecimal(labelQty);
    // Unparsable text, a quantity of zero or below, or a negative label quantity returns the split
    // as default-constructed.
    if (!q || !l || q->mantissa <= 0 || l->mantissa < 0)
        return split;
    // A label quantity of 0 means the whole quantity goes on one label.
    if (l->mantissa == 0)
        *l = Decimal{1, 0};
    if (q->scale + l->scale > kMaxDigits / 2 + 2) // far finer than any quantity is kept
        return split;
    align(*q, *l);
    // For example, 10 with a label quantity of 3 gives whole 3, rest 1 and count 4, with
    // quantities "3", "3", "3", "1". For 2.5 with 0.75, the values align to 250 and 75, giving
    // three labels of "0.75" and one of "0.25".
    const __int128 whole = q->mantissa / l->mantissa;
    const __int128 rest = q->mantissa - whole * l->mantissa;
    const __int128 count = whole + (rest > 0 ? 1 : 0);
    // Over the limit, only the count is reported, capped at qint64's maximum, and no quantities
    // are made; the caller's total then exceeds the run limit.
    if (count > limit) {
        split.count = count > std::numeric_limits<qint64>::max()
                          ? std::numeric_limits<qint64>::max()
                          : static_cast<qint64>(count);
        return split;
    }
    split.count = static_cast<qint64>(count);
    const QString each = decimalText(l->mantissa, l->scale);
    split.quantities.reserve(split.count);
    for (__int128 i = 0; i < whole; ++i)
        split.quantities << each;
    if (rest > 0)
        split.quantities << decimalText(rest, q->scale);
    return split;
}

LabelRun BuildOrderLineLabels(Db &db, const std::vector<std::pair<qint64, int>> &lines,
                              const std::vector<ShownBill> &orders)
{
    LabelRun run;
    // Sorting and dropping duplicates asks for each line once and groups the keys by FInterID,
    // which the shown-bill list below relies on.
    std::vector<std::pair<qint64, int>> keys = lines;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    // The lines, each with its 25 values, in key order.
    struct Line {
        std::pair<qint64, int> key;
        QStringList values;
        QString labelQty;
    };
    std::vector<Line> read;
    read.reserve(keys.size());
    QString select = QStringLiteral("select ");
    for (int c = 0; c < kOrderLabelValues; ++c)
        select += QLatin1String(kOrderLabelSources[c]) + QStringLiteral(",");
    // The order's number and save stamp with its lines: whether they are the shown order's.
    select += QStringLiteral("FLABELQTY,fbillno,FSaveStamp from cqorderbill where ");
    ReadBillIdentities identities;
    // Each statement binds 200 pairs, that is 400 values, with the last statement taking the
    // remainder.
    for (size_t from = 0; from < keys.size(); from += kPairsPerStatement) {
        const size_t to = std::min(keys.size(), from + kPairsPerStatement);
        QStringList terms;
        Params params;
        for (size_t i = from; i < to; ++i) {
            terms << QStringLiteral("(FInterID=? and FEntryID=?)");
            params << keys[i].first << keys[i].second;
        }
        Query q = db.query(select + terms.join(QStringLiteral(" or ")), params);
        while (q.next()) {
            Line line;
            for (int c = 0; c < kOrderLabelValues; ++c)
                line.values << q.text(c);
            // The key comes from finterid and fentryid, the first two selected columns.
            line.key = {q.value(0).toLongLong(), q.value(1).toInt()};
            line.labelQty = q.text(kOrderLabelValues);
            // Inserted for every line, so an order with several lines is inserted once per line.
            identities.insert(line.key.first,
                              {true, q.text(kOrderLabelValues + 1), q.text(kOrderLabelValues + 2)});
            read.push_back(std::move(line));
        }
    }
    // The OR query returns rows in no set order, so they are sorted back into key order.
    std::sort(read.begin(), read.end(), [](const Line &a, const Line &b) { return a.key < b.key; });

    // What was read must be the shown orders' lines.
    std::vector<ShownBill> shown;
    // Because the keys are sorted, one ShownBill is made for each distinct order.
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i].first != keys[i - 1].first) {
            shown.push_back(ListedBillOf(orders, keys[i].first, ShownIn::Pick));
            shown.back().in = ShownIn::Pick;
        }
    run.error =
        ShownBillsRefusal(db, "cqorderbill", "FInterID", 0, shown, identities, BillAct::Labels);
    if (!run.error.isEmpty())
        return run;

    // Counted first: a run that is too large is refused before a row is made.
    std::vector<LabelSplit> splits;
    splits.reserve(read.size());
    qint64 total = 0;
    for (const Line &line : read) {
        // The limit passed is what remains of the run, so a line that alone would overflow it
        // stops the loop right after its split.
        splits.push_back(SplitLabelQuantity(line.values[kOrderLabelQtyColumn], line.labelQty,
                                            kMaxLabelsPerRun - total));
        total += splits.back().count;
        if (total > kMaxLabelsPerRun) {
            run.error = tooManyLabelsText();
            return run;
        }
    }

    QStringList columns{QStringLiteral("FID")};
    for (int c = 1; c <= kOrderLabelColumns; ++c)
        columns << QStringLiteral("F%1").arg(c);
    // A line's values are kept once for all its labels; each label holds its FID and F10.
    run.rows = ReportRows(columns);
    // FID (column 0) and F10 (column 10) are held per label; all other columns come from the
    // line's shared row.
    run.rows.setOwnColumns({0, kOrderLabelQtyColumn + 1});
    run.rows.reserve(total + 1);
    qint64 fid = 0;
    for (size_t i = 0; i < read.size(); ++i) {
        // A line whose quantity could not be split prints no labels and adds no shared row.
        if (splits[i].quantities.isEmpty())
            continue;
        run.rows.addShared(QStringList{QString()} << read[i].values);
        for (const QString &quantity : splits[i].quantities)
            run.rows.addOwn({QString::number(++fid), quantity});
    }
    // One more row follows the last label, with the next FID and an empty F10; the reserve of
    // total + 1 counts it.
    run.rows.addRow({QString::number(++fid), QString()});
    return run;
}

} // namespace vorda
