// The customer statement and the customer sales summary on a real X display with a window
// manager (run by tests/support/under_wm.sh), opened in the main window as its buttons open them
// and driven with the real pointer and keys (xdotool) as a user does: a customer's name typed
// into the search field drops its list on the screen, and one click on 生成报表 closes the list
// and shows that customer; so does one click with the box's own list open (by its arrow). The
// list still works as a list: a click on an item picks it, Escape closes it and typing goes on
// in the box. Screenshots of the whole screen go to VORDA_SCREENSHOT_DIR when set.
#include "support/WmHarness.h"
#include "../../reports/ReportWindowDbTest.h"
#include "../SaleStatementFixture.h"

#include "app/frmmain2.h"
#include "app/frmprogramwindows.h"
#include "base/Today.h"
#include "finance/frmrptsale11.h"
#include "reports/frmrptsale01.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"
#include "ui/WindowRegistry.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

constexpr int kDeadline = 60000; // a last guard on a loaded machine

const QString kAcme = QStringLiteral("Acme Trading");
const QString kAcmeCo = QStringLiteral("Acme Trading Co"); // holds the other name

// Real input through the X server: the program sees it as it sees a user's.
void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(30000)) << args.join(' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

void clickAt(const QPoint &global)
{
    xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
             "click", "1"});
}

void clickOn(const QWidget *w, QPoint at)
{
    clickAt(w->mapToGlobal(at));
}

void clickOn(const QWidget *w)
{
    clickOn(w, w->rect().center());
}

void type(const QString &text)
{
    xdotool({"type", "--delay", "60", text});
}

void key(const char *name)
{
    xdotool({"key", QString::fromLatin1(name)});
}

bool waitFor(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, kDeadline);
}

// A list is on the screen: shown, as a window of its own, within the screen.
bool onScreen(const QWidget *list)
{
    return list->isVisible() && list->isWindow() &&
           QGuiApplication::primaryScreen()->geometry().contains(
               QRect(list->mapToGlobal(QPoint(0, 0)), list->size()).center());
}

QPoint arrowOf(const QComboBox *box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    return box->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box)
        .center();
}

class SearchFieldUnderWindowManager : public ReportWindowDbTest {
protected:
    void SetUp() override
    {
        ReportWindowDbTest::SetUp();
        AddStatementHistory(*db);
        // Names the pointer's keys type as they are (xdotool types other letters by a keyboard
        // mapping it changes and changes back, before a program in its turn reads the keys).
        AddStatementLine(*db, 21, 1, 1, "XS-021", "2026-03-16", kAcme, "未打印", "门吸", 2, 10);
        AddStatementLine(*db, 22, 1, 1, "XS-022", "2026-03-18", kAcmeCo, "未打印", "拉手", 4, 5);
        SysParas.AutoSearchDay = QStringLiteral("19"); // from 1 March
        RegisterProgramWindows();
        main = std::make_unique<TfrmMain2>();
        main->move(0, 0);
        main->resize(1360, 740);
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), kDeadline));
    }
    void TearDown() override
    {
        main.reset();
        for (const char *form : {"TfrmRptSale11", "TfrmRptSale01"})
            UnregisterWindow(QString::fromLatin1(form));
        ReportWindowDbTest::TearDown();
    }

    // The window of the main window's button, in its MDI area.
    template <class W> W *open(const char *button, const char *form)
    {
        auto *b = main->findChild<QToolButton *>(QString::fromLatin1(button));
        EXPECT_NE(b, nullptr) << button;
        if (!b)
            return nullptr;
        b->click();
        W *w = nullptr;
        EXPECT_TRUE(waitFor([&] {
            w = main->findChild<W *>(QString::fromLatin1(form));
            return w && w->isVisible() && main->isActiveWindow();
        })) << form;
        return w;
    }

    const FixedToday day{QDate(2026, 3, 20)};
    std::unique_ptr<TfrmMain2> main;
};

