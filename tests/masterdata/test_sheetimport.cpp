// The import windows of customers and products: the template saved as a workbook and a list
// exported by the program load back with the same columns; the check marks refused rows and then
// writes nothing; an import is all rows or none; rows and columns removed by hand; bad files; the
// browsers' import buttons. Runs on both engines (SchemaDbTest).

#include "MasterDataTest.h"
#include "WorkbookFixtures.h"

#include "base/SpreadsheetReader.h"
#include "db/Schema.h"
#include "masterdata/frmpersonbrowsers.h"
#include "masterdata/frmproduct.h"
#include "masterdata/frmsheetimport.h"
#include "ui/ClassTree.h"
#include "ui/GridExport.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

// Turns a UTF-8 literal into a QString, for the Chinese texts below.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class SheetImportTest : public MasterDataTest {
protected:
    // Seeds customer classes 批发 (1) and 零售 (2), and customer 上海宏达 (10) in class 1 with index 7.
    // Also seeds product class 1 with product 41 at index 5, so imported rows are numbered on from
    // these.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,FIndex,fhide) "
                                "values (1,0,?,1,0),(2,0,?,2,0)"),
                 {s("批发"), s("零售")});
        db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,FIndex,fhide) "
                                "values (10,1,?,7,0)"),
                 {s("上海宏达")});
        ResyncIdentity(*db, QStringLiteral("picuslink"), QStringLiteral("FItemID"));
        productClass(1, 0, s("五金"), 1);
        product({41, 1, s("扳手"), s("10寸"), s("工具"), QString(), QString(), 5});
    }

    template <class W> std::unique_ptr<W> open()
    {
        // Both windows open on class id "1"; only the class name depends on the kind of import.
        auto w = std::make_unique<W>();
        w->l_ClassID = QStringLiteral("1");
        w->l_ClassName = std::is_same_v<W, TfrmImportCustomer> ? s("批发") : s("五金");
        w->show();
        return w;
    }

    // The work grid as a loaded sheet: titles in row 0, the rows below, numbers in column 0.
    static void fill(TSheetImportWindow &w, const std::vector<QStringList> &rows)
    {
        DataGrid &g = *w.advgrid;
        // One grid row more than there are data rows, since row 0 keeps the titles the window put
        // there. Column 0 gets 1-based row numbers and the data starts in column 1.
        g.setRowCount(static_cast<int>(rows.size()) + 1);
        for (size_t r = 0; r < rows.size(); ++r) {
            g.setCells(0, static_cast<int>(r) + 1, QString::number(r + 1));
            for (int c = 0; c < rows[r].size(); ++c)
                g.setCells(c + 1, static_cast<int>(r) + 1, rows[r][c]);
        }
        // Set by hand because no workbook was loaded to enable the import button.
        w.btnImportToDataBase->setEnabled(true);
    }

    static QStringList productRow(const QString &name, const QString &guige,
                                  const QString &price = QString())
    {
        // Builds 37 empty product columns. Index 3 is the name, 4 the guige, 5 the unit and 9 the
        // price; the export test also uses 0 for the code, 1 the barcode, 2 FName, 7 the maximum
        // stock, 16 the first memo and 36 the packing quantity.
        QStringList row;
        for (int c = 1; c <= 37; ++c)
            row << QString();
        row[3] = name;
        row[4] = guige;
        row[5] = s("个");
        row[9] = price;
        return row;
    }

    // Loads a workbook into the window through its file dialog and buttons.
    static void load(TSheetImportWindow &w, const QString &path)
    {
        // The file dialog answer is consumed by the select button; the load button then reads the
        // selected sheet into the grid.
        FileDialogs::Script files;
        files.answer(path);
        QTest::mouseClick(w.sbselectexcel, Qt::LeftButton);
        QTest::mouseClick(w.btnImportToAdvGrid, Qt::LeftButton);
    }

    // The workbooks written by the tests live here.
    QTemporaryDir dir;
};

