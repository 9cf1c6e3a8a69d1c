#pragma once
// The six auxiliary name lists (units, colours, packaging, departments, warehouses, storage
// places): each a table with the key FItemID and the name FName; warehouses also carry their
// type FType, storage places the name of their warehouse FStock.
//
// The list is always one of the fixed six, found by its node text or its table name; nothing
// typed or stored ever names a table.

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace vorda {

struct AuxList {
    const char *title;      // the node text: "计量单位"
    const char *table;      // "cqunit"
    const char *third;      // "FType", "FStock" or "" for none
    const char *thirdTitle; // grid title of the third column
    const char *thirdLabel; // dialog label of the choice
    bool thirdRequired;     // warehouses need a type
};

// The six lists in the order of the window's tree.
std::span<const AuxList> AuxLists();
const AuxList *FindAuxListByTitle(const QString &title);
const AuxList *FindAuxListByTable(const QString &table);
// An entry is known by its name.
RowNaming AuxListNaming(const AuxList &list);

// The two warehouse types.
QStringList WarehouseTypes();

struct AuxEntry {
    QString id;
    QString name;
    QString third;
    ShownRow shown; // the entry as read: what a delete or a rename of it acts on
};

// Every entry of the list, by FItemID.
std::vector<AuxEntry> LoadAuxList(Db &db, const AuxList &list);

// The names of every warehouse of both types, as the storage places offer them.
QStringList WarehouseNames(Db &db);

struct AuxSaveResult {
    enum Outcome { Saved, EmptyName, NoType, NameTaken, Stale };
    Outcome outcome = Saved;
    QString message;
    int key = 0;
};

// Adds an entry (isNew) or renames the entry `itemId`, with the choice for lists that have a
// third column. Name and choice are stored trimmed. Only an exact namesake in the same list
// refuses ("kg" and "KG" may both exist); a rename leaves the entry itself out. A rename acts on
// the entry as the list read it (`read`): one deleted since or stored otherwise is refused first
// (Stale, ShownRowRefusal's text), and so is a rename without what was read.
AuxSaveResult SaveAuxEntry(Db &db, const AuxList &list, bool isNew, int itemId, const QString &name,
                           const QString &choice, const ShownRow &read = {});

// Deletes the entry as the list read it, in one write action: one gone since or stored otherwise
// is left and the refusal returned; "" when deleted.
QString DeleteAuxEntry(Db &db, const AuxList &list, const ShownRow &listed);

} // namespace vorda
