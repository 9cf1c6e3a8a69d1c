#pragma once
// A command button of a window's bar: found by its name, with its hint as tooltip, and never the
// dialog's default button (Enter in a box must not press it).

#include <QString>

class QPushButton;
class QWidget;

namespace vorda {

QPushButton *NewCommandButton(const char *name, const QString &text, const QString &hint,
                              QWidget *parent);

} // namespace vorda
