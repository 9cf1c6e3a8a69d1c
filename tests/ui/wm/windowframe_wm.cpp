// The frame hints a dialog gives the window manager, read back from a real X server (run by
// tests/support/under_wm.sh): a title bar and a border, or the border alone for a window that
// shows its own caption; moving the window is all the frame lets the user do. So it is also for
// a dialog that already has its children when it is given its frame.

#include "ui/WindowFrame.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace vorda;

namespace {

// The window's _MOTIF_WM_HINTS as the X server holds them: flags, functions, decorations, input
// mode, status.
std::vector<std::uint32_t> MotifHints(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    static const char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(kName), kName), nullptr);
    if (!atom)
        return {};
    const xcb_atom_t name = atom->atom;
    std::free(atom);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window.winId()), name, name, 0, 5), nullptr);
    if (!reply)
        return {};
    std::vector<std::uint32_t> hints;
    if (reply->format == 32) {
        const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        hints.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return hints;
}

TEST(WindowFrameUnderWindowManager, TheHintsAskForTheFrameAlsoOfADialogThatHadItsChildren)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run by under_wm.sh";
    constexpr std::uint32_t kFunctionsAndDecorations = 1 | 2;
    constexpr std::uint32_t kMoveOnly = 4;
    constexpr std::uint32_t kBorder = 2;
    constexpr std::uint32_t kBorderAndTitle = 2 | 8;
    struct Case {
        const char *what;
        bool childrenFirst;
        std::function<void(QDialog &)> frame;
        std::uint32_t decorations;
    };
    const Case cases[] = {
        {"title only, before its children", false, [](QDialog &d) { SetTitleOnlyFrame(&d); },
         kBorderAndTitle},
        {"title only, after its children", true, [](QDialog &d) { SetTitleOnlyFrame(&d); },
         kBorderAndTitle},
        {"own caption, before its children", false, [](QDialog &d) { SetOwnCaptionFrame(&d); },
         kBorder},
        {"own caption, after its children", true, [](QDialog &d) { SetOwnCaptionFrame(&d); },
         kBorder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("公告"));
        const auto addChildren = [&dialog] {
            auto *layout = new QVBoxLayout(&dialog);
            layout->addWidget(new QLabel(QStringLiteral("日期:"), &dialog));
            layout->addWidget(new QLineEdit(&dialog));
            layout->addWidget(new QPushButton(QStringLiteral("确定"), &dialog));
        };
        if (c.childrenFirst)
            addChildren();
        c.frame(dialog);
        if (!c.childrenFirst)
            addChildren();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const std::vector<std::uint32_t> hints = MotifHints(dialog);
        ASSERT_GE(hints.size(), 3u);
        EXPECT_EQ(hints[0], kFunctionsAndDecorations);
        EXPECT_EQ(hints[1], kMoveOnly);
        EXPECT_EQ(hints[2], c.decorations);
    }
}

} // namespace
