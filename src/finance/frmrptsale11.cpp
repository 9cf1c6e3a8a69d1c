/*
 * Shows a customer sales statement: the delivery and return lines of a date range that match free
 * search words, read into the grid by ListReading, with a panel of balance figures beneath it and
 * commands to export, print and set up the grid. The first show runs FormShow, which loads the
 * customer names into the search combo and searches straight away. sbsearchClick fills the grid
 * through FillReport, writes the log, computes the panel, and keeps the search in last_; printing,
 * and widening a hidden column, both work from that record. Only the fields of visible columns are
 * read, so widening a zero-width column runs the last search again with its field. Printing first
 * finishes the background read, then writes paid amounts for the listed bills when the panel is
 * shown, and passes the print rows to the print selection dialog.
 */
#include "finance/frmrptsale11.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "db/frmgridsetting.h"
#include "finance/SaleStatement.h"
#include "lists/ReportRows.h"
#include "lists/ui_BillListGrid.h"
#include "printing/BillPrint.h"
#include "printing/frmbillprintselect.h"
#include "reports/SaleReport.h"
#include "reports/frmreportbase.h"
#include "ui/CommandButton.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace vorda {

namespace {

constexpr int kExportRight = 110513;
constexpr int kPrintRight = 110513;

// The object name is set so that style sheets and findChild can reach each label. A bold label
// gets a bold copy of its own font.
QLabel *newLabel(const char *name, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

struct TfrmRptSale11::Search {
    DateRange range;
    QString words;
    StatementPanel panel;
    std::vector<StatementBill> bills; // only with the panel: the bills a print writes
};

// The destructor is defaulted here, where Search is a complete type, because last_ is a
// std::unique_ptr<Search>.
TfrmRptSale11::~TfrmRptSale11() = default;

TfrmRptSale11::TfrmRptSale11(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmRptSale11"));
    setWindowTitle(QStringLiteral("客户销售对账单"));
    setMinimumWidth(kMinWidth);

    ptitle = new QLabel(QStringLiteral(" 销售对账单"), this);
    ptitle->setObjectName(QStringLiteral("ptitle"));
    ptitle->setFixedHeight(61);
    ptitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ptitle->setStyleSheet(QStringLiteral("#ptitle { background: #c8c8c8; }"));
    QFont big(QStringLiteral("黑体"));
    big.setPixelSize(21);
    big.setBold(true);
    ptitle->setFont(big);

    auto *Panel22 = new QWidget(ptitle);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    // Panel22 is a child of ptitle and would otherwise inherit the large bold title font; it takes
    // the window's font instead.
    Panel22->setFont(font());
    sbsearch = NewCommandButton("sbsearch", "生成报表", "搜索", Panel22);
    dates_ = new DateRangeEdit(Panel22);
    dtpfrom = dates_->from();
    dtpend = dates_->to();
    spb = new QuickDateButton(dates_, QuickDateButton::Items::All, Panel22);
    lcscaption = new QLabel(QStringLiteral("检索内容:"), Panel22);
    lcscaption->setObjectName(QStringLiteral("lcscaption"));
    edsearchcontent = NewReportKeyCombo(Panel22, QStringLiteral("edsearchcontent"));
    edsearchcontent->setToolTip(
        QStringLiteral("录入送货单上的内容试试吧。可输入多个条件，以空格分隔"));
    auto *row = new QHBoxLayout(Panel22);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(lcscaption);
    row->addWidget(edsearchcontent);
    row->addWidget(spb);
    row->addWidget(dates_);
    row->addWidget(sbsearch);
    auto *titleRow = new QHBoxLayout(ptitle);
    titleRow->setContentsMargins(0, 4, 8, 4);
    titleRow->addStretch(1);
    titleRow->addWidget(Panel22);

    auto *Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground set.
    Panel7->setAttribute(Qt::WA_StyledBackground);
    Panel7->setStyleSheet(QStringLiteral("#Panel7 { background: rgb(187, 187, 255); }"));
    sbexcel = NewCommandButton("sbexcel", "导出", "导出EXCEL", Panel7);
    sbprint = NewCommandButton("sbprint", "打印", "打印", Panel7);
    sbmore = NewCommandButton("sbmore", "更多", "更多其它功能", Panel7);
    auto *bar = new QHBoxLayout(Panel7);
    bar->setContentsMargins(0, 1, 4, 1);
    bar->addStretch(1);
    bar->addWidget(sbexcel);
    bar->addWidget(sbprint);
    bar->addWidget(sbmore);
    pmmore = new QMenu(this);
    pmmore->setObjectName(QStringLiteral("pmmore"));
    ngridsetting = pmmore->addAction(QStringLiteral("表格属性设置"));
    ngridsetting->setObjectName(QStringLiteral("ngridsetting"));
    nsavegridproperty = pmmore->addAction(QStringLiteral("保存表格宽度和列顺序"));
    nsavegridproperty->setObjectName(QStringLiteral("nsavegridproperty"));

    advgrid = new DataGrid(this);
    reading_ = std::make_unique<ListReading>(*advgrid);
    customers_ = std::make_unique<FieldListsReading>(*this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setSortOnHeaderClick(true);
    // Cells are aligned as their column's layout row says (falign).
    advgrid->setAlignFromSettings(true);
    advgrid->setFooterVisible(true);

    PBUTTOM = new QWidget(this);
    PBUTTOM->setObjectName(QStringLiteral("PBUTTOM"));
    auto *panel = new QGridLayout(PBUTTOM);
    panel->setContentsMargins(12, 6, 12, 6);
    panel->setHorizontalSpacing(24);
    L1 = newLabel("L1", PBUTTOM);
    L2 = newLabel("L2", PBUTTOM);
    L11 = newLabel("L11", PBUTTOM);
    L12 = newLabel("L12", PBUTTOM);
    C1 = newLabel("C1", PBUTTOM, true);
    C2 = newLabel("C2", PBUTTOM, true);
    C3 = newLabel("C3", PBUTTOM, true);
    C4 = newLabel("C4", PBUTTOM, true);
    int column = 0;
    // Each caption goes in row 0 and its value in row 1 below it, one pair per column. For
    // example, L11 sits over C3 in column 2.
    for (auto [caption, value] : {std::pair{L1, C1}, {L2, C2}, {L11, C3}, {L12, C4}}) {
        panel->addWidget(caption, 0, column);
        panel->addWidget(value, 1, column);
        ++column;
    }
    for (QLabel *c : {C1, C2, C3, C4})
        c->setText(QStringLiteral("0"));
    // The panel stays hidden until a search's StatementPanel says it is shown.
    PBUTTOM->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ptitle);
    layout->addWidget(Panel7);
    layout->addWidget(advgrid, 1);
    layout->addWidget(PBUTTOM);

    connect(sbsearch, &QPushButton::clicked, this, &TfrmRptSale11::sbsearchClick);
    // Picking a quick date range searches at once.
    connect(spb, &QuickDateButton::picked, sbsearch, &QPushButton::click);
    connect(sbexcel, &QPushButton::clicked, this, &TfrmRptSale11::sbexcelClick);
    connect(sbprint, &QPushButton::clicked, this, &TfrmRptSale11::sbprintClick);
    connect(sbmore, &QPushButton::clicked, this, [this] { pmmore->popup(QCursor::pos()); });
    connect(ngridsetting, &QAction::triggered, this, &TfrmRptSale11::ngridsettingClick);
    connect(nsavegridproperty, &QAction::triggered, this, &TfrmRptSale11::nsavegridpropertyClick);
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int r) { advgridDblClick(r); });
    connect(advgrid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int width) { columnWidened(logical + 1, width); });
}

