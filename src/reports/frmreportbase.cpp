/*
 * Builds the two report windows from a report's definition. The summary window lays out a title,
 * filter combos, a period, view radio buttons and a grid. Its search either fills the grid at once
 * (FillReport) or hands the view's source to a read beside the window (startPartsRead), whose rows
 * are then laid out on the window's side. A row's button opens a detail window that is given the
 * row's keys exactly as shown and the period; the detail searches on its first showing, and a
 * double-click opens a bill through OpenReportBill. Both windows read their combo lists beside the
 * window, narrow the next combo when one is left, log searches and exports, and keep a minimum
 * width.
 */
#include "reports/frmreportbase.h"

#include "base/BackgroundRead.h"
#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/RowReader.h"
#include "base/SmallSortScope.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "base/WholeResults.h"
#include "base/WriteAction.h"
#include "lists/ui_BillListGrid.h"
#include "ui/CommandButton.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/SearchField.h"
#include "ui/TextWidths.h"
#include "ui/WhileWhole.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vorda {

namespace {

// The objectName is set only when a name is given, so a stylesheet selector such as "#ptitle" can
// match this label.
QLabel *newLabel(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The export hands the user's choice back; a cancelled save is still an export that was asked
// for and is logged, a failure (already shown) is not.
void exportAndLog(QWidget *window, QPushButton *button, const DataGrid &grid,
                  const QString &sheetName, const QString &module, const QString &memo)
{
    // The button stays disabled while the export runs; the scope guard enables it again on every
    // way out of this function.
    button->setEnabled(false);
    const auto restore = qScopeGuard([button] { button->setEnabled(true); });
    ReportErrors(window, [&] {
        const ExportResult result =
            ExportGridToExcel(grid, TSAVEGRID{QString(), sheetName}, window);
        // Only Failed skips the log, so both a saved sheet and a cancelled save dialog are logged.
        if (result != ExportResult::Failed)
            WriteOperationLog(module, QStringLiteral("导出"), memo);
    });
}

// The log row of a search. A search changes nothing but this row, so on PostgreSQL its commit
// does not wait for the server to write it to disk (a few milliseconds, more on a busy disk,
// of a search that may itself take less): the row is committed and seen by everyone at once,
// and only a server crash in the fraction of a second after it could lose it. Inside a
// caller's transaction the caller's commit decides.
void logSearch(const QString &module)
{
    Db &db = frmData->db();
    // The commit is the action's own only on PostgreSQL with no outer transaction. The third
    // argument of set_config (true) keeps the setting local to this transaction.
    const bool ownCommit = db.isPg() && !db.inTransaction();
    RunWriteAction(db, [&] {
        if (ownCommit)
            db.scalar(QStringLiteral("select set_config('synchronous_commit', 'off', true)"));
        WriteOperationLog(db, module, QStringLiteral("查询"), QStringLiteral("报表查询"));
    });
}

// Leaving a combo (focus gone, or Return) as the user's "exit" of it; not the last focus change
// while the window is taken down.
void onExit(QComboBox *combo, QWidget *window, std::function<void()> exit)
{
    // editingFinished fires on Return and on focus loss. The connection's context is the window,
    // so it goes away together with the window.
    QObject::connect(combo->lineEdit(), &QLineEdit::editingFinished, window,
                     WhileWhole(window, std::move(exit)));
}

// True when `next` got the narrowed list.
bool narrow(Db &db, const ReportKeyField &field, QComboBox *combo, QComboBox *next)
{
    const QString text = combo->currentText().trimmed();
    // Without a narrowing function, a next combo or any text, the next combo's list is left as it
    // is and false tells the caller nothing changed.
    if (!field.narrowNext || !next || text.isEmpty())
        return false;
    const QStringList keys = field.narrowNext(db, text);
    // Signals of the next combo are blocked while it is cleared and refilled, so its handlers do
    // not react to the in-between states. Its edit text is emptied so it starts blank.
    const QSignalBlocker block(next);
    next->clear();
    next->addItems(keys);
    next->setEditText(QString());
    return true;
}

// The lists of `combos` as `fields` read them, beside the window.
void readKeyLists(FieldListsReading &reading, const std::vector<ReportKeyField> &fields,
                  const std::vector<QComboBox *> &combos)
{
    std::vector<FieldListsReading::List> lists;
    // Pairs stop at the shorter of the two vectors. Each callback captures its combo pointer by
    // value, so it refills the right combo whenever its list arrives.
    for (size_t f = 0; f < combos.size() && f < fields.size(); ++f)
        lists.push_back({fields[f].keys, [combo = combos[f]](const QStringList &keys) {
                             ShowItemsKeepingText(*combo, keys);
                         }});
    reading.start(frmData->db(), std::move(lists));
}

QHash<QString, QPointer<TfrmReportDetail>> &newestDetails()
{
    // A function-local static: a single map for the process, built on first use. The QPointer
    // values turn null once a detail window is deleted, so a closed window is never returned.
    static QHash<QString, QPointer<TfrmReportDetail>> details;
    return details;
}

} // namespace

// --- shared pieces ---

const std::vector<ReportBillKind> &SaleBillKinds()
{
    static const std::vector<ReportBillKind> kinds = {
        {1, "TfrmSaleBill", 110210, "送货单"},
        {2, "TfrmSaleBillTuihuo", 110310, "销售退货单"},
    };
    return kinds;
}

void OpenReportBill(const std::vector<ReportBillKind> &kinds, int billType, const QString &interId,
                    QWidget *parent)
{
    // A linear search by billType; the first kind with that type wins.
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [billType](const ReportBillKind &k) {
        return k.billType == billType;
    });
    // An unknown kind or an empty id returns silently, with no message.
    if (kind == kinds.end() || interId.isEmpty())
        return;
    // The open right is checked before the editor is looked up, so a user without the right never
    // gets the missing-editor message.
    if (!CheckPermissionOrTell(kind->openRight, parent))
        return;
    const BillOpener *opener = FindBillOpener(QString::fromLatin1(kind->formClass));
    if (!opener) {
        Msg::info(QStringLiteral("本程序不含%1窗口，无法打开这张单据。")
                      .arg(QString::fromUtf8(kind->name)),
                  parent);
        return;
    }
    ReportErrors(parent, [&] { (*opener)(interId, parent); });
}

