#pragma once
// Lays a template out over its data and paints its pages. One layout serves the printer, the
// PDF file, the preview and page images alike, so the preview is exactly what prints.
//
// Everything is laid out in hundredths of a millimetre with fonts sized in those units; the
// painter of each device is only scaled. Text therefore breaks into the same lines on a 96 dpi
// screen as on a 1200 dpi printer. Pages are painted on demand: the layout keeps only where each
// band goes, never a painted page.

#include "printing/ReportData.h"
#include "printing/ReportTemplate.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace vorda {

// What one print run may cost at most, whatever a template or its data ask for: the pages laid
// out, and the pixels of one page's image (an A4 page at 600 dpi has 35 million; printing paints
// straight onto the printer and needs no image).
inline constexpr int kReportMaxPages = 10000;
inline constexpr qint64 kReportMaxPagePixels = 64'000'000;
// The preview keeps a few page images at a time: each within this (an A4 page at twice the size
// on a 96 dpi screen of double density has 14 million).
inline constexpr qint64 kPreviewMaxPagePixels = 16'000'000;

// The Qt flags of a horizontal alignment, and the colour a template's colour text names
// (`fallback` for an empty text or no colour), as pages are painted.
int ReportAlignFlags(ReportAlign align);
QColor ReportColour(const QString &text, const QColor &fallback);

class ReportLayout {
public:
    // Layout units per millimetre.
    static constexpr double kUnitsPerMm = 100.0;

    // The template, rows, parameters and pictures must outlive the layout. `rows` is null when
    // no data were handed over. `pictures` replace the embedded picture of an item.
    ReportLayout(const ReportTemplate &tpl, const ReportRows *rows,
                 const std::vector<ReportParameter> &parameters,
                 const QHash<const ReportItem *, QImage> &pictures);
    ~ReportLayout();
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    // No pages, and the reason, when the template and data would make more than kReportMaxPages.
    int pageCount() const;
    QString error() const;
    // The page as printed, in millimetres.
    QSizeF pageSizeMm() const;

    // Paints page `page` (from 0) with the page's top-left corner at the painter's origin and
    // `pixelsPerMm` device pixels to the millimetre.
    void paintPage(QPainter &painter, int page, double pixelsPerMm) const;
    // The page on white at `dpi`; a null image when it would have more than kReportMaxPagePixels.
    QImage pageImage(int page, double dpi) const;
    // Whether the page image at `dpi` stays within kReportMaxPagePixels.
    bool pageImageFits(double dpi) const;
    // A text as painted: what, where (layout units, page coordinates) and in which font.
    struct PaintedText {
        QString text;
        QRectF box;
        int flags;
        QFont font;
    };

    // Paints pages from..to (from 0, inclusive) onto a device that is already set to the page
    // size with its origin at the paper's corner; false when the device refuses. `drawn`, when
    // given, receives every text in the order it was painted (a PDF's text layer is made from
    // them, ui_PdfText.h).
    bool paintPages(QPagedPaintDevice &device, int from, int to,
                    std::vector<PaintedText> *drawn = nullptr) const;

    // The texts of a page, for tests and searching a preview.
    std::vector<PaintedText> pageTexts(int page) const;

    // The font of a template font description in layout units.
    static QFont fontOf(const ReportFont &f);
    // Paints one item as a page paints it, in `box` (layout units, the painter in layout units
    // too), showing `shown` where the item shows a text or a code; the band's font is
    // `bandFont`. The designer draws its items with this, so they look as they will print.
    static void paintItem(QPainter &painter, const ReportItem &item, const ReportFont &bandFont,
                          const QRectF &box, const QString &shown);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vorda
