#pragma once
// The program's own editor of print templates: the page at true scale with millimetre rulers and
// zoom, the bands with their items, a palette to add items, and panels for the selected item,
// the detail grid, the parameters and the page setup.
//
// The designer edits a working copy of a Report's template. Nothing reaches the report until
// post(); a save command (Ctrl+S) is handed to whoever hosts the designer through saveReport, so
// the host decides where and how the template is stored.
//
// Item types and their settings come from tables (DesignerItemTypes, DesignerProperties): a new
// item type of the template model is offered by the palette and the property panel once it has
// a row in each.

#include "printing/ReportTemplate.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace vorda {

class Report;

// One setting of an item as the property panel offers it.
struct DesignerProperty {
    enum Kind {
        Number, // millimetres or points
        Text,
        FieldName,     // a data column, from the field list
        ParameterName, // a template parameter
        Mask,
        Flag,
        Choice, // one of `choices` (stored value, caption)
        Color,  // "#rrggbb" or empty
        Picture // a file's bytes
    };
    QString key; // the template file's key ("x", "field", "lineWidth", …)
    QString caption;
    Kind kind = Text;
    std::vector<std::pair<QString, QString>> choices;
    std::function<QVariant(const ReportItem &)> get;
    std::function<void(ReportItem &, const QVariant &)> set;
};

// Every item setting the designer knows, keyed by DesignerProperty::key.
const std::vector<DesignerProperty> &DesignerProperties();
const DesignerProperty *FindDesignerProperty(const QString &key);

// An item type of the palette: what a new item starts as and which settings the panel shows.
struct DesignerItemType {
    ReportItemType type;
    QString key;     // as in the template file ("field")
    QString caption; // palette button
    double width = 30, height = 6;
    QStringList properties; // DesignerProperty keys, in panel order
};
const std::vector<DesignerItemType> &DesignerItemTypes();
const DesignerItemType *FindDesignerItemType(ReportItemType type);

// The bands in page order, with the names the designer shows.
enum class DesignerBand {
    PageHeader,
    ReportHeader,
    ColumnHeader,
    Detail,
    ColumnFooter,
    ReportFooter,
    PageFooter
};
inline constexpr int kDesignerBandCount = 7;
QString DesignerBandName(DesignerBand band);
// The band's items, null for a template without a detail grid.
std::vector<ReportItem> *DesignerBandItems(ReportTemplate &t, DesignerBand band);
double DesignerBandHeight(const ReportTemplate &t, DesignerBand band);
void SetDesignerBandHeight(ReportTemplate &t, DesignerBand band, double height);

// What is selected: a band (item -1) or an item of a band.
struct DesignerSelection {
    int band = -1;
    int item = -1;
    bool operator==(const DesignerSelection &) const = default;
};

class ReportDesigner;

// The page: bands and items painted at true scale, with rulers; selecting, moving, resizing.
class ReportDesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReportDesignCanvas(ReportDesigner &designer);
    void setPixelsPerMm(double pxPerMm);
    double pixelsPerMm() const { return pxPerMm_; }
    // Widget position of a page point (millimetres from the paper's top-left corner).
    QPointF toWidget(QPointF mm) const;
    // Page rectangle of a band (millimetres), whatever its height.
    QRectF bandRect(DesignerBand band) const;
    // Widget rectangle of an item.
    QRectF itemRect(DesignerBand band, const ReportItem &item) const;
    // Handles of the selected item: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
    // 5 bottom, 6 bottom-left, 7 left.
    QRectF handleRect(int handle) const;
    QSize sizeHint() const override;
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    double mmOf(double px) const { return px / pxPerMm_; }
    int bandAt(QPointF pos, bool *onEdge) const;
    void paintItem(QPainter &p, const ReportItem &item, QRectF box,
                   const ReportFont &bandFont) const;

    ReportDesigner &d_;
    double pxPerMm_ = 96 / 25.4;
    Drag drag_ = Drag::None;
    int handle_ = -1;
    int dragBand_ = -1;
    QPointF pressPos_;
    ReportItem pressItem_;
    double pressHeight_ = 0;
};

class ReportDesigner : public QWidget {
    Q_OBJECT
public:
    explicit ReportDesigner(QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // --- what a host uses ---
    // The report the designer edits; reload() shows its template.
    void setReport(Report *report);
    Report *report() const { return report_; }
    void reload();
    // Writes the pending edits into the report.
    void post();
    // Edits not yet posted.
    bool isDirty() const { return dirty_; }
    // The columns the field lists offer, in order.
    void setFieldNames(const QStringList &fields);
    const QStringList &fieldNames() const { return fields_; }

    // --- the working copy and the selection, for the canvas, the panels and tests ---
    const ReportTemplate &workingTemplate() const { return tpl_; }
    // Changes the working copy: `change` edits it, then canvas and panels follow.
    void edit(const std::function<void(ReportTemplate &)> &change, bool rebuildPanels = true);
    DesignerSelection selection() const { return sel_; }
    void select(DesignerSelection selection);
    // The selected item, null when a band or nothing is selected.
    ReportItem *selectedItem();
    // The item type the next click on the canvas places (from the palette), if any.
    std::optional<ReportItemType> armedType() const { return armed_; }
    void armPalette(std::optional<ReportItemType> type);
    // Places a new item of `type` in `band` at (x, y) mm and selects it.
    void addItem(ReportItemType type, DesignerBand band, double x, double y);
    void deleteSelected();
    void setZoom(double factor);
    ReportDesignCanvas *canvas() const { return canvas_; }

signals:
    // The designer's own save command. A host that stores the template itself sets
    // defaultAction false; otherwise the edits are only posted.
    void saveReport(bool &defaultAction);
    void dirtyChanged(bool dirty);

private:
    void buildPalette(QWidget *bar);
    void rebuildItemPanel();
    void rebuildPagePanel();
    void syncBandHeights();
    void rebuildDetailPanel();
    void rebuildParameterPanel();
    void rebuildPanels();
    void setDirty(bool dirty);
    void saveCommand();

    Report *report_ = nullptr;
    ReportTemplate tpl_;
    bool dirty_ = false;
    bool building_ = false;
    DesignerSelection sel_;
    std::optional<ReportItemType> armed_;
    QStringList fields_;
    // The band heights of the page panel, by band; they follow drags on the page.
    std::vector<QPointer<QDoubleSpinBox>> bandSpins_;

    ReportDesignCanvas *canvas_ = nullptr;
    QScrollArea *area_ = nullptr;
    QComboBox *cbZoom_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    QWidget *itemPanel_ = nullptr;
    QWidget *pagePanel_ = nullptr;
    QWidget *detailPanel_ = nullptr;
    QWidget *parameterPanel_ = nullptr;
    std::vector<QToolButton *> paletteButtons_;
};

} // namespace vorda
