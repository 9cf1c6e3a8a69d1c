// Pictures stored in cq_doc_photo and their working copies in gif/.

#include "TestDb.h"

#include "base/Pictures.h"
#include "base/ProgramFolder.h"
#include "base/SysParas.h"
#include "ui/PhotoImage.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>

using namespace vorda;
using vorda::test::SchemaDbTest;
using vorda::test::TempProgramFolder;

namespace {

class PicturesTest : public SchemaDbTest {
protected:
    TempProgramFolder folder;

    void writeWorkingCopy(const QString &name, const QByteArray &bytes)
    {
        QFile f(PhotoWorkingPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readWorkingCopy(const QString &name)
    {
        QFile f(PhotoWorkingPath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int rows(const QString &name)
    {
        return db->scalar("select count(*) from cq_doc_photo where upper(FName)=upper(?)", {name})
            .toInt();
    }
};

} // namespace

TEST_F(PicturesTest, StoringTwiceKeepsOneRowFoundAgainIgnoringCase)
{
    EXPECT_EQ(PhotoWorkingPath("mainlogo.PNG"), folder.path() + "gif/mainlogo.PNG");
    const QByteArray first("\x89PNG first", 10);
    const QByteArray second("\x89PNG second\0tail", 16);
    writeWorkingCopy("mainlogo.PNG", first);
    ASSERT_TRUE(StorePhotoFromFile(*db, "mainlogo.PNG"));
    writeWorkingCopy("MAINLOGO.png", second);
    ASSERT_TRUE(StorePhotoFromFile(*db, "MAINLOGO.png"));
    EXPECT_EQ(rows("mainlogo.png"), 1);

    QFile::remove(PhotoWorkingPath("MainLogo.Png"));
    EXPECT_EQ(LoadPhotoToFile(*db, "MainLogo.Png"), PhotoLoad::Written);
    EXPECT_EQ(readWorkingCopy("MainLogo.Png"), second); // binary content intact
}

TEST_F(PicturesTest, NoStoredPictureWritesNoFile)
{
    EXPECT_EQ(LoadPhotoToFile(*db, "11.PNG"), PhotoLoad::Missing);
    EXPECT_FALSE(QFile::exists(PhotoWorkingPath("11.PNG")));
    // A row without content is no picture either.
    ASSERT_TRUE(StorePhotoFromFile(*db, "empty.gif")); // no working copy: the row alone
    EXPECT_EQ(rows("empty.gif"), 1);
    EXPECT_EQ(LoadPhotoToFile(*db, "empty.gif"), PhotoLoad::Missing);
    EXPECT_FALSE(QFile::exists(PhotoWorkingPath("empty.gif")));
}

TEST_F(PicturesTest, NamesWithAFolderPartAreRefused)
{
    QDir().mkpath(folder.path() + "data");
    for (const QString name : {"../data/evil.png", "a/b.png", "..", "", "c\\d.png"}) {
        EXPECT_FALSE(StorePhotoFromFile(*db, name)) << name.toStdString();
        EXPECT_EQ(LoadPhotoToFile(*db, name), PhotoLoad::Failed) << name.toStdString();
    }
    EXPECT_EQ(db->scalar("select count(*) from cq_doc_photo where FName like '%/%'").toInt(), 0);
    EXPECT_FALSE(QFile::exists(folder.path() + "data/evil.png"));
}

TEST_F(PicturesTest, TheCompanyLogoIsWrittenWhenTheParametersLoad)
{
    writeWorkingCopy("COMLOGO.gif", "GIF89a logo");
    ASSERT_TRUE(StorePhotoFromFile(*db, "COMLOGO.gif"));
    QFile::remove(PhotoWorkingPath("COMLOGO.gif"));
    LoadCompanyLogo(*db);
    EXPECT_EQ(readWorkingCopy("COMLOGO.gif"), "GIF89a logo");

    QFile::remove(PhotoWorkingPath("COMLOGO.gif"));
    const TSysParas saved = SysParas;
    LoadSysParas(*db);
    SysParas = saved;
    EXPECT_EQ(readWorkingCopy("COMLOGO.gif"), "GIF89a logo");
}

TEST_F(PicturesTest, PictureControlsRoundTripThroughTheDatabase)
{
    QLabel source;
    QPixmap red(4, 4);
    red.fill(Qt::red);
    source.setPixmap(red);
    // GIF cannot be written here: the picture is kept as PNG under the same name.
    SavePhotoFromImage2(*db, "COMLOGO.gif", &source);
    EXPECT_EQ(rows("comlogo.gif"), 1);

    QFile::remove(PhotoWorkingPath("COMLOGO.gif"));
    QLabel shown;
    LoadPhotoToImage2(*db, "comlogo.GIF", &shown);
    ASSERT_FALSE(shown.pixmap().isNull());
    EXPECT_EQ(shown.pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));

    // No stored picture clears the control and leaves no file.
    LoadPhotoToImage(*db, "11.PNG", &shown);
    EXPECT_TRUE(shown.pixmap().isNull());
    EXPECT_FALSE(QFile::exists(PhotoWorkingPath("11.PNG")));
}
