// Every window with a search field, offscreen: with the field's list open under it (dropped while
// typing a name, or opened by the box's arrow), the user's first click on the window's search
// button, given as the window system gives it (through the window, where the open list sees it
// first), closes the list and searches at once; the statement and the customer sales summary
// then show the customer typed.
#include "../reports/ReportWindowDbTest.h"
#include "SaleStatementFixture.h"

#include "base/Today.h"
#include "db/frmoperationrecord.h"
#include "finance/frmrptsale11.h"
#include "reports/frmrptsale01.h"
#include "reports/frmrptsale02.h"
#include "salelists/frmsalebatch.h"
#include "salelists/frmsalebillmanagement.h"
#include "stock/frmquerystock.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorda;
using namespace vorda::test;

namespace {

constexpr int kDeadline = 30000; // a last guard on a loaded machine

class SearchFieldClicksTest : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        ReportWindowDbTest::SetUp();
        AddStatementHistory(*db);
        SysParas.AutoSearchDay = QStringLiteral("19"); // from 1 March
    }

    // The window's list under `box` opened: dropped by typing `name`, or by the box's arrow
    // with `name` in the box. Returns the list.
    static QWidget *openList(QComboBox &box, bool typed, const QString &name)
    {
        box.setEditText(QString());
        box.lineEdit()->setFocus();
        if (typed) {
            // Keys one character each (QTest's own typing knows only Latin letters).
            for (const QChar ch : name)
                QTest::sendKeyEvent(QTest::Click, box.lineEdit(), Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            return box.completer()->popup();
        }
        box.setEditText(name);
        if (box.count() == 0) // a field whose window found nothing to offer yet
            box.addItem(name);
        box.showPopup();
        return box.view()->window();
    }

    // A left click on the middle of `button`, through its window.
    static void click(QWidget &button)
    {
        QWidget *top = button.window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          button.mapTo(top, button.rect().center()));
    }

    static QStringList cellsOf(const DataGrid &grid, int col)
    {
        QStringList cells;
        for (int r = 1; r <= grid.lastDataRow(); ++r)
            cells << grid.cells(col, r);
        return cells;
    }
};

TEST_F(SearchFieldClicksTest, TheFirstClickOnTheSearchButtonSearchesWhateverListIsOpen)
{
    const FixedToday day(QDate(2026, 3, 20));
    const QString name = kOtherCustomer; // 华东五金二厂: the other name holds a part of it
    const auto statementShows = [&](QWidget &w) {
        auto &s = static_cast<TfrmRptSale11 &>(w);
        const int col = FindGridCol(*s.advgrid, QStringLiteral("fcs"));
        EXPECT_EQ(cellsOf(*s.advgrid, col), QStringList{name});
        EXPECT_TRUE(s.PBUTTOM->isVisible());
        EXPECT_EQ(s.C4->text(), QStringLiteral("10.00")); // the customer's sales of March
    };
    const auto summaryShows = [&](QWidget &w) {
        EXPECT_EQ(cellsOf(*static_cast<TfrmRptSale01 &>(w).advgrid, 1), QStringList{name});
    };
    // The window to act on, and what owns it.
    struct Opened {
        std::unique_ptr<QWidget> owner;
        QWidget *window;
    };
    const auto own = [](std::unique_ptr<QWidget> w) {
        QWidget *window = w.get();
        return Opened{std::move(w), window};
    };
    const struct Case {
        const char *window;
        std::function<Opened()> open;
        const char *field;
        QString text; // typed or put in the field
        bool dropsWhileTyping;
        std::function<void(QWidget &)> shows; // what the search shows for the text
    } cases[] = {
        {"statement", [&] { return own(std::make_unique<TfrmRptSale11>()); }, "edsearchcontent",
         name, true, statementShows},
        {"customer sales summary", [&] { return own(std::make_unique<TfrmRptSale01>()); }, "edcs",
         name, true, summaryShows},
        {"customer sales detail",
         [&] {
             auto summary = openMarch(std::make_unique<TfrmRptSale01>());
             QWidget *detail = summary->advgridButtonClick(1); // a window the summary owns
             return Opened{std::move(summary), detail};
         },
         "edcs", name, true, nullptr},
        {"product sales summary", [&] { return own(std::make_unique<TfrmRptSale02>()); },
         "edxinghao", QStringLiteral("不锈钢合页"), true, nullptr},
        {"sales bill list", [&] { return own(std::make_unique<Tfrmsalebillmanagement>()); },
         "edsearchtext", name, false, nullptr},
        {"batch print and sign-back", [&] { return own(std::make_unique<TfrmSaleBatch>()); },
         "edcs", name, false, nullptr},
        {"batch status change", [&] { return own(std::make_unique<TfrmSaleBatchUpdateStatus>()); },
         "edsearchcontent", name, false, nullptr},
        {"operation log", [&] { return own(std::make_unique<TfrmOperationRecord>()); },
         "edusername", QStringLiteral("系统管理员"), false, nullptr},
        {"stock query", [&] { return own(std::make_unique<Tfrmquerystock>()); }, "edxinghao",
         QStringLiteral("不锈钢合页"), false, nullptr},
    };
    for (const Case &c : cases) {
        for (const bool typed : {true, false}) {
            if (typed && !c.dropsWhileTyping)
                continue;
            SCOPED_TRACE(std::string(c.window) +
                         (typed ? ", list dropped while typing" : ", the box's own list"));
            const Opened opened = c.open();
            QWidget &w = *opened.window;
            // On the screen, whose size the pointer keeps to: the offscreen one is 800 wide.
            w.move(0, 0);
            w.resize(800, 560);
            w.show();
            w.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&w, kDeadline));
            auto *box = w.findChild<QComboBox *>(QString::fromLatin1(c.field));
            auto *button = w.findChild<QAbstractButton *>(QStringLiteral("sbsearch"));
            ASSERT_NE(box, nullptr);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(
                button->mapToGlobal(button->rect().center())));
            QWidget *list = openList(*box, typed, c.text);
            ASSERT_TRUE(list->isVisible());
            QSignalSpy clicked(button, &QAbstractButton::clicked);

            click(*button);
            EXPECT_FALSE(list->isVisible());
            EXPECT_EQ(clicked.count(), 1);
            EXPECT_EQ(box->currentText(), c.text);
            if (c.shows)
                c.shows(w);
        }
    }
    EXPECT_TRUE(messages->records().empty()) << messages->texts().join('\n').toStdString();
}

} // namespace
