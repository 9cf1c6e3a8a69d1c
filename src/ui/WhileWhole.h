#pragma once
// A window's handler for a signal of one of its children that can still be sent while the window
// is taken down: the focus leaves a box one last time when ~QWidget deletes the children, after
// the window's own destructor has run and its members are gone. By then the window's type is
// plain QWidget again, which is what this looks at: the type it had when the handler was made
// (a base class's, made in the base's constructor) must still be one of its types. The class
// that makes the handler declares Q_OBJECT.

#include <QMetaObject>
#include <QWidget>

#include <utility>

namespace vorda {

template <typename Handler> auto WhileWhole(QWidget *window, Handler handler)
{
    return [window, type = window->metaObject(), handler = std::move(handler)] {
        if (window->metaObject()->inherits(type))
            handler();
    };
}

} // namespace vorda
