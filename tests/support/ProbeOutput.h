#pragma once
// What a probe program tells the test that started it: one line at a time, flushed at once, so
// that a line written before a kill is never lost in a buffer.
#include <QString>

#include <cstdio>

namespace vorda::test {

inline void say(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace vorda::test
