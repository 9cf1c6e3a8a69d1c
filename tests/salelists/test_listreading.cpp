// Lists read beside their windows: the sales bill list, the stock bill list, the customer
// statement and the batch windows show the same lines, subtotals, footer, sort order and export
// whether their rows are read at once or in parts while the user looks, and a new search or the
// window's end stops a read cleanly. On both engines, on a history of two years whose bill ids
// do not always follow the bill dates.
#include "SaleListFixture.h"
#include "TestDb.h"
#include "support/GridImage.h"
#include "support/ReadsBeside.h"

#include "base/BackgroundRead.h"
#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/SpreadsheetReader.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "bills/BillStore.h"
#include "finance/SaleStatement.h"
#include "finance/frmrptsale11.h"
#include "lists/ReportRows.h"
#include "lists/ui_BillListGrid.h"
#include "reports/frmrptsale03.h"
#include "salelists/SaleBillList.h"
#include "salelists/frmsalebatch.h"
#include "salelists/frmsalebillmanagement.h"
#include "stock/StockBillList.h"
#include "stock/frmckcpbillmanagement.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace vorda;
using namespace vorda::test;

namespace {

const QDate kToday(2026, 3, 31);

// 700 delivery notes, returns, orders and stock bills of one to four lines from April 2024 to
// the end of March 2026. Every 37th bill is dated six weeks before its neighbours (entered
// late), every 53rd a week after them, so bill ids do not follow the dates everywhere.
void AddTwoYears(Db &db)
{
    Db::Transaction t(db);
    const QStringList customers{U("甲公司"), U("乙公司"), U("丙五金"), U("丁建材"), U("华东五金")};
    const QStringList statuses{U("未打印"), U("已打印"), U("已签回"), U("已收款"), U("已作废")};
    const QStringList makers{U("张三"), U("李四")};
    const QDate first(2024, 4, 1);
    for (int id = 1; id <= 700; ++id) {
        QDate date = first.addDays(id * 729 / 700);
        if (id % 37 == 0)
            date = date.addDays(-42);
        if (id % 53 == 0)
            date = std::min(kToday, date.addDays(7));
        const int type = id % 9 == 0 ? 2 : 1;
        const int lines = 1 + id % 4;
        for (int e = 1; e <= lines; ++e) {
            const double qty = (type == 2 ? -1 : 1) * ((id * 7 + e * 3) % 11);
            const double price = 0.1 * ((id + e) % 97) + 0.05;
            InsertRow(db, "cqsalebill",
                      {{"FInterID", id},
                       {"FEntryID", e},
                       {"ftype", type},
                       {"fbillno", QStringLiteral("XS%1").arg(id, 5, 10, QLatin1Char('0'))},
                       {"FDate", date.toString(Qt::ISODate)},
                       {"fcs", customers[id % customers.size()]},
                       {"FBillStatus", statuses[(id / 3) % statuses.size()]},
                       {"fzhidan", makers[id % 2]},
                       {"fxinghao", QStringLiteral("P%1").arg((id * e) % 13)},
                       {"fguige", QStringLiteral("%1寸").arg(e)},
                       {"funit", U("个")},
                       {"fmemo", id % 5 == 0 ? U("急件 %_") : QString()},
                       {"fqty", qty},
                       {"fprice", price},
                       {"FGRCB", price / 2},
                       {"famount", qty * price},
                       {"fweight", e * 0.25},
                       {"FTDQty1", e}});
            InsertRow(db, "cqstockbill",
                      {{"FInterID", id},
                       {"FEntryID", e},
                       {"ftype", type},
                       {"fbillno", QStringLiteral("CK%1").arg(id)},
                       {"FDate", date.toString(Qt::ISODate)},
                       {"FBillStatus", statuses[id % 2]},
                       {"fxinghao", QStringLiteral("P%1").arg(e)},
                       {"fqty", type == 2 ? -qty : qty},
                       {"fprice", price},
                       {"famount", qty * price}});
            if (id % 3 == 0)
                InsertRow(db, "cqorderbill",
                          {{"FInterID", id},
                           {"FEntryID", e},
                           {"fbillno", QStringLiteral("DD%1").arg(id)},
                           {"FDate", date.toString(Qt::ISODate)},
                           {"fcs", customers[id % customers.size()]},
                           {"FBillStatus", statuses[id % 2]},
                           {"fzhidan", makers[id % 2]},
                           {"fxinghao", QStringLiteral("P%1").arg(e)},
                           {"fqty", qty + 1},
                           {"fprice", price},
                           {"famount", (qty + 1) * price},
                           {"FOUTQTY", 1},
                           {"FNOOUTQTY", qty}});
        }
    }
    t.commit();
}

// Waits for the window's read to end (the guard only against a read that never ends).
void WaitForTheRead(const QWidget &w, qint64 guardMs = 120000)
{
    RunUntil([&w] { return !Reading(w); }, guardMs);
    EXPECT_FALSE(Reading(w));
}

// A window opened with `open` while reads run beside the windows, in slices of `slice` lines (0:
// the program's own slices), once its read has ended.
template <class Open>
auto OpenReadBeside(int slice, const Open &open)
{
    std::optional<ReadInSlices> slices;
    if (slice > 0)
        slices.emplace(slice);
    const ReadsBeside on;
    auto window = open();
    WaitForTheRead(*window);
    return window;
}

class ListReadingTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        AddTwoYears(*db);
        SysParas.qtyround = QStringLiteral("#0.00");
        SysParas.priceround = QStringLiteral("#0.000");
        SysParas.jineround = QStringLiteral("#,##0.00");
        SysParas.weighrround = QStringLiteral("#0.00");
        SysParas.COLOR_WDY = QStringLiteral("clWhite");
        SysParas.COLOR_YDY = QStringLiteral("clYellow");
        SysParas.COLOR_YQH = QStringLiteral("$00FFC0C0");
        SysParas.AutoSearchDay = QStringLiteral("30");
        messages = std::make_unique<Msg::Script>();
    }
    void TearDown() override
    {
        messages.reset();
        LoggedInDbTest::TearDown();
    }

    std::unique_ptr<Msg::Script> messages;
};

