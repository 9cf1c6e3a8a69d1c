// Every bill window (delivery note, return, order, goods in, goods out) deleted while a cell of
// its lines is being edited, with each kind of cell editor the line grid has (its list dropped
// down, where it has one). Hiding the window on its way out used to store the edit through the
// line rules into the half-destroyed window and grid: the release build aborted on a heap error.
// Now the edit is dropped: nothing reaches the grid's cells, its signals' receivers or the
// messages once the deletion has begun (a sanitizer build reports any access to what is gone).

#include "EveryBillEditor.h"

#include "ui/DataGridModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>

using namespace vorda;
using namespace vorda::test;

namespace {

// How the line's product name is edited: the editor type a layout gives the column, or the
// pinyin code's drop-down of products.
struct LineEditorCase {
    const char *what;
    const char *field;
    const char *editorType;
    const char *typed; // empty: nothing typed
    bool listOpen;
};

const LineEditorCase kLineEditors[] = {
    {"text", "FXINGHAO", "", "螺丝", false},
    {"number", "FXINGHAO", "edFloat", "12", false},
    {"text with a button", "FXINGHAO", "edEditBtn", "螺丝", false},
    {"combo list", "FXINGHAO", "edComboEdit", "螺", false},
    {"combo list, its list open", "FXINGHAO", "edComboEdit", "", true},
    {"date", "FXINGHAO", "edDateEdit", "", false},
    {"date, its calendar open", "FXINGHAO", "edDateEdit", "", true},
    {"multi-column drop-down, its list open", "FXINGHAOPYM", "", "ls", true},
};

class BillEditorTeardownTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        db->exec("insert into cqstock(FItemID,FName,FType) values(1,'成品仓','产品类型')");
        InsertCustomer(*db, QStringLiteral("甲公司"), QStringLiteral("JA"));
        InsertProduct(*db, 1, QStringLiteral("LS-6"), QStringLiteral("螺丝"), QStringLiteral("M6"));
        InsertProduct(*db, 2, QStringLiteral("LM-8"), QStringLiteral("螺母"), QStringLiteral("M8"));
        SetKeyboardTypingParameters();
    }
};

// Opens the case's editor on the first line's cell, types into it and drops its list down.
void StartEditing(TfrmBillEditor &w, const LineEditorCase &c)
{
    DataGrid &g = *w.advgrid;
    const int col = FindGridCol(g, QString::fromLatin1(c.field));
    ASSERT_GT(col, 0) << c.field;
    g.colSettings(col)->FEDITORTYPE = QString::fromLatin1(c.editorType);
    g.setColWidth(col, 90); // the pinyin code is laid out hidden
    ASSERT_TRUE(g.canEditCell(col, 1));
    g.setFocus();
    g.editCell(col, 1);
    ASSERT_TRUE(g.isEditing());
    typeText(w, QString::fromUtf8(c.typed));
    if (!c.listOpen)
        return;
    QWidget *editor = g.indexWidget(g.currentIndex());
    ASSERT_NE(editor, nullptr);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->showPopup();
        EXPECT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }));
    } else if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    } else {
        EXPECT_TRUE(g.isDropDownOpen()); // typing drops the products down
    }
}

TEST_F(BillEditorTeardownTest, ABillWindowDeletedWhileALineCellIsEditedStoresNothingOfIt)
{
    for (const BillEditorKind &e : EveryBillEditor()) {
        for (const LineEditorCase &c : kLineEditors) {
            SCOPED_TRACE(std::string(e.what) + ", " + c.what);
            std::unique_ptr<TfrmBillEditor> w = e.make();
            ShowActive(*w);
            StartEditing(*w, c);
            if (HasFatalFailure())
                return;
            // What the grid and its cells announce from the deletion on.
            bool tearingDown = false;
            QStringList heard;
            QObject probe;
            const auto note = [&](const QString &what) {
                if (tearingDown)
                    heard << what;
            };
            DataGrid &g = *w->advgrid;
            QObject::connect(g.gridModel(), &QAbstractItemModel::dataChanged, &probe,
                             [&] { note(QStringLiteral("a cell stored")); });
            QObject::connect(&g, &DataGrid::editingDone, &probe,
                             [&] { note(QStringLiteral("editing done")); });
            QObject::connect(&g, &DataGrid::editChange, &probe,
                             [&] { note(QStringLiteral("edit changed")); });
            QObject::connect(&g, &DataGrid::currentCellChanged, &probe,
                             [&] { note(QStringLiteral("current cell moved")); });
            const QStringList shown = messages->texts();

            tearingDown = true;
            w.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_EQ(heard, QStringList());
            EXPECT_EQ(messages->texts(), shown);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    }
}

} // namespace
