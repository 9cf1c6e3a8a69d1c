#pragma once
// What the bill lists share apart from their widgets: the search words as a condition over a
// list of columns, the row colour of a status, and the rows of a list with a subtotal row after
// each bill. The sales bill list uses them, and so will every list of stored bills.
//
// A list is described by a table of members (one per bill kind and view, see SaleBillList.h): the
// rows to read, the columns the search words are looked for in, the fields shown and how each is
// shown, the sums of the footer and of the subtotal rows. The result keeps the values as read,
// compactly; they are formatted with the masks of the system parameters only when shown, and the
// sums are taken from the values, never from rounded texts.

#include "base/DateRange.h"
#include "base/Db.h"
#include "base/Numbers.h"
#include "base/SaveStamp.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vorda {

class RowView;

// "col >= ? and col < ?" and the like: a piece of a where clause with the values it binds.
struct SqlCondition {
    QString sql;
    Params params;
};

// One group per search word (the text trimmed and cut at runs of blanks), the groups ANDed, each
// " and (c1 contains w or c2 contains w …)" over `columns` in order, letters compared without
// regard to case. Every character of a word is taken as typed: "%", "_", "'" and "\" find only
// themselves. An empty text gives an empty condition.
SqlCondition KeywordCondition(const QString &text, std::span<const char *const> columns);
// The same in the cheaper form of the engine (on SQLite one has_word() per word over the
// columns, base/SqliteWords.h; on PostgreSQL one strpos() per word over the columns' texts
// joined, of their upper() where the word has letters of case): the same rows.
SqlCondition KeywordCondition(const QString &text, std::span<const char *const> columns,
                              Engine engine);

// The row colour of a bill status: the colour parameter of "未打印", "已打印", "已签回", "已作废"
// and "已收款" (SysParas COLOR_WDY …) as ColorFromText reads it. No colour for another status,
// or for a parameter that is not a colour: such a row keeps the grid's own colours.
std::optional<Rgb> StatusRowColor(const QString &status);

// The message that refuses deleting a listed bill in this status ("已打印", "已签回", and
// "已收款" when `refusesPaid`), "" when it may go.
QString ListDeleteRefusal(const QString &status, bool refusesPaid);

// The colour of the subtotal rows (255, 128, 255).
inline constexpr Rgb kSubtotalRowColor{255, 128, 255};
inline constexpr const char *kSubtotalCaption = "本单小计";

// How a field of a list is shown.
enum class ListCellRule {
    Text,        // as read
    Qty,         // quantity mask; 0 empty
    Price,       // unit-price mask; 0 empty
    Amount,      // amount mask; 0 empty
    Weight,      // weight mask; 0 empty
    NonZeroText, // the number's own text; 0 empty
    Profit,      // (FPrice - FGRCB) * FQty of the row, amount mask; 0 empty
};
inline bool IsNumberRule(ListCellRule rule)
{
    return rule != ListCellRule::Text;
}
// The mask of a rule (SysParas): "" for Text and NonZeroText.
QString RuleMask(ListCellRule rule);
// A value as the rule shows it: "" for 0.
QString FormatListNumber(ListCellRule rule, double value);

struct ListField {
    const char *name; // the field name, as the grid layout names its column
    ListCellRule rule;
};
// A column of a subtotal pass and the rule (mask) its sums are shown with.
struct ListSum {
    const char *name;
    ListCellRule rule;
};

// One member of a list: a bill kind in one view.
struct ListMember {
    const char *gridKey; // picxGridsetting key the grid is laid out from
    const char *from;    // " select … from table where <row filter>" without the date condition
    const char *groupBy; // per-bill views: " group by …"; nullptr for per-line views
    const char *orderBy; // " order by …"
    const char *dateColumn;
    std::vector<const char *> keywordColumns;
    std::vector<ListField> fields;
    std::vector<const char *> footerSums;
    const char *footerLabel;                          // in the fcs cell of the footer
    std::vector<std::vector<ListSum>> subtotalPasses; // empty: the view has no subtotals
    std::vector<const char *> headerFields;           // blanked on the later lines of a bill
    bool checkBoxes = false;                          // an unticked FCHECK box per row
    // A maker restriction, when asked for, is " and upper(<column>)=upper(?)".
    const char *makerColumn = "fzhidan";
    // The values of the placeholders in `from`, bound before those of the range.
    Params fromParams{};
    // The field whose cell carries the footer's label and the subtotal rows' caption.
    const char *labelField = "fcs";
    // Lists ordered newest bill first (FInterID descending, which the bill lists are) name their
    // table here: they are read in spans of bill ids (WalkBillSpans), so that the first screen
    // comes without the whole period read first. Null: one statement.
    const char *walkTable = nullptr;
    bool walkOldestFirst = false; // a list of the oldest bill first (FInterID ascending)
    // Lists ordered by customer first (fcs) name their table here instead: they are read in
    // spans of customers (WalkCustomerSpans), for the same reason.
    const char *customerWalkTable = nullptr;

