// The product picker: each pick reaches the calling editor as a queued call with the product's
// FModelID, one per pick, while the picker stays open; Enter and Escape act only from the list.
// Runs on both engines (SchemaDbTest).

#include "MasterDataTest.h"

#include "masterdata/frmaddguige.h"
#include "masterdata/frmproductselect.h"
#include "ui/ClassTree.h"

#include <QPushButton>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

// Stands for a bill editor: records the products it is asked to add.
class Editor : public QObject {
public:
    // Appends each picked FModelID in call order, so a test can compare the whole sequence of
    // picks.
    void WMAddProduct(int FModelID) { added.push_back(FModelID); }
    std::vector<int> added;
};

// Class 1 holds products 4 and 5, which are list rows 1 and 2 when that class is shown. Class 2
// has no products, and class 10 sits under class 1.
class ProductPickerTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        productClass(1, 0, QStringLiteral("五金"));
        productClass(2, 0, QStringLiteral("电器"), 2);
        productClass(10, 1, QStringLiteral("螺丝"));
        product({4, 1, QStringLiteral("扳手"), QStringLiteral("10寸"), QStringLiteral("工具")});
        product({5, 1, QStringLiteral("钳子"), QStringLiteral("8寸"), QStringLiteral("工具")});
    }

    // SetBillHandle gives the picker the editor object and the member to call for each pick.
    std::unique_ptr<TfrmProductSelect> openPicker(bool select = true)
    {
        auto p = std::make_unique<TfrmProductSelect>();
        p->l_Select = select;
        p->SetBillHandle(&editor, &Editor::WMAddProduct);
        p->ptitle()->setText(QStringLiteral("   产品资料列表 (操作方法:双击某个产品进行选择)"));
        p->show();
        return p;
    }
    static DataGrid &list(TfrmProductSelect &p) { return *p.browser()->advgrid; }
    // Makes the row current and then emits the grid's double-click signal for column 2, as a real
    // double-click would do both.
    static void doubleClick(TfrmProductSelect &p, int row)
    {
        list(p).setCurrentCell(2, row);
        emit list(p).dblClickCell(2, row);
    }
    // Runs the posted events, which is the moment the queued picks reach the editor.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    Editor editor;
};

TEST_F(ProductPickerTest, EveryPickIsOneQueuedCallAlsoForTheSameProduct)
{
    auto p = openPicker();
    EXPECT_EQ(p->windowTitle(), QStringLiteral("产品库"));
    EXPECT_EQ(p->browser()->lheader->text(), QStringLiteral("  选择产品资料"));
    doubleClick(*p, 2);
    // The same row picked twice gives two calls; nothing is merged.
    doubleClick(*p, 2);
    // Nothing reaches the editor while the pick is being handled.
    EXPECT_TRUE(editor.added.empty());
    // Only after delivery does the editor see both picks, and the picker is still open.
    deliver();
    EXPECT_EQ(editor.added, (std::vector<int>{5, 5}));
    EXPECT_TRUE(p->isVisible());

    // Enter with the list focused picks as a double-click does.
    list(*p).setCurrentCell(2, 1);
    list(*p).setFocus();
    // Return on the focused list picks the current row, here row 1, which is product 4.
    QTest::keyClick(&list(*p), Qt::Key_Return);
    deliver();
    EXPECT_EQ(editor.added, (std::vector<int>{5, 5, 4}));
    // No permission is asked and nothing is logged for a pick.
    EXPECT_EQ(logCount(), 0);
}

// The queued call is already posted, so it still reaches the editor after the picker is closed and
// destroyed.
TEST_F(ProductPickerTest, APickReachesTheEditorAfterThePickerHasClosed)
{
    auto p = openPicker();
    doubleClick(*p, 1);
    QTest::mouseClick(p->sbexit, Qt::LeftButton);
    EXPECT_FALSE(p->isVisible());
    p.reset();
    deliver();
    EXPECT_EQ(editor.added, std::vector<int>{4});
}

TEST_F(ProductPickerTest, ARowWithoutKeyGivesNothing)
{
    auto p = openPicker();
    // Class 2 has no products, so the list row has no key in column 1.
    p->browser()->tree->setCurrentItem(p->browser()->tree->topLevelItem(1)); // 电器: no products
    ASSERT_EQ(list(*p).cells(1, 1), QString());
    doubleClick(*p, 1);
    list(*p).setFocus();
    // The keypad Enter is also tried; neither a double-click nor a key yields a pick without a
    // key.
    QTest::keyClick(&list(*p), Qt::Key_Enter);
    deliver();
    EXPECT_TRUE(editor.added.empty());
}

