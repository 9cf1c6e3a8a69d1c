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
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorda {

namespace {

const char *const kMissing = "文件不存在：";
const char *const kNotWorkbook = "此文件不是EXCEL工作簿。";
const char *const kPassword = "此EXCEL文件设有密码保护，请先在EXCEL中取消密码后再导入。";
const char *const kDamaged = "此EXCEL文件已损坏或不完整，无法读取。";
const char *const kNoSheet = "EXCEL文件中没有这个工作表。";
const char *const kCancelled = "已取消";
const char *const kOutside = "此EXCEL文件引用了文件包以外的部件，无法读取。";
const char *const kTooManyCells = "工作表的单元格超过%1个，请分成几个工作表后再导入。";
const char *const kXlsFault = "读取此EXCEL文件时出错，文件可能已损坏，无法读取。";
const char *const kCellTooLong = "此EXCEL文件中有单元格的文字超过%1个字符，无法读取。";
const char *const kTooManyChars = "此EXCEL文件的文字超过%1个字符，无法读取。";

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
    // Beyond the last day a sheet can show (9999-12-31) a spreadsheet shows no date either.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return plainNumber(serial);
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
// Limits

namespace {

QString positionOutOfRange(const QString &where)
{
    return QStringLiteral(
               "此EXCEL文件中的单元格位置（%1）超出了工作表的范围，文件已损坏，无法读取。")
        .arg(where.left(40));
}

// What reading one workbook has cost so far; the first limit passed stops the reading and
// keeps its reason.
struct Budget {
    SpreadsheetReader::Limits limits;
    qint64 expanded = 0;
    QString error;

    bool fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }
    // n against one limit; the reason names the limit (the text holds %1 for it).
    bool within(qint64 n, qint64 limit, const char *reason)
    {
        return n <= limit || fail(QString::fromUtf8(reason).arg(limit));
    }
    bool expand(qint64 bytes)
    {
        expanded += bytes;
        return within(expanded, limits.expandedBytes, "此EXCEL文件解压后超过%1字节，无法读取。");
    }
    bool depth(int d)
    {
        return within(d, limits.xmlDepth,
                      "此EXCEL文件的XML层次超过%1层，文件已损坏或不是正常的EXCEL文件。");
    }
    bool cells(qint64 n) { return within(n, limits.cells, kTooManyCells); }
    bool sharedStrings(qint64 n)
    {
        return within(n, limits.sharedStrings, "此EXCEL文件的共享字符串超过%1个，无法读取。");
    }
    bool textChars(qint64 n) { return within(n, limits.textChars, kTooManyChars); }
    bool cellChars(qint64 n) { return within(n, limits.cellChars, kCellTooLong); }
};

// A position made of decimal digits only, capped so that no value can overflow; -1 when the
// text holds anything else, INT_MAX when it is larger than any sheet position.
int positionNumber(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    qint64 v = 0;
    for (const QChar ch : digits) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
        v = std::min<qint64>(v * 10 + (ch.unicode() - '0'), INT_MAX);
    }
    return static_cast<int>(v);
}

enum class Ref { None, Ok, OutOfRange };

// Column and row (0-based) of a reference like "AB12".
Ref parseRef(const QString &ref, int &row, int &col)
{
    qint64 c = 0;
    qsizetype i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t u = QChar(ref[i]).toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        c = std::min<qint64>(c * 26 + (u - 'A' + 1), INT_MAX);
    }
    if (i == 0)
        return Ref::None;
    const int r = positionNumber(QStringView(ref).mid(i));
    if (r < 1)
        return Ref::None;
    if (r > SpreadsheetReader::kMaxRows || c > SpreadsheetReader::kMaxColumns)
        return Ref::OutOfRange;
    row = r - 1;
    col = static_cast<int>(c) - 1;
    return Ref::Ok;
}

} // namespace

// =============================================================================================
// .xls through freexl, in a child process
//
// freexl trusts the records of the file it reads; a damaged workbook can make it read or write
// outside its buffers. The decoding therefore runs in a forked child that sends the results back
// through a pipe and ends; when it dies, only the file is refused. The child also runs under
// limits of processor time and memory, so a hostile file cannot hold the machine either.

