#include "base/OutQty.h"

#include <algorithm>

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
    QString amount;       // over the source line "s"
    QString resetFilter;  // target lines that may be reset to 0, followed by " and ", or ""
    bool openQuantity;    // FNoOutQty = FQty - FOutQty as well
};

const Link &orderLink()
{
    static const Link link{QStringLiteral("cqorderbill"),
                           QStringLiteral("cqsalebill"),
                           QStringLiteral("FQuoteInterID"),
                           QStringLiteral("FQuoteEntryID"),
                           QString(),
                           QStringLiteral("s.FQty"),
                           QString(),
                           true};
    return link;
}

const Link &saleLink()
{
    // A return's own goods-in bill sets its FOutQty: only delivery lines are reset.
    static const Link link{QStringLiteral("cqsalebill"),
                           QStringLiteral("cqstockbill"),
                           QStringLiteral("FSaleInterID"),
                           QStringLiteral("FSaleEntryID"),
                           QStringLiteral("s.ftype=2 and "),
                           QStringLiteral("abs(s.FQty)"),
                           QStringLiteral("coalesce(ftype,1)<>2 and "),
                           false};
    return link;
}

// The statements of one recomputation: for the lines of one document (bound FInterID), or for
// the whole table (the sums then come from one grouped pass over the source instead of one
// look-up per line). Each writes only lines whose value changes.
QStringList statements(const Link &l, bool oneDocument)
{
    const QString linked = QStringLiteral("from ") + l.source + QStringLiteral(" s where ") +
                           l.sourceFilter + QStringLiteral("s.") + l.linkId + '=' + l.target +
                           QStringLiteral(".FInterID and s.") + l.linkEntry + '=' + l.target +
                           QStringLiteral(".FEntryID");
    const QString one = oneDocument ? QStringLiteral("FInterID=? and ") : QString();
    QStringList out;
    if (oneDocument) {
        const QString sum = QStringLiteral("(select coalesce(sum(") + l.amount +
                            QStringLiteral("),0) ") + linked + ')';
        out << QStringLiteral("update ") + l.target + QStringLiteral(" set FOutQty=") + sum +
                   QStringLiteral(" where FInterID=? and exists (select 1 ") + linked +
                   QStringLiteral(") and (FOutQty is null or FOutQty<>") + sum + ')';
    } else {
        out << QStringLiteral("update ") + l.target +
                   QStringLiteral(" set FOutQty=q.fqty from (select s.") + l.linkId +
                   QStringLiteral(" as fid, s.") + l.linkEntry +
                   QStringLiteral(" as fentry, coalesce(sum(") + l.amount +
                   QStringLiteral("),0) as fqty from ") + l.source + QStringLiteral(" s where ") +
                   l.sourceFilter + QStringLiteral("s.") + l.linkId + QStringLiteral(">0 and s.") +
                   l.linkEntry + QStringLiteral(">0 group by s.") + l.linkId +
                   QStringLiteral(", s.") + l.linkEntry + QStringLiteral(") q where ") + l.target +
                   QStringLiteral(".FInterID=q.fid and ") + l.target +
                   QStringLiteral(".FEntryID=q.fentry and (") + l.target +
                   QStringLiteral(".FOutQty is null or ") + l.target +
                   QStringLiteral(".FOutQty<>q.fqty)");
    }
    // Per line, and with NOT EXISTS: a line no longer named is reset even while other lines of
    // its document are, and a NULL link anywhere cannot stop it.
    out << QStringLiteral("update ") + l.target + QStringLiteral(" set FOutQty=0 where ") + one +
               l.resetFilter +
               QStringLiteral("(FOutQty is null or FOutQty<>0) and not exists (select 1 ") +
               linked + ')';
    if (l.openQuantity)
        out << QStringLiteral("update ") + l.target +
                   QStringLiteral(" set FNoOutQty=FQty-FOutQty where ") + one +
                   QStringLiteral("(FNoOutQty is null or FQty is null or "
                                  "FNoOutQty<>FQty-FOutQty)");
    return out;
}

// All or nothing, inside the caller's transaction or its own.
void recompute(Db &db, const Link &link, const QList<qint64> *only)
{
    Db::Transaction tx(db);
    if (!only) {
        for (const QString &sql : statements(link, false))
            db.exec(sql);
    } else {
        const QStringList perDocument = statements(link, true);
        for (qint64 id : distinctIds(*only))
            for (const QString &sql : perDocument)
                db.exec(sql, {id});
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

QStringList UpdateOrderOutQtySql(bool perOrder)
{
    return statements(orderLink(), perOrder);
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

} // namespace vorda
