#include "base/SpreadsheetReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace vorda {

namespace {

const char *const kMissing = "文件不存在：";
const char *const kNotWorkbook = "此文件不是EXCEL工作簿。";
const char *const kPassword = "此EXCEL文件设有密码保护，请先在EXCEL中取消密码后再导入。";
const char *const kDamaged = "此EXCEL文件已损坏或不完整，无法读取。";
const char *const kNoSheet = "EXCEL文件中没有这个工作表。";
const char *const kCancelled = "已取消";

QString tooLarge()
{
    return QStringLiteral("工作表太大（超过%1个单元格），请分成几个工作表后再导入。")
        .arg(SpreadsheetReader::kMaxCells);
}

// ---------------------------------------------------------------------------------------------
// Number texts

// Digits of a value in fixed notation, at most 15 significant digits (what a spreadsheet keeps),
// without trailing zeros and never in exponent form.
QString plainNumber(double v)
{
    if (!std::isfinite(v))
        return QString();
    if (v == 0)
        return QStringLiteral("0");
    // Rounded to 15 significant digits first: 0.1 + 0.2 shows as 0.3, as in the sheet.
    const double rounded = QString::number(v, 'g', 15).toDouble();
    QString s = QString::number(rounded, 'f', QLocale::FloatingPointShortest);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString grouped(const QString &digits)
{
    // digits: optional '-', integer part, optional fraction.
    const bool negative = digits.startsWith(QLatin1Char('-'));
    QString body = negative ? digits.mid(1) : digits;
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? body : body.left(dot);
    const QString frac = dot < 0 ? QString() : body.mid(dot);
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + intPart + frac;
}

// The first section of a format code with its literals, colours and conditions left out.
QString formatCore(const QString &code)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            break;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is a literal or a padding
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // Elapsed-time brackets ([h], [mm]) are part of a time format.
            if (!inside.isEmpty() &&
                (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m') ||
                 inside[0] == QLatin1Char('s')))
                out += inside;
            if (end < 0)
                break;
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

QString dateText(double serial, bool date1904, bool withDate, bool withTime)
{
    double days = std::floor(serial);
    double fraction = serial - days;
    QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The 1900 system counts a 29 February 1900 that never was.
    if (!date1904 && days < 61)
        base = QDate(1899, 12, 31);
    const QDate date = base.addDays(static_cast<qint64>(days));
    qint64 secs = std::llround(fraction * 86400.0);
    QDate d = date;
    if (secs >= 86400) {
        secs -= 86400;
        d = d.addDays(1);
    }
    const QTime t = QTime(0, 0).addSecs(static_cast<int>(secs));
    if (withDate && withTime)
        return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               t.toString(QStringLiteral("HH:mm:ss"));
    if (withTime)
        return t.toString(QStringLiteral("HH:mm:ss"));
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The first section of a format code, lower case: where the elapsed-time brackets still show.
QString firstSection(const QString &code)
{
    QString out;
    bool quoted = false;
    for (const QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            break;
        if (!quoted)
            out += c.toLower();
    }
    return out;
}

// An elapsed time ("[h]:mm", "[h]:mm:ss", "[mm]:ss", "[ss]"): the first unit counts on past
// its clock limit, 1.5 days under "[h]:mm" being "36:00".
QString elapsedText(double value, const QString &section, QChar unit)
{
    const bool negative = value < 0;
    const qint64 total = std::llround(std::fabs(value) * 86400.0);
    const QString core = section.mid(section.indexOf(QLatin1Char(']')) + 1);
    const bool minutes = unit == QLatin1Char('h') && core.contains(QLatin1Char('m'));
    const bool seconds = unit != QLatin1Char('s') && core.contains(QLatin1Char('s'));
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString out;
    if (unit == QLatin1Char('h'))
        out = QString::number(total / 3600);
    else if (unit == QLatin1Char('m'))
        out = QString::number(total / 60);
    else
        out = QString::number(total);
    if (minutes)
        out += QLatin1Char(':') + two(total / 60 % 60);
    if (seconds)
        out += QLatin1Char(':') + two(total % 60);
    return negative ? QLatin1Char('-') + out : out;
}

// A fraction ("# ?/?", "?/??", "# ?/8"): the nearest fraction with the denominator's digits (or
// the fixed denominator), after the whole part when the format has one.
QString fractionText(double value, const QString &core)
{
    const qsizetype slash = core.indexOf(QLatin1Char('/'));
    const QString before = core.left(slash).trimmed();
    QString denominatorCode;
    for (qsizetype i = slash + 1; i < core.size(); ++i) {
        const QChar c = core[i];
        if (!c.isDigit() && c != QLatin1Char('?') && c != QLatin1Char('#'))
            break;
        denominatorCode += c;
    }
    const qsizetype space = before.lastIndexOf(QLatin1Char(' '));
    const bool wholePart = space > 0;
    const bool negative = value < 0;
    const double v = std::fabs(value);
    qint64 whole = wholePart ? static_cast<qint64>(std::floor(v)) : 0;
    const double rest = v - static_cast<double>(whole);
    bool fixed = false;
    const int fixedDenominator = denominatorCode.toInt(&fixed);
    qint64 numerator = 0;
    qint64 denominator = 1;
    if (fixed && fixedDenominator > 0) {
        denominator = fixedDenominator;
        numerator = std::llround(rest * static_cast<double>(denominator));
    } else {
        const int digits = std::clamp(static_cast<int>(denominatorCode.size()), 1, 4);
        const qint64 largest = static_cast<qint64>(std::pow(10, digits)) - 1;
        double best = 2;
        for (qint64 d = 1; d <= largest; ++d) {
            const qint64 n = std::llround(rest * static_cast<double>(d));
            const double error = std::fabs(rest - static_cast<double>(n) / static_cast<double>(d));
            if (error < best - 1e-12) {
                best = error;
                numerator = n;
                denominator = d;
            }
        }
    }
    if (wholePart && numerator == denominator) {
        ++whole;
        numerator = 0;
    }
    QString out;
    if (wholePart && (whole != 0 || numerator == 0))
        out = QString::number(whole);
    if (numerator != 0) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += QString::number(numerator) + QLatin1Char('/') + QString::number(denominator);
    }
    if (out.isEmpty())
        out = QStringLiteral("0");
    return negative && out != QLatin1String("0") ? QLatin1Char('-') + out : out;
}

QString builtinFormat(int id)
{
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
    case 37:
    case 38:
        return QStringLiteral("#,##0");
    case 4:
    case 39:
    case 40:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 14:
    case 15:
    case 16:
    case 17:
        return QStringLiteral("yyyy-mm-dd");
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 46:
    case 47:
        return QStringLiteral("hh:mm:ss");
    case 22:
        return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    default:
        break;
    }
    // The Chinese date formats of the built-in range.
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return QStringLiteral("yyyy-mm-dd");
    return QStringLiteral("General");
}

} // namespace

