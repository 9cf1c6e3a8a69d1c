/*
 * Lists the customers' opening receivable balances in a read-only grid and adds, edits, deletes
 * and exports them, and defines the modal entry dialog used for adding and editing. Loaded rows
 * are kept in listed_ with their save stamps, in grid-row order, so edit and delete first check
 * that the stored row is still the one listed. A dialog that reports a save makes the list reload.
 * Right 170211 guards adding and editing, 170212 deleting and 170213 exporting.
 */
#include "finance/frminiyingshou.h"

#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "finance/FinanceMasters.h"
#include "messaging/frmdocshared.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/ListedRows.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/SearchField.h"
#include "ui/TitlePanel.h"
#include "ui/WindowFrame.h"

#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Kept both as the constructor's minimum width and by resizeEvent, which widens any smaller window
// back to it.
constexpr int kMinWidth = 794;
const char *const kCaption = "客户应收款初始化";

QString str(const char *text)
{
    return QString::fromUtf8(text);
}

// Consumes the query and returns its first column as text, one entry per row, in query order.
QStringList column(Query q)
{
    QStringList out;
    while (q.next())
        out << q.text(0);
    return out;
}

} // namespace

TfrmINIyingshou::TfrmINIyingshou(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmINIyingshou"));
    setWindowTitle(str(kCaption));
    setMinimumWidth(kMinWidth);
    resize(kMinWidth + 40, 480);

    QLabel *ptitle = MakeListTitlePanel(QStringLiteral(" 客户应收款初始化"), this);
    auto *row = new QHBoxLayout(ptitle);
    row->setContentsMargins(8, 4, 8, 4);
    row->addStretch();
    // Creates each tool button into the member passed by reference and appends it to the title row
    // after the stretch, so the buttons sit at the right end in call order.
    const auto button = [&](QToolButton *&b, const char *name, const char *text,
                            QStyle::StandardPixmap icon) {
        b = new QToolButton(ptitle);
        b->setObjectName(QLatin1String(name));
        b->setText(str(text));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->addWidget(b);
    };
    button(spnewbill, "spnewbill", "新增", QStyle::SP_FileIcon);
    button(sbdelete, "sbdelete", "删除", QStyle::SP_TrashIcon);
    button(sbexcel, "sbexcel", "导出", QStyle::SP_DialogSaveButton);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->horizontalHeader()->setToolTip(str("双击修改某应收初始化款"));
    KeepSelectionVisible(*advgrid);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(ptitle);
    main->addWidget(advgrid, 1);

    // Every handler goes through run so that an error is reported on this window instead of
    // leaving the slot.
    connect(spnewbill, &QToolButton::clicked, this, [this] { run([this] { spnewbillClick(); }); });
    connect(sbdelete, &QToolButton::clicked, this, [this] { run([this] { sbdeleteClick(); }); });
    connect(sbexcel, &QToolButton::clicked, this, [this] { run([this] { sbexcelClick(); }); });
    connect(advgrid, &DataGrid::dblClickCell, this,
            [this](int col, int row) { run([=, this] { advgridDblClickCell(col, row); }); });
}

// Returns ReportErrors' result for the handler.
bool TfrmINIyingshou::run(const std::function<void()> &handler)
{
    return ReportErrors(this, handler);
}

void TfrmINIyingshou::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list loads only on the first show; later shows keep the rows already listed.
    if (!shown_) {
        shown_ = true;
        run([this] { LoadList(); });
    }
}

void TfrmINIyingshou::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() < kMinWidth)
        resize(kMinWidth, height());
}

// Rebuilds the grid from scratch on each call; the update scope batches the changes until it ends.
void TfrmINIyingshou::LoadList()
{
    const std::vector<OpeningReceivableRow> rows = LoadOpeningReceivables(frmData->db());
    DataGrid::UpdateScope update(*advgrid);
    advgrid->setFooterVisible(false);
    InitTextGrid(*advgrid, {{"", 35},
                            {"ID", 0},
                            {"客户", 250},
                            {"业务员", 60},
                            {"初始应收余额", 120},
                            {"初始日期", 80},
                            {"备注说明", 200}});
    // Store row r goes to grid row r + 1 and to listed_[r], so grid row i always pairs with
    // listed_[i - 1], which currentRow relies on.
    const int n = static_cast<int>(rows.size());
    // One row stays for the footer, and an empty list shows one empty data row.
    advgrid->setRowCount(std::max(n, 1) + 2);
    double total = 0;
    listed_.clear();
    for (int r = 0; r < n; ++r) {
        const OpeningReceivableRow &o = rows[r];
        // An id that KeyFromText cannot read is kept as key 0.
        listed_.push_back({KeyFromText(o.id).value_or(0), o.stamp, QString(), ShownIn::List});
        const QString amount = FormatFloat(SysParas.jineround, o.amount);
        const QString cells[] = {
            QString::number(r + 1), o.id, o.customer, o.salesman, amount, o.date, o.memo};
        for (int c = 0; c < 7; ++c)
            advgrid->setCells(c, r + 1, cells[c]);
        advgrid->setCellAlignment(4, r + 1, Qt::AlignRight | Qt::AlignVCenter);
        // The total adds the amounts as formatted, so the footer is the sum of the values shown,
        // not of the stored ones.
        total += StrToNum(amount);
    }
    advgrid->setFooterVisible(true);
    advgrid->setCells(4, advgrid->footerRow(), FormatFloat(SysParas.jineround, total));
    advgrid->setCellAlignment(4, advgrid->footerRow(), Qt::AlignRight | Qt::AlignVCenter);
}