ReportKeyCheck KeyRequired(const QString &keyName)
{
    // keyName is captured by value. Only the first key is checked, and a problem always asks to
    // focus field 0.
    return [keyName](const QStringList &keys) {
        if (!keys.isEmpty() && !keys.front().isEmpty())
            return ReportKeyProblem{};
        return ReportKeyProblem{QStringLiteral("必须输入【%1】！").arg(keyName), 0};
    };
}

QComboBox *NewReportKeyCombo(QWidget *parent, const QString &name)
{
    QComboBox *combo = NewSearchField(parent, name, FieldList::WhileTyping);
    combo->setMinimumWidth(160);
    combo->setMaxVisibleItems(20);
    return combo;
}

// --- summary window ---

struct TfrmReportSummary::PartsReading {
    // The row-count callback reads `fill` at the moment it is called, so it gives 0 while no parts
    // fill exists (a whole-rows read).
    explicit PartsReading(DataGrid &grid)
        : reading(grid, [this] { return fill ? fill->rows() : 0; })
    {
    }

    // Declared before `reading`, so it is destroyed after it: the read stops while its fill still
    // exists.
    std::unique_ptr<ReportGridParts> fill;
    GridReading reading; // stopped before the fill goes
};

TfrmReportSummary::TfrmReportSummary(ReportSummaryDef def, QWidget *parent)
    : QWidget(parent), def_(std::move(def)),
      filterLists_(std::make_unique<FieldListsReading>(*this))
{
    setObjectName(def_.formClass);
    // An empty caption falls back to the title.
    setWindowTitle(def_.caption.isEmpty() ? def_.title : def_.caption);
    setMinimumWidth(kMinWidth);

    ptitle = newLabel(def_.titleIndent + def_.title, this, "ptitle");
    // A title with the filters on their own row below is lower than one that also holds the
    // filters.
    ptitle->setFixedHeight(def_.filtersBelowTitle ? 44 : 61);
    ptitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ptitle->setStyleSheet(QStringLiteral("#ptitle { background: #c8c8c8; }"));
    QFont big(QStringLiteral("黑体"));
    big.setPixelSize(21);
    big.setBold(true);
    ptitle->setFont(big);

    QWidget *filterPanel = nullptr; // the filters' own row under the title, if they have one
    if (def_.filtersBelowTitle) {
        filterPanel = new QWidget(this);
        filterPanel->setObjectName(QStringLiteral("pfilters"));
        filterPanel->setAttribute(Qt::WA_StyledBackground);
        filterPanel->setStyleSheet(QStringLiteral("#pfilters { background: #c8c8c8; }"));
    }
    // The filter and search panels live either in their own row or inside the title label itself.
    QWidget *filterHost = filterPanel ? filterPanel : ptitle;
    auto *Panel22 = new QWidget(filterHost);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    Panel22->setFont(font());
    auto *filterRow = filterRow_ = new QHBoxLayout(Panel22);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(4);
    for (const ReportKeyField &field : def_.filters) {
        auto *label = new QLabel(field.label, Panel22);
        label->setObjectName(field.labelName);
        QComboBox *combo = NewReportKeyCombo(Panel22, field.comboName);
        filterRow->addWidget(label);
        filterRow->addWidget(combo);
        filterLabels_.push_back(label);
        filterCombos.push_back(combo);
    }
    // edcs is the first filter combo, or null for a report without filters.
    edcs = filterCombos.empty() ? nullptr : filterCombos.front();
    dates_ = new DateRangeEdit(Panel22, QStringLiteral("从"), QStringLiteral("到"),
                               QStringLiteral("dtpfrom"), def_.toDateName);
    dtpfrom = dates_->from();
    dtpend = dates_->to();
    spb = new QuickDateButton(
        dates_, def_.allQuickDates ? QuickDateButton::Items::All : QuickDateButton::Items::Short,
        Panel22, def_.quickDatesName);
    filterRow->addWidget(spb);
    filterRow->addWidget(dates_);

    auto *Panel21 = new QWidget(filterHost);
    Panel21->setObjectName(QStringLiteral("Panel21"));
    Panel21->setFont(font());
    sbsearch =
        NewCommandButton("sbsearch", QStringLiteral("生成报表"), QStringLiteral("搜索"), Panel21);
    auto *searchRow = new QHBoxLayout(Panel21);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(sbsearch);

    auto *titleRow = new QHBoxLayout(filterHost);
    // With their own row the filters sit on the left; inside the title a stretch pushes them
    // right, past the title text.
    if (filterPanel) {
        titleRow->setContentsMargins(8, 2, 8, 4);
        titleRow->addWidget(Panel22);
        titleRow->addStretch(1);
    } else {
        titleRow->setContentsMargins(0, 4, 8, 4);
        titleRow->addStretch(1);
        titleRow->addWidget(Panel22);
    }
    titleRow->addSpacing(8);
    titleRow->addWidget(Panel21);

    auto *Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setFixedHeight(22);
    Panel7->setAttribute(Qt::WA_StyledBackground);
    Panel7->setStyleSheet(QStringLiteral("#Panel7 { background: rgb(187, 187, 255); }"));
    sbexcel =
        NewCommandButton("sbexcel", QStringLiteral("导出"), QStringLiteral("导出EXCEL"), Panel7);
    sbexcel->setFixedHeight(20);
    auto *barRow = barRow_ = new QHBoxLayout(Panel7);
    barRow->setContentsMargins(0, 1, 4, 1);
    barRow->addStretch(1);
    // Radio buttons exist only for more than one view, so viewButtons[v] belongs to view v.
    if (def_.views.size() > 1) {
        auto *Panel8 = new QWidget(Panel7);
        Panel8->setObjectName(QStringLiteral("Panel8"));
        auto *radios = new QHBoxLayout(Panel8);
        radios->setContentsMargins(0, 0, 8, 0);
        for (int v = 0; v < static_cast<int>(def_.views.size()); ++v) {
            auto *rb = new QRadioButton(def_.views[v].radioCaption, Panel8);
            rb->setObjectName(def_.views[v].radioName);
            radios->addWidget(rb);
            viewButtons.push_back(rb);
            connect(rb, &QRadioButton::clicked, this, [this, v] { setView(v); });
        }
        barRow->addWidget(Panel8);
    }
    barRow->addWidget(sbexcel);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setSortOnHeaderClick(true);
    // An undated report only hides the date controls; dates_ still exists and its range is still
    // read by a search.
    spb->setVisible(def_.dated);
    dates_->setVisible(def_.dated);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ptitle);
    if (filterPanel)
        layout->addWidget(filterPanel);
    layout->addWidget(Panel7);
    layout->addWidget(advgrid, 1);

    // Applies the initial view: checks its radio button, shows its filters and lays out its empty
    // grid.
    setView(def_.initialView);
    // Filter f and combo f share an index, because both come from the same loop over def_.filters.
    for (int f = 0; f < static_cast<int>(filterCombos.size()); ++f)
        if (def_.filters[f].narrowNext)
            onExit(filterCombos[f], this, [this, f] { filterExit(f); });
    connect(sbsearch, &QPushButton::clicked, this, &TfrmReportSummary::sbsearchClick);
    connect(sbexcel, &QPushButton::clicked, this, &TfrmReportSummary::sbexcelClick);
    // Picking a quick date runs the search at once.
    connect(spb, &QuickDateButton::picked, sbsearch, &QPushButton::click);
    connect(advgrid, &DataGrid::buttonClick, this,
            [this](int, int row) { advgridButtonClick(row); });
    // The event filter is installed only when Enter in the to-date should search.
    if (def_.searchOnEnterInTo)
        dtpend->installEventFilter(this);
}