struct SaleListCase {
    int kind; // the kind selector's item
    const char *style;
    bool subtotals;
    QDate from, to;
    const char *words;
};

// The window shown, its opening search read.
std::unique_ptr<Tfrmsalebillmanagement> OpenSaleList()
{
    const FixedToday day(kToday);
    auto w = std::make_unique<Tfrmsalebillmanagement>();
    w->show();
    WaitForTheRead(*w);
    return w;
}

void SearchSaleList(Tfrmsalebillmanagement &w, const SaleListCase &c)
{
    SysParas.BILLSHOWSTYLE = QString::fromLatin1(c.style);
    w.cbshowxiaoji->setChecked(c.subtotals);
    {
        const QSignalBlocker quiet(w.edtype); // the kind's change would search by itself
        w.edtype->setCurrentIndex(c.kind);
    }
    w.dtpfrom->setDate(c.from);
    w.dtpto->setDate(c.to);
    w.edsearchtext->setEditText(QString::fromUtf8(c.words));
    w.sbsearch->click();
}

std::unique_ptr<Tfrmsalebillmanagement> SaleList(const SaleListCase &c)
{
    auto w = OpenSaleList();
    SearchSaleList(*w, c);
    return w;
}

const SaleListCase kSaleListCases[] = {
    // A year that reaches the newest bill, per line, with and without subtotals.
    {0, "0", true, QDate(2025, 4, 1), kToday, ""},
    {0, "0", false, QDate(2025, 4, 1), kToday, ""},
    // The whole history per bill; a year long ago; words that few lines hold.
    {0, "1", false, QDate(2024, 1, 1), QDate(2026, 12, 31), ""},
    {0, "0", true, QDate(2024, 6, 1), QDate(2025, 5, 31), ""},
    {0, "0", true, QDate(2024, 1, 1), kToday, "急件 甲公司"},
    {0, "1", false, QDate(2024, 1, 1), kToday, "%_"},
    // Returns and orders, each view.
    {1, "0", true, QDate(2024, 1, 1), kToday, ""},
    {1, "1", false, QDate(2024, 1, 1), kToday, ""},
    {2, "0", true, QDate(2025, 1, 1), kToday, ""},
    {2, "1", false, QDate(2024, 1, 1), QDate(2025, 12, 31), "P1"},
    // A period without a bill.
    {0, "0", true, QDate(2023, 1, 1), QDate(2023, 12, 31), ""},
};

// Every cell of a result, row by row, with the row's bill.
std::vector<QStringList> RowsOf(const ListResult &r)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < r.rows(); ++i) {
        QStringList row{QString::number(r.billId(i))};
        for (size_t f = 0; f < r.member().fields.size(); ++f)
            row << r.cellText(i, static_cast<int>(f));
        rows.push_back(row);
    }
    return rows;
}

TEST_F(ListReadingTest, ListsReadInSpansOfBillIdsHoldWhatTheirOneStatementHolds)
{
    const std::vector<DateRange> ranges{{QDate(2025, 4, 1), kToday},
                                        {QDate(2024, 1, 1), QDate(2026, 12, 31)},
                                        {QDate(2024, 6, 1), QDate(2025, 5, 31)},
                                        {QDate(2025, 2, 1), QDate(2025, 2, 28)},
                                        {QDate(2023, 1, 1), QDate(2023, 12, 31)}};
    std::vector<const ListMember *> members;
    for (auto kind : {SaleListKind::Delivery, SaleListKind::Return, SaleListKind::Order})
        for (auto view : {SaleListView::Lines, SaleListView::Bills})
            members.push_back(&SaleListMember(kind, view));
    for (auto kind : {StockListKind::In, StockListKind::Out})
        for (auto view : {StockListView::Lines, StockListView::Bills})
            members.push_back(&StockListMember(kind, view));
    for (const ListMember *m : members)
        for (const DateRange &range : ranges)
            for (const char *words : {"", "急件", "甲 P1", "%_"})
                for (const bool maker : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("%1 %2..%3 \"%4\" maker %5")
                                     .arg(QString::fromUtf8(m->gridKey),
                                          range.from.toString(Qt::ISODate),
                                          range.to.toString(Qt::ISODate), QString::fromUtf8(words))
                                     .arg(maker)
                                     .toStdString());
                    const std::optional<QString> by =
                        maker ? std::optional(U("张三")) : std::nullopt;
                    const auto whole = RowsOf(SearchList(*db, *m, range, U(words), by));
                    std::vector<QStringList> parts;
                    int count = 0;
                    ReadListInParts(*db, *m, range, U(words), by, 5, [&](ListResult &&part) {
                        ++count;
                        const auto rows = RowsOf(part);
                        parts.insert(parts.end(), rows.begin(), rows.end());
                    });
                    EXPECT_EQ(parts, whole);
                    EXPECT_GE(count, 1);
                }
    // The batch windows' bills likewise, each mode in its order.
    for (const auto mode : {SaleBatchMode::Print, SaleBatchMode::SignBack, SaleBatchMode::Status})
        for (const DateRange &range : ranges)
            for (const char *text : {"", "甲公司", "急件"}) {
                SCOPED_TRACE(QStringLiteral("batch %1 %2 %3")
                                 .arg(int(mode))
                                 .arg(range.from.toString(Qt::ISODate), QString::fromUtf8(text))
                                 .toStdString());
                // As the grid shows them: a server's sums of doubles may differ in their last
                // bits from one way of reading to another (and from run to run).
                const auto key = [](const SaleBatchBill &b) {
                    return QStringList{QString::number(b.id),
                                       b.date,
                                       b.billNo,
                                       b.status,
                                       b.customer,
                                       b.memo,
                                       FormatFloat(SysParas.qtyround, b.qty),
                                       FormatFloat(SysParas.jineround, b.amount)};
                };
                std::vector<QStringList> whole, parts;
                for (const SaleBatchBill &b : LoadSaleBatch(*db, mode, range, U(text)))
                    whole.push_back(key(b));
                ReadSaleBatchInParts(*db, mode, range, U(text), 5,
                                     [&](std::vector<SaleBatchBill> &&part) {
                                         for (const SaleBatchBill &b : part)
                                             parts.push_back(key(b));
                                     });
                EXPECT_EQ(parts, whole);
            }
}

