/*
 * One hook lives in a function-local static; without it ExecSmsDialog calls exec(), with it the
 * dialog starts Rejected, is shown, driven by the hook, hidden, and its result returned.
 */
#include "messaging/frmsmsdialogs.h"

namespace vorda {

namespace {
SmsDialogHook &hook()
{
    static SmsDialogHook h;
    return h;
}
} // namespace

SmsDialogHook SetSmsDialogHook(SmsDialogHook h)
{
    SmsDialogHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

int ExecSmsDialog(QDialog &dialog)
{
    if (!hook())
        return dialog.exec();
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    hook()(&dialog);
    dialog.hide();
    return dialog.result();
}

} // namespace vorda
