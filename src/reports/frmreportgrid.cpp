// How a report's rows become its grid: the header and its merged captions, the cells as the
// columns' kinds show them, the widths that fit the widest text, the looks of subtotal and bold
// rows and the total row.

#include "reports/frmreportbase.h"

#include "base/DataModule.h"
#include "base/GrowingArray.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/RowReader.h"
#include "base/SmallSortScope.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "base/WholeResults.h"
#include "base/WriteAction.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/TextWidths.h"
#include "ui/WindowRegistry.h"
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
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

const QColor kFooterColor(244, 198, 216);

QColor qcolor(const Rgb &rgb)
{
    return QColor(rgb.r, rgb.g, rgb.b);
}
const char *const kButtonCaption = "点击查看";
const char *const kTotalCaption = "合计";

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

Qt::Alignment alignmentOf(ReportGridColumn::Kind kind)
{
    switch (kind) {
    case ReportGridColumn::Qty:
    case ReportGridColumn::Price:
    case ReportGridColumn::Amount:
    case ReportGridColumn::Plain:
    case ReportGridColumn::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ReportGridColumn::Centred:
    case ReportGridColumn::Button:
        return Qt::AlignCenter;
    case ReportGridColumn::Text:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void showReportColumns(DataGrid &grid, const std::vector<ReportGridColumn> &columns)
{
    for (int c = 1; c <= static_cast<int>(columns.size()); ++c) {
        if (columns[c - 1].hidden)
            grid.hideColumn(c);
        else if (grid.isColumnHidden(c))
            grid.unhideColumn(c);
    }
}

} // namespace

QString ReportCellText(const ReportGridColumn &column, const QVariant &value)
{
    // No value at all is an empty cell, whatever the column shows.
    if (!value.isValid())
        return QString();
    // A figure a report has already put as its cell shows it (a subtotal of 0 left empty).
    if (value.typeId() == QMetaType::QString && column.kind != ReportGridColumn::Button)
        return value.toString();
    auto figure = [&](const QString &mask) {
        const double v = value.toDouble();
        return column.zeroEmpty && v == 0.0 ? QString() : FormatFloat(mask, v);
    };
    switch (column.kind) {
    case ReportGridColumn::Qty:
        return figure(SysParas.qtyround);
    case ReportGridColumn::Price:
        return figure(SysParas.priceround);
    case ReportGridColumn::Amount:
        return figure(SysParas.jineround);
    case ReportGridColumn::Button:
        return u(kButtonCaption);
    case ReportGridColumn::Plain: {
        const double v = value.toDouble();
        return v == 0.0 ? QString() : FloatToStr(v);
    }
    case ReportGridColumn::Text:
    case ReportGridColumn::Centred:
    case ReportGridColumn::Right:
        break;
    }
    return value.toString();
}

void SetReportGridHeader(DataGrid &grid, const std::vector<ReportGridColumn> &columns, bool footer)
{
    DataGrid::UpdateScope update(grid);
    grid.clearMerges();
    grid.clearHeaderGroups();
    grid.setRowCount(1);
    grid.setColCount(static_cast<int>(columns.size()) + 1);
    grid.clear();
    const int n = static_cast<int>(columns.size());
    for (int c = 1; c <= n; ++c) {
        const ReportGridColumn &column = columns[c - 1];
        grid.setCells(c, 0, column.caption);
        grid.setColAlignment(c, alignmentOf(column.kind));
        grid.setButtonColumn(c, column.kind == ReportGridColumn::Button);
    }
    // Neighbouring columns of one group share its caption in the upper header row.
    for (int c = 1; c <= n;) {
        int end = c;
        while (end < n && !columns[c - 1].group.isEmpty() &&
               columns[end].group == columns[c - 1].group)
            ++end;
        if (!columns[c - 1].group.isEmpty())
            grid.setHeaderGroup(c, end - c + 1, columns[c - 1].group);
        c = end + 1;
    }
    grid.setFooterVisible(footer);
    grid.setRowCount(footer ? 3 : 2);
    showReportColumns(grid, columns);
}

namespace {

// The total row, the label and the columns' widths and visibility of a filled report grid;
// `footerSum(c)` is the sum of column c's cells as displayed.
void finishReportGrid(DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
                      const std::function<void(int col)> &footerSum,
                      const std::function<void()> &autoSize,
                      const QString &totalCaption = u(kTotalCaption))
{
    const int colCount = static_cast<int>(columns.size());
    const int footer = grid.footerRow();
    grid.setRowColor(footer, kFooterColor);
    grid.setFloatFormat(
        QStringLiteral("%.%1f").arg(TotalDecimals(SysParas.qtyround, SysParas.priceround)));
    for (int c = 1; c <= colCount; ++c)
        if (columns[c - 1].summed)
            footerSum(c);
    if (labelColumn >= 1 && labelColumn <= colCount) {
        grid.setCells(labelColumn, footer, totalCaption);
        grid.setCellAlignment(labelColumn, footer, Qt::AlignCenter);
    }
    autoSize();
    showReportColumns(grid, columns);
}

bool isFigure(ReportGridColumn::Kind kind)
{
    return kind == ReportGridColumn::Qty || kind == ReportGridColumn::Price ||
           kind == ReportGridColumn::Amount || kind == ReportGridColumn::Plain;
}

// The decimals a figure column shows (-1: the figure as it is).
int shownDecimals(const ReportGridColumn &column)
{
    switch (column.kind) {
    case ReportGridColumn::Qty:
        return MaskDecimals(SysParas.qtyround);
    case ReportGridColumn::Price:
        return MaskDecimals(SysParas.priceround);
    case ReportGridColumn::Amount:
        return MaskDecimals(SysParas.jineround);
    default:
        return -1;
    }
}

// Digits of the whole part of `a` (not negative).
int wholeDigits(double a)
{
    int digits = 1;
    for (double power = 10; a >= power && digits < 309; power *= 10)
        ++digits;
    return digits;
}

// About the length of a figure in a mask, which writes the same decimals for every figure: its
// whole digits and sign; a figure that may round up to the next power of ten counts the longer.
int roughMaskedLength(double v)
{
    return wholeDigits(std::fabs(v) + 0.5) + (v < 0 ? 1 : 0);
}

// FloatToStrLength(v) of a figure that is not 0: a figure with up to six decimals is counted
// without writing it out.
int roughShortestLength(double v)
{
    const double a = std::fabs(v);
    if (a >= 1e-5 && a < 1e9) {
        double scaled = a;
        for (int decimals = 0; decimals <= 6; ++decimals, scaled *= 10)
            if (scaled == static_cast<double>(static_cast<qint64>(scaled))) // whole
                return (v < 0 ? 1 : 0) + wholeDigits(a) + (decimals > 0 ? decimals + 1 : 0);
    }
    return FloatToStrLength(v);
}

// A report's rows as read, without a QString or QVariant per cell: the texts in one pool (UTF-16
// for rows, the engine's UTF-8 for lines), the figures in one array; a cell is formatted when the
// grid asks for it.
class ReportCells {
public:
    // Without `reuse`, the store takes no buffers of an earlier result and leaves none behind:
    // a part of a read made ready beside the window, which the window's store takes in.
    explicit ReportCells(const std::vector<ReportGridColumn> &columns, bool reuse = true)
        : columns_(columns), widest_(columns.size()), spare_(reuse)
    {
        for (const ReportGridColumn &c : columns_) {
            if (c.kind == ReportGridColumn::Button)
                slot_.push_back(-1);
            else if (isFigure(c.kind))
                slot_.push_back(figureCount_++);
            else
                slot_.push_back(textCount_++);
        }
        if (!spare_)
            return;
        // The buffers of the previous result, emptied: a search repeated with other dates
        // writes into memory already at hand instead of growing fresh buffers page by page.
        Spare &spare = spareBuffers();
        pool_ = std::move(spare.pool);
        bytes_ = std::move(spare.bytes);
        ends_ = std::move(spare.ends);
        figures_ = std::move(spare.figures);
        pool_.clear();
        bytes_.clear();
        ends_.clear();
        figures_.clear();
    }
    ~ReportCells()
    {
        // Kept unless very large (a detail of hundreds of thousands of lines).
        constexpr size_t kKeptChars = size_t(1) << 24;
        if (spare_ && pool_.capacity() <= kKeptChars && bytes_.capacity() <= 2 * kKeptChars) {
            Spare &spare = spareBuffers();
            spare.pool = std::move(pool_);
            spare.bytes = std::move(bytes_);
            spare.ends = std::move(ends_);
            spare.figures = std::move(figures_);
        }
    }
    ReportCells(const ReportCells &) = delete;
    ReportCells &operator=(const ReportCells &) = delete;

    int rows() const { return rows_; }

    void add(const ReportRow &row)
    {
        const int cells =
            std::min(static_cast<int>(columns_.size()), static_cast<int>(row.cells.size()));
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            const int s = slot_[c];
            if (s < 0)
                continue;
            if (isFigure(columns_[c].kind)) {
                // No value shows an empty cell; a text (a figure the report has formatted, as
                // a subtotal) shows as given.
                const QVariant *v = c < cells ? &row.cells[c] : nullptr;
                if (v && (!v->isValid() || v->metaType().id() == QMetaType::QString)) {
                    if (v->isValid())
                        givenFigures_.emplace_back(figures_.size(), v->toString());
                    figures_.push_back(kNoFigure);
                } else {
                    figures_.push_back(v ? v->toDouble() : 0.0);
                }
            } else {
                if (c < cells) {
                    const QVariant &v = row.cells[c];
                    if (v.metaType().id() == QMetaType::QString)
                        append(*static_cast<const QString *>(v.constData()));
                    else
                        append(v.toString());
                }
                ends_.push_back(static_cast<quint32>(pool_.size()));
            }
        }
        given_.push_back(static_cast<quint16>(cells));
        flags_.push_back(
            static_cast<quint8>((row.numbered ? kNumbered : 0) | (row.inTotal ? kInTotal : 0)));
        addRoughWidths();
    }

    // A line of a statement whose columns are the cells in order, but for column `keyColumn`
    // (if any), which holds the row's key: texts kept as the engine hands them over (UTF-8,
    // decoded when shown), figures read as numbers (NULL as 0, as a row of the line's values
    // would give them). One store holds rows of one kind: these, or those of add(row). Each cell
    // is ranked as it is read, from the bytes and the number at hand (as addRoughWidths ranks a
    // row's, which reading them back from the store would cost a line list a tenth more).
    void add(const RowView &line, int keyColumn)
    {
        utf8_ = true;
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            const int s = slot_[c];
            if (s < 0)
                continue;
            const int at = keyColumn >= 0 && c >= keyColumn ? c + 1 : c;
            if (isFigure(columns_[c].kind)) {
                const double v = line.number(at);
                figures_.push_back(v);
                offerWidth(c, roughFigureWidth(columns_[c].kind, v), rows_);
            } else {
                const QByteArrayView bytes = line.textUtf8(at);
                bytes_.append(bytes.data(), size_t(bytes.size()));
                ends_.push_back(static_cast<quint32>(bytes_.size()));
                offerWidth(c, clampedRough(RoughUtf8Width(bytes.data(), bytes.size())), rows_);
            }
        }
        given_.push_back(static_cast<quint16>(columns_.size()));
        flags_.push_back(kNumbered | kInTotal);
        ++rows_;
    }

    // Grid cell (col, row) of a data row; empty outside the rows.
    QString text(int col, int row) const
    {
        if (row < 1 || row > rows_)
            return QString();
        if (col == 0)
            return flags_[row - 1] & kNumbered ? QString::number(row) : QString();
        if (col > static_cast<int>(columns_.size()))
            return QString();
        const ReportGridColumn &column = columns_[col - 1];
        const int s = slot_[col - 1];
        if (s < 0)
            return u(kButtonCaption);
        if (col > given_[row - 1]) // a row shorter than the columns leaves the rest empty
            return QString();
        if (isFigure(column.kind)) {
            const double v = figure(row - 1, s);
            return std::isnan(v) ? givenFigure(row - 1, s) : ReportCellText(column, v);
        }
        const auto [begin, end] = textSpan(row - 1, s);
        if (utf8_)
            return QString::fromUtf8(bytes_.data() + begin, static_cast<qsizetype>(end - begin));
        return QString(reinterpret_cast<const QChar *>(pool_.data() + begin),
                       static_cast<qsizetype>(end - begin));
    }

    // The sum of column `col`'s cells as displayed: `sum`, the sum of the rows before `from`,
    // plus those from row `from` (counted from 0) on, added in their order, so a sum kept as
    // rows come is the sum of all of them at once.
    double shownSum(int col, int from = 0, double sum = 0) const
    {
        const ReportGridColumn &column = columns_[col - 1];
        const int s = slot_[col - 1];
        if (s < 0)
            return sum;
        if (isFigure(column.kind)) {
            const int decimals = shownDecimals(column);
            const double scale = decimals < 0 ? 1.0 : std::pow(10.0, decimals);
            for (int r = from; r < rows_; ++r) {
                if (col > given_[r] || !(flags_[r] & kInTotal))
                    continue;
                const double v = figure(r, s);
                if (!std::isnan(v))
                    sum += ShownFigure(v, decimals, scale);
                else
                    sum += givenNumber(r, s);
            }
            return sum;
        }
        for (int r = from + 1; r <= rows_; ++r) {
            if (!(flags_[r - 1] & kInTotal))
                continue;
            bool ok = false;
            const double v = GridCellNumber(text(col, r), &ok);
            if (ok)
                sum += v;
        }
        return sum;
    }

    // Rows whose cells in `col` are about the widest: by the text's rough width (a wide
    // character counting two), a figure by its size; the grid measures only these.
    std::vector<int> widestRows(int col) const
    {
        if (rows_ == 0)
            return {};
        if (col == 0) {
            // The widest number is the last numbered row's: subtotal and total rows that end
            // the grid carry none.
            int row = rows_;
            while (row > 1 && !(flags_[size_t(row - 1)] & kNumbered))
                --row;
            return {row};
        }
        if (col > static_cast<int>(columns_.size()) || slot_[col - 1] < 0)
            return {rows_};
        std::vector<int> rows;
        for (const auto &[rough, row] : widest_[size_t(col - 1)])
            rows.push_back(row + 1);
        return rows;
    }

    // Takes the rows of `part`, a store of the same columns filled by add(row), after these:
    // their values are copied as they are, no cell converted again.
    void append(const ReportCells &part)
    {
        if (rows_ == 0)
            utf8_ = part.utf8_;
        const quint32 textBase = static_cast<quint32>(utf8_ ? bytes_.size() : pool_.size());
        pool_.append(part.pool_.data(), part.pool_.size());
        bytes_.append(part.bytes_.data(), part.bytes_.size());
        for (const quint32 end : part.ends_)
            ends_.push_back(end + textBase);
        const size_t figureBase = figures_.size();
        for (const auto &[at, text] : part.givenFigures_)
            givenFigures_.emplace_back(at + figureBase, text);
        figures_.append(part.figures_.data(), part.figures_.size());
        given_.append(part.given_.data(), part.given_.size());
        flags_.append(part.flags_.data(), part.flags_.size());
        for (size_t c = 0; c < widest_.size(); ++c)
            for (const auto &[rough, row] : part.widest_[c])
                offerWidth(static_cast<int>(c), rough, row + rows_);
        rows_ += part.rows_;
    }

private:
    struct Spare {
        GrowingArray<char16_t> pool;
        GrowingArray<char> bytes;
        GrowingArray<quint32> ends;
        GrowingArray<double> figures;
    };
    static Spare &spareBuffers()
    {
        thread_local Spare spare;
        return spare;
    }

    void append(const QString &text)
    {
        pool_.append(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()));
    }

    // The row just stored is counted in, each cell ranked by width (the rough width of its
    // text, a figure by its size) while it is at hand: each column keeps the rows of its widest
    // cells as they come, so a fit measures those without going over every row.
    void addRoughWidths()
    {
        const int r = rows_++;
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c)
            if (slot_[c] >= 0 && c + 1 <= given_[r])
                offerWidth(c, roughCellWidth(c, r), r);
    }
    // Row `row` (from 0) among the kMeasuredTexts widest cells of column `c` (from 0) so far, if
    // it is one of them: of equal widths, the first met stays.
    void offerWidth(int c, quint16 rough, int row)
    {
        std::vector<std::pair<quint16, int>> &heap = widest_[size_t(c)];
        if (heap.size() == size_t(kMeasuredTexts) && rough <= heap.front().first)
            return;
        heap.emplace_back(rough, row);
        std::push_heap(heap.begin(), heap.end(), narrowerFirst);
        if (heap.size() > size_t(kMeasuredTexts)) {
            std::pop_heap(heap.begin(), heap.end(), narrowerFirst);
            heap.pop_back();
        }
    }
    // The narrowest on top, of equal widths the row met last.
    static bool narrowerFirst(const std::pair<quint16, int> &a, const std::pair<quint16, int> &b)
    {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    }
    quint16 roughCellWidth(int c, int row) const
    {
        const ReportGridColumn &column = columns_[c];
        const int s = slot_[c];
        if (!isFigure(column.kind)) {
            const auto [begin, end] = textSpan(row, s);
            return clampedRough(
                utf8_ ? RoughUtf8Width(bytes_.data() + begin, qsizetype(end - begin))
                      : RoughTextWidth(QStringView(pool_.data() + begin, qsizetype(end - begin))));
        }
        const double v = figure(row, s);
        return std::isnan(v) ? clampedRough(givenFigure(row, s).size())
                             : roughFigureWidth(column.kind, v);
    }
    static quint16 roughFigureWidth(ReportGridColumn::Kind kind, double v)
    {
        if (kind == ReportGridColumn::Plain)
            return v == 0.0 ? 0 : clampedRough(roughShortestLength(v));
        return clampedRough(roughMaskedLength(v));
    }
    static quint16 clampedRough(qsizetype width)
    {
        return static_cast<quint16>(
            std::min<qsizetype>(width, std::numeric_limits<quint16>::max()));
    }

    // The figure a given text shows (0 for none or for a text that is no number).
    double givenNumber(int row, int s) const
    {
        bool ok = false;
        const double v = GridCellNumber(givenFigure(row, s), &ok);
        return ok ? v : 0.0;
    }
    // The text given for a figure cell without a figure: empty when none was given.
    QString givenFigure(int row, int s) const
    {
        const size_t at = size_t(row) * figureCount_ + s;
        const auto it = std::lower_bound(givenFigures_.begin(), givenFigures_.end(), at,
                                         [](const auto &g, size_t i) { return g.first < i; });
        return it != givenFigures_.end() && it->first == at ? it->second : QString();
    }

    double figure(int row, int s) const { return figures_[size_t(row) * figureCount_ + s]; }
    std::pair<quint32, quint32> textSpan(int row, int s) const
    {
        const size_t i = size_t(row) * textCount_ + s;
        return {i == 0 ? 0u : ends_[i - 1], ends_[i]};
    }

    std::vector<ReportGridColumn> columns_;
    std::vector<int> slot_; // per column: index among the texts or figures; -1 for a button
    int textCount_ = 0;
    int figureCount_ = 0;
    int rows_ = 0;
    // The stores grow while the window shows them, without copying what they hold.
    GrowingArray<char16_t> pool_;
    GrowingArray<char> bytes_; // the texts of lines (add(line)) as UTF-8, in place of pool_
    bool utf8_ = false;
    GrowingArray<quint32> ends_; // rows × textCount_: end of each text in the pool (or bytes_)
    GrowingArray<double> figures_;
    GrowingArray<quint16> given_; // per row: how many of its cells the row gave
    static constexpr quint8 kNumbered = 1;
    static constexpr quint8 kInTotal = 2;
    GrowingArray<quint8> flags_; // per row: kNumbered, kInTotal
    // Per column: its widest cells so far as (rough width, row from 0), a heap with the
    // narrowest on top (offerWidth), at most kMeasuredTexts of them.
    std::vector<std::vector<std::pair<quint16, int>>> widest_;
    bool spare_ = true;
    // A figure cell without a figure; the given texts by cell, in order.
    static constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::pair<size_t, QString>> givenFigures_;
};

