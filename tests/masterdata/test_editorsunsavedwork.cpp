// The record editors of the master data (product, customer, staff) never drop typed work without
// the question "是否保存": Escape, 退出 and the close box ask when a field was changed since the
// editor opened, and only then. 取消 keeps the editor and what was typed, 不保存 closes it, 保存
// stores the record once and closes it.

#include "MasterDataTest.h"

#include "masterdata/frmaddguige.h"
#include "masterdata/frmpersoneditors.h"

#include <QPushButton>

#include <functional>

using namespace vorda;
using namespace vorda::test;

namespace {

// Describes one kind of record editor so that each test can run over all three: how to open it,
// how to fill and read back its name, which button leaves it and how to count stored records.
struct Editor {
    const char *name;
    std::function<std::unique_ptr<TFormShowDialog>()> open;
    // Types a record's name (and whatever else a save needs).
    std::function<void(TFormShowDialog &, const QString &)> type;
    std::function<QString(TFormShowDialog &)> typed;
    // The product editor leaves through btnNO and the person editors through btnExit.
    QPushButton *(*exitButton)(TFormShowDialog &);
    // SQL with one placeholder, which is bound to the name.
    const char *count; // records of the typed name
};

class EditorUnsavedWorkTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        // Each editor needs an existing class to save into.
        productClass(10, 0, QStringLiteral("螺丝"));
        db->exec("insert into picuslink(FParentID,FName,FBianma,FHide,FIndex) "
                 "values(0,'批发','',0,1)");
        db->exec("insert into piperlink(FParentID,fname,FIndex,fhide) values(0,'同事',1,0)");
        // The class rows were inserted without ids, so each id is read back from the only
        // top-level row of its table.
        customerClass = db->scalarText("select FItemID from picuslink where FParentID=0");
        staffClass = db->scalarText("select FItemID from piperlink where FParentID=0");
    }

    // The casts use references, so an editor of the wrong type throws std::bad_cast instead of
    // being used.
    std::vector<Editor> editors()
    {
        auto person = [](TFormShowDialog &d) -> TPersonEditor & {
            return dynamic_cast<TPersonEditor &>(d);
        };
        auto product = [](TFormShowDialog &d) -> TfrmAddGuige & {
            return dynamic_cast<TfrmAddGuige &>(d);
        };
        return {
            {"product",
             [] {
                 auto d = std::make_unique<TfrmAddGuige>();
                 d->l_ClassID = QStringLiteral("10");
                 d->l_ClassName = QStringLiteral("螺丝");
                 return std::unique_ptr<TFormShowDialog>(std::move(d));
             },
             [=](TFormShowDialog &d, const QString &text) {
                 product(d).setFieldText(QStringLiteral("FXinghao"), text);
                 // A product save also needs a unit, so typing a name fills that field too.
                 product(d).setFieldText(QStringLiteral("FUnit"), QStringLiteral("个"));
             },
             [=](TFormShowDialog &d) { return product(d).fieldText(QStringLiteral("FXinghao")); },
             [](TFormShowDialog &d) { return dynamic_cast<TfrmAddGuige &>(d).btnNO; },
             "select count(*) from cqproduct where FXinghao=?"},
            {"customer",
             [this] {
                 auto d = std::make_unique<TfrmModCustomer>();
                 d->l_ParentID = customerClass;
                 return std::unique_ptr<TFormShowDialog>(std::move(d));
             },
             [=](TFormShowDialog &d, const QString &text) {
                 person(d).setFieldText(QStringLiteral("fname"), text);
             },
             [=](TFormShowDialog &d) { return person(d).fieldText(QStringLiteral("fname")); },
             [](TFormShowDialog &d) { return dynamic_cast<TPersonEditor &>(d).btnExit; },
             "select count(*) from picuslink where fname=?"},
            {"staff",
             [this] {
                 auto d = std::make_unique<TfrmModLinker>();
                 d->l_ParentID = staffClass;
                 return std::unique_ptr<TFormShowDialog>(std::move(d));
             },
             [=](TFormShowDialog &d, const QString &text) {
                 person(d).setFieldText(QStringLiteral("fname"), text);
             },
             [=](TFormShowDialog &d) { return person(d).fieldText(QStringLiteral("fname")); },
             [](TFormShowDialog &d) { return dynamic_cast<TPersonEditor &>(d).btnExit; },
             "select count(*) from piperlink where fname=?"},
        };
    }

    int stored(const Editor &e, const QString &name)
    {
        return db->scalar(QString::fromLatin1(e.count), {name}).toInt();
    }

    QString customerClass;
    QString staffClass;
};

