// The customer editor and the customer browser: the editor's checks in their order, the stored
// values (discount, price level, pinyin codes, date), its keys; the browser's lists and search
// over every class, the class and customer actions with their rights, questions, rules and log
// entries, the move, the delete of a whole class and the pinyin rebuild. Runs on both engines
// (SchemaDbTest).

#include "MasterDataTest.h"

#include "base/Pinyin.h"
#include "db/Schema.h"
#include "masterdata/frmclassdialogs.h"
#include "masterdata/frmpersonbrowsers.h"
#include "masterdata/frmpersoneditors.h"
#include "ui/ClassTree.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese names, messages and log actions below are
// compared as characters and not as bytes of a const char*.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class CustomerTest : public MasterDataTest {
protected:
    // A class row is a picuslink row with FParentID 0, and the browser shows it as a top-level
    // tree node; index sets its place among the classes, and a nonzero hide marks it hidden.
    void classRow(int id, const char *name, int index, int hide = 0)
    {
        db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,FIndex,fhide) "
                                "values (?,0,?,?,?)"),
                 {id, s(name), index, hide});
    }
    // A customer row points at its class through FParentID and takes its own id as FIndex, so 张三
    // (20) has index 20 and a new customer saved into 零售 after it is expected to get 21.
    void customer(int id, int parent, const char *name, const char *phone = "",
                  const char *code = "", const char *address = "", int hide = 0)
    {
        db->exec(QStringLiteral("insert into picuslink(FItemID,FParentID,fname,fphone,fbianma,"
                                "faddress,FIndex,fhide) values (?,?,?,?,?,?,?,?)"),
                 {id, parent, s(name), s(phone), s(code), s(address), id, hide});
    }
    // 批发 (1): 上海宏达 (10), 北京五金 (11), hidden 旧客户 (12); 零售 (2): 张三 (20).
    void book()
    {
        classRow(1, "批发", 1);
        classRow(2, "零售", 2);
        customer(10, 1, "上海宏达", "021-5555", "SH01", "上海市浦东");
        customer(11, 1, "北京五金", "010-6666", "BJ01", "北京市海淀");
        customer(12, 1, "旧客户", "", "", "", 1);
        customer(20, 2, "张三", "13800138000", "", "上海市闵行");
        // The rows above carry explicit ids, so the identity is brought past them; the new
        // customer saved in EditorStoresWhatWasTypedWithItsRules is then expected to get an id
        // above 20.
        ResyncIdentity(*db, QStringLiteral("picuslink"), QStringLiteral("FItemID"));
    }

    // Shows the browser at a fixed size before the test reads its tree and grid.
    std::unique_ptr<TfrmCustomer> open()
    {
        auto w = std::make_unique<TfrmCustomer>();
        w->resize(1000, 600);
        w->show();
        return w;
    }
    // Only top-level nodes are searched. An unknown name leaves the current node as it was, and if
    // two nodes share a name the last one wins.
    static void select(TfrmCustomer &w, const QString &name)
    {
        for (int i = 0; i < w.tree->topLevelItemCount(); ++i)
            if (w.tree->topLevelItem(i)->text(0) == name)
                w.tree->setCurrentItem(w.tree->topLevelItem(i));
    }
    // Column 1 of the grid holds the customer ids. Empty cells are dropped, so only filled id
    // cells are compared with the expected lists.
    static QStringList ids(const TfrmCustomer &w)
    {
        QStringList v = column(*w.advgrid, 1);
        v.removeAll(QString());
        return v;
    }
    // The search runs when Return is pressed, not while the text is being typed.
    static void searchFor(TfrmCustomer &w, const QString &text)
    {
        w.edsearch->setText(text);
        QTest::keyClick(w.edsearch, Qt::Key_Return);
    }
    static QAction *action(QMenu *menu, const char *name)
    {
        return menu->findChild<QAction *>(QLatin1String(name));
    }
    // Counts the log entries of the customer module that carry the given action.
    int logs(const char *action) { return logCount(s("客户资料"), s(action)); }
    // The newest log entry is the one with the highest FItemID.
    QString lastLogMemo()
    {
        return db->scalarText(
            QStringLiteral("select FMemo from piOperation order by FItemID desc"));
    }
    // The column name is pasted into the SQL text and the id is bound, so only the literal column
    // names used in these tests reach the query.
    QString value(const char *column, int id)
    {
        return db->scalarText(QStringLiteral("select ") + QLatin1String(column) +
                                  QStringLiteral(" from picuslink where FItemID=?"),
                              {id});
    }

    // Shows an editor as its browser would and hands it to `fill`.
    void withEditor(bool isNew, int itemId, int parent,
                    const std::function<void(TfrmModCustomer &)> &fill)
    {
        // The editor is set up the way a browser sets it up: l_IFNEW, l_ItemID and l_ParentID are
        // passed as strings before it is shown. It lives only while `fill` runs.
        TfrmModCustomer e;
        e.l_IFNEW = isNew;
        e.l_ItemID = QString::number(itemId);
        e.l_ParentID = QString::number(parent);
        e.show();
        fill(e);
    }
};

