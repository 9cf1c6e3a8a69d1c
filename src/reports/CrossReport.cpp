#include "reports/CrossReport.h"

#include "base/Numbers.h"
#include "base/RowReader.h"
#include "base/SmallSortScope.h"
#include "base/SqlValues.h"
#include "lists/BillList.h"
#include "lists/ProductTexts.h"
#include "reports/ProductReport.h"
#include "reports/SaleReport.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vorda {

namespace {

enum Cell { kKey, kText1, kText2, kText3, kText4, kQty, kUnit, kAmount, kProfit, kCells };

// Texts looked up by their view, without making a string of them.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const
    {
        return std::hash<std::u16string_view>{}(text);
    }
};

// A sum of rounded figures is compared with 0 as it shows: the binary fractions of 0.1 + 0.2 −
// 0.3 must not show as "0.00".
QVariant subtotal(const QString &mask, double sum)
{
    const double r = RoundTo(sum, MaskDecimals(mask));
    return r == 0.0 ? QString() : FormatFloat(mask, r);
}

// The distinct texts of one column of the result, each made a QString, trimmed and keyed once.
class TextColumn {
public:
    explicit TextColumn(bool product) : product_(product) {}

    // The id of `text` in this column.
    quint32 add(std::u16string_view text)
    {
        const auto at = ids_.find(text);
        if (at != ids_.end())
            return at->second;
        const auto id = static_cast<quint32>(shown_.size());
        ids_.emplace(std::u16string(text), id);
        const QString stored(reinterpret_cast<const QChar *>(text.data()),
                             static_cast<qsizetype>(text.size()));
        // The customer as stored; a product text trimmed, and compared in its key form.
        shown_.push_back(product_ ? ProductTextShown(stored) : stored);
        keys_.push_back(product_ ? ProductTextKeyOf(stored) : stored);
        return id;
    }

    // Each text's place among the keys of the column, equal keys sharing one: lines compare by
    // their places as they would by their key texts.
    void rank()
    {
        std::vector<quint32> byKey(keys_.size());
        std::iota(byKey.begin(), byKey.end(), 0u);
        std::sort(byKey.begin(), byKey.end(),
                  [this](quint32 x, quint32 y) { return keys_[x] < keys_[y]; });
        rank_.assign(keys_.size(), 0);
        quint32 place = 0;
        for (size_t i = 0; i < byKey.size(); ++i) {
            if (i > 0 && keys_[byKey[i - 1]] < keys_[byKey[i]])
                ++place;
            rank_[byKey[i]] = place;
        }
    }

    quint32 rankOf(quint32 id) const { return rank_[id]; }
    const QString &shown(quint32 id) const { return shown_[id]; }
    const QString &key(quint32 id) const { return keys_[id]; }

private:
    bool product_;
    std::unordered_map<std::u16string, quint32, TextHash, std::equal_to<>> ids_;
    std::vector<QString> shown_;
    std::vector<QString> keys_;
    std::vector<quint32> rank_;
};

// The distinct combinations of some columns' texts in the result: the customer alone, or the
// product's name, description, size and unit together. Hundreds of thousands of grouped lines
// name a few hundred customers and a few thousand products, so each line's texts are taken as
// the bytes the engine holds (not decoded) into a scratch buffer and looked up once for the
// combination (not once per column) in a flat table that stays in the processor's cache; only a
// combination not seen before is decoded, each of its texts given to its column. Grouped output
// mostly repeats the combination of the line before (a customer's products, a product's
// customers), which is not looked up at all. Two spellings of one text in bytes (a malformed
// sequence decodes to the replacement character) are two combinations whose texts the columns
// still take as one.
class TextTuples {
public:
    TextTuples(std::array<TextColumn, 5> &columns, std::vector<int> indexes)
        : columns_(columns), indexes_(std::move(indexes)), slots_(1024, 0)
    {
    }

