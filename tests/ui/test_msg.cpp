// Message boxes in tests: recorded, answered from the script, never shown.
#include "ui/Msg.h"

#include <gtest/gtest.h>

using namespace vorda;

TEST(Msg, ScriptRecordsAndAnswersInOrder)
{
    Msg::Script script;
    script.answer(true);
    script.answer(false);
    Msg::info("已保存");
    EXPECT_TRUE(Msg::ask("确实要退出【VORDA】吗？"));
    EXPECT_FALSE(Msg::ask("继续吗?"));
    EXPECT_FALSE(Msg::ask("没有预备答案")); // no answer queued: No, and counted
    Msg::warning("请输入客户");
    Msg::error(" 用户名或密码不正确！");
    ASSERT_EQ(script.records().size(), 6u);
    EXPECT_EQ(script.records()[0].kind, Msg::Kind::Info);
    EXPECT_EQ(script.records()[1].kind, Msg::Kind::Question);
    EXPECT_EQ(script.records()[4].kind, Msg::Kind::Warning);
    EXPECT_EQ(script.lastText(), " 用户名或密码不正确！");
    EXPECT_EQ(script.unanswered(), 1);
    EXPECT_EQ(Msg::caption(), "衡舟科技");
}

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

TEST(FileDialogs, ScriptSuppliesPathsAndCancels)
{
    FileDialogs::Script script;
    script.answer("/tmp/a.xlsx");
    EXPECT_EQ(FileDialogs::getSaveFileName(nullptr, "导出", "", "*.xlsx"), "/tmp/a.xlsx");
    EXPECT_EQ(FileDialogs::getOpenFileName(nullptr, "打开", "", "*"), ""); // nothing queued: cancel
    EXPECT_EQ(script.titles(), QStringList({"导出", "打开"}));
}
