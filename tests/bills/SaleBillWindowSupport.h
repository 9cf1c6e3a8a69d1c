#pragma once
// The delivery-note window in tests: opened offscreen on the test database, its widgets found by
// name, its cells by field, and keys sent where a user's keys go.

#include "BillTestSupport.h"

#include "bills/frmsalebill.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vorda::test {

inline constexpr const char *kNoRight = "您没有权限进行此操作！请咨询系统管理员。";

// The parameters the keyboard tests type bills under: those of the window tests, and no memo
// kept from one bill to the next.
inline void SetKeyboardTypingParameters()
{
    SetBillTypingParameters();
    SysParas.REMSALEMEMO = QStringLiteral("0");
}

class SaleBillWindowTest : public BillDbTest {
protected:
    std::unique_ptr<TfrmSaleBill> open(const QString &id = QStringLiteral("0"))
    {
        auto w = std::make_unique<TfrmSaleBill>();
        w->l_InterID = id;
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    template <class T> T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString textOf(QWidget &w, const char *name)
    {
        QWidget *c = w.findChild<QWidget *>(QString::fromLatin1(name));
        if (auto *e = qobject_cast<QLineEdit *>(c))
            return e->text();
        if (auto *l = qobject_cast<QLabel *>(c))
            return l->text();
        if (auto *b = qobject_cast<QComboBox *>(c))
            return b->currentText();
        if (auto *d = qobject_cast<QDateEdit *>(c))
            return d->text();
        return QString();
    }
    QString cell(TfrmSaleBill &w, const char *field, int row)
    {
        const int col = FindGridCol(*w.advgrid, QString::fromLatin1(field));
        EXPECT_GT(col, 0) << field;
        return w.advgrid->cells(col, row);
    }
    QStringList texts() { return messages->texts(); }
    int count(const QString &sql, const Params &params = {})
    {
        return db->scalar(sql, params).toInt();
    }
};

// What a keyboard sends goes to the focused widget, as a user's keys do.
inline void press(QWidget &window, Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &window, key);
}

// A character past ASCII comes as an input method gives it: a key event with its text and no
// key code.
inline void typeText(QWidget &window, const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = &window;
        if (c.unicode() < 0x80)
            QTest::keyClicks(target, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Shows the window as the active one, as the user's click makes it: keys go to it.
inline void ShowActive(QWidget &window)
{
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Types into the grid's cell and ends the edit with Enter, as a user does.
inline void TypeIntoCell(QWidget &window, DataGrid &grid, int col, int row, const QString &text)
{
    grid.setFocus();
    grid.setCurrentCell(col, row);
    typeText(window, text);
    press(window, Qt::Key_Return);
}

} // namespace vorda::test
