#pragma once
// A right checked where the user asked for something: refused, the user is told so in the one
// message of the system; a database error while checking is shown and counts as refused.

class QWidget;

namespace vorda {

bool CheckPermissionOrTell(int permissionId, QWidget *parent);

} // namespace vorda
