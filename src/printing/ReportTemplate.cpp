/*
 * Reads and writes the report template file: a JSON object carrying a format name and a version,
 * with page, font, parameters, bands and an optional detail. ParseReportTemplate checks the format
 * and version first. A Reader then reads each section through Object getters; every getter marks
 * its key as seen, so finish() reports any key no getter asked for. The first failure fills in the
 * result's error and path, later ones leave it alone, and the output template is assigned only if
 * everything succeeds. Writing builds an ordered Json tree that leaves out default values, and
 * writeJson prints it with a fixed key order and line breaks, so saved files diff cleanly.
 */
#include "printing/ReportTemplate.h"

#include "base/Numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace vorda {

// Each property set on this font replaces base's; an empty family, a size of 0 or less, or an
// unset optional keeps base's. Because the test is whether bold is set, not its value, an explicit
// false still overrides a bold base.
ReportFont ReportFont::over(const ReportFont &base) const
{
    ReportFont f = base;
    if (!family.isEmpty())
        f.family = family;
    if (size > 0)
        f.size = size;
    if (bold)
        f.bold = bold;
    if (italic)
        f.italic = italic;
    if (underline)
        f.underline = underline;
    return f;
}

// An explicit width wins; otherwise the columns' widths are summed, e.g. columns of 30 and 50 with
// width 0 give 80.
double ReportDetail::copyWidth() const
{
    if (width > 0)
        return width;
    double w = 0;
    for (const ReportColumn &c : columns)
        w += c.width;
    return w;
}

namespace {

struct Paper {
    const char *name;
    double width, height;
};
// Width then height in mm, portrait; "custom" is not in the table.
const Paper kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297},         {"A5", 148, 210},
    {"B5", 176, 250}, {"Letter", 215.9, 279.4},
};

} // namespace

