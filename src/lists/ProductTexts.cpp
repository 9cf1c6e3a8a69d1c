#include "lists/ProductTexts.h"

#include "base/CarriedTotals.h"
#include "base/SqlValues.h"

#include <QSet>

#include <algorithm>

namespace vorda {

namespace {

// Trimmed, in order, one per text without regard to case: the first in order, as the summary
// shows the least of a group's texts. The empty text stays.
QStringList productTexts(const QStringList &raw)
{
    QStringList trimmed;
    trimmed.reserve(raw.size());
    for (const QString &r : raw)
        trimmed << r.trimmed();
    std::sort(trimmed.begin(), trimmed.end());
    QStringList texts;
    QSet<QString> seen;
    for (const QString &t : trimmed)
        if (!seen.contains(t.toUpper())) {
            seen.insert(t.toUpper());
            texts << t;
        }
    return texts;
}

// The sizes of the names in `names` (a CTE of product names "n(x)"), walked along the
// (fxinghao, fguige) index name by name; '' for a name that has lines without one.
QString guigesOfNamesSql(const QString &table, const QString &names)
{
    return QStringLiteral(
               "with recursive n(x) as (select min(fxinghao) from %1 union all select (select "
               "min(fxinghao) from %1 where fxinghao>n.x) from n where n.x is not null), "
               "m(x) as (select x from n where %2), "
               "g(x, s) as (select x, (select min(fguige) from %1 where fxinghao=m.x) from m "
               "union all select g.x, (select min(fguige) from %1 where fxinghao=g.x and "
               "fguige>g.s) from g where g.s is not null) "
               "select s from g where s is not null "
               "union all select '' from m where exists (select 1 from %1 where fxinghao=m.x "
               "and fguige is null)")
        .arg(table, names);
}

} // namespace

QString ProductTextKey(const QString &column)
{
    return QStringLiteral("upper(trim(coalesce(%1,'')))").arg(column);
}

QString ProductTextShown(const QString &text)
{
    // As SQL's trim(): blanks only, not every kind of white space.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QLatin1Char(' '))
        ++from;
    while (to > from && text[to - 1] == QLatin1Char(' '))
        --to;
    return from == 0 && to == text.size() ? text : text.mid(from, to - from);
}

QString ProductTextKeyOf(const QString &text)
{
    // As SQLite's upper(): a–z only, the same on both engines.
    QString key = ProductTextShown(text);
    // Most texts have no small letter: they are returned shared, without a copy.
    const auto small = [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); };
    if (std::none_of(key.cbegin(), key.cend(), small))
        return key;
    for (QChar &c : key)
        if (small(c))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

void KeepLeastProductText(QString &shown, const QString &text)
{
    const QString t = ProductTextShown(text);
    if (t < shown)
        shown = t;
}

QString ProductMatchCondition()
{
    return QStringLiteral(" and %1=upper(?) and %2=upper(?)")
        .arg(ProductTextKey(QStringLiteral("fxinghao")), ProductTextKey(QStringLiteral("fguige")));
}

Params ProductMatchParams(const QString &xinghao, const QString &guige)
{
    return {NotNullText(xinghao.trimmed()), NotNullText(guige.trimmed())};
}

namespace {

// The stored spellings of `key` in `column` (a product text column) among the lines that meet
// `where` (program text with its values), walked value by value along an index led by the
// columns of `where` and then `column`. NULL stands as a null QString where `key` is empty.
std::vector<QVariant> spellings(Db &db, const QString &table, const QString &column,
                                const QString &where, const Params &whereParams, const QString &key)
{
    const QString w = where.isEmpty() ? QString() : where + QStringLiteral(" and ");
    Query q = db.query(QStringLiteral("with recursive s(v) as (select min(%2) from %1 where %3%2 "
                                      "is not null union all select (select min(%2) from %1 "
                                      "where %3%2>s.v) from s where s.v is not null) "
                                      "select v from s where v is not null and %4=upper(?)")
                           .arg(table, column, w, ProductTextKey(QStringLiteral("v"))),
                       whereParams + whereParams + Params{NotNullText(key)});
    std::vector<QVariant> found;
    while (q.next())
        found.push_back(NotNullText(q.text(0)));
    if (key.isEmpty() &&
        db.query(
              QStringLiteral("select 1 from %1 where %3%2 is null limit 1").arg(table, column, w),
              whereParams)
            .next())
        found.push_back(QVariant(QMetaType::fromType<QString>()));
    return found;
}

QString equalOrNull(const QString &column, const QVariant &value, Params &params)
{
    if (value.isNull())
        return column + QStringLiteral(" is null");
    params << value;
    return column + QStringLiteral("=?");
}

// More pairs than this (a product typed in very many ways) are not spelled out: the statement
// then compares the product texts of the period's lines instead.
constexpr int kMaxSpelledPairs = 64;

} // namespace

ProductLineMatch ProductLinesOf(Db &db, ReportTable table, const QString &xinghao,
                                const QString &guige)
{
    const QString t = ReportTableName(table);
    const QString name = xinghao.trimmed();
    const QString size = guige.trimmed();
    // Each (name, size) pair as stored is one equality on the product index.
    QStringList pairs;
    Params pairParams;
    for (const QVariant &n : spellings(db, t, QStringLiteral("fxinghao"), {}, {}, name)) {
        Params nameParams;
        const QString nameTest = equalOrNull(QStringLiteral("fxinghao"), n, nameParams);
        for (const QVariant &g :
             spellings(db, t, QStringLiteral("fguige"), nameTest, nameParams, size)) {
            Params p = nameParams;
            pairs << QStringLiteral("(%1 and %2)")
                         .arg(nameTest, equalOrNull(QStringLiteral("fguige"), g, p));
            pairParams += p;
        }
        if (pairs.size() > kMaxSpelledPairs)
            return {ProductMatchCondition(), ProductMatchParams(name, size)};
    }
    if (pairs.isEmpty())
        return {QStringLiteral(" and 1=0"), {}};
    return {QStringLiteral(" and (") + pairs.join(QStringLiteral(" or ")) + QLatin1Char(')') +
                ProductMatchCondition(),
            pairParams + ProductMatchParams(name, size)};
}

QStringList ProductTextLists::texts(const QString &sql, const Params &params) const
{
    Query q = db_.query(sql, params);
    QStringList raw;
    while (q.next())
        raw << q.text(0);
    return productTexts(raw);
}

namespace {

// The stock lines' texts as the carried stock totals hold them: every text any line has (void
// ones too, FAllLines), NULL as empty, in some thousands of rows rather than a walk along the
// index of every line. The lists are the same: a NULL text gives the empty item either way.
QString stockTotalsTexts(const QString &column, const QString &where = QString())
{
    return QStringLiteral("select distinct ") + column + QStringLiteral(" from ") +
           QLatin1String(kStockTotals) + QStringLiteral(" where FAllLines>0") + where;
}

} // namespace

QStringList ProductTextLists::names() const
{
    if (table_ == ReportTable::Stock)
        return texts(stockTotalsTexts(QStringLiteral("FXinghao")));
    const QString t = ReportTableName(table_);
    return texts(QStringLiteral("with recursive n(x) as (select min(fxinghao) from %1 union all "
                                "select (select min(fxinghao) from %1 where fxinghao>n.x) from n "
                                "where n.x is not null) select x from n where x is not null "
                                "union all select '' where exists (select 1 from %1 where "
                                "fxinghao is null)")
                     .arg(t));
}

QStringList ProductTextLists::guiges() const
{
    if (table_ == ReportTable::Stock)
        return texts(stockTotalsTexts(QStringLiteral("FGuige")));
    const QString t = ReportTableName(table_);
    return texts(guigesOfNamesSql(t, QStringLiteral("n.x is not null")) +
                 QStringLiteral(" union all select distinct coalesce(fguige,'') from %1 "
                                "where fxinghao is null")
                     .arg(t));
}

QStringList ProductTextLists::guigesOfNames(const QString &name) const
{
    const QString typed = name.trimmed();
    if (typed.isEmpty())
        return guiges();
    if (table_ == ReportTable::Stock)
        return texts(stockTotalsTexts(QStringLiteral("FGuige"),
                                      QStringLiteral(" and ") +
                                          SqlLikeNoCase(QStringLiteral("FXinghao"))),
                     {LikeContains(typed)});
    return texts(
        guigesOfNamesSql(ReportTableName(table_), QStringLiteral("n.x is not null and ") +
                                                      SqlLikeNoCase(QStringLiteral("n.x"))),
        {LikeContains(typed)});
}

QStringList ProductTextLists::guigesOfName(const QString &name) const
{
    // The totals hold a NULL name as an empty one, which the empty name asked for must not
    // take in: that one alone is still read from the lines.
    if (table_ == ReportTable::Stock && !name.trimmed().isEmpty())
        return texts(stockTotalsTexts(QStringLiteral("FGuige"),
                                      QStringLiteral(" and ") +
                                          ProductTextKey(QStringLiteral("FXinghao")) +
                                          QStringLiteral("=upper(?)")),
                     {name.trimmed()});
    // The stored names of the product (blanks and case aside) walked along the index, then
    // their sizes.
    return texts(
        guigesOfNamesSql(ReportTableName(table_), QStringLiteral("n.x is not null and ") +
                                                      ProductTextKey(QStringLiteral("n.x")) +
                                                      QStringLiteral("=upper(?)")),
        {name.trimmed()});
}

} // namespace vorda
