// Reading bills for the editors, without a window: a stored bill as it is shown, previous and next
// bills, the edit gate by status and right, header titles, editor choice and drop-down lists,
// and the header heights remembered in setting.ini.

#include "BillTestSupport.h"

#include "base/BillNo.h"
#include "base/Ini.h"
#include "bills/BillHeader.h"
#include "bills/BillStore.h"
#include "bills/BillTitles.h"
#include "bills/LineEditors.h"

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// Fixture over the bill database: every test inserts its own rows, so the expectations below
// depend only on what that test stores.
class BillStoreTest : public BillDbTest {
protected:
    // Kind passed to each store call here; neighbours, numbering and the edit gate are judged for
    // delivery notes only.
    const BillTraits &note = DeliveryNoteTraits();

    // Looks up the column position by name in lineFields, then reads that cell from the chosen
    // line. A missing name fails the expectation and yields an empty string, so one bad field does
    // not stop the loop over the other cases.
    QString lineValue(const StoredBill &bill, size_t line, const QString &field)
    {
        // QStringList::indexOf compares with case by default, so the field must be spelled as
        // lineFields holds it.
        const int i = bill.lineFields.indexOf(field);
        EXPECT_GE(i, 0) << field.toStdString();
        // The negative check comes before the cast because -1 cast to size_t would index far past
        // the row.
        return i < 0 ? QString() : bill.lines.at(line).at(size_t(i));
    }
};

