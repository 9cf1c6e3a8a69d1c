/*
 * Lists SMS templates and edits one at a time. TfrmSMSMuban reads the templates that match the
 * search text into a grid, with the key in hidden column 1 and the text in column 2. It also keeps
 * listed_, the rows as shown, which the edit and delete actions check against. TfrmSMSMubanEdit
 * reads one template by its key in FormShow and saves against the row it read. Choosing a row sets
 * f_selected and s_SelContent, which the caller reads after the dialog closes.
 */
#include "messaging/frmsmsmuban.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "messaging/SmsTemplates.h"
#include "messaging/frmsmsdialogs.h"
#include "ui/DataGrid.h"
#include "ui/ListedRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace vorda {

TfrmSMSMubanEdit::TfrmSMSMubanEdit(QWidget *parent) : TUserDialog(parent, "TfrmSMSMubanEdit", false)
{
    setWindowTitle(QStringLiteral("短信模板"));
    edcontent = new QPlainTextEdit(this);
    edcontent->setObjectName(QStringLiteral("edcontent"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("短信内容:"), this));
    layout->addWidget(edcontent, 1);
    layout->addLayout(makeYesNo(&btnYES, &btnNO));
    setFixedBorder(420, 240);
    connect(btnYES, &QPushButton::clicked, this, &TfrmSMSMubanEdit::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSMSMubanEdit::FormShow()
{
    // Cleared first, so a new template (key "0", or text that is no number) saves with an empty
    // row and an empty editor, not with what an earlier show loaded.
    loaded_ = {};
    const auto key = KeyFromText(l_ItemID);
    if (!key || *key == 0)
        return;
    // A template that is not found leaves both loaded_ and the text empty; a read error goes
    // through RunUserAction.
    RunUserAction(this, [&] {
        if (const auto t = ReadSmsTemplate(frmData->db(), *key)) {
            loaded_ = t->shown;
            edcontent->setPlainText(t->content);
        }
    });
}

void TfrmSMSMubanEdit::btnYESClick()
{
    // A failed save keeps the dialog open with focus on the text, so the typed content survives
    // for another try.
    if (RunUserAction(this, [&] {
            SaveSmsTemplate(frmData->db(), l_ItemID, edcontent->toPlainText(), loaded_);
        }))
        accept();
    else
        edcontent->setFocus();
}

TfrmSMSMuban::TfrmSMSMuban(QWidget *parent) : TUserDialog(parent, "TfrmSMSMuban", false)
{
    setWindowTitle(QStringLiteral("短信模板"));
    auto *heading = new QLabel(QStringLiteral("  短信模板列表"), this);
    QFont big = heading->font();
    big.setBold(true);
    heading->setFont(big);
    edsearch = makeEdit("edsearch");
    sbsearch = makeButton("sbsearch", QStringLiteral("搜索"));
    sbsearch->setToolTip(QStringLiteral("搜索"));
    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sbNEW = makeButton("sbNEW", QStringLiteral("新增"));
    sbEDIT = makeButton("sbEDIT", QStringLiteral("编辑"));
    sbDELETE = makeButton("sbDELETE", QStringLiteral("删除"));
    sbEXCEL = makeButton("sbEXCEL", QStringLiteral("导出"));
    sbEXCEL->setToolTip(QStringLiteral("导出EXCEL"));
    btnYES = makeButton("btnYES", QStringLiteral("选择"));
    btnNO = makeButton("btnNO", QStringLiteral("取消"));

    auto *top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("搜索:"), this));
    top->addWidget(edsearch);
    top->addWidget(sbsearch);
    auto *bottom = new QHBoxLayout;
    for (QPushButton *b : {sbNEW, sbEDIT, sbDELETE, sbEXCEL})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(btnYES);
    bottom->addWidget(btnNO);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(advgrid, 1);
    layout->addLayout(bottom);
    resize(880, 460);

    // Row 0 holds the headers; column 0 numbers the rows, column 1 carries the key and column 2
    // the text. Two rows keep one data row in place even when the list is empty.
    advgrid->setColCount(3);
    advgrid->setRowCount(2);
    advgrid->setCells(1, 0, QStringLiteral("ID"));
    advgrid->setCells(2, 0, QStringLiteral("短信内容"));
    advgrid->setColWidth(0, 30);
    advgrid->setColWidth(2, 799);
    advgrid->setColAlignment(0, Qt::AlignCenter);

    connect(sbsearch, &QPushButton::clicked, this, &TfrmSMSMuban::LoadMuban);
    connect(edsearch, &QLineEdit::returnPressed, this, &TfrmSMSMuban::LoadMuban);
    connect(sbNEW, &QPushButton::clicked, this, &TfrmSMSMuban::sbNEWClick);
    connect(sbEDIT, &QPushButton::clicked, this, &TfrmSMSMuban::sbEDITClick);
    // Row 0 is the header row, so double-clicking it opens no editor.
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (row > 0)
            sbEDITClick();
    });
    connect(sbDELETE, &QPushButton::clicked, this, &TfrmSMSMuban::sbDELETEClick);
    connect(sbEXCEL, &QPushButton::clicked, this, &TfrmSMSMuban::sbEXCELClick);
    connect(btnYES, &QPushButton::clicked, this, &TfrmSMSMuban::btnYESClick);
    // Cancel clears f_selected, so the caller ignores any earlier choice.
    connect(btnNO, &QPushButton::clicked, this, [this] {
        f_selected = false;
        reject();
    });
}

