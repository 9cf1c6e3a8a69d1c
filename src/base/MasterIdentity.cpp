/*
 * Looks up an existing product by name and guige, or customer by name, apart from the row being
 * edited. Each search lets the database pick candidates with a case-insensitive comparison, then
 * keeps the first row whose identity key, built by FieldKey from its own texts, equals the key of
 * the wanted texts. A result of 0 means no such row.
 */
#include "base/MasterIdentity.h"

#include "base/GridTypes.h"

#include <functional>

namespace vorda {

namespace {

// A null text would be bound as NULL, which equals nothing.
QString bound(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The statement must select the id first and end in a where clause, since the exclusion is
// appended with " and". An except of 0 or less excludes nothing.
qint64 firstMatch(Db &db, const QString &sql, Params params, qint64 except,
                  const QString &exceptColumn, const std::function<bool(const Query &)> &same)
{
    QString statement = sql;
    if (except > 0) {
        statement += QStringLiteral(" and ") + exceptColumn + QStringLiteral("<>?");
        params << except;
    }
    Query q = db.query(statement, params);
    while (q.next())
        if (same(q))
            return q.value(0).toLongLong();
    return 0;
}

} // namespace

QString ProductIdentityKey(const QString &name, const QString &guige)
{
    // The separator occurs in no typed text.
    return FieldKey(bound(name)) + QChar(0x1f) + FieldKey(bound(guige));
}

QString CustomerIdentityKey(const QString &name)
{
    return FieldKey(bound(name));
}

QString ProductCandidates(const QString &nameColumn, const QString &guigeColumn)
{
    // coalesce lets a NULL guige match an empty one. The upper comparison only narrows the rows,
    // and FindProduct makes the final check on the identity key.
    return QStringLiteral("upper(%1)=upper(?) and coalesce(upper(%2),'')=upper(?)")
        .arg(nameColumn, guigeColumn);
}

Params ProductCandidateParams(const QString &name, const QString &guige)
{
    return {bound(name), bound(guige)};
}

qint64 FindProduct(Db &db, const QString &name, const QString &guige, qint64 exceptModelId)
{
    const QString wanted = ProductIdentityKey(name, guige);
    return firstMatch(
        db,
        QStringLiteral("select FModelID, FXinghao, FGuige from cqproduct where ") +
            ProductCandidates(QStringLiteral("FXinghao"), QStringLiteral("FGuige")),
        ProductCandidateParams(name, guige), exceptModelId, QStringLiteral("FModelID"),
        [&](const Query &q) { return ProductIdentityKey(q.text(1), q.text(2)) == wanted; });
}

qint64 FindCustomer(Db &db, const QString &name, qint64 exceptItemId)
{
    const QString wanted = CustomerIdentityKey(name);
    // Only rows with a nonzero FParentID are searched.
    return firstMatch(
        db,
        QStringLiteral(
            "select FItemID, fname from picuslink where FParentID<>0 and upper(fname)=upper(?)"),
        {bound(name)}, exceptItemId, QStringLiteral("FItemID"),
        [&](const Query &q) { return CustomerIdentityKey(q.text(1)) == wanted; });
}

} // namespace vorda
