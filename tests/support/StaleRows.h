#pragma once
// A master row as its list or its editor read it, acted on after the row was changed elsewhere:
// one table of cases that every kind of row runs through the routines of its own list and
// editor (base/ShownRow.h). Deleted and another row saved after, another row put under its key
// (as a workstation of an earlier release could leave it), renamed elsewhere: the list's delete
// and the editor's save are refused with nothing written; unchanged: both act. And a new row
// after the newest was deleted takes a key above it: at once, after a restart, and after the
// upgrade of a database of the earlier release.

#include "base/Db.h"
#include "base/ShownRow.h"
#include "db/Upgrade.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorda::test {

// One kind of row, through the routines its list and its editor use.
struct StaleRowKind {
    const char *name;
    RowNaming naming;
    // Adds a row named `name` as its editor adds one; its key.
    std::function<qint64(Db &, const QString &name)> add;
    // The row `key` as its list reads it.
    std::function<ShownRow(Db &, qint64 key)> listed;
    // Deletes the listed row as the list does: the refusal, "" when deleted.
    std::function<QString(Db &, const ShownRow &listed)> deleteListed;
    // Opens the row `key` as its editor does; what it returns saves the editor's input (a field
    // that does not name the row changed) as the editor's 确定 does: the refusal, "" when saved.
    // None for a row no editor saves (only the list's delete is run).
    std::function<std::function<QString(Db &)>(Db &, qint64 key)> openEditor;
    // Further tables the list's delete or the editor's save write to.
    QStringList alsoTables{};
};

// Every row of the tables, every column as text, in key order (and the operation log's count).
// Every row of the tables, every column as text, in key order.
inline QStringList EveryRowOfTables(Db &db, const QStringList &tables)
{
    QStringList out;
    for (const QString &table : tables) {
        Query q = db.query(QStringLiteral("select * from ") + table + QStringLiteral(" order by 1"));
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c)
                cells << q.text(c);
            out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

inline QStringList EveryRowOf(Db &db, const StaleRowKind &kind)
{
    return EveryRowOfTables(db, QStringList{QLatin1String(kind.naming.table)} + kind.alsoTables)
           << QStringLiteral("log:") +
                  db.scalarText(QStringLiteral("select count(*) from piOperation"));
}

inline QString KeyColumnOf(const StaleRowKind &kind)
{
    return QLatin1String(kind.naming.keyColumn);
}

inline void DeleteElsewhere(Db &db, const StaleRowKind &kind, qint64 key)
{
    db.exec(QStringLiteral("delete from ") + QLatin1String(kind.naming.table) +
                QStringLiteral(" where ") + KeyColumnOf(kind) + QStringLiteral("=?"),
            {key});
}

// A row a list or an editor read, since deleted, replaced by another row under its key or
// renamed elsewhere, and what the list's delete and the editor's save then say.
enum class Since { Deleted, Replaced, Renamed };

inline constexpr struct SinceCase {
    Since since;
    const char *deleteSaid;
    const char *saveSaid;
} kSince[] = {
    {Since::Deleted, "该记录已在别处被删除，不能删除。", "该记录已在别处被删除，不能保存。"},
    {Since::Replaced, "该记录已在别处被修改，不能删除。请重新查询后再操作。",
     "该记录已在别处被修改，不能保存。请重新查询后再操作。"},
    {Since::Renamed, "该记录已在别处被修改，不能删除。请重新查询后再操作。",
     "该记录已在别处被修改，不能保存。请重新查询后再操作。"},
};

enum class StaleCase { DeletedAndAnotherSaved, AnotherUnderItsKey, RenamedElsewhere, Unchanged };

// The list's delete and the editor's save of a row read before `elsewhere` happened.
inline void RunStaleRowCases(Db &db, const StaleRowKind &kind)
{
    const struct {
        StaleCase c;
        const char *name;
    } cases[] = {{StaleCase::DeletedAndAnotherSaved, "deleted and another row saved after"},
                 {StaleCase::AnotherUnderItsKey, "another row put under its key"},
                 {StaleCase::RenamedElsewhere, "renamed elsewhere"},
                 {StaleCase::Unchanged, "unchanged"}};
    const QString table = QLatin1String(kind.naming.table);
    const QString key = KeyColumnOf(kind);
    const QString firstName =
        QString::fromLatin1(kind.naming.nameColumns).section(QLatin1Char(','), 0, 0);
    int serial = 0;
    for (const auto &c : cases)
        for (const RowAct act : {RowAct::Delete, RowAct::Save}) {
            if (act == RowAct::Save && !kind.openEditor)
                continue;
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name +
                         (act == RowAct::Delete ? ", the list's delete" : ", the editor's save"));
            ++serial;
            const qint64 shownKey = kind.add(db, QStringLiteral("甲%1").arg(serial));
            kind.add(db, QStringLiteral("邻%1").arg(serial));
            const ShownRow listed = kind.listed(db, shownKey);
            ASSERT_EQ(listed.key, shownKey);
            const auto save =
                kind.openEditor ? kind.openEditor(db, shownKey) : std::function<QString(Db &)>();

            switch (c.c) {
            case StaleCase::DeletedAndAnotherSaved: {
                DeleteElsewhere(db, kind, shownKey);
                const qint64 other = kind.add(db, QStringLiteral("乙%1").arg(serial));
                EXPECT_GT(other, shownKey) << "a deleted row's key is given again";
                break;
            }
            case StaleCase::AnotherUnderItsKey: {
                DeleteElsewhere(db, kind, shownKey);
                const qint64 other = kind.add(db, QStringLiteral("乙%1").arg(serial));
                db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + key +
                            QStringLiteral("=? where ") + key + QStringLiteral("=?"),
                        {shownKey, other});
                break;
            }
            case StaleCase::RenamedElsewhere:
                db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") + firstName +
                            QStringLiteral("=? where ") + key + QStringLiteral("=?"),
                        {QStringLiteral("丙%1").arg(serial), shownKey});
                break;
            case StaleCase::Unchanged:
                break;
            }

            const QStringList before = EveryRowOf(db, kind);
            const QString refused =
                act == RowAct::Delete ? kind.deleteListed(db, listed) : save(db);
            if (c.c == StaleCase::Unchanged) {
                EXPECT_EQ(refused, QString());
                const bool stored = !db.scalarText(QStringLiteral("select ") + key +
                                                       QStringLiteral(" from ") + table +
                                                       QStringLiteral(" where ") + key +
                                                       QStringLiteral("=?"),
                                                   {shownKey})
                                         .isEmpty();
                EXPECT_EQ(stored, act == RowAct::Save);
                EXPECT_NE(EveryRowOf(db, kind), before);
            } else {
                EXPECT_EQ(refused,
                          ShownRowRefusalText(act, c.c == StaleCase::DeletedAndAnotherSaved));
                EXPECT_EQ(EveryRowOf(db, kind), before) << "a refused action wrote";
            }
        }
}