enum class Leave { Escape, ExitButton, CloseBox };

void leave(TFormShowDialog &d, const Editor &e, Leave how)
{
    switch (how) {
    case Leave::Escape:
        QTest::keyClick(&d, Qt::Key_Escape);
        break;
    case Leave::ExitButton:
        QTest::mouseClick(e.exitButton(d), Qt::LeftButton);
        break;
    case Leave::CloseBox:
        // close() sends the same close event as the window's close box.
        d.close();
        break;
    }
}

// Three editors times three ways of leaving times changed or not: 18 runs. No answer is scripted,
// so each question is cancelled.
TEST_F(EditorUnsavedWorkTest, LeavingAsksOnlyWhenSomethingWasTyped)
{
    for (const Editor &e : editors())
        for (Leave how : {Leave::Escape, Leave::ExitButton, Leave::CloseBox})
            for (bool changed : {false, true}) {
                SCOPED_TRACE(std::string(e.name) + " leave " + std::to_string(int(how)) +
                             (changed ? " changed" : " unchanged"));
                Msg::Script msg;
                auto d = e.open();
                d->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
                if (changed)
                    e.type(*d, QStringLiteral("新记录"));
                leave(*d, e, how);
                // Not answered: the question is cancelled, and the editor stays as typed.
                EXPECT_EQ(msg.texts(), changed ? QStringList{"是否保存"} : QStringList{});
                // Only a changed editor stays open, because the question was cancelled.
                EXPECT_EQ(d->isVisible(), changed);
                if (changed) {
                    EXPECT_EQ(e.typed(*d), "新记录");
                }
                EXPECT_EQ(stored(e, QStringLiteral("新记录")), 0);
            }
}

TEST_F(EditorUnsavedWorkTest, DiscardClosesAndSaveStoresOnce)
{
    for (const Editor &e : editors()) {
        SCOPED_TRACE(e.name);
        for (Msg::Choice choice : {Msg::Choice::Discard, Msg::Choice::Save}) {
            Msg::Script msg;
            msg.answerSave(choice);
            auto d = e.open();
            d->show();
            const QString name =
                choice == Msg::Choice::Save ? QStringLiteral("存下的") : QStringLiteral("丢下的");
            e.type(*d, name);
            // Escape with a scripted answer: 保存 stores and accepts, 不保存 closes with a rejected
            // result.
            QTest::keyClick(d.get(), Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(d->result(),
                      choice == Msg::Choice::Save ? QDialog::Accepted : QDialog::Rejected);
            EXPECT_EQ(stored(e, name), choice == Msg::Choice::Save ? 1 : 0);
            EXPECT_EQ(msg.texts(), QStringList{"是否保存"});
        }
    }
}

TEST_F(EditorUnsavedWorkTest, ASaveTheChecksRefuseKeepsTheEditorOpen)
{
    for (const Editor &e : editors()) {
        SCOPED_TRACE(e.name);
        Msg::Script msg;
        msg.answerSave(Msg::Choice::Save);
        auto d = e.open();
        d->show();
        // A blank name passes the change check and asks the question. The answer 保存 then meets the
        // blank-name refusal, so two messages appear and the editor stays.
        e.type(*d, QStringLiteral("   ")); // a blank name is refused by every editor
        QTest::keyClick(d.get(), Qt::Key_Escape);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(msg.texts().size(), 2); // the question, then the refusal
    }
}

} // namespace
