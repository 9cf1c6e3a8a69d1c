/*
 * Defines the report designer's editing tables and the designer widget. A static property table
 * pairs each key with a caption, an editor kind and a getter and setter on ReportItem; a static
 * item-type table gives each item kind a default size and the property keys its panel shows. Band
 * helpers map a DesignerBand to the matching band of a template. The ReportDesigner widget edits
 * its own copy tpl_ of the report's template: each change goes through edit(), which marks the
 * copy dirty and refreshes the canvas and panels, and post() hands the copy back to the Report
 * only when it is dirty. The selection is a band index plus an item index into tpl_, and it is
 * dropped when an edit removes its item.
 */
#include "printing/ui_ReportDesigner.h"

#include "printing/ui_Report.h"
#include "printing/ui_ReportDesignerParts.h"
#include "ui/Msg.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

using namespace designer;

namespace {

// Maps a three-state font flag to the choice keys: unset gives the empty key (the default choice),
// set gives "true" or "false".
QVariant fontFlag(const std::optional<bool> &b)
{
    return b ? QVariant(*b ? QStringLiteral("true") : QStringLiteral("false"))
             : QVariant(QString());
}

// Inverse of fontFlag: the empty string is unset, and any string other than "true" reads as false.
std::optional<bool> flagOf(const QVariant &v)
{
    const QString s = v.toString();
    if (s.isEmpty())
        return std::nullopt;
    return s == QLatin1String("true");
}

using P = DesignerProperty;

// Each entry's getter and setter capture a pointer to member, so one factory lambda serves every
// field of the same kind.
std::vector<DesignerProperty> makeProperties()
{
    // Values pass through round2 before they are stored, so the item holds round2's result and not
    // the raw editor value.
    auto number = [](const char *key, const char *caption, double ReportItem::*m) {
        return P{key,
                 QString::fromUtf8(caption),
                 P::Number,
                 {},
                 [m](const ReportItem &i) { return QVariant(i.*m); },
                 [m](ReportItem &i, const QVariant &v) { i.*m = round2(v.toDouble()); }};
    };
    // The kind picks the editor, so one factory covers plain text, field, parameter, mask and
    // colour properties.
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
    // Offered as a three-way choice, so an item can leave a font flag at its default instead of
    // forcing it on or off.
    auto fontFlagProp = [](const char *key, const char *caption,
                           std::optional<bool> ReportFont::*m) {
        return P{key,
                 QString::fromUtf8(caption),
                 P::Choice,
                 {{"", "默认"}, {"true", "是"}, {"false", "否"}},
                 [m](const ReportItem &i) { return fontFlag(i.font.*m); },
                 [m](ReportItem &i, const QVariant &v) { i.font.*m = flagOf(v); }};
    };
    // This order is the order of DesignerProperties(), and FindDesignerProperty returns the first
    // entry with a matching key.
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
              // Anything other than Page reads and writes as report-wide, so an unknown choice key
              // becomes Report.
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
              // Any value other than Top or Middle is shown as bottom.
              return QVariant(i.valign == ReportVAlign::Top      ? "top"
                              : i.valign == ReportVAlign::Middle ? "middle"
                                                                 : "bottom");
          },
          [](ReportItem &i, const QVariant &v) {
              const QString s = v.toString();
              // An unknown string falls back to Middle, not to the first choice.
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
              // Any symbology other than EAN-13 or QR Code is shown as code128.
              return QVariant(i.symbology == BarcodeSymbology::Ean13    ? "ean13"
                              : i.symbology == BarcodeSymbology::QrCode ? "qrcode"
                                                                        : "code128");
          },
          [](ReportItem &i, const QVariant &v) {
              const QString s = v.toString();
              // An unknown key becomes Code 128.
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
    // Splits a space-separated key list; runs of spaces produce no empty keys.
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Settings every printed text has.
const char *const kTextLook = "mask upper fontFamily fontSize bold italic underline color "
                              "background align valign wrap border borderColor lineWidth";

// Each entry gives the type, its key, caption, default width and height in millimetres, and the
// property keys its panel shows. A line, for example, is placed 40 wide and 0 high; a picture 30 x
// 20.
std::vector<DesignerItemType> makeItemTypes()
{
    // Text-like types append the shared look: with("name x y width height text") yields those six
    // keys followed by the fifteen keys of kTextLook.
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

// Detail is not a plain band, because it is optional and reached through t.detail, so it returns
// null here; every caller handles Detail before calling.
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

QScrollArea *panelArea(const char *name)
{
    // Panels scroll when their forms are taller than the tab, and they stretch to the tab's width.
    auto *area = new QScrollArea;
    area->setObjectName(QString::fromLatin1(name));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

const std::vector<DesignerProperty> &DesignerProperties()
{
    // Built once on first use and never changed, so the pointers returned by FindDesignerProperty
    // stay valid for as long as the program runs.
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

// Null for a type that is not in the table; addItem then falls back to 30 x 6 mm.
const DesignerItemType *FindDesignerItemType(ReportItemType type)
{
    for (const DesignerItemType &t : DesignerItemTypes())
        if (t.type == type)
            return &t;
    return nullptr;
}

QString DesignerBandName(DesignerBand band)
{
    // Indexed by int(band), so this array must follow the order in which DesignerBand declares its
    // values.
    static const char *const names[] = {"页眉", "报表头", "列标题", "明细",
                                        "列脚", "报表尾", "页脚"};
    return QString::fromUtf8(names[int(band)]);
}

std::vector<ReportItem> *DesignerBandItems(ReportTemplate &t, DesignerBand band)
{
    // Null only for Detail when the template has no detail band.
    if (band == DesignerBand::Detail)
        return t.detail ? &t.detail->items : nullptr;
    return &plainBand(t, band)->items;
}

double DesignerBandHeight(const ReportTemplate &t, DesignerBand band)
{
    // A missing detail band counts as height 0.
    if (band == DesignerBand::Detail)
        return t.detail ? t.detail->height : 0;
    // The const_cast only lets the non-const plainBand be reused; the band is only read.
    return plainBand(const_cast<ReportTemplate &>(t), band)->height;
}

void SetDesignerBandHeight(ReportTemplate &t, DesignerBand band, double height)
{
    // Rounded first, then clamped at zero, so -3 becomes 0.
    height = std::max(0.0, round2(height));
    if (band == DesignerBand::Detail) {
        if (t.detail)
            t.detail->height = height;
        // A height given for a missing detail band is dropped and does not create the band.
        return;
    }
    plainBand(t, band)->height = height;
}
// ---------------------------------------------------------------------------------------------
// The designer

ReportDesigner::ReportDesigner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myGRDesigner"));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("designerPalette"));
    buildPalette(bar);

    // The canvas is given the designer itself and reads the template and selection from it.
    canvas_ = new ReportDesignCanvas(*this);
    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("designArea"));
    area_->setWidget(canvas_);
    // The canvas keeps its own size, the page at the current zoom, and the area scrolls around it.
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
    // Initial split that favours the page; the tabs are still held between the minimum of 340 and
    // the maximum of 480.
    split->setSizes({1000, 360});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    auto *save = new QAction(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("actSave"));
    save->setShortcut(QKeySequence::Save);
    // The shortcut works only while focus is inside the designer, so Ctrl+S in another window does
    // not save here.
    save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QAction::triggered, this, &ReportDesigner::saveCommand);
    addAction(save);

    // The panels are built for the empty template at start; reload() rebuilds them for the
    // report's template.
    rebuildPanels();
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::buildPalette(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("插入:"), bar));
    // paletteButtons_ are pushed in DesignerItemTypes() order, and armPalette relies on index i
    // meaning the same type in both.
    for (const DesignerItemType &type : DesignerItemTypes()) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("palette_") + type.key);
        b->setText(type.caption);
        b->setCheckable(true);
        b->setToolTip(QStringLiteral("单击后在页面上单击放置%1").arg(type.caption));
        const ReportItemType t = type.type;
        // Checking a button arms its type; unchecking it disarms the palette.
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
    // Index 2 is 100%. This is set before the connect, so no zoom change is applied at
    // construction.
    cbZoom_->setCurrentIndex(2);
    connect(cbZoom_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(cbZoom_->itemData(i).toDouble()); });
    row->addWidget(cbZoom_);
}

