// The delivery-note window's line entry aids, offscreen, with a user's keys: Enter through a line
// to the next, Down past the last line, the function keys (F12 a new bill, a typed "{" none),
// the row commands in view and edit mode, the recent prices, the warning about a size,
// the stock of a line's product, the amount still owed, and a bill priced line by line. The
// window fixture is a BillDbTest: the program runs on both database engines.

#include "SaleBillWindowSupport.h"

#include "stock/frmquerystock.h"
#include "ui/ModalDialogs.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vorda;
using namespace vorda::test;

namespace {

class SaleBillLinesTest : public SaleBillWindowTest {
protected:
    // The window open and active, so that keys go where a user's would.
    std::unique_ptr<TfrmSaleBill> openActive(const QString &id = QStringLiteral("0"))
    {
        auto w = open(id);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    int col(TfrmSaleBill &w, const char *field)
    {
        return FindGridCol(*w.advgrid, QString::fromLatin1(field));
    }
    // Types into a cell and ends the edit with Enter, as a user does.
    void typeInto(TfrmSaleBill &w, const char *field, int row, const QString &text,
                  Qt::Key end = Qt::Key_Return)
    {
        DataGrid &g = *w.advgrid;
        g.setFocus();
        g.editCell(col(w, field), row);
        ASSERT_TRUE(g.isEditing()) << field;
        // Typing replaces what the cell held.
        QWidget *editor = QApplication::focusWidget();
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            editor = combo->lineEdit();
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            e->selectAll();
        typeText(w, text);
        press(w, end);
    }
    QStringList column(TfrmSaleBill &w, const char *field)
    {
        QStringList out;
        for (int r = 1; r <= w.advgrid->lastDataRow(); ++r)
            out << cell(w, field, r);
        return out;
    }
};

TEST_F(SaleBillLinesTest, EnterGoesThroughALineToTheProductOfTheNextAndAddsOneAtTheEnd)
{
    auto w = openActive();
    DataGrid &g = *w->advgrid;
    const int code = col(*w, "FBIANMA");
    const int last = g.colCount() - 1;
    g.setColWidth(col(*w, "FUNIT"), 3); // narrower than a user can see
    g.setColWidth(last, 0);

    // The cells Enter stops at: every one the user sees, and none of the hidden ones, the last
    // column of the layout included.
    std::vector<int> expected;
    for (int c = code + 1; c <= last; ++c)
        if (!g.isColumnHidden(c) && g.colWidth(c) >= 5)
            expected.push_back(c);
    g.setFocus();
    g.setCurrentCell(code, 1);
    std::vector<int> visited;
    for (size_t i = 0; i < expected.size(); ++i) {
        press(*w, Qt::Key_Return);
        visited.push_back(g.col());
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(g.row(), 1);

    // From the end of a line to the product code of the next.
    press(*w, Qt::Key_Return);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.col(), code);

    // From the end of the last line to a new line, numbered.
    const int rows = g.rowCount();
    g.setCurrentCell(last, g.lastDataRow());
    press(*w, Qt::Key_Return);
    EXPECT_EQ(g.rowCount(), rows + 1);
    EXPECT_EQ(g.row(), rows);
    EXPECT_EQ(g.col(), code);
    EXPECT_EQ(g.cells(0, rows), QString::number(rows));

    // A hidden code column sends Enter to the product name instead.
    g.setColWidth(code, 0);
    g.setCurrentCell(last, g.lastDataRow());
    press(*w, Qt::Key_Return);
    EXPECT_EQ(g.rowCount(), rows + 2);
    EXPECT_EQ(g.col(), col(*w, "FXINGHAO"));

    // Enter ends an edit and moves on as well.
    g.setColWidth(code, 80);
    typeInto(*w, "FQTY", 1, "5");
    EXPECT_EQ(cell(*w, "FQTY", 1), "5.00");
    EXPECT_EQ(g.col(), col(*w, "FPRICE"));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SaleBillLinesTest, EnterAtTheEndOfAStoredBillInViewModeAddsNoLine)
{
    InsertDeliveryNote(*db, 3, 2);
    auto w = openActive(QStringLiteral("3"));
    DataGrid &g = *w->advgrid;
    g.setFocus();
    g.setCurrentCell(g.colCount() - 1, 2);
    press(*w, Qt::Key_Return);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.row(), 2);
    EXPECT_EQ(g.col(), col(*w, "FBIANMA"));
}

TEST_F(SaleBillLinesTest, DownOnTheLastLineAppendsOneInEditModeOnly)
{
    auto w = openActive();
    DataGrid &g = *w->advgrid;
    const int rows = g.rowCount();
    g.setFocus();
    g.setCurrentCell(col(*w, "FQTY"), g.lastDataRow() - 1);
    press(*w, Qt::Key_Down); // not the last line: only down
    EXPECT_EQ(g.rowCount(), rows);
    press(*w, Qt::Key_Down);
    EXPECT_EQ(g.rowCount(), rows + 1);
    EXPECT_EQ(g.row(), rows);
    EXPECT_EQ(g.cells(0, rows), ""); // the line numbers are not renewed by Down

    // Down also ends an edit on the last line.
    typeInto(*w, "FQTY", rows, "3", Qt::Key_Down);
    EXPECT_EQ(cell(*w, "FQTY", rows), "3.00");
    EXPECT_EQ(g.rowCount(), rows + 2);
    EXPECT_EQ(g.row(), rows + 1);

    // A stored bill in view mode gets no line.
    InsertDeliveryNote(*db, 3, 2);
    auto stored = openActive(QStringLiteral("3"));
    stored->advgrid->setFocus();
    stored->advgrid->setCurrentCell(col(*stored, "FQTY"), 2);
    press(*stored, Qt::Key_Down);
    EXPECT_EQ(stored->advgrid->rowCount(), 3);
    EXPECT_EQ(stored->advgrid->row(), 2);
}

// A stored bill has no empty line below its own. Made editable, a click on the white below them
// with a line's cell current, and a typed price, start a new line; in view mode nothing changes.
TEST_F(SaleBillLinesTest, AClickBelowTheLinesOfAStoredBillStartsANewLineInEditModeOnly)
{
    InsertDeliveryNote(*db, 3, 2);
    auto w = openActive(QStringLiteral("3"));
    w->resize(1000, 760);
    DataGrid &g = *w->advgrid;
    const int price = col(*w, "FPRICE");
    const auto lines = [&] {
        QStringList out;
        for (int r = 1; r <= 2; ++r)
            for (int c = 0; c < g.colCount(); ++c)
                out << g.cells(c, r);
        return out;
    };
    const QStringList stored = lines();
    const auto clickBelowAndType = [&] {
        g.setFocus();
        g.setCurrentCell(price, 1);
        const QRect last = g.visualRect(g.model()->index(g.lastDataRow() - 1, price - 1));
        const QPoint below(last.center().x(), last.bottom() + 15);
        ASSERT_LT(below.y(), g.viewport()->height());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, below);
        typeText(*w, QStringLiteral("1"));
        press(*w, Qt::Key_Return);
    };

