/*
 * Lets the user pick a stored template for a bill kind and print or preview with it, and lets
 * administrators manage the stored templates. The caller sets the l_ fields before showing the
 * dialog. The first show runs FormShow, which sets the controls by mode, fills the grid through
 * LoadTemplateList and restores this workstation's ini options. btnyesClick checks the input,
 * loads the chosen template from the database, builds a BillPrintJob, runs it and remembers the
 * options. The admin commands use TemplateStore and open TfrmAddPrintModule or TReportDesignForm.
 * Every handler runs inside guarded, so exceptions are reported.
 */
#include "printing/frmbillprintselect.h"

#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/SqlValues.h"
#include "printing/BillPrint.h"
#include "printing/LabelPrint.h"
#include "printing/TemplateStore.h"
#include "printing/frmReportDesign.h"
#include "printing/frmaddprintmodule.h"
#include "printing/ui_BillPrintRun.h"
#include "printing/ui_Report.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Row 0 of the grid is the header. Template rows start at row 1. The ID and kind columns are
// hidden but still readable through currentCell.
enum Col { ColNo = 0, ColItemID = 1, ColKind = 2, ColName = 3, ColDescription = 4 };

// All of this dialog's workstation options are kept in this ini section.
const QString kPrint = QStringLiteral("PRINT");
const QString kTemplateFilter = QStringLiteral("打印模板 (*.grf)");

QString iniFlag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

