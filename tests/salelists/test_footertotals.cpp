// A figure of twelve digits in every kind of window that shows totals, offscreen: the sales bill
// list, the stock bill list, the finance list, a sales report and the delivery note. None shows
// it cut (a cut figure reads as another, plausible one): the total is there whole, and its cell
// is as wide as its text; so are the cells above it and a delivery note's line as it is typed.

#include "../bills/SaleBillWindowSupport.h"
#include "../stock/StockTestSupport.h"

#include "base/Numbers.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "bills/frmsalebill.h"
#include "finance/frmfinancebillmanagement.h"
#include "reports/frmrptsale01.h"
#include "salelists/frmsalebillmanagement.h"
#include "stock/frmckcpbillmanagement.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

// 3,282,000,000.00: twelve digits, wider than any shipped amount column.
constexpr double kAmount = 3282000000.0;

class FooterTotalsTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        for (QString *mask : {&SysParas.qtyround, &SysParas.priceround, &SysParas.jineround})
            *mask = QStringLiteral("#0.00");
        SysParas.BILLSHOWSTYLE = QStringLiteral("0");
        SysParas.AutoSearchDay = QStringLiteral("30");
        // One customer's year of sales in one line, stocked and received the same way.
        InsertBillRows(*db, 1, 1,
                       {{"fbillno", QStringLiteral("XS-1")},
                        {"FDate", QStringLiteral("2026-03-20")},
                        {"fcs", QStringLiteral("甲公司")},
                        {"FBillStatus", QStringLiteral("未打印")}},
                       {{{"fxinghao", QStringLiteral("螺丝")},
                         {"fqty", 1000000.0},
                         {"fprice", 3282.0},
                         {"famount", kAmount}}});
        InsertStockRows(*db, 2, 1,
                        {{"fbillno", QStringLiteral("JC-2")},
                         {"FDate", QStringLiteral("2026-03-20")},
                         {"fstock", QStringLiteral("成品仓")},
                         {"FBillStatus", QStringLiteral("未打印")}},
                        {{{"fxinghao", QStringLiteral("螺丝")},
                          {"fqty", 1000000.0},
                          {"fprice", 3282.0},
                          {"famount", kAmount}}});
        db->exec("insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fbillno,fcs,famount,"
                 "fmemo,FBillStatus,faccount) values (3,1,1,'2026-03-20','SK-3','甲公司',?,'',"
                 "'未打印','')",
                 {kAmount});
    }

    // The window as it looks, for a person to see, when VORDA_SCREENSHOT_DIR is set.
    static void shot(QWidget &window, const char *name)
    {
        const QString dir = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        window.resize(1100, 500);
        QApplication::processEvents();
        window.grab().save(
            QDir(dir).filePath(QStringLiteral("footer-%1.png").arg(QString::fromUtf8(name))));
    }

    // Every footer total the user can see shows whole in a cell as wide as its text; one of
    // them is the amount.
    static void expectWholeTotals(DataGrid &g)
    {
        const int footer = g.footerRow();
        ASSERT_GT(footer, 0);
        bool amount = false;
        for (int c = 1; c < g.colCount(); ++c) {
            const QString text = g.cells(c, footer);
            if (!g.isColumnShown(c) || text.isEmpty() || g.mergedCells(c, footer) > 1)
                continue;
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(g.footerShownText(c), text);
            const QFontMetrics m(g.findChild<QWidget *>("footer")->font());
            EXPECT_GE(g.colWidth(c), m.horizontalAdvance(text) + 6);
            bool ok = false;
            amount = amount || (GridCellNumber(text, &ok) == kAmount && ok);
        }
        EXPECT_TRUE(amount) << "no total of the amount";
    }

    // Every figure on screen in a shown column is whole: the column holds its text in the cell's
    // font with the text's margins and the grid line; one of them is the amount.
    static void expectWholeFigures(DataGrid &g)
    {
        QApplication::processEvents(); // the rows are painted
        const int top = g.rowAt(0) + 1;
        int bottom = g.rowAt(g.viewport()->height() - 1) + 1;
        if (bottom <= 0)
            bottom = g.lastDataRow();
        ASSERT_GT(top, 0);
        bool amount = false;
        for (int c = 1; c < g.colCount(); ++c) {
            if (!g.isColumnShown(c) || g.isButtonColumn(c))
                continue;
            for (int r = top; r <= bottom; ++r) {
                const QString text = g.cells(c, r);
                if (!DataGrid::isFigure(text))
                    continue;
                SCOPED_TRACE(text.toStdString());
                QFont font = g.font();
                const QVariant own = g.model()->data(g.model()->index(r - 1, c - 1), Qt::FontRole);
                if (own.isValid())
                    font = own.value<QFont>();
                EXPECT_GE(g.colWidth(c), QFontMetrics(font).horizontalAdvance(text) + 6 + 1);
                EXPECT_EQ(g.horizontalHeader()->sectionSize(c - 1), g.colWidth(c));
                EXPECT_FALSE(g.isCellClipped(c, r));
                bool ok = false;
                amount = amount || (GridCellNumber(text, &ok) == kAmount && ok);
            }
        }
        EXPECT_TRUE(amount) << "no cell of the amount";
    }

    struct Window {
        const char *what;
        std::function<std::unique_ptr<QWidget>()> open;
    };
    // The lists and the report, each with the amount among its lines.
    static std::vector<Window> windows()
    {
        return {
            {"销售查单",
             [] {
                 const FixedToday day(QDate(2026, 3, 31));
                 return std::make_unique<Tfrmsalebillmanagement>();
             }},
            {"出入库查单",
             [] {
                 const FixedToday day(QDate(2026, 3, 31));
                 return std::make_unique<Tfrmckcpbillmanagement>();
             }},
            {"财务查单",
             [] {
                 const FixedToday day(QDate(2026, 3, 31));
                 return std::make_unique<Tfrmfinancebillmanagement>();
             }},
            {"客户销售汇总表",
             [] {
                 const FixedToday day(QDate(2026, 3, 20));
                 auto w = std::make_unique<TfrmRptSale01>();
                 w->show();
                 w->dtpfrom->setDate(QDate(2026, 3, 1));
                 w->dtpend->setDate(QDate(2026, 3, 31));
                 w->sbsearch->click();
                 return w;
             }},
        };
    }

    // The window of `w` opened and shown, and its grid.
    static std::pair<std::unique_ptr<QWidget>, DataGrid *> show(const Window &w)
    {
        std::unique_ptr<QWidget> window = w.open();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        auto *grid = window->findChild<DataGrid *>(QStringLiteral("advgrid"));
        EXPECT_NE(grid, nullptr);
        return {std::move(window), grid};
    }
};

