#include "printing/ui_ReportRender.h"

#include "base/Numbers.h"
#include "printing/Barcode.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

// Every coordinate inside the layout is in these units; a length in millimetres is multiplied by
// U.
constexpr double U = ReportLayout::kUnitsPerMm;
// Space between a text and the edges of its box.
constexpr double kPadX = 0.6 * U;
// textArea applies this padding only when the box is more than four paddings tall, and likewise
// for kPadX across.
constexpr double kPadY = 0.2 * U;
// Rounding slack when deciding whether a band still fits.
constexpr double kSlack = 0.5;

// Indexes into Impl::bands. Pages are painted in the order bands were placed, not in this order.
enum BandId {
    PageHeader,
    ReportHeader,
    ColumnHeader,
    Detail,
    ColumnFooter,
    ReportFooter,
    PageFooter,
    BandCount
};

// An item compiled once for painting: its look, plus the data column, parameter and picture it
// resolved to.
struct CItem {
    ReportItemType type = ReportItemType::Text;
    QRectF rect;               // layout units, relative to the band (or to the copy across)
    bool growsWithRow = false; // a grid cell: as tall as its row
    bool perCopy = false;      // a column title: repeated over every copy across
    QString text;
    // Index of the data column the item reads, or -1 when it reads none or there are no rows.
    int column = -1;
    // Points into the layout's parameters vector, so it is valid only while that vector is.
    const ReportParameter *parameter = nullptr;
    ReportSumScope scope = ReportSumScope::Report;
    QString mask;
    bool upper = false;
    QFont font;
    QColor color = Qt::black;
    QColor background;
    QColor borderColor = Qt::black;
    double pen = 0.2 * U;
    // One letter per side to draw: L, T, R or B.
    QString sides;
    // Qt alignment flags, plus TextWordWrap for a wrapped item.
    int flags = 0;
    QImage image;
    bool stretch = false;
    // Barcode: where its value comes from, and how it is drawn.
    enum class From { Text, Field, Parameter } from = From::Text;
    BarcodeSymbology symbology = BarcodeSymbology::Code128;
    bool showText = true;
    // Wrapped items: measuring, made once.
    std::shared_ptr<QFontMetricsF> metrics;
    // Height of one line of this font, measured once during compile.
    double oneLine = 0;
};

struct CBand {
    double height = 0;
    std::vector<CItem> items;
    bool wraps = false; // has a wrapped item whose text can make a row taller
    // A band with zero height is never placed on a page.
    bool present() const { return height > 0; }
};

struct Placed {
    int band;
    // Top of the band on the page, in units, margin included.
    double y;
    // May exceed the band's own height for a detail line that holds wrapped text.
    double height;
    int row; // detail: first row of the line; -1 elsewhere
};

struct Page {
    std::vector<Placed> placed;
    // Both stay -1 on a page without rows. lastRow can be an empty filler row added by minRows.
    int firstRow = -1;
    int lastRow = -1;
};

