// The grid column settings dialog and the bill title settings dialog: what they list, what a
// save writes (one transaction, values as typed), the locked kinds, and the openers that let
// administrators only in.

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "db/GridSettings.h"
#include "db/frmgridsetting.h"
#include "db/frmtitleeditors.h"
#include "db/frmtitlesetting.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include "support/TestDb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vorda {
namespace {

// The grid key that every row from addSetting carries unless S::key names another, and the key
// each grid dialog here is opened on.
const QString kKey = QStringLiteral("cqsalebill");
// The info message a successful grid-settings save shows; tests compare msg_ texts against it word
// for word.
const QString kSaved = QStringLiteral("保存成功！在您下次登录系统时才能看到效果。");
// The info message a successful title-settings save shows, distinct from kSaved so the opener test
// can tell which dialog saved.
const QString kTitleSaved = QStringLiteral("设置成功。点击确定按钮退出即可看到效果。");

// One settings row, written as S(position, caption).width(60).readOnly(0)...
struct S {
    // In addSetting the position fills three columns at once, ffieldname as F plus the number,
    // FCOLID and findex, so rows list in position order; the caption goes to both fshowname and
    // FStr1.
    S(int position, const char *text) : findex(position), caption(QString::fromUtf8(text)) {}
    // Each setter stores into its member through set and returns the same object, so a test writes
    // a whole row as one chained expression.
    S &key(const char *k) { return set(&S::key_, QVariant(QString::fromUtf8(k))); }
    S &width(const QVariant &v) { return set(&S::width_, v); }
    S &readOnly(int v) { return set(&S::readOnly_, v); }
    S &align(int v) { return set(&S::align_, v); }
    S &required(int v) { return set(&S::required_, v); }
    S &fsethide(int v) { return set(&S::fsethide_, v); }
    S &fhide(int v) { return set(&S::fhide_, v); }

    int findex;
    QString caption;
    // Defaults describe a plain offered row of kKey: readOnly -1 shows an unticked box, align -1
    // shows 靠左, required 0 an unticked box, and fsethide and fhide 0 keep it listed and visible.
    QVariant key_ = QStringLiteral("cqsalebill");
    QVariant width_ = 80;
    QVariant readOnly_ = -1;
    QVariant align_ = -1;
    QVariant required_ = 0;
    QVariant fsethide_ = 0;
    QVariant fhide_ = 0;

private:
    // Writes through a pointer to member so every setter shares this one body; the member must be
    // one of the QVariant fields.
    S &set(QVariant S::*member, const QVariant &v)
    {
        this->*member = v;
        return *this;
    }
};

// One header label, written as T(label, text).size("0").color("")...
struct T {
    // In addTitle the label number fills ffieldname as L plus the number, FCOLID and findex; the
    // text goes to fshowname, while defaultText goes to FStr1, which the title dialog falls back
    // to and restores from.
    T(int label, const char *t) : colId(label), text(QString::fromUtf8(t)) {}
    T &size(const char *v) { return set(&T::size_, v); }
    T &font(const char *v) { return set(&T::font_, v); }
    T &color(const char *v) { return set(&T::color_, v); }
    T &style(const char *v) { return set(&T::style_, v); }
    T &defaultText(const char *v) { return set(&T::default_, v); }

    int colId;
    QString text;
    // Defaults are ordinary stored values; the save tests set them to empty or odd values to reach
    // the fallbacks.
    QString size_ = QStringLiteral("10");
    QString font_ = QStringLiteral("宋体");
    QString color_ = QStringLiteral("BLACK");
    QString style_ = QStringLiteral("");
    QString default_ = QStringLiteral("");

private:
    // Converts from UTF-8 so the Chinese font names and texts keep their characters.
    T &set(QString T::*member, const char *v)
    {
        this->*member = QString::fromUtf8(v);
        return *this;
    }
};

// Base of every fixture here: a database opened through the data module, emptied of grid settings,
// with the administrator as current user so the dialogs and openers let the test in.
class SettingDialogTest : public test::DataModuleDbTest {
protected:
    void SetUp() override
    {
        DataModuleDbTest::SetUp();
        // Only the rows a test inserts: a new database's shipped layouts stay out of the way.
        db->exec(QStringLiteral("delete from picxGridsetting"));
        // The third argument is "1" here and "0" for the clerk in the opener test; the openers
        // admit or refuse according to the current user.
        test::SetCurrentUser(QStringLiteral("系统管理员"), QStringLiteral("1"),
                             QStringLiteral("1"));
    }
    void TearDown() override
    {
        // Clears the current user so no later test starts as administrator.
        test::SetCurrentUser(QString(), QString(), QString());
        DataModuleDbTest::TearDown();
    }

    qint64 addSetting(const S &s)
    {
        // Every row from this helper gets editor type edFloat, which the listing test reads back
        // in the editor-type column.
        db->exec(
            QStringLiteral("insert into picxGridsetting(ftablename, ffieldname, fshowname, "
                           "FStr1, fwidth, FCOLID, findex, fhide, fsethide, falign, "
                           "FReadOnly, FNULL, FEDITORTYPE) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {s.key_, QStringLiteral("F%1").arg(s.findex), s.caption, s.caption, s.width_, s.findex,
             s.findex, s.fhide_, s.fsethide_, s.align_, s.readOnly_, s.required_,
             QStringLiteral("edFloat")});
        // The row's id is read back as the largest FItemID, since the insert itself returns
        // nothing.
        return db->scalar(QStringLiteral("select max(FItemID) from picxGridsetting")).toLongLong();
    }

