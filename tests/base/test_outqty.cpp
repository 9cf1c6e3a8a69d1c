// Delivered quantities of sales-order lines and delivery-note lines, on both engines: sums over
// the quoting lines, resets of lines nothing quotes any more (also with NULL links about),
// the per-document and the whole-table forms agreeing, and the caller's transaction.
#include "base/OutQty.h"

#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

class OutQty : public SchemaDbTest {
protected:
    void orderLine(int id, int entry, double qty)
    {
        db->exec("insert into cqorderbill(FInterID,FEntryID,fbillno,fqty) values (?,?,?,?)",
                 {id, entry, QStringLiteral("DD-%1").arg(id), qty});
    }
    // A delivery-note (type 1) or return (type 2) line quoting an order line; 0 for none.
    void saleLine(int id, int entry, double qty, const QVariant &quoteId,
                  const QVariant &quoteEntry, int type = 1)
    {
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fqty,FQuoteInterID,"
                 "FQuoteEntryID) values (?,?,?,?,?,?,?)",
                 {id, entry, type, QStringLiteral("XS-%1").arg(id), qty, quoteId, quoteEntry});
    }
    // A stock line (type 2 goods out, stored negative; type 1 goods in) shipping a sale line.
    void stockLine(int id, int entry, int type, double qty, const QVariant &saleId,
                   const QVariant &saleEntry)
    {
        db->exec("insert into cqstockbill(FInterID,FEntryID,ftype,fqty,FSaleInterID,"
                 "FSaleEntryID) values (?,?,?,?,?,?)",
                 {id, entry, type, qty, saleId, saleEntry});
    }
    // "FOutQty/FNoOutQty" of an order line, "" for NULL.
    QString order(int id, int entry)
    {
        Query q = db->query("select FOutQty,FNoOutQty from cqorderbill where FInterID=? and "
                            "FEntryID=?",
                            {id, entry});
        EXPECT_TRUE(q.next());
        return q.text(0) + "/" + q.text(1);
    }
    QString shipped(int id, int entry)
    {
        return db->scalarText("select FOutQty from cqsalebill where FInterID=? and FEntryID=?",
                              {id, entry});
    }
    QString orderTable()
    {
        Query q = db->query("select FInterID,FEntryID,FOutQty,FNoOutQty from cqorderbill "
                            "order by FInterID,FEntryID");
        QStringList rows;
        while (q.next())
            rows << q.text(0) + "." + q.text(1) + "=" + q.text(2) + "/" + q.text(3);
        return rows.join(" ");
    }
};

TEST_F(OutQty, OrderLinesCountTheLinesThatQuoteThem)
{
    orderLine(1, 1, 10);
    orderLine(1, 2, 5);
    orderLine(2, 1, 8);
    saleLine(11, 1, 4, 1, 1);
    saleLine(12, 1, 3, 1, 1);
    saleLine(12, 2, 8, 2, 1);
    saleLine(13, 1, -1, 2, 1, 2); // a return quoting the order counts with its stored sign
    saleLine(14, 1, 99, 0, 0);    // quotes nothing
    saleLine(15, 1, 99, QVariant(), QVariant());

    UpdateOrderOutQty(*db, QuotedOrderIds(*db, 12));
    EXPECT_EQ(order(1, 1), "7/3");
    EXPECT_EQ(order(1, 2), "0/5"); // a new, never quoted line starts at 0
    EXPECT_EQ(order(2, 1), "7/1");
    EXPECT_EQ(QuotedOrderIds(*db, 12), (QList<qint64>{1, 2}));
    EXPECT_TRUE(QuotedOrderIds(*db, 14).isEmpty());
    EXPECT_TRUE(QuotedOrderIds(*db, 15).isEmpty());
}

TEST_F(OutQty, DeletingTheOnlyQuotingNoteResetsTheOrderDespiteNullLinks)
{
    orderLine(1, 1, 10);
    orderLine(1, 2, 6);
    saleLine(11, 1, 4, 1, 1);
    saleLine(11, 2, 6, 1, 2);
    saleLine(20, 1, 1, QVariant(), 1); // NULL links elsewhere in the table
    saleLine(21, 1, 1, 3, QVariant());
    UpdateOrderOutQty(*db);
    ASSERT_EQ(order(1, 1), "4/6");
    ASSERT_EQ(order(1, 2), "6/0");

    for (bool wholeTable : {false, true}) {
        SCOPED_TRACE(wholeTable ? "whole table" : "per order");
        db->exec("update cqorderbill set FOutQty=5, FNoOutQty=-1");
        const QList<qint64> quoted = {1};
        if (wholeTable)
            UpdateOrderOutQty(*db);
        else
            UpdateOrderOutQty(*db, quoted);
        EXPECT_EQ(order(1, 1), "4/6");

        Db::Transaction tx(*db);
        const QList<qint64> before = QuotedOrderIds(*db, 11);
        db->exec("delete from cqsalebill where FInterID=11");
        if (wholeTable)
            UpdateOrderOutQty(*db);
        else
            UpdateOrderOutQty(*db, before);
        EXPECT_EQ(order(1, 1), "0/10");
        EXPECT_EQ(order(1, 2), "0/6");
        // Left without commit: the caller's transaction takes the recomputation back with it.
    }
    EXPECT_EQ(order(1, 1), "4/6");
    EXPECT_EQ(order(1, 2), "6/0");
}