// Maps a template alignment to Qt flags; the return after the switch covers a value outside the
// enum.
int alignFlags(ReportAlign a)
{
    switch (a) {
    case ReportAlign::Left:
        return Qt::AlignLeft;
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    case ReportAlign::Right:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

int valignFlags(ReportVAlign a)
{
    switch (a) {
    case ReportVAlign::Top:
        return Qt::AlignTop;
    case ReportVAlign::Middle:
        return Qt::AlignVCenter;
    case ReportVAlign::Bottom:
        return Qt::AlignBottom;
    }
    return Qt::AlignVCenter;
}

// Empty text or text QColor cannot parse both give the fallback; an invalid fallback means "none"
// to callers, such as no background fill.
QColor colourOr(const QString &text, const QColor &fallback)
{
    if (text.isEmpty())
        return fallback;
    const QColor c = QColor::fromString(text);
    return c.isValid() ? c : fallback;
}

QRectF unitsRect(double x, double y, double w, double h)
{
    return QRectF(x * U, y * U, w * U, h * U);
}

// How a wrapped text is measured: its own alignment and breaks, from the top.
int measureFlags(const CItem &c)
{
    // Keeps the item's horizontal alignment and wrap but measures from the top, whatever its
    // vertical alignment.
    return (c.flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
}

QRectF textArea(const QRectF &r)
{
    // A box no wider than four paddings gets no horizontal padding, so a thin cell keeps all its
    // width for text; height is handled the same way.
    const double px = r.width() > 4 * kPadX ? kPadX : 0;
    const double py = r.height() > 4 * kPadY ? kPadY : 0;
    return r.adjusted(px, py, -px, -py);
}

// How an item looks, whatever its data: box, texts, font, colours, lines, flags and its
// embedded picture.
CItem compileLook(const ReportItem &it, const ReportFont &bandFont)
{
    // Only the look is compiled here; the data column, parameter and loaded picture are filled in
    // by Impl::compileItem.
    CItem c;
    c.type = it.type;
    c.rect = unitsRect(it.x, it.y, it.width, it.height);
    c.text = it.text;
    if (c.type == ReportItemType::PageNumber && c.text.isEmpty())
        c.text = QStringLiteral("第{page}页 共{pages}页");
    c.scope = it.scope;
    c.mask = it.mask;
    c.upper = it.upper;
    c.font = ReportLayout::fontOf(it.font.over(bandFont));
    c.color = colourOr(it.color, Qt::black);
    // An unset background stays an invalid colour, which the painters skip.
    c.background = colourOr(it.background, QColor());
    c.borderColor = colourOr(it.borderColor, Qt::black);
    c.pen = it.lineWidth * U;
    c.sides = it.border;
    c.flags = alignFlags(it.align) | valignFlags(it.valign) | (it.wrap ? Qt::TextWordWrap : 0);
    c.stretch = it.stretch;
    if (it.type == ReportItemType::Barcode) {
        // The source is chosen in this order: field, then parameter, then the item's own text.
        c.from = !it.field.isEmpty()       ? CItem::From::Field
                 : !it.parameter.isEmpty() ? CItem::From::Parameter
                                           : CItem::From::Text;
        c.symbology = it.symbology;
        c.showText = it.showText;
        c.flags &= ~Qt::TextWordWrap; // the bars never make a row taller
    }
    if (it.type == ReportItemType::Picture && !it.image.isEmpty())
        c.image = QImage::fromData(it.image);
    return c;
}

void paintBorders(QPainter &p, const CItem &c, const QRectF &r)
{
    if (c.sides.isEmpty() || c.pen <= 0)
        return;
    QPen pen(c.borderColor, c.pen, Qt::SolidLine, Qt::SquareCap);
    p.setPen(pen);
    // Each letter draws one side and any other character is ignored, so "LB" draws the left and
    // bottom edges. Square caps make the corners meet.
    for (QChar side : c.sides) {
        switch (side.unicode()) {
        case u'L':
            p.drawLine(r.topLeft(), r.bottomLeft());
            break;
        case u'T':
            p.drawLine(r.topLeft(), r.topRight());
            break;
        case u'R':
            p.drawLine(r.topRight(), r.bottomRight());
            break;
        case u'B':
            p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        }
    }
}

void paintText(QPainter &p, const QFont &font, const QColor &color, const QRectF &area, int flags,
               const QString &s, std::vector<ReportLayout::PaintedText> *capture)
{
    p.setFont(font);
    p.setPen(color);
    p.drawText(area, flags, s);
    // The captured entry records the text, its area, flags and font exactly as drawn.
    if (capture)
        capture->push_back({s, area, flags, font});
}

// The bars scaled into the box (a matrix symbol square and centred), the text under them;
// a value the symbology refuses gives a framed box with the reason instead, never a code.
void paintBarcode(QPainter &p, const CItem &c, const QRectF &r, const QString &value,
                  std::vector<ReportLayout::PaintedText> *capture)
{
    // An empty value or an empty box draws nothing at all, not even the error frame.
    if (value.isEmpty() || r.width() <= 0 || r.height() <= 0)
        return;
    const BarcodeSymbol symbol = EncodeBarcode(c.symbology, value);
    if (!symbol.ok()) {
        // The frame's pen is at least 0.2 mm wide, so it shows even when the item has no line
        // width.
        p.setPen(QPen(c.color, std::max(c.pen, 0.2 * U)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        QFont small = c.font;
        // The message font is capped at a third of the box height and kept at least 1 pixel, so a
        // box 30 units tall takes a font of at most 10.
        small.setPixelSize(
            std::max(1, std::min(small.pixelSize(), static_cast<int>(r.height() / 3))));
        paintText(
            p, small, c.color, textArea(r), Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("%1无法打印：%2").arg(BarcodeSymbologyName(c.symbology), symbol.error),
            capture);
        return;
    }
    QRectF bars = r;
    QRectF textBox;
    if (c.showText && !symbol.text.isEmpty()) {
        const double line = QFontMetricsF(c.font).height();
        // The text goes under the bars only when one line of it takes less than half the box;
        // otherwise the bars fill the whole box and the text is left out.
        if (line < r.height() / 2) {
            bars.setHeight(r.height() - line);
            textBox = QRectF(r.left(), bars.bottom(), r.width(), line);
        }
    }
    if (symbol.matrix) {
        // A matrix symbol becomes a square with the box's smaller side, centred across and kept at
        // the top.
        const double side = std::min(bars.width(), bars.height());
        bars = QRectF(bars.center().x() - side / 2, bars.top(), side, side);
    }
    // Scale from symbol modules to box units on each axis.
    const double sx = bars.width() / symbol.width;
    const double sy = bars.height() / symbol.height;
    // One path: adjoining modules join without seams at any resolution.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF &b : symbol.bars)
        path.addRect(bars.left() + b.x() * sx, bars.top() + b.y() * sy, b.width() * sx,
                     b.height() * sy);
    p.fillPath(path, c.color);
    if (!textBox.isNull())
        paintText(p, c.font, c.color, textBox, Qt::AlignHCenter | Qt::AlignTop, symbol.text,
                  capture);
}

// An item painted in its box `r` (layout units), showing `value` where it shows a text or a code.
void paintCompiled(QPainter &p, const CItem &c, const QRectF &r, const QString &value,
                   std::vector<ReportLayout::PaintedText> *capture)
{
    switch (c.type) {
    case ReportItemType::Barcode:
        if (c.background.isValid())
            p.fillRect(r, c.background);
        paintBarcode(p, c, r, value, capture);
        paintBorders(p, c, r);
        return;
    case ReportItemType::Line:
        if (c.pen > 0) {
            p.setPen(QPen(c.color, c.pen, Qt::SolidLine, Qt::SquareCap));
            // The line runs from the box's top-left by the compiled width and height, not by the
            // box, so a grown detail row does not stretch it; a nonzero width and height give a
            // diagonal.
            p.drawLine(r.topLeft(), r.topLeft() + QPointF(c.rect.width(), c.rect.height()));
        }
        return;
    case ReportItemType::Box:
        p.setPen(c.pen > 0 ? QPen(c.borderColor, c.pen) : QPen(Qt::NoPen));
        p.setBrush(c.background.isValid() ? QBrush(c.background) : QBrush(Qt::NoBrush));
        p.drawRect(r);
        // The brush is reset so later shapes drawn with this painter are not filled.
        p.setBrush(Qt::NoBrush);
        return;
    case ReportItemType::Picture: {
        if (!c.image.isNull() && r.width() > 0 && r.height() > 0) {
            QRectF target = r;
            if (!c.stretch) {
                // Unless stretched, the picture keeps its aspect ratio and is centred in the box.
                const QSizeF s = QSizeF(c.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.topLeft() + QPointF((r.width() - s.width()) / 2,
                                                      (r.height() - s.height()) / 2),
                                s);
            }
            p.drawImage(target, c.image);
        }
        paintBorders(p, c, r);
        return;
    }
    default:
        break;
    }
    // Text items: the fill first, then the text in the padded area, then the borders, so the
    // borders lie on top.
    if (c.background.isValid())
        p.fillRect(r, c.background);
    if (!value.isEmpty())
        paintText(p, c.font, c.color, textArea(r), c.flags, value, capture);
    paintBorders(p, c, r);
}

} // namespace

// Holds everything a layout needs. t, parameters and pictures are held by reference and must
// outlive it; pictures is keyed by the address of items in t, so it must be built from this same
// template object.
struct ReportLayout::Impl {
    const ReportTemplate &t;
    // Null when there is no data; dataRows is then 0.
    const ReportRows *rows;
    const std::vector<ReportParameter> &parameters;
    const QHash<const ReportItem *, QImage> &pictures;

    CBand bands[BandCount];
    std::vector<Page> pages;
    QString error; // why there are no pages
    int dataRows = 0;
    int totalRows = 0; // with the empty rows of minRows
    // Copies of the detail side by side; each grid line holds this many consecutive rows.
    int across = 1;
    double copyWidth = 0;
    double spacing = 0;
    // left and top are the margins; bottom is the y at which the bottom margin starts.
    double left = 0, top = 0, bottom = 0;
    // A total of a sum item: whether any row of its scope held a value, and the figure.
    struct Total {
        bool any = false;
        double value = 0;
    };
    // Report-scope totals, cached per column on first use. They are mutable because painting is
    // const.
    mutable QHash<int, Total> reportSums;
    // Set by paintPages and pageTexts for one call and reset afterwards; while it is set, every
    // painted text is appended to it.
    mutable std::vector<PaintedText> *capture = nullptr;

    Impl(const ReportTemplate &tpl, const ReportRows *r, const std::vector<ReportParameter> &p,
         const QHash<const ReportItem *, QImage> &pics)
        : t(tpl), rows(r), parameters(p), pictures(pics)
    {
        // compile must come first: paginate reads the band heights, and rowHeight reads the
        // compiled metrics.
        compile();
        try {
            paginate();
        } catch (const TooManyPages &) {
            // Laying out stops at the bound: a hostile template or a run-away data set would
            // otherwise hold the program for minutes and its memory with it.
            pages.clear();
            // With the pages cleared, pageCount() is 0, and error() tells why.
            error = QStringLiteral("打印内容超过%1页，已停止排版。请检查打印模板的纸张大小和行高，"
                                   "或减少要打印的数据。")
                        .arg(kReportMaxPages);
        }
    }
    // Thrown only by startPage and caught only in the constructor.
    struct TooManyPages {};

    int columnOf(const QString &field) const { return rows ? rows->columnIndex(field) : -1; }

    const ReportParameter *parameterOf(const QString &name) const
    {
        // Names are compared without case, and the first match wins.
        for (const ReportParameter &p : parameters)
            if (p.name().compare(name, Qt::CaseInsensitive) == 0)
                return &p;
        return nullptr;
    }

    CItem compileItem(const ReportItem &it, const ReportFont &bandFont) const
    {
        CItem c = compileLook(it, bandFont);
        c.column = columnOf(it.field);
        // Parameter items, and barcodes naming a parameter, resolve it here; a name no parameter
        // has gives null, which shows as empty text.
        const bool byParameter = it.type == ReportItemType::Parameter ||
                                 (it.type == ReportItemType::Barcode && !it.parameter.isEmpty());
        c.parameter = byParameter ? parameterOf(it.parameter) : nullptr;
        if (it.type == ReportItemType::Picture) {
            // A picture loaded by the caller for this item replaces the one embedded in the
            // template.
            const auto loaded = pictures.constFind(&it);
            if (loaded != pictures.constEnd())
                c.image = *loaded;
        }
        return c;
    }

    CBand compileBand(const ReportBand &b, const ReportFont &font) const
    {
        CBand c;
        c.height = b.height * U;
        for (const ReportItem &it : b.items)
            c.items.push_back(compileItem(it, font));
        return c;
    }

    void compile()
    {
        const ReportFont base = t.font;
        bands[PageHeader] = compileBand(t.pageHeader, base);
        bands[ReportHeader] = compileBand(t.reportHeader, base);
        bands[ColumnHeader] = compileBand(t.columnHeader, base);
        bands[ColumnFooter] = compileBand(t.columnFooter, base);
        bands[ReportFooter] = compileBand(t.reportFooter, base);
        bands[PageFooter] = compileBand(t.pageFooter, base);
        left = t.page.marginLeft * U;
        top = t.page.marginTop * U;
        // bottom is the page height minus the bottom margin, in units.
        bottom = (t.page.pageHeight() - t.page.marginBottom) * U;
        if (!t.detail)
            return;

        const ReportDetail &d = *t.detail;
        dataRows = rows ? rows->rowCount() : 0;
        // Filler rows make up minRows: with 3 data rows and minRows 10, the grid has 10 rows, 7 of
        // them empty.
        totalRows = std::max(dataRows, d.minRows);
        across = d.across;
        copyWidth = d.copyWidth() * U;
        spacing = d.acrossSpacing * U;

        const ReportFont cellFont = d.font.over(base);
        const ReportFont titleFont = d.titleFont.over(base);
        CBand &detail = bands[Detail];
        detail.height = d.height * U;
        CBand &titles = bands[ColumnHeader];
        double x = 0;
        for (const ReportColumn &col : d.columns) {
            const double w = col.width * U;
            // Titles go into the column header only when that band exists.
            if (titles.present()) {
                CItem title;
                title.rect = QRectF(x, 0, w, titles.height);
                title.perCopy = true;
                title.text = col.title;
                title.font = fontOf(titleFont);
                title.background = colourOr(d.titleBackground, QColor());
                title.pen = d.lineWidth * U;
                title.sides = d.border;
                title.flags = alignFlags(col.titleAlign) | Qt::AlignVCenter | Qt::TextWordWrap;
                // Each title is inserted at its column's position, so the titles come before the
                // band's own items and in column order. perCopy repeats each title over every copy
                // across.
                titles.items.insert(titles.items.begin() + (&col - d.columns.data()), title);
            }
            CItem cell;
            cell.type = ReportItemType::Field;
            cell.rect = QRectF(x, 0, w, detail.height);
            // The cell stretches to its row's height when wrapped text makes the row taller.
            cell.growsWithRow = true;
            cell.column = columnOf(col.field);
            cell.mask = col.mask;
            cell.upper = col.upper;
            cell.font = fontOf(cellFont);
            cell.pen = d.lineWidth * U;
            cell.sides = d.border;
            cell.flags =
                alignFlags(col.align) | Qt::AlignVCenter | (col.wrap ? Qt::TextWordWrap : 0);
            detail.items.push_back(cell);
            // Column k starts at the sum of the widths before it.
            x += w;
        }
        for (const ReportItem &it : d.items)
            detail.items.push_back(compileItem(it, cellFont));
        // Only wrapped items are measured, and the band is marked wraps so rowHeight knows to look
        // at its rows.
        for (CItem &c : detail.items) {
            if (!(c.flags & Qt::TextWordWrap))
                continue;
            detail.wraps = true;
            c.metrics = std::make_shared<QFontMetricsF>(c.font);
            c.oneLine =
                c.metrics
                    ->boundingRect(QRectF(0, 0, 1e9, 1e9), measureFlags(c), QStringLiteral("国"))
                    .height();
        }
    }

    // Height a row needs: the band's, or more where a wrapped text needs more lines.
    double rowHeight(int row) const
    {
        const CBand &b = bands[Detail];
        double h = b.height;
        // Filler rows, and bands without wrapped items, keep the band height without any
        // measuring.
        if (!b.wraps || row >= dataRows)
            return h;
        for (const CItem &c : b.items) {
            if (!(c.flags & Qt::TextWordWrap))
                continue;
            const QString s = textOf(c, row, nullptr);
            if (s.isEmpty())
                continue;
            const QRectF area = textArea(c.rect);
            // Most cells hold one short line: its width tells without laying the text out.
            const double width = std::max(1.0, area.width());
            const bool oneLine =
                !s.contains(QLatin1Char('\n')) && c.metrics->horizontalAdvance(s) <= width;
            const double need =
                oneLine ? c.oneLine
                        : c.metrics->boundingRect(QRectF(0, 0, width, 1e9), measureFlags(c), s)
                              .height();
            // The row must reach the item's top, plus its text, plus the padding textArea took.
            // With a padding of 2 each side, an item at top 0 that is 60 units tall and whose text
            // needs 100 asks for 0 + 100 + 4 = 104 units.
            h = std::max(h, c.rect.top() + need + (c.rect.height() - area.height()));
        }
        return h;
    }

    void paginate()
    {
        const bool hasDetail = t.detail.has_value();
        const double footer = bands[PageFooter].present() ? bands[PageFooter].height : 0;
        // limitAll is where the page footer is pinned; limitRows also keeps room for the column
        // footer under the last line.
        const double limitAll = bottom - footer;
        const double limitRows =
            limitAll - (bands[ColumnFooter].present() ? bands[ColumnFooter].height : 0);
        double y = 0;
        bool pageHasRows = false;

        auto place = [&](int band, int row = -1, double height = -1) {
            const double h = height >= 0 ? height : bands[band].height;
            pages.back().placed.push_back({band, y, h, row});
            y += h;
        };
        auto placeIfPresent = [&](int band) {
            if (bands[band].present())
                place(band);
        };
        auto startPage = [&](bool first, bool columnHeader) {
            // The check runs before a page is added, so the count never passes kReportMaxPages.
            if (pages.size() >= static_cast<size_t>(kReportMaxPages))
                throw TooManyPages();
            pages.emplace_back();
            y = top;
            pageHasRows = false;
            placeIfPresent(PageHeader);
            if (first)
                placeIfPresent(ReportHeader);
            if (columnHeader)
                placeIfPresent(ColumnHeader);
        };
        auto finishPage = [&] {
            if (bands[PageFooter].present())
                pages.back().placed.push_back({PageFooter, limitAll, footer, -1});
        };

        startPage(true, hasDetail);
        // Rows advance one grid line at a time, and the line is as tall as its tallest copy.
        for (int row = 0; row < totalRows; row += across) {
            double h = 0;
            for (int k = 0; k < across && row + k < totalRows; ++k)
                h = std::max(h, rowHeight(row + k));
            // A break happens only when the page already has rows, so a line taller than a whole
            // page still gets placed rather than breaking forever; kSlack absorbs rounding.
            if (pageHasRows && y + h > limitRows + kSlack) {
                placeIfPresent(ColumnFooter);
                finishPage();
                startPage(false, true);
            }
            place(Detail, row, h);
            Page &p = pages.back();
            if (p.firstRow < 0)
                p.firstRow = row;
            // With across 3 and 7 rows, the line starting at row 6 makes lastRow min(9, 7) - 1 =
            // 6.
            p.lastRow = std::min(row + across, totalRows) - 1;
            pageHasRows = true;
        }
        if (hasDetail)
            placeIfPresent(ColumnFooter);
        if (bands[ReportFooter].present()) {
            // The column footer is already placed here, so only limitAll applies. A page without
            // rows takes the footer even when it overflows.
            if (pageHasRows && y + bands[ReportFooter].height > limitAll + kSlack) {
                // The totals never stand alone on a page: the column titles tell what they
                // total.
                finishPage();
                startPage(false, hasDetail);
            }
            place(ReportFooter);
        }
        finishPage();
    }

    // The data row a band outside the detail shows: a header the page's first row, a footer its
    // last; a page without rows the report's last row.
    int rowFor(int band, const Page &p) const
    {
        // With no data rows, every band outside the detail gets -1.
        if (dataRows == 0)
            return -1;
        const bool header = band == PageHeader || band == ReportHeader || band == ColumnHeader;
        const int r = header ? p.firstRow : p.lastRow;
        // Clamped because lastRow can be a filler row: with 3 data rows and lastRow 9, a footer
        // shows row 2.
        return r < 0 ? dataRows - 1 : std::min(r, dataRows - 1);
    }

    // A total over the rows of its scope: nothing at all when no row holds a value (the view
    // left the column out, a page without rows), 0 when a value is no number (as the bill
    // window's totals say), else the sum.
    Total sumOf(int column, ReportSumScope scope, const Page *page) const
    {
        if (column < 0 || !rows)
            return {};
        auto add = [&](int from, int to) {
            Total s;
            bool allNumbers = true;
            for (int r = from; r <= to && r < dataRows; ++r) {
                const QString text = rows->text(r, column);
                // Blank cells are skipped, so "1", "" and "2.5" give 3.5; one cell that is not a
                // number, as in "1" and "x", makes the whole total 0.
                if (text.trimmed().isEmpty())
                    continue;
                s.any = true;
                bool ok = false;
                const double v = StrToNum(text, &ok);
                allNumbers = allNumbers && ok;
                s.value += ok ? v : 0;
            }
            if (!allNumbers)
                s.value = 0;
            return s;
        };
        // A page total sums only that page's rows, and a page without rows gives no total.
        if (scope == ReportSumScope::Page)
            return page && page->firstRow >= 0 ? add(page->firstRow, page->lastRow) : Total{};
        // A report total is computed once per column and served from the cache afterwards.
        auto it = reportSums.constFind(column);
        if (it == reportSums.constEnd())
            it = reportSums.insert(column, add(0, dataRows - 1));
        return *it;
    }

    QString textOf(const CItem &c, int row, const Page *page, int pageNo = 0) const
    {
        switch (c.type) {
        case ReportItemType::Text:
            return c.text;
        case ReportItemType::Field:
            // A filler row, or a layout without rows, shows an empty field.
            return row < dataRows && rows
                       ? ReportValueText(rows->text(row, c.column), c.mask, c.upper)
                       : QString();
        case ReportItemType::Parameter:
            return c.parameter ? c.parameter->displayText(c.mask, c.upper) : QString();
        case ReportItemType::Sum: {
            const Total total = sumOf(c.column, c.scope, page);
            // A sum whose rows held nothing shows as empty text, not as 0.
            return total.any ? ReportValueText(FloatToStr(total.value), c.mask, c.upper)
                             : QString();
        }
        case ReportItemType::Barcode:
            switch (c.from) {
            case CItem::From::Field:
                return row < dataRows && rows ? rows->text(row, c.column).trimmed() : QString();
            case CItem::From::Parameter:
                return c.parameter ? c.parameter->asText().trimmed() : QString();
            case CItem::From::Text:
                return c.text;
            }
            return QString();
        case ReportItemType::PageNumber: {
            QString s = c.text;
            // pageNo counts from 0, so the first of three pages reads 第1页 共3页 with the default
            // pattern.
            s.replace(QLatin1String("{page}"), QString::number(pageNo + 1));
            s.replace(QLatin1String("{pages}"), QString::number(pages.size()));
            return s;
        }
        default:
            return QString();
        }
    }

    void paintItem(QPainter &p, const CItem &c, const QRectF &r, int row, const Page &page,
                   int pageNo) const
    {
        // Lines, boxes and pictures show no text, so no text is looked up for them.
        const bool shows = c.type != ReportItemType::Line && c.type != ReportItemType::Box &&
                           c.type != ReportItemType::Picture;
        paintCompiled(p, c, r, shows ? textOf(c, row, &page, pageNo) : QString(), capture);
    }

    void paintBand(QPainter &p, int band, double x, const Placed &pl, int row, const Page &page,
                   int pageNo, bool copies) const
    {
        const CBand &b = bands[band];
        // grow is how much taller the placed line is than the band; only cells that grow with the
        // row take it on.
        const double grow = pl.height - b.height;
        const int n = copies ? across : 1;
        for (const CItem &c : b.items) {
            for (int k = 0; k < (c.perCopy ? n : 1); ++k) {
                // A repeated item moves one copy width plus spacing each time: with copies 100
                // wide and spacing 10, the second title starts 110 units right of the first.
                QRectF r = c.rect.translated(x + k * (copyWidth + spacing), pl.y);
                if (c.growsWithRow)
                    r.setHeight(r.height() + grow);
                paintItem(p, c, r, row, page, pageNo);
            }
        }
    }

    void paintPage(QPainter &p, int pageNo) const
    {
        const Page &page = pages[pageNo];
        for (const Placed &pl : page.placed) {
            if (pl.band == Detail) {
                // Each copy of a detail line paints the whole detail band at its own x with its
                // own row; filler rows past totalRows are not painted.
                for (int k = 0; k < across && pl.row + k < totalRows; ++k)
                    paintBand(p, Detail, left + k * (copyWidth + spacing), pl, pl.row + k, page,
                              pageNo, false);
            } else {
                // Only the column header repeats across the copies; the other bands paint once, at
                // the left margin.
                paintBand(p, pl.band, left, pl, rowFor(pl.band, page), page, pageNo,
                          pl.band == ColumnHeader);
            }
        }
    }
};

// Compiles and paginates at once; a layout stopped at the page bound has no pages.
ReportLayout::ReportLayout(const ReportTemplate &tpl, const ReportRows *rows,
                           const std::vector<ReportParameter> &parameters,
                           const QHash<const ReportItem *, QImage> &pictures)
    : d(std::make_unique<Impl>(tpl, rows, parameters, pictures))
{
}

ReportLayout::~ReportLayout() = default;

int ReportLayout::pageCount() const
{
    return static_cast<int>(d->pages.size());
}

QString ReportLayout::error() const
{
    return d->error;
}

namespace {

QSize imageSize(const QSizeF &mm, double dpi)
{
    // Converts millimetres to pixels. With A4's 210 mm at 300 dpi, 210 × 300 / 25.4 gives 2480.3,
    // so the width is 2480 pixels.
    const double pxPerMm = dpi / 25.4;
    // Computed in double first: a hostile size must not wrap around in an int.
    const double w = std::clamp(mm.width() * pxPerMm, 1.0, 1e9);
    const double h = std::clamp(mm.height() * pxPerMm, 1.0, 1e9);
    return QSize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
}

} // namespace

bool ReportLayout::pageImageFits(double dpi) const
{
    const QSize size = imageSize(pageSizeMm(), dpi);
    // The product is taken in 64 bits, so two large sides cannot overflow before the comparison.
    return qint64(size.width()) * size.height() <= kReportMaxPagePixels;
}

QSizeF ReportLayout::pageSizeMm() const
{
    return QSizeF(d->t.page.pageWidth(), d->t.page.pageHeight());
}

QFont ReportLayout::fontOf(const ReportFont &f)
{
    // An empty family uses the default family, and a size that is not positive uses 10 points.
    QFont font(f.family.isEmpty() ? QString::fromLatin1(kReportDefaultFontFamily) : f.family);
    const double points = f.size > 0 ? f.size : 10;
    // Points become millimetres (× 25.4 / 72) and then layout units, so 10 points is about 3.53 mm
    // times U, rounded and kept at least 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 25.4 / 72.0 * U))));
    font.setBold(f.bold.value_or(false));
    font.setItalic(f.italic.value_or(false));
    font.setUnderline(f.underline.value_or(false));
    // Outlines at their design widths: the same line breaks on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Plain glyphs of the character map: the contextual forms the CJK fonts give to digits
    // after Latin letters ("XS-0001") have no character behind them in a PDF, so the bill number
    // could not be found or copied from the file.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

void ReportLayout::paintPage(QPainter &painter, int page, double pixelsPerMm) const
{
    // A page number out of range paints nothing.
    if (page < 0 || page >= pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Maps layout units to device pixels; save and restore leave the caller's painter as it was.
    painter.scale(pixelsPerMm / U, pixelsPerMm / U);
    d->paintPage(painter, page);
    painter.restore();
}

QImage ReportLayout::pageImage(int page, double dpi) const
{
    // An image over the pixel bound is not made, and an empty QImage is returned instead.
    if (!pageImageFits(dpi))
        return QImage();
    const double pxPerMm = dpi / 25.4;
    QImage image(imageSize(pageSizeMm(), dpi), QImage::Format_RGB32);
    // The image records its resolution in dots per metre, and it is filled white because a new
    // RGB32 image has undefined pixels.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, page, pxPerMm);
    return image;
}

bool ReportLayout::paintPages(QPagedPaintDevice &device, int from, int to,
                              std::vector<PaintedText> *drawn) const
{
    // The range is clamped to existing pages; a range that ends before it starts paints nothing
    // but still opens and closes the painter.
    from = std::max(0, from);
    to = std::min(to, pageCount() - 1);
    QPainter p;
    if (!p.begin(&device))
        return false;
    // The X resolution is used for both axes.
    const double pxPerMm = device.logicalDpiX() / 25.4;
    d->capture = drawn;
    for (int i = from; i <= to; ++i) {
        // A new device page is requested only between pages. If that fails, capture is cleared
        // before returning false, as on every other exit.
        if (i > from && !device.newPage()) {
            d->capture = nullptr;
            return false;
        }
        paintPage(p, i, pxPerMm);
    }
    d->capture = nullptr;
    return p.end();
}

void ReportLayout::paintItem(QPainter &painter, const ReportItem &item, const ReportFont &bandFont,
                             const QRectF &box, const QString &shown)
{
    // Compiles the look only, with no data, parameter or loaded picture. The box replaces the
    // rect, so a Line spans the box it is given.
    CItem c = compileLook(item, bandFont);
    c.rect = box;
    painter.save();
    paintCompiled(painter, c, box, shown, nullptr);
    painter.restore();
}

int ReportAlignFlags(ReportAlign align)
{
    return alignFlags(align);
}

QColor ReportColour(const QString &text, const QColor &fallback)
{
    return colourOr(text, fallback);
}

std::vector<ReportLayout::PaintedText> ReportLayout::pageTexts(int page) const
{
    std::vector<PaintedText> texts;
    if (page < 0 || page >= pageCount())
        return texts;
    // Painting into a 1×1 scratch image gives the same texts and areas as a real paint, collected
    // through capture.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter p(&scratch);
    d->capture = &texts;
    d->paintPage(p, page);
    d->capture = nullptr;
    return texts;
}

} // namespace vorda
