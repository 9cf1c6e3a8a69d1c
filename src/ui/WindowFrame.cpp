#include "ui/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstring>

namespace vorda {

namespace {

// The Motif window manager hints, which X11 window managers read for a window's decorations
// (what they draw) and functions (what the frame lets the user do).
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationTitle = 1u << 3;

void writeTitleOnlyHints(QWidget *window)
{
    // Only the xcb platform talks to a window manager (offscreen, used by the tests, may still
    // answer for X11, without a connection).
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle())
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    static const char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(kName), kName), nullptr);
    if (!reply)
        return;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    const std::uint32_t hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove,
                                    kDecorationBorder | kDecorationTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5,
                        hints);
    xcb_flush(c);
}

// Qt writes its own hints when it creates the native window; the window manager reads them
// when the window is mapped. A widget's show event comes in between.
class TitleOnlyHints : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            writeTitleOnlyHints(static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

void SetTitleOnlyFrame(QWidget *window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    if (!window->findChild<TitleOnlyHints *>(QString(), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new TitleOnlyHints(window));
}

} // namespace vorda