namespace {

namespace xlsproc {

enum Frame : char {
    kName = 'N',
    kCell = 'C',
    kProgressFrame = 'P',
    kFail = 'F',
    kDone = 'D',
};

enum Code : char {
    kCodeNotWorkbook = 1,
    kCodeDamaged,
    kCodePassword,
    kCodeTooManyCells,
    kCodeNoSheet,
};

// Frames are written by the child: one byte of kind, four of length, the payload.
class Writer {
public:
    explicit Writer(int fd) : fd_(fd) {}

    void frame(char kind, const void *data, size_t size)
    {
        buffer_.push_back(kind);
        const quint32 n = static_cast<quint32>(size);
        buffer_.append(reinterpret_cast<const char *>(&n), sizeof n);
        buffer_.append(static_cast<const char *>(data), size);
        if (buffer_.size() >= 64 * 1024)
            flush();
    }
    void fail(Code code)
    {
        const char c = code;
        frame(kFail, &c, 1);
    }
    void flush()
    {
        const char *p = buffer_.data();
        size_t left = buffer_.size();
        while (left > 0) {
            const ssize_t n = ::write(fd_, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(3); // the reader has gone
            p += n;
            left -= static_cast<size_t>(n);
        }
        buffer_.clear();
    }

private:
    int fd_;
    std::string buffer_;
};

// Sheet names, or the reason the workbook cannot be read; the open workbook, null on failure.
const void *childOpen(const char *path, Writer &w)
{
    const void *h = nullptr;
    const int rc = freexl_open(path, &h);
    if (rc != FREEXL_OK) {
        w.fail(rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? kCodeNotWorkbook : kCodeDamaged);
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        w.fail(kCodePassword);
        return nullptr;
    }
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > 65535) {
        w.fail(kCodeDamaged);
        return nullptr;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            w.fail(kCodeDamaged);
            return nullptr;
        }
        w.frame(kName, name ? name : "", name ? std::strlen(name) : 0);
    }
    w.frame(kDone, "", 0);
    return h;
}

// The cells that hold something: row, column, freexl's type and the value.
void childRead(const void *h, int index, qint64 cellLimit, Writer &w)
{
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return w.fail(kCodeDamaged);
    if (index < 0 || static_cast<unsigned int>(index) >= count)
        return w.fail(kCodeNoSheet);
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
        return w.fail(kCodeDamaged);
    if (rows > static_cast<unsigned int>(SpreadsheetReader::kMaxRows) ||
        cols > SpreadsheetReader::kMaxColumns)
        return w.fail(kCodeDamaged);
    // Every position of the dimensions is visited, so they are what the reading costs.
    if (static_cast<qint64>(rows) * cols > cellLimit)
        return w.fail(kCodeTooManyCells);
    std::string payload;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(h, r, c, &cell) != FREEXL_OK)
                return w.fail(kCodeDamaged);
            payload.clear();
            const quint32 row32 = r;
            const quint16 col16 = c;
            const char type = static_cast<char>(cell.type);
            payload.append(reinterpret_cast<const char *>(&row32), sizeof row32);
            payload.append(reinterpret_cast<const char *>(&col16), sizeof col16);
            payload.push_back(type);
            switch (cell.type) {
            case FREEXL_CELL_INT: {
                const qint64 v = cell.value.int_value;
                payload.append(reinterpret_cast<const char *>(&v), sizeof v);
                break;
            }
            case FREEXL_CELL_DOUBLE:
                payload.append(reinterpret_cast<const char *>(&cell.value.double_value),
                               sizeof(double));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (!cell.value.text_value || !*cell.value.text_value)
                    continue;
                payload.append(cell.value.text_value);
                break;
            default:
                continue;
            }
            w.frame(kCell, payload.data(), payload.size());
        }
        if (r % 500 == 499) {
            const quint32 done = r + 1;
            w.frame(kProgressFrame, &done, sizeof done);
            w.flush();
        }
    }
    w.frame(kDone, "", 0);
}

// A request of the reader to its child: the sheet to read and the cell limit.
struct Request {
    qint32 sheet;
    qint64 cellLimit;
};

// The address space the child may add to what the program already has.
constexpr rlim_t kChildExtraMemory = rlim_t(2) << 30;
constexpr rlim_t kChildSeconds = 120;

