#include "bills/frmbilleditor.h"

#include "base/DataModule.h"
#include "base/MoneyText.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/SysParas.h"
#include "bills/BillStore.h"
#include "bills/BillTitles.h"
#include "bills/LineEditors.h"
#include "db/frmgridsetting.h"
#include "db/frmtitlesetting.h"
#include "ui/CalendarPopup.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/LayoutMinimum.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/TitlePictures.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

const char *const kDateFormat = "yyyy-MM-dd";
// A date picker at this date shows no date: a stored bill may have none.
const QDate kNoDate(1900, 1, 1);
const QColor kReadOnlyShade(233, 236, 237);
constexpr int kHeaderRowHeight = 22;
// The width the program's mark takes at the right end of its title band.
constexpr int kBandMarkWidth = 186;

const char *const kVoidNoEdit = "本单在【已作废】状态，不能再次编辑！";
const char *const kFirstBill = "已到第一张单据！";
const char *const kLastBill = "已到最后一张单据！";
const char *const kLayoutSaved = "表格的宽度和列顺序保存成功。";
const char *const kLayoutNotSaved = "表格的宽度和列顺序保存失败。";
const char *const kSaveLayoutItem = "保存表格宽度和列顺序";

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// A title panel: the picture chosen for the bill windows stretched over its whole area, or, while
// none is chosen, the program's own band (its mark at the right end) or nothing at all.
class PictureFrame : public QFrame {
public:
    PictureFrame(QWidget *parent, bool paintsBand) : QFrame(parent), paintsBand_(paintsBand) {}
    void setPicture(const QPixmap &picture)
    {
        picture_ = picture;
        update();
    }
    const QPixmap &picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        if (!picture_.isNull())
            p.drawPixmap(rect(), picture_);
        else if (paintsBand_)
            p.drawPixmap(0, 0, TitlePicture(TitleKind::Bill, width()));
        QFrame::paintEvent(event);
    }

private:
    QPixmap picture_;
    bool paintsBand_;
};

// The title panel reports a double click to its window.
class TitleBarFrame : public PictureFrame {
public:
    TitleBarFrame(QWidget *parent, std::function<void()> onDoubleClick)
        : PictureFrame(parent, true), onDoubleClick_(std::move(onDoubleClick))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { onDoubleClick_(); }

private:
    std::function<void()> onDoubleClick_;
};

DataGrid::EditorKind gridEditor(LineEditorKind kind)
{
    switch (kind) {
    case LineEditorKind::Float:
        return DataGrid::EditorKind::Float;
    case LineEditorKind::Date:
        return DataGrid::EditorKind::Date;
    case LineEditorKind::EditBtn:
        return DataGrid::EditorKind::EditBtn;
    case LineEditorKind::Combo:
        return DataGrid::EditorKind::Combo;
    case LineEditorKind::GridDropDown:
        return DataGrid::EditorKind::GridDropDown;
    case LineEditorKind::Default:
        break;
    }
    return DataGrid::EditorKind::Default;
}

QLabel *totalPanel(const char *name, QWidget *parent, int width)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// --- the grid as line cells ---

int GridLineCells::colCount() const
{
    return grid_.colCount();
}
int GridLineCells::lastRow() const
{
    return grid_.lastDataRow();
}
QString GridLineCells::fieldName(int col) const
{
    const TCols *s = col >= 1 ? grid_.colSettings(col) : nullptr;
    return s ? s->ffieldname : QString();
}
QString GridLineCells::cell(int col, int row) const
{
    return grid_.cells(col, row);
}
void GridLineCells::setCell(int col, int row, const QString &text)
{
    grid_.setCells(col, row, text);
}
qint64 GridLineCells::lineKey(int row) const
{
    return grid_.rowKey(row);
}
void GridLineCells::setLineKey(int row, qint64 key)
{
    grid_.setRowKey(row, key);
}

// --- construction ---

TfrmBillEditor::TfrmBillEditor(const BillTraits &traits, const std::vector<HeaderFieldDef> &header,
                               QWidget *parent)
    : QDialog(parent), traits_(traits), header_(header)
{
    setWindowTitle(QString::fromUtf8(traits.windowTitle));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    // At least 900 × 550, and never smaller than its controls need (a larger font, a skin).
    KeepLayoutMinimum(this, QSize(900, 550));
    resize(1000, 660);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTitleBar();
    buildHeader();
    buildGrid();
    buildBottom();
    buildMenus();
    layout->addWidget(aptitle);
    layout->addWidget(ptitle);
    layout->addWidget(advgrid, 1);
    layout->addWidget(apbottom);

    for (const HeaderFieldDef &d : header_)
        if (d.column)
            byColumn_[QString::fromLatin1(d.column).toLower()] = &d;
    connectBarcodeBox();

    // The function keys act wherever the focus is.
    auto key = [this](Qt::Key k, std::function<void()> f) {
        auto *s = new QShortcut(QKeySequence(k), this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, f] { guarded(f); });
    };
    key(Qt::Key_F2, [this] { titleButton(QStringLiteral("spnewbill"))->click(); });
    key(Qt::Key_F3, [this] { titleButton(QStringLiteral("spsavebill"))->click(); });
    key(Qt::Key_F7, [this] { titleButton(QStringLiteral("sppreviewbill"))->click(); });
    key(Qt::Key_F8, [this] { titleButton(QStringLiteral("sbprintbill"))->click(); });
    // F12 starts a new bill as F2 does. (A typed "{" is text, never a command.)
    key(Qt::Key_F12, [this] { titleButton(QStringLiteral("spnewbill"))->click(); });
    key(Qt::Key_F9, [this] {
        // The barcode box: edtiaoma of the delivery note, edsearch of the other bill windows.
        for (const char *box : {"edtiaoma", "edsearch"})
            if (QWidget *w = headerControl(QString::fromLatin1(box)); w && w->isVisible()) {
                w->setFocus();
                return;
            }
    });
}

TfrmBillEditor::~TfrmBillEditor()
{
    // Focus moving while the window is taken down must not reach the handlers.
    delete customerDropDown_;
}

Db &TfrmBillEditor::db() const
{
    return frmData->db();
}

void TfrmBillEditor::guarded(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        Msg::error(QString::fromUtf8(e.what()), this);
    }
}

