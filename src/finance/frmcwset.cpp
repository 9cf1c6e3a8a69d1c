/*
 * Runs the finance master data window: a tree with a bank accounts node and a revenue and expense
 * items node, and a grid listing the rows of the selected node. Choosing a node rebuilds the grid
 * and listed_, which keeps each row's shown state in grid order. Editing and deleting look up that
 * state by the row's id, so they compare against what was listed. Add and edit open a modal dialog
 * of the node's kind. Each dialog loads its record in FormShow and saves through
 * SaveFinanceAccount or SaveFinanceItem, staying open on a refusal. Every window handler runs
 * through ReportErrors, so a thrown error is shown instead of leaving the slot.
 */
#include "finance/frmcwset.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "finance/FinanceMasters.h"
#include "messaging/frmdocshared.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/ListedRows.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/TitlePanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The module name, used both as the window title and in every operation log entry written here.
const char *const kModule = "财务资料设置";
// node() also compares the current item's text with this, so the tree text and this constant must
// stay equal.
const char *const kAccountsNode = "银行账户";
const char *const kItemsNode = "收支项目";

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// Refusals name the field to focus by object name, which is why the edits below are given names
// such as "edname". An unknown name focuses nothing.
void focusNamed(QWidget *dialog, const QString &name)
{
    if (QWidget *w = dialog->findChild<QWidget *>(name))
        w->setFocus();
}

// "确定" and "取消" at the right of a row.
QHBoxLayout *okCancel(QDialog *dialog, QPushButton *&yes, QPushButton *&no)
{
    yes = new QPushButton(QStringLiteral("确定"), dialog);
    yes->setObjectName(QStringLiteral("btnYES"));
    no = new QPushButton(QStringLiteral("取消"), dialog);
    no->setObjectName(QStringLiteral("btnNO"));
    no->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(yes);
    row->addWidget(no);
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(220);
    return e;
}

} // namespace

Tfrmcwset::Tfrmcwset(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfrmcwset"));
    setWindowTitle(str(kModule));

    QLabel *ptitle = MakeListTitlePanel(QStringLiteral("  管理财务资料"), this);

    tvcwset = new QTreeWidget(this);
    tvcwset->setObjectName(QStringLiteral("tvcwset"));
    tvcwset->setHeaderHidden(true);
    tvcwset->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char *text : {kAccountsNode, kItemsNode})
        tvcwset->addTopLevelItem(new QTreeWidgetItem(QStringList{str(text)}));
    KeepSelectionVisible(*tvcwset);

    auto *right = new QWidget(this);
    auto *bar = new QWidget(right);
    bar->setObjectName(QStringLiteral("plisttitle"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 2, 4, 2);
    barRow->addWidget(new QLabel(QStringLiteral("   财务资料列表"), bar));
    barRow->addStretch();
    // Adds each tool button to the title bar in call order, to the right of the stretch.
    const auto button = [&](QToolButton *&b, const char *name, const char *text, const char *hint,
                            QStyle::StandardPixmap icon) {
        b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(str(text));
        b->setToolTip(str(hint));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        barRow->addWidget(b);
    };
    button(sbAddLinker, "sbAddLinker", "新增", "", QStyle::SP_FileIcon);
    button(sbdeleteLinker, "sbdeleteLinker", "删除", "", QStyle::SP_TrashIcon);
    button(sbexcel, "sbexcel", "导出", "导出EXCEL", QStyle::SP_DialogSaveButton);
    advgrid = new DataGrid(right);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    KeepSelectionVisible(*advgrid);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(bar);
    rightLayout->addWidget(advgrid, 1);

    auto *split = new QSplitter(this);
    split->addWidget(tvcwset);
    split->addWidget(right);
    split->setSizes({150, 750});
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(ptitle);
    main->addWidget(split, 1);
    resize(900, 480);

    // The tree's change signal also fires when FormShow selects the first node, and that loads the
    // first list.
    connect(tvcwset, &QTreeWidget::currentItemChanged, this,
            [this] { run([this] { tvcwsetChange(); }); });
    connect(sbAddLinker, &QToolButton::clicked, this,
            [this] { run([this] { sbAddLinkerClick(); }); });
    connect(sbdeleteLinker, &QToolButton::clicked, this,
            [this] { run([this] { sbdeleteLinkerClick(); }); });
    connect(sbexcel, &QToolButton::clicked, this, [this] { run([this] { sbexcelClick(); }); });
    // Row 0 is the header row, so a double-click on it opens nothing.
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (row > 0)
            run([this] { advgridDblClick(); });
    });
}

