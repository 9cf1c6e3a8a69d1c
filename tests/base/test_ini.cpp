// setting.ini: defaults, round trips of values with commas, foreign lines surviving a write, and
// the user list written from the database.
#include "base/Ini.h"

#include "support/AsAnotherUser.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace vorda;
using vorda::test::SchemaDbTest;
using vorda::test::TempProgramFolder;

namespace {

std::string s(const QString &t)
{
    return t.toStdString();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(Ini, MissingFileSectionOrKeyReadsAsTheDefault)
{
    TempProgramFolder home;
    EXPECT_EQ(SettingIniPath(), home.path() + "setting.ini");
    ASSERT_FALSE(QFile::exists(SettingIniPath()));

    // Every key with its default, read from a file that is not there.
    const struct {
        IniKey key;
        const char *value;
    } defaults[] = {
        {IniKeys::NetType, "1"},
        {IniKeys::DataPath, ""},
        {IniKeys::DataUserName, "系统管理员"},
        {IniKeys::DataUseSkin, "0"},
        {IniKeys::DataSkinName, ""},
        {IniKeys::UpdateDate, "05/08/2013"},
        {IniKeys::SystemUserList, "系统管理员"},
        {IniKeys::FormShowStatusBar, "1"},
        {IniKeys::FormSaleBillPanel, "1"},
        {IniKeys::FormSaleBillPanel2, "1"},
        {IniKeys::FormProductExpand, "1"},
        {IniKeys::PrintAutoClose, "1"},
        {IniKeys::PrintShowDialog, "1"},
        {IniKeys::PrintOptionPrice, ""},
        {IniKeys::PrintTemplateName, ""},
        {IniKeys::LabelPrintFields, "规格"},
    };
    for (const auto &d : defaults)
        EXPECT_EQ(s(ReadIniString(d.key)), d.value) << d.key.section << "." << d.key.key;

    // A file without a [PRINT] section, and a section without the key.
    writeFile(SettingIniPath(), "[NET]\nTYPE=2\n[DATA]\nPATH=/srv/vorda.db\n");
    EXPECT_EQ(s(ReadIniString(IniKeys::PrintAutoClose)), "1");
    EXPECT_EQ(s(ReadIniString(IniKeys::DataUserName)), "系统管理员");
    EXPECT_EQ(s(ReadIniString(IniKeys::NetType)), "2");
    EXPECT_EQ(s(ReadIniString("data", "path", "x")), "/srv/vorda.db"); // names ignore case
}

TEST(Ini, ValuesRoundTripAsOneText)
{
    TempProgramFolder home;
    const struct {
        const char *section;
        const char *key;
        const char *value;
    } cases[] = {
        {"SYSTEM", "USERLIST", "张三,李四"},
        {"PRINT", "OPTIONPRICE", "不打印单价和金额"},
        {"DATA", "PATH", "host=/tmp/pg port=5432 dbname=a=b"}, // "=" after the first stays
        {"LABELPRINT", "FIELDS", "规格,名称;颜色 [大]"},
        {"DATA", "USERNAME", ""},
    };
    for (const auto &c : cases)
        WriteIniString(c.section, c.key, c.value);
    for (const auto &c : cases)
        EXPECT_EQ(s(ReadIniString(c.section, c.key, "default")), c.value) << c.key;

    // Overwriting keeps one line per key.
    WriteIniString("SYSTEM", "USERLIST", "王五");
    EXPECT_EQ(s(ReadIniString(IniKeys::SystemUserList)), "王五");
    EXPECT_EQ(QString::fromUtf8(fileBytes(SettingIniPath())).count("USERLIST="), 1);
    // The file is UTF-8.
    EXPECT_TRUE(fileBytes(SettingIniPath()).contains(QString("王五").toUtf8()));
}

TEST(Ini, ForeignLinesSurviveAWrite)
{
    TempProgramFolder home;
    const QByteArray before = "; written by hand\r\n"
                              "[NET]\r\n"
                              "TYPE=1\r\n"
                              "\r\n"
                              "[Custom]\r\n"
                              "Colour=red,green\r\n"
                              "odd line without equals\r\n"
                              "[PRINT]\r\n"
                              "autoclose=0\r\n"
                              "Extra=keep me\r\n";
    writeFile(SettingIniPath(), before);

    WriteIniString(IniKeys::PrintAutoClose, "1");    // existing key, other letter case
    WriteIniString(IniKeys::FormShowStatusBar, "0"); // new section
    WriteIniString(IniKeys::NetType, "1");           // same value
    WriteIniString("Custom", "Size", "12");          // new key in a foreign section

    const QString after = QString::fromUtf8(fileBytes(SettingIniPath()));
    for (const char *line : {"; written by hand", "[Custom]", "Colour=red,green",
                             "odd line without equals", "Extra=keep me", "autoclose=1"})
        EXPECT_TRUE(after.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(after.contains("autoclose=0"));
    EXPECT_TRUE(after.contains("\r\n")); // line ends kept as they were
    EXPECT_EQ(s(ReadIniString("Custom", "Colour", "")), "red,green");
    EXPECT_EQ(s(ReadIniString("Custom", "Size", "")), "12");
    EXPECT_EQ(s(ReadIniString(IniKeys::FormShowStatusBar)), "0");
    EXPECT_EQ(s(ReadIniString(IniKeys::PrintAutoClose)), "1");
    // The new key went into its own section, not after the last section.
    EXPECT_LT(after.indexOf("Size=12"), after.indexOf("[PRINT]"));
}

TEST(Ini, ALineBreakInAValueCannotAddAKey)
{
    TempProgramFolder home;
    WriteIniString(IniKeys::PrintTemplateName, "送货单\n[NET]\nTYPE=2");
    EXPECT_EQ(s(ReadIniString(IniKeys::NetType)), "1");
    EXPECT_EQ(s(ReadIniString(IniKeys::PrintTemplateName)), "送货单 [NET] TYPE=2");
}

TEST(Ini, AFileInTheOldCodePageKeepsItsText)
{
    TempProgramFolder home;
    QStringEncoder gbk("GB18030");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray old = gbk.encode(QString("[SYSTEM]\r\nUSERLIST=张三,李四\r\n"));
    writeFile(SettingIniPath(), old);
    EXPECT_EQ(s(ReadIniString(IniKeys::SystemUserList)), "张三,李四");
    WriteIniString(IniKeys::DataUserName, "张三");
    EXPECT_EQ(s(ReadIniString(IniKeys::SystemUserList)), "张三,李四");
    EXPECT_EQ(s(ReadIniString(IniKeys::DataUserName)), "张三");
}

TEST(Ini, AWriteThatCannotReachTheDiskRaises)
{
    TempProgramFolder home;
    // A folder where the file should be: nothing can be written over it.
    ASSERT_TRUE(QDir().mkpath(SettingIniPath()));
    EXPECT_THROW(WriteIniString(IniKeys::DataUserName, "张三"), IniWriteError);
    EXPECT_EQ(s(ReadIniString(IniKeys::DataUserName)), "系统管理员");
}

// A setting.ini that exists but cannot be used (unreadable, undecodable, absurdly large) is
// reported and never replaced: replacing it by a file holding one key would silently send the
// next start to a new, empty database.
TEST(Ini, AFileThatCannotBeUsedIsReportedAndNeverOverwritten)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        bool unreadable;
    };
    QByteArray huge;
    while (huge.size() < 2 * 1024 * 1024)
        huge += "[DATA]\r\nPATH=/srv/vorda/shared.db\r\n";
    const Case cases[] = {
        {"neither UTF-8 nor GBK",
         QByteArray("\xff\xfe[\x00N\x00"
                    "ET]\x00\x81\xff",
                    12),
         false},
        {"absurdly large", huge, false},
        {"unreadable", QByteArray("[NET]\r\nTYPE=0\r\n"), true},
    };
    for (const Case &c : cases) {
        TempProgramFolder home;
        QFile::setPermissions(home.path(), QFileDevice::Permissions(0x7777));
        writeFile(SettingIniPath(), c.bytes);
        if (c.unreadable)
            QFile::setPermissions(SettingIniPath(), QFileDevice::Permissions());

        // What the program sees and does: 0 when the file is reported, reads as the defaults
        // and refuses the write; otherwise the first thing that went wrong.
        auto check = [] {
            if (SettingIniProblem().isEmpty() ||
                !SettingIniProblem().contains(QStringLiteral("setting.ini")))
                return 1;
            if (ReadIniString(IniKeys::NetType) != QLatin1String("1"))
                return 2;
            try {
                WriteIniString(IniKeys::DataUserName, QStringLiteral("张三"));
                return 3;
            } catch (const IniWriteError &) {
                return 0;
            } catch (...) {
                return 4;
            }
        };
        int outcome = 0;
        if (c.unreadable && ::geteuid() == 0) {
            // As root every file is readable: the program runs as another user here.
            outcome = vorda::test::AsAnotherUser(check);
        } else {
            outcome = check();
        }
        EXPECT_EQ(outcome, 0) << c.what;
        QFile::setPermissions(SettingIniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(fileBytes(SettingIniPath()), c.bytes) << c.what;
    }
}

class IniUserList : public SchemaDbTest {
protected:
    TempProgramFolder home;
};

TEST_F(IniUserList, ValidUsersJoinedByComma)
{
    db->exec("update cq_user set FValid=0");
    for (const auto &[name, valid] :
         {std::pair{"张三", 1}, std::pair{"停用", 0}, std::pair{"李四", 1}})
        db->exec("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
                 "values('',?,'',?,0)",
                 {QString::fromUtf8(name), valid});
    SaveUserListToIni(*db);
    EXPECT_EQ(s(ReadIniString(IniKeys::SystemUserList)), "张三,李四");

    // An explicit file gets the same key.
    const QString other = home.path() + "other.ini";
    SaveUserListToIni(*db, other);
    EXPECT_EQ(s(ReadIniStringFrom(other, "SYSTEM", "USERLIST", "")), "张三,李四");

    // With no valid user the key is written empty (not left at its default).
    db->exec("update cq_user set FValid=0");
    SaveUserListToIni(*db);
    EXPECT_EQ(s(ReadIniString(IniKeys::SystemUserList)), "");
}
