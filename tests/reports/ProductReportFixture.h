#pragma once
// Sales and order lines for the reports by product, salesperson, driver and vehicle and for the
// order statistics, all in March 2026: one product name and size under two
// descriptions and written with blanks, in another case and with a NULL or empty
// size; a return; void bills; names holding a quote and LIKE wildcards; lines without
// a salesperson (NULL and empty); orders partly, fully and never delivered.

#include "base/Db.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace vorda::test {

// nullptr: NULL.
struct ProductLine {
    int interId;
    int type; // 1 delivery, 2 return
    const char *status;
    const char *customer;
    const char *fname;
    const char *xinghao;
    const char *guige;
    double qty;
    double price;
    double cost;
    const char *yewuyuan;
    const char *siji;
    const char *chepai;
};

inline const ProductLine kProductLines[] = {
    {1, 1, "未打印", "甲公司", "描述A", "XA10", "X1", 10, 5, 3, "张三", "司机甲", "沪A1"},
    {2, 1, "已打印", "乙公司", "描述B", "XA10", "X1", 2, 5, 3, nullptr, nullptr, nullptr},
    {3, 1, "未打印", "甲公司", "描述A", "XA10", " X1", 1, 5, 3, "", "", ""},
    {4, 1, "未打印", "甲公司", "描述A", "xa10 ", "x1", 1, 5, 3, "张三", "司机乙", "沪A1"},
    {5, 1, "未打印", "丙公司", "描述C", "XA10", nullptr, 3, 4, 2, "张三", nullptr, nullptr},
    {6, 1, "未打印", "丙公司", "描述C", "XA10", "", 1, 4, 2, "张三", nullptr, nullptr},
    {7, 2, "未打印", "甲公司", "描述A", "XA10", "X1", -2, 5, 3, "张三", nullptr, nullptr},
    {8, 1, "已作废", "甲公司", "描述A", "XA10", "X1", 100, 5, 3, "张三", nullptr, nullptr},
    {9, 1, "未打印", "丁公司", nullptr, "B'%_2", "G_%'", 1, 1, 0, "李四", nullptr, nullptr},
    {10, 1, "未打印", "丁公司", "d", "Bx2", "Gxx", 1, 1, 0, "李四", nullptr, nullptr},
    {11, 1, "未打印", "戊公司", "e", nullptr, "Z9", 1, 1, 0, "李四", nullptr, nullptr},
};

inline QVariant textOrNull(const char *text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant(QMetaType::fromType<QString>());
}

inline void AddProductLines(Db &db)
{
    for (const ProductLine &l : kProductLines)
        db.exec(QStringLiteral("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,"
                               "FBillStatus,fname,fxinghao,fguige,funit,fqty,fprice,famount,"
                               "FGRCB,fyewuyuan,fsiji,fchepai) "
                               "values(?,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {l.interId, l.type, QStringLiteral("XS%1").arg(l.interId),
                 QDate(2026, 3, l.interId), QString::fromUtf8(l.customer),
                 QString::fromUtf8(l.status), textOrNull(l.fname), textOrNull(l.xinghao),
                 textOrNull(l.guige), QStringLiteral("个"), l.qty, l.price, l.qty * l.price, l.cost,
                 textOrNull(l.yewuyuan), textOrNull(l.siji), textOrNull(l.chepai)});
}

struct OrderLine {
    int interId;
    int entryId;
    const char *date;
    const char *status;
    const char *customer;
    const char *fname;
    const char *xinghao;
    const char *guige;
    double qty;
    double amount;
    std::optional<double> outQty; // nullopt: NULL, as an older program left it
};

inline const OrderLine kOrderLines[] = {
    {1, 1, "2026-03-02", "未打印", "甲公司", "描述A", "XA10", "X1", 10, 50, 4},
    {1, 2, "2026-03-02", "未打印", "甲公司", "描述B", "XA10", "X1", 10, 50, 10},
    {2, 1, "2026-03-05", "未打印", "乙公司", "描述C", "XA10", nullptr, 5, 0, std::nullopt},
    {3, 1, "2026-03-06", "已作废", "甲公司", "描述A", "XA10", "X1", 7, 35, 0},
    {4, 1, "2026-03-31", "已打印", "乙公司", "描述Q", "Q1", "S1", 2.5, 10, 0},
    {5, 1, "2026-04-01", "未打印", "乙公司", "描述Q", "Q1", "S1", 9, 90, 0}, // the day after
};

inline void AddOrderLines(Db &db)
{
    for (const OrderLine &l : kOrderLines)
        db.exec(
            QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,FDate,fjhdate,"
                           "fcs,FBillStatus,fname,fxinghao,fguige,funit,fqty,fprice,famount,"
                           "FGRCB,FOutQty,FNoOutQty) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {l.interId, l.entryId, QStringLiteral("DD%1").arg(l.interId),
             QDate::fromString(QString::fromLatin1(l.date), Qt::ISODate), QDate(2026, 4, 10),
             QString::fromUtf8(l.customer), QString::fromUtf8(l.status), textOrNull(l.fname),
             textOrNull(l.xinghao), textOrNull(l.guige), QStringLiteral("个"), l.qty,
             l.qty ? l.amount / l.qty : 0, l.amount, 1.0,
             l.outQty ? QVariant(*l.outQty) : QVariant(QMetaType::fromType<double>()),
             l.outQty ? QVariant(l.qty - *l.outQty) : QVariant(QMetaType::fromType<double>())});
}

} // namespace vorda::test