    // Index of a field in `fields`, -1 when none (ASCII letters compared without case).
    int fieldIndex(const QString &name) const;
};

namespace detail {

// Memory for a list's values, in blocks of 2 MB placed so that the system can back each with one
// large page: a year of lines fills hundreds of megabytes of fresh memory, and taking it 4 KB at
// a time (a page fault each, dear in a virtual machine) cost more than reading the rows. A fitted
// block (Fitted) holds just its bytes, for values that are done growing.
class ListBlock {
public:
    static constexpr size_t kBytes = size_t(2) << 20;
    explicit ListBlock(size_t bytes); // rounded up to whole blocks
    struct Fitted {};
    ListBlock(size_t bytes, Fitted);
    ~ListBlock();
    ListBlock(ListBlock &&other) noexcept
        : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)),
          fitted_(std::exchange(other.fitted_, false))
    {
    }
    ListBlock &operator=(ListBlock &&other) noexcept;
    ListBlock(const ListBlock &) = delete;
    ListBlock &operator=(const ListBlock &) = delete;
    char *data() const { return data_; }
    size_t bytes() const { return bytes_; }

private:
    char *data_ = nullptr;
    size_t bytes_ = 0;
    bool fitted_ = false;
};

// Values appended at the end and read by index, held in blocks that never move: a long list grows
// without copying what it already holds (every doubling of one array copied all of it into fresh
// memory), and blocks emptied by clear() are filled again before new ones are taken.
template <typename T> class BlockArray {
public:
    BlockArray() = default;
    BlockArray(BlockArray &&other) noexcept
        : blocks_(std::move(other.blocks_)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }
    BlockArray &operator=(BlockArray &&other) noexcept
    {
        blocks_ = std::move(other.blocks_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }
    BlockArray(const BlockArray &other) { *this = other; }
    BlockArray &operator=(const BlockArray &other)
    {
        if (this != &other) {
            clear();
            for (size_t i = 0; i < other.size_; ++i)
                push_back(other[i]);
        }
        return *this;
    }

    void push_back(T value)
    {
        if (size_ == capacity_)
            grow();
        slot(size_) = value;
        ++size_;
    }
    const T &operator[](size_t i) const { return const_cast<BlockArray *>(this)->slot(i); }
    size_t size() const { return size_; }
    void clear() { size_ = 0; }
    size_t bytes() const
    {
        size_t n = 0;
        for (const ListBlock &b : blocks_)
            n += b.bytes();
        return n;
    }
    // The same values, the last block fitted to them.
    BlockArray fitted() const
    {
        BlockArray f;
        const size_t full = size_ / kBlock;
        for (size_t b = 0; b < full; ++b) {
            f.blocks_.emplace_back(ListBlock::kBytes);
            std::copy_n(blocks_[b].data(), ListBlock::kBytes, f.blocks_.back().data());
        }
        if (const size_t rest = size_ - full * kBlock; rest > 0) {
            f.blocks_.emplace_back(rest * sizeof(T), ListBlock::Fitted{});
            std::copy_n(blocks_[full].data(), rest * sizeof(T), f.blocks_.back().data());
        }
        f.size_ = size_;
        f.capacity_ = size_;
        return f;
    }

private:
    static constexpr size_t kBlock = ListBlock::kBytes / sizeof(T);
    T &slot(size_t i) { return reinterpret_cast<T *>(blocks_[i / kBlock].data())[i % kBlock]; }
    void grow()
    {
        const size_t inLast = size_ - (blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlock);
        if (!blocks_.empty() && inLast < kBlock) {
            // A fitted last block grows again to a whole one.
            ListBlock whole(ListBlock::kBytes);
            std::copy_n(blocks_.back().data(), inLast * sizeof(T), whole.data());
            blocks_.back() = std::move(whole);
        } else {
            blocks_.emplace_back(ListBlock::kBytes);
        }
        capacity_ = blocks_.size() * kBlock;
    }
    std::vector<ListBlock> blocks_;
    size_t size_ = 0;
    size_t capacity_ = 0; // whole blocks but a fitted last one
};

// The texts of a list, one after another as UTF-8, in pieces that never move. A position counts
// bytes from the first text; a row's texts all lie in one piece (a row that does not fit in what
// is left of a piece moves to the next whole), so a text never straddles two.
class TextPieces {
public:
    TextPieces() = default;
    TextPieces(TextPieces &&) noexcept = default;
    TextPieces &operator=(TextPieces &&) noexcept = default;
    TextPieces(const TextPieces &other) { *this = other; }
    TextPieces &operator=(const TextPieces &other);

    void beginRow();
    void append(const char *bytes, size_t length);
    // The position after the last text appended.
    quint32 end() const;
    const char *at(quint32 position) const;
    void clear();
    size_t bytes() const;
    // The same texts, each piece fitted to them.
    TextPieces fitted() const;

private:
    struct Piece {
        ListBlock block;
        size_t size = 0;
    };
    // A piece of at least `bytes` at the end of those in use, starting at `start`.
    Piece &takePiece(size_t bytes, quint32 start);
    std::vector<Piece> pieces_;
    std::vector<quint32> starts_; // position of each piece in use
    size_t rowStart_ = 0;         // where the current row began in the last piece in use
};

// What a list holds, in one piece so that a result let go can leave it to the next.
struct ListStore {
    BlockArray<qint64> billIds;
    TextPieces texts;
    BlockArray<quint32> ends; // rows × text fields: the position after each text
    BlockArray<double> numbers;
    void clear();
    size_t bytes() const;
    ListStore fitted() const;
};

} // namespace detail

