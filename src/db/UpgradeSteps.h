#pragma once
// The upgrade of an older database, held as data: ordered steps, each a list of guarded actions.
// One small engine (db/Upgrade.cpp) runs them. Every action tests the database's present state
// first and writes only what is missing, so running a step again changes nothing; each step is
// committed on its own, so a run that fails keeps the steps before it and the next run resumes.
//
// Columns, tables and indexes are put in whenever missing. Rows the program ships (grid,
// parameter, module and permission rows, and the bill kind made visible) are put in once: a step
// marks its rows in cq_ShippedRows when it has put in those missing, and each shipped grid row
// is marked on its own. A database that never had them gets them; what is removed afterwards on
// purpose stays removed.
//
// Column types come from the schema catalogue (db/Catalogue.h), which marks every column and
// table that an older database may lack; the steps name them and give the order.

#include <QString>

#include <vector>

namespace vorda {

enum class UpgradeActionKind {
    // The catalogue's column `name` of `table`; present when the table has a column of that name
    // in any letter case.
    AddColumn,
    // The catalogue's table `table`, created in the shape an older release gave it (without the
    // columns later steps add, without indexes) when no table of that name exists in any case.
    CreateTable,
    // A picxGridsetting row of `grid`; present when its key holds a row of the same field, both
    // compared without regard to case.
    GridRow,
    // The pisysparameter row `id` of the parameter table (base/SysParas.h); present when a row of
    // the same name exists, whatever its id.
    ParameterRow,
    // A cq_Module row `module`; present by its id.
    ModuleRow,
    // A cq_ModulePermission row `permission`; present by its id.
    PermissionRow,
    // Bill kind `id` of cqStockBillType made visible (FHide 0) when it exists and is hidden.
    ShowBillKind,
    // The shipped grid rows (db/ShippedGridLayouts.h) of the groups in `id` (ShippedGroup bits),
    // of the grid key `name` only when it is not empty.
    ShippedGridRows,
    // Every index of the catalogue that a present table lacks, each created on its own.
    CreateIndexes,
    // The width `grid.width` for the rows of `grid.key` and `grid.field` (the field compared
    // without regard to case) that are still `id` wide, the width shipped before; a width the
    // user set stays. Put in once, as shipped rows are.
    GridWidth,
};

enum ShippedGroup { ShippedLists = 1, ShippedBills = 2, ShippedMasterData = 4, ShippedAll = 7 };

// A row as an upgrade statement writes it: key, field, caption (also kept as FStr1), width and
// order; FCOLID equal to the order when setColId; FEDITORTYPE when editor is not a null text.
struct UpgradeGridRow {
    QString key;
    QString field;
    QString caption;
    int width = 0;
    int index = 0;
    bool setColId = true;
    QString editor;
};

struct UpgradeModuleRow {
    int id = 0;
    int parent = 0;
    QString name;
    int icon1 = 0;
    int icon2 = 0;
    int index = 0;
};

// Written without a description.
struct UpgradePermissionRow {
    int id = 0;
    int module = 0;
    QString name;
    int index = 0;
};

struct UpgradeAction {
    explicit UpgradeAction(UpgradeActionKind k) : kind(k) {}
    UpgradeActionKind kind;
    QString table;
    QString name;
    int id = 0;
    UpgradeGridRow grid;
    UpgradeModuleRow module;
    UpgradePermissionRow permission;
};

struct UpgradeStep {
    QString routine; // the routine the step belongs to
    int number = 0;  // its place in the routine, from 1
    std::vector<UpgradeAction> actions;
};

// The start-up upgrade, 22 steps: 69 columns, four tables, 80 grid rows, 17 parameter rows, two
// module rows and six permission rows.
const std::vector<UpgradeStep> &UpgradeDatabaseSteps();

// The twelve default layouts of the bill lists, the customer statement and the delivery note's
// header texts, one step each, in the order the settings window runs them.
const std::vector<UpgradeStep> &GridDefaultsSteps();

// The shipped layouts of the bill editors, browsers and pickers, which a new database takes before
// the upgrade's own rows, so that the windows' full definitions of those columns win.
const std::vector<UpgradeStep> &NewDatabaseLayoutsSteps();

// Every other shipped grid row: the layouts of the bill editors, browsers and pickers.
const std::vector<UpgradeStep> &ShippedLayoutsSteps();

// The extended upgrade: 36 columns, bill kind 1001 made visible, nine parameter rows and the 20
// grid rows of the product memos.
const std::vector<UpgradeStep> &UpgradeDatabase2Steps();

// Columns and rights that the finance windows read and that no older release created: the
// voucher keyword search's columns, the kind of a purchase payment, and the export rights of the
// income and expense statistics; the finance lists' date columns widened to show a whole date.
const std::vector<UpgradeStep> &UpgradeDatabase3Steps();

// The catalogue's indexes that an older database lacks.
const std::vector<UpgradeStep> &IndexSteps();

} // namespace vorda