Tfrmbillprintselect::Tfrmbillprintselect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrmbillprintselect"));
    setWindowTitle(QStringLiteral("单据打印格式"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Closing hides the dialog and does not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    GridppReport = new Report(this);
    GridppReport->setObjectName(QStringLiteral("GridppReport"));

    auto *header = new QLabel(QStringLiteral("  选择单据打印格式"), this);
    header->setObjectName(QStringLiteral("pheader"));
    header->setMinimumHeight(40);
    QFont big = header->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    header->setFont(big);
    // FormShow replaces this plain background with the installation's picture when the picture
    // exists.
    header->setStyleSheet(QStringLiteral("QLabel#pheader { color: white; background: #2f5d8a; }"));

    auto tool = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(64);
        return b;
    };
    sbedit = tool("sbedit", QStringLiteral("设计"), QStringLiteral("设计打印模板(系统管理员专用)"));
    sbupload = tool("sbupload", QStringLiteral("上传下载"), QString());
    sbnew =
        tool("sbnew", QStringLiteral("管理"), QStringLiteral("增加删除打印模板(系统管理员专用)"));
    sbclose = tool("sbclose", QStringLiteral("关闭"), QString());

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    nnew = pm1->addAction(QStringLiteral("新增打印模板"));
    nnew->setObjectName(QStringLiteral("nnew"));
    nedit = pm1->addAction(QStringLiteral("编辑选中的打印模板"));
    nedit->setObjectName(QStringLiteral("nedit"));
    ndelete = pm1->addAction(QStringLiteral("删除选中的打印模板"));
    ndelete->setObjectName(QStringLiteral("ndelete"));
    pm2 = new QMenu(this);
    pm2->setObjectName(QStringLiteral("pm2"));
    nupload = pm2->addAction(QStringLiteral("上传到数据库"));
    nupload->setObjectName(QStringLiteral("nupload"));
    nupload->setToolTip(QStringLiteral("上传打印模板到数据库中"));
    ndownload = pm2->addAction(QStringLiteral("下载到本地"));
    ndownload->setObjectName(QStringLiteral("ndownload"));
    ndownload->setToolTip(QStringLiteral("从数据库中下载打印模板到本地"));

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setSelectionMode(QAbstractItemView::SingleSelection);
    advgrid->setColCount(5);
    // The grid starts with two rows: the header and one blank row.
    advgrid->setRowCount(2);
    advgrid->setCells(ColItemID, 0, QStringLiteral("FItemID"));
    advgrid->setCells(ColKind, 0, QStringLiteral("FGongnengID"));
    advgrid->setCells(ColName, 0, QStringLiteral("打印模板名称"));
    advgrid->setCells(ColDescription, 0, QStringLiteral("说明"));
    advgrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    advgrid->setColWidth(ColName, 200);
    advgrid->horizontalHeader()->setStretchLastSection(true);

    Label2 = new QLabel(QStringLiteral("选项:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbprint = new QComboBox(this);
    cbprint->setObjectName(QStringLiteral("cbprint"));
    cbprint->addItems({QStringLiteral("打印所有数据"), QStringLiteral("不打印单价"),
                       QStringLiteral("不打印单价和金额"), QStringLiteral("打印空白单据")});
    // The count and its label stay together at the left when they take the option's place.
    auto *countBox = new QWidget(this);
    countBox->setObjectName(QStringLiteral("pLabelCount"));
    lLabelCount = new QLabel(QStringLiteral("标签打印份数:"), countBox);
    lLabelCount->setObjectName(QStringLiteral("lLabelCount"));
    edLabelCount = new QLineEdit(QStringLiteral("1"), countBox);
    edLabelCount->setObjectName(QStringLiteral("edLabelCount"));
    edLabelCount->setMaximumWidth(60);
    cbautoclose = new QCheckBox(QStringLiteral("打印完毕自动关闭本窗口"), this);
    cbautoclose->setObjectName(QStringLiteral("cbautoclose"));
    cbshowdialog = new QCheckBox(QStringLiteral("打印时显示打印机选择框"), this);
    cbshowdialog->setObjectName(QStringLiteral("cbshowdialog"));
    btnyes = new QPushButton(QStringLiteral("确定打印 (&S)"), this);
    btnyes->setObjectName(QStringLiteral("btnyes"));
    btnyes->setDefault(true);
    btnyes->setMinimumHeight(30);

    auto *tools = new QHBoxLayout;
    tools->addWidget(sbedit);
    tools->addWidget(sbupload);
    tools->addWidget(sbnew);
    tools->addStretch(1);
    tools->addWidget(sbclose);
    auto *options = new QHBoxLayout;
    options->addWidget(Label2);
    options->addWidget(cbprint, 1);
    auto *count = new QHBoxLayout(countBox);
    count->setContentsMargins(0, 0, 0, 0);
    count->addWidget(lLabelCount);
    count->addWidget(edLabelCount);
    count->addStretch(1);
    options->addWidget(countBox, 1);
    auto *checks = new QHBoxLayout;
    checks->addWidget(cbautoclose);
    checks->addWidget(cbshowdialog);
    checks->addStretch(1);
    checks->addWidget(btnyes);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addLayout(tools);
    body->addWidget(advgrid, 1);
    body->addLayout(options);
    body->addLayout(checks);
    layout->addLayout(body, 1);
    resize(640, 420);

    // Each handler is wrapped in guarded, so an exception from printing, the database or a child
    // dialog is reported instead of escaping the slot.
    auto on = [this](auto *sender, auto signal, void (Tfrmbillprintselect::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    on(btnyes, &QPushButton::clicked, &Tfrmbillprintselect::btnyesClick);
    on(sbclose, &QToolButton::clicked, &Tfrmbillprintselect::sbcloseClick);
    on(sbnew, &QToolButton::clicked, &Tfrmbillprintselect::sbnewClick);
    on(sbupload, &QToolButton::clicked, &Tfrmbillprintselect::sbuploadClick);
    on(sbedit, &QToolButton::clicked, &Tfrmbillprintselect::sbeditClick);
    on(nnew, &QAction::triggered, &Tfrmbillprintselect::nnewClick);
    on(nedit, &QAction::triggered, &Tfrmbillprintselect::neditClick);
    on(ndelete, &QAction::triggered, &Tfrmbillprintselect::ndeleteClick);
    on(nupload, &QAction::triggered, &Tfrmbillprintselect::nuploadClick);
    on(ndownload, &QAction::triggered, &Tfrmbillprintselect::ndownloadClick);
    // A double-click on a valid cell prints with the template of the clicked row, just like the OK
    // button.
    connect(advgrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            guarded([this] { btnyesClick(); });
    });
}

Tfrmbillprintselect::~Tfrmbillprintselect() = default;

Db &Tfrmbillprintselect::db() const
{
    return frmData->db();
}

void Tfrmbillprintselect::guarded(const std::function<void()> &f)
{
    ReportErrors(this, f);
}

void Tfrmbillprintselect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        guarded([this] { FormShow(); });
    }
}

void Tfrmbillprintselect::keyPressEvent(QKeyEvent *event)
{
    // Esc goes through the same close path as the close button.
    if (event->key() == Qt::Key_Escape) {
        sbcloseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString Tfrmbillprintselect::currentCell(int col) const
{
    // The header row, and any row outside the grid, reads as "no selection".
    const int row = advgrid->row();
    if (row < 1 || row >= advgrid->rowCount())
        return QString();
    return advgrid->cells(col, row).trimmed();
}

void Tfrmbillprintselect::selectTemplateNamed(const QString &name)
{
    // The first row with a matching name is selected. If none matches, the selection stays as it
    // was.
    for (int row = 1; row < advgrid->rowCount(); ++row)
        if (advgrid->cells(ColName, row).trimmed() == name) {
            advgrid->setCurrentCell(ColName, row);
            return;
        }
}

void Tfrmbillprintselect::FormShow()
{
    // 1. Controls by mode: the label count only for the labels of delivery-note lines.
    const bool countLabels = l_IfPrintLabel == 1 && l_GongnengID == 103;
    lLabelCount->setVisible(countLabels);
    edLabelCount->setVisible(countLabels);
    // Hiding the container as well frees its layout slot, so the option row does not keep a gap.
    edLabelCount->parentWidget()->setVisible(countLabels);
    Label2->setVisible(!countLabels);
    cbprint->setVisible(!countLabels);
    // 2. The header picture of the installation, when there is one.
    const QString picture = ProgramFolder() + QStringLiteral("resource/basetop.jpg");
    if (QFile::exists(picture))
        if (auto *header = findChild<QLabel *>(QStringLiteral("pheader")))
            header->setStyleSheet(QStringLiteral("QLabel#pheader { color: white; border-image: "
                                                 "url(%1); }")
                                      .arg(picture));
    // 3. The list.
    advgrid->hideColumn(ColItemID);
    advgrid->hideColumn(ColKind);
    LoadTemplateList(l_GongnengID);
    // Row 1 is selected even when the list is empty, which leaves the blank row current.
    advgrid->setCurrentCell(ColName, 1);
    // 4.-5. Options of this workstation.
    cbautoclose->setChecked(ReadIniString(kPrint, QStringLiteral("AUTOCLOSE"),
                                          QStringLiteral("1")) == QLatin1String("1"));
    cbshowdialog->setChecked(ReadIniString(kPrint, QStringLiteral("SHOWDIALOG"),
                                           QStringLiteral("1")) == QLatin1String("1"));
    cbprint->setCurrentIndex(0);
    // 6. A delivery note starts where the last one was printed.
    if (l_GongnengID == 103) {
        // If the saved option text matches no item, findText gives -1 and nothing is selected.
        // Step 4 of btnyesClick later falls back to option 0.
        cbprint->setCurrentIndex(cbprint->findText(
            ReadIniString(kPrint, QStringLiteral("OPTIONPRICE"), QString()).trimmed()));
        advgrid->setFocus();
        const QString last =
            ReadIniString(kPrint, QStringLiteral("TEMPLATENAME"), QString()).trimmed();
        if (!last.isEmpty())
            selectTemplateNamed(last);
        advgrid->setColWidth(ColNo, 22);
    }
}

void Tfrmbillprintselect::LoadTemplateList(int kind)
{
    // The namespace prefix calls TemplateStore's free function, not this member of the same name.
    const std::vector<TemplateListRow> rows = vorda::LoadTemplateList(db(), kind);
    DataGrid::UpdateScope update(*advgrid);
    // At least two rows are kept. For example, 3 templates give 4 rows, and none gives the header
    // plus one blank row.
    advgrid->setRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    // Cells left over from a longer earlier list are cleared before the new rows are written.
    advgrid->clearRows(1, advgrid->rowCount() - 1);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int row = i + 1;
        advgrid->setCells(ColNo, row, QString::number(row));
        advgrid->setCells(ColItemID, row, rows[i].FItemID);
        advgrid->setCells(ColKind, row, rows[i].FGongnengID);
        advgrid->setCells(ColName, row, rows[i].FFileName);
        advgrid->setCells(ColDescription, row, rows[i].FDescription);
    }
}

void Tfrmbillprintselect::btnyesClick()
{
    // 1. The label count.
    if (edLabelCount->isVisible()) {
        bool isNumber = false;
        const int count = edLabelCount->text().trimmed().toInt(&isNumber);
        if (!isNumber) {
            Msg::warning(QStringLiteral("标签打印份数输入有误，请输入打印份数！"), this);
            edLabelCount->setFocus();
            return;
        }
        if (count < 1) {
            Msg::warning(QString::fromUtf8(kLabelCopiesBelowOneText), this);
            edLabelCount->setFocus();
            return;
        }
        if (count > kMaxLabelCopies) {
            Msg::warning(QString::fromUtf8(kLabelCopiesTooManyText), this);
            edLabelCount->setFocus();
            return;
        }
    }
    // 2. A template.
    const QString itemId = currentCell(ColItemID);
    const QString name = currentCell(ColName);
    // The header row or a blank row produces empty cells and is rejected here.
    if (itemId.isEmpty() || name.isEmpty()) {
        Msg::warning(QStringLiteral("请选择一个打印模板！"), this);
        return;
    }
    // 3. Its stored version, loaded afresh.
    const QString problem = LoadStoredTemplate(
        *GridppReport, db(), name, QStringLiteral("打印模板不存在，请重新下载此打印模板！"));
    if (!problem.isEmpty()) {
        Msg::warning(problem, this);
        return;
    }
    // 4. An option.
    if (cbprint->currentText().trimmed().isEmpty())
        cbprint->setCurrentIndex(0);
    // 5.-6. What to print.
    BillPrintJob job;
    job.kind = l_GongnengID;
    // The option index follows the combo items: 0 prints all data, 1 leaves out prices, 2 leaves
    // out prices and amounts, and 3 prints a blank bill.
    job.option = cbprint->currentIndex();
    job.preview = l_IfPreview == 1;
    job.showPrintDialog = cbshowdialog->isChecked();
    job.log = l_Log;
    // The bills listed in l_Shown take priority. Otherwise l_InterID is used only when it parses
    // to a positive key, so with neither, job.bills stays empty.
    if (!l_Shown.empty()) {
        job.bills = l_Shown;
    } else if (const std::optional<qint64> id = KeyFromText(l_InterID); id && *id > 0) {
        job.bills = {ShownBill{*id}};
    }
    if (l_GongnengID == kStatementPrintKind)
        job.rows = l_Rows;
    // Label mode: the rows of the labels take the place of the bill's, and are always previewed.
    if (l_IfPrintLabel == 1 && (l_GongnengID == 103 || l_GongnengID == 102)) {
        LabelRun labels;
        if (l_GongnengID == 103) {
            // With no bill, id 0 is passed. The entry ID and copy count are parsed from their
            // text, and the copy count has already been checked in step 1.
            labels = BuildDeliveryLineLabels(
                db(), job.bills.empty() ? 0 : job.bills.front().id, l_EntryID.trimmed().toInt(),
                edLabelCount->text().trimmed().toInt(), ReadIniString(IniKeys::LabelPrintFields));
        } else {
            labels = BuildOrderLineLabels(db(), l_OrderLines, l_Shown);
            job.bills.clear(); // the orders were asked for as their labels were read
        }
        // A line read of a bill that is no longer the shown one is that bill's refusal, not a
        // missing line.
        if (!job.bills.empty())
            if (const QString stale =
                    PrintedBillRefusal(db(), l_GongnengID, job.bills.front(), BillAct::Labels);
                !stale.isEmpty()) {
                Msg::info(stale, this);
                return;
            }
        if (!labels.ok()) {
            Msg::warning(labels.error, this);
            return;
        }
        job.rows = std::move(labels.rows);
        // Label runs always preview, whatever l_IfPreview says, and are marked as label acts.
        job.preview = true;
        job.act = BillAct::Labels;
    }
    // 7.-10. The run; a single bill with an unknown output value prints nothing. A print that
    // failed leaves the dialog open as it was, to try again or choose another template: its
    // options are not remembered as those of a run.
    PreparePrinterAndLogo(*GridppReport);
    // Example: with one bill and l_IfPreview = 2, no run happens, but the options below are still
    // saved and auto-close still applies. Runs with several bills always go ahead.
    if (job.bills.size() > 1 || l_IfPreview == 0 || l_IfPreview == 1)
        if (!RunBillPrintJob(*GridppReport, db(), job, this))
            return;
    // 11. Remembered on this workstation.
    WriteIniString(kPrint, QStringLiteral("AUTOCLOSE"), iniFlag(cbautoclose->isChecked()));
    WriteIniString(kPrint, QStringLiteral("SHOWDIALOG"), iniFlag(cbshowdialog->isChecked()));
    if (l_GongnengID == 103) {
        WriteIniString(kPrint, QStringLiteral("OPTIONPRICE"), cbprint->currentText().trimmed());
        // Label runs do not overwrite the remembered bill template.
        if (l_IfPrintLabel != 1)
            WriteIniString(kPrint, QStringLiteral("TEMPLATENAME"), name);
    }
    // 12.
    if (cbautoclose->isChecked())
        sbcloseClick();
}

bool Tfrmbillprintselect::administrator()
{
    // Level-0 permission counts as administrator. Anyone else gets a message, and the caller
    // stops.
    if (CheckPermission(0))
        return true;
    Msg::info(QString::fromUtf8(kNoPermissionText), this);
    return false;
}

void Tfrmbillprintselect::sbcloseClick()
{
    reject();
}

void Tfrmbillprintselect::sbnewClick()
{
    pm1->popup(QCursor::pos());
}

void Tfrmbillprintselect::sbuploadClick()
{
    pm2->popup(QCursor::pos());
}

void Tfrmbillprintselect::nnewClick()
{
    if (!administrator())
        return;
    TfrmAddPrintModule form(this);
    form.l_IFNEW = true;
    form.l_ItemID = QStringLiteral("0");
    // The new template's kind is preset to this dialog's kind.
    form.l_GongnengName = TemplateKindCaption(db(), l_GongnengID);
    ModalDialogs::exec(form);
    // The list is reloaded only after a successful save and when a kind is set.
    if (form.l_IFOK && l_GongnengID != 0)
        LoadTemplateList(l_GongnengID);
}

void Tfrmbillprintselect::neditClick()
{
    if (!administrator())
        return;
    const QString itemId = currentCell(ColItemID);
    if (itemId.isEmpty()) {
        Msg::warning(QStringLiteral("请选中一个打印模板，再使用编辑功能！"), this);
        return;
    }
    const QString name = currentCell(ColName);
    TfrmAddPrintModule form(this);
    form.l_IFNEW = false;
    form.l_ItemID = itemId;
    form.l_ModuleName = name;
    form.l_GongnengName = TemplateKindCaption(db(), l_GongnengID);
    // The description is read from the database by the template's ID, not from the grid's column.
    form.l_Description =
        GetFieldValue(db(), QStringLiteral("cq_doc_template"), QStringLiteral("FDescription"),
                      QStringLiteral("where FItemID=?"), {itemId.toLongLong()});
    ModalDialogs::exec(form);
    if (form.l_IFOK && l_GongnengID != 0)
        LoadTemplateList(l_GongnengID);
    // After editing a kind-103 template, its row is selected again by name and the number column
    // is narrowed again.
    if (l_GongnengID == 103) {
        advgrid->setFocus();
        selectTemplateNamed(name);
        advgrid->setColWidth(ColNo, 22);
    }
}

void Tfrmbillprintselect::ndeleteClick()
{
    if (!administrator())
        return;
    const QString itemId = currentCell(ColItemID);
    if (itemId.isEmpty()) {
        Msg::warning(QStringLiteral("请选中一个打印模板，再使用删除功能！"), this);
        return;
    }
    // The name in the confirmation comes from the same selected row as the ID that is deleted.
    if (!Msg::ask(QStringLiteral("确实要删除打印模板【%1】吗？").arg(currentCell(ColName)), this))
        return;
    DeleteTemplate(db(), itemId);
    if (l_GongnengID != 0)
        LoadTemplateList(l_GongnengID);
}

void Tfrmbillprintselect::nuploadClick()
{
    // Stored templates are shared by every workstation: only administrators replace them.
    if (!administrator())
        return;
    const QString name = currentCell(ColName);
    if (name.isEmpty())
        return;
    // A name that fails the check is refused before it is used to build a cache path.
    if (QString problem = TemplateNameProblem(name); !problem.isEmpty()) {
        Msg::warning(problem, this);
        return;
    }
    const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("上传打印模板"),
                                                      TemplateCachePath(name), kTemplateFilter);
    // Cancelling, or choosing something that is not a regular file, ends the upload without a
    // message.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (!Msg::ask(
            QStringLiteral("上传将覆盖数据库原有的模板，是否要上传并覆盖模板【%1】？").arg(name),
            this))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Msg::warning(
            QStringLiteral("上传失败：") + path + QStringLiteral("：") + file.errorString(), this);
        return;
    }
    // The file is stored under the selected row's name, whatever the chosen file is called. The
    // file's own name is passed along separately.
    const QString failure = UploadTemplate(db(), name, file.readAll(), QFileInfo(path).fileName(),
                                           QStringLiteral("上传打印模板"));
    if (!failure.isEmpty()) {
        Msg::warning(QStringLiteral("上传失败：") + failure, this);
        return;
    }
    Msg::info(QStringLiteral("上传成功！"), this);
}

