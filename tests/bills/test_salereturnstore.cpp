// The sales return in the shared sales table: its quantities, amounts and weight are stored
// negated and shown positive again, and a return and a delivery note never read, write, print
// or change each other's rows although they share the table and its ids.

#include "BillTestSupport.h"

#include "base/Numbers.h"
#include "base/OutQty.h"

#include "bills/BillRepository.h"
#include "bills/BillStatusService.h"
#include "bills/BillStore.h"
#include "bills/frmsalebill.h"

#include "bills/ReturnBill.h"
#include "salelists/SaleBillList.h"

#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

class SaleReturnStoreTest : public BillDbTest {
protected:
    // Runs before every test in this fixture and its subclass. It sets each listed system
    // parameter through setParameter, then adds the customer named in the header that bill()
    // writes. The masks give quantity, price and amount two decimals and weight three, which is
    // why the expected shown cells below read "5.00" or "1.500".
    void SetUp() override
    {
        BillDbTest::SetUp();
        // Each pair is a TSysParas member pointer and its text. setParameter gets the member
        // itself, so one loop can set the flags and the rounding masks alike.
        for (auto [field, value] :
             {std::pair{&TSysParas::savepanduan, "1"}, std::pair{&TSysParas::SSHAUTO, "0"},
              std::pair{&TSysParas::STHAUTO, "0"}, std::pair{&TSysParas::AUTOSAVEMODEL, "0"},
              std::pair{&TSysParas::AutoSaveCB, "0"}, std::pair{&TSysParas::AUTOSAVECSINFO, "0"},
              std::pair{&TSysParas::GRCBZERO, "0"}, std::pair{&TSysParas::CON_LOWESTPRICE, "0"},
              std::pair{&TSysParas::qtyround, "#0.00"}, std::pair{&TSysParas::priceround, "#0.00"},
              std::pair{&TSysParas::jineround, "#0.00"},
              std::pair{&TSysParas::weighrround, "#0.000"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
    }

    // The code under test is always handed app(). The tests read the tables back directly through
    // db and its helpers.
    Db &app() { return data.db(); }

    // A one-line bill of the given grid fields and cells (product name and size first).
    static BillDocument bill(const QStringList &fields, const QStringList &cells,
                             const QString &id = QStringLiteral("0"),
                             const QString &number = QStringLiteral("显示的单号"))
    {
        // An interId of "0" makes a new bill. Any other id makes the save target the stored bill
        // under that id.
        BillDocument d;
        d.interId = id;
        // A new bill has no loaded number. A re-save carries the number it was loaded with, so the
        // header number counts as unchanged unless a test sets loadedBillNo apart, as the
        // shared-number test does.
        d.loadedBillNo = id == QLatin1String("0") ? QString() : number;
        d.header = {{"fbillno", number},
                    {"fcs", QStringLiteral("甲公司")},
                    {"fdate", QStringLiteral("2024-03-05")},
                    {"fzhidan", QStringLiteral("系统管理员")}};
        // The name and size columns always come first. So a line's cell index is its field's
        // position in `fields` plus 2; twoLines relies on this when it writes cells[2] as FQTY.
        d.columns.push_back({QStringLiteral("FXINGHAO"), QStringLiteral("产品名称")});
        d.columns.push_back({QStringLiteral("FGUIGE"), QStringLiteral("规格")});
        for (const QString &f : fields)
            d.columns.push_back({f, f});
        BillLine line;
        // Prepending the name and size cells keeps each cell at the index of its column. Without
        // them, every typed value would land under the wrong field.
        const QStringList all = QStringList{QStringLiteral("螺丝"), QStringLiteral("M6")} + cells;
        line.cells.assign(all.begin(), all.end());
        d.lines.push_back(line);
        return d;
    }

    // Returns the first column of the first row of the query as text. It is used for both stored
    // figures and stored words.
    QString text(const QString &sql, const Params &params = {})
    {
        return db->scalarText(sql, params);
    }
    double number(const QString &sql, const Params &params = {})
    {
        // Goes through StrToNum, so a stored "-5" or "-1500" compares as a double.
        return StrToNum(text(sql, params));
    }
    // The cell a stored bill shows for a line field.
    static QString shown(const StoredBill &b, const char *field)
    {
        // Matches names without regard to case, because the cases use "fqty", "FQty2" and
        // "FWeight" as they please. Only the first stored line is read.
        for (int i = 0; i < b.lineFields.size(); ++i)
            if (b.lineFields[i].compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return b.lines.empty() ? QStringLiteral("<none>") : b.lines[0][size_t(i)];
        return QStringLiteral("<none>");
    }
};

// Each figure: what is typed, what the table holds, what the grid shows again.
TEST_F(SaleReturnStoreTest, ReturnFiguresAreStoredNegatedAndShownAsTyped)
{
    // `typed` is what the grid cell holds and `stored` is the number in cqsalebill. `shown` is
    // what loading gives back through the field's mask.
    struct Case {
        const char *field, *typed;
        double stored;
        const char *shown;
    };
    // Quantity, amount, second quantity, weight, discount amount and amount-before are stored
    // negated. For example "1,500" is parsed to 1500, stored as -1500 and shown as "1500.00"
    // through the "#0.00" mask. The remaining fields keep their sign, including typed negatives
    // such as "-4".
    const Case cases[] = {
        {"fqty", "5", -5, "5.00"},
        {"fprice", "3", 3, "3.00"},
        {"famount", "15", -15, "15.00"},
        {"FQty2", "2", -2, "2.00"},
        {"FWeight", "1.5", -1.5, "1.500"},
        {"FZhekouAmount", "1,500", -1500, "1500.00"},
        {"FAmountBefore", "16.5", -16.5, "16.50"},
        // The rest keep their sign, negative ones included.
        {"FZhekou", "9", 9, "9.00"},
        {"FShuilv", "13", 13, "13"},
        {"FPrice2", "-4", -4, "-4.00"},
        {"FGRCB", "2.5", 2.5, "2.50"},
        {"FTDQty1", "7", 7, "7.00"},
        {"FTJAmount1", "-1", -1, "-1.00"},
    };
    // All cases go into one line, one column per field, so a single save and load checks every
    // field.
    QStringList fields, cells;
    for (const Case &c : cases) {
        fields << QString::fromLatin1(c.field);
        cells << QString::fromLatin1(c.typed);
    }
    // Every case goes through one save with ReturnTraits.
    const BillSaveResult r = SaveBill(app(), ReturnTraits(), bill(fields, cells));
    ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
    // ftype "2" is what this save writes for a return into the sales table it shares with delivery
    // notes.
    EXPECT_EQ(text(QStringLiteral("select ftype from cqsalebill where FInterID=?"), {r.interId}),
              QStringLiteral("2"));
    // Loading through the same traits is what turns the stored signs back.
    const StoredBill loaded = LoadStoredBill(app(), ReturnTraits(), r.interId);
    ASSERT_TRUE(loaded.found());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_DOUBLE_EQ(number(QStringLiteral("select ") + QString::fromLatin1(c.field) +
                                    QStringLiteral(" from cqsalebill where FInterID=?"),
                                {r.interId}),
                         c.stored);
        EXPECT_EQ(shown(loaded, c.field), QString::fromUtf8(c.shown));
    }
}

// A figure typed as 0 or left empty is stored as 0 (never -0) and shown as an empty cell.
TEST_F(SaleReturnStoreTest, AZeroIsStoredAsZeroAndShownEmpty)
{
    // A typed "0", an empty cell and a typed "0.00" are all stored without a minus sign. The price
    // of 3 is there to show that the line itself is saved and read back.
    const BillSaveResult r =
        SaveBill(app(), ReturnTraits(),
                 bill({"FQTY", "FPRICE", "FAMOUNT", "FWEIGHT"}, {"0", "3", "", "0.00"}));
    ASSERT_TRUE(r.saved) << r.refusal.message.toStdString();
    // The check looks at the stored text rather than the number, because -0 and 0 compare equal as
    // doubles.
    for (const char *field : {"fqty", "famount", "fweight"})
        EXPECT_EQ(text(QStringLiteral("select ") + QString::fromLatin1(field) +
                           QStringLiteral(" from cqsalebill where FInterID=?"),
                       {r.interId})
                      .startsWith(QLatin1Char('-')),
                  false)
            << field;
    // On load a stored zero becomes an empty cell, while the non-zero price is still formatted.
    const StoredBill loaded = LoadStoredBill(app(), ReturnTraits(), r.interId);
    for (const char *field : {"fqty", "famount", "FWeight"})
        EXPECT_EQ(shown(loaded, field), QString()) << field;
    EXPECT_EQ(shown(loaded, "fprice"), QStringLiteral("3.00"));
}

// A negated column the window's layout does not write keeps its stored (negative) figure at a
// re-save of the line; the columns it writes are negated afresh, not twice.
TEST_F(SaleReturnStoreTest, AColumnTheLayoutDoesNotWriteKeepsItsStoredSign)
{
    // The first save stores -5, -3 and -2 for the three negated columns.
    const BillSaveResult first =
        SaveBill(app(), ReturnTraits(), bill({"FQTY", "FQTY2", "FWEIGHT"}, {"5", "3", "2"}));
    ASSERT_TRUE(first.saved) << first.refusal.message.toStdString();
    // The second save shows only FQTY. Giving it the first save's stamp, and tying its line to
    // stored entry 1, makes it an edit of that stored line rather than a new line.
    BillDocument again = bill({"FQTY"}, {"6"}, first.interId, first.billNo);
    again.loadedStamp = first.saveStamp;
    again.lines[0].storedEntry = 1;
    const BillSaveResult second = SaveBill(app(), ReturnTraits(), again);
    ASSERT_TRUE(second.saved) << second.refusal.message.toStdString();
    const QStringList row = RowOf(*db,
                                  QStringLiteral("select fqty,fqty2,fweight from cqsalebill "
                                                 "where FInterID=?"),
                                  {first.interId});
    ASSERT_EQ(row.size(), 3);
    // The typed 6 is negated once to -6. FQTY2 and FWEIGHT, not in the layout, keep -3 and -2
    // rather than being flipped to 3 and 2.
    EXPECT_DOUBLE_EQ(StrToNum(row[0]), -6);
    EXPECT_DOUBLE_EQ(StrToNum(row[1]), -3);
    EXPECT_DOUBLE_EQ(StrToNum(row[2]), -2);
    const StoredBill loaded = LoadStoredBill(app(), ReturnTraits(), first.interId);
    // The kept -3 is still shown positive when the bill is loaded.
    EXPECT_EQ(shown(loaded, "FQty2"), QStringLiteral("3.00"));
}

// The sign a field is shown with, whatever the table holds.
TEST_F(SaleReturnStoreTest, StoredFiguresAreShownUnderTheFieldsSign)
{
    // Each case maps a stored value and a field's sign rule to the value the grid gets.
    struct Case {
        QVariant stored;
        StoredSign sign;
        QVariant shown;
    };
    // Negated flips the sign either way, so a stored 5 shows as -5. NegatedShownAbs shows the
    // absolute value. AsShown passes the value through. Text "-1,200" is parsed and flipped to
    // 1200, text that is no number comes back unchanged, and a null double stays null.
    const Case cases[] = {
        {-5.0, StoredSign::Negated, 5.0},
        {5.0, StoredSign::Negated, -5.0},
        {-5.0, StoredSign::NegatedShownAbs, 5.0},
        {5.0, StoredSign::NegatedShownAbs, 5.0},
        {-5.0, StoredSign::AsShown, -5.0},
        {QStringLiteral("-1,200"), StoredSign::Negated, 1200.0},
        {QStringLiteral("abc"), StoredSign::Negated, QStringLiteral("abc")},
        {QVariant(QMetaType::fromType<double>()), StoredSign::Negated,
         QVariant(QMetaType::fromType<double>())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        const QVariant v = StoredToShown(c.stored, c.sign);
        // Both nullness and the string form are compared, so a null cannot pass as an empty or
        // zero value.
        EXPECT_EQ(v.isNull(), c.shown.isNull());
        EXPECT_EQ(v.toString(), c.shown.toString());
    }
    // 0 has no sign: never "-0.00" through a mask that shows zeros.
    EXPECT_EQ(
        FormatStoredLineValue(StoredToShown(0.0, StoredSign::Negated), LineFieldFormat::Qty, true),
        QStringLiteral("0.00"));
}

// Delivery note 7 and return 8 share the table: neither kind loads, saves over, prints or
// changes the status of the other's bill, and the windows refuse to open it with a message.
TEST_F(SaleReturnStoreTest, AKindNeverTouchesTheOtherKindsBill)
{
    // Ids 7 and 8 are one delivery note and one return, as the test's heading says.
    InsertDeliveryNote(*db, 7, 2, QStringLiteral("未打印"), 1);
    InsertDeliveryNote(*db, 8, 1, QStringLiteral("未打印"), 2);
    // The snapshot covers every sales row and the counts of stock bills and operation records.
    // Comparing it after the loop proves that none of the refused calls wrote anything.
    const auto snapshot = [this] {
        return RowsOf(*db,
                      {"select FInterID,FEntryID,ftype,fbillno,FBillStatus,fxinghao,fqty,"
                       "fdayin from cqsalebill order by FInterID,FEntryID",
                       "select count(*) from cqstockbill", "select count(*) from piOperation"});
    };
    const QStringList before = snapshot();
    struct Case {
        const BillTraits *traits;
        const char *own, *other;
    };
    // Each kind is tried on its own id, which must work, and on the other kind's id, which must be
    // refused.
    for (const Case &c : {Case{&DeliveryNoteTraits(), "7", "8"}, Case{&ReturnTraits(), "8", "7"}}) {
        SCOPED_TRACE(c.traits->windowTitle);
        const QString other = QString::fromLatin1(c.other);
        // Loading the other kind's id finds nothing. HoldsOtherKind is true only for that id, and
        // false for the own id and for the new-bill id "0".
        EXPECT_TRUE(LoadStoredBill(app(), *c.traits, QString::fromLatin1(c.own)).found());
        EXPECT_FALSE(LoadStoredBill(app(), *c.traits, other).found());
        EXPECT_TRUE(HoldsOtherKind(app(), *c.traits, other));
        EXPECT_FALSE(HoldsOtherKind(app(), *c.traits, QString::fromLatin1(c.own)));
        EXPECT_FALSE(HoldsOtherKind(app(), *c.traits, QStringLiteral("0")));

        // The save over the other kind's id is refused with a message. It says that another kind
        // of bill is stored under this id and that the typed content stays in the window.
        const BillSaveResult r =
            SaveBill(app(), *c.traits, bill({"FQTY"}, {"9"}, other, QStringLiteral("XS-") + other));
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.refusal.message,
                  QStringLiteral(
                      "本单内码下存放的是另一类单据，不能在此保存。录入的内容仍保留在窗口中。"));

        // No bill of the kind is stored under the id: to its commands it is gone.
        for (const auto &[command, gone] :
             {std::pair{BillStatusCommand::Void, "本单已在别处被删除，不能作废。"},
              std::pair{BillStatusCommand::SignBack, "本单已在别处被删除，不能签回。"}}) {
            // Seen through these traits, the other kind's id holds no bill. So both the decision
            // and the run of Void and SignBack give the "deleted elsewhere" message instead of
            // acting.
            const ShownBill shown = StoredAsShown(app(), *c.traits, other);
            EXPECT_EQ(DecideStatusCommand(app(), *c.traits, command, shown).message,
                      QString::fromUtf8(gone));
            EXPECT_EQ(RunStatusCommand(app(), *c.traits, command, shown), QString::fromUtf8(gone));
        }
        // Marking the other kind's bill as printed returns false, so no print stamp reaches its
        // rows.
        EXPECT_FALSE(MarkBillPrinted(app(), *c.traits, StoredAsShown(app(), *c.traits, other),
                                     QStringLiteral("张三"),
                                     QStringLiteral("2024-03-06 10:00:00")));
        // The edit gate does not block this id. The refusal comes from loading and saving instead,
        // as the calls above show.
        EXPECT_EQ(CheckEditGate(app(), *c.traits, other), EditGate::Allowed);
    }
    EXPECT_EQ(snapshot(), before);

    // The delivery-note window opened on the return's id.
    EXPECT_FALSE(OpenSaleBill(QStringLiteral("8")));
    // The window reports its refusal through the message recorder, which keeps the last text
    // shown.
    EXPECT_EQ(messages->lastText(),
              QStringLiteral("本单内码下存放的是另一类单据，不能在此窗口中打开。"));
}

// The numbers of the two kinds are one series: a return cannot take a number a delivery note
// holds, and the next/previous buttons of each kind pass over the other's bills.
TEST_F(SaleReturnStoreTest, NumbersAreSharedAndNavigationKeepsToTheKind)
{
    // The navigation cases below show which ids are which kind: 5 and 9 are returns, and 3 and 6
    // are delivery notes.
    InsertDeliveryNote(*db, 3, 1, QStringLiteral("未打印"), 1);
    InsertDeliveryNote(*db, 5, 1, QStringLiteral("未打印"), 2);
    InsertDeliveryNote(*db, 6, 1, QStringLiteral("未打印"), 1);
    InsertDeliveryNote(*db, 9, 1, QStringLiteral("未打印"), 2);

    // Return 5 was loaded as XS-5 and is renamed to XS-6. The test's heading says a delivery note
    // holds that number, so numbers are checked across both kinds.
    BillDocument d = bill({"FQTY"}, {"1"}, QStringLiteral("5"), QStringLiteral("XS-6"));
    d.loadedBillNo = QStringLiteral("XS-5");
    const BillSaveResult r = SaveBill(app(), ReturnTraits(), d);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.refusal.message, QStringLiteral("单号已被使用。单号不允许重复，请更改！"));

    struct Case {
        const BillTraits *traits;
        int direction;
        const char *from, *to;
    };
    // Direction 1 goes to the previous bill and 2 to the next, skipping the other kind. From 9 a
    // return goes back to 5. From 5 a return finds no earlier return and gets -999, since 3 is a
    // delivery note. From the new bill "0" it gets the last return, 9. From 3 a delivery note goes
    // forward to 6, skipping 5, and from 6 it gets -999, skipping 9.
    const Case cases[] = {
        {&ReturnTraits(), 1, "9", "5"},       {&ReturnTraits(), 2, "5", "9"},
        {&ReturnTraits(), 1, "5", "-999"},    {&ReturnTraits(), 1, "0", "9"},
        {&DeliveryNoteTraits(), 2, "3", "6"}, {&DeliveryNoteTraits(), 2, "6", "-999"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPreNextBill(app(), *c.traits, c.direction, QString::fromLatin1(c.from)),
                  QString::fromLatin1(c.to))
            << c.traits->windowTitle << " " << c.direction << " from " << c.from;
}

} // namespace

namespace {

// A return line quoting an order line (the pair is carried through, as typed or copied) gives
// back what it took, while the return is not void: its save, its void and its delete count the
// order afresh, as a delivery note's do.
TEST_F(SaleReturnStoreTest, AReturnQuotingAnOrderLineGivesBackWhatItTookWhileNotVoid)
{
    // Order line DD-1 entry 1 asks for 10.
    InsertRow(*db, QStringLiteral("cqorderbill"),
              {{"FInterID", 1},
               {"FEntryID", 1},
               {"fbillno", QStringLiteral("DD-1")},
               {"fcs", QStringLiteral("甲公司")},
               {"fxinghao", QStringLiteral("螺丝")},
               {"fqty", 10.0}});
    // Delivery note 40 quotes that order line with 6, so after the recount the order shows 6
    // delivered and 4 still open.
    InsertBillRows(*db, 40, 1,
                   {{"fbillno", QStringLiteral("XS-40")},
                    {"fcs", QStringLiteral("甲公司")},
                    {"FBillStatus", QStringLiteral("未打印")}},
                   {{{"fxinghao", QStringLiteral("螺丝")},
                     {"fqty", 6.0},
                     {"FQuoteInterID", 1},
                     {"FQuoteEntryID", 1}}});
    UpdateOrderOutQty(*db, {1});
    const auto order = [this] {
        return RowOf(*db, "select FOutQty, FNoOutQty from cqorderbill where FInterID=1").join('/');
    };
    ASSERT_EQ(order(), "6/4");
    // Each quoting return carries the order's interId and entryId in its line, just as a copied
    // line would.
    const auto quoting = [](const char *qty) {
        return bill({"FQTY", "FQUOTEINTERID", "FQUOTEENTRYID"}, {qty, "1", "1"});
    };
    BillSaveResult first, second;
    // `after` is FOutQty/FNoOutQty of the order line once the step has run.
    struct Step {
        const char *what;
        std::function<void()> act;
        const char *after;
    };
    // Return 2 gives 6-2 = 4 delivered, 6 open. Re-saving it with 1 replaces the 2 rather than
    // adding to it, giving 5/5. Voiding it gives the 1 back: 6/4. A second return of 3 gives 3/7,
    // and deleting it from the list gives 6/4 again.
    const Step steps[] = {
        {"a return of 2 saved", [&] { first = SaveReturn(app(), quoting("2")); }, "4/6"},
        {"saved again with 1",
         [&] {
             BillDocument d = bill({"FQTY", "FQUOTEINTERID", "FQUOTEENTRYID"}, {"1", "1", "1"},
                                   first.interId, first.billNo);
             d.loadedStamp = first.saveStamp;
             d.lines[0].storedEntry = 1;
             first = SaveReturn(app(), d);
         },
         "5/5"},
        {"voided",
         [&] {
             EXPECT_EQ(RunStatusCommand(app(), ReturnTraits(), BillStatusCommand::Void,
                                        StoredAsShown(app(), ReturnTraits(), first.interId)),
                       "");
         },
         "6/4"},
        {"another return of 3", [&] { second = SaveReturn(app(), quoting("3")); }, "3/7"},
        {"deleted from the bill list",
         [&] {
             EXPECT_EQ(DeleteListedBill(
                           app(), SaleListKind::Return,
                           StoredAsShown(app(), ReturnTraits(), second.interId, ShownIn::List)),
                       "");
         },
         "6/4"},
    };
    // The steps must run in this order, because later steps act on the bills that earlier steps
    // stored in `first` and `second`.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(order(), s.after);
    }
}

// The goods-in bill a return's save books when STHAUTO is "1".
class ReturnGoodsInTest : public SaleReturnStoreTest {
protected:
    // Starts from the base fixture, which sets STHAUTO to "0", then turns STHAUTO and STHAUTOPRICE
    // to "1" for the goods-in tests.
    void SetUp() override
    {
        SaleReturnStoreTest::SetUp();
        setParameter(&TSysParas::STHAUTO, QStringLiteral("1"));
        setParameter(&TSysParas::STHAUTOPRICE, QStringLiteral("1"));
    }

    // A return of two lines: 5 at 3 (weight 2, derived quantity 7) and one with nothing but a
    // name, size and quantity 1 (no code, description, colour, packing or weight).
    BillDocument twoLines(const QString &id = QStringLiteral("0"),
                          const QString &number = QStringLiteral("显示的单号"))
    {
        // The first line's cells follow the fixed name and size, in the order of this field list.
        // So cells[2] is FQTY.
        BillDocument d =
            bill({"FQTY", "FPRICE", "FAMOUNT", "FWEIGHT", "FTDQTY1", "FBIANMA", "FNAME", "FCOLOR",
                  "FPACK", "FBATCHNO"},
                 {"5", "3", "15", "2", "7", "P01", "六角", "黑", "箱", "B9"}, id, number);
        // The header's stock name appears as the fstock of every goods-in line.
        d.header.insert(QStringLiteral("fstock"), QStringLiteral("成品仓"));
        BillLine second;
        // The cells are name, empty size and quantity 1, matching the first three columns.
        second.cells = {QStringLiteral("螺母"), QString(), QStringLiteral("1")};
        // The second line is padded to one cell per column, like the first.
        while (second.cells.size() < d.columns.size())
            second.cells.push_back(QString());
        d.lines.push_back(second);
        return d;
    }
    BillSaveResult save(const BillDocument &d)
    {
        // EXPECT rather than ASSERT is used, so a refused save is reported and the caller still
        // gets the result to inspect.
        const BillSaveResult r = SaveReturn(app(), d);
        EXPECT_TRUE(r.saved) << r.refusal.message.toStdString();
        return r;
    }
    // Stock on hand of a product as the stock bills give it: goods in minus goods out, void
    // bills left out.
    double onHand(const QString &name)
    {
        // Rows of ftype 1 count as goods in and all others as goods out. Void bills are skipped,
        // and coalesce gives 0 when there is no row at all.
        return number(QStringLiteral("select coalesce(sum(case when ftype=1 then fqty else -fqty "
                                     "end),0) from cqstockbill where fxinghao=? and "
                                     "FBillStatus<>'已作废'"),
                      {name});
    }
};

TEST_F(ReturnGoodsInTest, TheGoodsInBillMirrorsTheReturnAsStored)
{
    struct Case {
        const char *flag;
        bool priced;
    };
    // An STHAUTOPRICE of "1" or empty prices the goods-in bill. "0" leaves its price and amount at
    // 0.
    for (const Case &c : {Case{"1", true}, Case{"", true}, Case{"0", false}}) {
        SCOPED_TRACE(std::string("STHAUTOPRICE=") + c.flag);
        setParameter(&TSysParas::STHAUTOPRICE, QString::fromLatin1(c.flag));
        const BillSaveResult r = save(twoLines());
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The columns are read by position, so the indexes in the checks below follow this select
        // list.
        const QStringList first = RowOf(
            *db,
            QStringLiteral("select ftype,fentryid,fdate,fbianma,Fname,fxinghao,fguige,fqty,funit,"
                           "fcolor,fpack,fstock,fprice,famount,fzhidan,FSaleInterID,FSaleEntryID,"
                           "FBatchNo,FWeight,FTDQty1,fautoid,FBillStatus,fmemo "
                           "from cqstockbill where fautoid=? order by fentryid"),
            {r.interId});
        ASSERT_EQ(first.size(), 23);
        EXPECT_EQ(first[0], "1");
        EXPECT_EQ(first[1], "1");
        // The goods-in bill is dated on the day of the save, not on the return's 2024-03-05.
        EXPECT_EQ(first[2].left(10), today);
        // Code, description, name and size are copied from the return line.
        EXPECT_EQ(first.mid(3, 4), (QStringList{"P01", "六角", "螺丝", "M6"}));
        // The stored -5 of the return becomes a positive 5 moved into stock.
        EXPECT_DOUBLE_EQ(StrToNum(first[7]), 5);
        EXPECT_EQ(first.mid(9, 3), (QStringList{"黑", "箱", "成品仓"}));
        EXPECT_DOUBLE_EQ(StrToNum(first[12]), c.priced ? 3 : 0);
        EXPECT_DOUBLE_EQ(StrToNum(first[13]), c.priced ? 15 : 0);
        EXPECT_EQ(first[14], SysParas.UserName);
        EXPECT_EQ(first[15], r.interId);
        EXPECT_EQ(first[16], "1");
        EXPECT_EQ(first[17], "B9");
        EXPECT_DOUBLE_EQ(StrToNum(first[18]), 2);
        // Observed result: FTDQty1 is 0 on the priced goods-in line and 7, as typed on the return,
        // on the unpriced one.
        EXPECT_DOUBLE_EQ(StrToNum(first[19]), c.priced ? 0 : 7);
        // fautoid holds the return's interId. All the goods-in queries find their rows through it.
        EXPECT_EQ(first[20], r.interId);
        EXPECT_EQ(first[21], "已打印");
        // The memo names the return's bill number. The number drawn for the goods-in bill itself
        // begins with "JC-".
        EXPECT_EQ(first[22],
                  QStringLiteral("由销售退货单:") + r.billNo + QStringLiteral("自动生成"));
        EXPECT_TRUE(
            text(QStringLiteral("select fbillno from cqstockbill where fautoid=?"), {r.interId})
                .startsWith(QStringLiteral("JC-")));

        // The blanks of a line that has nothing but a name and a quantity.
        const QStringList second =
            RowOf(*db,
                  QStringLiteral("select fbianma,Fname,fcolor,fpack,FWeight,fqty from cqstockbill "
                                 "where fautoid=? and fentryid=2"),
                  {r.interId});
        ASSERT_EQ(second.size(), 6);
        // The text fields the return line left empty are stored as a single space each. Its zero
        // weight is stored without a minus sign.
        EXPECT_EQ(second.mid(0, 4), (QStringList{" ", " ", " ", " "}));
        EXPECT_DOUBLE_EQ(StrToNum(second[4]), 0);
        EXPECT_FALSE(second[4].startsWith('-'));
        EXPECT_DOUBLE_EQ(StrToNum(second[5]), 1);

        // Every return line has moved what it holds.
        EXPECT_EQ(number(QStringLiteral("select count(*) from cqsalebill where FInterID=? and "
                                        "FOutQty=FQty and FQty<0"),
                         {r.interId}),
                  2);
    }
}

// Three saves of one return leave one goods-in bill: the third's, with the third id and
// number drawn; a save with STHAUTO "0" leaves the last one as it was.
TEST_F(ReturnGoodsInTest, EverySaveReplacesTheGoodsInBillWithAFreshIdAndNumber)
{
    // Each pass records the goods-in id and number after that pass's save. Passes 1 and 2 re-save
    // the return with quantities 6 and 7.
    BillSaveResult r = save(twoLines());
    QStringList ids, numbers;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            BillDocument d = twoLines(r.interId, r.billNo);
            d.loadedStamp = r.saveStamp;
            // cells[2] is FQTY, because bill() puts name and size first.
            d.lines[0].cells[2] = QString::number(5 + i); // FQTY
            d.lines[0].storedEntry = 1;
            r = save(d);
        }
        ids << text(QStringLiteral("select max(FInterID) from cqstockbill where fautoid=?"),
                    {r.interId});
        numbers << text(QStringLiteral("select max(fbillno) from cqstockbill where fautoid=?"),
                        {r.interId});
    }
    // Each save drew a fresh id and number, yet only the third save's goods-in bill is left.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3) << ids.join(' ').toStdString();
    EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), 3);
    EXPECT_EQ(number(QStringLiteral("select count(distinct FInterID) from cqstockbill")), 1);
    EXPECT_EQ(text(QStringLiteral("select FInterID from cqstockbill where fentryid=1")), ids[2]);
    EXPECT_EQ(text(QStringLiteral("select fbillno from cqstockbill where fentryid=1")), numbers[2]);
    // The goods-in quantity is the last saved 7, stored positive.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select fqty from cqstockbill where fentryid=1")), 7);

    // With STHAUTO at "0", saving quantity 9 books nothing. The goods-in bill stays at 7, and the
    // return line's FOutQty stays -7 rather than -9.
    setParameter(&TSysParas::STHAUTO, QStringLiteral("0"));
    BillDocument d = twoLines(r.interId, r.billNo);
    d.loadedStamp = r.saveStamp;
    d.lines[0].cells[2] = QStringLiteral("9");
    d.lines[0].storedEntry = 1;
    save(d);
    EXPECT_EQ(text(QStringLiteral("select FInterID from cqstockbill where fentryid=1")), ids[2]);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select fqty from cqstockbill where fentryid=1")), 7);
    // The line keeps what the goods-in bill of the last booking moved.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select FOutQty from cqsalebill where FInterID=? and "
                                           "FEntryID=1"),
                            {r.interId}),
                     -7);
}

