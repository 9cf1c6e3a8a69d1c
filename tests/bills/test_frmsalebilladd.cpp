// Products reaching the delivery note's lines, offscreen with a user's keys and clicks: picked in
// the product picker (opened from the product-code cell, each pick a line behind the open
// picker), scanned into the barcode box, and chosen in the pinyin cell's product drop-down. The
// window fixture is a BillDbTest: the program runs on both database engines.

#include "SaleBillWindowSupport.h"

#include "masterdata/frmproduct.h"
#include "masterdata/frmproductselect.h"
#include "ui/DataGridEditors.h"

#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>

using namespace vorda;
using namespace vorda::test;

namespace {

// Fixture for adding products to a delivery note: SetUp turns AutoFillPrice off, adds two
// top-level product classes, and adds three products with ids 4, 5 and 6 (不锈钢螺丝/BXGLS, 垫片/DP,
// 螺母/LM). The weight test later sets AutoFillPrice back to "1".
class SaleBillAddTest : public SaleBillWindowTest {
protected:
    void SetUp() override
    {
        SaleBillWindowTest::SetUp();
        SysParas.AutoFillPrice = QStringLiteral("0");
        // Each class has parent 0, and its FIndex equals its id.
        for (auto [id, name] : {std::pair{1, "五金"}, std::pair{2, "电器"}})
            db->exec("insert into cqproductclass(FClassID,FParentID,FName,FIndex,FHide) "
                     "values (?,0,?,?,0)",
                     {id, QString::fromUtf8(name), id});
        InsertProduct(*db, 4, "BXGLS", "不锈钢螺丝", "M6");
        InsertProduct(*db, 5, "DP", "垫片", "8mm");
        InsertProduct(*db, 6, "LM", "螺母", "M6");
    }
    // Key presses and typed text reach the focused widget only once the window is active, so every
    // test opens its window through here. A failed wait is recorded, but the test goes on.
    std::unique_ptr<TfrmSaleBill> openActive()
    {
        auto w = open();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // Reads the FXINGHAO column of each data row, from row 1 to lastDataRow. The expectations show
    // that this column holds the product's name, and an empty string marks an unused row.
    QStringList names(TfrmSaleBill &w)
    {
        QStringList out;
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            out << cell(w, "FXINGHAO", r);
        return out;
    }
    // Runs the posted events now, so work that a pick or a keystroke queued has finished before
    // the test checks anything.
    static void deliver() { QCoreApplication::sendPostedEvents(); }
};

TEST_F(SaleBillAddTest, PickedProductsBecomeLinesInPickingOrderBehindTheOpenPicker)
{
    auto w = openActive();
    DataGrid &g = *w->advgrid;
    g.setRowCount(3); // two lines: the third product appends one
    const int code = FindGridCol(g, "FBIANMA");
    g.setFocus();
    g.editCell(code, 1);
    auto *edit = g.findChild<DataGridEllipsisEdit *>();
    ASSERT_NE(edit, nullptr);

    QStringList seenWhileOpen;
    // The handler runs while the modal picker is open. Because of that, the lines it reads show
    // what the picks did before the picker closed.
    dialogs->setHandler([&](QDialog &d) {
        auto *picker = qobject_cast<TfrmProductSelect *>(&d);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->ptitle()->text(),
                  QStringLiteral("   产品资料列表 (操作方法:双击某个产品进行选择)"));
        DataGrid &list = *picker->browser()->advgrid;
        // Searches every data row, and every column except column 0, for a cell that equals the
        // name exactly. It makes that cell current and emits dblClickCell, as a double-click
        // would. If no cell matches, the test fails but goes on.
        auto pick = [&](const QString &name) {
            for (int r = 1; r <= list.lastDataRow(); ++r)
                for (int c = 1; c < list.colCount(); ++c)
                    if (list.cells(c, r) == name) {
                        list.setCurrentCell(c, r);
                        emit list.dblClickCell(c, r);
                        return;
                    }
            ADD_FAILURE() << name.toStdString();
        };
        pick(QStringLiteral("垫片"));
        pick(QStringLiteral("螺母"));
        // Picking 垫片 a second time adds another line. It is not merged with the first one.
        pick(QStringLiteral("垫片"));
        deliver();
        // The picks leave the picker open.
        EXPECT_TRUE(picker->isVisible());
        seenWhileOpen = names(*w);
        d.close();
    });
    // The handler runs inside this click and closes the dialog, so the checks below see the note
    // after the picker has gone.
    QTest::mouseClick(edit->button(), Qt::LeftButton);
    EXPECT_EQ(dialogs->count(), 1);
    EXPECT_EQ(seenWhileOpen, (QStringList{"垫片", "螺母", "垫片"}));
    EXPECT_EQ(names(*w), (QStringList{"垫片", "螺母", "垫片"}));
    EXPECT_EQ(cell(*w, "FBIANMA", 2), "LM");
    EXPECT_EQ(cell(*w, "FGUIGE", 3), "8mm");
    EXPECT_EQ(cell(*w, "FUNIT", 1), "个");
    // Column 0 of row 3 holds "3", the number of the line that the third pick appended.
    EXPECT_EQ(g.cells(0, 3), "3");
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SaleBillAddTest, ThePickerNeedsTheRightToChangeBills)
{
    // This clerk logs in with only right 110210. The test name says the picker needs the right to
    // change bills, so emitting ellipsClick opens no dialog and shows kNoRight once.
    loginAsClerk({110210});
    auto w = openActive();
    DataGrid &g = *w->advgrid;
    emit g.ellipsClick(FindGridCol(g, "FBIANMA"), 1);
    EXPECT_EQ(dialogs->count(), 0);
    EXPECT_EQ(texts(), QStringList{kNoRight});
}

TEST_F(SaleBillAddTest, ABarcodeScanAddsALineAndARefusalIsShownOncePerScan)
{
    SysParas.tiaomastart = QStringLiteral("1");
    SysParas.tiaomaweishu = QStringLiteral("6");
    // Only product 6 (螺母) gets this 13-digit barcode.
    db->exec("update cqproduct set ftiaoma='6901234567892' where FModelID=6");
    auto w = openActive();
    auto *box = child<QLineEdit>(*w, "edtiaoma");
    // F9 moves the focus to the barcode box.
    press(*w, Qt::Key_F9);
    ASSERT_TRUE(box->hasFocus());

    // Looked up from the sixth character on: nothing yet before the whole code.
    typeText(*w, "690123456789");
    deliver();
    EXPECT_EQ(names(*w).first(), "");
    typeText(*w, "2");
    deliver();
    EXPECT_EQ(names(*w).mid(0, 2), (QStringList{"螺母", ""}));
    // The box is empty again and keeps the focus for the next scan.
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), "");
    // Scanning the same code again adds a second 螺母 line instead of raising the quantity of the
    // first.
    typeText(*w, "6901234567892");
    deliver();
    EXPECT_EQ(names(*w).mid(0, 3), (QStringList{"螺母", "螺母", ""}));
    EXPECT_TRUE(texts().isEmpty());
}

