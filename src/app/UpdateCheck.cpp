/*
 * Fetches the update information file over http or https, reads its DATE and PAGE keys and
 * classifies the result. CheckForUpdate checks the address, fetches at most kMaxInfoFileBytes, and
 * maps a failed connection to Unreachable, a status outside 2xx to NoInfoFile, and a transfer
 * error or unusable file to BadInfoFile. Otherwise it compares the announced date with the later
 * of the built-in release date and the installed date.
 */
#include "app/UpdateCheck.h"

#include "app/Startup.h"
#include "base/Http.h"
#include "base/Ini.h"
#include "base/SysParas.h"

#include <QStringDecoder>

namespace vorda {

namespace {

// An information file is a few lines; anything much larger is not one.
constexpr qint64 kMaxInfoFileBytes = 64 * 1024;

bool isWebAddress(const QUrl &url)
{
    // The scheme is lower-cased, so "HTTPS" passes; a host is required, so relative and file
    // addresses fail.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

QDate ParseUpdateDate(const QString &text)
{
    const QString t = text.trimmed();
    // The formats are tried in order and the first valid date wins; "M/d/yyyy" accepts the
    // one-digit month and day that "MM/dd/yyyy" rejects.
    for (const char *format : {"MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return QDate();
}

std::optional<UpdateInfo> ParseUpdateInfo(const QByteArray &text, const QUrl &infoUrl)
{
    QByteArray bytes = text;
    // The UTF-8 byte order mark is removed so it does not stick to the first key.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString content = QStringDecoder(QStringConverter::Utf8).decode(bytes);

    QString date, page;
    for (const QString &raw : content.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Comment lines are skipped, as are lines with no '=' (such as section headers) and lines
        // that start with '=', since their key would be empty.
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys match without regard to case; only the first DATE and the first PAGE count, and
        // later duplicates are ignored.
        if (key.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0 && date.isEmpty())
            date = value;
        else if (key.compare(QLatin1String("PAGE"), Qt::CaseInsensitive) == 0 && page.isEmpty())
            page = value;
    }

    UpdateInfo info;
    info.date = ParseUpdateDate(date);
    if (!info.date.isValid() || page.isEmpty())
        return std::nullopt;
    // A relative PAGE is resolved against the information file's own address, so a bare file name
    // becomes a sibling of that file; the resolved address must still be http or https.
    info.page = infoUrl.resolved(QUrl(page));
    if (!isWebAddress(info.page))
        return std::nullopt;
    return info;
}

UpdateCheckResult CheckForUpdate(const QString &infoUrl, const QString &versionDate, int timeoutMs)
{
    UpdateCheckResult result;
    const QUrl url(infoUrl.trimmed());
    if (!isWebAddress(url)) {
        result.state = UpdateState::NoInfoFile;
        result.detail = infoUrl;
        return result;
    }
    const HttpResult reply = HttpGet(url, timeoutMs, kMaxInfoFileBytes);
    if (!reply.reached) {
        result.state = UpdateState::Unreachable;
        result.detail = reply.error;
        return result;
    }
    if (reply.status < 200 || reply.status > 299) {
        result.state = UpdateState::NoInfoFile;
        result.detail = QStringLiteral("HTTP %1 %2").arg(reply.status).arg(reply.error).trimmed();
        return result;
    }
    // When HttpGet reports an error despite a 2xx status, the body is not parsed and that error
    // becomes the detail.
    const std::optional<UpdateInfo> info =
        reply.error.isEmpty() ? ParseUpdateInfo(reply.body, url) : std::nullopt;
    if (!info) {
        result.state = UpdateState::BadInfoFile;
        result.detail = reply.error.isEmpty() ? url.toDisplayString() : reply.error;
        return result;
    }
    result.info = *info;
    // This program is at least as new as its own release, whatever setting.ini says.
    QDate last = ParseUpdateDate(QString::fromLatin1(kProgramReleaseDate));
    const QDate installed = ParseUpdateDate(versionDate);
    // An invalid or earlier installed date never lowers the base date.
    if (installed.isValid() && installed > last)
        last = installed;
    // Only a strictly later announced date counts as Newer; an equal date gives Current.
    result.state = info->date > last ? UpdateState::Newer : UpdateState::Current;
    return result;
}

} // namespace vorda