    // The row's texts in the combination's columns: their ids, read into `text` by column.
    void add(const RowView &v, std::array<quint32, 5> &text)
    {
        scratch_.clear();
        for (const int index : indexes_) {
            // Each text after its length, so that ("AB","C") and ("A","BC") differ.
            const QByteArrayView bytes = v.textUtf8(index);
            const auto length = static_cast<quint32>(bytes.size());
            const size_t at = scratch_.size();
            scratch_.resize(at + sizeof length + size_t(bytes.size()));
            std::memcpy(scratch_.data() + at, &length, sizeof length);
            if (length != 0)
                std::memcpy(scratch_.data() + at + sizeof length, bytes.data(), length);
        }
        if (!hasLast_ || scratch_ != last_) {
            std::swap(scratch_, last_);
            hasLast_ = true;
            lastTuple_ = find();
        }
        const quint32 *ids = ids_.data() + size_t(lastTuple_) * indexes_.size();
        for (size_t k = 0; k < indexes_.size(); ++k)
            text[indexes_[k]] = ids[k];
    }

private:
    QByteArrayView tuple(quint32 t) const
    {
        return {pool_.data() + starts_[t], qsizetype(starts_[t + 1] - starts_[t])};
    }

    // The tuple of `last_`, added when new.
    quint32 find()
    {
        const QByteArrayView bytes(last_.data(), qsizetype(last_.size()));
        const auto hash = static_cast<quint32>(qHash(bytes));
        const size_t mask = slots_.size() - 1;
        size_t s = hash & mask;
        // A slot holds the hash in its upper half and the tuple + 1 in its lower (0: empty).
        for (; slots_[s] != 0; s = (s + 1) & mask) {
            const quint32 t = static_cast<quint32>(slots_[s]) - 1;
            if (static_cast<quint32>(slots_[s] >> 32) == hash && tuple(t) == bytes)
                return t;
        }
        const auto t = static_cast<quint32>(starts_.size() - 1);
        pool_.insert(pool_.end(), last_.begin(), last_.end());
        starts_.push_back(pool_.size());
        size_t at = 0;
        for (const int index : indexes_) {
            quint32 length = 0;
            std::memcpy(&length, last_.data() + at, sizeof length);
            at += sizeof length;
            // Decoded as the row's text() decodes it.
            const QString decoded = QString::fromUtf8(last_.data() + at, qsizetype(length));
            ids_.push_back(columns_[index].add(std::u16string_view(
                reinterpret_cast<const char16_t *>(decoded.utf16()), size_t(decoded.size()))));
            at += length;
        }
        slots_[s] = (quint64(hash) << 32) | (quint64(t) + 1);
        if (2 * (size_t(t) + 1) > slots_.size())
            grow();
        return t;
    }

    void grow()
    {
        std::vector<quint64> old(slots_.size() * 2, 0);
        std::swap(old, slots_);
        const size_t mask = slots_.size() - 1;
        for (const quint64 slot : old) {
            if (slot == 0)
                continue;
            size_t s = static_cast<quint32>(slot >> 32) & mask;
            while (slots_[s] != 0)
                s = (s + 1) & mask;
            slots_[s] = slot;
        }
    }

    std::array<TextColumn, 5> &columns_;
    std::vector<int> indexes_;
    std::vector<char> scratch_;
    std::vector<char> last_; // the texts of the row before, and their tuple
    quint32 lastTuple_ = 0;
    bool hasLast_ = false;
    std::vector<char> pool_;        // the tuples' texts, one after the other
    std::vector<size_t> starts_{0}; // where each tuple starts in the pool; its end last
    std::vector<quint32> ids_;      // per tuple: its texts' ids in their columns
    std::vector<quint64> slots_;    // open addressing, at most half full
};

// One grouped line: its five texts by id (fcs, fname, fxinghao, fguige, funit), their key
// places in the table's order (the group's texts first) and its figures.
struct Line {
    std::array<quint32, 5> text;
    std::array<quint32, 5> place;
    double qty = 0;
    double amount = 0;
    double profit = 0;
};

} // namespace

