#include "bills/SaleLineRules.h"

#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"

namespace vorda {

namespace {

// Ends a rule quietly: the frame catches it and leaves the line as written so far.
struct RuleStopped {};

// A cell's number: trimmed, "," removed; an empty text stands for `emptyDefault`.
double operand(const QString &text, const char *emptyDefault)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double v = StrToNum(t.isEmpty() ? QString::fromLatin1(emptyDefault) : t, &ok);
    if (!ok)
        throw RuleStopped{};
    return v;
}

const char *const kProductColumns =
    "FModelID,FBianma,FName,FXinghao,FGuige,FUnit,FUnit2,FXINGHAOPYM,FCBPrice,FLinkProperty1,"
    "FLinkProperty2,FLinkProperty3,FLinkProperty4,FLinkProperty5";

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
    return p;
}

// The product fields every way of recognising a product writes: description, name,
// specification, units, the default tax rate and the linked properties.
void writeProductFields(LineCells &cells, int row, const ProductLine &p)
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

// A typed product code: the one product with that code fills the line, and the cursor goes to
// the quantity. An unknown or shared code leaves the line as it is.
CellValidateOutcome codeRule(Db &db, LineCells &cells, int row, const QString &value)
{
    const QString code = value.trimmed();
    if (code.isEmpty())
        return {}; // nothing typed: no refresh either
    CellValidateOutcome out;
    out.refreshTotals = true;
    const std::optional<ProductLine> product = ProductByCode(db, code);
    if (!product)
        return out;
    writeProductFields(cells, row, *product);
    out.moveToCol = cells.findCol(QStringLiteral("FQTY"));
    return out;
}

// The typed number written back with the mask, when something was typed.
void formatTyped(QString &value, const QString &mask)
{
    if (!value.trimmed().isEmpty())
        value = FormatFloat(mask, operand(value, "0"));
}

} // namespace

void SaleLineAmount(LineCells &cells, int row, const QString &field, const QString &typed)
{
    const QString typedKey = FieldKey(field);
    auto op = [&](const char *name, const char *emptyDefault) {
        const QString f = QString::fromLatin1(name);
        return operand(FieldKey(f) == typedKey ? typed : cells.text(f, row), emptyDefault);
    };
    const double q = op("FQTY", "0.00");
    const double p = op("FPRICE", "0.00");
    const double q2 = op("FQTY2", "0.00");
    const double p2 = op("FPRICE2", "0.00");
    const double z = op("FZHEKOU", "10.00");
    const double adjustments =
        op("FTJAmount1", "0.00") + op("FTJAmount2", "0.00") + op("FTJAmount3", "0.00");

    const QString amount = FormatFloat(SysParas.jineround, q * p * z / 10 + q2 * p2 + adjustments);
    const QString before = FormatFloat(SysParas.jineround, q * p + q2 * p2 + adjustments);
    cells.setText(QStringLiteral("FAMOUNT"), row, amount);
    cells.setText(QStringLiteral("FAMOUNTBEFORE"), row, before);
    // The discount amount is the difference of the two texts as written, so the three cells
    // always add up as shown.
    cells.setText(
        QStringLiteral("FZHEKOUAMOUNT"), row,
        FormatFloat(SysParas.jineround, operand(before, "0.00") - operand(amount, "0.00")));
}

CellValidateOutcome SaleLineCellValidate(Db &db, LineCells &cells, int col, int row, QString &value,
                                         const QString &customer)
{
    Q_UNUSED(customer); // the price rules read it
    if (col <= 0)
        return {};
    const QString typed = value;
    try {
        const QString key = FieldKey(cells.fieldName(col));
        CellValidateOutcome out;
        out.refreshTotals = true;
        if (key == QLatin1String("FBIANMA")) {
            return codeRule(db, cells, row, value);
        } else if (key == QLatin1String("FQTY")) {
            SaleLineAmount(cells, row, key, value);
            formatTyped(value, SysParas.qtyround);
        } else if (key == QLatin1String("FPRICE")) {
            SaleLineAmount(cells, row, key, value);
            formatTyped(value, SysParas.priceround);
        } else if (key == QLatin1String("FZHEKOU") || key == QLatin1String("FQTY2") ||
                   key == QLatin1String("FPRICE2")) {
            SaleLineAmount(cells, row, key, value);
        }
        return out;
    } catch (...) {
        // Whatever failed (a text that is no number, a database error), the line keeps what
        // was written so far and the typed text stays as typed.
        value = typed;
        return {};
    }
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

bool SaleLineTakeDropDownProduct(Db &db, LineCells &cells, int row, const QStringList &item)
{
    if (item.isEmpty())
        return false;
    QString id = item.value(0).trimmed();
    if (id.isEmpty()) {
        const QString name = item.value(5).trimmed();
        const QString spec = item.value(6).trimmed();
        if (name.isEmpty() && spec.isEmpty())
            return false;
        id = GetFieldValue(db, QStringLiteral("cqproduct"), QStringLiteral("FModelID"),
                           QStringLiteral(" where FXINGHAO=? and FGUIGE=?"), {name, spec});
    }
    const std::optional<ProductLine> product = ProductById(db, id);
    if (!product)
        return false;
    cells.setText(QStringLiteral("FBIANMA"), row, product->bianma);
    writeProductFields(cells, row, *product);
    cells.setText(QStringLiteral("FXINGHAOPYM"), row, product->pinyin);
    for (const char *emptied : {"FAMOUNT", "FZhekou", "FZhekouAmount", "FQTY", "FQTY2", "FPRICE2"})
        cells.setText(QString::fromLatin1(emptied), row, QString());
    return true;
}

} // namespace vorda
