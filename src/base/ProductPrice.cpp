#include "base/ProductPrice.h"

#include "base/MasterIdentity.h"
#include "base/Pinyin.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"

namespace vorda {

namespace {

// A null text would be bound as NULL, which equals nothing.
QString bound(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// The cqproduct column of a price level, or "" when the text names none.
QString priceColumn(const QString &level, bool withCost)
{
    if (level == QStringLiteral("出厂价"))
        return QStringLiteral("FFactoryPrice");
    if (withCost && level == QStringLiteral("成本价"))
        return QStringLiteral("FCBPrice");
    for (int i = 1; i <= 5; ++i)
        if (level == QStringLiteral("销售价%1").arg(i))
            return QStringLiteral("FSalePrice%1").arg(i);
    return QString();
}

QString productPrice(Db &db, const QString &column, const QString &name, const QString &spec)
{
    Query q = db.query(QStringLiteral("select FXinghao, FGuige, ") + column +
                           QStringLiteral(" from cqproduct where ") +
                           ProductCandidates(QStringLiteral("FXinghao"), QStringLiteral("FGuige")),
                       ProductCandidateParams(name, spec));
    const QString wanted = ProductIdentityKey(name, spec);
    while (q.next())
        if (ProductIdentityKey(q.text(0), q.text(1)) == wanted)
            return q.text(2);
    return QString();
}

// The newest positive value of a price column of the product's (and the customer's) sale lines.
// The newest candidate line is nearly always the one; a line the database's case-folding matched
// beyond the identity rule is passed over.
QString latestLinePrice(Db &db, const QString &column, const QString &name, const QString &spec,
                        const QString *customer)
{
    QString sql = QStringLiteral("select fxinghao, fguige, fcs, ") + column +
                  QStringLiteral(" from cqsalebill where ") +
                  ProductCandidates(QStringLiteral("fxinghao"), QStringLiteral("fguige")) +
                  QStringLiteral(" and ") + column + QStringLiteral(">0");
    Params params = ProductCandidateParams(name, spec);
    if (customer) {
        sql += QStringLiteral(" and upper(fcs)=upper(?)");
        params << bound(*customer);
    }
    sql += QStringLiteral(" order by finterid desc, fentryid desc limit 1 offset ?");
    const QString wanted = ProductIdentityKey(name, spec);
    for (int skipped = 0;; ++skipped) {
        Params p = params;
        p << skipped;
        Query q = db.query(sql, p);
        if (!q.next())
            return QString();
        if (ProductIdentityKey(q.text(0), q.text(1)) == wanted &&
            (!customer || CustomerIdentityKey(q.text(2)) == CustomerIdentityKey(*customer)))
            return q.text(3);
    }
}

// The write of an automatic master-data entry: false when it fails. The caller then leaves its
// transaction scope without commit, which dooms the transaction (the database may have aborted
// it already).
bool tryWrite(Db &db, const QString &sql, const Params &params)
{
    try {
        db.exec(sql, params);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace

QString GetProductPrice(Db &db, const QString &productName, const QString &spec,
                        const QString &customer)
{
    const QString source = SysParas.PriceSource;
    if (source == QStringLiteral("最近该产品售价"))
        return latestLinePrice(db, QStringLiteral("fprice"), productName, spec, nullptr);
    if (source == QStringLiteral("最近该客户售价"))
        return latestLinePrice(db, QStringLiteral("fprice"), productName, spec, &customer);
    QString column;
    if (source == QStringLiteral("客户关联产品价格")) {
        QString level;
        Query q = db.query(QStringLiteral("select fname, FPRICESTYLE from picuslink "
                                          "where FParentID<>0 and upper(fname)=upper(?)"),
                           {bound(customer)});
        while (q.next())
            if (CustomerIdentityKey(q.text(0)) == CustomerIdentityKey(customer)) {
                level = q.text(1);
                break;
            }
        column = priceColumn(level, true);
    } else {
        column = priceColumn(source, false);
    }
    if (column.isEmpty())
        return QString();
    return productPrice(db, column, productName, spec);
}

QString GetLastSalePrice(Db &db, const QString &productName, const QString &spec)
{
    return latestLinePrice(db, QStringLiteral("fprice2"), productName, spec, nullptr);
}

bool AutoSaveCustomer(Db &db, const QString &name, const QString &code, const QString &address,
                      const QString &phone, const QString &fax, const QString &contact)
{
    Db::Transaction tx(db);
    if (const qint64 id = FindCustomer(db, name); id > 0) {
        if (!tryWrite(db,
                      QStringLiteral("update picuslink set faddress=?,fphone=?,ffax=?,flinker=? "
                                     "where FItemID=?"),
                      {bound(address), bound(phone), bound(fax), bound(contact), id}))
            return false;
        tx.commit();
        return true;
    }
    const qint64 classId =
        db.scalar(QStringLiteral("select min(FItemID) from picuslink where FParentID=0"))
            .toLongLong();
    if (classId < 1) {
        tx.commit();
        return false;
    }
    const QString index = GetNextID(db, QStringLiteral("picuslink"), QStringLiteral("FIndex"),
                                    QStringLiteral(" where FParentID=?"), {classId});
    if (!tryWrite(db,
                  QStringLiteral("insert into picuslink(fparentid,fname,FCSPYM,fbianma,faddress,"
                                 "fphone,ffax,flinker,fhide,findex) values (?,?,?,?,?,?,?,?,0,?)"),
                  {classId, bound(name), GetPYIndexStr(name), bound(code), bound(address),
                   bound(phone), bound(fax), bound(contact), index.toLongLong()}))
        return false;
    tx.commit();
    return true;
}

bool AutoSaveProduct(Db &db, const QString &code, const QString &description,
                     const QString &productName, const QString &spec, const QString &unit)
{
    Db::Transaction tx(db);
    auto refuse = [&] {
        tx.commit();
        return false;
    };
    // Two products differ when their names or their specifications do: the pair is never run
    // together into one text, so "ab" + "cd" is not "abc" + "d".
    if (FindProduct(db, productName.trimmed(), spec.trimmed()) > 0)
        return refuse();
    const QString trimmedCode = code.trimmed();
    if (!trimmedCode.isEmpty() &&
        !db.scalarText(QStringLiteral("select 1 from cqproduct where upper(FBianma)=upper(?)"),
                       {trimmedCode})
             .isEmpty())
        return refuse();
    const qint64 classId =
        db.scalar(QStringLiteral("select min(FClassID) from cqproductclass")).toLongLong();
    if (classId < 1)
        return refuse();
    const QString id =
        GetNextID(db, QStringLiteral("cqproduct"), QStringLiteral("FModelID"), QString());
    if (!tryWrite(db,
                  QStringLiteral("insert into cqproduct(FModelID,FClassID,FBianma,FName,FXinghao,"
                                 "FXINGHAOPYM,FGuige,FHide,FUnit) values (?,?,?,?,?,?,?,0,?)"),
                  {id.toLongLong(), classId, bound(code), bound(description), bound(productName),
                   GetPYIndexStr(productName), bound(spec), bound(unit)}))
        return false;
    tx.commit();
    return true;
}

} // namespace vorda
