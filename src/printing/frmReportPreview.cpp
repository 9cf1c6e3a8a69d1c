/*
 * Shows a Report's pages stacked vertically inside a scroll area. ReportPagesView sizes itself
 * from the page size in millimetres and a pixels-per-millimetre scale. It renders pages only as
 * they come into view and keeps the most recently used images in a small list, which is cleared
 * when the scale changes or the report lays out again. TfrmReportPreview turns the zoom combo into
 * a scale, works out the current page from the scroll position, and implements page navigation by
 * setting that position. Page labels, navigation and zoom restore all depend on pageTop and pageAt
 * using the same spacing.
 */
#include "printing/frmReportPreview.h"

#include "printing/ui_Report.h"
#include "printing/ui_ReportRender.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

// Example: with 1000-pixel pages, page 0 spans y 16 to 1016 and page 1 starts at y 1032.
constexpr int kGap = 16;      // pixels around and between the pages
// This caps memory at six page images, however many pages the report has.
constexpr size_t kCached = 6; // page images kept

// The enum values follow the order of the items in cbZoom_, so currentIndex maps straight onto
// them.
enum Zoom { FitWidth, FitPage, Z50, Z75, Z100, Z150, Z200 };

} // namespace

// ---------------------------------------------------------------------------------------------

ReportPagesView::ReportPagesView(Report &report, QWidget *parent) : QWidget(parent), report_(report)
{
    setObjectName(QStringLiteral("pagesView"));
    // paintEvent fills its whole update rectangle itself, so Qt does not need to clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const ReportLayout &ReportPagesView::layout() const
{
    const ReportLayout &l = report_.Layout();
    // A new layout generation means the report has been laid out again, so cached images of the
    // old layout are dropped. generation_ and cache_ are mutable so this const accessor can do
    // that.
    if (generation_ != report_.LayoutGeneration()) {
        generation_ = report_.LayoutGeneration();
        cache_.clear();
    }
    return l;
}

int ReportPagesView::pageCount() const
{
    return layout().pageCount();
}

void ReportPagesView::setPixelsPerMm(double pxPerMm)
{
    // A zoom the pages cannot be shown at comes down to the largest they can: one page's image
    // within the preview's bound, all pages stacked within what a widget can measure.
    const QSizeF mm = layout().pageSizeMm();
    const double ratio = devicePixelRatioF();
    // The area is in device pixels squared. A page of a×b mm at p px/mm gives a·b·p²·ratio²
    // pixels, so p is capped at sqrt(max/area). The 0.99 keeps rounding under the bound.
    const double area = std::max(1.0, mm.width() * mm.height()) * ratio * ratio;
    pxPerMm = std::min(pxPerMm, std::sqrt(double(kPreviewMaxPagePixels) / area) * 0.99);
    // Each page allows its height plus 10 mm. Example: 100 A4 pages give 100×307 = 30700 mm, so p
    // ≤ 1e9/30700 ≈ 32574 px/mm.
    const double stacked = std::max(1, pageCount()) * (std::max(1.0, mm.height()) + 10.0);
    pxPerMm = std::min(pxPerMm, 1e9 / stacked);
    // An unchanged scale keeps the cached images and the current size.
    if (pxPerMm == pxPerMm_)
        return;
    pxPerMm_ = pxPerMm;
    cache_.clear();
    // The width never shrinks below the current width, so the scroll area can still stretch the
    // view to fill the viewport.
    resize(sizeHint().expandedTo(QSize(width(), 0)));
    update();
}

QSize ReportPagesView::pageSize() const
{
    const QSizeF mm = layout().pageSizeMm();
    return QSize(static_cast<int>(std::lround(mm.width() * pxPerMm_)),
                 static_cast<int>(std::lround(mm.height() * pxPerMm_)));
}

QSize ReportPagesView::sizeHint() const
{
    const QSize page = pageSize();
    return QSize(page.width() + 2 * kGap, pageCount() * (page.height() + kGap) + kGap);
}

int ReportPagesView::pageTop(int page) const
{
    // Example: with 1000-pixel pages, pageTop(1) = 16 + 1016 = 1032.
    return kGap + page * (pageSize().height() + kGap);
}

int ReportPagesView::pageAt(int y) const
{
    const int step = pageSize().height() + kGap;
    // The half-gap shift moves the boundary to the middle of the gap. With step 1016, y 1020 gives
    // page 0 and y 1030 gives page 1. The result is clamped to an existing page and is 0 when
    // there are no pages.
    return std::clamp(step > 0 ? (y - kGap / 2) / step : 0, 0, std::max(0, pageCount() - 1));
}

const QImage &ReportPagesView::pageImage(int page)
{
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first == page) {
            // A cache hit moves the entry to the front, so the least recently painted page is the
            // one dropped.
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().second;
        }
    }
    const double ratio = devicePixelRatioF();
    // The resolution is in dots per inch. For example, 96/25.4 px/mm on a display with ratio 2
    // renders at 192 dpi.
    QImage image = layout().pageImage(page, pxPerMm_ * ratio * 25.4);
    // Setting the ratio lets the painter draw the high-resolution image at logical page size.
    image.setDevicePixelRatio(ratio);
    cache_.emplace_front(page, std::move(image));
    // Once a seventh image is added, the oldest one is removed.
    if (cache_.size() > kCached)
        cache_.pop_back();
    return cache_.front().second;
}

