/*
 * Creates a bar button with an object name for lookup and an optional tooltip, and turns
 * auto-default off.
 */
#include "ui/CommandButton.h"

#include <QPushButton>

namespace vorda {

QPushButton *NewCommandButton(const char *name, const QString &text, const QString &hint,
                              QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace vorda
