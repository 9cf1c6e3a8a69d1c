// The plugin host: which files are found and in what order, libraries that fail, and the menu
// "插件" of the main window. The main-window cases use MainWindowTest (on SchemaDbTest), so they
// run on SQLite and on PostgreSQL.
#include "MainWindowTest.h"

#include "app/PluginHost.h"
#include "base/Ini.h"
#include "base/ProgramFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorda;
using namespace vorda::test;

namespace {

// The test libraries and the probe program come from build-time paths. Judging by the expectations
// below, the named library's caption is "插件-" followed by the base name of the file it was copied
// to, so copies under different names show which copy was called.
const QString kNamed = QStringLiteral(VORDA_TESTPLUGIN_NAMED);
const QString kNoCaption = QStringLiteral(VORDA_TESTPLUGIN_NOCAPTION);
const QString kThrowing = QStringLiteral(VORDA_TESTPLUGIN_THROWING);
const QString kNoShow = QStringLiteral(VORDA_TESTPLUGIN_NOSHOW);
const QString kCrashing = QStringLiteral(VORDA_TESTPLUGIN_CRASHING);
const QString kProbe = QStringLiteral(VORDA_TESTPROBE);

// Removes any earlier file before copying, because QFile::copy does not overwrite an existing
// target. It also creates the target's folder, so paths under "extra/" work on first use.
void put(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(source, target)) << target;
}

// Writes plain bytes under a library-like name. The tests use it for files that must fail to load
// or must not be found at all.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The calls the test plugins logged: one line per call, "path<TAB>caption<TAB>connection".
class PluginLog {
public:
    // dir_ is declared before path_, so it already exists when path_ is built from it. The
    // variable tells the test plugins which file to append their calls to, and each PluginLog
    // starts with no file.
    PluginLog() : path_(dir_.path() + QStringLiteral("/calls.log"))
    {
        qputenv("VORDA_TEST_PLUGIN_LOG", path_.toLocal8Bit());
    }
    // Unsetting the variable stops plugins called after this log is gone from writing into a
    // folder that no longer exists.
    ~PluginLog() { qunsetenv("VORDA_TEST_PLUGIN_LOG"); }
    QStringList lines() const
    {
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // A missing file means no plugin has been called yet, which gives an empty list. Empty
        // lines are dropped, so a trailing newline adds no entry.
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The calls of the library at path: their "caption<TAB>connection" parts.
    QStringList callsOf(const QString &path) const
    {
        QStringList out;
        // Matching on the absolute path followed by the tab keeps "plugins/dup.so" apart from
        // "plugins/extra/dup.so". It also makes the match independent of how the caller spelt the
        // path.
        const QString prefix = QFileInfo(path).absoluteFilePath() + QLatin1Char('\t');
        for (const QString &line : lines())
            if (line.startsWith(prefix))
                out << line.mid(prefix.size());
        return out;
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

// Turns found paths into paths relative to root, so root + "extra/x.so" becomes "extra/x.so" and
// the expected list stays readable.
QStringList relative(const QString &root, const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out << QDir(root).relativeFilePath(p);
    return out;
}

} // namespace

TEST(PluginFiles, FoundByNameAnywhereFolderBeforeSubfolders)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/plugins/");
    for (const char *name : {"Report.SO", "tool.so.bak", "tool.s", "notes.txt", ".hidden.so",
                             "extra/x.so", "extra/deeper/y.so", ".git/z.so", "a.so"})
        writeText(root + QString::fromLatin1(name), "x");
    QDir().mkpath(root + QStringLiteral("empty.so.d"));
    // A link back up the tree is followed once, not for ever.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("extra/up")));

    // The expected list shows the rules. A name counts if it holds the suffix in any case, so
    // "Report.SO" and "tool.so.bak" count but "tool.s" does not. Hidden files and files in hidden
    // folders are left out, as is the folder "empty.so.d". A folder's own files come before its
    // subfolders, and "Report.SO" sorts before "a.so". The link extra/up adds no second copy.
    EXPECT_EQ(relative(root, PluginHost::FindFiles(root, QStringLiteral(".so"))),
              QStringList({"Report.SO", "a.so", "tool.so.bak", "extra/x.so", "extra/deeper/y.so"}));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(PluginHost::FindFiles(dir.path() + QStringLiteral("/none/"), QStringLiteral(".so"))
                    .isEmpty());
}

TEST(PluginFiles, FailingLibrariesAreReportedAndSkipped)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/plugins/");
    put(kNamed, root + QStringLiteral("a_first.so"));
    writeText(root + QStringLiteral("b_broken.so"), "not a library");
    put(kNoCaption, root + QStringLiteral("c_nocaption.so"));
    put(kNamed, root + QStringLiteral("d_after.so"));
    put(kNamed, root + QStringLiteral("extra/e_sub.so"));

