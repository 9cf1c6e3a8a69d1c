#pragma once
// Pictures kept in the database (cq_doc_photo: one row per file name, found without regard to
// case) and their working copies in the gif/ folder, which is emptied at exit.
// Names in use: "COMLOGO.gif" (company logo), "11.PNG" and "mainlogo.PNG" (main window).
//
// The picture routines never report errors: a picture that cannot be read or written simply
// stays as it was.

#include "base/Db.h"

#include <QString>

namespace vorda {

// ProgramSubfolder("gif") + name.
QString PhotoWorkingPath(const QString &name);

enum class PhotoLoad {
    Written, // the stored picture is now in its working copy
    Missing, // no row, or a row without content: nothing written
    Failed,  // the database or the file refused; nothing changed that could be helped
};

// Writes the stored picture to its working copy, replacing an older copy.
PhotoLoad LoadPhotoToFile(Db &db, const QString &name);

// Writes the stored company logo "COMLOGO.gif" to gif/ (used by the print templates).
void LoadCompanyLogo(Db &db);

// Stores the working copy of `name` under that name: the row is created when no row of that
// name exists in any case, else its content is replaced. One transaction; false on failure.
bool StorePhotoFromFile(Db &db, const QString &name);

// A picture name is a plain file name: no folder part, no "..".
bool IsPlainPhotoName(const QString &name);

} // namespace vorda