// Delivery notes and returns of customers whose names sort in awkward places: none (NULL),
// empty, blank-padded, the same letters in other cases, and enough of them that each span of
// customers holds several and the busiest customers lie on the spans' borders.
void AddAwkwardCustomers(Db &db)
{
    Db::Transaction t(db);
    std::vector<QVariant> names{QVariant(),        U(""),       U(" "),     U("甲公司 "),
                                U(" 甲公司"),      U("abc"),    U("ABC"),   U("Abc"),
                                U("aBc "),         U("a"),      U("Z"),     U("_客户%"),
                                U("急件 %_ 客户"), U("乙公司"), U("ß客户"), U("Ǆ客户")};
    for (int i = 0; i < 24; ++i)
        names.push_back(
            QStringLiteral("%1客户%2").arg(i % 2 ? QLatin1String("k") : QLatin1String("K")).arg(i));
    // Full-width letters, which PostgreSQL's upper() may fold and SQLite's LIKE does not, and
    // letters that upper() turns into ASCII ones (long s, dotless i).
    for (const char *name : {"ａｂｃ", "ＡＢＣ公司", "ſı客户"})
        names.push_back(U(name));
    const QDate first(2024, 4, 1);
    int id = 5000;
    for (size_t c = 0; c < names.size(); ++c)
        for (int b = 0; b < 1 + int(c % 4); ++b) {
            ++id;
            const QDate date = first.addDays((id * 97) % 729);
            const int type = id % 5 == 0 ? 2 : 1;
            for (int e = 1; e <= 1 + id % 3; ++e) {
                const double qty = (type == 2 ? -1 : 1) * (1 + (id + e) % 7);
                InsertRow(db, "cqsalebill",
                          {{"FInterID", id},
                           {"FEntryID", e},
                           {"ftype", type},
                           {"fbillno", QStringLiteral("KH%1").arg(id)},
                           {"FDate", date.toString(Qt::ISODate)},
                           {"fcs", names[c]},
                           {"FBillStatus", id % 7 == 0 ? U("已作废") : U("未打印")},
                           {"fzhidan", U("张三")},
                           {"fxinghao", QStringLiteral("P%1").arg(e)},
                           {"fmemo", id % 3 == 0 ? U("急件 %_") : QString()},
                           {"fqty", qty},
                           {"fprice", 1.25},
                           {"famount", qty * 1.25}});
            }
        }
    t.commit();
}

TEST_F(ListReadingTest, TheStatementReadInSpansOfCustomersHoldsWhatItsOneStatementHolds)
{
    AddAwkwardCustomers(*db);
    const std::vector<DateRange> ranges{{QDate(2025, 4, 1), kToday},
                                        {QDate(2024, 1, 1), QDate(2026, 12, 31)},
                                        {QDate(2024, 6, 1), QDate(2025, 5, 31)},
                                        {QDate(2025, 2, 1), QDate(2025, 2, 28)},
                                        {QDate(2023, 1, 1), QDate(2023, 12, 31)}};
    // The whole statement, and the fields a grid shows.
    const std::vector<const ListMember *> members{
        &SaleStatementMember(),
        &SaleStatementMember({QStringLiteral("fdate"), QStringLiteral("fqty"),
                              QStringLiteral("famount"), QStringLiteral("fsalesyle")})};
    for (const ListMember *m : members)
        for (const DateRange &range : ranges)
            // Customer names (one sorting early and late, others between), memos, bill
            // numbers, product texts, words found nowhere, and words found on more lines than
            // PostgreSQL reads customer by customer (sizes: every line of the two years' bills);
            // letters in mixed case, full-width ones, and a bill of no customer (KH5001) alone.
            for (const char *words :
                 {"",          "急件",   "%_",     "甲公司",    "abc",           "客户 P1",
                  "Z",         "ß",      "ǆ客户",  "Ǆ",         "K客户1",        "客户 a",
                  "%",         "KH5012", "XS0007", "无此词",    "甲公司 无此词", "寸",
                  "寸 急件",   "kh5012", "kh5001", "xS0007 p1", "ａＢｃ",        "SI客户",
                  "aBc 无此词"}) {
                SCOPED_TRACE(QStringLiteral("%1 fields, %2..%3 \"%4\"")
                                 .arg(m->fields.size())
                                 .arg(range.from.toString(Qt::ISODate),
                                      range.to.toString(Qt::ISODate), QString::fromUtf8(words))
                                 .toStdString());
                const ListResult whole = SearchList(*db, *m, range, U(words));
                ListResult read(*m);
                int count = 0;
                ReadListInParts(*db, *m, range, U(words), std::nullopt, 5, [&](ListResult &&part) {
                    ++count;
                    read.append(part);
                });
                EXPECT_EQ(RowsOf(read), RowsOf(whole));
                EXPECT_GE(count, 1);
                // The bills whose paid amounts a print writes.
                const auto bills = [](const ListResult &r) {
                    std::vector<std::pair<qint64, QString>> b;
                    for (const StatementBill &s : ListedStatementBills(r))
                        b.emplace_back(s.interId, s.billNo);
                    return b;
                };
                EXPECT_EQ(bills(read), bills(whole));
            }
    // The spans cover every customer once, NULL where the engine sorts it.
    std::vector<CustomerSpan> spans;
    WalkCustomerSpans(*db, QStringLiteral("cqsalebill"),
                      [&](const CustomerSpan &s) { spans.push_back(s); });
    ASSERT_GE(spans.size(), 4u);
    EXPECT_TRUE((db->engine() == Engine::SQLite ? spans.front() : spans.back()).nulls);
    EXPECT_EQ(std::count_if(spans.begin(), spans.end(), [](auto &s) { return s.nulls; }), 1);
}