// Names must match exactly, case included; for an unknown name *w and *h are left untouched and
// false is returned.
bool ReportPage::paperSize(const QString &paper, double *w, double *h)
{
    for (const Paper &p : kPapers) {
        if (paper == QLatin1String(p.name)) {
            *w = p.width;
            *h = p.height;
            return true;
        }
    }
    return false;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Names of the enumerations in the file.

template <typename E> struct EnumName {
    E value;
    const char *name;
};

// The names as written in the file; nameOf and valueOf both use these tables, so writing and
// reading agree.
const EnumName<ReportItemType> kItemTypes[] = {
    {ReportItemType::Text, "text"},
    {ReportItemType::Field, "field"},
    {ReportItemType::Parameter, "parameter"},
    {ReportItemType::Sum, "sum"},
    {ReportItemType::PageNumber, "pageNumber"},
    {ReportItemType::Picture, "picture"},
    {ReportItemType::Line, "line"},
    {ReportItemType::Box, "box"},
    {ReportItemType::Barcode, "barcode"},
};
const EnumName<BarcodeSymbology> kSymbologies[] = {{BarcodeSymbology::Code128, "code128"},
                                                   {BarcodeSymbology::Ean13, "ean13"},
                                                   {BarcodeSymbology::QrCode, "qrcode"}};
const EnumName<ReportAlign> kAligns[] = {
    {ReportAlign::Left, "left"}, {ReportAlign::Center, "center"}, {ReportAlign::Right, "right"}};
const EnumName<ReportVAlign> kVAligns[] = {
    {ReportVAlign::Top, "top"}, {ReportVAlign::Middle, "middle"}, {ReportVAlign::Bottom, "bottom"}};
const EnumName<ReportSumScope> kScopes[] = {{ReportSumScope::Report, "report"},
                                            {ReportSumScope::Page, "page"}};

// Returns an empty string for a value that is not in the table.
template <typename E, size_t N> QString nameOf(const EnumName<E> (&table)[N], E value)
{
    for (const auto &e : table)
        if (e.value == value)
            return QString::fromLatin1(e.name);
    return QString();
}

// Matches case-sensitively and leaves *out unchanged when nothing matches.
template <typename E, size_t N>
bool valueOf(const EnumName<E> (&table)[N], const QString &name, E *out)
{
    for (const auto &e : table) {
        if (name == QLatin1String(e.name)) {
            *out = e.value;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading. Every key is known: a misspelt key is reported, not silently dropped by the next save.

constexpr double kMaxLength = 10000; // mm: no page of any printer comes near it

// Every reading method returns false on failure, so a section is read as one && chain that stops
// at the first bad key.
class Reader {
public:
    explicit Reader(ReportParseResult *result) : result_(result) {}

    // Only the first failure is recorded; a later call finds the result no longer ok and keeps the
    // earlier path and message.
    bool fail(const QString &path, const QString &what)
    {
        if (result_->ok()) {
            result_->error = ReportFileError::Invalid;
            result_->detail = path + QStringLiteral(": ") + what;
        }
        return false;
    }

    class Object {
    public:
        // For a non-object the failure is recorded, ok() is false and o_ stays empty, so no getter
        // finds anything in it.
        Object(Reader &r, const QJsonValue &v, const QString &path)
            : r_(r), path_(path), ok_(v.isObject())
        {
            if (ok_)
                o_ = v.toObject();
            else
                r_.fail(path, QStringLiteral("应为对象"));
        }
        bool ok() const { return ok_; }
        bool has(const char *key) const { return o_.contains(QLatin1String(key)); }
        // Builds the path used in error messages, e.g. "page" and "margins" give "page.margins";
        // the root object has an empty path, so its keys stand alone.
        QString at(const char *key) const
        {
            return path_.isEmpty() ? QString::fromLatin1(key)
                                   : path_ + QLatin1Char('.') + QLatin1String(key);
        }

        // An absent key succeeds and leaves *out as it was; every getter works this way, so the
        // defaults already in the target stay.
        bool text(const char *key, QString *out)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined())
                return true;
            if (!v.isString())
                return r_.fail(at(key), QStringLiteral("应为文字"));
            *out = v.toString();
            return true;
        }
        bool number(const char *key, double *out, double min, double max)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined())
                return true;
            // Infinite and NaN values are rejected, and the range is inclusive at both ends.
            if (!v.isDouble() || !std::isfinite(v.toDouble()))
                return r_.fail(at(key), QStringLiteral("应为数字"));
            const double d = v.toDouble();
            if (d < min || d > max)
                return r_.fail(at(key), QStringLiteral("数值超出范围"));
            *out = d;
            return true;
        }
        bool integer(const char *key, int *out, int min, int max)
        {
            // Starting from *out keeps the int's default when the key is absent; after the range
            // check, 2.5 fails and 3.0 becomes 3.
            double d = *out;
            if (!number(key, &d, min, max))
                return false;
            if (d != std::floor(d))
                return r_.fail(at(key), QStringLiteral("应为整数"));
            *out = static_cast<int>(d);
            return true;
        }
        bool flag(const char *key, bool *out)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined())
                return true;
            if (!v.isBool())
                return r_.fail(at(key), QStringLiteral("应为 true 或 false"));
            *out = v.toBool();
            return true;
        }
        // An absent key leaves the optional unset, which is distinct from an explicit false.
        bool optionalFlag(const char *key, std::optional<bool> *out)
        {
            bool b = false;
            if (!has(key))
                return true;
            if (!flag(key, &b))
                return false;
            *out = b;
            return true;
        }
        template <typename E, size_t N>
        bool choice(const char *key, const EnumName<E> (&table)[N], E *out)
        {
            const QJsonValue v = take(key);
            if (v.isUndefined())
                return true;
            // For a non-string value toString() returns "", so the message then shows an empty
            // value.
            if (!v.isString() || !valueOf(table, v.toString(), out))
                return r_.fail(at(key), QStringLiteral("无法识别的值“%1”").arg(v.toString()));
            return true;
        }
        bool colour(const char *key, QString *out)
        {
            // An empty string passes; anything else must be exactly # followed by six hex digits.
            static const QRegularExpression re(QStringLiteral("^#[0-9a-fA-F]{6}$"));
            if (!text(key, out))
                return false;
            if (!out->isEmpty() && !re.match(*out).hasMatch())
                return r_.fail(at(key), QStringLiteral("颜色应写成 #rrggbb"));
            return true;
        }
        bool sides(const char *key, QString *out)
        {
            if (!text(key, out))
                return false;
            QSet<QChar> seen;
            for (QChar c : *out) {
                if (!QStringLiteral("LTRB").contains(c) || seen.contains(c))
                    return r_.fail(at(key), QStringLiteral("边框应为 L、T、R、B 的组合"));
                seen.insert(c);
            }
            return true;
        }
        // Marks the key as seen even when it is absent; the value returned is then undefined.
        QJsonValue take(const char *key)
        {
            seen_.insert(QLatin1String(key));
            return o_.value(QLatin1String(key));
        }
        // Fails on the first key no getter asked for.
        bool finish()
        {
            for (auto it = o_.begin(); it != o_.end(); ++it)
                if (!seen_.contains(it.key()))
                    return r_.fail(path_.isEmpty() ? it.key() : path_ + QLatin1Char('.') + it.key(),
                                   QStringLiteral("未知的属性"));
            return true;
        }

    private:
        Reader &r_;
        QString path_;
        bool ok_;
        QJsonObject o_;
        QSet<QString> seen_;
    };

    // Reads straight into *out, so a failure part-way leaves some fields changed; the caller then
    // discards the whole template.
    bool font(Object &parent, const char *key, ReportFont *out)
    {
        if (!parent.has(key))
            return true;
        Object o(*this, parent.take(key), parent.at(key));
        return o.ok() && o.text("family", &out->family) && o.number("size", &out->size, 1, 500) &&
               o.optionalFlag("bold", &out->bold) && o.optionalFlag("italic", &out->italic) &&
               o.optionalFlag("underline", &out->underline) && o.finish();
    }

    bool item(const QJsonValue &v, const QString &path, ReportItem *it)
    {
        Object o(*this, v, path);
        if (!o.ok())
            return false;
        if (!o.has("type"))
            return fail(path, QStringLiteral("缺少 type"));
        QString image;
        // The raw type is looked at before choice() reads it properly. Only a line may have a
        // negative width or height; every other item must be 0 or more.
        const bool line = o.take("type") == QJsonValue(QStringLiteral("line"));
        const double minSize = line ? -kMaxLength : 0;
        bool ok =
            o.choice("type", kItemTypes, &it->type) && o.text("name", &it->name) &&
            o.number("x", &it->x, -kMaxLength, kMaxLength) &&
            o.number("y", &it->y, -kMaxLength, kMaxLength) &&
            o.number("width", &it->width, minSize, kMaxLength) &&
            o.number("height", &it->height, minSize, kMaxLength) && o.text("text", &it->text) &&
            o.text("field", &it->field) && o.text("parameter", &it->parameter) &&
            o.choice("scope", kScopes, &it->scope) && o.text("mask", &it->mask) &&
            o.flag("upper", &it->upper) && font(o, "font", &it->font) &&
            o.colour("color", &it->color) && o.colour("background", &it->background) &&
            o.choice("align", kAligns, &it->align) && o.choice("valign", kVAligns, &it->valign) &&
            o.flag("wrap", &it->wrap) && o.sides("border", &it->border) &&
            o.colour("borderColor", &it->borderColor) &&
            o.number("lineWidth", &it->lineWidth, 0, 100) && o.flag("stretch", &it->stretch) &&
            o.text("image", &image) && o.choice("symbology", kSymbologies, &it->symbology) &&
            o.flag("showText", &it->showText) && o.finish();
        // The checks below need the whole item read.
        if (!ok)
            return false;
        if (!image.isEmpty()) {
            // Decoding is strict: any byte outside base64 fails at "<path>.image" instead of being
            // skipped.
            auto decoded = QByteArray::fromBase64Encoding(image.toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(o.at("image"), QStringLiteral("图片数据不是有效的 base64"));
            it->image = *decoded;
        }
        // Field and sum items need a field, a parameter item needs a parameter.
        if ((it->type == ReportItemType::Field || it->type == ReportItemType::Sum) &&
            it->field.isEmpty())
            return fail(path, QStringLiteral("缺少 field"));
        if (it->type == ReportItemType::Parameter && it->parameter.isEmpty())
            return fail(path, QStringLiteral("缺少 parameter"));
        // A barcode takes its content from at most one source: field and text both set fails, and
        // none set passes.
        if (it->type == ReportItemType::Barcode &&
            int(!it->field.isEmpty()) + int(!it->parameter.isEmpty()) + int(!it->text.isEmpty()) >
                1)
            return fail(path, QStringLiteral("条码的内容只能取 field、parameter、text 之一"));
        return true;
    }

    bool items(Object &parent, std::vector<ReportItem> *out)
    {
        if (!parent.has("items"))
            return true;
        const QJsonValue v = parent.take("items");
        if (!v.isArray())
            return fail(parent.at("items"), QStringLiteral("应为数组"));
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            ReportItem it;
            // Each element's path names its index, e.g. "pageHeader.items[2]"; the first bad item
            // stops the read.
            if (!item(a.at(i), parent.at("items") + QStringLiteral("[%1]").arg(i), &it))
                return false;
            out->push_back(std::move(it));
        }
        return true;
    }

    bool band(Object &root, const char *key, ReportBand *out)
    {
        if (!root.has(key))
            return true;
        // A band's height may be anything from 0 to kMaxLength.
        Object o(*this, root.take(key), root.at(key));
        return o.ok() && o.number("height", &out->height, 0, kMaxLength) && items(o, &out->items) &&
               o.finish();
    }

    bool column(const QJsonValue &v, const QString &path, ReportColumn *c)
    {
        Object o(*this, v, path);
        return o.ok() && o.text("title", &c->title) && o.text("field", &c->field) &&
               o.number("width", &c->width, 0, kMaxLength) &&
               o.choice("align", kAligns, &c->align) &&
               o.choice("titleAlign", kAligns, &c->titleAlign) && o.text("mask", &c->mask) &&
               o.flag("upper", &c->upper) && o.flag("wrap", &c->wrap) && o.finish();
    }

    // Reads into a local ReportDetail and assigns *out only once everything has passed, so a
    // failed detail leaves out unset. The height must be at least 0.1 and across between 1 and
    // 100.
    bool detail(Object &root, std::optional<ReportDetail> *out)
    {
        if (!root.has("detail"))
            return true;
        ReportDetail d;
        Object o(*this, root.take("detail"), QStringLiteral("detail"));
        if (!o.ok() || !o.number("height", &d.height, 0.1, kMaxLength) ||
            !o.number("width", &d.width, 0, kMaxLength) ||
            !o.integer("across", &d.across, 1, 100) ||
            !o.number("acrossSpacing", &d.acrossSpacing, 0, kMaxLength) ||
            !o.integer("minRows", &d.minRows, 0, 100000) || !font(o, "font", &d.font) ||
            !font(o, "titleFont", &d.titleFont) || !o.sides("border", &d.border) ||
            !o.number("lineWidth", &d.lineWidth, 0, 100) ||
            !o.colour("titleBackground", &d.titleBackground))
            return false;
        if (o.has("columns")) {
            const QJsonValue v = o.take("columns");
            if (!v.isArray())
                return fail(QStringLiteral("detail.columns"), QStringLiteral("应为数组"));
            const QJsonArray a = v.toArray();
            for (qsizetype i = 0; i < a.size(); ++i) {
                ReportColumn c;
                if (!column(a.at(i), QStringLiteral("detail.columns[%1]").arg(i), &c))
                    return false;
                d.columns.push_back(std::move(c));
            }
        }
        if (!items(o, &d.items) || !o.finish())
            return false;
        *out = std::move(d);
        return true;
    }

    bool page(Object &root, ReportPage *p)
    {
        if (!root.has("page"))
            return true;
        Object o(*this, root.take("page"), QStringLiteral("page"));
        // The paper is read first, because width and height come from the table unless it is
        // "custom".
        if (!o.ok() || !o.text("paper", &p->paper))
            return false;
        const bool custom = p->paper == QLatin1String("custom");
        if (!custom && !ReportPage::paperSize(p->paper, &p->width, &p->height))
            return fail(o.at("paper"), QStringLiteral("无法识别的纸张“%1”").arg(p->paper));
        // For a named paper the width and height keys are never taken, so finish() reports them as
        // unknown properties.
        if (custom) {
            if (!o.has("width") || !o.has("height"))
                return fail(o.at("paper"), QStringLiteral("自定义纸张需要 width 和 height"));
            if (!o.number("width", &p->width, 10, kMaxLength) ||
                !o.number("height", &p->height, 10, kMaxLength))
                return false;
        }
        // The orientation stays portrait when the key is absent; any value other than the two
        // names fails.
        QString orientation = QStringLiteral("portrait");
        if (!o.text("orientation", &orientation))
            return false;
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            return fail(o.at("orientation"), QStringLiteral("应为 portrait 或 landscape"));
        p->landscape = orientation == QLatin1String("landscape");
        if (o.has("margins")) {
            Object m(*this, o.take("margins"), o.at("margins"));
            if (!m.ok() || !m.number("left", &p->marginLeft, 0, kMaxLength) ||
                !m.number("top", &p->marginTop, 0, kMaxLength) ||
                !m.number("right", &p->marginRight, 0, kMaxLength) ||
                !m.number("bottom", &p->marginBottom, 0, kMaxLength) || !m.finish())
                return false;
        }
        if (!o.text("printer", &p->printer) || !o.finish())
            return false;
        // Checked last, once paper and orientation are known; margins that add up to the page's
        // whole width or height, or more, fail.
        if (p->marginLeft + p->marginRight >= p->pageWidth() ||
            p->marginTop + p->marginBottom >= p->pageHeight())
            return fail(o.at("margins"), QStringLiteral("页边距大于纸张"));
        return true;
    }

    bool parameters(Object &root, std::vector<ReportParameterDef> *out)
    {
        if (!root.has("parameters"))
            return true;
        const QJsonValue v = root.take("parameters");
        if (!v.isArray())
            return fail(QStringLiteral("parameters"), QStringLiteral("应为数组"));
        const QJsonArray a = v.toArray();
        QSet<QString> names;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString path = QStringLiteral("parameters[%1]").arg(i);
            Object o(*this, a.at(i), path);
            ReportParameterDef p;
            QString type = QStringLiteral("text");
            if (!o.ok() || !o.text("name", &p.name) || !o.text("type", &type))
                return false;
            // A name of only spaces counts as missing.
            if (p.name.trimmed().isEmpty())
                return fail(path, QStringLiteral("缺少 name"));
            // Names are compared in upper case, so "Qty" and "QTY" are duplicates.
            if (names.contains(p.name.toUpper()))
                return fail(path, QStringLiteral("参数“%1”重复").arg(p.name));
            names.insert(p.name.toUpper());
            // The value is read only after the type is known, because the type decides whether it
            // must be a number or text.
            if (type == QLatin1String("number")) {
                p.number = true;
                double d = 0;
                if (!o.number("value", &d, -1e15, 1e15))
                    return false;
                // A number is kept as its FloatToStr text; without a value key it is 0.
                p.value = FloatToStr(d);
            } else if (type == QLatin1String("text")) {
                if (!o.text("value", &p.value))
                    return false;
            } else {
                return fail(o.at("type"), QStringLiteral("应为 text 或 number"));
            }
            if (!o.finish())
                return false;
            out->push_back(std::move(p));
        }
        return true;
    }

