#pragma once
// The title panel at the top of a list window: its caption large and bold at the left, room for
// the window's own controls at the right (children of the panel).

#include <QString>

class QLabel;
class QWidget;

namespace vorda {

// A panel named "ptitle", 44 pixels high, in the list windows' title colours.
QLabel *MakeListTitlePanel(const QString &caption, QWidget *parent);

} // namespace vorda
