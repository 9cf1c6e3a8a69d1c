// A workstation killed while it uploads print templates (SIGKILL at random moments): afterwards
// the stored template is one whole version and its cache file is one whole version or absent.
//
// VORDA_CRASH_ROUNDS sets the number of kills (the suite runs a few; 100 for a full run, as
// tests/printing/crash_upload.sh does).

#include "support/ProbeOutput.h"
#include "support/TestDb.h"

#include "base/ProgramFolder.h"
#include "printing/ReportTemplate.h"
#include "printing/TemplateStore.h"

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

const QString kProbe = QStringLiteral(VORDA_TEMPLATEPROBE);

// "" when the bytes are one whole version of the probe's template, else what is wrong.
QString wholeVersion(const QByteArray &bytes)
{
    ReportTemplate t;
    const ReportParseResult parsed = ParseReportTemplate(bytes, &t);
    if (!parsed.ok())
        return QStringLiteral("not a template: ") + parsed.detail;
    QSet<QString> versions;
    for (const ReportItem &item : t.pageHeader.items)
        versions.insert(item.text);
    if (t.pageHeader.items.size() != 2000 && !t.pageHeader.items.empty())
        return QStringLiteral("%1 items").arg(t.pageHeader.items.size());
    if (versions.size() > 1)
        return QStringLiteral("versions mixed");
    return QString();
}

TEST(TemplateCrash, TheStoredTemplateAndItsFileStayWholeWhenTheUploaderIsKilled)
{
    if (testingPostgres())
        GTEST_SKIP() << "a killed client cannot leave a PostgreSQL server half-written";
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    {
        auto db = database.connect();
        db->exec("delete from cq_doc_template");
        ReportTemplate first;
        db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
                 "values('送货单',103,'',0,?)",
                 {WriteReportTemplate(first)});
    }
    const QString cache = folder.path() + QStringLiteral("template/送货单.grf");
    const int rounds = qEnvironmentVariableIsEmpty("VORDA_CRASH_ROUNDS")
                           ? 8
                           : qEnvironmentVariableIntValue("VORDA_CRASH_ROUNDS");
    auto *random = QRandomGenerator::global();
    int uploads = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORDA_HOME"), folder.path());
        probe.setProcessEnvironment(env);
        probe.start(kProbe, {QStringLiteral("upload-loop"), database.description()});
        ASSERT_TRUE(probe.waitForStarted(60000));
        test::ProbeLines said;
        QByteArray out;
        ASSERT_TRUE(said.waitForReady(probe, &out)) << out.toStdString();
        const int wanted = 1 + int(random->bounded(3));
        int seen = 0;
        while (seen < wanted && probe.waitForReadyRead(60000)) {
            const QByteArray more = said.add(probe.readAll());
            seen += int(more.count("uploaded"));
            ASSERT_FALSE(more.contains("fail")) << more.toStdString();
        }
        // Then somewhere inside the next upload: the statement, the log entry or the file.
        QThread::usleep(random->bounded(30000));
        ::kill(pid_t(probe.processId()), SIGKILL);
        probe.waitForFinished(60000);
        uploads += seen;

        auto db = database.connect();
        ASSERT_EQ(db->scalarText("select count(*) from cq_doc_template"), "1");
        const QString stored =
            wholeVersion(db->scalar("select FContent from cq_doc_template").toByteArray());
        ASSERT_TRUE(stored.isEmpty()) << "round " << round << ": stored " << stored.toStdString();
        QFile file(cache);
        if (file.open(QIODevice::ReadOnly)) {
            const QString cached = wholeVersion(file.readAll());
            ASSERT_TRUE(cached.isEmpty()) << "round " << round << ": file " << cached.toStdString();
        }
        ASSERT_EQ(db->scalarText("pragma integrity_check"), "ok") << "round " << round;
    }
    std::printf("%d kills; %d uploads reported before them\n", rounds, uploads);
}

} // namespace