private:
    ReportParseResult *result_;
};

// ---------------------------------------------------------------------------------------------
// Writing: an ordered tree, then text.

struct Json {
    // A default Json is an empty object, ready for add(). Keys are kept in a vector, in the order
    // they are added, which fixes their order in the file.
    enum Kind { Bool, Number, String, Array, Object } kind = Object;
    bool b = false;
    double n = 0;
    QString s;
    std::vector<Json> array;
    std::vector<std::pair<QString, Json>> object;

    static Json boolean(bool v)
    {
        Json j;
        j.kind = Bool;
        j.b = v;
        return j;
    }
    static Json number(double v)
    {
        Json j;
        j.kind = Number;
        j.n = v;
        return j;
    }
    static Json string(const QString &v)
    {
        Json j;
        j.kind = String;
        j.s = v;
        return j;
    }
    static Json list()
    {
        Json j;
        j.kind = Array;
        return j;
    }
    // Returns *this so calls can be chained; a repeated key is not checked and is written twice.
    Json &add(const char *key, Json v)
    {
        object.emplace_back(QString::fromLatin1(key), std::move(v));
        return *this;
    }
    bool isContainer() const { return kind == Array || kind == Object; }
};

QByteArray quoted(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

// The shortest text that reads back as the same number, never in exponent form.
QByteArray numberText(double v)
{
    // Mapping v == 0 to 0.0 writes -0 as "0"; with 'f', 0.1 gives "0.1" and 1e20 gives digits
    // rather than an exponent.
    return QByteArray::number(v == 0 ? 0.0 : v, 'f', QLocale::FloatingPointShortest);
}

// The one-line form, with ", " and ": " separators, e.g. {"left": 10, "top": 5}.
QByteArray inlineText(const Json &j)
{
    switch (j.kind) {
    case Json::Bool:
        return j.b ? "true" : "false";
    case Json::Number:
        return numberText(j.n);
    case Json::String:
        return quoted(j.s);
    case Json::Array: {
        QByteArray out = "[";
        for (size_t i = 0; i < j.array.size(); ++i)
            out += (i ? ", " : "") + inlineText(j.array[i]);
        return out + ']';
    }
    case Json::Object: {
        QByteArray out = "{";
        for (size_t i = 0; i < j.object.size(); ++i)
            out +=
                (i ? ", " : "") + quoted(j.object[i].first) + ": " + inlineText(j.object[i].second);
        return out + '}';
    }
    }
    return QByteArray();
}

// Depth of nested containers below j (0 for a container of plain values).
int nesting(const Json &j)
{
    // E.g. margins holding numbers give 0, an item with a font gives 1, and a list of such items
    // gives 2.
    int d = 0;
    for (const Json &c : j.array)
        if (c.isContainer())
            d = std::max(d, 1 + nesting(c));
    for (const auto &kv : j.object)
        if (kv.second.isContainer())
            d = std::max(d, 1 + nesting(kv.second));
    return d;
}

constexpr int kLineWidth = 100; // characters

// A record of a list (an item, a column, a parameter) always takes one line, so a diff shows
// which ones changed; other short objects (margins, a font) join their key's line.
void writeJson(const Json &j, int indent, int used, bool listElement, QByteArray &out)
{
    if (!j.isContainer()) {
        out += inlineText(j);
        return;
    }
    const QByteArray flat = inlineText(j);
    const bool empty = j.array.empty() && j.object.empty();
    // The width is counted in UTF-16 units of the text, so a Chinese character counts as one, not
    // as its three UTF-8 bytes; `used` is what the line already holds.
    const bool fits = used + QString::fromUtf8(flat).size() <= kLineWidth;
    // The root (indent 0) is always broken into lines, and so is anything with two or more levels
    // below it. A list element object stays on one line even when it does not fit.
    if (empty ||
        (indent > 0 && nesting(j) <= 1 && (fits || (listElement && j.kind == Json::Object)))) {
        out += flat;
        return;
    }
    // Children are indented two spaces more than their parent, and the closing bracket goes back
    // to the parent's indent.
    const QByteArray pad(indent + 2, ' ');
    out += j.kind == Json::Array ? "[\n" : "{\n";
    const size_t n = j.kind == Json::Array ? j.array.size() : j.object.size();
    for (size_t i = 0; i < n; ++i) {
        out += pad;
        if (j.kind == Json::Array) {
            writeJson(j.array[i], indent + 2, pad.size(), true, out);
        } else {
            const QByteArray key = quoted(j.object[i].first) + ": ";
            out += key;
            writeJson(j.object[i].second, indent + 2, pad.size() + QString::fromUtf8(key).size(),
                      false, out);
        }
        out += i + 1 < n ? ",\n" : "\n";
    }
    out += QByteArray(indent, ' ') + (j.kind == Json::Array ? "]" : "}");
}

// Adds the key only when the value differs from the default.
void text(Json &o, const char *key, const QString &v, const QString &def = QString())
{
    if (v != def)
        o.add(key, Json::string(v));
}
void number(Json &o, const char *key, double v, double def)
{
    if (v != def)
        o.add(key, Json::number(v));
}
void flag(Json &o, const char *key, bool v, bool def = false)
{
    if (v != def)
        o.add(key, Json::boolean(v));
}

// The size is written only when it is nonzero; bold, italic and underline are written whenever
// set, false included, matching optionalFlag on reading.
Json fontJson(const ReportFont &f)
{
    Json o;
    text(o, "family", f.family);
    number(o, "size", f.size, 0);
    if (f.bold)
        o.add("bold", Json::boolean(*f.bold));
    if (f.italic)
        o.add("italic", Json::boolean(*f.italic));
    if (f.underline)
        o.add("underline", Json::boolean(*f.underline));
    return o;
}

Json itemJson(const ReportItem &it)
{
    // Defaults come from a default-constructed item, so the file leaves out whatever a new item
    // already has.
    static const ReportItem def;
    Json o;
    o.add("type", Json::string(nameOf(kItemTypes, it.type)));
    text(o, "name", it.name);
    // The geometry always, so every item reads the same way.
    o.add("x", Json::number(it.x));
    o.add("y", Json::number(it.y));
    o.add("width", Json::number(it.width));
    o.add("height", Json::number(it.height));
    text(o, "text", it.text);
    text(o, "field", it.field);
    text(o, "parameter", it.parameter);
    if (it.scope != def.scope)
        o.add("scope", Json::string(nameOf(kScopes, it.scope)));
    text(o, "mask", it.mask);
    flag(o, "upper", it.upper);
    if (!it.font.isEmpty())
        o.add("font", fontJson(it.font));
    text(o, "color", it.color);
    text(o, "background", it.background);
    if (it.align != def.align)
        o.add("align", Json::string(nameOf(kAligns, it.align)));
    if (it.valign != def.valign)
        o.add("valign", Json::string(nameOf(kVAligns, it.valign)));
    flag(o, "wrap", it.wrap);
    text(o, "border", it.border);
    text(o, "borderColor", it.borderColor);
    number(o, "lineWidth", it.lineWidth, def.lineWidth);
    flag(o, "stretch", it.stretch);
    if (!it.image.isEmpty())
        o.add("image", Json::string(QString::fromLatin1(it.image.toBase64())));
    if (it.symbology != def.symbology)
        o.add("symbology", Json::string(nameOf(kSymbologies, it.symbology)));
    flag(o, "showText", it.showText, def.showText);
    return o;
}

void bandJson(Json &root, const char *key, const ReportBand &b)
{
    // An empty band is left out entirely; otherwise height and items are always written, even an
    // empty items list.
    if (b.isEmpty())
        return;
    Json o;
    o.add("height", Json::number(b.height));
    Json items = Json::list();
    for (const ReportItem &it : b.items)
        items.array.push_back(itemJson(it));
    o.add("items", std::move(items));
    root.add(key, std::move(o));
}

Json detailJson(const ReportDetail &d)
{
    static const ReportDetail def;
    Json o;
    o.add("height", Json::number(d.height));
    number(o, "width", d.width, def.width);
    number(o, "across", d.across, def.across);
    number(o, "acrossSpacing", d.acrossSpacing, def.acrossSpacing);
    number(o, "minRows", d.minRows, def.minRows);
    if (!d.font.isEmpty())
        o.add("font", fontJson(d.font));
    if (!d.titleFont.isEmpty())
        o.add("titleFont", fontJson(d.titleFont));
    text(o, "border", d.border, def.border);
    number(o, "lineWidth", d.lineWidth, def.lineWidth);
    text(o, "titleBackground", d.titleBackground);
    Json columns = Json::list();
    static const ReportColumn cdef;
    for (const ReportColumn &c : d.columns) {
        Json j;
        text(j, "title", c.title);
        text(j, "field", c.field);
        j.add("width", Json::number(c.width));
        if (c.align != cdef.align)
            j.add("align", Json::string(nameOf(kAligns, c.align)));
        if (c.titleAlign != cdef.titleAlign)
            j.add("titleAlign", Json::string(nameOf(kAligns, c.titleAlign)));
        text(j, "mask", c.mask);
        flag(j, "upper", c.upper);
        flag(j, "wrap", c.wrap);
        columns.array.push_back(std::move(j));
    }
    // Columns are always written, items only when there are any.
    o.add("columns", std::move(columns));
    Json items = Json::list();
    for (const ReportItem &it : d.items)
        items.array.push_back(itemJson(it));
    if (!items.array.empty())
        o.add("items", std::move(items));
    return o;
}

} // namespace

