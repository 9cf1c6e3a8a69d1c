/*
 * Lists delivery notes in a dialog for work on many bills at once, with one shared window and two
 * kinds built on it: batch print or sign-back, and batch status change. A search stops any earlier
 * reading, resets the grid and starts a fresh BatchCells through beginBills, which the grid then
 * reads cell by cell. The background read hands each part to appendBills on the window, and
 * endBills closes the list and fits the columns over every bill. beginBills must run before
 * appendBills, fitColumns or billsShown, since they all read cells_. Each batch action takes the
 * ticked bills with the stamps they were listed with, runs, and ends in finishBatch, which
 * reports, logs and searches again.
 */
#include "salelists/frmsalebatch.h"

#include "base/BillStatus.h"
#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "bills/BillStatusService.h"
#include "bills/BillTraits.h"
#include "lists/ui_BillListGrid.h"
#include "printing/BillPrint.h"
#include "printing/frmbillprintselect.h"
#include "printing/ui_BillPrintRun.h"
#include "printing/ui_Report.h"
#include "ui/CommandButton.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/SearchField.h"
#include "ui/WindowRegistry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <deque>
#include <memory>
#include <stdexcept>

namespace vorda {

namespace {

// Gives every search box the same minimum width of 220 pixels.
QComboBox *newSearchBox(const char *name, QWidget *parent)
{
    QComboBox *box = NewSearchField(parent, QString::fromLatin1(name));
    box->setMinimumWidth(220);
    return box;
}

// Used for the two days in the export's sheet name.
QString dayText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Indexed by column number from 0 to ColCount - 1 in InitGrid and fitColumns, so it must hold a
// title for each column in the order of the Col constants.
const char *const kTitles[] = {"",         "FInterID", "选择", "日期", "单号", "状态",
                               "客户名称", "数量",     "单位", "金额", "备注"};

} // namespace

// --- the shared list ---

SaleBatchWindow::SaleBatchWindow(QWidget *parent) : QDialog(parent)
{
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    ltitle = new QLabel(this);
    ltitle->setObjectName(QStringLiteral("ltitle"));
    QFont big = ltitle->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    ltitle->setFont(big);
    layout->addWidget(ltitle);

    searchBand = new QWidget(this);
    searchBand->setObjectName(QStringLiteral("psearch"));
    auto *searchRow = new QHBoxLayout(searchBand);
    searchRow->setContentsMargins(0, 0, 0, 0);
    dtpfrom = NewDatePicker(QStringLiteral("dtpfrom"), searchBand);
    dtpto = NewDatePicker(QStringLiteral("dtpto"), searchBand);
    sbsearch = NewCommandButton("sbsearch", "搜索", QString(), searchBand);
    searchRow->addWidget(new QLabel(QStringLiteral("日期:   从"), searchBand));
    searchRow->addWidget(dtpfrom);
    searchRow->addWidget(new QLabel(QStringLiteral("到"), searchBand));
    searchRow->addWidget(dtpto);
    searchRow->addWidget(sbsearch);
    searchRow->addStretch(1);
    layout->addWidget(searchBand);

    toolBand = new QWidget(this);
    toolBand->setObjectName(QStringLiteral("ptool"));
    auto *toolRow = new QHBoxLayout(toolBand);
    toolRow->setContentsMargins(0, 0, 0, 0);
    sballyes = NewCommandButton("sballyes", "全选", QString(), toolBand);
    sballno = NewCommandButton("sballno", "取消", QString(), toolBand);
    sbexcel = NewCommandButton("sbexcel", "导出", QString(), toolBand);
    toolRow->addWidget(sballyes);
    toolRow->addWidget(sballno);
    toolRow->addWidget(sbexcel);
    toolRow->addStretch(1);
    layout->addWidget(toolBand);

    advgrid = new DataGrid(this);
    // billsShown reads cells_, which exists only once beginBills has run.
    reading_ = std::make_unique<GridReading>(*advgrid, [this] { return billsShown(); });
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setSortOnHeaderClick(false);
    advgrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(advgrid, 1);

    // The default range is the current month, from day 1 to its last day (30 in a 30-day month).
    const QDate today = Today();
    dtpfrom->setDate(QDate(today.year(), today.month(), 1));
    dtpto->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    InitGrid();

    connect(sbsearch, &QPushButton::clicked, this, &SaleBatchWindow::sbsearchClick);
    connect(sballyes, &QPushButton::clicked, this, &SaleBatchWindow::sballyesClick);
    connect(sballno, &QPushButton::clicked, this, &SaleBatchWindow::sballnoClick);
    connect(sbexcel, &QPushButton::clicked, this, &SaleBatchWindow::sbexcelClick);
}

// FormShow runs only on the first show, so showing the window again keeps its search and ticks.
void SaleBatchWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

// The customers' reader is made on first use and kept. The names are read from the database in the
// background and then put into the box without losing what the user typed. The box is captured by
// reference, so it must outlive the reading, which the destructor stops.
void SaleBatchWindow::fillCustomers(QComboBox &box)
{
    if (!customers_)
        customers_ = std::make_unique<FieldListsReading>(*this);
    customers_->start(frmData->db(), {{[](Db &db) { return SaleBatchCustomers(db); },
                                       [&box](const QStringList &names) {
                                           ShowItemsKeepingText(box, names);
                                       }}});
}

SaleBatchWindow::~SaleBatchWindow()
{
    reading_.reset(); // stopped while the bills it adds to are still there
    customers_.reset();
}

// The grid starts with three rows: the titles in row 0, one empty row and the footer.
void SaleBatchWindow::InitGrid()
{
    DataGrid::UpdateScope update(*advgrid);
    advgrid->clearMerges();
    advgrid->setColCount(ColCount);
    advgrid->setFooterVisible(true);
    advgrid->setRowCount(3);
    advgrid->clearRows(1, 2);
    for (int c = 0; c < ColCount; ++c)
        advgrid->setCells(c, 0, QString::fromUtf8(kTitles[c]));
    for (int c : {ColTick, ColStatus, ColUnit})
        advgrid->setColAlignment(c, Qt::AlignCenter);
    for (int c : {ColQty, ColAmount})
        advgrid->setColAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // The footer's colour is set here and again in appendBills each time the footer moves to a new
    // row.
    advgrid->setRowColor(advgrid->footerRow(), QColor(0xf4, 0xc6, 0xd8));
}

// The bills as the grid shows them, formatted when a cell is painted: a year of bills costs its
// values and no text per cell.
struct BatchCells {
    // Grows by each part read without moving the bills before it (a vector moved all of them at
    // each doubling, in one turn of the window).
    std::deque<SaleBatchBill> bills;
    // The number masks taken from SysParas.qtyround and SysParas.jineround in beginBills, applied
    // by FormatFloat each time a cell is painted.
    QString qtyMask, amountMask;
    // What the widths fit, kept as the bills come (fitting over every bill at the end would
    // stop the window): per column the first row of its longest text, and the first rows of
    // the least and the greatest quantity and amount (0: no bill yet).
    std::vector<int> longestRow = std::vector<int>(SaleBatchWindow::ColCount, 0);
    int qtyLow = 0, qtyHigh = 0, amountLow = 0, amountHigh = 0;

