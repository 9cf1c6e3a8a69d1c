// The designer's panels: the selected item's settings, the page setup, the detail grid's columns
// and the template's parameters. Each is built anew from the working copy after every edit.
#include "printing/ui_ReportDesigner.h"

#include "printing/ui_ReportDesignerParts.h"
#include "printing/ui_ReportRender.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

using namespace designer;

namespace {

using P = DesignerProperty;

// A fresh content widget for a panel; the old one goes later, as the edit that asked for the
// rebuild may come from one of its own editors.
QWidget *freshPanel(QWidget *panel)
{
    // The panel passed in must be a QScrollArea, because the cast does no check. takeWidget hands
    // the old content back without deleting it, so the deleteLater here is what stops each rebuild
    // from leaving the previous form alive; that form is deleted only once control is back in the
    // event loop.
    auto *area = static_cast<QScrollArea *>(panel);
    if (QWidget *old = area->takeWidget())
        old->deleteLater();
    // The fresh widget has no layout yet. Each rebuild function gives it its own form or box
    // layout, and the scroll area owns it from setWidget on.
    auto *w = new QWidget;
    area->setWidget(w);
    // A widget put into a scroll area already on screen is not shown by itself.
    w->show();
    return w;
}

// Two decimals match round2's hundredths of a millimetre. With keyboard tracking off, typing "125"
// emits valueChanged once, on Enter or on leaving the field, rather than for 1, 12 and 125, so
// each typed number becomes a single edit. The default range of ±10000 is what item properties of
// kind Number get.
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
    // The returned box holds the line edit and the picker side by side with no margins, so it sits
    // in a form row like a plain edit. The picker's object name is the edit's name plus "_pick".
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
    // The connection's context is the edit, so the connection ends when the edit is deleted with
    // its panel. The dialog opens on the edit's current colour, or on white when the text is empty
    // or not a colour. Cancelling, or an invalid pick, leaves both the text and the template
    // unchanged.
    QObject::connect(pick, &QToolButton::clicked, edit, [edit, apply] {
        QColorDialog dialog(ReportColour(edit->text(), Qt::white), edit->window());
        dialog.setObjectName(QStringLiteral("colourDialog"));
        dialog.setWindowTitle(QStringLiteral("选择颜色"));
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (ModalDialogs::exec(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
            return;
        const QString name = dialog.selectedColor().name();
        // setText does not emit textEdited, so apply is called here explicitly; without it a
        // picked colour would show in the field but never reach the template. name() gives the
        // #rrggbb form the placeholder asks for.
        edit->setText(name);
        apply(name);
    });
    return box;
}

// A cell of the detail columns chosen from a list: the cell keeps the key ("right", a field
// name), shows its caption and is edited in a drop-down; `editable` lets a text be typed too.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    // choices are (key, caption) pairs; the delegate keeps its own copy, so callers move their
    // vector in.
    ChoiceDelegate(std::vector<std::pair<QString, QString>> choices, bool editable, QObject *parent)
        : QStyledItemDelegate(parent), choices_(std::move(choices)), editable_(editable)
    {
    }
    // A stored key is shown by its caption, so "right" shows as 右对齐. A value that matches no key,
    // such as a typed field name the data lacks, is shown as it is.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        for (const auto &[key, caption] : choices_)
            if (key == value.toString())
                return caption;
        return QStyledItemDelegate::displayText(value, locale);
    }
    // Each drop-down entry shows a caption and carries its key as item data; up to 20 entries show
    // before the list scrolls.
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
    // The current key selects its entry. A key that is not in the list is put in as text instead,
    // which keeps a typed value visible in the editable field column.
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
    // The editor's text is looked up among the captions. A match stores that entry's key, so
    // choosing 居中 writes "center"; anything else is stored as typed. In the field column captions
    // equal keys, so a typed name that matches a field is stored the same way as a picked one.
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

// All four panels are rebuilt from the working copy tpl_, and each one replaces its whole content
// through freshPanel.
void ReportDesigner::rebuildPanels()
{
    rebuildItemPanel();
    rebuildPagePanel();
    rebuildDetailPanel();
    rebuildParameterPanel();
}

void ReportDesigner::rebuildItemPanel()
{
    // building_ stays true until the form is complete and is cleared on both return paths. The
    // slots that read it do nothing in the meantime, so values put into the editors while building
    // are not written back as edits.
    building_ = true;
    QWidget *w = freshPanel(itemPanel_);
    auto *form = new QFormLayout(w);
    const ReportItem *item = selectedItem();
    // With no item selected, the panel shows the selected band's height or, when no band is
    // selected either (band index below zero), only a hint.
    if (!item) {
        if (sel_.band >= 0) {
            const DesignerBand band = DesignerBand(sel_.band);
            form->addRow(new QLabel(QStringLiteral("区域: ") + DesignerBandName(band)));
            auto *h = spin(QStringLiteral("bandHeight"), DesignerBandHeight(tpl_, band), 0, 2000);
            // The detail band's height can be set only when the template has a detail grid.
            h->setEnabled(band != DesignerBand::Detail || tpl_.detail.has_value());
            connect(h, &QDoubleSpinBox::valueChanged, this, [this, band](double v) {
                // The comma operator keeps edit and relayout inside the one statement the if
                // guards; split into two statements, relayout would run even while building. A
                // height change moves every band below it, hence a relayout rather than a repaint.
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
    // An unknown item type gives a null type. The header then shows an empty caption, and the
    // property loop runs over an empty list, so no editors appear.
    const DesignerItemType *type = FindDesignerItemType(item->type);
    form->addRow(new QLabel(QStringLiteral("%1 - %2").arg(DesignerBandName(DesignerBand(sel_.band)),
                                                          type ? type->caption : QString())));
    // The selection is copied at build time, and each setter ignores a change once sel_ differs
    // from that copy. A late signal from an editor of a previously selected item therefore cannot
    // write into the item now selected. The item is found again in the copy being edited, by band
    // and index, not through the pointer read above.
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
    // These names, in the template's order, are what ParameterName editors offer.
    QStringList parameterNames;
    for (const ReportParameterDef &p : tpl_.parameters)
        parameterNames << p.name;
    // Property keys come from the item type. A key with no known property is skipped and gets no
    // row. Each editor is named "prop_" plus its key.
    for (const QString &key : type ? type->properties : QStringList()) {
        const DesignerProperty *prop = FindDesignerProperty(key);
        if (!prop)
            continue;
        const QString name = QStringLiteral("prop_") + key;
        const QVariant value = prop->get(*item);
        auto set = setter(prop);
        QWidget *editor = nullptr;
        switch (prop->kind) {
        // Number editors use spin's default range of ±10000.
        case P::Number: {
            auto *s = spin(name, value.toDouble());
            connect(s, &QDoubleSpinBox::valueChanged, this, [set](double v) { set(v); });
            editor = s;
            break;
        }
        // textEdited fires only when the user types, so the initial text given to the constructor
        // is never sent back.
        case P::Text:
        case P::Color: {
            auto *e = new QLineEdit(value.toString());
            e->setObjectName(name);
            connect(e, &QLineEdit::textEdited, this, [set](const QString &v) { set(v); });
            // Colour properties get the picker beside the edit, and the picker writes through the
            // same setter.
            editor = prop->kind == P::Color
                         ? withColourButton(e, [set](const QString &v) { set(v); })
                         : e;
            break;
        }
        // These combos are editable: the list only suggests, and any typed text is kept.
        // currentTextChanged fires both on picking and on typing, so each keystroke is an edit.
        // The mask list starts with an empty entry, which stands for no mask.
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
            // The current text is set before the connection below, so setting it does not fire the
            // setter.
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
        // A stored value that no choice carries makes findData return -1, which std::max turns
        // into the first entry. The template keeps its value until the user picks another one.
        case P::Choice: {
            auto *c = new QComboBox;
            c->setObjectName(name);
            for (const auto &[stored, caption] : prop->choices)
                c->addItem(caption, stored);
            c->setCurrentIndex(std::max(0, c->findData(value.toString())));
            // The template receives the entry's stored value, not its caption.
            connect(c, &QComboBox::currentIndexChanged, this,
                    [c, set](int i) { set(c->itemData(i)); });
            editor = c;
            break;
        }
        // The button caption tells whether the item already has picture bytes.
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
                // A file that cannot be opened leaves bytes empty, fails the image check and gets
                // the same warning as a file that is not a picture. Only bytes that decode as an
                // image are stored, and they are stored as read, not re-encoded.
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
        // Each property becomes one form row labelled with its caption.
        form->addRow(prop->caption, editor);
    }
    building_ = false;
}

// Builds the page setup, every band height, the printer and the template's base font, with each
// editor writing one field of the working copy.
void ReportDesigner::rebuildPagePanel()
{
    building_ = true;
    QWidget *w = freshPanel(pagePanel_);
    auto *form = new QFormLayout(w);
    const ReportPage &pg = tpl_.page;
    auto *paper = new QComboBox;
    paper->setObjectName(QStringLiteral("pagePaper"));
    // Each entry carries its key as data; only "custom" is shown under a translated caption. A
    // paper key not in this list selects the first entry, A3.
    const QStringList papers = {"A3", "A4", "A5", "B5", "Letter", "custom"};
    for (const QString &p : papers)
        paper->addItem(p == QLatin1String("custom") ? QStringLiteral("自定义") : p, p);
    paper->setCurrentIndex(std::max(0, paper->findData(pg.paper)));
    form->addRow(QStringLiteral("纸张"), paper);
    auto *width = spin(QStringLiteral("pageWidth"), pg.width, 10, 2000);
    auto *height = spin(QStringLiteral("pageHeight"), pg.height, 10, 5000);
    // Width and height can be typed only for custom paper. A named paper gets its size from
    // ReportPage::paperSize when it is chosen.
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
    // Each entry ties an editor's object name and caption to a pointer to the ReportPage member it
    // edits, so one loop builds all four margin editors. The lambda captures that pointer, so the
    // spin named marginTop writes t.page.marginTop, rounded to hundredths.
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
    // bandSpins_ is emptied just before this loop, so after each rebuild it holds exactly the
    // current spins, with entry b belonging to band DesignerBand(b). The earlier spins belong to
    // the content freshPanel discarded.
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
    // The first entry is empty, and the list holds the printers installed now. The combo is
    // editable, so a saved printer name that is not installed on this machine still shows and is
    // kept.
    auto *printer = new QComboBox;
    printer->setObjectName(QStringLiteral("pagePrinter"));
    printer->setEditable(true);
    printer->addItem(QString());
    printer->addItems(QPrinterInfo::availablePrinterNames());
    printer->setCurrentText(pg.printer);
    form->addRow(QStringLiteral("打印机"), printer);
    // The template-wide font. Changing it only repaints the canvas (update) and does not lay it
    // out again.
    auto *family = new QLineEdit(tpl_.font.family);
    family->setObjectName(QStringLiteral("templateFontFamily"));
    form->addRow(QStringLiteral("字体"), family);
    auto *size = spin(QStringLiteral("templateFontSize"), tpl_.font.size, 1, 200);
    form->addRow(QStringLiteral("字号(磅)"), size);

    // Choosing a paper stores its key and, when paperSize knows the name, its width and height;
    // otherwise the previous width and height stay. This edit passes no false argument, unlike the
    // other editors here.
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
    // Index 1 is the 横向 entry, stored as landscape.
    connect(orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!building_)
            edit([&](ReportTemplate &t) { t.page.landscape = i == 1; }, false), canvas_->relayout();
    });
    // The printer is not drawn on the canvas, so no relayout or repaint follows.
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

// Column indexes of the detail table, from left to right; CCount is the number of table columns.
enum ColumnCol { CTitle, CField, CWidth, CAlign, CTitleAlign, CMask, CUpper, CWrap, CCount };

// Text cells hold the stored keys ("left", a field name), which the ChoiceDelegates show by
// caption. The two check cells can be checked but not edited, so their text stays empty.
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

// Starts from the current column, so members the table does not show keep their values. A missing
// cell reads as empty text. A width is taken only when it parses as a positive number: "abc" or
// "0" keeps the old width, and "12.347" becomes 12.35 through round2.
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
    // alignOf turns any unknown text into left.
    c.align = alignOf(text(CAlign));
    c.titleAlign = alignOf(text(CTitleAlign));
    c.mask = text(CMask);
    // A missing check cell counts as unchecked.
    c.upper = table->item(row, CUpper) && table->item(row, CUpper)->checkState() == Qt::Checked;
    c.wrap = table->item(row, CWrap) && table->item(row, CWrap)->checkState() == Qt::Checked;
    return c;
}

// The object name is read as Latin-1 and the caption as UTF-8, because the captions are Chinese
// literals.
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
    // Turning the grid on adds a default ReportDetail only when there is none. Turning it off
    // resets the optional, which drops its columns and settings. This edit passes no false
    // argument.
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
    // Without a grid, the panel holds only the check box.
    if (!tpl_.detail) {
        building_ = false;
        return;
    }
    const ReportDetail &d = *tpl_.detail;
    // Each numeric setting becomes a spin whose edit is applied to *t.detail and then lays the
    // canvas out again.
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
    // across and minRows are stored by truncation to int, so a typed 2.7 becomes 2. The spin's
    // range keeps across at least 1.
    number("detailAcross", "横向份数", d.across, 1, 50,
           [](ReportDetail &x, double v) { x.across = int(v); });
    number("detailAcrossSpacing", "份间距(mm)", d.acrossSpacing, 0, 500,
           [](ReportDetail &x, double v) { x.acrossSpacing = round2(v); });
    number("detailMinRows", "最少行数", d.minRows, 0, 1000,
           [](ReportDetail &x, double v) { x.minRows = int(v); });
    number("detailLineWidth", "线宽(mm)", d.lineWidth, 0, 10,
           [](ReportDetail &x, double v) { x.lineWidth = round2(v); });
    // One setter serves both typing and the picker. These settings change only how the grid looks,
    // so the canvas is repainted, not laid out again.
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
    // The border is a string of side letters; the renderer draws L, T, R and B and ignores any
    // other character.
    text(
        "detailBorder", "单元格边框(LTRB)", d.border,
        [](ReportDetail &x, const QString &v) { x.border = v; }, false);
    text(
        "detailTitleBackground", "标题背景色", d.titleBackground,
        [](ReportDetail &x, const QString &v) { x.titleBackground = v; }, true);

    // The table has one row per column and one table column per ColumnCol value before CCount.
    auto *table = new QTableWidget(int(d.columns.size()), CCount);
    table->setObjectName(QStringLiteral("detailColumns"));
    table->setHorizontalHeaderLabels(
        {"标题", "字段", "宽度", "对齐", "标题对齐", "格式", "大写", "换行"});
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setMinimumHeight(200);
    // Alignment cells offer only the three alignment keys. The field cell offers the data's field
    // names but accepts any typed name. The delegates have the table as parent and are deleted
    // with it.
    for (int col : {int(CAlign), int(CTitleAlign)})
        table->setItemDelegateForColumn(col, new ChoiceDelegate(alignChoices(), false, table));
    std::vector<std::pair<QString, QString>> fieldChoices;
    for (const QString &f : fields_)
        fieldChoices.emplace_back(f, f);
    table->setItemDelegateForColumn(CField,
                                    new ChoiceDelegate(std::move(fieldChoices), true, table));
    // Rows are filled before itemChanged is connected and while building_ is true, so filling
    // writes nothing back.
    for (int r = 0; r < int(d.columns.size()); ++r)
        fillColumnRow(table, r, d.columns[r]);
    // Toggling a check cell also emits itemChanged. The whole row is read back onto the column at
    // that index, and the index is checked against the working copy in case it has fewer columns
    // than the table shows.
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
    // Names at most eight fields and ends with … when there are more; with ten fields, only the
    // first eight are named.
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
    // A new column has ReportColumn's defaults and goes last.
    connect(add, &QToolButton::clicked, this, [this] {
        edit([&](ReportTemplate &t) { t.detail->columns.push_back(ReportColumn{}); });
    });
    // With no current row, currentRow is -1 and the edit changes nothing.
    connect(remove, &QToolButton::clicked, this, [this, table] {
        const int row = table->currentRow();
        edit([&](ReportTemplate &t) {
            if (row >= 0 && row < int(t.detail->columns.size()))
                t.detail->columns.erase(t.detail->columns.begin() + row);
        });
    });
    // by is -1 for up and 1 for down. Moving the first column up, or the last column down, fails
    // the range check and leaves the order alone.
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
    // Three columns: the name, the type shown as 数字 or 文字, and the value.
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
    // The changed row is read back whole. A row past the working copy's parameters changes
    // nothing.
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
                // The name is trimmed. The type counts as a number for "数字" or "number", and as
                // text for anything else, including an empty cell.
                p.name = text(0).trimmed();
                p.number = text(1).trimmed() == QStringLiteral("数字") ||
                           text(1).trimmed() == QLatin1String("number");
                p.value = text(2);
                // A number's value is normalised by parsing it and writing it back with up to 15
                // significant digits, so " 3.50" becomes "3.5". Text that does not parse becomes
                // "0".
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
    // The new parameter is named 参数 followed by the count plus one (with two parameters, 参数3), has
    // text type and an empty value.
    connect(add, &QToolButton::clicked, this, [this] {
        edit([&](ReportTemplate &t) {
            QString name = QStringLiteral("参数%1").arg(t.parameters.size() + 1);
            t.parameters.push_back({name, false, QString()});
        });
    });
    // With no current row, the edit changes nothing.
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
