// Damaged and hostile workbooks: thousands of mutated .xlsx and .xls files and a few made by hand
// must each be read or refused with a reason, never crash the program or overrun memory (this
// program is also built and run under AddressSanitizer), and the limits on what a file may cost
// hold exactly at their edge.

#include "WorkbookFixtures.h"

#include "base/SpreadsheetReader.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zip.h>

#include <map>
#include <random>

using namespace vorda;
using namespace vorda::test;

namespace {

// A build under the address checker keeps freed blocks from reuse for a while and pads every
// block: a read's memory is bounded at twice the figure there.
#ifdef __SANITIZE_ADDRESS__
constexpr qint64 kMemorySlack = 2;
#else
constexpr qint64 kMemorySlack = 1;
#endif

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A sheet with texts (some repeated), numbers, a date and formats, and a second small sheet.
std::vector<FixtureSheet> seedSheets()
{
    FixtureSheet first{s("客户资料"), {}};
    for (int r = 0; r < 12; ++r) {
        first.cells.push_back({r, 0, QStringLiteral("客户%1").arg(r % 5)});
        first.cells.push_back({r, 1, 6901234567890.0 + r});
        first.cells.push_back({r, 2, r * 1.25, r % 2 ? "0.00" : "#,##0.00"});
        first.cells.push_back({r, 3, 45000.0 + r, "date"});
    }
    FixtureSheet second{s("第二页"), {{0, 0, s("x")}, {3, 2, 7.0}}};
    return {first, second};
}

using Parts = std::map<std::string, QByteArray>;

Parts unzip(const QString &path)
{
    Parts parts;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, i, 0, &st) != 0)
            continue;
        zip_file_t *f = zip_fopen_index(z, i, 0);
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        if (f && zip_fread(f, data.data(), st.size) == static_cast<zip_int64_t>(st.size))
            parts[st.name] = data;
        if (f)
            zip_fclose(f);
    }
    zip_discard(z);
    return parts;
}

bool zipParts(const QString &path, const Parts &parts)
{
    QFile::remove(path);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto &[name, data] : parts) {
        zip_source_t *src = zip_source_buffer(z, data.constData(), data.size(), 0);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// A part too large to hold in memory: head, then `fill` repeated `count` times, then tail,
// made while the archive writes it and packed as tightly as deflate allows (about 1000 to 1).
struct HugePart {
    QByteArray head;
    char fill = 'a';
    qint64 count = 0;
    QByteArray tail;
    qint64 at = 0; // the next byte to give

    qint64 size() const { return head.size() + count + tail.size(); }

    static zip_int64_t source(void *user, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *p = static_cast<HugePart *>(user);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            p->at = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            auto *out = static_cast<char *>(data);
            const qint64 n = std::min<qint64>(qint64(len), p->size() - p->at);
            for (qint64 i = 0; i < n;) {
                const qint64 pos = p->at + i;
                qint64 step;
                if (pos < p->head.size()) {
                    step = std::min(n - i, p->head.size() - pos);
                    memcpy(out + i, p->head.constData() + pos, size_t(step));
                } else if (pos < p->head.size() + p->count) {
                    step = std::min(n - i, p->head.size() + p->count - pos);
                    memset(out + i, p->fill, size_t(step));
                } else {
                    const qint64 t = pos - p->head.size() - p->count;
                    step = std::min(n - i, p->tail.size() - t);
                    memcpy(out + i, p->tail.constData() + t, size_t(step));
                }
                i += step;
            }
            p->at += n;
            return n;
        }
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(p->size());
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        default:
            return -1;
        }
    }
};