TEST_F(BillStoreTest, StoredBillShowsHeaderAsStoredAndLinesWithTheirMasks)
{
    // Each line field takes its own mask. For example FWeight 2.25 under "#0.0" shows "2.3", fqty
    // 1234.5 under "#0.000" shows "1234.500", and fprice 1234.5 under "#,##0.00" shows "1,234.50".
    SysParas.qtyround = QStringLiteral("#0.000");
    SysParas.priceround = QStringLiteral("#,##0.00");
    SysParas.jineround = QStringLiteral("#,##0.00");
    SysParas.weighrround = QStringLiteral("#0.0");
    // Bill 7 has one printed header and two lines. The first line has nonzero values and the
    // second has zeros and a NULL, so both ways a cell is shown can be checked.
    InsertBillRows(*db, 7, 1,
                   {{"fbillno", QStringLiteral("XS-0007")},
                    {"fcs", QStringLiteral(" 甲公司 ")},
                    {"FDate", QStringLiteral("2024-03-05")},
                    {"fzhidantime", QStringLiteral("2024-03-05 08:09:10")},
                    {"FSelfShoukuanAmount", 120.5},
                    {"FBillStatus", QStringLiteral("已打印")}},
                   {
                       // Stored out of order: lines come in FEntryID order regardless.
                       {{"fxinghao", QStringLiteral("螺丝")},
                        {"fqty", 1234.5},
                        {"fprice", 1234.5},
                        {"famount", 1524107.25},
                        {"FWeight", 2.25},
                        {"FShuilv", 0.17},
                        {"FJIANQTY", 0.0},
                        {"FLABELQTY", QStringLiteral("0")},
                        {"FZhekou", 9.5},
                        {"FQuoteInterID", 0}},
                       {{"fxinghao", QStringLiteral("垫片")},
                        {"fqty", 0.0},
                        {"fprice", 0.0},
                        {"famount", 0.0},
                        {"FWeight", 0.0},
                        {"FShuilv", 0.0},
                        {"FGRCB", QVariant(QMetaType::fromType<double>())}},
                   });
    // The bill id is given as text, as the editors hold it.
    const StoredBill bill = LoadStoredBill(*db, note, QStringLiteral("7"));
    ASSERT_TRUE(bill.found());
    ASSERT_EQ(bill.lines.size(), 2u);
    // Header keys are found whatever their case: the row was stored with "fbillno" and "FDate" and
    // is read back as "FBILLNO" and "fdate".
    EXPECT_EQ(bill.headerValue("FBILLNO"), "XS-0007");
    EXPECT_EQ(bill.headerValue("fcs"), " 甲公司 "); // exactly as stored
    EXPECT_EQ(bill.headerValue("fdate"), "2024-03-05");
    EXPECT_EQ(bill.headerValue("fzhidantime"), "2024-03-05 08:09:10");
    // Header numbers take no mask: 120.5 comes back as "120.5", not "120.50".
    EXPECT_EQ(bill.headerValue("FSelfShoukuanAmount"), "120.5");
    EXPECT_EQ(bill.headerValue("fbillstatus"), "已打印");

    struct Case {
        size_t line;
        const char *field;
        const char *shown;
    };
    const Case cases[] = {
        {0, "fentryid", "1"},
        {0, "fxinghao", "螺丝"},
        {0, "fqty", "1234.500"},
        {0, "fprice", "1,234.50"},
        {0, "famount", "1,524,107.25"},
        {0, "FWeight", "2.3"},
        {0, "FShuilv", "0.17"},
        {0, "FJIANQTY", "0"}, // pieces are shown as stored, 0 too
        {0, "FLABELQTY", "0"},
        {0, "FZhekou", "9.50"},
        {0, "FQuoteInterID", "0"},
        {1, "fentryid", "2"},
        {1, "fqty", ""},
        {1, "fprice", ""}, // a stored 0 is an empty cell
        {1, "famount", ""},
        {1, "FWeight", ""},
        {1, "FShuilv", ""},
        {1, "FGRCB", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lineValue(bill, c.line, c.field), QString::fromUtf8(c.shown))
            << c.line << " " << c.field;

    // An id with no row gives a bill whose found() is false, not an error.
    EXPECT_FALSE(LoadStoredBill(*db, note, QStringLiteral("8")).found());
    // An id carrying extra text after the number matches no bill at all, rather than every bill.
    EXPECT_FALSE(LoadStoredBill(*db, note, QStringLiteral("7 or 1=1")).found());
}

TEST_F(BillStoreTest, PreviousAndNextStayWithTheKindAndSayWhenThereIsNone)
{
    // With no notes stored, both directions give kNoPreNextBill.
    EXPECT_EQ(GetPreNextBill(*db, note, 1, "0"), kNoPreNextBill);
    EXPECT_EQ(GetPreNextBill(*db, note, 2, "0"), kNoPreNextBill);

    for (int id : {5, 9, 12})
        InsertDeliveryNote(*db, id);
    // The last argument stores bill 10 as another kind, so the walk among notes must skip it.
    InsertDeliveryNote(*db, 10, 1, QStringLiteral("未打印"), 2); // a sales return between them
    struct Case {
        int kind;
        const char *from;
        const char *to;
    };
    // Kind 1 steps to the older note and kind 2 to the newer. Stepping past either end gives
    // "-999". For example, from 12 kind 1 lands on 9, not 10.
    const Case cases[] = {
        {1, "0", "12"},    {2, "0", "12"}, // a new bill leads to the newest note both ways
        {2, "9", "12"},    {1, "12", "9"}, // the return 10 is passed over
        {2, "12", "-999"}, {1, "5", "-999"}, {2, "5", "9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPreNextBill(*db, note, c.kind, c.from), c.to) << c.kind << " " << c.from;
}

TEST_F(BillStoreTest, EditGateByStoredStatusAndReopenRight)
{
    struct Case {
        const char *status;
        bool reopenRight;
        EditGate gate;
    };
    // Only printed, signed-back and paid notes need the reopen right. Unknown and empty statuses
    // stay editable, and a void note is refused even to a clerk holding that right.
    const Case cases[] = {
        {"未打印", false, EditGate::Allowed},         {"", false, EditGate::Allowed},
        {"其它", false, EditGate::Allowed},           {"已打印", false, EditGate::NoReopenRight},
        {" 已签回 ", false, EditGate::NoReopenRight}, // judged by its trimmed text
        {"已收款", false, EditGate::NoReopenRight},   {"已打印", true, EditGate::Allowed},
        {"已收款", true, EditGate::Allowed},          {"已作废", true, EditGate::Void},
    };
    // Each case stores a fresh note under the next id, so no status is read back from an earlier
    // case.
    int id = 0;
    for (const Case &c : cases) {
        InsertDeliveryNote(*db, ++id, 1, QString::fromUtf8(c.status));
        // The cases with reopenRight log in holding 110214 as well as 110211. That extra right is
        // what turns NoReopenRight into Allowed.
        if (c.reopenRight)
            loginAsClerk({110211, 110214});
        else
            loginAsClerk({110211});
        EXPECT_EQ(CheckEditGate(*db, note, QString::number(id)), c.gate) << c.status;
    }
    // A new bill needs no check; an administrator still cannot edit a void bill.
    EXPECT_EQ(CheckEditGate(*db, note, "0"), EditGate::Allowed);
    // After the loop, id is the void note, the last case.
    loginAs(QStringLiteral("系统管理员"));
    // Even the administrator gets Void here, so the gate checks for void before it looks at
    // rights.
    EXPECT_EQ(CheckEditGate(*db, note, QString::number(id)), EditGate::Void);
}

TEST_F(BillStoreTest, NewBillNumberCarriesTheCodeOfTheNamedCustomer)
{
    // The customer Acme carries the code AC, which the number style set next takes into the bill
    // number.
    InsertCustomer(*db, QStringLiteral("Acme"), QStringLiteral("AC"));
    SysParas.BILLNOSTYLE = QStringLiteral("9");
    const QString withCode = GetNewBillNo(*db, 103, QStringLiteral("AC"));
    // The name is trimmed and matched without case, so " acme " finds Acme. The comparison holds
    // only because computing a new number twice gives the same text.
    EXPECT_EQ(NewBillNumber(*db, note, QStringLiteral(" acme ")), withCode);
    // An unknown name and an empty one both fall back to the number without a customer code.
    EXPECT_EQ(NewBillNumber(*db, note, QStringLiteral("不存在")), GetNewBillNo(*db, 103, ""));
    EXPECT_EQ(NewBillNumber(*db, note, QString()), GetNewBillNo(*db, 103, ""));
}

TEST_F(BillStoreTest, DistinctValuesLeaveOutEmptyAndMissingOnes)
{
    // The driver column holds a duplicate, an empty text, a NULL and a value with a leading space.
    InsertBillRows(*db, 1, 1, {},
                   {{{"fsiji", QStringLiteral("王")}},
                    {{"fsiji", QStringLiteral("")}},
                    {{"fsiji", QVariant(QMetaType::fromType<QString>())}},
                    {{"fsiji", QStringLiteral("李")}},
                    {{"fsiji", QStringLiteral("王")}},
                    {{"fsiji", QStringLiteral(" 赵")}}});
    const QStringList values =
        DistinctColumnValues(*db, QStringLiteral("cqsalebill"), QStringLiteral("fsiji"));
    QStringList expected{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral(" 赵")};
    // Three values remain: the duplicate 王 is kept once, empty and NULL are dropped, and " 赵"
    // keeps its space. Order is not fixed, so each value is checked with contains.
    EXPECT_EQ(values.size(), 3);
    for (const QString &e : expected)
        EXPECT_TRUE(values.contains(e)) << e.toStdString();
    // A column holding no values at all gives an empty list.
    EXPECT_TRUE(DistinctColumnValues(*db, QStringLiteral("cqsalebill"), QStringLiteral("fchepai"))
                    .isEmpty());
}

TEST_F(BillStoreTest, TitleLabelsTakeTheirTextAndFontWithDefaults)
{
    // Writes caption, original caption, font size, name, colour and style into row n of the
    // header-caption settings for delivery notes.
    auto set = [&](int n, const QVariant &text, const QVariant &original, const QVariant &size,
                   const QVariant &name, const QVariant &colour, const QVariant &style) {
        db->exec(QStringLiteral("update picxGridsetting set fshowname=?,FStr1=?,FFONTSIZE=?,"
                                "FFONTNAME=?,FFONTCOLOR=?,FFONTSTYLE=? where ftablename=? and "
                                "FColID=?"),
                 {text, original, size, name, colour, style, QStringLiteral("送货单表头文字"), n});
    };
    // A NULL text, for settings left unset.
    const QVariant none(QMetaType::fromType<QString>());
    set(1, QStringLiteral(" 单号: "), QStringLiteral("送货单号:"), QStringLiteral("12"),
        QStringLiteral("SimSun"), QStringLiteral("Red"), QStringLiteral("[fsBold,fsUnderline]"));
    set(2, QStringLiteral("  "), QStringLiteral("客户:"), QStringLiteral("1"), none, none,
        QStringLiteral("FSBOLD"));
    set(3, QString(), QString(), QStringLiteral("9"), none, none, none); // nothing to show
    set(4, QStringLiteral("电话:"), QString(), QString(), QString(), QStringLiteral("Purplish"),
        QStringLiteral("fsItalic"));
    // Row 25 lies outside the numbered labels and must be ignored.
    db->exec(QStringLiteral("insert into picxGridsetting(ftablename,fshowname,FColID) "
                            "values(?,?,?)"),
             {QStringLiteral("送货单表头文字"), QStringLiteral("多余"), 25});

    // Keyed by label number, so each label is checked on its own whatever order they load in.
    std::map<int, BillTitleLabel> labels;
    for (const BillTitleLabel &l : LoadBillTitles(*db, QStringLiteral("送货单表头文字")))
        labels[l.number] = l;
    EXPECT_EQ(labels.size(), 23u); // 24 rows, label 3 empty, 25 out of range
    EXPECT_EQ(labels.count(3), 0u);
    EXPECT_EQ(labels.count(25), 0u);

    // Label 1 has its caption trimmed, "Red" read as 255,0,0, and both names in the bracketed
    // style list taken.
    const BillTitleLabel &one = labels.at(1);
    EXPECT_EQ(one.text, "单号:");
    EXPECT_EQ(one.fontName, "SimSun");
    EXPECT_EQ(one.fontSize, 12);
    ASSERT_TRUE(one.colour);
    EXPECT_EQ(*one.colour, (Rgb{255, 0, 0}));
    EXPECT_TRUE(one.bold && one.underline && !one.italic);

    // Label 2 has a blank caption, so the original caption is used. A size of 1 comes back as 8, a
    // missing font name as TAHOMA, and a missing colour as black.
    const BillTitleLabel &two = labels.at(2);
    EXPECT_EQ(two.text, "客户:"); // the original caption when the caption is blank
    EXPECT_EQ(two.fontSize, 8);
    EXPECT_EQ(two.fontName, "TAHOMA");
    ASSERT_TRUE(two.colour);
    EXPECT_EQ(*two.colour, (Rgb{0, 0, 0}));
    EXPECT_FALSE(two.bold); // style names count only as written

    // An unknown colour name leaves colour empty rather than black, and the style still applies.
    const BillTitleLabel &four = labels.at(4);
    EXPECT_FALSE(four.colour); // no such colour: the label keeps its own
    EXPECT_TRUE(four.italic);
    // Label 24 was not set here and keeps the caption already stored for it.
    EXPECT_EQ(labels.at(24).text, "备注4:");
}

TEST(LineEditors, EditorByLayoutTypeThenByField)
{
    struct Case {
        const char *type;
        const char *field;
        const char *rem;
        LineEditorKind kind;
    };
    // The layout type decides first, and must match with its case. With no type, the field decides
    // without case: fxinghaopym gets the grid drop-down, and FDESCRIPTION up to FDESCRIPTION9 get
    // a combo only when rem is "1". FDESCRIPTION10 does not.
    const Case cases[] = {
        {"edFloat", "FQTY", "0", LineEditorKind::Float},
        {"edfloat", "FQTY", "0", LineEditorKind::Default}, // compared with its case
        {"edDateEdit", "FDESCRIPTION4", "1", LineEditorKind::Date},
        {"edEditBtn", "FBIANMA", "0", LineEditorKind::EditBtn},
        {"edComboEdit", "FXINGHAOPYM", "0", LineEditorKind::Combo},
        {"", "fxinghaopym", "0", LineEditorKind::GridDropDown},
        {"", "FDESCRIPTION", "1", LineEditorKind::Combo},
        {"", "fdescription9", "1", LineEditorKind::Combo},
        {"", "FDESCRIPTION5", "0", LineEditorKind::Default},
        {"", "FDESCRIPTION10", "1", LineEditorKind::Default},
        {"", "FNAME", "1", LineEditorKind::Default},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseLineEditor(c.type, c.field, c.rem), c.kind) << c.type << " " << c.field;
}

TEST_F(BillStoreTest, ComboListsFollowTheSourceTheLineAndTheCustomer)
{
    InsertProduct(*db, 1, "A1", "ab", "S1", "个", "不锈钢螺丝");
    InsertProduct(*db, 2, "A2", "CD", "S2", "个", "垫片");
    InsertProduct(*db, 3, "A3", "ef", "S3", "个", "螺丝钉");
    // Bill 1 for 甲公司 has two lines whose name is ab in different case, plus zz. Bill 2 for 乙 has
    // ab too, so both the customer and the name filter can be seen.
    InsertBillRows(*db, 1, 1, {{"fcs", QStringLiteral("甲公司")}},
                   {{{"fxinghao", QStringLiteral("AB")}, {"fguige", QStringLiteral("X1")}},
                    {{"fxinghao", QStringLiteral("ab")}, {"fguige", QStringLiteral("X2")}},
                    {{"fxinghao", QStringLiteral("zz")}, {"fguige", QStringLiteral("X9")}}});
    InsertBillRows(*db, 2, 1, {{"fcs", QStringLiteral("乙")}},
                   {{{"fxinghao", QStringLiteral("ab")}, {"fguige", QStringLiteral("Y1")}}});
    // Units are inserted 箱 first, yet the list later comes back 个 then 箱.
    db->exec(QStringLiteral("insert into cqUnit(FItemID,FName) values(2,'箱'),(1,'个')"));

    LineComboContext c;
    c.lineTable = QStringLiteral("cqsalebill");
    c.xsdqslzy = QStringLiteral("3");
    c.customer = QStringLiteral("甲");
    c.productName = QStringLiteral("ab");
    // Under "3" the sizes come from past lines: the customer is matched on part of its name, and
    // ab matches AB without case. So X1 and X2 come back, but not 乙's Y1 or zz's X9.
    EXPECT_EQ(LineComboItems(*db, "FGUIGE", c), (QStringList{"X1", "X2"}));

    c.xsdqslzy = QStringLiteral("1");
    c.description = QStringLiteral("螺丝");
    // Under "1" names come from products whose description contains 螺丝: 不锈钢螺丝 and 螺丝钉, not 垫片.
    EXPECT_EQ(LineComboItems(*db, "fxinghao", c), (QStringList{"ab", "ef"}));
    c.description.clear();
    // With no description filter, all three products are offered.
    EXPECT_EQ(LineComboItems(*db, "FXINGHAO", c).size(), 3);

    // A customer name with a wildcard character is taken literally.
    c.xsdqslzy = QStringLiteral("3");
    c.productName.clear();
    c.customer = QStringLiteral("%");
    // "%" matches no customer, since 甲公司 and 乙 both hold no such character.
    EXPECT_TRUE(LineComboItems(*db, "FGUIGE", c).isEmpty());

    // Unit lists come from the unit table whatever the source or customer.
    EXPECT_EQ(LineComboItems(*db, "FUNIT2", c), (QStringList{"个", "箱"}));
    EXPECT_TRUE(LineComboItems(*db, "FBATCHNO", c).isEmpty()); // a field without a list
    c.xsdqslzy = QStringLiteral("4");
    EXPECT_TRUE(LineComboItems(*db, "FNAME", c).isEmpty()); // no source, no list
}

// Under "2" the lists come from the distinct products of every past line, walked on an index
// of the line tables that have one (the stock lines: read from their carried totals): a NULL
// text counts as empty, a product typed on many lines is offered once, a tab inside a text does
// not split it, a void bill's products count and a deleted line's do not, and the order is the
// pinyin's. Tables without that index give the same lists.
TEST_F(BillStoreTest, PastLineListsOfferEachProductOnceInPinyinOrder)
{
    // A NULL text, for line cells left unset.
    const QVariant null(QMetaType::fromType<QString>());
    auto line = [](const QVariant &pym, const QVariant &code, const QVariant &description,
                   const QVariant &name, const QVariant &size) {
        // Builds one line's cells for code, pinyin, description, name and size.
        return Values{{"FXINGHAOPYM", pym},
                      {"fbianma", code},
                      {"fname", description},
                      {"fxinghao", name},
                      {"fguige", size}};
    };
    const std::vector<Values> lines = {
        line("ls", "A1", "不锈钢螺丝", "螺丝", "M8"),
        line("ls", "A1", "不锈钢螺丝", "螺丝", "M6"),
        line(null, "B2", "垫片", "垫片", null),
        line("ls", "A1", "不锈钢螺丝", "螺丝", "M6"),
        line("ab", "C\tD", "", "AB", "x"),
        line("ab2", "E5", "螺丝钉", "ab", "Y"),
    };
    using Item = QStringList;
    // Each row has seven cells: two empty, then code, pinyin, description, name and size. The
    // duplicate M6 line appears once, and the NULL pinyin, read as empty, sorts first.
    const std::vector<Item> products = {
        {"", "", "B2", "", "垫片", "垫片", ""},
        {"", "", "C\tD", "ab", "", "AB", "x"},
        {"", "", "E5", "ab2", "螺丝钉", "ab", "Y"},
        {"", "", "A1", "ls", "不锈钢螺丝", "螺丝", "M6"},
        {"", "", "A1", "ls", "不锈钢螺丝", "螺丝", "M8"},
    };
    // The same lines go into each line table, which is cleared first, so every table must give
    // identical lists.
    for (const char *table : {"cqsalebill", "cqstockbill", "cqstockbillWJ"}) {
        SCOPED_TRACE(table);
        db->exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
        InsertTableRows(*db, QString::fromLatin1(table), 1, 1, {{"fbillno", "X-1"}}, lines);
        EXPECT_EQ(LoadProductDropDownItems(*db, table, "2", QString()), products);

        LineComboContext c;
        c.lineTable = QString::fromLatin1(table);
        c.xsdqslzy = QStringLiteral("2");
        // Descriptions are offered once each, and the empty one from C\tD is left out.
        EXPECT_EQ(LineComboItems(*db, "FNAME", c), (QStringList{"不锈钢螺丝", "垫片", "螺丝钉"}));
        c.description = QStringLiteral("螺丝");
        // A description filter keeps names whose description contains it: 螺丝钉 gives ab and 不锈钢螺丝
        // gives 螺丝.
        EXPECT_EQ(LineComboItems(*db, "FXINGHAO", c), (QStringList{"ab", "螺丝"}));
        c.description.clear();
        // AB and ab are both kept, so names are distinct with their case.
        EXPECT_EQ(LineComboItems(*db, "FXINGHAO", c), (QStringList{"AB", "ab", "垫片", "螺丝"}));
        c.productName = QStringLiteral("AB");
        // The name filter ignores case here: AB picks up x from AB and Y from ab.
        EXPECT_EQ(LineComboItems(*db, "FGUIGE", c), (QStringList{"Y", "x"}));
        c.productName.clear();
        // The NULL size of 垫片 is left out, and M6 appears once.
        EXPECT_EQ(LineComboItems(*db, "FGUIGE", c), (QStringList{"M6", "M8", "Y", "x"}));

        // A void bill's products were typed too; those of lines deleted since are not offered.
        InsertTableRows(*db, QString::fromLatin1(table), 2, 1,
                        {{"fbillno", "X-2"}, {"FBillStatus", QStringLiteral("已作废")}},
                        {line("zf", "Z9", "作废品", "作废品", "1")});
        // The void bill's product joins at the end, after the earlier ones in pinyin order.
        auto withVoid = products;
        withVoid.push_back({"", "", "Z9", "zf", "作废品", "作废品", "1"});
        EXPECT_EQ(LoadProductDropDownItems(*db, table, "2", QString()), withVoid);
        // Once bill 2's lines are deleted, its product leaves the list again.
        db->exec(QStringLiteral("delete from ") + QString::fromLatin1(table) +
                 QStringLiteral(" where FInterID=2"));
        EXPECT_EQ(LoadProductDropDownItems(*db, table, "2", QString()), products);
    }
}

// The goods-in lines offer the dimensions typed before, each once, without the empty ones.
TEST_F(BillStoreTest, DimensionListsHoldTheValuesTypedBefore)
{
    const QVariant null(QMetaType::fromType<QString>());
    // The dimension columns hold repeats, empty texts and NULLs.
    InsertTableRows(*db, QStringLiteral("cqstockbill"), 1, 1, {{"fbillno", "X-1"}},
                    {{{"fguige1", "10"}, {"fguige3", "红"}},
                     {{"fguige1", ""}, {"fguige3", null}},
                     {{"fguige1", null}},
                     {{"fguige1", "2"}, {"fguige3", "红"}},
                     {{"fguige1", "10"}}});
    LineComboContext c;
    c.lineTable = QStringLiteral("cqstockbill");
    // The source does not change dimension lists: 1, 2 and 3 all give the same values.
    for (const char *source : {"1", "2", "3"}) {
        c.xsdqslzy = QString::fromLatin1(source);
        // "10" is kept once and comes before "2"; empty and NULL entries are dropped.
        EXPECT_EQ(LineComboItems(*db, "FGUIGE1", c), (QStringList{"10", "2"}));
        EXPECT_EQ(LineComboItems(*db, "FGUIGE3", c), (QStringList{"红"}));
        // A dimension never typed gives an empty list.
        EXPECT_TRUE(LineComboItems(*db, "FGUIGE5", c).isEmpty());
    }
}

TEST_F(BillStoreTest, ProductDropDownFromProductsOrPastLines)
{
    // Product 2 is inserted before product 1, yet product 1 comes first in the list.
    InsertProduct(*db, 2, "B2", "垫片", "M8");
    InsertProduct(*db, 1, "A1", "螺丝", "M6");
    InsertBillRows(*db, 1, 1, {{"fcs", QStringLiteral("甲公司")}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"fguige", QStringLiteral("M6")},
                     {"FXINGHAOPYM", QStringLiteral("ls")}}});
    const auto all = LoadProductDropDownItems(*db, "cqsalebill", "1", QString());
    ASSERT_EQ(all.size(), 2u);
    // Under "1" each row starts with the product id, then carries code, name and size in the
    // columns seen in the past-line lists.
    EXPECT_EQ(all[0], (QStringList{"1", "", "A1", "a1", "", "螺丝", "M6"}));
    // Under "3" only the customer's past lines are offered, and their rows have no product id.
    const auto past = LoadProductDropDownItems(*db, "cqsalebill", "3", QStringLiteral("甲"));
    ASSERT_EQ(past.size(), 1u);
    EXPECT_EQ(past[0].value(0), ""); // found by name and guige when picked
    EXPECT_EQ(past[0].value(5), "螺丝");
    // A customer with no past lines gets nothing.
    EXPECT_TRUE(LoadProductDropDownItems(*db, "cqsalebill", "3", QStringLiteral("乙")).empty());
    // An unknown source gives an empty list rather than falling back on the products.
    EXPECT_TRUE(LoadProductDropDownItems(*db, "cqsalebill", "x", QString()).empty());
}

TEST_F(BillStoreTest, HeaderHeightFollowsSettingIni)
{
    struct Case {
        const char *panel;
        const char *panel2;
        int height;
    };
    // With neither value, the header is 100 high. A panel value of "2", trimmed, opens it to 156.
    // When panel2 is also "2", the memo band gives 188, except that a panel of "1" keeps it folded
    // at 100.
    const Case cases[] = {
        {nullptr, nullptr, 100}, {"1", "2", 100},  {"2", "1", 156},
        {" 2 ", nullptr, 156},   {"2", " 2", 188}, {"x", "2", 188},
    };
    for (const Case &c : cases) {
        // Each case starts from no setting.ini, so values do not carry over between cases.
        QFile::remove(SettingIniPath());
        if (c.panel)
            WriteIniString(IniKeys::FormSaleBillPanel, QString::fromLatin1(c.panel));
        if (c.panel2)
            WriteIniString(IniKeys::FormSaleBillPanel2, QString::fromLatin1(c.panel2));
        EXPECT_EQ(SaleBillHeaderHeightFromIni(), c.height) << c.panel << " " << c.panel2;
    }

    // Folded and unfolded again, the header returns to the memo band it had.
    WriteIniString(IniKeys::FormSaleBillPanel, "2");
    WriteIniString(IniKeys::FormSaleBillPanel2, "2");
    int h = SaleBillHeaderHeightFromIni();
    EXPECT_EQ(h, 188);
    // Folding writes "1" for the panel and gives 100. Unfolding restores 188, since panel2 still
    // says "2".
    h = SaleBillMoreClick(h);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(ReadIniString(IniKeys::FormSaleBillPanel), "1");
    h = SaleBillMoreClick(h);
    EXPECT_EQ(h, 188);
    // The second button folds only the memo band, 188 down to 156, and writes "1" for panel2. A
    // second click returns to 188 and writes "2".
    h = SaleBillMore2Click(h);
    EXPECT_EQ(h, 156);
    EXPECT_EQ(ReadIniString(IniKeys::FormSaleBillPanel2), "1");
    h = SaleBillMore2Click(h);
    EXPECT_EQ(h, 188);
    EXPECT_EQ(ReadIniString(IniKeys::FormSaleBillPanel2), "2");
    // Heights map to band counts: 100 is one band, 156 two, 188 three.
    EXPECT_EQ(HeaderBandsShown(100), 1);
    EXPECT_EQ(HeaderBandsShown(156), 2);
    EXPECT_EQ(HeaderBandsShown(188), 3);
}

} // namespace
