// The delivery-note window never drops a bill being typed without the question "是否保存":
// closing it, paging to another bill and starting a new one ask when something was typed since
// the bill was opened or saved, and only then. 取消 keeps the window and the typed bill; 保存
// stores it once and goes on.

#include "SaleBillWindowSupport.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <functional>

using namespace vorda;
using namespace vorda::test;

namespace {

// Drives the sale-bill window through four ways of leaving the bill being edited, and checks for
// each whether the save question comes up and what the window and the stored bill look like
// afterwards. SetUp sets five parameters to "0" and seeds one customer and delivery notes 1 to 3.
// Each case opens bill 2 in edit mode, may type into the memo, runs an entry of the shared
// actions() table, then reads the window's fields and the cqsalebill rows. messages records every
// question and scripts its answer; with no answer scripted, the question ends as cancelled.
class SaleBillUnsavedWorkTest : public SaleBillWindowTest {
protected:
    void SetUp() override
    {
        SaleBillWindowTest::SetUp();
        // Each pair is a TSysParas member pointer and the text stored for it; all five are set
        // before any test opens a window.
        for (auto [field, value] :
             {std::pair{&TSysParas::savehint, "0"}, std::pair{&TSysParas::AutoNewBill, "0"},
              std::pair{&TSysParas::AUTOHINTSKOUKUAN, "0"},
              std::pair{&TSysParas::AUTOSAVEMODEL, "0"},
              std::pair{&TSysParas::AUTOSAVECSINFO, "0"}})
            setParameter(field, QString::fromUtf8(value));
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        // Bill 2 sits between bills 1 and 3, so both 上一张 and 下一张 can leave it for another stored
        // bill.
        for (qint64 id : {1, 2, 3})
            InsertDeliveryNote(*db, id);
    }

    // The window on stored bill 2, switched to edit mode as 修改 does.
    std::unique_ptr<TfrmSaleBill> openForEdit()
    {
        auto w = open(QStringLiteral("2"));
        // The window must be active so that the toolbar click, the F2 key and the typed text below
        // reach it.
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // This is the 修改 click; the EXPECT confirms the window is in edit mode before anything is
        // typed.
        QTest::mouseClick(child<QToolButton>(*w, "speditbill"), Qt::LeftButton);
        EXPECT_TRUE(w->b_IfEdit);
        return w;
    }
    void typeMemo(TfrmSaleBill &w, const QString &text)
    {
        auto *memo = child<QLineEdit>(w, "edmemo");
        memo->setFocus();
        // Selecting everything first makes the typed text replace the stored memo, so the field
        // afterwards holds exactly text.
        memo->selectAll();
        typeText(w, text);
    }
    QString storedMemo(int id)
    {
        // Ordering by FEntryID makes a bill with several entry rows read the same row each time.
        return db->scalarText("select fmemo from cqsalebill where FInterID=? order by FEntryID",
                              {id});
    }
};

QAction *menuItem(TfrmSaleBill &w, const char *name)
{
    // Looks up the pm1 popup item by objectName. When none matches, it records a non-fatal failure
    // naming the item and returns a fresh unconnected action owned by the window, so the caller's
    // trigger() does nothing and the test goes on.
    for (QAction *a : w.pm1->actions())
        if (a->objectName() == QLatin1String(name))
            return a;
    ADD_FAILURE() << name;
    return new QAction(&w);
}

struct Action {
    const char *name;
    std::function<void(TfrmSaleBill &)> run;
};

const std::vector<Action> &actions()
{
    // Built once and shared by both tests. Each entry acts as a user would: the close button, the
    // two paging menu items, and F2 for a new bill.
    static const std::vector<Action> all = {
        {"close", [](TfrmSaleBill &w) { w.findChild<QToolButton *>("spclose")->click(); }},
        {"previous", [](TfrmSaleBill &w) { menuItem(w, "mprevious")->trigger(); }},
        {"next", [](TfrmSaleBill &w) { menuItem(w, "mnext")->trigger(); }},
        {"new bill", [](TfrmSaleBill &w) { QTest::keyClick(&w, Qt::Key_F2); }},
    };
    return all;
}

TEST_F(SaleBillUnsavedWorkTest, DroppingABillAsksOnlyWhenSomethingWasTyped)
{
    for (const Action &a : actions())
        for (bool changed : {false, true}) {
            // Eight cases: four actions, each with and without typing; every case opens a fresh
            // window.
            SCOPED_TRACE(std::string(a.name) + (changed ? " changed" : " unchanged"));
            messages->clear();
            auto w = openForEdit();
            if (changed)
                typeMemo(*w, QStringLiteral("typed"));
            a.run(*w);
            if (!changed) {
                // Nothing asked: the action went through.
                EXPECT_TRUE(texts().isEmpty());
                // Only close hides the window; the other three move it off bill 2, so an l_InterID
                // other than "2" shows the action went through.
                if (QString(a.name) == "close")
                    EXPECT_FALSE(w->isVisible());
                else
                    EXPECT_NE(w->l_InterID, "2");
                continue;
            }
            // Not answered: the question is cancelled; window, bill and typed memo stay.
            EXPECT_EQ(texts(), QStringList{"是否保存"});
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->l_InterID, "2");
            EXPECT_TRUE(w->b_IfEdit);
            EXPECT_EQ(textOf(*w, "edmemo"), "typed");
            // The cancelled question saved nothing.
            EXPECT_EQ(storedMemo(2), "");
        }
}