// DataGrid::autoSizeColumns for a report grid: the same fit, measuring only the texts that may
// be the widest (`widestTexts(col)`, column 0 the row numbers) and the total row.
void fitReportColumns(DataGrid &grid, const std::function<QStringList(int col)> &widestTexts)
{
    KnownAdvances cells(grid.font());
    KnownAdvances captions(grid.horizontalHeader()->font());
    KnownAdvances numbers(grid.verticalHeader()->font());
    const int padding = 2 * grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &grid) + 8;
    const int footer = grid.footerRow();
    for (int c = 0; c < grid.colCount(); ++c) {
        if (grid.isColumnHidden(c) || grid.colWidth(c) <= 0)
            continue;
        KnownAdvances &advance = c == 0 ? numbers : cells;
        int widest = advance.widest(widestTexts(c), captions(grid.cells(c, 0)));
        if (footer > 0)
            widest = std::max(widest, advance(grid.cells(c, footer)));
        grid.setColWidth(c, widest + padding);
    }
}

void fitReportColumns(DataGrid &grid, const ReportCells &cells)
{
    fitReportColumns(grid, [&](int c) {
        QStringList texts;
        for (const int r : cells.widestRows(c))
            texts << grid.cells(c, r);
        return texts;
    });
}

// The roughly widest texts of each column of a report as its fill meets them (a wide character
// counting two): the fit measures only these, without reading the filled grid again.
class WidestTexts {
public:
    explicit WidestTexts(int columns) : columns_(size_t(columns)) {}

