#include "base/ProductPrice.h"

#include "base/MasterIdentity.h"
#include "base/Pinyin.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"

#include <algorithm>
#include <iterator>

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

QString productPrice(Db &db, const QString &column, const QString &name, const QString &guige)
{
    Query q = db.query(QStringLiteral("select FXinghao, FGuige, ") + column +
                           QStringLiteral(" from cqproduct where ") +
                           ProductCandidates(QStringLiteral("FXinghao"), QStringLiteral("FGuige")),
                       ProductCandidateParams(name, guige));
    const QString wanted = ProductIdentityKey(name, guige);
    while (q.next())
        if (ProductIdentityKey(q.text(0), q.text(1)) == wanted)
            return q.text(2);
    return QString();
}

// The newest positive value of a price column of the product's (and the customer's) sale lines.
// The newest candidate line is nearly always the one; a line the database's case-folding matched
// beyond the identity rule is passed over.
QString latestLinePrice(Db &db, const QString &column, const QString &name, const QString &guige,
                        const QString *customer)
{
    QString sql = QStringLiteral("select fxinghao, fguige, fcs, ") + column +
                  QStringLiteral(" from cqsalebill where ") +
                  ProductCandidates(QStringLiteral("fxinghao"), QStringLiteral("fguige")) +
                  QStringLiteral(" and ") + column + QStringLiteral(">0");
    Params params = ProductCandidateParams(name, guige);
    if (customer) {
        sql += QStringLiteral(" and upper(fcs)=upper(?)");
        params << bound(*customer);
    }
    sql += QStringLiteral(" order by finterid desc, fentryid desc limit 1 offset ?");
    const QString wanted = ProductIdentityKey(name, guige);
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

// Lines looked up or written per statement: a 1,000-line bill costs a handful of statements,
// each with a few hundred values.
constexpr int kLinesPerStatement = 200;

} // namespace

QString GetProductPrice(Db &db, const QString &productName, const QString &guige,
                        const QString &customer)
{
    const QString source = SysParas.PriceSource;
    if (source == QStringLiteral("最近该产品售价"))
        return latestLinePrice(db, QStringLiteral("fprice"), productName, guige, nullptr);
    if (source == QStringLiteral("最近该客户售价"))
        return latestLinePrice(db, QStringLiteral("fprice"), productName, guige, &customer);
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
    return productPrice(db, column, productName, guige);
}

QString GetLastSalePrice(Db &db, const QString &productName, const QString &guige)
{
    return latestLinePrice(db, QStringLiteral("fprice2"), productName, guige, nullptr);
}

bool AutoSaveCustomer(Db &db, const QString &name, const QString &code, const QString &address,
                      const QString &phone, const QString &fax, const QString &contact)
{
    Db::Transaction tx(db);
    const std::pair<const char *, const QString *> fields[] = {
        {"faddress", &address}, {"fphone", &phone}, {"ffax", &fax}, {"flinker", &contact}};
    // A known customer (nearly every save) is found and brought up to date without the lock
    // below: only an insert needs it, and an update waits for another writer of the row anyway.
    // Its record as it stands comes with it, so that a note that changes nothing writes nothing.
    qint64 known = 0;
    QStringList stored;
    {
        const QString wanted = CustomerIdentityKey(name);
        Query q = db.query(QStringLiteral("select FItemID, fname, faddress, fphone, ffax, flinker "
                                          "from picuslink where FParentID<>0 and "
                                          "upper(fname)=upper(?)"),
                           {bound(name)});
        while (q.next())
            if (CustomerIdentityKey(q.text(1)) == wanted) {
                known = q.value(0).toLongLong();
                for (int i = 2; i < 6; ++i)
                    stored << q.text(i);
                break;
            }
    }
    // The check and the insert under the lock every writer of customers takes: a customer saved
    // meanwhile on another workstation is found, not added twice.
    if (known <= 0)
        db.lockTable(QStringLiteral("picuslink"));
    if (const qint64 id = known > 0 ? known : FindCustomer(db, name); id > 0) {
        // A note that leaves a field empty says nothing about it: what the customer record
        // holds there stays (a first note often carries no contact data at all).
        QStringList set;
        Params values;
        for (size_t i = 0; i < std::size(fields); ++i) {
            const QString &value = *fields[i].second;
            if (value.trimmed().isEmpty() ||
                (known > 0 && stored.value(int(i)) == bound(value)))
                continue;
            set << QString::fromLatin1(fields[i].first) + QStringLiteral("=?");
            values.push_back(bound(value));
        }
        if (set.isEmpty()) {
            tx.commit();
            return true;
        }
        values.push_back(id);
        if (!tryWrite(db,
                      QStringLiteral("update picuslink set %1 where FItemID=?")
                          .arg(set.join(QLatin1Char(','))),
                      values))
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
    const int index = GetNextIndex(db, QStringLiteral("picuslink"),
                                   QStringLiteral(" where FParentID=?"), {classId});
    if (!tryWrite(db,
                  QStringLiteral("insert into picuslink(fparentid,fname,FCSPYM,fbianma,faddress,"
                                 "fphone,ffax,flinker,fhide,findex) values (?,?,?,?,?,?,?,?,0,?)"),
                  {classId, bound(name), GetPYIndexStr(name), bound(code), bound(address),
                   bound(phone), bound(fax), bound(contact), index}))
        return false;
    tx.commit();
    return true;
}

bool AutoSaveProduct(Db &db, const QString &code, const QString &description,
                     const QString &productName, const QString &guige, const QString &unit)
{
    Db::Transaction tx(db);
    // The check and the insert under the lock the product editor takes as well, so a product
    // saved meanwhile elsewhere is found rather than added a second time.
    db.lockTable(QStringLiteral("cqproduct"));
    auto refuse = [&] {
        tx.commit();
        return false;
    };
    // Two products differ when their names or their sizes do: the pair is never run
    // together into one text, so "ab" + "cd" is not "abc" + "d".
    if (FindProduct(db, productName.trimmed(), guige.trimmed()) > 0)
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
                   GetPYIndexStr(productName), bound(guige), bound(unit)}))
        return false;
    tx.commit();
    return true;
}