    // Takes the bills from row `from` on into the widths' rows.
    void measure(int from)
    {
        // Rows are 1-based, with bill r at bills[r - 1]. The strict comparisons keep the first of
        // equal values: with quantities 3, 7 and 7, qtyHigh stays at row 2.
        const auto extremes = [this](int r, double SaleBatchBill::*value, int &low, int &high) {
            if (low == 0 || bills[r - 1].*value < bills[low - 1].*value)
                low = r;
            if (high == 0 || bills[r - 1].*value > bills[high - 1].*value)
                high = r;
        };
        // Runs from `from` through the last bill inclusive, so only the bills just added are
        // looked at.
        for (int r = from; r <= static_cast<int>(bills.size()); ++r) {
            extremes(r, &SaleBatchBill::qty, qtyLow, qtyHigh);
            extremes(r, &SaleBatchBill::amount, amountLow, amountHigh);
            for (int c :
                 {SaleBatchWindow::ColDate, SaleBatchWindow::ColBillNo, SaleBatchWindow::ColStatus,
                  SaleBatchWindow::ColCustomer, SaleBatchWindow::ColMemo}) {
                int &longest = longestRow[size_t(c)];
                // Compares lengths in characters, not pixels. fitColumns measures only the
                // winner's pixel width.
                if (longest == 0 || text(c, r).size() > text(c, longest).size())
                    longest = r;
            }
        }
    }

