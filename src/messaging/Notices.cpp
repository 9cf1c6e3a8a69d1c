/*
 * Lists, reads, saves and deletes notices in cq_gg together with their recipient rows in
 * cq_gg_user. A list is read with two queries, one for the notices and one for all their
 * recipients, and the recipients are matched back to their notice by key. A save or delete runs
 * inside a write action and changes a stored notice only while ShownRow finds it as it was read,
 * so the notice and its recipients change together or not at all.
 */
#include "messaging/Notices.h"

#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"

#include <QDate>
#include <QHash>

namespace vorda {

namespace {

// The same condition goes on the notice query and on the recipient subquery, so both read one set
// of notices. All adds no condition and gives an empty string.
QString filterCondition(NoticeFilter filter)
{
    switch (filter) {
    case NoticeFilter::Valid:
        return QStringLiteral(" where FValid=1");
    case NoticeFilter::Invalid:
        return QStringLiteral(" where FValid=0");
    case NoticeFilter::All:
        break;
    }
    return QString();
}

} // namespace

std::vector<NoticeListRow> LoadNoticeList(Db &db, NoticeFilter filter)
{
    const QString where = filterCondition(filter);
    std::vector<NoticeListRow> rows;
    // Maps each listed notice's FItemID, as text, to its position in rows, so a recipient row
    // finds its notice without a search.
    QHash<QString, qsizetype> index;
    Query q = db.query(QStringLiteral("select FItemID,FCaption,fbegdate,fenddate,FContent,"
                                      "fcreateman,") +
                       db.sqlDate(QStringLiteral("fcreatedate")) +
                       QStringLiteral(" as fcreatedate,FValid from cq_gg") + where +
                       QStringLiteral(" order by FItemID"));
    while (q.next()) {
        NoticeListRow r;
        r.itemId = q.text(0);
        r.caption = q.text(1);
        r.begDate = q.text(2);
        r.endDate = q.text(3);
        r.content = q.text(4);
        r.createMan = q.text(5);
        r.createDate = q.text(6);
        r.valid = q.text(7);
        // FItemID and FCaption lead the select list: the columns a notice is known by.
        r.shown = ShownRowOf(q, kNoticeNaming);
        index.insert(r.itemId, qsizetype(rows.size()));
        rows.push_back(std::move(r));
    }
    // With no notice listed, the recipient query is skipped.
    if (rows.empty())
        return rows;

    // Every recipient of the listed notices at once; a user row that is gone gives an empty name.
    Query u = db.query(
        QStringLiteral("select g.FItemID,g.FUserID,u.FUserName from cq_gg_user g left join "
                       "cq_user u on u.FUserID=g.FUserID where g.FItemID in (select FItemID "
                       "from cq_gg") +
        where + QStringLiteral(") order by g.FItemID,g.FUserID"));
    // Recipient rows come ordered by notice, then user id, so current and first mark where a
    // notice's rows begin. For notice 7 with users 3 (A) and 5 (B), the first row sets "A" and the
    // second appends, giving "A,B".
    QString current;
    bool first = true;
    while (u.next()) {
        const QString id = u.text(0);
        const auto it = index.constFind(id);
        // A recipient of a notice that is not in rows, such as one added between the two queries,
        // is passed over.
        if (it == index.constEnd())
            continue;
        if (id != current) {
            current = id;
            first = true;
        }
        QString &names = rows[size_t(*it)].recipients;
        // FUserID 0 addresses every user. Ordered by user id, it is a notice's first row, and it
        // sets the all-users text instead of a name.
        if (u.value(1).toInt() == 0)
            names = QString::fromUtf8(kAllUsersText);
        else if (first)
            names = u.text(2);
        else
            names += QLatin1Char(',') + u.text(2);
        first = false;
    }
    return rows;
}

bool ReadNotice(Db &db, int itemId, Notice &notice)
{
    Query q =
        db.query(QStringLiteral("select FCaption,fbegdate,fenddate,FContent,FValid,") +
                     ShownRowColumns(kNoticeNaming) + QStringLiteral(" from cq_gg where FItemID=?"),
                 {itemId});
    if (!q.next())
        return false;
    // The notice is reset only once the row is found, so on false the caller's notice is left
    // untouched.
    notice = Notice{};
    notice.caption = q.text(0);
    notice.begDate = q.text(1);
    notice.endDate = q.text(2);
    notice.content = q.text(3);
    notice.valid = q.value(4).toInt() == 1;
    // The ShownRow columns follow the five fields, so they start at column 5.
    notice.shown = ShownRowOf(q, kNoticeNaming, 5);
    Query u =
        db.query(QStringLiteral("select FUserID from cq_gg_user where FItemID=? order by FUserID"),
                 {itemId});
    while (u.next())
        if (const int id = u.value(0).toInt(); id != 0)
            notice.userIds << id;
    return true;
}

std::vector<NoticeUser> ActiveNoticeUsers(Db &db)
{
    std::vector<NoticeUser> users;
    Query q = db.query(
        QStringLiteral("select FUserID,FUserName from cq_user where FValid=1 order by FUserID"));
    while (q.next())
        users.push_back({q.value(0).toInt(), q.text(1)});
    return users;
}

NoticeSave SaveNotice(Db &db, int itemId, const Notice &notice, const QString &userName)
{
    NoticeSave saved;
    const QString today = QDate::currentDate().toString(QLatin1String(kShortDateFormat));
    // An empty date is bound as a null of string type, so the column stores NULL rather than empty
    // text.
    const auto dateOrNull = [](const QString &d) {
        return d.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(d);
    };
    RunWriteAction(db, [&] {
        saved = NoticeSave{itemId, QString()};
        // The lock comes before GetNextID and the check of the read row, so another workstation
        // cannot draw the same key, or change the notice, between the check and the write.
        db.lockTable(QLatin1String(kNoticeNaming.table));
        // The seven values follow the column order of both the insert and the update; the key is
        // appended as the eighth.
        const Params values{NotNullText(TrimBlanks(notice.caption)),
                            dateOrNull(notice.begDate),
                            dateOrNull(notice.endDate),
                            NotNullText(TrimBlanks(notice.content)),
                            NotNullText(userName),
                            today,
                            notice.valid ? 1 : 0};
        if (itemId == 0) {
            saved.key = GetNextID(db, QStringLiteral("cq_gg"), QStringLiteral("FItemID"), QString())
                            .toInt();
            db.exec(QStringLiteral("insert into cq_gg(FCaption,fbegdate,fenddate,FContent,"
                                   "fcreateman,fcreatedate,FValid,FItemID) values "
                                   "(?,?,?,?,?,?,?,?)"),
                    values + Params{saved.key});
        } else {
            // Only the notice the dialog read: one deleted elsewhere since stays deleted.
            saved.refused = SavedRowRefusal(db, kNoticeNaming, itemId, notice.shown);
            // A refusal returns before anything is written, so the stored notice and its
            // recipients stay as they were.
            if (!saved.refused.isEmpty())
                return;
            db.exec(QStringLiteral("update cq_gg set FCaption=?,fbegdate=?,fenddate=?,FContent=?,"
                                   "fcreateman=?,fcreatedate=?,FValid=? where FItemID=?"),
                    values + Params{saved.key});
        }
        // Recipients are replaced whole. An empty userIds list is stored as the single FUserID 0
        // row that addresses every user.
        db.exec(QStringLiteral("delete from cq_gg_user where FItemID=?"), {saved.key});
        const QList<int> ids = notice.userIds.isEmpty() ? QList<int>{0} : notice.userIds;
        for (int id : ids)
            db.exec(QStringLiteral("insert into cq_gg_user(FItemID,FUserID) values (?,?)"),
                    {saved.key, id});
    });
    return saved;
}

QString DeleteNotice(Db &db, const ShownRow &listed)
{
    // WriteShownRow runs both deletes only when the listed notice is still stored as read, and
    // runs them in one action.
    return WriteShownRow(db, kNoticeNaming, listed, RowAct::Delete, [&] {
        db.exec(QStringLiteral("delete from cq_gg where FItemID=?"), {listed.key});
        db.exec(QStringLiteral("delete from cq_gg_user where FItemID=?"), {listed.key});
    });
}

} // namespace vorda
