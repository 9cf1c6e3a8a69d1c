/*
 * Shows a bill list in a DataGrid whose cells are produced on demand from a shared ListCells:
 * ListGridFill builds the row plan (lines, per-bill subtotal rows) and styles the rows, while the
 * grid's cell source formats values as they are shown. The calls must come as construction, then
 * append() for each part in order, then end(). ListReading runs ReadListInParts through
 * GridReading and hands each part to the fill on the window's side. GridReading pairs a
 * BackgroundReader with the ReadProgress label and the grid's completer. FieldListsReading reads
 * the search fields' drop-down lists in turn and shows each one unless the window has kept its
 * own.
 */
#include "lists/ui_BillListGrid.h"

#include "base/Permission.h"
#include "base/SysParas.h"
#include "lists/ReportRows.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>

#include <deque>
#include <exception>
#include <memory>

namespace vorda {

namespace {

QColor qcolor(const Rgb &rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace

// What the grid's cell source needs: the result, the rows shown, and which field each column
// shows (found again when the user has moved a column).
struct ListCells {
    ListCells(ListResult r, bool withSubtotals, const DataGrid &g)
        : result(std::move(r)), subtotals(withSubtotals), grid(&g)
    {
    }
    ListResult result;
    // Grows by each part read without moving the rows planned before (a vector moved all of
    // them at each doubling, in one turn of the window).
    std::deque<ListGridRow> plan;
    bool subtotals = false;
    const DataGrid *grid = nullptr;
    QHash<QString, int> fieldOf;      // lower-case field name -> field
    QSet<int> headerFields;           // blanked on the later lines of a bill
    QHash<int, ListCellRule> sumRule; // field -> its subtotal rule
    // The field whose cell in a subtotal row shows the subtotal caption.
    int labelField = -1;
    // Per grid column: the field name it was mapped from, and the field (-1: none).
    std::vector<QString> mappedName;
    std::vector<int> fieldOfCol;

    // The lookup is cached per grid column and looked up again only when the column's field name
    // changes, so a column the user moved maps to its new field. A column with no settings keeps
    // -1 without a lookup, because the cached name starts empty.
    int field(int col)
    {
        const TCols *settings = grid->colSettings(col);
        const QString name = settings ? settings->ffieldname : QString();
        // A column beyond those seen so far grows both vectors, and the new entries start
        // unmapped.
        if (static_cast<size_t>(col) >= fieldOfCol.size()) {
            fieldOfCol.resize(col + 1, -1);
            mappedName.resize(col + 1);
        }
        if (mappedName[col] != name || (name.isEmpty() && fieldOfCol[col] != -1)) {
            mappedName[col] = name;
            fieldOfCol[col] = fieldOf.value(name.toLower(), -1);
        }
        return fieldOfCol[col];
    }

    // `row` is the 1-based grid row (0 is the header), so plan[row - 1]. Column 0 shows the grid
    // row number. With bill A in rows 1 and 2 and its subtotal in row 3, bill B's first line shows
    // 4.
    QString text(int col, int row)
    {
        if (row < 1 || row > static_cast<int>(plan.size()))
            return QString();
        const ListGridRow &r = plan[row - 1];
        if (col == 0)
            return r.numbered() ? QString::number(row) : QString();
        const int f = field(col);
        if (f < 0)
            return QString();
        if (r.numbered()) {
            // Header fields are blanked on a bill's later lines only when subtotals are on.
            if (subtotals && r.laterLine && headerFields.contains(f))
                return QString();
            return result.cellText(r.line, f);
        }
        // A plan row that is neither a line nor a subtotal shows nothing.
        if (!r.subtotal())
            return QString();
        if (f == labelField)
            return QString::fromUtf8(kSubtotalCaption);
        const auto rule = sumRule.constFind(f);
        if (rule == sumRule.cend())
            return QString();
        // The sum of field f over the bill's result lines firstLine..lastLine, formatted by the
        // field's rule.
        return FormatListNumber(*rule, SumListRows(result, f, r.firstLine, r.lastLine));
    }
};

// Field names are keyed in lower case, so a grid column's field name matches them in any case.
ListGridFill::ListGridFill(DataGrid &grid, const ListMember &member, bool subtotals)
    : grid_(grid), cells_(std::make_shared<ListCells>(ListResult(member), subtotals, grid))
{
    for (size_t f = 0; f < member.fields.size(); ++f)
        cells_->fieldOf.insert(QString::fromLatin1(member.fields[f].name).toLower(),
                               static_cast<int>(f));
    for (const char *h : member.headerFields)
        cells_->headerFields.insert(member.fieldIndex(QString::fromLatin1(h)));
    // Every subtotal pass is merged into one map; a field named in several passes keeps the rule
    // of the last one, because QHash::insert replaces.
    for (const auto &pass : member.subtotalPasses)
        for (const ListSum &s : pass)
            cells_->sumRule.insert(member.fieldIndex(QString::fromLatin1(s.name)), s.rule);
    cells_->labelField = member.fieldIndex(QString::fromLatin1(member.labelField));
    // 0 means no check boxes; the other columns are checked as found only when above 0.
    checkCol_ = member.checkBoxes ? FindGridCol(grid, QStringLiteral("FCHECK")) : 0;
    labelCol_ = FindGridCol(grid, QString::fromLatin1(member.labelField));
    for (const char *name : member.footerSums) {
        const int col = FindGridCol(grid, QString::fromLatin1(name));
        const int field = member.fieldIndex(QString::fromLatin1(name));
        // A footer sum is kept only when both its grid column and its field exist.
        if (col > 0 && field >= 0)
            footer_.push_back({col, field, 0.0});
    }

    // The texts come from the values as the grid shows them; only the look of a row is stored.
    DataGrid::UpdateScope update(grid);
    grid.setFooterVisible(true);
    // Header, one empty data row and footer: the same count showRows sets for an empty plan
    // (max(0, 1) + 2).
    grid.setRowCount(3);
    grid.clearRows(1, 1);
    // The cell source holds its own shared pointer, so the cells it reads stay alive for as long
    // as the grid keeps the lambda.
    auto cells = cells_;
    grid.gridModel()->setCellSource([cells](int col, int row) { return cells->text(col, row); });
    // For example, "#0.00" with "#,##0.00" gives TotalDecimals 6 and the format "%.6f", which the
    // footer sums use.
    grid.setFloatFormat(
        QStringLiteral("%.%1f").arg(TotalDecimals(SysParas.qtyround, SysParas.priceround)));
    showFooter();
}

// A status without a colour is cached as nullopt too, so StatusRowColor is asked once per status.
std::optional<QColor> ListGridFill::statusColour(const QString &status)
{
    // A list holds few statuses: each is turned into its colour once.
    auto it = statusColours_.constFind(status);
    if (it == statusColours_.cend()) {
        const auto rgb = StatusRowColor(status);
        it = statusColours_.insert(status, rgb ? std::optional(qcolor(*rgb)) : std::nullopt);
    }
    return *it;
}

void ListGridFill::append(ListResult &&part)
{
    if (part.rows() == 0)
        return;
    ListResult &res = cells_->result;
    const int from = res.rows();
    res.append(std::move(part));
    std::deque<ListGridRow> &plan = cells_->plan;
    const size_t planFrom = plan.size();
    // The lines in the plan; a bill's subtotal row once its last line is known, that is when
    // the next bill's first line is read or at the end.
    for (int r = from; r < res.rows(); ++r) {
        if (r > 0 && res.billId(r) != res.billId(r - 1)) {
            closeBill(r - 1);
            billFirst_ = r;
        }
        ListGridRow line;
        line.line = r;
        line.laterLine = r > billFirst_;
        plan.push_back(line);
    }
    // The footer sums add up only the new lines, so each line counts once across parts.
    for (Footer &f : footer_)
        for (int r = from; r < res.rows(); ++r)
            f.sum += res.number(r, f.field);
    showRows(planFrom);
}

// end() runs once, and the last bill's subtotal is closed only here.
void ListGridFill::end()
{
    if (ended_)
        return;
    ended_ = true;
    const size_t planFrom = cells_->plan.size();
    if (cells_->result.rows() > 0)
        closeBill(cells_->result.rows() - 1);
    showRows(planFrom);
}

void ListGridFill::closeBill(int lastLine)
{
    if (!cells_->subtotals)
        return;
    ListGridRow sub;
    sub.firstLine = billFirst_;
    sub.lastLine = lastLine;
    cells_->plan.push_back(sub);
}

void ListGridFill::showRows(size_t planFrom)
{
    const std::deque<ListGridRow> &plan = cells_->plan;
    // Nothing new returns early only when the plan already has rows; an empty list still lays out
    // its one empty row and footer.
    if (planFrom == plan.size() && planFrom > 0)
        return;
    const ListResult &res = cells_->result;
    DataGrid::UpdateScope update(grid_);
    // The footer moves down: the row it leaves becomes a plain row of the list.
    const int oldFooter = grid_.footerRow();
    // The old footer row is cleared before the count grows, as it becomes a data row; the count is
    // the plan's rows (at least 1) plus header and footer.
    grid_.clearRows(oldFooter, 1);
    grid_.setRowCount(static_cast<int>(std::max<size_t>(plan.size(), 1)) + 2);
    for (size_t i = planFrom; i < plan.size(); ++i) {
        // Plan index i is grid row i + 1, the row text() reads it from.
        const int r = static_cast<int>(i) + 1;
        const ListGridRow &row = plan[i];
        if (row.numbered()) {
            // The row knows its bill whatever columns the layout shows.
            grid_.setRowKey(r, res.billId(row.line));
            if (const auto colour = statusColour(res.status(row.line)))
                grid_.setRowColor(r, *colour);
            if (checkCol_ > 0)
                grid_.addCheckBox(checkCol_, r, false);
        } else if (row.subtotal()) {
            grid_.setRowColor(r, qcolor(kSubtotalRowColor));
        }
    }
    showFooter();
}

// Called after each change in row count, since the footer row moves with it.
void ListGridFill::showFooter()
{
    // The sums of the lines read so far (never of the subtotal rows), the label.
    const int footer = grid_.footerRow();
    grid_.setRowColor(footer, kListFooterColor);
    for (const Footer &f : footer_)
        grid_.setCells(f.col, footer, grid_.formatFloat(f.sum));
    if (labelCol_ > 0)
        grid_.setCells(labelCol_, footer, QString::fromUtf8(cells_->result.member().footerLabel));
}

void FillListGrid(DataGrid &grid, ListResult result, bool subtotals)
{
    ListGridFill fill(grid, result.member(), subtotals);
    fill.append(std::move(result));
    fill.end();
}

const ListResult &ListGridFill::result() const
{
    return cells_->result;
}

// The label is a child of the viewport, and an event filter on the viewport keeps it in the corner
// when the grid is resized.
ReadProgress::ReadProgress(DataGrid &grid) : grid_(grid)
{
    label_ = new QLabel(grid.viewport());
    label_->setObjectName(QStringLiteral("readprogress"));
    // Its own colours: readable over any skin's grid.
    label_->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: "
                                         "1px solid #808080; padding: 2px 6px; }"));
    label_->hide();
    grid.viewport()->installEventFilter(this);
}

ReadProgress::~ReadProgress()
{
    grid_.viewport()->removeEventFilter(this);
}

void ReadProgress::show(int rows)
{
    label_->setText(QStringLiteral("正在读取… 已读 %1 行").arg(rows));
    label_->adjustSize();
    place();
    label_->show();
    label_->raise();
}

void ReadProgress::hide()
{
    label_->hide();
}

void ReadProgress::place()
{
    const QSize area = grid_.viewport()->size();
    // 4 pixels from the right and bottom edges, clamped to 0 when the viewport is smaller than the
    // label.
    label_->move(std::max(0, area.width() - label_->width() - 4),
                 std::max(0, area.height() - label_->height() - 4));
}

bool ReadProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid_.viewport() && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

FieldListsReading::FieldListsReading(QWidget &window) : window_(window) {}

FieldListsReading::~FieldListsReading() = default;

// A running read is stopped and its reader reused. A fresh kept_ vector is made for the new lists,
// while earlier work keeps the vector it captured.
void FieldListsReading::start(Db &db, std::vector<List> lists)
{
    if (reader_)
        reader_->stop();
    else
        reader_ = std::make_unique<BackgroundReader>();
    kept_ = std::make_shared<std::vector<bool>>(lists.size(), false);
    auto shared = std::make_shared<std::vector<List>>(std::move(lists));
    reader_->start(
        db,
        [this, shared, kept = kept_](Db &reading, BackgroundReader::Read &read) {
            for (size_t i = 0; i < shared->size(); ++i) {
                // Checked between lists, so a stop takes effect before the next list is read.
                read.checkStopped();
                auto items = std::make_shared<QStringList>();
                std::exception_ptr failure;
                try {
                    *items = (*shared)[i].read(reading);
                } catch (const ReadStopped &) {
                    // A stop must end the whole work, not be reported as the failure of one list.
                    throw;
                } catch (const std::exception &) {
                    // An error raised while a stop is pending is treated as the stop. Any other
                    // failure is carried as an exception_ptr and rethrown on the window's side
                    // inside ReportErrors, so the remaining lists are still read.
                    if (read.stopped())
                        throw ReadStopped{};
                    failure = std::current_exception();
                }
                read.handOver([this, shared, kept, i, items, failure] {
                    if (failure)
                        ReportErrors(&window_, [&] { std::rethrow_exception(failure); });
                    else if (!(*kept)[i])
                        (*shared)[i].show(*items);
                });
            }
        },
        [this](const QString &failure) {
            // An empty text is the normal end.
            if (!failure.isEmpty())
                Msg::error(failure, &window_);
            // The reading connection goes once the read has ended, not inside its end.
            if (reader_ && !reader_->reading())
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // The reading state is checked again when the queued call runs, because a
                        // start() made meanwhile needs the reader.
                        if (reader_ && !reader_->reading())
                            reader_.reset();
                    },
                    Qt::QueuedConnection);
        });
}

