#pragma once
// A small sales history for the report tests: March 2026 with lines on both ends of the month,
// a return, a void bill, a line of the day after, and customers whose names hold a quote,
// LIKE wildcards and letters of either case.

#include "base/Db.h"

#include <QDate>
#include <QString>

namespace vorda::test {

struct SaleLineFixture {
    int interId;
    int entryId;
    int type; // 1 delivery, 2 return
    const char *date;
    const char *customer;
    const char *status;
    double qty;
    double price;
    double cost;
};

inline const SaleLineFixture kSaleLines[] = {
    {1, 1, 1, "2026-03-01", "甲公司", "未打印", 10, 5, 3}, // first day of the period
    {1, 2, 1, "2026-03-01", "甲公司", "未打印", 2, 7, 4},
    {2, 1, 2, "2026-03-15", "甲公司", "已打印", -1, 5, 3},  // a return
    {3, 1, 1, "2026-03-10", "甲公司", "已作废", 100, 5, 3}, // void
    {4, 1, 1, "2026-03-31", "乙'公司", "已签回", 3, 10, 6}, // last day
    {5, 1, 1, "2026-04-01", "甲公司", "已收款", 50, 5, 3},  // the day after
    {6, 1, 1, "2026-03-20", "丙%_Ab", "已收款", 1, 2, 1},
    {7, 1, 1, "2026-03-21", "丙XYab", "未打印", 4, 2, 1}, // what unescaped %_ would find
    {8, 1, 1, "2026-03-22", "abc公司", "未打印", 1, 1, 1},
};

inline void AddSaleLines(Db &db)
{
    for (const SaleLineFixture &l : kSaleLines)
        db.exec(QStringLiteral("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,"
                               "FBillStatus,fxinghao,funit,fqty,fprice,famount,FGRCB) "
                               "values(?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {l.interId, l.entryId, l.type, QStringLiteral("XS%1").arg(l.interId),
                 QDate::fromString(QString::fromLatin1(l.date), Qt::ISODate),
                 QString::fromUtf8(l.customer), QString::fromUtf8(l.status),
                 QStringLiteral("产品%1").arg(l.entryId), QStringLiteral("个"), l.qty, l.price,
                 l.qty * l.price, l.cost});
}

} // namespace vorda::test
