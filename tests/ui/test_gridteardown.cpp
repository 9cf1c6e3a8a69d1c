// A grid taken down while one of its cells is being edited, with every kind of cell editor (its
// list open, where it has one): by a window that drops the edit as it goes, by the panel that
// holds the grid going while its window stays, by a window deleted right after it was hidden.
// Nothing of the edit reaches the window's hooks or the receivers of the grid's signals once the
// teardown has begun, and nothing the editor does on its way out reaches the grid after it is
// gone (which a sanitizer build reports as a fault, and a plain build may crash on).

#include "ui/CheckListPopup.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vorda;

namespace {

using Kind = DataGrid::EditorKind;

// What the grid's hooks and the receivers of its signals heard after the teardown began.
struct Heard {
    bool tearingDown = false;
    QStringList after;
    void note(const QString &what)
    {
        if (tearingDown)
            after << what;
    }
};

// A text cell whose list of ticks drops down below it: the custom editor of a style cell.
class TickListEditor : public QLineEdit {
public:
    explicit TickListEditor(QWidget *parent) : QLineEdit(parent), popup_(new CheckListPopup(this))
    {
        for (const char *item : {"粗体", "斜体", "下划线"})
            popup_->addItem(QString::fromUtf8(item));
        connect(popup_, &CheckListPopup::toggled, this,
                [this](int item) { setText(popup_->itemText(item)); });
    }
    CheckListPopup *popup() const { return popup_; }

private:
    CheckListPopup *popup_;
};

// Every kind of cell editor, and whether its list is dropped down while the grid goes.
struct EditorCase {
    const char *what;
    Kind kind;
    bool listOpen;
    bool tickBox = false; // a tick cell: no editor, the box is the cell
};

const EditorCase kEditors[] = {
    {"text", Kind::Default, false},
    {"number", Kind::Float, false},
    {"text with a button", Kind::EditBtn, false},
    {"combo list with free text", Kind::Combo, false},
    {"combo list with free text, its list open", Kind::Combo, true},
    {"pick-only combo list, its list open", Kind::ComboList, true},
    {"multi-column drop-down, its list open", Kind::GridDropDown, true},
    {"date", Kind::Date, false},
    {"date, its calendar open", Kind::Date, true},
    {"tick list of a custom editor, its list open", Kind::Custom, true},
    {"tick box", Kind::Default, false, true},
};

// Grid, hooks and receivers as a window sets them up: every hook and receiver also notes what it
// heard into `sink`, which the window owns (reaching it once the window's parts are gone is a
// use of freed memory).
void SetUpEditing(DataGrid &grid, const EditorCase &c, Heard &heard, QStringList &sink,
                  QObject *receiver)
{
    grid.setColCount(3);
    grid.setRowCount(3);
    grid.setEditable(true);
    grid.setCells(1, 1, QStringLiteral("M10"));
    grid.setCells(2, 1, QStringLiteral("2024-02-29"));
    grid.addCheckBox(2, 2);
    const auto note = [&heard, &sink](const QString &what) {
        sink << what;
        heard.note(what);
    };
    grid.setOnGetEditorType([&grid, c, note](int, int) {
        note(QStringLiteral("editor type"));
        grid.setComboItems({QStringLiteral("M10"), QStringLiteral("M12"), QStringLiteral("Z8")});
        return c.kind;
    });
    grid.setOnCellValidate(
        [note](int, int, QString &value, bool &) { note(QStringLiteral("validate ") + value); });
    grid.setCustomEditorFactory(
        [](QWidget *parent, int, int) -> QWidget * { return new TickListEditor(parent); });
    grid.setDropDownColumns(
        {{QStringLiteral("编码"), false, 60}, {QStringLiteral("名称"), false, 80}});
    grid.addDropDownItem({QStringLiteral("M10"), QStringLiteral("螺丝")});
    grid.addDropDownItem({QStringLiteral("M12"), QStringLiteral("螺母")});
    QObject::connect(&grid, &DataGrid::editChange, receiver, [note](int, int, const QString &text) {
        note(QStringLiteral("change ") + text);
    });
    QObject::connect(&grid, &DataGrid::editingDone, receiver,
                     [note](int, int) { note(QStringLiteral("done")); });
    QObject::connect(&grid, &DataGrid::checkBoxClicked, receiver,
                     [note](int, int, bool) { note(QStringLiteral("ticked")); });
    QObject::connect(&grid, &DataGrid::currentCellChanged, receiver,
                     [note](int, int) { note(QStringLiteral("current cell")); });
}

// Opens the case's editor on its cell, types into it and drops its list down, as a user does.
void StartEditing(DataGrid &grid, const EditorCase &c)
{
    grid.setFocus();
    if (c.tickBox) {
        grid.setCurrentCell(2, 2);
        QTest::keyClick(&grid, Qt::Key_Space);
        EXPECT_TRUE(grid.isChecked(2, 2));
        return;
    }
    const int col = c.kind == Kind::Date ? 2 : 1;
    grid.editCell(col, 1);
    ASSERT_TRUE(grid.isEditing());
    QWidget *editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr);
    QWidget *typing = QApplication::focusWidget();
    ASSERT_NE(typing, nullptr);
    ASSERT_TRUE(typing == editor || editor->isAncestorOf(typing)) << "the editor has the focus";
    if (c.kind != Kind::Date && c.kind != Kind::ComboList)
        QTest::keyClicks(typing, QStringLiteral("8"));
    if (!c.listOpen)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->showPopup();
        EXPECT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }));
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }));
    } else if (auto *ticks = dynamic_cast<TickListEditor *>(editor)) {
        ticks->popup()->open();
        EXPECT_TRUE(ticks->popup()->isOpen());
    } else {
        grid.openDropDown();
        EXPECT_TRUE(grid.isDropDownOpen());
    }
}

