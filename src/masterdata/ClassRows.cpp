#include "masterdata/ClassRows.h"

#include "base/SqlValues.h"
#include "base/WriteAction.h"

namespace vorda {

namespace {

struct ClassTable {
    const char *table;
    const char *key;
    const char *emptyMessage;
    const char *takenMessage;
    const char *noParentMessage = nullptr; // the second level: a row under a parent
    bool namesPerParent = false;           // the second level: names unique under one parent
    bool hasHide = true;
};

const ClassTable &tableOf(ClassRowKind kind)
{
    static const ClassTable major{"cqproductclass", "FClassID", "必须输入【大类名称】！",
                                  "【大类名称】已经使用，请重新输入！"};
    static const ClassTable customer{"picuslink", "FItemID", "必须输入【分类名称】！",
                                     "【分类名称】已经使用，请重新输入！"};
    static const ClassTable linker{"piperlink", "FItemID", "必须输入【分类名称】！",
                                   "【分类名称】已经使用，请重新输入！"};
    static const ClassTable docClass{"cq_doc_doc_class",
                                     "FClassID",
                                     "必须输入【大类名称】！",
                                     "【大类名称】已经使用，请重新输入！",
                                     nullptr,
                                     false,
                                     false};
    static const ClassTable docSubClass{"cq_doc_doc_class",
                                        "FClassID",
                                        "必须输入【文档分类】！",
                                        "【文档分类】已经使用，请重新输入！",
                                        "必须选择【文档大类】！",
                                        true,
                                        false};
    static const ClassTable category{"cqproductclass", "FClassID", "必须输入【产品分类】！",
                                     "【产品分类】已经使用，请重新输入！",
                                     "必须选择【产品大类】！"};
    switch (kind) {
    case ClassRowKind::ProductMajor:
        return major;
    case ClassRowKind::ProductCategory:
        return category;
    case ClassRowKind::CustomerClass:
        return customer;
    case ClassRowKind::DocClass:
        return docClass;
    case ClassRowKind::DocSubClass:
        return docSubClass;
    case ClassRowKind::LinkerClass:
        break;
    }
    return linker;
}

} // namespace

ClassSaveResult SaveClassRow(Db &db, ClassRowKind kind, bool isNew, int classId,
                             const QString &name, int parentId)
{
    const ClassTable &t = tableOf(kind);
    const QString table = QLatin1String(t.table);
    const QString key = QLatin1String(t.key);
    const bool category = t.noParentMessage != nullptr;
    ClassSaveResult r;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        r.outcome = ClassSaveResult::EmptyName;
        r.message = QString::fromUtf8(t.emptyMessage);
        return r;
    }
    if (category && parentId <= 0) {
        r.outcome = ClassSaveResult::NoParent;
        r.message = QString::fromUtf8(t.noParentMessage);
        return r;
    }

    RunWriteAction(db, [&] {
        r = ClassSaveResult{};
        db.lockTable(table);
        // Both engines compare text with its letter case here, so only an exact namesake is found.
        QString sql = QStringLiteral("select count(*) from ") + table +
                      (category ? QStringLiteral(" where FParentID<>0")
                                : QStringLiteral(" where FParentID=0")) +
                      QStringLiteral(" and FName=?");
        Params params{trimmed};
        if (t.namesPerParent) {
            sql += QStringLiteral(" and FParentID=?");
            params << parentId;
        }
        if (!isNew) {
            sql += QStringLiteral(" and ") + key + QStringLiteral("<>?");
            params << classId;
        }
        if (db.scalar(sql, params).toInt() > 0) {
            r.outcome = ClassSaveResult::NameTaken;
            r.message = QString::fromUtf8(t.takenMessage);
            return;
        }

        const int parent = category ? parentId : 0;
        if (isNew) {
            const int order = GetNextID(db, table, QStringLiteral("FIndex"),
                                        QStringLiteral(" where FParentID=?"), {parent})
                                  .toInt();
            // Customer and contact classes share their table with the customers and contacts,
            // whose keys the database gives and never gives twice: max + 1 would give a class
            // the key of the newest customer deleted.
            const bool keyOfTheDatabase =
                kind == ClassRowKind::CustomerClass || kind == ClassRowKind::LinkerClass;
            QStringList columns{QStringLiteral("FParentID"), QStringLiteral("FName"),
                                QStringLiteral("FIndex")};
            Params values{parent, trimmed, order};
            if (t.hasHide) {
                columns << QStringLiteral("FHide");
                values << 0;
            }
            if (!keyOfTheDatabase) {
                r.key = GetNextID(db, table, key, QString()).toInt();
                columns << key;
                values << r.key;
            }
            db.exec(QStringLiteral("insert into ") + table + QLatin1Char('(') +
                        columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')'),
                    values);
            if (keyOfTheDatabase)
                r.key = static_cast<int>(db.lastInsertId(table, key));
        } else {
            r.key = classId;
            if (category)
                db.exec(QStringLiteral("update ") + table +
                            QStringLiteral(" set FName=?, FParentID=? where ") + key +
                            QStringLiteral("=?"),
                        {trimmed, parent, classId});
            else
                db.exec(QStringLiteral("update ") + table + QStringLiteral(" set FName=? where ") +
                            key + QStringLiteral("=?"),
                        {trimmed, classId});
        }
    });
    return r;
}

void ChangeProductClass(Db &db, int modelId, int classId)
{
    RunWriteAction(db, [&] {
        db.exec(QStringLiteral("update cqproduct set FClassID=? where FModelID=?"),
                {classId, modelId});
    });
}

void ChangeCustomerClass(Db &db, int customerId, int classId)
{
    RunWriteAction(db, [&] {
        db.exec(QStringLiteral("update picuslink set FParentID=? where FItemID=?"),
                {classId, customerId});
    });
}

} // namespace vorda