    clickBelowAndType();
    EXPECT_EQ(g.lastDataRow(), 2);
    EXPECT_EQ(lines(), stored);

    child<QToolButton>(*w, "speditbill")->click();
    ASSERT_TRUE(w->b_IfEdit);
    clickBelowAndType();
    ASSERT_EQ(g.lastDataRow(), 3);
    EXPECT_EQ(cell(*w, "FPRICE", 3), "1.00");
    EXPECT_EQ(g.cells(0, 3), "3");
    EXPECT_EQ(lines(), stored);
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
}

TEST_F(SaleBillLinesTest, FunctionKeysClickTheirButtonsWhereverTheFocusIs)
{
    SysParas.tiaomastart = QStringLiteral("1");
    auto w = openActive();
    struct Key {
        Qt::Key key;
        const char *button;
    };
    for (const Key k : {Key{Qt::Key_F3, "spsavebill"}, Key{Qt::Key_F7, "sppreviewbill"},
                        Key{Qt::Key_F8, "sbprintbill"}, Key{Qt::Key_F2, "spnewbill"},
                        Key{Qt::Key_F12, "spnewbill"}}) {
        QSignalSpy clicked(child<QToolButton>(*w, k.button), &QToolButton::clicked);
        w->headerControl("edmemo")->setFocus();
        press(*w, k.key);
        EXPECT_EQ(clicked.count(), 1) << k.button;
        w->advgrid->setFocus();
        press(*w, k.key);
        EXPECT_EQ(clicked.count(), 2) << k.button;
    }
    // Both saves of the empty bill were refused, and so were its two previews and two prints;
    // F9 itself says nothing.
    EXPECT_EQ(texts(),
              QStringList(2, QStringLiteral("必须输入【客户名称】！")) +
                  QStringList(4, QStringLiteral("单据保存后才能进行打印操作，请先保存单据!")));
    messages->clear();
    // F9 goes to the barcode box when the window has one.
    w->headerControl("edcs")->setFocus();
    press(*w, Qt::Key_F9);
    EXPECT_EQ(QApplication::focusWidget(), w->headerControl("edtiaoma"));

    SysParas.tiaomastart = QStringLiteral("0");
    auto without = openActive();
    without->headerControl("edcs")->setFocus();
    press(*without, Qt::Key_F9);
    EXPECT_EQ(QApplication::focusWidget(), without->headerControl("edcs"));
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SaleBillLinesTest, F12StartsANewBillAndATypedBraceDoesNot)
{
    InsertDeliveryNote(*db, 7, 2);
    auto w = openActive(QStringLiteral("7"));
    w->speditbillClick();
    ASSERT_TRUE(w->b_IfEdit);

    // "{" is text, in a memo and in a cell: the bill on screen stays.
    auto *memo = child<QLineEdit>(*w, "edmemo");
    memo->setFocus();
    memo->clear();
    typeText(*w, "ab{c}");
    EXPECT_EQ(memo->text(), "ab{c}");
    typeInto(*w, "FNAME", 1, "{x");
    EXPECT_EQ(cell(*w, "FNAME", 1), "{x");
    EXPECT_EQ(w->l_InterID, "7");
    EXPECT_EQ(cell(*w, "FGUIGE", 2), "M2");
    EXPECT_TRUE(w->pResult->text().endsWith("编辑"));

    // F12 starts a new bill, as F2 does; what was typed is dropped only when the user says so.
    memo->setFocus();
    messages->answerSave(Msg::Choice::Discard);
    press(*w, Qt::Key_F12);
    EXPECT_EQ(w->l_InterID, "0");
    EXPECT_TRUE(w->pResult->text().endsWith("新增"));
    EXPECT_EQ(cell(*w, "FGUIGE", 2), "");
    EXPECT_EQ(memo->text(), "");
    EXPECT_EQ(texts(), QStringList{"是否保存"});
}

