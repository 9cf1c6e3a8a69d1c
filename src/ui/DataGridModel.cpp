/*
 * Stores the cells of a grid whose row 0 holds column captions and whose column 0 is the fixed
 * column, and shows Qt views only the data part, as a table model shifted by one row and one
 * column. Texts are stored per row only once written; a row with no stored text can take it from
 * an optional cell source. Row colours and cell attributes are interned as shared looks in a
 * LookStore, so a row holds only a look number and the same formatting on many rows costs one
 * entry. Changes inside beginUpdate/endUpdate brackets only mark the model dirty; the outermost
 * endUpdate calls flush, which reports the new shape and then every cell as changed. A single cell
 * written outside a bracket is reported on its own, as a cell or header signal.
 */
#include "ui/DataGridModel.h"

#include "base/Numbers.h"

#include <QBrush>
#include <QCollator>
#include <QFont>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace vorda {

namespace {

// The shade of a data cell in a read-only column while the grid is editable; it wins over row and
// cell colours but not over the cellColor hook.
const QColor kReadOnlyShade(233, 236, 237);

// Adds vertical centring only when no vertical flag is set: AlignRight becomes AlignRight |
// AlignVCenter, while AlignRight | AlignTop stays as it is.
Qt::Alignment withVCenter(Qt::Alignment a)
{
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignVCenter;
    return a;
}

// Field-by-field equality, used both to find equal looks and to match remembered steps; it covers
// the same fields attrsHash hashes, so equal attributes hash equally.
bool sameAttrs(const DataGridModel::CellAttrs &a, const DataGridModel::CellAttrs &b)
{
    return a.background == b.background && a.foreground == b.foreground &&
           a.alignment == b.alignment && a.check == b.check && a.bold == b.bold &&
           a.italic == b.italic;
}

size_t colorHash(const QColor &c, size_t seed)
{
    // Equal colours have equal 64-bit values, whatever their colour model.
    return c.isValid() ? qHashMulti(seed, quint64(c.rgba64())) : qHash(0, seed);
}

size_t attrsHash(const DataGridModel::CellAttrs &a, size_t seed)
{
    seed = colorHash(a.background, seed);
    seed = colorHash(a.foreground, seed);
    return qHashMulti(seed, int(a.alignment), a.check, a.bold, a.italic);
}

} // namespace

// One formatting state shared by any number of rows: the row's colours plus the attributes of just
// those cells that have any. Rows refer to it by a LookStore number, 0 meaning no look.
struct DataGridModel::Look {
    QColor background; // the row's
    QColor foreground;
    std::vector<std::pair<int, CellAttrs>> cells; // by grid column, ascending

    bool empty() const { return !background.isValid() && !foreground.isValid() && cells.empty(); }
    // A linear search, since a look lists only the cells that were given attributes.
    const CellAttrs *cell(int col) const
    {
        for (const auto &[c, a] : cells)
            if (c == col)
                return &a;
        return nullptr;
    }
    // Compares cells pairwise in order, which holds only because change keeps cells sorted by
    // column; the same entries in another order would not match.
    bool operator==(const Look &o) const
    {
        if (background != o.background || foreground != o.foreground ||
            cells.size() != o.cells.size())
            return false;
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].first != o.cells[i].first ||
                !sameAttrs(cells[i].second, o.cells[i].second))
                return false;
        return true;
    }
    size_t hash() const
    {
        size_t h = colorHash(foreground, colorHash(background, 0));
        for (const auto &[c, a] : cells)
            h = attrsHash(a, qHash(c, h));
        return h;
    }
};

// The distinct looks of a model, and the changes already made once: setting the same colour or
// box on many rows finds its result without building a look.
class DataGridModel::LookStore {
public:
    // Ids start at 1, so id n sits at n - 1; id 0 must not be passed, and callers test for it
    // first.
    const Look &at(quint32 id) const { return looks_[id - 1]; }
    size_t size() const { return looks_.size(); }

