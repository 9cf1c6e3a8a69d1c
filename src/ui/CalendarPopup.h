#pragma once
// The calendar that drops down from every date box. It always shows all six week rows of a
// month, whatever a skin does to the tool buttons and tables inside it (a skin's padding would
// otherwise push the last week out of the popup), and its navigation bar keeps its own readable
// look (a skin's light button gradient would put the white month and year on near-white).

class QCalendarWidget;
class QDateEdit;

namespace vorda {

// Gives the date box the calendar popup described above (and switches the popup on).
void UseCalendarPopup(QDateEdit *edit);

// The popup's calendar of a date box set up by UseCalendarPopup (objectName "calendarPopup").
QCalendarWidget *CalendarPopupOf(QDateEdit *edit);

} // namespace vorda
