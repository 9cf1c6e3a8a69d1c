#include "base/CarriedTotals.h"

#include "base/BillStatus.h"

#include <QHash>

#include <cmath>

namespace vorda {

namespace {

enum class Kind { Customer, StockFlow, Stock };

// One kind of document line and the totals it feeds. Expressions are written over a row alias
// ("new" and "old" in the triggers, "x" in the recount).
struct Source {
    const char *table;
    const char *totals;
    const char *source;   // FSource of the customer totals; nullptr for the others
    const char *type;     // the type the totals keep: "0" or "ftype"; nullptr: no type, no month
    QStringList changing; // the columns whose change moves a line between totals
    Kind kind;
};

const std::vector<Source> &sources()
{
    static const std::vector<Source> all = {
        {"cqsalebill",
         kCustomerTotals,
         "1",
         "0",
         {"FBillStatus", "fcs", "fdate", "famount"},
         Kind::Customer},
        {"cqsaleshoukuan",
         kCustomerTotals,
         "2",
         "ftype",
         {"FBillStatus", "fcs", "fdate", "famount", "ftype"},
         Kind::Customer},
        {"cqstockbill",
         kStockFlowTotals,
         nullptr,
         "ftype",
         {"FBillStatus", "fxinghao", "fguige", "fname", "funit", "ftype", "fdate", "fqty",
          "famount"},
         Kind::StockFlow},
        {"cqstockbill",
         kStockTotals,
         nullptr,
         nullptr,
         {"FBillStatus", "fxinghao", "fguige", "fname", "funit", "fbatchno", "fstock",
          "fstockplace", "fcolor", "fpack", "fxinghaopym", "fbianma", "fqty"},
         Kind::Stock},
    };
    return all;
}

bool isCustomer(const Source &s)
{
    return s.kind == Kind::Customer;
}

QStringList keyColumns(const Source &s)
{
    switch (s.kind) {
    case Kind::Customer:
        return {"FSource", "FCS", "FNulls", "FType", "FMonth"};
    case Kind::StockFlow:
        return {"FXinghao", "FGuige", "FName", "FUnit", "FType", "FMonth"};
    case Kind::Stock:
        break;
    }
    // In the order of the stock windows' grouping (stock/StockOnHand.cpp), then the product's
    // pinyin and code.
    return {"FXinghao", "FGuige", "FName",  "FUnit",       "FBatchNo", "FStock",
            "FStockPlace", "FColor", "FPack", "FXinghaoPym", "FBianma"};
}

QStringList valueColumns(const Source &s)
{
    switch (s.kind) {
    case Kind::Customer:
        return {"FAmount"};
    case Kind::StockFlow:
        return {"FQty", "FAmount", "FLines"};
    case Kind::Stock:
        break;
    }
    return {"FQty", "FLines", "FAllLines"};
}

QString counted(const Source &s, const QString &a);

// The totals' columns of one line of alias `a`, in keyColumns + valueColumns order; the values
// multiplied by `sign`.
QStringList lineExpressions(const Db &db, const Source &s, const QString &a, const QString &sign)
{
    const auto col = [&a](const char *c) { return a + QLatin1Char('.') + QLatin1String(c); };
    const auto text = [&](const char *c) { return QStringLiteral("coalesce(%1,'')").arg(col(c)); };
    const auto isNull = [&](const char *c, int bit) {
        return QStringLiteral("case when %1 is null then %2 else 0 end").arg(col(c)).arg(bit);
    };
    const auto value = [&](const char *c) {
        return sign + QStringLiteral("coalesce(%1,0)").arg(col(c));
    };
    QStringList out;
    if (isCustomer(s))
        out << QLatin1String(s.source) << text("fcs") << isNull("fcs", 1);
    else if (s.kind == Kind::StockFlow)
        out << text("fxinghao") << text("fguige") << text("fname") << text("funit");
    if (s.kind == Kind::Stock) {
        // Every line is kept, counted or not: its product texts are the stock editors' past
        // products. The quantity and FLines are those of the lines stock on hand counts,
        // FAllLines that of every line.
        for (const char *c : {"fxinghao", "fguige", "fname", "funit", "fbatchno", "fstock",
                              "fstockplace", "fcolor", "fpack", "fxinghaopym", "fbianma"})
            out << text(c);
        const QString counts = counted(s, a);
        return out << sign + QStringLiteral("case when %1 then coalesce(%2,0) else 0 end")
                                 .arg(counts, col("fqty"))
                   << sign + QStringLiteral("case when %1 then 1 else 0 end").arg(counts)
                   << sign + QStringLiteral("1");
    }
    out << (QLatin1String(s.type) == QLatin1String("0")
                ? QStringLiteral("0")
                : QStringLiteral("coalesce(%1,-1)").arg(col(s.type)));
    // The stock flow keeps a line without a date under "~", after every month, and a date stored
    // as empty text under "": "before a date" holds for "" and not for a missing date, as the
    // comparison of the line's own date does.
    out << QStringLiteral("coalesce(%1,'%2')")
               .arg(db.sqlMonth(col("fdate")),
                    s.kind == Kind::StockFlow ? QStringLiteral("~") : QString());
    if (!isCustomer(s))
        out << value("fqty");
    out << value("famount");
    if (s.kind == Kind::StockFlow)
        out << sign + QStringLiteral("1");
    return out;
}

// The stock flow and the stock count the lines stock on hand counts: a NULL status is not void.
QString counted(const Source &s, const QString &a)
{
    const QString status = s.kind == Kind::StockFlow || s.kind == Kind::Stock
                               ? QStringLiteral("coalesce(%1.FBillStatus,'')").arg(a)
                               : a + QStringLiteral(".FBillStatus");
    return status + QStringLiteral(" <> '") + QString::fromUtf8(kStatusVoid) + QLatin1Char('\'');
}

// The lines a totals row takes: the counted ones, or every one for the stock totals (which count
// within the row).
QString taken(const Source &s, const QString &a)
{
    return s.kind == Kind::Stock ? QStringLiteral("1=1") : counted(s, a);
}

// Adds `rows` (keyColumns + valueColumns, at most one per key) to the totals rows.
QString addToTotals(const Source &s, const QString &rows)
{
    const QString totals = QLatin1String(s.totals);
    QStringList sets;
    for (const QString &v : valueColumns(s))
        sets << v + QStringLiteral("=") + totals + QLatin1Char('.') + v +
                    QStringLiteral("+excluded.") + v;
    return QStringLiteral("insert into ") + totals + QLatin1Char('(') +
           (keyColumns(s) + valueColumns(s)).join(QLatin1Char(',')) + QStringLiteral(") ") + rows +
           QStringLiteral(" on conflict(") + keyColumns(s).join(QLatin1Char(',')) +
           QStringLiteral(") do update set ") + sets.join(QLatin1Char(','));
}

// Adds one line (alias `a`) to its totals row, or takes it away (sign "-").
QString upsert(const Db &db, const Source &s, const QString &a, const QString &sign)
{
    return addToTotals(s, QStringLiteral("select ") +
                              lineExpressions(db, s, a, sign).join(QLatin1Char(',')) +
                              QStringLiteral(" where ") + taken(s, a));
}

// The totals of the lines of one source, as rows of keyColumns + valueColumns: of the whole
// table (the recount), or of the lines `from` names (a statement's transition table), with the
// values multiplied by `sign`.
QString recountSelect(const Db &db, const Source &s, const QString &from = {},
                      const QString &sign = {})
{
    const QStringList keys = keyColumns(s), values = valueColumns(s);
    const QStringList exprs = lineExpressions(db, s, QStringLiteral("x"), sign);
    QStringList inner, outer;
    for (int i = 0; i < exprs.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i);
        inner << exprs[i] + QStringLiteral(" as ") + name;
        outer << (i < keys.size() ? name : QStringLiteral("sum(%1)").arg(name));
    }
    QStringList group;
    for (int i = 0; i < keys.size(); ++i)
        group << QStringLiteral("c%1").arg(i);
    return QStringLiteral("select ") + outer.join(QLatin1Char(',')) +
           QStringLiteral(" from (select ") + inner.join(QLatin1Char(',')) +
           QStringLiteral(" from ") + (from.isEmpty() ? QLatin1String(s.table) : from) +
           QStringLiteral(" x where ") + taken(s, QStringLiteral("x")) +
           QStringLiteral(") s group by ") + group.join(QLatin1Char(','));
}

QString triggerName(const Source &s)
{
    return QStringLiteral("trg_") + QLatin1String(s.table) +
           (s.kind == Kind::StockFlow ? QStringLiteral("_flowtotals")
            : s.kind == Kind::Stock   ? QStringLiteral("_stocktotals")
                                      : QStringLiteral("_totals"));
}

// Adds the totals of the lines of a statement's transition table to the totals rows, one row
// per key, or takes them away (sign "-").
QString setUpsert(const Db &db, const Source &s, const QString &from, const QString &sign)
{
    return addToTotals(s, recountSelect(db, s, from, sign));
}

// A PostgreSQL trigger function `name` that runs `body` and returns nothing.
QString pgTriggerFunction(const QString &name, const QString &body)
{
    return QStringLiteral("create or replace function ") + name +
           QStringLiteral("() returns trigger language plpgsql as $body$\nbegin\n  ") + body +
           QStringLiteral(";\n  return null;\nend\n$body$");
}

} // namespace

