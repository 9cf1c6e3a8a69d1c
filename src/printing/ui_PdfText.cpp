#include "printing/ui_PdfText.h"

#include "base/DurableFiles.h"
#include "printing/PdfTextMaps.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QStringView>
#include <QTextLayout>
#include <QtEndian>

#include <map>

namespace vorda {

namespace {

// The PostScript name of a font (name 6 of its naming table), which Qt's PDF engine writes as the
// font's /BaseFont.
QByteArray postscriptName(const QRawFont &font)
{
    const QByteArray table = font.fontTable("name");
    const auto *d = reinterpret_cast<const uchar *>(table.constData());
    if (table.size() < 6)
        return QByteArray();
    const int count = qFromBigEndian<quint16>(d + 2);
    const int strings = qFromBigEndian<quint16>(d + 4);
    QByteArray mac;
    for (int i = 0; i < count && 6 + (i + 1) * 12 <= table.size(); ++i) {
        const uchar *r = d + 6 + i * 12;
        const int platform = qFromBigEndian<quint16>(r);
        const int nameId = qFromBigEndian<quint16>(r + 6);
        const int length = qFromBigEndian<quint16>(r + 8);
        const int offset = strings + qFromBigEndian<quint16>(r + 10);
        if (nameId != 6 || offset + length > table.size())
            continue;
        if (platform == 3 || platform == 0) {
            QString name;
            for (int j = 0; j + 1 < length; j += 2)
                name += QChar(qFromBigEndian<quint16>(d + offset + j));
            return name.toLatin1();
        }
        if (platform == 1 && mac.isEmpty())
            mac = table.mid(offset, length);
    }
    return mac;
}

// One font face as it went into the PDF: its glyphs in the order they were first drawn (the
// order of the PDF's character ids, after glyph 0), and the text behind each glyph.
struct Face {
    QRawFont font;
    std::vector<quint32> order{0};
    QSet<quint32> seen{0};
    QHash<quint32, QString> textOf;
    QHash<char32_t, quint32> glyphs; // character → glyph, as looked up

    quint32 glyphOf(char32_t c)
    {
        const auto it = glyphs.constFind(c);
        if (it != glyphs.constEnd())
            return *it;
        const QString s = QString::fromUcs4(&c, 1);
        const QList<quint32> g = font.glyphIndexesForString(s);
        const quint32 glyph = g.size() == 1 ? g.front() : 0;
        glyphs.insert(c, glyph);
        return glyph;
    }
};

class DrawnGlyphs {
public:
    // A text painted in `font`: its glyphs go to their faces in the order drawn. Each character
    // is laid out once per font, when first met: a long print draws few new characters after its
    // first pages.
    void add(const QFont &font, const QString &text)
    {
        if (text.isEmpty())
            return;
        QHash<char32_t, Drawn> &known = fonts_[font.key()];
        const QList<uint> codes = QStringView(text).toUcs4();
        QString fresh;
        for (const uint c : codes) {
            if (known.contains(c))
                continue;
            known.insert(c, Drawn{});
            // Line breaks and tabs are room on the page, no glyphs.
            if (c >= 0x20)
                fresh += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        }
        if (!fresh.isEmpty())
            resolve(font, fresh, known);
        for (const uint c : codes) {
            const Drawn d = known.value(c);
            if (!d.face || d.glyph == 0)
                continue;
            if (!d.face->seen.contains(d.glyph)) {
                d.face->seen.insert(d.glyph);
                d.face->order.push_back(d.glyph);
            }
            if (!d.face->textOf.contains(d.glyph))
                d.face->textOf.insert(d.glyph,
                                      QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1));
        }
    }