TEST_F(SheetImportTest, TheSavedTemplateLoadsBackWithItsMarks)
{
    auto w = open<TfrmImportCustomer>();
    EXPECT_EQ(w->windowTitle(), s("导入客户资料"));
    EXPECT_EQ(w->pMODEL->text(), s("批发"));
    EXPECT_FALSE(w->btnImportToDataBase->isEnabled());
    EXPECT_FALSE(w->PB->isVisible());
    // The template has seven columns, counting the number column, with the titles in row 0 and
    // marks such as "必录项" in row 1.
    EXPECT_EQ(w->exportgrid->colCount(), 7);
    EXPECT_EQ(w->exportgrid->cells(6, 0), s("联系人电话"));
    EXPECT_EQ(w->exportgrid->cells(1, 1), s("必录项"));

    const QString path = dir.filePath(QStringLiteral("format.xlsx"));
    {
        FileDialogs::Script files;
        files.answer(path);
        QTest::mouseClick(w->sbexcel, Qt::LeftButton);
        // The suggested save path ends with the template's name.
        EXPECT_TRUE(files.dirs().value(0).endsWith(s("客户导入的EXCEL格式")));
    }
    EXPECT_EQ(logCount(s("导入客户资料"), QStringLiteral("导出")), 1);
    load(*w, path);
    EXPECT_EQ(w->cbsheetname->currentText(), s("客户导入的EXCEL格式"));
    EXPECT_TRUE(w->btnImportToDataBase->isEnabled());
    // The loaded template is exactly the title row plus the mark row.
    ASSERT_EQ(w->advgrid->rowCount(), 2);
    EXPECT_EQ(w->advgrid->colCount(), 7);
    EXPECT_EQ(w->advgrid->cells(1, 0), s("客户名称"));
    EXPECT_EQ(w->advgrid->cells(1, 1), s("必录项")); // imported as data unless removed
    EXPECT_EQ(w->advgrid->cells(2, 1), QString());
}

