// Backup, restore and compaction of the database, from the main window's menu and at exit. The
// file work is SQLite's; on PostgreSQL the items only point at the server's own tools.
// MainWindowTest builds on SchemaDbTest, so every case runs on both engines (the file work
// skips on PostgreSQL).
#include "MainWindowTest.h"
#include "app/frmprogramwindows.h"

#include "OldestDatabase.h"
#include "app/Backup.h"
#include "app/Startup.h"
#include "base/CarriedTotals.h"
#include "base/Password.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/WriteAction.h"
#include "db/Schema.h"
#include "masterdata/ClassRows.h"
#include "masterdata/ProductRecord.h"
#include "salelists/frmsalebillmanagement.h"
#include "support/Demotions.h"
#include "support/ProbeOutput.h"
#include "support/ReadsBeside.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace vorda;
using namespace vorda::test;

namespace {

const QString kRefused = QStringLiteral("您没有权限进行此操作！请咨询系统管理员。");

QString parameter(Db &db, const char *name)
{
    return db.scalarText(QStringLiteral("select fparameter from pisysparameter where fname=?"),
                         {QString::fromUtf8(name)});
}

void setParameter(Db &db, const char *name, const QString &value)
{
    db.exec(QStringLiteral("update pisysparameter set fparameter=? where fname=?"),
            {value, QString::fromUtf8(name)});
}

QString integrity(const QString &path)
{
    auto copy = Db::openSqliteFile(path);
    return copy->scalarText(QStringLiteral("PRAGMA integrity_check"));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A hand copy is the database file and its write-ahead log as they lay while another program
// worked on them: `work` runs on that program's connection, which is still open when the two
// files are read.
struct HandCopy {
    QByteArray file;
    QByteArray log;
};

HandCopy copiedWhileRunning(const QString &running, const std::function<void(Db &)> &work)
{
    auto other = Db::openSqliteFile(running);
    work(*other);
    return {readFile(running), readFile(running + QStringLiteral("-wal"))};
}

// The log's frames, as SQLite lays them out after the log's 32-byte header.
struct LogFrames {
    explicit LogFrames(const QByteArray &log)
        : size(24 + qFromBigEndian<quint32>(log.constData() + 8)), count((log.size() - 32) / size)
    {
    }
    qsizetype at(qsizetype frame) const { return 32 + frame * size; }
    qsizetype size;
    qsizetype count;
};

QByteArray flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes.at(at) ^ 0x5a);
    return bytes;
}

// The shop whose database is copied by hand: products at one price on a page they share, and
// two bills.
struct Shop {
    int classId = 0;
    int priced = 0; // the product whose price changes
    int doomed = 0; // a product deleted later
};

int newProduct(Db &db, int classId, const QString &name, const QString &price)
{
    const ProductSaveResult r =
        SaveProduct(db,
                    {{QStringLiteral("FXinghao"), name},
                     {QStringLiteral("FGuige"), QStringLiteral("M6")},
                     {QStringLiteral("FBianma"), name + QStringLiteral("-01")},
                     {QStringLiteral("FUnit"), QStringLiteral("个")},
                     {QStringLiteral("FSalePrice1"), price}},
                    0, classId, QStringLiteral("1"), false);
    EXPECT_FALSE(r.refused) << r.refused->message.toStdString();
    return r.modelId;
}

// A price typed into the product editor and saved: every field of the product is written again.
void setPrice(Db &db, int modelId, const QString &price)
{
    ShownRow read;
    ProductTexts typed = LoadProduct(db, modelId, &read);
    typed.insert(QStringLiteral("FSalePrice1"), price);
    const ProductSaveResult r =
        SaveProduct(db, typed, modelId, 0, QStringLiteral("1"), false, read);
    EXPECT_FALSE(r.refused) << r.refused->message.toStdString();
}

double priceOf(Db &db, int modelId)
{
    return db
        .scalar(QStringLiteral("select FSalePrice1 from cqproduct where FModelID=?"), {modelId})
        .toDouble();
}

Shop stockTheShop(Db &db)
{
    Shop shop;
    const RowNaming &naming = ClassRowNaming(ClassRowKind::ProductMajor);
    shop.classId = db.scalar(QStringLiteral("select min(") + QLatin1String(naming.keyColumn) +
                             QStringLiteral(") from ") + QLatin1String(naming.table) +
                             QStringLiteral(" where FParentID=0"))
                       .toInt();
    if (shop.classId == 0) {
        const ClassSaveResult r =
            SaveClassRow(db, ClassRowKind::ProductMajor, true, 0, QStringLiteral("五金"));
        EXPECT_EQ(r.message, QString());
        shop.classId = r.key;
    }
    shop.priced = newProduct(db, shop.classId, QStringLiteral("螺丝"), QStringLiteral("10"));
    shop.doomed = newProduct(db, shop.classId, QStringLiteral("螺母"), QStringLiteral("10"));
    for (int i = 0; i < 4; ++i)
        newProduct(db, shop.classId, QStringLiteral("垫片%1").arg(i), QStringLiteral("10"));
    for (int bill : {1, 2})
        for (int line = 1; line <= 3; ++line)
            db.exec(QStringLiteral("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,"
                                   "FBillStatus,fname,fqty,fprice,famount) "
                                   "values(?,?,1,?,'未审核','螺丝',2,10,20)"),
                    {bill, line, QStringLiteral("XS%1").arg(bill)});
    return shop;
}

void logged(Db &db, const char *module, const char *action)
{
    WriteOperationLog(db, QString::fromUtf8(module), QString::fromUtf8(action), QString());
}

// Monday's work at the shop, each save as the program makes it with its operation-log line: a
// parameter set, two new products, a price from 10 to 11, two bills approved, another parameter
// set; then, until the files are copied, a list's column made wider twice (the program keeps
// the lists' layouts) and a user's description written twice. Nothing after the edits needs a
// new page, so page 1 does not change after them.
void monday(Db &other, const Shop &shop)
{
    setParameter(other, "默认客户", QStringLiteral("老客户"));
    logged(other, "星期一", "系统设置");
    for (const char *name : {"星期一的产品一", "星期一的产品二"}) {
        newProduct(other, shop.classId, QString::fromUtf8(name), QStringLiteral("20"));
        logged(other, "星期一", "新增产品");
    }
    setPrice(other, shop.priced, QStringLiteral("11"));
    logged(other, "星期一", "编辑产品");
    for (int bill : {1, 2}) {
        other.exec(QStringLiteral("update cqsalebill set FBillStatus='已审核' where FInterID=?"),
                   {bill});
        logged(other, "星期一", "审核");
    }
    setParameter(other, "默认单据行数", QStringLiteral("15"));
    logged(other, "星期一", "系统设置");
    for (int width : {90, 100})
        other.exec(QStringLiteral("update picxGridsetting set fwidth=? where FItemID=(select "
                                  "min(FItemID) from picxGridsetting)"),
                   {width});
    for (const char *description : {"收银", "收银和开单"}) {
        other.exec(QStringLiteral("update cq_user set FDescription=? where FUserID=(select "
                                  "min(FUserID) from cq_user)"),
                   {QString::fromUtf8(description)});
        logged(other, "星期一", "用户管理");
    }
}

// A change made to the shop's database after its files were copied by hand, logged as the
// program logs it, and whether a database holds it.
struct Later {
    const char *what;
    std::function<void(Db &)> change;
    std::function<bool(Db &)> holds;
};

std::vector<Later> laterChanges(const Shop &shop)
{
    return {
        {"a price changed in place",
         [shop](Db &other) {
             setPrice(other, shop.priced, QStringLiteral("12.5"));
             logged(other, "星期二", "编辑产品");
         },
         [shop](Db &db) { return priceOf(db, shop.priced) == 12.5; }},
        {"a product deleted, freeing no page",
         [shop](Db &other) {
             other.exec(QStringLiteral("delete from cqproduct where FModelID=?"), {shop.doomed});
             logged(other, "星期二", "删除产品");
         },
         [shop](Db &db) {
             return db.scalar(QStringLiteral("select count(*) from cqproduct where FModelID=?"),
                              {shop.doomed})
                        .toInt() == 0;
         }},
        {"a product added, fitting its page",
         [shop](Db &other) {
             newProduct(other, shop.classId, QStringLiteral("星期二的产品"), QStringLiteral("30"));
             logged(other, "星期二", "新增产品");
         },
         [](Db &db) {
             return db.scalar(QStringLiteral("select count(*) from cqproduct where FXinghao=?"),
                              {QStringLiteral("星期二的产品")})
                        .toInt() == 1;
         }},
        {"a bill's status changed",
         [](Db &other) {
             other.exec(
                 QStringLiteral("update cqsalebill set FBillStatus='作废' where FInterID=1"));
             logged(other, "星期二", "作废");
         },
         [](Db &db) {
             return db.scalarText(QStringLiteral("select FBillStatus from cqsalebill where "
                                                 "FInterID=1 and FEntryID=1")) ==
                    QStringLiteral("作废");
         }},
        {"a parameter changed",
         [](Db &other) {
             setParameter(other, "默认单据行数", QStringLiteral("20"));
             logged(other, "星期二", "系统设置");
         },
         [](Db &db) { return parameter(db, "默认单据行数") == QStringLiteral("20"); }},
    };
}

// The log's frame that ends its first commit, counted from 0; -1 when none does.
qsizetype firstCommitFrame(const QByteArray &log)
{
    const LogFrames frames(log);
    for (qsizetype f = 0; f < frames.count; ++f)
        if (qFromBigEndian<quint32>(log.constData() + frames.at(f) + 4) != 0)
            return f;
    return -1;
}

// The frames from `from` up to `to` (counted from 0) filled with zeros, the log's size kept.
QByteArray zeroed(QByteArray log, qsizetype from, qsizetype to)
{
    const LogFrames frames(log);
    for (qsizetype at = frames.at(from); at < frames.at(to); ++at)
        log[at] = 0;
    return log;
}

// The pages (counted from 0) in which two versions of a database file differ, as far as the
// first goes.
std::vector<qsizetype> changedPages(const QByteArray &before, const QByteArray &after)
{
    constexpr qsizetype pageSize = 4096;
    std::vector<qsizetype> changed;
    for (qsizetype page = 0; (page + 1) * pageSize <= before.size(); ++page)
        if (before.mid(page * pageSize, pageSize) != after.mid(page * pageSize, pageSize))
            changed.push_back(page);
    return changed;
}