// A window with a grid whose hooks and slots use the window's own parts: it drops an edit still
// open before they go, as the bill windows do.
class EditingWindow : public QDialog {
public:
    EditingWindow(const EditorCase &c, Heard &heard)
    {
        resize(400, 240);
        grid = new DataGrid(this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        SetUpEditing(*grid, c, heard, heardHere_, this);
    }
    ~EditingWindow() override { grid->discardEdit(); }
    DataGrid *grid;

private:
    QStringList heardHere_;
};

void ShowActive(QWidget &window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Whatever the teardown left for the event loop (editors deleted later, lists closing) runs too.
void SettleEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The windows there are, the lists and popups of editors among them: none stays behind.
int WindowCount()
{
    return static_cast<int>(QApplication::topLevelWidgets().size());
}

TEST(DataGridTeardown, AWindowTakenDownWhileACellIsEditedHearsNothingOfTheEdit)
{
    for (const EditorCase &c : kEditors) {
        SCOPED_TRACE(c.what);
        Heard heard;
        const int windows = WindowCount();
        auto *window = new EditingWindow(c, heard);
        ShowActive(*window);
        StartEditing(*window->grid, c);
        heard.tearingDown = true;
        delete window;
        SettleEvents();
        EXPECT_EQ(heard.after, QStringList());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(WindowCount(), windows);
    }
}

// The grid goes with the panel that holds it while its window stays (a page closed, a panel
// rebuilt): the grid's own teardown drops the edit, and the focus leaving the editor on its way
// out stores nothing into the grid that is gone.
TEST(DataGridTeardown, AGridTakenOutOfAWindowThatStaysDropsItsEditUnheard)
{
    for (const EditorCase &c : kEditors) {
        SCOPED_TRACE(c.what);
        Heard heard;
        QStringList sink;
        const int windows = WindowCount();
        QDialog window;
        window.resize(400, 280);
        auto *layout = new QVBoxLayout(&window);
        auto *other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
        layout->addWidget(other);
        QPointer<QFrame> panel = new QFrame(&window);
        layout->addWidget(panel);
        auto *grid = new DataGrid(panel);
        (new QVBoxLayout(panel))->addWidget(grid);
        SetUpEditing(*grid, c, heard, sink, &window);
        ShowActive(window);
        StartEditing(*grid, c);
        QPointer<QWidget> editor = grid->indexWidget(grid->currentIndex());
        heard.tearingDown = true;
        delete panel;
        SettleEvents();
        EXPECT_EQ(heard.after, QStringList());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(editor.isNull());
        EXPECT_EQ(WindowCount(), windows + 1); // the window alone: no list of the grid stays
        // The window goes on working.
        other->setFocus();
        QTest::keyClicks(other, QStringLiteral("ok"));
        EXPECT_EQ(other->text(), "ok");
    }
}

// A modal window is hidden when its run ends, which stores the edit and lets the editor go; the
// caller deletes the window at once, before the editor's own deletion comes round.
TEST(DataGridTeardown, AWindowDeletedRightAfterItWasHiddenLeavesNoEditorReportingToItsGrid)
{
    for (const EditorCase &c : kEditors) {
        SCOPED_TRACE(c.what);
        Heard heard;
        const int windows = WindowCount();
        auto *window = new EditingWindow(c, heard);
        ShowActive(*window);
        StartEditing(*window->grid, c);
        window->hide();
        heard.tearingDown = true;
        delete window;
        SettleEvents();
        EXPECT_EQ(heard.after, QStringList());
        EXPECT_EQ(WindowCount(), windows);
    }
}

} // namespace