// A list kept as its read handed its parts over, each fitted to its size where it was read and
// then moved in whole (as a window keeps them), reads back what its one statement holds: row by
// row, out of order, copied, and with rows added after the parts.
TEST_F(ListReadingTest, AListKeptAsItsPartsCameHoldsWhatItsOneStatementHolds)
{
    const ReadInSlices slices(7);
    const DateRange range{QDate(2024, 1, 1), kToday};
    for (const ListMember *m :
         {&SaleListMember(SaleListKind::Delivery, SaleListView::Lines), &SaleStatementMember()}) {
        SCOPED_TRACE(m->gridKey);
        const ListResult whole = SearchList(*db, *m, range, QString());
        ListResult kept(*m);
        int parts = 0;
        ReadListInParts(*db, *m, range, QString(), std::nullopt, 5, [&](ListResult &&part) {
            ListResult lines(std::move(part));
            lines.fitMemory();
            kept.append(std::move(lines));
            ++parts;
        });
        EXPECT_GT(parts, 100);
        const auto rows = RowsOf(whole);
        ASSERT_EQ(RowsOf(kept), rows);
        for (int r = kept.rows() - 1; r >= 0; r -= 37)
            EXPECT_EQ(kept.cellText(r, 2), whole.cellText(r, 2)) << r;
        // Rows after the fitted parts grow the last of them again.
        ListResult more = kept;
        more.append(whole);
        auto twice = rows;
        twice.insert(twice.end(), rows.begin(), rows.end());
        EXPECT_EQ(RowsOf(more), twice);
        EXPECT_EQ(RowsOf(kept), rows);
    }
}

// The lists of a window's search fields come beside the window, each shown once in the order
// given; a list the window has set itself meanwhile (a field narrowed by another) is left as the
// window set it, and a list that fails to read is told while the lists after it still come.
TEST_F(ListReadingTest, TheFieldsListsComeBesideTheWindowAndLeaveWhatTheWindowSetMeanwhile)
{
    const ReadsBeside on;
    QWidget window;
    std::vector<QStringList> shown(4);
    std::vector<int> times(4, 0);
    const auto show = [&](size_t i) {
        return [&, i](const QStringList &items) {
            shown[i] = items;
            ++times[i];
        };
    };
    FieldListsReading lists(window);
    lists.start(*db, {{[](Db &) { return QStringList{U("甲公司")}; }, show(0)},
                      {[](Db &) { return QStringList{U("乙公司")}; }, show(1)},
                      {[](Db &reading) {
                           reading.query(QStringLiteral("select nosuchcolumn from cqsalebill"));
                           return QStringList{};
                       },
                       show(2)},
                      {[](Db &reading) {
                           return FirstColumnValues(
                               reading,
                               QStringLiteral("select distinct fcs from cqsalebill order by fcs"));
                       },
                       show(3)}});
    // Before the window's next turn, where what the read hands over is shown.
    lists.keep(1);
    RunUntil([&] { return times[3] > 0; });
    EXPECT_EQ(times, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(shown[0], QStringList{U("甲公司")});
    EXPECT_EQ(shown[3].size(), 5);
    ASSERT_EQ(messages->records().size(), 1u);
    EXPECT_TRUE(messages->lastText().contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive))
        << messages->lastText().toStdString();
}

