#include "db/OperationLog.h"

#include "base/Permission.h"
#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

namespace vorda {

namespace {

// " where …" of the filter, with its values appended to params.
QString whereOf(const OperationLogFilter &filter, Params &params)
{
    // Half-open on the stored moments (see DateRange.h): the (FDateTime, FItemID) index finds
    // the period and gives its entries newest first, so the list stops at its limit.
    QString where = QStringLiteral(" where FDateTime >= ? and FDateTime < ?");
    params << DayRangeStart(filter.days.from) << DayRangeEnd(filter.days.to);
    const QString user = filter.userName.trimmed();
    if (!user.isEmpty()) {
        where += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("FUserName"));
        params << LikeContains(user);
    }
    return where;
}

} // namespace

std::vector<OperationLogEntry> ReadOperationLog(Db &db, const OperationLogFilter &filter, int limit)
{
    Params params;
    const QString where = whereOf(filter, params);
    params << limit;
    std::vector<OperationLogEntry> entries;
    EachRow(
        db,
        QStringLiteral("select FItemID, FDateTime, FUserName, FModule, FFunction, FMemo from "
                       "piOperation") +
            where + QStringLiteral(" order by FDateTime desc, FItemID desc limit ?"),
        params, [&](const RowView &v) {
            entries.push_back({v.text(0), v.text(1), v.text(2), v.text(3), v.text(4), v.text(5)});
        });
    return entries;
}

int DeleteOperationLog(Db &db, const OperationLogFilter &filter)
{
    Params params;
    const QString where = whereOf(filter, params);
    int n = 0;
    RunWriteAction(db, [&] {
        RequireAdministrator(db);
        n = db.exec(QStringLiteral("delete from piOperation") + where, params);
    });
    return n;
}

QStringList OperationLogUserNames(Db &db)
{
    QStringList names;
    Query q = db.query(
        QStringLiteral("select distinct FUserName as fname from cq_user order by FUserName"));
    while (q.next())
        names << q.text(0);
    return names;
}

} // namespace vorda