namespace {

// The grouped statement of the table, with its values: the period, the filters (trimmed; empty:
// no condition), `span` (" and …", a condition on the group column, or nothing) before the
// grouping.
SqlCondition crossStatement(CrossGroup group, const DateRange &range, const QString &first,
                            const QString &second, const SqlCondition &span = {})
{
    const bool byCustomer = group == CrossGroup::Customer;
    // Grouped by the columns as stored, along their index; the product texts are merged here.
    QString sql = QStringLiteral("select fcs, fname, fxinghao, fguige, funit, sum(fqty), "
                                 "sum(famount), sum(fqty*(fprice-fgrcb)) from cqsalebill") +
                  CountingLinesWhere();
    Params params = CountingLinesParams(range);
    const auto contains = [&](const QString &column, const QString &typed) {
        if (typed.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" and ") + SqlLikeNoCase(column);
        params << LikeContains(typed.trimmed());
    };
    if (byCustomer) {
        contains(QStringLiteral("fcs"), first);
    } else {
        contains(QStringLiteral("fxinghao"), first);
        contains(QStringLiteral("fguige"), second);
    }
    sql += span.sql;
    params += span.params;
    // In the table's order, so that the grouped output mostly comes as the rows are laid out.
    sql += byCustomer ? QStringLiteral(" group by fcs, fname, fxinghao, fguige, funit")
                      : QStringLiteral(" group by fname, fxinghao, fguige, funit, fcs");
    return {sql, params};
}

// The rows of the grouped statement laid out: groups in key order, each closed by its subtotal.
void layOutCross(Db &db, CrossGroup group, const SqlCondition &statement, const QString &qtyMask,
                 const QString &amountMask, const std::function<void(ReportRow &&)> &row,
                 const std::function<void()> &checkStopped = {})
{
    const bool byCustomer = group == CrossGroup::Customer;
    const QString &sql = statement.sql;
    const Params &params = statement.params;
    std::array<TextColumn, 5> columns{TextColumn(false), TextColumn(true), TextColumn(true),
                                      TextColumn(true), TextColumn(true)};
    TextTuples customers(columns, {0});
    TextTuples products(columns, {1, 2, 3, 4});
    // In blocks, so that hundreds of thousands of lines are never moved as they grow.
    std::deque<Line> lines;
    {
        const ServerWorkMemScope memory(db, /*withoutJit=*/true);
        EachRow(db, sql, params, [&](const RowView &v) {
            Line l;
            customers.add(v, l.text);
            products.add(v, l.text);
            l.qty = v.number(5);
            l.amount = v.number(6);
            l.profit = v.number(7);
            lines.push_back(l);
            if (checkStopped && lines.size() % 4096 == 0)
                checkStopped();
        });
    }

    // By the group's keys first, then the row's: the customer table by customer, then product
    // and unit; the product table by product, then unit and customer. Lines of one key (texts
    // differing in blanks or letter case) merge in the order read, so their sums add up alike
    // on every run. Grouped output mostly comes in this order already.
    for (TextColumn &c : columns)
        c.rank();
    // The table's order of the five texts.
    const std::array<int, 5> order =
        byCustomer ? std::array{0, 1, 2, 3, 4} : std::array{1, 2, 3, 4, 0};
    for (Line &l : lines)
        for (int t = 0; t < 5; ++t)
            l.place[t] = columns[order[t]].rankOf(l.text[order[t]]);
    const auto before = [](const Line &x, const Line &y) { return x.place < y.place; };
    if (!std::is_sorted(lines.begin(), lines.end(), before))
        std::stable_sort(lines.begin(), lines.end(), before);

    const ShownInMask qtyShown(qtyMask);
    const ShownInMask amountShown(amountMask);
    const QString subtotalCaption =
        byCustomer ? QStringLiteral("客户小计") : QStringLiteral("产品小计");
    double qty = 0;
    double amount = 0;
    double profit = 0;
    const auto closeGroup = [&] {
        ReportRow s;
        s.cells.assign(kCells, QString());
        s.cells[kText1] = subtotalCaption;
        s.cells[kQty] = subtotal(qtyMask, qty);
        s.cells[kAmount] = subtotal(amountMask, amount);
        s.cells[kProfit] = subtotal(amountMask, profit);
        s.numbered = false;
        s.inTotal = false;
        s.background = kCrossSubtotalColor;
        s.cellStyles.push_back({kText1, false, false, {}, {}, Qt::AlignCenter});
        row(std::move(s));
        qty = amount = profit = 0;
    };
    // The group: the customer, or the product's description, name and size keys.
    const int groupTexts = byCustomer ? 1 : 3;
    const auto sameGroup = [groupTexts](const Line &x, const Line &y) {
        return std::equal(x.place.begin(), x.place.begin() + groupTexts, y.place.begin());
    };
    // The texts of the four text cells; the unit has a cell of its own.
    const std::array<int, 4> cellTexts =
        byCustomer ? std::array{0, 1, 2, 3} : std::array{1, 2, 3, 0};
    QString groupKey;
    bool firstOfGroup = true;
    ReportRow r;
    for (size_t i = 0; i < lines.size();) {
        // The lines of one key, merged into the first; each text shows the least of its
        // spellings.
        Line m = lines[i];
        for (++i; i < lines.size() && lines[i].place == m.place; ++i) {
            const Line &l = lines[i];
            for (int t = 1; t < 5; ++t)
                if (columns[t].shown(l.text[t]) < columns[t].shown(m.text[t]))
                    m.text[t] = l.text[t];
            m.qty += l.qty;
            m.amount += l.amount;
            m.profit += l.profit;
        }
        // The cells of the row handed on before, when it was not taken: a year's hundreds of
        // thousands of rows are laid out in one row's memory.
        std::vector<QVariant> cells = std::move(r.cells);
        r = ReportRow();
        r.cells = std::move(cells);
        r.cells.resize(kCells);
        if (firstOfGroup) {
            QStringList keys;
            for (int t = 0; t < groupTexts; ++t)
                keys << columns[order[t]].key(m.text[order[t]]);
            groupKey = keys.join(QLatin1Char(' '));
        }
        r.cells[kKey] = groupKey;
        for (int t = 0; t < 4; ++t) {
            if (t >= groupTexts || firstOfGroup)
                r.cells[kText1 + t] = columns[cellTexts[t]].shown(m.text[cellTexts[t]]);
            else
                r.cells[kText1 + t] = QString();
        }
        r.cells[kUnit] = columns[4].shown(m.text[4]);
        r.cells[kQty] = m.qty;
        r.cells[kAmount] = m.amount;
        r.cells[kProfit] = m.profit;
        qty += qtyShown(m.qty);
        amount += amountShown(m.amount);
        profit += amountShown(m.profit);
        row(std::move(r));
        // The group closes before the next line of another group, and after the last.
        const bool lastOfGroup = i == lines.size() || !sameGroup(m, lines[i]);
        if (lastOfGroup)
            closeGroup();
        firstOfGroup = lastOfGroup;
    }
}

} // namespace

