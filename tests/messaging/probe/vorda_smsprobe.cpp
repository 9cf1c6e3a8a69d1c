// A workstation that sends one text, as a separate process: the tests kill it while it waits
// for the gateway's answer.
//
//   vorda_smsprobe send DB PORT MEMO TEXT  sends TEXT to the numbers of MEMO (one a line) through
//                                          the gateway on 127.0.0.1:PORT, waiting up to ten
//                                          minutes for its answer; prints "ok" or "fail <reason>"
//
// DB is a SQLite file or a PostgreSQL description.
#include "base/Db.h"
#include "messaging/SmsSend.h"
#include "support/ProbeOutput.h"

#include <QCoreApplication>

using namespace vorda;

namespace {

using test::say;

int send(const QString &description, int port, const QString &memo, const QString &text)
{
    try {
        auto db = Db::open(description);
        SmsPreparedAccount prepared;
        prepared.address.host = QStringLiteral("127.0.0.1");
        prepared.address.port = port;
        prepared.address.timeoutMs = 10 * 60 * 1000;
        prepared.account = {QStringLiteral("acc"), QStringLiteral("pw"), QStringLiteral("1")};
        const SmsSendReport report = SendSmsBatches(*db, prepared, memo, text);
        say(report.historyError.isEmpty() ? QStringLiteral("ok")
                                          : QStringLiteral("fail ") + report.historyError);
        return 0;
    } catch (const std::exception &e) {
        say(QStringLiteral("fail ") + ErrorText(e));
        return 2;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("send"))
        return send(args[2], args[3].toInt(), args[4], args[5]);
    say(QStringLiteral("fail usage"));
    return 1;
}
