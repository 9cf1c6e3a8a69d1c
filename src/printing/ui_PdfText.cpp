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
    void add(const QFont &font, const QString &text)
    {
        if (text.isEmpty())
            return;
        // As QPainter::drawText lays a text out: a line break starts a line.
        QString shown = text;
        shown.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(shown, font);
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
            QSet<quint32> here;
            for (quint32 g : indexes) {
                here.insert(g);
                if (!face.seen.contains(g)) {
                    face.seen.insert(g);
                    face.order.push_back(g);
                }
            }
            for (const char32_t c : QStringView(text).toUcs4()) {
                if (c == u'\n')
                    continue;
                const quint32 g = face.glyphOf(c);
                if (g != 0 && here.contains(g) && !face.textOf.contains(g))
                    face.textOf.insert(g, QString::fromUcs4(&c, 1));
            }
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
    std::map<QByteArray, Face> faces_;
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
