// Storing a delivery note without its window: the refusals in their order, the number drawn
// again for a new bill, the replace of a stored bill's lines with what the window does not show
// kept, the status and print stamp the database holds, the follow-up documents (order
// quantities, goods-out bill, delivered quantities), faults that leave the database as it was,
// receipts, and the status commands with the print stamp.

#include "BillTestSupport.h"

#include "base/BillNo.h"
#include "bills/BillFollowUps.h"
#include "bills/BillRepository.h"
#include "bills/BillStatusService.h"
#include "bills/BillStore.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// One column of the grid layout that note() copies into every document: its field, its caption,
// and whether it is saved, required and numeric. Entries in kColumns give only the flags that
// differ from the defaults. For example, FQTY's {true, true, true} makes it saved, required and
// numeric, while FINTERID's single false makes it unsaved.
struct Col {
    const char *field;
    const char *caption;
    // FINTERID and FENTRYID are the only entries in kColumns that set this to false.
    bool saved = true;
    // Only FQTY is required in the shipped list. The refusal cases switch FXINGHAO to required
    // themselves, and the non-number case clears the flag on FQTY.
    bool required = false;
    bool isFloat = false;
};

// The columns of the shipped layout that the cases use, in grid order.
const std::vector<Col> kColumns = {
    {"FBIANMA", "产品编码"},
    {"FXINGHAO", "产品名称"},
    {"FGUIGE", "规格"},
    {"FNAME", "产品描述"},
    {"FUNIT", "单位"},
    {"FQTY", "送货数量", true, true, true},
    {"FPRICE", "单价", true, false, true},
    {"FAMOUNT", "金额", true, false, true},
    {"FWEIGHT", "重量", true, false, true},
    {"FGRCB", "成本价", true, false, true},
    {"FCOLOR", "颜色"},
    {"FDESCRIPTION", "表格备注"},
    {"FXINGHAOPYM", "拼音码"},
    {"FINTERID", "单据内码", false},
    {"FENTRYID", "行号", false},
    {"FQuoteInterID", "订单内码"},
    {"FQuoteEntryID", "订单行号"},
};

using Line = std::map<QString, QString>;

// Builds documents as the window would hold them, saves them through the repository on app(), and
// reads the results back through scalar queries on db. Parameters a case changes are set on the
// fixture before the save runs.
class BillRepositoryTest : public BillDbTest {
protected:
    // Every parameter is reset to "0" except savepanduan, which is "1". The cases for lowest
    // price, costs, goods-out bills, order numbers and the rule that a line needs its size
    // therefore stay off unless a case turns them on.
    void SetUp() override
    {
        // The base set-up runs before anything here writes parameters or rows.
        BillDbTest::SetUp();
        // What every case starts from; a case sets what it is about.
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::SSHAUTO, "0"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"}, std::pair{&TSysParas::AutoSaveCB, "0"},
              std::pair{&TSysParas::AUTOSAVECSINFO, "0"}, std::pair{&TSysParas::GRCBZERO, "0"},
              std::pair{&TSysParas::CON_LOWESTPRICE, "0"},
              std::pair{&TSysParas::GENERALORDERNO, "0"}})
            setParameter(field, QString::fromUtf8(value));
        // The customer that note() puts in every header.
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }

    // The handle passed to the save, receipt and status calls. Its round-trip counter and
    // statement observer are what the timing and fault cases read and hook.
    Db &app() { return data.db(); }

    // An id of "0" makes a new bill, which the first case expects to be reported as created. The
    // header number is only a displayed one, and a new bill draws its own. The memo's surrounding
    // spaces and the "1,000.50" amount test how the save trims and parses these fields: the first
    // case expects "备注" and 1000.5 to be stored.
    BillDocument note(const std::vector<Line> &lines, const QString &id = QStringLiteral("0"))
    {
        BillDocument d;
        d.interId = id;
        d.header = {{"fbillno", QStringLiteral("XS-显示的单号")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"fdate", QStringLiteral("2024-03-05")},
                    {"fzhidan", QStringLiteral("系统管理员")},
                    {"fbillstatus", QStringLiteral("未打印")},
                    {"fzhidantime", QString()},
                    {"fdayin", QString()},
                    {"fdayintime", QString()},
                    {"forderno", QString()},
                    {"fmemo", QStringLiteral("  备注  ")},
                    {"fselfshoukuanamount", QStringLiteral("1,000.50")},
                    {"fselfshoukuandate", QString()}};
        // Columns and cells are filled in kColumns order, so a cell's index is its column's index.
        // The cases rely on this: cells[1] is FXINGHAO, cells[2] is FGUIGE, cells[5] is FQTY and
        // cells[6] is FPRICE.
        for (const Col &c : kColumns)
            d.columns.push_back({QString::fromLatin1(c.field), QString::fromUtf8(c.caption),
                                 c.saved, c.required, c.isFloat});
        for (const Line &l : lines) {
            BillLine line;
            for (const Col &c : kColumns) {
                auto it = l.find(QString::fromLatin1(c.field));
                // A field the Line does not name becomes an empty cell. An empty Line {} is
                // therefore an all-empty grid row, which the save leaves out, as savedLines {0, 2}
                // shows in the first case.
                line.cells.push_back(it == l.end() ? QString() : it->second);
            }
            // storedEntry ties a window line to the stored row it came from. Lines that do not
            // name FENTRYID keep the default, and the re-save case shows that such lines are
            // stored as new rows.
            if (auto it = l.find(QStringLiteral("FENTRYID")); it != l.end())
                line.storedEntry = it->second.toInt();
            d.lines.push_back(line);
        }
        return d;
    }
    // A line with a name, size M6, quantity and price. Defaults are 2 at 1.5, and no cost or code
    // is set.
    static Line product(const QString &name, const QString &qty = QStringLiteral("2"),
                        const QString &price = QStringLiteral("1.5"))
    {
        return {
            {"FXINGHAO", name}, {"FGUIGE", QStringLiteral("M6")}, {"FQTY", qty}, {"FPRICE", price}};
    }

    // The document goes through AsOpened on the checking handle, and SaveDeliveryNote then runs on
    // app().
    BillSaveResult save(const BillDocument &d)
    {
        return SaveDeliveryNote(app(), AsOpened(*db, DeliveryNoteTraits(), d));
    }

    // Reads the first column of the first row as an int. text() reads the same value as a string.
    int count(const QString &sql, const Params &params = {})
    {
        return db->scalar(sql, params).toInt();
    }
    QString text(const QString &sql, const Params &params = {})
    {
        return db->scalarText(sql, params);
    }
    // Counts log rows whose action is the save action; each successful save in these cases adds
    // one. The refusal and fault cases use this count to show that nothing was logged.
    int saveLogs()
    {
        return count(QStringLiteral("select count(*) from piOperation where FFunction=?"),
                     {QStringLiteral("保存")});
    }
};