    // The number of `look`, added when no look is equal; 0 for the empty look.
    quint32 intern(Look &&look)
    {
        if (look.empty())
            return 0;
        // Different looks may share a hash, so every look in the bucket is compared before a new
        // one is added.
        const size_t h = look.hash();
        for (auto [it, end] = index_.equal_range(h); it != end; ++it)
            if (looks_[it->second - 1] == look)
                return it->second;
        looks_.push_back(std::move(look));
        // The id is the new size, which keeps ids 1-based and leaves 0 for the empty look.
        const auto id = static_cast<quint32>(looks_.size());
        index_.emplace(h, id);
        return id;
    }

    // `from` with its row colours (col -1: attrs' background and foreground) or one cell's
    // attributes (empty: none) replaced.
    quint32 change(quint32 from, int col, const DataGridModel::CellAttrs &attrs)
    {
        // A change is fixed entirely by the starting look, the column and the new attributes, so
        // its result can be reused for as long as this store keeps its numbering.
        const Step step{from, col, attrs};
        if (const auto it = steps_.find(step); it != steps_.end())
            return it->second;
        Look look = from ? at(from) : Look();
        if (col < 0) {
            look.background = attrs.background;
            look.foreground = attrs.foreground;
        } else {
            // Finds col's entry or where it belongs, keeping cells sorted: with entries for
            // columns 2 and 5, col 4 goes between them.
            auto it = std::lower_bound(look.cells.begin(), look.cells.end(), col,
                                       [](const auto &e, int c) { return e.first < c; });
            const bool present = it != look.cells.end() && it->first == col;
            // Empty attributes remove the cell's entry, so a cell reset to defaults leaves the
            // look as if never set, and a look left with nothing interns as 0.
            if (attrs.empty()) {
                if (present)
                    look.cells.erase(it);
            } else if (present) {
                it->second = attrs;
            } else {
                look.cells.insert(it, {col, attrs});
            }
        }
        const quint32 to = intern(std::move(look));
        // At 65536 remembered steps the whole cache is dropped rather than pruned; the looks
        // themselves stay.
        if (steps_.size() >= kKeptSteps)
            steps_.clear(); // a grid of ever new looks: remember only the recent changes
        steps_.emplace(step, to);
        return to;
    }

    void clear()
    {
        looks_.clear();
        index_.clear();
        steps_.clear();
    }

private:
    static constexpr size_t kKeptSteps = 1 << 16;
    // One remembered change: starting look, column (-1 for row colours) and new attributes.
    struct Step {
        quint32 from;
        int col;
        CellAttrs attrs;
        bool operator==(const Step &o) const
        {
            return from == o.from && col == o.col && sameAttrs(attrs, o.attrs);
        }
    };
    struct StepHash {
        size_t operator()(const Step &s) const
        {
            return attrsHash(s.attrs, qHashMulti(0, s.from, s.col));
        }
    };

    std::vector<Look> looks_; // look n at n - 1
    // Look hash to id; a multimap because distinct looks can collide.
    std::unordered_multimap<size_t, quint32> index_;
    std::unordered_map<Step, quint32, StepHash> steps_;
};

double GridCellNumber(const QString &text, bool *ok)
{
    // Plain ASCII numbers (the cells of every list) are read without making a copy of the text;
    // anything else goes to StrToNum, which decides.
    char buf[64];
    int n = 0;
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    // The bound keeps every copied character inside buf; commas are skipped, so n never exceeds e
    // - b.
    bool plain = e - b < qsizetype(sizeof buf);
    if (b < e && text[b] == QLatin1Char('+')) {
        ++b; // from_chars takes no plus sign; one before another sign or nothing is no number
        // "+5" thus reads 5 in the quick pass, while "+-5" or a lone "+" leaves it.
        plain = plain && b < e && text[b] != QLatin1Char('-') && text[b] != QLatin1Char('+');
    }
    for (qsizetype i = b; plain && i < e; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u',')
            continue;
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'e' || c == u'E')
            buf[n++] = static_cast<char>(c);
        else
            plain = false;
    }
    if (plain) {
        // A text of nothing but spaces and commas counts as the number 0.
        if (n == 0) {
            *ok = true;
            return 0;
        }
        double v = 0;
        const auto r = std::from_chars(buf, buf + n, v);
        // The whole buffer must be consumed and the value finite; "1-2" stops early and "1e999" is
        // out of range, so both fall through to StrToNum.
        if (r.ec == std::errc() && r.ptr == buf + n && std::isfinite(v)) {
            *ok = true;
            return v;
        }
    }
    return StrToNum(text, ok);
}

