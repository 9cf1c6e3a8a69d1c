#include "db/frmuserdialogs.h"

#include "app/frmfunctionwindows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace vorda {

QWidget *MakeHeaderStrip(QWidget *parent, const QString &titleText, const QString &note,
                         QLabel **title)
{
    auto *strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("headerStrip"));
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setAutoFillBackground(true);
    QPalette p = strip->palette();
    p.setColor(QPalette::Window, QColor(0xF2, 0xF6, 0xFC));
    strip->setPalette(p);
    strip->setFixedHeight(44);

    auto *label = new QLabel(titleText, strip);
    QFont f = label->font();
    f.setPointSize(f.pointSize() + 5);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #1f4e8c;"));

    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(label);
    if (!note.isEmpty()) {
        auto *hint = new QLabel(note, strip);
        hint->setStyleSheet(QStringLiteral("color: #505050;"));
        layout->addWidget(hint, 0, Qt::AlignBottom);
        layout->setAlignment(hint, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    if (title)
        *title = label;
    return strip;
}

TUserDialog::TUserDialog(QWidget *parent, const char *objectName, bool enterMovesFocus)
    : QDialog(parent), enterMovesFocus_(enterMovesFocus)
{
    setObjectName(QString::fromLatin1(objectName));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
}

void TUserDialog::keyPressEvent(QKeyEvent *event)
{
    if (enterMovesFocus_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TUserDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

} // namespace vorda