    PluginHost host;
    // Failures come back in file order while loading goes on. The broken file fails to load at
    // all, and the library without a caption fails on GetCaption.
    const std::vector<PluginFailure> failures = host.LoadPlugins(root, nullptr);
    QStringList captions;
    for (const TExtPlugin &p : host.plugins())
        captions << p.sCaption;
    // Only libraries that loaded get a place, and the subfolder's file comes last.
    EXPECT_EQ(captions, QStringList({"插件-a_first", "插件-d_after", "插件-e_sub"}));
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(QFileInfo(failures[0].path).fileName(), QStringLiteral("b_broken.so"));
    EXPECT_TRUE(failures[0].reason.startsWith(QStringLiteral("无法加载")));
    EXPECT_EQ(QFileInfo(failures[1].path).fileName(), QStringLiteral("c_nocaption.so"));
    EXPECT_TRUE(failures[1].reason.contains(QStringLiteral("GetCaption")));

    // Calls reach the plugin with its caption; an empty connection arrives as a null pointer.
    PluginLog log;
    // Index 1 reaches d_after, not b_broken, so indices count loaded plugins only (a_first 0,
    // d_after 1, e_sub 2). The log's "(null)" shows the empty connection text arrived as a null
    // pointer.
    EXPECT_TRUE(host.Call(1, nullptr, QString()));
    EXPECT_EQ(log.callsOf(root + QStringLiteral("d_after.so")),
              QStringList{QStringLiteral("插件-d_after\t(null)")});
    EXPECT_TRUE(log.callsOf(root + QStringLiteral("a_first.so")).isEmpty());
    // With three plugins, index 3 and index -1 are out of range. Call returns false for them
    // instead of calling anything.
    EXPECT_FALSE(host.Call(3, nullptr, QString()));
    EXPECT_FALSE(host.Call(-1, nullptr, QString()));

    host.UnloadPlugins();
    EXPECT_TRUE(host.plugins().empty());
}

class PluginMenuTest : public MainWindowTest {
protected:
    // The main window scans this folder when StartAfterLogin runs, so libraries have to be put
    // there before makeMain.
    QString pluginFolder() const { return ProgramFolder() + QStringLiteral("plugins/"); }
    QList<QAction *> items() const { return main->MenuExtplugins->actions(); }
};

TEST_F(PluginMenuTest, NoPluginsNoMenu)
{
    makeMain();
    ASSERT_TRUE(main->StartAfterLogin());
    EXPECT_TRUE(items().isEmpty());
    // With no plugins, both the menu's own entry and the NCJL label stay hidden.
    EXPECT_FALSE(main->MenuExtplugins->menuAction()->isVisible());
    EXPECT_FALSE(main->NCJL->isVisible());
}

TEST_F(PluginMenuTest, SameCaptionTwiceGivesTwoItemsEachCallingItsOwnLibrary)
{
    put(kNamed, pluginFolder() + QStringLiteral("dup.so"));
    put(kNamed, pluginFolder() + QStringLiteral("extra/dup.so"));
    makeMain();
    // Created before the start so that it catches any message the loading shows; none is expected
    // for two good libraries.
    Msg::Script script;
    ASSERT_TRUE(main->StartAfterLogin());
    EXPECT_TRUE(script.records().empty());

    ASSERT_EQ(items().size(), 2);
    EXPECT_EQ(items()[0]->text(), QStringLiteral("插件-dup"));
    EXPECT_EQ(items()[1]->text(), QStringLiteral("插件-dup"));
    EXPECT_TRUE(main->MenuExtplugins->menuAction()->isVisible());
    EXPECT_TRUE(main->NCJL->isVisible());
    // NCJL appears together with the menu and shows "|".
    EXPECT_EQ(main->NCJL->text(), QStringLiteral("|"));

    PluginLog log;
    // Both items carry the same caption, so only their position ties them to their library. The
    // second item must reach the copy in the subfolder.
    items()[1]->trigger();
    const QStringList sub = log.callsOf(pluginFolder() + QStringLiteral("extra/dup.so"));
    ASSERT_EQ(sub.size(), 1);
    EXPECT_TRUE(log.callsOf(pluginFolder() + QStringLiteral("dup.so")).isEmpty());
    // The plugin learns where the database is, never a password.
    const QString connection = sub[0].section(QLatin1Char('\t'), 1);
    EXPECT_EQ(sub[0].section(QLatin1Char('\t'), 0, 0), QStringLiteral("插件-dup"));
    EXPECT_EQ(connection, data.db().description());
    EXPECT_FALSE(connection.isEmpty());
    EXPECT_FALSE(connection.contains(QStringLiteral("password"), Qt::CaseInsensitive));

    items()[0]->trigger();
    EXPECT_EQ(log.callsOf(pluginFolder() + QStringLiteral("dup.so")).size(), 1);
    // Two triggers give exactly two log lines, one per call, so no item called both libraries.
    EXPECT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(script.records().empty());
}