// The stock on hand rises by the return, falls back when the return is voided; re-opening a
// printed return leaves its goods-in bill booked.
TEST_F(ReturnGoodsInTest, StockOnHandFollowsTheReturn)
{
    // Goods-in bill 900 of 10 screws exists before the return, so the on-hand figures start from
    // 10.
    InsertTableRows(
        *db, QStringLiteral("cqstockbill"), 900, 1,
        {{"fbillno", QStringLiteral("JC-900")}, {"FBillStatus", QStringLiteral("未打印")}},
        {{{"fxinghao", QStringLiteral("螺丝")}, {"fqty", 10.0}}});
    // The return of 5 screws adds 5, giving 15.
    const BillSaveResult r = save(twoLines());
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("螺丝")), 15);

    // Marking the return printed sets its status and records the given user name on the sales
    // line.
    ASSERT_TRUE(MarkBillPrinted(app(), ReturnTraits(),
                                StoredAsShown(app(), ReturnTraits(), r.interId),
                                QStringLiteral("张三"), QStringLiteral("2024-03-06 10:00:00")));
    EXPECT_EQ(RowOf(*db,
                    QStringLiteral("select FBillStatus,fdayin,fdayintime from cqsalebill where "
                                   "FInterID=? and FEntryID=1"),
                    {r.interId})
                  .mid(0, 2),
              (QStringList{"已打印", "张三"}));
    // An empty string from Reopen means no refusal.
    EXPECT_EQ(RunStatusCommand(app(), ReturnTraits(), BillStatusCommand::Reopen,
                               StoredAsShown(app(), ReturnTraits(), r.interId)),
              QString());
    // Reopening leaves the goods-in bill booked and still marked printed, so the stock stays 15.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("螺丝")), 15);
    EXPECT_EQ(text(QStringLiteral("select max(FBillStatus) from cqstockbill where fautoid=?"),
                   {r.interId}),
              QStringLiteral("已打印"));

    // Voiding the return voids both of its goods-in lines. The stock falls back to 10.
    EXPECT_EQ(RunStatusCommand(app(), ReturnTraits(), BillStatusCommand::Void,
                               StoredAsShown(app(), ReturnTraits(), r.interId)),
              QString());
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("螺丝")), 10);
    EXPECT_EQ(number(QStringLiteral("select count(*) from cqstockbill where fautoid=? and "
                                    "FBillStatus='已作废'"),
                     {r.interId}),
              2);
    // Bill 900 belongs to no return and keeps its own status.
    EXPECT_EQ(text(QStringLiteral("select FBillStatus from cqstockbill where FInterID=900")),
              QStringLiteral("未打印"));
}

} // namespace