bool TfrmReportSummary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dtpend && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter are swallowed after clicking search; any other key goes on to the date
        // edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sbsearch->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmReportSummary::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every showing widens the MDI frame, but only the first runs FormShow.
    KeepFrameWideEnough(*this, kMinWidth);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmReportSummary::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    KeepWideEnough(*this, kMinWidth);
}

void TfrmReportSummary::FormShow()
{
    KeepWideEnough(*this, kMinWidth);
    // The lists start reading before the report's own lists and the first search, so they load
    // while the search runs.
    readKeyLists(*filterLists_, def_.filters, filterCombos);
    if (def_.fillLists)
        ReportErrors(this, def_.fillLists);
    // The period is set before the optional first search, which reads it.
    dates_->setRange(DefaultReportRange(Today(), SysParas.AutoSearchDay));
    if (def_.searchOnShow)
        sbsearchClick();
}

void TfrmReportSummary::setView(int view)
{
    // An out-of-range view is ignored and the current view stays.
    if (view < 0 || view >= static_cast<int>(def_.views.size()))
        return;
    view_ = view;
    if (view_ < static_cast<int>(viewButtons.size()))
        viewButtons[view_]->setChecked(true);
    const std::vector<int> &shown = current().filters;
    for (int f = 0; f < static_cast<int>(filterCombos.size()); ++f) {
        // A filter is visible only when the view lists its index; a hidden filter's text stays but
        // is not searched with.
        const bool visible = std::find(shown.begin(), shown.end(), f) != shown.end();
        filterLabels_[f]->setVisible(visible);
        filterCombos[f]->setVisible(visible);
    }
    // The new layout also stops any read of the previous view.
    SetGridHeader();
}

