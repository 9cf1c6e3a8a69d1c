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

// For a window that must show no frame button under any window manager: some managers draw a
// close and a minimise button on every title bar they draw, whatever the window asks for. The
// manager draws only the border, and the window shows its title in a caption strip of its own
// (returned, objectName "lcaption", following the window title), by which the user moves it.
// The caller puts the strip at the top of the window's layout. Call it before the window is
// first shown.
QWidget *SetOwnCaptionFrame(QWidget *window);
// The height of that strip, above the window's own contents.
inline constexpr int kOwnCaptionHeight = 24;

} // namespace vorda
