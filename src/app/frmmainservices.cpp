/*
 * Turns the main window's service menu items into calls of their helpers (skin choice, update
 * check, link opening) and reports each outcome in a message box owned by `owner`.
 * OpenExternalLink is the common path of the help page and of the download page of a newer
 * version. ReplaceMainPicture shows the chosen PNG at once and, when the database is connected,
 * stores it inside a write action. If that store throws, it puts the earlier picture back on the
 * label.
 */
#include "app/frmmainservices.h"

#include "app/Skins.h"
#include "app/UpdateCheck.h"
#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/MakerContacts.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "ui/Msg.h"
#include "ui/PhotoImage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

namespace vorda {

namespace {

const char *const kNoBrowserText = "无法打开浏览器或邮件程序，请手动访问：";
const char *const kUpdateNewerText = "发现新版本（发布日期：%1）。\n是否打开下载页面？";
const char *const kUpdateCurrentText = "当前已是最新版本，无需升级。";
const char *const kUpdateUnreachableText = "无法连接升级服务器，请检查网络连接后再试。";
const char *const kUpdateNoInfoText = "升级服务器上没有找到升级信息文件。";
const char *const kUpdateBadInfoText = "升级信息文件的内容无法识别。";
const char *const kPictureUnreadableText = "所选文件不是可以读取的图片。";

} // namespace

// Returns false only after the warning has shown the address; the callers in this file ignore the
// result.
bool OpenExternalLink(const QUrl &url, QWidget *owner)
{
    if (QDesktopServices::openUrl(url))
        return true;
    Msg::warning(QString::fromUtf8(kNoBrowserText) + url.toDisplayString(), owner);
    return false;
}

void SkinItemClick(int n, QWidget *owner)
{
    // A NotFound choice shows no message at all.
    switch (ChooseSkin(n)) {
    case SkinChoice::SkinsOff:
        Msg::info(QString::fromUtf8(kSkinsOffText), owner);
        break;
    case SkinChoice::Chosen:
        Msg::info(QString::fromUtf8(kSkinChosenText), owner);
        break;
    case SkinChoice::NotFound:
        break;
    }
}

void nhelpfileClick(QWidget *owner)
{
    OpenExternalLink(QUrl(QString::fromLatin1(maker::kHelpPage)), owner);
}

void NUPDATEClick(QWidget *owner)
{
    // The wait cursor is restored before any message box opens, so the dialogs below never show
    // it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const UpdateCheckResult result = CheckForUpdate(SysParas.UPDATEINF, SysParas.UPDATEDATE);
    QApplication::restoreOverrideCursor();

    switch (result.state) {
    case UpdateState::Newer: {
        const QString date = result.info.date.toString(QLatin1String(kShortDateFormat));
        // Declining the question returns without opening the page.
        if (!Msg::ask(QString::fromUtf8(kUpdateNewerText).arg(date), owner))
            return;
        // Opening the page installs nothing: the next check offers this version again until
        // the program is a release of that date or later.
        OpenExternalLink(result.info.page, owner);
        return;
    }
    case UpdateState::Current:
        Msg::info(QString::fromUtf8(kUpdateCurrentText), owner);
        return;
    case UpdateState::Unreachable:
        // Each failure state passes result.detail as the second text of the error box.
        Msg::error(QString::fromUtf8(kUpdateUnreachableText), result.detail, owner);
        return;
    case UpdateState::NoInfoFile:
        Msg::error(QString::fromUtf8(kUpdateNoInfoText), result.detail, owner);
        return;
    case UpdateState::BadInfoFile:
        Msg::error(QString::fromUtf8(kUpdateBadInfoText), result.detail, owner);
        return;
    }
}

void ReplaceMainPicture(QWidget *owner, QLabel *image, const QString &storedName)
{
    // The right is checked before the file dialog, so a user without it never sees the dialog.
    if (!CheckPermission(0)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), owner);
        return;
    }
    const QString path =
        FileDialogs::getOpenFileName(owner, QStringLiteral("更换图片"), SysParas.ExePath,
                                     QStringLiteral("PNG格式 (*.PNG *.png)"));
    // An empty path ends quietly, and isFile also turns away folders and files that are gone by
    // now.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QPixmap picture(path);
    if (picture.isNull()) {
        Msg::error(QString::fromUtf8(kPictureUnreadableText), path, owner);
        return;
    }
    // Without a connected database the picture is only shown and nothing is stored.
    if (!frmData || !frmData->connected()) {
        image->setPixmap(picture);
        return;
    }
    // The pictures are shared by every workstation: the right is checked again as the picture
    // is stored, since it may have been withdrawn while the file was being chosen.
    const QPixmap before = image->pixmap();
    // SavePhotoFromImage is given the label, not the pixmap, so the new picture has to be on it
    // first.
    image->setPixmap(picture);
    try {
        Db &db = frmData->db();
        RunWriteAction(db, [&] {
            // A refused right throws inside the write action and ends in the catch below, like a
            // failed save.
            RequireAdministrator(db);
            SavePhotoFromImage(db, storedName, image);
        });
    } catch (const std::exception &e) {
        image->setPixmap(before);
        Msg::failure(e, owner);
    }
}

} // namespace vorda
