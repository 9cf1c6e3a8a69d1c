// The operation log viewer: what a search shows (range of days, user text, the newest 2000),
// what a delete removes, the quick dates and the export, on both engines.
#include "DataModuleScope.h"
#include "app/frmprogramwindows.h"

#include "db/OperationLog.h"
#include "db/frmcleardata.h"
#include "db/frmoperationrecord.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vorda {
namespace {

// Parses an ISO day such as "2024-03-01"; the tests pass only fixed, well-formed dates, so every
// result here is a valid QDate.
QDate day(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Every test starts with an empty piOperation table and a DataModuleScope over the schema
// database. Entries come from the helpers below, and the viewer window is created on first use.
class OperationLogTest : public test::SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        data_ = std::make_unique<test::DataModuleScope>(*database);
        // Emptying the log makes every count, id and grid row in a test come from that test's own
        // entries.
        db->exec(QStringLiteral("delete from piOperation"));
    }
    void TearDown() override
    {
        // The window is created after data_ and may use it, so it is destroyed first; the base
        // fixture is torn down last.
        window_.reset();
        data_.reset();
        SchemaDbTest::TearDown();
    }

    // Entries (time, user) in writing order, many rows to a statement.
    void addEntries(const std::vector<std::pair<QString, QString>> &entries)
    {
        // All batches share one transaction, which is committed only after the last statement has
        // run.
        Db::Transaction tx(*db);
        // Batches hold 200 rows at two parameters each. For example, 2500 entries give 13
        // statements: 12 of 200 rows and a last one of 100.
        for (size_t from = 0; from < entries.size(); from += 200) {
            QString sql = QStringLiteral(
                "insert into piOperation(FDateTime,FUserName,FModule,FFunction,FMemo) values ");
            Params params;
            for (size_t i = from; i < std::min(entries.size(), from + 200); ++i) {
                // The first row of a batch has no leading comma. Module, function and memo are
                // fixed, so only the time and the user differ between rows.
                sql += QString(i == from ? "" : ",") + QStringLiteral("(?,?,'模块','操作','')");
                params << entries[i].first << entries[i].second;
            }
            db->exec(sql, params);
        }
        tx.commit();
    }
    void addEntry(const char *time, const QString &user = QStringLiteral("系统管理员"))
    {
        // The time is taken as Latin-1, which is enough for the digits, dashes, colons and space
        // of a timestamp.
        addEntries({{QString::fromLatin1(time), user}});
    }

    int count(const QString &where = QString(), const Params &params = {})
    {
        // The optional where clause is appended after "from piOperation ", so an empty clause
        // counts the whole table.
        return db->scalar(QStringLiteral("select count(*) from piOperation ") + where, params)
            .toInt();
    }

    TfrmOperationRecord &window()
    {
        // The window is created once per test, then shown at 900x600. Later calls return the same
        // window, so successive searches and deletes act on one grid.
        if (!window_) {
            window_ = std::make_unique<TfrmOperationRecord>();
            window_->resize(900, 600);
            window_->show();
        }
        return *window_;
    }

    void search(const char *from, const char *to, const QString &user = QString())
    {
        TfrmOperationRecord &w = window();
        w.dtpfrom->setDate(day(from));
        w.dtpend->setDate(day(to));
        w.edusername->setEditText(user);
        // The clicked search reads the two pickers and the user text as they were just set.
        QTest::mouseClick(w.sbsearch, Qt::LeftButton);
    }

    void deleteShownRange()
    {
        // The yes answer is queued before the click so that the confirmation asked by the delete
        // is answered. The check then makes sure it was this question.
        msg_.answer(true);
        QTest::mouseClick(window().sbdelete, Qt::LeftButton);
        EXPECT_EQ(msg_.lastText(), QStringLiteral("确实要删除操作日志吗？"));
    }

    // The data rows of the grid, one column.
    QStringList column(int col)
    {
        QStringList out;
        DataGrid &g = *window().advgrid;
        // Row 0 is the header. Rows whose hidden id cell is empty, such as the single blank row
        // left when nothing is found, are skipped.
        for (int r = 1; r < g.rowCount(); ++r)
            if (!g.cells(kLogColItemId, r).isEmpty())
                out << g.cells(col, r);
        return out;
    }

    // Queues answers for the message boxes the window raises and records what they said.
    Msg::Script msg_;
    std::unique_ptr<test::DataModuleScope> data_;
    std::unique_ptr<TfrmOperationRecord> window_;
};