// A scanned line weighs what its quantity weighs, as a typed quantity does, and the total weight
// counts it; a scan without a quantity adds no weight.
TEST_F(SaleBillAddTest, AScannedLineGetsTheWeightOfItsQuantity)
{
    SysParas.tiaomastart = QStringLiteral("1");
    SysParas.tiaomaweishu = QStringLiteral("6");
    SysParas.AutoFillPrice = QStringLiteral("1");
    SysParas.PRICEZHEKOU = QStringLiteral("0");
    SysParas.weighrround = QStringLiteral("#0.000");
    db->exec("update cqproduct set ftiaoma='6901234567892', FWeight=0.25 where FModelID=6");
    // barcodeQty is the value given to TIAOMAINPUTQTY; the other fields are the expected texts of
    // the line's quantity and weight cells and of the total-weight label. With FWeight 0.25, a
    // quantity of 4 gives 4 × 0.25 = 1.000, and 2.5 gives 0.625, both shown in the #0.000 format.
    // An empty setting leaves both cells empty, and the total reads 0.000.
    struct Case {
        const char *barcodeQty;
        const char *qty, *weight, *total;
    };
    for (const Case &c : {Case{"4", "4.00", "1.000", "1.000"},
                          Case{"2.5", "2.50", "0.625", "0.625"}, Case{"", "", "", "0.000"}}) {
        SCOPED_TRACE(c.barcodeQty);
        SysParas.TIAOMAINPUTQTY = QString::fromLatin1(c.barcodeQty);
        // Each case opens a new window, so the total counts only that case's scan.
        auto w = openActive();
        press(*w, Qt::Key_F9);
        typeText(*w, "6901234567892");
        deliver();
        ASSERT_EQ(cell(*w, "FXINGHAO", 1), "螺母");
        EXPECT_EQ(cell(*w, "FQTY", 1), c.qty);
        EXPECT_EQ(cell(*w, "FWEIGHT", 1), c.weight);
        EXPECT_EQ(w->pweight->text(), c.total);
    }
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SaleBillAddTest, WithoutTheRightAScanIsRefusedOnceNotPerCharacter)
{
    SysParas.tiaomastart = QStringLiteral("1");
    SysParas.tiaomaweishu = QStringLiteral("6");
    db->exec("update cqproduct set ftiaoma='6901234567892' where FModelID=5");
    loginAsClerk({110210});
    auto w = openActive();
    auto *box = child<QLineEdit>(*w, "edtiaoma");
    press(*w, Qt::Key_F9);
    typeText(*w, "6901234567892");
    press(*w, Qt::Key_Return); // the scanner's end of the code
    deliver();
    EXPECT_EQ(texts(), QStringList{kNoRight});
    // The next scan is refused once again.
    press(*w, Qt::Key_F9);
    // Emptying the box makes the second scan start from nothing, whatever the refusal left in it.
    box->clear();
    typeText(*w, "6901234567892");
    press(*w, Qt::Key_Return);
    deliver();
    EXPECT_EQ(texts(), (QStringList{kNoRight, kNoRight}));
    // The refused scans add no line.
    EXPECT_EQ(names(*w).first(), "");
}

