/*
 * Holds the fixed list of nine clear-data groups and carries out one of them. A window finds a
 * group by its button's objectName with FindClearDataGroup. ClearData then deletes the group's
 * tables in their listed order and logs the group's caption under kClearDataCaption, all inside
 * one write action.
 */
#include "db/ClearData.h"

#include "base/Permission.h"
#include "base/WriteAction.h"

namespace vorda {

const std::vector<ClearDataGroup> &ClearDataGroups()
{
    // A function-local static, built once on the first call, so the pointers FindClearDataGroup
    // hands out stay valid for the rest of the run.
    static const std::vector<ClearDataGroup> groups = {
        {"b1",
         "清空 : 产品列表",
         "确实要清空产品列表吗？",
         "注意：所有产品资料被删除后将不可恢复，谨慎操作，建议先备份！",
         {{"cqproduct"}, {"cqproductclass"}}},
        {"b2",
         "清空 : 客户列表",
         "确实要清空客户列表吗？",
         "注意：所有客户资料被删除后将不可恢复，谨慎操作，建议先备份！",
         {{"picuslink"}}},
        {"b3",
         "清空 : 职员资料",
         "确实要清空职员资料吗？",
         "注意：所有职员资料被删除后将不可恢复，谨慎操作，建议先备份！",
         {{"piperlink"}}},
        // Only the delivery note's templates (bill kind 103); those of the other kinds stay.
        {"b4",
         "清空 : 送货单打印模板",
         "确实要清空送货单打印模板吗？",
         "注意：所有送货单打印模板被删除后将不可恢复，谨慎操作，建议先备份！",
         {{"cq_doc_template", "FGongneng", 103}}},
        {"b7",
         "清空 : 销售单据",
         "确实要清空销售单据吗？",
         "注意：所有销售单据被删除后将不可恢复，谨慎操作，建议先备份！",
         {{"cqsalequote"}, {"cqorderbill"}, {"cqsalebill"}}},
        {"b8",
         "清空 : 收款单据(含初始化)",
         "确实要清空收付款单据吗？",
         "注意：所有收付款单据被删除后将不可恢复，谨慎操作，建议先备份！",
         {{"cqsaleshoukuan"}, {"cqcgfukuan"}}},
        {"b10",
         "清空 : 仓存单据(含初始化)",
         "确实要清仓存单据吗？",
         "注意：所有仓存单据被删除后将不可恢复，谨慎操作，建议先备份！",
         {{"cqstockbill"}, {"cqstockbillWJ"}}},
        // The bank and cash accounts go with the income and expense vouchers booked to them.
        {"b11",
         "清空 : 收入支出单据",
         "确实要清空收入支出单据吗？",
         "注意：所有收入支出单据被删除后将不可恢复，谨慎操作，建议先备份！",
         {{"piperfinance"}, {"cqcwaccount"}}},
        {"bclearlog",
         "清空操作日志",
         "确实要清空操作日志吗？",
         "注意：清空操作日志后将不能查询到以前的操作记录！",
         {{"piOperation"}}},
    };
    return groups;
}

const ClearDataGroup *FindClearDataGroup(const QString &button)
{
    // Compares exactly, case included, with each button name in turn; a name that matches none
    // gives nullptr.
    for (const ClearDataGroup &g : ClearDataGroups())
        if (button == QLatin1String(g.button))
            return &g;
    return nullptr;
}

void ClearData(Db &db, const ClearDataGroup &group)
{
    RunWriteAction(db, [&] {
        RequireAdministrator(db);
        for (const ClearStatement &s : group.statements) {
            // Table and column names are program constants spliced into the text, and only the
            // value is bound. For example, group b4 runs "delete from cq_doc_template where
            // FGongneng=?" with 103.
            QString sql = QStringLiteral("delete from ") + QLatin1String(s.table);
            Params params;
            if (s.whereColumn) {
                sql +=
                    QStringLiteral(" where ") + QLatin1String(s.whereColumn) + QStringLiteral("=?");
                params << s.whereValue;
            }
            db.exec(sql, params);
        }
        // Written after the deletes, so clearing the log group (piOperation) still leaves this one
        // entry behind.
        WriteOperationLog(db, QString::fromUtf8(kClearDataCaption),
                          QString::fromUtf8(group.caption), QString());
    });
}

} // namespace vorda
