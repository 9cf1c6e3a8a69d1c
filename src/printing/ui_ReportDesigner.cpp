#include "printing/ui_ReportDesigner.h"

#include "printing/ui_Report.h"
#include "printing/ui_ReportRender.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace vorda {

namespace {

constexpr int kRuler = 20; // ruler thickness, pixels
constexpr int kGap = 12;   // between the rulers and the paper
constexpr double kHandle = 6;
constexpr double U = ReportLayout::kUnitsPerMm;

// Lengths are kept to a hundredth of a millimetre, so a drag never writes 26.000000000000004.
double round2(double v)
{
    return std::round(v * 100) / 100;
}

QVariant fontFlag(const std::optional<bool> &b)
{
    return b ? QVariant(*b ? QStringLiteral("true") : QStringLiteral("false"))
             : QVariant(QString());
}

std::optional<bool> flagOf(const QVariant &v)
{
    const QString s = v.toString();
    if (s.isEmpty())
        return std::nullopt;
    return s == QLatin1String("true");
}

using P = DesignerProperty;

std::vector<std::pair<QString, QString>> alignChoices()
{
    return {{"left", "左对齐"}, {"center", "居中"}, {"right", "右对齐"}};
}

QString alignKey(ReportAlign a)
{
    return a == ReportAlign::Left ? "left" : a == ReportAlign::Center ? "center" : "right";
}

ReportAlign alignOf(const QString &s)
{
    return s == QLatin1String("center")  ? ReportAlign::Center
           : s == QLatin1String("right") ? ReportAlign::Right
                                         : ReportAlign::Left;
}

std::vector<DesignerProperty> makeProperties()
{
    auto number = [](const char *key, const char *caption, double ReportItem::*m) {
        return P{key,
                 QString::fromUtf8(caption),
                 P::Number,
                 {},
                 [m](const ReportItem &i) { return QVariant(i.*m); },
                 [m](ReportItem &i, const QVariant &v) { i.*m = round2(v.toDouble()); }};
    };
    auto text = [](const char *key, const char *caption, P::Kind kind, QString ReportItem::*m) {
        return P{key,
                 QString::fromUtf8(caption),
                 kind,
                 {},
                 [m](const ReportItem &i) { return QVariant(i.*m); },
                 [m](ReportItem &i, const QVariant &v) { i.*m = v.toString(); }};
    };
    auto flag = [](const char *key, const char *caption, bool ReportItem::*m) {
        return P{key,
                 QString::fromUtf8(caption),
                 P::Flag,
                 {},
                 [m](const ReportItem &i) { return QVariant(i.*m); },
                 [m](ReportItem &i, const QVariant &v) { i.*m = v.toBool(); }};
    };
    auto fontFlagProp = [](const char *key, const char *caption,
                           std::optional<bool> ReportFont::*m) {
        return P{key,
                 QString::fromUtf8(caption),
                 P::Choice,
                 {{"", "默认"}, {"true", "是"}, {"false", "否"}},
                 [m](const ReportItem &i) { return fontFlag(i.font.*m); },
                 [m](ReportItem &i, const QVariant &v) { i.font.*m = flagOf(v); }};
    };
    std::vector<DesignerProperty> props = {
        text("name", "名称", P::Text, &ReportItem::name),
        number("x", "左(mm)", &ReportItem::x),
        number("y", "上(mm)", &ReportItem::y),
        number("width", "宽(mm)", &ReportItem::width),
        number("height", "高(mm)", &ReportItem::height),
        text("text", "文字", P::Text, &ReportItem::text),
        text("field", "字段", P::FieldName, &ReportItem::field),
        text("parameter", "参数", P::ParameterName, &ReportItem::parameter),
        P{"scope",
          "合计范围",
          P::Choice,
          {{"report", "全部数据"}, {"page", "本页"}},
          [](const ReportItem &i) {
              return QVariant(i.scope == ReportSumScope::Page ? "page" : "report");
          },
          [](ReportItem &i, const QVariant &v) {
              i.scope = v.toString() == QLatin1String("page") ? ReportSumScope::Page
                                                              : ReportSumScope::Report;
          }},
        text("mask", "显示格式", P::Mask, &ReportItem::mask),
        flag("upper", "金额大写", &ReportItem::upper),
        P{"fontFamily",
          "字体",
          P::Text,
          {},
          [](const ReportItem &i) { return QVariant(i.font.family); },
          [](ReportItem &i, const QVariant &v) { i.font.family = v.toString(); }},
        P{"fontSize",
          "字号(磅)",
          P::Number,
          {},
          [](const ReportItem &i) { return QVariant(i.font.size); },
          [](ReportItem &i, const QVariant &v) { i.font.size = round2(v.toDouble()); }},
        fontFlagProp("bold", "粗体", &ReportFont::bold),
        fontFlagProp("italic", "斜体", &ReportFont::italic),
        fontFlagProp("underline", "下划线", &ReportFont::underline),
        text("color", "颜色", P::Color, &ReportItem::color),
        text("background", "背景色", P::Color, &ReportItem::background),
        P{"align", "水平对齐", P::Choice, alignChoices(),
          [](const ReportItem &i) { return QVariant(alignKey(i.align)); },
          [](ReportItem &i, const QVariant &v) { i.align = alignOf(v.toString()); }},
        P{"valign",
          "垂直对齐",
          P::Choice,
          {{"top", "顶端"}, {"middle", "居中"}, {"bottom", "底端"}},
          [](const ReportItem &i) {
              return QVariant(i.valign == ReportVAlign::Top      ? "top"
                              : i.valign == ReportVAlign::Middle ? "middle"
                                                                 : "bottom");
          },
          [](ReportItem &i, const QVariant &v) {
              const QString s = v.toString();
              i.valign = s == QLatin1String("top")      ? ReportVAlign::Top
                         : s == QLatin1String("bottom") ? ReportVAlign::Bottom
                                                        : ReportVAlign::Middle;
          }},
        flag("wrap", "自动换行", &ReportItem::wrap),
        text("border", "边框(LTRB)", P::Text, &ReportItem::border),
        text("borderColor", "边框颜色", P::Color, &ReportItem::borderColor),
        number("lineWidth", "线宽(mm)", &ReportItem::lineWidth),
        flag("stretch", "拉伸填满", &ReportItem::stretch),
        P{"symbology",
          "条码类型",
          P::Choice,
          {{"code128", "Code 128"}, {"ean13", "EAN-13"}, {"qrcode", "QR Code"}},
          [](const ReportItem &i) {
              return QVariant(i.symbology == BarcodeSymbology::Ean13    ? "ean13"
                              : i.symbology == BarcodeSymbology::QrCode ? "qrcode"
                                                                        : "code128");
          },
          [](ReportItem &i, const QVariant &v) {
              const QString s = v.toString();
              i.symbology = s == QLatin1String("ean13")    ? BarcodeSymbology::Ean13
                            : s == QLatin1String("qrcode") ? BarcodeSymbology::QrCode
                                                           : BarcodeSymbology::Code128;
          }},
        flag("showText", "显示条码文字", &ReportItem::showText),
        P{"image",
          "图片",
          P::Picture,
          {},
          [](const ReportItem &i) { return QVariant(i.image); },
          [](ReportItem &i, const QVariant &v) { i.image = v.toByteArray(); }},
    };
    return props;
}

QStringList keys(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Settings every printed text has.
const char *const kTextLook = "mask upper fontFamily fontSize bold italic underline color "
                              "background align valign wrap border borderColor lineWidth";

std::vector<DesignerItemType> makeItemTypes()
{
    auto with = [&](const char *own) { return keys(own) + keys(kTextLook); };
    return {
        {ReportItemType::Text, "text", "文字", 30, 6, with("name x y width height text")},
        {ReportItemType::Field, "field", "字段", 30, 6, with("name x y width height field")},
        {ReportItemType::Parameter, "parameter", "参数", 30, 6,
         with("name x y width height parameter")},
        {ReportItemType::Sum, "sum", "合计", 30, 6, with("name x y width height field scope")},
        {ReportItemType::PageNumber, "pageNumber", "页码", 30, 6,
         with("name x y width height text")},
        {ReportItemType::Picture, "picture", "图片", 30, 20,
         keys("name x y width height image stretch border borderColor lineWidth")},
        {ReportItemType::Line, "line", "直线", 40, 0,
         keys("name x y width height color lineWidth")},
        {ReportItemType::Box, "box", "方框", 30, 15,
         keys("name x y width height borderColor background lineWidth")},
        {ReportItemType::Barcode, "barcode", "条码", 40, 12,
         keys("name x y width height field parameter text symbology showText fontFamily "
              "fontSize color background border borderColor lineWidth")},
    };
}

ReportBand *plainBand(ReportTemplate &t, DesignerBand b)
{
    switch (b) {
    case DesignerBand::PageHeader:
        return &t.pageHeader;
    case DesignerBand::ReportHeader:
        return &t.reportHeader;
    case DesignerBand::ColumnHeader:
        return &t.columnHeader;
    case DesignerBand::ColumnFooter:
        return &t.columnFooter;
    case DesignerBand::ReportFooter:
        return &t.reportFooter;
    case DesignerBand::PageFooter:
        return &t.pageFooter;
    case DesignerBand::Detail:
        break;
    }
    return nullptr;
}

// What an item shows in the designer: its text, or the name of what it prints.
QString designText(const ReportItem &i)
{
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
        return i.text.isEmpty() ? QStringLiteral("第{page}页 共{pages}页") : i.text;
    case ReportItemType::Barcode:
        return BarcodeSymbologyName(i.symbology) + QLatin1Char(' ') +
               (!i.field.isEmpty()       ? QStringLiteral("[%1]").arg(i.field)
                : !i.parameter.isEmpty() ? QStringLiteral("<%1>").arg(i.parameter)
                                         : i.text);
    default:
        return QString();
    }
}

QScrollArea *panelArea(const char *name)
{
    auto *area = new QScrollArea;
    area->setObjectName(QString::fromLatin1(name));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// A fresh content widget for a panel; the old one goes later, as the edit that asked for the
// rebuild may come from one of its own editors.
QWidget *freshPanel(QWidget *panel)
{
    auto *area = static_cast<QScrollArea *>(panel);
    if (QWidget *old = area->takeWidget())
        old->deleteLater();
    auto *w = new QWidget;
    area->setWidget(w);
    // A widget put into a scroll area already on screen is not shown by itself.
    w->show();
    return w;
}

QDoubleSpinBox *spin(const QString &name, double value, double min = -10000, double max = 10000)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(name);
    s->setDecimals(2);
    s->setRange(min, max);
    s->setValue(value);
    s->setKeyboardTracking(false);
    return s;
}

// A colour typed as #rrggbb, or picked in the colour dialog by the button beside it.
QWidget *withColourButton(QLineEdit *edit, std::function<void(const QString &)> apply)
{
    edit->setPlaceholderText(QStringLiteral("#rrggbb"));
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    auto *pick = new QToolButton;
    pick->setObjectName(edit->objectName() + QStringLiteral("_pick"));
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(QStringLiteral("选择颜色"));
    row->addWidget(pick);
    QObject::connect(pick, &QToolButton::clicked, edit, [edit, apply] {
        QColorDialog dialog(ReportColour(edit->text(), Qt::white), edit->window());
        dialog.setObjectName(QStringLiteral("colourDialog"));
        dialog.setWindowTitle(QStringLiteral("选择颜色"));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (ModalDialogs::exec(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
            return;
        const QString name = dialog.selectedColor().name();
        edit->setText(name);
        apply(name);
    });
    return box;
}

// A cell of the detail columns chosen from a list: the cell keeps the key ("right", a field
// name), shows its caption and is edited in a drop-down; `editable` lets a text be typed too.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    ChoiceDelegate(std::vector<std::pair<QString, QString>> choices, bool editable, QObject *parent)
        : QStyledItemDelegate(parent), choices_(std::move(choices)), editable_(editable)
    {
    }
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        for (const auto &[key, caption] : choices_)
            if (key == value.toString())
                return caption;
        return QStyledItemDelegate::displayText(value, locale);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *c = new QComboBox(parent);
        c->setEditable(editable_);
        c->setMaxVisibleItems(20);
        for (const auto &[key, caption] : choices_)
            c->addItem(caption, key);
        return c;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *c = static_cast<QComboBox *>(editor);
        const QString key = index.data(Qt::EditRole).toString();
        const int at = c->findData(key);
        if (at >= 0)
            c->setCurrentIndex(at);
        else
            c->setCurrentText(key);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *c = static_cast<QComboBox *>(editor);
        const int at = c->findText(c->currentText());
        model->setData(index, at >= 0 ? c->itemData(at).toString() : c->currentText(),
                       Qt::EditRole);
    }

private:
    std::vector<std::pair<QString, QString>> choices_;
    bool editable_;
};

} // namespace