// A new model has no data rows and only the fixed column, 30 wide. rows_ holds grid rows 1 and up,
// row r at rows_[r - 1], while the captions of row 0 live in cols_.
DataGridModel::DataGridModel(QObject *parent)
    : QAbstractTableModel(parent), looks_(std::make_unique<LookStore>())
{
    cols_.resize(1);
    cols_[0].width = 30;
}

DataGridModel::~DataGridModel() = default;

DataGridModel::Row DataGridModel::makeRow() const
{
    // Cells are made when first written: a row of a long list whose texts come from the cell
    // source costs no text per column.
    return Row();
}

// --- structure ---

void DataGridModel::setGridRowCount(int n)
{
    // n counts the caption row, which always remains: n = 5 keeps 4 data rows, and 0 or less keeps
    // just the captions.
    n = std::max(n, 1);
    const size_t want = static_cast<size_t>(n - 1);
    if (want == rows_.size())
        return;
    beginUpdate();
    if (want < rows_.size()) {
        // Shrinking drops rows from the end with their texts and keys; their looks stay in the
        // store until the next reshape.
        rows_.resize(want);
    } else {
        while (rows_.size() < want)
            rows_.push_back(makeRow());
    }
    dirty_ = true;
    endUpdate();
}

void DataGridModel::setGridColCount(int n)
{
    n = std::max(n, 1);
    if (static_cast<size_t>(n) == cols_.size())
        return;
    beginUpdate();
    const int old = gridColCount();
    cols_.resize(n);
    // Only rows that already hold cells are cut; growing adds no cells, since slot allocates them
    // on first write.
    for (Row &r : rows_)
        if (r.cells.size() > static_cast<size_t>(n))
            r.cells.resize(n);
    if (n < old)
        reshapeLooks([n](Look &look) {
            std::erase_if(look.cells, [n](const auto &e) { return e.first >= n; });
        });
    dirty_ = true;
    columnsDirty_ = true;
    endUpdate();
}

void DataGridModel::insertGridRows(int row, int n)
{
    if (n <= 0)
        return;
    // The new rows go before grid row `row`. A row past the end is clamped so they are appended,
    // one below 1 puts them right under the captions: with 5 grid rows, row 9 becomes 5.
    row = std::clamp(row, 1, gridRowCount());
    beginUpdate();
    std::vector<Row> fresh;
    fresh.reserve(n);
    for (int i = 0; i < n; ++i)
        fresh.push_back(makeRow());
    rows_.insert(rows_.begin() + (row - 1), std::make_move_iterator(fresh.begin()),
                 std::make_move_iterator(fresh.end()));
    dirty_ = true;
    endUpdate();
}

void DataGridModel::removeGridRows(int row, int n)
{
    // Neither the caption row nor a row past the end can be removed, and n is cut to the rows that
    // exist: row 3 with 6 grid rows removes at most 3.
    if (row < 1 || row >= gridRowCount() || n <= 0)
        return;
    n = std::min(n, gridRowCount() - row);
    beginUpdate();
    rows_.erase(rows_.begin() + (row - 1), rows_.begin() + (row - 1 + n));
    dirty_ = true;
    endUpdate();
}

