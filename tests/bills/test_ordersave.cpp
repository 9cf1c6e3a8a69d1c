// Storing a sales order without its window: delivered and open quantities counted afresh at
// every save, delivery lines following their order line when the lines are moved or swapped, a
// delivered line that cannot be dropped, and faults anywhere in the save that leave the order and
// the delivery notes as they were.

#include "BillTestSupport.h"

#include "bills/OrderBill.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

class OrderSaveTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::GRCBZERO, "0"},
              std::pair{&TSysParas::CON_LOWESTPRICE, "0"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }

    Db &app() { return data.db(); }

    struct Line {
        QString name;
        QString qty;
        int stored = 0; // the stored entry the line was loaded from
    };
    static BillDocument order(const std::vector<Line> &lines, const BillSaveResult *saved = nullptr)
    {
        BillDocument d;
        d.interId = saved ? saved->interId : QStringLiteral("0");
        d.loadedBillNo = saved ? saved->billNo : QString();
        d.loadedStamp = saved ? saved->saveStamp : QString();
        d.header = {{"fbillno", saved ? saved->billNo : QStringLiteral("DD-显示")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"fdate", QStringLiteral("2024-03-05")},
                    {"fzhidan", QStringLiteral("系统管理员")}};
        for (auto [field, caption] : {std::pair{"FXINGHAO", "产品名称"},
                                      {"FGUIGE", "规格"},
                                      {"FQTY", "订货数量"},
                                      {"FINTERID", "单据内码"},
                                      {"FENTRYID", "行号"}})
            // The bill's own id and line number are shown, never saved as line fields.
            d.columns.push_back({QString::fromLatin1(field), QString::fromUtf8(caption),
                                 !QString::fromLatin1(field).startsWith(QLatin1String("FIN")) &&
                                     !QString::fromLatin1(field).startsWith(QLatin1String("FEN"))});
        for (const Line &l : lines) {
            BillLine line;
            line.cells = {l.name, l.name.isEmpty() ? QString() : QStringLiteral("M6"), l.qty,
                          QString(), QString()};
            line.storedEntry = l.stored;
            d.lines.push_back(line);
        }
        return d;
    }

    // A delivery note `id` whose one line delivers `qty` against the order line.
    void deliver(qint64 id, const QString &orderId, int entry, double qty, const QString &name)
    {
        InsertBillRows(*db, id, 1,
                       {{"fbillno", QStringLiteral("XS-%1").arg(id)},
                        {"fcs", QStringLiteral("甲公司")},
                        {"FBillStatus", QStringLiteral("未打印")}},
                       {{{"fxinghao", name},
                         {"fguige", QStringLiteral("M6")},
                         {"fqty", qty},
                         {"FQuoteInterID", orderId.toLongLong()},
                         {"FQuoteEntryID", entry}}});
    }

    // Every line of the order: entry, product, quantity, delivered, open.
    QStringList lines(const QString &id)
    {
        QStringList out;
        Query q = db->query(QStringLiteral("select FEntryID,fxinghao,fqty,FOutQty,FNoOutQty from "
                                           "cqorderbill where FInterID=? order by FEntryID"),
                            {id.toLongLong()});
        while (q.next())
            out << QStringLiteral("%1 %2 %3/%4/%5")
                       .arg(q.text(0), q.text(1))
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toDouble());
        return out;
    }
    // The order line each delivery note's line quotes now.
    QString quotes(qint64 noteId)
    {
        return db->scalarText(QStringLiteral("select FQuoteEntryID from cqsalebill where "
                                             "FInterID=?"),
                              {noteId});
    }
};

// A new order is open at once; a re-save with the lines moved and an empty row dropped keeps
// what was delivered, on the line of its product.
TEST_F(OrderSaveTest, AReSaveKeepsWhatWasDeliveredOnTheLineOfItsProduct)
{
    const BillSaveResult first = SaveOrder(app(), order({{"螺丝", "10"}, {"螺母", "5"}}));
    ASSERT_TRUE(first.saved) << first.refusal.message.toStdString();
    EXPECT_EQ(lines(first.interId), (QStringList{"1 螺丝 10/0/10", "2 螺母 5/0/5"}));

    deliver(101, first.interId, 1, 4, QStringLiteral("螺丝"));
    const BillSaveResult again =
        SaveOrder(app(), order({{"", ""}, {"螺母", "5", 2}, {"螺丝", "10", 1}, {"", ""}}, &first));
    ASSERT_TRUE(again.saved) << again.refusal.message.toStdString();
    EXPECT_EQ(again.savedLines, (std::vector<int>{1, 2}));
    EXPECT_EQ(lines(first.interId), (QStringList{"1 螺母 5/0/5", "2 螺丝 10/4/6"}));
    EXPECT_EQ(quotes(101), QStringLiteral("2"));
}