TEST_F(SaleBillLinesTest, EnterInTheHeaderMovesOnAndEscapeKeepsTheBill)
{
    auto w = openActive();
    QWidget *customer = w->headerControl("edcs");
    customer->setFocus();
    press(*w, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), customer);
    EXPECT_TRUE(w->isAncestorOf(QApplication::focusWidget()));
    press(*w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(SaleBillLinesTest, RowCommandsDoNothingInViewModeAndMoveBlocksInEditMode)
{
    InsertDeliveryNote(*db, 3, 3);
    auto w = openActive(QStringLiteral("3"));
    DataGrid &g = *w->advgrid;
    const int guige = col(*w, "FGUIGE");
    auto trigger = [&](const char *name) {
        QAction *a = w->findChild<QAction *>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    };
    const char *const commands[] = {"naddrow", "ndeleterow", "nmoveup", "nmovedown", "mniN5",
                                    "mniN4",   "N7",         "N8",      "mni1",      "mni2"};
    g.setCurrentCell(guige, 2);
    for (const char *command : commands)
        trigger(command);
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(g.rowCount(), 4);
    EXPECT_TRUE(texts().isEmpty());

    w->speditbillClick();
    ASSERT_TRUE(w->b_IfEdit);
    // A block of lines 2 and 3 moves up, line numbers and all, and stays selected.
    g.setCurrentCell(guige, 2);
    g.selectionModel()->select(QItemSelection(g.model()->index(1, 0), g.model()->index(2, 3)),
                               QItemSelectionModel::ClearAndSelect);
    trigger("nmoveup");
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M2", "M3", "M1"}));
    EXPECT_EQ(g.cells(0, 1), "2");
    EXPECT_EQ(g.row(), 1);
    trigger("nmoveup"); // already at the top
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M2", "M3", "M1"}));
    trigger("nmovedown");
    trigger("nmovedown"); // already at the bottom
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M1", "M2", "M3"}));
    EXPECT_EQ(g.row(), 2);
    // Without a selection the current line moves.
    g.setCurrentCell(guige, 1);
    trigger("nmovedown");
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M2", "M1", "M3"}));
    EXPECT_EQ(w->pamount->text(), "9.00"); // moving changes no total

    // Adding numbers the lines again; deleting takes the line and its amount away.
    trigger("naddrow");
    EXPECT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.cells(0, 4), "4");
    g.setCurrentCell(guige, 1);
    trigger("ndeleterow");
    EXPECT_EQ(column(*w, "FGUIGE"), (QStringList{"M1", "M3", ""}));
    EXPECT_EQ(g.cells(0, 1), "1");
    EXPECT_EQ(w->pamount->text(), "6.00");
    EXPECT_TRUE(texts().isEmpty());

    // In edit mode without the right to edit, a message.
    loginAsClerk({110210});
    trigger("nmoveup");
    EXPECT_EQ(texts(), QStringList{kNoRight});
}