void ShowItemsKeepingText(QComboBox &box, const QStringList &items)
{
    const QString typed = box.currentText();
    // clear() empties the edit text and signals would report the change; the blocker silences
    // both, and the typed text is put back afterwards.
    const QSignalBlocker quiet(box);
    box.clear();
    box.addItems(items);
    box.setEditText(typed);
}

void FieldListsReading::keep(size_t index)
{
    // Ignored before the first start and for indexes past the lists.
    if (kept_ && index < kept_->size())
        (*kept_)[index] = true;
}

GridReading::GridReading(DataGrid &grid, std::function<int()> rowsShown)
    : grid_(grid), rowsShown_(std::move(rowsShown)), progress_(grid)
{
    // A restore or compaction stopped the read: the rows read so far stay, as after stop().
    QObject::connect(&reader_, &BackgroundReader::stoppedFromOutside, &reader_,
                     [this] { progress_.hide(); });
}

// The completer captures this, so it is removed before this object goes.
GridReading::~GridReading()
{
    reader_.stop();
    grid_.setRowsCompleter({});
}

// The previous read is stopped first. The end callback hides the progress before calling `ended`.
void GridReading::start(Db &db, BackgroundReader::Work work, BackgroundReader::Ended ended)
{
    reader_.stop();
    grid_.setRowsCompleter([this] { finish(); });
    reader_.start(db, std::move(work), [this, ended = std::move(ended)](const QString &failure) {
        progress_.hide();
        if (ended)
            ended(failure);
    });
    showProgress();
}