TEST_F(SheetImportTest, AnExportedListLoadsBackAndImportsWithRunningKeys)
{
    // A list in the template's columns, exported by the program's own export.
    const std::vector<QStringList> rows = {
        [] {
            QStringList r = productRow(s("螺丝"), QStringLiteral("M6"), QStringLiteral("12.50"));
            // A code with leading zeros must come back as "0021", not as a number.
            r[0] = QStringLiteral("0021");
            r[1] = QStringLiteral("6901234567890");
            r[2] = s("O'Neil 的 \"内六角\"");
            r[7] = QStringLiteral("abc"); // max stock: no number, -1
            r[36] = QString();            // packing quantity: 0
            r[16] = s("备注一");
            return r;
        }(),
        productRow(s("螺母"), QString(), QStringLiteral("3")),
    };
    // Built in the work grid's shape: 38 columns, row numbers in column 0, and the titles from
    // ImportTitles.
    DataGrid source;
    source.setColCount(38);
    source.setRowCount(static_cast<int>(rows.size()) + 1);
    for (int c = 1; c <= 37; ++c)
        source.setCells(c, 0, ImportTitles(ImportKind::Products)[c - 1]);
    for (size_t r = 0; r < rows.size(); ++r) {
        source.setCells(0, static_cast<int>(r) + 1, QString::number(r + 1));
        for (int c = 0; c < 37; ++c)
            source.setCells(c + 1, static_cast<int>(r) + 1, rows[r][c]);
    }
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    // An empty string from WriteGridWorkbook means the workbook was written.
    ASSERT_EQ(WriteGridWorkbook(source, path, s("产品")), QString());

    auto w = open<TfrmImportProduct>();
    load(*w, path);
    // gridRows leaves out the number column, so the loaded rows compare one to one with the
    // source, including quotes, leading zeros and empty cells.
    EXPECT_EQ(w->gridRows(), rows);

    Msg::Script msg;
    QTest::mouseClick(w->btnImportToDataBase, Qt::LeftButton);
    EXPECT_EQ(msg.texts(), QStringList{s("在产品分类【五金】下成功导入了【2】个规格。")});
    Query q = db->query(QStringLiteral("select FModelID,FClassID,FIndex,FBianma,ftiaoma,FName,"
                                       "FFactoryPrice,FMaxStock,FMinStock,FJIANQTY,FMemo1,"
                                       "FXINGHAOPYM from cqproduct where FModelID>41 "
                                       "order by FModelID"));
    ASSERT_TRUE(q.next());
    // The ids continue from 41, and FIndex continues from product 41's index 5, giving 6 and 7 in
    // row order.
    EXPECT_EQ(q.text(0), QStringLiteral("42"));
    EXPECT_EQ(q.text(1), QStringLiteral("1"));
    EXPECT_EQ(q.text(2), QStringLiteral("6"));
    EXPECT_EQ(q.text(3), QStringLiteral("0021"));
    EXPECT_EQ(q.text(4), QStringLiteral("6901234567890"));
    EXPECT_EQ(q.text(5), s("O'Neil 的 \"内六角\"")); // quotes intact
    EXPECT_EQ(q.value(6).toDouble(), 12.5);
    EXPECT_EQ(q.value(7).toDouble(), -1.0);
    // An empty minimum stock is imported as -1, like a maximum stock that is not a number.
    EXPECT_EQ(q.value(8).toDouble(), -1.0);
    EXPECT_EQ(q.value(9).toDouble(), 0.0);
    EXPECT_EQ(q.text(10), s("备注一"));
    EXPECT_EQ(q.text(11), QStringLiteral("LS"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("43"));
    EXPECT_EQ(q.text(2), QStringLiteral("7"));
    EXPECT_FALSE(q.next());

    // A second import of the same grid finds them all existing.
    msg.clear();
    // Every row now already exists, so the import is refused and the first row is marked blue.
    QTest::mouseClick(w->btnImportToDataBase, Qt::LeftButton);
    EXPECT_EQ(msg.texts(), QStringList{s("产品名称+规格有重复，请检查！")});
    EXPECT_EQ(w->advgrid->cellColor(0, 1), QColor(Qt::blue));
}

TEST_F(SheetImportTest, ARefusedRowIsMarkedAndNothingIsWritten)
{
    {
        auto w = open<TfrmImportCustomer>();
        // Four rows: a valid one, a blank name, an existing name, and a name containing a quote.
        fill(*w,
             {{s("甲公司"), s("上海")}, {QStringLiteral("  ")}, {s("上海宏达")}, {s("O'Brien")}});
        Msg::Script msg;
        QTest::mouseClick(w->btnImportToDataBase, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), QStringList{s("客户名称有重复，请检查！")});
        EXPECT_EQ(msg.records()[0].kind, Msg::Kind::Error);
        // White marks a row that passes and blue a refused row; one refused row stops the whole
        // import.
        EXPECT_EQ(w->advgrid->cellColor(0, 1), QColor(Qt::white));
        EXPECT_EQ(w->advgrid->cellColor(0, 2), QColor(Qt::blue)); // empty name
        EXPECT_EQ(w->advgrid->cellColor(0, 3), QColor(Qt::blue)); // exists
        EXPECT_EQ(w->advgrid->cellColor(0, 4), QColor(Qt::white));
        EXPECT_TRUE(w->btnImportToDataBase->isEnabled());
        // picuslink still holds only its three seeded rows.
        EXPECT_EQ(count(QStringLiteral("select count(*) from picuslink")), 3);

        // Once the row is removed the rest go in, a quote and all, at the end of the class.
        w->advgrid->selectionModel()->select(w->advgrid->model()->index(1, 0),
                                             QItemSelectionModel::ClearAndSelect);
        QTest::mouseClick(w->sbdeleterow, Qt::LeftButton);
        // The existing name is renamed so that every remaining row passes.
        w->advgrid->setCells(1, 2, s("上海宏达二厂"));
        msg.clear();
        QTest::mouseClick(w->btnImportToDataBase, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), QStringList{s("在客户分类【批发】下成功导入了【3】个客户。")});
        // The new rows follow the class's highest index 7 in row order, so the third one, O'Brien,
        // gets 10.
        EXPECT_EQ(db->scalarText(QStringLiteral("select FIndex from picuslink where fname=?"),
                                 {QStringLiteral("O'Brien")}),
                  QStringLiteral("10"));
        EXPECT_EQ(db->scalarText(QStringLiteral("select faddress from picuslink where fname=?"),
                                 {s("甲公司")}),
                  s("上海"));
    }
    auto w = open<TfrmImportProduct>();
    // Five rows: split name and guige, both empty, a name only, a guige only, and the existing
    // 扳手/10寸.
    fill(*w, {productRow(s("扳"), s("手10寸")), productRow(QString(), QString()),
              productRow(s("只有名称"), QString()), productRow(QString(), s("只有规格")),
              productRow(s("扳手"), s("10寸"))});
    Msg::Script msg;
    QTest::mouseClick(w->btnImportToDataBase, Qt::LeftButton);
    EXPECT_EQ(msg.texts(), QStringList{s("产品名称+规格有重复，请检查！")});
    // Name and guige are compared apart: 扳 + 手10寸 is not 扳手 + 10寸.
    EXPECT_EQ(w->advgrid->cellColor(0, 1), QColor(Qt::white));
    EXPECT_EQ(w->advgrid->cellColor(0, 5), QColor(Qt::blue));
    // A row with neither name nor guige is marked red, while an existing product is marked blue.
    EXPECT_EQ(w->advgrid->cellColor(0, 2), QColor(Qt::red));
    EXPECT_EQ(w->advgrid->cellColor(0, 3), QColor(Qt::white));
    EXPECT_EQ(w->advgrid->cellColor(0, 4), QColor(Qt::white));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 1);
}