    // Rows outside 1 to the bill count give an empty text, so the title and footer rows get
    // nothing from this source.
    QString text(int col, int row) const
    {
        if (row < 1 || row > static_cast<int>(bills.size()))
            return QString();
        const SaleBatchBill &b = bills[row - 1];
        switch (col) {
        case SaleBatchWindow::ColNo:
            // The row number is the row itself, so it is never stored with the bill.
            return QString::number(row);
        case SaleBatchWindow::ColId:
            return QString::number(b.id);
        case SaleBatchWindow::ColDate:
            return b.date;
        case SaleBatchWindow::ColBillNo:
            return b.billNo;
        case SaleBatchWindow::ColStatus:
            return b.status;
        case SaleBatchWindow::ColCustomer:
            return b.customer;
        case SaleBatchWindow::ColQty:
            return FormatFloat(qtyMask, b.qty);
        case SaleBatchWindow::ColAmount:
            return FormatFloat(amountMask, b.amount);
        case SaleBatchWindow::ColMemo:
            return b.memo;
        default:
            return QString();
        }
    }
};

// Fills the whole list in one go through the same steps as a search. The vector is copied because
// appendBills takes its bills by move.
void SaleBatchWindow::LoadBillList(const std::vector<SaleBatchBill> &bills)
{
    beginBills();
    appendBills(std::vector<SaleBatchBill>(bills));
    endBills();
}

void SaleBatchWindow::beginBills()
{
    // Each search gets a new BatchCells. The grid's cell source below holds its own shared
    // pointer, so the grid never paints from bills that have been freed.
    cells_ = std::make_shared<BatchCells>(BatchCells{{}, SysParas.qtyround, SysParas.jineround});
    qty_ = amount_ = 0;
    DataGrid::UpdateScope update(*advgrid);
    advgrid->setRowCount(3);
    // Empties rows 1 to 2, the placeholder row and the footer left by InitGrid.
    advgrid->clearRows(1, advgrid->rowCount() - 1);
    auto cells = cells_;
    advgrid->gridModel()->setCellSource(
        [cells](int col, int row) { return cells->text(col, row); });
    const int footer = advgrid->footerRow();
    advgrid->mergeCells(ColDate, footer, 2);
    // With 2 footer decimals the format becomes "%.2f". The footer cells are formatted with it in
    // appendBills.
    advgrid->setFloatFormat(QStringLiteral("%.%1f").arg(SaleBatchFooterDecimals()));
}

void SaleBatchWindow::appendBills(std::vector<SaleBatchBill> &&bills)
{
    // An empty part is skipped only when bills are already listed. On an empty list it still runs,
    // so a search with no result still gets its footer, with totals of 0.
    if (bills.empty() && !cells_->bills.empty())
        return;
    // With 40 bills held and 25 new ones, from is 41 and count is 65.
    const int from = static_cast<int>(cells_->bills.size()) + 1;
    cells_->bills.insert(cells_->bills.end(), std::make_move_iterator(bills.begin()),
                         std::make_move_iterator(bills.end()));
    const int count = static_cast<int>(cells_->bills.size());
    DataGrid::UpdateScope update(*advgrid);
    // The footer moves down: the row it leaves becomes a plain row of the list.
    advgrid->clearMerges();
    // Clears the old footer row before it becomes the row of a bill.
    advgrid->clearRows(advgrid->footerRow(), 1);
    // One title row, the bills (at least one row, even with no bills) and the footer: 65 bills
    // give 67 rows.
    advgrid->setRowCount(std::max(1, count) + 2);
    for (int r = from; r <= count; ++r) {
        // Only the new rows get a checkbox, unticked, so ticks on earlier rows are kept.
        advgrid->addCheckBox(ColTick, r, false);
        // The sums of the values, never of the rounded cells.
        qty_ += cells_->bills[r - 1].qty;
        amount_ += cells_->bills[r - 1].amount;
    }
    // Only the new rows are measured. The rows kept from earlier parts stay valid because the
    // deque never moves them.
    cells_->measure(from);
    const int footer = advgrid->footerRow();
    advgrid->setRowColor(footer, QColor(0xf4, 0xc6, 0xd8));
    advgrid->mergeCells(ColDate, footer, 2);
    advgrid->setCells(ColStatus, footer, QStringLiteral("合计"));
    // Uses the float format set in beginBills.
    advgrid->setCells(ColQty, footer, advgrid->formatFloat(qty_));
    advgrid->setCells(ColAmount, footer, advgrid->formatFloat(amount_));
    // The first screen sets the widths; the whole list sets them again at the end.
    if (from == 1)
        fitColumns();
}

int SaleBatchWindow::billsShown() const
{
    return static_cast<int>(cells_->bills.size());
}

// The empty append draws the footer even when no part came. The second fit covers every bill, not
// just the first part.
void SaleBatchWindow::endBills()
{
    appendBills({});
    fitColumns();
}

// Each column's width is the larger of its title in the header font and its widest text in the
// grid font, plus 16. Texts are compared by length first, so only the winner is measured. The
// footer cell starts the race so that 合计 and the totals always fit.
void SaleBatchWindow::fitColumns()
{
    const BatchCells &cells = *cells_;
    const int count = static_cast<int>(cells.bills.size());
    // Each column as wide as its title or its longest text (the cells are not stored).
    const QFontMetrics metrics(advgrid->font());
    const QFontMetrics captions(advgrid->horizontalHeader()->font());
    for (int c = 0; c < ColCount; ++c) {
        QString widest = advgrid->cells(c, advgrid->footerRow());
        std::vector<int> rows; // the rows whose texts may be the longest
        // The last row number is the longest one. For quantity and amount, both the least and the
        // greatest value are tried, since a minus sign can make the least one the longest.
        if (c == ColNo)
            rows = {count};
        else if (c == ColQty)
            rows = {cells.qtyLow, cells.qtyHigh};
        else if (c == ColAmount)
            rows = {cells.amountLow, cells.amountHigh};
        else
            rows = {cells.longestRow[size_t(c)]};
        for (int r : rows) {
            const QString t = cells.text(c, r);
            if (t.size() > widest.size())
                widest = t;
        }
        advgrid->setColWidth(c, std::max(captions.horizontalAdvance(QString::fromUtf8(kTitles[c])),
                                         metrics.horizontalAdvance(widest)) +
                                    16);
    }
    // The tick and number columns get minimum widths. The id and unit columns are hidden by a
    // width of 0, but tickedBills and advgridDblClick still read the id.
    advgrid->setColWidth(ColTick, std::max(advgrid->colWidth(ColTick), 40));
    advgrid->setColWidth(ColNo, std::max(advgrid->colWidth(ColNo), 36));
    advgrid->setColWidth(ColId, 0);
    advgrid->setColWidth(ColUnit, 0);
}

// The earlier reading is stopped first, so its parts end before the list is started anew. The date
// range, mode and search text are copied into the reader so that the background work reads no
// widgets.
void SaleBatchWindow::sbsearchClick()
{
    reading_->stop();
    InitGrid();
    beginBills();
    const DateRange range{dtpfrom->date(), dtpto->date()};
    const SaleBatchMode m = mode();
    const QString text = searchText();
    // The first screen of bills shows at once, the rest while the user looks.
    reading_->start(
        frmData->db(),
        [this, m, range, text](Db &db, BackgroundReader::Read &read) {
            ReadSaleBatchInParts(
                db, m, range, text, ListReading::kFirstPart,
                [this, &read](std::vector<SaleBatchBill> &&part) {
                    // The part is moved into a shared pointer so that the closure handed to the
                    // window can be copied and still moves the bills into appendBills.
                    auto bills = std::make_shared<std::vector<SaleBatchBill>>(std::move(part));
                    read.handOver([this, bills] {
                        appendBills(std::move(*bills));
                        reading_->showProgress();
                    });
                },
                [&read] { read.checkStopped(); });
        },
        [this](const QString &failure) {
            // Runs when the read ends, on failure too, so the footer and widths are always drawn.
            // An empty failure text shows no message.
            endBills();
            if (!failure.isEmpty())
                Msg::error(failure, this);
        });
    // The search is logged as soon as it starts, whatever its outcome.
    ReportErrors(this, [&] {
        WriteOperationLog(ltitle->text(), QStringLiteral("查询"), QStringLiteral("报表查询"));
    });
}

void SaleBatchWindow::sballyesClick()
{
    advgrid->completeRows(); // every bill of the search, not only those read so far
    for (int r = 1; r <= advgrid->lastDataRow(); ++r)
        if (advgrid->hasCheckBox(ColTick, r))
            advgrid->setChecked(ColTick, r, true);
}

void SaleBatchWindow::sballnoClick()
{
    // Only rows read so far are unticked. Rows still to come arrive unticked anyway.
    for (int r = 1; r <= advgrid->lastDataRow(); ++r)
        if (advgrid->hasCheckBox(ColTick, r))
            advgrid->setChecked(ColTick, r, false);
}

// Each ticked row's id comes from the hidden id column. Rows whose text KeyFromText does not take
// as a key are skipped. A ticked id with no listed bill gets an empty stamp from QHash::value.
std::vector<BatchBill> SaleBatchWindow::tickedBills() const
{
    std::vector<BatchBill> bills;
    // The stamp each bill was listed with: the batch changes a bill only while it is still so.
    QHash<qint64, QString> stamps;
    if (cells_)
        for (const SaleBatchBill &b : cells_->bills)
            stamps.insert(b.id, b.stamp);
    for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
        if (!advgrid->hasCheckBox(ColTick, r) || !advgrid->isChecked(ColTick, r))
            continue;
        if (const auto id = KeyFromText(advgrid->cells(ColId, r)))
            bills.push_back(
                {*id, stamps.value(*id), advgrid->cells(ColBillNo, r).trimmed(), ShownIn::List});
    }
    return bills;
}