const std::vector<DesignerProperty> &DesignerProperties()
{
    static const std::vector<DesignerProperty> props = makeProperties();
    return props;
}

const DesignerProperty *FindDesignerProperty(const QString &key)
{
    for (const DesignerProperty &p : DesignerProperties())
        if (p.key == key)
            return &p;
    return nullptr;
}

const std::vector<DesignerItemType> &DesignerItemTypes()
{
    static const std::vector<DesignerItemType> types = makeItemTypes();
    return types;
}

const DesignerItemType *FindDesignerItemType(ReportItemType type)
{
    for (const DesignerItemType &t : DesignerItemTypes())
        if (t.type == type)
            return &t;
    return nullptr;
}

QString DesignerBandName(DesignerBand band)
{
    static const char *const names[] = {"页眉", "报表头", "列标题", "明细",
                                        "列脚", "报表尾", "页脚"};
    return QString::fromUtf8(names[int(band)]);
}

std::vector<ReportItem> *DesignerBandItems(ReportTemplate &t, DesignerBand band)
{
    if (band == DesignerBand::Detail)
        return t.detail ? &t.detail->items : nullptr;
    return &plainBand(t, band)->items;
}

double DesignerBandHeight(const ReportTemplate &t, DesignerBand band)
{
    if (band == DesignerBand::Detail)
        return t.detail ? t.detail->height : 0;
    return plainBand(const_cast<ReportTemplate &>(t), band)->height;
}