    qint64 addTitle(const T &t)
    {
        // fwidth is fixed at 0 and ftablename is the bill-title key the title dialog is opened on.
        db->exec(QStringLiteral("insert into picxGridsetting(ftablename, ffieldname, fshowname, "
                                "FStr1, fwidth, FCOLID, findex, FFONTSIZE, FFONTNAME, FFONTCOLOR, "
                                "FFONTSTYLE) values (?,?,?,?,0,?,?,?,?,?,?)"),
                 {QString::fromUtf8(kSaleBillTitleKey), QStringLiteral("L%1").arg(t.colId), t.text,
                  t.default_, t.colId, t.colId, t.size_, t.font_, t.color_, t.style_});
        return db->scalar(QStringLiteral("select max(FItemID) from picxGridsetting")).toLongLong();
    }

    // Returns one column of one row as text; the column name is spliced into the SQL, so callers
    // pass only literal column names.
    QString field(qint64 id, const char *column)
    {
        return db->scalarText(QStringLiteral("select ") + QLatin1String(column) +
                                  QStringLiteral(" from picxGridsetting where FItemID=?"),
                              {id});
    }

    // Every column of every settings row, to compare before and after.
    QStringList snapshot()
    {
        // Each row becomes one string of lower-cased column=value pairs in FItemID order, so two
        // snapshots compare equal only if no column of any row changed and no row came or went.
        QStringList out;
        Query q = db->query(QStringLiteral("select * from picxGridsetting order by FItemID"));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.fieldName(i).toLower() + QLatin1Char('=') + q.text(i);
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

    // Replaces the text of a cell through its editor, as typing does, and ends with Enter.
    static void typeInto(DataGrid &grid, int col, int row, const QString &text)
    {
        // editCell opens the cell's editor; for text cells that widget is a QLineEdit sitting on
        // the current index.
        grid.editCell(col, row);
        auto *line = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
        // An ASSERT here only leaves this helper; the calling test goes on.
        ASSERT_NE(line, nullptr) << col << "," << row;
        line->setText(text);
        // Return commits the text to the cell and closes the editor, which the next line checks.
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_FALSE(grid.isEditing());
    }

    static void showDialog(QDialog &d)
    {
        // Waiting until the window is exposed lets position-based clicks and cell editors act on a
        // real window.
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    }

    // Collects every message the dialogs show; tests read it through records(), texts() and
    // lastText().
    Msg::Script msg_;
};

using GridSettingTest = SettingDialogTest;

TEST_F(GridSettingTest, ListsTheOfferedRowsWithTheirCodesAndHidesTheTechnicalColumns)
{
    // Rows go in out of position order; the dialog lists them by position, and the last two never
    // show: 内部 has fsethide 1 and 别的表格 belongs to another key.
    addSetting(S(3, "数量").width(60).readOnly(0).align(1));
    addSetting(S(1, "产品名称").readOnly(-1).align(-1).required(-1));
    addSetting(S(2, "规格").readOnly(5).align(7).required(3));
    addSetting(S(4, "备注").align(0).fhide(1));
    addSetting(S(5, "内部").fsethide(1));
    addSetting(S(1, "别的表格").key("cqproduct"));

    Tfrmgridsetting d;
    d.l_tn = kKey;
    showDialog(d);
    DataGrid &g = *d.advgrid;
    // Row 0 is the header, so five rows are the four listed settings; 备注 with fhide 1 is still
    // listed.
    ASSERT_EQ(g.rowCount(), 5); // four offered rows, the hidden-from-windows one among them
    const QStringList captions{"产品名称", "规格", "数量", "备注"};
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(g.cells(Tfrmgridsetting::colNo, r), QString::number(r));
        EXPECT_EQ(g.cells(Tfrmgridsetting::colCaption, r), captions[r - 1]);
    }
    EXPECT_EQ(g.cells(Tfrmgridsetting::colWidth, 3), "60");
    EXPECT_EQ(g.cells(Tfrmgridsetting::colEditorType, 1), "edFloat");

    // 只读: 0 ticked, -1 unticked, anything else no box; 必填: -1 ticked, 0 unticked.
    EXPECT_FALSE(g.isChecked(Tfrmgridsetting::colReadOnly, 1));
    EXPECT_TRUE(g.hasCheckBox(Tfrmgridsetting::colReadOnly, 1));
    EXPECT_FALSE(g.hasCheckBox(Tfrmgridsetting::colReadOnly, 2));
    EXPECT_TRUE(g.isChecked(Tfrmgridsetting::colReadOnly, 3));
    EXPECT_TRUE(g.isChecked(Tfrmgridsetting::colRequired, 1));
    EXPECT_FALSE(g.hasCheckBox(Tfrmgridsetting::colRequired, 2));
    EXPECT_TRUE(g.hasCheckBox(Tfrmgridsetting::colRequired, 3));
    EXPECT_FALSE(g.isChecked(Tfrmgridsetting::colRequired, 3));
    // Traced from the rows: 产品名称 stores align -1 and shows 靠左, 规格 stores 7 and shows nothing, 数量
    // stores 1 and shows 靠右, 备注 stores 0 and shows 居中.
    const QStringList aligns{"靠左", "", "靠右", "居中"};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(g.cells(Tfrmgridsetting::colAlign, r), aligns[r - 1]) << r;