// The parts, with `count` letters put into the part `name` right after the first `after`,
// wrapped in `open` and `close`.
bool zipWithHugePiece(const QString &path, Parts parts, const std::string &name, const char *after,
                      const char *open, const char *close, qint64 count)
{
    const QByteArray xml = parts.at(name);
    const qsizetype found = xml.indexOf(after);
    if (found < 0)
        return false;
    const qsizetype at = found + qsizetype(strlen(after));
    HugePart huge{xml.left(at) + open, 'a', count, close + xml.mid(at)};
    parts.erase(name);
    if (!zipParts(path, parts))
        return false;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!z)
        return false;
    zip_source_t *src = zip_source_function(z, &HugePart::source, &huge);
    const zip_int64_t index = src ? zip_file_add(z, name.c_str(), src, 0) : -1;
    if (index < 0 || zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0) {
        if (index < 0)
            zip_source_free(src);
        zip_discard(z);
        return false;
    }
    return zip_close(z) == 0;
}

// The most memory this process has held since the last call (Linux's high-water mark, set back
// to what it holds now); -1 where the system cannot tell.
qint64 peakMemorySinceLastCall()
{
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 peak = -1;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1)
        return -1;
    return peak;
}

// The memory this process holds now; -1 where the system cannot tell.
qint64 memoryNow()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Mutations of XML text that aim at what a reader of positions, paths and nesting must check.
class Mutator {
public:
    explicit Mutator(unsigned seed) : rng_(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    void mutateXml(QByteArray &x)
    {
        static const char *const numbers[] = {"0",          "-1",         "1048576",
                                              "1048577",    "16384",      "2147483647",
                                              "2147483648", "4294967297", "99999999999999999999",
                                              "1e308",      "nan",        ""};
        static const char *const refs[] = {"XFD1048576", "XFE1",  "A1048577", "A0",
                                           "ZZZZZZZZ1",  "A-5",   "é1",       "A99999999999",
                                           "",           "AAAA2", "1A"};
        static const char *const targets[] = {
            "../../../x.xml", "/../x.xml", "../", "worksheets/../../../../sheet1.xml", "//", ""};
        if (x.isEmpty())
            return;
        switch (pick(8)) {
        case 0: // a byte anywhere
            x[pick(int(x.size()))] = char(pick(256));
            break;
        case 1: { // a run of digits becomes an extreme number
            const int at = pick(int(x.size()));
            qsizetype b = at;
            while (b < x.size() && !(x[b] >= '0' && x[b] <= '9'))
                ++b;
            qsizetype e = b;
            while (e < x.size() && x[e] >= '0' && x[e] <= '9')
                ++e;
            if (b < x.size())
                x.replace(b, e - b, numbers[pick(std::size(numbers))]);
            break;
        }
        case 2:
            replaceAttribute(x, " r=\"", refs[pick(std::size(refs))]);
            break;
        case 3:
            replaceAttribute(x, "Target=\"", targets[pick(std::size(targets))]);
            break;
        case 4: { // deep nesting
            const int depth = 50 + pick(2000);
            const qsizetype at = x.indexOf('>', pick(int(x.size()))) + 1;
            if (at > 0)
                x.insert(at,
                         QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth));
            break;
        }
        case 5:
            x.truncate(pick(int(x.size())));
            break;
        case 6: { // a slice repeated
            const int at = pick(int(x.size()));
            const QByteArray slice = x.mid(at, 1 + pick(300));
            x.insert(pick(int(x.size())), slice.repeated(1 + pick(20)));
            break;
        }
        default: // the type or style of a cell
            replaceAttribute(x, pick(2) ? " t=\"" : " s=\"",
                             pick(2) ? "s" : numbers[pick(std::size(numbers))]);
            break;
        }
    }