QStringList CarriedTotalsTriggerSql(const Db &db, const QStringList &totals)
{
    QStringList out;
    for (const Source &s : sources()) {
        if (!totals.isEmpty() && !totals.contains(QLatin1String(s.totals)))
            continue;
        const QString table = QLatin1String(s.table);
        const QString name = triggerName(s);
        const QString ofColumns = QStringLiteral("update of ") + s.changing.join(QLatin1Char(','));
        const QString add = upsert(db, s, QStringLiteral("new"), QString());
        const QString remove = upsert(db, s, QStringLiteral("old"), QStringLiteral("-"));
        if (db.isPg()) {
            // A bill's lines are written and removed by one statement each: their totals go in
            // as one change per totals row, from the statement's lines, instead of one per line
            // (each of which the connection's planning for its own values would plan afresh).
            // A change of columns touches few lines and stays per line. An earlier release's
            // one trigger per line for all three goes.
            out << QStringLiteral("drop trigger if exists ") + name + QStringLiteral(" on ") +
                       table;
            out << QStringLiteral("drop function if exists ") + name + QStringLiteral("()");
            const struct {
                const char *suffix, *event, *transition;
                QString body;
            } triggers[] = {
                {"_ins", "insert", "new", setUpsert(db, s, QStringLiteral("new_rows"), QString())},
                {"_del", "delete", "old",
                 setUpsert(db, s, QStringLiteral("old_rows"), QStringLiteral("-"))},
                {"_upd", nullptr, nullptr, remove + QStringLiteral(";\n  ") + add},
            };
            for (const auto &t : triggers) {
                const QString each = name + QLatin1String(t.suffix);
                out << pgTriggerFunction(each, t.body);
                out << QStringLiteral("drop trigger if exists ") + each + QStringLiteral(" on ") +
                           table;
                out << QStringLiteral("create trigger ") + each + QStringLiteral(" after ") +
                           (t.event
                                ? QLatin1String(t.event) + QStringLiteral(" on ") + table +
                                      QStringLiteral(" referencing ") +
                                      QLatin1String(t.transition) + QStringLiteral(" table as ") +
                                      QLatin1String(t.transition) +
                                      QStringLiteral("_rows for each statement")
                                : ofColumns + QStringLiteral(" on ") + table +
                                      QStringLiteral(" for each row")) +
                           QStringLiteral(" execute function ") + each + QStringLiteral("()");
            }
        } else {
            out << QStringLiteral("create trigger ") + name +
                       QStringLiteral("_ins after insert on ") + table + QStringLiteral(" begin ") +
                       add + QStringLiteral("; end");
            out << QStringLiteral("create trigger ") + name +
                       QStringLiteral("_del after delete on ") + table + QStringLiteral(" begin ") +
                       remove + QStringLiteral("; end");
            out << QStringLiteral("create trigger ") + name + QStringLiteral("_upd after ") +
                       ofColumns + QStringLiteral(" on ") + table + QStringLiteral(" begin ") +
                       remove + QStringLiteral("; ") + add + QStringLiteral("; end");
        }
    }
    return out;
}