    // Columns 1, 7, 8 and 9 start at width zero; the double-click below reveals the editor-type,
    // default-caption and column-id columns among them.
    for (int c : {1, 7, 8, 9})
        EXPECT_EQ(g.colWidth(c), 0) << c;
    EXPECT_EQ(g.colWidth(Tfrmgridsetting::colCaption), 113);

    // A double-click on the button strip shows the technical columns, still not editable.
    QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(10, d.height() - 10));
    EXPECT_EQ(g.colWidth(Tfrmgridsetting::colEditorType), 80);
    EXPECT_EQ(g.colWidth(Tfrmgridsetting::colDefaultCaption), 100);
    EXPECT_EQ(g.colWidth(Tfrmgridsetting::colColId), 50);
    for (int c : {1, 7, 8, 9})
        EXPECT_FALSE(g.canEditCell(c, 1)) << c;
    // 数量 was inserted at position 3, so its FCOLID reads 3.
    EXPECT_EQ(g.cells(Tfrmgridsetting::colColId, 3), "3");
}

TEST_F(GridSettingTest, SaveWritesWhatWasTypedAndKeepsAClearedCaption)
{
    const qint64 a = addSetting(S(1, "产品名称").width(120));
    const qint64 b = addSetting(S(2, "单价").width(70).align(1));

    Tfrmgridsetting d;
    d.l_tn = kKey;
    showDialog(d);
    DataGrid &g = *d.advgrid;
    // Clearing both the caption and the width of row 1 gives two outcomes: the stored caption
    // stays, the width is stored as 0.
    typeInto(g, Tfrmgridsetting::colCaption, 1, QString());
    typeInto(g, Tfrmgridsetting::colWidth, 1, QString());
    // A caption with a quote and a comma is stored as typed, and stays one caption.
    typeInto(g, Tfrmgridsetting::colCaption, 2, QStringLiteral("单价'含税,元"));
    g.editCell(Tfrmgridsetting::colWidth, 2);
    // Typing 9, x and 5 leaves 95, because the width editor drops the letter.
    QTest::keyClicks(g.indexWidget(g.currentIndex()), "9x5");
    QTest::keyClick(g.indexWidget(g.currentIndex()), Qt::Key_Return);
    EXPECT_EQ(g.cells(Tfrmgridsetting::colWidth, 2), "95"); // the width takes digits only
    g.editCell(Tfrmgridsetting::colAlign, 2);
    auto *combo = qobject_cast<QComboBox *>(g.indexWidget(g.currentIndex()));
    ASSERT_NE(combo, nullptr);
    // Three alignments; the row's stored 1 shows as 靠右, and picking index 1 stores 0, as read back
    // from falign below.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "靠右");
    EXPECT_FALSE(combo->isEditable());
    combo->setCurrentIndex(1);
    QTest::keyClick(combo, Qt::Key_Return);
    // Space ticks the read-only box; typing on it opens no text editor.
    g.setCurrentCell(Tfrmgridsetting::colReadOnly, 2);
    // Space on a check-box cell toggles it; the following A must not start a text edit.
    QTest::keyClick(&g, Qt::Key_Space);
    QTest::keyClick(&g, Qt::Key_A);
    EXPECT_FALSE(g.isEditing());
    EXPECT_TRUE(g.isChecked(Tfrmgridsetting::colReadOnly, 2));
    // setChecked ticks the required box of row 1 without the keyboard; a ticked required box is
    // stored as -1.
    g.setChecked(Tfrmgridsetting::colRequired, 1, true);

    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    EXPECT_EQ(msg_.texts(), QStringList{kSaved});
    EXPECT_EQ(msg_.records().back().kind, Msg::Kind::Info);
    // A successful save closes the dialog as accepted.
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);

    EXPECT_EQ(field(a, "fshowname"), "产品名称");
    // The cleared width of row 1 is stored as 0 while its cleared caption left 产品名称 in place.
    EXPECT_EQ(field(a, "fwidth"), "0");
    EXPECT_EQ(field(a, "FNULL"), "-1");
    EXPECT_EQ(field(b, "fshowname"), "单价'含税,元");
    EXPECT_EQ(field(b, "fwidth"), "95");
    EXPECT_EQ(field(b, "falign"), "0");
    // A ticked read-only box is stored as 0, the reverse of the required box.
    EXPECT_EQ(field(b, "FReadOnly"), "0");
    EXPECT_EQ(field(b, "FNULL"), "0");

    // Every grid lays the caption out as one column.
    DataGrid grid;
    // Rebuilds a grid from the saved settings: column 0 plus the two saved rows gives three
    // columns, and row 1's width of 0 hides column 1.
    LoadGridColumns(*db, grid, kKey, 2);
    ASSERT_EQ(grid.colCount(), 3);
    EXPECT_EQ(grid.colWidth(1), 0);
    EXPECT_EQ(grid.cells(2, 0), "单价'含税,元");
    Query data = db->query(QStringLiteral("select 'x' as a, 'y' as b"));
    // Filling from a two-column dataset keeps the same three columns, so the comma in the caption
    // was not taken as a separator.
    FillGridFromDataset(*db, grid, data, kKey);
    ASSERT_EQ(grid.colCount(), 3);
    EXPECT_EQ(grid.cells(2, 0), "单价'含税,元");
}