TEST_F(OperationLogTest, ShowsTheNewest2000OfTheRangeAndDeletesThemAll)
{
    // This entry is one second before the searched range starts and must be neither shown nor
    // deleted.
    addEntry("2024-02-29 23:59:59"); // the day before the range
    std::vector<std::pair<QString, QString>> inRange;
    // Stamped as the program stamps them: each entry later than the one before.
    for (int i = 0; i < 2500; ++i) {
        // The entries are 1000 seconds apart. The last one, i = 2499, is 2,499,000 s after
        // midnight: 28 days plus 79,800 s, which is 2024-03-29 22:10:00. All 2500 entries
        // therefore fall inside March.
        const QDateTime t = QDateTime(day("2024-03-01"), QTime(0, 0)).addSecs(qint64(i) * 1000);
        inRange.push_back({t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           QStringLiteral("用户%1").arg(i % 7)});
    }
    addEntries(inRange);
    addEntry("2024-04-01 00:00:00"); // the day after
    // Ids grow in insert order and the stamps grow with them. The newest 2000 entries by time are
    // therefore the ids newest down to newest - 1999.
    const qint64 newest =
        db->scalar(QStringLiteral("select max(FItemID) from piOperation where FDateTime < ?"),
                   {QStringLiteral("2024-04-01")})
            .toLongLong();

    search("2024-03-01", "2024-03-31");
    DataGrid &g = *window().advgrid;
    // The grid has 2001 rows: the header and 2000 data rows. The 500 oldest March entries and both
    // out-of-range entries are left out.
    ASSERT_EQ(g.rowCount(), 2001);
    ASSERT_EQ(g.colCount(), kLogColCount);
    const QStringList ids = column(kLogColItemId);
    ASSERT_EQ(ids.size(), 2000);
    for (int i = 0; i < ids.size(); ++i) // newest first, no gaps: exactly the newest 2000
        ASSERT_EQ(ids[i].toLongLong(), newest - i) << i;
    EXPECT_EQ(g.cells(kLogColNo, 1), "1");
    EXPECT_EQ(g.cells(kLogColNo, 2000), "2000");
    // The id column has width 0: it stays in the grid to hold each row's id but is not visible.
    EXPECT_EQ(g.colWidth(kLogColItemId), 0);
    EXPECT_FALSE(g.cells(kLogColTime, 1).isEmpty());
    EXPECT_EQ(g.cells(kLogColModule, 1), "模块");
    // The running numbers fit their column.
    EXPECT_GE(g.colWidth(kLogColNo), g.fontMetrics().horizontalAdvance("2000"));

    // The delete covers the whole searched range, so it also removes the 500 March entries that
    // were never shown.
    deleteShownRange();
    EXPECT_EQ(count(), 2); // the entries outside the range stay
    EXPECT_EQ(count(QStringLiteral("where FDateTime >= ? and FDateTime < ?"),
                    {QStringLiteral("2024-03-01"), QStringLiteral("2024-04-01")}),
              0);
    // The search ran again and finds nothing.
    EXPECT_TRUE(column(kLogColItemId).isEmpty());
    // After the automatic search finds nothing, the grid still has the header and one blank row.
    EXPECT_EQ(g.rowCount(), 2);
    // The search button is enabled again once the search that follows the delete has finished.
    EXPECT_TRUE(window().sbsearch->isEnabled());
}

TEST_F(OperationLogTest, BothEndDaysAreWholeAndAReversedRangeIsEmpty)
{
    // The five stamps straddle March: the last second of February 29, the first and last seconds
    // of March, a mid-month entry, and the first second of April.
    const char *times[] = {"2024-02-29 23:59:59", "2024-03-01 00:00:00", "2024-03-15 12:00:00",
                           "2024-03-31 23:59:59", "2024-04-01 00:00:00"};
    struct Case {
        const char *from;
        const char *to;
        QStringList shown; // newest first
    };
    // A single-day range shows that day up to 23:59:59. A range from a later day to an earlier one
    // shows nothing.
    const Case cases[] = {
        {"2024-03-01",
         "2024-03-31",
         {"2024-03-31 23:59:59", "2024-03-15 12:00:00", "2024-03-01 00:00:00"}},
        {"2024-03-31", "2024-03-31", {"2024-03-31 23:59:59"}},
        {"2024-02-29", "2024-02-29", {"2024-02-29 23:59:59"}},
        {"2024-03-02", "2024-03-14", {}},
        // From after to: nothing shown, nothing deleted.
        {"2024-03-31", "2024-03-01", {}},
        {"2024-04-01", "2024-03-31", {}},
    };
    for (const Case &c : cases) {
        // Each case starts again from the same five entries, because the previous case has deleted
        // some of them.
        db->exec(QStringLiteral("delete from piOperation"));
        for (const char *t : times)
            addEntry(t);
        search(c.from, c.to);
        EXPECT_EQ(column(kLogColTime), c.shown) << c.from << " " << c.to;
        deleteShownRange();
        QStringList left;
        Query q = db->query(QStringLiteral("select FDateTime from piOperation order by FItemID"));
        while (q.next())
            left << q.text(0);
        for (const QString &gone : c.shown)
            EXPECT_FALSE(left.contains(gone)) << gone.toStdString();
        // The delete removes exactly what the search showed. The reversed ranges show none and
        // leave all 5 entries.
        EXPECT_EQ(left.size(), 5 - c.shown.size()) << c.from << " " << c.to;
    }
}

