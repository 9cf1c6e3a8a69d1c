#pragma once
// For window tests: the data module holds a connection to the test database, as the program's
// does, and an administrator is logged in, while the scope lives.

#include "TestDb.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"

namespace vorda::test {

class DataModuleScope {
public:
    explicit DataModuleScope(const TestDatabase &database) : previous_(frmData)
    {
        data_.setConnection(database.connect());
        frmData = &data_;
        SysParas = TSysParas{};
        SysParas.UserName = QStringLiteral("系统管理员");
        SysParas.UserID = QStringLiteral("1");
        SysParas.IfAdmin = QStringLiteral("1");
    }
    ~DataModuleScope()
    {
        frmData = previous_;
        data_.close();
        SysParas = TSysParas{};
    }
    DataModuleScope(const DataModuleScope &) = delete;
    DataModuleScope &operator=(const DataModuleScope &) = delete;

    // The connection the windows use.
    Db &db() { return data_.db(); }

private:
    TfrmData data_;
    TfrmData *previous_;
};

} // namespace vorda::test
