/*
 * Sends every modal dialog through one runner that can be replaced, and runs window handlers so
 * that an escaping exception becomes an error box.
 */
#include "ui/Modal.h"

#include "ui/Msg.h"

#include <QDialog>

#include <exception>

namespace vorda {

std::function<void(QDialog &)> &ModalRunner()
{
    // Built on the first call; until it is replaced, each dialog runs its own blocking exec().
    static std::function<void(QDialog &)> runner = [](QDialog &dialog) { dialog.exec(); };
    return runner;
}

void RunModal(QDialog &dialog)
{
    ModalRunner()(dialog);
}

bool ReportErrors(QWidget *parent, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        Msg::error(QString::fromUtf8(e.what()), parent);
        return false;
    }
}

} // namespace vorda
