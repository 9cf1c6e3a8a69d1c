// Default prices by every price source, the newest second price, and the automatic customer and
// product entries of a delivery-note save, on both engines.
#include "base/ProductPrice.h"

#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "db/Schema.h"
#include "masterdata/ProductRecord.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

class ProductPrice : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        saved = SysParas;
    }
    void TearDown() override
    {
        SysParas = saved;
        SchemaDbTest::TearDown();
    }
    void productClass(int id)
    {
        db->exec("insert into cqproductclass(FClassID,FParentID,FName) values (?,0,'类')", {id});
    }
    void product(int id, const QString &name, const QVariant &guige, const QString &code,
                 double base = 0)
    {
        db->exec("insert into cqproduct(FModelID,FClassID,FBianma,FXinghao,FGuige,FFactoryPrice,"
                 "FSalePrice1,FSalePrice2,FSalePrice3,FSalePrice4,FSalePrice5,FCBPrice) "
                 "values (?,1,?,?,?,?,?,?,?,?,?,?)",
                 {id, code, name, guige, base + 1, base + 11, base + 12, base + 13, base + 14,
                  base + 15, base + 0.5});
    }
    void customerClass(int id)
    {
        db->exec("insert into picuslink(FItemID,FParentID,fname,FIndex) values (?,0,?,0)",
                 {id, QStringLiteral("客户类%1").arg(id)});
        ResyncIdentity(*db, "picuslink", "FItemID");
    }
    void customer(int parent, const QString &name, const QString &priceStyle, int index = 1)
    {
        db->exec("insert into picuslink(FParentID,fname,fbianma,FPRICESTYLE,faddress,fphone,ffax,"
                 "flinker,FIndex) values (?,?,'KH1',?,'旧地址','111','222','张三',?)",
                 {parent, name, priceStyle, index});
    }
    void saleLine(int id, int entry, const QString &customer, const QString &name,
                  const QVariant &guige, double price, double price2)
    {
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fcs,fxinghao,fguige,fprice,"
                 "fprice2) values (?,?,1,?,?,?,?,?)",
                 {id, entry, customer, name, guige, price, price2});
    }
    QStringList rows(const QString &sql)
    {
        Query q = db->query(sql);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.text(i);
            out << cells.join("|");
        }
        return out;
    }
    TSysParas saved;
};

TEST_F(ProductPrice, EveryPriceSource)
{
    productClass(1);
    product(1, "ABC", "10X20", "P1");
    product(2, "螺丝", QVariant(), "P2", 100); // no size stored
    customerClass(1);
    customer(1, "华兴", "销售价3");
    customer(1, "老王", "成本价");
    customer(1, "怪客", "批发价");
    customer(1, "Acme", "出厂价");
    saleLine(1, 1, "华兴", "ABC", "10X20", 20, 2);
    saleLine(2, 1, "老王", "abc", "10x20", 21, 0);
    saleLine(2, 2, "老王", "ABC", "10X20", 0, 3); // no price: passed over
    saleLine(3, 1, "华兴", "ABC", "10X20", 22, 0);
    saleLine(3, 2, "华兴", "ABC", "other", 99, 9);
    saleLine(4, 1, "华兴", "螺丝", "", 123, 0);

    struct Case {
        const char *source;
        const char *name;
        const char *guige;
        const char *customer;
        const char *expected;
    } cases[] = {
        {"出厂价", "abc", "10x20", "", "1"}, // letter case does not matter
        {"销售价1", "ABC", "10X20", "", "11"},
        {"销售价2", "ABC", "10X20", "", "12"},
        {"销售价3", "ABC", "10X20", "", "13"},
        {"销售价4", "ABC", "10X20", "", "14"},
        {"销售价5", "ABC", "10X20", "", "15"},
        {"销售价1", "螺丝", "", "", "111"}, // a missing size is an empty one
        {"销售价1", "ABC", "10X2", "", ""},
        {"销售价1", "AB", "C10X20", "", ""},
        {"最近该产品售价", "abc", "10x20", "", "22"},
        {"最近该产品售价", "螺丝", "", "", "123"},
        {"最近该产品售价", "无此产品", "", "", ""},
        {"最近该客户售价", "ABC", "10X20", "老王", "21"},
        {"最近该客户售价", "ABC", "10X20", "华兴", "22"},
        {"最近该客户售价", "ABC", "10X20", "新客户", ""}, // no history: the caller keeps its own
        {"客户关联产品价格", "ABC", "10X20", "华兴", "13"},
        {"客户关联产品价格", "ABC", "10X20", "老王", "0.5"},
        {"客户关联产品价格", "ABC", "10X20", "acme", "1"},
        {"客户关联产品价格", "ABC", "10X20", "怪客", ""},
        {"客户关联产品价格", "ABC", "10X20", "无此客户", ""},
        {"客户关联产品价格", "ABC", "10X20", "客户类1", ""}, // a class row is no customer
        {"成本价", "ABC", "10X20", "", ""},                  // not a source of its own
        {"", "ABC", "10X20", "", ""},
    };
    for (const Case &c : cases) {
        SysParas.PriceSource = QString::fromUtf8(c.source);
        EXPECT_EQ(GetProductPrice(*db, QString::fromUtf8(c.name), QString::fromUtf8(c.guige),
                                  QString::fromUtf8(c.customer)),
                  QString::fromUtf8(c.expected))
            << c.source << " " << c.name << " " << c.customer;
    }

    EXPECT_EQ(GetLastSalePrice(*db, "abc", "10X20"), "3");
    EXPECT_EQ(GetLastSalePrice(*db, "ABC", "OTHER"), "9");
    EXPECT_EQ(GetLastSalePrice(*db, "螺丝", ""), "");
}