TEST_F(PluginMenuTest, ThrowingPluginLeavesTheProgramRunning)
{
    put(kThrowing, pluginFolder() + QStringLiteral("bad.so"));
    put(kNamed, pluginFolder() + QStringLiteral("good.so"));
    makeMain();
    ASSERT_TRUE(main->StartAfterLogin());
    ASSERT_EQ(items().size(), 2);
    // bad.so sorts before good.so, so the throwing library is the first item.
    EXPECT_EQ(items()[0]->text(), QStringLiteral("出错插件"));

    PluginLog log;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // A fresh Script per attempt counts each attempt's messages on their own. Each attempt
        // must show exactly one Info message.
        Msg::Script script;
        items()[0]->trigger();
        ASSERT_EQ(script.records().size(), 1u);
        EXPECT_EQ(script.records()[0].kind, Msg::Kind::Info);
        EXPECT_EQ(script.lastText(), QStringLiteral("加载插件错误！"));
    }
    // Still loaded and called each time; the other plugin works.
    EXPECT_EQ(log.lines().count(QStringLiteral("throwing")), 2);
    items()[1]->trigger();
    EXPECT_EQ(log.callsOf(pluginFolder() + QStringLiteral("good.so")).size(), 1);
}

TEST_F(PluginMenuTest, LibrariesThatFailAreReportedOnceAndTheRestLoad)
{
    put(kNoCaption, pluginFolder() + QStringLiteral("a_nocaption.so"));
    // The name contains ".so", so the scan picks up this text file and it fails to load.
    writeText(pluginFolder() + QStringLiteral("b_readme.so.txt"), "not a library");
    put(kNamed, pluginFolder() + QStringLiteral("c_good.so"));
    put(kNamed, pluginFolder() + QStringLiteral("d_good.so"));
    makeMain();
    Msg::Script script;
    ASSERT_TRUE(main->StartAfterLogin());

    ASSERT_EQ(items().size(), 2);
    EXPECT_EQ(items()[0]->text(), QStringLiteral("插件-c_good"));
    EXPECT_EQ(items()[1]->text(), QStringLiteral("插件-d_good"));
    // Both failures share one Warning that names each file, rather than one message per file.
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].kind, Msg::Kind::Warning);
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("a_nocaption.so")));
    EXPECT_TRUE(script.lastText().contains(QStringLiteral("b_readme.so.txt")));

    // The libraries go when the window's life ends.
    main->FormDestroy();
    EXPECT_TRUE(main->plugins().plugins().empty());
    EXPECT_TRUE(items().isEmpty());
}

// A library without ShowDLLForm gets its item; picking it says so, and the program goes on.
TEST_F(PluginMenuTest, APluginWithoutShowDLLFormLoadsAndSaysSoWhenPicked)
{
    put(kNoShow, pluginFolder() + QStringLiteral("a_noshow.so"));
    put(kNamed, pluginFolder() + QStringLiteral("b_good.so"));
    makeMain();
    Msg::Script script;
    ASSERT_TRUE(main->StartAfterLogin());
    // The message text is streamed only so that a failure shows what was said.
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    ASSERT_EQ(items().size(), 2);
    EXPECT_EQ(items()[0]->text(), QStringLiteral("插件-a_noshow"));

    // The missing function is noticed only when the item is picked, with the same Info text as a
    // plugin that throws.
    items()[0]->trigger();
    ASSERT_EQ(script.records().size(), 1u);
    EXPECT_EQ(script.records()[0].kind, Msg::Kind::Info);
    EXPECT_EQ(script.lastText(), QStringLiteral("加载插件错误！"));

    // Created after the first trigger, so it holds only the good library's call.
    PluginLog log;
    items()[1]->trigger();
    EXPECT_EQ(log.callsOf(pluginFolder() + QStringLiteral("b_good.so")).size(), 1);
}