// While a fresh window shows, runs its own first search and the user's, the window's thread (the
// program's connection) reads nothing of the bills' lines: the lines and the lists of the search
// fields, years of them, are read beside it, and those lists still come to their fields.
TEST_F(ListReadingTest, AFreshWindowReadsNoLinesOnItsOwnThreadAndItsFieldsListsStillCome)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
        const char *field; // the search field whose list is read from the lines
    };
    const auto window = [](auto made) {
        return [made]() -> std::unique_ptr<QWidget> { return made(); };
    };
    const Case cases[] = {
        {"sale list", window([] { return std::make_unique<Tfrmsalebillmanagement>(); }), nullptr},
        {"stock list", window([] { return std::make_unique<Tfrmckcpbillmanagement>(); }),
         "edsearchtext"},
        {"statement", window([] { return std::make_unique<TfrmRptSale11>(); }), "edsearchcontent"},
        {"batch print", window([] {
             auto w = std::make_unique<TfrmSaleBatch>();
             w->l_TYPE = 1;
             return w;
         }),
         "edcs"},
        {"status change", window([] { return std::make_unique<TfrmSaleBatchUpdateStatus>(); }),
         "edsearchcontent"},
        {"customer-product table", window([] { return std::make_unique<TfrmRptSale03>(); }),
         "edcs"},
    };
    const QRegularExpression lineTables(
        QStringLiteral("\\b(cqsalebill|cqstockbill|cqorderbill)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const ReadsBeside on;
    const FixedToday day(kToday);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList onWindowThread;
        frmData->db().setStatementObserver(
            [&](const QString &sql) { onWindowThread << sql.simplified(); });
        const auto forget = qScopeGuard([] { frmData->db().setStatementObserver({}); });
        auto w = c.make();
        w->show();
        WaitForTheRead(*w);
        auto *search = w->findChild<QPushButton *>(QStringLiteral("sbsearch"));
        ASSERT_NE(search, nullptr);
        search->click();
        WaitForTheRead(*w);
        if (c.field) {
            auto *field = w->findChild<QComboBox *>(QString::fromLatin1(c.field));
            ASSERT_NE(field, nullptr);
            RunUntil([&] { return field->count() > 0; });
            EXPECT_GT(field->count(), 0);
        }
        const QStringList lineReads = onWindowThread.filter(lineTables);
        EXPECT_TRUE(lineReads.isEmpty()) << lineReads.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(onWindowThread.isEmpty()); // the observer saw the window's own statements
    }
    EXPECT_TRUE(messages->records().empty()) << messages->lastText().toStdString();
}

