// The finance settings window with its two dialogs, and the opening receivables list with its
// dialog, offscreen on both engines (SchemaDbTest): the lists, the dialogs' checks, what is
// logged (a cancelled dialog too) and what is not, the delete questions.
#include "masterdata/MasterDataTest.h"
#include "support/StaleListWindows.h"
#include "support/StaleRows.h"

#include "finance/FinanceMasters.h"
#include "finance/frmcwset.h"
#include "finance/frminiyingshou.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace vorda;
using namespace vorda::test;
using vorda::test::MasterDataTest;

namespace {

class FinanceMastersWindowTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        LoadSysParas(data.db());
        SysParas.jineround = QStringLiteral("#,##0.00");
    }
    int logs(const char *action)
    {
        return count(
            "select count(*) from piOperation where FModule='财务资料设置' and FFunction=?",
            {QString::fromUtf8(action)});
    }
};

TEST_F(FinanceMastersWindowTest, AccountsAndItemsAreAddedCheckedDeletedAndLogged)
{
    Tfrmcwset w;
    w.show();
    EXPECT_EQ(w.tvcwset->currentItem()->text(0), "银行账户");
    EXPECT_EQ(w.advgrid->cells(2, 0), "开户名称");

    Msg::Script messages;
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<Tfrmaddcwaccount &>(dialog);
        EXPECT_EQ(d.windowTitle(), "银行账户 - 新增");
        typeInto(d.edname, "O'Neil");
        typeInto(d.edbank, "ICBC");
        typeInto(d.edaccount, "6222%1");
        typeInto(d.edbalance, "1,000");
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), "【初始余额】输入有误！");
        EXPECT_TRUE(d.isVisible());
        typeInto(d.edbalance, "");
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    QTest::mouseClick(w.sbAddLinker, Qt::LeftButton);
    EXPECT_EQ(column(*w.advgrid, 4), QStringList{"6222%1"});
    EXPECT_EQ(column(*w.advgrid, 5), QStringList{"0"});
    // Cancelled: nothing written, the entry logged all the same.
    onModal = [&](QDialog &dialog) { dialog.reject(); };
    QTest::mouseClick(w.sbAddLinker, Qt::LeftButton);
    EXPECT_EQ(count("select count(*) from cqcwaccount"), 1);
    EXPECT_EQ(logs("新增财务资料"), 2);

    w.tvcwset->setCurrentItem(w.tvcwset->topLevelItem(1));
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<Tfrmaddcwszitem &>(dialog);
        typeInto(d.edname, "Rent");
        d.edtype->setCurrentIndex(1);
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    QTest::mouseClick(w.sbAddLinker, Qt::LeftButton);
    EXPECT_EQ(column(*w.advgrid, 2), QStringList{"Rent"});
    EXPECT_EQ(column(*w.advgrid, 3), QStringList{"支出"});

    w.advgrid->setCurrentCell(2, 1);
    messages.answer(true);
    QTest::mouseClick(w.sbdeleteLinker, Qt::LeftButton);
    EXPECT_EQ(messages.lastText(), "确实要删除收支项目【Rent】吗？");
    EXPECT_EQ(count("select count(*) from cqcwszitem"), 0);
    EXPECT_EQ(count("select count(*) from piOperation where FFunction='删除财务资料' and "
                    "FMemo='收支项目 Rent'"),
              1);
}

TEST_F(FinanceMastersWindowTest, OpeningReceivablesAreListedAsOwedAndNothingIsLogged)
{
    TfrmINIyingshou w;
    w.show();
    EXPECT_EQ(w.advgrid->lastDataRow(), 1) << "an empty list shows one empty row";
    const int logsBefore = logCount();

    Msg::Script messages;
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmINIyingshouADD &>(dialog);
        EXPECT_EQ(d.windowTitle(), "客户应收款初始化 【新增】");
        d.edcs->setEditText("O'Neil");
        typeInto(d.edamount, "1,000");
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), "【初始应收余额】输入有误！");
        typeInto(d.edamount, "1000");
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    QTest::mouseClick(w.spnewbill, Qt::LeftButton);
    EXPECT_EQ(column(*w.advgrid, 2), QStringList{"O'Neil"});
    EXPECT_EQ(column(*w.advgrid, 4), QStringList{"1,000.00"});
    EXPECT_EQ(w.advgrid->cells(4, w.advgrid->footerRow()), "1,000.00");
    EXPECT_DOUBLE_EQ(db->scalar("select famount from cqsaleshoukuan").toDouble(), -1000);

    // Edited in place: the dialog shows the amount as owed.
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmINIyingshouADD &>(dialog);
        EXPECT_EQ(d.edamount->text(), "1000.00");
        typeInto(d.edamount, "-200");
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
    };
    w.advgrid->setCurrentCell(2, 1);
    w.advgridDblClickCell(2, 1);
    EXPECT_EQ(column(*w.advgrid, 4), QStringList{"-200.00"});
    EXPECT_EQ(count("select count(*) from cqsaleshoukuan"), 1);

    messages.answer(true);
    QTest::mouseClick(w.sbdelete, Qt::LeftButton);
    EXPECT_EQ(messages.lastText(), "确实要删除客户初始应收款【O'Neil-】吗？");
    EXPECT_EQ(count("select count(*) from cqsaleshoukuan"), 0);
    EXPECT_EQ(logCount(), logsBefore);
}