TEST_F(OperationLogTest, UserTextIsFoundAnywhereWithoutCaseAndNeverWidensTheDelete)
{
    // The names mix substrings of one another, upper and lower case, the LIKE wildcards % and _, a
    // quote and a backslash. Each of these must be matched as plain text.
    const QStringList users = {"张三", "小张", "张",  "李四",    "Zhang Wei", "zhangsan",
                               "a%b",  "a_b",  "axb", "O'Brien", "c\\d",      "cd"};
    struct Case {
        const char *typed;
        QStringList found;
    };
    // Typed text is trimmed and matched anywhere in the name, ignoring case. "%" and "_" match
    // only themselves, so "a_b" does not match "axb" and "\\" does not match "cd". Empty text
    // matches everyone.
    const Case cases[] = {
        {"张", {"张三", "小张", "张"}},
        {"  张三 ", {"张三"}},
        {"ZHANG", {"Zhang Wei", "zhangsan"}},
        {"%", {"a%b"}},
        {"_", {"a_b"}},
        {"a_b", {"a_b"}},
        {"'", {"O'Brien"}},
        {"o'b", {"O'Brien"}},
        {"\\", {"c\\d"}},
        {"王", {}},
        {"", users},
    };
    QStringList statements;
    // Records each statement the data module's connection runs, so the search and delete SQL can
    // be checked for the typed text.
    data_->db().setStatementObserver([&](const QString &sql) { statements << sql; });
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        db->exec(QStringLiteral("delete from piOperation"));
        for (const QString &u : users)
            addEntry("2024-03-10 10:00:00", u);
        // The list is cleared after the inserts, so only the statements of the search and the
        // delete are checked.
        statements.clear();
        search("2024-03-10", "2024-03-10", typed);
        QStringList found = column(kLogColUser);
        // Both lists are sorted because all entries have the same time and the order between them
        // is not asserted.
        found.sort();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected) << c.typed;

        deleteShownRange();
        QStringList left;
        Query q = db->query(QStringLiteral("select FUserName from piOperation"));
        while (q.next())
            left << q.text(0);
        left.sort();
        QStringList kept = users;
        for (const QString &f : c.found)
            kept.removeOne(f);
        kept.sort();
        EXPECT_EQ(left, kept) << c.typed;
        // The typed text travelled beside the statements, never inside them.
        if (typed.trimmed().size() >= 2) {
            for (const QString &sql : statements)
                EXPECT_FALSE(sql.contains(typed.trimmed())) << sql.toStdString();
        }
    }
    // The observer holds a reference to the local statements list; it is cleared so that it cannot
    // be called once the list is gone.
    data_->db().setStatementObserver({});
}

TEST_F(OperationLogTest, OpensWithTheUsersAndTheAutomaticSearchDaysAndAnEmptyGrid)
{
    // cq_user is replaced by three names, so the user box must offer exactly these three.
    db->exec(QStringLiteral("delete from cq_user"));
    for (const char *u : {"王五", "系统管理员", "张三"})
        db->exec(QStringLiteral("insert into cq_user(FUserName, FIfAdmin) values (?, 0)"),
                 {QString::fromUtf8(u)});
    // An entry exists within the seven automatic days. The empty grid below therefore shows that
    // opening the window does not search.
    addEntry("2024-03-10 10:00:00");
    // With AutoSearchDay "7" the range opens as today - 7 through today. For example, on
    // 2024-03-20 it starts at 2024-03-13.
    SysParas.AutoSearchDay = QStringLiteral("7");

    TfrmOperationRecord &w = window();
    EXPECT_EQ(w.windowTitle(), "系统操作日志");
    EXPECT_EQ(w.ptitle->text(), " 操作日志列表");
    QStringList offered;
    for (int i = 0; i < w.edusername->count(); ++i)
        offered << w.edusername->itemText(i);
    offered.sort();
    // The names are sorted by code point: 张 (U+5F20), 王 (U+738B), 系 (U+7CFB).
    EXPECT_EQ(offered, QStringList({"张三", "王五", "系统管理员"}) /* sorted */);
    EXPECT_TRUE(w.edusername->currentText().isEmpty());
    EXPECT_EQ(w.dtpend->date(), QDate::currentDate());
    EXPECT_EQ(w.dtpfrom->date(), QDate::currentDate().addDays(-7));
    EXPECT_TRUE(column(kLogColItemId).isEmpty()); // nothing is searched before asked

    // Never narrower than 700 pixels, also inside its MDI child window.
    w.resize(500, 400);
    // Asking for 500 pixels leaves the window 700 wide.
    EXPECT_EQ(w.width(), 700);
    QMdiArea area;
    area.resize(1000, 700);
    // addSubWindow makes the MDI area own inner, so it is not deleted here.
    auto *inner = new TfrmOperationRecord;
    QMdiSubWindow *sub = area.addSubWindow(inner);
    area.show();
    sub->show();
    sub->resize(400, 500);
    // Lets the resize and layout events take effect before the widths are read.
    QCoreApplication::processEvents();
    EXPECT_GE(inner->width(), 700);
    // The subwindow was asked for 400 pixels, yet it must hold the whole inner window of at least
    // 700 pixels. It therefore grows beyond the width it was given.
    EXPECT_TRUE(sub->rect().contains(inner->geometry())); // none of it cut off
    // A list window closes on Escape.
    QTest::keyClick(inner->advgrid, Qt::Key_Escape);
    // Escape pressed on the grid hides the whole subwindow, not just the inner widget.
    EXPECT_FALSE(sub->isVisible());
}

