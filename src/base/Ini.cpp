#include "base/Ini.h"

#include "base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <optional>
#include <stdexcept>

namespace vorda {

IniWriteError::IniWriteError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

// The file as lines, plus what is needed to write it back the way it was. problem is set when
// the file exists but cannot be used: it is then read as empty and never written.
struct IniText {
    QStringList lines;
    QString eol = QStringLiteral("\n");
    bool bom = false;
    QString problem;
};

// A settings file is a few hundred bytes; anything near this size is not one.
constexpr qint64 kMaxIniBytes = 1024 * 1024;

IniText readIni(const QString &path)
{
    IniText ini;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return ini;
    if (!info.isFile()) {
        ini.problem = QStringLiteral("它不是一个普通文件");
        return ini;
    }
    if (info.size() > kMaxIniBytes) {
        ini.problem = QStringLiteral("文件过大（%1 字节）").arg(info.size());
        return ini;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ini.problem = QStringLiteral("无法读取：") + f.errorString();
        return ini;
    }
    QByteArray bytes = f.read(kMaxIniBytes + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxIniBytes) {
        ini.problem = QStringLiteral("无法读取：") + f.errorString();
        return ini;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.bom = true;
        bytes.remove(0, 3);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // A file left by an older installation in the Chinese ANSI code page: read it as such,
        // so its lines survive the next write (which stores them as UTF-8).
        QStringDecoder gb("GB18030");
        text = gb.isValid() ? gb.decode(bytes) : QString();
        if (!gb.isValid() || gb.hasError()) {
            ini.problem = QStringLiteral("无法识别其文字编码（既不是 UTF-8 也不是 GBK）");
            return ini;
        }
    }
    if (text.contains(QLatin1String("\r\n")))
        ini.eol = QStringLiteral("\r\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ini.lines = text.split(QLatin1Char('\n'));
    // The text after the last line break is an empty last "line", not a line of the file.
    if (!ini.lines.isEmpty() && ini.lines.constLast().isEmpty())
        ini.lines.removeLast();
    return ini;
}

std::optional<QString> sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool isComment(const QString &trimmedLine)
{
    return trimmedLine.startsWith(QLatin1Char(';')) || trimmedLine.startsWith(QLatin1Char('#'));
}

// Key and value of a "key=value" line; nullopt for other lines.
std::optional<std::pair<QString, QString>> keyValue(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || isComment(t))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return std::nullopt;
    return std::make_pair(t.left(eq).trimmed(), t.mid(eq + 1).trimmed());
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the line of `key` in `section`, or -1; `sectionEnd` receives the index after the
// section's last key line (or -1 when the section is missing).
qsizetype findKey(const IniText &ini, const QString &section, const QString &key,
                  qsizetype *sectionEnd = nullptr)
{
    bool inSection = false;
    bool found = false;
    qsizetype end = -1;
    for (qsizetype i = 0; i < ini.lines.size(); ++i) {
        const QString &line = ini.lines.at(i);
        if (const auto name = sectionName(line)) {
            if (found)
                break; // only the first section of that name counts
            inSection = sameName(*name, section);
            if (inSection) {
                found = true;
                end = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!line.trimmed().isEmpty())
            end = i + 1;
        if (const auto kv = keyValue(line); kv && sameName(kv->first, key)) {
            if (sectionEnd)
                *sectionEnd = end;
            return i;
        }
    }
    if (sectionEnd)
        *sectionEnd = found ? end : -1;
    return -1;
}

void checkName(const QString &name, const char *what)
{
    // Section and key names are program constants; one that could end a line or a section
    // would write a different key from the one asked for.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('=')) ||
        name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']')) ||
        name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        throw std::invalid_argument(std::string("invalid setting.ini ") + what);
}

} // namespace

QString SettingIniPath()
{
    return ProgramFolder() + QStringLiteral("setting.ini");
}

QString IniFileProblem(const QString &iniPath)
{
    return readIni(iniPath).problem;
}

QString SettingIniProblem()
{
    const QString problem = IniFileProblem(SettingIniPath());
    if (problem.isEmpty())
        return QString();
    return QStringLiteral("配置文件 ") + QDir::toNativeSeparators(SettingIniPath()) +
           QStringLiteral(" 无法使用：") + problem +
           QStringLiteral(
               "。\n程序不会改写它，也不会另用一个新的账套。请修复或移走该文件后再启动。");
}

QString ReadIniStringFrom(const QString &iniPath, const QString &section, const QString &key,
                          const QString &defaultValue)
{
    const IniText ini = readIni(iniPath);
    const qsizetype i = findKey(ini, section, key);
    if (i < 0)
        return defaultValue;
    return keyValue(ini.lines.at(i))->second;
}

void WriteIniStringTo(const QString &iniPath, const QString &section, const QString &key,
                      const QString &value)
{
    checkName(section, "section");
    checkName(key, "key");
    // A value is one line: a line break inside it would start a line of its own, read back as
    // another key.
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));

    IniText ini = readIni(iniPath);
    // A file that exists but could not be read would be replaced by one holding this key
    // alone, and every other setting (where the database is) would be lost.
    if (!ini.problem.isEmpty())
        throw IniWriteError(iniPath + QStringLiteral(" 未改写：") + ini.problem);
    qsizetype sectionEnd = -1;
    const qsizetype i = findKey(ini, section, key, &sectionEnd);
    if (i >= 0) {
        ini.lines[i] = keyValue(ini.lines.at(i))->first + QLatin1Char('=') + v;
    } else if (sectionEnd >= 0) {
        ini.lines.insert(sectionEnd, key + QLatin1Char('=') + v);
    } else {
        ini.lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + v;
    }

    QSaveFile f(iniPath);
    if (!f.open(QIODevice::WriteOnly))
        throw IniWriteError(QStringLiteral("cannot write ") + iniPath + QStringLiteral(": ") +
                            f.errorString());
    QByteArray out;
    if (ini.bom)
        out += "\xEF\xBB\xBF";
    out += (ini.lines.join(ini.eol) + ini.eol).toUtf8();
    if (f.write(out) != out.size() || !f.commit())
        throw IniWriteError(QStringLiteral("cannot write ") + iniPath + QStringLiteral(": ") +
                            f.errorString());
}

QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    return ReadIniStringFrom(SettingIniPath(), section, key, defaultValue);
}

void WriteIniString(const QString &section, const QString &key, const QString &value)
{
    WriteIniStringTo(SettingIniPath(), section, key, value);
}

QString ReadIniString(const IniKey &key)
{
    return ReadIniString(QString::fromUtf8(key.section), QString::fromUtf8(key.key),
                         QString::fromUtf8(key.defaultValue));
}

void WriteIniString(const IniKey &key, const QString &value)
{
    WriteIniString(QString::fromUtf8(key.section), QString::fromUtf8(key.key), value);
}

void SaveUserListToIni(Db &db, const QString &iniPath)
{
    QStringList names;
    Query q =
        db.query(QStringLiteral("select FUserName from cq_user where FValid=1 order by FUserID"));
    while (q.next())
        names << q.text(0);
    WriteIniStringTo(iniPath.isEmpty() ? SettingIniPath() : iniPath,
                     QString::fromUtf8(IniKeys::SystemUserList.section),
                     QString::fromUtf8(IniKeys::SystemUserList.key), names.join(QLatin1Char(',')));
}

} // namespace vorda