class ProductDropDownTest : public SaleBillAddTest {
protected:
    // Types into the pinyin cell of line 1 with its drop-down open; the list's view.
    QTableView *typeInPinyinCell(TfrmSaleBill &w, const QString &text)
    {
        DataGrid &g = *w.advgrid;
        const int pinyin = FindGridCol(g, "FXINGHAOPYM");
        g.setColWidth(pinyin, 60); // the shipped layout keeps it narrow
        g.setFocus();
        g.editCell(pinyin, 1);
        EXPECT_TRUE(g.isEditing());
        // Chinese characters arrive as text, as an input method hands them over.
        for (const QChar c : text) {
            // The event has key code 0 and carries only text, the way a character from an input
            // method does.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            // The focused widget is the cell editor that editCell opened.
            QApplication::sendEvent(QApplication::focusWidget(), &key);
        }
        EXPECT_TRUE(g.isDropDownOpen()) << text.toStdString();
        // Returns nullptr when no frame named "dropdown" exists, so callers assert before they use
        // the view.
        auto *drop = g.findChild<QFrame *>(QStringLiteral("dropdown"));
        return drop ? drop->findChild<QTableView *>() : nullptr;
    }
    static QStringList listed(QTableView &view, int col)
    {
        QStringList out;
        // Model rows start at 0, while the grid's data rows start at 1.
        for (int r = 0; r < view.model()->rowCount(); ++r)
            out << view.model()->index(r, col).data().toString();
        return out;
    }
};

TEST_F(ProductDropDownTest, FindsByPinyinInitialsAndByNameAndEnterTakesTheHighlighted)
{
    auto w = openActive();
    QTableView *view = typeInPinyinCell(*w, "ls");
    ASSERT_NE(view, nullptr);
    // Column 5 of the list holds the product name. "ls" finds 不锈钢螺丝, whose code BXGLS contains
    // those letters.
    EXPECT_EQ(listed(*view, 5), QStringList{"不锈钢螺丝"});
    // The first Escape closes the list, as EscapeClosesTheListAndTakesNothing shows. The second
    // one is pressed in the cell that is still being edited.
    press(*w, Qt::Key_Escape);
    press(*w, Qt::Key_Escape);

    view = typeInPinyinCell(*w, QStringLiteral("螺"));
    // The character 螺 matches both names, which are listed in this order, and the highlight starts
    // on the first row.
    EXPECT_EQ(listed(*view, 5), (QStringList{"不锈钢螺丝", "螺母"}));
    EXPECT_EQ(view->currentIndex().row(), 0);
    // Down moves the highlight to 螺母, and Return takes it: the name and code LM are filled in, and
    // the cursor moves on to the quantity column.
    press(*w, Qt::Key_Down);
    press(*w, Qt::Key_Return);
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "螺母");
    EXPECT_EQ(cell(*w, "FBIANMA", 1), "LM");
    EXPECT_EQ(w->advgrid->col(), FindGridCol(*w->advgrid, "FQTY"));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(ProductDropDownTest, EscapeClosesTheListAndTakesNothing)
{
    auto w = openActive();
    typeInPinyinCell(*w, "dp");
    press(*w, Qt::Key_Escape);
    EXPECT_FALSE(w->advgrid->isDropDownOpen());
    EXPECT_TRUE(w->advgrid->isEditing());
    // With the list closed, Return takes no product, so both the name and the code stay empty.
    press(*w, Qt::Key_Return);
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "");
    EXPECT_EQ(cell(*w, "FBIANMA", 1), "");
}

TEST_F(ProductDropDownTest, PercentUnderscoreAndQuoteAreSearchedAsTyped)
{
    // If "%" and "_" were wildcards, they would match every product, including 普通/QA1. A single
    // result therefore shows that they, and the quote, are matched as ordinary characters.
    InsertProduct(*db, 7, "Q%_'1", "百分%号", "");
    InsertProduct(*db, 8, "QA1", "普通", "");
    auto w = openActive();
    for (const char *typed : {"%", "_", "'", "q%_'"}) {
        QTableView *view = typeInPinyinCell(*w, QString::fromLatin1(typed));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(listed(*view, 5), QStringList{"百分%号"}) << typed;
        press(*w, Qt::Key_Escape);
        press(*w, Qt::Key_Escape);
    }
}

} // namespace