// The number shown in the window is taken by bill 50 before this window saves. The save must
// notice the clash and draw a number again instead of refusing or storing a duplicate.
TEST_F(BillRepositoryTest, ANewBillIsStoredWithItsNumberDrawnAgainAndASecondSaveReplacesIt)
{
    const QString shown = NewBillNumber(*db, DeliveryNoteTraits(), QStringLiteral("甲公司"));
    // Another workstation stores a bill under the number shown while this one was typed.
    InsertBillRows(*db, 50, 1, {{"fbillno", shown}, {"fcs", QStringLiteral("乙")}},
                   {{{"fxinghao", QStringLiteral("x")}}});

    BillSaveResult r = save(note({product("螺丝"), {}, product("螺母")}));
    ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
    EXPECT_TRUE(r.created);
    // The new id comes one past bill 50, the only bill stored before.
    EXPECT_EQ(r.interId, QStringLiteral("51"));
    EXPECT_NE(r.billNo, shown);
    EXPECT_EQ(r.status, QStringLiteral("未打印"));
    // The indices are window rows: row 1 is the empty line, so the two stored entries 1 and 2 hold
    // window rows 0 and 2.
    EXPECT_EQ(r.savedLines, (std::vector<int>{0, 2}));
    // The stored header shows the memo trimmed to "备注", the "1,000.50" typed amount stored as
    // 1000.5, and the same fzhidantime the result reports.
    EXPECT_EQ(
        RowOf(*db, QStringLiteral("select FEntryID,fbillno,FBillStatus,fmemo,FCSPYM,"
                                  "FSelfShoukuanAmount,fxinghao,fzhidantime from cqsalebill "
                                  "where FInterID=51 and FEntryID=1")),
        (QStringList{"1", r.billNo, "未打印", "备注", "JGS", "1000.5", "螺丝", r.zhidantime}));
    EXPECT_EQ(RowOf(*db, QStringLiteral("select fxinghao from cqsalebill where FInterID=51 and "
                                        "FEntryID=2")),
              QStringList{"螺母"});
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill where FInterID=51")), 2);
    EXPECT_EQ(saveLogs(), 1);
    // The log entry's memo is the number actually stored, not the one that was shown.
    EXPECT_EQ(text(QStringLiteral("select FMemo from piOperation where FFunction=?"),
                   {QStringLiteral("保存")}),
              r.billNo);

    // The same bill saved again: its lines replaced under its id, its number kept.
    BillDocument again = note({product("垫片"), product("螺丝"), product("螺母")}, r.interId);
    // The header carries the stored number, which the save keeps.
    again.header[QStringLiteral("fbillno")] = r.billNo;
    const BillSaveResult r2 = save(again);
    ASSERT_TRUE(r2.saved) << r2.refusal.message.toStdString();
    EXPECT_FALSE(r2.created);
    EXPECT_EQ(r2.interId, r.interId);
    EXPECT_EQ(r2.billNo, r.billNo);
    // A re-save keeps the original creation time rather than stamping a new one.
    EXPECT_EQ(r2.zhidantime, r.zhidantime);
    // Three lines now replace the two stored ones under id 51.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill where FInterID=51")), 3);
    // Bills 50 and 51 only, so the re-save wrote under its own id and did not add a bill.
    EXPECT_EQ(count(QStringLiteral("select count(distinct FInterID) from cqsalebill")), 2);
    EXPECT_EQ(saveLogs(), 2);
}

