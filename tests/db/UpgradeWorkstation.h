#pragma once
// A test program started again as one more workstation: it opens the database its parent names,
// waits at the parent's local socket for the word to start, then starts as the program does
// (upgrade, parameters).

#include "app/Startup.h"
#include "base/Db.h"
#include "base/SysParas.h"

#include <QLocalSocket>

#include <gtest/gtest.h>

namespace vorda::test {

inline void StartAsWorkstation(const char *databaseVariable, const char *serverVariable)
{
    auto db = Db::open(qEnvironmentVariable(databaseVariable));
    QLocalSocket socket;
    socket.connectToServer(qEnvironmentVariable(serverVariable));
    ASSERT_TRUE(socket.waitForConnected(60000));
    ASSERT_TRUE(socket.waitForReadyRead(120000));
    UpgradeDatabaseAtStart(*db);
    LoadSysParas(*db);
}

} // namespace vorda::test
