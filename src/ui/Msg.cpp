/*
 * Shows the program's message, question, input and file boxes, or, while a Script lives, records
 * each call and answers it from that script's queues without opening a window. Scripts stack: a
 * constructor makes itself current and remembers the one it replaced, and the destructor puts that
 * one back, so nested scripts must end in reverse order. Real boxes come from createBox, placed
 * over a visible window or centred on the screen.
 */
#include "ui/Msg.h"

#include "base/Db.h"
#include "base/Permission.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace vorda {

namespace {
// The innermost live scripts; null means real windows are shown.
Msg::Script *currentMsgScript = nullptr;
FileDialogs::Script *currentFileScript = nullptr;
} // namespace

QString Msg::caption()
{
    return QStringLiteral("衡舟科技");
}

Msg::Script::Script() : previous_(currentMsgScript)
{
    currentMsgScript = this;
}

Msg::Script::~Script()
{
    currentMsgScript = previous_;
}

QStringList Msg::Script::texts() const
{
    QStringList out;
    for (const Record &r : records_)
        out << r.text;
    return out;
}

QString Msg::Script::lastText() const
{
    return records_.empty() ? QString() : records_.back().text;
}

namespace {

// The window a box belongs to: the requested one when it is on screen, else the active window,
// else none.
QWidget *visibleParent(QWidget *requested)
{
    // Only the requested widget's top-level window must be visible; a widget inside a hidden main
    // window falls back to the active window.
    if (requested && requested->window()->isVisible())
        return requested;
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

// A box without a window under it opens in the middle of the screen. It is placed once its
// size is final, which a message box only knows when it is shown.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        // A box with an owner stays where Qt places it over that owner.
        if (parentWidget())
            return;
        // The screen under the mouse pointer comes first, then the primary screen.
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            move(screen->availableGeometry().center() - rect().center());
    }
};

} // namespace

std::unique_ptr<QMessageBox> Msg::createBox(Kind kind, const QString &text, const QString &detail,
                                            QWidget *parent)
{
    // The defaults are Ok and no icon; only Question swaps in Yes/No, and Input keeps these
    // defaults.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (kind) {
    case Kind::Info:
        icon = QMessageBox::Information;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    case Kind::Question:
        buttons = QMessageBox::Yes | QMessageBox::No;
        break;
    case Kind::Input: // input() shows its own box
        break;
    }
    QWidget *owner = visibleParent(parent);
    auto box = std::make_unique<CentredMessageBox>(icon, caption(), text, buttons, owner);
    if (kind == Kind::Question) {
        // Chinese labels, and Yes is the default, so Enter answers yes.
        box->button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box->button(QMessageBox::No)->setText(QStringLiteral("否"));
        box->setDefaultButton(QMessageBox::Yes);
    }
    if (!detail.isEmpty())
        box->setDetailedText(detail);
    return box;
}

bool Msg::show(Kind kind, const QString &text, const QString &detail, QWidget *parent)
{
    // Under a script every call is recorded first, questions included.
    if (Script *s = currentMsgScript) {
        s->records_.push_back({kind, text, detail});
        // Plain messages need no queued answer and return true.
        if (kind != Kind::Question) {
            if (s->shown_)
                s->shown_(s->records_.back());
            return true;
        }
        if (s->asked_) {
            // A copy, so that the callback can show messages itself: a push_back into records_ may
            // reallocate and would leave a reference to back() dangling.
            const Record asked = s->records_.back();
            s->asked_(asked);
        }
        // Example: with answers {true, false} queued, three questions return true, false, false,
        // and unanswered() becomes 1.
        if (s->answers_.empty()) {
            ++s->unanswered_;
            return false;
        }
        const bool yes = s->answers_.front();
        s->answers_.pop_front();
        return yes;
    }
    const std::unique_ptr<QMessageBox> box = createBox(kind, text, detail, parent);
    // Only the Yes button gives true; an Ok box returns false, which the void wrappers ignore.
    return box->exec() == QMessageBox::Yes;
}

