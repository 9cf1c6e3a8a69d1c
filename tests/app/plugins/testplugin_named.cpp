// A well-behaved plugin: its caption names its own file, so copies under other names tell
// themselves apart; every call is recorded for the test to read back.
#include "app/PluginApi.h"

#include <dlfcn.h>

#include <string>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::u16string caption;
std::u16string lastCaption;
std::u16string lastConnection;
bool lastConnectionNull = false;
int calls = 0;

std::u16string ownBaseName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&ownBaseName), &info) || !info.dli_fname)
        return u"?";
    std::string path = info.dli_fname;
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    return std::u16string(name.begin(), name.end());
}
} // namespace

#ifndef VORDA_TEST_PLUGIN_NO_CAPTION
PLUGIN_EXPORT const char16_t *GetCaption(void *)
{
    caption = u"插件-" + ownBaseName();
    return caption.c_str();
}
#endif

PLUGIN_EXPORT void ShowDLLForm(void *, const char16_t *cap, const char16_t *connection)
{
    ++calls;
    lastCaption = cap ? cap : u"";
    lastConnectionNull = connection == nullptr;
    lastConnection = connection ? connection : u"";
}

PLUGIN_EXPORT int TestPluginCalls()
{
    return calls;
}

PLUGIN_EXPORT const char16_t *TestPluginLastCaption()
{
    return lastCaption.c_str();
}

PLUGIN_EXPORT const char16_t *TestPluginLastConnection()
{
    return lastConnectionNull ? nullptr : lastConnection.c_str();
}