// Collects the fields read by field, sum and barcode items in every band and in the detail, plus
// the detail columns' fields. The set drops duplicates, and the list's order is not fixed;
// parameter items add nothing.
QStringList ReportTemplateFields(const ReportTemplate &t)
{
    QSet<QString> fields;
    auto addItems = [&](const std::vector<ReportItem> &items) {
        for (const ReportItem &it : items)
            if ((it.type == ReportItemType::Field || it.type == ReportItemType::Sum ||
                 it.type == ReportItemType::Barcode) &&
                !it.field.isEmpty())
                fields.insert(it.field);
    };
    for (const ReportBand *b : {&t.reportHeader, &t.pageHeader, &t.columnHeader, &t.columnFooter,
                                &t.reportFooter, &t.pageFooter})
        addItems(b->items);
    if (t.detail) {
        for (const ReportColumn &c : t.detail->columns)
            if (!c.field.isEmpty())
                fields.insert(c.field);
        addItems(t.detail->items);
    }
    return QStringList(fields.begin(), fields.end());
}

ReportParseResult ParseReportTemplate(const QByteArray &bytes, ReportTemplate *out)
{
    ReportParseResult result;
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF")) // an editor's byte-order mark
        text.remove(0, 3);
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    // For a non-object document object() is empty, so the format test below fails as well.
    const QJsonObject root = doc.object();
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() ||
        root.value(QStringLiteral("format")) != QJsonValue(QLatin1String(kReportFormatName))) {
        result.error = ReportFileError::OtherFormat;
        // The parser's message is kept only when the text starts with '{', so a file of some other
        // kind gets no detail.
        if (parseError.error != QJsonParseError::NoError && text.trimmed().startsWith('{'))
            result.detail = parseError.errorString();
        return result;
    }
    const QJsonValue version = root.value(QStringLiteral("version"));
    // The version must be a whole number of at least 1, so 0 or 1.5 is invalid.
    if (!version.isDouble() || version.toDouble() < 1 ||
        version.toDouble() != std::floor(version.toDouble())) {
        result.error = ReportFileError::Invalid;
        result.detail = QStringLiteral("version: 应为正整数");
        return result;
    }
    if (version.toDouble() > kReportFormatVersion) {
        result.error = ReportFileError::NewerVersion;
        // Reports the file's version so the message can name it.
        result.detail = QString::number(version.toInt());
        return result;
    }

    ReportTemplate t;
    Reader r(&result);
    Reader::Object o(r, root, QString());
    // Format and version were checked above; taking them keeps finish() from reporting them.
    o.take("format");
    o.take("version");
    // The template is read into a local t; *out changes only when every section and the root's
    // finish() succeed.
    const bool ok =
        r.page(o, &t.page) && r.font(o, "font", &t.font) && r.parameters(o, &t.parameters) &&
        r.band(o, "reportHeader", &t.reportHeader) && r.band(o, "pageHeader", &t.pageHeader) &&
        r.band(o, "columnHeader", &t.columnHeader) && r.detail(o, &t.detail) &&
        r.band(o, "columnFooter", &t.columnFooter) && r.band(o, "reportFooter", &t.reportFooter) &&
        r.band(o, "pageFooter", &t.pageFooter) && o.finish();
    if (ok)
        *out = std::move(t);
    return result;
}

