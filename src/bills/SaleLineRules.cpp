#include "bills/SaleLineRules.h"

#include "base/Numbers.h"
#include "base/ProductPrice.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"

#include <cmath>
#include <vector>

namespace vorda {

namespace {

const char *const kGuigeWarning = "规格必须由数字和分隔符号[%1]组成！";

// A product named by name and size, each compared without regard to case (the way the
// expression index on cqproduct spells it; a missing size equals an empty one).
const char *const kByNameGuige =
    " where upper(FXinghao)=upper(?) and coalesce(upper(FGuige),'')=upper(?)";

const char *const kProductColumns =
    "FModelID,FBianma,FName,FXinghao,FGuige,FUnit,FUnit2,FXINGHAOPYM,FCBPrice,FLinkProperty1,"
    "FLinkProperty2,FLinkProperty3,FLinkProperty4,FLinkProperty5,FFactoryPrice";

// A null text would be bound as NULL, which equals nothing.
QString bound(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

bool on(const QString &flag)
{
    return flag == QLatin1String("1");
}

// A number read the tolerant way (trimmed, "," removed); an empty text stands for
// `emptyDefault`. A text that is no number ends the rule.
double tolerant(const QString &text, const char *emptyDefault = "0.00")
{
    const QString t = text.trimmed();
    bool ok = false;
    const double v = StrToNum(t.isEmpty() ? QString::fromLatin1(emptyDefault) : t, &ok);
    if (!ok)
        throw LineRuleStopped{};
    return v;
}

// A number written as it is, "," not removed: the parts of a size and the unit weight
// of a product are no formatted amounts.
std::optional<double> strict(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char(',')))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A field of the first product (lowest key) of that name and size.
QString productFieldOf(Db &db, const QString &field, const QString &name, const QString &guige)
{
    return GetFieldValue(db, QStringLiteral("cqproduct"), field,
                         QString::fromLatin1(kByNameGuige) + QStringLiteral(" order by FModelID"),
                         {bound(name.trimmed()), bound(guige.trimmed())});
}

// A product's name and size as lines compare them: trimmed, whatever their letter case.
QString productKeyOf(const QString &name, const QString &guige)
{
    return name.trimmed().toUpper() + QLatin1Char('\n') + guige.trimmed().toUpper();
}

double finite(double v)
{
    if (!std::isfinite(v))
        throw LineRuleStopped{}; // a division by zero
    return v;
}

ProductLine productOf(const Query &q)
{
    ProductLine p;
    p.modelId = q.text(0);
    p.bianma = q.text(1);
    p.name = q.text(2);
    p.xinghao = q.text(3);
    p.guige = q.text(4);
    p.unit = q.text(5);
    p.unit2 = q.text(6);
    p.pinyin = q.text(7);
    p.costPrice = q.text(8);
    for (int i = 0; i < 5; ++i)
        p.linkProperty[i] = q.text(9 + i);
    p.factoryPrice = q.text(14);
    return p;
}

// The line amount, the one formula every rule that prices a line uses. get(field) reads a
// cell of the line, set(field, text) writes one.
template <class Get, class Set>
void lineAmountOf(Get get, Set set, const LineRuleOptions &options, const QString &field,
                  const QString &typed)
{
    const QString typedKey = FieldKey(field);
    auto op = [&](const char *name, const char *emptyDefault) {
        return tolerant(FieldKey(QString::fromLatin1(name)) == typedKey ? typed : get(name),
                        emptyDefault);
    };
    const double q = op("FQTY", "0.00");
    const double p = op("FPRICE", "0.00");
    if (!options.discount) {
        set("FAMOUNT", FormatFloat(SysParas.jineround, q * p));
        return;
    }
    const double q2 = op("FQTY2", "0.00");
    const double p2 = op("FPRICE2", "0.00");
    const double z = op("FZHEKOU", "10.00");
    const double adjustments =
        op("FTJAmount1", "0.00") + op("FTJAmount2", "0.00") + op("FTJAmount3", "0.00");

    const QString amount = FormatFloat(SysParas.jineround, q * p * z / 10 + q2 * p2 + adjustments);
    const QString before = FormatFloat(SysParas.jineround, q * p + q2 * p2 + adjustments);
    set("FAMOUNT", amount);
    set("FAMOUNTBEFORE", before);
    // The discount amount is the difference of the two texts as written, so the three cells
    // always add up as shown.
    set("FZHEKOUAMOUNT", FormatFloat(SysParas.jineround, tolerant(before) - tolerant(amount)));
}

// The typed number written back with the mask, when something was typed.
void formatTyped(QString &value, const QString &mask)
{
    if (!value.trimmed().isEmpty())
        value = FormatFloat(mask, tolerant(value));
}

} // namespace

LineRuleOptions DeliveryNoteLineOptions()
{
    return LineRuleOptions{};
}

LineRuleOptions StockBillLineOptions()
{
    LineRuleOptions o;
    o.discount = false;
    o.customerPrice = false;
    o.fillEmptyOnly = true;
    o.dropDownAtCost = true;
    return o;
}

LineRuleOptions ReturnLineOptions()
{
    LineRuleOptions o;
    o.codeAtRate = false;
    o.dropDownAtRate = false;
    o.addedAtRate = false;
    o.addedAtFactoryPrice = true;
    o.piecesFailure = LineRuleOptions::PiecesFailure::QuantitiesAmounts;
    return o;
}

LineRuleOptions OrderLineOptions()
{
    LineRuleOptions o;
    o.discount = false;
    o.fillEmptyOnly = true;
    o.codeAtRate = false;
    o.dropDownAtRate = false;
    o.addedAtRate = false;
    o.piecesFailure = LineRuleOptions::PiecesFailure::QuantityAmount;
    return o;
}

LineRules::LineRules(Db &db, LineCells &cells, const LineRuleOptions &options,
                     const QString &customer)
    : db_(db), cells_(cells), options_(options), customer_(customer.trimmed())
{
}

double LineRules::adjustmentsOf(int row)
{
    // A kind without discount has no adjustments either: its amount is quantity times price.
    if (!options_.discount)
        return 0;
    return number("FTJAmount1", row, "0.00") + number("FTJAmount2", row, "0.00") +
           number("FTJAmount3", row, "0.00");
}

int LineRules::col(const char *field)
{
    const QString key = FieldKey(QString::fromLatin1(field));
    auto it = cols_.constFind(key);
    if (it != cols_.constEnd())
        return *it;
    const int c = cells_.findCol(key);
    cols_.insert(key, c);
    return c;
}

QString LineRules::text(const char *field, int row)
{
    const int c = col(field);
    return c > 0 ? cells_.cell(c, row) : QString();
}

void LineRules::setText(const char *field, int row, const QString &text)
{
    const int c = col(field);
    if (c <= 0)
        return;
    cells_.setCell(c, row, text);
    if (c == col("FQTY"))
        quantitySet_ = true;
}

double LineRules::number(const char *field, int row, const char *emptyDefault)
{
    return tolerant(text(field, row), emptyDefault);
}

QString LineRules::productField(const QString &field, int row, const TypedProduct &typed)
{
    return productFieldOf(db_, field, typed.name ? *typed.name : text("FXINGHAO", row),
                          typed.guige ? *typed.guige : text("FGUIGE", row));
}

QString LineRules::productKey(int row, const TypedProduct &typed)
{
    return productKeyOf(typed.name ? *typed.name : text("FXINGHAO", row),
                        typed.guige ? *typed.guige : text("FGUIGE", row));
}

void LineRules::lineAmount(int row, const QString &field, const QString &typed)
{
    lineAmountOf([&](const char *name) { return text(name, row); },
                 [&](const char *name, const QString &t) { setText(name, row, t); }, options_,
                 field, typed);
}

void LineRules::weightStep(int row, const QString &q)
{
    weightStep(row, q, TypedProduct{});
}

void LineRules::weightStep(int row, const QString &q, const TypedProduct &typed)
{
    if (const std::optional<QString> w =
            LineWeight(productField(QStringLiteral("FWeight"), row, typed), q))
        setText("FWEIGHT", row, *w);
}

// The weight of the quantity a rule left on the line, an empty one weighing nothing, as a typed
// quantity's weight is worked out: a bill whose quantities came from sizes, pieces or derived
// inputs, or whose product was corrected, must not carry the weight of what was typed before.
void LineRules::weightOfQuantity(int row, const TypedProduct &typed)
{
    const QString q = text("FQTY", row);
    weightStep(row, q.trimmed().isEmpty() ? QStringLiteral("0.00") : q, typed);
}

void LineRules::weightAfterRule(int row, const QString &productBefore, const TypedProduct &typed)
{
    // A line without quantity has nothing to weigh when only its product changed: a fresh line
    // stays without weight, and a weight typed there stays.
    const bool productChanged = productKey(row, typed) != productBefore;
    if (quantitySet_ || (productChanged && !text("FQTY", row).trimmed().isEmpty()))
        weightOfQuantity(row, typed);
}

std::optional<LinePrices> LineRules::defaultPrices(const QString &name, const QString &guige,
                                                   bool lookUp, bool secondPriceAtRate)
{
    LinePrices p;
    const QString mode = SysParas.PRICEZHEKOU;
    if (mode == QLatin1String("0")) {
        if (lookUp) {
            p.price = GetProductPrice(db_, name, guige, customer_);
            if (col("FPRICE2") > 0)
                p.price2 = GetLastSalePrice(db_, name, guige);
        }
        return p;
    }
    if (mode != QLatin1String("1"))
        return p; // no rule: both prices stay empty
    if (lookUp && secondPriceAtRate && col("FPRICE2") > 0)
        p.price2 = GetLastSalePrice(db_, name, guige);
    if (customer_.isEmpty())
        return std::nullopt;
    if (!lookUp)
        return p;
    // The customer's discount rate; none (or 0) means the full price.
    const QString rateText =
        GetFieldValue(db_, QStringLiteral("picuslink"), QStringLiteral("FZHEKOU"),
                      QStringLiteral(" where FParentID<>0 and "
                                     "upper(fname)=upper(?) order by FItemID"),
                      {customer_});
    double rate = tolerant(rateText, "1");
    if (rate == 0)
        rate = 1;
    const QString price = GetProductPrice(db_, name, guige, customer_);
    if (!price.isEmpty())
        p.price = FloatToStr(rate * tolerant(price));
    return p;
}

PriceFillResult LineRules::fillProductPrices(int row, const ProductLine &product, bool atRate)
{
    if (!on(SysParas.AutoFillPrice))
        return PriceFillResult::Off;
    if (!options_.customerPrice) {
        setText("FPRICE", row, product.costPrice);
        return PriceFillResult::Filled;
    }
    setText("FGRCB", row, product.costPrice);
    const QString name = text("FXINGHAO", row).trimmed();
    const QString guige = text("FGUIGE", row).trimmed();
    LinePrices prices;
    if ((!name.isEmpty() || !guige.isEmpty()) && !atRate) {
        prices.price = GetProductPrice(db_, name, guige, customer_);
        if (col("FPRICE2") > 0)
            prices.price2 = GetLastSalePrice(db_, name, guige);
    } else if (!name.isEmpty() || !guige.isEmpty()) {
        const std::optional<LinePrices> found = defaultPrices(name, guige, true, true);
        if (!found)
            return PriceFillResult::NoCustomer;
        prices = *found;
    }
    setText("FPRICE", row, prices.price);
    setText("FPRICE2", row, prices.price2);
    return PriceFillResult::Filled;
}

void WriteLineProduct(LineCells &cells, int row, const ProductLine &p)
{
    cells.setText(QStringLiteral("FNAME"), row, p.name);
    cells.setText(QStringLiteral("FXINGHAO"), row, p.xinghao);
    cells.setText(QStringLiteral("FGUIGE"), row, p.guige);
    cells.setText(QStringLiteral("FUNIT"), row, p.unit);
    cells.setText(QStringLiteral("FUNIT2"), row, p.unit2);
    cells.setText(QStringLiteral("FSHUILV"), row, SysParas.DEFAULTSHUILV);
    for (int i = 0; i < 5; ++i)
        cells.setText(QStringLiteral("FLINKPROPERTY%1").arg(i + 1), row, p.linkProperty[i]);
}

// A typed product code: the one product with that code fills the line and is priced, and the
// cursor goes to the quantity. An unknown or shared code leaves the line as it is.
CellValidateOutcome LineRules::codeRule(int row, const QString &value)
{
    const QString code = value.trimmed();
    if (code.isEmpty())
        return {}; // nothing typed: no refresh either
    CellValidateOutcome out;
    out.refreshTotals = true;
    const std::optional<ProductLine> product = ProductByCode(db_, code);
    if (!product)
        return out;
    WriteLineProduct(cells_, row, *product);
    switch (fillProductPrices(row, *product, options_.codeAtRate)) {
    case PriceFillResult::NoCustomer:
        return {}; // the product stays, without price; nothing else follows
    case PriceFillResult::Filled:
        lineAmount(row);
        break;
    case PriceFillResult::Off:
        break;
    }
    out.moveToCol = col("FQTY");
    return out;
}

// A typed product name or size: the product of that pair gives the line its code,
// units and linked properties (its description stays) and is priced.
CellValidateOutcome LineRules::nameGuigeRule(int row, const QString &key, QString &value)
{
    const QString typed = value.trimmed();
    const bool nameTyped = key == QLatin1String("FXINGHAO");
    const QString name = nameTyped ? typed : text("FXINGHAO", row).trimmed();
    const QString guige = nameTyped ? text("FGUIGE", row).trimmed() : typed;

    std::optional<ProductLine> product;
    if (!typed.isEmpty()) {
        setText("FSHUILV", row, SysParas.DEFAULTSHUILV);
        product = ProductByNameGuige(db_, name, guige);
        if (options_.fillEmptyOnly) {
            // Only empty cells take the product's values (an unknown product gives empty
            // ones); the code follows whenever the product has one.
            auto fillEmpty = [&](const QString &field, const QString &productValue) {
                if (cells_.text(field, row).trimmed().isEmpty())
                    cells_.setText(field, row, productValue);
            };
            fillEmpty(QStringLiteral("FUNIT"), product ? product->unit : QString());
            fillEmpty(QStringLiteral("FUNIT2"), product ? product->unit2 : QString());
            if (product && !product->bianma.isEmpty())
                setText("FBIANMA", row, product->bianma);
            for (int i = 0; i < 5; ++i)
                fillEmpty(QStringLiteral("FLINKPROPERTY%1").arg(i + 1),
                          product ? product->linkProperty[i] : QString());
        } else {
            if (product) {
                if (!product->unit.isEmpty())
                    setText("FUNIT", row, product->unit);
                if (!product->unit2.isEmpty())
                    setText("FUNIT2", row, product->unit2);
                if (!product->bianma.isEmpty())
                    setText("FBIANMA", row, product->bianma);
            }
            // The linked properties follow the pair typed, also to empty.
            for (int i = 0; i < 5; ++i)
                cells_.setText(QStringLiteral("FLINKPROPERTY%1").arg(i + 1), row,
                               product ? product->linkProperty[i] : QString());
        }
    }

    if (on(SysParas.AutoFillPrice)) {
        LinePrices prices;
        if (!options_.customerPrice) {
            if (product)
                prices.price = product->costPrice;
            setText("FPRICE", row, prices.price);
        } else {
            const QString mode = SysParas.PRICEZHEKOU;
            if (mode == QLatin1String("0") || mode == QLatin1String("1")) {
                const std::optional<LinePrices> found =
                    defaultPrices(name, guige, !typed.isEmpty(), false);
                if (!found)
                    return {}; // the customer's rate wants a customer: the line stops here
                prices = *found;
                if (!typed.isEmpty())
                    setText("FGRCB", row, product ? product->costPrice : QString());
            }
            setText("FPRICE", row, prices.price);
            setText("FPRICE2", row, prices.price2);
        }
        lineAmount(row);
    }

    CellValidateOutcome out;
    if (on(SysParas.GuigeToQty) && !nameTyped && !guigeToQuantity(row, value)) {
        out.warning = QString::fromUtf8(kGuigeWarning).arg(SysParas.GuigeToQtyFG);
        return out;
    }
    out.refreshTotals = true;
    return out;
}

// The quantity as the product of the numbers of the size ("1200*600*3"), divided by
// the divisor of the parameters; the line's amount at its price, without discount. False when
// the size is no product of numbers (the caller warns).
bool LineRules::guigeToQuantity(int row, const QString &value)
{
    for (const char *emptied : {"FZHEKOU", "FZHEKOUAMOUNT", "FAMOUNT", "FAMOUNTBEFORE", "FQTY"})
        setText(emptied, row, QString());
    const QString separator = SysParas.GuigeToQtyFG;
    const QString guige = value.trimmed();
    const QStringList parts = separator.isEmpty()
                                  ? (guige.isEmpty() ? QStringList() : QStringList{guige})
                                  : SplitString(guige, separator.at(0));
    std::vector<double> numbers;
    for (const QString &part : parts) {
        const std::optional<double> n = strict(part);
        if (!n)
            return false;
        numbers.push_back(*n);
    }
    const double divisor = strict(SysParas.GuigeToQtyFM).value_or(1.0);
    double product = 1.0;
    for (double n : numbers)
        product *= n;
    if (divisor == 0)
        return false;
    const double qty = product / divisor;
    if (!std::isfinite(qty))
        return false;
    setText("FQTY", row, FormatFloat(SysParas.qtyround, qty));
    const QString priceText = text("FPRICE", row).trimmed();
    if (!priceText.isEmpty()) {
        bool ok = false;
        const double price = StrToNum(priceText, &ok);
        if (!ok)
            return false;
        setText("FAMOUNT", row, FormatFloat(SysParas.jineround, qty * price));
    }
    for (int i = 0; i < 5 && i < parts.size(); ++i)
        cells_.setText(QStringLiteral("FGUIGE%1").arg(i + 1), row, parts[i]);
    return true;
}

// Pieces times the product's quantity per piece give the quantity, then amount and weight.
void LineRules::piecesRule(int row, const QString &value)
{
    QString perPiece = productField(QStringLiteral("FJIANQTY"), row).trimmed();
    if (perPiece.isEmpty())
        perPiece = QStringLiteral("0");
    try {
        const QString qty =
            FormatFloat(SysParas.qtyround, tolerant(value) * tolerant(perPiece, "0"));
        setText("FQTY", row, qty);
        lineAmount(row, QStringLiteral("FQTY"), qty);
    } catch (...) {
        // Whatever failed leaves the line without quantity and amounts, silently.
        using F = LineRuleOptions::PiecesFailure;
        static const std::vector<const char *> quantityAmount = {"FQTY", "FAMOUNT"};
        static const std::vector<const char *> quantitiesAmounts = {
            "FQTY", "FQTY2", "FAMOUNT", "FAMOUNTBEFORE", "FZHEKOUAMOUNT"};
        static const std::vector<const char *> allFigures = {
            "FQTY",          "FQTY2",      "FAMOUNT",    "FAMOUNTBEFORE",
            "FZHEKOUAMOUNT", "FTJAmount1", "FTJAmount2", "FTJAmount3"};
        const std::vector<const char *> &emptied =
            options_.piecesFailure == F::QuantityAmount      ? quantityAmount
            : options_.piecesFailure == F::QuantitiesAmounts ? quantitiesAmounts
                                                             : allFigures;
        for (const char *field : emptied)
            setText(field, row, QString());
    }
}

// The quantity from the four derived-quantity inputs by the formula of the parameters.
void LineRules::derivedQuantityRule(int row, int input, QString &value)
{
    for (const char *emptied :
         {"FZHEKOU", "FZHEKOUAMOUNT", "FAMOUNT", "FAMOUNTBEFORE", "FQTY", "FQTY2"})
        setText(emptied, row, QString());
    const QString unit = input <= 3 ? text("FUNIT", row).trimmed() : QString();
    const double price = number("FPRICE", row, "0.00");
    const double adjustments = adjustmentsOf(row);
    const QString formula = SysParas.TUIDAOSUANFA;
    // An input left empty does not change a product, nor a sum.
    const char *otherDefault = formula == QLatin1String("0") ? "1.00" : "0.00";
    double in[4];
    for (int i = 0; i < 4; ++i) {
        static const char *const fields[] = {"FTDQTY1", "FTDQTY2", "FTDQTY3", "FTDQTY4"};
        in[i] =
            i + 1 == input ? tolerant(value, "0.00") : tolerant(text(fields[i], row), otherDefault);
    }
    const double a = in[0], b = in[1], c = in[2], d = in[3];
    double top = 0;
    switch (formula.size() == 1 ? formula.at(0).unicode() : 0) {
    case '0':
        top = a * b * c * d;
        break;
    case '1':
        top = a + b + c + d;
        break;
    case '2':
        top = a - b - c - d;
        break;
    case '3':
        top = a + b - c - d;
        break;
    case '4':
        top = a * b + c * d;
        break;
    case '5':
        top = a * b + c + d;
        break;
    default:
        throw LineRuleStopped{}; // no formula: the quantity stays empty
    }
    // The divisor has no default here: without one the rule stops.
    const std::optional<double> divisor = strict(SysParas.GuigeToQtyFM);
    if (!divisor || *divisor == 0)
        throw LineRuleStopped{};
    setText("FQTY", row, FormatFloat(SysParas.qtyround, finite(top / *divisor)));
    const double quantity = number("FQTY", row, "0.00");
    setText("FAMOUNT", row, FormatFloat(SysParas.jineround, quantity * price + adjustments));
    formatTyped(value, SysParas.qtyround);
    if (input <= 3)
        unitAmountStep(row, unit, a, c, price);
}

// Goods sold by the metre or by the piece are priced by their dimensions, when the parameters
// say so: the quantity is then left empty.
void LineRules::unitAmountStep(int row, const QString &unit, double a, double c, double price)
{
    if (!on(SysParas.GGAUTOUNITCALC))
        return;
    if (unit == QStringLiteral("平方"))
        return;
    setText("FQTY", row, QString());
    if (unit.isEmpty()) {
        setText("FAMOUNT", row, QString());
        return;
    }
    const double adjustments = adjustmentsOf(row);
    const double amount =
        unit == QStringLiteral("米") ? a * c * price / 1000 + adjustments : c * price + adjustments;
    setText("FAMOUNT", row, FormatFloat(SysParas.jineround, amount));
}

// A typed discount amount: the amount follows from the amount before discount; the rate is
// left as it is.
void LineRules::discountAmountRule(int row, QString &value)
{
    const double before = number("FAMOUNTBEFORE", row, "0.00");
    setText("FAMOUNT", row, FormatFloat(SysParas.jineround, before - tolerant(value)));
    formatTyped(value, SysParas.jineround);
}

// A typed adjustment: the amount before discount takes it, and the amount keeps the discount
// amount (not the rate).
void LineRules::adjustmentRule(int row, const QString &key, QString &value)
{
    const double discountAmount = number("FZHEKOUAMOUNT", row, "0.00");
    auto op = [&](const char *name) {
        return FieldKey(QString::fromLatin1(name)) == key ? tolerant(value)
                                                          : number(name, row, "0.00");
    };
    const double before = op("FQTY") * op("FPRICE") + op("FQTY2") * op("FPRICE2") +
                          op("FTJAmount1") + op("FTJAmount2") + op("FTJAmount3");
    setText("FAMOUNTBEFORE", row, FormatFloat(SysParas.jineround, before));
    setText("FAMOUNT", row,
            FormatFloat(SysParas.jineround, number("FAMOUNTBEFORE", row, "0.00") - discountAmount));
    formatTyped(value, SysParas.jineround);
}

CellValidateOutcome LineRules::validate(int col, int row, QString &value)
{
    if (col <= 0)
        return {};
    const QString typed = value;
    quantitySet_ = false;
    const QString key = FieldKey(cells_.fieldName(col));
    // The name or size being typed names the product whose weight the line takes.
    TypedProduct typedProduct;
    if (key == QLatin1String("FXINGHAO"))
        typedProduct.name = typed;
    else if (key == QLatin1String("FGUIGE"))
        typedProduct.guige = typed;
    const QString productBefore = productKey(row, {});
    try {
        CellValidateOutcome out = rule(key, row, value);
        weightAfterRule(row, productBefore, typedProduct);
        return out;
    } catch (...) {
        // Whatever failed (a text that is no number, a database error), the line keeps what
        // was written so far and the typed text stays as typed; a quantity or product the rule
        // changed before it stopped still gives the weight.
        value = typed;
        try {
            weightAfterRule(row, productBefore, typedProduct);
        } catch (...) {
        }
        return {};
    }
}

CellValidateOutcome LineRules::rule(const QString &key, int row, QString &value)
{
    const QString typed = value;
    CellValidateOutcome out;
    out.refreshTotals = true;
    auto is = [&key](const char *field) { return key == QLatin1String(field); };
    if (is("FBIANMA"))
        return codeRule(row, value);
    if (is("FXINGHAO") || is("FGUIGE"))
        return nameGuigeRule(row, key, value);
    if (is("FJIANQTY")) {
        piecesRule(row, value);
    } else if (is("FQTY")) {
        lineAmount(row, key, value);
        weightStep(row, value.trimmed().isEmpty() ? QStringLiteral("0.00") : value);
        formatTyped(value, SysParas.qtyround);
    } else if (is("FPRICE")) {
        lineAmount(row, key, value);
        formatTyped(value, SysParas.priceround);
        if (on(SysParas.GGAUTOUNITCALC))
            unitAmountStep(row, text("FUNIT", row).trimmed(), number("FTDQTY1", row, "0.00"),
                           number("FTDQTY3", row, "0.00"), tolerant(typed));
    } else if (is("FTDQTY1") || is("FTDQTY2") || is("FTDQTY3") || is("FTDQTY4")) {
        derivedQuantityRule(row, key.right(1).toInt(), value);
    } else if (!options_.discount) {
        // no more rules
    } else if (is("FZHEKOU") || is("FPRICE2")) {
        lineAmount(row, key, value);
    } else if (is("FZHEKOUAMOUNT")) {
        discountAmountRule(row, value);
    } else if (is("FTJAMOUNT1") || is("FTJAMOUNT2") || is("FTJAMOUNT3")) {
        adjustmentRule(row, key, value);
    } else if (is("FQTY2")) {
        lineAmount(row, key, value);
        weightStep(row, text("FQTY", row));
    }
    return out;
}

bool LineRules::takeDropDownProduct(int row, const QStringList &item)
{
    if (item.isEmpty())
        return false;
    const QString id = item.value(0).trimmed();
    std::optional<ProductLine> product;
    if (id.isEmpty()) {
        // A past line names its product by name and size, as typed then: found as
        // every look-up by name is, whatever the letter case, an empty size also
        // finding one stored as NULL.
        const QString name = item.value(5).trimmed();
        const QString guige = item.value(6).trimmed();
        if (name.isEmpty() && guige.isEmpty())
            return false;
        product = ProductByNameGuige(db_, name, guige);
    } else {
        product = ProductById(db_, id);
    }
    if (!product)
        return false;
    setText("FBIANMA", row, product->bianma);
    WriteLineProduct(cells_, row, *product);
    setText("FXINGHAOPYM", row, product->pinyin);
    // The line starts afresh: no quantity, so no weight either.
    for (const char *emptied :
         {"FAMOUNT", "FZhekou", "FZhekouAmount", "FQTY", "FQTY2", "FPRICE2", "FWEIGHT"})
        setText(emptied, row, QString());
    if (options_.dropDownAtCost) {
        setText("FPRICE", row, product->costPrice);
        return true;
    }
    return fillProductPrices(row, *product, options_.dropDownAtRate) != PriceFillResult::NoCustomer;
}

void LineRules::addProduct(int row, const ProductLine &product)
{
    const QString productBefore = productKey(row, {});
    setText("FBIANMA", row, product.bianma);
    WriteLineProduct(cells_, row, product);
    for (const char *emptied :
         {"FZhekou", "FZhekouAmount", "FQTY2", "FPRICE2", "FTJAmount1", "FTJAmount2", "FTJAmount3"})
        setText(emptied, row, QString());
    if (options_.addedAtFactoryPrice)
        setText("FPRICE", row, product.factoryPrice);
    if (fillProductPrices(row, product, options_.addedAtRate) != PriceFillResult::Filled) {
        // The quantity stays as it was, and weighs as much of the product added.
        weightAfterRule(row, productBefore, {});
        return;
    }
    const QString quantity = SysParas.TIAOMAINPUTQTY.trimmed();
    if (quantity.isEmpty()) {
        // No quantity, no weight: the row may hold one left from a line it replaces.
        for (const char *emptied : {"FQTY", "FAMOUNT", "FAmountBefore", "FWEIGHT"})
            setText(emptied, row, QString());
        return;
    }
    const double q = tolerant(quantity);
    const QString qty = FormatFloat(SysParas.qtyround, q);
    setText("FQTY", row, qty);
    const QString price = text("FPRICE", row).trimmed();
    const QString amount =
        price.isEmpty() ? QString() : FormatFloat(SysParas.jineround, tolerant(price) * q);
    setText("FAMOUNT", row, amount);
    setText("FAmountBefore", row, amount);
    // The weight of the quantity, as a typed quantity gets it, so that the bill's total weight
    // counts the line.
    weightStep(row, qty);
}

// --- free functions ---

std::optional<QString> LineWeight(const QString &unitWeight, const QString &q)
{
    if (unitWeight.trimmed().isEmpty())
        return QString();
    const std::optional<double> w = strict(unitWeight);
    if (!w)
        return std::nullopt;
    return FormatFloat(SysParas.weighrround, tolerant(q) * *w);
}

QString ProductUnitWeight(Db &db, const QString &name, const QString &guige)
{
    return productFieldOf(db, QStringLiteral("FWeight"), name, guige);
}

QString TakenOverWeights::weight(const QString &name, const QString &guige, double lineQty,
                                 double lineWeight, double taken)
{
    const QString mask = SysParas.weighrround;
    if (taken == lineQty || lineQty == 0)
        return FormatFloat(mask, lineWeight);
    const QString shown = FormatFloat(SysParas.qtyround, taken);
    const QString key = productKeyOf(name, guige);
    auto known = unitWeights_.constFind(key);
    if (known == unitWeights_.constEnd())
        known = unitWeights_.insert(key, ProductUnitWeight(db_, name, guige));
    try {
        const std::optional<QString> w = LineWeight(*known, shown);
        if (w && !w->isEmpty())
            return *w;
    } catch (const LineRuleStopped &) {
    }
    return FormatFloat(mask, lineWeight * StrToNum(shown) / lineQty);
}

int RowForAddedProduct(const LineCells &cells)
{
    const int name = cells.findCol(QStringLiteral("FXINGHAO"));
    const int guige = cells.findCol(QStringLiteral("FGUIGE"));
    auto used = [&](int col, int row) {
        return col > 0 && !cells.cell(col, row).trimmed().isEmpty();
    };
    for (int r = cells.lastRow(); r >= 1; --r)
        if (used(name, r) || used(guige, r))
            return r + 1;
    return 1;
}

void SaleLineAddProduct(Db &db, LineCells &cells, int row, const ProductLine &product,
                        const QString &customer)
{
    try {
        LineRules(db, cells, DeliveryNoteLineOptions(), customer).addProduct(row, product);
    } catch (const LineRuleStopped &) {
        // A quantity or price that is no number: the line keeps what was written.
    }
}

std::optional<qint64> ProductIdByBarcode(Db &db, const QString &barcode)
{
    if (barcode.isEmpty())
        return std::nullopt;
    Query q = db.query(QStringLiteral("select FModelID from cqproduct where ftiaoma=? "
                                      "order by FModelID limit 1"),
                       {barcode});
    if (!q.next())
        return std::nullopt;
    bool ok = false;
    const qint64 id = q.value(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

CellValidateOutcome SaleLineCellValidate(Db &db, LineCells &cells, int col, int row, QString &value,
                                         const QString &customer)
{
    return LineRules(db, cells, DeliveryNoteLineOptions(), customer).validate(col, row, value);
}

void SaleLineAmount(LineCells &cells, int row, const QString &field, const QString &typed)
{
    lineAmountOf([&](const char *name) { return cells.text(QString::fromLatin1(name), row); },
                 [&](const char *name, const QString &t) {
                     cells.setText(QString::fromLatin1(name), row, t);
                 },
                 DeliveryNoteLineOptions(), field, typed);
}

bool SaleLineTakeDropDownProduct(Db &db, LineCells &cells, int row, const QStringList &item,
                                 const QString &customer)
{
    return LineRules(db, cells, DeliveryNoteLineOptions(), customer).takeDropDownProduct(row, item);
}

std::optional<ProductLine> ProductById(Db &db, const QString &modelId)
{
    bool ok = false;
    const qlonglong id = modelId.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    Query q = db.query(QStringLiteral("select ") + QString::fromLatin1(kProductColumns) +
                           QStringLiteral(" from cqproduct where FModelID=?"),
                       {id});
    if (!q.next())
        return std::nullopt;
    return productOf(q);
}

std::optional<ProductLine> ProductByCode(Db &db, const QString &code)
{
    // Codes were always compared without regard to case.
    Query q = db.query(QStringLiteral("select ") + QString::fromLatin1(kProductColumns) +
                           QStringLiteral(" from cqproduct where upper(FBianma)=upper(?) "
                                          "order by FModelID limit 2"),
                       {code});
    if (!q.next())
        return std::nullopt;
    ProductLine p = productOf(q);
    if (q.next())
        return std::nullopt; // several products share the code: none is meant
    return p;
}

std::optional<ProductLine> ProductByNameGuige(Db &db, const QString &name, const QString &guige)
{
    Query q = db.query(QStringLiteral("select ") + QString::fromLatin1(kProductColumns) +
                           QStringLiteral(" from cqproduct") + QString::fromLatin1(kByNameGuige) +
                           QStringLiteral(" order by FModelID limit 1"),
                       {bound(name), bound(guige)});
    if (!q.next())
        return std::nullopt;
    return productOf(q);
}

QString RecentPricesText(Db &db, const QString &name, const QString &guige, const QString &price,
                         const QString &customer, const char *lineTable)
{
    const QString mode = SysParas.SHOW5CUSPRICE;
    if (mode != QLatin1String("0") && mode != QLatin1String("1"))
        return QString();
    const QString table = QString::fromLatin1(lineTable);
    QString product =
        QStringLiteral("upper(fxinghao)=upper(?) and coalesce(upper(fguige),'')=upper(?)");
    Params params = {bound(name.trimmed()), bound(guige.trimmed())};
    if (mode == QLatin1String("1")) {
        product += QStringLiteral(" and upper(fcs)=upper(?)");
        params << bound(customer.trimmed());
    }
    // The newest five days walk the recent-prices index backwards and stop there, rather than
    // reading every line of a product the customer buys daily; only the lines of those days are
    // read for their bills. Of one day the price of the latest bill comes first: it is the
    // newest price, the one the ratio compares with. Lines without a date only fill up a shorter
    // list; they come last on both engines (PostgreSQL would put NULL first in a descending
    // order). The columns are named, not "*": such a statement stays prepared on the
    // connection, so a look-up is one execution on PostgreSQL instead of a prepare, an
    // execution and a release.
    const QString sql =
        QStringLiteral("select fdate,fprice from (select fdate,fprice,max(finterid) as latest,0 as "
                       "undated from %1 where %2 and fdate in (select fdate from (select distinct "
                       "fdate from %1 where %2 and fdate is not null order by fdate desc limit 5) "
                       "d) group by fdate,fprice union all select fdate,fprice,latest,1 from "
                       "(select fdate,fprice,max(finterid) as latest from %1 where %2 and fdate is "
                       "null group by fdate,fprice order by latest desc limit 5) b) p order by "
                       "undated, fdate desc, latest desc limit 5")
            .arg(table, product);
    Query q = db.query(sql, params + params + params);
    QString out;
    QString newest;
    bool first = true;
    while (q.next()) {
        const QVariant v = q.value(1);
        const QString priceText = v.isNull() ? QString() : FloatToStr(v.toDouble());
        if (first)
            newest = priceText;
        first = false;
        out += q.text(0).left(10) + QStringLiteral("【") + priceText + QStringLiteral("】\n");
    }
    // The ratio needs two prices to compare; a price of 0 is no price.
    bool okNow = false, okNewest = false;
    const double now = StrToNum(price, &okNow);
    const double before = StrToNum(newest, &okNewest);
    if (okNow && okNewest && now != 0 && before != 0 && !price.trimmed().isEmpty() &&
        !newest.isEmpty())
        out += QStringLiteral("\n价格比率【") +
               FormatFloat(SysParas.priceround, (now - before) / before * 100) +
               QStringLiteral("%】");
    return out;
}

} // namespace vorda