TEST_F(SaleBillUnsavedWorkTest, SaveStoresTheBillOnceAndDiscardDropsIt)
{
    for (const Action &a : actions())
        for (Msg::Choice choice : {Msg::Choice::Save, Msg::Choice::Discard}) {
            const bool save = choice == Msg::Choice::Save;
            SCOPED_TRACE(std::string(a.name) + (save ? " save" : " discard"));
            // A Save case before this one stored "typed" in bill 2; resetting it lets the Discard
            // case expect an empty memo.
            db->exec("update cqsalebill set fmemo='' where FInterID=2");
            messages->clear();
            messages->answerSave(choice);
            // The bill count taken before must equal the count after, so Save updates bill 2 in
            // place and adds no bill.
            const int bills = count("select count(distinct FInterID) from cqsalebill");
            auto w = openForEdit();
            typeMemo(*w, QStringLiteral("typed"));
            a.run(*w);
            EXPECT_EQ(texts(), QStringList{"是否保存"});
            EXPECT_EQ(storedMemo(2), save ? "typed" : "");
            EXPECT_EQ(count("select count(distinct FInterID) from cqsalebill"), bills);
            if (QString(a.name) == "close")
                EXPECT_FALSE(w->isVisible());
            else if (QString(a.name) == "new bill")
                EXPECT_EQ(w->l_InterID, "0");
            else
                EXPECT_NE(w->l_InterID, "2");
        }
}

TEST_F(SaleBillUnsavedWorkTest, ANewBillTypedIsAskedForAndSavedOnce)
{
    messages->answerSave(Msg::Choice::Save);
    auto w = open();
    w->setHeaderText(QStringLiteral("edcs"), QStringLiteral("甲公司"));
    // setCells takes a column, then a row; row 1 is the first line of the grid.
    w->advgrid->setCells(FindGridCol(*w->advgrid, "FXINGHAO"), 1, QStringLiteral("螺母"));
    w->advgrid->setCells(FindGridCol(*w->advgrid, "FQTY"), 1, QStringLiteral("1"));
    w->findChild<QToolButton *>("spclose")->click();
    EXPECT_EQ(texts(), QStringList{"是否保存"});
    EXPECT_FALSE(w->isVisible());
    // 4 is the three bills from SetUp plus this one, so closing stored exactly one new bill.
    EXPECT_EQ(count("select count(distinct FInterID) from cqsalebill where fcs=?",
                    {QStringLiteral("甲公司")}),
              4);
    EXPECT_EQ(count("select count(*) from cqsalebill where fxinghao=?", {QStringLiteral("螺母")}),
              1);
}

} // namespace