// The database file as a copy reads it, from its first page to its last, while a checkpoint
// copies the log back into it, also from the first page to the last: the pages from `from` up
// to `upTo` as the checkpoint left them, those before as they stood before it, and those after
// as they stood before it too (the copy ran past the checkpoint), as far as the file went then.
QByteArray readAcross(const QByteArray &before, const QByteArray &after, qsizetype from,
                      qsizetype upTo)
{
    constexpr qsizetype pageSize = 4096;
    QByteArray read =
        before.left(from * pageSize) + after.mid(from * pageSize, (upTo - from) * pageSize);
    if (upTo * pageSize < before.size())
        read += before.mid(upTo * pageSize);
    return read;
}

} // namespace

TEST(BackupNames, ManualAndAutomaticNames)
{
    EXPECT_EQ(ManualBackupName(QDate(2013, 12, 30)), QStringLiteral("衡舟送货单2013-12-30.vrd"));
    const QDateTime moment(QDate(2013, 12, 30), QTime(9, 5, 7));
    EXPECT_EQ(AutoBackupFileName(moment), QStringLiteral("20131230090507.vrd"));
    for (const char *folder : {"/srv/bak", "/srv/bak/", "  /srv/bak/  "})
        EXPECT_EQ(AutoBackupPath(QString::fromLatin1(folder), moment),
                  QStringLiteral("/srv/bak/20131230090507.vrd"))
            << folder;
}

class BackupTest : public MainWindowTest {
protected:
    // The file work exists on SQLite only: such cases skip before any database is made.
    virtual bool sqliteOnly() const { return false; }

    void SetUp() override
    {
        if (sqliteOnly() && testingPostgres())
            GTEST_SKIP() << "SQLite only";
        MainWindowTest::SetUp();
        ready_ = true;
        RegisterProgramWindows();
        makeMain();
        ASSERT_TRUE(main->StartAfterLogin());
    }

    void TearDown() override
    {
        if (!ready_)
            return;
        SetAutoBackupHook(nullptr);
        MainWindowTest::TearDown();
    }

    void trigger(const char *item)
    {
        QAction *found = nullptr;
        for (QAction *a : main->findChildren<QAction *>())
            if (a->objectName() == QLatin1String(item))
                found = a;
        ASSERT_TRUE(found) << item;
        found->trigger();
    }

    // The program's own database file.
    QString databaseFile() const { return data.DBFilePath; }

    // Restores `backup` from the menu over a database whose company is "现在的公司", the user
    // answering yes; what the user was told: the question, then the outcome.
    std::vector<Msg::Record> restoreOverCurrent(const QString &backup)
    {
        setParameter(data.db(), "COMPANYNAME", QStringLiteral("现在的公司"));
        FileDialogs::Script dialogs;
        Msg::Script messages;
        messages.answer(true);
        dialogs.answer(backup);
        trigger("nrestore");
        return messages.records();
    }

    QTemporaryDir files;
    QString file(const QString &name) const { return QDir(files.path()).filePath(name); }

private:
    bool ready_ = false;
};

class SqliteBackupTest : public BackupTest {
protected:
    bool sqliteOnly() const override { return true; }

    // A hand copy chosen for a restore: the file and its log as they were written.
    struct ChosenCopy {
        QString path;
        QByteArray file;
        QByteArray log;
    };
    static ChosenCopy chosenCopy(const QString &path)
    {
        return {path, readFile(path), readFile(path + QStringLiteral("-wal"))};
    }

    // The restore of `copy` refuses its log as another file's: the database byte for byte as it
    // was and connected again, the chosen files untouched.
    void expectRefusedAsAnotherFilesLog(const ChosenCopy &copy)
    {
        const QByteArray live = readFile(databaseFile());
        try {
            RestoreDatabase(data, copy.path);
            ADD_FAILURE() << "restored";
        } catch (const BackupError &e) {
            EXPECT_EQ(e.kind(), BackupError::Kind::BadLog) << e.detail().toStdString();
        }
        ASSERT_TRUE(data.connected());
        EXPECT_EQ(readFile(databaseFile()), live);
        EXPECT_EQ(readFile(copy.path), copy.file);
        EXPECT_EQ(readFile(copy.path + QStringLiteral("-wal")), copy.log);
    }

    // The restore from the menu, of `backup`, answered yes: the program says it is done.
    void restoreAsked(const QString &backup)
    {
        db.reset();
        FileDialogs::Script dialogs;
        Msg::Script messages;
        messages.answer(true);
        dialogs.answer(backup);
        trigger("nrestore");
        EXPECT_EQ(messages.records().size(), 2u) << messages.lastText().toStdString();
        EXPECT_EQ(messages.records().back().kind, Msg::Kind::Info);
    }
};

TEST_F(BackupTest, NonAdministratorIsRefusedAndNoDialogOpens)
{
    addUser(QStringLiteral("李四"), {110210});
    loginAs(QStringLiteral("李四"));
    for (const char *item : {"nbackup", "nrestore", "nrepair"}) {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        trigger(item);
        EXPECT_EQ(messages.texts(), QStringList{kRefused}) << item;
        EXPECT_EQ(messages.records().front().kind, Msg::Kind::Info);
        EXPECT_TRUE(dialogs.titles().isEmpty()) << item;
    }
    EXPECT_EQ(logCount(), 0);
}

TEST_F(BackupTest, ServerDatabaseOnlyPointsAtTheServersTools)
{
    if (!db->isPg())
        GTEST_SKIP() << "PostgreSQL only";
    const QString before = parameter(*db, "上次保存数据库的日期");
    for (const char *item : {"nbackup", "nrestore", "nrepair"}) {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        trigger(item);
        ASSERT_EQ(messages.records().size(), 1u) << item;
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(kServerBackupText));
        EXPECT_TRUE(dialogs.titles().isEmpty()) << item;
    }
    EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), before);
    EXPECT_TRUE(data.connected());
    // Nor is anything written at exit.
    EXPECT_TRUE(RunAutoBackup(data.db(), files.path()));
    EXPECT_TRUE(QDir(files.path()).isEmpty());
}

TEST_F(SqliteBackupTest, BackupIsAWholeCopyAndRecordsTheDate)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("衡舟测试公司"));
    FileDialogs::Script dialogs;
    Msg::Script messages;
    // Typed without extension: the dialog's default extension is added.
    dialogs.answer(file(QStringLiteral("月底备份")));
    trigger("nbackup");

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    ASSERT_EQ(dialogs.dirs().size(), 1);
    EXPECT_EQ(QFileInfo(dialogs.dirs().front()).fileName(),
              QStringLiteral("衡舟送货单") + today + QStringLiteral(".vrd"));
    const QString made = file(QStringLiteral("月底备份.vrd"));
    // The user is told where the copy went.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("数据备份完成，备份文件已写入：\n") + made});
    EXPECT_EQ(messages.records().front().kind, Msg::Kind::Info);
    ASSERT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(integrity(made), QStringLiteral("ok"));
    EXPECT_EQ(parameter(*Db::openSqliteFile(made), "COMPANYNAME"), QStringLiteral("衡舟测试公司"));
    EXPECT_NO_THROW(CheckSystemDatabase(made));
    // Nothing but the backup is left in its folder.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("月底备份.vrd")});
    EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), today);
    EXPECT_EQ(SysParas.BackUpDate, today);
    EXPECT_EQ(logCount(QStringLiteral("数据备份"), QStringLiteral("进入功能")), 1);
}

// A backup killed midway leaves its copy under a ".part" name; the next backup removes such
// leftovers of its folder once nobody has written to them for a while, and nothing else.
TEST_F(SqliteBackupTest, StalePartsOfKilledBackupsAreRemovedByTheNextBackup)
{
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char *file;
        qint64 ageSeconds;
        bool removed;
    };
    const Case cases[] = {
        {"20240101120000.vrd.part", kStalePartAge + 60, true},
        {"20240101120000.vrd.part-journal", kStalePartAge + 60, true},
        {"月底备份.vrd.part", kStalePartAge + 60, true},
        {"正在写入.vrd.part", kStalePartAge - 60, false},
        {"notes.txt.part", kStalePartAge + 60, false},
        {"old.vrd", kStalePartAge + 60, false},
    };
    for (const Case &c : cases) {
        QFile f(file(QString::fromUtf8(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(now.addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));
    }
    CopyDatabaseTo(*db, file(QStringLiteral("新备份.vrd")), false);
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(file(QString::fromUtf8(c.file))), !c.removed) << c.file;
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("新备份.vrd"))).isFile());
}

// Backups killed midway leave parts as large as the database: the next start removes the stale
// ones of the backup folder and of the automatic backup's folder. The backup and restore dialogs
// open in the automatic backup's folder when there is one, else in the program's backup folder.
TEST_F(SqliteBackupTest, TheNextStartRemovesStalePartsAndTheDialogsOpenInTheBackupFolder)
{
    const QString own = QDir(ProgramFolder()).filePath(QStringLiteral("backup"));
    ASSERT_TRUE(QDir().mkpath(own));
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        QString path;
        qint64 ageSeconds;
        bool removed;
    };
    const Case cases[] = {
        {QDir(own).filePath(QStringLiteral("衡舟送货单2024-01-01.vrd.part")), kStalePartAge + 60,
         true},
        {file(QStringLiteral("20240101120000.vrd.part")), kStalePartAge + 60, true},
        {file(QStringLiteral("20240101120000.vrd.part-journal")), kStalePartAge + 60, true},
        {file(QStringLiteral("正在写入.vrd.part")), kStalePartAge - 60, false},
        {file(QStringLiteral("20240101120000.vrd")), kStalePartAge + 60, false},
    };
    for (const Case &c : cases) {
        QFile f(c.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.flush();
        ASSERT_TRUE(f.setFileTime(now.addSecs(-c.ageSeconds), QFileDevice::FileModificationTime));
    }
    setParameter(*db, "退出时自动备份数据库", files.path());
    makeMain();
    ASSERT_TRUE(main->StartAfterLogin());
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), !c.removed) << c.path.toStdString();

    struct Folder {
        QString automatic;
        QString opened;
    };
    const Folder folders[] = {{files.path(), files.path()},
                              {QString(), own},
                              {files.path() + QStringLiteral("/missing"), own}};
    for (const Folder &f : folders) {
        SysParas.AUTOBACKUP = f.automatic;
        FileDialogs::Script dialogs;
        dialogs.answer(QString());
        dialogs.answer(QString());
        trigger("nbackup");
        trigger("nrestore");
        ASSERT_EQ(dialogs.dirs().size(), 2) << f.automatic.toStdString();
        EXPECT_EQ(QFileInfo(dialogs.dirs()[0]).absolutePath(), QDir(f.opened).absolutePath());
        EXPECT_EQ(QDir(dialogs.dirs()[1]).absolutePath(), QDir(f.opened).absolutePath());
    }
}

