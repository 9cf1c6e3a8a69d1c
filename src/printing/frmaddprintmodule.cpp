/*
 * Collects a print template record, either new or edited, and passes it to SaveTemplateRecord. The
 * caller sets the l_ fields after construction and before running the dialog. The first showEvent
 * runs FormShow, which fills the kind list and the fields from them. OK checks permission, saves,
 * and on success sets l_IFOK and accepts. On failure it keeps the dialog open and focuses the
 * field the failure names. Exceptions in FormShow and OK are shown by ReportErrors and do not
 * escape the event loop.
 */
#include "printing/frmaddprintmodule.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "printing/TemplateStore.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

TfrmAddPrintModule::TfrmAddPrintModule(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAddPrintModule"));
    setWindowTitle(QStringLiteral("管理打印模板"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edGongneng = new QComboBox(this);
    edGongneng->setObjectName(QStringLiteral("edGongneng"));
    edDescription = new QLineEdit(this);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edpath = new QLineEdit(this);
    edpath->setObjectName(QStringLiteral("edpath"));
    btnpath = new QToolButton(this);
    btnpath->setObjectName(QStringLiteral("btnpath"));
    btnpath->setText(QStringLiteral("..."));
    cbnofile = new QCheckBox(QStringLiteral("不上传模板文件(无须录入”模板文件路径“)"), this);
    cbnofile->setObjectName(QStringLiteral("cbnofile"));
    btnYES = new QPushButton(QStringLiteral("确定"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnYES->setDefault(true);
    btnNO = new QPushButton(QStringLiteral("取消"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edpath, 1);
    pathRow->addWidget(btnpath);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("打印模板名称:"), edName);
    form->addRow(QStringLiteral("模板所属功能:"), edGongneng);
    form->addRow(QStringLiteral("模板文件说明:"), edDescription);
    form->addRow(QStringLiteral("模板文件路径:"), pathRow);
    form->addRow(QString(), cbnofile);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnYES);
    buttons->addWidget(btnNO);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(btnYES, &QPushButton::clicked, this,
            [this] { ReportErrors(this, [this] { btnYESClick(); }); });
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnpath, &QToolButton::clicked, this, [this] { btnpathClick(); });
}

void TfrmAddPrintModule::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs only once, on the first show. This is after the caller has set the l_ fields,
    // and it stops the title suffix from being appended again on a later show.
    if (!shown_) {
        shown_ = true;
        ReportErrors(this, [this] { FormShow(); });
    }
}

void TfrmAddPrintModule::FormShow()
{
    edGongneng->clear();
    edGongneng->addItems(TemplateKindCaptions(frmData->db()));
    const int kind = edGongneng->findText(l_GongnengName);
    // The kind named by l_GongnengName is selected. If it is not found, the first kind is used,
    // and -1 when the list is empty.
    edGongneng->setCurrentIndex(kind >= 0 ? kind : (edGongneng->count() > 0 ? 0 : -1));
    if (l_IFNEW) {
        cbnofile->setChecked(false);
        edName->clear();
        edDescription->clear();
        edpath->clear();
        setWindowTitle(windowTitle() + QStringLiteral(" - 新增"));
    } else {
        edName->setText(l_ModuleName);
        edDescription->setText(l_Description);
        // Editing starts with "no file" checked, so only the record changes unless the user
        // unchecks it and picks a file.
        cbnofile->setChecked(true);
        setWindowTitle(windowTitle() + QStringLiteral(" - 编辑"));
    }
}

void TfrmAddPrintModule::btnpathClick()
{
    const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("选择打印模板文件"),
                                                      ProgramSubfolder(QStringLiteral("template")),
                                                      QStringLiteral("打印模板文件 (*.grf *.GRF)"));
    if (!path.isEmpty())
        edpath->setText(path);
}

void TfrmAddPrintModule::btnYESClick()
{
    // Only level-0 permission may change stored templates. Others get a message and nothing is
    // written.
    if (!CheckPermission(0)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    // SaveTemplateRecord does the checks and the write. An empty result means it succeeded.
    const auto failure = SaveTemplateRecord(
        frmData->db(), {l_IFNEW, l_ItemID, edName->text(), edGongneng->currentText(),
                        edDescription->text(), cbnofile->isChecked(), edpath->text()});
    if (failure) {
        Msg::info(failure->message, this);
        // The path field is the fallback for any failure that is not about the name or the kind.
        QWidget *field = edpath;
        if (failure->field == TemplateRecordFailure::Name)
            field = edName;
        else if (failure->field == TemplateRecordFailure::Kind)
            field = edGongneng;
        field->setFocus();
        return;
    }
    // The caller checks l_IFOK to decide whether to reload its template list.
    l_IFOK = true;
    accept();
}

} // namespace vorda