void TfrmReportSummary::filterExit(int field)
{
    // The last field has no next combo to narrow, so it returns here.
    if (field < 0 || field + 1 >= static_cast<int>(filterCombos.size()))
        return;
    ReportErrors(this, [&] {
        if (narrow(frmData->db(), def_.filters[field], filterCombos[field],
                   filterCombos[field + 1]))
            filterLists_->keep(size_t(field) + 1);
    });
}

TfrmReportSummary::~TfrmReportSummary() = default;

TfrmReportDetail::~TfrmReportDetail() = default;

bool TfrmReportSummary::reading() const
{
    // False before the first read beside the window, when no PartsReading exists yet.
    return partsReading_ && partsReading_->reading.reading();
}

void TfrmReportSummary::finishReading()
{
    if (partsReading_)
        partsReading_->reading.finish();
}

void TfrmReportSummary::startPartsRead(const DateRange &range, const QStringList &filters,
                                       const std::function<void(const QString &failure)> &ended)
{
    // Created on the first read beside the window and reused by every later one.
    if (!partsReading_)
        partsReading_ = std::make_unique<PartsReading>(*advgrid);
    PartsReading &p = *partsReading_;
    // The previous read is stopped before `fill` is reset, because its hand-overs append to
    // `fill`.
    p.reading.stop();
    const ReportView &v = current();
    p.fill.reset();
    // Only a parts view gets a ReportGridParts; a view read whole leaves `fill` null and lays its
    // rows out through fillRows.
    if (v.parts)
        p.fill = std::make_unique<ReportGridParts>(*advgrid, currentColumns(), v.labelColumn,
                                                   v.totalCaption);
    // The view's sources and options, the period, the filters and the columns are copied into the
    // reading function. It reads through the Db the reader gives it, not through the window's
    // view.
    p.reading.start(
        frmData->db(),
        [this, source = v.parts, whole = v.rows, grouping = v.grouping,
         sessionWorkMem = v.sessionWorkMem, range, filters,
         columns = currentColumns()](Db &db, BackgroundReader::Read &read) {
            // As FillReport groups on the program's connection.
            std::optional<SmallSortScope> sorting;
            std::optional<ServerWorkMemScope> parallel;
            // The same scopes as FillReport, taken on the reading connection.
            if (grouping) {
                sorting.emplace(db);
                if (!sessionWorkMem)
                    parallel.emplace(db);
            }
            const WholeResultScope wholeResult;
            if (!source) {
                // A summary's rows (some hundreds or thousands of groups) are laid out at once.
                auto rows = std::make_shared<std::vector<ReportRow>>();
                whole(db, range, filters, [&](ReportRow &&r) {
                    rows->push_back(std::move(r));
                    // Stops are checked every 4096 rows, for example after rows 4096 and 8192, not
                    // on each row.
                    if (rows->size() % 4096 == 0)
                        read.checkStopped();
                });
                // The collected rows are shared with the hand-over, which runs on the window's
                // side and moves each row into the grid.
                read.handOver([this, rows] {
                    fillRows([&rows](const auto &row) {
                        for (ReportRow &r : *rows)
                            row(std::move(r));
                    });
                });
                return;
            }
            // Each part is cut into slices by HandOverInSlices; a slice is prepared on the reading
            // side and only appended on the window's side.
            source(
                db, range, filters,
                [this, &read, &columns](std::vector<ReportRow> &&part) {
                    // A span may hold most of a year's rows. Each slice is made ready for the
                    // grid here: the window only takes it in.
                    HandOverInSlices(
                        read, std::move(part),
                        [&columns](std::vector<ReportRow> &&rows) {
                            return ReportGridParts::prepare(columns, std::move(rows));
                        },
                        [this](const std::shared_ptr<ReportGridParts::Prepared> &rows) {
                            // `fill` is non-null here because a parts view made one, and it stays
                            // alive until this read is stopped.
                            partsReading_->fill->append(*rows);
                            partsReading_->reading.showProgress();
                        });
                },
                [&read] { read.checkStopped(); });
        },
        [this, ended](const QString &failure) {
            // On success the parts fill fits its widths (if there is one) and afterFill runs; on
            // failure the message is shown. `ended` is called in both cases.
            if (failure.isEmpty()) {
                if (partsReading_->fill)
                    partsReading_->fill->end();
                if (current().afterFill)
                    current().afterFill(*advgrid);
            } else {
                Msg::error(failure, this);
            }
            if (ended)
                ended(failure);
        });
}