// On PostgreSQL the pass that finds which customers the words find may take more parallel
// workers than the session's setting: the setting is as it was afterwards, and a server set to
// run nothing in parallel still does not. The lines are those of the one statement each time.
TEST_F(ListReadingTest, TheStatementsPassLeavesTheSessionsParallelWorkersAsTheyWere)
{
    if (db->engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "PostgreSQL's setting";
    AddAwkwardCustomers(*db);
    const ListMember &m = SaleStatementMember();
    const DateRange range{QDate(2024, 1, 1), kToday};
    const QString setting = QStringLiteral("max_parallel_workers_per_gather");
    for (const char *workers : {"2", "0", "1", "6"}) {
        SCOPED_TRACE(workers);
        db->scalar(QStringLiteral("select set_config(?, ?, false)"),
                   {setting, QString::fromLatin1(workers)});
        // A word the first customer's lines do not hold: the pass runs.
        const QString words = U("乙公司");
        ListResult read(m);
        ReadListInParts(*db, m, range, words, std::nullopt, 5,
                        [&](ListResult &&part) { read.append(part); });
        EXPECT_EQ(RowsOf(read), RowsOf(SearchList(*db, m, range, words)));
        EXPECT_GT(read.rows(), 0);
        EXPECT_EQ(db->scalarText(QStringLiteral("select current_setting(?)"), {setting}),
                  QString::fromLatin1(workers));
    }
}

// The search words find, in every engine's cheaper form, exactly the lines the plain form (a LIKE
// per column, letters compared as the engine's LIKE compares them) finds: words with and without
// ASCII letters, LIKE's own wildcards and escape, letters with case outside ASCII (a full-width
// letter among them), digits, full-width digits and brackets, a text column holding NULL, '' or
// (SQLite) a blob, a word that only the end of one column and the start of the next would make;
// bill numbers and product codes typed in another case or in full-width letters, their digits
// found where the letters are not, and letters that upper() makes ASCII ones (long s, dotless i).
TEST_F(ListReadingTest, TheSearchWordsFindWhatTheirPlainLikeFinds)
{
    std::vector<QVariant> memos{
        QVariant(), U(""),      U("上海信瑞"), U("上海%_信瑞"), U("ß"),         U("SS"),
        U("Ǆ客户"), U("ǆ客户"), U("abc上海"),  U("ABC"),        U("12.50"),     U("a\\b"),
        U("上 海"), U("上海_"), U("%"),        U("_"),          U("ǅ"),         U("σς"),
        U("ΣΣ"),    U("İi"),    U("\u00e9"),   U("e\u0301"),    U("（一）１２")};
    for (const char *code :
         {"XS-2025060000123", "xs-2025060000124", "送XS-20250600001 23", "Cp00159螺丝",
          "ＣＰ００１５９", "ｃｐ00159", "ＣＰ00159", "ſı-00", "DP00159"})
        memos.push_back(U(code));
    {
        Db::Transaction t(*db);
        int id = 9000;
        // The next line of one customer with its memo and address.
        const auto line = [&](const QVariant &memo, const QVariant &address) {
            InsertRow(*db, "cqsalebill",
                      {{"FInterID", id},
                       {"FEntryID", 1},
                       {"ftype", 1},
                       {"FDate", QStringLiteral("2025-06-01")},
                       {"fcs", U("词客户")},
                       {"fmemo", memo},
                       {"fcsaddress", address}});
        };
        for (const QVariant &memo : memos) {
            ++id;
            line(memo, id % 2 ? U("上海") : QVariant());
        }
        // A word across two columns is in neither.
        ++id;
        line(U("客户上"), U("海港"));
        // A blob that holds a word's bytes: SQLite's LIKE never matches one.
        if (db->engine() == Engine::SQLite) {
            ++id;
            line(QByteArray("\xe4\xb8\x8a\xe6\xb5\xb7 12"), QVariant());
        }
        t.commit();
    }
    static const char *const kColumns[] = {"fmemo", "fcsaddress", "fcs"};
    const auto ids = [&](const SqlCondition &c) {
        std::vector<qint64> found;
        Query q = db->query(QStringLiteral("select FInterID from cqsalebill where FInterID>9000") +
                                c.sql + QStringLiteral(" order by FInterID"),
                            c.params);
        while (q.next())
            found.push_back(q.value(0).toLongLong());
        return found;
    };
    std::vector<const char *> table{
        "上海", "海%_信", "ß",           "Ǆ",     "ǆ客户",  "%",    "_", "\\", "12",
        "2.5",  "abc",    "ABC 上海",    "上 海", "ς",      "Σ",    "i", "İ",  "\u0301",
        "é",    "ǅ",      "词客户 上海", "海_",   "（一）", "１２", "ｓ"};
    table.insert(table.end(),
                 {"xs-2025060000123", "XS-2025060000124", "xS-202506", "Xs-20250600001 23",
                  "cp00159", "CP00159 螺丝", "ｃＰ００１５９", "ｃｐ", "ＣＰ00", "cp00", "Si-00",
                  "ſı", "p0015", "ｃp00159", "s-2025"});
    for (const char *words : table) {
        SCOPED_TRACE(words);
        SqlCondition plain;
        for (const QString &w : U(words).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QStringList tests;
            for (const char *c : kColumns) {
                tests << SqlLikeNoCase(QLatin1String(c), db->engine());
                plain.params << LikeContains(w);
            }
            plain.sql += QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + ')';
        }
        EXPECT_EQ(ids(KeywordCondition(U(words), kColumns, db->engine())), ids(plain));
    }
    // More columns than one call of SQLite's function takes: a word found only in the last.
    std::vector<const char *> many(120, "fcsaddress");
    many.back() = "fmemo";
    for (const auto &[words, found] : std::vector<std::pair<const char *, bool>>{
             {"ǆ客户", true}, {"%", true}, {"无此词", false}, {"cP00159", true}, {"dp", true}}) {
        SCOPED_TRACE(words);
        const auto expected = ids(KeywordCondition(U(words), std::span(kColumns, 2)));
        EXPECT_EQ(ids(KeywordCondition(U(words), many, db->engine())), expected);
        EXPECT_EQ(!expected.empty(), found);
    }
}

// The oldest-first lists start at the period's lowest bill id and the newest-first ones end
// there, found by seeks per date: the same bounds as the period's min() and max(), also where the
// lowest id is a bill dated after the period's first day and where the period starts in the
// middle of the history; an empty period has no span.
TEST_F(ListReadingTest, TheSpansOfBillIdsStartAndEndAtThePeriodsOwnBounds)
{
    const std::vector<DateRange> ranges{
        {QDate(2024, 6, 1), QDate(2025, 5, 31)},  {QDate(2025, 2, 1), QDate(2025, 2, 28)},
        {QDate(2024, 4, 1), QDate(2024, 4, 1)},   {QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {QDate(2024, 1, 1), QDate(2026, 12, 31)}, {QDate(2025, 3, 1), QDate(2025, 2, 1)}};
    // A period whose first day's bills are not its lowest: a late-dated bill (every 53rd is
    // dated a week after its neighbours) lies inside it with a lower id.
    const QDate late = QDate::fromString(
        db->scalarText(QStringLiteral("select min(FDate) from cqsalebill where FInterID=106"))
            .left(10),
        Qt::ISODate);
    std::vector<DateRange> all = ranges;
    all.push_back({late.addDays(-3), late.addDays(10)});
    for (const char *table : {"cqsalebill", "cqstockbill"})
        for (const DateRange &range : all)
            for (const bool newestFirst : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 %2..%3 newest first %4")
                                 .arg(QLatin1String(table), range.from.toString(Qt::ISODate),
                                      range.to.toString(Qt::ISODate))
                                 .arg(newestFirst)
                                 .toStdString());
                Query q = db->query(QStringLiteral("select min(FInterID), max(FInterID) from ") +
                                        QLatin1String(table) +
                                        QStringLiteral(" where fdate>=? and fdate<?"),
                                    DayRangeParams(range));
                ASSERT_TRUE(q.next());
                std::vector<std::pair<qint64, qint64>> spans;
                WalkBillSpans(*db, QLatin1String(table), range, newestFirst,
                              [&](qint64 from, qint64 to) { spans.emplace_back(from, to); });
                // A newest-first walk of a period that reaches the newest bill starts at the
                // table's last id and learns the period's lowest after its first span.
                const bool fromTheLast =
                    newestFirst &&
                    range.to >=
                        QDate::fromString(db->scalarText(QStringLiteral("select max(fdate) from ") +
                                                         QLatin1String(table))
                                              .left(10),
                                          Qt::ISODate);
                if (q.value(0).isNull()) {
                    if (!fromTheLast) {
                        EXPECT_TRUE(spans.empty());
                    }
                    continue;
                }
                ASSERT_FALSE(spans.empty());
                const qint64 lo = q.value(0).toLongLong(), hi = q.value(1).toLongLong() + 1;
                for (size_t i = 1; i < spans.size(); ++i)
                    EXPECT_EQ(newestFirst ? spans[i].second : spans[i].first,
                              newestFirst ? spans[i - 1].first : spans[i - 1].second);
                if (fromTheLast) {
                    EXPECT_LE(spans.back().first, lo);
                    EXPECT_GE(spans.front().second, hi);
                } else if (newestFirst) {
                    EXPECT_EQ(spans.back().first, lo);
                    EXPECT_EQ(spans.front().second, hi);
                } else {
                    EXPECT_EQ(spans.front().first, lo);
                    EXPECT_EQ(spans.back().second, hi);
                }
            }
}

TEST_F(ListReadingTest, ASaleListReadBesideShowsWhatAReadAtOnceShows)
{
    for (const SaleListCase &c : kSaleListCases) {
        SCOPED_TRACE(QStringLiteral("kind %1, view %2, subtotals %3, %4..%5, words \"%6\"")
                         .arg(c.kind)
                         .arg(QLatin1String(c.style))
                         .arg(c.subtotals)
                         .arg(c.from.toString(Qt::ISODate), c.to.toString(Qt::ISODate),
                              QString::fromUtf8(c.words))
                         .toStdString());
        const auto atOnce = SaleList(c);
        ASSERT_FALSE(Reading(*atOnce));
        const GridImage expected = ImageOf(*atOnce->advgrid);
        // As the program reads, and in slices of a few lines, each taken in a turn of its own.
        for (const int slice : {0, 7}) {
            SCOPED_TRACE(slice);
            const auto beside = OpenReadBeside(slice, [&] { return SaleList(c); });
            const GridImage shown = ImageOf(*beside->advgrid);
            EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
            EXPECT_EQ(ColumnWidths(*beside->advgrid), ColumnWidths(*atOnce->advgrid));
        }
    }
    EXPECT_TRUE(messages->records().empty()) << messages->lastText().toStdString();
}

TEST_F(ListReadingTest, ASortOrAnExportDuringTheReadCoversEveryLine)
{
    const SaleListCase c{0, "0", true, QDate(2024, 1, 1), kToday, ""};
    QTemporaryDir dir;
    FileDialogs::Script files;
    const auto exportOf = [&](Tfrmsalebillmanagement &w, const QString &name) {
        const QString path = dir.filePath(name);
        files.answer(path);
        w.sbexcel->click();
        SpreadsheetReader reader;
        SheetRange sheet;
        EXPECT_TRUE(reader.open(path) && reader.read(0, sheet)) << reader.errorText().toStdString();
        return sheet.rows;
    };
    const auto atOnce = SaleList(c);
    const auto expectedExport = exportOf(*atOnce, QStringLiteral("atonce.xlsx"));
    ASSERT_GT(expectedExport.size(), 1000u);
    const int amount = FindGridCol(*atOnce->advgrid, QStringLiteral("famount"));
    ASSERT_GT(amount, 0);
    atOnce->advgrid->sortRows(amount, Qt::DescendingOrder);
    const GridImage expectedSorted = ImageOf(*atOnce->advgrid);

    const ReadsBeside on;
    // At once after the click, while the lines are still coming.
    auto w = SaleList(c);
    EXPECT_EQ(exportOf(*w, QStringLiteral("beside.xlsx")), expectedExport);
    EXPECT_FALSE(Reading(*w));
    w = SaleList(c);
    w->advgrid->sortRows(amount, Qt::DescendingOrder);
    const GridImage sorted = ImageOf(*w->advgrid);
    EXPECT_TRUE(sorted == expectedSorted) << FirstDifference(sorted, expectedSorted).toStdString();
    // With slices handed over and not yet taken in: the export and the sort take them, in
    // their order, before the rest.
    const ReadInSlices slices(7);
    w = SaleList(c);
    RunUntil([&] { return w->advgrid->lastDataRow() > 50 || !Reading(*w); });
    EXPECT_EQ(exportOf(*w, QStringLiteral("slices.xlsx")), expectedExport);
    EXPECT_FALSE(Reading(*w));
    w = SaleList(c);
    RunUntil([&] { return w->advgrid->lastDataRow() > 50 || !Reading(*w); });
    w->advgrid->sortRows(amount, Qt::DescendingOrder);
    const GridImage slicedSorted = ImageOf(*w->advgrid);
    EXPECT_TRUE(slicedSorted == expectedSorted)
        << FirstDifference(slicedSorted, expectedSorted).toStdString();
}

TEST_F(ListReadingTest, ANewSearchOrClosingTheWindowStopsTheRead)
{
    const SaleListCase year{0, "0", true, QDate(2024, 1, 1), kToday, ""};
    const SaleListCase month{2, "0", true, QDate(2025, 3, 1), QDate(2025, 3, 31), ""};
    const GridImage expected = ImageOf(*SaleList(month)->advgrid);
    const ReadsBeside on;
    for (const bool firstPartShown : {false, true}) {
        SCOPED_TRACE(firstPartShown);
        auto w = SaleList(year);
        if (firstPartShown) {
            // Once the first screen shows, the rest is still to come.
            QEventLoop loop;
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
                if (w->advgrid->rowCount() > 3 || !Reading(*w))
                    loop.quit();
            });
            tick.start(1);
            loop.exec();
        }
        // Another kind and period: none of the year's lines may follow into its list.
        SysParas.BILLSHOWSTYLE = QStringLiteral("0");
        {
            const QSignalBlocker quiet(w->edtype);
            w->edtype->setCurrentIndex(month.kind);
        }
        w->dtpfrom->setDate(month.from);
        w->dtpto->setDate(month.to);
        w->sbsearch->click();
        WaitForTheRead(*w);
        const GridImage shown = ImageOf(*w->advgrid);
        EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
    }
    // Closed in the middle of a read: nothing of it runs afterwards, and the program's
    // connection and the next window's read work on.
    for (int i = 0; i < 3; ++i) {
        auto w = SaleList(year);
        w.reset();
        QCoreApplication::processEvents();
    }
    auto w = SaleList(month);
    WaitForTheRead(*w);
    const GridImage shown = ImageOf(*w->advgrid);
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
    EXPECT_TRUE(messages->records().empty()) << messages->lastText().toStdString();
}