QString TfrmRptSale11::module() const
{
    // The title text is trimmed, so " 销售对账单" gives "销售对账单". That name is the module for the
    // operation log and the export.
    return ptitle->text().trimmed();
}

void TfrmRptSale11::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    KeepFrameWideEnough(*this, kMinWidth);
    // FormShow runs only on the first show; later shows only keep the frame wide enough.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmRptSale11::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    KeepWideEnough(*this, kMinWidth);
}

void TfrmRptSale11::FormShow()
{
    KeepWideEnough(*this, kMinWidth);
    last_.reset();
    edsearchcontent->clear();
    edsearchcontent->setEditText(QString());
    // The customer names arrive through the callback, which keeps any text the user has already
    // typed in the combo.
    customers_->start(
        frmData->db(),
        {{[](Db &db) { return SaleReportQuery(db, SaleKey::Customer).keys(false); },
          [this](const QStringList &keys) { ShowItemsKeepingText(*edsearchcontent, keys); }}});
    dates_->setRange(DefaultReportRange(Today(), SysParas.AutoSearchDay));
    sbsearchClick();
}

QStringList TfrmRptSale11::shownFields() const
{
    // A column of width 0 shows nothing, neither its lines nor its footer sum (nor does the
    // export write it): its field is read when the column is widened.
    QStringList fields;
    for (int c = 1; c < advgrid->colCount(); ++c) {
        const TCols *settings = advgrid->colSettings(c);
        if (settings && !advgrid->isColumnHidden(c) && advgrid->colWidth(c) > 0)
            fields << settings->ffieldname;
    }
    return fields;
}

