// Message boxes in tests: recorded, answered from the script, never shown. The boxes
// themselves are built as the program shows them and opened without waiting on them.
#include "ui/Msg.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

using namespace vorda;

// Each ask takes the next queued answer. Once the queue is empty, an ask returns No and is counted
// as unanswered. Info, warning and error calls are recorded too, so all six calls show up in the
// record list.
TEST(Msg, ScriptRecordsAndAnswersInOrder)
{
    // While this script lives, Msg calls are recorded here and nothing is shown. Queued answers
    // are used in order: true for the first ask, false for the second.
    Msg::Script script;
    script.answer(true);
    script.answer(false);
    Msg::info("已保存");
    EXPECT_TRUE(Msg::ask("确实要退出【VORDA】吗？"));
    EXPECT_FALSE(Msg::ask("继续吗?"));
    EXPECT_FALSE(Msg::ask("没有预备答案")); // no answer queued: No, and counted
    Msg::warning("请输入客户");
    Msg::error(" 用户名或密码不正确！");
    // There is one record per call, in call order. Index 4 is the warning that follows the info
    // and three questions.
    ASSERT_EQ(script.records().size(), 6u);
    EXPECT_EQ(script.records()[0].kind, Msg::Kind::Info);
    EXPECT_EQ(script.records()[1].kind, Msg::Kind::Question);
    EXPECT_EQ(script.records()[4].kind, Msg::Kind::Warning);
    // The last text is kept exactly as given, including its leading space.
    EXPECT_EQ(script.lastText(), " 用户名或密码不正确！");
    // Only the third ask found the queue empty.
    EXPECT_EQ(script.unanswered(), 1);
    // The caption is also checked as the window title of a real box below.
    EXPECT_EQ(Msg::caption(), "衡舟科技");
}

// A second argument, whether a string literal or a QString, is stored as the detail, apart from
// the text. A call with only a message leaves the detail empty.
TEST(Msg, ScriptRecordsTheDetailApart)
{
    Msg::Script script;
    Msg::error("系统启动失败，程序将退出。", "no such table: pisysparameter");
    Msg::warning("连接账套失败！ ", QString("could not connect to server"));
    Msg::error("只有消息");
    ASSERT_EQ(script.records().size(), 3u);
    EXPECT_EQ(script.records()[0].kind, Msg::Kind::Error);
    EXPECT_EQ(script.records()[0].text, "系统启动失败，程序将退出。");
    EXPECT_EQ(script.records()[0].detail, "no such table: pisysparameter");
    EXPECT_EQ(script.records()[1].kind, Msg::Kind::Warning);
    EXPECT_EQ(script.records()[1].detail, "could not connect to server");
    EXPECT_TRUE(script.records()[2].detail.isEmpty());
}