void ReportDesigner::setZoom(double factor)
{
    // Pixels per millimetre are zoom times screen dpi over 25.4 mm per inch: at 150% on a 96 dpi
    // screen, 1.5 * 96 / 25.4 ≈ 5.67.
    canvas_->setPixelsPerMm(factor * logicalDpiX() / 25.4);
}

void ReportDesigner::setReport(Report *report)
{
    // Only stores the pointer; reload() has to be called to take the report's template.
    report_ = report;
}

void ReportDesigner::reload()
{
    // A copy: edits stay in tpl_ until post(). Without a report the designer shows an empty
    // template.
    tpl_ = report_ ? report_->Template() : ReportTemplate{};
    sel_ = {};
    armed_.reset();
    setDirty(false);
    canvas_->relayout();
    rebuildPanels();
}

void ReportDesigner::post()
{
    // Only a dirty copy is pushed. SetTemplate clears the report's pictures and resets its
    // parameters, so posting an unchanged copy would throw those away.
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
    // The signal fires only on a real change of state.
    if (dirty_ == dirty)
        return;
    dirty_ = dirty;
    emit dirtyChanged(dirty);
}

void ReportDesigner::saveCommand()
{
    bool defaultAction = true;
    // Posting runs only when defaultAction is still true after the signal has been handled.
    emit saveReport(defaultAction);
    if (defaultAction)
        post();
}