void AutoSaveProducts(Db &db, const std::vector<LineProduct> &lines)
{
    // Products are only ever added here, so a product found now is still there when its line's
    // turn comes; the others go through AutoSaveProduct one by one, in line order, as before.
    std::vector<bool> known(lines.size(), false);
    for (size_t from = 0; from < lines.size(); from += kLinesPerStatement) {
        const int n = int(std::min<size_t>(kLinesPerStatement, lines.size() - from));
        Params params;
        for (int i = 0; i < n; ++i) {
            const LineProduct &l = lines[from + size_t(i)];
            params << i << bound(l.name.trimmed()) << bound(l.guige.trimmed());
        }
        Query q = db.query(QStringLiteral("with v(i,n,s) as (values ") +
                               RepeatedRows(QStringLiteral("cast(? as integer),?,?"), n) +
                               QStringLiteral(") select v.i from v where exists (select 1 from "
                                              "cqproduct p where upper(p.FXinghao)=upper(v.n) "
                                              "and coalesce(upper(p.FGuige),'')=upper(v.s))"),
                           params);
        while (q.next())
            known[from + size_t(q.value(0).toInt())] = true;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (known[i])
            continue;
        const LineProduct &l = lines[i];
        AutoSaveProduct(db, l.code, l.description, l.name, l.guige, l.unit);
    }
}

void UpdateCostPrices(Db &db, const std::vector<LineCost> &lines)
{
    // The lines are a list of values joined to the products through the product index. Of
    // several lines of one product the last one's cost stays, as when the lines were written one
    // by one: the line numbers rank each product's lines, so every product row takes exactly one
    // cost and only a row whose cost changes is written. (A case of one branch per line, tested
    // against each product row, cost the server more than the rest of a large save.)
    for (size_t from = 0; from < lines.size(); from += kLinesPerStatement) {
        const int n = int(std::min<size_t>(kLinesPerStatement, lines.size() - from));
        Params params;
        for (int i = 0; i < n; ++i) {
            const LineCost &l = lines[from + size_t(i)];
            params << i << bound(l.name) << bound(l.guige) << l.cost;
        }
        db.exec(QStringLiteral("with v(i,n,s,c) as (values ") +
                    RepeatedRows(QStringLiteral("cast(? as integer),?,?,cast(? as double "
                                                "precision)"),
                                 n) +
                    QStringLiteral("), pick(id,c,r) as (select p.FModelID, v.c, row_number() "
                                   "over (partition by p.FModelID order by v.i desc) from v join "
                                   "cqproduct p on upper(p.FXinghao)=upper(v.n) and "
                                   "coalesce(upper(p.FGuige),'')=upper(v.s)) "
                                   "update cqproduct set FCBPrice=pick.c from pick where "
                                   "cqproduct.FModelID=pick.id and pick.r=1 and "
                                   "(cqproduct.FCBPrice is null or cqproduct.FCBPrice<>pick.c)"),
                params);
    }
}

} // namespace vorda
