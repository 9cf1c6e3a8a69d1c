#pragma once
// The program folder (ExePath): VORDA_HOME when set, else the folder of the executable.
// setting.ini and the working folders data/, template/, gif/, tmp/, plugins/, skin/ and
// resource/ live under it.

#include <QString>

namespace vorda {

// With a trailing "/".
QString ProgramFolder();
// ProgramFolder() + sub + "/", created when missing.
QString ProgramSubfolder(const QString &sub);
// Creates every working folder that is missing.
void EnsureWorkingFolders();

} // namespace vorda