    void offer(int col, const QString &text)
    {
        std::vector<Entry> &heap = columns_[size_t(col)];
        const int rough = RoughTextWidth(text);
        if (heap.size() == kMeasured && rough <= heap.front().first)
            return;
        heap.emplace_back(rough, text);
        std::push_heap(heap.begin(), heap.end(), narrowerFirst);
        if (heap.size() > kMeasured) {
            std::pop_heap(heap.begin(), heap.end(), narrowerFirst);
            heap.pop_back();
        }
    }
    QStringList of(int col) const
    {
        QStringList texts;
        if (col < 0 || size_t(col) >= columns_.size())
            return texts;
        for (const Entry &e : columns_[size_t(col)])
            texts << e.second;
        return texts;
    }

private:
    static constexpr size_t kMeasured = kMeasuredTexts;
    using Entry = std::pair<int, QString>;
    // A heap with the narrowest kept text on top, the first to go.
    static bool narrowerFirst(const Entry &a, const Entry &b) { return a.first > b.first; }
    std::vector<std::vector<Entry>> columns_;
};

// The look of grid row `r` as its report row asks: the row's colour, bold cells, the styles of
// single cells.
void applyRowLook(DataGrid &grid, int r, bool bold, const std::optional<Rgb> &background,
                  const std::vector<ReportCellStyle> &cellStyles, int colCount)
{
    DataGridModel &model = *grid.gridModel();
    if (background)
        grid.setRowColor(r, qcolor(*background));
    if (bold)
        for (int c = 1; c <= colCount; ++c)
            grid.setCellFont(c, r, true, false);
    for (const ReportCellStyle &style : cellStyles) {
        const int c = style.column + 1;
        if (c < 1 || c > colCount)
            continue;
        DataGridModel::CellAttrs a = model.cellAttrs(c, r);
        a.bold = a.bold || style.bold;
        a.italic = a.italic || style.italic;
        if (style.background)
            a.background = qcolor(*style.background);
        if (style.foreground)
            a.foreground = qcolor(*style.foreground);
        if (style.alignment)
            a.alignment = style.alignment;
        model.setCellAttrs(c, r, a);
    }
}

} // namespace