TEST_F(GridSettingTest, ReadOnlyAndRequiredRoundTripAndAnUnknownAlignmentStays)
{
    const qint64 a = addSetting(S(1, "A").readOnly(0).required(-1));
    const qint64 b = addSetting(S(2, "B").readOnly(-1).align(0));
    const qint64 c = addSetting(S(3, "C").align(7));
    // Taken before any dialog opens, so the first save can be checked against the untouched rows.
    const QStringList before = snapshot();

    // An untouched save writes every value back as it came.
    {
        Tfrmgridsetting d;
        d.l_tn = kKey;
        showDialog(d);
        QTest::mouseClick(d.btnsave, Qt::LeftButton);
        EXPECT_EQ(msg_.lastText(), kSaved);
        // Equality over every column shows load and save turn each stored value back into itself,
        // including -1, 0 and the alignment 7.
        EXPECT_EQ(snapshot(), before);
    }
    // Unticking and ticking turn 0 into -1 and back.
    {
        Tfrmgridsetting d;
        d.l_tn = kKey;
        showDialog(d);
        DataGrid &g = *d.advgrid;
        // Each Space flips one box: row 1 goes from read-only 0 and required -1 to -1 and 0, row 2
        // from -1 and 0 to 0 and -1.
        for (int r : {1, 2}) {
            g.setCurrentCell(Tfrmgridsetting::colReadOnly, r);
            QTest::keyClick(&g, Qt::Key_Space);
            g.setCurrentCell(Tfrmgridsetting::colRequired, r);
            QTest::keyClick(&g, Qt::Key_Space);
        }
        // Editing row 3's caption makes it a changed row, yet its alignment 7, shown blank, must
        // survive.
        typeInto(g, Tfrmgridsetting::colCaption, 3, QStringLiteral("C2"));
        QTest::mouseClick(d.btnsave, Qt::LeftButton);
    }
    EXPECT_EQ(field(a, "FReadOnly"), "-1");
    EXPECT_EQ(field(a, "FNULL"), "0");
    EXPECT_EQ(field(b, "FReadOnly"), "0");
    EXPECT_EQ(field(b, "FNULL"), "-1");
    EXPECT_EQ(field(c, "fshowname"), "C2");
    EXPECT_EQ(field(c, "falign"), "7"); // no alignment picked: the stored one stays
    {
        Tfrmgridsetting d;
        d.l_tn = kKey;
        showDialog(d);
        EXPECT_FALSE(d.advgrid->isChecked(Tfrmgridsetting::colReadOnly, 1));
        EXPECT_TRUE(d.advgrid->isChecked(Tfrmgridsetting::colReadOnly, 2));
        EXPECT_EQ(d.advgrid->cells(Tfrmgridsetting::colAlign, 3), "");
    }
}

TEST_F(GridSettingTest, MasterDataAndListsCannotChangeReadOnlyOrRequired)
{
    // flag is the dialog's l_flag; locked says whether the read-only and required columns must
    // refuse changes.
    struct Case {
        const char *flag;
        bool locked;
    };
    for (const Case &c :
         {Case{"BASE", true}, Case{"REPORT", true}, Case{"", false}, Case{"base", false}}) {
        SCOPED_TRACE(c.flag);
        db->exec(QStringLiteral("delete from picxGridsetting"));
        const qint64 a = addSetting(S(1, "A").readOnly(0).required(0));
        const qint64 b = addSetting(S(2, "B").readOnly(-1).required(-1));

        Tfrmgridsetting d;
        d.l_tn = kKey;
        d.l_flag = QString::fromUtf8(c.flag);
        showDialog(d);
        DataGrid &g = *d.advgrid;
        for (int col : {int(Tfrmgridsetting::colReadOnly), int(Tfrmgridsetting::colRequired)}) {
            EXPECT_EQ(g.canEditCell(col, 1), !c.locked);
            // Locked cells are painted in the palette's button colour; unlocked ones are not.
            const bool buttonFace = g.cellColor(col, 1) == d.palette().color(QPalette::Button);
            EXPECT_EQ(buttonFace, c.locked);
            // A click on the box is what the view turns into this.
            const QModelIndex i = g.model()->index(0, col - 1);
            EXPECT_EQ(g.model()->setData(i, Qt::Unchecked, Qt::CheckStateRole), !c.locked);
            const QModelIndex j = g.model()->index(1, col - 1);
            EXPECT_EQ(g.model()->setData(j, Qt::Unchecked, Qt::CheckStateRole), !c.locked);
        }
        EXPECT_TRUE(g.canEditCell(Tfrmgridsetting::colCaption, 1));
        // The id column keeps its fixed grey whatever the flag.
        EXPECT_EQ(g.cellColor(Tfrmgridsetting::colId, 1), QColor(231, 231, 231));

        QTest::mouseClick(d.btnsave, Qt::LeftButton);
        EXPECT_EQ(msg_.lastText(), kSaved);
        // Unlocked, unchecking turned a's read-only 0 into -1 and b's required -1 into 0; locked,
        // both keep their stored values. a's required and b's read-only were unticked already, so
        // they never change.
        EXPECT_EQ(field(a, "FReadOnly"), c.locked ? "0" : "-1");
        EXPECT_EQ(field(b, "FNULL"), c.locked ? "-1" : "0");
        EXPECT_EQ(field(a, "FNULL"), "0");
        EXPECT_EQ(field(b, "FReadOnly"), "-1");
    }
}