void DataGridModel::moveGridColumn(int from, int to)
{
    const int n = gridColCount();
    // The fixed column and out-of-range indices are never moved.
    if (from < 1 || to < 1 || from >= n || to >= n || from == to)
        return;
    beginUpdate();
    // Moves one element from `from` to `to` and shifts those between by one: [0, a, b, c] with
    // from 1 and to 3 becomes [0, b, c, a].
    auto rotate = [from, to](auto &v) {
        if (from < to)
            std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
        else
            std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
    };
    rotate(cols_);
    // Where each old column index lands, for the cell attributes kept by column.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // In that example order is [0, 2, 3, 1] and newIndexOf is [0, 3, 1, 2], so the attributes once
    // on column 1 move to column 3.
    rotate(order); // order[newIndex] = oldIndex
    std::vector<int> newIndexOf(n);
    for (int i = 0; i < n; ++i)
        newIndexOf[order[i]] = i;
    for (Row &r : rows_) {
        // A row without cells has nothing to move; any other row is padded to full width first,
        // since the rotation reaches index `to` or `from`.
        if (!r.cells.empty()) {
            r.cells.resize(cols_.size());
            rotate(r.cells);
        }
    }
    reshapeLooks([&newIndexOf](Look &look) {
        for (auto &e : look.cells)
            e.first = newIndexOf[e.first];
        // Renumbering breaks the column order that Look equality and change rely on, so the cells
        // are sorted again.
        std::sort(look.cells.begin(), look.cells.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
    });
    dirty_ = true;
    columnsDirty_ = true;
    endUpdate();
}

// --- cells ---

QString DataGridModel::cell(int col, int row) const
{
    if (col < 0 || col >= gridColCount() || row < 0 || row >= gridRowCount())
        return QString();
    if (row == 0)
        return cols_[col].caption;
    const Row &r = rows_[row - 1];
    const QString &text = stored(r, col);
    // A null text means the cell was never written, so the cell source supplies it; any non-null
    // text, even an empty one, is shown as stored.
    if (text.isNull() && cellSource_)
        return sourced(r, col, row);
    return text;
}

// A column past the row's cells yields a shared null string, so reading never allocates.
const QString &DataGridModel::stored(const Row &r, int col)
{
    static const QString none;
    return static_cast<size_t>(col) < r.cells.size() ? r.cells[col] : none;
}

// The first write allocates the row's cells at full column width; col must be below gridColCount.
QString &DataGridModel::slot(Row &r, int col)
{
    if (static_cast<size_t>(col) >= r.cells.size())
        r.cells.resize(cols_.size());
    return r.cells[col];
}

// Every row's source number goes back to 0, the unset value that sortRows fills in.
void DataGridModel::setCellSource(std::function<QString(int col, int row)> source)
{
    beginUpdate();
    cellSource_ = std::move(source);
    // A new source addresses the rows as they stand.
    for (Row &r : rows_)
        r.source = 0;
    dirty_ = true;
    endUpdate();
}

void DataGridModel::setCell(int col, int row, const QString &text)
{
    if (col < 0 || col >= gridColCount() || row < 0 || row >= gridRowCount())
        return;
    if (row == 0)
        cols_[col].caption = text;
    else
        slot(rows_[row - 1], col) = text;
    // Inside a begin/end bracket this only marks the model dirty; outside one the single cell or
    // header is reported at once.
    touchCell(col, row);
}

void DataGridModel::setRowCells(int row, std::vector<QString> &&cells)
{
    if (row < 1 || row >= gridRowCount())
        return;
    // Rows 0 and past the end are ignored; the texts are padded or cut to the column count.
    cells.resize(cols_.size());
    rows_[row - 1].cells = std::move(cells);
    beginUpdate();
    dirty_ = true;
    endUpdate();
}

// Empties captions and stored texts, removes the cell source and drops keys and looks; the rows
// and columns remain.
void DataGridModel::clearAll()
{
    beginUpdate();
    for (Column &c : cols_)
        c.caption.clear();
    cellSource_ = nullptr;
    for (Row &r : rows_) {
        for (QString &s : r.cells)
            s.clear();
        r.look = 0;
        r.key = 0;
        r.source = 0;
    }
    looks_->clear();
    dirty_ = true;
    endUpdate();
}

// Clears texts, looks and keys of n rows from fromRow, skipping the caption row and rows past the
// end. Source numbers remain, and clear() leaves the texts null, so a set cell source supplies
// those cells again.
void DataGridModel::clearRows(int fromRow, int n)
{
    beginUpdate();
    for (int row = std::max(fromRow, 1); row < fromRow + n && row < gridRowCount(); ++row) {
        Row &r = rows_[row - 1];
        for (QString &s : r.cells)
            s.clear();
        r.look = 0;
        r.key = 0;
    }
    // When the range covers every data row, e.g. fromRow 1 and n 10 with 11 grid rows, the store
    // is emptied at once.
    if (fromRow <= 1 && fromRow + n >= gridRowCount())
        looks_->clear(); // no row has a look left
    dirty_ = true;
    endUpdate();
}

qint64 DataGridModel::rowKey(int row) const
{
    // 0 for the caption row and rows out of range, as for rows never given a key; setRowKey emits
    // no change.
    return row >= 1 && row < gridRowCount() ? rows_[row - 1].key : 0;
}

void DataGridModel::setRowKey(int row, qint64 key)
{
    if (row >= 1 && row < gridRowCount())
        rows_[row - 1].key = key;
}

void DataGridModel::columnChanged(int col)
{
    // Any column change refreshes the whole model and emits columnStatesChanged.
    Q_UNUSED(col);
    beginUpdate();
    dirty_ = true;
    columnsDirty_ = true;
    endUpdate();
}

const DataGridModel::Look *DataGridModel::lookOf(int row) const
{
    if (row < 1 || row >= gridRowCount())
        return nullptr;
    const quint32 id = rows_[row - 1].look;
    return id ? &looks_->at(id) : nullptr;
}

void DataGridModel::changeLook(int row, int col, const CellAttrs &attrs)
{
    // No bound check: callers pass a data row.
    Row &r = rows_[row - 1];
    const size_t before = looks_->size();
    r.look = looks_->change(r.look, col, attrs);
    // Looks no row uses any more are dropped once they outnumber the rows.
    if (looks_->size() > before && looks_->size() > 2 * rows_.size() + 256)
        reshapeLooks([](Look &) {});
}

// Rebuilds the store from the rows' looks, applying change once per distinct look. Looks no row
// uses are dropped, looks made equal merge, each row gets its new id, and the remembered steps go
// with the old store.
void DataGridModel::reshapeLooks(const std::function<void(Look &)> &change)
{
    auto old = std::exchange(looks_, std::make_unique<LookStore>());
    constexpr quint32 kUnset = std::numeric_limits<quint32>::max();
    // Indexed by old id, 0 included; kUnset marks a look not yet translated.
    std::vector<quint32> newId(old->size() + 1, kUnset);
    newId[0] = 0;
    for (Row &r : rows_) {
        quint32 &id = newId[r.look];
        if (id == kUnset) {
            Look look = old->at(r.look);
            change(look);
            id = looks_->intern(std::move(look));
        }
        r.look = id;
    }
}

void DataGridModel::setRowColor(int row, const QColor &background, const QColor &foreground)
{
    if (row < 1 || row >= gridRowCount())
        return;
    // Row colours travel as a CellAttrs with col -1, so they share the steps cache with cell
    // attributes.
    CellAttrs colours;
    colours.background = background;
    colours.foreground = foreground;
    changeLook(row, -1, colours);
    // An empty bracket, so that a lone row-colour change still reaches the views through flush.
    beginUpdate();
    dirty_ = true;
    endUpdate();
}

QColor DataGridModel::rowColor(int row) const
{
    const Look *look = lookOf(row);
    return look ? look->background : QColor();
}

DataGridModel::CellAttrs DataGridModel::cellAttrs(int col, int row) const
{
    const Look *look = lookOf(row);
    const CellAttrs *a = look ? look->cell(col) : nullptr;
    return a ? *a : CellAttrs();
}

void DataGridModel::setCellAttrs(int col, int row, const CellAttrs &attrs)
{
    // Any data cell, fixed column included, takes attributes; captions do not.
    if (col < 0 || col >= gridColCount() || row < 1 || row >= gridRowCount())
        return;
    changeLook(row, col, attrs);
    touchCell(col, row);
}

// --- behaviour ---

void DataGridModel::setFooterVisible(bool on)
{
    if (footer_ == on)
        return;
    beginUpdate();
    footer_ = on;
    dirty_ = true;
    endUpdate();
}

void DataGridModel::setAlignFromSettings(bool on)
{
    alignFromSettings_ = on;
    // Both settings switches refresh the whole model, even when unchanged.
    touchAll();
}

void DataGridModel::setReadOnlyFromSettings(bool on)
{
    readOnlyFromSettings_ = on;
    touchAll();
}

bool DataGridModel::columnReadOnly(int col) const
{
    // An invalid column counts as read-only; otherwise its own flag decides, or, with
    // readOnlyFromSettings_ on, an FReadOnly of 0 in its settings.
    if (col < 0 || col >= gridColCount())
        return true;
    const Column &c = cols_[col];
    if (c.readOnly)
        return true;
    return readOnlyFromSettings_ && c.settings && c.settings->FReadOnly == 0;
}

bool DataGridModel::canEditCell(int col, int row) const
{
    // Only data cells right of the fixed column, up to lastDataRow, in an editable grid and a
    // column that is not read-only; the canEditCell hook, when set, decides last.
    if (!editable_ || col < 1 || row < 1 || row > lastDataRow() || col >= gridColCount())
        return false;
    if (columnReadOnly(col))
        return false;
    return !hooks_.canEditCell || hooks_.canEditCell(col, row);
}

Qt::Alignment DataGridModel::cellAlignment(int col, int row) const
{
    // Precedence: captions centred, then the cell's own alignment, then the hook, then the
    // column's.
    if (row == 0)
        return Qt::AlignCenter;
    const CellAttrs a = cellAttrs(col, row);
    if (a.alignment)
        return withVCenter(a.alignment);
    if (hooks_.alignment) {
        if (auto h = hooks_.alignment(col, row))
            return withVCenter(*h);
    }
    return plainAlignment(col);
}

Qt::Alignment DataGridModel::plainAlignment(int col) const
{
    const Column &c = cols_[col];
    if (c.alignment)
        return withVCenter(c.alignment);
    // Column settings apply only when the column has no alignment of its own: falign -1, 0 and 1
    // give left, centre and right, any other value left.
    if (alignFromSettings_ && c.settings) {
        switch (c.settings->falign) {
        case -1:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case 0:
            return Qt::AlignCenter;
        case 1:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            break;
        }
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QColor DataGridModel::plainBackground(int col) const
{
    if (editable_ && col >= 1 && columnReadOnly(col))
        return kReadOnlyShade;
    return cols_[col].background;
}

QColor DataGridModel::cellBackground(int col, int row) const
{
    // Precedence: the cellColor hook, the read-only shade, the cell's background, the row's, then
    // the column's.
    if (hooks_.cellColor) {
        if (auto h = hooks_.cellColor(col, row))
            return *h;
    }
    if (editable_ && row >= 1 && col >= 1 && columnReadOnly(col))
        return kReadOnlyShade;
    if (const Look *look = lookOf(row)) {
        const CellAttrs *a = look->cell(col);
        if (a && a->background.isValid())
            return a->background;
        if (look->background.isValid())
            return look->background;
    }
    return cols_[col].background;
}

void DataGridModel::sortRows(int col, Qt::SortOrder order)
{
    const int first = 1;
    const int last = lastDataRow();
    const int n = last - first + 1;
    // Only data rows 1 to lastDataRow are sorted, and only by a column right of the fixed one.
    if (col < 1 || col >= gridColCount() || n < 2)
        return;
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    const bool desc = order == Qt::DescendingOrder;

    // Numeric order is used only if every cell reads as a number: "10", "9" and "" sort as "", 9,
    // 10. Otherwise a numeric, case-insensitive collator puts "item2" before "Item10". Both sorts
    // are stable, also when descending.
    bool numeric = true;
    std::vector<double> nums(n);
    // The loop stops at the first text that is no number; the values read so far are then unused.
    for (int i = 0; i < n && numeric; ++i) {
        const QString t = cell(col, i + 1);
        bool ok = true;
        const double v = GridCellNumber(t, &ok);
        if (!ok)
            numeric = false;
        // Empty cells sort before every number.
        nums[i] = t.trimmed().isEmpty() ? -std::numeric_limits<double>::infinity() : v;
    }
    if (numeric) {
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            return desc ? nums[b] < nums[a] : nums[a] < nums[b];
        });
    } else {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Sort keys are built once per row, so comparisons need not collate the texts again.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (int i = 0; i < n; ++i)
            keys.push_back(collator.sortKey(cell(col, i + 1)));
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            return desc ? keys[b].compare(keys[a]) < 0 : keys[a].compare(keys[b]) < 0;
        });
    }

    beginUpdate();
    // The fixed column keeps its numbers in place; a row whose texts come from the source takes
    // its number for the source along and stores no text.
    std::vector<QString> numbers(n);
    for (int k = 0; k < n; ++k) {
        Row &r = rows_[k];
        if (!r.cells.empty())
            numbers[k] = std::move(r.cells[0]);
        // rows_[k] is grid row k + 1, so the number stored is the 1-based position before this
        // sort; a row already holding a number from an earlier sort keeps it.
        if (cellSource_ && r.source == 0)
            r.source = static_cast<quint32>(k + 1);
    }
    std::deque<Row> sorted;
    for (int k = 0; k < n; ++k)
        sorted.push_back(std::move(rows_[idx[k]]));
    // Rows after lastDataRow keep their places.
    for (size_t k = n; k < rows_.size(); ++k)
        sorted.push_back(std::move(rows_[k]));
    // Each fixed-column text goes back to its old position; a row with neither a number nor cells
    // stays without cells.
    for (int k = 0; k < n; ++k)
        if (!numbers[k].isNull() || !sorted[k].cells.empty())
            slot(sorted[k], 0) = std::move(numbers[k]);
    rows_ = std::move(sorted);
    dirty_ = true;
    endUpdate();
}