void SetDesignerBandHeight(ReportTemplate &t, DesignerBand band, double height)
{
    height = std::max(0.0, round2(height));
    if (band == DesignerBand::Detail) {
        if (t.detail)
            t.detail->height = height;
        return;
    }
    plainBand(t, band)->height = height;
}

// ---------------------------------------------------------------------------------------------
// The canvas

ReportDesignCanvas::ReportDesignCanvas(ReportDesigner &designer) : d_(designer)
{
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ReportDesignCanvas::setPixelsPerMm(double pxPerMm)
{
    pxPerMm_ = pxPerMm;
    relayout();
}

void ReportDesignCanvas::relayout()
{
    resize(sizeHint());
    updateGeometry();
    update();
}

QPointF ReportDesignCanvas::toWidget(QPointF mm) const
{
    return QPointF(kRuler + kGap + mm.x() * pxPerMm_, kRuler + kGap + mm.y() * pxPerMm_);
}

QRectF ReportDesignCanvas::bandRect(DesignerBand band) const
{
    const ReportTemplate &t = d_.workingTemplate();
    double y = t.page.marginTop;
    for (int b = 0; b < int(band); ++b)
        y += DesignerBandHeight(t, DesignerBand(b));
    return QRectF(t.page.marginLeft, y, t.page.printableWidth(), DesignerBandHeight(t, band));
}

QRectF ReportDesignCanvas::itemRect(DesignerBand band, const ReportItem &item) const
{
    const QRectF b = bandRect(band);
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
    static const double fx[] = {0, 0.5, 1, 1, 1, 0.5, 0, 0};
    static const double fy[] = {0, 0, 0, 0.5, 1, 1, 1, 0.5};
    const QPointF c(r.left() + r.width() * fx[handle], r.top() + r.height() * fy[handle]);
    return QRectF(c - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
}

QSize ReportDesignCanvas::sizeHint() const
{
    const ReportTemplate &t = d_.workingTemplate();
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
            if (b == int(DesignerBand::Detail) && !d_.workingTemplate().detail)
                continue;
            *onEdge = true;
            return b;
        }
    }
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
    const QString shown = it.type != ReportItemType::Barcode ? designText(it)
                          : bound                            ? QStringLiteral("0123456789")
                                                             : it.text;
    ReportLayout::paintItem(p, it, bandFont, r, shown);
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
    const int step = pxPerMm_ >= 3 ? 1 : 5;
    for (int mm = 0; mm <= int(t.page.pageWidth()); mm += step) {
        const double x = toWidget({double(mm), 0}).x();
        const int len = mm % 10 == 0 ? 10 : mm % 5 == 0 ? 6 : 3;
        p.drawLine(QPointF(x, kRuler), QPointF(x, kRuler - len));
        if (mm % 10 == 0 && mm > 0)
            p.drawText(QPointF(x + 2, 9), QString::number(mm));
    }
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
        if (sel.band == b && sel.item < 0)
            p.fillRect(w, QColor(0xe8, 0xf0, 0xff));
        // The detail grid: titles in the column header, cells in the row.
        if (band == DesignerBand::Detail && t.detail) {
            const ReportDetail &det = *t.detail;
            const QRectF titles = bandRect(DesignerBand::ColumnHeader);
            p.save();
            p.translate(toWidget(r.topLeft()));
            p.scale(pxPerMm_ / U, pxPerMm_ / U);
            double x = 0;
            p.setPen(QPen(Qt::black, det.lineWidth * U));
            const QFont cellFont = ReportLayout::fontOf(det.font.over(t.font));
            const QFont titleFont = ReportLayout::fontOf(det.titleFont.over(t.font));
            for (int copy = 0; copy < std::max(1, det.across); ++copy) {
                double cx = copy * (det.copyWidth() + det.acrossSpacing);
                for (const ReportColumn &c : det.columns) {
                    const QRectF cell(cx * U, 0, c.width * U, det.height * U);
                    p.setFont(cellFont);
                    p.drawRect(cell);
                    p.drawText(cell.adjusted(U / 2, 0, -U / 2, 0),
                               ReportAlignFlags(c.align) | Qt::AlignVCenter,
                               QStringLiteral("[%1]").arg(c.field));
                    if (titles.height() > 0) {
                        const QRectF tr(cx * U, (titles.top() - r.top()) * U, c.width * U,
                                        titles.height() * U);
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
        p.drawLine(QPointF(paper.left(), w.bottom()), QPointF(paper.right(), w.bottom()));
        p.setPen(QColor(0x20, 0x40, 0x80));
        p.setFont(small);
        QString label = DesignerBandName(band);
        if (band == DesignerBand::Detail && !t.detail)
            label += QStringLiteral("(无)");
        p.drawText(QPointF(paper.right() + 4, w.bottom() - 2), label);
    }

    // The selection.
    if (const ReportItem *item = d_.selectedItem()) {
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
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    pressPos_ = pos;
    drag_ = Drag::None;
    bool onEdge = false;
    if (const std::optional<ReportItemType> type = d_.armedType()) {
        const int band = bandAt(pos, &onEdge);
        if (band < 0)
            return;
        const QRectF r = bandRect(DesignerBand(band));
        const QPointF at = (pos - toWidget(r.topLeft())) / pxPerMm_;
        d_.addItem(*type, DesignerBand(band), round2(std::max(0.0, at.x())),
                   round2(std::max(0.0, at.y())));
        return;
    }
    if (ReportItem *item = d_.selectedItem()) {
        for (int h = 0; h < 8; ++h)
            if (handleRect(h).adjusted(-2, -2, 2, 2).contains(pos)) {
                drag_ = Drag::Resize;
                handle_ = h;
                pressItem_ = *item;
                return;
            }
    }
    ReportTemplate &t = const_cast<ReportTemplate &>(d_.workingTemplate());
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
    d_.select({band, -1});
    if (band >= 0 && onEdge) {
        drag_ = Drag::BandHeight;
        dragBand_ = band;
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
    const QPointF dmm = (pos - pressPos_) / pxPerMm_;
    const DesignerSelection s = d_.selection();
    if (drag_ == Drag::BandHeight) {
        const int band = dragBand_;
        const double h = pressHeight_ + dmm.y();
        d_.edit([&](ReportTemplate &t) { SetDesignerBandHeight(t, DesignerBand(band), h); }, false);
        return;
    }
    const ReportItem from = pressItem_;
    const int handle = handle_;
    const Drag drag = drag_;
    const QRectF before =
        d_.selectedItem() ? itemRect(DesignerBand(s.band), *d_.selectedItem()) : QRectF();
    d_.edit(
        [&](ReportTemplate &t) {
            std::vector<ReportItem> *items = DesignerBandItems(t, DesignerBand(s.band));
            if (!items || s.item < 0 || s.item >= int(items->size()))
                return;
            ReportItem &it = (*items)[s.item];
            if (drag == Drag::Move) {
                it.x = round2(from.x + dmm.x());
                it.y = round2(from.y + dmm.y());
                return;
            }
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
        const int pad = int(kHandle) + 4;
        update(before.united(after).toAlignedRect().adjusted(-pad, -pad, pad, pad));
    }
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    if (drag_ != Drag::None) {
        drag_ = Drag::None;
        d_.select(d_.selection()); // the panel shows the new position
        relayout();
    }
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && d_.armedType()) {
        d_.armPalette(std::nullopt);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        d_.deleteSelected();
        return;
    }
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
        QWidget::keyPressEvent(event);
        return;
    }
    if (!d_.selectedItem())
        return;
    const DesignerSelection s = d_.selection();
    d_.edit([&](ReportTemplate &t) {
        ReportItem &it = (*DesignerBandItems(t, DesignerBand(s.band)))[s.item];
        it.x = round2(it.x + dx);
        it.y = round2(it.y + dy);
    });
}

// ---------------------------------------------------------------------------------------------
// The designer

ReportDesigner::ReportDesigner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myGRDesigner"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("designerPalette"));
    buildPalette(bar);

    canvas_ = new ReportDesignCanvas(*this);
    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("designArea"));
    area_->setWidget(canvas_);
    area_->setWidgetResizable(false);
    area_->setBackgroundRole(QPalette::Dark);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("designerPanels"));
    itemPanel_ = panelArea("itemPanel");
    pagePanel_ = panelArea("pagePanel");
    detailPanel_ = panelArea("detailPanel");
    parameterPanel_ = panelArea("parameterPanel");
    tabs_->addTab(itemPanel_, QStringLiteral("属性"));
    tabs_->addTab(detailPanel_, QStringLiteral("明细表格"));
    tabs_->addTab(parameterPanel_, QStringLiteral("参数"));
    tabs_->addTab(pagePanel_, QStringLiteral("页面设置"));
    tabs_->setMinimumWidth(340);

    auto *split = new QSplitter(this);
    split->addWidget(area_);
    split->addWidget(tabs_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    // The page gets the room; the panels keep the width their forms need.
    tabs_->setMaximumWidth(480);
    split->setSizes({1000, 360});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    auto *save = new QAction(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("actSave"));
    save->setShortcut(QKeySequence::Save);
    save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QAction::triggered, this, &ReportDesigner::saveCommand);
    addAction(save);

    rebuildPanels();
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::buildPalette(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("插入:"), bar));
    for (const DesignerItemType &type : DesignerItemTypes()) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("palette_") + type.key);
        b->setText(type.caption);
        b->setCheckable(true);
        b->setToolTip(QStringLiteral("单击后在页面上单击放置%1").arg(type.caption));
        const ReportItemType t = type.type;
        connect(b, &QToolButton::clicked, this, [this, t](bool on) {
            armPalette(on ? std::optional<ReportItemType>(t) : std::nullopt);
        });
        paletteButtons_.push_back(b);
        row->addWidget(b);
    }
    auto *del = new QToolButton(bar);
    del->setObjectName(QStringLiteral("btnDeleteItem"));
    del->setText(QStringLiteral("删除"));
    connect(del, &QToolButton::clicked, this, &ReportDesigner::deleteSelected);
    row->addSpacing(12);
    row->addWidget(del);
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("缩放:"), bar));
    cbZoom_ = new QComboBox(bar);
    cbZoom_->setObjectName(QStringLiteral("cbZoom"));
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        cbZoom_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    cbZoom_->setCurrentIndex(2);
    connect(cbZoom_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(cbZoom_->itemData(i).toDouble()); });
    row->addWidget(cbZoom_);
}

