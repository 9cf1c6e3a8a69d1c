#pragma once
// Stored pictures shown in and taken from picture controls (QLabel).

#include "base/Db.h"

#include <QString>

class QLabel;

namespace vorda {

// Shows the stored picture: written to its working copy in gif/ and loaded from there. No
// stored picture clears the control; a picture that cannot be read leaves it as it was.
void LoadPhotoToImage(Db &db, const QString &name, QLabel *image);

// Stores the control's picture under the name: saved to its working copy in the format of the
// name's extension (as PNG where that format cannot be written, e.g. GIF), then stored.
// Failures are silent.
void SavePhotoFromImage(Db &db, const QString &name, const QLabel *image);

// The settings window's picture control is the same kind of control here.
inline void LoadPhotoToImage2(Db &db, const QString &name, QLabel *image)
{
    LoadPhotoToImage(db, name, image);
}
inline void SavePhotoFromImage2(Db &db, const QString &name, const QLabel *image)
{
    SavePhotoFromImage(db, name, image);
}

} // namespace vorda