// Children that sent everything and are still ending: collected by pid (never "any child",
// which would take the exit of processes other parts of the program wait for).
void reapLater(pid_t child)
{
    static std::mutex lock;
    static std::vector<pid_t> ending;
    const std::lock_guard<std::mutex> guard(lock);
    if (child > 0)
        ending.push_back(child);
    std::erase_if(ending, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
}

enum class Outcome { Done, Stopped, Fault, NoProcess };

// The child process of one reader: it opens the workbook once, sends the sheet names, then reads
// the sheets it is asked for until the reader closes the connection.
class Worker {
public:
    Worker() = default;
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;
    ~Worker() { stop(false); }

    bool running() const { return pid_ > 0; }

    // Starts the child; the names (or the failure) follow as frames.
    bool start(const QByteArray &path)
    {
        reapLater(0);
        rlim_t memory = RLIM_INFINITY;
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizer reserves far more address space than it uses; it runs without this bound.
        {
            QFile statm(QStringLiteral("/proc/self/statm"));
            if (statm.open(QIODevice::ReadOnly)) {
                const qint64 pages = statm.readLine().split(' ').value(0).toLongLong();
                if (pages > 0)
                    memory =
                        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                        kChildExtraMemory;
            }
        }
#endif
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return false;
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (child == 0) {
            ::close(fds[0]);
            // A fault ends the child quietly, whatever handlers the program has set.
            for (const int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGPIPE})
                ::signal(sig, SIG_DFL);
            rlimit cpu{kChildSeconds, kChildSeconds + 5};
            ::setrlimit(RLIMIT_CPU, &cpu);
            if (memory != RLIM_INFINITY) {
                rlimit as{memory, memory};
                ::setrlimit(RLIMIT_AS, &as);
            }
            Writer w(fds[1]);
            const void *h = childOpen(path.constData(), w);
            w.flush();
            Request request;
            while (h && readRequest(fds[1], request)) {
                childRead(h, request.sheet, request.cellLimit, w);
                w.flush();
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        pid_ = child;
        fd_ = fds[0];
        return true;
    }

    // Sends a request (none: only the frames that follow the start), then hands every frame to
    // onFrame until the child says it is done; false from onFrame stops the child.
    Outcome exchange(const Request *request,
                     const std::function<bool(char, const QByteArray &)> &onFrame)
    {
        if (!running())
            return Outcome::NoProcess;
        if (request && !sendAll(reinterpret_cast<const char *>(request), sizeof *request)) {
            stop(true);
            return Outcome::Fault;
        }
        QByteArray pending;
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                stop(true); // the child died or closed: the workbook broke it
                return Outcome::Fault;
            }
            pending.append(chunk, n);
            qsizetype at = 0;
            while (pending.size() - at >= 5) {
                quint32 len = 0;
                std::memcpy(&len, pending.constData() + at + 1, sizeof len);
                if (pending.size() - at - 5 < static_cast<qsizetype>(len))
                    break;
                const char kind = pending.at(at);
                const QByteArray payload = pending.mid(at + 5, len);
                at += 5 + static_cast<qsizetype>(len);
                if (kind == kDone)
                    return Outcome::Done;
                if (!onFrame(kind, payload)) {
                    stop(true);
                    return Outcome::Stopped;
                }
            }
            pending.remove(0, at);
        }
    }

    // Ends the child: killed and waited for, or (having finished its work) told to go by the
    // closed connection and collected later.
    void stop(bool kill)
    {
        if (!running())
            return;
        ::close(fd_);
        if (kill) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        } else {
            reapLater(pid_);
        }
        pid_ = 0;
        fd_ = -1;
    }

