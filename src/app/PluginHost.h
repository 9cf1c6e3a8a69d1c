#pragma once
// Finding, loading, calling and releasing the plugin libraries (interface: app/PluginApi.h).
// The menu "插件" that offers them belongs to the main window.

#include "app/PluginApi.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLibrary;

namespace vorda {

// One loaded plugin.
struct TExtPlugin {
    QString sCaption;                   // the caption GetCaption gave
    QString path;                       // the library file
    std::shared_ptr<QLibrary> library;  // kept loaded until UnloadPlugins
    VordaShowDLLFormFn pCall = nullptr; // ShowDLLForm
};

// A library that was found but not taken, with the reason in the user's words.
struct PluginFailure {
    QString path;
    QString reason;
    bool crashed = false; // it made the program crash while it was loaded at the last start
};

struct PluginLoadOptions {
    // A file that holds the path of the library being loaded while it loads and is removed
    // afterwards. Found at the next start, it names the library that made the program crash
    // (in its initialisation or in GetCaption): that one is skipped and reported as crashed.
    // Empty: no marker.
    QString markerFile;
    // Libraries not to load: file names, or paths relative to the plugin folder (letter case
    // ignored, "\\" taken as "/").
    QStringList skip;
};

class PluginHost {
public:
    PluginHost() = default;
    ~PluginHost();
    PluginHost(const PluginHost &) = delete;
    PluginHost &operator=(const PluginHost &) = delete;

    // Every file under folder whose name contains pattern (letter case ignored), with its full
    // path: the files of a folder in name order, then each subfolder in name order, depth first.
    // Entries whose names begin with "." are passed over.
    static QStringList FindFiles(const QString &folder, const QString &pattern);

    // The name part every plugin file carries on this platform.
    static QString libraryPattern();

    // Loads every plugin library under folder, in FindFiles order, except those the options
    // skip. A file that cannot be loaded, lacks GetCaption, or whose GetCaption throws is
    // passed over and returned as a failure, as is one that crashed the last start; the files
    // after it load all the same. A library without ShowDLLForm is loaded: calling it fails.
    std::vector<PluginFailure> LoadPlugins(const QString &folder, void *app,
                                           const PluginLoadOptions &options = {});

    const std::vector<TExtPlugin> &plugins() const { return plugins_; }

    // Calls ShowDLLForm of the plugin at index with its caption and the connection description.
    // False when there is no such plugin, it has no ShowDLLForm, or the call threw.
    bool Call(int index, void *app, const QString &connection) const;

    // Releases every library, in load order.
    void UnloadPlugins();

private:
    std::vector<TExtPlugin> plugins_;
};

} // namespace vorda