void Tfrmbillprintselect::ndownloadClick()
{
    const QString name = currentCell(ColName);
    if (name.isEmpty())
        return;
    // For a name that fails the check, the template folder is proposed instead of a path built
    // from that name.
    const QString proposed = TemplateNameProblem(name).isEmpty()
                                 ? TemplateCachePath(name)
                                 : ProgramSubfolder(QStringLiteral("template"));
    const QString path = FileDialogs::getSaveFileName(this, QStringLiteral("下载打印模板"),
                                                      proposed, kTemplateFilter, false);
    if (path.isEmpty())
        return;
    // An existing file is overwritten only after the user confirms.
    if (QFileInfo::exists(path) &&
        !Msg::ask(QStringLiteral("模板文件已存在，下载将覆盖原模板文件，继续吗？"), this))
        return;
    const QString failure = DownloadTemplate(db(), name, path);
    if (!failure.isEmpty()) {
        Msg::warning(QStringLiteral("下载失败：") + failure, this);
        return;
    }
    Msg::info(QStringLiteral("下载成功！"), this);
    // Only successful downloads are logged.
    WriteOperationLog(QStringLiteral("下载打印模板"), QStringLiteral("模板相关"), QString());
}

void Tfrmbillprintselect::sbeditClick()
{
    if (!administrator())
        return;
    const QString itemId = currentCell(ColItemID);
    const QString name = currentCell(ColName);
    if (itemId.isEmpty() || name.isEmpty()) {
        Msg::warning(QStringLiteral("请选择一个打印模板！"), this);
        return;
    }
    // The designer starts from the stored version, never from a file left on this workstation.
    const TemplateFetch fetch = FetchTemplate(db(), name);
    if (fetch.result == TemplateFetch::Missing) {
        Msg::warning(QStringLiteral("此打印模板不存在，请检查！"), this);
        return;
    }
    if (fetch.result != TemplateFetch::Ready) {
        Msg::warning(fetch.error, this);
        return;
    }
    TReportDesignForm form(db(), name, l_GongnengID, this);
    // The designer opens only when the cache file loads. Otherwise it is dropped without being
    // shown.
    if (const QString problem = form.LoadTemplate(); !problem.isEmpty()) {
        Msg::warning(problem, this);
        return;
    }
    // Each save in the designer stored the template; closing stores nothing more.
    ModalDialogs::exec(form);
}

} // namespace vorda