private:
    static bool readRequest(int fd, Request &request)
    {
        char *p = reinterpret_cast<char *>(&request);
        size_t left = sizeof request;
        while (left > 0) {
            const ssize_t n = ::read(fd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= static_cast<size_t>(n);
        }
        return true;
    }

    bool sendAll(const char *p, size_t left)
    {
        while (left > 0) {
            // No SIGPIPE for the program when the child has gone.
            const ssize_t n = ::send(fd_, p, left, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= static_cast<size_t>(n);
        }
        return true;
    }

    pid_t pid_ = 0;
    int fd_ = -1;
};

// The reason of a failure the child reported (or of an unexpected frame).
QString failText(char kind, const QByteArray &payload, const SpreadsheetReader::Limits &limits)
{
    switch (kind == kFail && !payload.isEmpty() ? payload.at(0) : 0) {
    case kCodeNotWorkbook:
        return QString::fromUtf8(kNotWorkbook);
    case kCodePassword:
        return QString::fromUtf8(kPassword);
    case kCodeTooManyCells:
        return QString::fromUtf8(kTooManyCells).arg(limits.cells);
    case kCodeNoSheet:
        return QString::fromUtf8(kNoSheet);
    default:
        return QString::fromUtf8(kDamaged);
    }
}

QString outcomeText(Outcome outcome, const QString &failure)
{
    switch (outcome) {
    case Outcome::Stopped:
        return failure;
    case Outcome::NoProcess:
        return QStringLiteral("无法启动读取EXCEL文件的进程，请稍后再试。");
    default:
        return QString::fromUtf8(kXlsFault);
    }
}

} // namespace xlsproc

} // namespace

struct SpreadsheetReader::Xls {
    QByteArray path; // as the file system names it
    xlsproc::Worker worker;
};

// =============================================================================================
// .xlsx through libzip

namespace {

// The most XML one text, tag or comment may take: many times a cell of Excel's longest text
// written with character references, far less than what a machine can hold.
constexpr qint64 kMaxXmlPieceBytes = qint64(4) << 20;
const char *const kPieceTooLong =
    "此EXCEL文件中有一段内容超过%1字节，文件已损坏或不是正常的EXCEL文件，无法读取。";

// An XML part of the package read piece by piece, so a sheet of any size never sits in memory
// as a whole; what it unpacks and how deep it nests count against the budget.
class ZipXml {
public:
    ZipXml(zip_t *zip, const QString &name, Budget &budget) : budget_(budget)
    {
        const QByteArray n = name.toUtf8();
        if (n.isEmpty())
            return;
        // A part that says it unpacks to more than is left is refused before it is read.
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip, n.constData(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size > static_cast<zip_uint64_t>(
                          std::max<qint64>(0, budget_.limits.expandedBytes - budget_.expanded))) {
            budget_.expand(budget_.limits.expandedBytes + 1);
            failed_ = true;
            return;
        }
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
        if (failed_)
            return false;
        for (;;) {
            const QXmlStreamReader::TokenType t = xml_.readNext();
            if (t == QXmlStreamReader::EndDocument)
                return false;
            if (t == QXmlStreamReader::StartElement && !budget_.depth(++depth_)) {
                failed_ = true;
                return false;
            }
            if (t == QXmlStreamReader::EndElement)
                --depth_;
            if (t != QXmlStreamReader::Invalid) {
                fedSinceToken_ = 0;
                if (t == QXmlStreamReader::StartElement)
                    inText_ =
                        xml_.name() == QLatin1String("t") || xml_.name() == QLatin1String("v");
                else if (t != QXmlStreamReader::Characters)
                    inText_ = false;
                return true;
            }
            if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError || !more()) {
                failed_ = true;
                return false;
            }
        }
    }

    QXmlStreamReader &xml() { return xml_; }

    // Appends the text up to the end of the current element (its text children, nested ones
    // included) to `text`. Stops at the first character beyond the cell limit: false, failed().
    bool appendElementText(QString &text)
    {
        int depth = 1;
        while (depth > 0 && next()) {
            if (xml_.isStartElement()) {
                ++depth;
            } else if (xml_.isEndElement()) {
                --depth;
            } else if (xml_.isCharacters()) {
                if (!budget_.cellChars(text.size() + xml_.text().size())) {
                    failed_ = true;
                    return false;
                }
                text += xml_.text();
            }
        }
        return !failed_;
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
        if (!budget_.expand(n))
            return false;
        // The XML reader hands out a text, a tag or a comment only once it has read the whole
        // of it, and holds it meanwhile: what it was given since its last piece is that piece.
        fedSinceToken_ += n;
        if (fedSinceToken_ > kMaxXmlPieceBytes) {
            if (inText_)
                budget_.cellChars(budget_.limits.cellChars + 1);
            else
                budget_.fail(QString::fromUtf8(kPieceTooLong).arg(kMaxXmlPieceBytes));
            return false;
        }
        buffer_.resize(static_cast<qsizetype>(n));
        xml_.addData(buffer_);
        return true;
    }