// Each refusal, in the order the user meets them, leaves the database untouched.
TEST_F(BillRepositoryTest, RefusalsChangeNothing)
{
    // Bill 7 is stored void and bill 8 is stored as a normal bill, with two lines each. The void
    // case and the "number of another bill" case use them.
    InsertDeliveryNote(*db, 7, 2, QStringLiteral("已作废"));
    InsertDeliveryNote(*db, 8, 2);
    db->exec(QStringLiteral("update cqproduct set FLOWESTPRICE=10"));
    InsertProduct(*db, 1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    // Run after InsertProduct, this gives product P1 (螺丝 M6) a lowest price of 10, which the last
    // case needs.
    db->exec(QStringLiteral("update cqproduct set FLOWESTPRICE=10"));

    // A change to a valid document, parameters to set first, and the refusal expected. The refusal
    // has a message, whether it is a warning, and the widget to focus; an empty focus means none.
    struct Case {
        const char *name;
        std::function<void(BillDocument &)> change;
        std::function<void()> params;
        const char *message;
        bool warning;
        const char *focus;
    };
    const auto none = [] {};
    // The order of cases follows the order of checks. Each change breaks only one rule, so the
    // message shows which check ran first.
    const std::vector<Case> cases = {
        {"void bill", [](BillDocument &d) { d.interId = QStringLiteral("7"); }, none,
         "本单在【已作废】状态，不能再次编辑并保存！", false, ""},
        {"no customer",
         [](BillDocument &d) { d.header[QStringLiteral("fcs")] = QStringLiteral(" "); }, none,
         "必须输入【客户名称】！", false, "edcs"},
        {"no number", [](BillDocument &d) { d.header[QStringLiteral("fbillno")] = QString(); },
         none, "必须输入【单号】！", false, "edBillNo"},
        {"number of another bill",
         [](BillDocument &d) {
             // Bill 8 is given bill 7's number in lower case. The later case with xs-90 shows that
             // numbers match whatever the letter case.
             d.interId = QStringLiteral("8");
             d.header[QStringLiteral("fbillno")] = QStringLiteral("xs-7");
         },
         none, "单号已被使用。单号不允许重复，请更改！", false, "edBillNo"},
        {"no line",
         [](BillDocument &d) {
             // One line is left with every cell empty, so no product remains for the save.
             d.lines.resize(1);
             d.lines[0].cells.assign(d.columns.size(), QString());
         },
         none, "必须在表格至少录入一个产品！", false, ""},
        {"name without size under rule 2", [](BillDocument &d) { d.lines[0].cells[2] = QString(); },
         [this] { setParameter(&TSysParas::savepanduan, QStringLiteral("2")); },
         "必须在表格至少录入一个产品！", false, ""},
        {"required quantity 0",
         [](BillDocument &d) { d.lines[0].cells[5] = QStringLiteral("0.00"); }, none,
         "【送货数量】列数据录入不完整，请检查！", true, ""},
        {"two incomplete required columns name the right-hand one",
         [](BillDocument &d) {
             d.columns[1].required = true;
             d.lines[0].cells[1] = QString(); // the name; the line stays by its size
             d.lines[0].cells[5] = QString();
         },
         none, "【送货数量】列数据录入不完整，请检查！", true, ""},
        {"below the lowest price",
         [](BillDocument &d) { d.lines[0].cells[6] = QStringLiteral("9.5"); },
         [this] { setParameter(&TSysParas::CON_LOWESTPRICE, QStringLiteral("1")); },
         "【螺丝 M6】售价低于最低价格[10]，请检查！", true, ""},
    };
    // Taken once, since every case must leave the line count where it was.
    const int rows = count(QStringLiteral("select count(*) from cqsalebill"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Parameters go in before the document is built and saved. The two resets at the end of
        // the loop put back the SetUp values, so one case's rule does not reach the next.
        c.params();
        BillDocument d = note({product("螺丝")});
        // Each case starts from a fresh single valid line (螺丝 M6, quantity 2 at 1.5) and changes
        // only what it is about.
        c.change(d);
        const BillSaveResult r = save(d);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.refusal.warning, c.warning);
        EXPECT_EQ(r.refusal.focus, QString::fromLatin1(c.focus));
        EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill")), rows);
        EXPECT_EQ(saveLogs(), 0);
        setParameter(&TSysParas::savepanduan, QStringLiteral("1"));
        setParameter(&TSysParas::CON_LOWESTPRICE, QStringLiteral("0"));
    }
}

// With a lowest price of 10 and savepanduan "2" in force, these lines still pass. A price of 0, an
// empty price and a price of exactly 10 are all accepted, and the name-only line is dropped rather
// than refused.
TEST_F(BillRepositoryTest, WhatPassesTheChecks)
{
    InsertProduct(*db, 1, QStringLiteral("P1"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    db->exec(QStringLiteral("update cqproduct set FLOWESTPRICE=10"));
    setParameter(&TSysParas::CON_LOWESTPRICE, QStringLiteral("1"));
    setParameter(&TSysParas::savepanduan, QStringLiteral("2"));
    // A price of 0 or none is not compared; a line with a name only is left out under rule 2.
    Line nameOnly = product("垫片");
    nameOnly[QStringLiteral("FGUIGE")] = QString();
    BillSaveResult r = save(note({product("螺丝", "1", "0"), nameOnly, product("螺丝", "1", ""),
                                  product("螺丝", "1", "10")}));
    ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
    // Row 1, the name-only 垫片 line, is the one left out.
    EXPECT_EQ(r.savedLines, (std::vector<int>{0, 2, 3}));

    // A stored bill keeping its own number is accepted, whatever the letter case typed.
    InsertDeliveryNote(*db, 90, 1);
    // A price of 12 is above the lowest price of 10, so only the number is under test.
    BillDocument d = note({product("螺丝", "1", "12")}, QStringLiteral("90"));
    d.header[QStringLiteral("fbillno")] = QStringLiteral("xs-90");
    r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
    EXPECT_EQ(r.billNo, QStringLiteral("xs-90"));
}

// With GRCBZERO on, a line with an empty cost takes its price as its cost. The result lists every
// cost filled that way by window row, so the window can show it.
TEST_F(BillRepositoryTest, CostTakesThePriceWhenEmptyAndFeedsTheProduct)
{
    setParameter(&TSysParas::GRCBZERO, QStringLiteral("1"));
    setParameter(&TSysParas::AutoSaveCB, QStringLiteral("1"));
    setParameter(&TSysParas::AUTOSAVEMODEL, QStringLiteral("1"));
    db->exec(QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName) "
                            "values(1,0,'五金')"));
    Line withCost = product("螺母", "1", "4");
    withCost[QStringLiteral("FGRCB")] = QStringLiteral("2.5");
    const BillSaveResult r = save(note({product("螺丝", "2", "12.5"), withCost}));
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(r.filledCosts.value(0), QStringLiteral("12.5"));
    // The second line brought its own cost of 2.5, so nothing was filled for it.
    EXPECT_FALSE(r.filledCosts.contains(1));
    // FEntryID=1 is enough because this is the only bill stored.
    EXPECT_EQ(text(QStringLiteral("select FGRCB from cqsalebill where FEntryID=1")),
              QStringLiteral("12.5"));
    // Both products were new: added to the master data, with the cost of their line.
    EXPECT_EQ(text(QStringLiteral("select FCBPrice from cqproduct where FXinghao=?"),
                   {QStringLiteral("螺母")}),
              QStringLiteral("2.5"));
    EXPECT_EQ(text(QStringLiteral("select FCBPrice from cqproduct where FXinghao=?"),
                   {QStringLiteral("螺丝")}),
              QStringLiteral("12.5"));
}

// Many lines of one save feed the master data as lines written one after the other would: a
// product new to it is added once, by its first line; of several lines of one product (in any
// letter case) the last one's cost stays; a product only named in another case is not added.
TEST_F(BillRepositoryTest, ProductsAndCostsOfManyLinesAsLineByLine)
{
    // AutoSaveCB and AUTOSAVEMODEL are both on, so new products are added to the master data and
    // line costs are written there.
    setParameter(&TSysParas::AutoSaveCB, QStringLiteral("1"));
    setParameter(&TSysParas::AUTOSAVEMODEL, QStringLiteral("1"));
    db->exec(QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName) "
                            "values(1,0,'五金')"));
    // Bolt already exists, with code P1, before the save.
    InsertProduct(*db, 1, QStringLiteral("P1"), QStringLiteral("Bolt"), QStringLiteral("M6"));
    struct {
        const char *name, *code, *cost;
    } const lines[] = {
        {"Bolt", "", "4"}, {"新件", "N1", "2"}, {"BOLT", "", "6"},   {"新件", "N2", "0"},
        {"新件", "", "3"}, {"bolt", "", ""},    {"另件", "P1", "9"}, // its code is another
                                                                     // product's: not added, its
                                                                     // cost goes nowhere
    };
    // The trailing underscore keeps the name apart from the fixture's note().
    std::vector<Line> note_;
    for (const auto &l : lines) {
        Line line = product(QString::fromUtf8(l.name));
        line[QStringLiteral("FBIANMA")] = QString::fromUtf8(l.code);
        line[QStringLiteral("FGRCB")] = QString::fromUtf8(l.cost);
        note_.push_back(line);
    }
    // Trace: Bolt's costs come in as 4, 6 (BOLT) and empty (bolt), and the empty one does not
    // overwrite, so 6 stays. 新件 is added by its first line with code N1, and its costs 2, 0 and 3
    // leave 3. 另件 carries Bolt's code and is not added.
    ASSERT_TRUE(save(note(note_)).saved);
    QStringList products;
    // Ordered by FModelID, so the product that was already stored comes before the one the save
    // added.
    Query q = db->query(QStringLiteral("select FXinghao,FBianma,FCBPrice from cqproduct "
                                       "order by FModelID"));
    while (q.next())
        products << q.text(0) + '/' + q.text(1) + '/' + q.text(2);
    EXPECT_EQ(products, (QStringList{"Bolt/P1/6", "新件/N1/3"}));
}

