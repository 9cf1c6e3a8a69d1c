#pragma once
// A window's smallest size is at least what its layout needs. An explicit minimum size (the
// bill windows keep one of their own) switches off Qt's own rule that a window is never smaller
// than its layout: with a larger font or a skin's wider boxes, the window could then be made
// smaller than its controls, which Qt squeezes below their own minimum, over their neighbours'
// captions.

#include <QSize>

class QLineEdit;
class QWidget;

namespace vorda {

// From now on the window's minimum size is `floor` or its layout's minimum, whichever is larger
// in each direction; it follows the layout as controls are shown or hidden and fonts or style
// sheets change.
void KeepLayoutMinimum(QWidget *window, QSize floor);

// The bill number box is never narrower than its number (or, while empty, a number of the usual
// length), in its font of the moment: the number shows whole whatever the kind's prefix, also
// at the window's smallest size.
void KeepBillNumberWhole(QLineEdit *box);

} // namespace vorda
