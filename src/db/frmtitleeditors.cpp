/*
 * Builds the two custom cell editors of the title settings grid. TitleColorCombo puts a small
 * swatch beside each colour name as the grid inserts the names into its model; a name that
 * TitleColorRgb does not know gets no icon. CheckListEdit shows a line of text and owns a
 * CheckListPopup child that holds the check list. setText stores the text unchanged and only ticks
 * the items it contains. Ticking or unticking an item in the popup rebuilds the text from all
 * ticked items.
 */
#include "db/frmtitleeditors.h"

#include "db/GridSettings.h"
#include "ui/CheckListPopup.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace vorda {

namespace {

// An unknown name gives an empty icon. A known one gives a 20x12 fill, the icon size the combo
// sets, with a grey one-pixel border drawn just inside the pixmap's edge.
QIcon swatch(const QString &name)
{
    const std::optional<Rgb> rgb = TitleColorRgb(name);
    if (!rgb)
        return QIcon();
    QPixmap p(20, 12);
    p.fill(QColor(rgb->r, rgb->g, rgb->b));
    QPainter painter(&p);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, p.width() - 1, p.height() - 1);
    return QIcon(p);
}

} // namespace

TitleColorCombo::TitleColorCombo(QWidget *parent) : QComboBox(parent)
{
    setFrame(false);
    setMaxVisibleItems(16);
    setIconSize(QSize(20, 12));
    // The grid puts the names in each time the editor opens: every name gets its swatch.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // rowsInserted reports an inclusive range, so a batch of names from first to last
                // each get their swatch.
                for (int i = first; i <= last; ++i)
                    setItemIcon(i, swatch(itemText(i)));
            });
}

CheckListEdit::CheckListEdit(const QStringList &items, QWidget *parent)
    : QWidget(parent), items_(items), popup_(new CheckListPopup(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    // The popup is a child: while its list has the focus, the focus is still inside the editor,
    // so the grid keeps the editor open.
    popup_->list()->setObjectName(QStringLiteral("checklist"));
    for (const QString &item : items_)
        popup_->addItem(item);
    // The popup has already flipped the item, so passing its current state to setChecked only
    // rebuilds text_ from every tick.
    connect(popup_, &CheckListPopup::toggled, this,
            [this](int item) { setChecked(item, isChecked(item)); });
    // Focus goes back to the editor only while it is still visible, so a popup that closes after
    // the grid has hidden the editor does not pull focus to it.
    connect(popup_, &CheckListPopup::closed, this, [this] {
        if (isVisible())
            setFocus(Qt::PopupFocusReason);
    });
}

void CheckListEdit::setText(const QString &text)
{
    text_ = text;
    // The test is a substring match: an item is ticked whenever its name appears anywhere in the
    // text, and the text itself is kept as given.
    for (int i = 0; i < items_.size(); ++i)
        popup_->setChecked(i, text.contains(items_.at(i)));
    update();
}

bool CheckListEdit::isChecked(int item) const
{
    return popup_->isChecked(item);
}

void CheckListEdit::setChecked(int item, bool checked)
{
    // An out-of-range index is ignored, and both the ticks and the text stay as they were.
    if (item < 0 || item >= items_.size())
        return;
    popup_->setChecked(item, checked);
    QStringList chosen;
    for (int i = 0; i < items_.size(); ++i) {
        if (isChecked(i))
            chosen << items_.at(i);
    }
    // The order comes from the list, not from the order of ticking. With items A, B and C and with
    // C then A ticked, the text is "A,C".
    text_ = chosen.join(QLatin1Char(','));
    update();
}

void CheckListEdit::toggle(int item)
{
    setChecked(item, !isChecked(item));
}

void CheckListEdit::showPopup()
{
    popup_->open();
}

void CheckListEdit::hidePopup()
{
    popup_->hide();
}

bool CheckListEdit::isPopupVisible() const
{
    return popup_->isOpen();
}

QListWidget *CheckListEdit::list() const
{
    return popup_->list();
}

QSize CheckListEdit::sizeHint() const
{
    return QSize(120, fontMetrics().height() + 4);
}

void CheckListEdit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The arrow box is square and at most 16 px. The text area leaves a 3 px margin on the left
    // and the arrow plus 2 px on the right.
    const int arrow = std::min(height(), 16);
    const QRect textRect = rect().adjusted(3, 0, -arrow - 2, 0);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(textRect, Qt::AlignCenter,
               fontMetrics().elidedText(text_, Qt::ElideRight, textRect.width()));
    QStyleOption o;
    o.initFrom(this);
    o.rect = QRect(width() - arrow, (height() - arrow) / 2, arrow, arrow);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &o, &p, this);
}

void CheckListEdit::mousePressEvent(QMouseEvent *event)
{
    // While the list is open a press here closes it (the popup takes that press).
    showPopup();
    event->accept();
}

void CheckListEdit::keyPressEvent(QKeyEvent *event)
{
    // F4, Space or Alt+Down opens the list. Every other key goes to QWidget's own handling.
    const bool drop = event->key() == Qt::Key_F4 || event->key() == Qt::Key_Space ||
                      (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (drop) {
        showPopup();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vorda