void CrossRows(Db &db, CrossGroup group, const DateRange &range, const QString &first,
               const QString &second, const QString &qtyMask, const QString &amountMask,
               const std::function<void(ReportRow &&)> &row)
{
    layOutCross(db, group, crossStatement(group, range, first, second), qtyMask, amountMask, row);
}

namespace {

// A text as the engine holds it: its text, and its bytes where they are no valid UTF-8 (a SQLite
// file may hold such; they read as the text with replacement characters); its key in the table's
// order; the period's lines that hold it (where counted).
struct StoredText {
    QString text;
    QByteArray malformed;
    bool null = false; // NULL reads as the empty text, and groups with it
    QString key;
    qint64 lines = 0;
};

StoredText storedText(const RowView &v, int index)
{
    StoredText t;
    if (v.isNull(index)) {
        t.null = true;
        return t;
    }
    const QByteArrayView bytes = v.textUtf8(index);
    t.text = QString::fromUtf8(bytes);
    if (t.text.toUtf8() != bytes)
        t.malformed = bytes.toByteArray();
    return t;
}

// In the table's order of their keys; texts of one key in the order read.
template <class Text> void sortByKey(std::vector<Text> &texts)
{
    std::stable_sort(texts.begin(), texts.end(),
                     [](const Text &x, const Text &y) { return x.key < y.key; });
}

// Every customer of the line table (not only the period's: each is a step along the customer
// index, where the period's would be a pass over its lines), NULL as one beside the empty text
// when a line has none. A customer's key is its text as stored.
std::vector<StoredText> storedCustomers(Db &db)
{
    std::vector<StoredText> customers;
    EachRow(db,
            QStringLiteral("with recursive k(v) as (select min(fcs) from cqsalebill union all "
                           "select (select min(fcs) from cqsalebill where fcs>k.v) from k where "
                           "k.v is not null) select v from k where v is not null"),
            {}, [&](const RowView &v) { customers.push_back(storedText(v, 0)); });
    if (db.query(QStringLiteral("select 1 from cqsalebill where fcs is null limit 1")).next()) {
        StoredText none;
        none.null = true;
        customers.push_back(std::move(none));
    }
    for (StoredText &c : customers)
        c.key = c.text;
    sortByKey(customers);
    return customers;
}

// A description of the period's counted lines (its key merges blanks around and a–z case) and
// its number of lines; on PostgreSQL with a product name and size it stands with.
struct PeriodDescription : StoredText {
    StoredText name;
    StoredText size;
};

// The period's descriptions in the table's order. The filters are left out, as they would need
// the lines themselves. SQLite reads them from an index of the dates and descriptions alone (none
// is led by the description), which the first span walks again for its own lines. PostgreSQL
// reads the lines in parallel in about the same time, with their products, so that the first
// span seeks the product index.
std::vector<PeriodDescription> periodDescriptions(Db &db, const DateRange &range)
{
    const bool products = !db.isSqlite();
    const QString columns =
        products ? QStringLiteral("fname, fxinghao, fguige") : QStringLiteral("fname");
    std::vector<PeriodDescription> descriptions;
    EachRow(db,
            QStringLiteral("select %1, count(*) from cqsalebill").arg(columns) +
                CountingLinesWhere() + QStringLiteral(" group by ") + columns,
            CountingLinesParams(range), [&](const RowView &v) {
                PeriodDescription d;
                static_cast<StoredText &>(d) = storedText(v, 0);
                d.key = ProductTextKeyOf(d.text);
                if (products) {
                    d.name = storedText(v, 1);
                    d.size = storedText(v, 2);
                }
                d.lines = static_cast<qint64>(v.number(products ? 3 : 1));
                descriptions.push_back(std::move(d));
            });
    sortByKey(descriptions);
    return descriptions;
}

// The end of the span of texts from `from` that takes at least `least` of them (at most `most`)
// and `leastLines` of their lines, stretched to the last text of its last key: a subtotal row
// never splits across spans.
template <class Text>
size_t spanEnd(const std::vector<Text> &texts, size_t from, size_t least, size_t most,
               qint64 leastLines = 0)
{
    size_t to = from;
    qint64 lines = 0;
    while (to < texts.size() && to - from < most && (to - from < least || lines < leastLines)) {
        lines += texts[to].lines;
        ++to;
    }
    while (to < texts.size() && to > from && texts[to].key == texts[to - 1].key)
        ++to;
    return to;
}

// "(c in (…) or c is null)" over `texts`, each spelling once; with `outside` the lines whose text
// is none of them (NULL is in no list: it is outside unless the texts hold it). Never NULL.
SqlCondition textIn(const Db &db, const QString &column, const std::vector<StoredText> &texts,
                    bool outside)
{
    QStringList values;
    Params params;
    QSet<QByteArray> taken;
    bool null = false;
    for (const StoredText &t : texts) {
        if (t.null) {
            null = true;
            continue;
        }
        // The bytes as stored on SQLite: the decoded text would find another spelling.
        const bool bytes = !t.malformed.isNull() && db.isSqlite();
        const QByteArray spelling = bytes ? t.malformed : t.text.toUtf8();
        if (taken.contains(spelling))
            continue;
        taken.insert(spelling);
        values << (bytes ? QStringLiteral("cast(? as text)") : QStringLiteral("?"));
        params << (bytes ? QVariant(t.malformed) : QVariant(t.text));
    }
    QStringList terms;
    if (!values.isEmpty())
        terms << column + (outside ? QStringLiteral(" not in (") : QStringLiteral(" in (")) +
                     values.join(QLatin1Char(',')) + QLatin1Char(')');
    QString join = QStringLiteral(" or ");
    if (!outside) {
        if (null)
            terms << column + QStringLiteral(" is null");
    } else if (null) {
        terms.prepend(column + QStringLiteral(" is not null"));
        join = QStringLiteral(" and ");
    } else {
        terms.prepend(column + QStringLiteral(" is null"));
    }
    return {QLatin1Char('(') + terms.join(join) + QLatin1Char(')'), params};
}

// " and (…)": the lines of every condition, or with `outside` the lines outside any of them.
SqlCondition allOf(const std::vector<SqlCondition> &conditions, bool outside = false)
{
    QStringList terms;
    Params params;
    for (const SqlCondition &c : conditions) {
        terms << c.sql;
        params += c.params;
    }
    return {QStringLiteral(" and (") +
                terms.join(outside ? QStringLiteral(" or ") : QStringLiteral(" and ")) +
                QLatin1Char(')'),
            params};
}

// The conditions of the descriptions [0, to) of the period, and on PostgreSQL of their products'
// names and sizes (a wider set: the descriptions hold the span); with `outside` the conditions
// outside them.
std::vector<SqlCondition> descriptionSpan(const Db &db, const DateRange &range,
                                          const std::vector<PeriodDescription> &descriptions,
                                          size_t to, bool outside)
{
    std::vector<StoredText> texts;
    std::vector<StoredText> names;
    std::vector<StoredText> sizes;
    for (size_t i = 0; i < to; ++i) {
        texts.push_back(descriptions[i]);
        names.push_back(descriptions[i].name);
        sizes.push_back(descriptions[i].size);
    }
    SqlCondition described = textIn(db, QStringLiteral("fname"), texts, outside);
    if (!db.isSqlite())
        return {described, textIn(db, QStringLiteral("fxinghao"), names, outside),
                textIn(db, QStringLiteral("fguige"), sizes, outside)};
    // The span's lines are found in the index of the dates and descriptions, and only they are
    // read (the planner would read every line of the period by the date and look at its
    // description). The others are every line of the period but a few.
    if (!outside)
        described = {QStringLiteral("rowid in (select rowid from cqsalebill") +
                         CountingLinesWhere() + QStringLiteral(" and ") + described.sql +
                         QLatin1Char(')'),
                     CountingLinesParams(range) + described.params};
    return {described};
}

} // namespace

