#pragma once
// The six auxiliary name lists (units, colours, packaging, departments, warehouses, storage
// places): each a table with the key FItemID and the name FName; warehouses also carry their
// type FType, storage places the name of their warehouse FStock.
//
// The list is always one of the fixed six, found by its node text or its table name; nothing
// typed or stored ever names a table.

#include "base/Db.h"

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

// The two warehouse types.
QStringList WarehouseTypes();

struct AuxEntry {
    QString id;
    QString name;
    QString third;
};

// Every entry of the list, by FItemID.
std::vector<AuxEntry> LoadAuxList(Db &db, const AuxList &list);

// The names of every warehouse of both types, as the storage places offer them.
QStringList WarehouseNames(Db &db);

struct AuxSaveResult {
    enum Outcome { Saved, EmptyName, NoType, NameTaken };
    Outcome outcome = Saved;
    QString message;
    int key = 0;
};

// Adds an entry (isNew) or renames the entry `itemId`, with the choice for lists that have a
// third column. Name and choice are stored trimmed. Only an exact namesake in the same list
// refuses ("kg" and "KG" may both exist); a rename leaves the entry itself out.
AuxSaveResult SaveAuxEntry(Db &db, const AuxList &list, bool isNew, int itemId, const QString &name,
                           const QString &choice);

void DeleteAuxEntry(Db &db, const AuxList &list, int itemId);

} // namespace vorda