void TfrmBillEditor::buildTitleBar()
{
    auto *bar = new TitleBarFrame(this, [this] { guarded([this] { aptitleDblClick(); }); });
    aptitle = bar;
    aptitle->setObjectName(QStringLiteral("aptitle"));
    aptitle->setFixedHeight(44);
    auto *row = new QHBoxLayout(aptitle);
    // The buttons keep clear of the program's mark at the right end of its band.
    row->setContentsMargins(10, 2, kBandMarkWidth, 2);
    pResult = new QLabel(QStringLiteral(" ") + QString::fromUtf8(traits_.windowTitle), aptitle);
    pResult->setObjectName(QStringLiteral("pResult"));
    QFont f = pResult->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    pResult->setFont(f);
    pResult->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    pResult->setMinimumWidth(0);
    pResult->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(pResult, 1);

    aptitlechild = new PictureFrame(aptitle, false);
    aptitlechild->setObjectName(QStringLiteral("aptitlechild"));
    auto *buttons = new QHBoxLayout(aptitlechild);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->setSpacing(2);
    row->addWidget(aptitlechild);

    const QString bill = QString::fromUtf8(traits_.windowTitle);
    addTitleButton("spnewbill", QStringLiteral("新增F2"), QStringLiteral("新增") + bill);
    addTitleButton("spsavebill", QStringLiteral("保存F3"), QStringLiteral("保存") + bill);
    addTitleButton("sppreviewbill", QStringLiteral("预览F7"), QString());
    addTitleButton("sbprintbill", QStringLiteral("打印F8"), QString());
    addTitleButton("spmore", QStringLiteral("更多..."), QStringLiteral("更多功能"));
    addTitleButton("speditbill", QStringLiteral("修改"), QStringLiteral("修改") + bill);
    addTitleButton("spclose", QStringLiteral("关闭"), QStringLiteral("关闭窗口"));

    auto on = [this](const char *name, void (TfrmBillEditor::*handler)()) {
        connect(titleButton(QString::fromLatin1(name)), &QToolButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on("spnewbill", &TfrmBillEditor::spnewbillClick);
    on("spsavebill", &TfrmBillEditor::spsavebillClick);
    on("sppreviewbill", &TfrmBillEditor::sppreviewbillClick);
    on("sbprintbill", &TfrmBillEditor::sbprintbillClick);
    on("spmore", &TfrmBillEditor::spmoreClick);
    on("speditbill", &TfrmBillEditor::speditbillClick);
    on("spclose", &TfrmBillEditor::spcloseClick);
}

// The command bar's buttons sit on the dark title band whatever skin is chosen: the window owns
// their whole look (background, border and text in every state), so a skin's light tool-button
// gradient never puts white captions on white, and hovering darkens a button instead of
// blanking it. A button's own style sheet outranks the skin's rules.
const char *const kCommandBarStyle =
    "QToolButton { color: #ffffff; background: transparent; border: 1px solid transparent;"
    " border-radius: 3px; font-weight: bold; padding: 4px 5px; }"
    "QToolButton:hover { color: #ffffff; background: rgba(0, 0, 0, 90);"
    " border: 1px solid rgba(255, 255, 255, 140); }"
    "QToolButton:pressed { color: #ffffff; background: rgba(0, 0, 0, 140);"
    " border: 1px solid rgba(255, 255, 255, 160); }"
    "QToolButton:disabled { color: #c0c8d0; background: transparent;"
    " border: 1px solid transparent; }";

QToolButton *TfrmBillEditor::titleButton(const QString &name) const
{
    return aptitlechild->findChild<QToolButton *>(name);
}

QToolButton *TfrmBillEditor::addTitleButton(const char *name, const QString &caption,
                                            const QString &hint, const char *before)
{
    auto *b = new QToolButton(aptitlechild);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(40);
    b->setStyleSheet(QString::fromLatin1(kCommandBarStyle));
    auto *row = static_cast<QHBoxLayout *>(aptitlechild->layout());
    int at = row->count();
    if (before)
        if (QToolButton *next = titleButton(QString::fromLatin1(before)))
            at = row->indexOf(next);
    row->insertWidget(at, b);
    return b;
}

QWidget *TfrmBillEditor::makeControl(const HeaderFieldDef &def)
{
    QWidget *w = nullptr;
    switch (def.kind) {
    case HeaderControlKind::Edit:
    case HeaderControlKind::ButtonEdit: {
        auto *e = new QLineEdit(this);
        if (def.kind == HeaderControlKind::ButtonEdit) {
            QAction *drop = e->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                         QLineEdit::TrailingPosition);
            drop->setObjectName(QString::fromLatin1(def.control) + QStringLiteral("button"));
        }
        w = e;
        break;
    }
    case HeaderControlKind::Combo:
    case HeaderControlKind::DropList: {
        auto *c = new QComboBox(this);
        c->setEditable(def.kind == HeaderControlKind::Combo);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(4);
        w = c;
        break;
    }
    case HeaderControlKind::Date: {
        auto *d = new QDateEdit(this);
        d->setDisplayFormat(QLatin1String(kDateFormat));
        UseCalendarPopup(d);
        d->setMinimumDate(kNoDate);
        d->setSpecialValueText(QStringLiteral(" "));
        d->setDate(QDate::currentDate());
        w = d;
        break;
    }
    case HeaderControlKind::Label: {
        auto *l = new QLabel(this);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        w = l;
        break;
    }
    }
    w->setObjectName(QString::fromLatin1(def.control));
    w->setFixedHeight(kHeaderRowHeight);
    controls_[w->objectName()] = w;
    return w;
}

void TfrmBillEditor::buildHeader()
{
    ptitle = new QFrame(this);
    ptitle->setObjectName(QStringLiteral("ptitle"));
    ptitle->setFrameShape(QFrame::NoFrame);
    headerGrid_ = new QGridLayout(ptitle);
    headerGrid_->setContentsMargins(6, 3, 6, 0);
    headerGrid_->setHorizontalSpacing(4);
    headerGrid_->setVerticalSpacing(3);
    headerGrid_->setAlignment(Qt::AlignTop);

    std::map<QString, QHBoxLayout *> cells; // controls that others sit beside
    int maxPair = 0;
    for (const HeaderFieldDef &d : header_) {
        if (d.panel != HeaderPanel::Title)
            continue;
        QWidget *control = makeControl(d);
        if (d.beside) {
            auto it = cells.find(QString::fromLatin1(d.beside));
            if (it != cells.end()) {
                // The control the cell is named after keeps room for its text beside the other.
                if (QWidget *owner = it->second->itemAt(0)->widget())
                    owner->setMinimumWidth(std::max(
                        owner->minimumWidth(),
                        owner->fontMetrics().horizontalAdvance(QStringLiteral("00000000"))));
                it->second->addWidget(control);
                if (d.kind == HeaderControlKind::Combo)
                    control->setFixedWidth(80);
                else if (d.kind == HeaderControlKind::Label)
                    control->setMinimumWidth(130);
            }
            continue;
        }
        auto *cell = new QWidget(ptitle);
        cell->setObjectName(QString::fromLatin1(d.control) + QStringLiteral("cell"));
        auto *box = new QHBoxLayout(cell);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        box->addWidget(control, 1);
        cells[QString::fromLatin1(d.control)] = box;
        headerGrid_->addWidget(cell, d.row, d.pair * 2 + 1, 1, d.span * 2 - 1);
        headerRowWidgets_.emplace_back(cell, d.band);
        if (d.label) {
            auto *label = new QLabel(QString::fromUtf8(d.caption), ptitle);
            label->setObjectName(QString::fromLatin1(d.label));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setFixedHeight(kHeaderRowHeight);
            headerGrid_->addWidget(label, d.row, d.pair * 2);
            headerRowWidgets_.emplace_back(label, d.band);
        }
        maxPair = std::max(maxPair, d.pair + d.span - 1);
    }
    rowEndColumn_ = (maxPair + 1) * 2;
    for (int p = 0; p <= maxPair; ++p) {
        headerGrid_->setColumnStretch(p * 2, 0);
        headerGrid_->setColumnMinimumWidth(p * 2, 64);
        // The second pair holds the customer name with its code: it gets more room.
        headerGrid_->setColumnStretch(p * 2 + 1, p == 1 ? 3 : 2);
    }
    ptitle->setFixedHeight(kHeaderHeightBand1);
    // The bill number is shown whole, also at the window's smallest size.
    if (QWidget *number = headerControl(QStringLiteral("edBillNo")))
        number->setMinimumWidth(
            number->fontMetrics().horizontalAdvance(QStringLiteral("XS-0000000000000")) + 12);
}

void TfrmBillEditor::addHeaderRowEnd(QWidget *widget, int row, int band)
{
    headerGrid_->addWidget(widget, row, rowEndColumn_);
    headerRowWidgets_.emplace_back(widget, band);
}

void TfrmBillEditor::setHeaderHeight(int height)
{
    ptitle->setFixedHeight(height);
    const int bands = HeaderBandsShown(height);
    for (const auto &[widget, band] : headerRowWidgets_)
        widget->setVisible(band <= bands && !switchedOff_.contains(widget));
}

void TfrmBillEditor::switchHeaderWidget(QWidget *widget, bool on)
{
    if (on)
        switchedOff_.remove(widget);
    else
        switchedOff_.insert(widget);
    const auto it = std::find_if(headerRowWidgets_.begin(), headerRowWidgets_.end(),
                                 [widget](const auto &w) { return w.first == widget; });
    const bool bandShown =
        it == headerRowWidgets_.end() || it->second <= HeaderBandsShown(ptitle->height());
    widget->setVisible(on && bandShown);
}

void TfrmBillEditor::moveHeaderField(const char *control, QLayout *row)
{
    QWidget *w = headerControl(QString::fromLatin1(control));
    if (!w)
        return;
    QWidget *cell = findChild<QWidget *>(QString::fromLatin1(control) + QStringLiteral("cell"));
    for (const HeaderFieldDef &d : header_)
        if (QString::fromLatin1(d.control) == QLatin1String(control) && d.label)
            if (auto *label = findChild<QLabel *>(QString::fromLatin1(d.label))) {
                headerGrid_->removeWidget(label);
                row->addWidget(label);
            }
    if (cell) {
        headerGrid_->removeWidget(cell);
        cell->setMinimumWidth(120);
        row->addWidget(cell);
    }
}

void TfrmBillEditor::showSalesBars(QFrame *tools, QWidget *recentPrices)
{
    const bool barcode = SysParas.tiaomastart == QLatin1String("1");
    if (barcode) {
        if (auto *label = findChild<QLabel *>(QStringLiteral("lsearch")))
            label->setText(QStringLiteral("条码(F9):"));
        if (QWidget *search = headerControl(QStringLiteral("edsearch")))
            search->setToolTip(QStringLiteral("请录入或扫入条码"));
    }
    ptitle->setFixedHeight(82);
    apbottom->show();
    recentPrices->setVisible(SysParas.IFSHOW5PRICE == QLatin1String("1"));
    PlaceRecentPricesPanel(recentPrices);
    pdaxieparent->setVisible(SysParas.showdaxie == QLatin1String("1"));
    pweightparent->setVisible(SysParas.SHOWWEIGHT == QLatin1String("1"));
    tools->setVisible(barcode);
}

TfrmBillEditor::SalesBars TfrmBillEditor::buildSalesBars()
{
    const auto strip = [this](const char *name) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(f);
        row->setContentsMargins(6, 2, 6, 2);
        row->setSpacing(4);
        return f;
    };
    SalesBars bars;
    bars.function = strip("pfunction");
    moveHeaderField("edzhidan", bars.function->layout());
    static_cast<QHBoxLayout *>(bars.function->layout())->addStretch(1);
    auto *panel4 = new QWidget(bars.function);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *right = new QHBoxLayout(panel4);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(4);
    moveHeaderField("edyewuyuan", right);
    bars.function->layout()->addWidget(panel4);

    bars.tools = strip("ptools");
    bars.barcode = new QFrame(bars.tools);
    bars.barcode->setObjectName(QStringLiteral("ptiaoma"));
    auto *barcode = new QHBoxLayout(bars.barcode);
    barcode->setContentsMargins(0, 0, 0, 0);
    barcode->setSpacing(4);
    moveHeaderField("edsearch", barcode);
    for (auto [name, hint, handler] :
         {std::tuple{"sbsearch", "搜索", &TfrmBillEditor::sbsearchClick},
          std::tuple{"spselectproduct", "快捷录入产品", &TfrmBillEditor::spselectproductClick}}) {
        auto *b = new QToolButton(bars.barcode);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        barcode->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    }
    bars.tools->layout()->addWidget(bars.barcode);
    static_cast<QHBoxLayout *>(bars.tools->layout())->addStretch(1);
    if (auto *search = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edsearch")))) {
        search->setMinimumWidth(160);
        connect(search, &QLineEdit::returnPressed, this,
                [this] { guarded([this] { sbsearchClick(); }); });
    }

    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    layout->insertWidget(layout->indexOf(advgrid), bars.tools);
    layout->addWidget(bars.function);

    if (auto *number = headerControl(QStringLiteral("edBillNo")))
        number->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffac; }"));

    if (auto *titles = pm1->findChild<QAction *>(QStringLiteral("mnititlesetting")))
        titles->setVisible(false);
    addStatusMenuItems({{"nfanshen", "反审本单(标记为未打印)", BillStatusCommand::Reopen},
                        {"nzuofei", "作废本单", BillStatusCommand::Void}});
    return bars;
}