TEST_F(GridSettingTest, AKeyWithoutRowsShowsOneEmptyRowAndStillReportsSuccess)
{
    // The only row is one the dialog leaves out, so the key has nothing to list.
    addSetting(S(1, "A").fsethide(1));
    int updates = 0;
    // Counts update statements run through the data module's connection while the dialog saves.
    data.db().setStatementObserver([&](const QString &sql) {
        if (sql.startsWith(QLatin1String("update"), Qt::CaseInsensitive))
            ++updates;
    });
    Tfrmgridsetting d;
    d.l_tn = kKey;
    showDialog(d);
    // Row 0 is the header and row 1 an empty row across every column.
    EXPECT_EQ(d.advgrid->rowCount(), 2);
    for (int c = 0; c < Tfrmgridsetting::colCount; ++c)
        EXPECT_EQ(d.advgrid->cells(c, 1), "") << c;
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    // The empty row writes nothing, yet the success message still shows.
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(msg_.texts(), QStringList{kSaved});
}

TEST_F(GridSettingTest, AFailedSaveWritesNothingAndKeepsTheDialogOpen)
{
    const qint64 a = addSetting(S(1, "A").width(50).readOnly(-1));
    const QStringList before = snapshot();
    Tfrmgridsetting d;
    d.l_tn = kKey;
    showDialog(d);
    // setCells and setChecked change the grid directly, without editors, so each pass has a value
    // to write.
    d.advgrid->setCells(Tfrmgridsetting::colCaption, 1, "新名称");
    d.advgrid->setCells(Tfrmgridsetting::colWidth, 1, "90");
    d.advgrid->setChecked(Tfrmgridsetting::colReadOnly, 1, true);
    // The read-only pass fails after the width and caption passes have run.
    data.db().setStatementObserver([](const QString &sql) {
        // Any statement naming FReadOnly throws, which happens in the read-only pass after the
        // caption and width statements have gone through.
        if (sql.contains(QLatin1String("FReadOnly")))
            throw DbError(sql, QStringLiteral("disk I/O error"));
    });
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    ASSERT_EQ(msg_.records().size(), 1u);
    EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Error);
    EXPECT_TRUE(msg_.lastText().contains("disk I/O error"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.btnsave->isEnabled());
    // Matching the snapshot shows the caption and width updates were undone with the failed
    // read-only update, as all passes share one transaction.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(field(a, "fshowname"), "A");

    // The next save, without the fault, goes through.
    data.db().setStatementObserver({});
    // The grid still holds the edits, so the second save writes them all; the ticked read-only box
    // lands as 0.
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    EXPECT_EQ(msg_.lastText(), kSaved);
    EXPECT_EQ(field(a, "fshowname"), "新名称");
    EXPECT_EQ(field(a, "FReadOnly"), "0");
}

// --- title texts ---

using TitleSettingTest = SettingDialogTest;

TEST(TitleSettingValues, WhatASaveStores)
{
    struct SizeCase {
        const char *typed, *stored;
    };
    // Sizes are trimmed first: 0, 1, -3, blanks, 10.5, letters and the fourteen-digit number all
    // store 8, while 2 and " 12 " are kept as 2 and 12.
    for (const SizeCase &c :
         {SizeCase{"0", "8"}, SizeCase{"1", "8"}, SizeCase{"", "8"}, SizeCase{"  ", "8"},
          SizeCase{"-3", "8"}, SizeCase{"2", "2"}, SizeCase{" 12 ", "12"}, SizeCase{"10.5", "8"},
          SizeCase{"abc", "8"}, SizeCase{"99999999999999", "8"}})
        EXPECT_EQ(TitleFontSizeToStore(QString::fromUtf8(c.typed)), c.stored) << c.typed;
    // Names are trimmed and an empty one becomes Tahoma; colours are upper-cased and an empty one
    // becomes BLACK; a blank text falls back to the second argument, the default text.
    EXPECT_EQ(TitleFontNameToStore(""), "Tahoma");
    EXPECT_EQ(TitleFontNameToStore(" 黑体 "), "黑体");
    EXPECT_EQ(TitleFontColorToStore(""), "BLACK");
    EXPECT_EQ(TitleFontColorToStore("Red"), "RED");
    EXPECT_EQ(TitleTextToStore("  ", "客户名称"), "客户名称");
    EXPECT_EQ(TitleTextToStore(" 收货单位 ", "客户名称"), "收货单位");

    // Colour names match without case and after trimming.
    for (const char *navy : {"NAVY", "navy", "Navy", " Navy "})
        EXPECT_EQ(TitleColorRgb(QString::fromLatin1(navy)), (Rgb{0, 0, 128})) << navy;
    EXPECT_EQ(TitleColorRgb("Fuchsia"), (Rgb{255, 0, 255}));
    // Only the sixteen: other colour words of the system are not offered here.
    EXPECT_FALSE(TitleColorRgb("MoneyGreen"));
    EXPECT_FALSE(TitleColorRgb("clNavy"));
    EXPECT_EQ(TitleColorNames().size(), 16);
}

