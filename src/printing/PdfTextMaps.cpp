/*
 * Reads and rewrites the ToUnicode character maps of the Type0 fonts in a PDF laid out as one body
 * with a single classic cross-reference table. readSkeleton finds every in-use object through that
 * table and works out the byte span of each one. readFontMaps walks those objects, follows each
 * Type0 font's ToUnicode reference into an unfiltered stream, and parses its bfchar and bfrange
 * blocks into a text per character code. ReadPdfTextMaps hands these maps out. RewritePdfTextMaps
 * lets a callback change them, writes each changed map as a new bfchar-only CMap object under the
 * same number, and rebuilds the file: the objects in file order, then a new table, the old trailer
 * and a new startxref. A layout the reader does not follow makes both entry points return nullopt,
 * while a font whose map cannot be read is simply left out.
 */
#include "printing/PdfTextMaps.h"

#include <algorithm>
#include <map>

namespace vorda {

namespace {

// One entry of the cross-reference table.
struct XrefEntry {
    // For an in-use ('n') entry this is the object's byte offset; for a free ('f') entry the value
    // is copied back into the rebuilt table unchanged.
    qsizetype offset = 0;
    int generation = 0;
    char type = 'f';
};

// One subsection of the table, numbered first, first+1 and so on. It is kept so that the rebuilt
// table repeats the same subsections.
struct XrefSection {
    int first = 0;
    std::vector<XrefEntry> entries;
};

// The file's skeleton: where each object is, where its table and trailer are.
struct PdfSkeleton {
    std::vector<XrefSection> sections;
    qsizetype xref = 0;    // "xref"
    qsizetype trailer = 0; // "trailer"
    qsizetype startxref = 0;
    std::map<int, qsizetype> objects; // in use: number → offset
    std::map<int, qsizetype> ends; // in use: number → where the next object or the table starts
};

// PDF whitespace, NUL included; isDelimiter adds the characters that end a name or keyword.
bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return isWhite(c) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '(' ||
           c == ')' || c == '{' || c == '}' || c == '%';
}

void skipWhite(const QByteArray &s, qsizetype &at)
{
    while (at < s.size() && isWhite(s[at]))
        ++at;
}

// Reads an unsigned run of digits after whitespace. At most 15 digits are taken, so toLongLong
// cannot overflow qint64; a sign or no digit gives nullopt. `at` is left past whatever was
// consumed, even on failure.
std::optional<qint64> readNumber(const QByteArray &s, qsizetype &at)
{
    skipWhite(s, at);
    const qsizetype begin = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9')
        ++at;
    if (at == begin || at - begin > 15)
        return std::nullopt;
    return s.mid(begin, at - begin).toLongLong();
}

// Matches `word` literally after whitespace, without checking what follows it. On a mismatch `at`
// still moves past the whitespace.
bool readWord(const QByteArray &s, qsizetype &at, const char *word)
{
    skipWhite(s, at);
    const qsizetype n = qstrlen(word);
    if (s.mid(at, n) != word)
        return false;
    at += n;
    return true;
}

std::optional<PdfSkeleton> readSkeleton(const QByteArray &pdf)
{
    PdfSkeleton k;
    // The last startxref is the one in effect; the 9 below is its length.
    k.startxref = pdf.lastIndexOf("startxref");
    if (k.startxref < 0)
        return std::nullopt;
    qsizetype at = k.startxref + 9;
    const std::optional<qint64> xref = readNumber(pdf, at);
    // The table must start after byte 0 and before startxref.
    if (!xref || *xref <= 0 || *xref >= k.startxref)
        return std::nullopt;
    k.xref = *xref;
    at = k.xref;
    // A cross-reference stream, or a file updated in increments, is not what Qt writes.
    if (!readWord(pdf, at, "xref"))
        return std::nullopt;
    for (;;) {
        // Peeks for 'trailer' on a copy of the position, so a subsection header is read from the
        // unchanged `at` when it is absent. 7 is the keyword's length, which leaves `trailer` on
        // its 't'.
        qsizetype probe = at;
        if (readWord(pdf, probe, "trailer")) {
            k.trailer = probe - 7;
            break;
        }
        const std::optional<qint64> first = readNumber(pdf, at);
        const std::optional<qint64> count = readNumber(pdf, at);
        // A count over a million is refused before any entry is read, which bounds the loop.
        if (!first || !count || *count > 1'000'000)
            return std::nullopt;
        XrefSection section;
        section.first = int(*first);
        for (qint64 i = 0; i < *count; ++i) {
            XrefEntry e;
            const std::optional<qint64> offset = readNumber(pdf, at);
            const std::optional<qint64> generation = readNumber(pdf, at);
            skipWhite(pdf, at);
            if (!offset || !generation || at >= pdf.size() || (pdf[at] != 'n' && pdf[at] != 'f'))
                return std::nullopt;
            e.offset = *offset;
            e.generation = int(*generation);
            e.type = pdf[at++];
            if (e.type == 'n') {
                // An in-use object must lie before the table, because the table serves as the last
                // object's end below. It must also be generation 0, because the rewrite writes
                // every replaced object back as generation 0.
                if (e.offset <= 0 || e.offset >= k.xref || e.generation != 0)
                    return std::nullopt;
                k.objects[section.first + int(i)] = e.offset;
            }
            section.entries.push_back(e);
        }
        k.sections.push_back(std::move(section));
    }
    if (k.objects.empty())
        return std::nullopt;
    const QByteArray trailer = pdf.mid(k.trailer, k.startxref - k.trailer);
    // /Prev points to an earlier table and /XRefStm to a stream table; either one means the table
    // read here is not the whole map of objects.
    if (trailer.contains("/Prev") || trailer.contains("/XRefStm"))
        return std::nullopt;
    // Every object starts where the table says.
    for (const auto &[number, offset] : k.objects) {
        // Each offset must begin with 'number generation obj' carrying the table's number, so a
        // shifted or stale table is refused.
        qsizetype p = offset;
        const std::optional<qint64> n = readNumber(pdf, p);
        const std::optional<qint64> g = readNumber(pdf, p);
        if (!n || *n != number || !g || !readWord(pdf, p, "obj"))
            return std::nullopt;
    }
    // Objects are sorted by offset: each ends where the next begins, and the last ends at the
    // table. For example, objects at 15, 120 and 480 with the table at 900 span 15..120, 120..480
    // and 480..900. Any bytes between objects stay with the one before them.
    std::vector<std::pair<qsizetype, int>> order;
    for (const auto &[number, offset] : k.objects)
        order.emplace_back(offset, number);
    std::sort(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i)
        k.ends[order[i].second] = i + 1 < order.size() ? order[i + 1].first : k.xref;
    return k;
}

// The object's bytes: from its offset to the next object or the table.
QByteArray objectBytes(const QByteArray &pdf, const PdfSkeleton &k, int number)
{
    // An unknown number, such as a reference to a free object, gives empty bytes, which
    // readCMapStream refuses.
    const auto it = k.objects.find(number);
    if (it == k.objects.end())
        return QByteArray();
    return pdf.mid(it->second, k.ends.at(number) - it->second);
}

// The dictionary of an object (before its stream, if it has one).
QByteArray dictionaryOf(const QByteArray &object)
{
    const qsizetype stream = object.indexOf("stream");
    return stream < 0 ? object : object.left(stream);
}

// The value after `/key `: a name ("/NotoSansCJKsc-Regular" gives "NotoSansCJKsc-Regular").
QByteArray nameValue(const QByteArray &dict, const char *key)
{
    const QByteArray k = QByteArray("/") + key;
    qsizetype at = dict.indexOf(k);
    // A match must be followed by a delimiter, so a search for /Type skips /TypeX. A match at the
    // very end of the dictionary stops the search and yields no value.
    while (at >= 0 && at + k.size() < dict.size() && !isDelimiter(dict[at + k.size()]))
        at = dict.indexOf(k, at + 1);
    if (at < 0)
        return QByteArray();
    at += k.size();
    skipWhite(dict, at);
    if (at >= dict.size() || dict[at] != '/')
        return QByteArray();
    // The name runs to the next delimiter; #xx escapes are not decoded.
    const qsizetype begin = ++at;
    while (at < dict.size() && !isDelimiter(dict[at]))
        ++at;
    return dict.mid(begin, at - begin);
}

// The object number of `/key n 0 R`, or of a direct integer when `direct`.
std::optional<int> referenceValue(const QByteArray &dict, const char *key, bool direct = false)
{
    const QByteArray k = QByteArray("/") + key;
    qsizetype at = dict.indexOf(k);
    while (at >= 0 && at + k.size() < dict.size() && !isDelimiter(dict[at + k.size()]))
        at = dict.indexOf(k, at + 1);
    if (at < 0)
        return std::nullopt;
    at += k.size();
    // n is the first number after the key; a following 'g R' makes it a reference.
    const std::optional<qint64> n = readNumber(dict, at);
    if (!n)
        return std::nullopt;
    qsizetype p = at;
    const std::optional<qint64> g = readNumber(dict, p);
    const bool reference = g && readWord(dict, p, "R");
    // With direct false, only 'n g R' is accepted; with direct true, only a lone integer. For
    // example, '/Length 812' gives 812 with direct true, while '/Length 9 0 R' gives nothing. The
    // generation is read but never compared.
    if (reference == direct)
        return std::nullopt;
    return int(*n);
}

// A ToUnicode object: its stream's bytes, and where they stand in the object.
struct CMapStream {
    QByteArray data;
};

// Only an unfiltered stream with a direct /Length is read, because the CMap text is parsed as it
// stands.
std::optional<CMapStream> readCMapStream(const QByteArray &object)
{
    const QByteArray dict = dictionaryOf(object);
    if (dict.contains("/Filter"))
        return std::nullopt;
    const std::optional<int> length = referenceValue(dict, "Length", true);
    qsizetype at = object.indexOf("stream");
    if (!length || at < 0)
        return std::nullopt;
    // 'stream' is 6 bytes and is followed by CRLF or LF; the data starts after that line end, and
    // a lone CR is refused.
    at += 6;
    if (at < object.size() && object[at] == '\r')
        ++at;
    if (at >= object.size() || object[at] != '\n')
        return std::nullopt;
    ++at;
    // The whole /Length must fit inside the object's span.
    if (at + *length > object.size())
        return std::nullopt;
    return CMapStream{object.mid(at, *length)};
}

// The UTF-16 code units of a hex string's bytes ("<5BA2>", "<D842DFB7>").
std::optional<std::vector<char16_t>> hexUnits(const QByteArray &hex)
{
    QByteArray digits;
    for (char c : hex)
        if (!isWhite(c))
            digits += c;
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(digits);
    // QByteArray::fromHex skips characters that are not hex digits, so a shorter result means the
    // string held one.
    if (bytes.size() * 2 != digits.size())
        return std::nullopt;
    std::vector<char16_t> units;
    // A single byte is a one-byte code, so <41> gives 0x0041. Longer strings are read as
    // big-endian 16-bit units, and an odd byte count such as <AABBCC> is refused.
    if (bytes.size() == 1) {
        units.push_back(char16_t(uchar(bytes[0])));
        return units;
    }
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        units.push_back(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return units;
}

// The tokens of a CMap between two keywords: hex strings and brackets.
struct CMapToken {
    enum Kind { Hex, Open, Close } kind = Hex;
    QByteArray hex;
};

// Walks [from, to) of the CMap. Any other token, such as a name or an operator, refuses the whole
// map, and a hex string may not run past `to`.
std::optional<std::vector<CMapToken>> tokens(const QByteArray &s, qsizetype from, qsizetype to)
{
    std::vector<CMapToken> out;
    for (qsizetype at = from; at < to; ++at) {
        const char c = s[at];
        if (isWhite(c))
            continue;
        if (c == '[') {
            out.push_back({CMapToken::Open, {}});
        } else if (c == ']') {
            out.push_back({CMapToken::Close, {}});
        } else if (c == '<') {
            const qsizetype end = s.indexOf('>', at);
            if (end < 0 || end > to)
                return std::nullopt;
            out.push_back({CMapToken::Hex, s.mid(at + 1, end - at - 1)});
            at = end;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Packs the units 16 bits each, so a one-unit code is that unit; put accepts only results within
// 0..0xFFFF.
int codeOf(const std::vector<char16_t> &units)
{
    int code = 0;
    for (char16_t u : units)
        code = (code << 16) | u;
    return code;
}

QString textOf(std::vector<char16_t> units)
{
    return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

// The CMap's texts by character id; nullopt for a map this reader does not follow.
std::optional<std::vector<QString>> parseCMap(const QByteArray &cmap)
{
    // texts[code] holds the code's text. Codes never mapped hold an empty QString, which writeCMap
    // treats as unmapped.
    std::vector<QString> texts;
    auto put = [&](int code, const QString &text) {
        if (code < 0 || code > 0xFFFF)
            return false;
        if (size_t(code) >= texts.size())
            texts.resize(size_t(code) + 1);
        texts[size_t(code)] = text;
        return true;
    };
    // All bfchar blocks are read before all bfrange blocks, so a code listed in both keeps its
    // range text.
    for (const char *kind : {"bfchar", "bfrange"}) {
        const bool range = qstrcmp(kind, "bfrange") == 0;
        const QByteArray begin = QByteArray("begin") + kind;
        const QByteArray end = QByteArray("end") + kind;
        // Each begin keyword pairs with the next end keyword after it, and the search resumes at
        // that end.
        for (qsizetype at = cmap.indexOf(begin); at >= 0; at = cmap.indexOf(begin, at)) {
            const qsizetype stop = cmap.indexOf(end, at);
            if (stop < 0)
                return std::nullopt;
            const auto list = tokens(cmap, at + begin.size(), stop);
            if (!list)
                return std::nullopt;
            const std::vector<CMapToken> &t = *list;
            for (size_t i = 0; i < t.size();) {
                if (i + 1 >= t.size() || t[i].kind != CMapToken::Hex ||
                    t[i + 1].kind != CMapToken::Hex)
                    return std::nullopt;
                const auto lo = hexUnits(t[i].hex);
                const auto second = hexUnits(t[i + 1].hex);
                if (!lo || !second)
                    return std::nullopt;
                if (!range) {
                    if (!put(codeOf(*lo), textOf(*second)))
                        return std::nullopt;
                    i += 2;
                    continue;
                }
                const int from = codeOf(*lo);
                const int to = codeOf(*second);
                // A range needs lo <= hi, both within 0xFFFF, and a third token.
                if (from > to || to > 0xFFFF || i + 2 >= t.size())
                    return std::nullopt;
                // With a hex destination, its last unit grows by one per code: <0003> <0005>
                // <0041> maps 3, 4 and 5 to A, B and C.
                if (t[i + 2].kind == CMapToken::Hex) {
                    auto dst = hexUnits(t[i + 2].hex);
                    if (!dst)
                        return std::nullopt;
                    for (int code = from; code <= to; ++code) {
                        put(code, textOf(*dst));
                        ++dst->back();
                    }
                    i += 3;
                    continue;
                }
                if (t[i + 2].kind != CMapToken::Open)
                    return std::nullopt;
                // With an array destination, there is one hex string per code from lo to hi, then
                // ']', as in <0003> <0004> [<0041> <0042>]. An array that is too short or too long
                // refuses the map.
                size_t j = i + 3;
                for (int code = from; code <= to; ++code, ++j) {
                    if (j >= t.size() || t[j].kind != CMapToken::Hex)
                        return std::nullopt;
                    const auto dst = hexUnits(t[j].hex);
                    if (!dst)
                        return std::nullopt;
                    put(code, textOf(*dst));
                }
                if (j >= t.size() || t[j].kind != CMapToken::Close)
                    return std::nullopt;
                i = j + 1;
            }
            at = stop;
        }
    }
    return texts;
}

// Upper-case hex padded to four digits: 65 gives 0041.
QByteArray hex4(uint v)
{
    return QByteArray::number(v, 16).toUpper().rightJustified(4, '0');
}

QByteArray writeCMap(const std::vector<QString> &texts)
{
    QByteArray out = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\n"
                     "begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n"
                     "/CMapType 2 def\n"
                     "1 begincodespacerange\n"
                     "<0000> <FFFF>\n"
                     "endcodespacerange\n";
    std::vector<QByteArray> lines;
    for (size_t code = 0; code < texts.size(); ++code) {
        if (texts[code].isEmpty())
            continue;
        QByteArray dst;
        for (QChar unit : texts[code])
            dst += hex4(unit.unicode());
        lines.push_back('<' + hex4(uint(code)) + "> <" + dst + ">\n");
    }
    // At most 100 entries a block, as the format asks.
    for (size_t i = 0; i < lines.size(); i += 100) {
        // 250 entries give blocks of 100, 100 and 50.
        const size_t n = std::min<size_t>(100, lines.size() - i);
        out += QByteArray::number(qulonglong(n)) + " beginbfchar\n";
        for (size_t j = i; j < i + n; ++j)
            out += lines[j];
        out += "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return out;
}

// A parsed map together with the number of the ToUnicode object it came from, which is the object
// the rewrite replaces.
struct FontMap {
    int toUnicode = 0;
    PdfFontTextMap map;
};

// Visits in-use objects in number order. A font that is not Type0, has no ToUnicode reference, or
// has a stream or CMap this reader cannot follow is skipped rather than failing the run.
std::optional<std::vector<FontMap>> readFontMaps(const QByteArray &pdf, const PdfSkeleton &k)
{
    std::vector<FontMap> fonts;
    for (const auto &[number, offset] : k.objects) {
        const QByteArray dict = dictionaryOf(objectBytes(pdf, k, number));
        if (nameValue(dict, "Type") != "Font" || nameValue(dict, "Subtype") != "Type0")
            continue;
        const std::optional<int> toUnicode = referenceValue(dict, "ToUnicode");
        if (!toUnicode)
            continue;
        const std::optional<CMapStream> stream = readCMapStream(objectBytes(pdf, k, *toUnicode));
        if (!stream)
            continue;
        std::optional<std::vector<QString>> texts = parseCMap(stream->data);
        if (!texts)
            continue;
        // BaseFont without its subset tag: 'ABCDEF+Name' gives 'Name'.
        QByteArray name = nameValue(dict, "BaseFont");
        // A subset tag: six capitals and a plus.
        if (name.size() > 7 && name[6] == '+' &&
            std::all_of(name.begin(), name.begin() + 6,
                        [](char c) { return c >= 'A' && c <= 'Z'; }))
            name = name.mid(7);
        fonts.push_back({*toUnicode, {name, std::move(*texts)}});
    }
    return fonts;
}

} // namespace

// Returns the maps in the number order of their font objects, or nullopt when the skeleton is
// refused.
std::optional<std::vector<PdfFontTextMap>> ReadPdfTextMaps(const QByteArray &pdf)
{
    const std::optional<PdfSkeleton> k = readSkeleton(pdf);
    if (!k)
        return std::nullopt;
    std::optional<std::vector<FontMap>> fonts = readFontMaps(pdf, *k);
    if (!fonts)
        return std::nullopt;
    std::vector<PdfFontTextMap> maps;
    for (FontMap &f : *fonts)
        maps.push_back(std::move(f.map));
    return maps;
}

// Each map is passed to `mend`, and only a map whose text vector differs afterwards is written
// back.
std::optional<QByteArray> RewritePdfTextMaps(const QByteArray &pdf,
                                             const std::function<void(PdfFontTextMap &)> &mend)
{
    const std::optional<PdfSkeleton> k = readSkeleton(pdf);
    if (!k)
        return std::nullopt;
    std::optional<std::vector<FontMap>> fonts = readFontMaps(pdf, *k);
    if (!fonts)
        return std::nullopt;
    std::map<int, QByteArray> replaced; // object number → its new bytes
    for (FontMap &f : *fonts) {
        const std::vector<QString> before = f.map.text;
        mend(f.map);
        if (f.map.text == before)
            continue;
        // The new object keeps the old number, uses generation 0, and carries a direct /Length
        // equal to the written CMap's size, with no filter.
        const QByteArray cmap = writeCMap(f.map.text);
        replaced[f.toUnicode] = QByteArray::number(f.toUnicode) + " 0 obj\n<< /Length " +
                                QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap +
                                "\nendstream\nendobj\n";
    }
    // When nothing changed, the input is returned byte for byte.
    if (replaced.empty())
        return pdf;

    // The objects in file order, each at its new place.
    std::vector<std::pair<qsizetype, int>> order;
    for (const auto &[number, offset] : k->objects)
        order.emplace_back(offset, number);
    std::sort(order.begin(), order.end());
    // Bytes before the first object, such as the header, are copied as they were.
    QByteArray out = pdf.left(order.front().first);
    out.reserve(pdf.size() + 4096);
    std::map<int, qsizetype> moved;
    for (const auto &[offset, number] : order) {
        const qsizetype end = k->ends.at(number);
        // Each object's new offset is recorded before it is appended, because a replaced object's
        // length differs and shifts every later one.
        moved[number] = out.size();
        const auto r = replaced.find(number);
        out += r != replaced.end() ? r->second : pdf.mid(offset, end - offset);
    }
    // The new table follows the last object, as the old one did.
    const qsizetype xref = out.size();
    out += "xref\n";
    for (const XrefSection &s : k->sections) {
        out += QByteArray::number(s.first) + ' ' +
               QByteArray::number(qulonglong(s.entries.size())) + '\n';
        for (size_t i = 0; i < s.entries.size(); ++i) {
            const XrefEntry &e = s.entries[i];
            // In-use entries take their new offsets; free entries keep their stored value and
            // generation.
            const qsizetype offset = e.type == 'n' ? moved[s.first + int(i)] : e.offset;
            // Each entry has a fixed width: a ten-digit offset, a five-digit generation, the type,
            // a space and a newline, 20 bytes in all.
            out += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + ' ' +
                   QByteArray::number(e.generation).rightJustified(5, '0') + ' ' + e.type + " \n";
        }
    }
    // The trailer is copied as it was; the subsections and their counts are unchanged, so its
    // entries still fit.
    out += pdf.mid(k->trailer, k->startxref - k->trailer);
    out += "startxref\n" + QByteArray::number(qlonglong(xref)) + "\n%%EOF\n";
    return out;
}

} // namespace vorda
