// The goods-out bill's storage without a window: the three figures stored negated and shown as
// typed, the shipped quantities (FOutQty) of the delivery lines it ships counted again in its
// save and its void, and a delivery note's re-save that renumbers lines goods-out bills ship.

#include "StockTestSupport.h"

#include "base/BillNo.h"
#include "base/OutQty.h"
#include "bills/BillFollowUps.h"
#include "bills/BillStatusService.h"
#include "bills/BillStore.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// Cells of StockDocument's columns.
enum { kQty = 5, kPrice = 6, kAmount = 7, kWeight = 8, kSaleId = 11, kSaleEntry = 12 };

class OutStockStoreTest : public BillDbTest {
protected:
    const BillTraits &out = OutStockTraits();

    void SetUp() override
    {
        BillDbTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::SSHAUTO, "0"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"}, std::pair{&TSysParas::AutoSaveCB, "0"},
              std::pair{&TSysParas::AUTOSAVECSINFO, "0"}, std::pair{&TSysParas::GRCBZERO, "0"},
              std::pair{&TSysParas::CON_LOWESTPRICE, "0"}})
            setParameter(field, QString::fromUtf8(value));
        for (QString *mask :
             {&SysParas.qtyround, &SysParas.priceround, &SysParas.jineround, &SysParas.weighrround})
            *mask = QStringLiteral("#0.00");
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }
    Db &app() { return data.db(); }

    // A delivery note with one line per quantity.
    void note(qint64 id, const std::vector<double> &qtys)
    {
        std::vector<Values> rows;
        int i = 0;
        for (double q : qtys)
            rows.push_back({{"fxinghao", QStringLiteral("螺丝")},
                            {"fguige", QStringLiteral("M%1").arg(++i)},
                            {"fqty", q},
                            {"fprice", 1.5}});
        InsertBillRows(*db, id, 1,
                       {{"fbillno", QStringLiteral("XS-%1").arg(id)},
                        {"fcs", QStringLiteral("甲公司")},
                        {"FDate", QStringLiteral("2024-03-05")},
                        {"FBillStatus", QStringLiteral("未打印")}},
                       rows);
    }
    // A goods-out document shipping (note, line, qty); note 0 for a line typed by hand.
    struct Ship {
        int note, entry;
        const char *qty;
    };
    static BillDocument shipping(const std::vector<Ship> &ships,
                                 const BillSaveResult *saved = nullptr)
    {
        std::vector<StockLine> lines;
        for (const Ship &s : ships)
            lines.push_back({"螺丝", "M6", s.qty});
        BillDocument d = StockDocument(lines, saved ? saved->interId : QStringLiteral("0"));
        if (saved) {
            d.loadedBillNo = saved->billNo;
            d.loadedStamp = saved->saveStamp;
            d.header["fbillno"] = saved->billNo;
        }
        for (size_t i = 0; i < ships.size(); ++i)
            if (ships[i].note > 0) {
                d.lines[i].cells[kSaleId] = QString::number(ships[i].note);
                d.lines[i].cells[kSaleEntry] = QString::number(ships[i].entry);
            }
        return d;
    }
    BillSaveResult save(const BillDocument &d)
    {
        BillSaveResult r = SaveOutStockBill(app(), d);
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
        return r;
    }
    // "note.line=FOutQty" of every delivery line ("" for NULL).
    QString shipped()
    {
        Query q = db->query("select FInterID,FEntryID,FOutQty from cqsalebill where ftype=1 "
                            "order by FInterID,FEntryID");
        QStringList rows;
        while (q.next())
            rows << q.text(0) + "." + q.text(1) + "=" + q.text(2);
        return rows.join(" ");
    }
    // The stored goods-out rows: quantity, price, amount, weight, link.
    QStringList stored()
    {
        return RowsOf(*db, {"select fqty,fprice,famount,FWeight,FSaleInterID,FSaleEntryID "
                            "from cqstockbill where ftype=2 order by FInterID,FEntryID"});
    }
};