void TfrmReportSummary::SetGridHeader()
{
    // A new layout ends the read of the one before: nothing more of it is shown.
    if (partsReading_)
        partsReading_->reading.stop();
    advgrid->setSortOnHeaderClick(current().sortable);
    // Besides switching header sorting off, the indicator of an earlier sort is hidden.
    if (!current().sortable)
        advgrid->horizontalHeader()->setSortIndicatorShown(false);
    SetReportGridHeader(*advgrid, currentColumns(), current().footer);
}

std::vector<ReportGridColumn> TfrmReportSummary::currentColumns() const
{
    // liveColumns is asked again on each call, so the columns follow the window's current options.
    return current().liveColumns ? current().liveColumns() : current().columns;
}

void TfrmReportSummary::FillReport(const DateRange &range, const QStringList &filters)
{
    const ReportView &v = current();
    // A summary groups a period's lines: SQLite with its small sort runs, PostgreSQL with the
    // server's own work memory, which lets it group a year in parallel workers.
    std::optional<SmallSortScope> sorting;
    std::optional<ServerWorkMemScope> parallel;
    // SQLite gets its small sort runs for a grouping view; PostgreSQL gets the server's work
    // memory unless the view uses the session's.
    if (v.grouping) {
        sorting.emplace(frmData->db());
        if (!v.sessionWorkMem)
            parallel.emplace(frmData->db());
    }
    // The grid keeps every row: the result is read whole, not a result per row.
    const WholeResultScope whole;
    // The lines are kept with no key column (-1), so every row key is 0.
    if (v.lines)
        FillReportGridFromLines(
            *advgrid, currentColumns(), v.labelColumn,
            [&](const auto &line) { v.lines(frmData->db(), range, filters, line); }, -1,
            v.totalCaption);
    else
        fillRows([&](const auto &row) { v.rows(frmData->db(), range, filters, row); });
    if (v.afterFill)
        v.afterFill(*advgrid);
}

