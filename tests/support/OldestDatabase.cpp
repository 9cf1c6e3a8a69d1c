/*
 * Builds the oldest database shape by creating the catalogue's tables in their older form and
 * inserting the shipped rows, then undoing what the upgrade steps add. Parameter, module and
 * permission rows are deleted and shown bill kinds are hidden again. Grid rows from the upgrade
 * are only collected as keys and left out when the base grid layouts are inserted. Tables, rows
 * and layouts are committed together, and the views are tried afterwards, one by one.
 */
#include "OldestDatabase.h"

#include "base/CarriedTotals.h"
#include "base/SysParas.h"
#include "db/Catalogue.h"
#include "db/Schema.h"
#include "db/ShippedGridLayouts.h"
#include "db/UpgradeSteps.h"

#include <QSet>

namespace vorda::test {

namespace {

QString gridRowKey(const QString &key, const QString &field)
{
    // Both parts are upper-cased so that a step's names and a shipped row's names match whatever
    // their case, e.g. "Sale" and "fQty" give "SALE|FQTY".
    return key.toUpper() + QLatin1Char('|') + field.toUpper();
}

// Takes out every row an upgrade step adds; returns the grid rows among them.
QSet<QString> removeUpgradeRows(Db &db)
{
    QSet<QString> gridRows;
    for (const auto *steps :
         {&UpgradeDatabaseSteps(), &UpgradeDatabase2Steps(), &UpgradeDatabase3Steps()}) {
        for (const UpgradeStep &step : *steps) {
            for (const UpgradeAction &a : step.actions) {
                // Every kind but GridRow works on rows that InsertShippedRows has already put in,
                // so this must run after it; grid rows are not in the table yet and are only
                // collected.
                switch (a.kind) {
                case UpgradeActionKind::ParameterRow:
                    // The action carries only an id, so its name is looked up in the parameter
                    // table and the row is deleted by that name; an id with no entry deletes
                    // nothing.
                    for (const SysParameterDef &p : SysParameterTable())
                        if (p.fitemid == a.id)
                            db.exec("delete from pisysparameter where fname=?",
                                    {QString::fromUtf8(p.fname)});
                    break;
                case UpgradeActionKind::ModuleRow:
                    db.exec("delete from cq_Module where FModuleID=?", {a.module.id});
                    break;
                case UpgradeActionKind::PermissionRow:
                    db.exec("delete from cq_ModulePermission where FPerssionID=?",
                            {a.permission.id});
                    break;
                case UpgradeActionKind::ShowBillKind:
                    db.exec("update cqStockBillType set FHide=1 where FTypeID=?", {a.id});
                    break;
                case UpgradeActionKind::GridRow:
                    gridRows.insert(gridRowKey(a.grid.key, a.grid.field));
                    break;
                default:
                    break;
                }
            }
        }
    }
    return gridRows;
}

void insertWindowLayouts(Db &db, const QSet<QString> &addedByUpgrade)
{
    for (const auto &rows : {ShippedGridRowsBills(), ShippedGridRowsMasterData()}) {
        for (const ShippedGridRow &r : rows) {
            const QString key = QString::fromUtf8(r.ftablename);
            const QString field = QString::fromUtf8(r.ffieldname);
            // A row with no field name is inserted even when its table key is listed.
            if (r.ffieldname && addedByUpgrade.contains(gridRowKey(key, field)))
                continue;
            // The show name fills both fshowname and FStr1, and FCOLID fills both FCOLID and
            // findex.
            db.exec("insert into picxGridsetting (ftablename, ffieldname, fshowname, FStr1, "
                    "fwidth, FCOLID, findex, falign, FReadOnly, FNULL, FIsSave, fhide, fsethide) "
                    "values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {key, field, QString::fromUtf8(r.fshowname), QString::fromUtf8(r.fshowname),
                     r.fwidth, r.FCOLID, r.FCOLID, r.falign, r.FReadOnly, r.FNULL, r.FIsSave,
                     r.fhide, r.fsethide});
        }
    }
}

} // namespace

void CreateOldestDatabase(Db &db)
{
    {
        Db::Transaction tx(db);
        // The carried totals came later: the upgrade makes them, with their triggers.
        for (const TableDef &t : SchemaCatalogue())
            if (!t.createdByUpgrade && t.name != QLatin1String(kCustomerTotals) &&
                t.name != QLatin1String(kProductTotals) &&
                t.name != QLatin1String(kStockFlowTotals))
                db.exec(CreateTableSql(db, OlderShape(t)));
        InsertShippedRows(db);
        // The argument is evaluated first, so the removals happen before any layout is inserted.
        insertWindowLayouts(db, removeUpgradeRows(db));
        tx.commit();
    }
    // Saved queries over columns the oldest tables lack could not have existed.
    for (const ViewDef &v : SchemaViews()) {
        // Each view goes in on its own after the commit; one that throws DbError is skipped, and
        // the rest are still created.
        try {
            db.exec(CreateViewSql(db, v));
        } catch (const DbError &) {
        }
    }
}

} // namespace vorda::test
