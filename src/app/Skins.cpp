/*
 * Maps a skin number from 1 to kSkinCount to its caption, menu item name and style-sheet file
 * name, and records a chosen skin in the settings. ChooseSkin checks the skin switch first, then
 * the range, then looks for the file in skin/ under the program path and, from
 * kFirstSkinBesideProgram on, beside the program as well.
 */
#include "app/Skins.h"

#include "base/Ini.h"
#include "base/SysParas.h"

#include <QFileInfo>

namespace vorda {

namespace {

// Indexed by item number minus one, so the order here is the order of the menu items.
const char *const kCaptions[kSkinCount] = {
    "银装素裹", "蓝色妖娆", "现代节奏", "田野风光", "钢铁战士",
    "绿色快车", "蓝色情调", "蔚蓝天空", "略施粉黛",
};

// Skins 7 to 9 were once delivered beside the program rather than in skin/.
constexpr int kFirstSkinBesideProgram = 7;

} // namespace

QString SkinCaption(int n)
{
    // Any number outside 1 to kSkinCount gives an empty caption rather than reading past the
    // table.
    return n >= 1 && n <= kSkinCount ? QString::fromUtf8(kCaptions[n - 1]) : QString();
}

QString SkinItemName(int n)
{
    // Zero-padded to two digits, so 3 becomes "skin03".
    return QStringLiteral("skin%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString SkinFileName(int n)
{
    return SkinItemName(n) + QStringLiteral(".qss");
}

SkinChoice ChooseSkin(int n)
{
    // Only the exact text "0" switches skins off; any other value leaves them on.
    if (SysParas.USESKIN == QLatin1String("0"))
        return SkinChoice::SkinsOff;
    if (n < 1 || n > kSkinCount)
        return SkinChoice::NotFound;
    const QString file = SkinFileName(n);
    const bool found =
        QFileInfo(SysParas.ExePath + QStringLiteral("skin/") + file).isFile() ||
        (n >= kFirstSkinBesideProgram && QFileInfo(SysParas.ExePath + file).isFile());
    if (!found)
        return SkinChoice::NotFound;
    // Only the bare file name is stored, not the folder it was found in.
    WriteIniString(IniKeys::DataSkinName, file);
    return SkinChoice::Chosen;
}

} // namespace vorda
