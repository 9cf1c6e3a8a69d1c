#pragma once
// A list window still showing a row that changed elsewhere (the test's connection is the other
// workstation), driven as its user drives it: one table of cases that every kind of list runs.
// A refused delete leaves the list showing what is stored with no row current, a second 删除
// asks about nothing, and a row the user chooses then is deleted as ever; an editor whose save is
// refused leaves the list read again when it closes, with no row current; a row deleted elsewhere
// opens no editor and says so; one renamed elsewhere opens its editor, and the list is read again
// once it was left.

#include "base/Db.h"
#include "base/ShownRow.h"
#include "support/StaleRows.h"
#include "ui/DataGrid.h"
#include "ui/Msg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorda::test {

// One open list window.
struct ListWindow {
    std::shared_ptr<QWidget> window;
    QAbstractItemView *view = nullptr;  // whose current row 删除 and the editor act on
    std::function<QStringList()> names; // the names of the rows it shows
    std::function<void()> clickDelete;  // 删除, as its user presses it
    std::function<void()> openEditor; // what its user does to edit the current row; none: no editor
};

// One kind of list: how its rows are added and named, how its window opens, and its editor.
struct ListWindowKind {
    const char *name;
    RowNaming naming;
    // Adds a row named `name` as its editor adds one; its key.
    std::function<qint64(Db &, const QString &name)> add;
    // The window, shown, listing the rows added.
    std::function<ListWindow()> open;
    // What 删除 says with no row chosen (its warning; empty: nothing).
    QStringList noRowSaid;
    // In the editor the list opened on a row: types a change and presses 确定.
    std::function<void(QDialog &)> typeAndSave{};
    // Names the row `key` `name` elsewhere; by default its first naming column.
    std::function<void(Db &, qint64 key, const QString &name)> rename{};
    // Leaves the editor unsaved as its user does; by default its btnNO, else it is rejected.
    std::function<void(QDialog &)> leave{};
};

// What a list says of a refusal `said` after it read its rows again: the advice to search again
// is done, and it says so.
inline QString RelistedSaid(const char *said)
{
    QString told = QString::fromUtf8(said);
    const QString advice = QStringLiteral("请重新查询后再操作。");
    if (told.endsWith(advice))
        told.chop(advice.size());
    return told + QStringLiteral("列表已重新查询，现显示的是库中当前的资料。");
}

// No row current nor selected: what a 删除 or an editor would act on is none.
inline bool NoRowCurrent(QAbstractItemView *view)
{
    if (auto *grid = qobject_cast<DataGrid *>(view); grid && grid->row() != 0)
        return false;
    return !view->currentIndex().isValid() && !view->selectionModel()->hasSelection();
}

// Clicks the row showing `name` (a cell holding it, or a list item "key : name").
inline void ChooseRowShowing(QAbstractItemView *view, const QString &name)
{
    QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex i = model->index(r, c);
            const QString text = i.data().toString();
            if (view->visualRect(i).isEmpty() ||
                (text != name && !text.endsWith(QStringLiteral(" : ") + name)))
                continue;
            view->scrollTo(i);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
            ASSERT_EQ(view->currentIndex().row(), r);
            return;
        }
    FAIL() << "no row shows " << name.toStdString();
}

// Double-clicks the current row, as its user opens its editor.
inline void DoubleClickCurrentRow(QAbstractItemView *view)
{
    const QModelIndex i = view->currentIndex();
    ASSERT_TRUE(i.isValid());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
}

// Deleted elsewhere and another row added (Since::Deleted), that one put under its key
// (Replaced), or renamed (Renamed). The name the list should show instead of the row's.
inline QString ChangeElsewhere(Db &db, const ListWindowKind &kind, Since since, qint64 key,
                               int serial)
{
    const QString table = QLatin1String(kind.naming.table);
    const QString keyColumn = QLatin1String(kind.naming.keyColumn);
    if (since == Since::Renamed) {
        const QString renamed = QStringLiteral("丙%1").arg(serial);
        if (kind.rename) {
            kind.rename(db, key, renamed);
        } else {
            const QString column =
                QString::fromLatin1(kind.naming.nameColumns).section(QLatin1Char(','), 0, 0);
            db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + column +
                        QStringLiteral("=? where ") + keyColumn + QStringLiteral("=?"),
                    {renamed, key});
        }
        return renamed;
    }
    db.exec(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + keyColumn +
                QStringLiteral("=?"),
            {key});
    const QString other = QStringLiteral("乙%1").arg(serial);
    const qint64 otherKey = kind.add(db, other);
    if (since == Since::Replaced)
        db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + keyColumn +
                    QStringLiteral("=? where ") + keyColumn + QStringLiteral("=?"),
                {key, otherKey});
    return other;
}