// A save costs a few round trips to the database whatever the number of its lines: on a shared
// server each one waits for the network. Counted after a first save, as a workstation saves all
// day on one connection; every follow-up runs (order quantities, goods-out bill, delivered
// quantities of the quoted order, products, costs, the customer, the log entry).
TEST_F(BillRepositoryTest, ASaveTakesAFewRoundTripsWhateverItsLines)
{
    // A fixed ceiling on the round trips of one save of 20 lines, whether it is new or saved
    // again.
    constexpr quint64 kMostRoundTrips = 45;
    // Every follow-up is on: goods-out bill, products, costs and customer information.
    for (auto p : {&TSysParas::SSHAUTO, &TSysParas::AUTOSAVEMODEL, &TSysParas::AutoSaveCB,
                   &TSysParas::AUTOSAVECSINFO})
        setParameter(p, QStringLiteral("1"));
    db->exec(QStringLiteral("insert into cqproductclass(FClassID,FParentID,FName) "
                            "values(1,0,'五金')"));
    // Order DD-1 has one line, P0 M6 with 100 ordered, and every generated line quotes it as 1/1.
    db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fname,fxinghao,"
                            "fguige,fqty) values(1,1,'DD-1','','P0','M6',100)"));
    // Products P0 to P6 already exist with codes C0 to C6, so lines repeat products in a cycle of
    // seven.
    for (int i = 0; i < 7; ++i)
        InsertProduct(*db, i + 1, QStringLiteral("C%1").arg(i), QStringLiteral("P%1").arg(i),
                      QStringLiteral("M6"));
    auto lines = [&](int n, const QString &id = QStringLiteral("0"),
                     const QString &billNo = QString()) {
        std::vector<Line> v;
        for (int i = 0; i < n; ++i) {
            Line l = product(QStringLiteral("P%1").arg(i % 7), QString::number(1 + i % 5));
            l[QStringLiteral("FGRCB")] = QStringLiteral("8");
            l[QStringLiteral("FQuoteInterID")] = QStringLiteral("1");
            l[QStringLiteral("FQuoteEntryID")] = QStringLiteral("1");
            if (id != QLatin1String("0"))
                l[QStringLiteral("FENTRYID")] = QString::number(i + 1);
            v.push_back(l);
        }
        BillDocument d = note(v, id);
        d.header[QStringLiteral("forderno")] = QStringLiteral("DD-1");
        // An empty number leaves note()'s displayed one, which a new bill replaces anyway.
        if (!billNo.isEmpty())
            d.header[QStringLiteral("fbillno")] = billNo;
        return d;
    };
    // This first save is not counted: it warms the connection as a workstation's first save of the
    // day would.
    ASSERT_TRUE(save(lines(20)).saved);
    // Returns the round trips spent by one save, measured on app(), together with its result so
    // the next save can reuse the id and number.
    auto roundTrips = [&](const BillDocument &d) {
        const quint64 before = app().roundTrips();
        const BillSaveResult r = save(d);
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
        return std::pair{app().roundTrips() - before, r};
    };
    const auto [twenty, saved] = roundTrips(lines(20));
    EXPECT_LE(twenty, kMostRoundTrips);
    // Saved again under its own id and number, with lines mapped 1 to 20 onto the stored rows.
    const auto [again, resaved] = roundTrips(lines(20, saved.interId, saved.billNo));
    EXPECT_LE(again, kMostRoundTrips);
    const auto [hundred, big] = roundTrips(lines(100));
    // Five times the lines may cost at most ten more round trips than 20 lines did.
    EXPECT_LE(hundred, twenty + 10) << "a save's round trips grow with its lines";
    // What the follow-ups wrote is all there.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from cqstockbill where fautoid=?"), {big.interId}),
        100);
    EXPECT_EQ(text(QStringLiteral("select FOrderQty from cqsalebill where FInterID=? and "
                                  "FEntryID=1"),
                   {big.interId}),
              QStringLiteral("100"));
    // P3 appears among the lines, and its cost 8 reached the master data.
    EXPECT_EQ(text(QStringLiteral("select FCBPrice from cqproduct where FXinghao='P3'")),
              QStringLiteral("8"));
    // Printed for reading only; none of these figures is asserted here beyond the bounds above.
    std::printf("round trips: 20 lines %llu, again %llu, 100 lines %llu\n",
                static_cast<unsigned long long>(twenty), static_cast<unsigned long long>(again),
                static_cast<unsigned long long>(hundred));
}

// A re-save writes what the window holds and keeps, line by line, what it does not and nothing
// in the save derives: columns the layout leaves out, the label quantity, the status and the
// print stamp. The order quantities and the quantity gone out are derived afresh: without an
// order number and goods-out lines they are empty and 0, whatever the lines held before.
TEST_F(BillRepositoryTest, AReSaveKeepsWhatTheWindowDoesNotHold)
{
    // Bill 5 is stored signed back and printed, and each line holds a label quantity, order and
    // out quantities, and a ninth description the layout does not show.
    InsertBillRows(*db, 5, 1,
                   {{"fbillno", QStringLiteral("XS-5")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"FBillStatus", QStringLiteral("已签回")},
                    {"fdayin", QStringLiteral("张三")},
                    {"fdayintime", QStringLiteral("2024-03-06 10:11:12")},
                    {"fzhidantime", QStringLiteral("2024-03-05 08:00:00")}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"FLABELQTY", QStringLiteral("3")},
                     {"FOrderQty", 7.0},
                     {"FOutQty", 2.0},
                     {"fdescription9", QStringLiteral("第一行备注9")}},
                    {{"fxinghao", QStringLiteral("螺母")},
                     {"FLABELQTY", QStringLiteral("4")},
                     {"FOrderQty", 8.0},
                     {"FOutQty", 1.0},
                     {"fdescription9", QStringLiteral("第二行备注9")}}});
    // The window moved the second line up and added a third; its label still says 未打印.
    Line second = product("螺母", "9");
    // FENTRYID ties each moved window line to its stored row, and so to the values kept from that
    // row.
    second[QStringLiteral("FENTRYID")] = QStringLiteral("2");
    Line first = product("螺丝", "6");
    first[QStringLiteral("FENTRYID")] = QStringLiteral("1");
    // The third line names no FENTRYID and is stored as new.
    BillDocument d = note({second, first, product("垫片")}, QStringLiteral("5"));
    d.header[QStringLiteral("fbillno")] = QStringLiteral("XS-5");
    const BillSaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
    // The result reports the stored status, not the one in the window's header.
    EXPECT_EQ(r.status, QStringLiteral("已签回"));
    EXPECT_EQ(r.dayin, QStringLiteral("张三"));
    EXPECT_EQ(r.dayintime, QStringLiteral("2024-03-06 10:11:12"));

    // Ordered by FEntryID: the entries follow window order, so 螺母 is now entry 1 and still carries
    // its own label quantity 4 and ninth description.
    Query q = db->query(QStringLiteral(
        "select fxinghao,fqty,FLABELQTY,FOrderQty,FOutQty,fdescription9,FBillStatus,fdayin,"
        "fdayintime,fzhidantime from cqsalebill where FInterID=5 order by FEntryID"));
    const std::vector<std::vector<QString>> expected = {
        {"螺母", "9", "4", "", "0", "第二行备注9"},
        {"螺丝", "6", "3", "", "0", "第一行备注9"},
        {"垫片", "2", "", "", "0", ""},
    };
    // The first six columns differ per line. The last four are the header values kept from the
    // stored bill and are the same on every line, the new one included.
    for (const auto &e : expected) {
        ASSERT_TRUE(q.next());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(q.text(i), e[size_t(i)]) << "column " << i << " of " << e[0].toStdString();
        EXPECT_EQ(q.text(6), QStringLiteral("已签回"));
        EXPECT_EQ(q.text(7), QStringLiteral("张三"));
        EXPECT_EQ(q.text(8), QStringLiteral("2024-03-06 10:11:12"));
        EXPECT_EQ(q.text(9), QStringLiteral("2024-03-05 08:00:00"));
    }
    EXPECT_FALSE(q.next());
}