// A search's rows, the values kept compactly: per row the bill id, its texts in one pool and its
// numbers in one array; cells are formatted when asked for. The rows of a list read in parts are
// kept as the parts came, each in the memory it was read into (append of a part moves it in).
class ListResult {
public:
    explicit ListResult(const ListMember &member);
    // A result let go leaves its room to the next one made on the thread (up to a month of a
    // busy shop's lines): a list searched again fills memory it already has, instead of growing
    // fresh memory by copies and page faults each time.
    ~ListResult();
    ListResult(ListResult &&other) noexcept;
    ListResult &operator=(ListResult &&other) noexcept;
    ListResult(const ListResult &) = default;
    ListResult &operator=(const ListResult &) = default;

    const ListMember &member() const { return *member_; }
    int rows() const { return rows_; }
    qint64 billId(int row) const
    {
        size_t local = 0;
        return piece(row, local).billIds[local];
    }
    // The cell of a field as the list shows it.
    QString cellText(int row, int field) const;
    // The value of a number field (0 for a text field).
    double number(int row, int field) const;
    QString text(int row, int field) const;
    // The status of the row (FBillStatus), "" when the member shows none.
    QString status(int row) const;

    // Appends a row; `texts` and `numbers` in the order of the member's text and number fields.
    void addRow(qint64 billId, const std::vector<QString> &texts,
                const std::vector<double> &numbers);
    // The same, the texts taken straight from the columns of a result row (-1: empty).
    void addRow(qint64 billId, const RowView &row, const std::vector<int> &textColumns,
                const std::vector<double> &numbers);
    // Appends the rows of `more`, a result of the same member, after these: a copy of them, or
    // `more`'s own memory, taken as it is (no value is copied: a window takes each part of a
    // read in the same short time, however long the list it shows already).
    void append(const ListResult &more);
    void append(ListResult &&more);
    // Moves the values into memory of just their size, and leaves the room they were read into
    // to the next result made on this thread: a part of a read that a window keeps as it is.
    void fitMemory();

private:
    // Rows first.. of the result, in a store of their own.
    struct Piece {
        int first = 0;
        detail::ListStore store;
    };
    const detail::ListStore &piece(int row, size_t &local) const;
    detail::ListStore &lastStore();

    const ListMember *member_;
    std::vector<int> slot_; // per field: its index among the texts or the numbers
    int textCount_ = 0;
    int numberCount_ = 0;
    int statusField_ = -1;
    int rows_ = 0;
    std::vector<Piece> pieces_; // in the order of their rows; rows are added to the last
};

// What the list read of bill `billId`: its save stamp (field FSaveStamp) and number (fbillno)
// as listed, the bill a status command, a delete or a print from the list acts on. No stamp and
// no number when the list holds no row of it or the member lists no stamp: such a bill is
// stored otherwise by now.
ShownBill ListedBill(const ListResult &result, qint64 billId);

// Reads the member's rows of the range (whole days, half-open on the date column), filtered by
// the search words and, when `maker` is given, to the bills of that maker; newest bill first.
ListResult SearchList(Db &db, const ListMember &member, const DateRange &range,
                      const QString &words, const std::optional<QString> &maker = std::nullopt);
