// The bill window's top: the title bar with its commands, the header's boxes laid out from the
// kind's fields and read or set by name, and the title texts and picture the user chooses.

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

// Every header date is shown and stored in this form. A stored text with a time after the day is
// cut to its first ten characters before it is parsed.
const char *const kDateFormat = "yyyy-MM-dd";
// A date picker at this date shows no date: a stored bill may have none.
const QDate kNoDate(1900, 1, 1);
// Every header control and label gets this fixed height, so the controls and labels of a row line
// up whatever their kind.
constexpr int kHeaderRowHeight = 22;
// The width the program's mark takes at the right end of its title band.
constexpr int kBandMarkWidth = 186;

// A title panel: the picture chosen for the bill windows stretched over its whole area, or, while
// none is chosen, the program's own band (its mark at the right end) or nothing at all.
class PictureFrame : public QFrame {
public:
    // `paintsBand` chooses what a frame without a picture paints. buildTitleBar passes true for
    // aptitle (the band with the mark) and false for the button strip aptitlechild, which then
    // paints nothing and lets the band show through.
    PictureFrame(QWidget *parent, bool paintsBand) : QFrame(parent), paintsBand_(paintsBand) {}
    // A null pixmap returns the frame to its band or to nothing. update() makes the change show
    // without waiting for another repaint.
    void setPicture(const QPixmap &picture)
    {
        picture_ = picture;
        update();
    }
    const QPixmap &picture() const { return picture_; }

protected:
    // A chosen picture is stretched to the frame's rectangle, so its aspect is not kept. The band
    // is drawn from the origin at the frame's width. The frame's own drawing comes last, over the
    // picture.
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
    // A double click anywhere on the band goes to the callback. buildTitleBar wraps it in
    // guarded(), so an error in aptitleDblClick is reported and the window goes on.
    void mouseDoubleClickEvent(QMouseEvent *) override { onDoubleClick_(); }

private:
    std::function<void()> onDoubleClick_;
};

} // namespace

// aptitle must be a TitleBarFrame and aptitlechild a PictureFrame, because setTitlePicture
// static_casts both to PictureFrame. aptitlechild and its layout must exist before any
// addTitleButton call, and the buttons must be added before `on` looks them up by name.
void TfrmBillEditor::buildTitleBar()
{
    auto *bar = new TitleBarFrame(this, [this] { guarded([this] { aptitleDblClick(); }); });
    aptitle = bar;
    aptitle->setObjectName(QStringLiteral("aptitle"));
    aptitle->setFixedHeight(44);
    auto *row = new QHBoxLayout(aptitle);
    // The buttons keep clear of the program's mark at the right end of its band.
    row->setContentsMargins(10, 2, kBandMarkWidth, 2);
    // The leading space keeps the caption off the band's edge. The Ignored size policy with
    // minimum width 0 lets a narrow window cut the caption instead of pushing the buttons off the
    // bar.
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
    // The strip is added without stretch, so it keeps the width of its buttons while the caption
    // (stretch 1) takes the rest of the row.
    row->addWidget(aptitlechild);

    const QString bill = QString::fromUtf8(traits_.windowTitle);
    addTitleButton("spnewbill", QStringLiteral("新增F2"), QStringLiteral("新增") + bill);
    addTitleButton("spsavebill", QStringLiteral("保存F3"), QStringLiteral("保存") + bill);
    addTitleButton("sppreviewbill", QStringLiteral("预览F7"), QString());
    addTitleButton("sbprintbill", QStringLiteral("打印F8"), QString());
    addTitleButton("spmore", QStringLiteral("更多..."), QStringLiteral("更多功能"));
    addTitleButton("speditbill", QStringLiteral("修改"), QStringLiteral("修改") + bill);
    addTitleButton("spclose", QStringLiteral("关闭"), QStringLiteral("关闭窗口"));

    // Takes a member-function pointer, so each button is wired in one line. Every click runs
    // through guarded(), so an error becomes a message box instead of ending the event loop.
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

// findChild searches all children of the strip by objectName. It returns nullptr for an unknown
// name, and addTitleButton then appends instead of inserting.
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
    // Without `before`, the button goes at the end of the row. With `before`, it takes that
    // button's place and pushes it right. For example, with the seven standard buttons and
    // `before` "spclose", indexOf gives 6, the new button lands at 6 and 关闭 moves to 7.
    int at = row->count();
    if (before)
        if (QToolButton *next = titleButton(QString::fromLatin1(before)))
            at = row->indexOf(next);
    row->insertWidget(at, b);
    return b;
}