void ReportDesigner::setZoom(double factor)
{
    canvas_->setPixelsPerMm(factor * logicalDpiX() / 25.4);
}

void ReportDesigner::setReport(Report *report)
{
    report_ = report;
}

void ReportDesigner::reload()
{
    tpl_ = report_ ? report_->Template() : ReportTemplate{};
    sel_ = {};
    armed_.reset();
    setDirty(false);
    canvas_->relayout();
    rebuildPanels();
}

void ReportDesigner::post()
{
    if (report_ && dirty_)
        report_->SetTemplate(tpl_);
    setDirty(false);
}

void ReportDesigner::setFieldNames(const QStringList &fields)
{
    fields_ = fields;
    rebuildItemPanel();
    rebuildDetailPanel();
}

void ReportDesigner::setDirty(bool dirty)
{
    if (dirty_ == dirty)
        return;
    dirty_ = dirty;
    emit dirtyChanged(dirty);
}

void ReportDesigner::saveCommand()
{
    bool defaultAction = true;
    emit saveReport(defaultAction);
    if (defaultAction)
        post();
}

void ReportDesigner::edit(const std::function<void(ReportTemplate &)> &change, bool rebuild)
{
    const ReportTemplate before = tpl_;
    change(tpl_);
    if (tpl_ == before)
        return;
    setDirty(true);
    // A selection the edit removed goes.
    if (sel_.item >= 0) {
        const std::vector<ReportItem> *items = DesignerBandItems(tpl_, DesignerBand(sel_.band));
        if (!items || sel_.item >= int(items->size()))
            sel_.item = -1;
    }
    if (rebuild) {
        canvas_->relayout();
        rebuildPanels();
    } else {
        syncBandHeights();
    }
}