TEST_F(ListReadingTest, AReadWaitingForALockIsStoppedByANewSearchAndByClosing)
{
    if (!testingPostgres())
        GTEST_SKIP() << "SQLite's readers never wait for a writer";
    const SaleListCase year{0, "0", true, QDate(2024, 1, 1), kToday, ""};
    const SaleListCase orders{2, "0", true, QDate(2025, 3, 1), QDate(2025, 3, 31), ""};
    const GridImage expected = ImageOf(*SaleList(orders)->advgrid);
    const auto waiting = [&] {
        return db
            ->scalar(QStringLiteral("select count(*) from pg_stat_activity where "
                                    "datname=current_database() and wait_event_type='Lock'"))
            .toInt();
    };
    const ReadsBeside on;
    auto first = OpenSaleList();
    auto second = OpenSaleList();
    // Another workstation holds the delivery notes' table: a read of them waits for it, as long
    // as a statement waits for a lock (10 s).
    auto other = database->connect();
    Db::Transaction hold(*other);
    other->exec(QStringLiteral("lock table cqsalebill in access exclusive mode"));

    // A search of the orders stops the waiting read: they are read while the table is held.
    SearchSaleList(*first, year);
    RunUntil([&] { return waiting() > 0; });
    ASSERT_EQ(waiting(), 1);
    SearchSaleList(*first, orders);
    WaitForTheRead(*first, 5000);
    const GridImage shown = ImageOf(*first->advgrid);
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
    EXPECT_EQ(waiting(), 0);

    // Closing the window cancels its waiting statement and closes its connection at once.
    SearchSaleList(*second, year);
    RunUntil([&] { return waiting() > 0; });
    ASSERT_EQ(waiting(), 1);
    QElapsedTimer closing;
    closing.start();
    second.reset();
    EXPECT_LT(closing.elapsed(), 5000);
    EXPECT_EQ(waiting(), 0);
    EXPECT_TRUE(messages->records().empty()) << messages->lastText().toStdString();
}