TEST_F(SqliteBackupTest, ExistingTargetIsNeverOverwritten)
{
    setParameter(*db, "上次保存数据库的日期", QStringLiteral("2013-01-01"));
    const QString target = file(QStringLiteral("old.vrd"));
    ASSERT_TRUE(writeFile(target, "an older backup"));
    FileDialogs::Script dialogs;
    Msg::Script messages;
    dialogs.answer(target);
    trigger("nbackup");
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("文件已存在，备份失败。")});
    EXPECT_EQ(messages.records().front().kind, Msg::Kind::Error);
    EXPECT_EQ(readFile(target), QByteArray("an older backup"));
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.vrd")});
    EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), QStringLiteral("2013-01-01"));

    // The routine itself refuses as well.
    try {
        CopyDatabaseTo(data.db(), target, false);
        ADD_FAILURE() << "an existing file was overwritten";
    } catch (const BackupError &e) {
        EXPECT_EQ(e.kind(), BackupError::Kind::Exists);
    }
    EXPECT_EQ(readFile(target), QByteArray("an older backup"));
}

TEST_F(SqliteBackupTest, FailedCopyIsReportedAndRecordsNoDate)
{
    setParameter(*db, "上次保存数据库的日期", QStringLiteral("2013-01-01"));
    FileDialogs::Script dialogs;
    Msg::Script messages;
    dialogs.answer(file(QStringLiteral("no-such-folder/x.vrd")));
    trigger("nbackup");
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("数据备份失败！")});
    EXPECT_FALSE(messages.records().front().detail.isEmpty());
    EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), QStringLiteral("2013-01-01"));
    EXPECT_TRUE(QDir(files.path()).isEmpty());
    EXPECT_TRUE(data.connected());
}

// A backup taken while another connection keeps writing (and holds a transaction open) is one
// consistent snapshot: it opens, passes the integrity check, and holds no uncommitted row.
TEST_F(SqliteBackupTest, BackupWhileAnotherConnectionWrites)
{
    db->exec(QStringLiteral("create table zz_load(id integer primary key, v text)"));

    // A transaction held open by another connection: its rows are not in the copy.
    auto holder = database->connect();
    holder->exec(QStringLiteral("begin"));
    holder->exec(QStringLiteral("insert into zz_load(v) values('uncommitted')"));
    const auto checkCopy = [this](const QString &target) {
        EXPECT_EQ(integrity(target), QStringLiteral("ok"));
        EXPECT_NO_THROW(CheckSystemDatabase(target));
        auto copy = Db::openSqliteFile(target);
        EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from zz_load")).toInt() % 20, 0)
            << "a backup holds half a transaction";
        EXPECT_EQ(copy->scalar(QStringLiteral("select count(*) from zz_load where "
                                              "v='uncommitted'"))
                      .toInt(),
                  0);
    };
    ASSERT_NO_THROW(CopyDatabaseTo(data.db(), file(QStringLiteral("held.vrd")), false));
    checkCopy(file(QStringLiteral("held.vrd")));
    holder->exec(QStringLiteral("rollback"));

    // Another connection, in a thread of its own, committing twenty rows at a time.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    const QString path = database->description();
    std::atomic<bool> writerFailed{false};
    std::thread writer([&] {
        try {
            auto other = Db::openSqliteFile(path);
            while (!stop) {
                Db::Transaction t(*other);
                for (int i = 0; i < 20; ++i)
                    other->exec(QStringLiteral("insert into zz_load(v) values(?)"),
                                {QStringLiteral("row %1").arg(written.load())});
                t.commit();
                ++written;
            }
        } catch (const std::exception &) {
            writerFailed = true;
        }
    });
    const QDateTime deadline = QDateTime::currentDateTime().addSecs(60);
    while (written == 0 && QDateTime::currentDateTime() < deadline)
        std::this_thread::yield();
    for (int i = 0; i < 4; ++i) {
        const QString target = file(QStringLiteral("busy%1.vrd").arg(i));
        EXPECT_NO_THROW(CopyDatabaseTo(data.db(), target, false));
        checkCopy(target);
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(writerFailed);
    EXPECT_GT(written.load(), 0);
}

TEST_F(SqliteBackupTest, RestoreReplacesTheDatabaseAndReconnects)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("备份时的公司"));
    const QString backup = file(QStringLiteral("b.vrd"));
    CopyDatabaseTo(data.db(), backup, false);
    setParameter(*db, "COMPANYNAME", QStringLiteral("后来改的公司"));
    db->exec(QStringLiteral("create table zz_later(v text)"));
    // The restore must be the database's only user.
    db.reset();

    const QFileInfo chosen(backup);
    // A database of a few hundred KB to a few MB: the size in KB below one MB, else in MB.
    const double kb = chosen.size() / 1024.0;
    const QString size = kb < 1024 ? QString::number(kb, 'f', 1) + QStringLiteral(" KB")
                                   : QString::number(kb / 1024, 'f', 1) + QStringLiteral(" MB");
    const QString question =
        QStringLiteral("确定要用备份文件【b.vrd】恢复数据吗？\n\n备份时间：%1\n文件大小：%2\n\n"
                       "恢复后，当前的数据将被这个备份替换，备份时间之后录入和修改的所有数据都将"
                       "丢失，且无法撤销。")
            .arg(chosen.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), size);
    {
        // Answered No: nothing is replaced.
        FileDialogs::Script dialogs;
        Msg::Script messages;
        dialogs.answer(backup);
        trigger("nrestore");
        ASSERT_EQ(messages.records().size(), 1u);
        EXPECT_EQ(messages.records()[0].kind, Msg::Kind::Question);
        EXPECT_EQ(messages.records()[0].text, question);
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("后来改的公司"));
    }
    {
        FileDialogs::Script dialogs;
        Msg::Script messages;
        messages.answer(true);
        dialogs.answer(backup);
        trigger("nrestore");
        EXPECT_EQ(
            messages.texts(),
            (QStringList{question,
                         QStringLiteral("数据恢复完成。现在使用的是备份文件【b.vrd】中的数据。")}));
        EXPECT_EQ(messages.records().back().kind, Msg::Kind::Info);
        EXPECT_EQ(dialogs.dirs(), QStringList{DefaultBackupFolder()});
    }
    ASSERT_TRUE(data.connected());
    EXPECT_EQ(data.DBFilePath, database->description());
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("备份时的公司"));
    EXPECT_EQ(SysParas.COMPANYNAME, QStringLiteral("备份时的公司"));
    EXPECT_FALSE(data.db().hasTable(QStringLiteral("zz_later")));
    // The backup file is untouched, and nothing is left beside the database.
    EXPECT_NO_THROW(CheckSystemDatabase(backup));
    const QStringList beside = QDir(QFileInfo(databaseFile()).absolutePath())
                                   .entryList({QStringLiteral("*.restoring*")}, QDir::Files);
    EXPECT_TRUE(beside.isEmpty()) << beside.join(QLatin1Char(' ')).toStdString();

    db = database->connect();
    EXPECT_EQ(logCount(QStringLiteral("数据恢复"), QStringLiteral("进入功能")), 1);
}

// Whatever the chosen file is, if it is no backup of this system, or a damaged one, nothing
// changes and the user is told which. A file is this system's when its tables can still be
// recognised in what is left of it, whatever SQLite makes of the rest.
TEST_F(SqliteBackupTest, RestoreFromAFileThatIsNotOursOrDamagedChangesNothingAndSaysWhich)
{
    const QString whole = file(QStringLiteral("whole.vrd"));
    CopyDatabaseTo(data.db(), whole, false);
    const QByteArray ours = readFile(whole);
    const int pageSize = (quint8(ours.at(16)) << 8) | quint8(ours.at(17));
    const int pages = int(ours.size() / pageSize);
    ASSERT_GT(pages, 40);
    const auto overwritten = [&ours](qsizetype at, const QByteArray &with) {
        QByteArray bytes = ours;
        bytes.replace(at, with.size(), with);
        return bytes;
    };

    // Another program's database, large enough that half of it is damaged.
    const QString foreignFile = file(QStringLiteral("foreign.db"));
    {
        auto foreign = Db::openSqliteFile(foreignFile, false);
        foreign->exec(QStringLiteral("create table addresses(name text)"));
        foreign->exec(QStringLiteral("create index ix_addresses on addresses(name)"));
        Db::Transaction t(*foreign);
        for (int i = 0; i < 3000; ++i)
            foreign->exec(QStringLiteral("insert into addresses(name) values(?)"),
                          {QStringLiteral("地址%1").arg(i).repeated(10)});
        t.commit();
    }
    const QByteArray foreign = readFile(foreignFile);
    // The statements that made this system's tables, as a text: no database at all.
    QByteArray statements;
    {
        Query q = data.db().query(
            QStringLiteral("select sql from sqlite_master where type='table' and sql is not null"));
        while (q.next())
            statements += q.text(0).toUtf8() + ";\n";
    }
    ASSERT_TRUE(statements.contains("cq_user"));

    const QString notOurs = QString::fromUtf8(kRestoreNotOursText);
    const QString damaged = QString::fromUtf8(kRestoreDamagedText);
    struct Case {
        const char *what;
        QByteArray bytes;
        QString told;
    };
    const Case cases[] = {
        {"a text", QByteArray("这不是数据库").repeated(500), notOurs},
        {"an empty file", QByteArray(), notOurs},
        {"another program's database", foreign, notOurs},
        {"another program's database cut in half", foreign.left(foreign.size() / 2), notOurs},
        {"this system's table statements as a text", statements, notOurs},
        {"a database header followed by noise", ours.left(100) + QByteArray(pageSize * 20, '\x5a'),
         notOurs},
        {"ours cut in half", ours.left(ours.size() / 2), damaged},
        {"ours cut to a quarter", ours.left(ours.size() / 4), damaged},
        {"ours with its header wiped", overwritten(0, QByteArray(100, '\0')), damaged},
        {"ours with read version 3", overwritten(19, QByteArray("\x03", 1)), damaged},
        {"ours with a page size that is none", overwritten(16, QByteArray("\x03\x00", 2)), damaged},
        {"ours with a page of noise in the middle",
         overwritten(qsizetype(pages / 2) * pageSize, QByteArray(pageSize, '\x5a')), damaged},
        {"ours with pages zeroed in the middle",
         overwritten(qsizetype(pages / 3) * pageSize, QByteArray(pageSize * 4, '\0')), damaged},
        {"ours with its last pages overwritten",
         overwritten(qsizetype(pages - 5) * pageSize, QByteArray(pageSize * 5, '\x11')), damaged},
    };
    std::vector<QString> paths;
    for (const Case &c : cases) {
        paths.push_back(file(QStringLiteral("chosen%1.vrd").arg(paths.size())));
        ASSERT_TRUE(writeFile(paths.back(), c.bytes));
    }
    db.reset();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::vector<Msg::Record> told = restoreOverCurrent(paths[i]);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told.back().text, cases[i].told) << told.back().detail.toStdString();
        EXPECT_EQ(told.back().kind, Msg::Kind::Error);
        ASSERT_TRUE(data.connected());
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
        // The chosen file is only read.
        EXPECT_EQ(readFile(paths[i]), cases[i].bytes);
    }
    EXPECT_EQ(integrity(databaseFile()), QStringLiteral("ok"));
    db = database->connect();
    EXPECT_EQ(logCount(QStringLiteral("数据恢复"), QStringLiteral("进入功能")), 0);
}