TEST_F(ProductPrice, AutoSaveCustomer)
{
    EXPECT_FALSE(AutoSaveCustomer(*db, "新客户", "K9", "地址", "电话", "", "李四"));
    EXPECT_TRUE(rows("select fname from picuslink").isEmpty()); // no class to put it in

    customerClass(3);
    customerClass(2);
    customer(2, "华兴", "销售价1", 4);
    // A known customer: the contact data the note holds replace the record's; a field the note
    // leaves empty (or blank) keeps the record's value, and the code stays.
    const QString huaxing =
        QStringLiteral("select fbianma,faddress,fphone,ffax,flinker from picuslink where "
                       "fname='华兴'");
    EXPECT_TRUE(AutoSaveCustomer(*db, "华兴", "NEW", "", " ", "", ""));
    EXPECT_EQ(rows(huaxing), QStringList{"KH1|旧地址|111|222|张三"});
    EXPECT_TRUE(AutoSaveCustomer(*db, "华兴", "NEW", "新地址", "139", "", ""));
    EXPECT_EQ(rows(huaxing), QStringList{"KH1|新地址|139|222|张三"});

    // An unknown one goes to the end of the first class, with its pinyin code.
    EXPECT_TRUE(AutoSaveCustomer(*db, "华北O'Hara", "K2", "北京", "010", "020", "王五"));
    EXPECT_TRUE(AutoSaveCustomer(*db, "华兴x", "K3", "", "", "", ""));
    EXPECT_EQ(
        rows("select FParentID,fname,FCSPYM,fbianma,faddress,fphone,ffax,flinker,FHide,"
             "FIndex from picuslink where FParentID<>0 order by FItemID"),
        (QStringList{"2|华兴||KH1|新地址|139|222|张三|0|4",
                     "2|华北O'Hara|HBO'Hara|K2|北京|010|020|王五|0|5", "2|华兴x|HXx|K3|||||0|6"}));
    // The name is found as the customer editor finds it: another letter case is the same
    // customer, whose contact data it updates.
    EXPECT_TRUE(AutoSaveCustomer(*db, "华兴X", "", "", "", "", ""));
    EXPECT_EQ(rows("select count(*) from picuslink where FParentID<>0"), QStringList{"3"});
}

