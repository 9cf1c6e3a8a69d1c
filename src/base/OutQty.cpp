#include "base/OutQty.h"

#include "base/BillStatus.h"

#include <algorithm>
#include <vector>

namespace vorda {

namespace {

QList<qint64> ids(Db &db, const QString &sql, qint64 id)
{
    QList<qint64> out;
    if (id <= 0)
        return out;
    Query q = db.query(sql, {id});
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

// Positive ids, each once, in a fixed order (so two workstations lock rows alike).
QList<qint64> distinctIds(const QList<qint64> &in)
{
    QList<qint64> out;
    for (qint64 id : in)
        if (id > 0)
            out << id;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A delivered quantity kept on the lines of `target` (FOutQty) as the sum of `amount` over the
// lines of `source` that name them by `linkId`/`linkEntry`.
struct Link {
    QString target, source, linkId, linkEntry;
    QString sourceFilter; // a condition on the source lines, followed by " and ", or ""
    Params sourceParams;  // the values sourceFilter binds
    QString amount;       // over the source line "s"
    // The target lines the recount keeps, with the target's name before each column, followed
    // by " and "; "" for every line.
    QString targetFilter;
    bool openQuantity; // FNoOutQty = FQty - FOutQty as well
};

// One rule for every document: a void one moves nothing. A NULL status is not void.
QString notVoid(const char *alias)
{
    return QStringLiteral("coalesce(%1.FBillStatus,'')<>? and ").arg(QLatin1String(alias));
}

const Link &orderLink()
{
    // What was delivered: the lines of the sales bills that are not void (a return quoting the
    // order line gives back what it took, with its stored sign).
    static const Link link{QStringLiteral("cqorderbill"),
                           QStringLiteral("cqsalebill"),
                           QStringLiteral("FQuoteInterID"),
                           QStringLiteral("FQuoteEntryID"),
                           notVoid("s"),
                           {QString::fromUtf8(kStatusVoid)},
                           QStringLiteral("s.FQty"),
                           QString(),
                           true};
    return link;
}

const Link &saleLink()
{
    // What left the warehouse: goods-out lines of bills that are not void, as stock on hand
    // counts them. Goods-out bills ship delivery lines only: a return line's FOutQty is what
    // its own goods-in bill booked back (FQty), and no recount of goods out touches it.
    static const Link link{QStringLiteral("cqsalebill"),
                           QStringLiteral("cqstockbill"),
                           QStringLiteral("FSaleInterID"),
                           QStringLiteral("FSaleEntryID"),
                           QStringLiteral("s.ftype=2 and ") + notVoid("s"),
                           {QString::fromUtf8(kStatusVoid)},
                           QStringLiteral("abs(s.FQty)"),
                           QStringLiteral("coalesce(cqsalebill.ftype,1)<>2 and "),
                           false};
    return link;
}

struct Statement {
    QString sql;
    Params params;
};

// The statements of one recomputation: for the lines of one document (`document` is its
// FInterID), or for the whole table (the sums then come from one grouped pass over the source
// instead of one look-up per line). Each writes only lines whose value changes.
std::vector<Statement> statements(const Link &l, const QVariant *document)
{
    const QString linked = QStringLiteral("from ") + l.source + QStringLiteral(" s where ") +
                           l.sourceFilter + QStringLiteral("s.") + l.linkId + '=' + l.target +
                           QStringLiteral(".FInterID and s.") + l.linkEntry + '=' + l.target +
                           QStringLiteral(".FEntryID");
    const QString one = document ? QStringLiteral("FInterID=? and ") : QString();
    const Params oneParams = document ? Params{*document} : Params{};
    std::vector<Statement> out;
    if (document) {
        const QString sum = QStringLiteral("(select coalesce(sum(") + l.amount +
                            QStringLiteral("),0) ") + linked + ')';
        out.push_back({QStringLiteral("update ") + l.target + QStringLiteral(" set FOutQty=") +
                           sum + QStringLiteral(" where FInterID=? and ") + l.targetFilter +
                           QStringLiteral("exists (select 1 ") + linked +
                           QStringLiteral(") and (FOutQty is null or FOutQty<>") + sum + ')',
                       l.sourceParams + oneParams + l.sourceParams + l.sourceParams});
    } else {
        out.push_back({QStringLiteral("update ") + l.target +
                           QStringLiteral(" set FOutQty=q.fqty from (select s.") + l.linkId +
                           QStringLiteral(" as fid, s.") + l.linkEntry +
                           QStringLiteral(" as fentry, coalesce(sum(") + l.amount +
                           QStringLiteral("),0) as fqty from ") + l.source +
                           QStringLiteral(" s where ") + l.sourceFilter + QStringLiteral("s.") +
                           l.linkId + QStringLiteral(">0 and s.") + l.linkEntry +
                           QStringLiteral(">0 group by s.") + l.linkId + QStringLiteral(", s.") +
                           l.linkEntry + QStringLiteral(") q where ") + l.target +
                           QStringLiteral(".FInterID=q.fid and ") + l.target +
                           QStringLiteral(".FEntryID=q.fentry and ") + l.targetFilter +
                           QStringLiteral("(") + l.target + QStringLiteral(".FOutQty is null or ") +
                           l.target + QStringLiteral(".FOutQty<>q.fqty)"),
                       l.sourceParams});
    }
    // Per line, and with NOT EXISTS: a line no longer named is reset even while other lines of
    // its document are, and a NULL link anywhere cannot stop it.
    out.push_back({QStringLiteral("update ") + l.target + QStringLiteral(" set FOutQty=0 where ") +
                       one + l.targetFilter +
                       QStringLiteral("(FOutQty is null or FOutQty<>0) and not exists (select 1 ") +
                       linked + ')',
                   oneParams + l.sourceParams});
    if (l.openQuantity)
        out.push_back({QStringLiteral("update ") + l.target +
                           QStringLiteral(" set FNoOutQty=FQty-FOutQty where ") + one +
                           QStringLiteral("(FNoOutQty is null or FQty is null or "
                                          "FNoOutQty<>FQty-FOutQty)"),
                       oneParams});
    return out;
}

// All or nothing, inside the caller's transaction or its own.
void recompute(Db &db, const Link &link, const QList<qint64> *only)
{
    Db::Transaction tx(db);
    if (!only) {
        for (const Statement &s : statements(link, nullptr))
            db.exec(s.sql, s.params);
    } else {
        for (qint64 id : distinctIds(*only)) {
            const QVariant document(id);
            for (const Statement &s : statements(link, &document))
                db.exec(s.sql, s.params);
        }
    }
    tx.commit();
}

} // namespace

QList<qint64> QuotedOrderIds(Db &db, qint64 saleInterId)
{
    return ids(db,
               QStringLiteral("select distinct FQuoteInterID from cqsalebill where FInterID=? "
                              "and FQuoteInterID>0 and FQuoteEntryID>0"),
               saleInterId);
}

void UpdateOrderOutQty(Db &db, const QList<qint64> &orderIds)
{
    recompute(db, orderLink(), &orderIds);
}

void UpdateOrderOutQty(Db &db)
{
    recompute(db, orderLink(), nullptr);
}

std::vector<std::pair<QString, QStringList>> UpdateOrderOutQtySql(std::optional<qint64> order)
{
    const QVariant document(order.value_or(0));
    std::vector<std::pair<QString, QStringList>> out;
    for (const Statement &s : statements(orderLink(), order ? &document : nullptr)) {
        QStringList values;
        for (const QVariant &v : s.params)
            values << v.toString();
        out.emplace_back(s.sql, values);
    }
    return out;
}

QList<qint64> LinkedSaleBillIds(Db &db, qint64 stockInterId)
{
    return ids(db,
               QStringLiteral("select distinct FSaleInterID from cqstockbill where FInterID=? "
                              "and ftype=2 and FSaleInterID>0 and FSaleEntryID>0"),
               stockInterId);
}

void UpdateSaleBillOutQty(Db &db, const QList<qint64> &saleInterIds)
{
    recompute(db, saleLink(), &saleInterIds);
}

void UpdateSaleBillOutQty(Db &db)
{
    recompute(db, saleLink(), nullptr);
}

int RecountOrdersWithoutOutQty(Db &db)
{
    QList<qint64> ids;
    Query q = db.query(QStringLiteral("select distinct FInterID from cqorderbill where FOutQty is "
                                      "null or FNoOutQty is null"));
    while (q.next())
        ids << q.value(0).toLongLong();
    if (!ids.isEmpty())
        UpdateOrderOutQty(db, ids);
    return int(ids.size());
}

int RecountOrdersQuotedByVoidBills(Db &db)
{
    QList<qint64> ids;
    Query q = db.query(QStringLiteral("select distinct FQuoteInterID from cqsalebill where "
                                      "FBillStatus=? and FQuoteInterID>0 and FQuoteEntryID>0"),
                       {QString::fromUtf8(kStatusVoid)});
    while (q.next())
        ids << q.value(0).toLongLong();
    if (!ids.isEmpty())
        UpdateOrderOutQty(db, ids);
    return int(ids.size());
}

} // namespace vorda