// The list still showing a row that was deleted, replaced by another row under its id or
// changed elsewhere deletes nothing and asks nothing: it says so, shows what is stored now with
// no row current, and a second 删除 acts on nothing. Its dialog opens only on a row still
// stored, and one whose save was refused leaves the list showing what is stored.
TEST_F(FinanceMastersWindowTest, TheListDeletesAndEditsOnlyTheOpeningRowItShows)
{
    enum class Since { Deleted, Replaced, Changed };
    const struct {
        Since since;
        const char *said;
    } cases[] = {
        {Since::Deleted, "本单已在别处被删除，不能删除。列表已重新查询，现显示的是库中当前的资料。"},
        {Since::Replaced, "本单已在别处被修改，不能删除。列表已重新查询，现显示的是库中当前的资料。"},
        {Since::Changed, "本单已在别处被修改，不能删除。列表已重新查询，现显示的是库中当前的资料。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        db->exec("delete from cqsaleshoukuan");
        QString id;
        ASSERT_EQ(SaveOpeningReceivable(*db, {"0", "甲", "", "100", "2024-01-01", ""}, &id).message,
                  "");
        TfrmINIyingshou w;
        w.show();
        w.advgrid->setCurrentCell(2, 1);

        // Meanwhile, elsewhere.
        OpeningReceivable row;
        ASSERT_TRUE(ReadOpeningReceivable(*db, id, row));
        if (c.since == Since::Changed) {
            row.amount = QStringLiteral("150");
            ASSERT_EQ(SaveOpeningReceivable(*db, row).message, "");
        } else {
            db->exec("delete from cqsaleshoukuan where FInterID=?", {id.toLongLong()});
        }
        if (c.since == Since::Replaced) {
            QString other;
            ASSERT_EQ(SaveOpeningReceivable(*db, {"0", "乙", "", "200", "2024-01-01", ""}, &other)
                          .message,
                      "");
            db->exec("update cqsaleshoukuan set FInterID=? where FInterID=?",
                     {id.toLongLong(), other.toLongLong()});
        }
        const auto rows = [&] {
            QStringList out;
            Query q = db->query("select fcs, famount from cqsaleshoukuan order by FInterID");
            while (q.next())
                out << q.text(0) + QLatin1Char('/') + q.text(1);
            return out;
        };
        const QStringList stored = rows();

        Msg::Script messages;
        messages.answer(true);
        QTest::mouseClick(w.sbdelete, Qt::LeftButton);
        ASSERT_EQ(messages.records().size(), 1u) << "nothing is asked";
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.said));
        EXPECT_EQ(rows(), stored);
        // The list shows what is stored now (an empty list one empty row), no row current.
        const char *shown = c.since == Since::Deleted    ? ""
                            : c.since == Since::Replaced ? "乙"
                                                         : "甲";
        EXPECT_EQ(column(*w.advgrid, 2), QStringList{QString::fromUtf8(shown)});
        EXPECT_EQ(w.advgrid->row(), 0);
        messages.clear();
        messages.answer(true);
        QTest::mouseClick(w.sbdelete, Qt::LeftButton);
        EXPECT_TRUE(messages.records().empty());
        EXPECT_EQ(rows(), stored);
    }

    // The dialog: a row deleted elsewhere opens none; a save refused because the row was
    // deleted while the dialog was open leaves it open with what was typed, and once it is
    // left the list shows what is stored.
    db->exec("delete from cqsaleshoukuan");
    QString id;
    ASSERT_EQ(SaveOpeningReceivable(*db, {"0", "甲", "", "100", "2024-01-01", ""}, &id).message, "");
    TfrmINIyingshou w;
    w.show();
    w.advgrid->setCurrentCell(2, 1);
    db->exec("delete from cqsaleshoukuan");
    Msg::Script messages;
    int opened = 0;
    onModal = [&](QDialog &) { ++opened; };
    w.advgridDblClickCell(2, 1);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(messages.lastText(), "该记录已在别处被删除。");
    EXPECT_EQ(column(*w.advgrid, 2), QStringList{""});
    EXPECT_EQ(w.advgrid->row(), 0);

    ASSERT_EQ(SaveOpeningReceivable(*db, {"0", "乙", "", "200", "2024-01-01", ""}, &id).message, "");
    w.LoadList();
    w.advgrid->setCurrentCell(2, 1);
    onModal = [&](QDialog &dialog) {
        auto &d = dynamic_cast<TfrmINIyingshouADD &>(dialog);
        db->exec("delete from cqsaleshoukuan");
        typeInto(d.edamount, "300");
        QTest::mouseClick(d.btnYES, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.edamount->text(), "300");
        EXPECT_EQ(column(*w.advgrid, 2), QStringList{"乙"}) << "read again once it is left";
        d.reject();
    };
    w.advgridDblClickCell(2, 1);
    EXPECT_EQ(count("select count(*) from cqsaleshoukuan"), 0);
    EXPECT_EQ(column(*w.advgrid, 2), QStringList{""});
    EXPECT_EQ(w.advgrid->row(), 0);
}