QString TfrmINIyingshou::currentId() const
{
    const int row = advgrid->row();
    // The header, the footer and any row past the data rows give an empty id.
    if (row < 1 || row > advgrid->lastDataRow())
        return QString();
    return advgrid->cells(1, row).trimmed();
}

std::optional<ShownBill> TfrmINIyingshou::currentRow() const
{
    const int row = advgrid->row();
    // With an empty list the single padding row has no id and no listed_ entry, so both checks are
    // needed.
    if (currentId().isEmpty() || row < 1 || row > static_cast<int>(listed_.size()))
        return std::nullopt;
    return listed_[size_t(row - 1)];
}

ListedRowCheck TfrmINIyingshou::checkOf(const ShownBill &listed)
{
    Db &db = frmData->db();
    // Both checks capture the listed row by value: the first asks ShownBillRefusal whether
    // deleting or saving it is refused.
    return {[&db, listed](RowAct act) {
                return ShownBillRefusal(db, "cqsaleshoukuan", "FInterID", 2, listed,
                                        act == RowAct::Delete ? BillAct::Delete : BillAct::Save);
            },
            [&db, id = listed.id] {
                // The second reports true when the stored row can no longer be read.
                OpeningReceivable stored;
                return !ReadOpeningReceivable(db, QString::number(id), stored);
            }};
}

RowList TfrmINIyingshou::rowList()
{
    // Ties the grid to LoadList so the listed-row helpers can reload it.
    return RowList{advgrid, [this] { LoadList(); }};
}

bool TfrmINIyingshou::openDialog(bool isNew, const QString &id)
{
    // The dialog lives only for this call; l_IFOK becomes true only after a save succeeds, so a
    // cancel returns false.
    TfrmINIyingshouADD dialog(this);
    dialog.l_IFNEW = isNew;
    dialog.l_InterID = id;
    ModalDialogs::exec(dialog);
    return dialog.l_IFOK;
}

void TfrmINIyingshou::spnewbillClick()
{
    if (!Permitted(170211, this))
        return;
    if (openDialog(true, QStringLiteral("0")))
        LoadList();
}

void TfrmINIyingshou::advgridDblClickCell(int col, int row)
{
    Q_UNUSED(col);
    // A click on the header row is ignored before the right is asked for.
    if (row < 1 || !Permitted(170211, this))
        return;
    // The selected row, which the double-click has made current.
    const std::optional<ShownBill> listed = currentRow();
    if (!listed)
        return;
    EditListedRow(
        this, checkOf(*listed),
        [&] { return openDialog(false, QString::number(listed->id)); }, rowList());
}

void TfrmINIyingshou::sbdeleteClick()
{
    if (!Permitted(170212, this))
        return;
    const std::optional<ShownBill> listed = currentRow();
    if (!listed)
        return;
    // Read before the question is built: cells 2 and 3 hold the customer and salesman as shown.
    const int row = advgrid->row();
    // What the row shows: the question names the customer the user looks at; it is asked only
    // while the stored row is the one listed.
    DeleteListedRow(
        this, checkOf(*listed),
        QStringLiteral("确实要删除客户初始应收款【") + advgrid->cells(2, row) +
            QStringLiteral("-") + advgrid->cells(3, row) + QStringLiteral("】吗？"),
        [&] { return DeleteOpeningReceivable(frmData->db(), *listed); }, rowList());
}

