// A plugin whose form fails: ShowDLLForm lets an exception out.
#include "app/PluginApi.h"

#include <stdexcept>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int calls = 0;
}

PLUGIN_EXPORT const char16_t *GetCaption(void *)
{
    return u"出错插件";
}

PLUGIN_EXPORT void ShowDLLForm(void *, const char16_t *, const char16_t *)
{
    ++calls;
    throw std::runtime_error("the plugin's form could not be opened");
}

PLUGIN_EXPORT int TestPluginCalls()
{
    return calls;
}