QString SpreadsheetNumberText(double value, const QString &formatCode, bool date1904)
{
    const QString section = firstSection(formatCode);
    for (const QChar unit : {QLatin1Char('h'), QLatin1Char('m'), QLatin1Char('s')})
        if (section.contains(QLatin1Char('[') + unit))
            return elapsedText(value, section, unit);
    const QString core = formatCore(formatCode);
    const QString lower = core.toLower();
    if (lower.isEmpty() || lower == QLatin1String("general") || lower == QLatin1String("@"))
        return plainNumber(value);
    const bool hasDate = lower.contains(QLatin1Char('y')) || lower.contains(QLatin1Char('d'));
    const bool hasTime = lower.contains(QLatin1Char('h')) || lower.contains(QLatin1Char('s'));
    // "m" alone is a month only beside a day or a year, a minute beside hours.
    if (hasDate || hasTime)
        return dateText(value, date1904, hasDate || !hasTime, hasTime);

    if (core.contains(QLatin1Char('/')) && std::isfinite(value))
        return fractionText(value, core);

    const qsizetype dot = core.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < core.size(); ++i) {
            const QChar c = core[i];
            if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?'))
                ++decimals;
            else if (c != QLatin1Char(','))
                break;
        }
    const QString intPart = dot < 0 ? core : core.left(dot);
    const bool hasDigits =
        intPart.contains(QLatin1Char('0')) || intPart.contains(QLatin1Char('#')) || decimals > 0;
    if (!hasDigits || lower.contains(QLatin1Char('e')))
        return plainNumber(value);
    const bool percent = core.contains(QLatin1Char('%'));
    const bool group = intPart.contains(QLatin1Char(','));
    double v = percent ? value * 100 : value;
    QString s = QString::number(v, 'f', decimals);
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).remove(QLatin1Char('0')).remove('.').isEmpty())
        s = s.mid(1);
    // As many integer digits as the format has zeros: "00000" shows 124 as "00124".
    const int minimumDigits = static_cast<int>(intPart.count(QLatin1Char('0')));
    const bool minus = s.startsWith(QLatin1Char('-'));
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    const qsizetype digitsBefore = (point < 0 ? s.size() : point) - (minus ? 1 : 0);
    if (digitsBefore < minimumDigits)
        s.insert(minus ? 1 : 0, QString(minimumDigits - digitsBefore, QLatin1Char('0')));
    if (group)
        s = grouped(s);
    return percent ? s + QLatin1Char('%') : s;
}