// The statement SearchList runs, for the benchmarks that set it beside the program.
SqlCondition MemberStatement(const ListMember &member, const DateRange &range, const QString &words,
                             const std::optional<QString> &maker, Engine engine);
// The same statement over the bills of ids from..to - 1 only, for a read in spans: the period's
// own condition does not use the date's index on SQLite, the span's ids do.
SqlCondition ListStatementSpan(const Db &db, const ListMember &member, const DateRange &range,
                               const QString &words, const std::optional<QString> &maker,
                               qint64 from, qint64 to);

// Walks the bills of `table` dated in the range by spans of their ids (FInterID), newest first
// (or oldest first), calling `span` with the ids from..to - 1 of each in turn: a statement that
// adds "FInterID >= from and FInterID < to" to its conditions reads, span by span, every line
// of the period in the order of its bill ids. The first span is small (a screen of lines comes
// at once), the later ones grow. Bill ids grow with time, so a period that reaches the newest
// bill starts at the table's last id; the bounds of the period's ids are read once otherwise, or
// after the first span, a few seeks per bill date along the table's (fdate, FInterID) index.
void WalkBillSpans(Db &db, const QString &table, const DateRange &range, bool newestFirst,
                   const std::function<void(qint64 from, qint64 to)> &span);

// A span of customers (fcs) of a read in spans: the lines without a customer, or the customers
// after `after` (from the first when none) up to and including `last`, in the engine's order:
// `customers`, each of them once.
struct CustomerSpan {
    bool nulls = false;
    std::optional<QString> after;
    QString last;
    std::vector<QString> customers;
    // A piece of one customer's lines: of one kind (ftype; a null value: the lines without
    // one) dated from..to - 1. The statement orders a customer's lines by kind, then date.
    struct Piece {
        QVariant type;
        QDate from, to;
    };
    std::optional<Piece> piece;
    // The customers by name on every engine. (PostgreSQL otherwise reads the customers after
    // `after` up to `last`: the same ones when the span holds every customer between them.)
    bool byName = false;
};
// The member's statement over the lines of the customers of `customers` only.
SqlCondition ListStatementCustomers(const Db &db, const ListMember &member, const DateRange &range,
                                    const QString &words, const std::optional<QString> &maker,
                                    const CustomerSpan &customers);

// Walks the customers of `table` (fcs, every line's, whatever its date) in the engine's order,
// calling `span` with spans of them that together cover every line once, NULL where the engine
// sorts it (first on SQLite, last on PostgreSQL): a statement ordered by fcs first that adds
// the span's condition reads, span by span, its rows in its order. The first span is one
// customer, each later one four times as many, up to 1024; each bound is a few steps along a
// customer index, so the first span is read without the period's lines read first.
void WalkCustomerSpans(Db &db, const QString &table,
                       const std::function<void(const CustomerSpan &)> &span);
// The same, ending the walk when `span` returns false.
void WalkCustomerSpansWhile(Db &db, const QString &table,
                            const std::function<bool(const CustomerSpan &)> &span);

// Reads the rows of a search as SearchList reads them (in spans of bill ids or of customers
// where the member says so), handing them on in parts, in order: the first as soon as `firstPart`
// rows are read (a screen of them) or the first span is read, the others whenever a fifth of a
// second has passed since the part before, and the last at the end (also when it is empty, as the
// only part of an empty result). `betweenRows` runs after every row (a stopped read throws there).
void ReadListInParts(Db &db, const ListMember &member, const DateRange &range, const QString &words,
                     const std::optional<QString> &maker, int firstPart,
                     const std::function<void(ListResult &&part)> &part,
                     const std::function<void()> &betweenRows = {});

// The rows a list shows between its title and its footer.
struct ListGridRow {
    int line = -1;      // result row; -1 for a subtotal row and for the empty row
    int firstLine = -1; // subtotal rows: the lines of the bill
    int lastLine = -1;
    bool laterLine = false; // a line after the first of its bill (its header cells are blanked)
    bool numbered() const { return line >= 0; }
    bool subtotal() const { return line < 0 && firstLine >= 0; }
};
// The shown rows: one per result row, each followed by a subtotal row when its bill ends and
// `subtotals` is on; one empty row when the result is empty. The grid row of the n-th entry is
// n + 1, which is also the number a line shows.
std::vector<ListGridRow> PlanListRows(const ListResult &result, bool subtotals);
// The sum of a field over result rows first..last.
double SumListRows(const ListResult &result, int field, int first, int last);

} // namespace vorda