TEST_F(CustomerTest, EditorChecksInTheirOrder)
{
    book();
    struct Case {
        int itemId;        // 0: a new customer
        const char *name;  // typed
        const char *code;  // typed
        const char *rate;  // typed discount
        const char *shown; // the message; "" when saved
        const char *focus; // objectName that takes the focus
    };
    // The cases share one database and run in order. A save that passes adds a row, so "ACME"
    // clashes only because "acme" was saved two cases earlier.
    const Case cases[] = {
        {0, "   ", "", "", "请输入【客户名称】。", "fname"},
        {0, "上海宏达", "", "",
         "客户名称【上海宏达】已经使用，系统不允许有重复的客户名称存在，请重新输入！", "fname"},
        // Letter case aside (ASCII), as names were always compared.
        {0, "acme", "", "", "", ""},
        {0, "ACME", "", "",
         "客户名称【ACME】已经使用，系统不允许有重复的客户名称存在，请重新输入！", "fname"},
        // A class's name is no customer's.
        {0, "零售", "", "", "", ""},
        {0, "新客户", "sh01", "",
         "客户编号【sh01】已经使用，系统不允许有重复的客户编号存在，请重新输入！", "fbianma"},
        {0, "新客户", "", "九折", "客户折扣率【九折】不是有效的数字，请重新输入！", "edzhekou"},
        // An edit is no duplicate of itself.
        {10, "上海宏达", "SH01", "", "", ""},
        {10, "北京五金", "", "",
         "客户名称【北京五金】已经使用，系统不允许有重复的客户名称存在，请重新输入！", "fname"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Msg::Script msg;
        withEditor(c.itemId == 0, c.itemId, 1, [&](TfrmModCustomer &e) {
            e.pages->setCurrentIndex(2);
            e.setFieldText(QStringLiteral("fname"), s(c.name));
            e.setFieldText(QStringLiteral("fbianma"), s(c.code));
            e.setFieldText(QStringLiteral("FZHEKOU"), s(c.rate));
            QTest::mouseClick(e.btnSave, Qt::LeftButton);
            // An empty `shown` marks a case that must save: no message appears, l_IFOK is set and
            // the editor closes.
            if (*c.shown == 0) {
                EXPECT_TRUE(msg.texts().isEmpty()) << msg.lastText().toStdString();
                EXPECT_TRUE(e.l_IFOK);
                EXPECT_FALSE(e.isVisible());
                return;
            }
            EXPECT_EQ(msg.texts(), QStringList{s(c.shown)});
            // Only a blank name gives an error message, and every other refusal is informational.
            // For example "   " trims to empty with focus on fname, so the message is
            // Msg::Kind::Error.
            EXPECT_EQ(msg.records()[0].kind,
                      QByteArray(c.focus) == "fname" && QByteArray(c.name).trimmed().isEmpty()
                          ? Msg::Kind::Error
                          : Msg::Kind::Info);
            EXPECT_FALSE(e.l_IFOK);
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(e.focusWidget()->objectName(), QLatin1String(c.focus));
        });
    }
    // Four customers from book() (10, 11, 12, 20) plus the two saved cases "acme" and "零售" make 6.
    // The saved edit of 10 adds no row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from picuslink where FParentID<>0")), 6);
}

TEST_F(CustomerTest, EditorStoresWhatWasTypedWithItsRules)
{
    book();
    // A group stored on any customer is expected to be offered in the editor's group combo box.
    db->exec(QStringLiteral("update picuslink set fgroup='老客户' where FItemID=10"));
    withEditor(true, 0, 2, [&](TfrmModCustomer &e) {
        EXPECT_EQ(e.windowTitle(), s("客户资料"));
        EXPECT_EQ(e.pages->currentIndex(), 0);
        EXPECT_EQ(e.focusWidget(), e.field(QStringLiteral("fname")));
        EXPECT_TRUE(e.fgroup->findText(s("老客户")) >= 0);
        EXPECT_EQ(e.FPRICESTYLE->count(), 7);
        // A new customer opens with none of the seven price levels selected.
        EXPECT_EQ(e.FPRICESTYLE->currentIndex(), -1);
        // The name is typed with blanks around it and with an apostrophe. The lookup below finds
        // it trimmed, so the stored name loses its outer blanks and keeps the quote.
        typeInto(e.field(QStringLiteral("fname")), s("  O'Brien 商行 "));
        e.setFieldText(QStringLiteral("fphone"), QStringLiteral(" 021-1234 "));
        e.setFieldText(QStringLiteral("fmemo"), s("第一行\n第二行"));
        e.FPRICESTYLE->setCurrentIndex(2);
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
        EXPECT_TRUE(e.l_IFOK);
    });
    const int id = db->scalar(QStringLiteral("select FItemID from picuslink where fname=?"),
                              {s("O'Brien 商行")})
                       .toInt();
    ASSERT_GT(id, 20);
    EXPECT_EQ(value("FParentID", id), QStringLiteral("2"));
    EXPECT_EQ(value("fphone", id), QStringLiteral("021-1234"));
    EXPECT_EQ(value("fmemo", id), s("第一行\n第二行"));
    // A rate left empty is stored as 0, not as NULL text.
    EXPECT_EQ(value("FZHEKOU", id).toDouble(), 0.0); // empty rate: 0
    // The text of the chosen entry is stored, not its index: index 2 is stored as "销售价2".
    EXPECT_EQ(value("FPRICESTYLE", id), s("销售价2"));
    EXPECT_EQ(value("FCSPYM", id), GetPYIndexStr(s("O'Brien 商行")));
    EXPECT_EQ(value("FQUANPIN", id), GetFullPinyin(s("O'Brien 商行"), PinyinSyllables, 255));
    EXPECT_EQ(value("fadddate", id).left(10), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(value("fhide", id), QStringLiteral("0"));
    EXPECT_EQ(value("FIndex", id), QStringLiteral("21")); // after 张三 (20) in 零售

    // A stored price level outside the seven texts loads as none and saves empty; the pinyin
    // codes follow the name also when only another field changed.
    db->exec(QStringLiteral("update picuslink set FPRICESTYLE='批发价', FCSPYM='X', "
                            "FQUANPIN='X', FZHEKOU=0.9 where FItemID=10"));
    // Parent 2 is passed while customer 10 belongs to class 1, which checks that an edit ignores
    // the browser's class.
    withEditor(false, 10, 2, [&](TfrmModCustomer &e) {
        EXPECT_EQ(e.fieldText(QStringLiteral("fname")), s("上海宏达"));
        EXPECT_EQ(e.fieldText(QStringLiteral("FZHEKOU")), QStringLiteral("0.9"));
        EXPECT_EQ(e.FPRICESTYLE->currentIndex(), -1);
        e.setFieldText(QStringLiteral("fpostcode"), QStringLiteral("200000"));
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
    });
    EXPECT_EQ(value("FPRICESTYLE", 10), QString());
    EXPECT_EQ(value("FCSPYM", 10), GetPYIndexStr(s("上海宏达")));
    EXPECT_EQ(value("FQUANPIN", 10), GetFullPinyin(s("上海宏达"), PinyinSyllables, 255));
    EXPECT_EQ(value("fpostcode", 10), QStringLiteral("200000"));
    // An edit keeps the customer in its own class, whatever class the browser shows.
    EXPECT_EQ(value("FParentID", 10), QStringLiteral("1"));
    EXPECT_EQ(value("FIndex", 10), QStringLiteral("10"));

    // "退出" after changes, answered 不保存, writes nothing.
    withEditor(false, 10, 1, [&](TfrmModCustomer &e) {
        e.setFieldText(QStringLiteral("fphone"), QStringLiteral("999"));
        Msg::Script msg;
        // The save question is scripted to be answered 不保存. Without an answer the question is
        // cancelled and the editor stays open.
        msg.answerSave(Msg::Choice::Discard);
        QTest::mouseClick(e.btnExit, Qt::LeftButton);
        EXPECT_FALSE(e.l_IFOK);
        EXPECT_EQ(msg.texts(), QStringList{QStringLiteral("是否保存")});
    });
    EXPECT_EQ(value("fphone", 10), QStringLiteral("021-5555"));
}

TEST_F(CustomerTest, EnterMovesOnAndCtrlEnterBreaksTheNotes)
{
    book();
    withEditor(true, 0, 1, [&](TfrmModCustomer &e) {
        const char *const order[] = {"fname",    "fphone",  "fgroup",   "ffax",
                                     "fcountry", "flinker", "fprovince"};
        // Seven names mean six Return presses. Each press must move the focus from order[i] to
        // order[i + 1].
        for (size_t i = 0; i + 1 < std::size(order); ++i) {
            QWidget *now = e.focusWidget();
            ASSERT_TRUE(now);
            QTest::keyClick(now, Qt::Key_Return);
            QWidget *next = e.focusWidget();
            // An editable combo box has its line edit focused.
            const QString name = next->objectName().isEmpty() && next->parentWidget()
                                     ? next->parentWidget()->objectName()
                                     : next->objectName();
            EXPECT_EQ(name, QLatin1String(order[i + 1]));
        }
        EXPECT_TRUE(e.isVisible()); // Enter saved nothing
        e.pages->setCurrentIndex(2);
        e.fmemo->setFocus();
        QTest::keyClicks(e.fmemo, QStringLiteral("a"));
        // A plain Return in the notes inserts nothing and keeps the focus there, while Ctrl+Return
        // breaks the line. So a, Return, b, Ctrl+Return, c gives "ab\nc".
        QTest::keyClick(e.fmemo, Qt::Key_Return);
        QTest::keyClicks(e.fmemo, QStringLiteral("b"));
        QTest::keyClick(e.fmemo, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(e.fmemo, QStringLiteral("c"));
        EXPECT_EQ(e.fmemo->toPlainText(), QStringLiteral("ab\nc"));
        EXPECT_EQ(e.focusWidget(), e.fmemo);
        Msg::Script msg;
        msg.answerSave(Msg::Choice::Discard);
        QTest::mouseClick(e.btnExit, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), QStringList{QStringLiteral("是否保存")});
    });
    // Nothing was saved, so not even the fixture's log holds an entry.
    EXPECT_EQ(logCount(), 0);
}

TEST_F(CustomerTest, BrowserListsTheFirstClassAndSearchesEveryClass)
{
    book();
    // A contact and a city are set on 张三 so the cases below can find a customer by those fields.
    db->exec(
        QStringLiteral("update picuslink set flinker='王经理', fcity='苏州' where FItemID=20"));
    auto w = open();
    EXPECT_EQ(w->windowTitle(), s("客户资料"));
    EXPECT_EQ(w->lheader->text(), s("  管理客户资料"));
    EXPECT_EQ(w->ptitle->text(), s("   客户名单列表"));
    EXPECT_EQ(w->tvcustomer->objectName(), QStringLiteral("tvcustomer"));
    EXPECT_EQ(w->sbImport->text(), s("批量导入 - 客户资料"));
    EXPECT_EQ(w->edsearch->toolTip(), s("可输入: 名称或电话. 如果有多个条件, 请使用空格分隔."));
    // At opening the first class is current and its visible customers are listed: 10 and 11, but
    // not the hidden 12.
    EXPECT_EQ(w->tree->currentItem()->text(0), s("批发"));
    EXPECT_EQ(ids(*w), (QStringList{"10", "11"}));
    // Column 3 holds the customer name. Row 0 is its header and row 1 the first customer.
    EXPECT_EQ(w->advgrid->cells(3, 0), s("客户名称"));
    EXPECT_EQ(w->advgrid->cells(3, 1), s("上海宏达"));

    struct Case {
        const char *typed;
        QStringList ids;
    };
    const Case cases[] = {
        {"上海", {"10", "20"}},  // name, address: every class
        {"上海 闵行", {"20"}},   // both words
        {"上海   浦东", {"10"}}, // blanks collapse
        {"sh01", {"10"}},        // code, letter case aside
        {"138001", {"20"}},      // phone
        {"王经理", {"20"}},      // contact
        {"苏州", {"20"}},        // city
        {"旧客户", {}},          // hidden customers are never found
        {"批发", {}},            // classes are never found
        {"%", {}},               // taken literally
    };
    // Every search looks through all classes, but the tree is expected to stay on 批发 throughout.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        searchFor(*w, s(c.typed));
        EXPECT_EQ(ids(*w), c.ids);
        EXPECT_EQ(w->tree->currentItem()->text(0), s("批发"));
    }
    // Choosing a class clears the search text and lists that class again.
    select(*w, s("零售"));
    EXPECT_TRUE(w->edsearch->text().isEmpty());
    EXPECT_EQ(ids(*w), QStringList{"20"});
}

// With only one class, no node is current at opening. The add and import buttons then open no
// dialog.
TEST_F(CustomerTest, ASingleClassIsNotSelected)
{
    classRow(1, "全部", 1);
    customer(10, 1, "上海宏达");
    ResyncIdentity(*db, QStringLiteral("picuslink"), QStringLiteral("FItemID"));
    auto w = open();
    EXPECT_FALSE(w->tree->currentItem());
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    QTest::mouseClick(w->sbImport, Qt::LeftButton);
    EXPECT_TRUE(shownModal.isEmpty());
}

TEST_F(CustomerTest, AddingAndEditingLogOnlyWhatWasSaved)
{
    book();
    auto w = open();
    // Cancelled: nothing saved, nothing logged.
    onModal = [](QDialog &) {};
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    EXPECT_EQ(shownModal, QStringList{"TfrmModCustomer"});
    EXPECT_EQ(logs("新增客户"), 0);

    onModal = [&](QDialog &d) {
        auto &e = dynamic_cast<TfrmModCustomer &>(d);
        EXPECT_TRUE(e.l_IFNEW);
        EXPECT_EQ(e.l_ParentID, QStringLiteral("1"));
        e.show();
        e.setFieldText(QStringLiteral("fname"), s("上海新客户"));
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
    };
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    EXPECT_EQ(logs("新增客户"), 1);
    // 10, 11 and the new customer, which was added to the current class 批发.
    EXPECT_EQ(ids(*w).size(), 3);

    // Found by a search in another class, edited while 零售 is selected: it stays in 批发, and
    // the search result is shown again.
    select(*w, s("零售"));
    searchFor(*w, s("上海宏达"));
    w->advgrid->setCurrentCell(1, 1);
    onModal = [&](QDialog &d) {
        auto &e = dynamic_cast<TfrmModCustomer &>(d);
        EXPECT_FALSE(e.l_IFNEW);
        EXPECT_EQ(e.l_ItemID, QStringLiteral("10"));
        e.show();
        e.setFieldText(QStringLiteral("fname"), s("上海宏达集团"));
        QTest::mouseClick(e.btnSave, Qt::LeftButton);
    };
    // A double-click on a grid row opens the editor for that row's customer.
    emit w->advgrid->dblClickCell(1, 1);
    EXPECT_EQ(value("FParentID", 10), QStringLiteral("1"));
    EXPECT_EQ(logs("编辑客户"), 1);
    EXPECT_EQ(lastLogMemo(), s("上海宏达集团"));
    EXPECT_EQ(w->edsearch->text(), s("上海宏达"));
    EXPECT_EQ(ids(*w), QStringList{"10"});

    // A rejected edit must not add a second 编辑客户 entry.
    onModal = [](QDialog &d) { dynamic_cast<TfrmModCustomer &>(d).reject(); };
    emit w->advgrid->dblClickCell(1, 1);
    EXPECT_EQ(logs("编辑客户"), 1);
}

TEST_F(CustomerTest, ClassDeleteAsksFirstThenKeepsFilledAndLastClasses)
{
    book();
    // Class 3 is empty and class 4 holds only a hidden customer, which shows that hidden rows
    // still count as members.
    classRow(3, "空分类", 3);
    classRow(4, "只有隐藏", 4);
    customer(40, 4, "隐藏的", "", "", "", 1);
    ResyncIdentity(*db, QStringLiteral("picuslink"), QStringLiteral("FItemID"));
    auto w = open();
    {
        // No: nothing happens, whatever the class holds.
        Msg::Script msg;
        // With the answer No, only the question appears and 空分类 stays; the last case then deletes
        // it.
        msg.answer(false);
        select(*w, s("空分类"));
        QTest::mouseClick(w->sbdelete, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), QStringList{s("确实要删除客户分类【空分类】吗？")});
    }
    struct Case {
        const char *node;
        const char *refusal; // "" when deleted
    };
    const Case cases[] = {
        {"批发", "客户分类【批发】下存在客户名单，不能删除此客户分类！"},
        {"只有隐藏", "客户分类【只有隐藏】下存在客户名单，不能删除此客户分类！"},
        {"空分类", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        Msg::Script msg;
        msg.answer(true);
        select(*w, s(c.node));
        QTest::mouseClick(w->sbdelete, Qt::LeftButton);
        QStringList expected{s("确实要删除客户分类【") + s(c.node) + s("】吗？")};
        if (*c.refusal)
            expected << s(c.refusal);
        EXPECT_EQ(msg.texts(), expected);
    }
    // Classes 1, 2 and 4 remain. Only 空分类 was deleted, and only that delete was logged.
    EXPECT_EQ(count(QStringLiteral("select count(*) from picuslink where FParentID=0")), 3);
    EXPECT_EQ(logs("删除客户分类"), 1);

    // The last class stays even when it is empty.
    db->exec(QStringLiteral("delete from picuslink where FItemID<>2"));
    db->exec(QStringLiteral("delete from picuslink where FParentID=2"));
    auto single = open();
    single->tree->setCurrentItem(single->tree->topLevelItem(0));
    Msg::Script msg;
    msg.answer(true);
    QTest::mouseClick(single->sbdelete, Qt::LeftButton);
    EXPECT_EQ(msg.lastText(), s("客户分类必须至少有一个，不能删除最后一个客户分类！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from picuslink")), 1);
}