// =============================================================================================
// .xls through freexl

struct SpreadsheetReader::Xls {
    const void *handle = nullptr;
    ~Xls()
    {
        if (handle)
            freexl_close(handle);
    }
};

// =============================================================================================
// .xlsx through libzip

namespace {

// An XML part of the package read piece by piece, so a sheet of any size never sits in memory
// as a whole.
class ZipXml {
public:
    ZipXml(zip_t *zip, const QString &name)
    {
        const QByteArray n = name.toUtf8();
        file_ = zip_fopen(zip, n.constData(), 0);
    }
    ~ZipXml()
    {
        if (file_)
            zip_fclose(file_);
    }
    ZipXml(const ZipXml &) = delete;
    ZipXml &operator=(const ZipXml &) = delete;

    bool isOpen() const { return file_ != nullptr; }
    bool failed() const { return failed_; }

    // The next token; false at the end of the part or on damage (failed()).
    bool next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType t = xml_.readNext();
            if (t == QXmlStreamReader::EndDocument)
                return false;
            if (t != QXmlStreamReader::Invalid)
                return true;
            if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError || !more()) {
                failed_ = true;
                return false;
            }
        }
    }

    QXmlStreamReader &xml() { return xml_; }

    // The text up to the end of the current element (its text children, nested ones included).
    QString elementText()
    {
        QString text;
        int depth = 1;
        while (depth > 0 && next()) {
            if (xml_.isStartElement())
                ++depth;
            else if (xml_.isEndElement())
                --depth;
            else if (xml_.isCharacters())
                text += xml_.text();
        }
        return text;
    }

private:
    bool more()
    {
        if (!file_ || eof_)
            return false;
        buffer_.resize(1 << 20);
        const zip_int64_t n = zip_fread(file_, buffer_.data(), buffer_.size());
        if (n < 0)
            return false;
        if (n == 0) {
            eof_ = true;
            return false;
        }
        buffer_.resize(static_cast<qsizetype>(n));
        xml_.addData(buffer_);
        return true;
    }

    zip_file_t *file_ = nullptr;
    QXmlStreamReader xml_;
    QByteArray buffer_;
    bool eof_ = false;
    bool failed_ = false;
};

QString attr(const QXmlStreamReader &xml, const char *name)
{
    const QLatin1String n(name);
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == n)
            return a.value().toString();
    return QString();
}

// "xl/worksheets/sheet1.xml" from a relationship target and the folder of its source part.
QString resolvePart(const QString &folder, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = folder.isEmpty() ? QStringList() : folder.split(QLatin1Char('/'));
    for (const QString &p : target.split(QLatin1Char('/'))) {
        if (p == QLatin1String(".."))
            parts.removeLast();
        else if (!p.isEmpty() && p != QLatin1String("."))
            parts << p;
    }
    return parts.join(QLatin1Char('/'));
}

// Column and row (0-based) of a reference like "AB12"; false when it is none.
bool parseRef(const QString &ref, int &row, int &col)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || c < 1)
        return false;
    row = r - 1;
    col = c - 1;
    return true;
}

} // namespace

struct SpreadsheetReader::Xlsx {
    zip_t *zip = nullptr;
    QStringList sheetParts;
    QString sharedStringsPart;
    QString stylesPart;
    bool loadedShared = false;
    QStringList shared;
    std::vector<QString> styleFormats; // format code per cell style (xf) index
    bool date1904 = false;

    ~Xlsx()
    {
        if (zip)
            zip_discard(zip);
    }

    bool has(const QString &name) const
    {
        return zip_name_locate(zip, name.toUtf8().constData(), 0) >= 0;
    }