TEST_F(TitleSettingTest, ColourCellsShowTheirColourWhenLoaded)
{
    // Five labels: an empty colour, NAVY in two cases, Pink, which is not among the sixteen, and
    // Red.
    addTitle(T(1, "送货单号").color(""));
    addTitle(T(2, "客户").color("NAVY"));
    addTitle(T(3, "地址").color("navy"));
    addTitle(T(4, "电话").color("Pink"));
    addTitle(T(5, "日期").color("Red"));

    Tfrmtitlesetting d;
    d.l_tn = QString::fromUtf8(kSaleBillTitleKey);
    showDialog(d);
    DataGrid &g = *d.advgrid;
    ASSERT_EQ(g.rowCount(), 6);
    const int c = Tfrmtitlesetting::colFontColor;
    // An empty colour paints black; both spellings of navy paint 0,0,128; Pink gets no colour of
    // its own and matches the plain font-name cell of the same row.
    EXPECT_EQ(g.cellColor(c, 1), QColor(Qt::black));
    EXPECT_EQ(g.cellColor(c, 2), QColor(0, 0, 128));
    EXPECT_EQ(g.cellColor(c, 3), QColor(0, 0, 128));
    EXPECT_EQ(g.cellColor(c, 4), g.cellColor(Tfrmtitlesetting::colFontName, 4));
    EXPECT_EQ(g.cellColor(c, 5), QColor(255, 0, 0));
    EXPECT_EQ(g.cells(Tfrmtitlesetting::colColId, 2), "2");
    // Columns 1, 2 and 8 are hidden at first; the double-click reveals the default-text column,
    // still read-only.
    for (int col : {1, 2, 8})
        EXPECT_EQ(g.colWidth(col), 0) << col;
    QTest::mouseDClick(&d, Qt::LeftButton, {}, QPoint(5, d.height() - 5));
    EXPECT_EQ(g.colWidth(Tfrmtitlesetting::colDefaultText), 100);
    EXPECT_FALSE(g.canEditCell(Tfrmtitlesetting::colDefaultText, 1));
}

TEST_F(TitleSettingTest, SaveStoresTheFallbacksAndRestoredDefaults)
{
    // Row a carries every fallback at once: size 0, empty font and colour, a style to be cleared,
    // and a default text for its cleared title.
    const qint64 a =
        addTitle(T(1, "单号").size("0").font("").color("").style("fsBold").defaultText("送货单号"));
    const qint64 b =
        addTitle(T(2, "收货单位").size("2").font("黑体").color("Red").defaultText("客户名称"));
    // Size 1x is not a whole number, and c's empty default text means its cleared title stays
    // empty.
    const qint64 c = addTitle(T(3, "地址").size("1x").defaultText(""));

    Tfrmtitlesetting d;
    d.l_tn = QString::fromUtf8(kSaleBillTitleKey);
    showDialog(d);
    DataGrid &g = *d.advgrid;
    typeInto(g, Tfrmtitlesetting::colText, 1, QString());
    typeInto(g, Tfrmtitlesetting::colText, 3, QString());
    // Clearing the style cell must store an empty string, not NULL, as the raw check below shows.
    g.setCells(Tfrmtitlesetting::colFontStyle, 1, QString());

    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    EXPECT_EQ(msg_.texts(), QStringList{kTitleSaved});
    EXPECT_FALSE(d.isVisible());

    EXPECT_EQ(field(a, "fshowname"), "送货单号"); // cleared: the default text
    EXPECT_EQ(field(a, "FFONTSIZE"), "8");
    EXPECT_EQ(field(a, "FFONTNAME"), "Tahoma");
    EXPECT_EQ(field(a, "FFONTCOLOR"), "BLACK");
    EXPECT_EQ(field(a, "FFONTSTYLE"), "");
    // field returns text, which cannot tell NULL from empty, so the raw value is checked.
    EXPECT_FALSE(
        db->scalar(QStringLiteral("select FFONTSTYLE from picxGridsetting where FItemID=?"), {a})
            .isNull());
    EXPECT_EQ(field(b, "fshowname"), "收货单位");
    EXPECT_EQ(field(b, "FFONTSIZE"), "2");
    EXPECT_EQ(field(b, "FFONTNAME"), "黑体");
    // The colour name Red is stored upper-cased.
    EXPECT_EQ(field(b, "FFONTCOLOR"), "RED");
    // A stored size that is no whole number does not stop the save half-way.
    EXPECT_EQ(field(c, "FFONTSIZE"), "8");
    EXPECT_EQ(field(c, "fshowname"), "");

    // "恢复默认名称" puts every default back; the save stores them.
    Tfrmtitlesetting again;
    again.l_tn = QString::fromUtf8(kSaleBillTitleKey);
    showDialog(again);
    // Button1 is 恢复默认名称; it rewrites the grid's text cells from the defaults but stores nothing
    // until the save.
    QTest::mouseClick(again.Button1, Qt::LeftButton);
    EXPECT_EQ(again.advgrid->cells(Tfrmtitlesetting::colText, 2), "客户名称");
    EXPECT_EQ(field(b, "fshowname"), "收货单位"); // nothing written yet
    QTest::mouseClick(again.btnsave, Qt::LeftButton);
    EXPECT_EQ(field(a, "fshowname"), "送货单号");
    EXPECT_EQ(field(b, "fshowname"), "客户名称");
}