// A new row after the newest was deleted takes a key above it: at once, after a restart (a new
// connection), and after the upgrade of a database of the earlier release, which kept no marks
// of this table.
inline void RunNewKeyCases(const TestDatabase &database, Db &db, const StaleRowKind &kind)
{
    const qint64 first = kind.add(db, QStringLiteral("一"));
    const qint64 newest = kind.add(db, QStringLiteral("二"));
    ASSERT_GT(newest, first);
    DeleteElsewhere(db, kind, newest);
    const qint64 next = kind.add(db, QStringLiteral("三"));
    EXPECT_GT(next, newest) << "at once";

    DeleteElsewhere(db, kind, next);
    {
        std::unique_ptr<Db> restarted = database.connect();
        EXPECT_GT(kind.add(*restarted, QStringLiteral("四")), next) << "after a restart";
    }

    // As the earlier release left it: no mark of the table, nothing to say marks were kept.
    const qint64 beforeUpgrade = kind.add(db, QStringLiteral("五"));
    db.exec(QStringLiteral("delete from cq_KeyMark where FTableName=?"),
            {QString::fromLatin1(kind.naming.table).toLower()});
    db.exec(QStringLiteral("delete from cq_ShippedRows where FName='key marks' or FName like "
                           "'upgraded by %'"));
    RunStartUpgrade(db);
    DeleteElsewhere(db, kind, beforeUpgrade);
    EXPECT_GT(kind.add(db, QStringLiteral("六")), beforeUpgrade)
        << "after the upgrade of a database of the earlier release";
}

} // namespace vorda::test
