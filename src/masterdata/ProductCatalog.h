#pragma once
// What the product browser and the product picker do to the catalogue beyond the editor: delete
// products, change all products of a category at once, delete a category under its rules and
// rebuild the pinyin codes. Each routine is one transaction.

#include "base/Db.h"
#include "base/GridTypes.h"
#include "base/ShownRow.h"

#include <QString>

namespace vorda {

// The units the browser's menu sets on every product of a category: item name and unit.
struct BulkUnit {
    const char *item; // "tokm"
    const char *unit; // "KM"
};
inline constexpr BulkUnit kBulkUnits[] = {
    {"tokm", "KM"}, {"togl", "公里"}, {"toqm", "千米"}, {"tom", "M"}, {"tomi", "米"},
};

// Deletes the product as the list read it (`listed`: its key, name, guige and code), in one
// write action: a product gone since or stored otherwise is left and the refusal returned
// (ShownRowRefusal); "" when it is deleted.
QString DeleteProduct(Db &db, const ShownRow &listed);

// Description, name and guige of a product joined by blanks (the memo of log entries).
QString ProductLogTexts(Db &db, int modelId);

// Products filed directly under the class (a major category's own products only). Deleting them
// is for administrators only: the writer must still be one when it is done (PermissionRefused
// otherwise, nothing deleted).
void SetUnitOfClass(Db &db, int classId, const QString &unit);
void SetDescriptionOfClass(Db &db, int classId, const QString &description);
void DeleteProductsOfClass(Db &db, int classId);

// Deletes a category node after its rules, in this order: a node that is no longer the class
// the tree read (gone since, or stored otherwise: ShownRowRefusal) stays; a major category with
// categories under it stays; a class holding products (hidden ones too) stays; with
// `keepLastMajor`, the only major category stays. Returns the refusal text, or empty when the
// node was deleted.
QString DeleteProductClass(Db &db, const TBases &node, bool keepLastMajor);

// Rewrites the pinyin code FXINGHAOPYM of every product (hidden ones too) from its trimmed
// name; products with an empty name keep theirs. All or nothing.
void RebuildProductPinyin(Db &db);

} // namespace vorda
