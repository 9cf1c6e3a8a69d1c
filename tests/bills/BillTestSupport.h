#pragma once
// Fixtures of the bill-editor tests: a fresh database held by the data module as the program
// holds it, a temporary program folder, the system parameters loaded, a logged-in user, scripted
// message boxes and dialogs, and helpers that store products, customers and delivery notes the
// way the program stores them. A new database holds the delivery note's grid layout and header
// texts as the program ships them.

#include "ShownBills.h"
#include "TestDb.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "bills/BillRepository.h"
#include "bills/BillStore.h"
#include "bills/BillTraits.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QStringList>

#include <initializer_list>
#include <map>
#include <memory>

namespace vorda::test {

inline qint64 InsertCustomer(Db &db, const QString &name, const QString &code)
{
    const QString cls = db.scalarText(QStringLiteral("select FItemID from picuslink where "
                                                     "FParentID=0 order by FItemID"));
    qint64 parent = cls.toLongLong();
    if (cls.isEmpty()) {
        db.exec(QStringLiteral("insert into picuslink(FParentID,FName,FBianma,FHide) "
                               "values(0,'客户类别','',0)"));
        parent = db.scalar(QStringLiteral("select max(FItemID) from picuslink")).toLongLong();
    }
    db.exec(QStringLiteral("insert into picuslink(FParentID,FName,FBianma,FHide) values(?,?,?,0)"),
            {parent, name, code});
    return db.scalar(QStringLiteral("select max(FItemID) from picuslink")).toLongLong();
}

inline void InsertProduct(Db &db, int modelId, const QString &code, const QString &name,
                          const QString &guige, const QString &unit = QStringLiteral("个"),
                          const QString &description = QString())
{
    db.exec(QStringLiteral("insert into cqproduct(FModelID,FClassID,FBianma,FName,FXinghao,FGuige,"
                           "FUnit,FUnit2,FXINGHAOPYM,FLinkProperty1,FCBPrice) "
                           "values(?,1,?,?,?,?,?,'',?,?,?)"),
            {modelId, code, description, name, guige, unit, code.toLower(),
             QStringLiteral("属性") + code, 3.5});
}

// One stored delivery-note line: the header columns of `header` repeated, then the line's own.
using Values = std::map<QString, QVariant>;

// One row of any table, its columns named by the keys.
inline void InsertRow(Db &db, const QString &table, const Values &row)
{
    QStringList columns, marks;
    Params params;
    for (const auto &[k, v] : row) {
        columns << k;
        marks << QStringLiteral("?");
        params << v;
    }
    db.exec(QStringLiteral("insert into ") + table + QStringLiteral("(") + columns.join(',') +
                QStringLiteral(") values(") + marks.join(',') + QStringLiteral(")"),
            params);
}

// Rows of a bill of any line table: the header columns repeated, then each line's own.
inline void InsertTableRows(Db &db, const QString &table, qint64 interId, int ftype,
                            const Values &header, const std::vector<Values> &lines);

inline void InsertBillRows(Db &db, qint64 interId, int ftype, const Values &header,
                           const std::vector<Values> &lines)
{
    InsertTableRows(db, QStringLiteral("cqsalebill"), interId, ftype, header, lines);
}

inline void InsertTableRows(Db &db, const QString &table, qint64 interId, int ftype,
                            const Values &header, const std::vector<Values> &lines)
{
    int entry = 0;
    for (const Values &line : lines) {
        Values row = header;
        for (const auto &[k, v] : line)
            row[k] = v;
        row[QStringLiteral("FInterID")] = interId;
        row[QStringLiteral("FEntryID")] = ++entry;
        row[QStringLiteral("ftype")] = ftype;
        InsertRow(db, table, row);
    }
}

// A plain delivery note with `lines` lines of one product.
inline void InsertDeliveryNote(Db &db, qint64 interId, int lines = 1,
                               const QString &status = QStringLiteral("未打印"), int ftype = 1)
{
    std::vector<Values> rows;
    for (int i = 0; i < lines; ++i)
        rows.push_back({{"fxinghao", QStringLiteral("螺丝")},
                        {"fguige", QStringLiteral("M%1").arg(i + 1)},
                        {"fqty", 2.0},
                        {"fprice", 1.5},
                        {"famount", 3.0}});
    InsertBillRows(db, interId, ftype,
                   {{"fbillno", QStringLiteral("XS-%1").arg(interId)},
                    {"fcs", QStringLiteral("甲公司")},
                    {"FDate", QStringLiteral("2024-03-05")},
                    {"FBillStatus", status}},
                   rows);
}

// What a window that opened the stored bill holds of it (its number and save stamp, as LoadBill
// reads them), given to a document for a re-save that names neither: a save of a stored bill
// must come from a window that loaded it.
inline BillDocument AsOpened(Db &db, const BillTraits &traits, BillDocument d)
{
    const QString id = d.interId.trimmed();
    if (id.isEmpty() || id == QLatin1String("0") || !d.loadedBillNo.isEmpty() ||
        !d.loadedStamp.isEmpty())
        return d;
    const StoredBill stored = LoadStoredBill(db, traits, id);
    d.loadedBillNo = stored.headerValue(QStringLiteral("fbillno"));
    d.loadedStamp = stored.headerValue(QStringLiteral("FSaveStamp"));
    return d;
}

// One row of a statement, every field as text; empty when there is none.
inline QStringList RowOf(Db &db, const QString &sql, const Params &params = {})
{
    QStringList row;
    Query q = db.query(sql, params);
    if (q.next())
        for (int i = 0; i < q.fieldCount(); ++i)
            row << q.text(i);
    return row;
}

// Every row of the statements, fields joined: what a failed action must leave as it was.
inline QStringList RowsOf(Db &db, std::initializer_list<const char *> statements)
{
    QStringList rows;
    for (const char *sql : statements) {
        Query q = db.query(QString::fromUtf8(sql));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << q.text(i);
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The parameters the window tests type bills under: the price filled from the product, no
// question at a save, no new bill after it, every figure with two decimals.
inline void SetBillTypingParameters()
{
    SysParas.AutoFillPrice = QStringLiteral("1");
    SysParas.savehint = QStringLiteral("0");
    SysParas.AutoNewBill = QStringLiteral("0");
    for (QString *mask :
         {&SysParas.qtyround, &SysParas.priceround, &SysParas.jineround, &SysParas.weighrround})
        *mask = QStringLiteral("#0.00");
}

// A new database held by the data module, the parameters loaded and the administrator logged in;
// messages are recorded, and a test that expects none fails when one appears.
class BillDbTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        LoadSysParas(*db);
        messages = std::make_unique<Msg::Script>();
        // A dialog a window opens is shown and closed again at once unless a test drives it.
        dialogs = std::make_unique<ModalDialogs::Script>();
    }

    void TearDown() override
    {
        dialogs.reset();
        messages.reset();
        LoggedInDbTest::TearDown();
    }

    // A user who is no administrator, with the given rights, logged in.
    void loginAsClerk(std::initializer_list<int> rights)
    {
        const QString name = QStringLiteral("开单员");
        if (db->scalarText(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
                .isEmpty())
            db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,"
                                    "FIfAdmin) values(?,?,?,1,0)"),
                     {name, name, QString()});
        const qint64 id =
            db->scalar(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
                .toLongLong();
        db->exec(QStringLiteral("delete from cq_UserPermission where FUserID=?"), {id});
        for (int right : rights)
            db->exec(QStringLiteral("insert into cq_UserPermission(FUserID,FPermissionID) "
                                    "values(?,?)"),
                     {id, right});
        loginAs(name);
    }

    void setParameter(QString TSysParas::*field, const QString &value)
    {
        WriteSysParameter(*db, field, value);
    }

    std::unique_ptr<Msg::Script> messages;
    std::unique_ptr<ModalDialogs::Script> dialogs;
};

// The bill `id` of the kind as stored now, as its window shows it after reading it.
inline ShownBill StoredAsShown(Db &db, const BillTraits &traits, qint64 id,
                               ShownIn in = ShownIn::Window)
{
    return StoredAsShown(db, traits.table, id, traits.guardsKind() ? traits.fType : 0, in,
                         traits.keyColumn);
}
inline ShownBill StoredAsShown(Db &db, const BillTraits &traits, const QString &id,
                               ShownIn in = ShownIn::Window)
{
    return StoredAsShown(db, traits, id.trimmed().toLongLong(), in);
}

} // namespace vorda::test