// The accounts list (and the items list) still showing a row that was deleted, replaced by
// another row under its key or renamed elsewhere: the delete asks nothing, names what happened,
// deletes nothing and logs nothing, and the list shows what is stored; the dialog opened on the
// row before keeps what was typed and saves nothing.
TEST_F(FinanceMastersWindowTest, TheListAndItsDialogActOnlyOnTheRowTheyRead)
{
    const auto rows = [&] {
        QStringList out;
        Query q =
            db->query("select FItemID, FNAME, FACCOUNT, FBALANCE from cqcwaccount order by 1");
        while (q.next())
            out << q.text(0) + QLatin1Char('/') + q.text(1) + QLatin1Char('/') + q.text(2) +
                       QLatin1Char('/') + q.text(3);
        return out;
    };
    for (const SinceCase &c : kSince) {
        SCOPED_TRACE(c.deleteSaid);
        db->exec("delete from cqcwaccount");
        ASSERT_EQ(SaveFinanceAccount(*db, {"0", "工行", "工商银行", "6222-01", "100"}).message, "");
        const QString id = db->scalarText("select FItemID from cqcwaccount");
        Tfrmcwset w;
        w.show();
        w.advgrid->setCurrentCell(2, 1);
        ASSERT_EQ(w.advgrid->cells(2, 1), "工行");

        // The dialog is opened on the row before it changes, and saved after.
        Tfrmaddcwaccount dialog;
        dialog.l_IFNEW = false;
        dialog.l_Title = QStringLiteral("银行账户");
        dialog.l_ItemID = id;
        dialog.show();
        ASSERT_EQ(dialog.edname->text(), "工行");

        // Meanwhile, elsewhere.
        if (c.since == Since::Renamed) {
            db->exec("update cqcwaccount set FNAME='工行二部' where FItemID=?", {id.toLongLong()});
        } else {
            db->exec("delete from cqcwaccount where FItemID=?", {id.toLongLong()});
            ASSERT_EQ(SaveFinanceAccount(*db, {"0", "农行", "农业银行", "6228-02", "500"}).message,
                      "");
        }
        if (c.since == Since::Replaced)
            db->exec("update cqcwaccount set FItemID=? where FNAME='农行'", {id.toLongLong()});
        const QStringList stored = rows();
        const int logsBefore = logCount();

        Msg::Script messages;
        messages.answer(true);
        QTest::mouseClick(w.sbdeleteLinker, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{RelistedSaid(c.deleteSaid)})
            << "nothing is asked about a row that is no longer the one listed";
        EXPECT_EQ(rows(), stored);
        EXPECT_EQ(logCount(), logsBefore);
        // The list shows what is stored now (an empty list one empty row).
        const QStringList shown = c.since == Since::Deleted    ? QStringList{"农行"}
                                  : c.since == Since::Replaced ? QStringList{"农行"}
                                                               : QStringList{"工行二部"};
        EXPECT_EQ(column(*w.advgrid, 2), shown);

        typeInto(dialog.edbalance, "999");
        QTest::mouseClick(dialog.btnYES, Qt::LeftButton);
        EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.saveSaid));
        EXPECT_TRUE(dialog.isVisible()) << "the typed input stays in the dialog";
        EXPECT_EQ(dialog.edbalance->text(), "999");
        EXPECT_EQ(rows(), stored);
    }
}

} // namespace
