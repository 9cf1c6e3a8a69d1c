/*
 * AddStockLine writes each StockLine as a one-entry bill in cqstockbill, and AddStockProduct
 * writes one cqproduct row in class 1 with its minimum and maximum stock. Both pass texts through
 * textOrNull, so a nullptr field is stored as NULL.
 */
#pragma once
// Stock bill lines and products for the stock reports: one line per row, every text as given
// (nullptr: NULL), the bill id drawn from a counter.

#include "ProductReportFixture.h"

#include "base/Db.h"

#include <QDate>

namespace vorda::test {

struct StockLine {
    int type;
    QDate date;
    const char *xinghao;
    const char *guige;
    double qty;
    double amount;
    const char *status = "未打印";
    const char *fname = "描述";
    const char *unit = "个";
    const char *colour = "";
    const char *stock = "主仓";
    const char *place = "";
};

inline void AddStockLine(Db &db, const StockLine &l)
{
    // The counter is kept across calls and never reset, so ids keep rising from test to test. The
    // first line gets 1, bill number JC1 and fautoid 1.
    static int id = 0;
    ++id;
    db.exec(QStringLiteral("insert into cqstockbill(FInterID,FEntryID,ftype,fbillno,FDate,"
                           "FBillStatus,fname,fxinghao,fguige,funit,fcolor,fstock,fstockplace,"
                           "fqty,famount,fautoid) values(?,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, l.type, QStringLiteral("JC%1").arg(id), l.date, textOrNull(l.status),
             textOrNull(l.fname), textOrNull(l.xinghao), textOrNull(l.guige), textOrNull(l.unit),
             textOrNull(l.colour), textOrNull(l.stock), textOrNull(l.place), l.qty, l.amount, id});
}

// id is stored as FModelID exactly as given.
inline void AddStockProduct(Db &db, int id, const char *xinghao, const char *guige,
                            const char *unit, double minStock, double maxStock)
{
    db.exec(QStringLiteral("insert into cqproduct(FModelID,FClassID,FXinghao,FGuige,FUnit,"
                           "FMinStock,FMaxStock) values(?,1,?,?,?,?,?)"),
            {id, textOrNull(xinghao), textOrNull(guige), textOrNull(unit), minStock, maxStock});
}

} // namespace vorda::test