// A backup that is this system's but that the program could not run on is refused with the
// reason, and the database stays as it was.
TEST_F(SqliteBackupTest, RestoreRefusesABackupTheProgramCannotRunOn)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("原来的公司"));
    struct Case {
        const char *what;
        const char *damage; // statements, one a line
        const char *reason;
    };
    const Case cases[] = {
        {"company table", "drop table cqcompanyinfo", "缺少数据表：cqcompanyinfo"},
        {"company record", "delete from cqcompanyinfo", "缺少公司资料"},
        {"print view", "drop view pntSaleBill", "缺少查询：pntSaleBill"},
        {"enabled administrator", "update cq_user set FValid=0 where FIfAdmin=1",
         "没有生效的系统管理员"},
        {"administrator", "delete from cq_user where FIfAdmin=1", "没有生效的系统管理员"},
        // Users read from elsewhere: anyone could log in as the administrator.
        {"users as a view",
         "alter table cq_user rename to zz_user\ncreate view cq_user as select * from zz_user",
         "cq_user不是数据表"},
        {"print view as a table", "drop view pntSaleBill\ncreate table pntSaleBill(FBillNo text)",
         "pntSaleBill不是查询"},
    };
    std::vector<QString> backups;
    for (const Case &c : cases) {
        backups.push_back(file(QStringLiteral("damaged%1.vrd").arg(backups.size())));
        CopyDatabaseTo(data.db(), backups.back(), false);
        auto damaged = Db::openSqliteFile(backups.back(), false);
        for (const QString &sql : QString::fromLatin1(c.damage).split(QLatin1Char('\n')))
            damaged->exec(sql);
    }
    db.reset();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        FileDialogs::Script dialogs;
        Msg::Script messages;
        messages.answer(true);
        dialogs.answer(backups[i]);
        trigger("nrestore");
        ASSERT_EQ(messages.texts().mid(1), QStringList{QString::fromUtf8(kRestoreNotOursText)});
        EXPECT_TRUE(messages.records().back().detail.contains(QString::fromUtf8(cases[i].reason)))
            << messages.records().back().detail.toStdString();
        ASSERT_TRUE(data.connected());
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("原来的公司"));
        EXPECT_TRUE(data.db().hasTable(QStringLiteral("cqcompanyinfo")));
        EXPECT_TRUE(data.db().hasTable(QStringLiteral("pntSaleBill")));
    }
    EXPECT_EQ(integrity(databaseFile()), QStringLiteral("ok"));
    db = database->connect();
    EXPECT_EQ(logCount(QStringLiteral("数据恢复"), QStringLiteral("进入功能")), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from cq_user where FIfAdmin=1 and "
                                        "FValid=1"))
                  .toInt(),
              1);
}

TEST_F(SqliteBackupTest, RestoreRefusesWhileAnotherConnectionUsesTheDatabase)
{
    const QString backup = file(QStringLiteral("b.vrd"));
    CopyDatabaseTo(data.db(), backup, false);
    setParameter(*db, "COMPANYNAME", QStringLiteral("现在的公司"));

    // db, the test's own connection, stands for another workstation.
    FileDialogs::Script dialogs;
    Msg::Script messages;
    messages.answer(true);
    dialogs.answer(backup);
    trigger("nrestore");
    ASSERT_EQ(messages.records().size(), 2u);
    EXPECT_EQ(messages.lastText(), QString::fromUtf8(kRestoreInUseText));
    ASSERT_TRUE(data.connected());
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
    EXPECT_EQ(parameter(*db, "COMPANYNAME"), QStringLiteral("现在的公司"));

    // Nor may the database be restored from itself.
    db.reset();
    messages.clear();
    messages.answer(true);
    dialogs.answer(databaseFile());
    trigger("nrestore");
    EXPECT_EQ(messages.texts().mid(1), QStringList{QString::fromUtf8(kRestoreSameFileText)});
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
    db = database->connect();
}

// A backup brings back its data, never code: whatever triggers and views it carries, the
// restored database has exactly those of this release, its bills are intact, and the carried
// totals agree with the documents.
TEST_F(SqliteBackupTest, RestoreBringsBackDataNotCode)
{
    const auto code = [](Db &on) {
        QStringList all;
        Query q = on.query(QStringLiteral("select type || ' ' || name || ': ' || sql from "
                                          "sqlite_master where type in ('view','trigger') "
                                          "order by type, name"));
        while (q.next())
            all << q.text(0);
        return all;
    };
    const QStringList ownCode = code(*db);
    ASSERT_TRUE(ownCode.join(QLatin1Char('\n')).contains(QStringLiteral("trigger ")));
    const auto addLine = [](Db &on, int id) {
        on.exec(QStringLiteral("insert into cqsalebill(FInterID,FEntryID,FBillNo,FDate,FCS,"
                               "FBillStatus,FXinghao,FGuige,FQty,FPrice,FAmount) "
                               "values(?,1,?,'2026-03-05',?,?,'P1','G',2,10,20)"),
                {id, QStringLiteral("XS%1").arg(id), QStringLiteral("客户甲"),
                 QStringLiteral("未打印")});
    };
    struct Case {
        const char *what;
        const char *code; // statements, one a line
        bool billAfter;   // a bill is written after the code went in (the totals may be off)
    };
    const Case cases[] = {
        {"a trigger that empties the bills at the next save",
         "create trigger zz_wipe after insert on cqsalebill begin delete from cqsalebill; end",
         false},
        {"a print view replaced",
         "drop view pntSaleBill\ncreate view pntSaleBill as select * from cq_user", true},
        {"a view of its own", "create view zz_users as select FUserName, FPassword from cq_user",
         true},
        {"a trigger on a view",
         "create view zz_v as select 1 as x\ncreate trigger zz_vt instead of insert on zz_v "
         "begin delete from cqcompanyinfo; end",
         true},
        {"the carried totals' trigger altered",
         "drop trigger trg_cqsalebill_totals_ins\ncreate trigger trg_cqsalebill_totals_ins after "
         "insert on cqsalebill begin select 1; end",
         true},
        {"the carried totals' trigger removed", "drop trigger trg_cqsalebill_totals_ins", true},
    };
    std::vector<QString> backups;
    for (const Case &c : cases) {
        backups.push_back(file(QStringLiteral("code%1.vrd").arg(backups.size())));
        CopyDatabaseTo(data.db(), backups.back(), false);
        auto planted = Db::openSqliteFile(backups.back(), false);
        addLine(*planted, 1);
        if (!c.billAfter)
            addLine(*planted, 2);
        for (const QString &sql : QString::fromLatin1(c.code).split(QLatin1Char('\n')))
            planted->exec(sql);
        if (c.billAfter)
            addLine(*planted, 2);
    }
    db.reset();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        restoreAsked(backups[i]);
        ASSERT_TRUE(data.connected());
        Db &restored = data.db();
        EXPECT_EQ(code(restored), ownCode);
        // The next save keeps the bills and is counted.
        addLine(restored, 3);
        EXPECT_EQ(restored.scalar(QStringLiteral("select count(*) from cqsalebill")).toInt(), 3);
        EXPECT_EQ(restored.scalar(QStringLiteral("select count(*) from cqcompanyinfo")).toInt(), 1);
        EXPECT_TRUE(CarriedTotalsDifferences(restored).isEmpty())
            << CarriedTotalsDifferences(restored).join(QLatin1Char('\n')).toStdString();
    }
    db = database->connect();
}

// A backup of an earlier release comes back with the structure this program works with.
TEST_F(SqliteBackupTest, RestoredOldBackupIsBroughtUpToDate)
{
    const QString old = file(QStringLiteral("old.vrd"));
    CreateOldestDatabase(*Db::openSqliteFile(old));
    ASSERT_FALSE(Db::openSqliteFile(old)->hasTable(QStringLiteral("SMS_Linker")));
    restoreAsked(old);
    ASSERT_TRUE(data.connected());
    EXPECT_TRUE(data.db().hasTable(QStringLiteral("SMS_Linker")));
    db = database->connect();
}