void ReportPagesView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    const int n = pageCount();
    if (n == 0)
        return;
    const QSize size = pageSize();
    // Pages are centred when the view is wider than a page. Otherwise they sit kGap from the left
    // edge.
    const int x = std::max(kGap, (width() - size.width()) / 2);
    // Only pages from the one under the top of the update rectangle to the one under its bottom
    // are considered, so a scroll renders just the newly exposed pages.
    const int first = pageAt(event->rect().top());
    const int last = pageAt(event->rect().bottom());
    for (int page = first; page <= last && page < n; ++page) {
        const QRect r(QPoint(x, pageTop(page)), size);
        if (!r.intersects(event->rect()))
            continue;
        // A darker rectangle offset by 3 pixels is drawn behind the page as a shadow.
        p.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.drawImage(r.topLeft(), pageImage(page));
    }
}

// ---------------------------------------------------------------------------------------------

TfrmReportPreview::TfrmReportPreview(Report &report, QWidget *parent)
    : QDialog(parent), report_(report)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto button = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setMinimumWidth(56);
        return b;
    };
    QToolButton *btnPrint = button("btnPrint", QStringLiteral("打印(&P)"));
    QToolButton *btnFirst = button("btnFirst", QStringLiteral("首页"));
    QToolButton *btnPrior = button("btnPrior", QStringLiteral("上一页"));
    QToolButton *btnNext = button("btnNext", QStringLiteral("下一页"));
    QToolButton *btnLast = button("btnLast", QStringLiteral("末页"));
    QToolButton *btnClose = button("btnClose", QStringLiteral("关闭(&C)"));
    lblPage_ = new QLabel(this);
    lblPage_->setObjectName(QStringLiteral("lblPage"));
    lblPage_->setMinimumWidth(120);
    lblPage_->setAlignment(Qt::AlignCenter);
    cbZoom_ = new QComboBox(this);
    cbZoom_->setObjectName(QStringLiteral("cbZoom"));
    cbZoom_->addItems({QStringLiteral("页宽"), QStringLiteral("整页"), QStringLiteral("50%"),
                       QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                       QStringLiteral("200%")});

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(btnPrint);
    bar->addSpacing(12);
    bar->addWidget(btnFirst);
    bar->addWidget(btnPrior);
    bar->addWidget(lblPage_);
    bar->addWidget(btnNext);
    bar->addWidget(btnLast);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("显示比例:"), this));
    bar->addWidget(cbZoom_);
    bar->addStretch();
    bar->addWidget(btnClose);

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("pagesArea"));
    area_->setBackgroundRole(QPalette::Dark);
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new ReportPagesView(report_, area_);
    area_->setWidget(view_);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    // The bar sits directly on the scroll area, with no margins or spacing between them.
    main->setSpacing(0);
    main->addLayout(bar);
    main->addWidget(area_, 1);

    connect(btnPrint, &QToolButton::clicked, this, &TfrmReportPreview::btnPrintClick);
    connect(btnFirst, &QToolButton::clicked, this, &TfrmReportPreview::btnFirstClick);
    connect(btnPrior, &QToolButton::clicked, this, &TfrmReportPreview::btnPriorClick);
    connect(btnNext, &QToolButton::clicked, this, &TfrmReportPreview::btnNextClick);
    connect(btnLast, &QToolButton::clicked, this, &TfrmReportPreview::btnLastClick);
    connect(btnClose, &QToolButton::clicked, this, &QDialog::reject);
    // Every zoom choice goes through applyZoom, which keeps the page that was shown.
    connect(cbZoom_, &QComboBox::currentIndexChanged, this, &TfrmReportPreview::cbZoomChange);
    // Scrolling by any means, including the wheel, dragging or showPage, refreshes the page label.
    connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TfrmReportPreview::updatePageLabel);

    // Viewport resizes are caught so the fitted zooms can be recomputed.
    area_->viewport()->installEventFilter(this);
    // When no screen is known, a 1280×1024 area is assumed.
    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    resize(std::min(1100, screen.width() * 9 / 10), screen.height() * 9 / 10);
    // The combo starts at index 0 (page width). The viewport is not at its final size yet, and the
    // Resize filter corrects that later.
    applyZoom();
}

