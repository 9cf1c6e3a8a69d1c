#pragma once
// One product (a cqproduct row) as the product editor keeps it: the texts of its fields, the
// checks of a save in their fixed order, the insert or update, the labels of the memo and
// linked-property fields, and the photo.
//
// Fields travel as the texts the user typed, keyed by column name (ProductColumns()). The save
// turns them into stored values: numbers as numbers, an empty number field as no value, except
// where a rule gives it one (stock limits -1, packing quantity 0, lowest price 0).

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vorda {

// A product is known by its name, guige and code: what the lists, the editor and the dialogs
// read with its key, and what a delete or a save of it checks.
inline constexpr RowNaming kProductNaming{"cqproduct", "FModelID", "FXinghao,FGuige,FBianma"};

// A column of cqproduct that the editor reads and writes through one of its edits.
struct ProductColumn {
    QString column;    // cqproduct column
    QString edit;      // objectName of its edit in the product editor
    QString label;     // label text of the edit
    bool number;       // a number column: checked and stored as a number
    int maxLength = 0; // longest text the column holds; 0 for no limit
};

// The 45 edited columns, in the editor's tab order.
const std::vector<ProductColumn> &ProductColumns();
const ProductColumn *FindProductColumn(const QString &column);

// Texts by column name (exact spelling of ProductColumns()); a missing column is empty.
using ProductTexts = QHash<QString, QString>;

// What a failed check says and where the focus goes.
struct ProductCheck {
    int number = 0;        // 1..17 in the order the checks run
    QString message;       // the information box text (check 15 with policy "2": the question)
    QString focusColumn;   // the column whose edit takes the focus
    bool question = false; // check 15 with policy "2": the user may save all the same
};

// cprepeathint: "1" refuses a duplicate name + guige, "2" asks, anything else allows it.
// Checks 1 to 17 on the trimmed texts of a product being added (modelId 0) or edited. The
// first failure is returned; nothing when the product may be saved. An empty packing quantity
// counts as "0". With `duplicateAccepted` the question of check 15 counts as answered Yes.
std::optional<ProductCheck> CheckProduct(Db &db, const ProductTexts &texts, int modelId,
                                         const QString &repeatPolicy,
                                         bool duplicateAccepted = false);

struct ProductSaveResult {
    std::optional<ProductCheck> refused; // set when a check refused inside the save
    int modelId = 0;                     // the product's key (the new one after an insert)
};

// Saves the product in one transaction: modelId 0 inserts it under classId with the next key
// and the next FIndex of that class; otherwise the row modelId is updated (class, order, hidden
// flag and photo stay). The refusing checks run again inside the transaction, so a product
// saved meanwhile on another workstation cannot slip through; the question of check 15 is not
// asked again when `duplicateAccepted`.
// An edit acts on the product as the editor read it (`read`): one deleted since or stored
// otherwise is refused first (ShownRowRefusal's text, no check number), and so is an edit
// without what was read. A new product is refused when its class was deleted since
// (ClassGoneRefusal).
ProductSaveResult SaveProduct(Db &db, const ProductTexts &texts, int modelId, int classId,
                              const QString &repeatPolicy, bool duplicateAccepted,
                              const ShownRow &read = {});

// The stored texts of a product for the editor's fields: numbers in their plain form, NULL as
// empty. Empty when the product does not exist. `read`, when given, gets the product as read
// (key 0 when there is none): what the editor's save and photo buttons act on.
ProductTexts LoadProduct(Db &db, int modelId, ShownRow *read = nullptr);

// Labels of the linked-property and memo edits by column ("FMemo3" -> "颜色"), from the rows
// of grid key "cqproduct" that have both a caption and a field name; the caption as stored,
// trimmed. Later rows of one field win.
QHash<QString, QString> ProductFieldCaptions(Db &db);

// The product's photo (JPEG file contents); empty when it has none.
QByteArray LoadProductPhoto(Db &db, int modelId);
// Stores the file contents unchanged as the photo of the product as the editor read it, or
// clears it: the refusal when it is no longer that product (nothing written), "" when done.
QString StoreProductPhoto(Db &db, const ShownRow &product, const QByteArray &contents);
QString ClearProductPhoto(Db &db, const ShownRow &product);

} // namespace vorda
