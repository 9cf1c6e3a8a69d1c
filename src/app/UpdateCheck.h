#pragma once
// The online update check: reads the update information file named by the parameter
// "inf文件的互联网路径" and compares the release date it announces with this program's own
// release date, or with the date of an update installed since, as setting.ini ([UPDATE] DATE)
// keeps it when that is later. The program only ever points the user at the download page; it
// never downloads or runs anything itself, and opening the page records nothing: nobody knows
// yet whether the user installs what is there.
//
// The information file is a small ini text, for example
//
//     [VORDA]
//     DATE=03/01/2014
//     PAGE=https://www.vorda.example/download.html
//
// DATE is month/day/year as setting.ini keeps it (a year-month-day date is read as well); PAGE
// is the download page, an http or https address, given whole or relative to the file itself.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>

#include <optional>

namespace vorda {

struct UpdateInfo {
    QDate date; // release date of the newest version
    QUrl page;  // where the user downloads it
};

// The date of a "MM/DD/YYYY" or "yyyy-MM-dd" text; invalid for anything else.
QDate ParseUpdateDate(const QString &text);

// The information file read from infoUrl; nullopt when it lacks a valid DATE or a PAGE that is
// an http(s) address.
std::optional<UpdateInfo> ParseUpdateInfo(const QByteArray &text, const QUrl &infoUrl);

enum class UpdateState {
    Newer,       // a newer version is announced: offer its page
    Current,     // nothing newer than the last update
    Unreachable, // no answer from the server
    NoInfoFile,  // the server answered without the file (404 and the like)
    BadInfoFile, // the file came but does not say what it must
};

struct UpdateCheckResult {
    UpdateState state = UpdateState::Unreachable;
    UpdateInfo info;
    QString detail; // the network's or the server's words, for the message's detail
};

// The day this program was released, month/day/year as setting.ini keeps dates.
inline constexpr const char *kProgramReleaseDate = "05/08/2013";

// Fetches the information file and compares its date with the later of kProgramReleaseDate and
// versionDate ("MM/DD/YYYY" as in setting.ini, the update installed last; an unreadable one
// counts for nothing).
UpdateCheckResult CheckForUpdate(const QString &infoUrl, const QString &versionDate,
                                 int timeoutMs = 20000);

} // namespace vorda
