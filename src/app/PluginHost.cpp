/*
 * Finds plugin library files by a case-insensitive name search and loads them one at a time, while
 * a marker file records which one is loading. The loaded plugins are kept in plugins_ with their
 * caption and ShowDLLForm entry. LoadPlugins fills plugins_, and Call runs ShowDLLForm of the
 * plugin at a given index in that vector. UnloadPlugins, which the destructor also runs, releases
 * the libraries and empties the vector, after which no earlier index names a plugin.
 */
#include "app/PluginHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSet>

#include <algorithm>

namespace vorda {

namespace {

// Empty texts go to the plugin as null pointers. Otherwise the pointer is the QString's own UTF-16
// buffer, which is valid only while that QString lives unchanged.
const char16_t *textOrNull(const QString &text)
{
    return text.isEmpty() ? nullptr : reinterpret_cast<const char16_t *>(text.utf16());
}

void findFilesInto(const QString &folder, const QString &pattern, QStringList &list,
                   QSet<QString> &visited)
{
    // A link back up the tree must not make the search endless.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // visited holds canonical paths, so a folder reached twice through links is searched only
    // once.
    if (visited.contains(canonical))
        return;
    visited.insert(canonical);
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList subfolders;
    for (const QFileInfo &entry : entries) {
        // Dot names are passed over, files and folders alike, even though Hidden is requested.
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        // isDir follows symbolic links, so a link to a folder is searched as a folder. All files
        // of a folder are collected before any subfolder is entered, which gives FindFiles its
        // order.
        if (entry.isDir())
            subfolders << entry.absoluteFilePath();
        else if (entry.fileName().contains(pattern, Qt::CaseInsensitive))
            list << entry.absoluteFilePath();
    }
    for (const QString &sub : subfolders)
        findFilesInto(sub, pattern, list, visited);
}

} // namespace

PluginHost::~PluginHost()
{
    UnloadPlugins();
}

// The pattern is matched as a substring, not as a suffix, so on Linux "libx.so.1" matches too.
QString PluginHost::libraryPattern()
{
#if defined(Q_OS_WIN)
    return QStringLiteral(".dll");
#elif defined(Q_OS_DARWIN)
    return QStringLiteral(".dylib");
#else
    return QStringLiteral(".so");
#endif
}

QStringList PluginHost::FindFiles(const QString &folder, const QString &pattern)
{
    QStringList list;
    QSet<QString> visited;
    // A missing folder, or a path that names a file, gives an empty list rather than an error.
    if (QFileInfo(folder).isDir())
        findFilesInto(folder, pattern, list, visited);
    return list;
}

std::vector<PluginFailure> PluginHost::LoadPlugins(const QString &folder, void *app,
                                                   const PluginLoadOptions &options)
{
    std::vector<PluginFailure> failures;
    const QDir root(folder);
    auto sameFile = [](const QString &a, const QString &b) {
        return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
    };

    // The library whose loading the last start never finished.
    QString crashed;
    // The marker is read and then removed before anything loads. A crash later in this start
    // therefore leaves a marker that names only the library loading at that moment.
    if (!options.markerFile.isEmpty()) {
        QFile marker(options.markerFile);
        if (marker.open(QIODevice::ReadOnly))
            crashed = QString::fromUtf8(marker.readAll()).trimmed();
        marker.close();
        QFile::remove(options.markerFile);
    }
    auto setMarker = [&](const QString &path) {
        if (options.markerFile.isEmpty())
            return;
        QFile marker(options.markerFile);
        if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
            marker.write(path.toUtf8());
    };

    for (const QString &path : FindFiles(folder, libraryPattern())) {
        const QString relative = root.relativeFilePath(path);
        // Each skip entry is trimmed, its backslashes become slashes, and it is compared
        // case-insensitively with the relative path and the full path. An entry with no slash is
        // also compared with the bare file name. So "Sub\A.SO" skips only plugins/sub/a.so, "a.so"
        // skips an a.so in any folder, and a blank entry skips nothing.
        const bool skipped =
            std::any_of(options.skip.cbegin(), options.skip.cend(), [&](const QString &entry) {
                QString e = entry.trimmed();
                e.replace(QLatin1Char('\\'), QLatin1Char('/'));
                return !e.isEmpty() &&
                       (sameFile(e, relative) || sameFile(e, path) ||
                        (!e.contains(QLatin1Char('/')) && sameFile(e, QFileInfo(path).fileName())));
            });
        if (skipped)
            continue;
        // The library the marker names is reported as crashed and is not loaded this time. It is
        // not added to the skip list here.
        if (!crashed.isEmpty() && sameFile(crashed, path)) {
            failures.push_back({path, QStringLiteral("上次启动时加载它使程序异常退出"), true});
            continue;
        }

        // The marker is written before load and stays through GetCaption, until the next library's
        // path overwrites it. A crash in either step therefore names this file.
        setMarker(path);
        auto library = std::make_shared<QLibrary>(path);
        if (!library->load()) {
            failures.push_back({path, QStringLiteral("无法加载：") + library->errorString()});
            continue;
        }
        auto getCaption = reinterpret_cast<VordaGetCaptionFn>(library->resolve("GetCaption"));
        auto showForm = reinterpret_cast<VordaShowDLLFormFn>(library->resolve("ShowDLLForm"));
        if (!getCaption) {
            failures.push_back({path, QStringLiteral("缺少入口函数 GetCaption")});
            library->unload();
            continue;
        }
        QString caption;
        // catch(...) catches only C++ exceptions that the plugin shares with this program's
        // runtime. A crash inside GetCaption is left to the marker.
        try {
            const char16_t *text = getCaption(app);
            if (text)
                caption = QString::fromUtf16(text);
        } catch (...) {
            failures.push_back({path, QStringLiteral("GetCaption 出错")});
            library->unload();
            continue;
        }
        plugins_.push_back(TExtPlugin{caption, path, std::move(library), showForm});
    }
    // Every library was tried without a crash, so no marker is left for the next start.
    if (!options.markerFile.isEmpty())
        QFile::remove(options.markerFile);
    return failures;
}

bool PluginHost::Call(int index, void *app, const QString &connection) const
{
    // The index is a position in plugins(), as LoadPlugins filled it.
    if (index < 0 || index >= int(plugins_.size()))
        return false;
    const TExtPlugin &plugin = plugins_[size_t(index)];
    if (!plugin.pCall)
        return false;
    // Copies: the texts must stay valid for the whole call whatever the plugin does.
    const QString caption = plugin.sCaption;
    const QString conn = connection;
    try {
        plugin.pCall(app, textOrNull(caption), textOrNull(conn));
    } catch (...) {
        return false;
    }
    return true;
}

void PluginHost::UnloadPlugins()
{
    for (TExtPlugin &plugin : plugins_) {
        // Each library is released inside its own try block and any exception is swallowed, so one
        // failing library does not stop the rest from being released.
        try {
            plugin.pCall = nullptr;
            if (plugin.library)
                plugin.library->unload();
        } catch (...) {
        }
    }
    // Emptying the vector makes a second call do nothing, such as the destructor's call after an
    // explicit one.
    plugins_.clear();
}

} // namespace vorda
