#pragma once
// The cell editors of a bill's line grid and the lists they offer: which editor a column's
// layout asks for, the items of its drop-down list, and the products of the multi-column product
// drop-down of the pinyin-code column. The lists are read anew each time a cell starts editing.

#include "base/Db.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

enum class LineEditorKind { Default, Float, Date, EditBtn, Combo, GridDropDown };

// The editor of a column: the layout's FEDITORTYPE "edFloat", "edDateEdit", "edEditBtn" or
// "edComboEdit" (compared exactly, case included); otherwise the pinyin-code field FXINGHAOPYM
// gets the product drop-down, and the line notes FDESCRIPTION, FDESCRIPTION2..9 a list of past
// notes when remSaleMemo is "1"; everything else the plain text editor.
LineEditorKind ChooseLineEditor(const QString &editorType, const QString &field,
                                const QString &remSaleMemo);

// What a drop-down list of a line depends on besides its field.
struct LineComboContext {
    QString lineTable;   // the bill kind's line table ("cqsalebill")
    QString xsdqslzy;    // "1" lists from the products, "2" from all past lines, "3" from the
                         // past lines of customers whose name contains `customer`
    QString remSaleMemo; // "1": line notes offer past notes
    QString customer;    // trimmed customer name of the header
    QString description; // trimmed FNAME cell of the line
    QString productName; // trimmed FXINGHAO cell of the line
    bool dimensionLists = true; // FGUIGE1..5 offer their past values (false: no list)
};

// The items of the list of a combo cell of `field`; an empty list for a field that has none.
// The storage bin FSTOCKPLACE lists the bins, a dimension FGUIGE1..5 its past values in the
// line table.
// Database errors propagate (the grid keeps the list as far as it was filled).
QStringList LineComboItems(Db &db, const QString &field, const LineComboContext &context);

// The columns of the product drop-down: key (hidden), picture, code, pinyin code (hidden, the
// typed text is matched against it), description (hidden), product name, size.
struct ProductDropColumn {
    const char *header;
    bool image;
    int width;
};
const std::vector<ProductDropColumn> &ProductDropColumns();
inline constexpr int kProductDropLookupColumn = 3;
// A product is also found by its name: typing Chinese characters finds what the pinyin would.
inline constexpr int kProductDropNameColumn = 5;
inline constexpr int kProductDropImage = 12;

// The products the drop-down offers, seven texts each (key, "", code, pinyin code, description,
// name, size): "1" every product (with its key), "2" the distinct products of all past
// lines, "3" those of the customer's past lines (no key: a pick is found by name and guige).
// Another xsdqslzy gives no item.
std::vector<QStringList> LoadProductDropDownItems(Db &db, const QString &lineTable,
                                                  const QString &xsdqslzy, const QString &customer);

} // namespace vorda