TEST_F(ListReadingTest, TheStockListStatementAndBatchWindowsReadBesideShowWhatAReadAtOnceShows)
{
    struct Case {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> open;
    };
    const auto stockList = [](int kind, const char *style, bool subtotals) {
        return [=]() -> std::unique_ptr<QWidget> {
            SysParas.BILLSHOWSTYLE = QString::fromLatin1(style);
            const FixedToday day(kToday);
            auto w = std::make_unique<Tfrmckcpbillmanagement>();
            w->show();
            WaitForTheRead(*w);
            w->cbshowxiaoji->setChecked(subtotals);
            {
                const QSignalBlocker quiet(w->edtype);
                w->edtype->setCurrentIndex(kind);
            }
            w->dtpfrom->setDate(QDate(2024, 1, 1));
            w->dtpto->setDate(kToday);
            w->sbsearch->click();
            return w;
        };
    };
    const auto statement = [](const char *words) {
        return [=]() -> std::unique_ptr<QWidget> {
            const FixedToday day(kToday);
            auto w = std::make_unique<TfrmRptSale11>();
            w->show();
            WaitForTheRead(*w);
            w->dtpfrom->setDate(QDate(2024, 1, 1));
            w->dtpend->setDate(kToday);
            w->edsearchcontent->setEditText(QString::fromUtf8(words));
            w->sbsearch->click();
            return w;
        };
    };
    const auto batch = [](int type) {
        return [=]() -> std::unique_ptr<QWidget> {
            auto w = std::make_unique<TfrmSaleBatch>();
            w->l_TYPE = type;
            w->dtpfrom->setDate(QDate(2024, 1, 1));
            w->dtpto->setDate(kToday);
            w->show();
            return w;
        };
    };
    const auto status = [] {
        auto w = std::make_unique<TfrmSaleBatchUpdateStatus>();
        w->dtpfrom->setDate(QDate(2024, 1, 1));
        w->dtpto->setDate(kToday);
        w->show();
        return std::unique_ptr<QWidget>(std::move(w));
    };
    const Case cases[] = {
        {"goods in per line, subtotals", stockList(0, "0", true)},
        {"goods out per bill, oldest first", stockList(1, "1", false)},
        {"statement", statement("")},
        {"statement of a customer", statement("华东五金")},
        {"batch print, oldest first", batch(1)},
        {"batch sign-back", batch(2)},
        {"status change, newest first", status},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto atOnce = c.open();
        auto *grid = atOnce->findChild<DataGrid *>(QStringLiteral("advgrid"));
        ASSERT_NE(grid, nullptr);
        const GridImage expected = ImageOf(*grid);
        ASSERT_GT(expected.cells.size(), 3u);
        // The widths fit the longest texts of every row, also those read in the last slices.
        for (const int slice : {0, 7}) {
            SCOPED_TRACE(slice);
            const auto beside = OpenReadBeside(slice, c.open);
            auto *shownGrid = beside->findChild<DataGrid *>(QStringLiteral("advgrid"));
            const GridImage shown = ImageOf(*shownGrid);
            EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected).toStdString();
            EXPECT_EQ(ColumnWidths(*shownGrid), ColumnWidths(*grid));
        }
    }
    EXPECT_TRUE(messages->records().empty()) << messages->lastText().toStdString();
}

TEST_F(ListReadingTest, TickingEveryBillDuringTheReadTicksTheBillsNotYetRead)
{
    const ReadsBeside on;
    TfrmSaleBatch w;
    w.l_TYPE = 1;
    w.dtpfrom->setDate(QDate(2024, 1, 1));
    w.dtpto->setDate(kToday);
    w.show();
    w.sballyes->click();
    EXPECT_FALSE(Reading(w));
    const int bills = db->scalar(QStringLiteral("select count(distinct FInterID) from cqsalebill "
                                                "where ftype=1 and FBillStatus<>'已作废'"))
                          .toInt();
    EXPECT_EQ(static_cast<int>(w.tickedBills().size()), bills);
}

} // namespace