// A row with a formula the workbook kept without its result is marked and named; nothing goes
// in, rather than an empty price.
TEST_F(SheetImportTest, ARowWithAnUncalculatedFormulaIsMarkedAndNothingImported)
{
    auto w = open<TfrmImportProduct>();
    // The second row's price cell holds the fixture text for a formula cell stored without a
    // result.
    fill(*w, {productRow(s("垫片"), QStringLiteral("M8"), QStringLiteral("1.5")),
              productRow(s("螺母"), QStringLiteral("M6"),
                         QString::fromUtf8(kFormulaWithoutValueText))});
    Msg::Script msg;
    QTest::mouseClick(w->btnImportToDataBase, Qt::LeftButton);
    ASSERT_EQ(msg.texts().size(), 1);
    // Rows are counted from 1 over the data rows, so the second product row is named row 2.
    EXPECT_TRUE(msg.lastText().startsWith(s("第2行含有没有计算结果的公式")))
        << msg.lastText().toStdString();
    EXPECT_EQ(w->advgrid->cellColor(0, 1), QColor(Qt::white));
    EXPECT_EQ(w->advgrid->cellColor(0, 2), QColor(Qt::red));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 1);
}

TEST_F(SheetImportTest, AFailureHalfWayLeavesTheTableUnchanged)
{
    std::vector<QStringList> rows;
    // A thousand valid rows except row 500, whose price "abc" cannot be stored.
    for (int i = 1; i <= 1000; ++i)
        rows.push_back(productRow(QStringLiteral("P%1").arg(i), QStringLiteral("S"),
                                  i == 500 ? QStringLiteral("abc") : QStringLiteral("1.5")));
    auto w = open<TfrmImportProduct>();
    fill(*w, rows);
    Msg::Script msg;
    QTest::mouseClick(w->btnImportToDataBase, Qt::LeftButton);
    ASSERT_EQ(msg.texts().size(), 1);
    EXPECT_EQ(msg.lastText(), s("导入过程中处理表格时出现问题，请检查表格是否按要求进行了调整。\n"
                                "注意：红字颜色标示的行和列可能存在问题。"));
    // The message detail names the bad text, while the main text only points at the red marks.
    EXPECT_TRUE(msg.records()[0].detail.contains(QStringLiteral("abc")));
    // None of the 499 rows before the failure stays, only product 41.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqproduct")), 1);
    EXPECT_TRUE(w->btnImportToDataBase->isEnabled());
    EXPECT_FALSE(w->PB->isVisible());
}

