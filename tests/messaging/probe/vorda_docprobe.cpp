// A workstation that only adds document classes and notices, as a separate process: the
// concurrency test runs two at once on one database.
//
//   vorda_docprobe add DB N TAG  tries to add the top classes "类1" … "类N" (the same names at
//                                every workstation) and N notices titled "TAG-i" for all users;
//                                prints "ok <classes added>" or "fail <reason>"
//
// DB is a SQLite file or a PostgreSQL description.
#include "base/Db.h"
#include "masterdata/ClassRows.h"
#include "messaging/Notices.h"
#include "support/ProbeOutput.h"

#include <QCoreApplication>

using namespace vorda;

namespace {

using test::say;

int add(const QString &description, int count, const QString &tag)
{
    try {
        auto db = Db::open(description);
        int added = 0;
        for (int i = 1; i <= count; ++i) {
            const ClassSaveResult r =
                SaveClassRow(*db, ClassRowKind::DocClass, true, 0, QStringLiteral("类%1").arg(i));
            if (r.outcome == ClassSaveResult::Saved)
                ++added;
            else if (r.outcome != ClassSaveResult::NameTaken) {
                say(QStringLiteral("fail ") + r.message);
                return 3;
            }
            Notice n;
            n.caption = tag + QStringLiteral("-%1").arg(i);
            SaveNotice(*db, 0, n, tag);
        }
        say(QStringLiteral("ok %1").arg(added));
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
    if (args.size() == 5 && args[1] == QLatin1String("add"))
        return add(args[2], args[3].toInt(), args[4]);
    say(QStringLiteral("fail usage"));
    return 1;
}