// `onEditor` is the fixture's handler of the dialogs the windows open (modal in the program).
inline void RunStaleListWindowCases(Db &db, const ListWindowKind &kind,
                                    std::function<void(QDialog &)> &onEditor)
{
    const QString table = QLatin1String(kind.naming.table);
    const auto stored = [&] {
        return EveryRowOfTables(db, {table})
               << QStringLiteral("log:") +
                      db.scalarText(QStringLiteral("select count(*) from piOperation"));
    };
    // Names never met before in the test, also where several kinds of list share a table.
    static int serial = 0;
    // The row 甲 and its neighbour, the window open with 甲 chosen.
    const auto prepare = [&](qint64 &key) {
        ++serial;
        key = kind.add(db, QStringLiteral("甲%1").arg(serial));
        kind.add(db, QStringLiteral("邻%1").arg(serial));
        ListWindow w = kind.open();
        ChooseRowShowing(w.view, QStringLiteral("甲%1").arg(serial));
        return w;
    };
    // The list shows what is stored, none of its rows current, and 删除 asks about nothing.
    const auto expectRelisted = [&](ListWindow &w, const QString &instead) {
        const QStringList shown = w.names();
        EXPECT_FALSE(shown.contains(QStringLiteral("甲%1").arg(serial))) << shown.join(',');
        EXPECT_TRUE(shown.contains(instead)) << shown.join(',');
        EXPECT_TRUE(NoRowCurrent(w.view));
        const QStringList before = stored();
        Msg::Script again;
        again.answer(true);
        w.clickDelete();
        EXPECT_EQ(again.texts(), kind.noRowSaid) << "a second 删除 asks about a row not chosen";
        EXPECT_EQ(stored(), before);
    };
    const auto leave = [&kind](QDialog &editor) {
        if (kind.leave)
            kind.leave(editor);
        else if (auto *no = editor.findChild<QAbstractButton *>(QStringLiteral("btnNO")))
            QTest::mouseClick(no, Qt::LeftButton);
        else
            editor.reject();
    };

    for (const SinceCase &c : kSince) {
        SCOPED_TRACE(std::string(kind.name) + ": " + c.deleteSaid);
        {
            SCOPED_TRACE("the list's delete");
            qint64 key = 0;
            ListWindow w = prepare(key);
            const QString instead = ChangeElsewhere(db, kind, c.since, key, serial);
            const QStringList before = stored();
            Msg::Script messages;
            messages.answer(true);
            w.clickDelete();
            EXPECT_EQ(messages.texts(), QStringList{RelistedSaid(c.deleteSaid)})
                << "nothing is asked about a row that is no longer the one listed";
            EXPECT_EQ(stored(), before);
            expectRelisted(w, instead);

            // Chosen by its user, a row is deleted as ever.
            ChooseRowShowing(w.view, instead);
            Msg::Script chosen;
            chosen.answer(true);
            w.clickDelete();
            EXPECT_EQ(chosen.records().size(), 1u) << chosen.texts().join('|').toStdString();
            EXPECT_FALSE(w.names().contains(instead));
            EXPECT_FALSE(stored().join(QLatin1Char('\n')).contains(instead)) << "not deleted";
        }
        if (!kind.typeAndSave)
            continue;
        {
            SCOPED_TRACE("the editor opened on the row, its save refused");
            qint64 key = 0;
            ListWindow w = prepare(key);
            QString instead;
            QStringList before;
            bool shown = false;
            Msg::Script messages;
            // The rows only: a window may log an editor left unsaved, as it always did.
            const auto rows = [&] { return EveryRowOfTables(db, {table}); };
            onEditor = [&](QDialog &editor) {
                shown = true;
                // Shown, as the program shows it, before anything happens elsewhere.
                editor.show();
                instead = ChangeElsewhere(db, kind, c.since, key, serial);
                before = rows();
                kind.typeAndSave(editor);
                EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.saveSaid)});
                EXPECT_TRUE(editor.isVisible()) << "the typed input stays in the editor";
                // Left without saving what was typed.
                messages.answerSave(Msg::Choice::Discard);
                leave(editor);
            };
            w.openEditor();
            onEditor = nullptr;
            ASSERT_TRUE(shown);
            EXPECT_EQ(rows(), before);
            expectRelisted(w, instead);
        }
    }
    if (!kind.typeAndSave)
        return;
    {
        SCOPED_TRACE(std::string(kind.name) + ": the editor of a row deleted elsewhere");
        qint64 key = 0;
        ListWindow w = prepare(key);
        const QString instead = ChangeElsewhere(db, kind, Since::Deleted, key, serial);
        const QStringList before = stored();
        bool shown = false;
        onEditor = [&](QDialog &) { shown = true; };
        Msg::Script messages;
        w.openEditor();
        onEditor = nullptr;
        EXPECT_FALSE(shown) << "an empty editor for a row the list showed";
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该记录已在别处被删除。")});
        EXPECT_EQ(stored(), before);
        expectRelisted(w, instead);
    }
    SCOPED_TRACE(std::string(kind.name) + ": the editor of a row renamed elsewhere");
    qint64 key = 0;
    ListWindow w = prepare(key);
    const QString renamed = ChangeElsewhere(db, kind, Since::Renamed, key, serial);
    bool shown = false;
    Msg::Script messages;
    messages.answerSave(Msg::Choice::Discard);
    onEditor = [&](QDialog &editor) {
        shown = true;
        editor.show();
        leave(editor);
    };
    w.openEditor();
    onEditor = nullptr;
    EXPECT_TRUE(shown) << "the row is stored: its editor opens";
    expectRelisted(w, renamed);
}

} // namespace vorda::test