// Every control is registered in controls_ under its objectName, which is how headerControl,
// headerText and the layout code find it later. The widget is parented to the window until
// buildHeader puts it in a cell.
QWidget *TfrmBillEditor::makeControl(const HeaderFieldDef &def)
{
    QWidget *w = nullptr;
    switch (def.kind) {
    case HeaderControlKind::Edit:
    case HeaderControlKind::ButtonEdit: {
        auto *e = new QLineEdit(this);
        // The drop arrow is an action named after the control plus "button", so a kind can find it
        // by name and connect it.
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
        // Combo is editable; DropList only picks. NoInsert keeps typed text out of the list, so
        // the list stays as fillHeaderList set it.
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
        // The minimum date plus the special text " " makes a date at kNoDate show as blank.
        // controlText maps that same date back to an empty string.
        d->setMinimumDate(kNoDate);
        d->setSpecialValueText(QStringLiteral(" "));
        // A new control starts at today's date; a new bill keeps it unless the reset changes it.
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
    // Only fields of the title panel are laid out here; fields of other panels are left to the
    // kinds.
    for (const HeaderFieldDef &d : header_) {
        if (d.panel != HeaderPanel::Title)
            continue;
        QWidget *control = makeControl(d);
        // A `beside` field joins the cell of the named control instead of getting a grid cell of
        // its own. The cells map is filled as the loop goes, so the named control must come
        // earlier in the header table. Such a field gets no label.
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
        // Labels sit at even grid columns and control cells at odd ones: pair p uses columns 2p
        // and 2p+1. A cell spanning s pairs covers 2s−1 columns. For example, pair 1 with span 2
        // puts the label at column 2 and the cell at columns 3–5, over the next pair's label
        // column.
        headerGrid_->addWidget(cell, d.row, d.pair * 2 + 1, 1, d.span * 2 - 1);
        // Recording each placed widget with its band lets setHeaderHeight show and hide whole
        // bands later.
        headerRowWidgets_.emplace_back(cell, d.band);
        if (d.label) {
            auto *label = new QLabel(QString::fromUtf8(d.caption), ptitle);
            label->setObjectName(QString::fromLatin1(d.label));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setFixedHeight(kHeaderRowHeight);
            headerGrid_->addWidget(label, d.row, d.pair * 2);
            headerRowWidgets_.emplace_back(label, d.band);
        }
        // Tracks the rightmost pair any field reaches. With pair 1 and span 2 that is 1+2−1 = 2,
        // so rowEndColumn_ becomes (2+1)*2 = 6, the first column right of every pair.
        maxPair = std::max(maxPair, d.pair + d.span - 1);
    }
    rowEndColumn_ = (maxPair + 1) * 2;
    // Label columns do not stretch and keep 64 pixels; control columns share the spare width 2:2,
    // with pair 1 getting 3.
    for (int p = 0; p <= maxPair; ++p) {
        headerGrid_->setColumnStretch(p * 2, 0);
        headerGrid_->setColumnMinimumWidth(p * 2, 64);
        // The second pair holds the customer name with its code: it gets more room.
        headerGrid_->setColumnStretch(p * 2 + 1, p == 1 ? 3 : 2);
    }
    // The header starts one band high; kinds raise it through setHeaderHeight.
    ptitle->setFixedHeight(kHeaderHeightBand1);
    if (auto *number = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edBillNo"))))
        KeepBillNumberWhole(number);
}

void TfrmBillEditor::addHeaderRowEnd(QWidget *widget, int row, int band)
{
    headerGrid_->addWidget(widget, row, rowEndColumn_);
    headerRowWidgets_.emplace_back(widget, band);
}

// HeaderBandsShown turns the height into a band count. Each recorded widget is shown when its band
// is within that count and no parameter switched it off. If the height gives two bands, every
// band-3 widget hides.
void TfrmBillEditor::setHeaderHeight(int height)
{
    ptitle->setFixedHeight(height);
    const int bands = HeaderBandsShown(height);
    for (const auto &[widget, band] : headerRowWidgets_)
        widget->setVisible(band <= bands && !switchedOff_.contains(widget));
}

// The switched-off set is kept so later height changes respect it. A widget not recorded in any
// header row counts as in a shown band, so its visibility then follows `on` alone. The band check
// uses the header's current height.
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

// Moves the field's label (when its definition has one) and its cell, which holds any `beside`
// controls too, out of the header grid into `row`. The cell gets a minimum width of 120 so it
// stays readable in a bar. An unknown control name moves nothing.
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

// --- header values ---

QWidget *TfrmBillEditor::headerControl(const QString &name) const
{
    // The name is tried first as a column name, case ignored, and mapped to its control. Only then
    // is it tried as an objectName, case kept. A column name therefore wins over a control whose
    // objectName happens to be the same.
    if (auto it = byColumn_.find(name.toLower()); it != byColumn_.end())
        return headerControl(QString::fromLatin1(it->second->control));
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

void TfrmBillEditor::setControlText(const HeaderFieldDef &def, const QString &text)
{
    QWidget *w = headerControl(QString::fromLatin1(def.control));
    // The cursor goes back to the start after setText.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(text);
        e->setCursorPosition(0); // a long text shows its beginning
    } else if (auto *d = qobject_cast<QDateEdit *>(w)) {
        // Text that does not parse, including an empty one, sets kNoDate, which the control shows
        // blank.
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

// The reverse of setControlText for each widget type. A blank date (kNoDate) reads as "", so an
// empty date survives a save and reload. A missing control reads as "".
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

// Covers every header field with a column, in whichever panel it sits, keyed by the lower-cased
// column. If two fields share a column, the later one's text wins.
QHash<QString, QString> TfrmBillEditor::headerValues() const
{
    QHash<QString, QString> values;
    for (const HeaderFieldDef &d : header_)
        if (d.column)
            values.insert(QString::fromLatin1(d.column).toLower(), controlText(d));
    return values;
}

// Returns the first field whose control name matches exactly or whose column matches with case
// ignored. Unlike headerControl, it only knows fields of the header table; it returns "" for none.
QString TfrmBillEditor::headerText(const QString &name) const
{
    for (const HeaderFieldDef &d : header_)
        if (QString::fromLatin1(d.control) == name ||
            (d.column && QString::fromLatin1(d.column).compare(name, Qt::CaseInsensitive) == 0))
            return controlText(d);
    return QString();
}

// Sets only the first matching field; an unknown name changes nothing.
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

// The labels are reloaded only when the settings dialog reports that the texts were changed.
void TfrmBillEditor::mnititlesettingClick()
{
    if (OpenTitleSetting(this, QStringLiteral("单据标题文字设置-") + traits_.captionText(),
                         QString::fromUtf8(traits_.titleKey)))
        ShowBillTitle();
}

void TfrmBillEditor::ShowBillTitle()
{
    // Each stored title goes to the label named "L" plus its number, so number 3 goes to L3. A
    // title with no such label in this window is skipped.
    for (const BillTitleLabel &t : LoadBillTitles(db(), QString::fromUtf8(traits_.titleKey))) {
        auto *label = findChild<QLabel *>(QStringLiteral("L%1").arg(t.number));
        if (!label)
            continue;
        label->setText(t.text);
        // The stored font replaces the label's font entirely. The colour is set only when one is
        // stored; otherwise the label keeps its palette.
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

// Both frames get the picture because the button strip sits on the band and would otherwise cover
// part of it. The right margin reserves kBandMarkWidth only while the band with its mark is shown;
// a picture leaves 4 pixels.
void TfrmBillEditor::setTitlePicture(const QPixmap &picture)
{
    static_cast<PictureFrame *>(aptitle)->setPicture(picture);
    static_cast<PictureFrame *>(aptitlechild)->setPicture(picture);
    // A chosen picture has no mark to keep clear of.
    if (auto *row = qobject_cast<QHBoxLayout *>(aptitle->layout()))
        row->setContentsMargins(10, 2, picture.isNull() ? kBandMarkWidth : 4, 2);
}

// The permission is checked both before and after the file dialog. The picture shows in this
// window at once and is then copied to the program's resource folder, where other bill windows
// pick it up when they open.
void TfrmBillEditor::aptitleDblClick()
{
    if (!CheckPermission(0)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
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
    // The right may have been withdrawn while the file was being chosen.
    if (!CheckPermission(0)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    setTitlePicture(picture);
    // Every bill window shows this picture the next time it opens.
    const QString target =
        ProgramSubfolder(QStringLiteral("resource")) + QStringLiteral("billtop.jpg");
    // canonicalFilePath is empty for a file that does not exist, so the two paths are equal only
    // when the user picked the stored picture itself. Removing the target would then delete the
    // source, so the copy is skipped.
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    if (QFile::exists(target)) {
        // QFile::copy does not overwrite an existing file, so the old picture is made writable and
        // removed first.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        QFile::remove(target);
    }
    QFile::copy(chosen, target);
}

} // namespace vorda