TEST_F(FooterTotalsTest, TwelveDigitTotalsShowWholeInEveryListReportAndBill)
{
    for (const Window &w : windows()) {
        SCOPED_TRACE(w.what);
        const FixedToday day(QDate(2026, 3, 31));
        const auto [window, grid] = show(w);
        ASSERT_NE(grid, nullptr);
        expectWholeTotals(*grid);
        shot(*window, w.what);
    }

    // The delivery note's totals below its lines.
    auto bill = std::make_unique<TfrmSaleBill>();
    bill->l_InterID = QStringLiteral("1");
    bill->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bill.get()));
    auto *total = bill->findChild<QLabel *>(QStringLiteral("pamount"));
    ASSERT_NE(total, nullptr);
    bool ok = false;
    EXPECT_EQ(GridCellNumber(total->text(), &ok), kAmount) << total->text();
    EXPECT_GE(total->contentsRect().width(), total->fontMetrics().horizontalAdvance(total->text()));
    shot(*bill, "送货单");
}

TEST_F(FooterTotalsTest, TwelveDigitFiguresShowWholeInTheCellsOfEveryListReportAndLine)
{
    for (const Window &w : windows()) {
        SCOPED_TRACE(w.what);
        const FixedToday day(QDate(2026, 3, 31));
        const auto [window, grid] = show(w);
        ASSERT_NE(grid, nullptr);
        window->resize(1100, 500);
        expectWholeFigures(*grid);
    }

    // A delivery note's line typed as a user types it: its amount is worked out as the price is
    // left, wider than the shipped column.
    SetKeyboardTypingParameters();
    InsertProduct(*db, 1, QStringLiteral("P001"), QStringLiteral("螺丝"), QStringLiteral("M6"));
    auto bill = std::make_unique<TfrmSaleBill>();
    ShowActive(*bill);
    bill->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    DataGrid &g = *bill->advgrid;
    const int amount = FindGridCol(g, QStringLiteral("FAMOUNT"));
    const int shipped = g.colWidth(amount);
    for (const auto &[field, text] :
         {std::pair{"FBIANMA", "P001"}, std::pair{"FQTY", "1"}, std::pair{"FPRICE", "3282000000"}})
        TypeIntoCell(*bill, g, FindGridCol(g, QString::fromLatin1(field)), 1,
                     QString::fromLatin1(text));
    ASSERT_EQ(g.cells(amount, 1), "3282000000.00");
    expectWholeFigures(g);
    EXPECT_GT(g.colWidth(amount), shipped);
    shot(*bill, "送货单的行");
}

} // namespace