// A long sheet can be stopped while it loads, by the cancel button or by closing the window:
// the window's other controls are held meanwhile, and afterwards the grid holds what it held.
TEST_F(SheetImportTest, ALoadingSheetCanBeCancelledAndTheGridStaysAsItWas)
{
    // Long enough for the reader to report more than twice.
    const int rows = 1200; // the reader reports every 500 rows
    DataGrid source;
    source.setColCount(38);
    source.setRowCount(rows + 1);
    for (int c = 1; c <= 37; ++c)
        source.setCells(c, 0, ImportTitles(ImportKind::Products)[c - 1]);
    for (int r = 1; r <= rows; ++r) {
        source.setCells(0, r, QString::number(r));
        source.setCells(3, r, s("螺丝%1").arg(r));
    }
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    ASSERT_EQ(WriteGridWorkbook(source, path, s("产品")), QString());

    auto w = open<TfrmImportProduct>();
    fill(*w, {productRow(s("扳手"), s("12寸"))});
    // What the grid held before each cancelled load, which it must hold afterwards.
    const std::vector<QStringList> before = w->gridRows();
    for (const bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "closing the window" : "the cancel button");
        FileDialogs::Script files;
        files.answer(path);
        QTest::mouseClick(w->sbselectexcel, Qt::LeftButton);
        bool held = false;
        // The zero timer fires once events are processed during the load. It sees the window
        // mid-load, records whether the controls are held, and then cancels by button or by
        // closing.
        QTimer::singleShot(0, w.get(), [&] {
            held = w->btnCancelLoad->isVisible() && w->btnCancelLoad->isEnabled() &&
                   !w->btnImportToAdvGrid->isEnabled() && !w->btnImportToDataBase->isEnabled() &&
                   !w->advgrid->isEnabled() && !w->sbselectexcel->isEnabled();
            // A screenshot of the loading window is saved only when the environment variable names
            // a folder.
            if (!qEnvironmentVariable("VORDA_SCREENSHOT_DIR").isEmpty() && !byClosing)
                w->grab().save(QDir(qEnvironmentVariable("VORDA_SCREENSHOT_DIR"))
                                   .filePath(QStringLiteral("import-loading.png")));
            if (byClosing)
                w->close();
            else
                QTest::mouseClick(w->btnCancelLoad, Qt::LeftButton);
        });
        Msg::Script msg;
        // This click returns once the load has ended or been cancelled.
        QTest::mouseClick(w->btnImportToAdvGrid, Qt::LeftButton);
        EXPECT_TRUE(held);
        // A cancelled load shows no message.
        EXPECT_TRUE(msg.records().empty()) << msg.lastText().toStdString();
        // Closing during the load cancels it, and the window stays open.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->gridRows(), before);
        EXPECT_FALSE(w->btnCancelLoad->isVisible());
        EXPECT_TRUE(w->btnImportToDataBase->isEnabled());
        EXPECT_TRUE(w->advgrid->isEnabled());
    }

    // Left alone, the same sheet loads whole.
    load(*w, path);
    const std::vector<QStringList> loaded = w->gridRows();
    ASSERT_EQ(loaded.size(), size_t(rows));
    // gridRows leaves out the number column, so index 2 is the grid's name column 3.
    EXPECT_EQ(loaded.back()[2], s("螺丝%1").arg(rows));
}