void TfrmBillEditor::spselectproductClick()
{
    if (!CheckPermission(traits().right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    // A cell being edited is finished before the picker covers the window.
    advgrid->commitEdit();
    openProductPicker();
}

void TfrmBillEditor::sbsearchClick()
{
    if (auto *search = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edsearch"))))
        tiaomasearch(search->text().trimmed());
}

void TfrmBillEditor::buildGrid()
{
    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setAlignFromSettings(true);
    advgrid->setReadOnlyFromSettings(true);
    advgrid->setEditable(true);
    // Read-only columns are shaded in both modes, so the user sees where typing is refused.
    advgrid->setOnGetCellColor([this](int col, int row) -> std::optional<QColor> {
        if (col < 1 || row < 1)
            return std::nullopt;
        const TCols *s = advgrid->colSettings(col);
        if (s && s->FReadOnly == 0)
            return kReadOnlyShade;
        return std::nullopt;
    });
    advgrid->setOnGetEditorType([this](int col, int row) {
        if (col < 1)
            return DataGrid::EditorKind::Default;
        const TCols *s = advgrid->colSettings(col);
        if (!s)
            return DataGrid::EditorKind::Default;
        const LineEditorKind kind = lineEditor(*s);
        if (kind == LineEditorKind::Combo) {
            // The list is read anew at each edit; a failure leaves it empty and the editor
            // open for free text.
            advgrid->clearComboItems();
            try {
                advgrid->setComboItems(LineComboItems(db(), s->ffieldname, lineComboContext(row)));
            } catch (...) {
            }
        }
        return gridEditor(kind);
    });
    advgrid->setOnCellValidate([this](int col, int row, QString &value, bool &valid) {
        Q_UNUSED(valid); // every edit is accepted
        const CellValidateOutcome out = cellValidate(col, row, value);
        if (out.moveToCol > 0)
            advgrid->setCol(out.moveToCol);
        if (!out.warning.isEmpty())
            Msg::warning(out.warning, this);
        if (out.refreshTotals) {
            try {
                // The totals count the text just typed: the grid stores it after this hook,
                // so it is stored first here.
                advgrid->setCells(col, row, value);
                RefreshTotals();
                afterCellValidate(row);
            } catch (...) {
            }
        }
    });
    advgrid->setOnNavigationKey([this](int key, Qt::KeyboardModifiers modifiers) {
        return advgridNavigationKey(key, modifiers);
    });
    // Blocks of lines can be selected to move them up or down together.
    advgrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(advgrid, &DataGrid::dblClickCell, this,
            [this](int col, int row) { guarded([=, this] { advgridDblClickCell(col, row); }); });
    connect(advgrid, &DataGrid::ellipsClick, this,
            [this](int col, int row) { guarded([=, this] { advgridEllipsClick(col, row); }); });
    connect(advgrid, &DataGrid::editChange, this,
            [this](int col, int row, const QString &) { advgridEditChange(col, row); });
    connect(advgrid, &DataGrid::editingDone, this,
            [this](int col, int row) { advgridEditingDone(col, row); });
}

void TfrmBillEditor::buildBottom()
{
    apbottom = new QFrame(this);
    apbottom->setObjectName(QStringLiteral("apbottom"));
    apbottom->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(apbottom);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(12);
    auto caption = [](const char *name, const char *text, QWidget *parent) {
        auto *l = new QLabel(QString::fromUtf8(text), parent);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };

    // The totals: quantity, amount and weight above, the amount in capitals below.
    auto *totals = new QGridLayout;
    totals->setHorizontalSpacing(4);
    totals->setVerticalSpacing(3);
    totals->addWidget(caption("lpqty", "合计数量:", apbottom), 0, 0);
    pqty = totalPanel("pqty", apbottom, 80);
    totals->addWidget(pqty, 0, 1);
    totals->addWidget(caption("lpamount", "合计金额:", apbottom), 0, 2);
    pamount = totalPanel("pamount", apbottom, 100);
    totals->addWidget(pamount, 0, 3);
    pweightparent = new QFrame(apbottom);
    pweightparent->setObjectName(QStringLiteral("pweightparent"));
    auto *weight = new QHBoxLayout(pweightparent);
    weight->setContentsMargins(0, 0, 0, 0);
    weight->setSpacing(4);
    weight->addWidget(caption("lpweight", "合计重量:", pweightparent));
    pweight = totalPanel("pweight", pweightparent, 80);
    weight->addWidget(pweight);
    totals->addWidget(pweightparent, 0, 4);
    pdaxieparent = new QFrame(apbottom);
    pdaxieparent->setObjectName(QStringLiteral("pdaxieparent"));
    auto *capitals = new QHBoxLayout(pdaxieparent);
    capitals->setContentsMargins(0, 0, 0, 0);
    capitals->setSpacing(4);
    capitals->addWidget(caption("lpdaxie", "大写金额:", pdaxieparent));
    pdaxie = totalPanel("pdaxie", pdaxieparent, 260);
    pdaxie->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    capitals->addWidget(pdaxie, 1);
    totals->addWidget(pdaxieparent, 1, 0, 1, 5);
    row->addLayout(totals);
    row->addStretch(1);

    bool hasReceipt = false;
    for (const HeaderFieldDef &d : header_)
        hasReceipt = hasReceipt || d.panel == HeaderPanel::Receipt;
    if (!hasReceipt)
        return;
    // The receipt panel: label and control pairs, two a row.
    pkuan = new QFrame(apbottom);
    pkuan->setObjectName(QStringLiteral("pkuan"));
    pkuan->setFrameShape(QFrame::StyledPanel);
    pkuan->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    receiptLayout_ = new QGridLayout(pkuan);
    receiptLayout_->setContentsMargins(6, 3, 6, 3);
    receiptLayout_->setHorizontalSpacing(4);
    receiptLayout_->setVerticalSpacing(3);
    for (const HeaderFieldDef &d : header_) {
        if (d.panel != HeaderPanel::Receipt)
            continue;
        const int r = d.pair / 2;
        const int c = (d.pair % 2) * 2;
        if (d.label)
            receiptLayout_->addWidget(caption(d.label, d.caption, pkuan), r, c);
        QWidget *control = makeControl(d);
        control->setParent(pkuan);
        control->setMinimumWidth(100);
        receiptLayout_->addWidget(control, r, c + 1);
    }
    row->addWidget(pkuan);
}

void TfrmBillEditor::buildMenus()
{
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    auto item = [this](QMenu *menu, const char *name, const char *caption,
                       void (TfrmBillEditor::*handler)()) {
        QAction *a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(a, &QAction::triggered, this,
                    [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    using E = TfrmBillEditor;
    item(pm1, "mprevious", "上一张", &E::mpreviousClick);
    item(pm1, "mnext", "下一张", &E::mnextClick);
    pm1->addSeparator();
    item(pm1, "naddrow", "增加行(&A)", &E::naddrowClick);
    item(pm1, "ndeleterow", "删除当前行(&D)", &E::ndeleterowClick);
    item(pm1, "nmoveup", "上移当前行(&S)", &E::nmoveupClick);
    item(pm1, "nmovedown", "下移当前行(&X)", &E::nmovedownClick);
    item(pm1, "mniN5", "复制上一格(&F)", &E::mniN5Click);
    item(pm1, "mniN4", "复制上一行(&H)", &E::mniN4Click);
    pm1->addSeparator();
    item(pm1, "nexcel", "导出表格数据", &E::nexcelClick);
    item(pm1, "ngripropertyset", "表格属性设置", &E::ngripropertysetClick);
    item(pm1, "nsavegridproperty", kSaveLayoutItem, &E::nsavegridpropertyClick);
    for (const char *layoutItem : {"ngripropertyset", "nsavegridproperty"})
        if (QAction *a = pm1->findChild<QAction *>(QString::fromLatin1(layoutItem)))
            a->setVisible(traits_.editsGridLayout);
    pm1->addSeparator();
    item(pm1, "mnititlesetting", "单据标题文字设置", &E::mnititlesettingClick);
    pm1->addSeparator();
    item(pm1, "ncopy", "拷贝", &E::ncopyClick);

    pmgrid = new QMenu(this);
    pmgrid->setObjectName(QStringLiteral("pmgrid"));
    item(pmgrid, "N7", "增加行", &E::N7Click);
    item(pmgrid, "N8", "删除当前行", &E::N8Click);
    item(pmgrid, "mni1", "复制上一格", &E::mni1Click);
    item(pmgrid, "mni2", "复制上一行", &E::mni2Click);
    advgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(advgrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmgrid->popup(advgrid->viewport()->mapToGlobal(at)); });
}

// --- header values ---

QWidget *TfrmBillEditor::headerControl(const QString &name) const
{
    if (auto it = byColumn_.find(name.toLower()); it != byColumn_.end())
        return headerControl(QString::fromLatin1(it->second->control));
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

void TfrmBillEditor::setControlText(const HeaderFieldDef &def, const QString &text)
{
    QWidget *w = headerControl(QString::fromLatin1(def.control));
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        e->setCursorPosition(0); // a long text shows its beginning
    } else if (auto *d = qobject_cast<QDateEdit *>(w)) {
        const QDate date = QDate::fromString(text.left(10), QLatin1String(kDateFormat));
        d->setDate(date.isValid() ? date : kNoDate);
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        if (c->isEditable()) {
            c->setEditText(text);
        } else {
            // A pick-only list selects the item of that text, letter case ignored; none when
            // the text is not in the list.
            int found = -1;
            for (int i = 0; i < c->count() && found < 0; ++i)
                if (c->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
                    found = i;
            c->setCurrentIndex(found);
        }
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(text);
    }
}

QString TfrmBillEditor::controlText(const HeaderFieldDef &def) const
{
    QWidget *w = headerControl(QString::fromLatin1(def.control));
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *d = qobject_cast<QDateEdit *>(w))
        return d->date() == kNoDate ? QString() : d->date().toString(QLatin1String(kDateFormat));
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return QString();
}

QHash<QString, QString> TfrmBillEditor::headerValues() const
{
    QHash<QString, QString> values;
    for (const HeaderFieldDef &d : header_)
        if (d.column)
            values.insert(QString::fromLatin1(d.column).toLower(), controlText(d));
    return values;
}

QString TfrmBillEditor::headerText(const QString &name) const
{
    for (const HeaderFieldDef &d : header_)
        if (QString::fromLatin1(d.control) == name ||
            (d.column && QString::fromLatin1(d.column).compare(name, Qt::CaseInsensitive) == 0))
            return controlText(d);
    return QString();
}

void TfrmBillEditor::setHeaderText(const QString &name, const QString &text)
{
    for (const HeaderFieldDef &d : header_)
        if (QString::fromLatin1(d.control) == name ||
            (d.column && QString::fromLatin1(d.column).compare(name, Qt::CaseInsensitive) == 0)) {
            setControlText(d, text);
            return;
        }
}

QString TfrmBillEditor::customerName() const
{
    return headerText(QStringLiteral("edcs")).trimmed();
}

// --- opening ---

void TfrmBillEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    guarded([this] { FormShow(); });
}

int TfrmBillEditor::defaultRowCount() const
{
    // The number of grid rows, caption row included.
    bool ok = false;
    const int n = SysParas.DefRowCount.trimmed().toInt(&ok);
    return ok && n >= 2 ? n : 2;
}

void TfrmBillEditor::renumberLines()
{
    for (int r = 1; r <= advgrid->lastDataRow(); ++r)
        advgrid->setCells(0, r, QString::number(r));
}

void TfrmBillEditor::forgetStoredLine(int row)
{
    advgrid->setRowKey(row, 0);
    for (const char *field : {"FINTERID", "FENTRYID"})
        if (const int col = FindGridCol(*advgrid, QLatin1String(field)); col > 0)
            advgrid->setCells(col, row, QString());
}

void TfrmBillEditor::FormShow()
{
    if (!prepared_) {
        prepared_ = true;
        Db &d = db();
        LoadGridColumns(d, *advgrid, QString::fromLatin1(traits_.gridKey), 2);
        AppendHiddenGridColumns(d, *advgrid, QString::fromLatin1(traits_.gridKey));
        LOADPRODUCTDROPDOWNDATA();
        LOADCUSTOMERDROPDOWNDATA();
        ShowBillTitle();
        advgrid->setColWidth(0, 0); // the line numbers are kept, not shown

        for (const HeaderFieldDef &def : header_) {
            if (def.kind == HeaderControlKind::Date)
                setControlText(def, QDate::currentDate().toString(QLatin1String(kDateFormat)));
            else if (def.kind == HeaderControlKind::Label)
                setControlText(def, QString());
        }
        const QString picture = ProgramFolder() + QStringLiteral("resource/billtop.jpg");
        if (QFileInfo::exists(picture))
            setTitlePicture(QPixmap(picture));
        prepareHeader();
        advgrid->setRowCount(defaultRowCount());
        renumberLines();
        setHeaderText(QStringLiteral("fzhidan"), SysParas.UserName);
    }
    GetBillStatus();
    if (customerDropDown_) {
        LoadCustomerGrid();
        advcsgrid->hide();
    }
    afterOpening();
    work_.markSaved();
}

void TfrmBillEditor::GetBillStatus()
{
    if (!prepared_) {
        // Called before the window is shown: prepare it as the show handler would, once.
        FormShow();
        return;
    }
    if (l_InterID.trimmed() != QLatin1String("0")) {
        pResult->setText(traits_.modeCaption(BillMode::View));
        LoadBill();
        if (isVisible())
            if (QWidget *memo = headerControl(QStringLiteral("edmemo")))
                memo->setFocus();
        b_IfFirstSave = false;
        SetEditState(1);
        work_.markSaved();
        return;
    }
    setHeaderText(QStringLiteral("edBillNo"), NewBillNumber(db(), traits_, customerName()));
    setHeaderText(QStringLiteral("edcs"), customerForNewBill());
    if (isVisible())
        if (QWidget *customer = headerControl(QStringLiteral("edcs")))
            customer->setFocus();
    b_IfFirstSave = true;
    SetEditState(0);
    pResult->setText(traits_.modeCaption(BillMode::New));
    work_.markSaved();
}

void TfrmBillEditor::LoadBill()
{
    const StoredBill bill = LoadStoredBill(db(), traits_, l_InterID);
    loadedBillNo_ = bill.headerValue(QStringLiteral("fbillno"));
    loadedStamp_ = bill.headerValue(QStringLiteral("FSaveStamp"));
    for (const HeaderFieldDef &d : header_)
        if (d.column)
            setControlText(d, bill.headerValue(QString::fromLatin1(d.column)));

    DataGrid::UpdateScope update(*advgrid);
    const int lastRow = advgrid->lastDataRow();
    if (lastRow >= 1)
        advgrid->clearRows(1, lastRow);
    advgrid->setRowCount(std::max<int>(2, int(bill.lines.size()) + 1));
    std::vector<int> columns;
    columns.reserve(size_t(bill.lineFields.size()));
    for (const QString &field : bill.lineFields)
        columns.push_back(FindGridCol(*advgrid, field));
    for (size_t i = 0; i < bill.lines.size(); ++i) {
        const int r = int(i) + 1;
        advgrid->setCells(0, r, QString::number(r));
        // The stored line's identity, outside the cells: a copy of the line is a new line.
        advgrid->setRowKey(r, bill.entries[i]);
        const std::vector<QString> &line = bill.lines[i];
        for (size_t f = 0; f < columns.size(); ++f)
            if (columns[f] > 0)
                advgrid->setCells(columns[f], r, line[f]);
    }
    if (bill.lines.empty())
        advgrid->setCells(0, 1, QStringLiteral("1"));
    RefreshTotals();
    // Leaving the name box the load filled is no customer entry.
    if (customerDropDown_)
        customerDropDown_->loaded();
    afterLoading();
}

void TfrmBillEditor::RefreshTotals()
{
    auto total = [this](const char *field, int kind) {
        const int col = FindGridCol(*advgrid, QString::fromLatin1(field));
        return col > 0 ? GetGridColumnTotal(*advgrid, col, kind) : QString();
    };
    pqty->setText(total("FQTY", 1));
    pamount->setText(total("FAMOUNT", 3));
    pweight->setText(total("FWEIGHT", 4));
    bool ok = false;
    const double amount = StrToNum(pamount->text(), &ok);
    pdaxie->setText(ok && !pamount->text().isEmpty() ? MoneyToChineseUpper(amount) : QString());
}

void TfrmBillEditor::applyEditState(bool edit)
{
    for (const HeaderFieldDef &d : header_) {
        if (d.panel != HeaderPanel::Title)
            continue;
        QWidget *w = headerControl(QString::fromLatin1(d.control));
        auto *line = qobject_cast<QLineEdit *>(w);
        if (d.fixed == HeaderFixed::ReadOnly) {
            if (line)
                line->setReadOnly(true);
            continue;
        }
        if (d.fixed == HeaderFixed::DisabledReadOnly) {
            w->setEnabled(false);
            if (line)
                line->setReadOnly(true);
            continue;
        }
        if (edit) {
            w->setEnabled(true);
            if (line)
                line->setReadOnly(false);
            continue;
        }
        switch (d.view) {
        case HeaderViewMode::ReadOnly:
            if (line)
                line->setReadOnly(true);
            break;
        case HeaderViewMode::Disabled:
            w->setEnabled(false);
            break;
        case HeaderViewMode::DisabledReadOnly:
            w->setEnabled(false);
            if (line)
                line->setReadOnly(true);
            break;
        case HeaderViewMode::Unchanged:
            break;
        }
    }
    setReceiptPanelEditable(edit);
    advgrid->setEditable(edit);
}

void TfrmBillEditor::setReceiptPanelEditable(bool editable)
{
    if (pkuan && pkuan->isVisibleTo(this))
        pkuan->setEnabled(editable);
}

void TfrmBillEditor::SetEditState(int state)
{
    if (state == 1) {
        applyEditState(false);
        b_IfEdit = false;
        pResult->setText(traits_.modeCaption(BillMode::View));
        return;
    }
    switch (CheckEditGate(db(), traits_, l_InterID)) {
    case EditGate::NoReopenRight:
        Msg::info(str(kNoPermissionText), this);
        return;
    case EditGate::Void:
        Msg::info(str(kVoidNoEdit), this);
        return;
    case EditGate::Allowed:
        break;
    }
    applyEditState(true);
    // What view mode showed (a print stamp included) is where typing starts from.
    if (!b_IfEdit)
        work_.markSaved();
    b_IfEdit = true;
    pResult->setText(traits_.modeCaption(BillMode::Edit));
}

// --- title bar commands ---

void TfrmBillEditor::speditbillClick()
{
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    SetEditState(0);
    if (QWidget *own = headerControl(QStringLiteral("edzbbillno")))
        own->setFocus();
}

void TfrmBillEditor::spcloseClick()
{
    close();
}

void TfrmBillEditor::closeEvent(QCloseEvent *event)
{
    bool mayClose = true;
    guarded([&] { mayClose = mayDropTypedWork(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

QString TfrmBillEditor::typedWork() const
{
    QStringList parts;
    const QHash<QString, QString> header = headerValues();
    QStringList columns = header.keys();
    columns.sort();
    for (const QString &c : columns)
        parts << c + QLatin1Char('=') + header.value(c);
    // Empty rows are no work: adding or removing one changes nothing worth a question.
    for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
        QStringList line;
        bool empty = true;
        for (int c = 1; c < advgrid->colCount(); ++c) {
            line << advgrid->cells(c, r);
            empty = empty && line.back().trimmed().isEmpty();
        }
        if (!empty)
            parts << line.join(QChar(0x1e));
    }
    if (pkuan)
        parts << EditorTexts(*pkuan);
    return parts.join(QChar(0x1f));
}

bool TfrmBillEditor::mayDropTypedWork()
{
    if (!b_IfEdit)
        return true;
    advgrid->commitEdit();
    return work_.mayDrop(this, [this] { return SaveBill(); });
}

void TfrmBillEditor::spmoreClick()
{
    pm1->popup(QCursor::pos());
}

QString TfrmBillEditor::customerForNewBill() const
{
    return SysParas.DefaultCS;
}

LineComboContext TfrmBillEditor::lineComboContext(int row) const
{
    LineComboContext c;
    c.lineTable = QString::fromLatin1(traits_.table);
    c.xsdqslzy = SysParas.xsdqslzy;
    c.remSaleMemo = SysParas.REMSALEMEMO;
    c.customer = customerName();
    GridLineCells cells(*advgrid);
    c.description = cells.text(QStringLiteral("FNAME"), row).trimmed();
    c.productName = cells.text(QStringLiteral("FXINGHAO"), row).trimmed();
    return c;
}

LineEditorKind TfrmBillEditor::lineEditor(const TCols &settings) const
{
    return ChooseLineEditor(settings.FEDITORTYPE, settings.ffieldname, SysParas.REMSALEMEMO);
}

void TfrmBillEditor::resetHeaderForNewBill()
{
    const QString customer = customerForNewBill();
    const QString today = QDate::currentDate().toString(QLatin1String(kDateFormat));
    for (const HeaderFieldDef &d : header_) {
        if (d.panel != HeaderPanel::Title || !d.column || d.keptByNew)
            continue;
        QWidget *w = headerControl(QString::fromLatin1(d.control));
        if (d.kind == HeaderControlKind::Date) {
            setControlText(d, today);
        } else if (d.kind == HeaderControlKind::DropList) {
            auto *c = qobject_cast<QComboBox *>(w);
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        } else {
            setControlText(d, QString());
        }
    }
    setHeaderText(QStringLiteral("fzhidan"), SysParas.UserName);
    setHeaderText(QStringLiteral("FBillStatus"), QStringLiteral("未打印"));
    setHeaderText(QStringLiteral("edcs"), customer);
}

void TfrmBillEditor::spnewbillClick()
{
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    if (!mayDropTypedWork())
        return;
    startNewBill();
}

void TfrmBillEditor::startNewBill()
{
    l_InterID = QStringLiteral("0");
    SetEditState(0);
    if (QWidget *first = headerControl(newBillFocus(false)))
        first->setFocus();
    pResult->setText(traits_.modeCaption(BillMode::New));
    {
        DataGrid::UpdateScope update(*advgrid);
        const int lastRow = advgrid->lastDataRow();
        if (lastRow >= 1)
            advgrid->clearRows(1, lastRow);
        advgrid->setRowCount(defaultRowCount());
        renumberLines();
    }
    resetHeaderForNewBill();
    setHeaderText(QStringLiteral("edBillNo"), NewBillNumber(db(), traits_, customerName()));
    pqty->clear();
    pamount->clear();
    pweight->clear();
    pdaxie->clear();
    resetForNewBill();
    work_.markSaved();
}

void TfrmBillEditor::moveToBill(int kind, const char *noneMessage)
{
    if (!mayDropTypedWork())
        return;
    const QString id = GetPreNextBill(kind);
    if (id == QLatin1String(kNoPreNextBill)) {
        Msg::info(str(noneMessage), this);
        return;
    }
    l_InterID = id;
    GetBillStatus();
}

void TfrmBillEditor::mpreviousClick()
{
    moveToBill(1, kFirstBill);
}

void TfrmBillEditor::mnextClick()
{
    moveToBill(2, kLastBill);
}

QString TfrmBillEditor::GetPreNextBill(int kind) const
{
    return vorda::GetPreNextBill(db(), traits_, kind, l_InterID);
}

// --- copying cells and rows ---

bool TfrmBillEditor::lineCommandAllowed()
{
    // In view mode the line commands do nothing, without a message.
    if (!b_IfEdit)
        return false;
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return false;
    }
    return true;
}

void TfrmBillEditor::mni1Click()
{
    if (!lineCommandAllowed())
        return;
    const int r = advgrid->row();
    const int c = advgrid->col();
    if (r == 0)
        return;
    if (advgrid->rowCount() <= r + 1)
        advgrid->addRow();
    advgrid->setCells(c, r + 1, advgrid->cells(c, r));
}

void TfrmBillEditor::mni2Click()
{
    if (!lineCommandAllowed())
        return;
    const int r = advgrid->row();
    if (r == 0)
        return;
    if (advgrid->rowCount() <= r + 1)
        advgrid->addRow();
    for (int c = 1; c < advgrid->colCount(); ++c)
        advgrid->setCells(c, r + 1, advgrid->cells(c, r));
    // The copy is a new line, whatever line it took the place of: it keeps nothing stored.
    forgetStoredLine(r + 1);
}

void TfrmBillEditor::naddrowClick()
{
    if (!lineCommandAllowed())
        return;
    advgrid->addRow();
    renumberLines();
}

void TfrmBillEditor::ndeleterowClick()
{
    if (!lineCommandAllowed())
        return;
    const int r = advgrid->row();
    if (r < 1 || r > advgrid->lastDataRow())
        return;
    advgrid->clearRows(r, 1);
    if (advgrid->rowCount() > 2) {
        advgrid->removeRows(r, 1);
        renumberLines();
    }
    RefreshTotals();
}

// --- grid settings, layout and title texts ---

void TfrmBillEditor::ngripropertysetClick()
{
    // The dialog refuses anyone but an administrator itself. The open window keeps its layout:
    // the changed settings show the next time a bill window lays its grid out.
    OpenGridSetting(this, QStringLiteral("表格设置-") + traits_.captionText(),
                    QString::fromLatin1(traits_.gridKey), QString());
}

void TfrmBillEditor::nsavegridpropertyClick()
{
    // Column layouts are shared by every workstation: only administrators change them, as in
    // the grid settings.
    if (!CheckPermission(0)) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    try {
        SaveGridColumnLayout(db(), *advgrid);
        WriteOperationLog(traits_.captionText(), QStringLiteral("其它"), str(kSaveLayoutItem));
    } catch (const std::exception &) {
        Msg::warning(str(kLayoutNotSaved), this);
        return;
    }
    Msg::info(str(kLayoutSaved), this);
}

void TfrmBillEditor::mnititlesettingClick()
{
    if (OpenTitleSetting(this, QStringLiteral("单据标题文字设置-") + traits_.captionText(),
                         QString::fromUtf8(traits_.titleKey)))
        ShowBillTitle();
}

void TfrmBillEditor::ShowBillTitle()
{
    for (const BillTitleLabel &t : LoadBillTitles(db(), QString::fromUtf8(traits_.titleKey))) {
        auto *label = findChild<QLabel *>(QStringLiteral("L%1").arg(t.number));
        if (!label)
            continue;
        label->setText(t.text);
        QFont f(t.fontName);
        f.setPointSize(t.fontSize);
        f.setBold(t.bold);
        f.setItalic(t.italic);
        f.setUnderline(t.underline);
        label->setFont(f);
        if (t.colour) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor(t.colour->r, t.colour->g, t.colour->b));
            label->setPalette(p);
        }
    }
}

void TfrmBillEditor::setTitlePicture(const QPixmap &picture)
{
    static_cast<PictureFrame *>(aptitle)->setPicture(picture);
    static_cast<PictureFrame *>(aptitlechild)->setPicture(picture);
    // A chosen picture has no mark to keep clear of.
    if (auto *row = qobject_cast<QHBoxLayout *>(aptitle->layout()))
        row->setContentsMargins(10, 2, picture.isNull() ? kBandMarkWidth : 4, 2);
}

void TfrmBillEditor::aptitleDblClick()
{
    if (!CheckPermission(0)) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    const QString chosen = FileDialogs::getOpenFileName(
        this, QString(), QString(), QStringLiteral("JPG图片格式 (*.JPG *.jpg)"));
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return;
    const QPixmap picture(chosen);
    if (picture.isNull()) {
        Msg::error(QStringLiteral("无法读取图片：") + chosen, this);
        return;
    }
    setTitlePicture(picture);
    // Every bill window shows this picture the next time it opens.
    const QString target =
        ProgramSubfolder(QStringLiteral("resource")) + QStringLiteral("billtop.jpg");
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    if (QFile::exists(target)) {
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        QFile::remove(target);
    }
    QFile::copy(chosen, target);
}

// --- the line grid's events ---

void TfrmBillEditor::advgridDblClickCell(int col, int row)
{
    Q_UNUSED(col);
    if (row == 0) {
        if (traits_.editsGridLayout)
            ngripropertysetClick();
    } else if (row >= 1)
        showLineStock(row);
}

void TfrmBillEditor::advgridEllipsClick(int col, int row)
{
    Q_UNUSED(row);
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    const TCols *s = col >= 1 ? advgrid->colSettings(col) : nullptr;
    if (!s || FieldKey(s->ffieldname) != QLatin1String("FBIANMA"))
        return;
    // The cell's edit ends before the picker covers the window.
    advgrid->commitEdit();
    openProductPicker();
}

void TfrmBillEditor::advgridEditChange(int col, int row)
{
    try {
        const TCols *s = col >= 1 && row >= 1 ? advgrid->colSettings(col) : nullptr;
        if (s && FieldKey(s->ffieldname) == QLatin1String("FXINGHAOPYM") &&
            !advgrid->isDropDownOpen())
            advgrid->openDropDown();
    } catch (...) {
    }
}

void TfrmBillEditor::advgridEditingDone(int col, int row)
{
    try {
        const TCols *s = col >= 1 && row >= 1 ? advgrid->colSettings(col) : nullptr;
        if (s && FieldKey(s->ffieldname) == QLatin1String("FXINGHAOPYM"))
            _SELECTDROPDOWN();
    } catch (...) {
        // A failed pick leaves the line as it was.
    }
}

void TfrmBillEditor::LOADPRODUCTDROPDOWNDATA()
{
    try {
        QList<DataGrid::DropDownColumn> columns;
        for (const ProductDropColumn &c : ProductDropColumns())
            columns.append({QString::fromUtf8(c.header), c.image, c.width});
        QList<QIcon> images;
        for (int i = 0; i < kProductDropImage; ++i)
            images << QIcon();
        images << style()->standardIcon(QStyle::SP_FileIcon);
        advgrid->setImageList(images);
        advgrid->setDropDownLookupColumn(kProductDropLookupColumn);
        advgrid->setDropDownAlsoMatched({kProductDropNameColumn});
        advgrid->setDropDownRowHeight(18);
        advgrid->setDropDownHeaderHeight(1);
        advgrid->setDropDownColumns(columns);
        advgrid->clearDropDownItems();
        for (const QStringList &item : LoadProductDropDownItems(
                 db(), QString::fromLatin1(traits_.table), SysParas.xsdqslzy, customerName()))
            advgrid->addDropDownItem(item, kProductDropImage);
    } catch (...) {
        // The drop-down keeps what it holds; typing in the cell still works.
    }
}

void TfrmBillEditor::_SELECTDROPDOWN()
{
    if (advgrid->dropDownItemCount() == 0)
        return;
    const int item = advgrid->dropDownSelectedItem();
    if (item < 0)
        return;
    QStringList texts;
    for (int c = 0; c < int(ProductDropColumns().size()); ++c)
        texts << advgrid->dropDownItemText(item, c);
    const int row = advgrid->row();
    if (row < 1)
        return;
    if (takeDropDownProduct(row, texts)) {
        const int qty = FindGridCol(*advgrid, QStringLiteral("FQTY"));
        if (qty > 0)
            advgrid->setCol(qty);
    }
}

// --- opening a stored bill from elsewhere ---

bool OpenBillEditor(TfrmBillEditor *editor, const QString &interId)
{
    std::unique_ptr<TfrmBillEditor> owned(editor);
    if (!CheckPermission(editor->traits().right(BillActionOpen))) {
        Msg::info(str(kNoPermissionText), editor->parentWidget());
        return false;
    }
    if (HoldsOtherKind(frmData->db(), editor->traits(), interId)) {
        Msg::info(str(kOtherKindNoOpen), editor->parentWidget());
        return false;
    }
    editor->l_InterID = interId;
    ModalDialogs::exec(*editor);
    return true;
}

} // namespace vorda
