#include "base/OutQty.h"

#include <QSet>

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

// Runs the statements once for the whole table, or once per id with "FInterID=? and " in
// front of each condition. Each statement writes only rows whose value changes.
void recompute(Db &db, const QStringList &statements, const QList<qint64> *only)
{
    Db::Transaction tx(db);
    if (!only) {
        for (const QString &sql : statements)
            db.exec(sql.arg(QString()));
    } else {
        for (qint64 id : distinctIds(*only))
            for (const QString &sql : statements)
                db.exec(sql.arg(QStringLiteral("FInterID=? and ")), {id});
    }
    tx.commit();
}

// %1 is the optional "FInterID=? and " of the per-document form.
const QStringList &orderStatements()
{
    static const QString quoting =
        QStringLiteral("from cqsalebill s where s.FQuoteInterID=cqorderbill.FInterID "
                       "and s.FQuoteEntryID=cqorderbill.FEntryID");
    static const QString delivered = QStringLiteral("(select sum(s.FQty) ") + quoting + ')';
    static const QStringList statements = {
        QStringLiteral("update cqorderbill set FOutQty=") + delivered +
            QStringLiteral(" where %1exists (select 1 ") + quoting +
            QStringLiteral(") and (FOutQty is null or FOutQty<>") + delivered + ')',
        // Per line, and with NOT EXISTS: a line no longer quoted is reset even while other
        // lines of its order are, and a NULL link anywhere cannot stop it.
        QStringLiteral("update cqorderbill set FOutQty=0 where %1(FOutQty is null or FOutQty<>0) "
                       "and not exists (select 1 ") +
            quoting + ')',
        QStringLiteral("update cqorderbill set FNoOutQty=FQty-FOutQty where %1(FNoOutQty is null "
                       "or FQty is null or FNoOutQty<>FQty-FOutQty)"),
    };
    return statements;
}

const QStringList &saleStatements()
{
    static const QString shipping =
        QStringLiteral("from cqstockbill s where s.ftype=2 and s.FSaleInterID=cqsalebill.FInterID "
                       "and s.FSaleEntryID=cqsalebill.FEntryID");
    static const QString shipped = QStringLiteral("(select sum(abs(s.FQty)) ") + shipping + ')';
    static const QStringList statements = {
        QStringLiteral("update cqsalebill set FOutQty=") + shipped +
            QStringLiteral(" where %1exists (select 1 ") + shipping +
            QStringLiteral(") and (FOutQty is null or FOutQty<>") + shipped + ')',
        // A return's own goods-in bill sets its FOutQty: only delivery lines are reset.
        QStringLiteral("update cqsalebill set FOutQty=0 where %1coalesce(ftype,1)<>2 "
                       "and (FOutQty is null or FOutQty<>0) and not exists (select 1 ") +
            shipping + ')',
    };
    return statements;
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
    recompute(db, orderStatements(), &orderIds);
}

void UpdateOrderOutQty(Db &db)
{
    recompute(db, orderStatements(), nullptr);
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
    recompute(db, saleStatements(), &saleInterIds);
}

void UpdateSaleBillOutQty(Db &db)
{
    recompute(db, saleStatements(), nullptr);
}

} // namespace vorda
