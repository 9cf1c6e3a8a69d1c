// A small program that the start-up tests run as separate processes, several at once or under
// fault injection (a full disk, a crashing plugin): what one program start does, one step each.
//
//   vorda_testprobe first-start        opens the program's database as the login does (creating
//                                       it on a first start) and records one row of its own;
//                                       prints "ok" or "fail <reason>"
//   vorda_testprobe write-parameter V  opens the database and writes V into the system
//                                       parameter "短信末尾签名"; prints "ok" or "fail <reason>"
//   vorda_testprobe load-plugins F M   loads the plugins under folder F with the marker file M
//                                       and prints their captions
#include "app/DatabaseSetup.h"
#include "app/PluginHost.h"
#include "base/DataModule.h"
#include "base/SysParas.h"
#include "support/ProbeOutput.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vorda;

namespace {

using test::say;

int firstStart()
{
    TfrmData data;
    QString detail;
    QStringList notices;
    if (!OpenProgramDatabase(data, &detail, &notices)) {
        say(QStringLiteral("fail ") + detail);
        return 2;
    }
    try {
        Db &db = data.db();
        const QString me = QString::number(QCoreApplication::applicationPid());
        Db::Transaction t(db);
        db.exec(QStringLiteral("insert into piOperation(FUserName,FModule,FFunction,FMemo) "
                               "values(?,?,?,?)"),
                {QStringLiteral("probe"), QStringLiteral("probe"), QStringLiteral("start"), me});
        t.commit();
        // The row must be in the database that every later start opens.
        if (db.scalar(QStringLiteral("select count(*) from piOperation where FMemo=?"), {me})
                .toInt() != 1)
            throw DbError(QString(), QStringLiteral("own row not found"));
    } catch (const std::exception &e) {
        say(QStringLiteral("fail ") + QString::fromUtf8(e.what()));
        return 3;
    }
    for (const QString &n : notices)
        say(QStringLiteral("notice ") + n);
    say(QStringLiteral("ok"));
    return 0;
}

int writeParameter(const QString &value)
{
    TfrmData data;
    QString detail;
    if (!OpenProgramDatabase(data, &detail)) {
        say(QStringLiteral("fail ") + detail);
        return 2;
    }
    try {
        WriteSysParameter(data.db(), &TSysParas::SMS_QIANMING, value);
    } catch (const std::exception &e) {
        say(QStringLiteral("fail ") + QString::fromUtf8(e.what()));
        return 3;
    }
    say(QStringLiteral("ok"));
    return 0;
}

int loadPlugins(const QString &folder, const QString &marker)
{
    PluginHost host;
    PluginLoadOptions options;
    options.markerFile = marker;
    const auto failures = host.LoadPlugins(folder, nullptr, options);
    for (const TExtPlugin &p : host.plugins())
        say(QStringLiteral("loaded ") + p.sCaption);
    for (const PluginFailure &f : failures)
        say(QStringLiteral("failed ") + f.path);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("first-start"))
        return firstStart();
    if (args.size() >= 3 && args[1] == QLatin1String("write-parameter"))
        return writeParameter(args[2]);
    if (args.size() >= 4 && args[1] == QLatin1String("load-plugins"))
        return loadPlugins(args[2], args[3]);
    say(QStringLiteral("usage: vorda_testprobe first-start | load-plugins FOLDER MARKER"));
    return 64;
}
