#pragma once
// Workbooks made at test time for the readers and the imports:
//   WriteXls   an Excel 97 workbook (BIFF8 inside a compound file) with text and number cells;
//   WriteXlsx  an Office Open XML workbook through libxlsxwriter, with numbers in formats, dates,
//              texts in shared-string or inline-string form, and formulas.
// Each cell is given by its 0-based row and column.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <variant>
#include <vector>

namespace vorda::test {

struct FixtureCell {
    int row;
    int col;
    std::variant<QString, double> value;
    const char *format = nullptr; // xlsx number format ("0.00"); "date" writes a date serial;
                                  // "formula" writes the text as a formula (see DropFormulaResults)
};

struct FixtureSheet {
    QString name;
    std::vector<FixtureCell> cells;
};

namespace detail {

inline void put16(QByteArray &b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
inline void put32(QByteArray &b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
inline void record(QByteArray &b, quint16 type, const QByteArray &data)
{
    put16(b, type);
    put16(b, static_cast<quint16>(data.size()));
    b.append(data);
}
inline QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600);
    put16(d, kind);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x06);
    return d;
}
inline QByteArray utf16(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

} // namespace detail

// A compound file holding one stream (512-byte sectors, the stream padded to the regular-sector
// size, so no mini stream is needed).
inline QByteArray CompoundFile(const QString &streamName, QByteArray stream)
{
    using namespace detail;
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const quint32 streamSize = static_cast<quint32>(stream.size());
    const int streamSectors = (stream.size() + 511) / 512;
    stream.append(QByteArray(streamSectors * 512 - stream.size(), '\0'));

    QByteArray header;
    header.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);          // directory sectors (version 3: 0)
    put32(header, 1);          // FAT sectors
    put32(header, 1);          // first directory sector
    put32(header, 0);          // transaction
    put32(header, 4096);       // mini stream cutoff
    put32(header, 0xFFFFFFFE); // first mini FAT sector
    put32(header, 0);
    put32(header, 0xFFFFFFFE); // first DIFAT sector
    put32(header, 0);
    put32(header, 0); // DIFAT[0]: the FAT is sector 0
    while (header.size() < 512)
        put32(header, 0xFFFFFFFF);

    QByteArray fat;
    put32(fat, 0xFFFFFFFD); // the FAT itself
    put32(fat, 0xFFFFFFFE); // the directory
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? static_cast<quint32>(i + 3) : 0xFFFFFFFE);
    while (fat.size() < 512)
        put32(fat, 0xFFFFFFFF);

    auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e = utf16(name);
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, static_cast<quint16>((name.size() + 1) * 2));
        e.append(static_cast<char>(type));
        e.append(static_cast<char>(1)); // black
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir;
    dir.append(entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0));
    dir.append(entry(streamName, 2, 0xFFFFFFFF, 2, streamSize));
    while (dir.size() < 512) {
        QByteArray empty(64, '\0');
        put16(empty, 0);
        empty.append(QByteArray(2, '\0'));
        put32(empty, 0xFFFFFFFF);
        put32(empty, 0xFFFFFFFF);
        put32(empty, 0xFFFFFFFF);
        empty.append(QByteArray(128 - empty.size(), '\0'));
        dir.append(empty);
    }
    return header + fat + dir + stream;
}