void TfrmReportSummary::fillRows(
    const std::function<void(const std::function<void(ReportRow &&)> &)> &rows)
{
    const ReportView &v = current();
    // On-demand rows keep their widths as the fill sets them; the row fill measures text unless
    // the view sets its own widths.
    if (v.formatOnDemand)
        FillReportGridOnDemand(*advgrid, currentColumns(), v.labelColumn, rows, v.totalCaption);
    else
        FillReportGrid(*advgrid, currentColumns(), v.labelColumn, rows, v.totalCaption, v.footer,
                       !v.ownWidths);
}

void TfrmReportSummary::sbsearchClick()
{
    // The button and the wait cursor are restored when the click returns, even when a read beside
    // the window is still going on.
    sbsearch->setEnabled(false);
    const bool waitCursor = def_.waitCursor;
    if (waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this, waitCursor] {
        if (waitCursor)
            QApplication::restoreOverrideCursor();
        sbsearch->setEnabled(true);
    });
    // The grid is laid out empty before the period and the filters are read.
    SetGridHeader();
    const DateRange range = dates_->range();
    QStringList filters;
    // Filters are passed in the view's own filter order, not the combos' order.
    for (int f : current().filters)
        filters << filterCombos[f]->currentText().trimmed();
    // For example, a view with readBeside and lines is still filled at once, because the read
    // beside the window only handles `rows` or `parts`.
    if (current().parts || (current().readBeside && current().rows && !current().lines)) {
        // The first rows show at once and the search is logged; the rest follows beside the
        // window. A read that failed shows no half-filled result; one that failed before the
        // click returned (read at once) is not logged.
        auto failed = std::make_shared<bool>(false);
        startPartsRead(range, filters, [this, failed](const QString &failure) {
            if (failure.isEmpty())
                return;
            *failed = true;
            // A failed read leaves only the empty layout.
            SetGridHeader();
        });
        // Only a failure reported before startPartsRead returned prevents the log; a search logged
        // here stays logged if its read fails later.
        if (!*failed)
            ReportErrors(this, [this] { logSearch(ptitle->text().trimmed()); });
        return;
    }
    // When the fill fails, the grid is laid out empty again and the search is not logged.
    if (!ReportErrors(this, [&] { FillReport(range, filters); })) {
        SetGridHeader(); // no half-filled result
        return;
    }
    ReportErrors(this, [this] { logSearch(ptitle->text().trimmed()); });
}

TfrmReportDetail *TfrmReportSummary::advgridButtonClick(int row)
{
    const ReportView &v = current();
    // Rows outside 1..lastDataRow, and views without a detail, open nothing.
    if (!v.detail || row < 1 || row > advgrid->lastDataRow())
        return nullptr;
    // The keys as the row summed them, blanks and all: trimmed, "ACME Ltd " would open the
    // lines of "ACME Ltd", and a key of blanks none at all.
    QStringList keys;
    int filled = 0;
    for (int c : v.drillColumns) {
        keys << advgrid->cells(c, row);
        filled += keys.back().isEmpty() ? 0 : 1;
    }
    // For example, with drillColumns {1, 2} and cells "A" and "": filled is 1, which opens a
    // detail unless drillNeedsEvery is set, since then 1 < 2.
    if (filled == 0 || (v.drillNeedsEvery && filled < keys.size()))
        return nullptr;
    // The keys and dates are set before show(), because the detail's first showing copies l_keys
    // into its combos and searches.
    auto *detail = new TfrmReportDetail(*v.detail, this);
    detail->l_keys = keys;
    // detailRange, when set, replaces the summary's period.
    const DateRange period = def_.detailRange ? def_.detailRange() : dates_->range();
    detail->dtpfrom->setDate(period.from);
    detail->dtpend->setDate(period.to);
    detail->show();
    return detail;
}

void TfrmReportSummary::sbexcelClick()
{
    if (!CheckPermissionOrTell(def_.exportRight, this))
        return;
    // The sheet is named by the untrimmed title; the log module uses the trimmed one.
    exportAndLog(this, sbexcel, *advgrid, ptitle->text(), ptitle->text().trimmed(),
                 def_.exportMemo);
}

// --- detail window ---

