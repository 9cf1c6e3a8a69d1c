#pragma once
// The online update check: reads the update information file named by the parameter
// "inf文件的互联网路径" and compares the release date it announces with the date of the last
// update kept in setting.ini ([UPDATE] DATE). The program only ever points the user at the
// download page; it never downloads or runs anything itself.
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

// Fetches the information file and compares its date with versionDate ("MM/DD/YYYY" as in
// setting.ini; an unreadable one counts as older than every release).
UpdateCheckResult CheckForUpdate(const QString &infoUrl, const QString &versionDate,
                                 int timeoutMs = 20000);

// Records an update as done: [UPDATE] DATE and SysParas.UPDATEDATE become TodayText, the day
// this run of the program started. Throws IniWriteError when setting.ini cannot be written.
void RecordUpdateDate();

} // namespace vorda