void TfrmRptSale11::columnWidened(int col, int width)
{
    // Widening is ignored while a fill runs, so size changes made during FillReport ask for
    // nothing. It is also ignored before any search, and when a column shrinks to zero width.
    if (filling_ || !last_ || width <= 0)
        return;
    const TCols *settings = advgrid->colSettings(col);
    // Nothing is read again for a field that is already read, or for a field the statement member
    // does not have (fieldIndex < 0).
    if (!settings || readFields_.contains(settings->ffieldname, Qt::CaseInsensitive) ||
        SaleStatementMember().fieldIndex(settings->ffieldname) < 0)
        return;
    // The lines of the last search again, now with the widened column's field; the columns as
    // the user has them. Should the read fail, the lines shown stay with the last search (told
    // once: the field already counts as read, so the rest of a drag asks for nothing more).
    StatementPanel panel = last_->panel;
    const DateRange range = last_->range;
    const QString words = last_->words;
    // layOut is false, so the columns keep the widths and order the user has set.
    if (ReportErrors(this, [&] { FillReport(range, words, false); }))
        last_->panel = std::move(panel);
}

void TfrmRptSale11::FillReport(const DateRange &range, const QString &words, bool layOut)
{
    Db &db = frmData->db();
    // Any read still running is stopped before last_ and the grid are replaced.
    reading_->stop();
    filling_ = true;
    // The guard clears filling_ on every exit, including a thrown error that ReportErrors catches.
    const auto filled = qScopeGuard([this] { filling_ = false; });
    if (layOut)
        LoadGridColumns(db, *advgrid, QString::fromUtf8(kStatementGridKey), 3);
    // readFields_ records what this read holds, which columnWidened checks before reading again.
    readFields_ = shownFields();
    const ListMember &member = SaleStatementMember(readFields_);
    // The new record starts with an empty panel and no bills. sbsearchClick fills the panel, and
    // the `listed` callback fills the bills.
    last_ = std::make_unique<Search>(Search{range, words, {}, {}});
    // Deliveries on white, returns shaded, as the lines come.
    const int typeField = member.fieldIndex(QStringLiteral("ftype"));
    // `from` is the first newly read result row; result row r is grid row r + 1. Type "1" is
    // white, "2" takes the palette's Dark colour, and any other type gets an invalid QColor.
    const auto shade = [this, typeField](const ListResult &result, int from) {
        DataGrid::UpdateScope update(*advgrid);
        const QColor white(Qt::white), dark = palette().color(QPalette::Dark);
        for (int r = from; r < result.rows(); ++r) {
            const QString t = result.text(r, typeField).trimmed();
            advgrid->setRowColor(r + 1, t == QLatin1String("1")   ? white
                                        : t == QLatin1String("2") ? dark
                                                                  : QColor());
        }
    };
    // The bills a print writes paid amounts on, once every line is read.
    const auto listed = [this, words](const QString &failure) {
        // Bills are taken only after a read without failure, with search words given and a result
        // present; otherwise they stay empty.
        if (last_ && failure.isEmpty() && !words.isEmpty() && reading_->result())
            last_->bills = ListedStatementBills(*reading_->result());
    };
    reading_->start(db, member, range, words, std::nullopt, false, shade, listed);
}

void TfrmRptSale11::sbsearchClick()
{
    advgrid->setFooterVisible(true);
    sbsearch->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor and enables the button again on every return path.
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        sbsearch->setEnabled(true);
    });
    const DateRange range = dates_->range();
    const QString words = edsearchcontent->currentText().trimmed();
    // A fill that fails can leave a half-made record, so last_ is reset both before the fill and
    // after a failure.
    last_.reset();
    if (!ReportErrors(this, [&] { FillReport(range, words); })) {
        last_.reset();
        return;
    }
    // A failure to write the log is reported, but the search still goes on to the panel.
    ReportErrors(this, [&] {
        WriteOperationLog(module(), QStringLiteral("查询"), QStringLiteral("生成对账单"));
    });
    StatementPanel panel;
    // When the balances cannot be read, an empty panel clears the labels and takes the place of
    // any earlier figures.
    if (!ReportErrors(this, [&] { panel = StatementBalances(frmData->db(), range, words); }))
        panel = StatementPanel{};
    L1->setText(panel.L1);
    L2->setText(panel.L2);
    L11->setText(panel.L11);
    L12->setText(panel.L12);
    C1->setText(panel.C1);
    C2->setText(panel.C2);
    C3->setText(panel.C3);
    C4->setText(panel.C4);
    PBUTTOM->setVisible(panel.shown);
    // last_ is not null here, because FillReport succeeded and created it.
    last_->panel = std::move(panel);
}

