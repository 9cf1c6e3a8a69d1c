#pragma once
// The date filter of the lists and reports: a from-date and a to-date picker with their labels
// ("从" … "到" …), and the quick-date button "快捷日期" whose menu sets both pickers to a common
// period (base/DateRange.h) and then asks the window to search.
//
// The pickers keep the names the windows' handlers use (dtpfrom, dtpend or dtpto); the button
// is spb or spkuaijie, its menu pm and the menu items ntoday … nlastyear.

#include "base/DateRange.h"

#include <QPushButton>
#include <QWidget>

class QDateEdit;
class QLabel;
class QMenu;

namespace vorda {

// A date picker as the filters use it: "yyyy-MM-dd" with a calendar drop-down, today at first.
QDateEdit *NewDatePicker(const QString &objectName, QWidget *parent);

// The two pickers in a row, each after its label.
class DateRangeEdit : public QWidget {
    Q_OBJECT
public:
    explicit DateRangeEdit(QWidget *parent = nullptr,
                           const QString &fromLabel = QStringLiteral("从"),
                           const QString &toLabel = QStringLiteral("到"),
                           const QString &fromName = QStringLiteral("dtpfrom"),
                           const QString &toName = QStringLiteral("dtpend"));

    QDateEdit *from() const { return from_; }
    QDateEdit *to() const { return to_; }
    DateRange range() const;
    void setRange(const DateRange &range);

private:
    QLabel *fromLabel_;
    QLabel *toLabel_;
    QDateEdit *from_;
    QDateEdit *to_;
};

// "快捷日期": a click opens the menu at the mouse position; an item sets both pickers to its
// period on today's date and then emits picked(), also when the dates did not change, so the
// window runs its search as a click on its search button would.
class QuickDateButton : public QPushButton {
    Q_OBJECT
public:
    enum class Items {
        All,   // the nine items
        Short, // seven: without 上月 and 去年
    };

    QuickDateButton(QDateEdit *from, QDateEdit *to, Items items, QWidget *parent,
                    const QString &objectName = QStringLiteral("spb"));
    QuickDateButton(DateRangeEdit *range, Items items, QWidget *parent,
                    const QString &objectName = QStringLiteral("spb"));

    QMenu *popupMenu() const { return pm_; }
    // What a menu item does: both pickers to the period of today, then picked().
    void choose(QuickDate kind);

signals:
    void picked(QuickDate kind);

private:
    QDateEdit *from_;
    QDateEdit *to_;
    QMenu *pm_;
};

} // namespace vorda
