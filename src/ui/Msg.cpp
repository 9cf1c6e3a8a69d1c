#include "ui/Msg.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace vorda {

namespace {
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

bool Msg::show(Kind kind, const QString &text, QWidget *parent)
{
    if (Script *s = currentMsgScript) {
        s->records_.push_back({kind, text});
        if (kind != Kind::Question)
            return true;
        if (s->answers_.empty()) {
            ++s->unanswered_;
            return false;
        }
        const bool yes = s->answers_.front();
        s->answers_.pop_front();
        return yes;
    }
    if (!parent)
        parent = QApplication::activeWindow();
    switch (kind) {
    case Kind::Info:
        QMessageBox::information(parent, caption(), text);
        return true;
    case Kind::Warning:
        QMessageBox::warning(parent, caption(), text);
        return true;
    case Kind::Error:
        QMessageBox::critical(parent, caption(), text);
        return true;
    case Kind::Question: {
        QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes;
    }
    }
    return false;
}

void Msg::info(const QString &text, QWidget *parent)
{
    show(Kind::Info, text, parent);
}
void Msg::warning(const QString &text, QWidget *parent)
{
    show(Kind::Warning, text, parent);
}
void Msg::error(const QString &text, QWidget *parent)
{
    show(Kind::Error, text, parent);
}
bool Msg::ask(const QString &text, QWidget *parent)
{
    return show(Kind::Question, text, parent);
}

FileDialogs::Script::Script() : previous_(currentFileScript)
{
    currentFileScript = this;
}

FileDialogs::Script::~Script()
{
    currentFileScript = previous_;
}

bool FileDialogs::scripted(const QString &title, const QString &dir, QString *path)
{
    Script *s = currentFileScript;
    if (!s)
        return false;
    s->titles_ << title;
    s->dirs_ << dir;
    if (s->answers_.empty()) {
        path->clear();
    } else {
        *path = s->answers_.front();
        s->answers_.pop_front();
    }
    return true;
}

QString FileDialogs::getSaveFileName(QWidget *parent, const QString &title, const QString &dir,
                                     const QString &filter)
{
    QString path;
    if (scripted(title, dir, &path))
        return path;
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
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