TEST_F(SaleBillLinesTest, RecentPricesFollowTheLineAndItsPrice)
{
    SysParas.IFSHOW5PRICE = QStringLiteral("1");
    SysParas.SHOW5CUSPRICE = QStringLiteral("0");
    InsertProduct(*db, 1, "LS-6", "螺丝", "M6");
    InsertProduct(*db, 2, "DP", "垫片", "8mm");
    InsertBillRows(
        *db, 1, 1, {{"FDate", QStringLiteral("2013-05-20")}},
        {{{"fxinghao", QStringLiteral("螺丝")}, {"fguige", QStringLiteral("M6")}, {"fprice", 12.0}},
         {{"fxinghao", QStringLiteral("垫片")},
          {"fguige", QStringLiteral("8mm")},
          {"fprice", 0.5}}});
    auto w = openActive();
    ASSERT_TRUE(w->pjinqijiage->isVisible());
    typeInto(*w, "FBIANMA", 1, "LS-6");
    EXPECT_EQ(w->l5price->text(), "2013-05-20【12】\n");
    typeInto(*w, "FPRICE", 1, "15");
    EXPECT_EQ(w->l5price->text(), "2013-05-20【12】\n\n价格比率【25.00%】");
    typeInto(*w, "FBIANMA", 2, "DP");
    EXPECT_EQ(w->l5price->text(), "2013-05-20【0.5】\n");

    // Moving to a line shows its product's; an empty line leaves the panel as it is.
    w->advgrid->setCurrentCell(col(*w, "FQTY"), 1);
    EXPECT_EQ(w->l5price->text(), "2013-05-20【12】\n\n价格比率【25.00%】");
    w->advgrid->setCurrentCell(col(*w, "FQTY"), 3);
    EXPECT_EQ(w->l5price->text(), "2013-05-20【12】\n\n价格比率【25.00%】");
    EXPECT_EQ(w->l5price->toolTip(), "价格比率：(即时价格-最近价格)/最近价格");
    EXPECT_TRUE(texts().isEmpty());

    // A new bill starts with an empty panel: the prices were those of the bill left.
    messages->answerSave(Msg::Choice::Discard);
    w->spnewbillClick();
    EXPECT_EQ(w->l_InterID, "0");
    EXPECT_EQ(cell(*w, "FXINGHAO", 1), "");
    EXPECT_EQ(w->l5price->text(), "");
}