TfrmReportDetail::TfrmReportDetail(ReportDetailDef def, QWidget *owner)
    : QWidget(owner ? owner->window() : nullptr,
              Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                  Qt::WindowCloseButtonHint),
      def_(std::move(def)), keyLists_(std::make_unique<FieldListsReading>(*this))
{
    // The detail is a top-level window whose parent is the owner's window, so it stays above the
    // main window.
    setObjectName(def_.formClass);
    setWindowTitle(def_.caption);
    // Closing the window deletes it, which nulls its entry in the newest-details map.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 520);

    auto *Panel22 = new QWidget(this);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    Panel22->setFixedHeight(52);
    auto *row = new QHBoxLayout(Panel22);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    for (const ReportKeyField &field : def_.keyFields) {
        auto *label = new QLabel(field.label, Panel22);
        label->setObjectName(field.labelName);
        QComboBox *combo = NewReportKeyCombo(Panel22, field.comboName);
        row->addWidget(label);
        row->addWidget(combo);
        keyCombos.push_back(combo);
    }
    // edcs is the first key combo, or null when the detail has no key fields.
    edcs = keyCombos.empty() ? nullptr : keyCombos.front();
    dates_ = new DateRangeEdit(Panel22, QStringLiteral("日期:    从"));
    dtpfrom = dates_->from();
    dtpend = dates_->to();
    sbsearch =
        NewCommandButton("sbsearch", QStringLiteral("生成报表"), QStringLiteral("搜索"), Panel22);
    sbexcel =
        NewCommandButton("sbexcel", QStringLiteral("导出"), QStringLiteral("导出EXCEL"), Panel22);
    SpeedButton1 = new QPushButton(QStringLiteral("退出"), Panel22);
    SpeedButton1->setObjectName(def_.closeName);
    SpeedButton1->setAutoDefault(false);
    row->addSpacing(6);
    row->addWidget(dates_);
    row->addWidget(sbsearch);
    row->addStretch(1);
    row->addWidget(sbexcel);
    row->addWidget(SpeedButton1);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel22);
    layout->addWidget(advgrid, 1);

    // The grid is laid out at construction, before the first showing fills it.
    SetGridHeader();
    // As in the summary, key field f and combo f share an index.
    for (int f = 0; f < static_cast<int>(keyCombos.size()); ++f)
        if (def_.keyFields[f].narrowNext)
            onExit(keyCombos[f], this, [this, f] { keyFieldExit(f); });
    connect(sbsearch, &QPushButton::clicked, this, &TfrmReportDetail::sbsearchClick);
    connect(sbexcel, &QPushButton::clicked, this, &TfrmReportDetail::sbexcelClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &QWidget::close);
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int r) { advgridDblClick(r); });
    // The newest window of a form class replaces the entry of any older one.
    newestDetails()[def_.formClass] = this;
}

TfrmReportDetail *TfrmReportDetail::newest(const QString &formClass)
{
    // An unknown class, or a closed window, gives null.
    return newestDetails().value(formClass);
}

void TfrmReportDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Centring and the first search happen only once; later showings do nothing more.
    if (shown_)
        return;
    shown_ = true;
    if (QWidget *main = parentWidget()) {
        // Centred over the main window.
        const QRect g = main->frameGeometry();
        // Centred on the parent's frame, which is the owner's window given at construction.
        move(g.center() - rect().center());
    }
    FormShow();
}

void TfrmReportDetail::FormShow()
{
    for (size_t f = 0; f < keyCombos.size(); ++f)
        keyCombos[f]->setEditText(f < static_cast<size_t>(l_keys.size()) ? l_keys[f] : QString());
    readKeyLists(*keyLists_, def_.keyFields, keyCombos);
    // A detail always searches on its first showing, with the keys just set.
    sbsearchClick();
}

void TfrmReportDetail::keyFieldExit(int field)
{
    // The last key field has no next combo to narrow.
    if (field < 0 || field + 1 >= static_cast<int>(keyCombos.size()))
        return;
    ReportErrors(this, [&] {
        if (narrow(frmData->db(), def_.keyFields[field], keyCombos[field], keyCombos[field + 1]))
            keyLists_->keep(size_t(field) + 1);
    });
}

void TfrmReportDetail::SetGridHeader()
{
    SetReportGridHeader(*advgrid, def_.columns);
}