bool Tfrmcwset::run(const std::function<void()> &handler)
{
    return ReportErrors(this, handler);
}

void Tfrmcwset::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // FormShow runs only on the first show; later shows keep the node and list as they were left.
    if (!shown_) {
        shown_ = true;
        run([this] { FormShow(); });
    }
}

void Tfrmcwset::FormShow()
{
    // Selecting an item fires currentItemChanged, which lists the accounts.
    if (tvcwset->topLevelItemCount() > 1)
        tvcwset->setCurrentItem(tvcwset->topLevelItem(0));
}

// Returns 0 when nothing is selected, 1 for the accounts node, and 2 for any other node.
int Tfrmcwset::node() const
{
    const QTreeWidgetItem *item = tvcwset->currentItem();
    if (!item)
        return 0;
    return item->text(0) == str(kAccountsNode) ? 1 : 2;
}

QString Tfrmcwset::nodeText() const
{
    const QTreeWidgetItem *item = tvcwset->currentItem();
    return item ? item->text(0) : QString();
}

// Column 1 holds the ID at width 0, so handlers read it without it being visible. The sort
// indicator is cleared because the columns change.
void Tfrmcwset::SetGridTitle(int layout)
{
    advgrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    if (layout == 1) {
        InitTextGrid(*advgrid, {{"", 30},
                                {"ID", 0},
                                {"开户名称", 150},
                                {"开户行", 180},
                                {"账号", 200},
                                {"初始余额", 100}});
        advgrid->setColAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        InitTextGrid(*advgrid, {{"", 30}, {"ID", 0}, {"项目名称", 200}, {"项目类型", 200}});
    }
}

void Tfrmcwset::tvcwsetChange()
{
    const int n = node();
    if (n == 0)
        return;
    Db &db = frmData->db();
    SetGridTitle(n);
    DataGrid::UpdateScope update(*advgrid);
    std::vector<QStringList> rows;
    // listed_ is indexed like rows: entry r belongs to grid row r + 1.
    listed_.clear();
    if (n == 1) {
        for (const FinanceAccount &a : LoadFinanceAccounts(db)) {
            rows.push_back({a.itemId, a.name, a.bank, a.account, a.balance});
            listed_.push_back(a.shown);
        }
    } else {
        for (const FinanceItem &i : LoadFinanceItems(db)) {
            rows.push_back({i.itemId, i.name, i.type});
            listed_.push_back(i.shown);
        }
    }
    // There is always at least one body row under the header. Three accounts give 4 grid rows; an
    // empty list gives 2, with the body row blank.
    advgrid->setRowCount(std::max<int>(static_cast<int>(rows.size()), 1) + 1);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) + 1;
        // Column 0 shows the row number; the record's values start at column 1, which is the ID.
        advgrid->setCells(0, row, QString::number(row));
        for (int c = 0; c < rows[r].size(); ++c)
            advgrid->setCells(c + 1, row, rows[r][c]);
    }
}