void ReportDesigner::syncBandHeights()
{
    const bool wasBuilding = std::exchange(building_, true);
    for (int b = 0; b < int(bandSpins_.size()); ++b)
        if (QDoubleSpinBox *s = bandSpins_[b])
            s->setValue(DesignerBandHeight(tpl_, DesignerBand(b)));
    building_ = wasBuilding;
}

void ReportDesigner::select(DesignerSelection selection)
{
    sel_ = selection;
    canvas_->update();
    rebuildItemPanel();
}

ReportItem *ReportDesigner::selectedItem()
{
    if (sel_.band < 0 || sel_.item < 0)
        return nullptr;
    std::vector<ReportItem> *items = DesignerBandItems(tpl_, DesignerBand(sel_.band));
    if (!items || sel_.item >= int(items->size()))
        return nullptr;
    return &(*items)[sel_.item];
}

void ReportDesigner::armPalette(std::optional<ReportItemType> type)
{
    armed_ = type;
    for (size_t i = 0; i < paletteButtons_.size(); ++i)
        paletteButtons_[i]->setChecked(type && DesignerItemTypes()[i].type == *type);
    canvas_->setCursor(type ? Qt::CrossCursor : Qt::ArrowCursor);
}

void ReportDesigner::addItem(ReportItemType type, DesignerBand band, double x, double y)
{
    const DesignerItemType *def = FindDesignerItemType(type);
    ReportItem item;
    item.type = type;
    item.x = x;
    item.y = y;
    item.width = def ? def->width : 30;
    item.height = def ? def->height : 6;
    if (type == ReportItemType::Text)
        item.text = QStringLiteral("文字");
    if (type == ReportItemType::Box)
        item.lineWidth = 0.2;
    int index = -1;
    edit([&](ReportTemplate &t) {
        if (band == DesignerBand::Detail && !t.detail)
            t.detail.emplace();
        std::vector<ReportItem> *items = DesignerBandItems(t, band);
        items->push_back(item);
        index = int(items->size()) - 1;
    });
    armPalette(std::nullopt);
    select({int(band), index});
    canvas_->setFocus();
}

void ReportDesigner::deleteSelected()
{
    const DesignerSelection s = sel_;
    if (!selectedItem())
        return;
    edit([&](ReportTemplate &t) {
        std::vector<ReportItem> *items = DesignerBandItems(t, DesignerBand(s.band));
        items->erase(items->begin() + s.item);
    });
    select({s.band, -1});
}

void ReportDesigner::rebuildPanels()
{
    rebuildItemPanel();
    rebuildPagePanel();
    rebuildDetailPanel();
    rebuildParameterPanel();
}

