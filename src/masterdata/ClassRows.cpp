/*
 * Saves the class rows of products, customers, contacts and documents, and moves products and
 * customers to another class. tableOf gives each kind its table, key, messages and rules, and
 * ClassRowNaming gives its row naming. SaveClassRow validates first. Then, in one write action
 * with the table locked, it checks the row as read, the parent and the name before it inserts or
 * updates. Top rows have FParentID 0, while second-level kinds sit under a stored top row.
 * changeClass checks the moved row and the target class inside the same write.
 */
#include "masterdata/ClassRows.h"

#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "masterdata/PersonBooks.h"
#include "masterdata/ProductRecord.h"

namespace vorda {

namespace {

// Rules for each kind. A set noParentMessage marks a second-level kind. hasHide says whether an
// insert also sets FHide to 0.
struct ClassTable {
    const char *table;
    const char *key;
    const char *emptyMessage;
    const char *takenMessage;
    const char *noParentMessage = nullptr; // the second level: a row under a parent
    bool namesPerParent = false;           // the second level: names unique under one parent
    bool hasHide = true;
};

// ProductMajor and ProductCategory share cqproductclass, and DocClass and DocSubClass share
// cq_doc_doc_class; FParentID tells the two levels apart. The linker table is also returned for
// any value the switch does not list.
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
    // Document subclasses have namesPerParent, so the same name may stand under two different
    // document classes.
    static const ClassTable docSubClass{"cq_doc_doc_class",
                                        "FClassID",
                                        "必须输入【文档分类】！",
                                        "【文档分类】已经使用，请重新输入！",
                                        "必须选择【文档大类】！",
                                        true,
                                        false};
    // Product categories keep namesPerParent false, so a category name must be unique among all
    // categories, not just among those under one major class.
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

// Whether the top class a category goes under is still stored: the dialog's tree read it, and
// no category goes under one deleted since.
bool topClassStored(Db &db, const ClassTable &t, int parentId)
{
    // FParentID=0 is required, so the id of a second-level row does not count as a parent.
    return db.scalar(QStringLiteral("select count(*) from ") + QLatin1String(t.table) +
                         QStringLiteral(" where ") + QLatin1String(t.key) +
                         QStringLiteral("=? and FParentID=0"),
                     {parentId})
               .toInt() > 0;
}

} // namespace

const RowNaming &ClassRowNaming(ClassRowKind kind)
{
    static const RowNaming product{"cqproductclass", "FClassID", "FName"};
    static const RowNaming customer{"picuslink", "FItemID", "FName"};
    static const RowNaming linker{"piperlink", "FItemID", "FName"};
    static const RowNaming doc{"cq_doc_doc_class", "FClassID", "FName"};
    switch (kind) {
    case ClassRowKind::ProductMajor:
    case ClassRowKind::ProductCategory:
        return product;
    case ClassRowKind::CustomerClass:
        return customer;
    case ClassRowKind::DocClass:
    case ClassRowKind::DocSubClass:
        return doc;
    case ClassRowKind::LinkerClass:
        break;
    }
    return linker;
}

ShownRow ClassRowAsRead(const TBases &node)
{
    // The row as read holds the class key and its name.
    return ShownRow{node.FClassID, {node.FName}};
}

QString ClassGoneText(const QString &verb)
{
    return QStringLiteral("该分类已在别处被删除，不能") + verb + QStringLiteral("。");
}

QString ClassGoneRefusal(Db &db, ClassRowKind kind, int classId, const QString &verb)
{
    const RowNaming &naming = ClassRowNaming(kind);
    // Only the key is checked, so a class renamed since still counts as stored. Only a deleted
    // class gives the refusal.
    const bool stored = db.scalar(QStringLiteral("select count(*) from ") +
                                      QLatin1String(naming.table) + QStringLiteral(" where ") +
                                      QLatin1String(naming.keyColumn) + QStringLiteral("=?"),
                                  {classId})
                            .toInt() > 0;
    return stored ? QString() : ClassGoneText(verb);
}

ClassSaveResult SaveClassRow(Db &db, ClassRowKind kind, bool isNew, int classId,
                             const QString &name, int parentId, const ShownRow &read)
{
    const ClassTable &t = tableOf(kind);
    const QString table = QLatin1String(t.table);
    const QString key = QLatin1String(t.key);
    // A kind is second-level exactly when it has a noParentMessage.
    const bool category = t.noParentMessage != nullptr;
    ClassSaveResult r;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        r.outcome = ClassSaveResult::EmptyName;
        r.message = QString::fromUtf8(t.emptyMessage);
        return r;
    }
    // A second-level kind with parentId 0 or below is refused before any write. Top-level kinds
    // ignore parentId and store FParentID 0.
    if (category && parentId <= 0) {
        r.outcome = ClassSaveResult::NoParent;
        r.message = QString::fromUtf8(t.noParentMessage);
        return r;
    }