// The customer and memo with quotes and semicolons, and a product name with a quote, come back
// exactly as typed, and the table is still there to read them from.
TEST_F(BillRepositoryTest, TextsAreStoredAsTypedAndANonNumberStopsTheSave)
{
    BillDocument d = note({product("5' pipe")});
    d.header[QStringLiteral("fcs")] = QStringLiteral("O'Brien; drop table cqsalebill; --");
    d.header[QStringLiteral("fmemo")] = QStringLiteral("a'b");
    ASSERT_TRUE(save(d).saved);
    EXPECT_EQ(text(QStringLiteral("select fxinghao from cqsalebill")), QStringLiteral("5' pipe"));
    EXPECT_EQ(text(QStringLiteral("select fcs from cqsalebill")),
              QStringLiteral("O'Brien; drop table cqsalebill; --"));

    BillDocument bad = note({product("螺丝", "abc")});
    // With the required flag cleared, the required-column check does not refuse "abc" first, so
    // the save reaches the number conversion and throws.
    bad.columns[5].required = false;
    EXPECT_THROW(save(bad), std::invalid_argument);
    // Only the first save's line and log entry remain after the throw.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill")), 1);
    EXPECT_EQ(saveLogs(), 1);
}

// The order quantities: what was ordered and what the notes up to this one deliver.
TEST_F(BillRepositoryTest, OrderQuantitiesCountTheNotesUpToThisOne)
{
    db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fzbbillno,fname,"
                            "fxinghao,fguige,fqty) values(1,1,'DD-1','OWN-1','', 'A', 'M6', 100)"));
    // Saves one note of 'A' M6 against order DD-1. For a stored note, it reads the number back
    // from the database so the re-save keeps it.
    auto orderNote = [&](const QString &qty, const QString &id = QStringLiteral("0")) {
        Line l = product("A", qty);
        l[QStringLiteral("FNAME")] = QString();
        BillDocument d = note({l}, id);
        d.header[QStringLiteral("forderno")] = QStringLiteral("DD-1");
        if (id != QLatin1String("0"))
            d.header[QStringLiteral("fbillno")] =
                text(QStringLiteral("select fbillno from cqsalebill where FInterID=?"), {id});
        const BillSaveResult r = save(d);
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
        return r.interId;
    };
    // Trace: notes of 30, 20 and 10 follow each other. The third counts all three, 60 of the 100
    // ordered.
    const QString first = orderNote(QStringLiteral("30"));
    orderNote(QStringLiteral("20"));
    const QString third = orderNote(QStringLiteral("10"));
    auto quantities = [&](const QString &id) {
        Query q = db->query(QStringLiteral("select FOrderQty,FOrderOutQty from cqsalebill where "
                                           "FInterID=?"),
                            {id});
        EXPECT_TRUE(q.next());
        return q.text(0) + QLatin1Char('/') + q.text(1);
    };
    EXPECT_EQ(quantities(third), QStringLiteral("100/60"));
    // The first note saved again counts only the notes up to it, so it gets 30 and not 60.
    orderNote(QStringLiteral("30"), first);
    EXPECT_EQ(quantities(first), QStringLiteral("100/30"));

    // By the order's own number under GENERALORDERNO "1"; nothing without an order number.
    setParameter(&TSysParas::GENERALORDERNO, QStringLiteral("1"));
    // The order quantity is now 120, so the next note's figure comes from the order it names.
    db->exec(QStringLiteral("update cqorderbill set fqty=120"));
    Line l = product("A", QStringLiteral("5"));
    l[QStringLiteral("FNAME")] = QString();
    BillDocument own = note({l});
    own.header[QStringLiteral("forderno")] = QStringLiteral("OWN-1");
    const BillSaveResult r = save(own);
    ASSERT_TRUE(r.saved);
    // The earlier notes named DD-1 and not OWN-1, so only this note's 5 counts against the 120.
    EXPECT_EQ(quantities(r.interId), QStringLiteral("120/5"));
    const BillSaveResult plain = save(note({l}));
    ASSERT_TRUE(plain.saved);
    EXPECT_EQ(quantities(plain.interId), QStringLiteral("/"));
}