TEST_F(SheetImportTest, RowsAndColumnsRemovedByHand)
{
    auto w = open<TfrmImportCustomer>();
    fill(*w, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    QAbstractItemModel *m = w->advgrid->model();
    // Takes 1-based grid rows and turns them into model rows, which leave out the title row.
    auto selectRows = [&](int top, int bottom) {
        w->advgrid->selectionModel()->select(
            QItemSelection(m->index(top - 1, 0), m->index(bottom - 1, 0)),
            QItemSelectionModel::ClearAndSelect);
    };
    selectRows(2, 3);
    QTest::mouseClick(w->sbdeleterow, Qt::LeftButton);
    EXPECT_EQ(column(*w->advgrid, 1), (QStringList{"a", "d"}));
    selectRows(1, 2);
    QTest::mouseClick(w->sbdeleterow, Qt::LeftButton);
    // All data rows: one empty row stays.
    EXPECT_EQ(w->advgrid->rowCount(), 2);
    EXPECT_EQ(column(*w->advgrid, 1), QStringList{QString()});

    // Refills the grid with two rows of three values.
    fill(*w, {{"a", "1", "x"}, {"b", "2", "y"}});
    w->advgrid->selectionModel()->select(QItemSelection(m->index(0, 1), m->index(1, 1)),
                                         QItemSelectionModel::ClearAndSelect);
    // Deleting the selected column moves the columns to its right one place left, and the titles
    // move with them.
    QTest::mouseClick(w->sbdeletecol, Qt::LeftButton);
    EXPECT_EQ(w->advgrid->colCount(), 6);
    EXPECT_EQ(column(*w->advgrid, 2), (QStringList{"x", "y"}));
    EXPECT_EQ(w->advgrid->cells(2, 0), s("客户电话")); // the titles moved with their columns
}

TEST_F(SheetImportTest, BadFilesAndMissingChoicesAreTold)
{
    auto w = open<TfrmImportCustomer>();
    {
        Msg::Script msg;
        FileDialogs::Script files;
        // Loading with no file chosen first tells the user and then opens the file dialog once;
        // cancelling it ends there.
        files.answer(QString()); // the dialog the message leads to is cancelled
        QTest::mouseClick(w->btnImportToAdvGrid, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), QStringList{s("请先选择一个含有符合要求的客户信息的EXCEL文件。")});
        EXPECT_EQ(files.titles().size(), 1);
    }
    const QString text = dir.filePath(QStringLiteral("list.xls"));
    // A comma text named ".xls" is refused as not a workbook. The path still shows, and no sheet
    // is listed.
    ASSERT_TRUE(test::WriteFile(text, "a,b\n"));
    {
        Msg::Script msg;
        FileDialogs::Script files;
        files.answer(text);
        QTest::mouseClick(w->sbselectexcel, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), QStringList{s("此文件不是EXCEL工作簿。")});
        EXPECT_EQ(w->edexcelname->text(), text);
        EXPECT_EQ(w->cbsheetname->count(), 0);
    }
    // A workbook that went away after its sheets were listed.
    const QString xls = dir.filePath(QStringLiteral("book.XLS"));
    ASSERT_TRUE(
        test::WriteXls(xls, {{QStringLiteral("S"), {{0, 1, s("客户名称")}, {1, 1, s("甲")}}}}));
    {
        FileDialogs::Script files;
        files.answer(xls);
        QTest::mouseClick(w->sbselectexcel, Qt::LeftButton);
    }
    ASSERT_EQ(w->cbsheetname->currentText(), QStringLiteral("S"));
    // The file vanishes between listing its sheets and loading one.
    QFile::remove(xls);
    Msg::Script msg;
    QTest::mouseClick(w->btnImportToAdvGrid, Qt::LeftButton);
    EXPECT_EQ(msg.texts(), QStringList{s("导入过程发生错误，请检查EXCEL文件是否已被删除。")});
    // After the failed load the import stays disabled, the load button stays enabled, and the
    // title row is untouched.
    EXPECT_FALSE(w->btnImportToDataBase->isEnabled());
    EXPECT_TRUE(w->btnImportToAdvGrid->isEnabled());
    EXPECT_EQ(w->advgrid->cells(1, 0), s("客户名称"));
}

TEST_F(SheetImportTest, TheBrowsersOpenTheirImportForTheSelectedClass)
{
    auto customers = std::make_unique<TfrmCustomer>();
    customers->show();
    // The handler receives the import dialog as it is shown. The customer browser hands it the
    // first class, 批发.
    onModal = [](QDialog &d) {
        auto &w = dynamic_cast<TfrmImportCustomer &>(d);
        EXPECT_EQ(w.l_ClassID, QStringLiteral("1"));
        EXPECT_EQ(w.l_ClassName, s("批发"));
    };
    QTest::mouseClick(customers->sbImport, Qt::LeftButton);
    EXPECT_EQ(shownModal, QStringList{"TfrmImportCustomer"});
    EXPECT_EQ(logCount(s("客户资料"), s("批量导入客户资料")), 1);

    // A second product class is added; the import still follows the selected class, 五金.
    productClass(2, 0, s("电器"), 2);
    auto products = std::make_unique<TfrmProduct>();
    products->show();
    EXPECT_TRUE(products->sbImport->isVisible());
    onModal = [](QDialog &d) {
        auto &w = dynamic_cast<TfrmImportProduct &>(d);
        EXPECT_EQ(w.l_ClassName, s("五金"));
    };
    QTest::mouseClick(products->sbImport, Qt::LeftButton);
    EXPECT_EQ(shownModal.last(), QStringLiteral("TfrmImportProduct"));
    // Opening each import is logged once under its browser's name.
    EXPECT_EQ(logCount(s("产品库"), s("批量导入产品资料")), 1);
}

} // namespace