// The workbook stream of an Excel 97 workbook with text (shared strings) and number cells.
inline QByteArray XlsWorkbookStream(const std::vector<FixtureSheet> &sheets)
{
    using namespace detail;
    QStringList strings;
    for (const FixtureSheet &s : sheets)
        for (const FixtureCell &c : s.cells)
            if (const auto *t = std::get_if<QString>(&c.value); t && !strings.contains(*t))
                strings << *t;

    // Sheet substreams first, to know their sizes.
    std::vector<QByteArray> subs;
    for (const FixtureSheet &s : sheets) {
        QByteArray b;
        record(b, 0x0809, bof(0x0010));
        int rows = 0;
        int cols = 0;
        for (const FixtureCell &c : s.cells) {
            rows = std::max(rows, c.row + 1);
            cols = std::max(cols, c.col + 1);
        }
        QByteArray dim;
        put32(dim, 0);
        put32(dim, static_cast<quint32>(rows));
        put16(dim, 0);
        put16(dim, static_cast<quint16>(cols));
        put16(dim, 0);
        record(b, 0x0200, dim);
        for (const FixtureCell &c : s.cells) {
            QByteArray d;
            put16(d, static_cast<quint16>(c.row));
            put16(d, static_cast<quint16>(c.col));
            put16(d, 0);
            if (const auto *t = std::get_if<QString>(&c.value)) {
                put32(d, static_cast<quint32>(strings.indexOf(*t)));
                record(b, 0x00FD, d);
            } else {
                const double v = std::get<double>(c.value);
                quint64 bits;
                memcpy(&bits, &v, 8);
                put32(d, static_cast<quint32>(bits));
                put32(d, static_cast<quint32>(bits >> 32));
                record(b, 0x0203, d);
            }
        }
        record(b, 0x000A, {});
        subs.push_back(b);
    }

    QByteArray sst;
    put32(sst, static_cast<quint32>(strings.size()));
    put32(sst, static_cast<quint32>(strings.size()));
    for (const QString &s : strings) {
        put16(sst, static_cast<quint16>(s.size()));
        sst.append('\1');
        sst.append(utf16(s));
    }
    QByteArray xf(20, '\0');
    QByteArray codepage;
    put16(codepage, 1200);

    auto globals = [&](const std::vector<quint32> &offsets) {
        QByteArray g;
        record(g, 0x0809, bof(0x0005));
        record(g, 0x0042, codepage);
        for (int i = 0; i < 16; ++i)
            record(g, 0x00E0, xf);
        for (size_t i = 0; i < sheets.size(); ++i) {
            QByteArray bs;
            put32(bs, offsets.empty() ? 0 : offsets[i]);
            put16(bs, 0);
            bs.append(static_cast<char>(sheets[i].name.size()));
            bs.append('\1');
            bs.append(utf16(sheets[i].name));
            record(g, 0x0085, bs);
        }
        record(g, 0x00FC, sst);
        record(g, 0x000A, {});
        return g;
    };
    const QByteArray first = globals({});
    std::vector<quint32> offsets;
    quint32 at = static_cast<quint32>(first.size());
    for (const QByteArray &s : subs) {
        offsets.push_back(at);
        at += static_cast<quint32>(s.size());
    }
    QByteArray out = globals(offsets);
    for (const QByteArray &s : subs)
        out.append(s);
    return out;
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline bool WriteXls(const QString &path, const std::vector<FixtureSheet> &sheets)
{
    return WriteFile(path, CompoundFile(QStringLiteral("Workbook"), XlsWorkbookStream(sheets)));
}

// inlineStrings: the strings as libxlsxwriter's constant-memory mode writes them (the program's
// own export); otherwise in the shared string table.
inline bool WriteXlsx(const QString &path, const std::vector<FixtureSheet> &sheets,
                      bool inlineStrings = false)
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return false;
    for (const FixtureSheet &s : sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        // Constant-memory mode takes the rows in order.
        std::vector<size_t> order(s.cells.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(), [&s](size_t a, size_t b) {
            const FixtureCell &x = s.cells[a];
            const FixtureCell &y = s.cells[b];
            return x.row != y.row ? x.row < y.row : x.col < y.col;
        });
        for (size_t i : order) {
            const FixtureCell &c = s.cells[i];
            lxw_format *format = nullptr;
            if (c.format) {
                format = workbook_add_format(wb);
                format_set_num_format(format,
                                      QByteArray(c.format) == "date" ? "yyyy-mm-dd" : c.format);
            }
            const auto r = static_cast<lxw_row_t>(c.row);
            const auto col = static_cast<lxw_col_t>(c.col);
            const bool formula = c.format && QByteArray(c.format) == "formula";
            if (formula)
                format = nullptr;
            if (const auto *t = std::get_if<QString>(&c.value); t && formula)
                worksheet_write_formula(ws, r, col, t->toUtf8().constData(), nullptr);
            else if (t)
                worksheet_write_string(ws, r, col, t->toUtf8().constData(), format);
            else
                worksheet_write_number(ws, r, col, std::get<double>(c.value), format);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

// Takes the stored results out of every formula of the first sheet of an .xlsx, as programs
// that write workbooks without calculating them leave it.
inline bool DropFormulaResults(const QString &path)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!zip)
        return false;
    const char *part = "xl/worksheets/sheet1.xml";
    zip_stat_t st;
    zip_file_t *f = zip_stat(zip, part, 0, &st) == 0 ? zip_fopen(zip, part, 0) : nullptr;
    if (!f) {
        zip_discard(zip);
        return false;
    }
    QByteArray xml(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t n = zip_fread(f, xml.data(), st.size);
    zip_fclose(f);
    if (n != static_cast<zip_int64_t>(st.size)) {
        zip_discard(zip);
        return false;
    }
    QString text = QString::fromUtf8(xml);
    text.replace(QRegularExpression(QStringLiteral("(</f>)<v>[^<]*</v>")), QStringLiteral("\\1"));
    static QByteArray changed; // kept until zip_close has read it
    changed = text.toUtf8();
    zip_source_t *src = zip_source_buffer(zip, changed.constData(), changed.size(), 0);
    if (!src || zip_file_add(zip, part, src, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(src);
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

} // namespace vorda::test