    void mutateBytes(QByteArray &b, qsizetype from)
    {
        if (b.size() <= from)
            return;
        const int at = int(from) + pick(int(b.size() - from));
        switch (pick(5)) {
        case 0:
            b[at] = char(pick(256));
            break;
        case 1:
            b[at] = char(b[at] ^ (1 << pick(8)));
            break;
        case 2: { // a 16-bit field at an extreme
            static const quint16 v16[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x2020};
            const quint16 v = v16[pick(std::size(v16))];
            if (at + 2 <= b.size())
                memcpy(b.data() + at, &v, 2);
            break;
        }
        case 3: { // a 32-bit field at an extreme
            static const quint32 v32[] = {0, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFFE, 0x10000};
            const quint32 v = v32[pick(std::size(v32))];
            if (at + 4 <= b.size())
                memcpy(b.data() + at, &v, 4);
            break;
        }
        default:
            b.truncate(at);
            break;
        }
    }

private:
    void replaceAttribute(QByteArray &x, const char *name, const char *value)
    {
        // The n-th occurrence, n at random among the first few.
        qsizetype at = -1;
        for (int n = pick(6); n >= 0; --n) {
            const qsizetype next = x.indexOf(name, at + 1);
            if (next < 0)
                break;
            at = next;
        }
        if (at < 0)
            return;
        const qsizetype b = at + qsizetype(strlen(name));
        const qsizetype e = x.indexOf('"', b);
        if (e >= 0)
            x.replace(b, e - b, value);
    }

    std::mt19937 rng_;
};

// The number of cases of a kind; VORDA_FUZZ_SCALE (a factor, default 1) makes a longer run.
unsigned scaled(unsigned cases)
{
    bool ok = false;
    const double f = qEnvironmentVariable("VORDA_FUZZ_SCALE").toDouble(&ok);
    return ok && f > 0 ? unsigned(cases * f) : cases;
}

struct Outcome {
    int read = 0;
    int refused = 0;
};

// Reads every sheet; a refusal must say why, a range must be whole.
void readAllSheets(const QString &path, Outcome &outcome, const std::string &trace)
{
    SpreadsheetReader reader;
    if (!reader.open(path)) {
        ++outcome.refused;
        EXPECT_FALSE(reader.errorText().isEmpty()) << trace;
        return;
    }
    for (int i = 0; i < reader.sheetNames().size(); ++i) {
        SheetRange r;
        if (!reader.read(i, r)) {
            ++outcome.refused;
            EXPECT_FALSE(reader.errorText().isEmpty()) << trace;
            continue;
        }
        ++outcome.read;
        for (const QStringList &row : r.rows)
            ASSERT_EQ(row.size(), r.columns) << trace;
        EXPECT_LE(qint64(r.rows.size()) * r.columns, SpreadsheetReader::kMaxCells) << trace;
        EXPECT_GE(r.top, 0) << trace;
        EXPECT_GE(r.left, 0) << trace;
    }
}

class DamagedWorkbookTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

