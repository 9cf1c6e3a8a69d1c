#pragma once
// The title pictures of the program's windows: the login window's header and the bands at the
// top of bill, query and master-data windows. They are drawn by scripts/gen_title_pictures and
// built in as resources. A band picture carries the program's mark and name at its right end
// and is shaded from top to bottom only, so it widens to any window by continuing its edge.

#include <QPixmap>

class QLabel;

namespace vorda {

enum class TitleKind {
    Login, // the login window's header, 420 x 64
    Bill,  // bill editors
    Query, // lists and reports
    Base,  // master data
};

// The picture as drawn.
QPixmap TitlePicture(TitleKind kind);
// The picture made width pixels wide: a band continues to the left or is cut there, keeping the
// mark and name at its right end; the login header, whose name is at its left, the other way.
QPixmap TitlePicture(TitleKind kind, int width);

// label shows the picture at its own height and follows the label's width from now on.
void ShowTitlePicture(QLabel *label, TitleKind kind);

} // namespace vorda