// The export needs right 115013. The button stays disabled while it runs, and the scope guard
// enables it again even when an error is thrown.
void SaleBatchWindow::sbexcelClick()
{
    if (!CheckPermissionOrTell(115013, this))
        return;
    sbexcel->setEnabled(false);
    const auto restore = qScopeGuard([this] { sbexcel->setEnabled(true); });
    // The sheet is named after the search text, followed by the two days in yyyy-MM-dd joined by 至
    // in parentheses.
    const QString sheet = searchText() + QStringLiteral("(") + dayText(dtpfrom->date()) +
                          QStringLiteral("至") + dayText(dtpto->date()) + QStringLiteral(")");
    ReportErrors(this, [&] {
        ExportGridToExcel(*advgrid, TSAVEGRID{QString(), sheet}, this);
        WriteOperationLog(ltitle->text(), QStringLiteral("导出"), QStringLiteral("报表数据导出"));
    });
}

// A message shows only when some bill was changed or left. A log entry is written only for a
// non-empty action. The list is always searched again, so every row shows its stored state.
void SaleBatchWindow::finishBatch(const BatchOutcome &outcome, const QString &done,
                                  const QString &action, const QString &memo)
{
    if (!outcome.changed.isEmpty() || !outcome.left.empty())
        Msg::info(outcome.report(done), this);
    if (!action.isEmpty())
        ReportErrors(this, [&] { WriteOperationLog(ltitle->text(), action, memo); });
    sbsearchClick();
}