void CrossRowsInParts(Db &db, CrossGroup group, const DateRange &range, const QString &first,
                      const QString &second, const QString &qtyMask, const QString &amountMask,
                      const std::function<void(std::vector<ReportRow> &&)> &part,
                      const std::function<void()> &checkStopped)
{
    const auto check = [&] {
        if (checkStopped)
            checkStopped();
    };
    check();
    std::vector<ReportRow> rows;
    const auto readSpan = [&](const SqlCondition &span) {
        layOutCross(
            db, group, crossStatement(group, range, first, second, span), qtyMask, amountMask,
            [&rows](ReportRow &&r) { rows.push_back(std::move(r)); }, check);
        if (!rows.empty()) {
            part(std::move(rows));
            rows = {};
        }
    };
    // Each span is whole groups in the table's order, read and laid out on its own: its rows are
    // those of its groups in the whole table. At most kMaxSpan texts, a statement's values.
    constexpr size_t kFirstSpan = 4;
    constexpr size_t kMaxSpan = 512;
    if (group == CrossGroup::Product) {
        // Ordered by the description first, which no index leads: the first span is the least
        // descriptions holding a few screens of lines, the second all the others.
        constexpr qint64 kFirstLines = 100;
        const std::vector<PeriodDescription> descriptions = periodDescriptions(db, range);
        if (descriptions.empty())
            return;
        check();
        const size_t to = spanEnd(descriptions, 0, kFirstSpan, kMaxSpan, kFirstLines);
        readSpan(allOf(descriptionSpan(db, range, descriptions, to, false)));
        // Everything outside the first span, also a line saved meanwhile under one of its
        // descriptions with another product.
        if (to < descriptions.size()) {
            check();
            readSpan(allOf(descriptionSpan(db, range, descriptions, to, true), /*outside=*/true));
        }
        return;
    }
    // The customers from the customer index: each span seeks it for its customers' lines. The
    // first span is a few customers, each next one four times as many.
    const std::vector<StoredText> customers = storedCustomers(db);
    size_t size = kFirstSpan;
    for (size_t from = 0; from < customers.size();) {
        check();
        const size_t to = spanEnd(customers, from, size, customers.size());
        const std::vector<StoredText> span(customers.begin() + qsizetype(from),
                                           customers.begin() + qsizetype(to));
        readSpan(allOf({textIn(db, QStringLiteral("fcs"), span, false)}));
        from = to;
        size = std::min(size * 4, kMaxSpan);
    }
}

std::vector<ReportRow> CrossRows(Db &db, CrossGroup group, const DateRange &range,
                                 const QString &first, const QString &second,
                                 const QString &qtyMask, const QString &amountMask)
{
    std::vector<ReportRow> rows;
    CrossRows(db, group, range, first, second, qtyMask, amountMask,
              [&rows](ReportRow &&r) { rows.push_back(std::move(r)); });
    return rows;
}

} // namespace vorda