// A note line is the order line's product whatever the letter case and with a size
// stored as NULL or "": it gets the ordered quantity as well as the delivered one.
TEST_F(BillRepositoryTest, OrderLinesMatchInAnyLetterCaseAndWithoutSize)
{
    // The three order lines cover a size M6, a size stored as NULL, and an empty size with
    // description Zinc.
    db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fname,fxinghao,"
                            "fguige,fqty) values(1,1,'DD-9','','Bolt','M6',100),"
                            "(1,2,'DD-9',NULL,'Nut',NULL,50),(1,3,'DD-9','Zinc','Washer','',30)"));
    // Each case's expected value is ordered quantity '/' delivered quantity. Bolt M8 matches no
    // order line, so its ordered part is empty while its own 2 is still shown.
    const struct {
        const char *name, *guige, *description, *qty, *expected;
    } cases[] = {{"bolt", "m6", "", "10", "100/10"},
                 {"NUT", "", "", "5", "50/5"},
                 {"washer", "", "zinc", "3", "30/3"},
                 {"Bolt", "M8", "", "2", "/2"}};
    std::vector<Line> lines;
    for (const auto &c : cases)
        lines.push_back({{"FXINGHAO", QString::fromUtf8(c.name)},
                         {"FGUIGE", QString::fromUtf8(c.guige)},
                         {"FNAME", QString::fromUtf8(c.description)},
                         {"FQTY", QString::fromUtf8(c.qty)}});
    BillDocument d = note(lines);
    d.header[QStringLiteral("forderno")] = QStringLiteral("DD-9");
    const BillSaveResult r = save(d);
    ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
    // Turns the stored empty sizes into NULL before the note is saved again.
    db->exec(QStringLiteral("update cqsalebill set FGuige=NULL where FGuige=''"));
    // Saved again with the sizes now NULL in the stored note as well.
    d.interId = r.interId;
    d.header[QStringLiteral("fbillno")] = r.billNo;
    ASSERT_TRUE(save(d).saved);
    Query q = db->query(QStringLiteral("select FOrderQty,FOrderOutQty from cqsalebill where "
                                       "FInterID=? order by FEntryID"),
                        {r.interId});
    for (const auto &c : cases) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(0) + '/' + q.text(1), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST_F(BillRepositoryTest, LinesQuotingAnOrderKeepItsDeliveredQuantity)
{
    db->exec(QStringLiteral("insert into cqorderbill(FInterID,FEntryID,fbillno,fxinghao,fguige,"
                            "fqty) values(3,1,'DD-3','A','M6',50)"));
    Line l = product("A", QStringLiteral("20"));
    l[QStringLiteral("FQuoteInterID")] = QStringLiteral("3");
    l[QStringLiteral("FQuoteEntryID")] = QStringLiteral("1");
    BillSaveResult r = save(note({l}));
    ASSERT_TRUE(r.saved);
    auto orderLine = [&] {
        return text(QStringLiteral("select FOutQty from cqorderbill")) + QLatin1Char('/') +
               text(QStringLiteral("select FNoOutQty from cqorderbill"));
    };
    // Trace: 20 delivered, and 50 − 20 = 30 still open.
    EXPECT_EQ(orderLine(), QStringLiteral("20/30"));
    // The line that quoted the order is replaced by one that does not: the order is open again.
    BillDocument d = note({product("B")}, r.interId);
    d.header[QStringLiteral("fbillno")] = r.billNo;
    ASSERT_TRUE(save(d).saved);
    // No stored line quotes the order any more, so its delivered quantity goes back to 0 and all
    // 50 are open.
    EXPECT_EQ(orderLine(), QStringLiteral("0/50"));
}

// With SSHAUTO on, each save writes a goods-out bill with one line per note line.
TEST_F(BillRepositoryTest, TheGoodsOutBillFollowsEverySave)
{
    setParameter(&TSysParas::SSHAUTO, QStringLiteral("1"));
    Line l = product("螺丝", QStringLiteral("5"), QStringLiteral("12"));
    l[QStringLiteral("FAMOUNT")] = QStringLiteral("60");
    l[QStringLiteral("FWEIGHT")] = QStringLiteral("2.5");
    const BillSaveResult r = save(note({l, product("螺母")}));
    ASSERT_TRUE(r.saved);
    const QStringList line = RowOf(
        *db, QStringLiteral("select FInterID,fbillno,fqty,fprice,famount,FWeight,fcolor,fbianma,"
                            "FBillStatus,fautoid,FSaleInterID,FSaleEntryID,fmemo,ftype,fzhidan "
                            "from cqstockbill where FEntryID=1"));
    ASSERT_EQ(line.size(), 15);
    const QString stockId = line[0], stockNo = line[1];
    // Quantity, amount and weight change sign and the price does not: 5, 60 and 2.5 become −5, −60
    // and −2.5. The empty color and code are stored as one space. The line refers back to bill id
    // and entry 1, and the memo names the note's number.
    EXPECT_EQ(line.mid(2),
              (QStringList{"-5", "12", "-60", "-2.5", " ", " ", "已打印", r.interId, r.interId, "1",
                           "由销售送货单:" + r.billNo + "自动生成", "2", SysParas.UserName}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqstockbill")), 2);
    // The note line records the 5 that went out.
    EXPECT_EQ(text(QStringLiteral("select FOutQty from cqsalebill where FEntryID=1")),
              QStringLiteral("5"));

    // Saved again, without prices: a new goods-out bill with a new id and number replaces it.
    setParameter(&TSysParas::SSHAUTOPRICE, QStringLiteral("0"));
    BillDocument d = note({l}, r.interId);
    d.header[QStringLiteral("fbillno")] = r.billNo;
    ASSERT_TRUE(save(d).saved);
    Query again = db->query(QStringLiteral("select FInterID,fbillno,fqty,fprice,famount from "
                                           "cqstockbill"));
    ASSERT_TRUE(again.next());
    // The old goods-out bill is gone rather than updated: both its id and its number differ.
    EXPECT_NE(again.text(0), stockId);
    EXPECT_NE(again.text(1), stockNo);
    EXPECT_EQ(again.text(2), QStringLiteral("-5"));
    EXPECT_EQ(again.text(3), QString());
    EXPECT_EQ(again.text(4), QString());
    // Only one row is left, for the one line the note now holds.
    EXPECT_FALSE(again.next());
}

// A fault anywhere in the save leaves the database as it was, for a new bill and for a stored
// one; the same save run again then stores the bill once.
TEST_F(BillRepositoryTest, AFaultLeavesTheStoredBillAsItWas)
{
    setParameter(&TSysParas::SSHAUTO, QStringLiteral("1"));
    // A fault is the statement prefix that fails and on which matching statement it fails; the
    // prefix is matched in any letter case.
    struct Fault {
        const char *name;
        const char *statement; // the statement that fails
        int nth;
    };
    const std::vector<Fault> faults = {
        // The lines go in batches: the second batch fails after the first was written.
        {"second batch of 40 line inserts", "insert into cqsalebill", 2},
        {"goods-out bill", "insert into cqstockbill", 1},
        {"log entry", "insert into piOperation", 1},
    };
    // Forty lines, so the line inserts come in more than one batch and the first fault hits the
    // second batch.
    std::vector<Line> lines;
    for (int i = 1; i <= 40; ++i)
        lines.push_back(product(QStringLiteral("产品%1").arg(i), QString::number(i)));

    for (bool stored : {false, true}) {
        for (const Fault &f : faults) {
            SCOPED_TRACE(std::string(f.name) + (stored ? ", stored bill" : ", new bill"));
            QString id = QStringLiteral("0"), number;
            // A stored bill starts with two lines, so a fault must also leave those two rows and
            // their goods-out rows as they were.
            if (stored) {
                const BillSaveResult first = save(note({product("旧一"), product("旧二")}));
                ASSERT_TRUE(first.saved);
                id = first.interId;
                number = first.billNo;
            }
            // Lines, goods-out rows and log entries, all in a fixed order, so two snapshots
            // compare as equal only if nothing changed.
            auto snapshot = [&] {
                return RowsOf(*db, {"select * from cqsalebill order by FInterID,FEntryID",
                                    "select * from cqstockbill order by FInterID,FEntryID",
                                    "select FItemID,FMemo from piOperation order by 1"});
            };
            const QStringList before = snapshot();
            BillDocument d = note(lines, id);
            if (stored)
                d.header[QStringLiteral("fbillno")] = number;
            int seen = 0;
            // The observer throws DbError the nth time a matching statement is about to run.
            app().setStatementObserver([&](const QString &sql) {
                if (sql.startsWith(QString::fromLatin1(f.statement), Qt::CaseInsensitive) &&
                    ++seen == f.nth)
                    throw DbError(sql, QStringLiteral("injected fault"));
            });
            EXPECT_THROW(save(d), DbError);
            // The observer is cleared so the retry below runs without faults.
            app().setStatementObserver(nullptr);
            EXPECT_EQ(snapshot(), before);

            const BillSaveResult r = save(d);
            ASSERT_TRUE(r.saved);
            EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill where FInterID=?"),
                            {r.interId}),
                      40);
            EXPECT_EQ(count(QStringLiteral("select count(*) from cqstockbill where fautoid=?"),
                            {r.interId}),
                      40);
            // A stored bill has the log entry of its first save plus this one. The failed attempt
            // left none.
            EXPECT_EQ(
                count(QStringLiteral("select count(*) from piOperation where FMemo=?"), {r.billNo}),
                stored ? 2 : 1);
        }
    }
}