void TfrmSMSMuban::FormShow()
{
    f_selected = false;
    LoadMuban();
    // The key column stays in the grid for currentKey to read but is not shown.
    advgrid->hideColumn(1);
}

void TfrmSMSMuban::LoadMuban()
{
    // listed_ is rebuilt in the grid's order, so ListedRowOf can find the row the user saw by its
    // key.
    RunUserAction(this, [this] {
        const auto rows = ReadSmsTemplates(frmData->db(), edsearch->text());
        listed_.clear();
        for (const SmsTemplate &t : rows)
            listed_.push_back(t.shown);
        DataGrid::UpdateScope update(*advgrid);
        // With 0 templates the grid keeps 2 rows and row 1 stays empty, so currentKey yields an
        // empty key; with 3 templates it has 4 rows.
        advgrid->clearRows(1, advgrid->rowCount() - 1);
        advgrid->setRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
        int row = 1;
        for (const SmsTemplate &t : rows) {
            advgrid->setCells(0, row, QString::number(row));
            advgrid->setCells(1, row, t.id);
            advgrid->setCells(2, row, t.content);
            ++row;
        }
        advgrid->setRow(1);
    });
}

QString TfrmSMSMuban::currentKey() const
{
    const int row = advgrid->row();
    // Empty when no data row is current (row 0 or -1); the edit, delete and select actions all
    // treat that as no selection.
    return row >= 1 ? advgrid->cells(1, row).trimmed() : QString();
}

bool TfrmSMSMuban::edit(const QString &key)
{
    TfrmSMSMubanEdit editor(this);
    editor.l_ItemID = key;
    return ExecSmsDialog(editor) == QDialog::Accepted;
}

void TfrmSMSMuban::sbNEWClick()
{
    // The editor's result is not checked: the list reloads either way.
    edit(QStringLiteral("0"));
    LoadMuban();
}

void TfrmSMSMuban::sbEDITClick()
{
    const QString key = currentKey();
    if (key.isEmpty()) {
        Msg::warning(QStringLiteral("请选择一个短信后，再进行编辑操作！"), this);
        return;
    }
    RunUserAction(this, [&] {
        const std::optional<qint64> id = KeyFromText(key);
        if (!id)
            return;
        // The editor runs against the row as listed, with LoadMuban as the reload; a key that is
        // no number ends the action without a message.
        EditListedRow(
            this, frmData->db(), kSmsTemplateNaming, ListedRowOf(listed_, *id),
            [&] { return edit(key); }, RowList{advgrid, [this] { LoadMuban(); }, true});
    });
}

void TfrmSMSMuban::sbDELETEClick()
{
    // Unlike edit, a key that is no number is warned about here, just like no selection.
    const auto key = KeyFromText(currentKey());
    if (!key) {
        Msg::warning(QStringLiteral("请选择一个短信后，再进行删除操作！"), this);
        return;
    }
    RunUserAction(this, [&] {
        Db &db = frmData->db();
        const ShownRow listed = ListedRowOf(listed_, *key);
        // The delete acts on the row as the list read it, and that same row is handed to
        // DeleteSmsTemplate.
        DeleteListedRow(
            this, db, kSmsTemplateNaming, listed, QStringLiteral("确实要删除选中短信吗？"),
            [&] { return DeleteSmsTemplate(db, listed); },
            RowList{advgrid, [this] { LoadMuban(); }});
    });
}

void TfrmSMSMuban::sbEXCELClick()
{
    // The log entry is written after ExportUserGrid returns; a log failure is reported through
    // RunUserAction.
    ExportUserGrid(this, sbEXCEL, advgrid, QStringLiteral("短信模板列表"));
    RunUserAction(this, [this] {
        WriteOperationLog(windowTitle(), QStringLiteral("导出短信模板"), QString());
    });
}

void TfrmSMSMuban::btnYESClick()
{
    if (currentKey().isEmpty()) {
        Msg::warning(QStringLiteral("请选择一个短信后，再进行选择操作！"), this);
        return;
    }
    f_selected = true;
    // The text is taken from the grid cell as shown, not read again from the database.
    s_SelContent = advgrid->cells(2, advgrid->row()).trimmed();
    accept();
}

} // namespace vorda