    Budget &budget_;
    zip_file_t *file_ = nullptr;
    QXmlStreamReader xml_;
    QByteArray buffer_;
    int depth_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    qint64 fedSinceToken_ = 0;
    bool inText_ = false; // the piece being read is the text of a <t> or <v>
};

QString attr(const QXmlStreamReader &xml, const char *name)
{
    const QLatin1String n(name);
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == n)
            return a.value().toString();
    return QString();
}

// "xl/worksheets/sheet1.xml" from a relationship target and the folder of its source part;
// false when the target climbs above the package's root (such a part is never looked up).
bool resolvePart(const QString &folder, const QString &target, QString &part)
{
    QStringList parts;
    QString rest = target;
    if (rest.startsWith(QLatin1Char('/')))
        rest = rest.mid(1);
    else if (!folder.isEmpty())
        parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : rest.split(QLatin1Char('/'))) {
        if (p == QLatin1String("..")) {
            if (parts.isEmpty())
                return false;
            parts.removeLast();
        } else if (!p.isEmpty() && p != QLatin1String(".")) {
            parts << p;
        }
    }
    part = parts.join(QLatin1Char('/'));
    return true;
}

} // namespace

struct SpreadsheetReader::Xlsx {
    zip_t *zip = nullptr;
    Budget budget;
    QStringList sheetParts;
    QString sharedStringsPart;
    QString stylesPart;
    bool loadedShared = false;
    QStringList shared;
    qint64 sharedChars = 0; // characters of `shared` together
    std::vector<QString> styleFormats; // format code per cell style (xf) index
    bool date1904 = false;

    ~Xlsx()
    {
        if (zip)
            zip_discard(zip);
    }

    bool has(const QString &name) const
    {
        return !name.isEmpty() && zip_name_locate(zip, name.toUtf8().constData(), 0) >= 0;
    }

    // The reason to give for a part that could not be read.
    QString damage() const
    {
        return budget.error.isEmpty() ? QString::fromUtf8(kDamaged) : budget.error;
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
        ZipXml x(zip, relsName, budget);
        if (!x.isOpen()) {
            if (x.failed())
                *damaged = true;
            return out;
        }
        while (x.next())
            if (x.xml().isStartElement() && x.xml().name() == QLatin1String("Relationship")) {
                QString target;
                // External targets (links to other files) are never parts of this package.
                if (attr(x.xml(), "TargetMode") == QLatin1String("External"))
                    continue;
                if (!resolvePart(folder, attr(x.xml(), "Target"), target)) {
                    budget.fail(QString::fromUtf8(kOutside));
                    *damaged = true;
                    return out;
                }
                out.insert(attr(x.xml(), "Id"), {attr(x.xml(), "Type"), target});
            }
        if (x.failed())
            *damaged = true;
        return out;
    }