    RunWriteAction(db, [&] {
        r = ClassSaveResult{};
        db.lockTable(table);
        if (!isNew) {
            // A rename without what was read acts on no row.
            r.message = SavedRowRefusal(db, ClassRowNaming(kind), classId, read);
            if (!r.message.isEmpty()) {
                r.outcome = ClassSaveResult::Stale;
                return;
            }
        }
        // The parent is checked under the lock, after the stale check. A top class deleted after
        // the dialog read its tree gives Stale with the gone text.
        if (category && !topClassStored(db, t, parentId)) {
            r.outcome = ClassSaveResult::Stale;
            r.message = ClassGoneText(QStringLiteral("保存"));
            return;
        }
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
            // FIndex is taken from GetNextIndex over the rows with the same FParentID.
            const int order =
                GetNextIndex(db, table, QStringLiteral(" where FParentID=?"), {parent});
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
            // The other kinds take their key from GetNextID and bind it as the last column.
            // Database-keyed kinds leave the key column out and read the key back after the
            // insert.
            if (!keyOfTheDatabase) {
                r.key = GetNextID(db, table, key, QString()).toInt();
                columns << key;
                values << r.key;
            }
            // The ? marks are built from the column count, so the values must be appended in the
            // same order as the columns.
            db.exec(QStringLiteral("insert into ") + table + QLatin1Char('(') +
                        columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                        QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')'),
                    values);
            if (keyOfTheDatabase)
                r.key = static_cast<int>(db.lastInsertId(table, key));
        } else {
            r.key = classId;
            // A second-level rename can also move the row to another parent. A top-level rename
            // changes only the name.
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

namespace {

// Moves the row `read` of the naming's table to the class, as one write action.
QString changeClass(Db &db, const RowNaming &naming, const ShownRow &read, ClassRowKind kind,
                    const char *classColumn, int classId)
{
    QString gone;
    // The class check runs inside WriteShownRow's action, so the row check, the class check and
    // the update happen in one write. The update runs only when the class is still stored.
    QString refused = WriteShownRow(db, naming, read, RowAct::Save, [&] {
        gone = ClassGoneRefusal(db, kind, classId, QStringLiteral("保存"));
        if (gone.isEmpty())
            db.exec(QStringLiteral("update ") + QLatin1String(naming.table) +
                        QStringLiteral(" set ") + QLatin1String(classColumn) +
                        QStringLiteral("=? where ") + QLatin1String(naming.keyColumn) +
                        QStringLiteral("=?"),
                    {classId, read.key});
    });
    // A refusal for the row itself comes before the refusal for a deleted class.
    return refused.isEmpty() ? gone : refused;
}

} // namespace

QString ChangeProductClass(Db &db, const ShownRow &product, int classId)
{
    // Products keep their class in FClassID and are checked against the product category kind.
    return changeClass(db, kProductNaming, product, ClassRowKind::ProductCategory, "FClassID",
                       classId);
}

QString ChangeCustomerClass(Db &db, const ShownRow &customer, int classId)
{
    // Customers keep their class in FParentID, and the target is checked as a customer class.
    return changeClass(db, PersonNaming(PersonBook::Customers), customer,
                       ClassRowKind::CustomerClass, "FParentID", classId);
}

} // namespace vorda
