/*
 * Shared building blocks for the settings dialogs. OpenAdministratorDialog checks right 0, builds
 * a dialog through a factory and runs it modally, turning any exception into a message.
 * BuildRecordEditorFrame lays out a form above an OK/Cancel row for record editors.
 * TSettingGridDialog is a fixed-size base with an editable grid and a save/cancel strip. It wraps
 * loads and saves so errors become messages, calls FormShow on program-triggered shows and
 * FormDblClick on double-clicks, and turns Enter into moving to the next field.
 */
#include "db/frmsettingdialog.h"

#include "base/Permission.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorda {

bool OpenAdministratorDialog(QWidget *parent, const std::function<std::unique_ptr<QDialog>()> &make)
{
    // Called from menu handlers and grid events: nothing may escape into the event loop.
    try {
        // The right is checked before the factory runs, so no dialog is built for a user without
        // it.
        if (!CheckPermission(0)) {
            Msg::info(QString::fromUtf8(kNoPermissionText), parent);
            return false;
        }
        // The dialog is owned here and deleted when exec returns or an exception leaves.
        std::unique_ptr<QDialog> dialog = make();
        ModalDialogs::exec(*dialog);
        // True means the dialog was shown, whichever way it was closed.
        return true;
    } catch (const std::exception &e) {
        Msg::failure(e, parent);
        return false;
    }
}

RecordEditorFrame BuildRecordEditorFrame(QDialog &dialog)
{
    RecordEditorFrame f;
    f.btnYES = new QPushButton(QStringLiteral("确定"), &dialog);
    f.btnYES->setObjectName(QStringLiteral("btnYES"));
    f.btnNO = new QPushButton(QStringLiteral("取消"), &dialog);
    f.btnNO->setObjectName(QStringLiteral("btnNO"));
    for (QPushButton *b : {f.btnYES, f.btnNO}) {
        // Neither button is a default, so Enter in a form field never presses OK.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    f.form = new QFormLayout;
    f.form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(f.btnYES);
    buttons->addWidget(f.btnNO);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(12);
    // The form takes the spare height, keeping the buttons at the bottom; callers add their rows
    // to f.form.
    layout->addLayout(f.form, 1);
    layout->addLayout(buttons);
    return f;
}

TSettingGridDialog::TSettingGridDialog(QWidget *parent, const char *objectName,
                                       const QString &caption, int width, int height,
                                       int gridHeight)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(caption);
    // A fixed border with the system menu and the close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(width, height);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    // The grid height is fixed, so the button strip below it takes the rest of the fixed window
    // height.
    advgrid->setFixedHeight(gridHeight);
    advgrid->setEditable(true);
    // Column numbers are the settings' fields here: a dragged column would change their meaning.
    advgrid->horizontalHeader()->setSectionsMovable(false);

    btnsave = new QPushButton(QStringLiteral("保存(&Y)"), this);
    btnsave->setObjectName(QStringLiteral("btnsave"));
    btncancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    // Enter in the grid or on a field moves on; it never saves by accident.
    for (QPushButton *b : {btnsave, btncancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    strip_ = new QHBoxLayout;
    strip_->setContentsMargins(8, 0, 8, 0);
    strip_->setSpacing(8);
    strip_->addStretch(1);
    strip_->addWidget(btnsave);
    strip_->addWidget(btncancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(advgrid);
    layout->addLayout(strip_, 1);
}

void TSettingGridDialog::runSave(const std::function<void()> &save, const QString &doneText)
{
    // Disabled during the save so a second click cannot start another one; both paths re-enable
    // it.
    btnsave->setEnabled(false);
    try {
        save();
    } catch (const std::exception &e) {
        btnsave->setEnabled(true);
        Msg::failure(e, this);
        return;
    }
    btnsave->setEnabled(true);
    // Only a save that did not throw shows the done text and closes the dialog; a failure leaves
    // it open for correction.
    Msg::info(doneText, this);
    accept();
}

void TSettingGridDialog::runLoad(const std::function<void()> &load)
{
    try {
        // A failed load is only reported; the dialog stays open with whatever was filled.
        load();
    } catch (const std::exception &e) {
        Msg::failure(e, this);
    }
}

void TSettingGridDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // As in the print editor, a window-system show does not reload the settings.
    if (!event->spontaneous())
        FormShow();
}

void TSettingGridDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The grid takes its own double-clicks; what arrives here hit the form itself.
    QDialog::mouseDoubleClickEvent(event);
    // The base handler runs first, then the subclass hook.
    FormDblClick();
}

void TSettingGridDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is accepted so QDialog's own Enter handling never runs.
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vorda