void FillReportGrid(DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
                    const std::function<void(const std::function<void(ReportRow &&)> &)> &rows,
                    const QString &totalCaption, bool footer, bool measure)
{
    DataGrid::UpdateScope update(grid);
    DataGridModel &model = *grid.gridModel();
    const int colCount = static_cast<int>(columns.size());
    // The total row sums the cells as displayed, of the rows counted in the total.
    std::vector<double> totals(colCount, 0.0);
    // With a total row the columns are fitted from the texts met here; without one the grid
    // measures itself, and a view that sets its widths measures nothing.
    const bool fitFromFill = measure && footer;
    WidestTexts widest(fitFromFill ? colCount + 1 : 0);
    int r = 1;
    rows([&](ReportRow &&row) {
        if (r + 1 >= grid.rowCount())
            grid.setRowCount(r + 1 + std::max(4096, r / 2));
        std::vector<QString> texts(colCount + 1);
        if (row.numbered)
            texts[0] = QString::number(r);
        const int cells = std::min(colCount, static_cast<int>(row.cells.size()));
        for (int c = 0; c < cells; ++c)
            texts[c + 1] = ReportCellText(columns[c], row.cells[c]);
        for (int c = cells; c < colCount; ++c)
            if (columns[c].kind == ReportGridColumn::Button)
                texts[c + 1] = u(kButtonCaption);
        if (row.inTotal) {
            for (int c = 0; c < colCount; ++c) {
                if (!columns[c].summed)
                    continue;
                bool ok = false;
                const double v = GridCellNumber(texts[c + 1], &ok);
                if (ok)
                    totals[c] += v;
            }
        }
        if (fitFromFill)
            for (int c = 0; c <= colCount; ++c)
                widest.offer(c, texts[c]);
        model.setRowCells(r, std::move(texts));
        grid.setRowKey(r, row.billType);
        applyRowLook(grid, r, row.bold, row.background, row.cellStyles, colCount);
        ++r;
    });
    // Header, the result rows (at least one, empty) and the total row.
    grid.setRowCount(std::max(r, 2) + (footer ? 1 : 0));
    if (!footer) {
        if (measure)
            grid.autoSizeColumns();
        showReportColumns(grid, columns);
        return;
    }
    const int totalRow = grid.footerRow();
    finishReportGrid(
        grid, columns, labelColumn,
        [&](int c) { grid.setCells(c, totalRow, grid.formatFloat(totals[c - 1])); },
        [&] {
            if (fitFromFill)
                fitReportColumns(grid, [&](int c) { return widest.of(c); });
        },
        totalCaption);
}