void ReportDesigner::rebuildItemPanel()
{
    building_ = true;
    QWidget *w = freshPanel(itemPanel_);
    auto *form = new QFormLayout(w);
    const ReportItem *item = selectedItem();
    if (!item) {
        if (sel_.band >= 0) {
            const DesignerBand band = DesignerBand(sel_.band);
            form->addRow(new QLabel(QStringLiteral("区域: ") + DesignerBandName(band)));
            auto *h = spin(QStringLiteral("bandHeight"), DesignerBandHeight(tpl_, band), 0, 2000);
            h->setEnabled(band != DesignerBand::Detail || tpl_.detail.has_value());
            connect(h, &QDoubleSpinBox::valueChanged, this, [this, band](double v) {
                if (!building_)
                    edit([&](ReportTemplate &t) { SetDesignerBandHeight(t, band, v); }, false),
                        canvas_->relayout();
            });
            form->addRow(QStringLiteral("高度(mm)"), h);
        } else {
            form->addRow(new QLabel(QStringLiteral("单击页面上的项目或区域以编辑其属性")));
        }
        building_ = false;
        return;
    }
    const DesignerItemType *type = FindDesignerItemType(item->type);
    form->addRow(new QLabel(QStringLiteral("%1 - %2").arg(DesignerBandName(DesignerBand(sel_.band)),
                                                          type ? type->caption : QString())));
    const DesignerSelection at = sel_;
    auto setter = [this, at](const DesignerProperty *prop) {
        return [this, at, prop](const QVariant &v) {
            if (building_ || sel_ != at)
                return;
            edit(
                [&](ReportTemplate &t) {
                    prop->set((*DesignerBandItems(t, DesignerBand(at.band)))[at.item], v);
                },
                false);
            canvas_->relayout();
        };
    };
    QStringList parameterNames;
    for (const ReportParameterDef &p : tpl_.parameters)
        parameterNames << p.name;
    for (const QString &key : type ? type->properties : QStringList()) {
        const DesignerProperty *prop = FindDesignerProperty(key);
        if (!prop)
            continue;
        const QString name = QStringLiteral("prop_") + key;
        const QVariant value = prop->get(*item);
        auto set = setter(prop);
        QWidget *editor = nullptr;
        switch (prop->kind) {
        case P::Number: {
            auto *s = spin(name, value.toDouble());
            connect(s, &QDoubleSpinBox::valueChanged, this, [set](double v) { set(v); });
            editor = s;
            break;
        }
        case P::Text:
        case P::Color: {
            auto *e = new QLineEdit(value.toString());
            e->setObjectName(name);
            connect(e, &QLineEdit::textEdited, this, [set](const QString &v) { set(v); });
            editor = prop->kind == P::Color
                         ? withColourButton(e, [set](const QString &v) { set(v); })
                         : e;
            break;
        }
        case P::FieldName:
        case P::ParameterName:
        case P::Mask: {
            auto *c = new QComboBox;
            c->setObjectName(name);
            c->setEditable(true);
            c->setMaxVisibleItems(20);
            if (prop->kind == P::FieldName)
                c->addItems(fields_);
            else if (prop->kind == P::ParameterName)
                c->addItems(parameterNames);
            else
                c->addItems({QString(), QStringLiteral("#0.00"), QStringLiteral("#,##0.00"),
                             QStringLiteral("#,##0.##"), QStringLiteral("￥#,##0.00"),
                             QStringLiteral("#0")});
            c->setCurrentText(value.toString());
            connect(c, &QComboBox::currentTextChanged, this, [set](const QString &v) { set(v); });
            editor = c;
            break;
        }
        case P::Flag: {
            auto *b = new QCheckBox;
            b->setObjectName(name);
            b->setChecked(value.toBool());
            connect(b, &QCheckBox::toggled, this, [set](bool v) { set(v); });
            editor = b;
            break;
        }
        case P::Choice: {
            auto *c = new QComboBox;
            c->setObjectName(name);
            for (const auto &[stored, caption] : prop->choices)
                c->addItem(caption, stored);
            c->setCurrentIndex(std::max(0, c->findData(value.toString())));
            connect(c, &QComboBox::currentIndexChanged, this,
                    [c, set](int i) { set(c->itemData(i)); });
            editor = c;
            break;
        }
        case P::Picture: {
            auto *b = new QPushButton(value.toByteArray().isEmpty() ? QStringLiteral("选择图片…")
                                                                    : QStringLiteral("更换图片…"));
            b->setObjectName(name);
            connect(b, &QPushButton::clicked, this, [this, set] {
                const QString path = FileDialogs::getOpenFileName(
                    this, QStringLiteral("选择图片"), QString(),
                    QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.bmp)"));
                if (path.isEmpty())
                    return;
                QFile f(path);
                QByteArray bytes;
                if (f.open(QIODevice::ReadOnly))
                    bytes = f.readAll();
                if (QImage().loadFromData(bytes) == false) {
                    Msg::warning(QStringLiteral("不是可用的图片文件：") + path, this);
                    return;
                }
                set(bytes);
            });
            editor = b;
            break;
        }
        }
        form->addRow(prop->caption, editor);
    }
    building_ = false;
}

void ReportDesigner::rebuildPagePanel()
{
    building_ = true;
    QWidget *w = freshPanel(pagePanel_);
    auto *form = new QFormLayout(w);
    const ReportPage &pg = tpl_.page;
    auto *paper = new QComboBox;
    paper->setObjectName(QStringLiteral("pagePaper"));
    const QStringList papers = {"A3", "A4", "A5", "B5", "Letter", "custom"};
    for (const QString &p : papers)
        paper->addItem(p == QLatin1String("custom") ? QStringLiteral("自定义") : p, p);
    paper->setCurrentIndex(std::max(0, paper->findData(pg.paper)));
    form->addRow(QStringLiteral("纸张"), paper);
    auto *width = spin(QStringLiteral("pageWidth"), pg.width, 10, 2000);
    auto *height = spin(QStringLiteral("pageHeight"), pg.height, 10, 5000);
    width->setEnabled(pg.paper == QLatin1String("custom"));
    height->setEnabled(pg.paper == QLatin1String("custom"));
    form->addRow(QStringLiteral("纸宽(mm)"), width);
    form->addRow(QStringLiteral("纸高(mm)"), height);
    auto *orientation = new QComboBox;
    orientation->setObjectName(QStringLiteral("pageOrientation"));
    orientation->addItem(QStringLiteral("纵向"), false);
    orientation->addItem(QStringLiteral("横向"), true);
    orientation->setCurrentIndex(pg.landscape ? 1 : 0);
    form->addRow(QStringLiteral("方向"), orientation);
    struct Margin {
        const char *name, *caption;
        double ReportPage::*m;
    };
    for (const Margin &m : {Margin{"marginLeft", "左边距(mm)", &ReportPage::marginLeft},
                            Margin{"marginTop", "上边距(mm)", &ReportPage::marginTop},
                            Margin{"marginRight", "右边距(mm)", &ReportPage::marginRight},
                            Margin{"marginBottom", "下边距(mm)", &ReportPage::marginBottom}}) {
        auto *s = spin(QString::fromLatin1(m.name), pg.*m.m, 0, 500);
        const auto member = m.m;
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, member](double v) {
            if (building_)
                return;
            edit([&](ReportTemplate &t) { t.page.*member = round2(v); }, false);
            canvas_->relayout();
        });
        form->addRow(QString::fromUtf8(m.caption), s);
    }
    // Every band's height, as dragged on the page.
    bandSpins_.clear();
    for (int b = 0; b < kDesignerBandCount; ++b) {
        const DesignerBand band = DesignerBand(b);
        auto *s =
            spin(QStringLiteral("bandHeight_%1").arg(b), DesignerBandHeight(tpl_, band), 0, 2000);
        s->setEnabled(band != DesignerBand::Detail || tpl_.detail.has_value());
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, band](double v) {
            if (building_)
                return;
            edit([&](ReportTemplate &t) { SetDesignerBandHeight(t, band, v); }, false);
            canvas_->relayout();
        });
        form->addRow(DesignerBandName(band) + QStringLiteral("高度(mm)"), s);
        bandSpins_.push_back(s);
    }
    auto *printer = new QComboBox;
    printer->setObjectName(QStringLiteral("pagePrinter"));
    printer->setEditable(true);
    printer->addItem(QString());
    printer->addItems(QPrinterInfo::availablePrinterNames());
    printer->setCurrentText(pg.printer);
    form->addRow(QStringLiteral("打印机"), printer);
    auto *family = new QLineEdit(tpl_.font.family);
    family->setObjectName(QStringLiteral("templateFontFamily"));
    form->addRow(QStringLiteral("字体"), family);
    auto *size = spin(QStringLiteral("templateFontSize"), tpl_.font.size, 1, 200);
    form->addRow(QStringLiteral("字号(磅)"), size);

    connect(paper, &QComboBox::currentIndexChanged, this, [this, paper](int) {
        if (building_)
            return;
        const QString name = paper->currentData().toString();
        edit([&](ReportTemplate &t) {
            t.page.paper = name;
            double w = 0, h = 0;
            if (ReportPage::paperSize(name, &w, &h)) {
                t.page.width = w;
                t.page.height = h;
            }
        });
    });
    connect(width, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!building_)
            edit([&](ReportTemplate &t) { t.page.width = round2(v); }, false), canvas_->relayout();
    });
    connect(height, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!building_)
            edit([&](ReportTemplate &t) { t.page.height = round2(v); }, false), canvas_->relayout();
    });
    connect(orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!building_)
            edit([&](ReportTemplate &t) { t.page.landscape = i == 1; }, false), canvas_->relayout();
    });
    connect(printer, &QComboBox::currentTextChanged, this, [this](const QString &v) {
        if (!building_)
            edit([&](ReportTemplate &t) { t.page.printer = v; }, false);
    });
    connect(family, &QLineEdit::textEdited, this, [this](const QString &v) {
        if (!building_)
            edit([&](ReportTemplate &t) { t.font.family = v; }, false), canvas_->update();
    });
    connect(size, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!building_)
            edit([&](ReportTemplate &t) { t.font.size = round2(v); }, false), canvas_->update();
    });
    building_ = false;
}

