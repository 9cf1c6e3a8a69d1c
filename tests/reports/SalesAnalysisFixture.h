/*
 * AddSales and AddStock hand each line to AddAnalysisLine, which writes it as a one-entry bill
 * into cqsalebill or cqstockbill. The bill id is one more than the table's highest FInterID, and
 * the bill number is "NO" plus that id. Sales rows also carry the line's cost as FGRCB. Fields a
 * line leaves out take the defaults: an unprinted line of 2026-03-10 with zero price and cost.
 */
#pragma once
// Sales and stock lines written field by field for the analysis tests: each line names its own
// customer, product, unit, type and status.

#include "base/Db.h"

#include <QDate>
#include <QString>

namespace vorda::test {

struct AnalysisLine {
    const char *customer;
    const char *xinghao;
    const char *guige;
    const char *unit;
    int type; // sales: 1 delivery, 2 return (stored negative); stock: 1 goods in, 2 goods out …
    double qty;
    double amount;
    const char *status = "未打印";
    const char *date = "2026-03-10";
    const char *fname = "描述";
    double price = 0;
    double cost = 0;
};

inline void AddAnalysisLine(Db &db, const char *table, const AnalysisLine &l)
{
    // coalesce gives id 1 on an empty table; with ids up to 4 already there, the next line gets 5.
    const int id = db.scalar(QStringLiteral("select coalesce(max(FInterID),0)+1 from %1")
                                 .arg(QLatin1String(table)))
                       .toInt();
    // Any table other than cqsalebill is treated as stock: it gets no FGRCB column and no cost
    // value.
    const bool sales = QLatin1String(table) == QLatin1String("cqsalebill");
    Params values{id,
                  l.type,
                  QStringLiteral("NO%1").arg(id),
                  QDate::fromString(QString::fromLatin1(l.date), Qt::ISODate),
                  QString::fromUtf8(l.customer),
                  QString::fromUtf8(l.status),
                  QString::fromUtf8(l.fname),
                  QString::fromUtf8(l.xinghao),
                  QString::fromUtf8(l.guige),
                  QString::fromUtf8(l.unit),
                  l.qty,
                  l.price,
                  l.amount};
    // The cost goes last, matching the ",?" that fills %3 only for sales.
    if (sales)
        values << l.cost;
    db.exec(QStringLiteral("insert into %1(FInterID,FEntryID,ftype,fbillno,FDate,fcs,FBillStatus,"
                           "fname,fxinghao,fguige,funit,fqty,fprice,famount%2) "
                           "values(?,1,?,?,?,?,?,?,?,?,?,?,?,?%3)")
                .arg(QLatin1String(table), sales ? QStringLiteral(",FGRCB") : QString(),
                     sales ? QStringLiteral(",?") : QString()),
            values);
}

inline void AddSales(Db &db, std::initializer_list<AnalysisLine> lines)
{
    for (const AnalysisLine &l : lines)
        AddAnalysisLine(db, "cqsalebill", l);
}

inline void AddStock(Db &db, std::initializer_list<AnalysisLine> lines)
{
    for (const AnalysisLine &l : lines)
        AddAnalysisLine(db, "cqstockbill", l);
}

} // namespace vorda::test