QByteArray WriteReportTemplate(const ReportTemplate &t)
{
    static const ReportTemplate def;
    Json root;
    root.add("format", Json::string(QString::fromLatin1(kReportFormatName)));
    root.add("version", Json::number(kReportFormatVersion));

    Json page;
    page.add("paper", Json::string(t.page.paper));
    // Width and height are written only for custom paper, since a named paper's size comes from
    // the table when read back.
    if (t.page.paper == QLatin1String("custom")) {
        page.add("width", Json::number(t.page.width));
        page.add("height", Json::number(t.page.height));
    }
    // Orientation and all four margins are always written, even when they equal the defaults.
    page.add("orientation", Json::string(t.page.landscape ? QStringLiteral("landscape")
                                                          : QStringLiteral("portrait")));
    Json margins;
    margins.add("left", Json::number(t.page.marginLeft));
    margins.add("top", Json::number(t.page.marginTop));
    margins.add("right", Json::number(t.page.marginRight));
    margins.add("bottom", Json::number(t.page.marginBottom));
    page.add("margins", std::move(margins));
    text(page, "printer", t.page.printer);
    root.add("page", std::move(page));

    // The base font is always written, as {} when nothing is set.
    root.add("font", fontJson(t.font));

    if (!t.parameters.empty()) {
        Json params = Json::list();
        for (const ReportParameterDef &p : t.parameters) {
            Json j;
            j.add("name", Json::string(p.name));
            j.add("type",
                  Json::string(p.number ? QStringLiteral("number") : QStringLiteral("text")));
            // A number parameter's text is written as a JSON number; reading turns it back into
            // text through FloatToStr.
            j.add("value", p.number ? Json::number(StrToNum(p.value)) : Json::string(p.value));
            params.array.push_back(std::move(j));
        }
        root.add("parameters", std::move(params));
    }

    bandJson(root, "reportHeader", t.reportHeader);
    bandJson(root, "pageHeader", t.pageHeader);
    bandJson(root, "columnHeader", t.columnHeader);
    if (t.detail)
        root.add("detail", detailJson(*t.detail));
    bandJson(root, "columnFooter", t.columnFooter);
    bandJson(root, "reportFooter", t.reportFooter);
    bandJson(root, "pageFooter", t.pageFooter);

    QByteArray out;
    // Starts at indent 0 with nothing used, and ends with a newline.
    writeJson(root, 0, 0, false, out);
    out += '\n';
    return out;
}

// The message for each error, naming the template; for a newer version it gives the file's
// version, taken from detail, and the highest version this build reads.
QString ReportFileErrorText(const ReportParseResult &result, const QString &name)
{
    switch (result.error) {
    case ReportFileError::None:
        return QString();
    case ReportFileError::Unreadable:
        return QStringLiteral("打印模板【%1】无法读取！").arg(name);
    case ReportFileError::OtherFormat:
        return QStringLiteral("打印模板【%1】不是本系统的打印模板格式（可能是旧版本程序的模板），"
                              "无法使用。请选择其他模板，或重新设计此模板。")
            .arg(name);
    case ReportFileError::NewerVersion:
        return QStringLiteral("打印模板【%1】由更新版本的程序制作（格式版本 %2），本程序只能使用"
                              "版本 %3 及以前的模板，请升级程序。")
            .arg(name, result.detail)
            .arg(kReportFormatVersion);
    case ReportFileError::Invalid:
        return QStringLiteral("打印模板【%1】的内容有误，无法使用（%2）。")
            .arg(name, result.detail);
    }
    return QString();
}

} // namespace vorda