    // Relationship id -> (type, target part).
    QHash<QString, QPair<QString, QString>> relations(const QString &part, bool *damaged)
    {
        QHash<QString, QPair<QString, QString>> out;
        const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash < 0 ? QString() : part.left(slash);
        const QString file = slash < 0 ? part : part.mid(slash + 1);
        const QString relsName = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) +
                                 QStringLiteral("_rels/") + file + QStringLiteral(".rels");
        ZipXml x(zip, relsName);
        if (!x.isOpen())
            return out;
        while (x.next())
            if (x.xml().isStartElement() && x.xml().name() == QLatin1String("Relationship"))
                out.insert(attr(x.xml(), "Id"),
                           {attr(x.xml(), "Type"), resolvePart(folder, attr(x.xml(), "Target"))});
        if (x.failed() && damaged)
            *damaged = true;
        return out;
    }

    bool loadShared()
    {
        if (loadedShared)
            return true;
        loadedShared = true;
        if (sharedStringsPart.isEmpty())
            return true;
        ZipXml x(zip, sharedStringsPart);
        if (!x.isOpen())
            return true;
        QString current;
        bool inItem = false;
        int phonetic = 0;
        while (x.next()) {
            QXmlStreamReader &xml = x.xml();
            if (xml.isStartElement()) {
                const auto n = xml.name();
                if (n == QLatin1String("si")) {
                    inItem = true;
                    current.clear();
                } else if (n == QLatin1String("rPh")) {
                    ++phonetic; // the reading of a name, not part of the cell's text
                } else if (n == QLatin1String("t") && inItem && phonetic == 0) {
                    current += x.elementText();
                }
            } else if (xml.isEndElement()) {
                const auto n = xml.name();
                if (n == QLatin1String("si")) {
                    shared << current;
                    inItem = false;
                } else if (n == QLatin1String("rPh")) {
                    --phonetic;
                }
            }
        }
        return !x.failed();
    }

    bool loadStyles()
    {
        if (stylesPart.isEmpty())
            return true;
        ZipXml x(zip, stylesPart);
        if (!x.isOpen())
            return true;
        QHash<int, QString> custom;
        bool inCellXfs = false;
        while (x.next()) {
            QXmlStreamReader &xml = x.xml();
            if (xml.isStartElement()) {
                const auto n = xml.name();
                if (n == QLatin1String("numFmt")) {
                    custom.insert(attr(xml, "numFmtId").toInt(), attr(xml, "formatCode"));
                } else if (n == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (n == QLatin1String("xf") && inCellXfs) {
                    const int id = attr(xml, "numFmtId").toInt();
                    styleFormats.push_back(custom.contains(id) ? custom.value(id)
                                                               : builtinFormat(id));
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
        return !x.failed();
    }
};

// =============================================================================================

SpreadsheetReader::SpreadsheetReader() = default;
SpreadsheetReader::~SpreadsheetReader() = default;

void SpreadsheetReader::close()
{
    xls_.reset();
    xlsx_.reset();
    names_.clear();
}

bool SpreadsheetReader::open(const QString &path)
{
    close();
    error_.clear();
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        error_ = QString::fromUtf8(kMissing) + path;
        return false;
    }
    const QByteArray magic = f.read(8);
    f.close();
    const QByteArray encoded = QFile::encodeName(path);

    if (magic.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        // An OLE2 container: an Excel 97 workbook, or an encrypted Office Open XML workbook,
        // which Excel keeps in such a container when it has a password.
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray all = f.readAll();
            f.close();
            const QString encrypted = QStringLiteral("EncryptedPackage");
            const QByteArray utf16(reinterpret_cast<const char *>(encrypted.utf16()),
                                   encrypted.size() * 2);
            if (all.contains(utf16)) {
                error_ = QString::fromUtf8(kPassword);
                return false;
            }
        }
        auto xls = std::make_unique<Xls>();
        const int rc = freexl_open(encoded.constData(), &xls->handle);
        if (rc != FREEXL_OK) {
            error_ =
                QString::fromUtf8(rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? kNotWorkbook : kDamaged);
            return false;
        }
        unsigned int info = 0;
        if (freexl_get_info(xls->handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
            info == FREEXL_BIFF_OBFUSCATED) {
            error_ = QString::fromUtf8(kPassword);
            return false;
        }
        unsigned int count = 0;
        if (freexl_get_info(xls->handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            error_ = QString::fromUtf8(kDamaged);
            return false;
        }
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(xls->handle, static_cast<unsigned short>(i), &name) !=
                FREEXL_OK) {
                error_ = QString::fromUtf8(kDamaged);
                names_.clear();
                return false;
            }
            names_ << QString::fromUtf8(name ? name : "");
        }
        xls_ = std::move(xls);
        return true;
    }

    if (!magic.startsWith("PK")) {
        error_ = QString::fromUtf8(kNotWorkbook);
        return false;
    }
    auto x = std::make_unique<Xlsx>();
    int zerr = 0;
    x->zip = zip_open(encoded.constData(), ZIP_RDONLY, &zerr);
    if (!x->zip) {
        error_ = QString::fromUtf8(kDamaged);
        return false;
    }
    // The workbook part as the package names it; the usual place otherwise.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    bool damaged = false;
    for (const auto &rel : x->relations(QString(), &damaged))
        if (rel.first.endsWith(QLatin1String("/officeDocument")))
            workbookPart = rel.second;
    if (!x->has(workbookPart)) {
        error_ = QString::fromUtf8(damaged ? kDamaged : kNotWorkbook);
        return false;
    }
    const auto rels = x->relations(workbookPart, &damaged);
    for (const auto &rel : rels) {
        if (rel.first.endsWith(QLatin1String("/sharedStrings")))
            x->sharedStringsPart = rel.second;
        else if (rel.first.endsWith(QLatin1String("/styles")))
            x->stylesPart = rel.second;
    }
    {
        ZipXml w(x->zip, workbookPart);
        while (w.next()) {
            QXmlStreamReader &xml = w.xml();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QString d = attr(xml, "date1904");
                x->date1904 = d == QLatin1String("1") || d == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet")) {
                // The relationship id is the attribute "id" of the relationships namespace.
                QString rid;
                for (const QXmlStreamAttribute &a : xml.attributes())
                    if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                        rid = a.value().toString();
                names_ << attr(xml, "name");
                x->sheetParts << rels.value(rid).second;
            }
        }
        if (w.failed())
            damaged = true;
    }
    if (damaged) {
        names_.clear();
        error_ = QString::fromUtf8(kDamaged);
        return false;
    }
    if (!x->loadStyles()) {
        names_.clear();
        error_ = QString::fromUtf8(kDamaged);
        return false;
    }
    xlsx_ = std::move(x);
    return true;
}