QStringList CarriedTotalsTriggerNames(const QStringList &totals)
{
    QStringList names;
    for (const Source &s : sources())
        if (totals.isEmpty() || totals.contains(QLatin1String(s.totals)))
            for (const char *when : {"_ins", "_del", "_upd"})
                names << triggerName(s) + QLatin1String(when);
    return names;
}

bool PgCarriedTotalsKeptPerStatement(Db &db)
{
    QStringList names;
    for (const Source &s : sources())
        names << triggerName(s) + QStringLiteral("_ins") << triggerName(s) + QStringLiteral("_del");
    Params params;
    for (const QString &n : names)
        params << n;
    // Statement triggers have bit 0 of tgtype clear.
    return db.scalar(QStringLiteral("select count(*) from pg_trigger where not tgisinternal and "
                                    "tgtype & 1 = 0 and tgname in (") +
                         QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                         QLatin1Char(')'),
                     params)
               .toInt() == names.size();
}

QStringList SqliteCarriedTotalsDropSql(const QStringList &totals)
{
    const QStringList tables = totals.isEmpty() ? QStringList{QLatin1String(kCustomerTotals),
                                                              QLatin1String(kProductTotals)}
                                                : totals;
    QStringList out;
    for (const QString &name : CarriedTotalsTriggerNames(tables))
        out << QStringLiteral("drop trigger if exists ") + name;
    if (tables.contains(QLatin1String(kProductTotals)))
        out << ProductTotalsDropSql(false);
    for (const QString &table : tables)
        out << QStringLiteral("drop table if exists ") + table;
    return out;
}