// --- change notification ---

void DataGridModel::beginUpdate()
{
    // Brackets nest; only the outermost endUpdate flushes, so many changes yield one refresh.
    ++updateDepth_;
}

void DataGridModel::endUpdate()
{
    // An unmatched endUpdate cannot push the depth below 0.
    if (updateDepth_ > 0)
        --updateDepth_;
    if (updateDepth_ == 0 && (dirty_ || columnsDirty_))
        flush();
}

void DataGridModel::touchCell(int col, int row)
{
    if (updating()) {
        dirty_ = true;
        return;
    }
    // Grid positions are reported one less in model terms: row 0 maps to a horizontal header
    // section, column 0 to a vertical one, and rows views have not yet been told about report
    // nothing.
    if (row == 0) {
        if (col >= 1 && col - 1 < shownCols_)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    if (row == footerRow()) {
        emit footerChanged();
        return;
    }
    if (row - 1 >= shownRows_)
        return;
    if (col == 0) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else if (col - 1 < shownCols_) {
        const QModelIndex i = index(row - 1, col - 1);
        emit dataChanged(i, i);
    }
}

void DataGridModel::touchAll()
{
    beginUpdate();
    dirty_ = true;
    endUpdate();
}

void DataGridModel::flush()
{
    // Both flags are cleared before anything is emitted, so a receiver that changes the model
    // again marks it dirty for a later flush.
    const bool columnsDirty = columnsDirty_;
    dirty_ = false;
    columnsDirty_ = false;
    // The views learn the new shape as rows and columns added or taken away at the end; the
    // content of every row is then reported changed. A row inserted in the middle thus keeps
    // the current cell on the same row number, as the grids always did.
    const int cols = gridColCount() - 1;
    if (cols > shownCols_) {
        // shownCols_ and shownRows_ change between the begin and end calls, so views see the old
        // count during begin.
        beginInsertColumns(QModelIndex(), shownCols_, cols - 1);
        shownCols_ = cols;
        endInsertColumns();
    } else if (cols < shownCols_) {
        beginRemoveColumns(QModelIndex(), cols, shownCols_ - 1);
        shownCols_ = cols;
        endRemoveColumns();
    }
    const int rows = modelRows();
    if (rows > shownRows_) {
        beginInsertRows(QModelIndex(), shownRows_, rows - 1);
        shownRows_ = rows;
        endInsertRows();
    } else if (rows < shownRows_) {
        beginRemoveRows(QModelIndex(), rows, shownRows_ - 1);
        shownRows_ = rows;
        endRemoveRows();
    }
    if (shownRows_ > 0 && shownCols_ > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, shownCols_ - 1));
    if (shownCols_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, shownCols_ - 1);
    if (shownRows_ > 0)
        emit headerDataChanged(Qt::Vertical, 0, shownRows_ - 1);
    if (columnsDirty)
        emit columnStatesChanged();
    // footerChanged is emitted on every flush, whatever changed.
    emit footerChanged();
}