TEST(Msg, StandardButtonsAndDialogsSpeakChinese)
{
    // A failure message names the translation file that was looked for.
    ASSERT_TRUE(InstallQtTranslation(*QCoreApplication::instance()))
        << "Qt's Chinese translation (qtbase_zh_CN) is not installed";
    // A second install also reports success, so repeating it does no harm.
    EXPECT_TRUE(InstallQtTranslation(*QCoreApplication::instance())); // once is enough

    // createBox builds the box without running it. Showing it does not wait for an answer, so the
    // test reads its parts directly.
    auto error = Msg::createBox(Msg::Kind::Error, "系统启动失败，程序将退出。",
                                "no such table: pisysparameter", nullptr);
    error->show();
    ASSERT_TRUE(error->button(QMessageBox::Ok));
    EXPECT_EQ(error->button(QMessageBox::Ok)->text(), "确定");
    EXPECT_EQ(error->text(), "系统启动失败，程序将退出。");
    EXPECT_EQ(error->detailedText(), "no such table: pisysparameter");
    EXPECT_EQ(error->windowTitle(), "衡舟科技");
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
    QStringList texts;
    for (QAbstractButton *b : error->buttons())
        texts << b->text();
    // Detailed text adds a button to reveal it. Its Chinese label shows that the translation
    // reaches QMessageBox's own strings. On failure, every label is printed, joined by '|'.
    EXPECT_TRUE(texts.contains("显示详情...")) << texts.join('|').toStdString();

    auto question = Msg::createBox(Msg::Kind::Question, "确实要退出【VORDA】吗？", {}, nullptr);
    question->show();
    EXPECT_EQ(question->button(QMessageBox::Yes)->text(), "是");
    EXPECT_EQ(question->button(QMessageBox::No)->text(), "否");
    // Questions carry no icon, unlike errors.
    EXPECT_EQ(question->icon(), QMessageBox::NoIcon);

    // Every standard button a window may ask for.
    QMessageBox all(QMessageBox::Warning, Msg::caption(), "?",
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save | QMessageBox::Close);
    // This box is built with Qt directly rather than through Msg, to check each of the four extra
    // standard buttons.
    all.show();
    EXPECT_EQ(all.button(QMessageBox::Ok)->text(), "确定");
    EXPECT_EQ(all.button(QMessageBox::Cancel)->text(), "取消");
    EXPECT_EQ(all.button(QMessageBox::Save)->text(), "保存");
    EXPECT_EQ(all.button(QMessageBox::Close)->text(), "关闭");

    // Qt's own file dialog, as the program shows it where the desktop offers none.
    QFileDialog dialog(nullptr, "导出");
    // With Qt's own dialog, the "look in" label is a child widget that findChild can reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    auto *lookIn = dialog.findChild<QLabel *>("lookInLabel");
    ASSERT_TRUE(lookIn);
    EXPECT_EQ(lookIn->text(), "查找范围：");
}

// While its parent is hidden, the box is given no parent. It then centres on the primary screen's
// available area, within 4 pixels by Manhattan distance.
TEST(Msg, BoxWithoutAWindowOnScreenIsCentred)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QPoint centre = screen->availableGeometry().center();

    // The main window exists but is not shown yet, as during the start-up.
    QMainWindow hidden;
    hidden.resize(992, 614);
    auto box =
        Msg::createBox(Msg::Kind::Warning, "以下插件未能加载，已跳过：\n/a/b.so", {}, &hidden);
    EXPECT_EQ(box->parentWidget(), nullptr);
    box->show();
    // Pending events are processed so the box has been placed before its geometry is read.
    QCoreApplication::processEvents();
    EXPECT_LE((box->geometry().center() - centre).manhattanLength(), 4)
        << box->geometry().center().x() << "," << box->geometry().center().y();

    // Over a window on screen, the box belongs to it.
    QMainWindow shown;
    shown.show();
    // A parent that is visible is kept.
    auto over = Msg::createBox(Msg::Kind::Info, "已保存", {}, &shown);
    EXPECT_EQ(over->parentWidget(), &shown);
}

// Scripts nest. The inner one receives the calls while it lives, and after it goes the outer one
// receives them again. The outer one never sees "inner".
TEST(Msg, NestedScriptsRestoreTheOuterOne)
{
    Msg::Script outer;
    {
        Msg::Script inner;
        Msg::info("inner");
        EXPECT_EQ(inner.texts(), QStringList({"inner"}));
    }
    Msg::info("outer");
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

// File dialogs follow the same pattern. The next call returns the queued path, and an empty queue
// returns an empty string, as a cancel would. Titles are recorded for every call, in order.
TEST(FileDialogs, ScriptSuppliesPathsAndCancels)
{
    FileDialogs::Script script;
    script.answer("/tmp/a.xlsx");
    EXPECT_EQ(FileDialogs::getSaveFileName(nullptr, "导出", "", "*.xlsx"), "/tmp/a.xlsx");
    EXPECT_EQ(FileDialogs::getOpenFileName(nullptr, "打开", "", "*"), ""); // nothing queued: cancel
    EXPECT_EQ(script.titles(), QStringList({"导出", "打开"}));
}
