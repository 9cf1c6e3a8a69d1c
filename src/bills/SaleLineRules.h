#pragma once
// The rules of a bill's line grid: when a cell has been typed, the rest of its line is worked out
// from it (the product from its code or its name and size, the default prices, the
// quantity from the size, the pieces or the derived-quantity inputs, the amounts from
// quantity, price, discount and adjustments, the weight), and the window then refreshes the
// totals. Each rule reads the cells it needs and writes the cells it changes through LineCells,
// so the rules run the same in a window and without one.
//
// The delivery note uses every rule; the other bill kinds run the same rules with their own
// options (stock bills have no discount and price their lines at cost).
//
// A rule never fails loudly: a text that is no number or a failed look-up ends it, the cells
// written so far stay, the typed text is stored as typed and the totals stay as they were. The
// one message is the warning about a size that is no product of numbers, which the
// window shows.

#include "base/Db.h"
#include "bills/LineCells.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorda {

// What the window does after a rule ran.
struct CellValidateOutcome {
    bool refreshTotals = false; // the totals below the grid (and the recent prices) follow
    int moveToCol = 0;          // the grid's current column moves here (same row); 0 stays
    QString warning;            // shown in a warning box (the validation has ended)
};

// What a kind of bill does with the figures of its lines.
struct LineRuleOptions {
    // The line amount is Q*P*Z/10 + Q2*P2 + A1 + A2 + A3 with the amount before discount and the
    // discount amount beside it, and the discount, discount amount, adjustments and second
    // quantity and price have their rules. Without: the amount is Q*P and those cells run none.
    bool discount = true;
    // A recognised product is priced for the bill's customer: by the price source, times the
    // customer's discount rate when PRICEZHEKOU says so, with the second price of the last bill
    // and the cost into FGRCB. Without: the product's cost price is the line's price.
    bool customerPrice = true;
    // A typed name or 规格 writes the product's unit and linked properties only into
    // cells that are empty, so what the user typed there stays (the code always follows the
    // product). Without: the product's unit and properties replace what the line held.
    bool fillEmptyOnly = false;
    // A product picked in the drop-down is priced at its cost whatever AutoFillPrice says, and
    // its weight is emptied with its quantity and amount: the line starts afresh.
    bool dropDownAtCost = false;

    // Which recognised products take the customer's discount rate (PRICEZHEKOU "1"), and so
    // want a customer before they are priced: one found by its code, one picked in the product
    // drop-down, one added by the picker or a barcode. A product that does not take the rate is
    // priced by the price source alone, whatever PRICEZHEKOU says and with or without a
    // customer. A typed name or 规格 takes the rate in any case.
    bool codeAtRate = true;
    bool dropDownAtRate = true;
    bool addedAtRate = true;
    // What a pieces rule that fails (a text that is no number) empties.
    enum class PiecesFailure {
        AllFigures,        // quantities, amounts and adjustments
        QuantitiesAmounts, // FQTY, FQTY2, FAMOUNT, FAMOUNTBEFORE, FZHEKOUAMOUNT
        QuantityAmount,    // FQTY and FAMOUNT
    };
    PiecesFailure piecesFailure = PiecesFailure::AllFigures;
    // A product added by the picker or a barcode gets its factory price first; the price fill
    // (AutoFillPrice "1") replaces it.
    bool addedAtFactoryPrice = false;
};

// The delivery note's options: everything on.
LineRuleOptions DeliveryNoteLineOptions();
// The sales return's options: the delivery note's, but a product found by its code, picked in
// the drop-down (as the order's) or added priced as the price source gives it (no customer
// rate), an added one starting at its factory price, and a failed pieces count keeping the
// adjustments.
LineRuleOptions ReturnLineOptions();
// The stock bills' options: no discount, lines priced at cost, the fill keeps typed cells, a
// picked product at cost.
LineRuleOptions StockBillLineOptions();
// The sales order's options: the amount is quantity times price (no discount, second unit or
// adjustments); a typed name or 规格 fills only empty cells and is priced at the customer's rate
// when PRICEZHEKOU says so, a product found by its code, picked or added at the price source's
// price; a failed pieces count empties only quantity and amount.
LineRuleOptions OrderLineOptions();

// The product fields a line takes over from the product master.
struct ProductLine {
    QString modelId;
    QString bianma, name, xinghao, guige, unit, unit2, pinyin, costPrice;
    QString linkProperty[5];
    QString factoryPrice;
};
// The product with that key; nullopt when there is none.
std::optional<ProductLine> ProductById(Db &db, const QString &modelId);
// The one product with that code (compared without regard to case); nullopt when no product or
// several have it.
std::optional<ProductLine> ProductByCode(Db &db, const QString &code);
// The first product (lowest key) of that name and size, each compared without regard
// to case; nullopt when there is none.
std::optional<ProductLine> ProductByNameGuige(Db &db, const QString &name, const QString &guige);

