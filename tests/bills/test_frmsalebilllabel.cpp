// 特殊应用：标签打印 of the delivery-note window: the right, a stored bill and a stored line before
// the print dialog opens in label mode for that line, with the entry its run logs once the labels
// were printed.

#include "SaleBillWindowSupport.h"

#include "printing/frmbillprintselect.h"
#include "ui/DataGrid.h"
#include "ui/GridLayout.h"

#include <QAction>
#include <QToolButton>

using namespace vorda;
using namespace vorda::test;

namespace {

// Fixture for the label command: fires it, counts the entries it logs and puts a row current.
class SaleBillLabelTest : public SaleBillWindowTest {
protected:
    // Triggers the action directly, so no menu has to be opened.
    void trigger(TfrmSaleBill &w) { child<QAction>(w, "nlabelprint")->trigger(); }
    int labelLogs()
    {
        // Counts piOperation entries under the label function name; neither test expects one,
        // since no label is ever printed.
        return count("select count(*) from piOperation where FFunction=?",
                     {QStringLiteral("特殊应用：标签打印")});
    }
    void goToRow(TfrmSaleBill &w, int row)
    {
        // The label command acts on the current row, so this puts the current cell on that row's
        // product column.
        w.advgrid->setCurrentCell(FindGridCol(*w.advgrid, "fxinghao"), row);
    }
};

TEST_F(SaleBillLabelTest, RefusalsOpenNoDialogAndLogNothing)
{
    InsertDeliveryNote(*db, 3, 2);
    // Stored is a line loaded with the bill, Typed one appended after opening, Copied one made
    // from the row above.
    enum class Line { Stored, Typed, Copied };
    struct Case {
        const char *what;
        bool clerk;
        const char *id;
        int row;
        Line line;
        QString message;
    };
    const QString noNumber = QStringLiteral("打印取数发生错误，请重新保存后再打印！");
    const Case cases[] = {
        {"no right", true, "3", 1, Line::Stored, kNoRight},
        {"new bill", false, "0", 1, Line::Stored, "单据保存后才能进行打印操作，请先保存单据!"},
        {"a line added since the save", false, "3", 0, Line::Typed, noNumber},
        // 复制上一行 copies the hidden line-number cell too; the copy is still no stored line.
        {"a stored line copied onto the next row", false, "3", 2, Line::Copied, noNumber},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.clerk)
            loginAsClerk({110210, 110211});
        else
            loginAs(QStringLiteral("系统管理员"));
        auto w = open(c.id);
        // For Typed, the case's row 0 is only a placeholder; the appended row's index replaces it.
        int row = c.row;
        if (c.line == Line::Typed) {
            // A new line has no number until the bill is saved.
            DataGrid &g = *w->advgrid;
            // A stored bill of 2 lines shows 3 rows; growing to 4 makes row 3 the new one, with a
            // product and quantity but no stored number.
            g.setRowCount(g.rowCount() + 1);
            row = g.rowCount() - 1;
            g.setCells(FindGridCol(g, "fxinghao"), row, QStringLiteral("新产品"));
            g.setCells(FindGridCol(g, "fqty"), row, QStringLiteral("1"));
        } else if (c.line == Line::Copied) {
            // Copying needs edit mode; row 1 is made current and mni2 copies it onto row 2.
            w->speditbillClick();
            goToRow(*w, row - 1);
            child<QAction>(*w, "mni2")->trigger();
            EXPECT_EQ(cell(*w, "FGUIGE", row), "M1");
            EXPECT_EQ(cell(*w, "FENTRYID", row), "") << "the copy takes no stored line number";
        }
        goToRow(*w, row);
        // If the current row had not moved, the command would check a different line.
        ASSERT_EQ(w->advgrid->row(), row);
        messages->clear();
        trigger(*w);
        // The refusal must be the only message, shown before any dialog opens.
        EXPECT_EQ(texts(), QStringList{c.message});
        EXPECT_EQ(dialogs->count(), 0);
        EXPECT_EQ(labelLogs(), 0);
    }
}

TEST_F(SaleBillLabelTest, AStoredLineOpensTheLabelDialogWhichLogsOnlyLabelsPrinted)
{
    InsertDeliveryNote(*db, 4, 2);
    loginAsClerk({110210, 110213});
    auto w = open("4");
    goToRow(*w, 2);
    QStringList seen;
    // The handler records what the dialog was given, then closes it as a cancel, so nothing is
    // printed or logged.
    dialogs->setHandler([&](QDialog &d) {
        auto &dialog = static_cast<Tfrmbillprintselect &>(d);
        seen << QString::number(dialog.l_GongnengID) << dialog.l_InterID << dialog.l_EntryID
             << QString::number(dialog.l_IfPreview) << QString::number(dialog.l_IfPrintLabel);
        if (dialog.l_Log)
            seen << dialog.l_Log->module << dialog.l_Log->action << dialog.l_Log->memo;
        dialog.sbclose->click(); // cancelled
    });
    trigger(*w);
    EXPECT_EQ(seen, QStringList({"103", "4", "2", "1", "1", BillParas.BillName_ss,
                                 "特殊应用：标签打印", "XS-4"}));
    EXPECT_TRUE(texts().isEmpty()) << texts().join("|").toStdString();
    EXPECT_EQ(labelLogs(), 0) << "nothing printed";
    EXPECT_EQ(textOf(*w, "lBillStatus"), "未打印");
}

} // namespace