namespace {

// The rows with a look of their own (subtotal rows, bold rows), by index.
struct RowLook {
    int row;
    bool bold;
    std::optional<Rgb> background;
    std::vector<ReportCellStyle> cellStyles;
};

// The grid shows the rows `cells` holds, with their kinds (none: every row 0) and looks.
void showReportCells(DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
                     const std::shared_ptr<ReportCells> &cells, const std::vector<int> &billTypes,
                     const std::vector<RowLook> &looks, const QString &totalCaption)
{
    // Header, the result rows (at least one, empty) and the total row.
    grid.setRowCount(std::max(cells->rows() + 1, 2) + 1);
    for (int r = 0; r < static_cast<int>(billTypes.size()); ++r)
        if (billTypes[r] != 0)
            grid.setRowKey(r + 1, billTypes[r]);
    const int colCount = static_cast<int>(columns.size());
    for (const RowLook &l : looks)
        applyRowLook(grid, l.row + 1, l.bold, l.background, l.cellStyles, colCount);
    grid.gridModel()->setCellSource([cells](int col, int row) { return cells->text(col, row); });
    const int footer = grid.footerRow();
    finishReportGrid(
        grid, columns, labelColumn,
        [&](int c) { grid.setCells(c, footer, grid.formatFloat(cells->shownSum(c))); },
        [&] { fitReportColumns(grid, *cells); }, totalCaption);
}

} // namespace

