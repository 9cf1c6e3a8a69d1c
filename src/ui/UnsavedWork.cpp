/*
 * Fingerprints a window's editable fields as one string and asks the user before changed work is
 * dropped. EditorTexts writes each editor under root as objectName=value followed by U+001F.
 * UnsavedWork compares the caller's fingerprint with the one kept by markSaved.
 */
#include "ui/UnsavedWork.h"

#include "ui/Msg.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace vorda {

namespace {

// A spin box's and a combo box's own line edit are read through their owner.
bool ownedEdit(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    // Without this, a combo box's or spin box's inner line edit would be written a second time
    // besides its owner.
    return qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p);
}

} // namespace

QString EditorTexts(const QWidget &root)
{
    QString out;
    // The search is recursive, so nested editors count too; editors that share an object name are
    // told apart only by their order.
    for (const QWidget *w : root.findChildren<QWidget *>()) {
        QString text;
        if (auto *line = qobject_cast<const QLineEdit *>(w)) {
            if (ownedEdit(w))
                continue;
            text = line->text();
        } else if (auto *combo = qobject_cast<const QComboBox *>(w)) {
            text = combo->currentText();
        } else if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
            text = spin->text();
        } else if (auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
            text = plain->toPlainText();
        } else if (auto *rich = qobject_cast<const QTextEdit *>(w)) {
            text = rich->toPlainText();
        } else if (auto *check = qobject_cast<const QAbstractButton *>(w)) {
            // A button that is not checkable holds no state and is skipped; a check box or radio
            // button gives "1" or "0".
            if (!check->isCheckable())
                continue;
            text = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        } else {
            continue;
        }
        // A line edit named "code" holding A1 adds "code=A1" and then U+001F.
        out += w->objectName() + QLatin1Char('=') + text + QChar(0x1f);
    }
    return out;
}

bool UnsavedWork::mayDrop(QWidget *parent, const std::function<bool()> &save) const
{
    if (!changed())
        return true;
    switch (Msg::askSave(QStringLiteral("是否保存"), parent)) {
    case Msg::Choice::Save:
        // Whether save stored the work decides the answer: false keeps the work.
        return save();
    case Msg::Choice::Discard:
        return true;
    case Msg::Choice::Cancel:
        break;
    }
    return false;
}

} // namespace vorda