    // The shared strings, counted against the limits; progress is asked every few thousand
    // entries so that a large table can be watched and stopped.
    bool loadShared(const SpreadsheetReader::Progress &progress)
    {
        if (loadedShared)
            return true;
        if (sharedStringsPart.isEmpty()) {
            loadedShared = true;
            return true;
        }
        ZipXml x(zip, sharedStringsPart, budget);
        if (!x.isOpen()) {
            loadedShared = !x.failed();
            return loadedShared;
        }
        QStringList items;
        qint64 chars = 0;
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
                    // The runs of one entry make one cell's text.
                    if (!x.appendElementText(current))
                        return false;
                }
            } else if (xml.isEndElement()) {
                const auto n = xml.name();
                if (n == QLatin1String("si")) {
                    chars += current.size();
                    if (!budget.sharedStrings(items.size() + 1) || !budget.textChars(chars))
                        return false;
                    items << current;
                    inItem = false;
                    if (progress && items.size() % 5000 == 0 && !progress(0))
                        return budget.fail(QString::fromUtf8(kCancelled));
                } else if (n == QLatin1String("rPh")) {
                    --phonetic;
                }
            }
        }
        if (x.failed())
            return false;
        shared = std::move(items);
        sharedChars = chars;
        loadedShared = true;
        return true;
    }

    bool loadStyles()
    {
        if (stylesPart.isEmpty())
            return true;
        ZipXml x(zip, stylesPart, budget);
        if (!x.isOpen())
            return !x.failed();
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
        QStringList names;
        QString failure;
        auto xls = std::make_unique<Xls>();
        xls->path = encoded;
        const xlsproc::Outcome outcome =
            !xls->worker.start(encoded)
                ? xlsproc::Outcome::NoProcess
                : xls->worker.exchange(nullptr, [&](char kind, const QByteArray &payload) {
                      if (kind == xlsproc::kName) {
                          names << QString::fromUtf8(payload);
                          return true;
                      }
                      failure = xlsproc::failText(kind, payload, limits_);
                      return false;
                  });
        if (outcome != xlsproc::Outcome::Done) {
            error_ = xlsproc::outcomeText(outcome, failure);
            return false;
        }
        names_ = names;
        xls_ = std::move(xls);
        return true;
    }

    if (!magic.startsWith("PK")) {
        error_ = QString::fromUtf8(kNotWorkbook);
        return false;
    }
    auto x = std::make_unique<Xlsx>();
    x->budget.limits = limits_;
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
    if (damaged || !x->has(workbookPart)) {
        error_ = damaged ? x->damage() : QString::fromUtf8(kNotWorkbook);
        return false;
    }
    const auto rels = x->relations(workbookPart, &damaged);
    for (const auto &rel : rels) {
        if (rel.first.endsWith(QLatin1String("/sharedStrings")))
            x->sharedStringsPart = rel.second;
        else if (rel.first.endsWith(QLatin1String("/styles")))
            x->stylesPart = rel.second;
    }
    if (!damaged) {
        ZipXml w(x->zip, workbookPart, x->budget);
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
    if (damaged || !x->loadStyles()) {
        names_.clear();
        error_ = x->damage();
        return false;
    }
    xlsx_ = std::move(x);
    return true;
}

