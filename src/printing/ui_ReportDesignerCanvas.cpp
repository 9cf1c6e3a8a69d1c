// The designer's page: rulers, bands and items at true scale; selecting, dragging, resizing and
// nudging items with the mouse and the keys.
#include "printing/ui_ReportDesigner.h"

#include "printing/ui_ReportDesignerParts.h"
#include "printing/ui_ReportRender.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vorda {

using namespace designer;

namespace {

// kRuler plus kGap is the pixel offset of the paper's top-left corner, so millimetre (0, 0) sits
// at pixel (32, 32) at any zoom.
constexpr int kRuler = 20; // ruler thickness, pixels
constexpr int kGap = 12;   // between the rulers and the paper
// Side of each resize handle in pixels. It does not change with zoom, so handles stay the same
// size on screen.
constexpr double kHandle = 6;
// Layout code works in units of U per millimetre. Painting in those units under a scale of
// pxPerMm_/U still makes one millimetre span pxPerMm_ pixels.
constexpr double U = ReportLayout::kUnitsPerMm;

// What an item shows in the designer: its text, or the name of what it prints.
QString designText(const ReportItem &i)
{
    // Fields and sums are bracketed and parameters angle-bracketed, so the page tells them apart.
    // For example, a Field item on "qty" shows "[qty]" and a Sum on it shows "∑[qty]".
    switch (i.type) {
    case ReportItemType::Text:
        return i.text;
    case ReportItemType::Field:
        return QStringLiteral("[%1]").arg(i.field);
    case ReportItemType::Parameter:
        return QStringLiteral("<%1>").arg(i.parameter);
    case ReportItemType::Sum:
        return QStringLiteral("∑[%1]").arg(i.field);
    case ReportItemType::PageNumber:
        // With empty text the item shows a default pattern with {page} and {pages} placeholders,
        // so it is not blank on the page.
        return i.text.isEmpty() ? QStringLiteral("第{page}页 共{pages}页") : i.text;
    case ReportItemType::Barcode:
        // The symbology name comes first, then the source. A field wins over a parameter, and a
        // parameter wins over the literal text.
        return BarcodeSymbologyName(i.symbology) + QLatin1Char(' ') +
               (!i.field.isEmpty()       ? QStringLiteral("[%1]").arg(i.field)
                : !i.parameter.isEmpty() ? QStringLiteral("<%1>").arg(i.parameter)
                                         : i.text);
    // Pictures, lines and other types show no text here; paintItem marks pictures and lines
    // itself.
    default:
        return QString();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The canvas

ReportDesignCanvas::ReportDesignCanvas(ReportDesigner &designer) : d_(designer)
{
    setObjectName(QStringLiteral("designCanvas"));
    // Keyboard focus is needed for the arrow nudges, Delete and Escape handled in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive without a pressed button, so mouseMoveEvent can show the vertical-resize cursor
    // over band edges.
    setMouseTracking(true);
    // paintEvent fills the whole exposed rectangle first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ReportDesignCanvas::setPixelsPerMm(double pxPerMm)
{
    pxPerMm_ = pxPerMm;
    relayout();
}

void ReportDesignCanvas::relayout()
{
    // resize applies the size for the current zoom at once, updateGeometry tells layouts the hint
    // changed, and update repaints.
    resize(sizeHint());
    updateGeometry();
    update();
}

QPointF ReportDesignCanvas::toWidget(QPointF mm) const
{
    // At the default 96/25.4 ≈ 3.78 px/mm, the page point (10, 20) mm maps to about (69.8, 107.6)
    // px.
    return QPointF(kRuler + kGap + mm.x() * pxPerMm_, kRuler + kGap + mm.y() * pxPerMm_);
}

QRectF ReportDesignCanvas::bandRect(DesignerBand band) const
{
    const ReportTemplate &t = d_.workingTemplate();
    // Bands stack without gaps from the top margin in enum order. With marginTop 10, PageHeader 15
    // and ReportHeader 0, ColumnHeader starts at 25 mm.
    double y = t.page.marginTop;
    for (int b = 0; b < int(band); ++b)
        y += DesignerBandHeight(t, DesignerBand(b));
    return QRectF(t.page.marginLeft, y, t.page.printableWidth(), DesignerBandHeight(t, band));
}

QRectF ReportDesignCanvas::itemRect(DesignerBand band, const ReportItem &item) const
{
    const QRectF b = bandRect(band);
    // Item coordinates are relative to the band's top-left. normalized() keeps lines with negative
    // width or height usable for hit tests.
    const QPointF a = toWidget(b.topLeft() + QPointF(item.x, item.y));
    return QRectF(a, QSizeF(item.width * pxPerMm_, item.height * pxPerMm_)).normalized();
}

QRectF ReportDesignCanvas::handleRect(int handle) const
{
    const DesignerSelection s = d_.selection();
    auto &self = const_cast<ReportDesignCanvas &>(*this);
    const ReportItem *item = self.d_.selectedItem();
    if (!item)
        return QRectF();
    const QRectF r = itemRect(DesignerBand(s.band), *item);
    // Each handle's point is a fraction of the item's width and height, in the header's numbering;
    // handle 3 (right) is (1, 0.5), the middle of the right edge.
    static const double fx[] = {0, 0.5, 1, 1, 1, 0.5, 0, 0};
    static const double fy[] = {0, 0, 0, 0.5, 1, 1, 1, 0.5};
    const QPointF c(r.left() + r.width() * fx[handle], r.top() + r.height() * fy[handle]);
    return QRectF(c - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
}

QSize ReportDesignCanvas::sizeHint() const
{
    const ReportTemplate &t = d_.workingTemplate();
    // The height is that of the paper, or of all bands plus both margins when taller, so
    // overflowing bands stay reachable. The extra 80 px of width holds the band labels drawn right
    // of the paper.
    double bands = t.page.marginTop + t.page.marginBottom;
    for (int b = 0; b < kDesignerBandCount; ++b)
        bands += DesignerBandHeight(t, DesignerBand(b));
    const double h = std::max(t.page.pageHeight(), bands);
    return QSize(int(kRuler + 2 * kGap + t.page.pageWidth() * pxPerMm_ + 80),
                 int(kRuler + 2 * kGap + h * pxPerMm_));
}

int ReportDesignCanvas::bandAt(QPointF pos, bool *onEdge) const
{
    *onEdge = false;
    // Edges first: a band of height 0 is only its edge.
    for (int b = kDesignerBandCount - 1; b >= 0; --b) {
        const QRectF r = bandRect(DesignerBand(b));
        const double edge = toWidget(r.bottomLeft()).y();
        if (std::abs(pos.y() - edge) <= 3 && pos.x() >= toWidget(r.topLeft()).x() - kGap &&
            pos.x() <= toWidget(r.topRight()).x() + kGap) {
            // Without a detail grid the Detail band's edge cannot be dragged; the search goes on
            // to the earlier band sharing that edge.
            if (b == int(DesignerBand::Detail) && !d_.workingTemplate().detail)
                continue;
            *onEdge = true;
            return b;
        }
    }
    // Zero-height bands never contain a point. Margins and rulers give -1.
    for (int b = 0; b < kDesignerBandCount; ++b) {
        const QRectF r = bandRect(DesignerBand(b));
        const QRectF w(toWidget(r.topLeft()), toWidget(r.bottomRight()));
        if (w.contains(pos))
            return b;
    }
    return -1;
}

void ReportDesignCanvas::paintItem(QPainter &p, const ReportItem &it, QRectF box,
                                   const ReportFont &bandFont) const
{
    // Painted by the layout code that paints pages, so it looks as it will print; what the
    // item prints is shown by name. A code bound to data shows sample bars.
    const QRectF r(box.topLeft() * U, box.size() * U);
    const bool bound = !it.field.isEmpty() || !it.parameter.isEmpty();
    // A barcode bound to data draws bars from fixed sample digits, and its source name is written
    // over them below. An unbound barcode encodes its own text.
    const QString shown = it.type != ReportItemType::Barcode ? designText(it)
                          : bound                            ? QStringLiteral("0123456789")
                                                             : it.text;
    ReportLayout::paintItem(p, it, bandFont, r, shown);
    // save/restore keeps the dashed pen and the label font from reaching the next item.
    p.save();
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    switch (it.type) {
    case ReportItemType::Picture:
        if (it.image.isEmpty()) {
            // Nothing prints yet: the place is marked.
            p.drawRect(r);
            p.drawText(r, Qt::AlignCenter, it.name.isEmpty() ? QStringLiteral("图片") : it.name);
        }
        break;
    case ReportItemType::Line:
        // A line with no width would print nothing, so a dashed hairline along the item's diagonal
        // keeps it visible.
        if (it.lineWidth <= 0)
            p.drawLine(r.topLeft(), r.topLeft() + QPointF(it.width * U, it.height * U));
        break;
    case ReportItemType::Barcode:
        if (bound) {
            p.setPen(QColor(0x20, 0x40, 0x80));
            p.setFont(ReportLayout::fontOf(it.font.over(bandFont)));
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, designText(it));
        }
        break;
    default:
        break;
    }
    p.restore();
}

void ReportDesignCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // Only the exposed rectangle is filled, matching the opaque-paint attribute.
    p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    const ReportTemplate &t = d_.workingTemplate();
    const QRectF paper(toWidget({0, 0}), toWidget({t.page.pageWidth(), t.page.pageHeight()}));
    p.fillRect(paper, Qt::white);

    // Rulers in millimetres along the paper.
    p.fillRect(QRectF(0, 0, width(), kRuler), QColor(0xf0, 0xf0, 0xf0));
    p.fillRect(QRectF(0, 0, kRuler, height()), QColor(0xf0, 0xf0, 0xf0));
    p.setPen(Qt::black);
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    // Ticks come every millimetre when a millimetre spans at least 3 px, otherwise every 5 mm. At
    // 2 px/mm ticks are at 0, 5, 10, … with labels at 10, 20, ….
    const int step = pxPerMm_ >= 3 ? 1 : 5;
    for (int mm = 0; mm <= int(t.page.pageWidth()); mm += step) {
        const double x = toWidget({double(mm), 0}).x();
        const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        p.drawLine(QPointF(x, kRuler), QPointF(x, kRuler - len));
        if (mm % 10 == 0 && mm > 0)
            p.drawText(QPointF(x + 2, 9), QString::number(mm));
    }
    // The vertical ruler runs to the widget's bottom, which sizeHint may place below the paper
    // when bands overflow.
    const double pageH = std::max(t.page.pageHeight(), (height() - kRuler - kGap) / pxPerMm_);
    for (int mm = 0; mm <= int(pageH); mm += step) {
        const double y = toWidget({0, double(mm)}).y();
        const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        p.drawLine(QPointF(kRuler, y), QPointF(kRuler - len, y));
        if (mm % 10 == 0 && mm > 0)
            p.drawText(QPointF(1, y - 2), QString::number(mm));
    }

    // Margins.
    p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0, Qt::DotLine));
    p.drawRect(QRectF(toWidget({t.page.marginLeft, t.page.marginTop}),
                      toWidget({t.page.pageWidth() - t.page.marginRight,
                                t.page.pageHeight() - t.page.marginBottom})));

    const DesignerSelection sel = d_.selection();
    for (int b = 0; b < kDesignerBandCount; ++b) {
        const DesignerBand band = DesignerBand(b);
        const QRectF r = bandRect(band);
        const QRectF w(toWidget(r.topLeft()), toWidget(r.bottomRight()));
        // A selected band with no selected item is tinted light blue.
        if (sel.band == b && sel.item < 0)
            p.fillRect(w, QColor(0xe8, 0xf0, 0xff));
        // The detail grid: titles in the column header, cells in the row.
        if (band == DesignerBand::Detail && t.detail) {
            const ReportDetail &det = *t.detail;
            const QRectF titles = bandRect(DesignerBand::ColumnHeader);
            p.save();
            // The grid is painted in band-local layout units. Across copies are offset by
            // copyWidth plus acrossSpacing, and columns follow left to right by width.
            p.translate(toWidget(r.topLeft()));
            p.scale(pxPerMm_ / U, pxPerMm_ / U);
            double x = 0;
            p.setPen(QPen(Qt::black, det.lineWidth * U));
            const QFont cellFont = ReportLayout::fontOf(det.font.over(t.font));
            const QFont titleFont = ReportLayout::fontOf(det.titleFont.over(t.font));
            // At least one copy is drawn even when across is 0.
            for (int copy = 0; copy < std::max(1, det.across); ++copy) {
                double cx = copy * (det.copyWidth() + det.acrossSpacing);
                for (const ReportColumn &c : det.columns) {
                    const QRectF cell(cx * U, 0, c.width * U, det.height * U);
                    p.setFont(cellFont);
                    p.drawRect(cell);
                    // Cell text is inset half a millimetre on each side.
                    p.drawText(cell.adjusted(U / 2, 0, -U / 2, 0),
                               ReportAlignFlags(c.align) | Qt::AlignVCenter,
                               QStringLiteral("[%1]").arg(c.field));
                    if (titles.height() > 0) {
                        // Titles sit in the ColumnHeader band, drawn in the detail band's
                        // coordinates. A column header directly above, 8 mm high, gives titles at
                        // y = -8·U.
                        const QRectF tr(cx * U, (titles.top() - r.top()) * U, c.width * U,
                                        titles.height() * U);
                        // A title background is filled only when the colour string gives a valid
                        // colour.
                        if (QColor bg = ReportColour(det.titleBackground, QColor()); bg.isValid())
                            p.fillRect(tr, bg);
                        p.setFont(titleFont);
                        p.drawRect(tr);
                        p.drawText(tr, ReportAlignFlags(c.titleAlign) | Qt::AlignVCenter, c.title);
                    }
                    cx += c.width;
                }
                x = cx;
            }
            Q_UNUSED(x);
            p.restore();
        }
        const std::vector<ReportItem> *items =
            DesignerBandItems(const_cast<ReportTemplate &>(t), band);
        if (items) {
            p.save();
            p.setClipRect(event->rect());
            p.translate(toWidget(r.topLeft()));
            p.scale(pxPerMm_ / U, pxPerMm_ / U);
            // The exposed rectangle is taken into band-local pixels to skip items that lie outside
            // it. The 4 px margin keeps items whose strokes just reach in.
            const QRectF visible(QPointF(event->rect().topLeft()) - toWidget(r.topLeft()),
                                 QSizeF(event->rect().size()));
            // Free items of a detail row take the cells' font, as on the page.
            const ReportFont bandFont =
                band == DesignerBand::Detail && t.detail ? t.detail->font.over(t.font) : t.font;
            for (const ReportItem &it : *items) {
                const QRectF box(it.x, it.y, it.width, it.height);
                const QRectF px(box.topLeft() * pxPerMm_, box.size() * pxPerMm_);
                if (!px.normalized().adjusted(-4, -4, 4, 4).intersects(visible))
                    continue;
                paintItem(p, it, box, bandFont);
            }
            p.restore();
        }
        // The band's edge and name beside the paper.
        p.setPen(QPen(QColor(0x60, 0x90, 0xd0), 0, Qt::DashLine));
        // The dashed edge spans the whole paper width. The label sits to the right of the paper,
        // in the space sizeHint adds.
        p.drawLine(QPointF(paper.left(), w.bottom()), QPointF(paper.right(), w.bottom()));
        p.setPen(QColor(0x20, 0x40, 0x80));
        p.setFont(small);
        QString label = DesignerBandName(band);
        // The Detail band's label is marked when the template has no detail grid.
        if (band == DesignerBand::Detail && !t.detail)
            label += QStringLiteral("(无)");
        p.drawText(QPointF(paper.right() + 4, w.bottom() - 2), label);
    }

    // The selection.
    if (const ReportItem *item = d_.selectedItem()) {
        // The selection is painted after all bands, so it lies above every item, with its outline
        // one pixel outside the item.
        p.setPen(QPen(QColor(0x00, 0x66, 0xff), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(itemRect(DesignerBand(sel.band), *item).adjusted(-1, -1, 1, 1));
        p.setPen(Qt::black);
        for (int h = 0; h < 8; ++h)
            p.fillRect(handleRect(h), QColor(0x00, 0x66, 0xff));
    }
}

void ReportDesignCanvas::mousePressEvent(QMouseEvent *event)
{
    // Focus is taken on any button so the keys act on this canvas.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    pressPos_ = pos;
    drag_ = Drag::None;
    bool onEdge = false;
    // An armed palette places an item and skips selection. A click outside every band places
    // nothing.
    if (const std::optional<ReportItemType> type = d_.armedType()) {
        const int band = bandAt(pos, &onEdge);
        if (band < 0)
            return;
        const QRectF r = bandRect(DesignerBand(band));
        // The click point is converted to millimetres from the band's top-left, clamped at 0 and
        // rounded by round2. A click 37.8 px right of the band's left at 3.78 px/mm gives x = 10.
        const QPointF at = (pos - toWidget(r.topLeft())) / pxPerMm_;
        d_.addItem(*type, DesignerBand(band), round2(std::max(0.0, at.x())),
                   round2(std::max(0.0, at.y())));
        return;
    }
    if (ReportItem *item = d_.selectedItem()) {
        // Handles are tested, with 2 px of slack, before items, so a press on a handle resizes
        // instead of moving.
        for (int h = 0; h < 8; ++h)
            if (handleRect(h).adjusted(-2, -2, 2, 2).contains(pos)) {
                drag_ = Drag::Resize;
                handle_ = h;
                // Drags are computed from this snapshot plus the total mouse offset, so rounding
                // does not pile up across moves.
                pressItem_ = *item;
                return;
            }
    }
    ReportTemplate &t = const_cast<ReportTemplate &>(d_.workingTemplate());
    // Later bands and later items are painted on top, so the search runs backwards to hit the
    // topmost item. The 3 px slack lets zero-height lines be hit.
    for (int b = kDesignerBandCount - 1; b >= 0; --b) {
        const std::vector<ReportItem> *items = DesignerBandItems(t, DesignerBand(b));
        if (!items)
            continue;
        for (int i = int(items->size()) - 1; i >= 0; --i) {
            if (itemRect(DesignerBand(b), (*items)[i]).adjusted(-3, -3, 3, 3).contains(pos)) {
                d_.select({b, i});
                drag_ = Drag::Move;
                pressItem_ = (*items)[i];
                return;
            }
        }
    }
    const int band = bandAt(pos, &onEdge);
    // Empty space selects the band under the pointer, or nothing (-1, -1).
    d_.select({band, -1});
    if (band >= 0 && onEdge) {
        drag_ = Drag::BandHeight;
        dragBand_ = band;
        // The band's height at press is kept; the drag adds the vertical offset to it.
        pressHeight_ = DesignerBandHeight(t, DesignerBand(band));
    }
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (drag_ == Drag::None) {
        bool onEdge = false;
        const int band = bandAt(pos, &onEdge);
        setCursor(band >= 0 && onEdge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    // dmm is the total offset since the press, in millimetres.
    const QPointF dmm = (pos - pressPos_) / pxPerMm_;
    const DesignerSelection s = d_.selection();
    if (drag_ == Drag::BandHeight) {
        const int band = dragBand_;
        const double h = pressHeight_ + dmm.y();
        // Panels are not rebuilt on every move; mouseReleaseEvent refreshes them.
        d_.edit([&](ReportTemplate &t) { SetDesignerBandHeight(t, DesignerBand(band), h); }, false);
        return;
    }
    const ReportItem from = pressItem_;
    const int handle = handle_;
    const Drag drag = drag_;
    // The item's old widget rectangle is taken before the edit, so the repaint covers both old and
    // new places.
    const QRectF before =
        d_.selectedItem() ? itemRect(DesignerBand(s.band), *d_.selectedItem()) : QRectF();
    d_.edit(
        [&](ReportTemplate &t) {
            std::vector<ReportItem> *items = DesignerBandItems(t, DesignerBand(s.band));
            // Nothing changes when the selection no longer names an item of that band.
            if (!items || s.item < 0 || s.item >= int(items->size()))
                return;
            ReportItem &it = (*items)[s.item];
            if (drag == Drag::Move) {
                it.x = round2(from.x + dmm.x());
                it.y = round2(from.y + dmm.y());
                return;
            }
            // Corner handles move two edges and side handles one. With handle 4 on a 30×6 item at
            // (0, 0), dragging by (5, -2) mm gives width 35 and height 4.
            double left = from.x, top = from.y, right = from.x + from.width,
                   bottom = from.y + from.height;
            if (handle == 0 || handle == 6 || handle == 7)
                left += dmm.x();
            if (handle == 2 || handle == 3 || handle == 4)
                right += dmm.x();
            if (handle == 0 || handle == 1 || handle == 2)
                top += dmm.y();
            if (handle == 4 || handle == 5 || handle == 6)
                bottom += dmm.y();
            // Other items keep at least 1 mm each way. Dragging handle 7 of a 30 mm text item 40
            // mm right gives x 40 and width 1. Lines may collapse or invert, which sets their
            // direction.
            if (it.type != ReportItemType::Line) {
                right = std::max(right, left + 1);
                bottom = std::max(bottom, top + 1);
            }
            it.x = round2(left);
            it.y = round2(top);
            it.width = round2(right - left);
            it.height = round2(bottom - top);
        },
        false);
    // Only what the item covered before and after is painted again.
    if (const ReportItem *now = d_.selectedItem()) {
        const QRectF after = itemRect(DesignerBand(s.band), *now);
        // The padding covers half a handle outside the rectangle and the dashed outline.
        const int pad = int(kHandle) + 4;
        update(before.united(after).toAlignedRect().adjusted(-pad, -pad, pad, pad));
    }
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    if (drag_ != Drag::None) {
        drag_ = Drag::None;
        d_.select(d_.selection()); // the panel shows the new position
        // A moved item or band edge can change the canvas height, so the size is recomputed.
        relayout();
    }
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken only while the palette is armed; otherwise it reaches the default branch
    // below.
    if (event->key() == Qt::Key_Escape && d_.armedType()) {
        d_.armPalette(std::nullopt);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        d_.deleteSelected();
        return;
    }
    // Ctrl nudges by 0.1 mm, otherwise by 1 mm. With x 12.3, Ctrl+Right gives 12.4.
    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : 1.0;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        // Other keys go to QWidget so parents can handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrows do nothing when only a band or nothing is selected.
    if (!d_.selectedItem())
        return;
    const DesignerSelection s = d_.selection();
    // The panels are rebuilt on each nudge, so they show the new position.
    d_.edit([&](ReportTemplate &t) {
        ReportItem &it = (*DesignerBandItems(t, DesignerBand(s.band)))[s.item];
        it.x = round2(it.x + dx);
        it.y = round2(it.y + dy);
    });
}
} // namespace vorda