TEST_F(ProductPrice, AutoSaveProduct)
{
    EXPECT_FALSE(AutoSaveProduct(*db, "P9", "描述", "新品", "1x1", "个"));
    EXPECT_TRUE(rows("select FModelID from cqproduct").isEmpty()); // no product class

    productClass(7);
    productClass(3);
    product(5, "ABC", "10X20", "P1");
    product(9, "abc", "d", "P2");
    product(2, "螺丝", QVariant(), "");
    struct Case {
        const char *what;
        const char *code, *name, *guige;
        bool added;
    } cases[] = {
        {"same pair in another case, with blanks", "Q1", " abc ", "10x20 ", false},
        {"size missing on both sides", "Q2", "螺丝", "", false},
        {"code of another product", "p1", "新品", "1x1", false},
        {"run together like another pair, but another pair", "Q3", "ab", "cd", true},
        {"new, without a code", "", "垫片", "M8", true},
        {"new", "Q4", "Ab", "C", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AutoSaveProduct(*db, c.code, "描述", c.name, c.guige, "个"), c.added) << c.what;
    EXPECT_EQ(rows("select FModelID,FClassID,FBianma,FName,FXinghao,FXINGHAOPYM,FGuige,FHide,"
                   "FUnit,FSalePrice1 from cqproduct where FModelID>9 order by FModelID"),
              (QStringList{"10|3|Q3|描述|ab|ab|cd|0|个|", "11|3||描述|垫片|DP|M8|0|个|",
                           "12|3|Q4|描述|Ab|Ab|C|0|个|"}));
}

TEST_F(ProductPrice, AutoSaveRefusalsLeaveTheCallersTransactionWhole)
{
    productClass(1);
    product(1, "ABC", "1", "P1");
    customerClass(1);
    Db::Transaction tx(*db);
    db->exec("insert into cqunit(FItemID,FName) values (1,'箱')");
    EXPECT_FALSE(AutoSaveProduct(*db, "", "", "abc", "1", ""));
    EXPECT_TRUE(AutoSaveProduct(*db, "", "", "新品", "1", ""));
    EXPECT_TRUE(AutoSaveCustomer(*db, "新客户", "", "", "", "", ""));
    EXPECT_NO_THROW(tx.commit());
    EXPECT_EQ(rows("select count(*) from cqunit"), QStringList{"1"});
    EXPECT_EQ(rows("select count(*) from cqproduct"), QStringList{"2"});

    // Rolled back with the caller's transaction.
    {
        Db::Transaction outer(*db);
        EXPECT_TRUE(AutoSaveProduct(*db, "", "", "另一品", "1", ""));
        EXPECT_TRUE(AutoSaveCustomer(*db, "又一客户", "", "", "", "", ""));
    }
    EXPECT_EQ(rows("select count(*) from cqproduct"), QStringList{"2"});
    EXPECT_EQ(rows("select count(*) from picuslink where FParentID<>0"), QStringList{"1"});
}

// A bill save adding a product races the product editor saving the same one on another
// workstation: whichever comes first adds it, the other finds it. Run many times, since a lost
// race shows only now and then.
TEST_F(ProductPrice, AutoSaveRacingTheProductEditorAddsTheProductOnce)
{
    productClass(1);
    const int rounds = db->isPg() ? 100 : 20;
    for (int round = 0; round < rounds; ++round) {
        const QString name = QStringLiteral("竞速%1").arg(round);
        std::atomic<int> ready{0};
        auto together = [&ready] {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
        };
        std::atomic<bool> failed{false};
        std::thread bill([&] {
            try {
                auto own = database->connect();
                together();
                RunWriteAction(*own, [&] { AutoSaveProduct(*own, "", "", name, "M6", "个"); });
            } catch (...) {
                failed = true;
            }
        });
        std::thread editor([&] {
            try {
                auto own = database->connect();
                together();
                const ProductSaveResult r =
                    SaveProduct(*own, {{"FXinghao", name}, {"FGuige", "M6"}, {"FUnit", "个"}}, 0, 1,
                                "1", false);
                Q_UNUSED(r);
            } catch (...) {
                failed = true;
            }
        });
        bill.join();
        editor.join();
        ASSERT_FALSE(failed) << "round " << round;
        ASSERT_EQ(db->scalar("select count(*) from cqproduct where FXinghao=?", {name}).toInt(), 1)
            << "round " << round;
    }
}

// The cost price of a product is its last line's cost, whatever the letter case or a NULL size,
// however many lines name it (across the statements a long bill takes) and whether or not
// earlier lines repeat the stored cost; every row of a product entered twice takes it; products
// named by no line keep theirs.
TEST_F(ProductPrice, CostPricesTakeEachProductsLastLine)
{
    productClass(1);
    product(1, "Bolt", "M6", "P1"); // stored cost 0.5
    product(2, "Nut", QVariant(), "P2");
    product(3, "Washer", "", "P3");
    product(4, "bolt", "m6", "P4"); // the same product entered again in other letters
    // A long bill: the washer on its first line only, then bolts and nuts in turn, each line's
    // cost its number.
    std::vector<LineCost> longBill = {{"washer", "", 2}};
    for (int i = 1; i < 450; ++i)
        longBill.push_back(i % 2 ? LineCost{"BOLT", "M6", double(i)} : LineCost{"nut", "", double(i)});
    const struct {
        const char *name;
        std::vector<LineCost> lines;
        const char *expected; // Bolt|Nut|Washer|bolt
    } cases[] = {
        {"one line each", {{"BOLT", "m6", 4}, {"nut", "", 6}}, "4|6|0.5|4"},
        {"the last of several",
         {{"Bolt", "M6", 7}, {"bolt", "M6", 0.5}, {"Bolt", "m6", 9}},
         "9|0.5|0.5|9"},
        {"an earlier line changes, the last repeats the stored cost",
         {{"Bolt", "M6", 3}, {"Bolt", "M6", 0.5}},
         "0.5|0.5|0.5|0.5"},
        {"another size is another product",
         {{"Bolt", "M8", 5}, {"Washer", "x", 5}},
         "0.5|0.5|0.5|0.5"},
        {"a long bill", longBill, "449|448|2|449"},
    };
    for (const auto &c : cases) {
        db->exec("update cqproduct set FCBPrice=0.5");
        UpdateCostPrices(*db, c.lines);
        EXPECT_EQ(rows("select FCBPrice from cqproduct order by FModelID").join('|'),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

} // namespace
