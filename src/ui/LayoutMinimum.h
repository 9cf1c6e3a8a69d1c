#pragma once
// A window's smallest size is at least what its layout needs. An explicit minimum size (the
// bill windows keep one of their own) switches off Qt's own rule that a window is never smaller
// than its layout: with a larger font or a skin's wider boxes, the window could then be made
// smaller than its controls, which Qt squeezes below their own minimum, over their neighbours'
// captions.

#include <QSize>

class QWidget;

namespace vorda {

// From now on the window's minimum size is `floor` or its layout's minimum, whichever is larger
// in each direction; it follows the layout as controls are shown or hidden and fonts or style
// sheets change.
void KeepLayoutMinimum(QWidget *window, QSize floor);

} // namespace vorda