TEST_F(ProductPickerTest, EnterInTheSearchBoxSearchesAndEscapeClosesOnlyFromTheList)
{
    auto p = openPicker();
    TfrmProduct &b = *p->browser();
    b.edsearch->setFocus();
    typeInto(b.edsearch, QStringLiteral("钳子"));
    // Return in the search box searches instead of picking, so the list narrows to product 5 and
    // nothing is sent.
    QTest::keyClick(b.edsearch, Qt::Key_Return);
    deliver();
    EXPECT_TRUE(editor.added.empty());
    EXPECT_EQ(column(list(*p), 1), QStringList{"5"});
    QTest::keyClick(b.edsearch, Qt::Key_Escape);
    // Escape in the search box or on the window leaves the picker open; only Escape on the list
    // closes it.
    QTest::keyClick(p.get(), Qt::Key_Escape);
    EXPECT_TRUE(p->isVisible());
    list(*p).setFocus();
    QTest::keyClick(&list(*p), Qt::Key_Escape);
    EXPECT_FALSE(p->isVisible());
    EXPECT_TRUE(editor.added.empty());
}

TEST_F(ProductPickerTest, WithoutSelectModeADoubleClickEditsTheProduct)
{
    auto p = openPicker(false);
    // Outside select mode a double-click opens the product editor modally for that row's product.
    // The handler renames the product and saves it.
    onModal = [&](QDialog &dialog) {
        auto &e = dynamic_cast<TfrmAddGuige &>(dialog);
        EXPECT_EQ(e.l_ModelID, QStringLiteral("4"));
        e.show();
        e.setFieldText(QStringLiteral("FName"), QStringLiteral("活动扳手"));
        QTest::mouseClick(e.btnYES, Qt::LeftButton);
    };
    doubleClick(*p, 1);
    deliver();
    EXPECT_TRUE(editor.added.empty());
    EXPECT_EQ(shownModal, QStringList{QStringLiteral("TfrmAddGuige")});
    // The memo names the product of the current row of the refreshed list.
    EXPECT_EQ(
        db->scalarText(QStringLiteral("select FMemo from piOperation where FFunction='编辑产品'")),
        QStringLiteral("活动扳手 扳手 10寸"));
}

// In picker mode the browser has no context menus, hides import, and shows its tool buttons with
// tooltips only.
TEST_F(ProductPickerTest, ThePickerHasNoMenusNoImportAndHintsOnly)
{
    auto p = openPicker();
    TfrmProduct &b = *p->browser();
    EXPECT_EQ(b.mode(), TfrmProduct::Mode::Picker);
    EXPECT_FALSE(b.pm);
    EXPECT_FALSE(b.pmgrid);
    EXPECT_FALSE(b.sbImport->isVisible());
    EXPECT_TRUE(b.sbAddGuige->text().isEmpty());
    EXPECT_EQ(b.sbAddGuige->toolTip(), QStringLiteral("新增产品"));
    EXPECT_EQ(b.sbdeleteGuige->toolTip(), QStringLiteral("删除产品"));
    EXPECT_EQ(b.sbexcel->toolTip(), QStringLiteral("导出EXCEL"));
    EXPECT_EQ(p->sbexit->text(), QStringLiteral("退出"));
}

TEST_F(ProductPickerTest, APresetSearchRunsAtOpening)
{
    auto p = std::make_unique<TfrmProductSelect>();
    p->l_Select = true;
    // The preset search runs when the picker is shown. "工具 8寸" finds product 5 but not product 4
    // ("工具 10寸"), so every word must match, and no tree class is selected.
    p->l_SQLSTR = QStringLiteral("工具 8寸");
    p->show();
    EXPECT_EQ(p->ptitle()->text(),
              QStringLiteral("   产品资料列表 (操作方法:双击某个产品进行选择)"));
    EXPECT_EQ(column(list(*p), 1), QStringList{"5"});
    EXPECT_FALSE(p->browser()->tree->currentItem());
}

} // namespace