// A backup made before the stock flow totals were kept gets them, counted from its stock lines,
// and the triggers that keep them from then on.
TEST_F(SqliteBackupTest, RestoredBackupWithoutStockFlowTotalsGetsThemCounted)
{
    const QString old = file(QStringLiteral("before.vrd"));
    CopyDatabaseTo(data.db(), old, false);
    {
        auto before = Db::openSqliteFile(old, false);
        for (const char *sql :
             {"drop trigger trg_cqstockbill_flowtotals_ins",
              "drop trigger trg_cqstockbill_flowtotals_del",
              "drop trigger trg_cqstockbill_flowtotals_upd", "drop table cqstockflowtotal",
              "insert into cqstockbill(FInterID,FEntryID,ftype,fbillno,FDate,fxinghao,fguige,"
              "fqty,famount,fautoid) values(1,1,1,'RK1','2026-03-05','P1','G',3,30,1)"})
            before->exec(QString::fromLatin1(sql));
    }
    restoreAsked(old);
    ASSERT_TRUE(data.connected());
    Db &restored = data.db();
    restored.exec(QStringLiteral("insert into cqstockbill(FInterID,FEntryID,ftype,fbillno,FDate,"
                                 "fxinghao,fguige,fqty,famount,fautoid) "
                                 "values(2,1,2,'CK1','2026-04-01','P1','G',-1,-10,2)"));
    EXPECT_EQ(restored.scalarText(QStringLiteral("select sum(FQty) || '/' || sum(FLines) from "
                                                 "cqstockflowtotal where FXinghao='P1'")),
              QStringLiteral("2.0/2"));
    EXPECT_TRUE(CarriedTotalsDifferences(restored).isEmpty());
    db = database->connect();
}

TEST_F(SqliteBackupTest, CompactionKeepsTheNameAndTheConnection)
{
    db->exec(QStringLiteral("create table zz_bulk(v text)"));
    {
        Db::Transaction t(*db);
        for (int i = 0; i < 3000; ++i)
            db->exec(QStringLiteral("insert into zz_bulk(v) values(?)"),
                     {QString(200, QLatin1Char('x'))});
        t.commit();
    }
    db->exec(QStringLiteral("delete from zz_bulk"));
    db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 before = QFileInfo(databaseFile()).size();

    Msg::Script messages;
    trigger("nrepair");
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("压缩/修复数据库成功！")});
    EXPECT_EQ(messages.records().front().kind, Msg::Kind::Info);
    EXPECT_LT(QFileInfo(databaseFile()).size(), before);
    EXPECT_EQ(data.DBFilePath, database->description());
    ASSERT_TRUE(data.connected());
    EXPECT_EQ(data.db().scalarText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(QDir(QFileInfo(databaseFile()).absolutePath())
                  .entryList({QStringLiteral("*.mdb")}, QDir::Files),
              QStringList());
    // Compaction writes no log entry.
    EXPECT_EQ(logCount(), 0);
}

TEST_F(SqliteBackupTest, AutomaticBackupAtExit)
{
    struct Case {
        QString folder;
        bool made;
    };
    const Case cases[] = {
        {files.path() + QStringLiteral("/"), true}, // a trailing separator is welcome
        {QStringLiteral("  ") + files.path() + QStringLiteral("  "), true},
        {QString(), false},
        {QStringLiteral("   "), false},
        {files.path() + QStringLiteral("/missing"), false},
    };
    const QRegularExpression name(QStringLiteral("^\\d{14}\\.vrd$"));
    for (const Case &c : cases) {
        for (const QString &f : QDir(files.path()).entryList(QDir::Files))
            QFile::remove(file(f));
        setParameter(*db, "上次保存数据库的日期", QStringLiteral("2013-01-01"));
        SysParas.AUTOBACKUP = c.folder;
        main->show();
        Msg::Script messages;
        messages.answer(true);
        ASSERT_TRUE(main->close());
        EXPECT_EQ(messages.records().size(), 1u) << "only the exit question";

        const QStringList made = QDir(files.path()).entryList(QDir::Files);
        if (!c.made) {
            EXPECT_TRUE(made.isEmpty()) << c.folder.toStdString();
            EXPECT_EQ(parameter(*db, "上次保存数据库的日期"), QStringLiteral("2013-01-01"));
            continue;
        }
        ASSERT_EQ(made.size(), 1) << c.folder.toStdString();
        EXPECT_TRUE(name.match(made.front()).hasMatch()) << made.front().toStdString();
        const QDateTime stamp =
            QDateTime::fromString(made.front().left(14), QStringLiteral("yyyyMMddHHmmss"));
        EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 120);
        EXPECT_EQ(integrity(file(made.front())), QStringLiteral("ok"));
        EXPECT_EQ(parameter(*db, "上次保存数据库的日期"),
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
}

// A backup whose header is damaged where the integrity check does not look (the write version,
// the free-page list) is either refused, the database left as it was, or brought back from its
// tables into a file SQLite writes anew. Either way the program's database is whole afterwards,
// has a sound header and takes the next save.
TEST_F(SqliteBackupTest, RestoreOfADamagedHeaderLeavesAWritableDatabase)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("备份时的公司"));
    const QString good = file(QStringLiteral("good.vrd"));
    CopyDatabaseTo(data.db(), good, false);
    const QByteArray goodBytes = readFile(good);
    const auto bigEndian = [](quint32 v) {
        QByteArray b(4, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    struct Case {
        const char *what;
        int at; // where the damage goes; -1: none
        QByteArray bytes;
        bool restored;
    };
    const Case cases[] = {
        {"a good backup", -1, {}, true},
        {"write version 3: read-only to SQLite", 18, QByteArray("\x03", 1), true},
        {"write version 255", 18, QByteArray("\xff", 1), true},
        {"free pages counted without a list", 32, bigEndian(0) + bigEndian(5), true},
        {"a free-page list past the end", 32, bigEndian(0x7fffffff) + bigEndian(1), true},
        {"a free-page list on a table's page", 32, bigEndian(2) + bigEndian(1), true},
        {"read version 3: unreadable to SQLite", 19, QByteArray("\x03", 1), false},
    };
    std::vector<QString> backups;
    for (const Case &c : cases) {
        QByteArray bytes = goodBytes;
        if (c.at >= 0)
            bytes.replace(c.at, c.bytes.size(), c.bytes);
        backups.push_back(file(QStringLiteral("header%1.vrd").arg(backups.size())));
        ASSERT_TRUE(writeFile(backups.back(), bytes));
    }
    db.reset();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::vector<Msg::Record> told = restoreOverCurrent(backups[i]);
        ASSERT_EQ(told.size(), 2u);
        ASSERT_TRUE(data.connected());
        if (cases[i].restored) {
            EXPECT_EQ(told.back().kind, Msg::Kind::Info)
                << told.back().detail.toStdString();
            EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("备份时的公司"));
        } else {
            EXPECT_EQ(told.back().text, QString::fromUtf8(kRestoreDamagedText));
            EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
        }
        // The next save, new pages included, goes in and stays.
        {
            Db::Transaction t(data.db());
            setParameter(data.db(), "COMPANYNAME", QStringLiteral("恢复后保存"));
            data.db().exec(QStringLiteral("create table if not exists zz_after(v blob)"));
            data.db().exec(QStringLiteral("insert into zz_after(v) values(zeroblob(300000))"));
            t.commit();
        }
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("恢复后保存"));
        EXPECT_EQ(data.db().scalarText(QStringLiteral("PRAGMA integrity_check")),
                  QStringLiteral("ok"));
        const QByteArray header = readFile(databaseFile()).left(100);
        EXPECT_TRUE(header.at(18) == 1 || header.at(18) == 2) << int(header.at(18));
        EXPECT_TRUE(header.at(19) == 1 || header.at(19) == 2) << int(header.at(19));
    }
    db = database->connect();
}

// A backup in which no enabled administrator's password can be verified would lock everyone
// out, the administrator who could mend it included: it is refused with its own message. An
// empty password is a password like any other.
TEST_F(SqliteBackupTest, RestoreRefusesABackupInWhichNoAdministratorCanLogIn)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("备份时的公司"));
    const QString argon = HashPassword(QStringLiteral("秘密"));
    const QString legacy = PasswordDigest(QStringLiteral("abc"));
    struct Case {
        const char *what;
        QVariant stored;   // the administrator's stored password
        const char *extra; // a statement run after it (its value: an Argon2 hash), or null
        const char *login; // who logs in afterwards with which password; null: refused
        const char *refusal = kRestoreNoLoginText;
    };
    const Case cases[] = {
        {"the empty password's digest", PasswordDigest(QString()), nullptr, "系统管理员/"},
        {"an Argon2 hash", argon, nullptr, "系统管理员/秘密"},
        {"a legacy digest in capitals", legacy.toUpper(), nullptr, "系统管理员/abc"},
        {"an empty column", QString(""), nullptr, nullptr},
        {"no value", QVariant(), nullptr, nullptr},
        {"a cut hash", argon.left(40), nullptr, nullptr},
        {"a digest a digit short", legacy.left(31), nullptr, nullptr},
        {"a digest with another script's digit", legacy.left(31) + QChar(0x0663), nullptr, nullptr},
        {"an unknown form", QStringLiteral("abc"), nullptr, nullptr},
        {"only an ordinary user can log in", QString(""),
         "insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
         "values('2','录入员',?,1,0)",
         nullptr},
        {"another administrator can log in", QString(""),
         "insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
         "values('2','经理',?,1,1)",
         "经理/秘密"},
        {"no users at all", QString(""), "delete from cq_user", nullptr, kRestoreNotOursText},
    };
    std::vector<QString> backups;
    for (const Case &c : cases) {
        backups.push_back(file(QStringLiteral("users%1.vrd").arg(backups.size())));
        CopyDatabaseTo(data.db(), backups.back(), false);
        auto damaged = Db::openSqliteFile(backups.back(), false);
        damaged->exec(QStringLiteral("update cq_user set FPassword=? where FIfAdmin=1"),
                      {c.stored});
        if (c.extra) {
            const QString extra = QString::fromUtf8(c.extra);
            damaged->exec(extra, extra.contains(QLatin1Char('?')) ? Params{argon} : Params{});
        }
    }
    db.reset();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::vector<Msg::Record> told = restoreOverCurrent(backups[i]);
        ASSERT_EQ(told.size(), 2u);
        ASSERT_TRUE(data.connected());
        if (!cases[i].login) {
            EXPECT_EQ(told.back().text, QString::fromUtf8(cases[i].refusal));
            EXPECT_EQ(told.back().kind, Msg::Kind::Error);
            EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
            continue;
        }
        EXPECT_EQ(told.back().kind, Msg::Kind::Info)
            << told.back().text.toStdString() << told.back().detail.toStdString();
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("备份时的公司"));
        const QStringList login = QString::fromUtf8(cases[i].login).split(QLatin1Char('/'));
        const auto user = CheckLogin(data.db(), login[0], login[1]);
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->IfAdmin, QStringLiteral("1"));
    }
    db = database->connect();
}

