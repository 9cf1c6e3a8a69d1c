#pragma once
// The wait after repeated failed logins, counted per user name (on every workstation, kept in
// cq_LoginFailure) and per workstation (whatever names it tried). The first failures cost
// nothing; from then on each further one doubles the wait, up to a ceiling, so nobody is ever
// locked out for good. The last enabled administrator is never held back by failures of his
// name made elsewhere: from a workstation that has not itself failed repeatedly he always gets
// in, so guessing at his name cannot shut him out of his own program.

#include "base/Db.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace vorda {

// Failures that cost no wait: of one user name, and of one workstation (a shop's counter serves
// several people, whose typing slips add up there).
inline constexpr int kLoginFreeFailuresPerName = 5;
inline constexpr int kLoginFreeFailuresPerWorkstation = 10;
// The wait after the first failure beyond those, and the ceiling of the doubling.
inline constexpr int kLoginFirstWaitSeconds = 30;
inline constexpr int kLoginLongestWaitSeconds = 15 * 60;

// Seconds to wait after the last of `failures` failed logins, the first `freeFailures` of which
// cost nothing.
int LoginWaitAfter(int failures, int freeFailures);

// The message of an attempt made before its wait is over.
QString LoginWaitText(int seconds);

class LoginThrottle {
public:
    using Clock = std::function<QDateTime()>;

    // The workstation defaults to this machine's name; the clock to the current time. Tests hand
    // in their own. Without the table of failures (a database not yet upgraded) it counts
    // nothing and never makes anyone wait.
    explicit LoginThrottle(Db &db, QString workstation = QString(), Clock clock = Clock());

    // Seconds the attempt for this user name must still wait here; 0 when it may be checked.
    int secondsToWait(const QString &userName);
    // A checked attempt that failed: counted for the name and for this workstation.
    void recordFailure(const QString &userName);
    // A successful login clears the name's and this workstation's failures.
    void recordSuccess(const QString &userName);

    QString workstation() const { return workstation_; }

private:
    struct Count {
        int failures = 0;
        QDateTime last;
    };
    // The counts of both keys, in one statement: over a distant link every statement of the
    // login waits for the network.
    std::pair<Count, Count> read(const QString &first, const QString &second);
    static int remaining(const Count &c, int freeFailures, const QDateTime &now);
    bool isLastAdministrator(const QString &userName);

    Db &db_;
    QString workstation_;
    Clock clock_;
    // Whether the database has the table of failures (unknown until first needed). A database
    // of an earlier release gets it at the upgrade after the login: until then nothing is
    // counted.
    bool kept();
    std::optional<bool> kept_;
    // The name whose last look found no failure of its own nor of this workstation: its
    // success has nothing to clear and writes nothing.
    QString nothingToClear_;
};

} // namespace vorda
