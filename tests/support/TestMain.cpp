// One main for every test program: a QApplication on the offscreen platform, then GoogleTest.
#include "TestDb.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The databases of the last tests go when the tests are done, while Qt is still up.
class DropDatabasesAtEnd : public ::testing::Environment {
public:
    void TearDown() override { vorda::test::DropTestDatabases(true); }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DropDatabasesAtEnd);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