// Writes the product fields a line takes from a product recognised by its key or code: FNAME,
// FXINGHAO, FGUIGE, FUNIT, FUNIT2, the default tax rate FSHUILV and FLINKPROPERTY1..5.
void WriteLineProduct(LineCells &cells, int row, const ProductLine &product);

// The default prices of a product on a line.
struct LinePrices {
    QString price;  // FPRICE
    QString price2; // FPRICE2
};

// How the price fill of a recognised product goes.
enum class PriceFillResult {
    Off,        // AutoFillPrice is not "1": nothing was written
    Filled,     // cost and prices written (a price may be empty: none found)
    NoCustomer, // the customer's discount rate applies and no customer is entered: the cost may
                // be written, the prices are not; the caller ends its work there
};

// The name or size of a line's product as being typed: the grid stores the text only after the
// rules ran, so look-ups of the product take it from here instead of the cell.
struct TypedProduct {
    std::optional<QString> name;
    std::optional<QString> guige;
};

// The rules of one grid for one customer. Cheap to make: the window makes one per validation
// (the columns may have been moved since the last one). Column positions are looked up once.
class LineRules {
public:
    LineRules(Db &db, LineCells &cells, const LineRuleOptions &options, const QString &customer);

    // The cell-validation of a line: `value` is the typed text and may be rewritten (a
    // formatted number); col and row address the typed cell. Never throws.
    CellValidateOutcome validate(int col, int row, QString &value);

    // The default prices of the product (name, guige) for the bill's customer. `lookUp` false
    // gives empty prices (nothing to look up) after the customer check. With the customer's
    // rate (PRICEZHEKOU "1") and no customer: nullopt. `secondPriceAtRate`: the rate mode
    // also takes the second price from the last bill (a product recognised by its code or
    // picked; a typed name leaves it empty). Database errors propagate.
    std::optional<LinePrices> defaultPrices(const QString &name, const QString &guige, bool lookUp,
                                            bool secondPriceAtRate);

    // The price fill of a line whose product cells were just written from `product` (a typed
    // code, a drop-down pick, a product added by the picker or a barcode): with AutoFillPrice
    // "1" the cost FGRCB and the prices FPRICE and FPRICE2 of the product named by the line's
    // FXINGHAO and FGUIGE cells. No amount is computed. Database errors propagate.
    // `atRate` false prices the product without the customer's rate, never wanting a customer.
    PriceFillResult fillProductPrices(int row, const ProductLine &product, bool atRate = true);

    // Line amount: FAMOUNT = Q*P*Z/10 + Q2*P2 + A1 + A2 + A3, FAMOUNTBEFORE the same without
    // the discount, FZHEKOUAMOUNT their difference as written (without the discount option:
    // FAMOUNT = Q*P). Operands from the line's cells unless `field` names one supplied as
    // `typed` (the text being validated). Throws LineRuleStopped when an operand is no number.
    void lineAmount(int row, const QString &field = QString(), const QString &typed = QString());

    // FWEIGHT := LineWeight of q by the line's product. Every rule that sets the quantity (a
    // typed one, the size, the pieces, the derived inputs, the amount by unit, a product added
    // or picked) and every rule that changes the line's product (its code, name or size typed,
    // a product added) leaves the weight of the line's quantity of the line's product.
    void weightStep(int row, const QString &q);

    // Takes the product picked in the product drop-down (the seven texts of its item) into the
    // line and fills its prices. True when the cursor goes on to the quantity; false when
    // nothing was found (nothing written) or the price fill wanted a customer.
    bool takeDropDownProduct(int row, const QStringList &item);

    // Writes a product added by the product picker or the barcode box into `row`: its code and
    // product fields, the default tax rate; the discount, discount amount, second quantity and
    // price and the adjustments emptied. With AutoFillPrice "1" the cost and prices follow
    // (fillProductPrices; without a customer where the rate wants one it ends there), then the
    // quantity every added product gets (TIAOMAINPUTQTY; empty leaves quantity, amounts and
    // weight empty) with its amount before and after discount, both price * quantity, and its
    // weight by the weight step, as a typed quantity gets it. The quantity
    // and amounts are left as they were when prices are not filled. A quantity or price that is
    // no number ends it with the cells written so far; database errors propagate.
    void addProduct(int row, const ProductLine &product);

private:
    int col(const char *field);
    QString text(const char *field, int row);
    void setText(const char *field, int row, const QString &text);
    double number(const char *field, int row, const char *emptyDefault);
    // A field of the line's product; `typed` stands for the name or size cell being typed.
    QString productField(const QString &field, int row, const TypedProduct &typed = {});
    void weightStep(int row, const QString &q, const TypedProduct &typed);
    void weightOfQuantity(int row, const TypedProduct &typed);
    // After a rule: the weight of the quantity the rule set, or of the line's quantity when the
    // rule changed the line's product from the one that `productBefore` (productKey) named.
    void weightAfterRule(int row, const QString &productBefore, const TypedProduct &typed);
    // The product the line names: its name and size as the look-ups compare them.
    QString productKey(int row, const TypedProduct &typed);
    double adjustmentsOf(int row);