void Msg::info(const QString &text, QWidget *parent)
{
    show(Kind::Info, text, QString(), parent);
}
void Msg::warning(const QString &text, QWidget *parent)
{
    show(Kind::Warning, text, QString(), parent);
}
void Msg::error(const QString &text, QWidget *parent)
{
    show(Kind::Error, text, QString(), parent);
}
void Msg::warning(const QString &text, const QString &detail, QWidget *parent)
{
    show(Kind::Warning, text, detail, parent);
}
void Msg::error(const QString &text, const QString &detail, QWidget *parent)
{
    show(Kind::Error, text, detail, parent);
}
void Msg::failure(const std::exception &e, QWidget *parent)
{
    // The exception's dynamic type decides the box: a refused right gets the shared permission
    // text with the information icon.
    if (dynamic_cast<const PermissionRefused *>(&e))
        info(QString::fromUtf8(kNoPermissionText), parent);
    else
        error(ErrorText(e), parent);
}
bool Msg::ask(const QString &text, QWidget *parent)
{
    return show(Kind::Question, text, QString(), parent);
}

Msg::Choice Msg::askSave(const QString &text, QWidget *parent)
{
    // Recorded as a Question but answered from the separate choices_ queue; an empty queue gives
    // Cancel.
    if (Script *s = currentMsgScript) {
        s->records_.push_back({Kind::Question, text, QString()});
        if (s->choices_.empty()) {
            ++s->unanswered_;
            return Choice::Cancel;
        }
        const Choice choice = s->choices_.front();
        s->choices_.pop_front();
        return choice;
    }
    const std::unique_ptr<QMessageBox> box = createBox(Kind::Question, text, QString(), parent);
    // Replaces the Yes/No buttons that createBox set for a Question with three buttons.
    box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box->button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box->button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box->button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    switch (box->exec()) {
    case QMessageBox::Save:
        return Choice::Save;
    case QMessageBox::Discard:
        return Choice::Discard;
    // Escape, the close box and any other result all count as Cancel.
    default:
        return Choice::Cancel;
    }
}

bool Msg::input(const QString &caption, const QString &prompt, QString &value, QWidget *parent)
{
    if (Script *s = currentMsgScript) {
        // Only the prompt is recorded, not the caption.
        s->records_.push_back({Kind::Input, prompt, QString()});
        if (s->inputs_.empty()) {
            ++s->unanswered_;
            return false;
        }
        const std::optional<QString> typed = s->inputs_.front();
        s->inputs_.pop_front();
        // A queued std::nullopt cancels and leaves value as it was.
        if (!typed)
            return false;
        value = *typed;
        return true;
    }
    QInputDialog box(visibleParent(parent));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    // The box starts with the caller's value; on cancel value stays unchanged.
    box.setTextValue(value);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

bool ReportErrors(QWidget *parent, const std::function<void()> &handler)
{
    // Only std::exception is caught; anything else propagates to the caller.
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        Msg::failure(e, parent);
        return false;
    }
}

FileDialogs::Script::Script() : previous_(currentFileScript)
{
    currentFileScript = this;
}

FileDialogs::Script::~Script()
{
    currentFileScript = previous_;
}

// Returns true whenever a file script lives, even with nothing queued, where path becomes "" (a
// cancel); so no real dialog opens under a script.
bool FileDialogs::scripted(const QString &title, const QString &dir, QString *path)
{
    Script *s = currentFileScript;
    if (!s)
        return false;
    s->titles_ << title;
    s->dirs_ << dir;
    if (s->opened_)
        s->opened_(title);
    if (s->answers_.empty()) {
        path->clear();
    } else {
        *path = s->answers_.front();
        s->answers_.pop_front();
    }
    return true;
}

QString FileDialogs::getSaveFileName(QWidget *parent, const QString &title, const QString &dir,
                                     const QString &filter, bool askOverwrite)
{
    QString path;
    if (scripted(title, dir, &path))
        return path;
    // askOverwrite false passes DontConfirmOverwrite; true passes no options.
    return QFileDialog::getSaveFileName(parent, title, dir, filter, nullptr,
                                        askOverwrite ? QFileDialog::Options()
                                                     : QFileDialog::DontConfirmOverwrite);
}

QString FileDialogs::getOpenFileName(QWidget *parent, const QString &title, const QString &dir,
                                     const QString &filter)
{
    QString path;
    if (scripted(title, dir, &path))
        return path;
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString FileDialogs::getExistingDirectory(QWidget *parent, const QString &title, const QString &dir)
{
    QString path;
    if (scripted(title, dir, &path))
        return path;
    return QFileDialog::getExistingDirectory(parent, title, dir);
}

} // namespace vorda
