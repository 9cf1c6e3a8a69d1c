#pragma once
// Modal dialogs that a window opens for one use (create, show modally, free) go through
// ModalDialogs::exec, so that tests can drive them: while a Script lives, exec shows the dialog
// without blocking, hands it to the script's handler (which types and clicks in it) and returns
// when the handler does. No test ever waits on a modal window.

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

namespace vorda {

class ModalDialogs {
public:
    // Shows the dialog modally until it is closed; returns its result code.
    static int exec(QDialog &dialog);

    class Script {
    public:
        // The handler drives the dialog; the opener still owns it (the handler must not delete
        // it) and frees it afterwards.
        using Handler = std::function<void(QDialog &)>;
        // Without a handler every dialog is shown and closed again at once, as by its close box.
        explicit Script(Handler handler = {});
        ~Script();
        Script(const Script &) = delete;
        Script &operator=(const Script &) = delete;

        void setHandler(Handler handler) { handler_ = std::move(handler); }
        // Window titles and objectNames of the dialogs handed over, in order.
        const QStringList &titles() const { return titles_; }
        const QStringList &names() const { return names_; }
        int count() const { return static_cast<int>(titles_.size()); }

    private:
        friend class ModalDialogs;
        Handler handler_;
        QStringList titles_;
        QStringList names_;
        Script *previous_ = nullptr;
    };
};

} // namespace vorda