void FillReportGridOnDemand(
    DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
    const std::function<void(const std::function<void(ReportRow &&)> &)> &rows,
    const QString &totalCaption)
{
    DataGrid::UpdateScope update(grid);
    auto cells = std::make_shared<ReportCells>(columns);
    std::vector<int> billTypes;
    std::vector<RowLook> looks;
    rows([&](ReportRow &&row) {
        if (row.bold || row.background || !row.cellStyles.empty())
            looks.push_back({cells->rows(), row.bold, row.background, std::move(row.cellStyles)});
        cells->add(row);
        billTypes.push_back(row.billType);
    });
    showReportCells(grid, columns, labelColumn, cells, billTypes, looks, totalCaption);
}

struct ReportGridParts::State {
    DataGrid &grid;
    std::vector<ReportGridColumn> columns;
    int labelColumn;
    QString totalCaption;
    std::shared_ptr<ReportCells> cells;
    bool fitted = false;
    // Per column, the total of the rows before `summedRows`: each part adds only its own rows.
    std::vector<double> sums = {};
    int summedRows = 0;
};

ReportGridParts::ReportGridParts(DataGrid &grid, std::vector<ReportGridColumn> columns,
                                 int labelColumn, QString totalCaption)
    : s_(std::make_unique<State>(State{grid, columns, labelColumn, std::move(totalCaption),
                                       std::make_shared<ReportCells>(columns)}))
{
    s_->sums.assign(s_->columns.size() + 1, 0.0);
}

