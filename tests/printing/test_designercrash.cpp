// An administrator's workstation killed (SIGKILL at random moments) while it saves a template in
// the designer again and again: afterwards the stored template is one whole version and its file
// one whole version, old or new.
//
// VORDA_CRASH_ROUNDS sets the number of kills (the suite runs a few; 50 for a full run).

#include "support/ProbeOutput.h"
#include "support/TestDb.h"

#include "db/SeedTemplates.h"
#include "printing/ReportTemplate.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_DESIGNPROBE);

// "" when the bytes are one whole version: a template whose page-header texts are all the same
// (the seed's own texts before the first save).
QString wholeVersion(const QByteArray &bytes, const QByteArray &seed)
{
    if (bytes == seed)
        return QString();
    ReportTemplate t;
    const ReportParseResult parsed = ParseReportTemplate(bytes, &t);
    if (!parsed.ok())
        return QStringLiteral("not a template: ") + parsed.detail;
    QSet<QString> versions;
    for (const ReportItem &item : t.pageHeader.items)
        versions.insert(item.text);
    return versions.size() == 1 ? QString() : QStringLiteral("versions mixed");
}

TEST(DesignerCrash, TheStoredTemplateAndItsFileStayWholeWhenTheDesignerIsKilledWhileSaving)
{
    if (testingPostgres())
        GTEST_SKIP() << "a killed client cannot leave a PostgreSQL server half-written";
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    QByteArray seed;
    for (const SeedTemplate &s : SeedTemplates())
        if (s.name == QStringLiteral("送货单"))
            seed = s.content();
    ASSERT_FALSE(seed.isEmpty());
    {
        auto db = database.connect();
        db->exec("delete from cq_doc_template");
        db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
                 "values('送货单',103,'',0,?)",
                 {seed});
    }
    const QString cache = folder.path() + QStringLiteral("template/送货单.grf");
    const int rounds = qEnvironmentVariableIsEmpty("VORDA_CRASH_ROUNDS")
                           ? 6
                           : qEnvironmentVariableIntValue("VORDA_CRASH_ROUNDS");
    auto *random = QRandomGenerator::global();
    int saves = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORDA_HOME"), folder.path());
        probe.setProcessEnvironment(env);
        probe.start(kProbe, {QStringLiteral("save-loop"), database.description()});
        ASSERT_TRUE(probe.waitForStarted(60000));
        test::ProbeLines said;
        QByteArray out;
        ASSERT_TRUE(said.waitForReady(probe, &out)) << out.toStdString();
        ASSERT_FALSE(out.contains("fail")) << out.toStdString();
        const int wanted = 1 + int(random->bounded(3));
        int seen = 0;
        while (seen < wanted && probe.waitForReadyRead(60000)) {
            const QByteArray more = said.add(probe.readAll());
            seen += int(more.count("saved"));
            ASSERT_FALSE(more.contains("fail")) << more.toStdString();
        }
        // Then somewhere inside the next save: the file, the statement, the log entry.
        QThread::usleep(random->bounded(20000));
        ::kill(pid_t(probe.processId()), SIGKILL);
        probe.waitForFinished(60000);
        saves += seen;

        auto db = database.connect();
        ASSERT_EQ(db->scalarText("select count(*) from cq_doc_template"), "1");
        const QString stored =
            wholeVersion(db->scalar("select FContent from cq_doc_template").toByteArray(), seed);
        ASSERT_TRUE(stored.isEmpty()) << "round " << round << ": stored " << stored.toStdString();
        QFile file(cache);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "round " << round;
        const QString cached = wholeVersion(file.readAll(), seed);
        ASSERT_TRUE(cached.isEmpty()) << "round " << round << ": file " << cached.toStdString();
        ASSERT_EQ(db->scalarText("pragma integrity_check"), "ok") << "round " << round;
    }
    std::printf("%d kills; %d saves reported before them\n", rounds, saves);
}

} // namespace