// --- batch print and sign-back ---

TfrmSaleBatch::TfrmSaleBatch(QWidget *parent) : SaleBatchWindow(parent)
{
    setObjectName(QStringLiteral("TfrmSaleBatch"));
    setWindowTitle(QStringLiteral("批量签回与打印"));
    edcs = newSearchBox("edcs", searchBand);
    // The base constructor gave searchBand a QHBoxLayout, which makes this cast hold. The customer
    // box goes before the date pickers.
    auto *searchRow = static_cast<QHBoxLayout *>(searchBand->layout());
    searchRow->insertWidget(0, new QLabel(QStringLiteral("客户名称:"), searchBand));
    searchRow->insertWidget(1, edcs);

    auto *toolRow = static_cast<QHBoxLayout *>(toolBand->layout());
    pprint = new QWidget(toolBand);
    pprint->setObjectName(QStringLiteral("pprint"));
    sbbatchprint = NewCommandButton("sbbatchprint", "批量打印", QString(), pprint);
    auto *printRow = new QHBoxLayout(pprint);
    printRow->setContentsMargins(0, 0, 0, 0);
    printRow->addWidget(sbbatchprint);
    pqianhui = new QWidget(toolBand);
    pqianhui->setObjectName(QStringLiteral("pqianhui"));
    sbbatchqianhui = NewCommandButton("sbbatchqianhui", "批量签回", QString(), pqianhui);
    auto *signRow = new QHBoxLayout(pqianhui);
    signRow->setContentsMargins(0, 0, 0, 0);
    signRow->addWidget(sbbatchqianhui);
    // Indices 3 and 4 come after tick all, tick none and export. FormShow shows only one of the
    // two bands.
    toolRow->insertWidget(3, pprint);
    toolRow->insertWidget(4, pqianhui);

    GridppReport = new Report(this);
    GridppReport->setObjectName(QStringLiteral("GridppReport"));

    connect(sbbatchprint, &QPushButton::clicked, this, &TfrmSaleBatch::sbbatchprintClick);
    connect(sbbatchqianhui, &QPushButton::clicked, this, &TfrmSaleBatch::sbbatchqianhuiClick);
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int) { advgridDblClick(); });
}

