#pragma once
// The customer name box of a bill window with its drop-down of every customer (advcsgrid): typing
// filters it (code before name, then phone, address and full pinyin), Up and Down walk it and
// wrap, Enter or a click takes the highlighted customer, a 300 ms timer (timercsgrid) closes it
// once neither the box nor the list has the focus. Leaving the box (or the code box, when the
// kind has one) runs the kind's own fill-in; a double click opens the kind's picker. The
// delivery note, the order and the return share it; each gives its hooks.

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;
class QTimer;

namespace vorda {

class DataGrid;
class Db;
class TfrmBillEditor;

// The drop-down's columns: row number, FItemID (hidden), code, name, phone, address and full
// pinyin (hidden). The name is column 3; columns 2 to 6 are searched (FindCustomerRow).
inline constexpr int kCustomerDropDownNameCol = 3;
inline constexpr int kCustomerDropDownFirstSearchedCol = 2;
inline constexpr int kCustomerDropDownLastSearchedCol = 6;

// Fills a customer drop-down with every customer (no class rows) by name, 20 pixels a row; also
// used by windows that keep their own drop-down (the receipt's).
void FillCustomerDropDown(Db &db, DataGrid &grid);

class CustomerDropDown : public QObject {
public:
    struct Hooks {
        std::function<void()> exit;     // the name box was left for another control
        std::function<void()> codeExit; // the code box was left (kinds with one)
        std::function<void()> pick;     // a double click in the name box; empty for none
        QString afterEnter;             // the control Enter in the name box goes on to
    };

    // The drop-down below `name`; `code` is the customer code box or nullptr.
    CustomerDropDown(TfrmBillEditor *window, QLineEdit *name, QWidget *code, Hooks hooks);
    ~CustomerDropDown() override;

    DataGrid *grid() const { return grid_; }
    QTimer *timer() const { return timer_; }

    // Fills the list with every customer (not the classes), by name.
    void load(Db &db);
    // Highlights the first customer holding the text and shows the list; hides it when none does.
    void filter(const QString &text);
    void show();
    void enter() { show(); }
    void change(const QString &text);
    void clickButton() { show(); }
    // Up and Down while the list shows; true when the key was taken.
    bool keyDown(int key);
    // Enter in the name box: the highlighted customer, then on to the next control.
    void keyPress();
    void clickCell(int col, int row);
    void timerTick();

    // A stored bill was loaded into the box: leaving it is no customer entry.
    void loaded();
    // Whether the leaving of the box that is reported now follows a load rather than typing;
    // asking ends the state.
    bool takeLoaded();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool intoDropDown() const;
    void guard(const std::function<void()> &f);

    TfrmBillEditor *w_;
    QLineEdit *name_;
    QWidget *code_;
    Hooks hooks_;
    DataGrid *grid_ = nullptr;
    QTimer *timer_ = nullptr;
    bool loaded_ = false;
    bool alive_ = true;
};

} // namespace vorda
