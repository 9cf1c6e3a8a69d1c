// A plugin whose form fails: ShowDLLForm lets an exception out (after noting the call in the
// file named by VORDA_TEST_PLUGIN_LOG).
#include "app/PluginApi.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

PLUGIN_EXPORT const char16_t *GetCaption(void *)
{
    return u"出错插件";
}

PLUGIN_EXPORT void ShowDLLForm(void *, const char16_t *, const char16_t *)
{
    if (const char *log = std::getenv("VORDA_TEST_PLUGIN_LOG")) {
        if (FILE *f = std::fopen(log, "a")) {
            std::fprintf(f, "throwing\n");
            std::fclose(f);
        }
    }
    throw std::runtime_error("the plugin's form could not be opened");
}
