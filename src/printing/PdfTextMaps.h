#pragma once
// The text maps (ToUnicode) of the fonts of a PDF file as Qt writes it: read, changed and written
// back, the rest of the file byte for byte, its cross-reference table following the moved objects.
//
// Qt's PDF engine gives each glyph of a font the lowest code point of the Basic Multilingual Plane
// that the font draws with that glyph, not the character that was drawn. The CJK fonts draw the
// radicals (U+2E80–U+2FDF) and a few CJK Extension A characters with the glyphs of common
// ideographs, so copying or searching such a PDF gives ⾦ for 金, 㬵 for 胶; characters beyond the
// plane get no text at all. The caller, who knows what was drawn, puts the right text in.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vorda {

struct PdfFontTextMap {
    QByteArray baseFont;       // the font's PostScript name (/BaseFont, without a subset tag)
    std::vector<QString> text; // by character id (the glyph's number in the font's subset);
                               // empty: the map gives that id no text
};

// Hands the text map of every composite font to `mend`, which may change its texts, and returns
// the file with the changed maps; nullopt when the file is not laid out as Qt writes PDFs (then
// nothing should be changed).
std::optional<QByteArray> RewritePdfTextMaps(const QByteArray &pdf,
                                             const std::function<void(PdfFontTextMap &)> &mend);

// The text maps alone, as RewritePdfTextMaps hands them over.
std::optional<std::vector<PdfFontTextMap>> ReadPdfTextMaps(const QByteArray &pdf);

} // namespace vorda