TEST_F(TitleSettingTest, AFailureInTheThirdPassLeavesEveryRowUnchanged)
{
    addTitle(T(1, "单号").size("9").defaultText("送货单号"));
    addTitle(T(2, "客户").size("1").defaultText("客户名称"));
    const QStringList before = snapshot();

    Tfrmtitlesetting d;
    d.l_tn = QString::fromUtf8(kSaleBillTitleKey);
    showDialog(d);
    // The text and size changes in row 1 belong to passes that run before the font-name pass
    // fails.
    d.advgrid->setCells(Tfrmtitlesetting::colText, 1, "新单号");
    d.advgrid->setCells(Tfrmtitlesetting::colFontSize, 1, "14");
    // Throws on any statement naming FFONTNAME, the third pass by this test's name.
    data.db().setStatementObserver([](const QString &sql) {
        if (sql.contains(QLatin1String("FFONTNAME")))
            throw DbError(sql, QStringLiteral("disk full"));
    });
    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    // Removes the observer at once so later statements run normally.
    data.db().setStatementObserver({});
    ASSERT_EQ(msg_.records().size(), 1u);
    EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Error);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.btnsave->isEnabled());
    // No row changed: the text and size writes of the earlier passes were undone with the failure.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(TitleSettingTest, TheColourAndStyleEditorsWriteTheirChoice)
{
    addTitle(T(1, "单号").color("NAVY").style("fsItalic"));
    Tfrmtitlesetting d;
    d.l_tn = QString::fromUtf8(kSaleBillTitleKey);
    showDialog(d);
    DataGrid &g = *d.advgrid;

    // The colour list keeps the stored colour chosen and paints the picked one.
    g.editCell(Tfrmtitlesetting::colFontColor, 1);
    auto *colors = qobject_cast<QComboBox *>(g.indexWidget(g.currentIndex()));
    ASSERT_NE(colors, nullptr);
    ASSERT_EQ(colors->count(), 16);
    // The stored NAVY is chosen when the list opens; item 9 has an icon.
    EXPECT_EQ(colors->currentText(), "NAVY");
    EXPECT_FALSE(colors->itemIcon(9).isNull());
    colors->setCurrentIndex(colors->findText("Teal"));
    // Return commits the choice: the cell shows Teal as picked and is painted 0,128,128.
    QTest::keyClick(colors, Qt::Key_Return);
    EXPECT_EQ(g.cells(Tfrmtitlesetting::colFontColor, 1), "Teal");
    EXPECT_EQ(g.cellColor(Tfrmtitlesetting::colFontColor, 1), QColor(0, 128, 128));

    // The style list ticks what the text names; ticking rewrites the text.
    g.editCell(Tfrmtitlesetting::colFontStyle, 1);
    auto *styles = qobject_cast<CheckListEdit *>(g.indexWidget(g.currentIndex()));
    ASSERT_NE(styles, nullptr);
    // fsItalic ticks item 1 and leaves item 0 unticked.
    EXPECT_FALSE(styles->isChecked(0));
    EXPECT_TRUE(styles->isChecked(1));
    styles->showPopup();
    ASSERT_TRUE(styles->isPopupVisible());
    // While the list is open, the cell editor stays open too.
    EXPECT_TRUE(g.isEditing()); // the open list keeps the editor open
    QListWidget *list = styles->list();
    list->setCurrentRow(0);
    // Space toggles item 0 on and item 1 off, and the click on item 2 ticks it, so fsBold and
    // fsUnderline remain.
    QTest::keyClick(list, Qt::Key_Space);
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    // The first Return closes the list, the second commits the editor.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(styles->isPopupVisible());
    QTest::keyClick(styles, Qt::Key_Return);
    EXPECT_FALSE(g.isEditing());
    EXPECT_EQ(g.cells(Tfrmtitlesetting::colFontStyle, 1), "fsBold,fsUnderline");

    QTest::mouseClick(d.btnsave, Qt::LeftButton);
    // There is a single settings row, so the queries need no condition; the colour is stored
    // upper-cased as TEAL.
    EXPECT_EQ(db->scalarText(QStringLiteral("select FFONTCOLOR from picxGridsetting")), "TEAL");
    EXPECT_EQ(db->scalarText(QStringLiteral("select FFONTSTYLE from picxGridsetting")),
              "fsBold,fsUnderline");
}

// --- the openers ---

using SettingOpenerTest = SettingDialogTest;

// One way to open a settings dialog: a name for the trace, the call, and the object name and title
// the opened dialog must carry.
struct Opener {
    const char *name;
    std::function<bool(QWidget *)> open;
    const char *formName;
    const char *caption;
};

