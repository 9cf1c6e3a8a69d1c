/*
 * Implements the pieces shared by the user and permission windows: the grid export wrapper, the
 * header strip, and TUserDialog's widget factories, fixed border, Enter handling and FormShow
 * hook. Subclasses build their controls with makeButton, makeEdit and makeYesNo in their
 * constructors and override FormShow. showEvent calls FormShow on each show that the program
 * requests.
 */
#include "db/frmuserdialogs.h"

#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/WindowRegistry.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vorda {

void ExportUserGrid(QWidget *owner, QPushButton *button, DataGrid *grid, const QString &sheet)
{
    // RunUserAction catches failures derived from std::exception, so the lines that enable the
    // button and grid again are reached after such a failure too.
    button->setEnabled(false);
    grid->setEnabled(false);
    RunUserAction(owner, [&] { ExportGridToExcel(*grid, TSAVEGRID{QString(), sheet}, owner); });
    button->setEnabled(true);
    grid->setEnabled(true);
}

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
    // The fixed height keeps the strip from growing when the window is resized.
    strip->setFixedHeight(44);

    auto *label = new QLabel(titleText, strip);
    QFont f = label->font();
    // The title is bold and five points larger than the label's default font.
    f.setPointSize(f.pointSize() + 5);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #1f4e8c;"));

    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(label);
    // Without a note, only the title and the stretch go into the strip.
    if (!note.isEmpty()) {
        auto *hint = new QLabel(note, strip);
        hint->setStyleSheet(QStringLiteral("color: #505050;"));
        layout->addWidget(hint, 0, Qt::AlignBottom);
        layout->setAlignment(hint, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    // `title` is optional; only callers that pass a pointer receive the label.
    if (title)
        *title = label;
    return strip;
}

TUserDialog::TUserDialog(QWidget *parent, const char *objectName, bool enterMovesFocus)
    : QDialog(parent), enterMovesFocus_(enterMovesFocus)
{
    setObjectName(QString::fromLatin1(objectName));
    // Every dialog built on this class carries the same help keyword property.
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
}

QPushButton *TUserDialog::makeButton(const char *name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit *TUserDialog::makeEdit(const char *name, bool password)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QHBoxLayout *TUserDialog::makeYesNo(QPushButton **yes, QPushButton **no)
{
    *yes = makeButton("btnYES", QStringLiteral("确定"));
    *no = makeButton("btnNO", QStringLiteral("取消"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(*yes);
    row->addWidget(*no);
    return row;
}

void TUserDialog::setFixedBorder(int width, int height)
{
    // The flags allow a title bar, a system menu and a close button, with no minimise or maximise
    // button. On a visible widget setWindowFlags hides it, so this belongs in constructors, before
    // the window is shown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(width, height);
}

void TUserDialog::keyPressEvent(QKeyEvent *event)
{
    // Both Return and the keypad Enter are handled.
    if (enterMovesFocus_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // On a focused push button, Enter clicks it; on any other control it moves the focus along
        // the tab chain.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        else
            focusNextChild();
        // The event is accepted and not passed on, so QDialog never takes Enter as accepting the
        // dialog.
        event->accept();
        return;
    }
    // Dialogs built with enterMovesFocus false, such as the user list, keep QDialog's own key
    // handling, Escape included.
    QDialog::keyPressEvent(event);
}

void TUserDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system.
    if (!event->spontaneous())
        FormShow();
}

} // namespace vorda
