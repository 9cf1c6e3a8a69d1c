#pragma once
// Sales orders as the order-line pick dialog finds them, stored the way the order window stores
// them (FOutQty and FNoOutQty counted), and the dialog driven offscreen: dates set, refreshed,
// lines ticked by their order line, the listing read back as "id:line" pairs in grid order.

#include "BillTestSupport.h"

#include "bills/frmimportorder.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorda::test {

// One order line: product name, quantity, delivered quantity (nullopt: NULL), price.
struct OrderLine {
    QString xinghao;
    double qty = 10;
    std::optional<double> outQty = 0.0;
    double price = 2;
    Values more = {};
};

// An order `interId` of the customer on the date, its lines 1..n.
inline void InsertOrder(Db &db, qint64 interId, const QString &customer, const QString &date,
                        const std::vector<OrderLine> &lines,
                        const QString &status = QStringLiteral("未打印"), const Values &header = {})
{
    int entry = 0;
    for (const OrderLine &l : lines) {
        Values row = header;
        row[QStringLiteral("fbillno")] = QStringLiteral("DD-%1").arg(interId);
        row[QStringLiteral("fcs")] = customer;
        row[QStringLiteral("FDate")] = date;
        row[QStringLiteral("FBillStatus")] = status;
        row[QStringLiteral("fxinghao")] = l.xinghao;
        row[QStringLiteral("fguige")] = QStringLiteral("M6");
        row[QStringLiteral("fqty")] = l.qty;
        row[QStringLiteral("fprice")] = l.price;
        row[QStringLiteral("famount")] = l.qty * l.price;
        row[QStringLiteral("FOutQty")] =
            l.outQty ? QVariant(*l.outQty) : QVariant(QMetaType::fromType<double>());
        row[QStringLiteral("FNoOutQty")] =
            l.outQty ? QVariant(l.qty - *l.outQty) : QVariant(QMetaType::fromType<double>());
        for (const auto &[k, v] : l.more)
            row[k] = v;
        row[QStringLiteral("FInterID")] = interId;
        row[QStringLiteral("FEntryID")] = ++entry;
        QStringList columns, marks;
        Params params;
        for (const auto &[k, v] : row) {
            columns << k;
            marks << QStringLiteral("?");
            params << v;
        }
        db.exec(QStringLiteral("insert into cqorderbill(") + columns.join(',') +
                    QStringLiteral(") values(") + marks.join(',') + QStringLiteral(")"),
                params);
    }
}

// The dialog's grid read back.
inline int PickCol(const TfrmPickLines &d, const char *field)
{
    return FindGridCol(*d.advgrid, QString::fromLatin1(field));
}

// "id:line" of every line row, in grid order.
inline QStringList ListedLines(const TfrmPickLines &d)
{
    QStringList out;
    const int inter = PickCol(d, "FInterID");
    const int entry = PickCol(d, "FENTRYID");
    for (int r = 1; r <= d.advgrid->lastDataRow(); ++r)
        if (!d.advgrid->cells(entry, r).isEmpty())
            out << d.advgrid->cells(inter, r) + QLatin1Char(':') + d.advgrid->cells(entry, r);
    return out;
}

// The grid row of an order line, 0 when not listed.
inline int RowOfLine(const TfrmPickLines &d, const QString &idAndLine)
{
    const int inter = PickCol(d, "FInterID");
    const int entry = PickCol(d, "FENTRYID");
    for (int r = 1; r <= d.advgrid->lastDataRow(); ++r)
        if (d.advgrid->cells(inter, r) + QLatin1Char(':') + d.advgrid->cells(entry, r) == idAndLine)
            return r;
    return 0;
}

// Lists the period with the search words, as typing them and clicking 刷新(&R) does.
inline void ListPeriod(TfrmPickLines &d, const QDate &from, const QDate &to,
                       const QString &words = QString())
{
    d.dtpfrom->setDate(from);
    d.dtpend->setDate(to);
    d.filterBox->setEditText(words);
    d.sprefresh->click();
}

// Ticks the order lines ("id:line") and clicks 引入(&I).
inline void TickAndImport(TfrmPickLines &d, const QStringList &lines)
{
    const int check = PickCol(d, "FCHECK");
    for (const QString &l : lines) {
        const int row = RowOfLine(d, l);
        EXPECT_GT(row, 0) << l.toStdString();
        if (row > 0)
            d.advgrid->setChecked(check, row, true);
    }
    d.spImport->click();
}

} // namespace vorda::test