namespace {

enum ColumnCol { CTitle, CField, CWidth, CAlign, CTitleAlign, CMask, CUpper, CWrap, CCount };

void fillColumnRow(QTableWidget *table, int row, const ReportColumn &c)
{
    auto cell = [&](int col, const QString &text) {
        table->setItem(row, col, new QTableWidgetItem(text));
    };
    cell(CTitle, c.title);
    cell(CField, c.field);
    cell(CWidth, QString::number(c.width));
    cell(CAlign, alignKey(c.align));
    cell(CTitleAlign, alignKey(c.titleAlign));
    cell(CMask, c.mask);
    for (auto [col, on] : {std::pair{int(CUpper), c.upper}, std::pair{int(CWrap), c.wrap}}) {
        auto *it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        table->setItem(row, col, it);
    }
}

ReportColumn columnOfRow(QTableWidget *table, int row, const ReportColumn &old)
{
    auto text = [&](int col) { return table->item(row, col) ? table->item(row, col)->text() : ""; };
    ReportColumn c = old;
    c.title = text(CTitle);
    c.field = text(CField);
    bool ok = false;
    const double w = text(CWidth).toDouble(&ok);
    if (ok && w > 0)
        c.width = round2(w);
    c.align = alignOf(text(CAlign));
    c.titleAlign = alignOf(text(CTitleAlign));
    c.mask = text(CMask);
    c.upper = table->item(row, CUpper) && table->item(row, CUpper)->checkState() == Qt::Checked;
    c.wrap = table->item(row, CWrap) && table->item(row, CWrap)->checkState() == Qt::Checked;
    return c;
}

QToolButton *smallButton(const char *name, const char *text)
{
    auto *b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    return b;
}

} // namespace