namespace {

// Cells collected row by row, then cut to the rectangle around those that hold something.
// Positions are within the sheet's limits, so the arithmetic below cannot overflow.
class CellSink {
public:
    bool add(int row, int col, QString text)
    {
        if (text.isEmpty())
            return true;
        Q_ASSERT(row >= 0 && row < SpreadsheetReader::kMaxRows && col >= 0 &&
                 col < SpreadsheetReader::kMaxColumns);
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
    // Every text the range will hold counts against one budget of characters, whatever the
    // cell took it from: a workbook of a few megabytes can hold a few thousand cells of 32,767
    // characters each, gigabytes once read.
    qint64 chars = 0;

    if (xls_) {
        QString failure;
        xlsproc::Worker &worker = xls_->worker;
        xlsproc::Outcome outcome = xlsproc::Outcome::Done;
        // A reading that was stopped or failed ended the child; the next one starts another.
        if (!worker.running())
            outcome = !worker.start(xls_->path)
                          ? xlsproc::Outcome::NoProcess
                          : worker.exchange(nullptr, [&](char kind, const QByteArray &payload) {
                                failure = xlsproc::failText(kind, payload, limits_);
                                return kind == xlsproc::kName;
                            });
        const xlsproc::Request request{index, limits_.cells};
        if (outcome == xlsproc::Outcome::Done)
            outcome = worker.exchange(&request, [&](char kind, const QByteArray &payload) {
                if (kind == xlsproc::kProgressFrame) {
                    quint32 rows = 0;
                    std::memcpy(&rows, payload.constData(),
                                std::min<size_t>(sizeof rows, payload.size()));
                    if (progress && !progress(static_cast<int>(rows))) {
                        failure = QString::fromUtf8(kCancelled);
                        return false;
                    }
                    return true;
                }
                constexpr qsizetype head = 4 + 2 + 1;
                if (kind != xlsproc::kCell || payload.size() < head) {
                    failure = xlsproc::failText(kind, payload, limits_);
                    return false;
                }
                quint32 r = 0;
                quint16 c = 0;
                std::memcpy(&r, payload.constData(), sizeof r);
                std::memcpy(&c, payload.constData() + 4, sizeof c);
                const int type = static_cast<unsigned char>(payload.at(6));
                const char *value = payload.constData() + head;
                const qsizetype size = payload.size() - head;
                QString text;
                if (type == FREEXL_CELL_INT && size == sizeof(qint64)) {
                    qint64 v = 0;
                    std::memcpy(&v, value, sizeof v);
                    text = QString::number(v);
                } else if (type == FREEXL_CELL_DOUBLE && size == sizeof(double)) {
                    double v = 0;
                    std::memcpy(&v, value, sizeof v);
                    text = plainNumber(v);
                } else {
                    text = QString::fromUtf8(value, size);
                }
                if (r >= static_cast<quint32>(kMaxRows) || c >= kMaxColumns) {
                    failure = positionOutOfRange(QStringLiteral("%1,%2").arg(r).arg(c));
                    return false;
                }
                // The decoder repeats a shared string in every cell that shows it: each is a
                // text of its own here.
                chars += text.size();
                if (chars > limits_.textChars) {
                    failure = QString::fromUtf8(kTooManyChars).arg(limits_.textChars);
                    return false;
                }
                if (!sink.add(static_cast<int>(r), c, std::move(text))) {
                    failure = tooLarge();
                    return false;
                }
                return true;
            });
        if (outcome != xlsproc::Outcome::Done) {
            error_ = xlsproc::outcomeText(outcome, failure);
            return false;
        }
        sink.done(range);
        return true;
    }

    if (!xlsx_) {
        error_ = QString::fromUtf8(kNoSheet);
        return false;
    }
    Xlsx &x = *xlsx_;
    // Each reading of a sheet has the whole budget; what open() unpacked is not counted again.
    x.budget.limits = limits_;
    x.budget.expanded = 0;
    x.budget.error.clear();
    if (!x.loadShared(progress)) {
        error_ = x.damage();
        return false;
    }
    chars = x.sharedChars;
    if (!x.budget.textChars(chars)) {
        error_ = x.budget.error;
        return false;
    }
    ZipXml s(x.zip, x.sheetParts.value(index), x.budget);
    if (!s.isOpen()) {
        error_ = x.damage();
        return false;
    }
    int row = -1;
    int col = -1;
    int rowsRead = 0;
    qint64 cells = 0;
    while (s.next()) {
        QXmlStreamReader &xml = s.xml();
        if (xml.isEndElement() && xml.name() == QLatin1String("sheetData"))
            break;
        if (!xml.isStartElement())
            continue;
        const auto n = xml.name();
        if (n == QLatin1String("row")) {
            const QString given = attr(xml, "r");
            const int r = positionNumber(given);
            row = r > 0 ? r - 1 : row + 1;
            col = -1;
            if (r > kMaxRows || row >= kMaxRows) {
                error_ = positionOutOfRange(given.isEmpty() ? QString::number(row + 1) : given);
                return false;
            }
            if (progress && ++rowsRead % 500 == 0 && !progress(rowsRead)) {
                error_ = QString::fromUtf8(kCancelled);
                return false;
            }
            continue;
        }
        if (n != QLatin1String("c"))
            continue;
        if (!x.budget.cells(++cells)) {
            error_ = x.budget.error;
            return false;
        }
        int r = row;
        int c = col + 1;
        const QString ref = attr(xml, "r");
        if (parseRef(ref, r, c) == Ref::OutOfRange || c >= kMaxColumns || r >= kMaxRows) {
            error_ = positionOutOfRange(ref.isEmpty() ? QString::number(c + 1) : ref);
            return false;
        }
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
                    value.clear();
                    if (!s.appendElementText(value))
                        break;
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
                            if (xml.name() == QLatin1String("t") && phonetic == 0) {
                                if (!s.appendElementText(inlineText))
                                    break;
                            } else {
                                ++d;
                            }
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
        if (s.failed())
            break;
        QString text;
        bool fromShared = false;
        // No result, or an empty one where the result is no text: never calculated.
        if (hasFormula && !hasInline &&
            (!hasValue || (value.isEmpty() && type != QLatin1String("str")))) {
            text = QString::fromUtf8(kFormulaWithoutValueText);
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.trimmed().toInt(&ok);
            if (ok && i >= 0 && i < x.shared.size())
                text = x.shared.at(i);
            fromShared = true;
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
        // A shared string is held once, however many cells show it; any other text is the
        // cell's own.
        if (!fromShared) {
            chars += text.size();
            if (!x.budget.textChars(chars)) {
                error_ = x.budget.error;
                return false;
            }
        }
        if (!sink.add(r, c, std::move(text))) {
            error_ = tooLarge();
            return false;
        }
    }
    if (s.failed()) {
        error_ = x.damage();
        return false;
    }
    sink.done(range);
    return true;
}

} // namespace vorda
