// A workstation that runs the analyses over and over, as a separate process: the concurrency
// test runs two at once over different periods on one database.
//
//   vorda_reportprobe run DB FROM TO N   runs every analysis of FROM..TO (yyyy-MM-dd) N times;
//                                        prints "fail <run>" when a run differs from the first,
//                                        then "fp <digest>" and "ok"
//
// DB is a SQLite file or a PostgreSQL description.
#include "base/Db.h"
#include "reports/AnalysisFingerprint.h"
#include "support/ProbeOutput.h"

#include <QCoreApplication>
#include <QDate>

using namespace vorda;
using test::say;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 || args[1] != QLatin1String("run")) {
        say(QStringLiteral("usage: vorda_reportprobe run DB FROM TO N"));
        return 2;
    }
    try {
        auto db = Db::open(args[2]);
        const DateRange range{QDate::fromString(args[3], Qt::ISODate),
                              QDate::fromString(args[4], Qt::ISODate)};
        const QString first = test::AnalysisFingerprint(*db, range);
        bool same = true;
        for (int run = 2; run <= args[5].toInt(); ++run) {
            if (test::AnalysisFingerprint(*db, range) != first) {
                say(QStringLiteral("fail %1").arg(run));
                same = false;
            }
        }
        say(QStringLiteral("fp ") + first);
        if (same)
            say(QStringLiteral("ok"));
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        say(QStringLiteral("fail ") + QString::fromUtf8(e.what()));
        return 1;
    }
}