namespace {

// Cells collected row by row, then cut to the rectangle around those that hold something.
class CellSink {
public:
    bool add(int row, int col, QString text)
    {
        if (text.isEmpty())
            return true;
        top_ = std::min(top_, row);
        bottom_ = std::max(bottom_, row);
        left_ = std::min(left_, col);
        right_ = std::max(right_, col);
        if (static_cast<qint64>(bottom_ - top_ + 1) * (right_ - left_ + 1) >
            SpreadsheetReader::kMaxCells)
            return false;
        rows_[row].emplace_back(col, std::move(text));
        return true;
    }

    void done(SheetRange &range)
    {
        range = SheetRange();
        if (rows_.empty())
            return;
        range.top = top_;
        range.left = left_;
        range.columns = right_ - left_ + 1;
        range.rows.resize(static_cast<size_t>(bottom_ - top_ + 1));
        for (QStringList &r : range.rows) {
            r.reserve(range.columns);
            for (int c = 0; c < range.columns; ++c)
                r << QString();
        }
        for (auto &[row, cells] : rows_)
            for (auto &[col, text] : cells)
                range.rows[static_cast<size_t>(row - top_)][col - left_] = std::move(text);
        rows_.clear();
    }

private:
    std::map<int, std::vector<std::pair<int, QString>>> rows_;
    int top_ = INT_MAX;
    int bottom_ = -1;
    int left_ = INT_MAX;
    int right_ = -1;
};

} // namespace

