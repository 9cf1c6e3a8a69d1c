#pragma once
// Goods-in bills in tests: a bill as the goods-in window gathers it (the shipped line columns of
// "cqstockbill"), stored stock rows written directly, and what a bill holds in the database.

#include "../bills/BillTestSupport.h"

#include "bills/BillRepository.h"
#include "stock/StockBills.h"

#include <QStringList>

namespace vorda::test {

// The line columns of a goods-in document in tests, with the caption of each.
inline std::vector<BillGridColumn> StockDocumentColumns()
{
    struct C {
        const char *field, *caption;
        bool isFloat;
    };
    const C cols[] = {{"FBIANMA", "产品编码", false},
                      {"FXINGHAO", "产品名称", false},
                      {"FGUIGE", "规格", false},
                      {"FNAME", "产品描述", false},
                      {"FUNIT", "单位", false},
                      {"FQTY", "数量", true},
                      {"FPRICE", "单价", true},
                      {"FAMOUNT", "金额", true},
                      {"FWEIGHT", "重量", true},
                      {"FDESCRIPTION2", "表格备注2", false},
                      {"FLinkProperty1", "关联属性1", false},
                      {"FSaleInterID", "送货单内码", false},
                      {"FSaleEntryID", "送货单行号", false}};
    std::vector<BillGridColumn> v;
    for (const C &c : cols) {
        BillGridColumn g;
        g.field = QString::fromLatin1(c.field);
        g.caption = QString::fromUtf8(c.caption);
        g.isFloat = c.isFloat;
        v.push_back(g);
    }
    return v;
}

// A goods-in document: warehouse 成品仓, number "JC-TYPED", one line per (name, 规格, qty).
struct StockLine {
    const char *name, *guige, *qty;
};
inline BillDocument StockDocument(const std::vector<StockLine> &lines,
                                  const QString &interId = QStringLiteral("0"))
{
    BillDocument d;
    d.interId = interId;
    d.header = {{"fbillno", QStringLiteral("JC-TYPED")},
                {"fzbbillno", QString()},
                {"fdate", QStringLiteral("2024-03-05")},
                {"fstock", QStringLiteral("成品仓")},
                {"fcs", QString()},
                {"fdepartment", QStringLiteral("生产部")},
                {"fuse", QStringLiteral("入库")},
                {"fjingshou", QStringLiteral("老王")},
                {"fmemo", QString()},
                {"fzhidan", QStringLiteral("系统管理员")}};
    d.headerCaptions = {{"fcs", QStringLiteral("客户")}, {"fmemo", QStringLiteral("备注")}};
    d.columns = StockDocumentColumns();
    for (const StockLine &l : lines) {
        BillLine line;
        line.cells.assign(d.columns.size(), QString());
        line.cells[1] = QString::fromUtf8(l.name);
        line.cells[2] = QString::fromUtf8(l.guige);
        line.cells[5] = QString::fromUtf8(l.qty);
        d.lines.push_back(line);
    }
    return d;
}

// Stored stock rows: one row per line, the header columns repeated.
inline void InsertStockRows(Db &db, qint64 interId, int ftype, const Values &header,
                            const std::vector<Values> &lines)
{
    InsertTableRows(db, QStringLiteral("cqstockbill"), interId, ftype, header, lines);
}

// A stock bill of `lines` lines of 螺丝 with its status, kind and automatic source.
inline void InsertStockBill(Db &db, qint64 interId, int ftype = 1,
                            const QString &status = QStringLiteral("未打印"), qint64 autoId = 0,
                            int lines = 1)
{
    std::vector<Values> rows;
    for (int i = 0; i < lines; ++i)
        rows.push_back({{"fxinghao", QStringLiteral("螺丝")},
                        {"fguige", QStringLiteral("M%1").arg(i + 1)},
                        {"fqty", 2.0 * (ftype == 2 ? -1 : 1)},
                        {"fprice", 1.5}});
    Values header{{"fbillno", QStringLiteral("%1-%2").arg(ftype == 2 ? "CC" : "JC").arg(interId)},
                  {"FDate", QStringLiteral("2024-03-05")},
                  {"fstock", QStringLiteral("成品仓")},
                  {"FBillStatus", status}};
    if (autoId > 0)
        header[QStringLiteral("fautoid")] = autoId;
    InsertStockRows(db, interId, ftype, header, rows);
}

} // namespace vorda::test