void GridReading::stop()
{
    reader_.stop();
    progress_.hide();
}

void GridReading::finish()
{
    // Nothing to do when no read is running, and then the cursor is left alone.
    if (!reader_.reading())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor even when finish() throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    reader_.finish();
}

void GridReading::showProgress()
{
    if (reader_.reading())
        progress_.show(rowsShown_());
    else
        progress_.hide();
}

// The progress counts the lines in the fill's result, 0 before the first start.
ListReading::ListReading(DataGrid &grid)
    : grid_(grid), reading_(grid, [this] { return fill_ ? fill_->result().rows() : 0; })
{
}

ListReading::~ListReading() = default;

void ListReading::start(Db &db, const ListMember &member, const DateRange &range,
                        const QString &words, const std::optional<QString> &maker, bool subtotals,
                        std::function<void(const ListResult &result, int fromLine)> added,
                        std::function<void(const QString &failure)> ended)
{
    // Stopped before fill_ is replaced; the handed-over parts reach fill_ through this, not
    // through a fill of their own.
    reading_.stop();
    fill_ = std::make_unique<ListGridFill>(grid_, member, subtotals);
    // Captured by address, so the member must outlive the read.
    const ListMember *m = &member;
    reading_.start(
        db,
        [this, m, range, words, maker, added](Db &reading, BackgroundReader::Read &read) {
            ReadListInParts(
                reading, *m, range, words, maker, kFirstPart,
                [this, &read, added](ListResult &&part) {
                    // The window keeps the part as it is: its values go into memory of their
                    // size here, and the room they were read into serves the next part.
                    auto lines = std::make_shared<ListResult>(std::move(part));
                    lines->fitMemory();
                    read.handOver([this, lines, added] {
                        // The line count before the append, the first line this part adds, passed
                        // to `added`.
                        const int from = fill_->result().rows();
                        fill_->append(std::move(*lines));
                        if (added)
                            added(fill_->result(), from);
                        reading_.showProgress();
                    });
                },
                [&read] { read.checkStopped(); });
        },
        [this, ended](const QString &failure) {
            // The fill is ended also after a failure or a stop, so the last bill's subtotal row
            // and the footer reflect the lines read.
            fill_->end();
            if (!failure.isEmpty())
                Msg::error(failure, grid_.window());
            if (ended)
                ended(failure);
        });
}

