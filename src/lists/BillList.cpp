#include "lists/BillList.h"

#include "base/BackgroundRead.h"
#include "base/BillStatus.h"
#include "base/RowReader.h"
#include "base/SmallSortScope.h"
#include "base/SqlValues.h"
#include "base/SqliteWords.h"
#include "base/SysParas.h"
#include "lists/ReportRows.h"

#include <QHash>
#include <QStringList>
#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <thread>

namespace vorda {

namespace {

// A character without case: ASCII other than letters, CJK punctuation, ideographs, full-width
// punctuation and digits. upper() leaves each as it is and puts none of them into what it makes
// of any other character.
bool Caseless(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return !((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'));
    return (u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x4DBF) ||
           (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xFF01 && u <= 0xFF20);
}

// The word's longest run of characters without case (the first of the longest); "" when it has
// none. Where upper(text) holds upper(word), the text itself holds the run as typed: each of its
// characters can only have come from itself.
QString LongestCaselessRun(const QString &word)
{
    qsizetype best = 0, bestLength = 0;
    for (qsizetype at = 0; at < word.size();) {
        if (!Caseless(word[at])) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < word.size() && Caseless(word[end]))
            ++end;
        if (end - at > bestLength) {
            best = at;
            bestLength = end - at;
        }
        at = end;
    }
    return word.mid(best, bestLength);
}

// SQLite takes at most 127 values in one call of a function, PostgreSQL 100: a longer list of
// columns is searched by several calls.
constexpr size_t kHasWordColumns = 100;
constexpr size_t kJoinedColumns = 99; // beside concat_ws()'s separator

// The word looked for by one test per `per` columns, the tests or'ed: each is `test` with "%1"
// replaced by ",column" for each column of the test, and binds `values`.
QString testsOverColumns(std::span<const char *const> columns, size_t per, const QString &test,
                         const Params &values, Params &params)
{
    QStringList tests;
    for (size_t at = 0; at < columns.size(); at += per) {
        QString list;
        for (size_t i = at; i < std::min(columns.size(), at + per); ++i)
            list += QLatin1Char(',') + QLatin1String(columns[i]);
        tests << QString(test).replace(QStringLiteral("%1"), list);
        params += values;
    }
    return QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// PostgreSQL: the word in the texts of a row joined by chr(1), which the word does not hold,
// NULL left out as no test finds a word in it. Without case in the word, strpos() as typed;
// otherwise strpos() of upper() of both, which holds exactly where one text's upper() holds the
// word's (upper() maps each character by itself, chr(1) to itself), as the lists' per column
// "upper(col) like upper(?)" does, whatever the server's letter-case rules. Upper-casing every
// text of every row costs about two thirds more than the search itself, so where the word has a
// run of characters without case (a bill number's or a product code's digits), a row whose texts
// do not hold that run as typed is passed over first.
QString joinedTest(const QString &word, Params &values)
{
    const QString joined = QStringLiteral("concat_ws(chr(1)%1)");
    const QString run = LongestCaselessRun(word);
    if (run.size() == word.size()) {
        values << word;
        return QStringLiteral("strpos(") + joined + QStringLiteral(",?)>0");
    }
    const QString upper =
        QStringLiteral("strpos(upper(") + joined + QStringLiteral("),upper(?))>0");
    if (run.isEmpty()) {
        values << word;
        return upper;
    }
    values << run << word;
    return QStringLiteral("case when strpos(") + joined + QStringLiteral(",?)>0 then ") + upper +
           QStringLiteral(" else false end");
}

SqlCondition keywordCondition(const QString &text, std::span<const char *const> columns,
                              Engine engine, bool cheaper)
{
    SqlCondition c;
    const QString words = text.trimmed();
    if (words.isEmpty() || columns.empty())
        return c;
    for (const QString &w : SplitBySpace(words)) {
        if (w.isEmpty())
            continue;
        // SQLite looks for the word with the program's has_word() (base/SqliteWords.h), which
        // finds exactly what LIKE finds, each value read once. PostgreSQL looks once in a row's
        // texts joined rather than once per column: over a period's lines a fifth to a third
        // less work for the server with a word without case, two fifths less than upper() and
        // LIKE per column with letters, and two thirds less where the word's digits pass most
        // lines over.
        if (cheaper && engine == Engine::SQLite) {
            c.sql += testsOverColumns(columns, kHasWordColumns,
                                      QLatin1String(kSqliteHasWord) + QStringLiteral("(?%1)=1"),
                                      {w}, c.params);
            continue;
        }
        if (cheaper && engine == Engine::PostgreSQL && !w.contains(QChar(1))) {
            Params values;
            const QString test = joinedTest(w, values);
            c.sql += testsOverColumns(columns, kJoinedColumns, test, values, c.params);
            continue;
        }
        const bool caseless = cheaper && LongestCaselessRun(w).size() == w.size();
        const QString pattern = caseless ? w : LikeContains(w);
        QStringList tests;
        tests.reserve(static_cast<qsizetype>(columns.size()));
        for (const char *column : columns) {
            const QLatin1String col(column);
            if (caseless)
                tests << QStringLiteral("strpos(") + col + QStringLiteral(",?)>0");
            else
                tests << (cheaper ? SqlLikeNoCase(col, engine) : SqlLikeNoCase(col));
            c.params << pattern;
        }
        c.sql += QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    return c;
}

} // namespace

SqlCondition KeywordCondition(const QString &text, std::span<const char *const> columns)
{
    return keywordCondition(text, columns, Engine::PostgreSQL, false);
}

SqlCondition KeywordCondition(const QString &text, std::span<const char *const> columns,
                              Engine engine)
{
    return keywordCondition(text, columns, engine, true);
}

std::optional<Rgb> StatusRowColor(const QString &rawStatus)
{
    const QString status = rawStatus.trimmed();
    const QString *parameter = nullptr;
    if (status == QString::fromUtf8(kStatusNotPrinted))
        parameter = &SysParas.COLOR_WDY;
    else if (status == QString::fromUtf8(kStatusPrinted))
        parameter = &SysParas.COLOR_YDY;
    else if (status == QString::fromUtf8(kStatusSignedBack))
        parameter = &SysParas.COLOR_YQH;
    else if (status == QString::fromUtf8(kStatusVoid))
        parameter = &SysParas.COLOR_YZF;
    else if (status == QString::fromUtf8(kStatusPaid))
        parameter = &SysParas.COLOR_YSK;
    if (!parameter)
        return std::nullopt;
    return ColorFromText(parameter->trimmed());
}

QString RuleMask(ListCellRule rule)
{
    switch (rule) {
    case ListCellRule::Qty:
        return SysParas.qtyround;
    case ListCellRule::Price:
        return SysParas.priceround;
    case ListCellRule::Amount:
    case ListCellRule::Profit:
        return SysParas.jineround;
    case ListCellRule::Weight:
        return SysParas.weighrround;
    case ListCellRule::Text:
    case ListCellRule::NonZeroText:
        break;
    }
    return QString();
}

QString FormatListNumber(ListCellRule rule, double value)
{
    if (value == 0)
        return QString();
    if (rule == ListCellRule::NonZeroText)
        return FloatToStr(value);
    return FormatFloat(RuleMask(rule), value);
}

int ListMember::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (name.compare(QLatin1String(fields[i].name), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// --- result ---

namespace detail {

namespace {

size_t wholeBlocks(size_t bytes)
{
    const size_t n = std::max<size_t>(1, (bytes + ListBlock::kBytes - 1) / ListBlock::kBytes);
    return n * ListBlock::kBytes;
}

} // namespace

ListBlock::ListBlock(size_t bytes) : bytes_(wholeBlocks(bytes))
{
#ifdef Q_OS_LINUX
    // Mapped with a block's room to spare, then cut to the aligned part in the middle: the
    // system gives a large page only to an aligned 2 MB range that asks for one.
    const size_t mapped = bytes_ + kBytes;
    void *p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto raw = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (raw + kBytes - 1) & ~(std::uintptr_t(kBytes) - 1);
    if (aligned > raw)
        munmap(p, aligned - raw);
    if (const size_t tail = raw + mapped - (aligned + bytes_); tail > 0)
        munmap(reinterpret_cast<void *>(aligned + bytes_), tail);
    data_ = reinterpret_cast<char *>(aligned);
    madvise(data_, bytes_, MADV_HUGEPAGE); // a hint: without large pages the block still serves
#else
    data_ = new char[bytes_];
#endif
}

namespace {

// A fitted block of a part's values is made in the reading thread and kept by the window until
// it closes. From the C library's heap, what the window lets go at its close (a year's lines,
// some 300 MB) would stay free but the process's. A block of some size is mapped pages of its
// own instead, given back to the system as the window lets it go.
constexpr size_t kMappedFitted = size_t(64) << 10;

bool mappedFitted(size_t bytes)
{
#ifdef Q_OS_LINUX
    return bytes >= kMappedFitted;
#else
    Q_UNUSED(bytes);
    return false;
#endif
}

} // namespace

ListBlock::ListBlock(size_t bytes, Fitted) : bytes_(bytes), fitted_(true)
{
#ifdef Q_OS_LINUX
    if (mappedFitted(bytes)) {
        void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        data_ = static_cast<char *>(p);
        return;
    }
#endif
    data_ = new char[std::max<size_t>(bytes, 1)];
}

ListBlock::~ListBlock()
{
    if (!data_)
        return;
    if (fitted_) {
#ifdef Q_OS_LINUX
        if (mappedFitted(bytes_)) {
            munmap(data_, bytes_);
            return;
        }
#endif
        delete[] data_;
        return;
    }
#ifdef Q_OS_LINUX
    munmap(data_, bytes_);
#else
    delete[] data_;
#endif
}

ListBlock &ListBlock::operator=(ListBlock &&other) noexcept
{
    if (this != &other) {
        ListBlock gone(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        fitted_ = std::exchange(other.fitted_, false);
    }
    return *this;
}

TextPieces &TextPieces::operator=(const TextPieces &other)
{
    if (this == &other)
        return *this;
    clear();
    for (size_t i = 0; i < other.starts_.size(); ++i) {
        const Piece &from = other.pieces_[i];
        Piece &to = takePiece(from.size, other.starts_[i]);
        std::copy_n(from.block.data(), from.size, to.block.data());
        to.size = from.size;
    }
    rowStart_ = other.rowStart_;
    return *this;
}

TextPieces::Piece &TextPieces::takePiece(size_t bytes, quint32 start)
{
    const size_t used = starts_.size();
    if (used == pieces_.size())
        pieces_.push_back(Piece{ListBlock(bytes), 0});
    else if (pieces_[used].block.bytes() < bytes)
        pieces_[used].block = ListBlock(bytes);
    starts_.push_back(start);
    Piece &piece = pieces_[used];
    piece.size = 0;
    return piece;
}

void TextPieces::beginRow()
{
    rowStart_ = starts_.empty() ? 0 : pieces_[starts_.size() - 1].size;
}

void TextPieces::append(const char *bytes, size_t length)
{
    if (starts_.empty())
        takePiece(length, 0);
    Piece *piece = &pieces_[starts_.size() - 1];
    if (piece->size + length > piece->block.bytes()) {
        // The row so far moves to a piece of its own with room for this text.
        const size_t row = piece->size - rowStart_;
        const quint32 start = starts_.back() + static_cast<quint32>(rowStart_);
        Piece &next = takePiece(row + length, start);
        piece = &pieces_[starts_.size() - 2]; // takePiece may have moved the pieces
        std::copy_n(piece->block.data() + rowStart_, row, next.block.data());
        piece->size = rowStart_;
        next.size = row;
        rowStart_ = 0;
        piece = &next;
    }
    std::copy_n(bytes, length, piece->block.data() + piece->size);
    piece->size += length;
}

quint32 TextPieces::end() const
{
    return starts_.empty()
               ? 0
               : starts_.back() + static_cast<quint32>(pieces_[starts_.size() - 1].size);
}

const char *TextPieces::at(quint32 position) const
{
    // The last piece that starts at or before the position: a text that starts where a piece
    // begins lies in that piece, never in the one before it.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    const size_t piece = static_cast<size_t>(after - starts_.begin()) - 1;
    return pieces_[piece].block.data() + (position - starts_[piece]);
}

void TextPieces::clear()
{
    for (Piece &p : pieces_)
        p.size = 0;
    starts_.clear();
    rowStart_ = 0;
}

size_t TextPieces::bytes() const
{
    size_t n = 0;
    for (const Piece &p : pieces_)
        n += p.block.bytes();
    return n;
}

TextPieces TextPieces::fitted() const
{
    TextPieces f;
    for (size_t i = 0; i < starts_.size(); ++i) {
        const Piece &from = pieces_[i];
        f.pieces_.push_back(Piece{ListBlock(from.size, ListBlock::Fitted{}), from.size});
        std::copy_n(from.block.data(), from.size, f.pieces_.back().block.data());
    }
    f.starts_ = starts_;
    f.rowStart_ = rowStart_;
    return f;
}

void ListStore::clear()
{
    billIds.clear();
    texts.clear();
    ends.clear();
    numbers.clear();
}

size_t ListStore::bytes() const
{
    return billIds.bytes() + texts.bytes() + ends.bytes() + numbers.bytes();
}

ListStore ListStore::fitted() const
{
    return ListStore{billIds.fitted(), texts.fitted(), ends.fitted(), numbers.fitted()};
}

} // namespace detail

namespace {

// Kept up to this size; a larger result (a year of lines) gives its memory back.
constexpr size_t kSpareBytes = size_t(96) << 20;

// The room of the last result let go on this thread, its contents dropped.
detail::ListStore &spareRoom()
{
    thread_local detail::ListStore room;
    return room;
}

} // namespace

namespace {

// Leaves `store`'s room, its contents dropped, to the next result made on this thread, when it is
// more than the room kept so far and not too much to keep.
void leaveRoom(detail::ListStore &store)
{
    const size_t bytes = store.bytes();
    detail::ListStore &room = spareRoom();
    if (bytes > kSpareBytes || bytes <= room.bytes())
        return;
    std::swap(room, store);
}

} // namespace

ListResult::~ListResult()
{
    for (Piece &p : pieces_)
        leaveRoom(p.store);
}

ListResult::ListResult(const ListMember &member) : member_(&member)
{
    pieces_.emplace_back();
    std::swap(pieces_.back().store, spareRoom());
    pieces_.back().store.clear();
    slot_.reserve(member.fields.size());
    for (const ListField &f : member.fields)
        slot_.push_back(IsNumberRule(f.rule) ? numberCount_++ : textCount_++);
    statusField_ = member.fieldIndex(QStringLiteral("FBillStatus"));
}

ListResult::ListResult(ListResult &&other) noexcept
    : member_(other.member_), slot_(std::move(other.slot_)), textCount_(other.textCount_),
      numberCount_(other.numberCount_), statusField_(other.statusField_),
      rows_(std::exchange(other.rows_, 0)), pieces_(std::move(other.pieces_))
{
    other.pieces_.clear();
}

ListResult &ListResult::operator=(ListResult &&other) noexcept
{
    if (this != &other) {
        ListResult gone(std::move(*this));
        member_ = other.member_;
        slot_ = std::move(other.slot_);
        textCount_ = other.textCount_;
        numberCount_ = other.numberCount_;
        statusField_ = other.statusField_;
        rows_ = std::exchange(other.rows_, 0);
        pieces_ = std::move(other.pieces_);
        other.pieces_.clear();
    }
    return *this;
}

const detail::ListStore &ListResult::piece(int row, size_t &local) const
{
    // Most look-ups are of the rows just added, or of a result read in one piece.
    const Piece *p = &pieces_.back();
    if (row < p->first) {
        const auto after =
            std::upper_bound(pieces_.begin(), pieces_.end(), row,
                             [](int r, const Piece &piece) { return r < piece.first; });
        p = &*std::prev(after);
    }
    local = static_cast<size_t>(row - p->first);
    return p->store;
}

detail::ListStore &ListResult::lastStore()
{
    if (pieces_.empty())
        pieces_.push_back(Piece{rows_, {}});
    return pieces_.back().store;
}

void ListResult::addRow(qint64 billId, const std::vector<QString> &texts,
                        const std::vector<double> &numbers)
{
    detail::ListStore &store = lastStore();
    store.billIds.push_back(billId);
    store.texts.beginRow();
    for (int i = 0; i < textCount_; ++i) {
        if (i < static_cast<int>(texts.size())) {
            const QByteArray utf8 = texts[i].toUtf8();
            store.texts.append(utf8.constData(), static_cast<size_t>(utf8.size()));
        }
        store.ends.push_back(store.texts.end());
    }
    for (int i = 0; i < numberCount_; ++i)
        store.numbers.push_back(i < static_cast<int>(numbers.size()) ? numbers[i] : 0.0);
    ++rows_;
}

void ListResult::addRow(qint64 billId, const RowView &row, const std::vector<int> &textColumns,
                        const std::vector<double> &numbers)
{
    detail::ListStore &store = lastStore();
    store.billIds.push_back(billId);
    store.texts.beginRow();
    for (int i = 0; i < textCount_; ++i) {
        const int column = i < static_cast<int>(textColumns.size()) ? textColumns[i] : -1;
        if (column >= 0) {
            const QByteArrayView utf8 = row.textUtf8(column);
            store.texts.append(utf8.data(), static_cast<size_t>(utf8.size()));
        }
        store.ends.push_back(store.texts.end());
    }
    for (int i = 0; i < numberCount_; ++i)
        store.numbers.push_back(i < static_cast<int>(numbers.size()) ? numbers[i] : 0.0);
    ++rows_;
}

void ListResult::append(const ListResult &more)
{
    for (int r = 0; r < more.rows(); ++r) {
        size_t local = 0;
        const detail::ListStore &from = more.piece(r, local);
        detail::ListStore &store = lastStore();
        store.billIds.push_back(from.billIds[local]);
        store.texts.beginRow();
        for (int i = 0; i < textCount_; ++i) {
            const size_t cell = local * textCount_ + i;
            const quint32 begin = cell == 0 ? 0 : from.ends[cell - 1];
            const quint32 end = from.ends[cell];
            if (end != begin)
                store.texts.append(from.texts.at(begin), end - begin);
            store.ends.push_back(store.texts.end());
        }
        for (int i = 0; i < numberCount_; ++i)
            store.numbers.push_back(from.numbers[local * numberCount_ + i]);
        ++rows_;
    }
}

void ListResult::append(ListResult &&more)
{
    if (more.rows_ == 0)
        return;
    if (rows_ == 0) {
        // The room of this empty result stays for the next one.
        for (Piece &p : pieces_)
            leaveRoom(p.store);
        pieces_.clear();
    } else if (pieces_.back().store.billIds.size() == 0) {
        pieces_.pop_back();
    }
    for (Piece &p : more.pieces_) {
        if (p.store.billIds.size() == 0)
            continue;
        p.first += rows_;
        pieces_.push_back(std::move(p));
    }
    rows_ += more.rows_;
    more.pieces_.clear();
    more.rows_ = 0;
}

void ListResult::fitMemory()
{
    for (Piece &p : pieces_) {
        detail::ListStore fitted = p.store.fitted();
        std::swap(fitted, p.store);
        leaveRoom(fitted);
    }
}

ShownBill ListedBill(const ListResult &result, qint64 billId)
{
    const int stamp = result.member().fieldIndex(QStringLiteral("FSaveStamp"));
    const int number = result.member().fieldIndex(QStringLiteral("fbillno"));
    for (int r = 0; r < result.rows(); ++r)
        if (result.billId(r) == billId)
            return {billId, stamp < 0 ? QString() : result.text(r, stamp),
                    number < 0 ? QString() : result.text(r, number), ShownIn::List};
    return {billId, QString(), QString(), ShownIn::List};
}

QString ListResult::text(int row, int field) const
{
    if (IsNumberRule(member_->fields[field].rule))
        return QString();
    size_t local = 0;
    const detail::ListStore &store = piece(row, local);
    const size_t cell = local * textCount_ + slot_[field];
    const quint32 begin = cell == 0 ? 0 : store.ends[cell - 1];
    const quint32 end = store.ends[cell];
    if (end == begin)
        return QStringLiteral("");
    // Decoded as the value read would have been: the bytes are the stored text's own.
    return QString::fromUtf8(store.texts.at(begin), static_cast<qsizetype>(end - begin));
}

double ListResult::number(int row, int field) const
{
    if (!IsNumberRule(member_->fields[field].rule))
        return 0;
    size_t local = 0;
    return piece(row, local).numbers[local * numberCount_ + slot_[field]];
}

QString ListResult::cellText(int row, int field) const
{
    const ListCellRule rule = member_->fields[field].rule;
    if (!IsNumberRule(rule))
        return text(row, field);
    return FormatListNumber(rule, number(row, field));
}

QString ListResult::status(int row) const
{
    return statusField_ < 0 ? QString() : text(row, statusField_);
}

// --- search ---

namespace {

// The statement of a search; with `span`, over the bills of ids span->first .. span->second - 1
// only, where on SQLite "+fdate" keeps the period from choosing the date's index: the span's
// ids, a few thousand lines, are read through the bill id's own, in the list's order.
SqlCondition listStatement(const ListMember &member, const DateRange &range, const QString &words,
                           const std::optional<QString> &maker, Engine engine,
                           std::optional<std::pair<qint64, qint64>> span,
                           const CustomerSpan *customers = nullptr,
                           const CustomerSpan *after = nullptr)
{
    const QString date = (span && engine == Engine::SQLite ? QStringLiteral("+") : QString()) +
                         QLatin1String(member.dateColumn);
    SqlCondition s;
    s.sql = QLatin1String(member.from) + date + QStringLiteral(">=? and ") + date +
            QStringLiteral("<?");
    s.params = member.fromParams;
    s.params += DayRangeParams(range);
    if (span) {
        s.sql += QStringLiteral(" and FInterID>=? and FInterID<?");
        s.params << span->first << span->second;
    }
    if (customers) {
        if (customers->nulls) {
            s.sql += QStringLiteral(" and fcs is null");
        } else {
            if (engine == Engine::SQLite || customers->byName) {
                // Each customer by name: SQLite then seeks a customer index at each one's
                // period (over a range of customers it reads every date of them, and on a long
                // history most of their lines lie outside the period).
                QString marks;
                for (const QString &c : customers->customers) {
                    marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
                    s.params << NotNullText(c);
                }
                s.sql += QStringLiteral(" and fcs in (") + marks + QLatin1Char(')');
            } else {
                // PostgreSQL seeks the period within the range on its customer index, and
                // reads the range in customer order, sorting only each customer's lines.
                if (customers->after) {
                    s.sql += QStringLiteral(" and fcs>?");
                    s.params << NotNullText(*customers->after);
                }
                s.sql += QStringLiteral(" and fcs<=?");
                s.params << NotNullText(customers->last);
            }
            if (const auto &piece = customers->piece) {
                if (piece->type.isNull()) {
                    s.sql += QStringLiteral(" and ftype is null");
                } else {
                    s.sql += QStringLiteral(" and ftype=?");
                    s.params << piece->type;
                }
                s.sql += QStringLiteral(" and ") + date + QStringLiteral(">=? and ") + date +
                         QStringLiteral("<?");
                s.params << piece->from << piece->to;
            }
        }
    }
    if (after) {
        // The lines after those of a span or piece in PostgreSQL's order (NULL last): the
        // customers after its last, the lines without a customer, and after a piece the rest of
        // its customer's lines (later kinds, then its kind's later dates).
        s.sql += QStringLiteral(" and (fcs>? or fcs is null");
        s.params << NotNullText(after->last);
        if (const auto &piece = after->piece) {
            s.sql += QStringLiteral(" or (fcs=? and (");
            s.params << NotNullText(after->last);
            if (piece->type.isNull()) {
                s.sql += QStringLiteral("ftype is null and ") + date + QStringLiteral(">=?");
            } else {
                s.sql += QStringLiteral("ftype>? or ftype is null or (ftype=? and ") + date +
                         QStringLiteral(">=?)");
                s.params << piece->type << piece->type;
            }
            s.params << piece->to;
            s.sql += QStringLiteral("))");
        }
        s.sql += QLatin1Char(')');
    }
    if (maker) {
        s.sql += QStringLiteral(" and upper(") + QLatin1String(member.makerColumn) +
                 QStringLiteral(")=upper(?)");
        s.params << NotNullText(*maker);
    }
    const SqlCondition keywords = KeywordCondition(words, member.keywordColumns, engine);
    s.sql += keywords.sql;
    s.params += keywords.params;
    if (member.groupBy)
        s.sql += QLatin1String(member.groupBy);
    s.sql += QLatin1String(member.orderBy);
    return s;
}

} // namespace

SqlCondition MemberStatement(const ListMember &member, const DateRange &range, const QString &words,
                             const std::optional<QString> &maker, Engine engine)
{
    return listStatement(member, range, words, maker, engine, std::nullopt);
}

namespace {

// Reads the statement's rows into `result`; `afterRow` follows every row.
void readListRows(Db &db, const ListMember &member, const SqlCondition &s, ListResult &result,
                  const std::function<void()> &afterRow)
{
    struct Source {
        int column;
        ListCellRule rule;
    };
    std::vector<Source> texts, numbers;
    int idColumn = -1, price = -1, cost = -1, qty = -1;
    std::vector<int> textColumns;
    std::vector<double> rowNumbers;
    bool located = false;
    // A list sorts every line it reads: on SQLite a long one sorts faster in small runs.
    const SmallSortScope sorting(db);
    EachRow(db, s.sql, s.params, [&](const RowView &row) {
        if (!located) {
            // Columns of the fields in the result, found once by name.
            located = true;
            const QStringList names = row.fieldNames();
            auto columnOf = [&](const char *name) {
                for (int i = 0; i < names.size(); ++i)
                    if (names[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                        return i;
                return -1;
            };
            for (const ListField &f : member.fields) {
                const Source src{f.rule == ListCellRule::Profit ? -1 : columnOf(f.name), f.rule};
                (IsNumberRule(f.rule) ? numbers : texts).push_back(src);
            }
            idColumn = columnOf("FInterID");
            price = columnOf("fprice");
            cost = columnOf("FGRCB");
            qty = columnOf("fqty");
            for (const Source &t : texts)
                textColumns.push_back(t.column);
            rowNumbers.resize(numbers.size());
        }
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (numbers[i].rule == ListCellRule::Profit) {
                auto v = [&](int c) { return c < 0 ? 0.0 : row.number(c); };
                rowNumbers[i] = (v(price) - v(cost)) * v(qty);
            } else {
                rowNumbers[i] = numbers[i].column < 0 ? 0.0 : row.number(numbers[i].column);
            }
        }
        result.addRow(idColumn < 0 ? 0 : row.integer(idColumn), row, textColumns, rowNumbers);
        if (afterRow)
            afterRow();
    });
}

} // namespace

ListResult SearchList(Db &db, const ListMember &member, const DateRange &range,
                      const QString &words, const std::optional<QString> &maker)
{
    ListResult result(member);
    readListRows(db, member, MemberStatement(member, range, words, maker, db.engine()), result, {});
    return result;
}

SqlCondition ListStatementSpan(const Db &db, const ListMember &member, const DateRange &range,
                               const QString &words, const std::optional<QString> &maker,
                               qint64 from, qint64 to)
{
    return listStatement(member, range, words, maker, db.engine(), std::pair(from, to));
}

void WalkBillSpans(Db &db, const QString &table, const DateRange &range, bool newestFirst,
                   const std::function<void(qint64 from, qint64 to)> &span)
{
    const Params period = DayRangeParams(range);
    // The period's lowest and highest bill id: the dates of the period are stepped through one
    // seek each, and each date's least and greatest id is one more along the (fdate, FInterID)
    // index. Bill ids need not follow the dates, so every date is asked; a year is some
    // hundreds of seeks, where min() and max() over the period read every line of it.
    const auto bounds = [&](qint64 &lo, qint64 &hi) {
        const QString on = QStringLiteral(" from ") + table;
        Query q = db.query(
            QStringLiteral("with recursive d(v) as (select (select min(fdate)") + on +
                QStringLiteral(" where fdate>=? and fdate<?) union all select (select min(fdate)") +
                on +
                QStringLiteral(" where fdate>d.v and fdate<?) from d where d.v is not null) "
                               "select min((select min(FInterID)") +
                on + QStringLiteral(" where fdate=d.v)), max((select max(FInterID)") + on +
                QStringLiteral(" where fdate=d.v)) from d where d.v is not null"),
            Params(period) << period.at(1));
        if (!q.next() || q.value(0).isNull())
            return false;
        lo = q.value(0).toLongLong();
        hi = q.value(1).toLongLong() + 1;
        return true;
    };
    qint64 lo = 0, hi = 0;
    bool loKnown = false, hiKnown = false;
    if (newestFirst) {
        // A period that reaches the newest bill date starts at the last bill, found at once.
        // Each its own subquery: both are then one step along their index.
        Query q = db.query(QStringLiteral("select (select max(fdate) from ") + table +
                           QStringLiteral("), (select max(FInterID) from ") + table +
                           QStringLiteral(")"));
        if (!q.next() || q.value(1).isNull())
            return;
        const QDate newest = QDate::fromString(valueText(q.value(0)).left(10), Qt::ISODate);
        if (newest.isValid() && range.to >= newest) {
            hi = q.value(1).toLongLong() + 1;
            hiKnown = true;
        }
    }
    if (!hiKnown) {
        if (!bounds(lo, hi))
            return;
        loKnown = hiKnown = true;
    }
    qint64 width = 64; // bills: a screen of lines, then four times as many each span
    for (;;) {
        if (newestFirst) {
            const qint64 from = loKnown ? std::max(lo, hi - width) : hi - width;
            span(from, hi);
            hi = from;
            if (!loKnown) {
                loKnown = true;
                qint64 top = 0;
                if (!bounds(lo, top))
                    return;
            }
            if (hi <= lo)
                return;
        } else {
            const qint64 to = std::min(hi, lo + width);
            span(lo, to);
            lo = to;
            if (lo >= hi)
                return;
        }
        width = std::min<qint64>(width * 4, 16384);
    }
}

SqlCondition ListStatementCustomers(const Db &db, const ListMember &member, const DateRange &range,
                                    const QString &words, const std::optional<QString> &maker,
                                    const CustomerSpan &customers)
{
    return listStatement(member, range, words, maker, db.engine(), std::nullopt, &customers);
}

namespace {

// The most customers a span of a walk holds: their names are bound one by one.
constexpr size_t kWidestCustomerSpan = 1024;

} // namespace

void WalkCustomerSpans(Db &db, const QString &table,
                       const std::function<void(const CustomerSpan &)> &span)
{
    WalkCustomerSpansWhile(db, table, [&](const CustomerSpan &s) {
        span(s);
        return true;
    });
}

void WalkCustomerSpansWhile(Db &db, const QString &table,
                            const std::function<bool(const CustomerSpan &)> &span)
{
    const bool nullsFirst = db.engine() == Engine::SQLite;
    if (nullsFirst && !span({true, std::nullopt, QString(), {}, std::nullopt}))
        return;
    std::optional<QString> after;
    qint64 width = 1;
    for (;;) {
        // The width-th customer after `after`: each step is the least customer above the one
        // before, one seek along a customer index (min() skips the lines without one).
        Params params;
        QString first = QStringLiteral("select min(fcs) from ") + table;
        if (after) {
            first += QStringLiteral(" where fcs>?");
            params << NotNullText(*after);
        }
        params << width;
        Query q =
            db.query(QStringLiteral("with recursive c(v, n) as (select (") + first +
                         QStringLiteral("), 1 union all select (select min(fcs) from ") + table +
                         QStringLiteral(" where fcs>c.v), c.n+1 from c where c.v is not "
                                        "null and c.n<?) select v from c where v is not "
                                        "null order by n"),
                     params);
        CustomerSpan next{false, after, QString(), {}, std::nullopt};
        while (q.next())
            next.customers.push_back(NotNullText(q.text(0)));
        if (next.customers.empty())
            break;
        next.last = next.customers.back();
        if (!span(next))
            return;
        after = next.last;
        width = std::min<qint64>(width * 4, qint64(kWidestCustomerSpan));
    }
    if (!nullsFirst)
        span({true, std::nullopt, QString(), {}, std::nullopt});
}

namespace {

// The span's customers as pieces for the first screen: a customer with more than `most` lines
// in the period is read kind by kind and, within a kind, by dates (a week, then four times as
// many days each piece), in the order of the statement; the others together, as the span reads
// them. The first lines of a busy customer then come without all of its lines read and sorted
// first (no index holds them by kind and date).
std::vector<CustomerSpan> firstScreenPieces(Db &db, const ListMember &member, const QString &table,
                                            const DateRange &range, const CustomerSpan &span,
                                            qint64 most)
{
    const QString date = QLatin1String(member.dateColumn);
    const QString period =
        QStringLiteral(" and ") + date + QStringLiteral(">=? and ") + date + QStringLiteral("<?");
    QString marks;
    Params params;
    for (const QString &c : span.customers) {
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        params << NotNullText(c);
    }
    params += DayRangeParams(range);
    // Lines per customer of the period, from a customer index alone.
    QHash<QString, qint64> lines;
    {
        Query q = db.query(QStringLiteral("select fcs, count(*) from ") + table +
                               QStringLiteral(" where fcs in (") + marks + QLatin1Char(')') +
                               period + QStringLiteral(" group by fcs"),
                           params);
        while (q.next())
            lines.insert(q.text(0), q.value(1).toLongLong());
    }
    std::vector<CustomerSpan> pieces;
    CustomerSpan together{false, span.after, QString(), {}, std::nullopt, span.byName};
    const auto flush = [&] {
        if (together.customers.empty())
            return;
        together.last = together.customers.back();
        pieces.push_back(together);
        together.after = together.last;
        together.customers.clear();
    };
    for (const QString &c : span.customers) {
        if (lines.value(c) <= most) {
            together.customers.push_back(c);
            continue;
        }
        flush();
        // Its kinds in the engine's order (a null kind where the engine sorts NULL).
        Query q = db.query(QStringLiteral("select distinct ftype from ") + table +
                               QStringLiteral(" where fcs=?") + period +
                               QStringLiteral(" order by ftype"),
                           Params{NotNullText(c)} + DayRangeParams(range));
        while (q.next()) {
            const QVariant type = q.value(0).isNull() ? QVariant() : q.value(0);
            const QDate end = range.to.addDays(1);
            qint64 days = 7;
            for (QDate from = range.from; from < end; days *= 4) {
                const QDate to = std::min(end, from.addDays(days));
                pieces.push_back({false,
                                  together.after,
                                  c,
                                  {c},
                                  CustomerSpan::Piece{type, from, to},
                                  span.byName});
                from = to;
            }
        }
        together.after = c;
    }
    flush();
    return pieces;
}

// Who has a line of the statement after a customer: the customers, in the engine's order, each
// once, and whether lines without a customer do where the engine sorts them last (PostgreSQL;
// SQLite sorts them first, before any customer).
struct LinesFound {
    std::vector<QString> customers;
    bool nulls = false;
};

// The customers after `after` with a line of the statement in `range` (and on PostgreSQL whether
// lines without one have one): one pass over the period, grouped apart from the lines' order. On
// SQLite "+fcs" has the period read by date: a third less than walking the customer index over
// it, as the lines' own order does.
LinesFound customersWithLines(Db &db, const ListMember &member, const DateRange &range,
                              const QString &words, const std::optional<QString> &maker,
                              const QString &after)
{
    SqlCondition s = listStatement(member, range, words, maker, db.engine(), std::nullopt);
    const QLatin1String order(member.orderBy);
    if (s.sql.endsWith(order))
        s.sql.chop(order.size());
    // PostgreSQL scans the period in parallel whatever the order.
    const bool nullsLast = db.isPg();
    const QString fcs = nullsLast ? QStringLiteral("fcs") : QStringLiteral("+fcs");
    s.sql = QStringLiteral("select fcs from (") + s.sql + QStringLiteral(") m where ") + fcs +
            (nullsLast ? QStringLiteral(">? or fcs is null") : QStringLiteral(">?")) +
            QStringLiteral(" group by ") + fcs + QStringLiteral(" order by ") + fcs;
    s.params << NotNullText(after);
    LinesFound found;
    Query q = db.query(s.sql, s.params);
    while (q.next()) {
        if (q.value(0).isNull())
            found.nulls = true;
        else
            found.customers.push_back(q.text(0));
    }
    return found;
}

// The period cut into `slices` runs of days, as even as the days allow.
std::vector<DateRange> daySlices(const DateRange &range, int slices)
{
    const qint64 days = range.from.daysTo(range.to) + 1;
    std::vector<DateRange> cut;
    QDate from = range.from;
    for (int i = 0; i < slices && from <= range.to; ++i) {
        const QDate to =
            i + 1 == slices ? range.to : range.from.addDays(days * (i + 1) / slices - 1);
        if (to >= from)
            cut.push_back({from, to});
        from = to.addDays(1);
    }
    return cut;
}

// PostgreSQL: while it lives, the connection's statements may take up to four parallel workers
// (the server's default is two), and no more than half of what the server allows all statements
// together (max_parallel_workers); a server set to run none in parallel still runs none. The
// pass over a period is the one statement a first screen waits for, and most of it is the
// words' test on every line: 0.37-0.40 s with four workers against 0.46-0.49 s with two on a
// year of 423,000 lines.
class MoreWorkers {
public:
    explicit MoreWorkers(Db &db) : db_(db)
    {
        if (!db.isPg())
            return;
        // The setting as it was, read before it is set ("offset 0" keeps the order).
        was_ = db.scalarText(QStringLiteral(
            "select w, set_config('max_parallel_workers_per_gather', case when w::int=0 then w "
            "else greatest(w::int, least(4, current_setting('max_parallel_workers')::int / 2))"
            "::text end, false) "
            "from (select current_setting('max_parallel_workers_per_gather') w offset 0) s"));
    }
    ~MoreWorkers()
    {
        if (was_.isEmpty())
            return;
        try {
            db_.scalar(
                QStringLiteral("select set_config('max_parallel_workers_per_gather', ?, false)"),
                {was_});
        } catch (const std::exception &) {
            // A connection that broke is opened again with the server's settings; a reset a
            // late cancel stopped leaves this reading connection alone with more workers.
        }
    }
    MoreWorkers(const MoreWorkers &) = delete;
    MoreWorkers &operator=(const MoreWorkers &) = delete;

private:
    Db &db_;
    QString was_;
};

// Who has a line of the statement after customer `after`, in the statement's order: the pass
// over the period that finds which customers the words find. On a SQLite file
// the pass reads every line of the period, some forty values each, in one thread: the period is
// cut into runs of days, each searched on a read-only connection of its own in a thread of its
// own, a few times as fast on the processors a workstation has. A stopped read interrupts the
// connection it reads on; the other slices end on their own, a part of a pass at most.
LinesFound matchingCustomers(Db &db, const ListMember &member, const DateRange &range,
                             const QString &words, const std::optional<QString> &maker,
                             const QString &after)
{
    const int threads = std::min(8, QThread::idealThreadCount());
    const std::vector<DateRange> slices =
        db.isSqlite() && db.description() != QLatin1String(":memory:") && threads > 1 &&
                range.from.isValid() && range.to.isValid()
            ? daySlices(range, threads)
            : std::vector<DateRange>{};
    LinesFound found;
    if (slices.size() < 2) {
        const MoreWorkers workers(db);
        // With the session's large work memory PostgreSQL reads a year's lines through a
        // bitmap of the date index that one process builds before the workers share it: the
        // pass took 1.3-1.5 s so against 0.7-0.9 s for the workers' own scan of the table,
        // which the server's setting has it choose. The pass keeps a group per customer.
        const ServerWorkMemScope memory(db);
        found = customersWithLines(db, member, range, words, maker, after);
    } else {
        std::vector<LinesFound> each(slices.size());
        std::vector<std::exception_ptr> failed(slices.size());
        std::vector<std::thread> helpers;
        const auto join = [&] {
            for (std::thread &t : helpers)
                t.join();
            helpers.clear();
        };
        for (size_t i = 1; i < slices.size(); ++i)
            helpers.emplace_back([&, i] {
                try {
                    std::unique_ptr<Db> own = Db::open(db.description());
                    own->makeReadOnly();
                    // The slice reads each page once: a cache of its own would only be fresh
                    // memory to fault in, which cost a slice as much as its search (and more
                    // as the slices grew in number, each growing its memory at once).
                    own->exec(QStringLiteral("PRAGMA cache_size = -256"));
                    each[i] = customersWithLines(*own, member, slices[i], words, maker, after);
                } catch (...) {
                    failed[i] = std::current_exception();
                }
            });
        try {
            each[0] = customersWithLines(db, member, slices[0], words, maker, after);
        } catch (...) {
            join();
            throw;
        }
        join();
        for (size_t i = 1; i < slices.size(); ++i) {
            // A slice its connection could not read is read here.
            if (failed[i])
                each[i] = customersWithLines(db, member, slices[i], words, maker, after);
        }
        // The slices' customers merged in SQLite's order of texts, their UTF-8 bytes.
        std::vector<std::pair<QByteArray, QString>> keyed;
        for (LinesFound &part : each)
            for (QString &c : part.customers)
                keyed.emplace_back(c.toUtf8(), std::move(c));
        std::sort(keyed.begin(), keyed.end());
        keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
        for (auto &k : keyed)
            found.customers.push_back(std::move(k.second));
    }
    return found;
}

} // namespace

void ReadListInParts(Db &db, const ListMember &member, const DateRange &range, const QString &words,
                     const std::optional<QString> &maker, int firstPart,
                     const std::function<void(ListResult &&part)> &part,
                     const std::function<void()> &betweenRows)
{
    ListResult result(member);
    PartPace pace(firstPart);
    bool first = true;
    const auto handOn = [&] {
        first = false;
        part(std::move(result));
        result = ListResult(member);
        pace.handedOn();
    };
    const auto afterRow = [&] {
        if (betweenRows)
            betweenRows();
        if (pace.due(result.rows()))
            handOn();
    };
    if (member.customerWalkTable) {
        const QString table = QLatin1String(member.customerWalkTable);
        const bool hasWords = !words.trimmed().isEmpty();
        // With words, PostgreSQL reads the rest in one statement after the first customer: it
        // scans the period in parallel and sorts the few lines the words find, where the spans
        // would fetch every line of the period through a customer index one by one, and a
        // customer the words find late would wait for a statement per customer before it.
        const bool restAtOnce = db.engine() == Engine::PostgreSQL && hasWords;
        std::optional<CustomerSpan> rest;
        // Reads a span of customers; before the first screen a busy customer by pieces. With
        // `thenAtOnce` the pieces end at the first screen and what follows is left to `rest`,
        // one statement; false is then returned.
        const auto readSpan = [&](const CustomerSpan &customers, bool thenAtOnce) {
            // Spans of customers without a line of the period show nothing: a stopped read
            // ends between them too.
            if (betweenRows)
                betweenRows();
            const auto read = [&](const CustomerSpan &span) {
                readListRows(db, member,
                             ListStatementCustomers(db, member, range, words, maker, span), result,
                             afterRow);
                if (first && result.rows() > 0)
                    handOn();
            };
            const CustomerSpan *last = &customers;
            std::vector<CustomerSpan> pieces;
            if (first && !customers.nulls) {
                pieces = firstScreenPieces(db, member, table, range, customers,
                                           20 * qint64(std::max(firstPart, 1)));
                for (const CustomerSpan &piece : pieces) {
                    if (thenAtOnce && !first)
                        break;
                    if (betweenRows)
                        betweenRows();
                    read(piece);
                    last = &piece;
                }
            } else {
                read(customers);
            }
            if (thenAtOnce && !customers.nulls) {
                rest = *last;
                return false;
            }
            return true;
        };
        std::optional<LinesFound> found;
        WalkCustomerSpansWhile(db, table, [&](const CustomerSpan &customers) {
            const bool more = readSpan(customers, restAtOnce);
            // The words found nothing in the first customer. Which customers they find is
            // asked once, in one pass over the period, and only those are read, by name: a
            // customer that sorts last shows without a statement per customer before it, and
            // nothing after the pass reads the period again.
            if (first && hasWords && !customers.nulls) {
                found = matchingCustomers(db, member, range, words, maker, customers.last);
                rest.reset();
                return false;
            }
            return more;
        });
        if (found) {
            const std::vector<QString> &matching = found->customers;
            std::optional<QString> after;
            qint64 width = 1;
            for (size_t at = 0; at < matching.size();) {
                CustomerSpan span{false, after, QString(), {}, std::nullopt, true};
                // PostgreSQL reads the customers after the first in one statement, by name, so
                // that it may seek those few on a customer index or scan the period once for
                // many; past a span's most names, as the customers after the first up to the
                // last found, the same lines since no other customer between has one.
                const size_t take =
                    restAtOnce && at > 0 ? matching.size() - at : static_cast<size_t>(width);
                for (; at < matching.size() && span.customers.size() < take; ++at)
                    span.customers.push_back(matching[at]);
                span.last = span.customers.back();
                span.byName = span.customers.size() <= kWidestCustomerSpan;
                after = span.last;
                readSpan(span, false);
                width = std::min<qint64>(width * 4, qint64(kWidestCustomerSpan));
            }
            if (found->nulls)
                readSpan({true, std::nullopt, QString(), {}, std::nullopt}, false);
        }
        if (rest) {
            // Planned with the server's work memory, as the pass is (matchingCustomers): the
            // workers scan the period rather than share one process's bitmap of it, and sort
            // the lines the words find in runs of their own.
            const ServerWorkMemScope memory(db);
            readListRows(db, member,
                         listStatement(member, range, words, maker, db.engine(), std::nullopt,
                                       nullptr, &*rest),
                         result, afterRow);
        }
    } else if (!member.walkTable) {
        readListRows(db, member, MemberStatement(member, range, words, maker, db.engine()), result,
                     afterRow);
    } else {
        WalkBillSpans(db, QLatin1String(member.walkTable), range, !member.walkOldestFirst,
                      [&](qint64 from, qint64 to) {
                          readListRows(db, member,
                                       ListStatementSpan(db, member, range, words, maker, from, to),
                                       result, afterRow);
                          // The first span's lines show without waiting for the next.
                          if (first && result.rows() > 0)
                              handOn();
                      });
    }
    if (first || result.rows() > 0)
        part(std::move(result));
}

// --- rows ---

std::vector<ListGridRow> PlanListRows(const ListResult &result, bool subtotals)
{
    std::vector<ListGridRow> plan;
    const int n = result.rows();
    if (n == 0) {
        plan.push_back({});
        return plan;
    }
    plan.reserve(static_cast<size_t>(n) * (subtotals ? 2 : 1));
    int first = 0;
    for (int r = 0; r < n; ++r) {
        if (r > 0 && result.billId(r) != result.billId(r - 1))
            first = r;
        ListGridRow line;
        line.line = r;
        line.laterLine = r > first;
        plan.push_back(line);
        if (subtotals && (r + 1 == n || result.billId(r + 1) != result.billId(r))) {
            ListGridRow sub;
            sub.firstLine = first;
            sub.lastLine = r;
            plan.push_back(sub);
        }
    }
    return plan;
}

double SumListRows(const ListResult &result, int field, int first, int last)
{
    double sum = 0;
    if (field < 0)
        return sum;
    for (int r = first; r <= last; ++r)
        sum += result.number(r, field);
    return sum;
}

QString ListDeleteRefusal(const QString &status, bool refusesPaid)
{
    const QString s = status.trimmed();
    auto refusal = [](const char *word) {
        return QStringLiteral("本单已在【%1】状态，不能删除！请先执行反审操作！")
            .arg(QString::fromUtf8(word));
    };
    if (s == QString::fromUtf8(kStatusPrinted))
        return refusal(kStatusPrinted);
    if (s == QString::fromUtf8(kStatusSignedBack))
        return refusal(kStatusSignedBack);
    if (refusesPaid && s == QString::fromUtf8(kStatusPaid))
        return refusal(kStatusPaid);
    return QString();
}

} // namespace vorda
