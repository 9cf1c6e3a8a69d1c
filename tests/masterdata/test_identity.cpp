// One identity rule for products (name and size apart, ASCII letter case aside, a
// missing size as an empty one) and one for customers (the name, case aside), asked by
// every routine that decides whether a record exists: the automatic entries of a delivery-note
// save, the editors' duplicate checks, the Excel import's row check and the price look-up. Each
// case goes through all of them, on both engines: they must agree.

#include "base/ProductPrice.h"
#include "base/SysParas.h"
#include "db/Schema.h"
#include "masterdata/PersonBooks.h"
#include "masterdata/ProductRecord.h"
#include "masterdata/SheetImport.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

using namespace vorda;

namespace {

// Fixture for the identity cases. Each test starts with one product class (FClassID 1), one
// customer-class row in picuslink (FItemID 1, FParentID 0) and no products. SysParas is saved and
// restored, so a test may change PriceSource freely.
class IdentityRule : public test::SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        // Copy taken before any test touches SysParas. TearDown writes it back, so one test's
        // price source cannot carry over into the next.
        saved_ = SysParas;
        for (const char *t : {"cqproductclass", "cqproduct", "picuslink"})
            db->exec(QStringLiteral("delete from ") + QLatin1String(t));
        db->exec("insert into cqproductclass(FClassID,FParentID,FName) values (1,0,'类')");
        db->exec("insert into picuslink(FItemID,FParentID,fname,FIndex) values (1,0,'客户类',0)");
        // Called after the row that sets FItemID explicitly, because the customer rows inserted
        // later leave FItemID out.
        ResyncIdentity(*db, "picuslink", "FItemID");
    }
    void TearDown() override
    {
        SysParas = saved_;
        SchemaDbTest::TearDown();
    }
    // Returns the first column of the first row as an int, for the count(*) checks.
    int count(const char *sql) { return db->scalar(QLatin1String(sql)).toInt(); }

    TSysParas saved_;
};

// Builds a row of `columns` empty cells and fills the given ones by 1-based column number. For
// example, sheetRow(6, {{1, "华兴"}}) gives "华兴" followed by five empty strings.
QStringList sheetRow(int columns, std::initializer_list<std::pair<int, QString>> cells)
{
    QStringList row;
    for (int c = 0; c < columns; ++c)
        row << QString();
    for (const auto &[column, text] : cells)
        row[column - 1] = text;
    return row;
}

TEST_F(IdentityRule, ProductsAgreeEverywhere)
{
    struct Case {
        const char *what;
        // QVariant rather than QString, so that a default QVariant() is bound as a real NULL in
        // the insert.
        QVariant storedName, storedGuige; // the product on file
        QString name, guige;              // the product asked about
        bool same;
    };
    // The two "run together" pairs guard against comparing name and size joined: "AB"+"C" and
    // "A"+"BC" both give "ABC", yet they are different products.
    const Case cases[] = {
        {"letter case", "ABC Bolt", "10X20", "abc bolt", "10x20", true},
        {"name and guige run together to the same text", "AB", "C", "A", "BC", false},
        {"the other way round", "A", "BC", "AB", "C", false},
        {"Chinese, run together", "扳手", "10寸", "扳", "手10寸", false},
        {"a NULL size is an empty one", "螺丝", QVariant(), "螺丝", "", true},
        {"an empty size asked as none", "螺丝", "", "螺丝", QString(), true},
        {"a NULL size is no other one", "Bolt", QVariant(), "Bolt", "M6", false},
        {"only the size differs in case", "Nut", "m8", "Nut", "M8", true},
    };
    // With this price source, the price look-up of a matching product is expected to return the
    // stored FSalePrice1, 7.5.
    SysParas.PriceSource = QStringLiteral("销售价1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the stored product alone, as FModelID 1.
        db->exec("delete from cqproduct");
        db->exec("insert into cqproduct(FModelID,FClassID,FXinghao,FGuige,FSalePrice1,FUnit) "
                 "values (1,1,?,?,7.5,'个')",
                 {c.storedName, c.storedGuige});

        // The call reports whether it added a record, so it must add exactly when the asked
        // product is not the stored one.
        const bool added = AutoSaveProduct(*db, QString(), QString(), c.name, c.guige, "个");
        EXPECT_EQ(added, !c.same) << "automatic entry";
        // Removes whatever the automatic entry added, so the editor, import and price checks below
        // see only FModelID 1.
        db->exec("delete from cqproduct where FModelID<>1");

        const ProductTexts texts{{QStringLiteral("FXinghao"), c.name},
                                 {QStringLiteral("FGuige"), c.guige},
                                 {QStringLiteral("FUnit"), QStringLiteral("个")}};
        // Id 0 stands for a new product. A duplicate is reported as a check whose number is 15.
        const std::optional<ProductCheck> check = CheckProduct(*db, texts, 0, "1");
        EXPECT_EQ(check && check->number == 15, c.same) << "editor";
        // The product itself being edited is no duplicate of itself.
        EXPECT_FALSE(CheckProduct(*db, texts, 1, "1")) << "editor, same product";

        SheetImport import(ImportKind::Products);
        import.loadExisting(*db);
        // A product sheet row has 37 columns, with the name in column 4 and the size in column 5.
        EXPECT_EQ(import.checkRow(sheetRow(37, {{4, c.name}, {5, c.guige}})) ==
                      ImportRowMark::Existing,
                  c.same)
            << "import";

        EXPECT_EQ(GetProductPrice(*db, c.name, c.guige, QString()),
                  c.same ? QStringLiteral("7.5") : QString())
            << "price look-up";

        // A sale bill line for the stored product with fprice 3 and fprice2 4. Only the second
        // price is expected back.
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fcs,fxinghao,fguige,fprice,"
                 "fprice2) values (1,1,1,'甲',?,?,3,4)",
                 {c.storedName, c.storedGuige});
        EXPECT_EQ(GetLastSalePrice(*db, c.name, c.guige), c.same ? QStringLiteral("4") : QString())
            << "latest second price";
        // Cleared so the next case finds only its own bill line.
        db->exec("delete from cqsalebill");
    }
}