    // The face the PDF font named `name` was written from: by its PostScript name, else the one
    // whose drawn glyphs the map's texts lead to most often.
    Face *find(const PdfFontTextMap &map)
    {
        const auto it = faces_.find(map.baseFont);
        if (it != faces_.end())
            return &it->second;
        Face *best = nullptr;
        int bestScore = 0;
        for (auto &[name, face] : faces_) {
            int score = 0;
            for (const QString &t : map.text)
                if (!t.isEmpty() && face.textOf.contains(face.glyphOf(t.toUcs4().value(0))))
                    ++score;
            if (score > bestScore) {
                best = &face;
                bestScore = score;
            }
        }
        return best;
    }

private:
    // Where a character of a font is drawn: the face (the font's own or a fallback) and glyph.
    struct Drawn {
        Face *face = nullptr;
        quint32 glyph = 0;
    };

    // The faces and glyphs of characters met for the first time, laid out as QPainter::drawText
    // lays out a text (no shaping with the report fonts).
    void resolve(const QFont &font, const QString &characters, QHash<char32_t, Drawn> &known)
    {
        QTextLayout layout(characters, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        for (const QGlyphRun &run : runs) {
            Face &face = faceOf(run.rawFont());
            const QList<quint32> indexes = run.glyphIndexes();
            const QSet<quint32> here(indexes.begin(), indexes.end());
            for (const uint c : QStringView(characters).toUcs4()) {
                Drawn &d = known[c];
                if (d.face)
                    continue;
                const quint32 g = face.glyphOf(c);
                if (g != 0 && here.contains(g))
                    d = Drawn{&face, g};
            }
        }
    }

    Face &faceOf(const QRawFont &font)
    {
        const QString key = font.familyName() + u'\x1f' + font.styleName() + u'\x1f' +
                            QString::number(font.weight()) + u'\x1f' +
                            QString::number(int(font.style()));
        auto named = names_.constFind(key);
        if (named == names_.constEnd())
            named = names_.insert(key, postscriptName(font));
        Face &face = faces_[*named];
        if (!face.font.isValid())
            face.font = font;
        return face;
    }

    QHash<QString, QByteArray> names_;
    std::map<QByteArray, Face> faces_;             // by PostScript name; their places stay
    QHash<QString, QHash<char32_t, Drawn>> fonts_; // by QFont::key()
};

// The texts of one PDF font from what was drawn with its face. Qt wrote, for each character id,
// the lowest code point the face draws with the id's glyph; that code point leads back to the
// glyph, and the glyph to what was drawn. When the glyphs, in the order they were drawn, agree
// with every id Qt gave a text, that order also names the glyphs of the ids Qt left without one
// (characters beyond the Basic Multilingual Plane).
void mendFont(PdfFontTextMap &map, Face &face)
{
    std::vector<quint32> glyphOfId(map.text.size(), 0);
    bool inOrder = true;
    for (size_t id = 1; id < map.text.size(); ++id) {
        const QList<uint> codes = map.text[id].toUcs4();
        if (codes.size() != 1)
            continue;
        const quint32 g = face.glyphOf(codes.front());
        glyphOfId[id] = g;
        if (g != 0 && (id >= face.order.size() || face.order[id] != g))
            inOrder = false;
    }
    if (inOrder && face.order.size() > map.text.size())
        map.text.resize(face.order.size());
    for (size_t id = 1; id < map.text.size(); ++id) {
        const quint32 g = inOrder && id < face.order.size() ? face.order[id] : glyphOfId[id];
        const auto text = face.textOf.constFind(g);
        if (g != 0 && text != face.textOf.constEnd())
            map.text[id] = *text;
    }
}

} // namespace

bool MendPdfText(const QString &path, const std::vector<ReportLayout::PaintedText> &drawn)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pdf = file.readAll();
    file.close();
    DrawnGlyphs glyphs;
    for (const ReportLayout::PaintedText &t : drawn)
        glyphs.add(t.font, t.text);
    const std::optional<QByteArray> mended = RewritePdfTextMaps(pdf, [&](PdfFontTextMap &map) {
        if (Face *face = glyphs.find(map))
            mendFont(map, *face);
    });
    if (!mended)
        return false;
    if (*mended == pdf)
        return true;
    return WriteFileDurably(path, *mended).isEmpty();
}

} // namespace vorda
