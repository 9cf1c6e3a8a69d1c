#include "ui/ModalDialogs.h"

#include <QDialog>

namespace vorda {

namespace {
ModalDialogs::Script *currentScript = nullptr;
} // namespace

ModalDialogs::Script::Script(Handler handler)
    : handler_(std::move(handler)), previous_(currentScript)
{
    currentScript = this;
}

ModalDialogs::Script::~Script()
{
    currentScript = previous_;
}

int ModalDialogs::exec(QDialog &dialog)
{
    Script *s = currentScript;
    if (!s)
        return dialog.exec();
    s->titles_ << dialog.windowTitle();
    s->names_ << dialog.objectName();
    dialog.setResult(QDialog::Rejected);
    dialog.open();
    if (s->handler_)
        s->handler_(dialog);
    // Whatever the handler left open closes as the user would close it.
    if (dialog.isVisible())
        dialog.reject();
    return dialog.result();
}

} // namespace vorda