const std::vector<Opener> &openers()
{
    // Built once on first use; the lambdas capture nothing and take the parent widget, null in the
    // permission test.
    static const std::vector<Opener> all = {
        {"grid, bill editor",
         [](QWidget *p) {
             return OpenGridSetting(p, QStringLiteral("表格设置-送货单"), "cqsalebill");
         },
         "frmgridsetting", "表格设置-送货单"},
        {"grid, receipt",
         [](QWidget *p) {
             return OpenGridSetting(p, QStringLiteral("表格设置-收款单"), "cqsaleshoukuan");
         },
         "frmgridsetting", "表格设置-收款单"},
        {"grid, master data",
         [](QWidget *p) {
             // BASE is the flag that locks the read-only and required columns.
             return OpenGridSetting(p, QStringLiteral("表格设置-产品资料"), "cqproduct",
                                    QStringLiteral("BASE"));
         },
         "frmgridsetting", "表格设置-产品资料"},
        {"title",
         [](QWidget *p) {
             return OpenTitleSetting(p, QStringLiteral("单据标题文字设置-送货单"),
                                     QString::fromUtf8(kSaleBillTitleKey));
         },
         "frmtitlesetting", "单据标题文字设置-送货单"},
    };
    return all;
}

TEST_F(SettingOpenerTest, EveryOpenerLetsAdministratorsOnly)
{
    // A second user with FIfAdmin 0 to act as the clerk.
    db->exec(QStringLiteral("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin,"
                            "FDescription) values ('zs','张三','',1,0,'')"));
    const QString clerk = db->scalarText(QStringLiteral("select FUserID from cq_user where "
                                                        "FUserName='张三'"));
    for (const Opener &o : openers()) {
        SCOPED_TRACE(o.name);
        msg_.clear();
        // As the clerk, each opener must return false, show no dialog and give one info message
        // with the no-permission text.
        test::SetCurrentUser(QStringLiteral("张三"), clerk, QStringLiteral("0"));
        // Records the dialogs the openers show; count(), names() and titles() read them back.
        ModalDialogs::Script shown;
        EXPECT_FALSE(o.open(nullptr));
        EXPECT_EQ(shown.count(), 0);
        ASSERT_EQ(msg_.records().size(), 1u);
        EXPECT_EQ(msg_.records()[0].kind, Msg::Kind::Info);
        EXPECT_EQ(msg_.lastText(), QString::fromUtf8(kNoPermissionText));

        msg_.clear();
        // Back as administrator, the same opener must return true and show exactly its own dialog
        // with its title, without any message.
        test::SetCurrentUser(QStringLiteral("系统管理员"), QStringLiteral("1"),
                             QStringLiteral("1"));
        EXPECT_TRUE(o.open(nullptr));
        EXPECT_EQ(shown.names(), QStringList{QString::fromLatin1(o.formName)});
        EXPECT_EQ(shown.titles(), QStringList{QString::fromUtf8(o.caption)});
        EXPECT_TRUE(msg_.records().empty());
    }
}

TEST_F(SettingOpenerTest, TheOpenedDialogWorksOnTheKeyAndKindItWasGiven)
{
    const qint64 p = addSetting(S(1, "产品名称").key("cqproduct").readOnly(0));
    const qint64 t = addTitle(T(1, "单号").defaultText("送货单号"));

    // The callback gets each dialog as it is shown and drives it: the grid dialog edits and saves,
    // the title dialog restores defaults and saves; any other dialog fails the test.
    ModalDialogs::Script shown([&](QDialog &dialog) {
        if (auto *g = qobject_cast<Tfrmgridsetting *>(&dialog)) {
            EXPECT_EQ(g->l_tn, "cqproduct");
            EXPECT_EQ(g->l_flag, "BASE");
            // Header plus the one cqproduct row; the title row lies under another key.
            ASSERT_EQ(g->advgrid->rowCount(), 2);
            // The BASE flag locked the read-only column, so FReadOnly stays 0 after the save.
            EXPECT_FALSE(g->advgrid->canEditCell(Tfrmgridsetting::colReadOnly, 1));
            g->advgrid->setCells(Tfrmgridsetting::colCaption, 1, "品名");
            QTest::mouseClick(g->btnsave, Qt::LeftButton);
        } else if (auto *s = qobject_cast<Tfrmtitlesetting *>(&dialog)) {
            // Restoring defaults and then saving writes 送货单号, the row's default, over 单号.
            QTest::mouseClick(s->Button1, Qt::LeftButton);
            QTest::mouseClick(s->btnsave, Qt::LeftButton);
        } else {
            ADD_FAILURE() << dialog.objectName().toStdString();
        }
    });
    QWidget owner;
    EXPECT_TRUE(OpenGridSetting(&owner, "表格设置-产品资料", "cqproduct", "BASE"));
    EXPECT_TRUE(
        OpenTitleSetting(&owner, "单据标题文字设置-送货单", QString::fromUtf8(kSaleBillTitleKey)));
    EXPECT_EQ(shown.count(), 2);
    EXPECT_EQ(field(p, "fshowname"), "品名");
    EXPECT_EQ(field(p, "FReadOnly"), "0");
    EXPECT_EQ(field(t, "fshowname"), "送货单号");
    // Both saves report success, in the order the dialogs were opened.
    EXPECT_EQ(msg_.texts(), (QStringList{kSaved, kTitleSaved}));
}

} // namespace
} // namespace vorda