ReportGridParts::~ReportGridParts() = default;

int ReportGridParts::rows() const
{
    return s_->cells->rows();
}

// A part's rows as the grid's store keeps them, with their kinds and looks (rows from 0).
struct ReportGridParts::Prepared {
    explicit Prepared(const std::vector<ReportGridColumn> &columns) : cells(columns, false) {}
    ReportCells cells;
    std::vector<std::pair<int, int>> billTypes;
    std::vector<RowLook> looks;
};

std::shared_ptr<ReportGridParts::Prepared>
ReportGridParts::prepare(const std::vector<ReportGridColumn> &columns,
                         std::vector<ReportRow> &&rows)
{
    auto part = std::make_shared<Prepared>(columns);
    ReportCells &cells = part->cells;
    for (ReportRow &row : rows) {
        if (row.bold || row.background || !row.cellStyles.empty())
            part->looks.push_back(
                {cells.rows(), row.bold, row.background, std::move(row.cellStyles)});
        if (row.billType != 0)
            part->billTypes.emplace_back(cells.rows(), row.billType);
        cells.add(row);
    }
    return part;
}

void ReportGridParts::append(std::vector<ReportRow> &&part)
{
    append(*prepare(s_->columns, std::move(part)));
}

void ReportGridParts::append(const Prepared &part)
{
    DataGrid &grid = s_->grid;
    DataGrid::UpdateScope update(grid);
    ReportCells &cells = *s_->cells;
    const int colCount = static_cast<int>(s_->columns.size());
    // The total row moves down: the row it leaves becomes a plain row of the report.
    grid.clearRows(grid.footerRow(), 1);
    const int from = cells.rows();
    cells.append(part.cells);
    // Header, the rows so far (at least one, empty) and the total row.
    grid.setRowCount(std::max(cells.rows() + 1, 2) + 1);
    for (const auto &[r, type] : part.billTypes)
        grid.setRowKey(from + r + 1, type);
    for (const RowLook &l : part.looks)
        applyRowLook(grid, from + l.row + 1, l.bold, l.background, l.cellStyles, colCount);
    if (from == 0)
        grid.gridModel()->setCellSource(
            [cells = s_->cells](int col, int row) { return cells->text(col, row); });
    showTotal(false);
}