TEST_F(SearchFieldUnderWindowManager, OneClickOnTheSearchButtonShowsTheCustomerWhoseListIsOpen)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run by tests/support/under_wm.sh";
    const QString name = kAcmeCo;

    auto *statement = open<TfrmRptSale11>("btnX5", "TfrmRptSale11");
    ASSERT_NE(statement, nullptr);
    auto *summary = open<TfrmRptSale01>("btnR01", "TfrmRptSale01");
    ASSERT_NE(summary, nullptr);
    const auto statementCustomers = [&] {
        const DataGrid &g = *statement->advgrid;
        const int col = FindGridCol(g, QStringLiteral("fcs"));
        QStringList names;
        for (int r = 1; r <= g.lastDataRow(); ++r)
            names << g.cells(col, r);
        return names;
    };
    const auto summaryCustomers = [&] {
        QStringList names;
        for (int r = 1; r <= summary->advgrid->lastDataRow(); ++r)
            names << summary->advgrid->cells(1, r);
        return names;
    };
    const struct Case {
        const char *shot;
        QWidget *window;
        QComboBox *box;
        QPushButton *search;
        bool typed; // the list dropped while typing, or the box's own by its arrow
        std::function<QStringList()> customers;
    } cases[] = {
        {"statement-typed", statement, statement->edsearchcontent, statement->sbsearch, true,
         statementCustomers},
        {"statement-arrow", statement, statement->edsearchcontent, statement->sbsearch, false,
         statementCustomers},
        {"summary-typed", summary, summary->edcs, summary->sbsearch, true, summaryCustomers},
        {"summary-arrow", summary, summary->edcs, summary->sbsearch, false, summaryCustomers},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        // The window to the front, searched with an empty box: every customer of March.
        auto *sub = qobject_cast<QMdiSubWindow *>(c.window->parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->mdiArea()->setActiveSubWindow(sub);
        c.box->setEditText(QString());
        c.search->click();
        ASSERT_TRUE(waitFor([&] { return c.customers().size() > 1; }));
        ASSERT_TRUE(waitFor([&] { return c.box->isVisible() && main->isActiveWindow(); }));

        QWidget *list = nullptr;
        if (c.typed) {
            clickOn(c.box->lineEdit());
            ASSERT_TRUE(waitFor([&] { return c.box->lineEdit()->hasFocus(); }));
            type(name);
            list = c.box->completer()->popup();
        } else {
            c.box->setEditText(name);
            clickOn(c.box, arrowOf(c.box));
            list = c.box->view()->window();
        }
        ASSERT_TRUE(waitFor([&] { return onScreen(list); }));
        ASSERT_EQ(c.box->currentText(), name);
        ScreenShot((QStringLiteral("searchfield-") + QString::fromLatin1(c.shot) + "-open")
                 .toLatin1()
                 .constData());

        clickOn(c.search);
        EXPECT_TRUE(waitFor([&] { return c.customers() == QStringList{name}; }))
            << c.customers().join(',').toStdString();
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(c.box->currentText(), name);
        if (c.window == statement) {
            EXPECT_TRUE(statement->PBUTTOM->isVisible());
            EXPECT_EQ(statement->C4->text(), QStringLiteral("20.00")); // its sales of March
        }
        ScreenShot((QStringLiteral("searchfield-") + QString::fromLatin1(c.shot) + "-searched")
                 .toLatin1()
                 .constData());
    }
    EXPECT_TRUE(messages->records().empty()) << messages->texts().join('\n').toStdString();
}

TEST_F(SearchFieldUnderWindowManager, TheListPicksByClickClosesOnEscapeAndTypingGoesOn)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run by tests/support/under_wm.sh";
    auto *statement = open<TfrmRptSale11>("btnX5", "TfrmRptSale11");
    ASSERT_NE(statement, nullptr);
    QComboBox *box = statement->edsearchcontent;
    auto *list = qobject_cast<QAbstractItemView *>(box->completer()->popup());
    ASSERT_NE(list, nullptr);

    // A click on the second of the two names holding the typed text picks it.
    clickOn(box->lineEdit());
    ASSERT_TRUE(waitFor([&] { return box->lineEdit()->hasFocus(); }));
    type(QStringLiteral("Acme"));
    ASSERT_TRUE(waitFor([&] { return onScreen(list) && list->model()->rowCount() == 2; }));
    const QModelIndex second = list->model()->index(1, 0);
    const QString picked = second.data().toString();
    clickOn(list->viewport(), list->visualRect(second).center());
    EXPECT_TRUE(waitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(box->currentText(), picked);
    EXPECT_TRUE(box->lineEdit()->hasFocus());

    // Escape closes the list; the text stays, and typing goes on in the box.
    box->setEditText(QString());
    type(QStringLiteral("Acme"));
    ASSERT_TRUE(waitFor([&] { return onScreen(list); }));
    key("Escape");
    EXPECT_TRUE(waitFor([&] { return !list->isVisible(); }));
    EXPECT_EQ(box->currentText(), QStringLiteral("Acme"));
    type(QStringLiteral(" Trading Co"));
    EXPECT_TRUE(waitFor([&] { return box->currentText() == kAcmeCo; }));
    key("Escape");
    EXPECT_TRUE(waitFor([&] { return !list->isVisible(); }));

    // A click on the field's arrow while the list is open only closes the list: the box's own
    // list does not open. The keys typed next go to the box (to the open list they would not).
    box->setEditText(QString());
    type(QStringLiteral("Acme"));
    ASSERT_TRUE(waitFor([&] { return onScreen(list); }));
    clickOn(box, arrowOf(box));
    EXPECT_TRUE(waitFor([&] { return !list->isVisible(); }));
    type(QStringLiteral(" T"));
    EXPECT_TRUE(waitFor([&] { return box->currentText() == QStringLiteral("Acme T"); }))
        << box->currentText().toStdString();
    EXPECT_FALSE(box->view()->isVisible());
}

} // namespace