TEST_F(OperationLogTest, QuickDateSetsBothPickersAndSearches)
{
    TfrmOperationRecord &w = window();
    // The quick-date menu of spb must offer exactly these items, in this order.
    QMenu *pm = w.spb->popupMenu();
    QStringList names;
    for (QAction *a : pm->actions())
        names << a->objectName();
    EXPECT_EQ(names, QStringList({"ntoday", "ntoyestory", "ntotwoday", "ntothreeday", "ntoweek",
                                  "ntomonth", "nlastmonth", "ntoyear", "nlastyear"}));

    const DateRange lastMonth = QuickDateRange(QuickDate::LastMonth, QDate::currentDate());
    // The entry is stamped at the last second of the range's final day, so it is found only if the
    // end day counts in full.
    const QDateTime inside(lastMonth.to, QTime(23, 59, 59));
    addEntry(inside.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1().constData());
    // Triggering the item sets the date range and runs the search, with no click on the search
    // button.
    w.findChild<QAction *>(QStringLiteral("nlastmonth"))->trigger();
    EXPECT_EQ(w.dates->range(), lastMonth);
    EXPECT_EQ(column(kLogColTime).size(), 1);

    // An item runs the search also when the dates stay as they are: a new entry shows.
    addEntry(QDateTime(lastMonth.from, QTime(0, 0))
                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                 .toLatin1()
                 .constData());
    // The grid still shows the earlier result, because adding an entry does not refresh it.
    EXPECT_EQ(column(kLogColTime).size(), 1); // not before the next search
    w.findChild<QAction *>(QStringLiteral("nlastmonth"))->trigger();
    // Choosing the same item again searches again even though the dates are unchanged, so the new
    // first-day entry appears.
    EXPECT_EQ(column(kLogColTime).size(), 2);
}

TEST_F(OperationLogTest, ExportWritesTheShownRowsUnderTheTitle)
{
    addEntry("2024-03-10 10:00:00");
    search("2024-03-10", "2024-03-10");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.xlsx"));
    // Answers the save dialog with the temporary path and records the directory the dialog was
    // offered.
    FileDialogs::Script dialogs;
    dialogs.answer(path);
    QTest::mouseClick(window().sbexcel, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo(path).size() > 0);
    ASSERT_EQ(dialogs.dirs().size(), 1);
    // The offered location ends with the list title as in ptitle, without its leading space.
    EXPECT_TRUE(dialogs.dirs()[0].endsWith(QStringLiteral("操作日志列表")))
        << dialogs.dirs()[0].toStdString();
    // The export button is enabled again once the file has been written.
    EXPECT_TRUE(window().sbexcel->isEnabled());
}

TEST_F(OperationLogTest, BothWindowsAreRegisteredForTheMainWindow)
{
    // Fills the registries that the main window looks up by class name.
    RegisterProgramWindows();
    const MdiWindowFactory *viewer = FindMdiWindow(QStringLiteral("TfrmOperationRecord"));
    ASSERT_TRUE(viewer);
    // Each factory returns a new widget, which the test owns and deletes.
    std::unique_ptr<QWidget> w((*viewer)());
    EXPECT_TRUE(qobject_cast<TfrmOperationRecord *>(w.get()));
    const ModalWindowFactory *clear = FindModalWindow(QStringLiteral("TfrmClearData"));
    ASSERT_TRUE(clear);
    std::unique_ptr<QDialog> d((*clear)());
    EXPECT_TRUE(qobject_cast<TfrmClearData *>(d.get()));
}

} // namespace
} // namespace vorda