int TfrmReportPreview::currentPage() const
{
    const QScrollBar *bar = area_->verticalScrollBar();
    // Scrolled to the end: the last pages may be too short to reach the top of the view.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return std::max(0, report_.PageCount() - 1);
    // Adding kGap looks just past the half-gap that showPage leaves above a page, so a page
    // scrolled to by showPage is reported as current.
    return view_->pageAt(bar->value() + kGap);
}

void TfrmReportPreview::showPage(int page)
{
    const int n = report_.PageCount();
    // The page is clamped, so Prior on the first page and Next on the last have no effect. With no
    // pages it goes to 0.
    page = std::clamp(page, 0, std::max(0, n - 1));
    // Example: page 1 at 1032 scrolls to 1024, leaving half a gap of grey above it. The scroll bar
    // also clamps values past its maximum.
    area_->verticalScrollBar()->setValue(view_->pageTop(page) - kGap / 2);
    updatePageLabel();
}

void TfrmReportPreview::updatePageLabel()
{
    lblPage_->setText(
        QStringLiteral("第 %1 页 / 共 %2 页").arg(currentPage() + 1).arg(report_.PageCount()));
}

void TfrmReportPreview::applyZoom()
{
    const QSizeF mm = report_.Layout().pageSizeMm();
    // Example: a 1000-pixel-wide viewport leaves 968 pixels. An A4 page width of 210 mm then fits
    // at 968/210 ≈ 4.61 px/mm.
    const QSize room = area_->viewport()->size() - QSize(2 * kGap, 2 * kGap);
    // 100% means real size on screen, using the logical DPI. Z100 reaches the default case and
    // keeps this value.
    const double screenPxPerMm = logicalDpiX() / 25.4;
    double px = screenPxPerMm;
    switch (cbZoom_->currentIndex()) {
    case FitWidth:
        px = room.width() / mm.width();
        break;
    case FitPage:
        px = std::min(room.width() / mm.width(), room.height() / mm.height());
        break;
    case Z50:
        px = screenPxPerMm * 0.5;
        break;
    case Z75:
        px = screenPxPerMm * 0.75;
        break;
    case Z150:
        px = screenPxPerMm * 1.5;
        break;
    case Z200:
        px = screenPxPerMm * 2;
        break;
    default:
        break;
    }
    // The current page is taken before the scale changes, because after the change the same scroll
    // value points at a different page.
    const int page = currentPage();
    // The 0.5 px/mm floor stops a tiny or unlaid-out viewport from producing a zero or negative
    // scale.
    view_->setPixelsPerMm(std::max(0.5, px));
    view_->resize(view_->sizeHint().expandedTo(QSize(area_->viewport()->width(), 0)));
    showPage(page);
}

bool TfrmReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The fitted zooms follow the room the pages have, which is known only once laid out.
    if (watched == area_->viewport() && event->type() == QEvent::Resize) {
        if (cbZoom_->currentIndex() == FitWidth || cbZoom_->currentIndex() == FitPage)
            applyZoom();
        else
            view_->resize(view_->sizeHint().expandedTo(QSize(area_->viewport()->width(), 0)));
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmReportPreview::btnPrintClick()
{
    // A warning appears only when printing fails with an error text. A failure with no text shows
    // nothing.
    if (!report_.Print(true, this) && !report_.errorString().isEmpty())
        Msg::warning(report_.errorString(), this);
}

void TfrmReportPreview::btnFirstClick()
{
    showPage(0);
}

void TfrmReportPreview::btnPriorClick()
{
    showPage(currentPage() - 1);
}

void TfrmReportPreview::btnNextClick()
{
    showPage(currentPage() + 1);
}

void TfrmReportPreview::btnLastClick()
{
    showPage(report_.PageCount() - 1);
}

void TfrmReportPreview::cbZoomChange(int)
{
    applyZoom();
}

} // namespace vorda
