// A plugin that kills the program while it is asked for its caption.
#include "app/PluginApi.h"

#include <csignal>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT const char16_t *GetCaption(void *)
{
    std::raise(SIGSEGV);
    return u"不会出现";
}

PLUGIN_EXPORT void ShowDLLForm(void *, const char16_t *, const char16_t *) {}