void Tfrmcwset::openDialog(bool isNew, const QString &itemId)
{
    const QString title = nodeText();
    const bool accounts = node() == 1;
    // Returns true only when the dialog is accepted. The dialog lives only inside this call.
    const auto show = [&] {
        if (accounts) {
            Tfrmaddcwaccount dialog(this);
            dialog.l_IFNEW = isNew;
            dialog.l_Title = title;
            dialog.l_ItemID = itemId;
            return ModalDialogs::exec(dialog) == QDialog::Accepted;
        }
        Tfrmaddcwszitem dialog(this);
        dialog.l_IFNEW = isNew;
        dialog.l_Title = title;
        dialog.l_ItemID = itemId;
        return ModalDialogs::exec(dialog) == QDialog::Accepted;
    };
    // The list is reloaded however the dialog ended, and the dialog's result is not used.
    if (isNew) {
        show();
        tvcwsetChange();
    } else {
        // An id that is not a key text opens nothing and writes no log entry.
        const std::optional<qint64> key = KeyFromText(itemId);
        if (!key)
            return;
        // The list is read again however the dialog ended; a row gone since opens none.
        bool shown = false;
        EditListedRow(
            this, frmData->db(), accounts ? kAccountNaming : kFinanceItemNaming,
            ListedRowOf(listed_, *key),
            [&] {
                // EditListedRow may skip this callback, for example when the row is gone, so
                // `shown` records whether a dialog actually opened; when none did, no log entry is
                // written.
                shown = true;
                return show();
            },
            RowList{advgrid, [this] { tvcwsetChange(); }, true});
        if (!shown)
            return;
    }
    // Logged whatever the dialog's outcome, a cancelled one too.
    WriteOperationLog(str(kModule), isNew ? str("新增财务资料") : str("编辑财务资料"), title);
}

void Tfrmcwset::sbAddLinkerClick()
{
    // Adding and editing are both checked against the same permission number.
    if (!Permitted(100811, this) || node() == 0)
        return;
    openDialog(true, QStringLiteral("0"));
}

void Tfrmcwset::advgridDblClick()
{
    if (!Permitted(100811, this) || node() == 0)
        return;
    const int row = advgrid->row();
    // The ID comes from the hidden column 1. A blank id, as in the empty placeholder row, does
    // nothing.
    const QString id = row >= 1 ? advgrid->cells(1, row).trimmed() : QString();
    if (id.isEmpty())
        return;
    openDialog(false, id);
}

void Tfrmcwset::sbdeleteLinkerClick()
{
    if (!Permitted(100812, this) || node() == 0)
        return;
    const int row = advgrid->row();
    const QString id = row >= 1 ? advgrid->cells(1, row).trimmed() : QString();
    if (id.isEmpty())
        return;
    const QString text = nodeText();
    const QString name = advgrid->cells(2, row).trimmed();
    Db &db = frmData->db();
    const bool accounts = node() == 1;
    // toLongLong gives 0 for text that is not a number.
    const ShownRow listed = ListedRowOf(listed_, id.toLongLong());
    DeleteListedRow(
        this, db, accounts ? kAccountNaming : kFinanceItemNaming, listed,
        QStringLiteral("确实要删除") + text + QStringLiteral("【") + name +
            QStringLiteral("】吗？"),
        [&] {
            // An empty refusal means the row was deleted. The log entry is written in the same
            // write action, so the deletion and its log entry are kept together.
            QString refused;
            RunWriteAction(db, [&] {
                refused =
                    DeleteFinanceRow(db, accounts ? kAccountTable : kFinanceItemTable, listed);
                if (refused.isEmpty())
                    WriteOperationLog(db, str(kModule), str("删除财务资料"),
                                      text + QStringLiteral(" ") + name);
            });
            return refused;
        },
        RowList{advgrid, [this] { tvcwsetChange(); }});
}

void Tfrmcwset::sbexcelClick()
{
    if (!Permitted(100813, this))
        return;
    // The grid and button stay disabled during the export. The scope guard re-enables them even
    // when the export throws.
    sbexcel->setEnabled(false);
    advgrid->setEnabled(false);
    const auto enable = qScopeGuard([this] {
        sbexcel->setEnabled(true);
        advgrid->setEnabled(true);
    });
    ExportGridToExcel(*advgrid, TSAVEGRID{QString(), QStringLiteral("财务资料")}, this);
    // Logged only after the export returns without throwing.
    WriteOperationLog(str(kModule), str("导出财务资料"), nodeText());
}

// ---------------------------------------------------------------------------------------------