TEST_F(DamagedWorkbookTest, MutatedWorkbooksAreReadOrRefusedWithAReason)
{
    ASSERT_TRUE(WriteXlsx(path("shared.xlsx"), seedSheets(), false));
    ASSERT_TRUE(WriteXlsx(path("inline.xlsx"), seedSheets(), true));
    ASSERT_TRUE(WriteXls(path("seed.xls"), seedSheets()));
    const Parts seeds[] = {unzip(path("shared.xlsx")), unzip(path("inline.xlsx"))};
    const QByteArray zipped[] = {readAll(path("shared.xlsx")), readAll(path("inline.xlsx"))};
    const QByteArray xls = readAll(path("seed.xls"));
    ASSERT_FALSE(seeds[0].empty());
    ASSERT_FALSE(xls.isEmpty());

    QElapsedTimer clock;
    clock.start();
    // Each .xls case starts a child process, so they are fewer.
    const unsigned xlsxCases = scaled(2400);
    const unsigned xlsCases = scaled(600);
    Outcome xlsx;
    const QString target = path("case.xlsx");
    for (unsigned i = 0; i < xlsxCases; ++i) {
        Mutator m(i);
        const int seed = m.pick(2);
        if (i % 6 == 5) {
            // The archive's own bytes.
            QByteArray bytes = zipped[seed];
            for (int n = 1 + m.pick(4); n > 0; --n)
                m.mutateBytes(bytes, 0);
            ASSERT_TRUE(WriteFile(target, bytes));
        } else {
            Parts parts = seeds[seed];
            for (int n = 1 + m.pick(3); n > 0; --n) {
                auto it = parts.begin();
                // Mostly the parts every reading walks through.
                static const char *const walked[] = {"xl/worksheets/sheet1.xml",
                                                     "xl/worksheets/sheet2.xml",
                                                     "xl/sharedStrings.xml",
                                                     "xl/workbook.xml",
                                                     "xl/_rels/workbook.xml.rels",
                                                     "_rels/.rels",
                                                     "xl/styles.xml"};
                const int which = m.pick(int(std::size(walked)) + 2);
                if (which < int(std::size(walked)) && parts.count(walked[which]))
                    it = parts.find(walked[which]);
                else
                    std::advance(it, m.pick(int(parts.size())));
                m.mutateXml(it->second);
            }
            ASSERT_TRUE(zipParts(target, parts));
        }
        readAllSheets(target, xlsx, "xlsx case " + std::to_string(i));
        if (HasFatalFailure())
            return;
    }
    // The mutations reach both outcomes: the cases are neither all harmless nor all rejected early.
    EXPECT_GT(xlsx.read, int(xlsxCases / 10));
    EXPECT_GT(xlsx.refused, int(xlsxCases / 10));

    RecordProperty("xlsx_ms", int(clock.restart()));
    Outcome biff;
    const QString xlsTarget = path("case.xls");
    for (unsigned i = 0; i < xlsCases; ++i) {
        Mutator m(100000 + i);
        QByteArray bytes = xls;
        // Mostly the workbook stream behind the compound file's header.
        for (int n = 1 + m.pick(3); n > 0; --n)
            m.mutateBytes(bytes, m.pick(8) == 0 ? 0 : 512);
        ASSERT_TRUE(WriteFile(xlsTarget, bytes));
        readAllSheets(xlsTarget, biff, "xls case " + std::to_string(i));
        if (HasFatalFailure())
            return;
    }
    RecordProperty("xls_ms", int(clock.elapsed()));
    EXPECT_GT(biff.read, int(xlsCases / 10));
    EXPECT_GT(biff.refused, int(xlsCases / 10));
}