void TfrmRptSale11::advgridDblClick(int row)
{
    // Header and footer rows, and rows outside the data, open nothing.
    if (row < 1 || row > advgrid->lastDataRow())
        return;
    const int idCol = FindGridCol(*advgrid, QStringLiteral("FInterID"));
    const int typeCol = FindGridCol(*advgrid, QStringLiteral("ftype"));
    if (idCol <= 0 || typeCol <= 0)
        return;
    const QString id = advgrid->cells(idCol, row).trimmed();
    const QString type = advgrid->cells(typeCol, row).trimmed();
    if (id.isEmpty() || type.isEmpty())
        return;
    // Type "1" maps to kind 1 and "2" to kind 2, which index SaleBillKinds() as billType - 1. Any
    // other type opens nothing.
    const int billType = type == QLatin1String("1") ? 1 : type == QLatin1String("2") ? 2 : 0;
    if (billType == 0)
        return;
    const ReportBillKind &kind = SaleBillKinds()[billType - 1];
    // The editor's own right: a user who may not open such a bill is told so, and nothing is
    // logged.
    if (!CheckPermissionOrTell(kind.openRight, this))
        return;
    // The bill number is looked up only for the log entry. A failed lookup or log write is
    // reported and the bill still opens.
    ReportErrors(this, [&] {
        const QString billNo =
            GetFieldValue(frmData->db(), QStringLiteral("cqSaleBill"), QStringLiteral("FBillNo"),
                          QStringLiteral(" where FInterID=?"), {id});
        WriteOperationLog(billType == 1 ? BillParas.BillName_ss : BillParas.BillName_st,
                          QStringLiteral("编辑"), billNo);
    });
    OpenReportBill(SaleBillKinds(), billType, id, this);
}

void TfrmRptSale11::sbexcelClick()
{
    if (!CheckPermissionOrTell(kExportRight, this))
        return;
    ExportReportGrid(this, sbexcel, *advgrid, ptitle->text(), module());
}

void TfrmRptSale11::sbprintClick()
{
    if (!CheckPermissionOrTell(kPrintRight, this))
        return;
    // The bills of every line of the search, not only of those read so far.
    reading_->finish();
    if (!last_) {
        Msg::warning(QStringLiteral("请使用查询功能生成报表，再进行打印。"), this);
        return;
    }
    const Search &s = *last_;
    std::optional<ReportRows> rows;
    const bool ready = ReportErrors(this, [&] {
        Db &db = frmData->db();
        // Paid amounts are written only when the panel is shown.
        if (s.panel.shown)
            WriteStatementPaidAmounts(db, s.bills);
        rows = StatementPrintRows(db, s.range, s.words, s.panel, SysParas.UserName);
    });
    // If the paid amounts or the print rows fail, no dialog opens.
    if (!ready)
        return;
    Tfrmbillprintselect dialog(this);
    dialog.l_GongnengID = kStatementPrintKind;
    dialog.l_Rows = std::move(rows);
    // The dialog opens in preview, and its PrintLog carries the module, action and memo to be
    // logged.
    dialog.l_IfPreview = 1;
    dialog.l_Log = PrintLog{module(), QStringLiteral("打印"), QStringLiteral("报表打印")};
    ModalDialogs::exec(dialog);
}

void TfrmRptSale11::ngridsettingClick()
{
    // Errors from the settings dialog are reported rather than passed on.
    ReportErrors(this, [&] {
        OpenGridSetting(this, QStringLiteral("表格设置 - 销售对账单"),
                        QString::fromUtf8(kStatementGridKey), QStringLiteral("REPORT"));
    });
}

void TfrmRptSale11::nsavegridpropertyClick()
{
    // The layout is shared by every user: only an administrator changes it.
    SaveGridColumnLayoutAsked(this, frmData->db(), *advgrid, QString::fromUtf8(kStatementGridKey),
                              QStringLiteral("保存表格宽度和列顺序"));
}

} // namespace vorda
