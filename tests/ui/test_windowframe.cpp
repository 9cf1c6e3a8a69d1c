// The frames asked of the window manager: a window holds one object that writes its frame hints
// when it is shown, also when the window already has children of its own by the time it is
// given its frame (the hints object is found among them by its type, never taken for another).
// What the hints ask for under a real window manager: wm/windowframe_wm.cpp.

#include "ui/WindowFrame.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace vorda;

namespace {

QList<QObject *> hintsOf(QWidget &window)
{
    return window.findChildren<QObject *>(QStringLiteral("titleOnlyHints"),
                                          Qt::FindDirectChildrenOnly);
}

TEST(WindowFrame, AWindowHoldsOneHintsObjectWhateverChildrenItHadBefore)
{
    struct Case {
        const char *what;
        bool childrenFirst;
        std::function<void(QDialog &)> frame;
    };
    const Case cases[] = {
        {"title only, before its children", false, [](QDialog &d) { SetTitleOnlyFrame(&d); }},
        {"title only, after its children", true, [](QDialog &d) { SetTitleOnlyFrame(&d); }},
        {"own caption, before its children", false, [](QDialog &d) { SetOwnCaptionFrame(&d); }},
        {"own caption, after its children", true, [](QDialog &d) { SetOwnCaptionFrame(&d); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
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
        ASSERT_EQ(hintsOf(dialog).size(), 1);
        QObject *hints = hintsOf(dialog).first();
        // Asked again, the window finds the object it holds, not another of its children.
        SetTitleOnlyFrame(&dialog);
        ASSERT_EQ(hintsOf(dialog).size(), 1);
        EXPECT_EQ(hintsOf(dialog).first(), hints);
        EXPECT_TRUE(dialog.windowFlags() & Qt::CustomizeWindowHint);
    }
}

} // namespace
