#include "base/LoginThrottle.h"

#include "base/RowReader.h"
#include "base/WholeResults.h"

#include <QSysInfo>
#include <QTimeZone>

#include <algorithm>

namespace vorda {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTable = QStringLiteral("cq_LoginFailure");

// Keys fit FKey whatever is typed: a name too long to store must still be counted, with its
// workstation, in the same transaction.
constexpr qsizetype kKeyText = 190;

QString userKey(const QString &userName)
{
    return QStringLiteral("user:") + userName.trimmed().toUpper().left(kKeyText);
}

QString workstationKey(const QString &workstation)
{
    return QStringLiteral("ws:") + workstation.left(kKeyText);
}

} // namespace

int LoginWaitAfter(int failures, int freeFailures)
{
    if (failures < freeFailures)
        return 0;
    // Doubling from the first wait: after a few dozen failures the shift would overflow long
    // before the ceiling matters, so count the doublings only until the ceiling is reached.
    qint64 wait = kLoginFirstWaitSeconds;
    for (int i = freeFailures; i < failures && wait < kLoginLongestWaitSeconds; ++i)
        wait *= 2;
    return int(std::min<qint64>(wait, kLoginLongestWaitSeconds));
}

QString LoginWaitText(int seconds)
{
    return QStringLiteral("登录失败次数过多，请在%1秒后再试。").arg(seconds);
}

LoginThrottle::LoginThrottle(Db &db, QString workstation, Clock clock)
    : db_(db), workstation_(std::move(workstation)), clock_(std::move(clock))
{
    if (workstation_.isEmpty())
        workstation_ = QSysInfo::machineHostName();
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTimeUtc(); };
}

bool LoginThrottle::kept()
{
    if (!kept_)
        kept_ = db_.hasTable(kTable);
    return *kept_;
}

std::pair<LoginThrottle::Count, LoginThrottle::Count> LoginThrottle::read(const QString &first,
                                                                          const QString &second)
{
    std::pair<Count, Count> counts;
    // With its values beside it: one round trip to a distant server, not a prepared
    // statement's two.
    const WholeResultScope whole;
    EachRow(db_,
            QStringLiteral("select FKey, FFailures, FLastFailure from cq_LoginFailure "
                           "where FKey in (?,?)"),
            {first, second}, [&](const RowView &row) {
                Count &c = row.text(0) == first ? counts.first : counts.second;
                c.failures = int(row.integer(1));
                c.last = QDateTime::fromString(row.text(2), kTimeFormat);
                c.last.setTimeZone(QTimeZone::utc());
            });
    return counts;
}

int LoginThrottle::remaining(const Count &c, int freeFailures, const QDateTime &now)
{
    const int wait = LoginWaitAfter(c.failures, freeFailures);
    if (wait == 0 || !c.last.isValid())
        return 0;
    const qint64 passed = c.last.secsTo(now);
    // A clock set back (or another workstation's clock ahead) never stretches the wait beyond
    // its own length.
    if (passed < 0)
        return wait;
    return int(std::max<qint64>(0, wait - passed));
}

bool LoginThrottle::isLastAdministrator(const QString &userName)
{
    Query q = db_.query(QStringLiteral("select upper(FUserName) from cq_user "
                                       "where FValid=1 and FIfAdmin=1"));
    QStringList admins;
    while (q.next())
        admins << q.text(0);
    return admins.size() == 1 && admins.front() == userName.trimmed().toUpper();
}

int LoginThrottle::secondsToWait(const QString &userName)
{
    // Inside a transaction a failed read would spoil it on PostgreSQL: the table is looked for
    // first. Otherwise the read itself tells, and the login saves a look at the catalogue.
    if ((kept_ || db_.inTransaction()) && !kept())
        return 0;
    const QDateTime now = clock_().toUTC();
    std::pair<Count, Count> counts;
    try {
        counts = read(workstationKey(workstation_), userKey(userName));
    } catch (const DbError &) {
        if (kept_ || db_.hasTable(kTable))
            throw;
        kept_ = false;
        return 0;
    }
    kept_ = true;
    const auto &[here, name] = counts;
    nothingToClear_ = here.failures == 0 && name.failures == 0 ? userName : QString();
    const int workstationWait = remaining(here, kLoginFreeFailuresPerWorkstation, now);
    int nameWait = remaining(name, kLoginFreeFailuresPerName, now);
    if (nameWait > 0 && here.failures < kLoginFreeFailuresPerName && isLastAdministrator(userName))
        nameWait = 0;
    return std::max(workstationWait, nameWait);
}

void LoginThrottle::recordFailure(const QString &userName)
{
    if (!kept())
        return;
    nothingToClear_.clear();
    const QString when = clock_().toUTC().toString(kTimeFormat);
    Db::Transaction tx(db_);
    db_.lockTable(QStringLiteral("cq_LoginFailure"));
    for (const QString &key : {userKey(userName), workstationKey(workstation_)}) {
        if (db_.exec(QStringLiteral("update cq_LoginFailure set FFailures=FFailures+1, "
                                    "FLastFailure=? where FKey=?"),
                     {when, key}) == 0)
            db_.exec(QStringLiteral("insert into cq_LoginFailure(FKey,FFailures,FLastFailure) "
                                    "values (?,1,?)"),
                     {key, when});
    }
    tx.commit();
}

void LoginThrottle::recordSuccess(const QString &userName)
{
    // Nothing to clear when the look just before found nothing. A failure another workstation
    // counts for the name meanwhile stays counted: that errs on the careful side.
    if ((!nothingToClear_.isNull() && nothingToClear_ == userName) || !kept())
        return;
    Db::Transaction tx(db_);
    db_.exec(QStringLiteral("delete from cq_LoginFailure where FKey in (?,?)"),
             {userKey(userName), workstationKey(workstation_)});
    tx.commit();
}

} // namespace vorda