void ListReading::stop()
{
    reading_.stop();
}

void ListReading::finish()
{
    reading_.finish();
}

const ListResult *ListReading::result() const
{
    return fill_ ? &fill_->result() : nullptr;
}

QString ListRowBillId(const DataGrid &grid, int row)
{
    // Rows outside 1..lastDataRow, such as the header or the footer, give "".
    if (row < 1 || row > grid.lastDataRow())
        return QString();
    const int col = FindGridCol(grid, QStringLiteral("FInterID"));
    return col > 0 ? grid.cells(col, row).trimmed() : QString();
}

void ExportBillList(QWidget *window, QWidget *button, DataGrid &grid, const QString &kindCaption)
{
    button->setEnabled(false);
    grid.setEnabled(false);
    // The guard enables the button and the grid again on every exit, including one through an
    // exception.
    const auto restore = qScopeGuard([button, &grid] {
        button->setEnabled(true);
        grid.setEnabled(true);
    });
    // The sheet is named by the kind caption plus a fixed suffix.
    const QString sheet = kindCaption + QStringLiteral("单据列表");
    ReportErrors(window, [&] { ExportGridToExcel(grid, TSAVEGRID{QString(), sheet}, window); });
    ReportErrors(window, [&] {
        WriteOperationLog(kindCaption, QStringLiteral("导出"),
                          QStringLiteral("单据查询界面导出查询结果"));
    });
}

} // namespace vorda
