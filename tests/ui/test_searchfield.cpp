// A search field's list, open under it, and the user's next press elsewhere, given as the
// window system gives it (through the window under the pointer, where the open list sees it
// first): the press closes the list and acts, once; a press on the field only closes the list;
// inside the list a click picks an item, Escape closes it and typing goes on in the box.

#include "ui/SearchField.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vorda {
namespace {

constexpr int kDeadline = 30000; // a last guard on a loaded machine

// Keys typed into `w`, one character each (QTest's own typing knows only Latin letters).
void typeInto(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

class SearchFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *row = new QHBoxLayout(&window);
        box = NewSearchField(&window, QStringLiteral("edcs"), FieldList::WhileTyping);
        box->addItems(
            {QStringLiteral("华东五金"), QStringLiteral("华东五金二厂"), QStringLiteral("甲公司")});
        box->setEditText(QString());
        other = new QLineEdit(&window);
        button = new QPushButton(QStringLiteral("生成报表"), &window);
        row->addWidget(box);
        row->addWidget(other);
        row->addWidget(button);
        window.resize(600, 80);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kDeadline));
        box->lineEdit()->setFocus();
    }

    QWidget *typedList() const { return box->completer()->popup(); }
    QWidget *ownList() const { return box->view()->window(); }

    // The list that drops while typing, or the box's own list.
    QWidget *open(bool typed)
    {
        box->setEditText(QString());
        if (typed) {
            typeInto(box->lineEdit(), QStringLiteral("华东"));
            EXPECT_TRUE(typedList()->isVisible());
            return typedList();
        }
        box->showPopup();
        EXPECT_TRUE(ownList()->isVisible());
        return ownList();
    }

    // A left click where `at` lies, through the window (the pointer's way).
    static void clickAt(QWidget *w, QPoint at)
    {
        QWidget *top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
    }
    static void click(QWidget *w) { clickAt(w, w->rect().center()); }

    QPoint arrow() const
    {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        return box->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box)
            .center();
    }

    QWidget window;
    QComboBox *box = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *button = nullptr;
};

TEST_F(SearchFieldTest, APressOutsideTheOpenListClosesItAndActsOnce)
{
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "list dropped while typing" : "the box's own list");
        QWidget *list = open(typed);
        QSignalSpy clicked(button, &QPushButton::clicked);
        click(button);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(clicked.count(), 1);
        if (typed) {
            EXPECT_EQ(box->currentText(), QStringLiteral("华东"));
        }

        // Another field takes the press: it has the focus, and keys go to it.
        open(typed);
        click(other);
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(other->hasFocus());
        QTest::keyClick(window.windowHandle(), 'x');
        EXPECT_EQ(other->text(), QStringLiteral("x"));
        other->clear();
        box->lineEdit()->setFocus();
    }
}

TEST_F(SearchFieldTest, APressOnTheFieldOnlyClosesItsList)
{
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "list dropped while typing" : "the box's own list");
        QWidget *list = open(typed);
        clickAt(box, arrow());
        EXPECT_FALSE(list->isVisible());
        EXPECT_FALSE(ownList()->isVisible()) << "the arrow opened the list again";
        EXPECT_FALSE(typedList()->isVisible());
    }
}

TEST_F(SearchFieldTest, TheListStillPicksClosesOnEscapeAndTypingGoesOn)
{
    // A click on an item picks it.
    open(true);
    auto *view = qobject_cast<QAbstractItemView *>(typedList());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 2); // the names holding "华东"
    const QModelIndex second = view->model()->index(1, 0);
    clickAt(view->viewport(), view->visualRect(second).center());
    EXPECT_FALSE(typedList()->isVisible());
    EXPECT_EQ(box->currentText(), QStringLiteral("华东五金二厂"));

    // Escape closes the list; the typed text stays and typing goes on in the box.
    box->setEditText(QString());
    open(true);
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(typedList()->isVisible());
    EXPECT_EQ(box->currentText(), QStringLiteral("华东"));
    QTest::keyClick(window.windowHandle(), '5');
    EXPECT_EQ(box->currentText(), QStringLiteral("华东5"));
}

} // namespace
} // namespace vorda
