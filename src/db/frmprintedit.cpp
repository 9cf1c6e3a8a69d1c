/*
 * Edits one print parameter's name and text. Each program-triggered show runs FormShow, which
 * loads the row ITEMID unless l_IFNEW is set and keeps the row read in loaded_. OK hands the
 * fields and loaded_ to SavePrintPara, which checks and writes the parameter. A reported failure
 * moves focus to the faulty field, and Enter in the name field moves to the text.
 */
#include "db/frmprintedit.h"

#include "base/DataModule.h"
#include "db/PrintParas.h"
#include "db/frmsettingdialog.h"
#include "ui/Msg.h"
#include "ui/WindowFrame.h"
#include "ui/WindowRegistry.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace vorda {

TfrmPrintEdit::TfrmPrintEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintEdit"));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(QStringLiteral("打印参数"));
    // A title bar without window buttons: the dialog is left through its own two buttons.
    SetTitleOnlyFrame(this);

    edname = new QLineEdit(this);
    edname->setObjectName(QStringLiteral("edname"));
    // Names longer than 50 characters cannot be typed.
    edname->setMaxLength(50);
    edvalue = new QPlainTextEdit(this);
    edvalue->setObjectName(QStringLiteral("edvalue"));
    // Tab leaves the text editor instead of inserting a tab character.
    edvalue->setTabChangesFocus(true);
    const RecordEditorFrame frame = BuildRecordEditorFrame(*this);
    btnYES = frame.btnYES;
    btnNO = frame.btnNO;
    frame.form->addRow(QStringLiteral("参数名称:"), edname);
    frame.form->addRow(QStringLiteral("打印文本:"), edvalue);
    setFixedSize(420, 260);

    edname->installEventFilter(this);
    connect(btnYES, &QPushButton::clicked, this, &TfrmPrintEdit::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmPrintEdit::btnNOClick);
}

void TfrmPrintEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows the program triggers (show, exec) reload the fields; shows sent by the window
    // system, such as a restore, keep what was typed.
    if (!event->spontaneous())
        FormShow();
}

bool TfrmPrintEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edname && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the name jumps to the text and is consumed there.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edvalue->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrintEdit::FormShow()
{
    // Cleared first, so a new parameter or a missing row is saved against an empty ShownRow and
    // not one left from an earlier opening.
    loaded_ = {};
    if (l_IFNEW)
        return;
    try {
        // When the row is not found, the fields keep whatever they held.
        if (const std::optional<PrintParaRow> row = LoadPrintPara(frmData->db(), ITEMID)) {
            loaded_ = row->shown;
            edname->setText(row->FName);
            edvalue->setPlainText(row->FValue);
        }
    } catch (const std::exception &e) {
        // A load error is only reported; the dialog stays open.
        Msg::error(ErrorText(e), this);
    }
}

void TfrmPrintEdit::btnYESClick()
{
    try {
        const std::optional<PrintParaFailure> failed = SavePrintPara(
            frmData->db(), l_IFNEW, ITEMID, edname->text(), edvalue->toPlainText(), loaded_);
        if (failed) {
            Msg::info(failed->message, this);
            // A failure naming no field shows only its message, and in every case the dialog stays
            // open.
            if (failed->field == PrintParaFailure::Name)
                edname->setFocus();
            else if (failed->field == PrintParaFailure::Value)
                edvalue->setFocus();
            return;
        }
    } catch (const std::exception &e) {
        // Errors thrown by the save are reported and keep the dialog open.
        Msg::failure(e, this);
        return;
    }
    accept();
}

void TfrmPrintEdit::btnNOClick()
{
    reject();
}

} // namespace vorda