TEST_F(IdentityRule, CustomersAgreeEverywhere)
{
    struct Case {
        const char *what;
        QString stored, asked;
        bool same;
    };
    const Case cases[] = {
        {"letter case", "ABC Trading", "abc trading", true},
        {"exactly", "华兴", "华兴", true},
        {"another name", "华兴", "华兴二厂", false},
        {"a class of that name is no customer", QString(), "客户类", false},
    };
    // With this source the price follows the customer's FPRICESTYLE. 销售价2 selects FSalePrice2,
    // which is 22 for product P/S.
    SysParas.PriceSource = QStringLiteral("客户关联产品价格");
    // One product shared by all customer cases. Its FSalePrice2 of 22 is what a found customer's
    // price level yields.
    db->exec("insert into cqproduct(FModelID,FClassID,FXinghao,FGuige,FSalePrice2) "
             "values (1,1,'P','S',22)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps only the class row (FParentID 0), dropping the previous case's customers.
        db->exec("delete from picuslink where FParentID<>0");
        // A null stored name means no customer at all. Only the class row named 客户类 is on file.
        if (!c.stored.isNull())
            db->exec("insert into picuslink(FParentID,fname,FPRICESTYLE,FIndex) "
                     "values (1,?,'销售价2',1)",
                     {c.stored});
        const int before = count("select count(*) from picuslink where FParentID<>0");

        // Expected to return true whether it adds the customer or finds an existing one. The row
        // count below tells the two apart.
        EXPECT_TRUE(
            AutoSaveCustomer(*db, c.asked, QString(), "地址", QString(), QString(), QString()));
        EXPECT_EQ(count("select count(*) from picuslink where FParentID<>0"),
                  before + (c.same ? 0 : 1))
            << "automatic entry";
        // Keeps only the oldest customer, removing the one the automatic entry may have added. The
        // later checks then see the stored customer alone.
        db->exec("delete from picuslink where FParentID<>0 and FItemID not in "
                 "(select min(FItemID) from picuslink where FParentID<>0)");
        // In the class-only case, the automatic entry's row is the only customer and would be
        // found by the checks, so it goes too.
        if (c.stored.isNull())
            db->exec("delete from picuslink where FParentID<>0");

        const PersonTexts texts{{QStringLiteral("fname"), c.asked}};
        // Id 0 asks as for a new customer, so any customer of that name counts as a duplicate.
        const std::optional<PersonCheck> check = CheckPerson(*db, PersonBook::Customers, texts, 0);
        EXPECT_EQ(check.has_value(), c.same) << "editor";

        SheetImport import(ImportKind::Customers);
        import.loadExisting(*db);
        // A customer sheet row has six columns, with the name in column 1.
        EXPECT_EQ(import.checkRow(sheetRow(6, {{1, c.asked}})) == ImportRowMark::Existing, c.same)
            << "import";

        EXPECT_EQ(GetProductPrice(*db, "P", "S", c.asked),
                  c.same ? QStringLiteral("22") : QString())
            << "price look-up by the customer's price level";
    }
}

} // namespace