TEST_F(OutStockStoreTest, FiguresAreStoredNegatedAndShownAsTyped)
{
    struct Case {
        const char *qty, *amount, *weight;
        const char *stored; // fqty|fprice|famount|FWeight
        const char *shown;  // quantity, amount, weight as the load shows them
    };
    const Case cases[] = {
        {"5", "50", "2", "-5|10|-50|-2", "5.00|50.00|2.00"},
        {"", "", "", "0|10|0|0", "0.00|0.00|0.00"},
        {"1,200", "0", "0", "-1200|10|0|0", "1200.00|0.00|0.00"},
        {"-3", "-30", "-1", "3|10|30|1", "-3.00|-30.00|1.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.qty);
        BillDocument d = StockDocument({{"螺丝", "M6", c.qty}});
        d.lines[0].cells[kPrice] = "10";
        d.lines[0].cells[kAmount] = QString::fromUtf8(c.amount);
        d.lines[0].cells[kWeight] = QString::fromUtf8(c.weight);
        const BillSaveResult r = save(d);
        EXPECT_EQ(RowsOf(*db, {"select fqty,fprice,famount,FWeight from cqstockbill where "
                               "FInterID=(select max(FInterID) from cqstockbill)"}),
                  QStringList{QString::fromUtf8(c.stored)});
        const StoredBill bill = LoadStoredBill(*db, out, r.interId);
        ASSERT_TRUE(bill.found());
        const auto at = [&bill](const char *field) {
            return bill.lines[0][size_t(bill.lineFields.indexOf(QString::fromLatin1(field)))];
        };
        EXPECT_EQ(at("fqty") + "|" + at("famount") + "|" + at("FWeight"),
                  QString::fromUtf8(c.shown));
        EXPECT_EQ(at("fprice"), "10.00");
    }

    // A row stored positive (not by this editor) shows a negative quantity and amount, and
    // the weight as it is.
    InsertStockRows(*db, 90, 2, {{"fbillno", QStringLiteral("CC-90")}},
                    {{{"fxinghao", QStringLiteral("螺丝")},
                      {"fqty", 4.0},
                      {"famount", 8.0},
                      {"FWeight", 3.0}}});
    const StoredBill positive = LoadStoredBill(*db, out, QStringLiteral("90"));
    ASSERT_TRUE(positive.found());
    EXPECT_EQ(positive.lines[0][size_t(positive.lineFields.indexOf("fqty"))], "-4.00");
    EXPECT_EQ(positive.lines[0][size_t(positive.lineFields.indexOf("famount"))], "-8.00");
    EXPECT_EQ(positive.lines[0][size_t(positive.lineFields.indexOf("FWeight"))], "3.00");
}

TEST_F(OutStockStoreTest, WhatIsNoNumberOrATakenNumberIsRefusedWithNothingWritten)
{
    note(1, {10});
    const QStringList before = stored();
    const QString shippedBefore = shipped();
    EXPECT_THROW(SaveOutStockBill(app(), shipping({{1, 1, "abc"}})), std::exception);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(shipped(), shippedBefore);

    // The number the next goods-out bill draws, held by a goods-in bill.
    const QString taken = NewBillNumber(*db, out, QString());
    EXPECT_EQ(taken, GetNewBillNo(*db, BillKindStockOut, QString()));
    InsertStockRows(*db, 50, 1, {{"fbillno", taken}}, {{{"fxinghao", QStringLiteral("x")}}});
    const BillSaveResult r = SaveOutStockBill(app(), shipping({{1, 1, "4"}}));
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, "单号已被使用。单号不允许重复，请更改！");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(shipped(), shippedBefore);
}

