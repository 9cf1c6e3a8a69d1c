// Modal dialogs under a test script: shown without blocking, handed to the handler, closed
// afterwards; without a handler they close at once.

#include "ui/ModalDialogs.h"

#include <QDialog>

#include <gtest/gtest.h>

using namespace vorda;

TEST(ModalDialogs, TheScriptDrivesTheDialogAndTheInnermostScriptAnswers)
{
    ModalDialogs::Script outer([](QDialog &d) {
        EXPECT_TRUE(d.isVisible());
        d.accept();
    });
    QDialog a;
    a.setObjectName(QStringLiteral("a"));
    a.setWindowTitle(QStringLiteral("表格设置"));
    EXPECT_EQ(ModalDialogs::exec(a), QDialog::Accepted);
    EXPECT_FALSE(a.isVisible());
    {
        ModalDialogs::Script inner; // no handler: closed as by its close box
        QDialog b;
        b.setObjectName(QStringLiteral("b"));
        EXPECT_EQ(ModalDialogs::exec(b), QDialog::Rejected);
        EXPECT_FALSE(b.isVisible());
        EXPECT_EQ(inner.names(), QStringList{QStringLiteral("b")});
    }
    QDialog c;
    c.setObjectName(QStringLiteral("c"));
    EXPECT_EQ(ModalDialogs::exec(c), QDialog::Accepted);
    EXPECT_EQ(outer.names(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(outer.titles().at(0), QStringLiteral("表格设置"));
    EXPECT_EQ(outer.count(), 2);
}