// Files made to hit a fault directly, each refused with its reason.
TEST_F(DamagedWorkbookTest, HandMadeWorkbooksAreRefusedWithTheirReason)
{
    ASSERT_TRUE(WriteXlsx(path("seed.xlsx"), seedSheets(), false));
    ASSERT_TRUE(WriteXls(path("seed.xls"), seedSheets()));
    const Parts seed = unzip(path("seed.xlsx"));

    // The workbook's relationship climbs above the package's root.
    Parts above = seed;
    above["_rels/.rels"].replace("Target=\"xl/workbook.xml\"", "Target=\"../../xl/workbook.xml\"");
    ASSERT_TRUE(zipParts(path("above.xlsx"), above));
    // A sheet's relationship does the same from inside the package.
    Parts sheetAbove = seed;
    sheetAbove["xl/_rels/workbook.xml.rels"].replace("Target=\"worksheets/sheet1.xml\"",
                                                     "Target=\"../../../worksheets/sheet1.xml\"");
    ASSERT_TRUE(zipParts(path("sheetabove.xlsx"), sheetAbove));
    // Positions beyond any sheet that overflow a 32-bit number.
    Parts rows = seed;
    rows["xl/worksheets/sheet1.xml"].replace("<row r=\"2\"", "<row r=\"4294967297\"");
    ASSERT_TRUE(zipParts(path("rows.xlsx"), rows));
    Parts cols = seed;
    cols["xl/worksheets/sheet1.xml"].replace("<c r=\"B1\"", "<c r=\"ZZZZZZZZB1\"");
    ASSERT_TRUE(zipParts(path("cols.xlsx"), cols));
    Parts cellRow = seed;
    cellRow["xl/worksheets/sheet1.xml"].replace("<c r=\"B1\"", "<c r=\"B2147483648\"");
    ASSERT_TRUE(zipParts(path("cellrow.xlsx"), cellRow));
    // One byte of an Excel 97 workbook changed (a record of the cell formats) makes the decoder
    // free memory it does not own.
    QByteArray xls = readAll(path("seed.xls"));
    ASSERT_EQ(xls.at(2102), '\x03');
    xls[2102] = '\0';
    ASSERT_TRUE(WriteFile(path("onebyte.xls"), xls));
    // One text far beyond what a cell may hold, packed small: 700 MB in an inline string, 512
    // million characters in the shared string table.
    ASSERT_TRUE(WriteXlsx(path("inlineseed.xlsx"), seedSheets(), true));
    ASSERT_TRUE(zipWithHugePiece(path("hugeinline.xlsx"), unzip(path("inlineseed.xlsx")),
                                 "xl/worksheets/sheet1.xml", "<t>", "", "", qint64(700) << 20));
    ASSERT_TRUE(zipWithHugePiece(path("hugeshared.xlsx"), seed, "xl/sharedStrings.xml", "<t>", "",
                                 "", qint64(512) << 20));
    // Nor may any other piece of XML grow without end: a comment of 64 MB.
    ASSERT_TRUE(zipWithHugePiece(path("hugecomment.xlsx"), seed, "xl/worksheets/sheet1.xml",
                                 "<sheetData>", "<!--", "-->", qint64(64) << 20));
    EXPECT_LT(QFileInfo(path("hugeinline.xlsx")).size(), 1 << 20);
    RecordProperty("hugeinline_bytes", int(QFileInfo(path("hugeinline.xlsx")).size()));
    RecordProperty("hugeshared_bytes", int(QFileInfo(path("hugeshared.xlsx")).size()));

    const char *const outside = "此EXCEL文件引用了文件包以外的部件";
    const char *const position = "超出了工作表的范围";
    const char *const decoder = "读取此EXCEL文件时出错";
    const char *const cellText = "此EXCEL文件中有单元格的文字超过32767个字符";
    struct Case {
        const char *file;
        const char *reason;
    };
    const Case cases[] = {
        {"above.xlsx", outside},
        {"sheetabove.xlsx", outside},
        {"rows.xlsx", position},
        {"cols.xlsx", position},
        {"cellrow.xlsx", position},
        {"onebyte.xls", decoder},
        {"hugeinline.xlsx", cellText},
        {"hugeshared.xlsx", cellText},
        {"hugecomment.xlsx", "此EXCEL文件中有一段内容超过"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        peakMemorySinceLastCall();
        QElapsedTimer clock;
        clock.start();
        SpreadsheetReader reader;
        bool ok = reader.open(path(c.file));
        for (int i = 0; ok && i < reader.sheetNames().size(); ++i) {
            SheetRange r;
            ok = reader.read(i, r);
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(reader.errorText().contains(s(c.reason))) << reader.errorText().toStdString();
        // The reading stops at the first excess, whatever the file holds after it.
        const qint64 peak = peakMemorySinceLastCall();
        EXPECT_LT(peak, (qint64(300) << 20) * kMemorySlack);
        RecordProperty(std::string(c.file) + "_ms", int(clock.elapsed()));
        RecordProperty(std::string(c.file) + "_peak_kb", int(peak / 1024));
    }
    // After the decoder's fault a sound workbook reads as before.
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.open(path("seed.xls")));
    SheetRange r;
    ASSERT_TRUE(reader.read(0, r));
    EXPECT_EQ(r.rows.size(), 12u);
}

// Texts a cell keeps itself (inline strings) count against the one budget of characters as
// shared strings do: a small workbook of many long inline texts is refused at the budget, the
// memory it took staying near the budget's size rather than the texts' size.
TEST_F(DamagedWorkbookTest, InlineTextsCountAgainstTheBudgetOfAllTexts)
{
    ASSERT_TRUE(WriteXlsx(path("inlineseed.xlsx"), seedSheets(), true));
    {
        Parts parts = unzip(path("inlineseed.xlsx"));
        QByteArray &sheet = parts["xl/worksheets/sheet1.xml"];
        const qsizetype from = sheet.indexOf("<sheetData");
        const qsizetype to = sheet.indexOf("</sheetData>");
        ASSERT_TRUE(from >= 0 && to > from);
        // 2,000 cells of 32,000 characters: 128 MB once read whole, 64 kB packed.
        const QByteArray text(32000, 'a');
        QByteArray rows("<sheetData>");
        for (int r = 1; r <= 2000; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + text +
                    "</t></is></c></row>";
        }
        sheet = sheet.left(from) + rows + sheet.mid(to);
        ASSERT_TRUE(zipParts(path("inlinetexts.xlsx"), parts));
    }
    EXPECT_LT(QFileInfo(path("inlinetexts.xlsx")).size(), 1 << 20);

    SpreadsheetReader::Limits limits;
    limits.textChars = 1'000'000;
    SpreadsheetReader reader;
    reader.setLimits(limits);
    ASSERT_TRUE(reader.open(path("inlinetexts.xlsx"))) << reader.errorText().toStdString();
    peakMemorySinceLastCall();
    const qint64 before = memoryNow();
    SheetRange r;
    EXPECT_FALSE(reader.read(0, r));
    const qint64 peak = peakMemorySinceLastCall();
    EXPECT_EQ(reader.errorText(), s("此EXCEL文件的文字超过1000000个字符，无法读取。"));
    EXPECT_TRUE(r.isEmpty());
    if (peak < 0 || before < 0)
        GTEST_SKIP() << "the system does not tell the memory a process holds";
    // The budget's 2 MB of texts and the reading's buffers, not the file's 128 MB.
    EXPECT_LT(peak - before, qint64(48) << 20);
    RecordProperty("inlinetexts_grew_kb", int((peak - before) / 1024));
}

// The largest depth of element nesting of an XML text.
int xmlDepth(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    int depth = 0;
    int most = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            most = std::max(most, ++depth);
        else if (r.isEndElement())
            --depth;
    }
    return most;
}