TEST_F(CustomerTest, CustomerDeleteMoveDeleteAllAndRights)
{
    book();
    auto w = open();
    // Column 1 of row 2 is the second listed customer, 北京五金, as the question below confirms.
    w->advgrid->setCurrentCell(1, 2);
    {
        Msg::Script msg;
        msg.answer(true);
        QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
        EXPECT_EQ(msg.texts(), QStringList{s("确实要删除客户【北京五金】吗？")});
    }
    EXPECT_EQ(ids(*w), QStringList{"10"});
    EXPECT_EQ(logs("删除客户"), 1);
    EXPECT_EQ(lastLogMemo(), s("北京五金"));

    // The move to another class lists the selected class again.
    w->advgrid->setCurrentCell(1, 1);
    onModal = [](QDialog &d) {
        auto &c = dynamic_cast<TfrmChangeCustomerClass &>(d);
        EXPECT_EQ(c.l_ItemID, QStringLiteral("10"));
        c.show();
        for (int i = 0; i < c.tree->topLevelItemCount(); ++i)
            if (c.tree->topLevelItem(i)->text(0) == s("零售"))
                c.tree->setCurrentItem(c.tree->topLevelItem(i));
        QTest::mouseClick(c.btnYES, Qt::LeftButton);
    };
    action(w->pmgrid, "mniN2")->trigger();
    EXPECT_EQ(value("FParentID", 10), QStringLiteral("2"));
    // 批发 is listed again after the move. It is empty: 10 moved to 零售, 11 was deleted and 12 is
    // hidden.
    EXPECT_TRUE(ids(*w).isEmpty());
    EXPECT_EQ(logs("更改资料分类"), 1);
    EXPECT_EQ(lastLogMemo(), s("上海宏达"));

    // Every customer of a class, hidden ones too, for administrators only.
    addUser(QStringLiteral("张三"), {100310, 100311, 100312, 100313});
    loginAs(QStringLiteral("张三"));
    {
        Msg::Script msg;
        // The user is not an administrator, so each of the two actions gives one no-permission
        // message.
        action(w->pm, "mniN4")->trigger();
        action(w->pmgrid, "mgridsetting")->trigger();
        EXPECT_EQ(msg.texts(), (QStringList{QString::fromUtf8(kNoPermissionText),
                                            QString::fromUtf8(kNoPermissionText)}));
    }
    loginAs(QStringLiteral("系统管理员"));
    {
        Msg::Script msg;
        msg.answer(true);
        action(w->pm, "mniN4")->trigger();
        EXPECT_EQ(msg.lastText(), s("删除该分类【批发】下所有资料，确认继续吗？"));
    }
    // The hidden 旧客户 goes with the other customers of 批发, while the class row itself stays.
    EXPECT_EQ(count(QStringLiteral("select count(*) from picuslink where FParentID=1")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from picuslink where FItemID=1")), 1);
    EXPECT_EQ(logs("删除分类下资料"), 1);

    // A user without rights is refused every action.
    addUser(QStringLiteral("李四"), {100310});
    // With only one right, the user is refused by all seven buttons, one no-permission message
    // each.
    loginAs(QStringLiteral("李四"));
    Msg::Script msg;
    QTest::mouseClick(w->sbAddGuige, Qt::LeftButton);
    QTest::mouseClick(w->sbdeleteGuige, Qt::LeftButton);
    QTest::mouseClick(w->sbaddclass, Qt::LeftButton);
    QTest::mouseClick(w->sbedit, Qt::LeftButton);
    QTest::mouseClick(w->sbdelete, Qt::LeftButton);
    QTest::mouseClick(w->sbexcel, Qt::LeftButton);
    QTest::mouseClick(w->sbImport, Qt::LeftButton);
    EXPECT_EQ(msg.texts().size(), 7);
    EXPECT_EQ(msg.texts().count(QString::fromUtf8(kNoPermissionText)), 7);
}

TEST_F(CustomerTest, ClassDialogsReloadTheTreeAndLog)
{
    book();
    auto w = open();
    onModal = [](QDialog &d) {
        auto &c = dynamic_cast<TfrmAddCustomerClass &>(d);
        c.show();
        c.edClass->setText(s("代理商"));
        QTest::mouseClick(c.btnYES, Qt::LeftButton);
    };
    QTest::mouseClick(w->sbaddclass, Qt::LeftButton);
    // Adding a class reloads the tree, so the new class shows as a third top-level node.
    EXPECT_EQ(w->tree->topLevelItemCount(), 3);
    EXPECT_EQ(logs("新增客户分类"), 1);

    select(*w, s("零售"));
    onModal = [](QDialog &d) {
        auto &c = dynamic_cast<TfrmAddCustomerClass &>(d);
        EXPECT_FALSE(c.l_IFNEW);
        EXPECT_EQ(c.l_Name, s("零售"));
        c.show();
        c.edClass->setText(s("零售客户"));
        QTest::mouseClick(c.btnYES, Qt::LeftButton);
    };
    QTest::mouseClick(w->sbedit, Qt::LeftButton);
    EXPECT_EQ(logs("编辑客户分类"), 1);
    // The log entry keeps the old class name while the row now holds the new one.
    EXPECT_EQ(lastLogMemo(), s("零售"));
    EXPECT_EQ(value("fname", 2), s("零售客户"));
}

TEST_F(CustomerTest, PinyinRebuildRewritesEveryNamedCustomerAtOnce)
{
    book();
    // Customer 30 has a blank name.
    customer(30, 2, "  ", "", "", "");
    // Every row is marked 'OLD', class rows included, so any code the rebuild leaves alone can be
    // seen below.
    db->exec(QStringLiteral("update picuslink set FCSPYM='OLD', FQUANPIN='OLD'"));
    auto w = open();
    Msg::Script msg;
    action(w->pmgrid, "mniN5")->trigger();
    EXPECT_EQ(msg.texts(), QStringList{s("成功生成所有客户名称的拼音码。")});
    // Hidden customer 12 is rewritten as well. Every named customer gets both codes computed from
    // its stored name.
    for (int id : {10, 11, 12, 20}) {
        const QString name = value("fname", id);
        EXPECT_EQ(value("FCSPYM", id), GetPYIndexStr(name)) << id;
        EXPECT_EQ(value("FQUANPIN", id), GetFullPinyin(name, PinyinSyllables, 255)) << id;
    }
    // Blank names and the class rows keep their codes.
    EXPECT_EQ(value("FCSPYM", 30), QStringLiteral("OLD"));
    EXPECT_EQ(value("FCSPYM", 1), QStringLiteral("OLD"));
}

} // namespace