bool SpreadsheetReader::read(int index, SheetRange &range, const Progress &progress)
{
    error_.clear();
    range = SheetRange();
    if (index < 0 || index >= names_.size()) {
        error_ = QString::fromUtf8(kNoSheet);
        return false;
    }
    CellSink sink;

    if (xls_) {
        const void *h = xls_->handle;
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK ||
            freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) {
            error_ = QString::fromUtf8(kDamaged);
            return false;
        }
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(h, r, c, &cell) != FREEXL_OK) {
                    error_ = QString::fromUtf8(kDamaged);
                    return false;
                }
                QString text;
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(cell.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = plainNumber(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(cell.value.text_value ? cell.value.text_value : "");
                    break;
                default:
                    break;
                }
                if (!sink.add(static_cast<int>(r), c, std::move(text))) {
                    error_ = tooLarge();
                    return false;
                }
            }
            if (progress && r % 500 == 499 && !progress(static_cast<int>(r + 1))) {
                error_ = QString::fromUtf8(kCancelled);
                return false;
            }
        }
        sink.done(range);
        return true;
    }

    if (!xlsx_) {
        error_ = QString::fromUtf8(kNoSheet);
        return false;
    }
    Xlsx &x = *xlsx_;
    if (!x.loadShared()) {
        error_ = QString::fromUtf8(kDamaged);
        return false;
    }
    ZipXml s(x.zip, x.sheetParts.value(index));
    if (!s.isOpen()) {
        error_ = QString::fromUtf8(kDamaged);
        return false;
    }
    int row = -1;
    int col = -1;
    int rowsRead = 0;
    while (s.next()) {
        QXmlStreamReader &xml = s.xml();
        if (xml.isEndElement() && xml.name() == QLatin1String("sheetData"))
            break;
        if (!xml.isStartElement())
            continue;
        const auto n = xml.name();
        if (n == QLatin1String("row")) {
            bool ok = false;
            const int r = attr(xml, "r").toInt(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            col = -1;
            if (progress && ++rowsRead % 500 == 0 && !progress(rowsRead)) {
                error_ = QString::fromUtf8(kCancelled);
                return false;
            }
            continue;
        }
        if (n != QLatin1String("c"))
            continue;
        int r = row;
        int c = col + 1;
        parseRef(attr(xml, "r"), r, c);
        col = c;
        const QString type = attr(xml, "t");
        const int style = attr(xml, "s").toInt();
        QString value;
        QString inlineText;
        bool hasInline = false;
        bool hasValue = false;
        bool hasFormula = false;
        // The cell's children: <v>, <f>, <is>.
        int depth = 1;
        while (depth > 0 && s.next()) {
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = s.elementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    hasInline = true;
                    // Text runs of the inline string, without phonetic readings.
                    int d = 1;
                    int phonetic = 0;
                    while (d > 0 && s.next()) {
                        if (xml.isStartElement()) {
                            if (xml.name() == QLatin1String("rPh"))
                                ++phonetic;
                            if (xml.name() == QLatin1String("t") && phonetic == 0)
                                inlineText += s.elementText();
                            else
                                ++d;
                        } else if (xml.isEndElement()) {
                            if (xml.name() == QLatin1String("rPh"))
                                --phonetic;
                            --d;
                        }
                    }
                } else {
                    hasFormula = hasFormula || xml.name() == QLatin1String("f");
                    ++depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        QString text;
        // No result, or an empty one where the result is no text: never calculated.
        if (hasFormula && !hasInline &&
            (!hasValue || (value.isEmpty() && type != QLatin1String("str")))) {
            text = QString::fromUtf8(kFormulaWithoutValueText);
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.trimmed().toInt(&ok);
            if (ok && i >= 0 && i < x.shared.size())
                text = x.shared.at(i);
        } else if (type == QLatin1String("inlineStr") || hasInline) {
            text = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            text = value;
        } else if (type == QLatin1String("b")) {
            if (!value.isEmpty())
                text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                             : QStringLiteral("FALSE");
        } else if (type == QLatin1String("d")) {
            text = value.left(10); // an ISO date written as such
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double v = value.trimmed().toDouble(&ok);
            const QString format = style >= 0 && static_cast<size_t>(style) < x.styleFormats.size()
                                       ? x.styleFormats[static_cast<size_t>(style)]
                                       : QString();
            text = ok ? SpreadsheetNumberText(v, format, x.date1904) : value;
        }
        if (r < 0 || c < 0)
            continue;
        if (!sink.add(r, c, std::move(text))) {
            error_ = tooLarge();
            return false;
        }
    }
    if (s.failed()) {
        error_ = QString::fromUtf8(kDamaged);
        return false;
    }
    sink.done(range);
    return true;
}

} // namespace vorda