void ReportGridParts::end()
{
    DataGrid::UpdateScope update(s_->grid);
    if (s_->cells->rows() == 0)
        s_->grid.gridModel()->setCellSource(
            [cells = s_->cells](int col, int row) { return cells->text(col, row); });
    showTotal(true);
}

void ReportGridParts::showTotal(bool last)
{
    DataGrid &grid = s_->grid;
    const int footer = grid.footerRow();
    // The widths fit the first screen, and every row once all are read.
    const bool fit = last || !s_->fitted;
    s_->fitted = true;
    const ReportCells &cells = *s_->cells;
    for (int c = 1; c <= static_cast<int>(s_->columns.size()); ++c)
        if (s_->columns[c - 1].summed)
            s_->sums[c] = cells.shownSum(c, s_->summedRows, s_->sums[c]);
    s_->summedRows = cells.rows();
    finishReportGrid(
        grid, s_->columns, s_->labelColumn,
        [&](int c) { grid.setCells(c, footer, grid.formatFloat(s_->sums[c])); },
        [&] {
            if (fit)
                fitReportColumns(grid, *s_->cells);
        },
        s_->totalCaption);
}

void FillReportGridFromLines(
    DataGrid &grid, const std::vector<ReportGridColumn> &columns, int labelColumn,
    const std::function<void(const std::function<void(const RowView &)> &)> &lines, int keyColumn,
    const QString &totalCaption)
{
    DataGrid::UpdateScope update(grid);
    auto cells = std::make_shared<ReportCells>(columns);
    std::vector<int> keys;
    lines([&](const RowView &line) {
        cells->add(line, keyColumn);
        if (keyColumn >= 0)
            keys.push_back(static_cast<int>(line.integer(keyColumn)));
    });
    showReportCells(grid, columns, labelColumn, cells, keys, {}, totalCaption);
}

} // namespace vorda
