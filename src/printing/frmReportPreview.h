#pragma once
// The print preview of a report: its pages one below the other, painted when they come into view
// (a few are kept, so a thousand-page report costs no more memory than a short one), with page
// navigation, zoom and a print button.

#include <QDialog>
#include <QWidget>

#include <list>
#include <utility>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace vorda {

class Report;
class ReportLayout;

// The pages, stacked; only the visible ones are painted.
class ReportPagesView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPagesView(Report &report, QWidget *parent = nullptr);
    void setPixelsPerMm(double pxPerMm);
    double pixelsPerMm() const { return pxPerMm_; }
    // Top of page `page` in widget coordinates.
    int pageTop(int page) const;
    // The page at height y.
    int pageAt(int y) const;
    int cachedPages() const { return static_cast<int>(cache_.size()); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize pageSize() const;
    int pageCount() const;
    const QImage &pageImage(int page);
    // The report's current layout; the cache is dropped when the report laid out anew.
    const ReportLayout &layout() const;

    Report &report_;
    mutable int generation_ = -1;
    double pxPerMm_ = 96 / 25.4;
    mutable std::list<std::pair<int, QImage>> cache_; // most recent first
};

class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    TfrmReportPreview(Report &report, QWidget *parent = nullptr);

    // Page shown at the top of the view (from 0).
    int currentPage() const;
    void showPage(int page);
    ReportPagesView *pagesView() const { return view_; }

    void btnPrintClick();
    void btnFirstClick();
    void btnPriorClick();
    void btnNextClick();
    void btnLastClick();
    void cbZoomChange(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyZoom();
    void updatePageLabel();

    Report &report_;
    QScrollArea *area_ = nullptr;
    ReportPagesView *view_ = nullptr;
    QLabel *lblPage_ = nullptr;
    QComboBox *cbZoom_ = nullptr;
};

} // namespace vorda
