#pragma once
// Every message box of the system goes through Msg, with the caption "衡舟科技".
// Tests install a Script: it records each message and answers questions from its queue instead
// of showing a window, so no test ever waits on a modal box.
//
// A box sits over its parent window. A parent that is not on screen (the main window before the
// start-up has finished) would put the box in a corner, so such a box is centred on the screen.

#include <QString>
#include <QStringList>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMessageBox;
class QWidget;

namespace vorda {

class Msg {
public:
    enum class Kind { Info, Warning, Error, Question, Input };

    struct Record {
        Kind kind;
        QString text;
        QString detail;
    };

    static QString caption();

    static void info(const QString &text, QWidget *parent = nullptr);
    static void warning(const QString &text, QWidget *parent = nullptr);
    static void error(const QString &text, QWidget *parent = nullptr);
    // The message says what happened in the user's words; detail carries what the machine said
    // (a database's or the system's own text), shown on request under the message.
    static void warning(const QString &text, const QString &detail, QWidget *parent = nullptr);
    static void error(const QString &text, const QString &detail, QWidget *parent = nullptr);
    // What a failed action shows: a right refused inside the action (PermissionRefused) as the
    // permission text with the information icon, as a refused opening shows it; any other
    // failure as its error text (ErrorText) with the error icon.
    static void failure(const std::exception &e, QWidget *parent = nullptr);
    // Yes/No question; anything but Yes is false.
    static bool ask(const QString &text, QWidget *parent = nullptr);
    // Save / discard / cancel question ("保存", "不保存", "取消"); Escape or the close box cancel.
    enum class Choice { Save, Discard, Cancel };
    static Choice askSave(const QString &text, QWidget *parent = nullptr);
    // Input box with its own caption and prompt, starting with `value`. False when cancelled;
    // otherwise `value` holds what was typed. Recorded with the prompt as its text.
    static bool input(const QString &caption, const QString &prompt, QString &value,
                      QWidget *parent = nullptr);

    // The box the calls above show, not yet shown: over parent when that window is on screen,
    // else with no parent and centred on the screen. Tests open it with show() and look at it.
    static std::unique_ptr<QMessageBox> createBox(Kind kind, const QString &text,
                                                  const QString &detail, QWidget *parent);

    // Answers and records in place of the boxes while it lives.
    class Script {
    public:
        Script();
        ~Script();
        Script(const Script &) = delete;
        Script &operator=(const Script &) = delete;

        // Answers for the coming questions, in order. A question with no answer queued is
        // answered No and counted in unanswered().
        void answer(bool yes) { answers_.push_back(yes); }
        // Answers for the coming save questions, in order. One with no answer queued is
        // cancelled (the work stays) and counted in unanswered().
        void answerSave(Choice choice) { choices_.push_back(choice); }
        // What the coming input boxes get typed; std::nullopt cancels one. An input box with
        // nothing queued is cancelled and counted in unanswered().
        void answerInput(std::optional<QString> typed) { inputs_.push_back(std::move(typed)); }
        const std::vector<Record> &records() const { return records_; }
        QStringList texts() const;
        QString lastText() const;
        int unanswered() const { return unanswered_; }
        void clear() { records_.clear(); }
        // Called with each message box as it would be shown (not questions), while the window
        // behind it is as the user would see it.
        void onShown(std::function<void(const Record &)> f) { shown_ = std::move(f); }
        // Called with each question as it is asked, before its answer is given: what happens
        // elsewhere while the user reads it.
        void onAsked(std::function<void(const Record &)> f) { asked_ = std::move(f); }

    private:
        friend class Msg;
        std::function<void(const Record &)> shown_;
        std::function<void(const Record &)> asked_;
        std::deque<bool> answers_;
        std::deque<Choice> choices_;
        std::deque<std::optional<QString>> inputs_;
        std::vector<Record> records_;
        int unanswered_ = 0;
        Script *previous_ = nullptr;
    };

private:
    static bool show(Kind kind, const QString &text, const QString &detail, QWidget *parent);
};

// Runs a handler of a window. An error that escapes it is shown as Msg::failure shows it (the
// program's own words for a database error, never the statement) and the window carries on.
// Every window's handlers report through here or Msg::failure. False when the handler failed.
bool ReportErrors(QWidget *parent, const std::function<void()> &handler);

// Open and save dialogs go through this hook so that tests can supply the paths.
class FileDialogs {
public:
    // "" when the user cancels. askOverwrite false: the dialog does not ask before it returns the
    // name of an existing file (for callers that refuse to overwrite anyway).
    static QString getSaveFileName(QWidget *parent, const QString &title, const QString &dir,
                                   const QString &filter, bool askOverwrite = true);
    static QString getOpenFileName(QWidget *parent, const QString &title, const QString &dir,
                                   const QString &filter);
    static QString getExistingDirectory(QWidget *parent, const QString &title, const QString &dir);

    // While it lives, the dialogs return the queued paths ("" for a cancel) and record their
    // titles.
    class Script {
    public:
        Script();
        ~Script();
        Script(const Script &) = delete;
        Script &operator=(const Script &) = delete;
        void answer(const QString &path) { answers_.push_back(path); }
        const QStringList &titles() const { return titles_; }
        // The folder or proposed file each dialog was opened with.
        const QStringList &dirs() const { return dirs_; }
        // Called with each dialog's title as it opens, before its answer is given: what happens
        // elsewhere while the user is choosing.
        void onOpened(std::function<void(const QString &title)> f) { opened_ = std::move(f); }

    private:
        friend class FileDialogs;
        std::function<void(const QString &)> opened_;
        std::deque<QString> answers_;
        QStringList titles_;
        QStringList dirs_;
        Script *previous_ = nullptr;
    };

private:
    static bool scripted(const QString &title, const QString &dir, QString *path);
};

} // namespace vorda