TEST_F(OutStockStoreTest, ShippedQuantitiesFollowEveryNoteTheBillShipsBeforeAndAfter)
{
    note(1, {10, 5});
    note(2, {7});
    EXPECT_EQ(shipped(), "1.1= 1.2= 2.1="); // as a note's save leaves them: NULL

    // One note.
    const BillSaveResult a = save(shipping({{1, 1, "4"}, {1, 2, "5"}}));
    EXPECT_EQ(shipped(), "1.1=4 1.2=5 2.1=");
    // Two notes, the last line from the first: both are counted.
    const BillSaveResult b = save(shipping({{2, 1, "3"}, {1, 1, "2"}}));
    EXPECT_EQ(shipped(), "1.1=6 1.2=5 2.1=3");
    // The last line typed by hand.
    save(shipping({{2, 1, "1"}, {0, 0, "9"}}));
    EXPECT_EQ(shipped(), "1.1=6 1.2=5 2.1=4");
    // A line taken off a stored bill and the bill saved again: that line ships nothing now.
    save(shipping({{1, 1, "4"}}, &a));
    EXPECT_EQ(shipped(), "1.1=6 1.2=0 2.1=4");
    // Quantities changed on a re-save.
    const BillSaveResult b2 = save(shipping({{2, 1, "2"}, {1, 1, "1"}}, &b));
    EXPECT_EQ(shipped(), "1.1=5 1.2=0 2.1=3");
    // A void bill ships nothing, in the void's own transaction.
    EXPECT_EQ(RunStatusCommand(app(), out, BillStatusCommand::Void,
                               StoredAsShown(app(), out, b2.interId)),
              "");
    EXPECT_EQ(shipped(), "1.1=4 1.2=0 2.1=1");
    // The stored figures stay negative, the links as imported.
    EXPECT_EQ(RowOf(*db, "select fqty,FSaleInterID,FSaleEntryID from cqstockbill where FInterID=?",
                    {a.interId.toLongLong()}),
              QStringList({"-4", "1", "1"}));
}

