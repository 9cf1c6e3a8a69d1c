#pragma once
// The search fields of the lists, batch windows, reports and statement: an editable box that
// offers a list of texts (customers, products, users) under it. Typing never adds to the list.
//
// A list open under a field, whether dropped while typing or opened by the box's arrow, is a
// popup: while it is open it holds the pointer, and a press outside it closes it. Left to Qt, that
// press goes no further on X11, so the user's first click on a button of the window (生成报表)
// only closed the list, and the window went on showing the last search under the new words.
// Here a press outside the list closes it and then reaches what it was aimed at, as though no
// list had been open: the button is clicked, a grid row chosen, a date box entered. A press on
// the field itself is the list's own affair (it closes it; the arrow does not open it again),
// and inside the list a click still picks an item; Escape closes it and typing goes on in the
// box.

class QComboBox;
class QString;
class QWidget;

namespace vorda {

// How the list of a search field shows itself as the user types.
enum class FieldList {
    OnArrow,    // only by the box's arrow (or F4); typing completes in the box
    WhileTyping // also drops down as soon as the user types, narrowed to the texts that
                // contain what is typed, whatever its letter case
};

QComboBox *NewSearchField(QWidget *parent, const QString &name,
                          FieldList list = FieldList::OnArrow);

// Gives an editable box's lists (its own and its completer's drop-down) the passing press
// described above. Called once the box has the completer it keeps.
void LetPressesPastLists(QComboBox &box);

} // namespace vorda
