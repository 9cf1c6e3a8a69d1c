#pragma once
// How the SMS windows open their modal dialogs: exec(), or, while a test has set a hook, shown
// without a modal loop and handed to the hook, which fills it in and presses its buttons.

#include <QDialog>

#include <functional>

namespace vorda {

using SmsDialogHook = std::function<void(QDialog *)>;
// Sets the hook (an empty function removes it); returns the previous one.
SmsDialogHook SetSmsDialogHook(SmsDialogHook hook);
// The dialog's result: QDialog::Accepted or Rejected.
int ExecSmsDialog(QDialog &dialog);

} // namespace vorda