// Each limit of the reader, set exactly to what a workbook needs (read) and one below (refused
// with the reason of that limit).
TEST_F(DamagedWorkbookTest, EachLimitHoldsAtItsEdge)
{
    const std::vector<FixtureSheet> sheets = seedSheets();
    ASSERT_TRUE(WriteXlsx(path("w.xlsx"), sheets, false));
    ASSERT_TRUE(WriteXls(path("w.xls"), sheets));
    const Parts parts = unzip(path("w.xlsx"));

    // What reading the first sheet of the .xlsx costs.
    const char *const opened[] = {"_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                  "xl/styles.xml"};
    const char *const readParts[] = {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"};
    qint64 openBytes = 0;
    qint64 readBytes = 0;
    int depth = 0;
    for (const char *p : opened) {
        openBytes += parts.at(p).size();
        depth = std::max(depth, xmlDepth(parts.at(p)));
    }
    for (const char *p : readParts) {
        readBytes += parts.at(p).size();
        depth = std::max(depth, xmlDepth(parts.at(p)));
    }
    QStringList strings;
    qint64 chars = 0;
    for (const FixtureSheet &sheet : sheets)
        for (const FixtureCell &c : sheet.cells)
            if (const auto *t = std::get_if<QString>(&c.value); t && !strings.contains(*t)) {
                strings << *t;
                chars += t->size();
            }
    // The longest text of one cell the reading collects: a shared string or a value.
    qint64 longestText = 0;
    for (const char *p : readParts) {
        QXmlStreamReader xml(parts.at(p));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                (xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v")))
                longestText = std::max<qint64>(longestText, xml.readElementText().size());
    }
    // Every text the reading holds: the shared strings once, and the texts of the cells that hold
    // no string (numbers and dates as shown) each; in an .xls every cell's text.
    const auto readTexts = [&](const char *file) {
        SpreadsheetReader reader;
        SheetRange r;
        EXPECT_TRUE(reader.open(path(file)) && reader.read(0, r)) << file;
        return r;
    };
    const SheetRange xlsxRead = readTexts("w.xlsx");
    const SheetRange xlsRead = readTexts("w.xls");
    qint64 xlsxChars = chars;
    qint64 xlsChars = 0;
    for (const FixtureCell &c : sheets[0].cells) {
        const auto at = [&](const SheetRange &r) {
            return r.rows.at(size_t(c.row - r.top)).at(c.col - r.left).size();
        };
        if (!std::holds_alternative<QString>(c.value))
            xlsxChars += at(xlsxRead);
        xlsChars += at(xlsRead);
    }
    const qint64 xlsxCells = qint64(sheets[0].cells.size());
    const qint64 xlsCells = 12 * 4; // the dimensions of the first sheet

    using Limits = SpreadsheetReader::Limits;
    struct Case {
        const char *what;
        const char *file;
        std::function<void(Limits &, qint64 delta)> set;
        const char *reason;
    };
    const Case cases[] = {
        {"expanded size", "w.xlsx",
         [&](Limits &l, qint64 d) { l.expandedBytes = std::max(openBytes, readBytes) + d; },
         "解压后超过"},
        {"shared strings", "w.xlsx",
         [&](Limits &l, qint64 d) { l.sharedStrings = strings.size() + d; }, "共享字符串超过"},
        {"characters of all texts", "w.xlsx",
         [&](Limits &l, qint64 d) { l.textChars = xlsxChars + d; }, "文件的文字超过"},
        {"characters of all texts of an xls", "w.xls",
         [&](Limits &l, qint64 d) { l.textChars = xlsChars + d; }, "文件的文字超过"},
        {"cells", "w.xlsx", [&](Limits &l, qint64 d) { l.cells = xlsxCells + d; }, "单元格超过"},
        {"xml depth", "w.xlsx", [&](Limits &l, qint64 d) { l.xmlDepth = int(depth + d); },
         "XML层次超过"},
        {"characters of one cell", "w.xlsx",
         [&](Limits &l, qint64 d) { l.cellChars = longestText + d; }, "单元格的文字超过"},
        {"cells of an xls", "w.xls", [&](Limits &l, qint64 d) { l.cells = xlsCells + d; },
         "单元格超过"},
    };
    for (const Case &c : cases) {
        for (const qint64 delta : {qint64(0), qint64(-1)}) {
            SCOPED_TRACE(std::string(c.what) + (delta ? " just over" : " at the limit"));
            Limits limits;
            c.set(limits, delta);
            SpreadsheetReader reader;
            reader.setLimits(limits);
            SheetRange r;
            const bool ok = reader.open(path(c.file)) && reader.read(0, r);
            if (delta == 0) {
                EXPECT_TRUE(ok) << reader.errorText().toStdString();
                EXPECT_EQ(r.rows.size(), 12u);
            } else {
                EXPECT_FALSE(ok);
                EXPECT_TRUE(reader.errorText().contains(s(c.reason)))
                    << reader.errorText().toStdString();
            }
        }
    }
}

// Reading an .xls can be stopped through the progress callback and run again.
TEST_F(DamagedWorkbookTest, XlsReadingCanBeCancelledAndRepeated)
{
    FixtureSheet big{QStringLiteral("Big"), {}};
    for (int r = 0; r < 3000; ++r)
        big.cells.push_back({r, 0, double(r)});
    ASSERT_TRUE(WriteXls(path("big.xls"), {big}));
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.open(path("big.xls")));
    SheetRange r;
    EXPECT_FALSE(reader.read(0, r, [](int) { return false; }));
    EXPECT_EQ(reader.errorText(), QStringLiteral("已取消"));
    int reports = 0;
    ASSERT_TRUE(reader.read(0, r, [&](int) { return ++reports > 0; }));
    EXPECT_EQ(r.rows.size(), 3000u);
    EXPECT_EQ(r.rows[2999][0], QStringLiteral("2999"));
    EXPECT_GE(reports, 5);
}

} // namespace