Tfrmaddcwaccount::Tfrmaddcwaccount(QWidget *parent) : TFormShowDialog(parent)
{
    setObjectName(QStringLiteral("Tfrmaddcwaccount"));
    setWindowTitle(str(kAccountsNode));
    edname = edit("edname", this);
    edbank = edit("edbank", this);
    edaccount = edit("edaccount", this);
    edbalance = edit("edbalance", this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("开户名称:"), edname);
    form->addRow(QStringLiteral("开户银行:"), edbank);
    form->addRow(QStringLiteral("账        号:"), edaccount);
    form->addRow(QStringLiteral("初始余额:"), edbalance);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(okCancel(this, btnYES, btnNO));
    // With no default button, Enter reaches keyPressEvent below and moves to the next field
    // instead of saving.
    btnYES->setAutoDefault(false);
    connect(btnYES, &QPushButton::clicked, this,
            [this] { ReportErrors(this, [this] { btnYESClick(); }); });
}

void Tfrmaddcwaccount::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter step through the fields; only a click on OK saves.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TFormShowDialog::keyPressEvent(event);
}

void Tfrmaddcwaccount::FormShow()
{
    // The fields are cleared first, so they stay empty when the record cannot be read.
    for (QLineEdit *e : {edname, edbank, edaccount, edbalance})
        e->clear();
    if (l_IFNEW) {
        setWindowTitle(l_Title + QStringLiteral(" - 新增"));
        return;
    }
    FinanceAccount a;
    // loaded_ stays empty for a new record or an unread one, and is handed back to the save as the
    // shown state.
    loaded_ = {};
    if (ReadFinanceAccount(frmData->db(), l_ItemID, a)) {
        loaded_ = a.shown;
        edname->setText(a.name);
        edbank->setText(a.bank);
        edaccount->setText(a.account);
        edbalance->setText(a.balance);
    }
    setWindowTitle(l_Title + QStringLiteral(" - 编辑"));
}

void Tfrmaddcwaccount::btnYESClick()
{
    // A new record is saved with id "0"; an existing one keeps the id it was opened with.
    const BillSaveRefusal r =
        SaveFinanceAccount(frmData->db(),
                           {l_IFNEW ? QStringLiteral("0") : l_ItemID, edname->text(),
                            edbank->text(), edaccount->text(), edbalance->text(), loaded_});
    // On a refusal the dialog stays open, and the field the refusal names gets focus.
    if (!r.message.isEmpty()) {
        Msg::info(r.message, this);
        focusNamed(this, r.focus);
        return;
    }
    accept();
}

Tfrmaddcwszitem::Tfrmaddcwszitem(QWidget *parent) : TFormShowDialog(parent)
{
    setObjectName(QStringLiteral("Tfrmaddcwszitem"));
    setWindowTitle(str(kItemsNode));
    edname = edit("edname", this);
    edtype = new QComboBox(this);
    edtype->setObjectName(QStringLiteral("edtype"));
    edtype->addItems({QStringLiteral("收入"), QStringLiteral("支出")});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("项目名称:"), edname);
    form->addRow(QStringLiteral("收支类型:"), edtype);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(okCancel(this, btnYES, btnNO));
    // Unlike the accounts dialog, Enter here presses OK.
    btnYES->setDefault(true);
    connect(btnYES, &QPushButton::clicked, this,
            [this] { ReportErrors(this, [this] { btnYESClick(); }); });
}

void Tfrmaddcwszitem::FormShow()
{
    edname->clear();
    // Index 0 is the first type, so a new item starts with it selected.
    edtype->setCurrentIndex(0);
    if (l_IFNEW) {
        setWindowTitle(l_Title + QStringLiteral(" - 新增"));
        return;
    }
    FinanceItem item;
    loaded_ = {};
    if (ReadFinanceItem(frmData->db(), l_ItemID, item)) {
        loaded_ = item.shown;
        edname->setText(item.name);
        edtype->setCurrentIndex(edtype->findText(item.type.trimmed()));
    }
    setWindowTitle(l_Title + QStringLiteral(" - 编辑"));
}

void Tfrmaddcwszitem::btnYESClick()
{
    // The type saved is the combo's current text.
    const BillSaveRefusal r =
        SaveFinanceItem(frmData->db(), {l_IFNEW ? QStringLiteral("0") : l_ItemID, edname->text(),
                                        edtype->currentText(), loaded_});
    if (!r.message.isEmpty()) {
        Msg::info(r.message, this);
        focusNamed(this, r.focus);
        return;
    }
    accept();
}

} // namespace vorda
