#pragma once
// Modal windows of the program are shown through one runner, so that tests can drive a dialog
// (type, click) in place of waiting on it. The program's runner is exec().

#include <functional>

class QDialog;
class QWidget;

namespace vorda {

// The runner in use; tests assign their own and put the old one back.
std::function<void(QDialog &)> &ModalRunner();

// Shows the dialog modally and returns when it has closed.
void RunModal(QDialog &dialog);

// Runs a handler of a window. An error that escapes it (a database error) is shown in the error
// box, as the program's general error display does, and the window carries on. False when the
// handler failed.
bool ReportErrors(QWidget *parent, const std::function<void()> &handler);

} // namespace vorda