TEST_F(OutQty, ALineNoLongerQuotedIsResetWhileItsOrderStillIs)
{
    orderLine(1, 1, 10);
    orderLine(1, 2, 10);
    saleLine(11, 1, 4, 1, 1);
    saleLine(11, 2, 6, 1, 2);
    UpdateOrderOutQty(*db, {1});
    ASSERT_EQ(order(1, 2), "6/4");
    // The note is saved again without its second line's quote.
    db->exec("update cqsalebill set FQuoteInterID=0, FQuoteEntryID=0 where FEntryID=2");
    UpdateOrderOutQty(*db, {1});
    EXPECT_EQ(order(1, 1), "4/6");
    EXPECT_EQ(order(1, 2), "0/10");
}

TEST_F(OutQty, WholeTableAndPerOrderFormsAgree)
{
    int note = 100;
    for (int id = 1; id <= 6; ++id)
        for (int entry = 1; entry <= 3; ++entry) {
            orderLine(id, entry, 10 * id + entry);
            if ((id + entry) % 3 != 0)
                saleLine(++note, 1, id + entry, id, entry);
            if (entry == 2 && id % 2 == 0)
                saleLine(++note, 1, 1, id, entry);
        }
    QList<qint64> all;
    for (int n = 101; n <= note; ++n)
        all += QuotedOrderIds(*db, n);
    UpdateOrderOutQty(*db, all);
    const QString perOrder = orderTable();
    db->exec("update cqorderbill set FOutQty=null, FNoOutQty=123");
    UpdateOrderOutQty(*db);
    EXPECT_EQ(orderTable(), perOrder);
    // Ids that name nothing change nothing.
    UpdateOrderOutQty(*db, {0, -3, 999});
    EXPECT_EQ(orderTable(), perOrder);
}

TEST_F(OutQty, DeliveryLinesCountTheGoodsOutLinesThatShipThem)
{
    saleLine(1, 1, 5, 0, 0);
    saleLine(1, 2, 8, 0, 0);
    saleLine(1, 3, 2, 0, 0);
    saleLine(2, 1, 4, 0, 0);
    saleLine(3, 1, -3, 0, 0, 2); // a return: its goods-in bill set FOutQty to its quantity
    db->exec("update cqsalebill set FOutQty=-3 where FInterID=3");
    stockLine(50, 1, 2, -2, 1, 1);
    stockLine(51, 1, 2, -3, 1, 1);
    stockLine(51, 2, 2, -8, 1, 2);
    stockLine(52, 1, 1, 2, 1, 3); // goods in does not ship
    stockLine(53, 1, 2, -1, QVariant(), 3);
    db->exec("update cqstockbill set FBillStatus=? where FInterID=51", {QStringLiteral("已作废")});

    EXPECT_EQ(LinkedSaleBillIds(*db, 51), (QList<qint64>{1}));
    EXPECT_TRUE(LinkedSaleBillIds(*db, 52).isEmpty());
    UpdateSaleBillOutQty(*db, LinkedSaleBillIds(*db, 51));
    EXPECT_EQ(shipped(1, 1), "2"); // a void goods-out bill ships nothing, as in stock on hand
    EXPECT_EQ(shipped(1, 2), "0");
    EXPECT_EQ(shipped(1, 3), "0");
    EXPECT_EQ(shipped(2, 1), ""); // not asked for
    UpdateSaleBillOutQty(*db);
    EXPECT_EQ(shipped(1, 1), "2"); // the whole-table form agrees
    EXPECT_EQ(shipped(1, 2), "0");
    db->exec("update cqstockbill set FBillStatus=? where FInterID=51", {QStringLiteral("已打印")});
    UpdateSaleBillOutQty(*db, LinkedSaleBillIds(*db, 51));
    EXPECT_EQ(shipped(1, 1), "5"); // every other status counts
    EXPECT_EQ(shipped(1, 2), "8");

    // Deleting the goods-out bill 51: the ids are taken before its lines go.
    Db::Transaction tx(*db);
    const QList<qint64> notes = LinkedSaleBillIds(*db, 51);
    db->exec("delete from cqstockbill where FInterID=51");
    UpdateSaleBillOutQty(*db, notes);
    tx.commit();
    EXPECT_EQ(shipped(1, 1), "2");
    EXPECT_EQ(shipped(1, 2), "0"); // reset although its note is still shipped by bill 50

    UpdateSaleBillOutQty(*db);
    EXPECT_EQ(shipped(1, 1), "2");
    EXPECT_EQ(shipped(2, 1), "0");
    EXPECT_EQ(shipped(3, 1), "-3"); // the return keeps its own
}

} // namespace