TfrmSaleBatch::~TfrmSaleBatch() = default;

SaleBatchMode TfrmSaleBatch::mode() const
{
    // l_TYPE 2 selects sign-back. Any other value selects print.
    return l_TYPE == 2 ? SaleBatchMode::SignBack : SaleBatchMode::Print;
}

QString TfrmSaleBatch::searchText() const
{
    return edcs->currentText().trimmed();
}

// l_cs fills the customer box. It must be set before the first show, since FormShow runs only
// once.
void TfrmSaleBatch::FormShow()
{
    edcs->clear();
    const bool signBack = l_TYPE == 2;
    ltitle->setText(signBack ? QStringLiteral("批量签回 - 送货单")
                             : QStringLiteral("批量打印 - 送货单"));
    pprint->setVisible(!signBack);
    pqianhui->setVisible(signBack);
    edcs->setEditText(l_cs);
    fillCustomers(*edcs);
    sbsearchClick();
}

// Ignores the title and footer rows and rows with no id before asking for right 110210.
void TfrmSaleBatch::advgridDblClick()
{
    const int row = advgrid->row();
    if (row < 1 || row > advgrid->lastDataRow())
        return;
    const QString id = advgrid->cells(ColId, row).trimmed();
    if (id.isEmpty())
        return;
    if (!CheckPermissionOrTell(110210, this))
        return;
    // Shown beside this window: the batch neither waits for it nor reloads after it.
    const BillOpener *opener = FindBillOpener(QString::fromLatin1(kModelessSaleBillOpener));
    if (!opener) {
        Msg::info(QStringLiteral("本程序不含销售送货单窗口，无法打开这张单据。"), this);
        return;
    }
    ReportErrors(this, [&] { (*opener)(id, this); });
}

