#pragma once
// The skin menu of the main window: nine window skins, each a style sheet of our own in the
// folder skin/ of the program folder (the last three may also lie in the program folder
// itself). Choosing one records it in setting.ini ([DATA] SKINNAME); the login window applies
// it at the next start when skins are switched on.

#include <QString>

namespace vorda {

inline constexpr int kSkinCount = 9;
inline constexpr const char *kSkinsOffText = "系统已被设置为不使用皮肤功能，请先开启皮肤功能！ ";
inline constexpr const char *kSkinChosenText = "重启本程序或者下次开启本程序后生效！ ";

// Caption of skin item n (1 to 9): "银装素裹" … "略施粉黛".
QString SkinCaption(int n);
// Menu item name of skin n: "skin01" … "skin09".
QString SkinItemName(int n);
// File of skin n: "skin01.qss" … "skin09.qss".
QString SkinFileName(int n);

enum class SkinChoice {
    SkinsOff, // the parameter "是否使用皮肤功能" is "0": nothing written
    Chosen,   // the file was found and SKINNAME written
    NotFound, // no such file where it may lie: nothing written
};

// Skin item n chosen: looks for its file (skin/ under SysParas.ExePath, for items 7 to 9 also
// ExePath itself) and records it. Throws IniWriteError when setting.ini cannot be written.
SkinChoice ChooseSkin(int n);

} // namespace vorda