// Two delivered lines that swap places take their delivery lines with them, whichever order the
// moves are written in.
TEST_F(OrderSaveTest, SwappedDeliveredLinesTakeTheirDeliveryLinesAlong)
{
    const BillSaveResult first =
        SaveOrder(app(), order({{"螺丝", "10"}, {"螺母", "5"}, {"垫片", "8"}}));
    ASSERT_TRUE(first.saved);
    deliver(101, first.interId, 1, 4, QStringLiteral("螺丝"));
    deliver(102, first.interId, 3, 1, QStringLiteral("垫片"));
    const BillSaveResult again =
        SaveOrder(app(), order({{"垫片", "8", 3}, {"螺母", "5", 2}, {"螺丝", "10", 1}}, &first));
    ASSERT_TRUE(again.saved) << again.refusal.message.toStdString();
    EXPECT_EQ(lines(first.interId), (QStringList{"1 垫片 8/1/7", "2 螺母 5/0/5", "3 螺丝 10/4/6"}));
    EXPECT_EQ(quotes(101), QStringLiteral("3"));
    EXPECT_EQ(quotes(102), QStringLiteral("1"));
}

// A line delivered against cannot be dropped, emptied or not: the refusal names the product and
// the delivery note, and nothing changes.
TEST_F(OrderSaveTest, ADeliveredLineCannotBeDropped)
{
    const BillSaveResult first = SaveOrder(app(), order({{"螺丝", "10"}, {"螺母", "5"}}));
    ASSERT_TRUE(first.saved);
    deliver(101, first.interId, 2, 1, QStringLiteral("螺母"));
    const BillSaveResult counted =
        SaveOrder(app(), order({{"螺丝", "10", 1}, {"螺母", "5", 2}}, &first)); // counts it
    ASSERT_TRUE(counted.saved);
    const QStringList before = lines(first.interId);
    for (const std::vector<Line> &typed : {std::vector<Line>{{"螺丝", "10", 1}},
                                           std::vector<Line>{{"螺丝", "10", 1}, {"", "", 2}}}) {
        const BillSaveResult r = SaveOrder(app(), order(typed, &counted));
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(
            r.refusal.message,
            QStringLiteral("产品【螺母 M6】已有送货单【XS-101】按本订单送货，不能从订单中删除！"));
        EXPECT_EQ(lines(first.interId), before);
        EXPECT_EQ(quotes(101), QStringLiteral("2"));
    }
    // A line nothing quotes may go.
    const BillSaveResult dropped = SaveOrder(app(), order({{"螺母", "5", 2}}, &counted));
    ASSERT_TRUE(dropped.saved) << dropped.refusal.message.toStdString();
    EXPECT_EQ(lines(first.interId), (QStringList{"1 螺母 5/1/4"}));
    EXPECT_EQ(quotes(101), QStringLiteral("1"));
}

// A fault anywhere in the save (a batch of line inserts, the link move, the recount, the log row)
// leaves the order and the delivery lines as they were, for a new and for a stored order; the
// same save run again stores it once.
TEST_F(OrderSaveTest, AFaultLeavesOrderAndDeliveryLinesAsTheyWere)
{
    struct Fault {
        const char *name;
        const char *statement;
        int nth;
        bool storedOnly; // only a re-save moves links
    };
    const Fault faults[] = {
        {"the 20 line inserts", "insert into cqorderbill", 1, false},
        {"link move", "update cqsalebill set FQuoteEntryID", 1, true},
        {"recount", "update cqorderbill set FOutQty", 1, false},
        {"log row", "insert into piOperation", 1, false},
    };
    std::vector<Line> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back({QStringLiteral("产品%1").arg(i), QString::number(i)});
    qint64 note = 100;
    for (bool stored : {false, true}) {
        for (const Fault &f : faults) {
            if (f.storedOnly && !stored)
                continue;
            SCOPED_TRACE(std::string(f.name) + (stored ? ", stored order" : ", new order"));
            BillDocument d = order(twenty);
            BillSaveResult first;
            if (stored) {
                first = SaveOrder(app(), order(twenty));
                ASSERT_TRUE(first.saved);
                deliver(++note, first.interId, 20, 3, QStringLiteral("产品20"));
                std::vector<Line> moved;
                for (int i = 20; i >= 1; --i)
                    moved.push_back({QStringLiteral("产品%1").arg(i), QString::number(i), i});
                d = order(moved, &first);
            }
            auto snapshot = [&] {
                return RowsOf(*db, {"select * from cqorderbill order by FInterID,FEntryID",
                                    "select * from cqsalebill order by FInterID,FEntryID",
                                    "select FItemID,FMemo from piOperation order by 1"});
            };
            const QStringList before = snapshot();
            int seen = 0;
            app().setStatementObserver([&](const QString &sql) {
                if (sql.startsWith(QString::fromLatin1(f.statement), Qt::CaseInsensitive) &&
                    ++seen == f.nth)
                    throw DbError(sql, QStringLiteral("injected fault"));
            });
            EXPECT_THROW(SaveOrder(app(), d), DbError);
            app().setStatementObserver(nullptr);
            EXPECT_GE(seen, f.nth);
            EXPECT_EQ(snapshot(), before);

            const BillSaveResult r = SaveOrder(app(), d);
            ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
            EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cqorderbill where "
                                                "FInterID=?"),
                                 {r.interId})
                          .toInt(),
                      20);
            EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from piOperation where FMemo=?"),
                                 {r.billNo})
                          .toInt(),
                      stored ? 2 : 1);
            if (stored) {
                EXPECT_EQ(quotes(note), QStringLiteral("1"));
                EXPECT_EQ(lines(r.interId).front(), QStringLiteral("1 产品20 20/3/17"));
            }
        }
    }
}

} // namespace