// The program's own reads beside its windows neither block a restore or a compaction nor are
// blamed as another program: their connections are closed first, and the window reads again
// afterwards.
TEST_F(SqliteBackupTest, AnOpenListWindowDoesNotBlockRestoreOrCompaction)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("备份时的公司"));
    const QString backup = file(QStringLiteral("b.vrd"));
    CopyDatabaseTo(data.db(), backup, false);
    setParameter(*db, "COMPANYNAME", QStringLiteral("现在的公司"));
    db.reset();

    const ReadsBeside beside;
    auto list = std::make_unique<Tfrmsalebillmanagement>();
    list->show();
    RunUntil([&list] { return !Reading(*list); });
    ASSERT_FALSE(Reading(*list));

    restoreAsked(backup);
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("备份时的公司"));

    list->sbsearch->click();
    RunUntil([&list] { return !Reading(*list); });
    {
        Msg::Script messages;
        trigger("nrepair");
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(kCompactSucceededText)})
            << (messages.records().empty() ? std::string()
                                           : messages.records()[0].detail.toStdString());
    }
    list->sbsearch->click();
    RunUntil([&list] { return !Reading(*list); });
    EXPECT_FALSE(Reading(*list));
    list.reset();
    db = database->connect();
}

// A copy taken by hand while a program used the database keeps its latest changes in the
// write-ahead log beside it: the restore takes the log in with the file, and leaves both chosen
// files as they were.
TEST_F(SqliteBackupTest, RestoreOfAHandCopyTakesInTheLogBesideIt)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("备份时的公司"));
    const QString running = file(QStringLiteral("running.db"));
    CopyDatabaseTo(data.db(), running, false);
    const QString copy = file(QStringLiteral("hand.vrd"));
    {
        // The other program's latest changes are still in its log when its files are copied.
        auto other = Db::openSqliteFile(running);
        setParameter(*other, "COMPANYNAME", QStringLiteral("日志里的公司"));
        other->exec(QStringLiteral("create table zz_logged(v text)"));
        Db::Transaction t(*other);
        for (int i = 0; i < 200; ++i)
            other->exec(QStringLiteral("insert into zz_logged(v) values(?)"),
                        {QStringLiteral("行%1").arg(i)});
        t.commit();
        ASSERT_GT(QFileInfo(running + QStringLiteral("-wal")).size(), 0);
        ASSERT_TRUE(QFile::copy(running, copy));
        ASSERT_TRUE(QFile::copy(running + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
    }
    const QByteArray copied = readFile(copy);
    const QByteArray log = readFile(copy + QStringLiteral("-wal"));
    {
        // The copy's file alone does not hold them.
        const QString alone = file(QStringLiteral("alone.db"));
        ASSERT_TRUE(writeFile(alone, copied));
        EXPECT_EQ(parameter(*Db::openSqliteFile(alone, false), "COMPANYNAME"),
                  QStringLiteral("备份时的公司"));
    }

    db.reset();
    const std::vector<Msg::Record> told = restoreOverCurrent(copy);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back().text,
              QStringLiteral("数据恢复完成。现在使用的是备份文件【hand.vrd】中的数据。"))
        << told.back().detail.toStdString();
    ASSERT_TRUE(data.connected());
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("日志里的公司"));
    EXPECT_EQ(data.db().scalar(QStringLiteral("select count(*) from zz_logged")).toInt(), 200);
    EXPECT_EQ(readFile(copy), copied);
    EXPECT_EQ(readFile(copy + QStringLiteral("-wal")), log);
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-shm")));
    const QStringList beside = QDir(QFileInfo(databaseFile()).absolutePath())
                                   .entryList({QStringLiteral("*.restor*")}, QDir::Files);
    EXPECT_TRUE(beside.isEmpty()) << beside.join(QLatin1Char(' ')).toStdString();
    db = database->connect();
}

// Whatever SQLite would leave out of a hand copy's log is data of the copy lost without a word,
// and another copy's log would be laid over the file (the newer file's changes going back to
// older ones): such a copy is refused, the database left byte for byte as it was. The same
// copy with its log whole is restored with the log's changes.
TEST_F(SqliteBackupTest, RestoreRefusesAHandCopyWhoseLogIsDamagedOrAnotherCopys)
{
    const QString running = file(QStringLiteral("running.db"));
    CopyDatabaseTo(data.db(), running, false);
    // Monday the other program saves a bill and more, and its files are copied while it runs.
    const HandCopy monday = copiedWhileRunning(running, [](Db &other) {
        setParameter(other, "COMPANYNAME", QStringLiteral("星期一的公司"));
        other.exec(QStringLiteral("create table zz_logged(v text)"));
        Db::Transaction t(other);
        for (int i = 0; i < 200; ++i)
            other.exec(QStringLiteral("insert into zz_logged(v) values(?)"),
                       {QStringLiteral("行%1").arg(i)});
        t.commit();
    });
    // Tuesday, after a restart, it saves more; only the file is copied over Monday's.
    const QByteArray tuesday = [&running] {
        {
            auto other = Db::openSqliteFile(running);
            setParameter(*other, "COMPANYNAME", QStringLiteral("星期二的公司"));
            other->exec(QStringLiteral("insert into zz_logged(v) values('星期二')"));
        }
        return readFile(running);
    }();
    // A log of a database with pages of another size.
    const QByteArray smallPages = [this] {
        const QString path = file(QStringLiteral("small.db"));
        auto small = Db::openSqliteFileAsFound(path);
        small->exec(QStringLiteral("PRAGMA page_size = 1024"));
        small->exec(QStringLiteral("create table zz_small(v text)"));
        small->scalarText(QStringLiteral("PRAGMA journal_mode = WAL"));
        small->exec(QStringLiteral("insert into zz_small(v) values('x')"));
        return readFile(path + QStringLiteral("-wal"));
    }();
    const LogFrames frames(monday.log);
    ASSERT_GT(frames.count, 4);
    ASSERT_EQ(monday.log.size(), frames.at(frames.count));
    const qsizetype firstCommit = firstCommitFrame(monday.log);
    ASSERT_GE(firstCommit, 0);
    ASSERT_LT(firstCommit + 2, frames.count);

    // A log whose end was caught half-written (SQLite would drop the transaction there, or the
    // commits lost with the log's end) is refused with what to do about it.
    const char *const damagedText = kRestoreBadLogText;
    const char *const cutText = kRestoreLogCutText;
    struct Case {
        const char *what;
        QByteArray file;
        QByteArray log;
        const char *text;
    };
    const Case cases[] = {
        {"a byte flipped in a page in the log", monday.file,
         flipped(monday.log, frames.at(frames.count / 2) + 24 + frames.size / 2), damagedText},
        {"a byte flipped in the last frame's header", monday.file,
         flipped(monday.log, frames.at(frames.count - 1) + 2), cutText},
        {"the log's header not a log's", monday.file, flipped(monday.log, 0), damagedText},
        {"the log's header checksum broken", monday.file, flipped(monday.log, 13), damagedText},
        {"the log cut in the middle of a frame", monday.file,
         monday.log.left(frames.at(frames.count / 2) + frames.size / 2), cutText},
        {"a log of pages of another size", monday.file, smallPages, damagedText},
        {"the log of an older copy beside a newer file", tuesday, monday.log, damagedText},
        // What a file system leaves after a crash, or a copy that fills holes: SQLite would take
        // the commits before the zeros.
        {"frames in the middle filled with zeros, the size kept", monday.file,
         zeroed(monday.log, frames.count / 2, frames.count / 2 + 2), damagedText},
        {"every frame after the first commit filled with zeros", monday.file,
         zeroed(monday.log, firstCommit + 1, frames.count), damagedText},
    };
    std::vector<QString> chosen;
    for (const Case &c : cases) {
        chosen.push_back(file(QStringLiteral("hand%1.vrd").arg(chosen.size())));
        ASSERT_TRUE(writeFile(chosen.back(), c.file));
        ASSERT_TRUE(writeFile(chosen.back() + QStringLiteral("-wal"), c.log));
    }
    db.reset();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QByteArray live = readFile(databaseFile());
        const std::vector<Msg::Record> told = restoreOverCurrent(chosen[i]);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told.back().text, QString::fromUtf8(cases[i].text))
            << told.back().detail.toStdString();
        EXPECT_EQ(told.back().kind, Msg::Kind::Error);
        ASSERT_TRUE(data.connected());
        EXPECT_EQ(readFile(databaseFile()), live);
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
        EXPECT_EQ(readFile(chosen[i]), cases[i].file);
        EXPECT_EQ(readFile(chosen[i] + QStringLiteral("-wal")), cases[i].log);
    }
    db = database->connect();
    EXPECT_EQ(logCount(QStringLiteral("数据恢复"), QStringLiteral("进入功能")), 0);
    db.reset();

    // Monday's copy as it was taken.
    const QString whole = file(QStringLiteral("whole.vrd"));
    ASSERT_TRUE(writeFile(whole, monday.file));
    ASSERT_TRUE(writeFile(whole + QStringLiteral("-wal"), monday.log));
    const std::vector<Msg::Record> told = restoreOverCurrent(whole);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back().kind, Msg::Kind::Info) << told.back().detail.toStdString();
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("星期一的公司"));
    EXPECT_EQ(data.db().scalar(QStringLiteral("select count(*) from zz_logged")).toInt(), 200);
    db = database->connect();
}