TEST_F(SaleBillLinesTest, ASizeThatIsNoProductOfNumbersIsWarnedAbout)
{
    setParameter(&TSysParas::GuigeToQty, QStringLiteral("1"));
    LoadSysParas(*db);
    auto w = openActive();
    typeInto(*w, "FGUIGE", 1, "2*3");
    EXPECT_EQ(cell(*w, "FQTY", 1), "6.00");
    EXPECT_EQ(w->pqty->text(), "6.00");
    EXPECT_TRUE(texts().isEmpty());
    typeInto(*w, "FGUIGE", 1, "2*x");
    EXPECT_EQ(texts(), QStringList{"规格必须由数字和分隔符号[*]组成！"});
    EXPECT_EQ(cell(*w, "FGUIGE", 1), "2*x");
    EXPECT_EQ(cell(*w, "FQTY", 1), "");
    EXPECT_EQ(w->pqty->text(), "6.00"); // the totals stay as they were
}

TEST_F(SaleBillLinesTest, DoubleClickOnALineShowsTheStockOfItsProduct)
{
    QString shown;
    RegisterModalWindow<TfrmCPCStock>("TfrmCPCStock");
    dialogs->setHandler([&](QDialog &d) {
        shown = d.objectName() + ":" + d.findChild<QComboBox *>("edxinghao")->currentText() + "|" +
                d.findChild<QComboBox *>("edguige")->currentText();
    });
    InsertDeliveryNote(*db, 3, 1);
    setParameter(&TSysParas::EJECTSTOCKINFO, QStringLiteral("1"));
    LoadSysParas(*db);
    auto w = openActive(QStringLiteral("3"));
    DataGrid &g = *w->advgrid;
    g.addRow();
    auto doubleClick = [&](int row) {
        const QRect r = g.visualRect(g.model()->index(row - 1, col(*w, "FGUIGE") - 1));
        // As the system sends a double click: a click, then the second press as a double click.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, r.center());
    };
    doubleClick(1);
    EXPECT_EQ(dialogs->names(), QStringList{"TfrmCPCStock"});
    EXPECT_EQ(shown, "TfrmCPCStock:螺丝|M1");

    doubleClick(2); // an empty line
    loginAsClerk({110210, 110211});
    doubleClick(1); // no right to query stock: silently nothing
    loginAs(QStringLiteral("系统管理员"));
    SysParas.EJECTSTOCKINFO = QStringLiteral("0");
    doubleClick(1);
    EXPECT_EQ(dialogs->count(), 1);
    EXPECT_TRUE(texts().isEmpty());
    UnregisterWindow(QStringLiteral("TfrmCPCStock"));

    // Without a stock query window in the program the double click says so.
    SysParas.EJECTSTOCKINFO = QStringLiteral("1");
    doubleClick(1);
    EXPECT_EQ(dialogs->count(), 1);
    EXPECT_EQ(texts(), QStringList{"本程序没有库存查询窗口，无法查看产品的库存。"});
}