// Kind 103 is the print kind also given to the print select dialog. For each bill, its data are
// loaded, the stamp is checked, the bill is printed and then recorded as sent. A non-empty text
// returned for a bill is its refusal.
BatchOutcome PrintSaleBatch(Report &report, Db &db, const std::vector<BatchBill> &bills,
                            const std::optional<PrintLog> &log)
{
    BillPrintJob job;
    job.kind = 103;
    job.option = PrintAllData;
    job.bills = bills;
    bool logged = false;
    return RunBillBatch(
        bills,
        [&](const BatchBill &b) {
            SetBillData(report, db, job, b.id);
            // A bill stored otherwise since it was listed is neither printed nor stamped: asked
            // once its data are read, so that what is printed is the listed bill's.
            if (QString stale = PrintedBillRefusal(db, job.kind, b); !stale.isEmpty())
                return stale;
            // A failed print throws, with the report's own error or 打印失败 when it gives none, and
            // RunBillBatch receives the throw.
            if (!report.Print(false))
                throw std::runtime_error((report.errorString().isEmpty()
                                              ? QStringLiteral("打印失败")
                                              : report.errorString())
                                             .toStdString());
            QString stale;
            // The log goes only with the first send. logged is set after it whether or not a log
            // was given.
            RecordPrintSent(db, job.kind, &b, log && !logged ? &*log : nullptr, SysParas.UserName,
                            QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"), &stale);
            logged = true;
            return stale;
        },
        true);
}

// Needs right 110213 and at least one ticked bill. With no fixed template in SysParas.ONLYMODULE,
// the user picks one in the dialog. Otherwise the stored template prints every bill.
void TfrmSaleBatch::sbbatchprintClick()
{
    if (!CheckPermissionOrTell(110213, this))
        return;
    const std::vector<BatchBill> bills = tickedBills();
    if (bills.empty()) {
        Msg::info(QStringLiteral("您还没有选择批量打印的单据!"), this);
        return;
    }
    // Logged by the run with the first print it sent: a batch refused or cancelled logs nothing.
    const PrintLog log{ltitle->text(), QStringLiteral("打印"), QStringLiteral("批量打印")};
    const QString fixed = SysParas.ONLYMODULE.trimmed();
    if (fixed.isEmpty()) {
        // The dialog's run prints every bill with the template the user picks and marks each
        // one as its print is sent.
        ReportErrors(this, [&] {
            Tfrmbillprintselect dialog(this);
            dialog.l_InterID.clear();
            dialog.l_Shown = bills;
            dialog.l_GongnengID = 103;
            dialog.l_IfPreview = 0;
            dialog.l_Log = log;
            ModalDialogs::exec(dialog);
        });
        // An empty outcome and action show no message and write no log: the list is only searched
        // again.
        finishBatch({}, QString(), QString(), QString());
        return;
    }
    BatchOutcome outcome;
    bool ran = false;
    ReportErrors(this, [&] {
        Db &db = frmData->db();
        const QString problem = LoadStoredTemplate(
            *GridppReport, db, fixed,
            QStringLiteral("打印模板不存在，请检查！如果此情况还存在，请到参数设置中取消指定送货单"
                           "打印模板。"));
        // A missing template warns and leaves ran false, so the list is not searched again. A
        // thrown error does the same.
        if (!problem.isEmpty()) {
            Msg::warning(problem, this);
            return;
        }
        PreparePrinterAndLogo(*GridppReport);
        outcome = PrintSaleBatch(*GridppReport, db, bills, log);
        ran = true;
    });
    if (ran)
        finishBatch(outcome, QStringLiteral("批量打印完成，已打印 "), QString(), QString());
}

// Needs right 110216. When ReportErrors reports a failure, no outcome is shown and the list is not
// searched again.
void TfrmSaleBatch::sbbatchqianhuiClick()
{
    if (!CheckPermissionOrTell(110216, this))
        return;
    Db &db = frmData->db();
    BatchOutcome outcome;
    if (!ReportErrors(this, [&] { outcome = SignBackBatch(db, tickedBills()); }))
        return;
    finishBatch(outcome, QStringLiteral("批量签回完成，已签回 "), QStringLiteral("签回"),
                QStringLiteral("批量签回"));
}

// --- batch status change ---

TfrmSaleBatchUpdateStatus::TfrmSaleBatchUpdateStatus(QWidget *parent) : SaleBatchWindow(parent)
{
    setObjectName(QStringLiteral("TfrmSaleBatchUpdateStatus"));
    setWindowTitle(QStringLiteral("批量更改单据状态"));
    ltitle->setText(QStringLiteral("批量更改单据状态-送货单"));
    edsearchcontent = newSearchBox("edsearchcontent", searchBand);
    const QString hint = QStringLiteral("录入单据上的内容试试吧。可输入多个条件，以空格分隔");
    edsearchcontent->setToolTip(hint);
    edsearchcontent->lineEdit()->setPlaceholderText(hint);
    auto *searchRow = static_cast<QHBoxLayout *>(searchBand->layout());
    searchRow->insertWidget(0, new QLabel(QStringLiteral("检索内容:"), searchBand));
    searchRow->insertWidget(1, edsearchcontent, 1);

    auto *toolRow = static_cast<QHBoxLayout *>(toolBand->layout());
    lbl1 = new QLabel(QStringLiteral("选择状态:"), toolBand);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    auto radio = [&](const char *name, const char *text) {
        auto *rb = new QRadioButton(QString::fromUtf8(text), toolBand);
        rb->setObjectName(QString::fromLatin1(name));
        return rb;
    };
    rb1 = radio("rb1", "未打印");
    rb2 = radio("rb2", "已打印");
    rb3 = radio("rb3", "已签回");
    rb5 = radio("rb5", "已收款");
    rb4 = radio("rb4", "已作废");
    // A QButtonGroup is exclusive by default, so at most one status is checked.
    auto *group = new QButtonGroup(this);
    // Inserting the label and five radios at 2 to 7 moves export to index 8, so the change button
    // at at + 1, 9, follows export.
    int at = 2; // after tick all and none; export and the change follow the statuses
    toolRow->insertWidget(at++, lbl1);
    for (QRadioButton *rb : {rb1, rb2, rb3, rb5, rb4}) {
        group->addButton(rb);
        toolRow->insertWidget(at++, rb);
    }
    sbbatchqianhui = NewCommandButton("sbbatchqianhui", "批量更改状态", QString(), toolBand);
    toolRow->insertWidget(at + 1, sbbatchqianhui);
    connect(sbbatchqianhui, &QPushButton::clicked, this,
            &TfrmSaleBatchUpdateStatus::sbbatchqianhuiClick);
}

QString TfrmSaleBatchUpdateStatus::searchText() const
{
    return edsearchcontent->currentText().trimmed();
}

// The search box starts empty and gets the customer names as suggestions before the first search.
void TfrmSaleBatchUpdateStatus::FormShow()
{
    edsearchcontent->clear();
    edsearchcontent->setEditText(QString());
    fillCustomers(*edsearchcontent);
    sbsearchClick();
}

// The status is the checked radio's own text. Nothing checked stops the change before the rights
// check for 110219.
void TfrmSaleBatchUpdateStatus::sbbatchqianhuiClick()
{
    QString status;
    for (QRadioButton *rb : {rb1, rb2, rb3, rb4, rb5})
        if (rb->isChecked()) {
            status = rb->text();
            break;
        }
    if (status.isEmpty()) {
        Msg::info(QStringLiteral("请选择一种状态，才能开始更新操作！"), this);
        return;
    }
    if (!CheckPermissionOrTell(110219, this))
        return;
    Db &db = frmData->db();
    const BillTraits &traits = DeliveryNoteTraits();
    // Each ticked bill goes through SetBillStatus with its listed stamp. The delivery note's
    // caption is passed along with the new status.
    const BatchOutcome outcome = RunBillBatch(tickedBills(), [&](const BatchBill &b) {
        return SetBillStatus(db, traits, b, status, traits.captionText());
    });
    // Each changed bill has its own log entry.
    finishBatch(outcome, QStringLiteral("批量更改状态完成，已更改为【%1】的有 ").arg(status),
                QString(), QString());
}

} // namespace vorda