    // The rule of the typed field `key` (FieldKey); throws where a step stops.
    CellValidateOutcome rule(const QString &key, int row, QString &value);
    CellValidateOutcome codeRule(int row, const QString &value);
    CellValidateOutcome nameGuigeRule(int row, const QString &key, QString &value);
    bool guigeToQuantity(int row, const QString &value);
    void piecesRule(int row, const QString &value);
    void derivedQuantityRule(int row, int input, QString &value);
    void unitAmountStep(int row, const QString &unit, double a, double c, double price);
    void discountAmountRule(int row, QString &value);
    void adjustmentRule(int row, const QString &key, QString &value);

    Db &db_;
    LineCells &cells_;
    LineRuleOptions options_;
    QString customer_;
    QHash<QString, int> cols_;
    bool quantitySet_ = false; // a rule wrote FQTY since the validation began
};

// Thrown by the public steps of LineRules when an operand is no number.
struct LineRuleStopped {};

// What a line of quantity `q` (a cell's text, read the tolerant way) weighs by its product's unit
// weight `unitWeight` (cqproduct.FWeight as text): q times it in the weight mask; empty when the
// product has none; nullopt when the unit weight is no number, which leaves the line's weight as
// it was (a weight typed for such a product stays). The one rule every editor and every import
// weighs a line by. Throws LineRuleStopped when q is no number and the unit weight is one.
std::optional<QString> LineWeight(const QString &unitWeight, const QString &q);

// The unit weight (cqproduct.FWeight as text) of the first product (lowest key) of that name and
// size, each compared without regard to case; empty when there is none.
QString ProductUnitWeight(Db &db, const QString &name, const QString &guige);

// The weights of lines taken over from other bills: order lines into a delivery note, delivery
// lines into a goods-out bill. A line taken whole keeps the weight it has, typed or worked out. A
// part of a line weighs what its quantity weighs by the product's unit weight (LineWeight), as
// that quantity typed on the line would; where the product gives no weight (none, or a unit
// weight that is no number) the part takes its share of the line's weight, so a weight typed for
// such a product is divided among the parts, never dropped. Unit weights are looked up once per
// product; database errors propagate.
class TakenOverWeights {
public:
    explicit TakenOverWeights(Db &db) : db_(db) {}
    // The weight, in the weight mask, of `taken` of a line of quantity `lineQty` and weight
    // `lineWeight` of the product (name, guige); `taken` counts as the line shows it, in the
    // quantity mask.
    QString weight(const QString &name, const QString &guige, double lineQty, double lineWeight,
                   double taken);

private:
    Db &db_;
    QHash<QString, QString> unitWeights_; // by name and size as compared
};

// The delivery note's cell-validation (LineRules with the delivery note's options).
CellValidateOutcome SaleLineCellValidate(Db &db, LineCells &cells, int col, int row, QString &value,
                                         const QString &customer);

// The delivery note's line amount (LineRules::lineAmount).
void SaleLineAmount(LineCells &cells, int row, const QString &field = QString(),
                    const QString &typed = QString());

// The row a product added by the picker or a barcode goes into: the one after the last line that
// holds a product name or size (1 when none does). Empty lines above it are not
// reused. It is lastRow() + 1 when the last line is used: the caller appends a line first.
int RowForAddedProduct(const LineCells &cells);

// The delivery note's added product (LineRules::addProduct).
void SaleLineAddProduct(Db &db, LineCells &cells, int row, const ProductLine &product,
                        const QString &customer);

// The product of a scanned barcode (cqproduct.ftiaoma, as scanned): its key, the lowest when
// several products carry the code; nullopt when none does or the code is empty.
std::optional<qint64> ProductIdByBarcode(Db &db, const QString &barcode);

// The delivery note's drop-down pick (LineRules::takeDropDownProduct).
bool SaleLineTakeDropDownProduct(Db &db, LineCells &cells, int row, const QStringList &item,
                                 const QString &customer = QString());

// The text of the recent-prices panel for a product: up to five distinct pairs of date and
// price of past lines of `lineTable` (every kind and status; the delivery notes' table unless
// a kind names its own), newest first, one line each as
// date + "【" + price + "】"; then, when the current price and the newest past price are both
// numbers other than 0, an empty line and "价格比率【" + (current - newest) / newest * 100 in the
// price mask + "%】". SHOW5CUSPRICE "1" counts only the lines of `customer` (letter case
// ignored), "0" every line; another value gives "". Database errors propagate.
QString RecentPricesText(Db &db, const QString &name, const QString &guige, const QString &price,
                         const QString &customer, const char *lineTable = "cqsalebill");

} // namespace vorda
