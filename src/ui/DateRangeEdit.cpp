/*
 * Builds the date-range filter widgets: two yyyy-MM-dd pickers laid out in one row after their
 * labels, and a button whose menu fills both pickers with a period computed by QuickDateRange from
 * Today() and then emits picked(). The button keeps only pointers to the pickers it was given, so
 * those pickers must outlive it. The constructor that takes a DateRangeEdit simply forwards that
 * widget's two pickers.
 */
#include "ui/DateRangeEdit.h"

#include "base/Today.h"
#include "ui/CalendarPopup.h"

#include <QCursor>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace vorda {

QDateEdit *NewDatePicker(const QString &objectName, QWidget *parent)
{
    // The picker starts on the system date from QDate::currentDate, while choose() computes its
    // periods from Today().
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(objectName);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    UseCalendarPopup(d);
    return d;
}

DateRangeEdit::DateRangeEdit(QWidget *parent, const QString &fromLabel, const QString &toLabel,
                             const QString &fromName, const QString &toName)
    : QWidget(parent), fromLabel_(new QLabel(fromLabel, this)), toLabel_(new QLabel(toLabel, this)),
      from_(NewDatePicker(fromName, this)), to_(NewDatePicker(toName, this))
{
    auto *row = new QHBoxLayout(this);
    // Zero margins let the row sit flush inside whatever layout holds it.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(fromLabel_);
    row->addWidget(from_);
    row->addSpacing(4);
    row->addWidget(toLabel_);
    row->addWidget(to_);
}

DateRange DateRangeEdit::range() const
{
    return {from_->date(), to_->date()};
}

void DateRangeEdit::setRange(const DateRange &range)
{
    from_->setDate(range.from);
    to_->setDate(range.to);
}

QuickDateButton::QuickDateButton(QDateEdit *from, QDateEdit *to, Items items, QWidget *parent,
                                 const QString &objectName)
    : QPushButton(QStringLiteral("快捷日期"), parent), from_(from), to_(to), pm_(new QMenu(this))
{
    setObjectName(objectName);
    // Without this, a focused button in a dialog would become the default button and fire on
    // Enter.
    setAutoDefault(false);
    pm_->setObjectName(QStringLiteral("pm"));
    for (const QuickDateItem &item : QuickDateItems()) {
        // Items::Short skips every kind that InShortQuickDateMenu rejects; Items::All keeps the
        // whole list.
        if (items == Items::Short && !InShortQuickDateMenu(item.kind))
            continue;
        QAction *a = pm_->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        const QuickDate kind = item.kind;
        // kind is copied into the lambda, so each action keeps its own period after the loop moves
        // on.
        connect(a, &QAction::triggered, this, [this, kind] { choose(kind); });
    }
    connect(this, &QPushButton::clicked, this, [this] { pm_->popup(QCursor::pos()); });
}

QuickDateButton::QuickDateButton(DateRangeEdit *range, Items items, QWidget *parent,
                                 const QString &objectName)
    : QuickDateButton(range->from(), range->to(), items, parent, objectName)
{
}

void QuickDateButton::choose(QuickDate kind)
{
    const DateRange r = QuickDateRange(kind, Today());
    from_->setDate(r.from);
    to_->setDate(r.to);
    // Emitted even when the dates were already equal, so the listener is always triggered to
    // search.
    emit picked(kind);
}

} // namespace vorda