// A hand copy's log holds what was written onto the file as it was copied. Copied over that
// file later, the same database's newer file, whose changes since SQLite never marks on page 1,
// is still that database: taken in over it, the log would bring back Monday's pages over
// Tuesday's changes, and SQLite checks nothing of that. Such a copy is refused, the database
// left byte for byte as it was: for each kind of later change, with the program started again
// in between or not, the file copied with its times or not.
TEST_F(SqliteBackupTest, RestoreRefusesAFileThatChangedAfterItsLogWasCopied)
{
    const Shop shop = stockTheShop(*db);
    const std::vector<Later> kinds = laterChanges(shop);
    struct Case {
        const Later *later;
        bool restarted; // the program started again between the copy and the change
        bool timesKept; // the file copied with its modification time
        // Monday's log holds the price change alone (after what the program writes as it
        // starts): the last edit before the copy is all there is, and nothing of the log stands
        // in the later file as the log left it.
        bool priceAlone = false;
    };
    std::vector<Case> cases;
    for (size_t k = 0; k < kinds.size(); ++k)
        for (bool restarted : {false, true})
            cases.push_back({&kinds[k], restarted, (k + restarted) % 2 == 1});
    for (bool restarted : {false, true})
        cases.push_back({&kinds[0], restarted, !restarted});
    for (bool restarted : {false, true})
        for (bool timesKept : {false, true})
            cases.push_back({&kinds[0], restarted, timesKept, true});

    std::vector<ChosenCopy> chosen;
    for (const Case &c : cases) {
        const auto trace =
            QStringLiteral("%1%2%3%4")
                .arg(QString::fromUtf8(c.later->what),
                     c.restarted ? QStringLiteral(", restarted") : QString(),
                     c.timesKept ? QStringLiteral(", times kept") : QString(),
                     c.priceAlone ? QStringLiteral(", the price alone on Monday") : QString());
        SCOPED_TRACE(trace.toStdString());
        const QString running = file(QStringLiteral("running%1.db").arg(chosen.size()));
        const QString copy = file(QStringLiteral("hand%1.vrd").arg(chosen.size()));
        CopyDatabaseTo(data.db(), running, false);
        {
            auto other = Db::openSqliteFile(running);
            if (c.priceAlone)
                setPrice(*other, shop.priced, QStringLiteral("11"));
            else
                monday(*other, shop);
            // Its files copied while it runs.
            ASSERT_TRUE(writeFile(copy, readFile(running)));
            ASSERT_TRUE(writeFile(copy + QStringLiteral("-wal"),
                                  readFile(running + QStringLiteral("-wal"))));
            if (c.restarted) {
                other.reset();
                other = Db::openSqliteFile(running);
            }
            c.later->change(*other);
        }
        // The program closed; its file alone is copied over the copy, the old log left beside.
        ASSERT_FALSE(QFileInfo::exists(running + QStringLiteral("-wal")));
        ASSERT_TRUE(writeFile(copy, readFile(running)));
        if (c.timesKept) {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QFileInfo(running).lastModified(),
                                      QFileDevice::FileModificationTime));
        }
        // Taken in by SQLite, Monday's log loses Tuesday's change; the file alone has it.
        const QString taken = file(QStringLiteral("taken%1.db").arg(chosen.size()));
        ASSERT_TRUE(writeFile(taken, readFile(copy)));
        ASSERT_TRUE(
            writeFile(taken + QStringLiteral("-wal"), readFile(copy + QStringLiteral("-wal"))));
        EXPECT_FALSE(c.later->holds(*Db::openSqliteFile(taken, false)));
        EXPECT_TRUE(c.later->holds(*Db::openSqliteFile(running, false)));
        EXPECT_EQ(integrity(taken), QStringLiteral("ok"));
        chosen.push_back(chosenCopy(copy));
    }

    db.reset();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].later->what) + (cases[i].restarted ? ", restarted" : "") +
                     (cases[i].priceAlone ? ", the price alone on Monday" : ""));
        expectRefusedAsAnotherFilesLog(chosen[i]);
        EXPECT_EQ(priceOf(data.db(), shop.priced), 10.0);
    }
    db = database->connect();
}

// The price case as the user meets it: the files copied to a folder while the program ran on
// Monday, when the price had gone from 10 to 11; on Tuesday the price became 12.5, the program
// was closed and the database file alone copied over the copy. The restore from the menu says
// the log is not that file's and changes nothing; the copy as taken on Monday is restored with
// what its log holds.
TEST_F(SqliteBackupTest, AHandCopysLogDoesNotTakeAPriceBackOverItsNewerFile)
{
    const Shop shop = stockTheShop(*db);
    const QString running = file(QStringLiteral("vorda.db"));
    CopyDatabaseTo(data.db(), running, false);
    ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("备份")));
    const QString copy = file(QStringLiteral("备份/vorda.db"));
    {
        auto other = Db::openSqliteFile(running);
        setPrice(*other, shop.priced, QStringLiteral("11"));
        ASSERT_TRUE(QFile::copy(running, copy));
        ASSERT_TRUE(QFile::copy(running + QStringLiteral("-wal"), copy + QStringLiteral("-wal")));
    }
    const QByteArray mondayFile = readFile(copy);
    const QByteArray mondayLog = readFile(copy + QStringLiteral("-wal"));
    {
        auto other = Db::openSqliteFile(running);
        setPrice(*other, shop.priced, QStringLiteral("12.5"));
        logged(*other, "星期二", "编辑产品");
    }
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QFile::copy(running, copy));
    const QByteArray tuesdayFile = readFile(copy);

    db.reset();
    const QByteArray live = readFile(databaseFile());
    std::vector<Msg::Record> told = restoreOverCurrent(copy);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back().text, QString::fromUtf8(kRestoreBadLogText))
        << told.back().text.toStdString() << told.back().detail.toStdString();
    EXPECT_EQ(told.back().kind, Msg::Kind::Error);
    ASSERT_TRUE(data.connected());
    EXPECT_EQ(readFile(databaseFile()), live);
    EXPECT_EQ(priceOf(data.db(), shop.priced), 10.0);
    EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
    EXPECT_EQ(readFile(copy), tuesdayFile);
    EXPECT_EQ(readFile(copy + QStringLiteral("-wal")), mondayLog);

    ASSERT_TRUE(writeFile(copy, mondayFile));
    told = restoreOverCurrent(copy);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back().kind, Msg::Kind::Info) << told.back().detail.toStdString();
    EXPECT_EQ(priceOf(data.db(), shop.priced), 11.0);
    db = database->connect();
}

// The program whose files are copied by hand and which is then killed (test
// SqliteBackupTest.AKilledProgramsLogFoldedByAStartThatOnlyReadsIsRefused runs it). Its
// instructions: database|class|priced product|doomed product|later change.
const char *const kKilledProgramVariable = "VORDA_KILLED_PROGRAM";

TEST(KilledProgram, Run)
{
    const QString instructions = qEnvironmentVariable(kKilledProgramVariable);
    if (instructions.isEmpty())
        GTEST_SKIP() << "run by SqliteBackupTest."
                        "AKilledProgramsLogFoldedByAStartThatOnlyReadsIsRefused only";
    const QStringList parts = instructions.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 5);
    const Shop shop{parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
    auto other = Db::openSqliteFile(parts[0]);
    monday(*other, shop);
    test::say(QStringLiteral("COPY"));
    // Until the files are copied.
    for (int c = std::fgetc(stdin); c != '\n' && c != EOF; c = std::fgetc(stdin)) {
    }
    laterChanges(shop).at(parts[4].toInt()).change(*other);
    test::say(QStringLiteral("CHANGED"));
    // Killed here: the connection is never closed, its log never folded.
    while (std::fgetc(stdin) != EOF) {
    }
    std::_Exit(3);
}

// The program killed after its files were copied by hand, with a change made after the copy;
// the next start reads (a login given up, or a login and exit) and closes, folding the killed
// program's log into the file. The file alone is copied over the copy, the old log beside it:
// taken in, the log would undo the change. The restore refuses, the database byte for byte as
// it was, for each kind of change.
TEST_F(SqliteBackupTest, AKilledProgramsLogFoldedByAStartThatOnlyReadsIsRefused)
{
    const Shop shop = stockTheShop(*db);
    const std::vector<Later> kinds = laterChanges(shop);
    std::vector<ChosenCopy> chosen;
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(kinds[k].what);
        const QString running = file(QStringLiteral("killed%1.db").arg(k));
        const QString copy = file(QStringLiteral("killed%1.vrd").arg(k));
        CopyDatabaseTo(data.db(), running, false);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKilledProgramVariable),
                   QStringList{running, QString::number(shop.classId), QString::number(shop.priced),
                               QString::number(shop.doomed), QString::number(k)}
                       .join(QLatin1Char('|')));
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=KilledProgram.Run")});
        ASSERT_TRUE(program.waitForStarted(60000));
        test::ProbeLines said;
        QByteArray out;
        ASSERT_TRUE(said.waitFor(program, "COPY", &out))
            << out.toStdString() << program.readAllStandardError().toStdString();
        ASSERT_TRUE(writeFile(copy, readFile(running)));
        ASSERT_TRUE(
            writeFile(copy + QStringLiteral("-wal"), readFile(running + QStringLiteral("-wal"))));
        program.write("\n");
        ASSERT_TRUE(said.waitFor(program, "CHANGED", &out))
            << out.toStdString() << program.readAllStandardError().toStdString();
        program.kill();
        ASSERT_TRUE(program.waitForFinished(60000));
        ASSERT_GT(QFileInfo(running + QStringLiteral("-wal")).size(), 0);
        {
            auto next = Db::openSqliteFile(running);
            EXPECT_GT(next->scalar(QStringLiteral("select count(*) from cq_user")).toInt(), 0);
        }
        ASSERT_FALSE(QFileInfo::exists(running + QStringLiteral("-wal")));
        ASSERT_TRUE(writeFile(copy, readFile(running)));
        EXPECT_TRUE(kinds[k].holds(*Db::openSqliteFile(running, false)));
        chosen.push_back(chosenCopy(copy));
    }

    db.reset();
    for (size_t k = 0; k < chosen.size(); ++k) {
        SCOPED_TRACE(kinds[k].what);
        expectRefusedAsAnotherFilesLog(chosen[k]);
    }
    db = database->connect();
}