QStringList ProductTotalsDropSql(bool postgres)
{
    // Its triggers were named as the customer totals' are: trg_<table>_totals.
    QStringList out;
    for (const char *when : {"_ins", "_del", "_upd"}) {
        const QString name = QStringLiteral("trg_cqstockbill_totals") + QLatin1String(when);
        out << QStringLiteral("drop trigger if exists ") + name +
                   (postgres ? QStringLiteral(" on cqstockbill") : QString());
        if (postgres)
            out << QStringLiteral("drop function if exists ") + name + QStringLiteral("()");
    }
    if (postgres)
        out << QStringLiteral("drop trigger if exists trg_cqstockbill_totals on cqstockbill")
            << QStringLiteral("drop function if exists trg_cqstockbill_totals()");
    out << QStringLiteral("drop table if exists ") + QLatin1String(kProductTotals);
    return out;
}

void RecountCarriedTotals(Db &db, const QStringList &totals)
{
    const QStringList tables = totals.isEmpty() ? QStringList{QLatin1String(kCustomerTotals),
                                                              QLatin1String(kStockFlowTotals),
                                                              QLatin1String(kStockTotals)}
                                                : totals;
    Db::Transaction tx(db);
    for (const QString &t : tables)
        db.exec(QStringLiteral("delete from ") + t);
    for (const Source &s : sources())
        if (tables.contains(QLatin1String(s.totals)))
            db.exec(QStringLiteral("insert into ") + QLatin1String(s.totals) + QLatin1Char('(') +
                    (keyColumns(s) + valueColumns(s)).join(QLatin1Char(',')) +
                    QStringLiteral(") ") + recountSelect(db, s));
    tx.commit();
}

QStringList CarriedTotalsDifferences(Db &db)
{
    QStringList out;
    for (const QString totals : {QLatin1String(kCustomerTotals), QLatin1String(kStockFlowTotals),
                                 QLatin1String(kStockTotals)}) {
        const Source *first = nullptr;
        QStringList recounts;
        for (const Source &s : sources())
            if (totals == QLatin1String(s.totals)) {
                first = &s;
                recounts << recountSelect(db, s);
            }
        const int keys = int(keyColumns(*first).size());
        const int values = int(valueColumns(*first).size());
        auto read = [&](const QString &sql) {
            QHash<QString, std::vector<double>> rows;
            Query q = db.query(sql);
            while (q.next()) {
                QStringList key;
                for (int i = 0; i < keys; ++i)
                    key << q.text(i);
                std::vector<double> &v = rows[key.join(QLatin1Char('|'))];
                v.resize(size_t(values), 0.0);
                for (int i = 0; i < values; ++i)
                    v[size_t(i)] += q.value(keys + i).toDouble();
            }
            return rows;
        };
        const auto kept = read(QStringLiteral("select ") +
                               (keyColumns(*first) + valueColumns(*first)).join(QLatin1Char(',')) +
                               QStringLiteral(" from ") + totals);
        QHash<QString, std::vector<double>> recounted;
        for (const QString &sql : recounts) {
            const auto rows = read(sql);
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                recounted.insert(it.key(), it.value());
        }
        auto same = [values](const std::vector<double> *a, const std::vector<double> *b) {
            for (int i = 0; i < values; ++i) {
                const double x = a ? (*a)[size_t(i)] : 0.0, y = b ? (*b)[size_t(i)] : 0.0;
                if (std::abs(x - y) > 1e-6 * std::max(1.0, std::abs(y)))
                    return false;
            }
            return true;
        };
        auto show = [](const std::vector<double> *v) {
            QStringList t;
            if (v)
                for (double d : *v)
                    t << QString::number(d, 'g', 15);
            return v ? t.join(QLatin1Char('/')) : QStringLiteral("none");
        };
        QStringList keysSeen = kept.keys() + recounted.keys();
        keysSeen.removeDuplicates();
        keysSeen.sort();
        for (const QString &key : keysSeen) {
            const auto k = kept.constFind(key), r = recounted.constFind(key);
            const std::vector<double> *a = k == kept.cend() ? nullptr : &k.value();
            const std::vector<double> *b = r == recounted.cend() ? nullptr : &r.value();
            if (!same(a, b))
                out << totals + QLatin1Char(' ') + key + QStringLiteral(": kept ") + show(a) +
                           QStringLiteral(" / recounted ") + show(b);
        }
    }
    return out;
}

QString MonthOf(const QString &isoDate)
{
    return isoDate.left(7);
}

} // namespace vorda
