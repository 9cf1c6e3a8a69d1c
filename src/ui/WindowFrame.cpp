#include "ui/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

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

void writeFrameHints(QWidget *window, std::uint32_t decorations)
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
    const std::uint32_t hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove, decorations,
                                    0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), atom, atom, 32, 5,
                        hints);
    xcb_flush(c);
}

// Qt writes its own hints when it creates the native window; the window manager reads them
// when the window is mapped. A widget's show event comes in between. A window has one of these
// (found by its type among the window's children, whatever else the window holds by then).
class TitleOnlyHints : public QObject {
    Q_OBJECT
public:
    TitleOnlyHints(QObject *parent, std::uint32_t decorations)
        : QObject(parent), decorations_(decorations)
    {
        setObjectName(QStringLiteral("titleOnlyHints"));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            writeFrameHints(static_cast<QWidget *>(watched), decorations_);
        return false;
    }

private:
    std::uint32_t decorations_;
};

// The caption strip of SetOwnCaptionFrame: the window's title, and a handle to move the window
// by, through the window manager when it takes the move over, else by following the pointer.
class CaptionStrip : public QLabel {
public:
    explicit CaptionStrip(QWidget *window) : QLabel(window->windowTitle(), window)
    {
        setObjectName(QStringLiteral("lcaption"));
        setFixedHeight(kOwnCaptionHeight);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setStyleSheet(QStringLiteral("#lcaption { background: #2f5d9b; color: white; "
                                     "padding-left: 8px; font-weight: bold; }"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange && watched == window())
            setText(window()->windowTitle());
        return false;
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QLabel::mousePressEvent(event);
        QWindow *handle = window()->windowHandle();
        following_ = !(handle && handle->startSystemMove());
        grip_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (following_ && (event->buttons() & Qt::LeftButton))
            window()->move(event->globalPosition().toPoint() - grip_);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        following_ = false;
        QLabel::mouseReleaseEvent(event);
    }

private:
    bool following_ = false;
    QPoint grip_;
};

} // namespace

void SetTitleOnlyFrame(QWidget *window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    if (!window->findChild<TitleOnlyHints *>(QString(), Qt::FindDirectChildrenOnly))
        window->installEventFilter(
            new TitleOnlyHints(window, kDecorationBorder | kDecorationTitle));
}

QWidget *SetOwnCaptionFrame(QWidget *window)
{
    // No title hint: Qt then asks for no decorations at all, and the hints written at the show
    // ask for the border alone, which a manager draws without a title bar and its buttons.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    if (!window->findChild<TitleOnlyHints *>(QString(), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new TitleOnlyHints(window, kDecorationBorder));
    return new CaptionStrip(window);
}

} // namespace vorda

#include "WindowFrame.moc"
