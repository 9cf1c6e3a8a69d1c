#pragma once
// Window frames the window manager draws. Qt has no flags for "a title bar and nothing else"
// that every X11 window manager follows: for a window without buttons it limits what the
// window may do but leaves the decorations to the manager, and many managers then draw every
// button all the same.

class QWidget;

namespace vorda {

// window (a top-level dialog) gets a title bar without system menu, minimise, maximise or close
// button, and cannot be resized, minimised, maximised or closed from the frame. Call it before
// the window is first shown.
void SetTitleOnlyFrame(QWidget *window);

} // namespace vorda