// A log whole and written onto its file is taken in whatever state the copy caught it in: with
// frames of an earlier round of the log past its end, partly copied back into the file already
// (some pages, page 1 among them, and not others), or with the pages of a transaction that never
// committed after its last commit; with a page changed and changed back to how it stood before
// the log, or with the whole log copied back; with its header alone; with the file read while a
// checkpoint copied the log back into it, the copy behind the checkpoint or running past it.
TEST_F(SqliteBackupTest, RestoreTakesInAWholeLogInEveryStateACopyFindsItIn)
{
    const Shop shop = stockTheShop(*db);
    const auto rows = [](Db &other, int count) {
        Db::Transaction t(other);
        for (int i = 0; i < count; ++i)
            other.exec(QStringLiteral("insert into zz_logged(v) values(?)"),
                       {QStringLiteral("行%1").arg(i).repeated(20)});
        t.commit();
    };
    // A transaction as big as the cache lets go of its pages into the log before it ends.
    const auto rolledBack = [](Db &other) {
        other.exec(QStringLiteral("PRAGMA cache_size = 10"));
        other.exec(QStringLiteral("begin"));
        for (int i = 0; i < 400; ++i)
            other.exec(QStringLiteral("insert into zz_logged(v) values(?)"),
                       {QStringLiteral("撤销").repeated(100)});
        other.exec(QStringLiteral("rollback"));
    };
    // The company renamed while a reader holds the state before, then a checkpoint: it copies
    // back what no reader needs and leaves the rest in the log.
    const auto renamedPastAReader = [](Db &other) {
        auto reader = Db::openSqliteFile(other.description());
        reader->exec(QStringLiteral("begin"));
        reader->scalar(QStringLiteral("select count(*) from zz_logged"));
        setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
        other.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        reader->exec(QStringLiteral("rollback"));
    };
    // The file as it stood before the last checkpoint of a case's work.
    QByteArray beforeCheckpoint;
    // Rows in the file, then changed all over it in the log, and the log copied back.
    const auto checkpointedAfter = [&rows, &beforeCheckpoint](Db &other) {
        rows(other, 3000);
        other.foldLog();
        setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
        other.exec(QStringLiteral("update zz_logged set v=v||'改' where rowid%50=0"));
        beforeCheckpoint = readFile(other.description());
        other.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
    };
    struct Case {
        const char *what;
        std::function<void(Db &)> work; // ends with the company "最后的公司"
        int rows;                       // zz_logged's rows then
        // The copy as it was caught, from the files as the work left them.
        std::function<void(HandCopy &)> caught = {};
    };
    const Case cases[] = {
        {"frames of an earlier round past its end",
         [&rows](Db &other) {
             rows(other, 300);
             other.exec(QStringLiteral("PRAGMA wal_checkpoint(RESTART)"));
             setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
         },
         300},
        {"partly copied back while a reader held an older state",
         [&rows, &renamedPastAReader, this](Db &other) {
             setParameter(other, "COMPANYNAME", QStringLiteral("先前的公司"));
             rows(other, 100);
             renamedPastAReader(other);
             // The file alone has the rows' pages and page 1 back, but the parameters' page
             // neither as the reader saw it nor as it is now.
             const QString alone = file(QStringLiteral("alone.db"));
             EXPECT_TRUE(writeFile(alone, readFile(other.description())));
             auto copied = Db::openSqliteFile(alone, false);
             EXPECT_EQ(copied->scalar(QStringLiteral("select count(*) from zz_logged")).toInt(),
                       100);
             EXPECT_NE(parameter(*copied, "COMPANYNAME"), QStringLiteral("先前的公司"));
             EXPECT_NE(parameter(*copied, "COMPANYNAME"), QStringLiteral("最后的公司"));
         },
         100},
        {"a rolled-back transaction's pages after the last commit",
         [&rows, &rolledBack](Db &other) {
             rows(other, 50);
             setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
             const qint64 before = QFileInfo(other.description() + "-wal").size();
             rolledBack(other);
             EXPECT_GT(QFileInfo(other.description() + "-wal").size(), before);
         },
         50},
        {"a rolled-back transaction's pages partly written over by a commit",
         [&rows, &rolledBack](Db &other) {
             rows(other, 50);
             rolledBack(other);
             setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
         },
         50},
        {"a value changed and changed back in place, its page as before the log",
         [&rows](Db &other) {
             setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
             rows(other, 30);
             other.exec(QStringLiteral("update zz_flag set v='开'"));
             other.exec(QStringLiteral("update zz_flag set v='关'"));
             rows(other, 30);
         },
         60},
        {"a price saved by the product editor, its index entries written back unchanged",
         [&rows, &shop](Db &other) {
             setPrice(other, shop.priced, QStringLiteral("11"));
             setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
             rows(other, 20);
         },
         20},
        {"copied back whole, the log still beside",
         [&rows](Db &other) {
             rows(other, 40);
             setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
             rows(other, 40);
             other.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
         },
         80},
        {"partly copied back while a reader held an older state, after many commits",
         [&rows, &renamedPastAReader](Db &other) {
             setParameter(other, "COMPANYNAME", QStringLiteral("先前的公司"));
             for (int i = 0; i < 20; ++i)
                 rows(other, 10);
             renamedPastAReader(other);
         },
         200},
        // SQLite writes a round's header just before its first frames, once the log before is
        // all in the file.
        {"its header alone, the file whole as the round began from it",
         [&rows](Db &other) {
             rows(other, 70);
             setParameter(other, "COMPANYNAME", QStringLiteral("最后的公司"));
             other.foldLog();
             other.exec(QStringLiteral("update zz_flag set v='开'"));
         },
         70, [](HandCopy &copy) { copy.log = copy.log.left(32); }},
        {"the file read while a checkpoint copied the log back: its first pages as before",
         checkpointedAfter, 3000,
         [&beforeCheckpoint](HandCopy &copy) {
             const std::vector<qsizetype> changed = changedPages(beforeCheckpoint, copy.file);
             ASSERT_GE(changed.size(), 3u);
             copy.file = readAcross(beforeCheckpoint, copy.file, changed[changed.size() / 2],
                                    copy.file.size() / 4096);
         }},
        {"the file read while a checkpoint copied the log back, the copy running past it",
         checkpointedAfter, 3000,
         [&beforeCheckpoint](HandCopy &copy) {
             const std::vector<qsizetype> changed = changedPages(beforeCheckpoint, copy.file);
             ASSERT_GE(changed.size(), 3u);
             copy.file = readAcross(beforeCheckpoint, copy.file, changed[changed.size() / 3],
                                    changed[changed.size() * 2 / 3]);
         }},
    };
    std::vector<QString> chosen;
    for (const Case &c : cases) {
        const QString running = file(QStringLiteral("running%1.db").arg(chosen.size()));
        CopyDatabaseTo(data.db(), running, false);
        {
            auto setup = Db::openSqliteFile(running);
            setup->exec(QStringLiteral("create table zz_logged(v text)"));
            setup->exec(QStringLiteral("create table zz_flag(v text)"));
            setup->exec(QStringLiteral("insert into zz_flag(v) values('关')"));
        }
        HandCopy copy = copiedWhileRunning(running, c.work);
        if (c.caught)
            c.caught(copy);
        chosen.push_back(file(QStringLiteral("hand%1.vrd").arg(chosen.size())));
        ASSERT_TRUE(writeFile(chosen.back(), copy.file));
        ASSERT_TRUE(writeFile(chosen.back() + QStringLiteral("-wal"), copy.log));
    }
    db.reset();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::vector<Msg::Record> told = restoreOverCurrent(chosen[i]);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told.back().kind, Msg::Kind::Info)
            << told.back().text.toStdString() << told.back().detail.toStdString();
        ASSERT_TRUE(data.connected());
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("最后的公司"));
        EXPECT_EQ(data.db().scalar(QStringLiteral("select count(*) from zz_logged")).toInt(),
                  cases[i].rows);
    }
    db = database->connect();
}

// An administrator who loses his right at another workstation while he chooses the backup and
// reads the question restores nothing: the right is checked again as the database is replaced.
// Nor does a compaction begun after the loss go on.
TEST_F(SqliteBackupTest, AnAdministratorWhoLostTheRightNeitherRestoresNorCompacts)
{
    setParameter(*db, "COMPANYNAME", QStringLiteral("备份时的公司"));
    const QString backup = file(QStringLiteral("b.vrd"));
    CopyDatabaseTo(data.db(), backup, false);
    const QByteArray backupBytes = readFile(backup);
    // Space for the compaction to give back.
    db->exec(QStringLiteral("create table zz_bulk(v text)"));
    {
        Db::Transaction t(*db);
        for (int i = 0; i < 2000; ++i)
            db->exec(QStringLiteral("insert into zz_bulk(v) values(?)"),
                     {QString(200, QLatin1Char('x'))});
        t.commit();
    }
    db->exec(QStringLiteral("delete from zz_bulk"));
    db.reset();

    int managers = 0;
    for (const Demotion &demotion : kDemotions) {
        SCOPED_TRACE(demotion.how);
        // An administrator of his own: the shipped one stays.
        const QString name = QStringLiteral("经理%1").arg(++managers);
        data.db().exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,"
                                      "FIfAdmin) values(?,?,'',1,1)"),
                       {name, name});
        const qint64 manager =
            data.db()
                .scalar(QStringLiteral("select FUserID from cq_user where FUserName=?"), {name})
                .toLongLong();
        SetCurrentUser(name, QString::number(manager), QStringLiteral("1"));
        setParameter(data.db(), "COMPANYNAME", QStringLiteral("现在的公司"));
        {
            FileDialogs::Script dialogs;
            Msg::Script messages;
            messages.answer(true);
            dialogs.answer(backup);
            // Another workstation, while the question is read: it connects, demotes, leaves.
            messages.onAsked([&](const Msg::Record &) {
                database->connect()->exec(QString::fromLatin1(demotion.statement), {manager});
            });
            trigger("nrestore");
            ASSERT_EQ(messages.records().size(), 2u);
            EXPECT_EQ(messages.records().back().text, kRefused)
                << messages.records().back().detail.toStdString();
            EXPECT_EQ(messages.records().back().kind, Msg::Kind::Info);
        }
        ASSERT_TRUE(data.connected());
        EXPECT_EQ(parameter(data.db(), "COMPANYNAME"), QStringLiteral("现在的公司"));
        EXPECT_EQ(data.db().scalarText(QStringLiteral("PRAGMA integrity_check")),
                  QStringLiteral("ok"));
        EXPECT_EQ(readFile(backup), backupBytes);
        const QStringList beside = QDir(QFileInfo(databaseFile()).absolutePath())
                                       .entryList({QStringLiteral("*.restor*")}, QDir::Files);
        EXPECT_TRUE(beside.isEmpty()) << beside.join(QLatin1Char(' ')).toStdString();

        data.db().foldLog();
        const qint64 size = QFileInfo(databaseFile()).size();
        EXPECT_THROW(CompactDatabase(data.db()), PermissionRefused);
        EXPECT_EQ(QFileInfo(databaseFile()).size(), size) << "compacted";
        ASSERT_TRUE(data.connected());
    }
    db = database->connect();
    EXPECT_EQ(logCount(QStringLiteral("数据恢复"), QStringLiteral("进入功能")), 0);
    // Still an administrator, the same compaction goes through.
    loginAs(QStringLiteral("系统管理员"));
    const qint64 size = QFileInfo(databaseFile()).size();
    EXPECT_TRUE(CompactDatabase(data.db()));
    EXPECT_LT(QFileInfo(databaseFile()).size(), size);
}
