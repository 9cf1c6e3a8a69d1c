#pragma once
// The rights of ordinary users, module by module. The functions form a two-level module tree
// (cq_Module); each module offers one permission definition per action (cq_ModulePermission,
// id = module id followed by the two-digit action code); a user holds a right when
// cq_UserPermission has the pair (user, permission id).

#include "base/Db.h"

#include <QList>
#include <QString>

#include <vector>

namespace vorda {

// Module text of the operation-log entries of the permission window.
inline constexpr const char *kModuleLogModule = "权限设置";

struct ModulePermissionRow {
    qint64 FPerssionID = 0;
    int FModuleID = 0;
    QString FName;
    bool granted = false; // the user holds it
};

// The sub-modules of a root module.
QList<int> SubModuleIds(Db &db, int rootModuleId);

// The definitions of the modules, ordered by module and FIndex, each marked when the user holds
// it.
std::vector<ModulePermissionRow> LoadModulePermissions(Db &db, const QList<int> &moduleIds,
                                                       qint64 userId);

struct PermissionTick {
    qint64 permissionId = 0;
    bool granted = false;
};

// Sets the user's rights for exactly the listed permissions (others stay as they are), in one
// transaction. Throws UserActionRefused when the user is gone. The rights read by
// CheckPermission on this workstation are forgotten afterwards.
void GrantPermissions(Db &db, qint64 userId, const std::vector<PermissionTick> &ticks);

// One box of the definition generator: action code 10 to 18 and its action name.
struct GeneratorBox {
    int code = 0;
    bool ticked = false;
    QString name;
};

// Replaces the module's permission definitions by one per ticked box (codes 14 to 18 only with a
// non-empty name): id module id followed by the code, FName module name + "-" + name, FIndex
// code - 9. Users' grants are left alone. Returns how many definitions were written.
int GenerateModulePermissions(Db &db, int moduleId, const QString &moduleName,
                              const std::vector<GeneratorBox> &boxes);

} // namespace vorda