void TfrmReportDetail::FillReport(const DateRange &range, const QStringList &keys)
{
    // When keyCheck reports a problem, its message is shown and a valid focus index gets focus.
    // Nothing is filled, so the grid stays as sbsearchClick laid it out.
    if (def_.keyCheck) {
        const ReportKeyProblem problem = def_.keyCheck(keys);
        if (!problem.message.isEmpty()) {
            Msg::info(problem.message, this);
            if (problem.focus >= 0 && problem.focus < static_cast<int>(keyCombos.size()))
                keyCombos[problem.focus]->setFocus();
            return;
        }
    }
    const WholeResultScope whole; // the grid keeps every row
    if (def_.lines)
        FillReportGridFromLines(
            *advgrid, def_.columns, def_.labelColumn,
            [&](const auto &line) { def_.lines(frmData->db(), range, keys, line); },
            def_.lineKeyColumn);
    else
        FillReportGridOnDemand(*advgrid, def_.columns, def_.labelColumn, [&](const auto &row) {
            def_.rows(frmData->db(), range, keys, row);
        });
    // Total-row cells are merged only when more than one cell is named.
    if (def_.mergeCount > 1)
        advgrid->mergeCells(def_.mergeFrom, advgrid->footerRow(), def_.mergeCount);
    if (def_.decorate)
        def_.decorate(*advgrid);
}

QString TfrmReportDetail::searchKey(int field) const
{
    // `field` is not checked; callers pass indexes within keyCombos.
    const QComboBox &combo = *keyCombos[size_t(field)];
    const QString text = combo.currentText();
    // A key as stored, blanks and all: the one a summary row handed over, or one of the list.
    if (text != text.trimmed() &&
        (text == l_keys.value(field) ||
         combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0))
        return text;
    return text.trimmed();
}

void TfrmReportDetail::sbsearchClick()
{
    // The grid is emptied first, so a refused key check or a failure leaves no old rows.
    SetGridHeader();
    const DateRange range = dates_->range();
    QStringList keys;
    for (int f = 0; f < static_cast<int>(keyCombos.size()); ++f)
        keys << searchKey(f);
    if (!ReportErrors(this, [&] { FillReport(range, keys); })) {
        SetGridHeader();
        return;
    }
    // Searches of a detail are logged under its window title.
    ReportErrors(this, [this] { logSearch(windowTitle()); });
}

void TfrmReportDetail::advgridDblClick(int row)
{
    // A click outside the data rows opens nothing.
    if (row < 1 || row > advgrid->lastDataRow())
        return;
    // A report's own open handler replaces the bill lookup entirely.
    if (def_.open) {
        def_.open(*advgrid, row, this);
        return;
    }
    // The trimmed column 1 is the bill id, and the row key gives the bill type looked up in
    // billKinds.
    const QString id = advgrid->cells(1, row).trimmed();
    if (id.isEmpty())
        return;
    OpenReportBill(def_.billKinds, static_cast<int>(advgrid->rowKey(row)), id, this);
}

void TfrmReportDetail::sbexcelClick()
{
    if (!CheckPermissionOrTell(def_.exportRight, this))
        return;
    QStringList keys;
    // The sheet name uses the keys untrimmed, joined by '-', followed by the period in yyyy-MM-dd
    // in parentheses.
    for (QComboBox *combo : keyCombos)
        keys << combo->currentText();
    const QString sheet = keys.join(QLatin1Char('-')) + QLatin1Char('(') +
                          dtpfrom->date().toString(QStringLiteral("yyyy-MM-dd")) +
                          QStringLiteral("至") +
                          dtpend->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(')');
    exportAndLog(this, sbexcel, *advgrid, sheet, windowTitle(), def_.exportMemo);
}

void ExportReportGrid(QWidget *window, QPushButton *button, const DataGrid &grid,
                      const QString &sheetName, const QString &module)
{
    // The default export memo is used for reports that lay out their own grids.
    exportAndLog(window, button, grid, sheetName, module, QStringLiteral("报表数据导出"));
}

void KeepFrameWideEnough(QWidget &window, int minWidth)
{
    // This acts only when the window sits in an MDI subwindow; the frame is kept at least minWidth
    // and its own size hint.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window.parentWidget()))
        sub->setMinimumWidth(std::max(minWidth, sub->minimumSizeHint().width()));
}

void KeepWideEnough(QWidget &window, int minWidth)
{
    // The window is only widened, never narrowed; its height stays.
    if (window.width() < minWidth)
        window.resize(minWidth, window.height());
}

} // namespace vorda
