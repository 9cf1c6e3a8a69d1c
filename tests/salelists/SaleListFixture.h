/*
 * Fills a database with a fixed sales history through plain insert statements built from column
 * and value pairs. AddSaleListHistory defines two local helpers, one for sales-bill lines and one
 * for order lines. Each helper assembles one row's cells and hands them to InsertRow, which binds
 * every value to a "?" placeholder.
 */
#pragma once
// A small sales history for the bill list tests (March 2026): two delivery notes in the period
// (the newer of two lines, dated on the last day at 23:59; the older of one line, whose texts
// hold "%", "_", "'" and "\"), one the day after, a return, and an order of two lines.

#include "base/Db.h"
#include "base/OutQty.h"

#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

namespace vorda::test {

using Cells = std::vector<std::pair<const char *, QVariant>>;

// Only the values are bound; the table and column names go into the SQL text, so they must be
// fixed names. The order of the cells sets both the column list and the parameter order.
inline void InsertRow(Db &db, const char *table, const Cells &cells)
{
    QStringList names, marks;
    Params values;
    for (const auto &[name, value] : cells) {
        names << QString::fromLatin1(name);
        marks << QStringLiteral("?");
        values << value;
    }
    db.exec(
        QStringLiteral("insert into %1(%2) values(%3)")
            .arg(QLatin1String(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
}

// The Chinese literals are UTF-8 bytes, and fromUtf8 keeps them intact; the names and dates use
// fromLatin1 because they are ASCII.
inline QString U(const char *text)
{
    return QString::fromUtf8(text);
}

inline void AddSaleListHistory(Db &db)
{
    auto note = [&](int id, int entry, int type, const char *date, const char *customer,
                    const char *status, const char *maker, const char *product, double qty,
                    double price, double cost, Cells more = {}) {
        // Lines of one bill share FInterID and differ by FEntryID. fbillno and famount are
        // derived; for the first line, fbillno is XS11 and famount is 2 × 1.5 = 3.
        Cells c{{"FInterID", id},
                {"FEntryID", entry},
                {"ftype", type},
                {"fbillno", QStringLiteral("XS%1").arg(id)},
                {"FDate", QString::fromLatin1(date)},
                {"fcs", U(customer)},
                {"FBillStatus", U(status)},
                {"fzhidan", U(maker)},
                {"fxinghao", U(product)},
                {"fqty", qty},
                {"fprice", price},
                {"FGRCB", cost},
                {"famount", qty * price}};
        // Extra columns follow the fixed ones, so a name given in both places would appear twice
        // in the insert.
        c.insert(c.end(), more.begin(), more.end());
        InsertRow(db, "cqsalebill", c);
    };
    note(11, 1, 1, "2026-03-31 23:59:00", "甲公司", "未打印", "张三", "螺丝", 2, 1.5, 1,
         {{"fmemo", U("急件")}, {"fweight", 0.5}});
    note(11, 2, 1, "2026-03-31 23:59:00", "甲公司", "未打印", "张三", "螺母", 0, 0, 0,
         {{"fmemo", U("急件")}});
    note(10, 1, 1, "2026-03-05", "乙公司", "已打印", "李四", "垫片 50%_off", 1, 2, 1,
         {{"fcsphone", QStringLiteral("O'Neil\\x")}, {"fcolor", U("红色")}});
    note(12, 1, 1, "2026-04-01", "甲公司", "未打印", "张三", "螺丝", 9, 1, 1);
    // The ftype 2 line has a negative quantity, so its famount is -3 × 2 = -6.
    note(20, 1, 2, "2026-03-10", "甲公司", "已收款", "张三", "螺丝", -3, 2, 1);
    auto order = [&](int entry, double qty, double out) {
        InsertRow(db, "cqorderbill",
                  {{"FInterID", 30},
                   {"FEntryID", entry},
                   {"fbillno", QStringLiteral("DD30")},
                   {"FDate", QStringLiteral("2026-03-12")},
                   {"fcs", U("丙公司")},
                   {"FBillStatus", U("未打印")},
                   {"fzhidan", U("李四")},
                   {"fxinghao", U("垫圈")},
                   {"fqty", qty},
                   {"fprice", 2.0},
                   {"famount", qty * 2},
                   {"FOUTQTY", out},
                   {"FNOOUTQTY", qty - out}});
    };
    // FNOOUTQTY is qty minus out: 5 - 2 = 3 here, and 1 - 0 = 1 for the second line.
    order(1, 5, 2);
    order(2, 1, 0);
}

} // namespace vorda::test
