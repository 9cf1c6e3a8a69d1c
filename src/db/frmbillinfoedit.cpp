#include "db/frmbillinfoedit.h"

#include "app/frmfunctionwindows.h"
#include "base/DataModule.h"
#include "db/BillTypes.h"
#include "ui/Msg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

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
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    for (QPushButton *b : {btnYES, btnNO}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("显示名称:"), edcaptionname);
    form->addRow(QStringLiteral("编号前缀:"), edprefix);
    form->addRow(QStringLiteral("说        明:"), eddescription);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYES);
    buttons->addWidget(btnNO);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(340, 170);

    connect(btnYES, &QPushButton::clicked, this, &TfrmBillInfoEdit::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmBillInfoEdit::btnNOClick);
}

void TfrmBillInfoEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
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
        if (const std::optional<BillTypeRow> row = LoadBillType(frmData->db(), TYPEID)) {
            edcaptionname->setText(row->FCaptionName);
            edprefix->setText(row->FPrefix);
            eddescription->setText(row->FDescription);
        }
    } catch (const std::exception &e) {
        Msg::error(QString::fromUtf8(e.what()), this);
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
        Msg::error(QString::fromUtf8(e.what()), this);
        return;
    }
    accept();
}

void TfrmBillInfoEdit::btnNOClick()
{
    reject();
}

} // namespace vorda
