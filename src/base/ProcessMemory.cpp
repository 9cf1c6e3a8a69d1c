#include "base/ProcessMemory.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorda {

void KeepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void GiveBackFreeMemorySoon()
{
#if defined(__GLIBC__)
    static std::atomic_bool asked{false};
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || asked.exchange(true))
        return;
    // After the turn: what the caller's window frees as it goes is free by then. The trim walks
    // every pool and hands back its free pages, tens of milliseconds for a year's lines: in a
    // thread of its own, so the window's thread never waits for it.
    QMetaObject::invokeMethod(
        app,
        [] {
            asked = false;
            std::thread([] { malloc_trim(0); }).detach();
        },
        Qt::QueuedConnection);
#endif
}

} // namespace vorda
