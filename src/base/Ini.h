#pragma once
// setting.ini: the per-workstation settings file in the program folder (ProgramFolder()).
//
// An ordinary ini file in UTF-8, read and written one key per call; every write reaches the disk
// at once (written to a temporary file and renamed over the old one). A value is the whole text
// after the first "=" of its line, so commas stay part of one value ("张三,李四"). Lines, keys and
// sections the program does not know survive every write. Section and key names compare without
// regard to case, as ini files always did.

#include "base/Db.h"

#include <QString>

#include <stdexcept>

namespace vorda {

class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const QString &message);
};

// One key of setting.ini with its default.
struct IniKey {
    const char *section;
    const char *key;
    const char *defaultValue;
};

// Every key the system keeps in setting.ini.
namespace IniKeys {
// "1": the database is data/vorda.db in the program folder; otherwise [DATA] PATH names it.
inline constexpr IniKey NetType{"NET", "TYPE", "1"};
// SQLite file path or PostgreSQL description of the database.
inline constexpr IniKey DataPath{"DATA", "PATH", ""};
// Last user who logged in, proposed by the login window; before the first login, the first
// administrator that a new database has.
inline constexpr IniKey DataUserName{"DATA", "USERNAME", "系统管理员"};
inline constexpr IniKey DataUseSkin{"DATA", "USESKIN", "0"};
inline constexpr IniKey DataSkinName{"DATA", "SKINNAME", ""};
// Month/day/year of the last online update.
inline constexpr IniKey UpdateDate{"UPDATE", "DATE", "05/08/2013"};
// Valid user names joined by ",".
inline constexpr IniKey SystemUserList{"SYSTEM", "USERLIST", "系统管理员"};
inline constexpr IniKey FormShowStatusBar{"FORMSHOW", "SHOWSTATUSBAR", "1"};
inline constexpr IniKey FormSaleBillPanel{"FORMSHOW", "SALEBILLPANEL", "1"};
inline constexpr IniKey FormSaleBillPanel2{"FORMSHOW", "SALEBILLPANEL2", "1"};
inline constexpr IniKey FormProductExpand{"FORMSHOW", "PRODUCTEXPAND", "1"};
inline constexpr IniKey PrintAutoClose{"PRINT", "AUTOCLOSE", "1"};
inline constexpr IniKey PrintShowDialog{"PRINT", "SHOWDIALOG", "1"};
inline constexpr IniKey PrintOptionPrice{"PRINT", "OPTIONPRICE", ""};
inline constexpr IniKey PrintTemplateName{"PRINT", "TEMPLATENAME", ""};
inline constexpr IniKey LabelPrintFields{"LABELPRINT", "FIELDS", "规格"};
// Plugin libraries not to load, separated by ",": file names, or paths under plugins/. A library
// that made the program crash while it was loaded is added by the program.
inline constexpr IniKey PluginsSkip{"PLUGINS", "SKIP", ""};
} // namespace IniKeys

// ProgramFolder() + "setting.ini".
QString SettingIniPath();

// Why an ini file that exists cannot be used (unreadable, not a file, absurdly large, neither
// UTF-8 nor GBK text), in Chinese; empty when it is usable or missing. Such a file reads as
// empty (every key its default) and is never written: a write throws IniWriteError.
QString IniFileProblem(const QString &iniPath);
// The start-up's message about setting.ini, or empty when there is nothing to say. Without a
// usable setting.ini the program cannot know where its database is.
QString SettingIniProblem();

// The key's text, or defaultValue when the file, the section or the key is missing. Never fails.
QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue);
// Writes the key, creating the file, the section or the key as needed. Throws IniWriteError when
// the file cannot be written, or exists but cannot be read (it is then left as it is).
void WriteIniString(const QString &section, const QString &key, const QString &value);

// The same on a named key with its default.
QString ReadIniString(const IniKey &key);
void WriteIniString(const IniKey &key, const QString &value);

// The same on another ini file.
QString ReadIniStringFrom(const QString &iniPath, const QString &section, const QString &key,
                          const QString &defaultValue);
void WriteIniStringTo(const QString &iniPath, const QString &section, const QString &key,
                      const QString &value);

// Writes [SYSTEM] USERLIST of setting.ini (or of iniPath when given): the names of the valid users
// (cq_user.FValid=1) in the order the database returns them, joined by ","; empty when there is
// none.
void SaveUserListToIni(Db &db, const QString &iniPath = QString());

} // namespace vorda