void ReportDesigner::rebuildDetailPanel()
{
    building_ = true;
    QWidget *w = freshPanel(detailPanel_);
    auto *form = new QFormLayout(w);
    auto *on = new QCheckBox(QStringLiteral("本模板有明细表格"));
    on->setObjectName(QStringLiteral("detailOn"));
    on->setChecked(tpl_.detail.has_value());
    form->addRow(on);
    connect(on, &QCheckBox::toggled, this, [this](bool v) {
        if (building_)
            return;
        edit([&](ReportTemplate &t) {
            if (v && !t.detail)
                t.detail.emplace();
            else if (!v)
                t.detail.reset();
        });
    });
    if (!tpl_.detail) {
        building_ = false;
        return;
    }
    const ReportDetail &d = *tpl_.detail;
    auto number = [&](const char *name, const char *caption, double value, double min, double max,
                      std::function<void(ReportDetail &, double)> apply) {
        auto *s = spin(QString::fromLatin1(name), value, min, max);
        connect(s, &QDoubleSpinBox::valueChanged, this, [this, apply](double v) {
            if (building_)
                return;
            edit([&](ReportTemplate &t) { apply(*t.detail, v); }, false);
            canvas_->relayout();
        });
        form->addRow(QString::fromUtf8(caption), s);
    };
    number("detailHeight", "行高(mm)", d.height, 0, 500,
           [](ReportDetail &x, double v) { x.height = round2(v); });
    number("detailWidth", "每份宽度(mm, 0为列宽合计)", d.width, 0, 2000,
           [](ReportDetail &x, double v) { x.width = round2(v); });
    number("detailAcross", "横向份数", d.across, 1, 50,
           [](ReportDetail &x, double v) { x.across = int(v); });
    number("detailAcrossSpacing", "份间距(mm)", d.acrossSpacing, 0, 500,
           [](ReportDetail &x, double v) { x.acrossSpacing = round2(v); });
    number("detailMinRows", "最少行数", d.minRows, 0, 1000,
           [](ReportDetail &x, double v) { x.minRows = int(v); });
    number("detailLineWidth", "线宽(mm)", d.lineWidth, 0, 10,
           [](ReportDetail &x, double v) { x.lineWidth = round2(v); });
    auto text = [&](const char *name, const char *caption, const QString &value,
                    std::function<void(ReportDetail &, const QString &)> apply, bool colour) {
        auto *e = new QLineEdit(value);
        e->setObjectName(QString::fromLatin1(name));
        auto set = [this, apply](const QString &v) {
            if (!building_)
                edit([&](ReportTemplate &t) { apply(*t.detail, v); }, false), canvas_->update();
        };
        connect(e, &QLineEdit::textEdited, this, set);
        form->addRow(QString::fromUtf8(caption), colour ? withColourButton(e, set) : e);
    };
    text(
        "detailBorder", "单元格边框(LTRB)", d.border,
        [](ReportDetail &x, const QString &v) { x.border = v; }, false);
    text(
        "detailTitleBackground", "标题背景色", d.titleBackground,
        [](ReportDetail &x, const QString &v) { x.titleBackground = v; }, true);

    auto *table = new QTableWidget(int(d.columns.size()), CCount);
    table->setObjectName(QStringLiteral("detailColumns"));
    table->setHorizontalHeaderLabels(
        {"标题", "字段", "宽度", "对齐", "标题对齐", "格式", "大写", "换行"});
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setMinimumHeight(200);
    for (int col : {int(CAlign), int(CTitleAlign)})
        table->setItemDelegateForColumn(col, new ChoiceDelegate(alignChoices(), false, table));
    std::vector<std::pair<QString, QString>> fieldChoices;
    for (const QString &f : fields_)
        fieldChoices.emplace_back(f, f);
    table->setItemDelegateForColumn(CField,
                                    new ChoiceDelegate(std::move(fieldChoices), true, table));
    for (int r = 0; r < int(d.columns.size()); ++r)
        fillColumnRow(table, r, d.columns[r]);
    connect(table, &QTableWidget::itemChanged, this, [this, table](QTableWidgetItem *item) {
        if (building_)
            return;
        const int row = item->row();
        edit(
            [&](ReportTemplate &t) {
                if (t.detail && row < int(t.detail->columns.size()))
                    t.detail->columns[row] = columnOfRow(table, row, t.detail->columns[row]);
            },
            false);
        canvas_->update();
    });
    form->addRow(new QLabel(QStringLiteral("列（字段可填：") + fields_.mid(0, 8).join("、") +
                            (fields_.size() > 8 ? QStringLiteral("…）") : QStringLiteral("）"))));
    form->addRow(table);
    auto *buttons = new QHBoxLayout;
    QToolButton *add = smallButton("btnAddColumn", "增加列");
    QToolButton *remove = smallButton("btnRemoveColumn", "删除列");
    QToolButton *up = smallButton("btnColumnUp", "上移");
    QToolButton *down = smallButton("btnColumnDown", "下移");
    for (QToolButton *b : {add, remove, up, down})
        buttons->addWidget(b);
    buttons->addStretch(1);
    form->addRow(buttons);
    connect(add, &QToolButton::clicked, this, [this] {
        edit([&](ReportTemplate &t) { t.detail->columns.push_back(ReportColumn{}); });
    });
    connect(remove, &QToolButton::clicked, this, [this, table] {
        const int row = table->currentRow();
        edit([&](ReportTemplate &t) {
            if (row >= 0 && row < int(t.detail->columns.size()))
                t.detail->columns.erase(t.detail->columns.begin() + row);
        });
    });
    auto move = [this, table](int by) {
        const int row = table->currentRow();
        edit([&](ReportTemplate &t) {
            auto &cols = t.detail->columns;
            if (row >= 0 && row + by >= 0 && row + by < int(cols.size()))
                std::swap(cols[row], cols[row + by]);
        });
    };
    connect(up, &QToolButton::clicked, this, [move] { move(-1); });
    connect(down, &QToolButton::clicked, this, [move] { move(1); });
    building_ = false;
}

void ReportDesigner::rebuildParameterPanel()
{
    building_ = true;
    QWidget *w = freshPanel(parameterPanel_);
    auto *box = new QVBoxLayout(w);
    auto *table = new QTableWidget(int(tpl_.parameters.size()), 3);
    table->setObjectName(QStringLiteral("parameterList"));
    table->setHorizontalHeaderLabels({"名称", "类型", "值"});
    table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < int(tpl_.parameters.size()); ++r) {
        const ReportParameterDef &p = tpl_.parameters[r];
        table->setItem(r, 0, new QTableWidgetItem(p.name));
        table->setItem(
            r, 1, new QTableWidgetItem(p.number ? QStringLiteral("数字") : QStringLiteral("文字")));
        table->setItem(r, 2, new QTableWidgetItem(p.value));
    }
    connect(table, &QTableWidget::itemChanged, this, [this, table](QTableWidgetItem *item) {
        if (building_)
            return;
        const int row = item->row();
        auto text = [&](int c) { return table->item(row, c) ? table->item(row, c)->text() : ""; };
        edit(
            [&](ReportTemplate &t) {
                if (row >= int(t.parameters.size()))
                    return;
                ReportParameterDef &p = t.parameters[row];
                p.name = text(0).trimmed();
                p.number = text(1).trimmed() == QStringLiteral("数字") ||
                           text(1).trimmed() == QLatin1String("number");
                p.value = text(2);
                if (p.number) {
                    bool ok = false;
                    const double v = p.value.toDouble(&ok);
                    p.value = ok ? QString::number(v, 'g', 15) : QStringLiteral("0");
                }
            },
            false);
    });
    box->addWidget(new QLabel(QStringLiteral("类型填“文字”或“数字”")));
    box->addWidget(table, 1);
    auto *buttons = new QHBoxLayout;
    QToolButton *add = smallButton("btnAddParameter", "增加参数");
    QToolButton *remove = smallButton("btnRemoveParameter", "删除参数");
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    box->addLayout(buttons);
    connect(add, &QToolButton::clicked, this, [this] {
        edit([&](ReportTemplate &t) {
            QString name = QStringLiteral("参数%1").arg(t.parameters.size() + 1);
            t.parameters.push_back({name, false, QString()});
        });
    });
    connect(remove, &QToolButton::clicked, this, [this, table] {
        const int row = table->currentRow();
        edit([&](ReportTemplate &t) {
            if (row >= 0 && row < int(t.parameters.size()))
                t.parameters.erase(t.parameters.begin() + row);
        });
    });
    building_ = false;
}

} // namespace vorda
