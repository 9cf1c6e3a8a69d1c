// A well-behaved plugin: its caption names its own file, so copies under other names tell
// themselves apart. Each call appends one line to the file named by VORDA_TEST_PLUGIN_LOG:
// the plugin's own path, the caption it was given and the connection ("(null)" for none).
#include "app/PluginApi.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::u16string caption;

std::string ownPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&ownPath), &info) || !info.dli_fname)
        return "?";
    return info.dli_fname;
}

// UTF-16 to UTF-8, enough for the texts of the tests (no surrogate pairs).
[[maybe_unused]] std::string utf8(const char16_t *text)
{
    std::string out;
    for (; *text; ++text) {
        const unsigned c = *text;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

#ifndef VORDA_TEST_PLUGIN_NO_CAPTION
PLUGIN_EXPORT const char16_t *GetCaption(void *)
{
    std::string name = ownPath();
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    caption = u"插件-" + std::u16string(name.begin(), name.end());
    return caption.c_str();
}
#endif

#ifndef VORDA_TEST_PLUGIN_NO_SHOW
PLUGIN_EXPORT void ShowDLLForm(void *, const char16_t *cap, const char16_t *connection)
{
    const char *log = std::getenv("VORDA_TEST_PLUGIN_LOG");
    if (!log)
        return;
    if (FILE *f = std::fopen(log, "a")) {
        std::fprintf(f, "%s\t%s\t%s\n", ownPath().c_str(), cap ? utf8(cap).c_str() : "(null)",
                     connection ? utf8(connection).c_str() : "(null)");
        std::fclose(f);
    }
}
#endif