// A library that crashes the program while it is loaded: the start that crashed is a real
// process; the next start skips it with a message and lists it in setting.ini, so later starts
// leave it out without a word until it is taken off the list.
TEST_F(PluginMenuTest, APluginThatCrashedTheLastStartIsSkippedAndListed)
{
    put(kCrashing, pluginFolder() + QStringLiteral("a_crash.so"));
    put(kNamed, pluginFolder() + QStringLiteral("b_good.so"));
    // The marker sits in the program folder while libraries load. A process that dies while
    // loading leaves it behind, which is how the next start learns of the crash.
    const QString marker = ProgramFolder() + QStringLiteral("plugins.loading");

    QProcess crashing;
    // Merged channels put the probe's stderr into readAll, so a failed assertion shows everything
    // the probe printed.
    crashing.setProcessChannelMode(QProcess::MergedChannels);
    // The crash is the plugin's own doing: under the address checker too the signal ends the
    // process, as it does elsewhere, in place of a report and an exit with an error.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The setting is appended to any options already present, joined by a colon. For example,
    // "detect_leaks=0" becomes "detect_leaks=0:handle_segv=0", while an empty value gives
    // "handle_segv=0" with no leading colon.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                   QStringLiteral("handle_segv=0"));
    crashing.setProcessEnvironment(env);
    crashing.start(kProbe, {QStringLiteral("load-plugins"), pluginFolder(), marker});
    ASSERT_TRUE(crashing.waitForFinished(60000));
    // Only a crash exit counts; an ordinary exit with an error code fails here.
    ASSERT_EQ(crashing.exitStatus(), QProcess::CrashExit) << crashing.readAll().toStdString();
    ASSERT_TRUE(QFileInfo::exists(marker));

    makeMain();
    {
        Msg::Script script;
        ASSERT_TRUE(main->StartAfterLogin());
        // The start that finds the marker gives exactly one Warning naming the library, then loads
        // the rest without it.
        ASSERT_EQ(script.records().size(), 1u);
        EXPECT_EQ(script.records()[0].kind, Msg::Kind::Warning);
        EXPECT_TRUE(script.lastText().contains(QStringLiteral("a_crash.so")));
        EXPECT_TRUE(script.lastText().contains(QStringLiteral("异常退出")));
        ASSERT_EQ(items().size(), 1);
        EXPECT_EQ(items()[0]->text(), QStringLiteral("插件-b_good"));
    }
    // The marker goes once loading has finished, and the skip list now holds the library's file
    // name.
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(ReadIniString(IniKeys::PluginsSkip), QStringLiteral("a_crash.so"));

    // The next start: left out, nothing said.
    main->FormDestroy();
    // The second window gets a new connection from the database before it is built.
    data.setConnection(database->connect());
    makeMain();
    Msg::Script script;
    ASSERT_TRUE(main->StartAfterLogin());
    // A library already on the skip list is left out with no message.
    EXPECT_TRUE(script.records().empty()) << script.lastText().toStdString();
    ASSERT_EQ(items().size(), 1);
}

TEST_F(PluginMenuTest, LibrariesListedInSettingIniAreLeftOut)
{
    put(kNamed, pluginFolder() + QStringLiteral("a_one.so"));
    put(kNamed, pluginFolder() + QStringLiteral("b_two.so"));
    put(kNamed, pluginFolder() + QStringLiteral("extra/c_three.so"));
    put(kNamed, pluginFolder() + QStringLiteral("extra/d_four.so"));
    // The list is matched without regard to case, spaces around entries are ignored, a backslash
    // works as the subfolder separator, and empty entries are skipped. For example, "B_TWO.so"
    // drops b_two.so and "extra\c_three.so" drops extra/c_three.so, leaving a_one and d_four.
    WriteIniString(IniKeys::PluginsSkip, QStringLiteral("B_TWO.so, extra\\c_three.so,,"));
    makeMain();
    Msg::Script script;
    ASSERT_TRUE(main->StartAfterLogin());
    EXPECT_TRUE(script.records().empty());
    QStringList captions;
    for (QAction *a : items())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"插件-a_one", "插件-d_four"}));
}
