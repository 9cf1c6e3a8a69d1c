/*
 * Moves pictures between the database and QLabel controls through a working file: loading writes
 * that file and reads it back, saving writes it and then stores it.
 */
#include "ui/PhotoImage.h"

#include "base/Pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>

namespace vorda {

void LoadPhotoToImage(Db &db, const QString &name, QLabel *image)
{
    if (!image)
        return;
    switch (LoadPhotoToFile(db, name)) {
    case PhotoLoad::Written: {
        const QPixmap picture(PhotoWorkingPath(name));
        if (!picture.isNull())
            image->setPixmap(picture);
        break;
    }
    case PhotoLoad::Missing:
        image->clear();
        break;
    case PhotoLoad::Failed:
        break;
    }
}

void SavePhotoFromImage(Db &db, const QString &name, const QLabel *image)
{
    if (!image || !IsPlainPhotoName(name))
        return;
    const QString path = PhotoWorkingPath(name);
    // The old working copy goes first, so a control with no picture leaves no earlier file at that
    // path.
    QFile::remove(path);
    const QPixmap picture = image->pixmap();
    if (!picture.isNull()) {
        const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
        // The suffix is matched in lowercase: photo.JPG is written as jpg, and photo.gif is
        // written as PNG data when GIF cannot be written.
        const bool writable = QImageWriter::supportedImageFormats().contains(suffix);
        picture.save(path, writable ? suffix.constData() : "PNG");
    }
    StorePhotoFromFile(db, name);
}

} // namespace vorda