void ReportDesigner::edit(const std::function<void(ReportTemplate &)> &change, bool rebuild)
{
    // The whole template is copied before the change, so an edit that leaves every value equal
    // neither marks the designer dirty nor redraws.
    const ReportTemplate before = tpl_;
    change(tpl_);
    if (tpl_ == before)
        return;
    setDirty(true);
    // A selection the edit removed goes.
    if (sel_.item >= 0) {
        const std::vector<ReportItem> *items = DesignerBandItems(tpl_, DesignerBand(sel_.band));
        // For example, deleting the last of three items leaves sel_.item at 2, past the end, so
        // the selection becomes -1.
        if (!items || sel_.item >= int(items->size()))
            sel_.item = -1;
    }
    // rebuild false skips the relayout and the panel rebuild and only updates the band height spin
    // boxes.
    if (rebuild) {
        canvas_->relayout();
        rebuildPanels();
    } else {
        syncBandHeights();
    }
}

void ReportDesigner::syncBandHeights()
{
    // building_ stays true while the spin boxes are set and is then restored to its earlier value,
    // so a call made during an outer rebuild does not clear that rebuild's flag.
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
    // The item panel is rebuilt so it shows the properties of the newly selected item.
    rebuildItemPanel();
}

ReportItem *ReportDesigner::selectedItem()
{
    // -1 in either index means nothing is selected; an index left past the end of its band also
    // yields null.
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
    // Sizes come from the item-type table; 30 x 6 mm is used when the type is not listed.
    item.width = def ? def->width : 30;
    item.height = def ? def->height : 6;
    if (type == ReportItemType::Text)
        item.text = QStringLiteral("文字");
    if (type == ReportItemType::Box)
        item.lineWidth = 0.2;
    int index = -1;
    edit([&](ReportTemplate &t) {
        // Placing an item in the detail band of a template that has none creates the band first.
        if (band == DesignerBand::Detail && !t.detail)
            t.detail.emplace();
        std::vector<ReportItem> *items = DesignerBandItems(t, band);
        items->push_back(item);
        // The new item is the last one in its band, and this index becomes the selection.
        index = int(items->size()) - 1;
    });
    // The palette is disarmed after placing, so each armed click places exactly one item.
    armPalette(std::nullopt);
    select({int(band), index});
    canvas_->setFocus();
}

void ReportDesigner::deleteSelected()
{
    // Copied because edit() can reset sel_.item when the removal leaves it past the end.
    const DesignerSelection s = sel_;
    if (!selectedItem())
        return;
    edit([&](ReportTemplate &t) {
        std::vector<ReportItem> *items = DesignerBandItems(t, DesignerBand(s.band));
        items->erase(items->begin() + s.item);
    });
    // Keeps the band and clears the item, which also rebuilds the item panel.
    select({s.band, -1});
}

} // namespace vorda
