/*
 * Carries out the catalogue's delete and bulk actions on cqproduct and cqproductclass, each inside
 * RunWriteAction as one transaction. The deletes first compare the row with what the list or tree
 * showed and return a refusal text instead of deleting. The class-wide updates touch only products
 * whose FClassID equals the given key. The pinyin rebuild reads every product first and writes
 * afterwards.
 */
#include "masterdata/ProductCatalog.h"

#include "base/Permission.h"
#include "base/Pinyin.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "masterdata/ClassRows.h"
#include "masterdata/ProductRecord.h"

#include <vector>

namespace vorda {

QString DeleteProduct(Db &db, const ShownRow &listed)
{
    // The lambda deletes by the listed key; the comparison with what was listed is
    // WriteShownRow's, and its refusal text or "" is returned as is.
    return WriteShownRow(db, kProductNaming, listed, RowAct::Delete, [&] {
        db.exec(QStringLiteral("delete from cqproduct where FModelID=?"), {listed.key});
    });
}

QString ProductLogTexts(Db &db, int modelId)
{
    // Each column is wrapped in coalesce because || with a NULL operand yields NULL in SQL: FName
    // "A", FXinghao NULL and FGuige "10" give "A  10", not NULL.
    return GetFieldValue(db, QStringLiteral("cqproduct"),
                         QStringLiteral("coalesce(FName,'')||' '||coalesce(FXinghao,'')||' '||"
                                        "coalesce(FGuige,'')"),
                         QStringLiteral(" where FModelID=?"), {modelId});
}

void SetUnitOfClass(Db &db, int classId, const QString &unit)
{
    RunWriteAction(db, [&] {
        db.exec(QStringLiteral("update cqproduct set FUnit=? where FClassID=?"),
                {NotNullText(unit), classId});
    });
}

void SetDescriptionOfClass(Db &db, int classId, const QString &description)
{
    RunWriteAction(db, [&] {
        db.exec(QStringLiteral("update cqproduct set FName=? where FClassID=?"),
                {NotNullText(description), classId});
    });
}

void DeleteProductsOfClass(Db &db, int classId)
{
    RunWriteAction(db, [&] {
        // Tested inside the transaction and before the delete, so a refused permission leaves
        // every product in place.
        RequireAdministrator(db);
        db.exec(QStringLiteral("delete from cqproduct where FClassID=?"), {classId});
    });
}

QString DeleteProductClass(Db &db, const TBases &node, bool keepLastMajor)
{
    QString refusal;
    RunWriteAction(db, [&] {
        refusal.clear();
        // A product or category added meanwhile on another workstation must be seen by the
        // rules.
        db.lockTable(QStringLiteral("cqproductclass"));
        db.lockTable(QStringLiteral("cqproduct"));
        const QString table = QStringLiteral("cqproductclass");
        refusal = ShownRowRefusal(db, ClassRowNaming(ClassRowKind::ProductMajor),
                                  ClassRowAsRead(node), RowAct::Delete);
        if (!refusal.isEmpty())
            return;
        // The first rule that matches wins: child categories, then products filed directly in the
        // class, then the last-major rule. With keepLastMajor and two major categories the count
        // is 2 and the delete goes ahead; with one it is 1 and refused. A subcategory (FParentID
        // not 0) is never held back by that rule.
        if (GetRecordCount(db, table, QStringLiteral("FClassID"),
                           QStringLiteral(" where FParentID=?"), {node.FClassID}) > 0)
            refusal = QStringLiteral("产品大类【") + node.FName +
                      QStringLiteral("】下存在产品分类，不能删除此产品大类！");
        else if (GetRecordCount(db, QStringLiteral("cqproduct"), QStringLiteral("FModelID"),
                                QStringLiteral(" where FClassID=?"), {node.FClassID}) > 0)
            refusal = QStringLiteral("产品分类【") + node.FName +
                      QStringLiteral("】下存在产品规格，不能删除此产品分类！");
        else if (keepLastMajor && node.FParentID == 0 &&
                 GetRecordCount(db, table, QStringLiteral("FClassID"),
                                QStringLiteral(" where FParentID=0")) == 1)
            refusal = QStringLiteral("产品大类必须至少有一个，不能删除最后一个产品大类！");
        else
            db.exec(QStringLiteral("delete from cqproductclass where FClassID=?"), {node.FClassID});
    });
    return refusal;
}

void RebuildProductPinyin(Db &db)
{
    struct Row {
        int id;
        QString code;
    };
    std::vector<Row> changes;
    RunWriteAction(db, [&] {
        changes.clear();
        db.lockTable(QStringLiteral("cqproduct"));
        {
            // The query lives in its own block so it is gone before the updates run, keeping reads
            // and writes of cqproduct from interleaving.
            Query q =
                db.query(QStringLiteral("select FModelID, FXINGHAO, FXINGHAOPYM from cqproduct"));
            while (q.next()) {
                const QString name = q.text(1).trimmed();
                if (q.value(0).isNull() || name.isEmpty())
                    continue;
                const QString code = GetPYIndexStr(name);
                // Only rows whose code changes are written: the result is the same, the run
                // shorter.
                if (q.value(2).isNull() || q.text(2) != code)
                    changes.push_back({q.value(0).toInt(), code});
            }
        }
        for (const Row &r : changes)
            db.exec(QStringLiteral("update cqproduct set FXINGHAOPYM=? where FModelID=?"),
                    {r.code, r.id});
    });
}

} // namespace vorda
