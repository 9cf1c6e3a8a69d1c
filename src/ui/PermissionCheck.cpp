/*
 * Checks a right where the user asked for it and tells them on refusal; a check that throws is
 * reported and counts as refused.
 */
#include "ui/PermissionCheck.h"

#include "base/Permission.h"
#include "ui/Msg.h"

namespace vorda {

bool CheckPermissionOrTell(int permissionId, QWidget *parent)
{
    bool ok = false;
    if (!ReportErrors(parent, [&] { ok = CheckPermission(permissionId); }))
        return false;
    if (!ok)
        Msg::info(QString::fromUtf8(kNoPermissionText), parent);
    return ok;
}

} // namespace vorda
