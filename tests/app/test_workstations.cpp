// Several workstations writing the same thing at the same moment, as separate programs
// (vorda_testprobe) on one database of the engine under test.
#include "base/Ini.h"

#include "support/TestDb.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kProbe = QStringLiteral(VORDA_TESTPROBE);

// A parameter whose row is missing, written by four workstations at once, round after round:
// one row, every write reported as done.
TEST(Workstations, WritingAMissingParameterTogetherLeavesOneRow)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    auto db = database.connect();
    WriteIniString(IniKeys::NetType, QStringLiteral("0"));
    WriteIniString(IniKeys::DataPath, database.description());
    const QString name = QStringLiteral("短信末尾签名");

    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        db->exec(QStringLiteral("delete from pisysparameter where fname=?"), {name});
        std::vector<std::unique_ptr<QProcess>> probes;
        for (int i = 0; i < 4; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(kProbe, {QStringLiteral("write-parameter"), QStringLiteral("w%1").arg(i)});
            probes.push_back(std::move(p));
        }
        for (auto &p : probes) {
            if (!p->waitForFinished(120000))
                p->kill();
            const QString out = QString::fromUtf8(p->readAll()).trimmed();
            EXPECT_TRUE(out.endsWith(QLatin1String("ok")))
                << "round " << round << ": " << out.toStdString();
        }
        ASSERT_EQ(
            db->scalar(QStringLiteral("select count(*) from pisysparameter where fname=?"), {name})
                .toInt(),
            1)
            << "round " << round;
    }
}

} // namespace