TEST_F(SaleBillLinesTest, DoubleClickOnTheReceiptAmountTakesWhatTheBillStillOwes)
{
    InsertDeliveryNote(*db, 5, 3); // 3 x 3.00
    db->exec("insert into cqsaleshoukuan(FInterID,FBillNo,foutstockno,fcs,famount,ftype,"
             "FBillStatus,fdate) values(1,'SK-1','XS-5','甲公司',2.5,1,'未打印','2024-03-06')");
    auto w = openActive(QStringLiteral("5"));
    w->speditbillClick();
    auto *received = child<QLineEdit>(*w, "edwei");
    ASSERT_TRUE(received->isEnabled());
    QTest::mouseDClick(received, Qt::LeftButton);
    EXPECT_EQ(received->text(), "6.50");
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(SaleBillLinesTest, ABillPricedLineByLineShowsItsTotals)
{
    setParameter(&TSysParas::showdaxie, QStringLiteral("1"));
    setParameter(&TSysParas::SHOWWEIGHT, QStringLiteral("1"));
    setParameter(&TSysParas::jineround, QStringLiteral("#,##0.00"));
    LoadSysParas(*db);
    InsertCustomer(*db, QStringLiteral("华东五金"), QStringLiteral("HD"));
    struct Product {
        int id;
        const char *code, *name, *guige, *unit;
        double price, weight;
    };
    const Product products[] = {{1, "LS-6", "不锈钢螺丝", "M6×20", "个", 0.35, 0.01},
                                {2, "DP-8", "平垫片", "8mm", "片", 0.08, 0.002},
                                {3, "LM-10", "六角螺母", "M10", "个", 0.6, 0.015},
                                {4, "JT-1", "膨胀螺栓", "M12×100", "套", 2.8, 0.12}};
    for (const Product &p : products) {
        InsertProduct(*db, p.id, p.code, p.name, p.guige, p.unit);
        db->exec("update cqproduct set FSalePrice1=?, FWeight=? where FModelID=?",
                 {p.price, p.weight, p.id});
    }
    // Earlier prices of the first product to this customer, for the recent-prices panel.
    int past = 0;
    for (const auto &[date, price] : {std::pair{"2024-01-08", 0.32}, std::pair{"2024-03-15", 0.33},
                                      std::pair{"2024-05-20", 0.34}})
        InsertBillRows(*db, ++past, 1,
                       {{"fcs", QStringLiteral("华东五金")}, {"FDate", QString::fromLatin1(date)}},
                       {{{"fxinghao", QStringLiteral("不锈钢螺丝")},
                         {"fguige", QStringLiteral("M6×20")},
                         {"fprice", price}}});
    auto w = openActive();
    child<QLineEdit>(*w, "edcs")->setText(QStringLiteral("华东五金"));
    const char *const quantities[] = {"1,200", "1200", "500", "80"};
    for (int i = 0; i < 4; ++i) {
        typeInto(*w, "FBIANMA", i + 1, QString::fromLatin1(products[i].code));
        EXPECT_EQ(w->advgrid->col(), col(*w, "FQTY"));
        typeText(*w, QString::fromLatin1(quantities[i]));
        press(*w, Qt::Key_Return);
    }
    typeInto(*w, "FZHEKOU", 4, "9.5");
    EXPECT_EQ(column(*w, "FPRICE").mid(0, 4), (QStringList{"0.35", "0.08", "0.6", "2.8"}));
    EXPECT_EQ(column(*w, "FAMOUNT").mid(0, 4),
              (QStringList{"420.00", "96.00", "300.00", "212.80"}));
    EXPECT_EQ(cell(*w, "FZHEKOUAMOUNT", 4), "11.20");
    EXPECT_EQ(w->pqty->text(), "2980.00");
    EXPECT_EQ(w->pamount->text(), "1,028.80");
    EXPECT_EQ(w->pweight->text(), "31.50");
    EXPECT_EQ(w->pdaxie->text(), "壹仟零贰拾捌元捌角整");
    EXPECT_TRUE(texts().isEmpty());

    // Run with VORDA_SCREENSHOT_DIR set (and a real display) to look at the window.
    const QString shots = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        w->advgrid->setCurrentCell(col(*w, "FPRICE"), 1);
        EXPECT_EQ(w->l5price->text(), "2024-05-20【0.34】\n2024-03-15【0.33】\n2024-01-08【0.32】\n"
                                      "\n价格比率【2.94%】");
        QApplication::processEvents();
        w->grab().save(QDir(shots).filePath(QStringLiteral("salebill-lines.png")));
    }
}

} // namespace