void TfrmINIyingshou::sbexcelClick()
{
    if (!Permitted(170213, this))
        return;
    sbexcel->setEnabled(false);
    advgrid->setEnabled(false);
    // Re-enables the button and grid on every way out, including an error thrown by the export.
    const auto enable = qScopeGuard([this] {
        sbexcel->setEnabled(true);
        advgrid->setEnabled(true);
    });
    ExportGridToExcel(*advgrid, TSAVEGRID{QString(), str(kCaption)}, this);
}

// ---------------------------------------------------------------------------------------------

TfrmINIyingshouADD::TfrmINIyingshouADD(QWidget *parent) : TFormShowDialog(parent)
{
    setObjectName(QStringLiteral("TfrmINIyingshouADD"));
    setWindowTitle(str(kCaption));
    // Editable lists that never add what is typed, with a popup completer, so any text can be
    // saved whether or not it is listed.
    const auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->completer()->setCompletionMode(QCompleter::PopupCompletion);
        LetPressesPastLists(*c);
        c->setMinimumWidth(240);
        return c;
    };
    edcs = combo("edcs");
    edyewuyuan = combo("edyewuyuan");
    edamount = new QLineEdit(this);
    edamount->setObjectName(QStringLiteral("edamount"));
    eddate = NewDatePicker(QStringLiteral("eddate"), this);
    edmemo = new QLineEdit(this);
    edmemo->setObjectName(QStringLiteral("edmemo"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("客户名称:"), edcs);
    form->addRow(QStringLiteral("业务人员:"), edyewuyuan);
    form->addRow(QStringLiteral("初始余额:"), edamount);
    form->addRow(QStringLiteral("初始日期:"), eddate);
    form->addRow(QStringLiteral("备注说明:"), edmemo);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(DialogButtons(this, btnYES, btnNO));
    connect(btnYES, &QPushButton::clicked, this,
            [this] { ReportErrors(this, [this] { btnYESClick(); }); });
    connect(btnNO, &QPushButton::clicked, this, &QDialog::reject);
    SetTitleOnlyFrame(this);
}

void TfrmINIyingshouADD::keyPressEvent(QKeyEvent *event)
{
    // Enter moves to the next field instead of reaching the dialog's default handling, so saving
    // needs the button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    TFormShowDialog::keyPressEvent(event);
}

void TfrmINIyingshouADD::FormShow()
{
    Db &db = frmData->db();
    eddate->setDate(QDate::currentDate());
    // Filling an editable combo selects its first item, so both edit texts are cleared after the
    // lists are filled.
    edcs->addItems(column(db.query(QStringLiteral(
        "select distinct fname from picuslink where FParentID<>0 and FHide=0 order by fname"))));
    edyewuyuan->addItems(column(db.query(QStringLiteral(
        "select distinct fyewuyuan from cqsaleshoukuan where fyewuyuan<>'' order by fyewuyuan"))));
    edcs->setEditText(QString());
    edyewuyuan->setEditText(QString());
    setWindowTitle(str(kCaption) +
                   (l_IFNEW ? QStringLiteral(" 【新增】") : QStringLiteral(" 【编辑】")));
    // A new entry keeps today's date and empty fields.
    if (l_IFNEW)
        return;
    OpeningReceivable row;
    // When the row cannot be read, the form stays empty and loadedStamp_ stays unset.
    if (!ReadOpeningReceivable(db, l_InterID, row))
        return;
    loadedStamp_ = row.loadedStamp;
    edcs->setEditText(row.customer);
    edyewuyuan->setEditText(row.salesman);
    edmemo->setText(row.memo);
    eddate->setDate(QDate::fromString(row.date, QStringLiteral("yyyy-MM-dd")));
    edamount->setText(row.amount);
}

void TfrmINIyingshouADD::btnYESClick()
{
    OpeningReceivable row;
    // A new entry is saved with id "0"; the id that comes back is kept in l_InterID.
    row.id = l_IFNEW ? QStringLiteral("0") : l_InterID;
    row.customer = edcs->currentText();
    row.salesman = edyewuyuan->currentText();
    row.amount = edamount->text();
    row.date = eddate->date().toString(QStringLiteral("yyyy-MM-dd"));
    row.memo = edmemo->text();
    // The stamp read at load goes back with the row for the save to check against.
    row.loadedStamp = loadedStamp_;
    QString id;
    const BillSaveRefusal r = SaveOpeningReceivable(frmData->db(), row, &id);
    if (!r.message.isEmpty()) {
        Msg::info(r.message, this);
        // The refusal names a widget by object name, which is why each field sets one; no match
        // leaves focus where it is.
        if (QWidget *w = findChild<QWidget *>(r.focus))
            w->setFocus();
        return;
    }
    l_InterID = id;
    l_IFOK = true;
    accept();
}

} // namespace vorda