// Goods-out bills ship delivery lines only. A return line's FOutQty is what its own goods-in
// bill booked back (its negative quantity): no count of goods out rewrites it, not even when a
// goods-out line names it by a link typed by hand, nor when that link goes again.
TEST_F(OutStockStoreTest, AReturnLineKeepsWhatItsGoodsInBillBookedWhateverGoodsOutBillsName)
{
    note(1, {10});
    InsertBillRows(*db, 7, 2,
                   {{"fbillno", QStringLiteral("TH-7")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"FDate", QStringLiteral("2024-03-06")},
                    {"FBillStatus", QStringLiteral("未打印")}},
                   {{{"fxinghao", QStringLiteral("螺丝")}, {"fqty", -3.0}, {"FOutQty", -3.0}}});
    const auto returned = [this] {
        return db->scalarText("select FOutQty from cqsalebill where FInterID=7 and FEntryID=1");
    };
    BillSaveResult a;
    struct Step {
        const char *what;
        std::function<void()> act;
        const char *shipped; // the delivery line's, counted as ever
    };
    const Step steps[] = {
        {"a goods-out line names the return line",
         [&] {
             a = save(shipping({{7, 1, "2"}, {1, 1, "4"}}));
         },
         "1.1=4"},
        {"the bill voided",
         [&] {
             RunStatusCommand(app(), out, BillStatusCommand::Void,
                              StoredAsShown(app(), out, a.interId));
         },
         "1.1=0"},
        {"another names it, then the link is taken off",
         [&] {
             const BillSaveResult b = save(shipping({{7, 1, "1"}, {1, 1, "5"}}));
             save(shipping({{1, 1, "5"}}, &b));
         },
         "1.1=5"},
        {"the whole table counted afresh", [&] { UpdateSaleBillOutQty(*db); }, "1.1=5"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(shipped(), s.shipped);
        EXPECT_EQ(returned(), "-3");
    }
}

// A delivery note saved again renumbers its lines 1..n: the goods-out lines that ship them
// follow, and a shipped line cannot be dropped.
class NoteResaveTest : public OutStockStoreTest {
protected:
    struct NoteLine {
        const char *guige;
        int stored; // the stored line it was loaded from, 0 for a new or empty row
    };
    BillDocument noteDocument(const std::vector<NoteLine> &lines, const BillSaveResult *saved)
    {
        BillDocument d;
        d.interId = saved ? saved->interId : QStringLiteral("0");
        d.loadedBillNo = saved ? saved->billNo : QString();
        d.loadedStamp = saved ? saved->saveStamp : QString();
        d.header = {{"fbillno", saved ? saved->billNo : QStringLiteral("XS-显示")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"fdate", QStringLiteral("2024-03-05")},
                    {"fzhidan", QStringLiteral("系统管理员")}};
        for (auto [field, caption] :
             {std::pair{"FXINGHAO", "产品名称"}, {"FGUIGE", "规格"}, {"FQTY", "送货数量"}})
            d.columns.push_back({QString::fromLatin1(field), QString::fromUtf8(caption)});
        for (const NoteLine &l : lines) {
            BillLine line;
            const QString guige = QString::fromUtf8(l.guige);
            line.cells = {guige.isEmpty() ? QString() : QStringLiteral("螺丝"), guige,
                          guige.isEmpty() ? QString() : QStringLiteral("10")};
            line.storedEntry = l.stored;
            d.lines.push_back(line);
        }
        return d;
    }
    // Which delivery line each goods-out line names: "guige>note.line".
    QString links()
    {
        Query q = db->query("select fguige,FSaleEntryID from cqstockbill where ftype=2 and "
                            "coalesce(fautoid,0)=0 order by FInterID,FEntryID");
        QStringList rows;
        while (q.next())
            rows << q.text(0) + ">" + q.text(1);
        return rows.join(" ");
    }
};

TEST_F(NoteResaveTest, SwappedShippedLinesKeepTheirGoodsOutLinesAndAShippedLineStays)
{
    const BillSaveResult n =
        SaveDeliveryNote(app(), noteDocument({{"A", 0}, {"B", 0}, {"C", 0}}, nullptr));
    ASSERT_TRUE(n.saved) << n.refusal.message.toStdString();
    const int id = n.interId.toInt();
    BillDocument g = shipping({{id, 1, "4"}, {id, 2, "3"}});
    g.lines[0].cells[2] = "A";
    g.lines[1].cells[2] = "B";
    const BillSaveResult goods = save(g);
    ASSERT_EQ(links(), "A>1 B>2");

    // B and A swapped, an empty row between them, C (shipped by nothing) dropped.
    BillSaveResult again = SaveDeliveryNote(app(), noteDocument({{"B", 2}, {"", 0}, {"A", 1}}, &n));
    ASSERT_TRUE(again.saved) << again.refusal.message.toStdString();
    EXPECT_EQ(links(), "A>2 B>1");
    EXPECT_EQ(RowsOf(*db, {"select fguige,FOutQty from cqsalebill order by FEntryID"}),
              QStringList({"B|3", "A|4"}));

    // Dropping a shipped line is refused, naming the product and the goods-out bill.
    const QStringList before =
        RowsOf(*db, {"select FEntryID,fguige,FOutQty from cqsalebill",
                     "select FInterID,FEntryID,FSaleEntryID from cqstockbill"});
    const BillSaveResult refused = SaveDeliveryNote(app(), noteDocument({{"B", 1}}, &again));
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.refusal.message,
              "产品【螺丝 A】已有出仓单【" + goods.billNo + "】按本单出仓，不能从单据中删除！");
    EXPECT_EQ(RowsOf(*db, {"select FEntryID,fguige,FOutQty from cqsalebill",
                           "select FInterID,FEntryID,FSaleEntryID from cqstockbill"}),
              before);
}

TEST_F(NoteResaveTest, UnderAutomaticGoodsOutTheNotesOwnBillHoldsNothingBack)
{
    setParameter(&TSysParas::SSHAUTO, QStringLiteral("1"));
    const BillSaveResult n = SaveDeliveryNote(app(), noteDocument({{"A", 0}, {"B", 0}}, nullptr));
    ASSERT_TRUE(n.saved);
    ASSERT_EQ(
        db->scalar("select count(*) from cqstockbill where fautoid=?", {n.interId.toLongLong()})
            .toInt(),
        2);
    const BillSaveResult again = SaveDeliveryNote(app(), noteDocument({{"B", 2}}, &n));
    ASSERT_TRUE(again.saved) << again.refusal.message.toStdString();
    EXPECT_EQ(RowsOf(*db, {"select fguige,FSaleEntryID from cqstockbill where fautoid>0"}),
              QStringList({"B|1"}));
}

} // namespace
