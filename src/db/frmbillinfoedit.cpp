/*
 * Edits one bill type row, chosen by TYPEID, which must be set before the dialog is shown. Each
 * show the program starts reloads the caption, prefix and description from the database. OK hands
 * the three texts to SaveBillType and closes with accept only when it reports no failure and
 * throws nothing; otherwise the dialog stays open. Enter moves between the fields instead of
 * pressing a button.
 */
#include "db/frmbillinfoedit.h"

#include "base/DataModule.h"
#include "db/BillTypes.h"
#include "db/frmsettingdialog.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace vorda {

TfrmBillInfoEdit::TfrmBillInfoEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBillInfoEdit"));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(QStringLiteral("单据编号名称 - 编辑"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto makeEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    edcaptionname = makeEdit("edcaptionname");
    edprefix = makeEdit("edprefix");
    eddescription = makeEdit("eddescription");
    // The shared editor frame supplies the OK and Cancel buttons and the form layout that the
    // three edits are added to.
    const RecordEditorFrame frame = BuildRecordEditorFrame(*this);
    btnYES = frame.btnYES;
    btnNO = frame.btnNO;
    frame.form->addRow(QStringLiteral("显示名称:"), edcaptionname);
    frame.form->addRow(QStringLiteral("编号前缀:"), edprefix);
    frame.form->addRow(QStringLiteral("说        明:"), eddescription);
    setFixedSize(340, 170);

    connect(btnYES, &QPushButton::clicked, this, &TfrmBillInfoEdit::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmBillInfoEdit::btnNOClick);
}

void TfrmBillInfoEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows started by the program, such as show or exec, reload the row. A show sent by the
    // window system, such as restoring a minimised window, keeps what the user has typed.
    if (!event->spontaneous())
        FormShow();
}

void TfrmBillInfoEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmBillInfoEdit::FormShow()
{
    try {
        // When there is no row for TYPEID, the edits keep their current texts.
        if (const std::optional<BillTypeRow> row = LoadBillType(frmData->db(), TYPEID)) {
            edcaptionname->setText(row->FCaptionName);
            edprefix->setText(row->FPrefix);
            eddescription->setText(row->FDescription);
        }
    } catch (const std::exception &e) {
        Msg::error(ErrorText(e), this);
    }
}

void TfrmBillInfoEdit::btnYESClick()
{
    try {
        const std::optional<BillTypeFailure> failed = SaveBillType(
            frmData->db(), TYPEID, edcaptionname->text(), edprefix->text(), eddescription->text());
        if (failed) {
            Msg::info(failed->message, this);
            (failed->field == BillTypeFailure::Caption ? edcaptionname : edprefix)->setFocus();
            return;
        }
    } catch (const std::exception &e) {
        Msg::failure(e, this);
        return;
    }
    accept();
}

void TfrmBillInfoEdit::btnNOClick()
{
    reject();
}

} // namespace vorda
