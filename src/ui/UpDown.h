#pragma once
// Up and down arrows beside an edit that holds a whole number: a click, or the arrow keys in the
// edit, step the number by one within the range and write it into the edit. The edit itself
// still takes any text; whoever reads it checks it.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vorda {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit *associate, int minimum, int maximum, QWidget *parent = nullptr);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    // The last number stepped to or set; a step starts from the edit's number when it holds one.
    int position() const { return position_; }
    // Clamps to the range; the edit is left as it is.
    void setPosition(int position);

    // One step up (+1) or down (-1), written into the edit.
    void step(int delta);

    QToolButton *upButton() const { return up_; }
    QToolButton *downButton() const { return down_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit_;
    QToolButton *up_;
    QToolButton *down_;
    int min_;
    int max_;
    int position_;
};

} // namespace vorda