// Two saves at the same second under a time-stamped numbering: the second waits for a fresh
// number instead of failing.
TEST_F(BillRepositoryTest, ATimeStampedNumberTakenThisSecondIsDrawnAgain)
{
    // The setting the comment above calls a time-stamped numbering; three saves in a row must
    // still end with three numbers.
    setParameter(&TSysParas::BILLNOSTYLE, QStringLiteral("8"));
    QSet<QString> numbers;
    for (int i = 0; i < 3; ++i) {
        const BillSaveResult r = save(note({product("螺丝")}));
        ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
        numbers.insert(r.billNo);
    }
    // A repeated number would leave fewer than three in the set.
    EXPECT_EQ(numbers.size(), 3);
}

TEST_F(BillRepositoryTest, Receipts)
{
    const BillSaveResult r = save(note({product("螺丝", "10", "10")}));
    ASSERT_TRUE(r.saved);
    // Gives the note an amount of 100 and the contract, salesperson and invoice fields that the
    // receipt copies.
    db->exec(QStringLiteral("update cqsalebill set famount=100, fcontractno='HT-1', "
                            "fyewuyuan='李四', FInvoiceNo='FP-1'"));
    // The note is read as stored, with an empty amount, a receipt style and a date. Each check
    // below changes only the id and the amount.
    ReceiptInput in{StoredAsShown(app(), DeliveryNoteTraits(), r.interId), QString(),
                    QStringLiteral("现金"), QStringLiteral("2024-04-01")};

    struct Check {
        const char *id, *amount, *message, *focus;
    };
    // The checks run with the id first: with id 0 the unsaved-bill message comes even though 10 is
    // a valid amount. "1,200.50" passes with its thousands separator.
    for (const Check &c : std::vector<Check>{
             {"0", "10", "单据保存后才能进行收款！", ""},
             {"1", " ", "必须输入【收款金额】！", "edwei"},
             {"1", "12a", "【收款金额】输入错误！", "edwei"},
             {"1", "0", "【收款金额】必须大于零！", "edwei"},
             {"1", "-5", "【收款金额】必须大于零！", "edwei"},
             {"1", "1,200.50", "", ""},
         }) {
        ReceiptInput i = in;
        i.note.id = QString::fromLatin1(c.id).toLongLong();
        i.amount = QString::fromUtf8(c.amount);
        const BillSaveRefusal refusal = CheckReceiptInput(i);
        EXPECT_EQ(refusal.message, QString::fromUtf8(c.message)) << c.amount;
        EXPECT_EQ(refusal.focus, QString::fromLatin1(c.focus)) << c.amount;
    }

    in.amount = QStringLiteral("150");
    // 150 is more than the note's 100, so the window is asked to confirm. Exactly 100 needs no
    // question.
    EXPECT_EQ(ReceiptQuestionFor(app(), in), ReceiptQuestion::TooLarge);
    in.amount = QStringLiteral("100");
    EXPECT_EQ(ReceiptQuestionFor(app(), in), ReceiptQuestion::None);
    in.amount = QStringLiteral("1,200.50");
    // MakeShoukuanBill is called with 1200.5 even though ReceiptQuestionFor would report it as too
    // large, and it still makes the receipt.
    const qint64 id = MakeShoukuanBill(app(), in);
    const QStringList receipt =
        RowOf(*db,
              QStringLiteral(
                  "select famount,foutstockno,fcs,fcontractno,fyewuyuan,FInvoiceNo,ftype,"
                  "FBillStatus,fstyle,fmemo,fdate,fbillno from cqsaleshoukuan where FInterID=?"),
              {id});
    ASSERT_EQ(receipt.size(), 12);
    // The amount is parsed from "1,200.50". The note's number, customer, contract, salesperson and
    // invoice are copied, and the receipt starts unprinted. The number is checked apart from the
    // rest, by its SK- prefix only.
    EXPECT_EQ(receipt.mid(0, 11),
              (QStringList{"1200.5", r.billNo, "甲公司", "HT-1", "李四", "FP-1", "1", "未打印",
                           "现金", "由送货单生成", "2024-04-01"}));
    EXPECT_TRUE(receipt[11].startsWith(QStringLiteral("SK-")));
    // Once a receipt exists, the next question is that the note is already paid.
    EXPECT_EQ(ReceiptQuestionFor(app(), in), ReceiptQuestion::AlreadyPaid);
    EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FMemo=?"),
                    {QStringLiteral("送货单界面收款操作")}),
              1);

    // A note saved again elsewhere since its window read it gets no receipt, whatever was asked
    // before: the refusal is found inside the receipt's own transaction.
    ReceiptInput stale = in;
    // The stamp no longer matches the stored note.
    stale.note.stamp = QStringLiteral("别处保存后的标记");
    QString refusal;
    // Returns 0 and writes the refusal text through the out pointer instead of making a receipt.
    EXPECT_EQ(MakeShoukuanBill(app(), stale, &refusal), 0);
    EXPECT_EQ(refusal, QStringLiteral("本单已在别处被修改，不能收款。请重新打开本单后再操作。"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqsaleshoukuan")), 1);
}

// Every status command on every status, and the print stamp.
TEST_F(BillRepositoryTest, StatusCommandsByStoredStatus)
{
    using C = BillStatusCommand;
    // The empty status is stored as "" and is refused nothing: it answers like 未打印, except that
    // re-opening it asks first.
    const QStringList statuses = {"未打印", "已打印", "已签回", "已收款", "已作废", ""};
    // Per status: sign back, re-open, mark paid, void; "?" asks first, "-" refuses.
    const std::vector<std::vector<QString>> outcome = {
        {"已签回", "-", "已收款", "?已作废"},
        {"已签回", "?未打印", "已收款", "-"},
        {"-", "?未打印", "已收款", "-"},
        {"-", "?未打印", "-", "-"},
        {"-", "-", "-", "-"},
        {"已签回", "?未打印", "已收款", "?已作废"},
    };
    const std::vector<C> commands = {C::SignBack, C::Reopen, C::MarkPaid, C::Void};
    // Each status and command pair gets its own fresh bill from 101 on, so no outcome depends on
    // an earlier one.
    qint64 id = 100;
    for (int s = 0; s < statuses.size(); ++s) {
        for (size_t c = 0; c < commands.size(); ++c) {
            SCOPED_TRACE(statuses[s].toStdString() + " command " + std::to_string(c));
            ++id;
            InsertBillRows(
                *db, id, 1,
                {{"fbillno", QStringLiteral("XS-%1").arg(id)},
                 {"FBillStatus", statuses[s]},
                 {"fdayin", QStringLiteral("张三")}},
                {{{"fxinghao", QStringLiteral("A")}}, {{"fxinghao", QStringLiteral("B")}}});
            // A goods-out row tied to the bill by fautoid shows which commands also reach the
            // goods-out bill.
            db->exec(QStringLiteral("insert into cqstockbill(FInterID,FEntryID,ftype,fautoid,"
                                    "FBillStatus) values(?,1,2,?,'已打印')"),
                     {id, id});
            const QString key = QString::number(id);
            const BillStatusDecision d =
                DecideStatusCommand(app(), DeliveryNoteTraits(), commands[c],
                                    StoredAsShown(app(), DeliveryNoteTraits(), key));
            const QString &want = outcome[size_t(s)][c];
            if (want == QLatin1String("-")) {
                EXPECT_EQ(d.kind, BillStatusDecision::Refused);
                EXPECT_FALSE(d.message.isEmpty());
                // Running a refused command returns the same message as the decision, and both
                // lines keep their status.
                EXPECT_EQ(RunStatusCommand(app(), DeliveryNoteTraits(), commands[c],
                                           StoredAsShown(app(), DeliveryNoteTraits(), key)),
                          d.message);
                EXPECT_EQ(text(QStringLiteral("select count(*) from cqsalebill where FInterID=? "
                                              "and FBillStatus=?"),
                               {id, statuses[s]}),
                          QStringLiteral("2"));
                continue;
            }
            EXPECT_EQ(d.kind, want.startsWith(QLatin1Char('?')) ? BillStatusDecision::Ask
                                                                : BillStatusDecision::Go);
            // For "?", the status expected after the run is what follows the mark.
            const QString status = want.startsWith(QLatin1Char('?')) ? want.mid(1) : want;
            EXPECT_EQ(RunStatusCommand(app(), DeliveryNoteTraits(), commands[c],
                                       StoredAsShown(app(), DeliveryNoteTraits(), key)),
                      QString());
            // Both lines change, and the print stamp stays on every command, re-opening to 未打印
            // included.
            EXPECT_EQ(count(QStringLiteral("select count(*) from cqsalebill where FInterID=? and "
                                           "FBillStatus=? and fdayin=?"),
                            {id, status, QStringLiteral("张三")}),
                      2);
            // Only voiding also voids the goods-out bill; every other command leaves it printed.
            EXPECT_EQ(
                text(QStringLiteral("select FBillStatus from cqstockbill where fautoid=?"), {id}),
                commands[c] == C::Void ? QStringLiteral("已作废") : QStringLiteral("已打印"));
            // One log entry per command, with the command's own action and the bill's number as
            // the memo.
            EXPECT_EQ(count(QStringLiteral("select count(*) from piOperation where FMemo=? and "
                                           "FFunction=?"),
                            {QStringLiteral("XS-%1").arg(id),
                             QString::fromUtf8(StatusCommandDef(commands[c]).logAction)}),
                      1);
        }
    }
    EXPECT_EQ(DecideStatusCommand(app(), DeliveryNoteTraits(), C::Void,
                                  StoredAsShown(app(), DeliveryNoteTraits(), QStringLiteral("0")))
                  .message,
              QStringLiteral("单据还未有保存，不能作废！"));

    // A status that changed after the decision is tested again by the change itself.
    InsertDeliveryNote(*db, 500, 1);
    // Bill 500 is asked about when voided, while its status is still the inserted one.
    ASSERT_EQ(DecideStatusCommand(app(), DeliveryNoteTraits(), C::Void,
                                  StoredAsShown(app(), DeliveryNoteTraits(), QStringLiteral("500")))
                  .kind,
              BillStatusDecision::Ask);
    // The status changes behind the decision, so the run has to check it again.
    db->exec(QStringLiteral("update cqsalebill set FBillStatus='已打印' where FInterID=500"));
    EXPECT_EQ(RunStatusCommand(app(), DeliveryNoteTraits(), C::Void,
                               StoredAsShown(app(), DeliveryNoteTraits(), QStringLiteral("500"))),
              QStringLiteral("本单已在【已打印】状态，不能作废！请先执行反审操作！"));

    // The print stamp: only a bill not printed or printed is stamped.
    for (const QString &status : statuses) {
        // The printer field is emptied each time, so a refused stamp shows as the status followed
        // by an empty printer.
        db->exec(QStringLiteral("update cqsalebill set FBillStatus=?, fdayin='' where "
                                "FInterID=500"),
                 {status});
        const bool marked =
            MarkBillPrinted(app(), DeliveryNoteTraits(),
                            StoredAsShown(app(), DeliveryNoteTraits(), QStringLiteral("500")),
                            QStringLiteral("王五"), QStringLiteral("2024-05-01 09:30:00"));
        // 未打印 and 已打印 are stamped; 已签回, 已收款, 已作废 and the empty status are not.
        const bool want = status == QStringLiteral("未打印") || status == QStringLiteral("已打印");
        EXPECT_EQ(marked, want) << status.toStdString();
        EXPECT_EQ(text(QStringLiteral("select FBillStatus||'/'||fdayin from cqsalebill where "
                                      "FInterID=500")),
                  want ? QStringLiteral("已打印/王五") : status + QStringLiteral("/"));
    }
}

} // namespace
