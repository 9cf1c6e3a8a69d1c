// The calendar of the date boxes, opened as a user opens it, under no skin and under each skin
// the program ships: all six week rows of a month are in view, and the month and year stand
// out against the navigation bar.

#include "ui/CalendarPopup.h"
#include "ui/DateRangeEdit.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorda {
namespace {

double luminance(QColor c)
{
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

TEST(CalendarPopup, ShowsAllSixWeeksAndAReadableMonthUnderEverySkin)
{
    UseChineseLocale(); // as the program runs
    QStringList skins{QString()};
    for (int i = 1; i <= 9; ++i)
        skins << QStringLiteral("skin%1.qss").arg(i, 2, 10, QLatin1Char('0'));
    const QString shots = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    for (const QString &skin : skins) {
        SCOPED_TRACE(skin.toStdString());
        QString sheet;
        if (!skin.isEmpty()) {
            QFile f(QStringLiteral(VORDA_SKIN_DIR "/") + skin);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            sheet = QString::fromUtf8(f.readAll());
        }
        qApp->setStyleSheet(sheet);

        QWidget host;
        host.resize(320, 120);
        QDateEdit *edit = NewDatePicker(QStringLiteral("date"), &host);
        // August 2026 begins on a Saturday: its weeks fill all six rows.
        edit->setDate(QDate(2026, 8, 15));
        host.show();
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2));
        QCalendarWidget *calendar = CalendarPopupOf(edit);
        ASSERT_NE(calendar, nullptr);
        ASSERT_TRUE(calendar->isVisible());

        auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->model()->rowCount(), 7); // the day names and six weeks
        const int last = view->model()->rowCount() - 1;
        EXPECT_LE(view->rowViewportPosition(last) + view->rowHeight(last),
                  view->viewport()->height());
        EXPECT_GE(view->rowHeight(last), view->fontMetrics().height());

        // The month's caption is light on the dark bar, whatever the skin does to buttons.
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        const QImage bar = month->grab().toImage();
        double darkest = 1, lightest = 0;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x) {
                const double l = luminance(bar.pixelColor(x, y));
                darkest = std::min(darkest, l);
                lightest = std::max(lightest, l);
            }
        EXPECT_LT(luminance(bar.pixelColor(1, 1)), 0.45) << "the bar behind the caption";
        EXPECT_GT(lightest, 0.85) << "the caption's light text";

        if (!shots.isEmpty())
            calendar->window()->grab().save(
                QDir(shots).filePath(QStringLiteral("calendar-%1.png")
                                         .arg(skin.isEmpty() ? QStringLiteral("none") : skin)));
        calendar->window()->close();
    }
    qApp->setStyleSheet(QString());
}

} // namespace
} // namespace vorda
