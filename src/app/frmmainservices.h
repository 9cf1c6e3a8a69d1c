#pragma once
// The main window's services that open no business function: the nine skin items, the help
// page, the online update check, and the two pictures an administrator replaces by a
// double-click (the logo ilogo, stored as "mainlogo.PNG", and AP2, stored as "11.PNG").

#include <QString>

class QLabel;
class QUrl;
class QWidget;

namespace vorda {

// Skin item n (1 to 9) of the menu "界面皮肤".
void SkinItemClick(int n, QWidget *owner);
// "在线帮助": the help page in the desktop's browser.
void nhelpfileClick(QWidget *owner);
// "在线升级": reads the update information file and offers the download page of a newer
// version.
void NUPDATEClick(QWidget *owner);
// The double-click of one of the main window's pictures: an administrator picks a PNG file,
// which is shown at once and stored for the next start.
void ReplaceMainPicture(QWidget *owner, QLabel *image, const QString &storedName);

// Hands a web, mail or messenger link to the desktop; when nothing there takes it, says so with
// the address, so that the user can open it by hand. True when the desktop took it.
bool OpenExternalLink(const QUrl &url, QWidget *owner);

} // namespace vorda