// --- QAbstractTableModel ---

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownRows_;
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownCols_;
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    // Model index (r, c) is grid cell (r + 1, c + 1); captions and the fixed column appear only as
    // headers.
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (!index.isValid() || col >= gridColCount() || row > lastDataRow())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(col, row);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(cellAlignment(col, row));
    case Qt::BackgroundRole: {
        const QColor c = cellBackground(col, row);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::ForegroundRole: {
        const Look *look = lookOf(row);
        if (!look)
            return QVariant();
        const CellAttrs *a = look->cell(col);
        if (a && a->foreground.isValid())
            return QBrush(a->foreground);
        if (look->foreground.isValid())
            return QBrush(look->foreground);
        return QVariant();
    }
    case Qt::CheckStateRole: {
        const CellAttrs a = cellAttrs(col, row);
        // A check below 0 means the cell has no box; 0 and 1 are unticked and ticked.
        if (a.check < 0)
            return QVariant();
        return a.check ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::FontRole: {
        // rowHasAttrs is tested first, so rows without it return at once and build no attributes.
        if (!rowHasAttrs(row))
            return QVariant();
        const CellAttrs a = cellAttrs(col, row);
        if (!a.bold && !a.italic)
            return QVariant();
        QFont f;
        f.setBold(a.bold);
        f.setItalic(a.italic);
        return f;
    }
    default:
        return QVariant();
    }
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    if (!index.isValid() || col >= gridColCount() || row > lastDataRow())
        return false;
    // A tick is stored through setCellAttrs before checkBoxToggled carries the new state; a cell
    // with no box, or one the hook refuses, is left alone.
    if (role == Qt::CheckStateRole) {
        CellAttrs a = cellAttrs(col, row);
        if (a.check < 0 || (hooks_.canEditCell && !hooks_.canEditCell(col, row)))
            return false;
        a.check = value.toInt() == Qt::Checked ? 1 : 0;
        setCellAttrs(col, row, a);
        emit checkBoxToggled(col, row, a.check == 1);
        return true;
    }
    if (role == Qt::EditRole) {
        // Text from an editor is stored with setCell and always reports success.
        setCell(col, row, value.toString());
        return true;
    }
    return false;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const int col = section + 1;
        if (col >= gridColCount())
            return QVariant();
        if (role == Qt::DisplayRole)
            return cols_[col].caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        // The tooltip is the settings' FHint, when not empty.
        if (role == Qt::ToolTipRole && cols_[col].settings && !cols_[col].settings->FHint.isEmpty())
            return cols_[col].settings->FHint;
        return QVariant();
    }
    const int row = section + 1;
    if (row > lastDataRow())
        return QVariant();
    if (role == Qt::DisplayRole)
        return cell(0, row);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    // A number cell given a colour of its own shows it (the row marks of the imports).
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Only a fixed-column cell's own colours reach the vertical header; row colours do not.
        if (!rowHasAttrs(row))
            return QVariant();
        const CellAttrs a = cellAttrs(0, row);
        const QColor c = role == Qt::BackgroundRole ? a.background : a.foreground;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    return QVariant();
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Rows past lastDataRow and columns past the end are selectable but never editable or
    // checkable.
    if (row > lastDataRow() || col >= gridColCount())
        return f;
    // A check-box cell is edited through its box alone (click or Space): typing or a
    // double-click must not open a text editor over it.
    const bool checkBox = cellAttrs(col, row).check >= 0;
    if (checkBox)
        f |= Qt::ItemIsUserCheckable;
    else if (canEditCell(col, row))
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace vorda
