// Notices and their recipients on both engines: who a notice goes to, how the list names them,
// the validity filter, and saves that keep the old notice whole when they fail.
#include "messaging/Notices.h"

#include "TestDb.h"

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::SchemaDbTest;

namespace {

// Exercises the notice store on a fresh schema, calling SaveNotice, ReadNotice, LoadNoticeList,
// ActiveNoticeUsers and DeleteNotice directly. Their effect is read back from cq_gg, one row per
// notice, and cq_gg_user, its recipients. The helpers add users, list a notice's recipient ids in
// ascending order, build a notice whose content ends in whitespace, and find a list row by key.
// The last test injects a database error at chosen statements through the statement observer. It
// checks that each failed save or delete leaves both tables as they were.
class NoticeStoreTest : public SchemaDbTest {
protected:
    // Adds a non-administrator user and returns the id found by name, so each name passed must be
    // unique.
    int user(const QString &name, int valid = 1)
    {
        db->exec("insert into cq_user(FUserName,FValid,FIfAdmin) values (?,?,0)", {name, valid});
        return db->scalar("select FUserID from cq_user where FUserName=?", {name}).toInt();
    }
    QStringList recipientRows(int itemId)
    {
        QStringList ids;
        Query q =
            db->query("select FUserID from cq_gg_user where FItemID=? order by FUserID", {itemId});
        while (q.next())
            ids << q.text(0);
        return ids;
    }
    // The content ends in a space so tests can see it trimmed; an empty users list stands for
    // every user.
    static Notice notice(const QString &caption, QList<int> users = {}, bool valid = true)
    {
        Notice n;
        n.caption = caption;
        n.content = QStringLiteral("第一行\n第二行 ");
        n.begDate = QStringLiteral("2024-03-01");
        n.endDate = QStringLiteral("2024-03-03");
        n.valid = valid;
        n.userIds = std::move(users);
        return n;
    }
    // List keys are text, so the id is compared in its decimal form.
    const NoticeListRow *row(const std::vector<NoticeListRow> &rows, int itemId)
    {
        for (const NoticeListRow &r : rows)
            if (r.itemId == QString::number(itemId))
                return &r;
        return nullptr;
    }
};

TEST_F(NoticeStoreTest, RecipientsAreAllUsersOrEachUserChosen)
{
    const int zhang = user("张三");
    const int li = user("李四");
    const int gone = user("王五");

    // Key 0 creates a new notice; on an empty table the first two saves get keys 1 and 2.
    const int all = SaveNotice(*db, 0, notice("全员"), "系统管理员").key;
    const int both = SaveNotice(*db, 0, notice("两人", {zhang, li}), "系统管理员").key;
    const int withGone = SaveNotice(*db, 0, notice("有人离开", {gone, li}), "系统管理员").key;
    EXPECT_EQ(all, 1);
    EXPECT_EQ(both, 2);
    // A notice for all users stores a single recipient row with user id 0, not one row per user.
    EXPECT_EQ(recipientRows(all), QStringList{"0"});
    EXPECT_EQ(recipientRows(both), (QStringList{QString::number(zhang), QString::number(li)}));
    // The user is removed after the save, so the notice still holds a recipient id with no
    // matching user.
    db->exec("delete from cq_user where FUserID=?", {gone});

    const std::vector<NoticeListRow> rows = LoadNoticeList(*db, NoticeFilter::All);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(row(rows, all)->recipients, "[所有用户]");
    EXPECT_EQ(row(rows, both)->recipients, "张三,李四");
    EXPECT_EQ(row(rows, withGone)->recipients, "李四,") << "a deleted user shows an empty name";
    const NoticeListRow &r = *row(rows, all);
    EXPECT_EQ(r.caption, "全员");
    // The content loses its trailing space, while the inner newline is kept.
    EXPECT_EQ(r.content, "第一行\n第二行");
    EXPECT_EQ(r.begDate, "2024-03-01");
    EXPECT_EQ(r.endDate, "2024-03-03");
    EXPECT_EQ(r.createMan, "系统管理员");
    // The creation date is the day of the save, written year-month-day.
    EXPECT_EQ(r.createDate, QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(r.valid, "1");
}

TEST_F(NoticeStoreTest, EditingKeepsTheKeyAndReplacesTheRecipientsWhole)
{
    const int zhang = user("张三");
    const int li = user("李四");
    const int id = SaveNotice(*db, 0, notice("全员"), "系统管理员").key;

    Notice read;
    ASSERT_TRUE(ReadNotice(*db, id, read));
    EXPECT_TRUE(read.userIds.isEmpty()) << "an all-users notice reads back with nobody chosen";
    read.caption = "改后";
    read.userIds = {li, zhang};
    // Saving under an existing key updates that notice and returns the same key.
    EXPECT_EQ(SaveNotice(*db, id, read, "张三").key, id);
    // The recipients are replaced, not merged; they come back sorted by the query, not in the
    // order given.
    EXPECT_EQ(recipientRows(id), (QStringList{QString::number(zhang), QString::number(li)}));

    ASSERT_TRUE(ReadNotice(*db, id, read));
    EXPECT_EQ(read.caption, "改后");
    EXPECT_EQ(read.begDate, "2024-03-01") << "the dates are kept";
    read.userIds.clear();
    // An empty refused text means the save went through. Clearing the users turns the notice back
    // into an all-users one with the single 0 row.
    EXPECT_EQ(SaveNotice(*db, id, read, "张三").refused, "");
    EXPECT_EQ(recipientRows(id), QStringList{"0"});
    // The creator column takes the name passed to the latest save.
    EXPECT_EQ(db->scalarText("select fcreateman from cq_gg where FItemID=?", {id}), "张三");
    EXPECT_EQ(db->scalar("select count(*) from cq_gg").toInt(), 1);
    // Reading a key with no row returns false.
    EXPECT_FALSE(ReadNotice(*db, id + 1, read));
}

TEST_F(NoticeStoreTest, OnlyActiveUsersAreOffered)
{
    user("张三");
    user("停用", 0);
    QStringList names;
    for (const NoticeUser &u : ActiveNoticeUsers(*db))
        names << u.name;
    // Only users with FValid set are offered, and the schema's own administrator is listed first
    // here.
    EXPECT_EQ(names, (QStringList{"系统管理员", "张三"}));
}

TEST_F(NoticeStoreTest, TheValidityFilterLooksAtTheFlagAlone)
{
    // Each notice's dates point the other way from its flag: a valid notice that has ended and an
    // invalid one not yet begun.
    Notice pastValid = notice("过期但生效");
    pastValid.endDate = "2000-01-01";
    Notice futureInvalid = notice("未到但失效", {}, false);
    futureInvalid.begDate = "2099-01-01";
    const int a = SaveNotice(*db, 0, pastValid, "系统管理员").key;
    const int b = SaveNotice(*db, 0, futureInvalid, "系统管理员").key;
    struct Case {
        NoticeFilter filter;
        QStringList ids;
    };
    const Case cases[] = {
        {NoticeFilter::All, {QString::number(a), QString::number(b)}},
        {NoticeFilter::Valid, {QString::number(a)}},
        {NoticeFilter::Invalid, {QString::number(b)}},
    };
    for (const Case &c : cases) {
        QStringList ids;
        // Valid and Invalid split by the flag alone. Neither notice has chosen users, so both list
        // as all-users.
        for (const NoticeListRow &r : LoadNoticeList(*db, c.filter)) {
            ids << r.itemId;
            EXPECT_EQ(r.recipients, "[所有用户]");
        }
        EXPECT_EQ(ids, c.ids) << int(c.filter);
    }
}

TEST_F(NoticeStoreTest, AFailedSaveKeepsTheOldNoticeWhole)
{
    const int zhang = user("张三");
    const int li = user("李四");
    const int id = SaveNotice(*db, 0, notice("原来", {zhang, li}), "系统管理员").key;
    // An edit saves the notice as its dialog read it.
    Notice edited = notice("新的", {li, zhang});
    Notice read;
    ASSERT_TRUE(ReadNotice(*db, id, read));
    edited.shown = read.shown;
    // Takes every notice row plus the recipients of id, so a partial write to either table shows
    // as a difference.
    const auto snapshot = [&] {
        QStringList rows;
        Query q = db->query("select FCaption,FContent,FValid,fcreateman from cq_gg");
        while (q.next())
            rows << q.text(0) + '|' + q.text(1) + '|' + q.text(2) + '|' + q.text(3);
        return rows + recipientRows(id);
    };
    const QStringList before = snapshot();
    struct Case {
        const char *statement;
        int nth;
        int itemId;
    };
    // Each case fails the nth statement with the given prefix. The third creates a new notice, so
    // an unchanged snapshot also means no new cq_gg row survives.
    const Case cases[] = {
        {"insert into cq_gg_user", 2, id}, // the second recipient of an edit
        {"delete from cq_gg_user", 1, id},
        {"insert into cq_gg_user", 1, 0}, // a new notice
    };
    for (const Case &c : cases) {
        int seen = 0;
        // The observer sees each statement before it runs and throws on the chosen one. It
        // captures c and seen by reference, so it is removed before the loop moves on.
        db->setStatementObserver([&](const QString &sql) {
            if (sql.startsWith(QLatin1String(c.statement)) && ++seen == c.nth)
                throw DbError(sql, QStringLiteral("injected fault"));
        });
        EXPECT_THROW(SaveNotice(*db, c.itemId, edited, "李四"), DbError) << c.statement;
        db->setStatementObserver(nullptr);
        // Unchanged tables mean the save's writes are undone together when any one statement
        // fails.
        EXPECT_EQ(snapshot(), before) << c.statement;
    }

    int seen = 0;
    db->setStatementObserver([&](const QString &sql) {
        if (sql.startsWith(QLatin1String("delete from cq_gg_user")) && ++seen == 1)
            throw DbError(sql, QStringLiteral("injected fault"));
    });
    // The delete fails at its first recipient delete, and the notice row must survive as well.
    EXPECT_THROW(DeleteNotice(*db, read.shown), DbError);
    db->setStatementObserver(nullptr);
    EXPECT_EQ(snapshot(), before);
    // Without the fault the delete succeeds with an empty text and removes the notice and all its
    // recipient rows.
    EXPECT_EQ(DeleteNotice(*db, read.shown), "");
    EXPECT_EQ(db->scalar("select count(*) from cq_gg").toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from cq_gg_user").toInt(), 0);
}

} // namespace
