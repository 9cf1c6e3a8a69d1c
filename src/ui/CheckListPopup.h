#pragma once
// The drop-down check list of a box that names the ticked items (the notice's users, the title
// font styles). The list opens in a window of its own, below its box, and closes as every
// drop-down list does: Escape, Enter, F4 or Alt+Up, a click anywhere outside it (a click on the
// box itself only closes it, it does not open it again), the box going away. While it is open it
// holds the pointer and the keys, so whatever closes it must never be missing: the list sits in
// a plain frame, which Qt closes on a press outside it (a list view takes every press itself and
// would never close).
//
// A click on an item's box or on its name ticks or unticks it, once; so does Space.

#include <QFrame>

class QListWidget;

namespace vorda {

class CheckListPopup : public QFrame {
    Q_OBJECT
public:
    // `box`: the control the list drops from; it owns the popup.
    explicit CheckListPopup(QWidget *box);

    QListWidget *list() const { return list_; }
    void clear();
    void addItem(const QString &text);
    int count() const;
    QString itemText(int item) const;
    bool isChecked(int item) const;
    // Sets the box of an item; nothing is signalled.
    void setChecked(int item, bool checked);

    // Opens below the box, at least as wide as it, and takes the keys.
    void open();
    bool isOpen() const { return isVisible(); }

signals:
    // The user ticked or unticked the item (click or Space).
    void toggled(int item);
    // The list has closed, whatever closed it.
    void closed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggle(int item);
    QWidget *box_;
    QListWidget *list_;
};

} // namespace vorda
