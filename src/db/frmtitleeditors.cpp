#include "db/frmtitleeditors.h"

#include "db/GridSettings.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace vorda {

namespace {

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
                for (int i = first; i <= last; ++i)
                    setItemIcon(i, swatch(itemText(i)));
            });
}

CheckListEdit::CheckListEdit(const QStringList &items, QWidget *parent)
    : QWidget(parent), items_(items), list_(new QListWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    // A child popup: while the list has the focus, the focus is still inside the editor, so the
    // grid keeps the editor open.
    list_->setWindowFlags(Qt::Popup);
    list_->setObjectName(QStringLiteral("checklist"));
    for (const QString &item : items_) {
        auto *i = new QListWidgetItem(item, list_);
        i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        i->setCheckState(Qt::Unchecked);
    }
    list_->installEventFilter(this);
    // A click anywhere on an item ticks or unticks it; so does Space.
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *i) { toggle(list_->row(i)); });
}

void CheckListEdit::setText(const QString &text)
{
    text_ = text;
    for (int i = 0; i < items_.size(); ++i)
        list_->item(i)->setCheckState(text.contains(items_.at(i)) ? Qt::Checked : Qt::Unchecked);
    update();
}

bool CheckListEdit::isChecked(int item) const
{
    return item >= 0 && item < items_.size() && list_->item(item)->checkState() == Qt::Checked;
}

void CheckListEdit::setChecked(int item, bool checked)
{
    if (item < 0 || item >= items_.size())
        return;
    list_->item(item)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    QStringList chosen;
    for (int i = 0; i < items_.size(); ++i) {
        if (isChecked(i))
            chosen << items_.at(i);
    }
    text_ = chosen.join(QLatin1Char(','));
    update();
}

void CheckListEdit::toggle(int item)
{
    setChecked(item, !isChecked(item));
}

void CheckListEdit::showPopup()
{
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : 18;
    const int h = rowHeight * static_cast<int>(items_.size()) + 2 * list_->frameWidth();
    const int w = std::max(width(), list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + 8);
    list_->setGeometry(QRect(mapToGlobal(QPoint(0, height())), QSize(w, h)));
    list_->setCurrentRow(0);
    list_->show();
    list_->setFocus();
}

void CheckListEdit::hidePopup()
{
    list_->hide();
    setFocus();
}

bool CheckListEdit::isPopupVisible() const
{
    return list_->isVisible();
}

QSize CheckListEdit::sizeHint() const
{
    return QSize(120, fontMetrics().height() + 4);
}

void CheckListEdit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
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
    if (isPopupVisible())
        hidePopup();
    else
        showPopup();
    event->accept();
}

void CheckListEdit::keyPressEvent(QKeyEvent *event)
{
    const bool drop = event->key() == Qt::Key_F4 || event->key() == Qt::Key_Space ||
                      (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (drop) {
        showPopup();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CheckListEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Space:
            toggle(list_->currentRow());
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_F4:
            hidePopup();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorda
