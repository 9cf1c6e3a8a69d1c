// Two workstations adding document classes and notices at the same time on one database of the
// engine under test: every class and notice gets its own key, and no class name is taken twice.

#include "support/TestDb.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// The probe's path comes from the VORDA_DOCPROBE macro, and both workstations run that same
// program.
const QString kProbe = QStringLiteral(VORDA_DOCPROBE);

TEST(DocConcurrency, TwoWorkstationsNeverShareAKeyOrAClassName)
{
    TempProgramFolder folder;
    TestDatabase database(TestDatabase::Content::Schema);
    // Both probes try the same kEach class names, so exactly kEach classes can exist at the end,
    // while each adds kEach notices of its own, 2 * kEach in all.
    constexpr int kEach = 100;
    std::vector<std::unique_ptr<QProcess>> probes;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        // With the channels merged, readAll picks up the probe's "ok N" or "fail …" line whichever
        // stream it went to.
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(kProbe, {QStringLiteral("add"), database.description(), QString::number(kEach),
                          QStringLiteral("w%1").arg(i)});
        probes.push_back(std::move(p));
    }
    int added = 0;
    for (auto &p : probes) {
        // Both probes are started before either is waited for, so their adds overlap; 280000 ms is
        // the guard for each.
        ASSERT_TRUE(p->waitForFinished(280000)) << "a workstation did not finish";
        const QString out = QString::fromUtf8(p->readAll()).trimmed();
        ASSERT_TRUE(out.startsWith(QLatin1String("ok "))) << out.toStdString();
        // The number after "ok " is the classes that probe saved; names the other one took first
        // are not counted, so the two must sum to kEach, as 60 + 40.
        added += out.mid(3).toInt();
    }

    auto db = database.connect();
    auto number = [&db](const char *sql) { return db->scalar(QString::fromLatin1(sql)).toInt(); };
    EXPECT_EQ(added, kEach) << "each name is added by one workstation only";
    EXPECT_EQ(number("select count(*) from cq_doc_doc_class"), kEach);
    EXPECT_EQ(number("select count(distinct FClassID) from cq_doc_doc_class"), kEach);
    EXPECT_EQ(number("select count(distinct FName) from cq_doc_doc_class"), kEach);
    EXPECT_EQ(number("select count(*) from cq_gg"), 2 * kEach);
    EXPECT_EQ(number("select count(distinct FItemID) from cq_gg"), 2 * kEach);
    EXPECT_EQ(number("select count(distinct FCaption) from cq_gg"), 2 * kEach);
    // Every notice is saved with user 0, so it has one cq_gg_user row for user 0.
    EXPECT_EQ(number("select count(*) from cq_gg_user where FUserID=0"), 2 * kEach);
    EXPECT_EQ(number("select count(distinct FItemID) from cq_gg_user"), 2 * kEach);
}

} // namespace
