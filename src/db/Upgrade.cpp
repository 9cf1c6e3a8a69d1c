#include "db/Upgrade.h"

#include "base/CarriedTotals.h"
#include "base/OutQty.h"
#include "base/Permission.h"
#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WholeResults.h"
#include "db/Catalogue.h"
#include "db/Schema.h"
#include "db/SeedTemplates.h"
#include "db/ShippedGridLayouts.h"
#include "db/UpgradeSteps.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace vorda {

namespace {

// Every workstation's upgrade takes this lock before it writes.
const QString kLockName = QStringLiteral("database upgrade");

std::function<void(bool)> &upgradeWaitNotice()
{
    static std::function<void(bool)> notice;
    return notice;
}

// Rows of one insert statement: well inside every engine's limit of bound values.
constexpr int kRowsPerStatement = 50;

// The work done once per database (Runner::runOnce), by its mark. Work added here changes the
// upgrade's own mark (upgradeMark), so every database is looked at whole once more.
const char *const kOnceMarks[] = {
    kSeedTemplatesMark,        kSeedStatementTemplateMark,
    kSeedTemplatesRevisedMark, "carried totals per statement",
    "recount order FOutQty",   "recount orders quoted by void bills",
    "key marks",
};

// Raised whenever the runner itself learns to do something its data (the catalogue, the steps,
// the views, the triggers, kOnceMarks) does not show, so that databases marked by a program
// without it are looked at whole again.
constexpr int kRunnerRevision = 2;

// The start of the mark in cq_ShippedRows of the program that last brought the database up to
// date; the rest is that program's upgrade in brief (upgradeMark).
const QString kUpgradedByMark = QStringLiteral("upgraded by ");

QString fieldKey(const QString &gridKey, const QString &field)
{
    return gridKey.toUpper() + QChar(0x1f) + field.toUpper();
}

QString labelKey(const QString &gridKey, qint64 colId)
{
    return gridKey.toUpper() + QChar(0x1f) + QString::number(colId);
}

QString widthKey(const QString &gridKey, const QString &field, qint64 width)
{
    return fieldKey(gridKey, field) + QLatin1Char('|') + QString::number(width);
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

QVariant text(const char *utf8)
{
    return utf8 ? QVariant(QString::fromUtf8(utf8)) : nullText();
}

// What exists, as the guards of the steps see it.
struct Picture {
    QHash<QString, QSet<QString>> columns; // upper-case table -> its upper-case columns
    QSet<QString> indexes;                 // lower case
    QSet<QString> statistics;              // PostgreSQL's statistics objects, lower case
    QSet<QString> views;                   // lower case
    QSet<QString> triggers;                // lower case; on PostgreSQL those enabled
    QSet<QString> dayColumns;              // PostgreSQL "date" columns: "table.column", lower
    QSet<QString> gridFields;              // fieldKey of every grid row
    QSet<QString> gridLabels;              // labelKey of every grid row with an FCOLID
    QSet<QString> gridWidths;              // widthKey of every grid row with a field
    QSet<QString> parameterNames;
    QSet<qint64> parameterIds;
    QSet<qint64> modules;
    QSet<qint64> permissions;
    QSet<qint64> hiddenBillKinds;
    QSet<QString> shippedMarks; // cq_ShippedRows

    bool hasTable(const QString &table) const { return columns.contains(table.toUpper()); }
    bool hasColumn(const QString &table, const QString &column) const
    {
        const auto it = columns.constFind(table.toUpper());
        return it != columns.constEnd() && it->contains(column.toUpper());
    }
};

Picture readPicture(Db &db)
{
    Picture p;
    const Db::SchemaObjects schema = db.schemaObjects();
    for (const auto &[table, column] : schema.columns)
        p.columns[table.toUpper()].insert(column.toUpper());
    for (const QString &index : schema.indexes)
        p.indexes.insert(index);

    // The marks table comes with a later step: an older database is read without it.
    QString more = p.hasTable(QStringLiteral("cq_ShippedRows"))
                       ? QStringLiteral("union all select 's', FName, null, null, null "
                                        "from cq_ShippedRows ")
                       : QString();
    // The views, and on PostgreSQL the columns kept as days (those the catalogue makes moments
    // are changed), from each engine's own catalogue.
    if (db.isPg())
        more += QStringLiteral("union all select 'v', viewname::text, null, null, null from "
                               "pg_views where schemaname = current_schema() "
                               "union all select 'd', table_name::text, column_name::text, null, "
                               "null from information_schema.columns "
                               "where table_schema = current_schema() and data_type = 'date' "
                               "union all select 'x', stxname::text, null, null, null from "
                               "pg_statistic_ext where stxnamespace = "
                               "current_schema()::regnamespace "
                               "union all select 't', t.tgname::text, null, null, null from "
                               "pg_trigger t join pg_class c on c.oid = t.tgrelid where not "
                               "t.tgisinternal and t.tgenabled <> 'D' and c.relnamespace = "
                               "current_schema()::regnamespace ");
    else
        more += QStringLiteral("union all select lower(substr(type, 1, 1)), name, null, null, "
                               "null from sqlite_master where type in ('view', 'trigger') ");
    Query q = db.query(
        QStringLiteral("select 'g', ftablename, ffieldname, FCOLID, fwidth from picxGridsetting "
                       "union all select 'p', fname, null, fitemid, null from pisysparameter "
                       "union all select 'm', null, null, FModuleID, null from cq_Module "
                       "union all select 'r', null, null, FPerssionID, null from "
                       "cq_ModulePermission "
                       "union all select 'b', null, null, FTypeID, null from cqStockBillType "
                       "where FHide is null or FHide <> 0 ") +
        more);
    while (q.next()) {
        const QChar kind = q.text(0).at(0);
        const qint64 number = q.value(3).toLongLong();
        if (kind == QLatin1Char('g')) {
            p.gridFields.insert(fieldKey(q.text(1), q.text(2)));
            if (!q.value(4).isNull())
                p.gridWidths.insert(widthKey(q.text(1), q.text(2), q.value(4).toLongLong()));
            if (!q.value(3).isNull())
                p.gridLabels.insert(labelKey(q.text(1), number));
        } else if (kind == QLatin1Char('p')) {
            p.parameterNames.insert(q.text(1));
            p.parameterIds.insert(number);
        } else if (kind == QLatin1Char('m')) {
            p.modules.insert(number);
        } else if (kind == QLatin1Char('r')) {
            p.permissions.insert(number);
        } else if (kind == QLatin1Char('s')) {
            p.shippedMarks.insert(q.text(1));
        } else if (kind == QLatin1Char('v')) {
            p.views.insert(q.text(1).toLower());
        } else if (kind == QLatin1Char('d')) {
            p.dayColumns.insert((q.text(1) + QLatin1Char('.') + q.text(2)).toLower());
        } else if (kind == QLatin1Char('x')) {
            p.statistics.insert(q.text(1).toLower());
        } else if (kind == QLatin1Char('t')) {
            p.triggers.insert(q.text(1).toLower());
        } else {
            p.hiddenBillKinds.insert(number);
        }
    }
    return p;
}

struct Statement {
    QString sql;
    Params params;
};

// Collects the statements of a step. Consecutive inserts into one table with the same columns
// go out as one statement of many rows: a round trip each would make a first upgrade over a
// slow line take minutes.
class Writer {
public:
    explicit Writer(std::vector<Statement> &out) : out_(out) {}
    ~Writer() { flush(); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void exec(const QString &sql, const Params &params = {})
    {
        flush();
        out_.push_back({sql, params});
    }

    // table and columns are program constants.
    void insert(const QString &table, const QStringList &columns, const Params &values)
    {
        const QString head = QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                             columns.join(QStringLiteral(", ")) + QStringLiteral(") values ");
        if (head != head_ || rows_ == kRowsPerStatement)
            flush();
        head_ = head;
        if (rows_ > 0)
            sql_ += QStringLiteral(", ");
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        sql_ += QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        params_ += values;
        ++rows_;
    }

    void flush()
    {
        if (rows_ == 0)
            return;
        out_.push_back({head_ + sql_, params_});
        head_.clear();
        sql_.clear();
        params_.clear();
        rows_ = 0;
    }

private:
    std::vector<Statement> &out_;
    QString head_;
    QString sql_;
    Params params_;
    int rows_ = 0;
};

const SysParameterDef &parameterById(int id)
{
    for (const SysParameterDef &p : SysParameterTable())
        if (p.fitemid == id)
            return p;
    throw std::logic_error("upgrade: no system parameter with that id");
}

const TableDef &tableDef(const QString &name)
{
    const TableDef *t = FindTableDef(name);
    if (!t)
        throw std::logic_error("upgrade: a table outside the catalogue");
    return *t;
}

void planColumn(const Db &db, const UpgradeAction &a, Picture &p, Writer &w)
{
    if (p.hasColumn(a.table, a.name))
        return;
    const TableDef &t = tableDef(a.table);
    const ColumnDef *c = t.column(a.name);
    if (!c)
        throw std::logic_error("upgrade: a column outside the catalogue");
    // A missing table makes the statement fail with the database's own message.
    w.exec(AddColumnSql(db, t, *c));
    p.columns[a.table.toUpper()].insert(a.name.toUpper());
}

void planTable(const Db &db, const UpgradeAction &a, Picture &p, Writer &w)
{
    if (p.hasTable(a.table))
        return;
    const TableDef shape = OlderShape(tableDef(a.table));
    w.exec(CreateTableSql(db, shape));
    QSet<QString> &columns = p.columns[a.table.toUpper()];
    for (const ColumnDef &c : shape.columns)
        columns.insert(c.name.toUpper());
}

void planGridRow(const UpgradeGridRow &g, Picture &p, Writer &w)
{
    const QString key = fieldKey(g.key, g.field);
    if (p.gridFields.contains(key))
        return;
    QStringList columns = {QStringLiteral("ftablename"), QStringLiteral("ffieldname"),
                           QStringLiteral("fshowname"), QStringLiteral("FStr1"),
                           QStringLiteral("fwidth")};
    Params values = {g.key, g.field, g.caption, g.caption, g.width};
    if (g.setColId) {
        columns << QStringLiteral("FCOLID");
        values << g.index;
    }
    columns << QStringLiteral("findex");
    values << g.index;
    if (!g.editor.isNull()) {
        columns << QStringLiteral("FEDITORTYPE");
        values << g.editor;
    }
    w.insert(QStringLiteral("picxGridsetting"), columns, values);
    p.gridFields.insert(key);
    if (g.setColId)
        p.gridLabels.insert(labelKey(g.key, g.index));
}

// Only rows still as wide as shipped before: a width the user set stays.
void planGridWidth(const UpgradeGridRow &g, int shippedBefore, Picture &p, Writer &w)
{
    const QString before = widthKey(g.key, g.field, shippedBefore);
    if (!p.gridWidths.contains(before))
        return;
    w.exec(QStringLiteral("update picxGridsetting set fwidth=? where ftablename=? and "
                          "upper(ffieldname)=? and fwidth=?"),
           {g.width, g.key, g.field.toUpper(), shippedBefore});
    p.gridWidths.remove(before);
    p.gridWidths.insert(widthKey(g.key, g.field, g.width));
}

const QString kMarksTable = QStringLiteral("cq_ShippedRows");

// The marks table comes with a later step of the upgrade; rows of earlier steps are marked too.
void planMarksTable(const Db &db, Picture &p, Writer &w);

// Marks written after the rows they stand for, many to a statement.
void planMarks(const QStringList &marks, Picture &p, Writer &w)
{
    for (const QString &mark : marks) {
        w.insert(kMarksTable, {QStringLiteral("FName")}, {mark});
        p.shippedMarks.insert(mark);
    }
}

// A shipped grid row is put in once: the mark says it was, so that a row removed later on
// purpose stays removed, while a row a later release adds to a grid still comes.
QString gridRowMark(const QString &key)
{
    return QStringLiteral("grid ") + key;
}

void planShippedRows(const Db &db, int groups, const QString &onlyKey, Picture &p, Writer &w)
{
    static const QStringList columns = {
        QStringLiteral("ftablename"), QStringLiteral("ffieldname"),  QStringLiteral("fshowname"),
        QStringLiteral("FStr1"),      QStringLiteral("fwidth"),      QStringLiteral("FCOLID"),
        QStringLiteral("findex"),     QStringLiteral("falign"),      QStringLiteral("FReadOnly"),
        QStringLiteral("FNULL"),      QStringLiteral("FIsSave"),     QStringLiteral("fhide"),
        QStringLiteral("fsethide"),   QStringLiteral("FEDITORTYPE"), QStringLiteral("ftype"),
        QStringLiteral("FCalc"),      QStringLiteral("FHint")};
    const std::pair<int, std::span<const ShippedGridRow>> sources[] = {
        {ShippedLists, ShippedGridRowsLists()},
        {ShippedBills, ShippedGridRowsBills()},
        {ShippedMasterData, ShippedGridRowsMasterData()}};
    const QByteArray only = onlyKey.toUtf8();
    QStringList marks;
    for (const auto &[group, rows] : sources) {
        if (!(groups & group))
            continue;
        for (const ShippedGridRow &r : rows) {
            if (!only.isEmpty() && only != r.ftablename)
                continue;
            const QString gridKey = QString::fromUtf8(r.ftablename);
            const bool label = r.ffieldname == nullptr;
            const QString key = label ? labelKey(gridKey, r.FCOLID)
                                      : fieldKey(gridKey, QString::fromUtf8(r.ffieldname));
            QSet<QString> &present = label ? p.gridLabels : p.gridFields;
            const QString mark = gridRowMark(key);
            if (p.shippedMarks.contains(mark) || marks.contains(mark))
                continue;
            marks << mark;
            if (present.contains(key))
                continue;
            const QString caption = QString::fromUtf8(r.fshowname);
            w.insert(QStringLiteral("picxGridsetting"), columns,
                     {gridKey, text(r.ffieldname), caption, caption,
                      label ? QVariant(QMetaType::fromType<int>()) : QVariant(r.fwidth), r.FCOLID,
                      r.FCOLID, r.falign, r.FReadOnly, r.FNULL, r.FIsSave, r.fhide, r.fsethide,
                      text(r.FEDITORTYPE), text(r.ftype), text(r.FCalc), text(r.FHint)});
            present.insert(key);
            p.gridLabels.insert(labelKey(gridKey, r.FCOLID));
        }
    }
    if (marks.isEmpty())
        return;
    planMarksTable(db, p, w);
    planMarks(marks, p, w);
}

void planMarksTable(const Db &db, Picture &p, Writer &w)
{
    UpgradeAction create(UpgradeActionKind::CreateTable);
    create.table = kMarksTable;
    planTable(db, create, p, w);
}

// Rows the program ships, and the bill kind it once made visible: an administrator may remove or
// hide them on purpose.
bool isShippedRow(UpgradeActionKind kind)
{
    return kind == UpgradeActionKind::GridRow || kind == UpgradeActionKind::ParameterRow ||
           kind == UpgradeActionKind::ModuleRow || kind == UpgradeActionKind::PermissionRow ||
           kind == UpgradeActionKind::ShowBillKind || kind == UpgradeActionKind::GridWidth;
}

// The rows a step ships are put in once, all together: a database that never had them gets
// those missing, one that had them keeps what was removed on purpose since (the rights window's
// generator deletes a module's definitions; a later start must not bring them back).
QString stepRowsMark(const UpgradeStep &step)
{
    return QStringLiteral("rows ") + step.routine + QLatin1Char(' ') + QString::number(step.number);
}

void planParameter(int id, Picture &p, Writer &w)
{
    const SysParameterDef &def = parameterById(id);
    const QString name = QString::fromUtf8(def.fname);
    if (p.parameterNames.contains(name))
        return;
    // A row of another name may hold the id (a database from elsewhere): the key must stay
    // unique, so the row takes the next free one.
    qint64 key = id;
    if (p.parameterIds.contains(key)) {
        for (qint64 taken : std::as_const(p.parameterIds))
            key = std::max(key, taken + 1);
    }
    w.insert(QStringLiteral("pisysparameter"),
             {QStringLiteral("fitemid"), QStringLiteral("fname"), QStringLiteral("fparameter"),
              QStringLiteral("fbianliang"), QStringLiteral("fhide"), QStringLiteral("findex")},
             {key, name, QString::fromUtf8(def.defaultValue), QString::fromLatin1(def.fieldName), 0,
              id});
    p.parameterNames.insert(name);
    p.parameterIds.insert(key);
}

// The statements a step still needs against the picture, which is brought along as if they had
// run. CreateIndexes is left to the runner.
void plan(const Db &db, const UpgradeStep &step, Picture &p, Writer &w)
{
    const QString rowsMark = stepRowsMark(step);
    const bool rowsPutIn = p.shippedMarks.contains(rowsMark);
    bool shipsRows = false;
    for (const UpgradeAction &a : step.actions) {
        if (isShippedRow(a.kind)) {
            shipsRows = true;
            if (rowsPutIn)
                continue;
        }
        switch (a.kind) {
        case UpgradeActionKind::AddColumn:
            planColumn(db, a, p, w);
            break;
        case UpgradeActionKind::CreateTable:
            planTable(db, a, p, w);
            break;
        case UpgradeActionKind::GridRow:
            planGridRow(a.grid, p, w);
            break;
        case UpgradeActionKind::ParameterRow:
            planParameter(a.id, p, w);
            break;
        case UpgradeActionKind::ModuleRow:
            if (p.modules.contains(a.module.id))
                break;
            w.insert(QStringLiteral("cq_Module"),
                     {QStringLiteral("FModuleID"), QStringLiteral("FParentID"),
                      QStringLiteral("FName"), QStringLiteral("FICON1"), QStringLiteral("FICON2"),
                      QStringLiteral("FIndex")},
                     {a.module.id, a.module.parent, a.module.name, a.module.icon1, a.module.icon2,
                      a.module.index});
            p.modules.insert(a.module.id);
            break;
        case UpgradeActionKind::PermissionRow:
            if (p.permissions.contains(a.permission.id))
                break;
            w.insert(QStringLiteral("cq_ModulePermission"),
                     {QStringLiteral("FPerssionID"), QStringLiteral("FModuleID"),
                      QStringLiteral("FName"), QStringLiteral("FIndex")},
                     {a.permission.id, a.permission.module, a.permission.name, a.permission.index});
            p.permissions.insert(a.permission.id);
            break;
        case UpgradeActionKind::ShowBillKind:
            if (p.hiddenBillKinds.remove(a.id))
                w.exec(QStringLiteral("update cqStockBillType set FHide=0 where FTypeID=?"),
                       {a.id});
            break;
        case UpgradeActionKind::ShippedGridRows:
            planShippedRows(db, a.id, a.name, p, w);
            break;
        case UpgradeActionKind::CreateIndexes:
            break;
        case UpgradeActionKind::GridWidth:
            planGridWidth(a.grid, a.id, p, w);
            break;
        }
    }
    if (shipsRows && !rowsPutIn) {
        planMarksTable(db, p, w);
        planMarks({rowsMark}, p, w);
    }
}

// An index over a column the table does not have (an older database's copy of a table nothing
// reads) cannot be made and is not needed.
bool indexColumnsPresent(const Picture &p, const TableDef &t, const IndexDef &ix)
{
    static const QRegularExpression word(QStringLiteral("\\w+"));
    for (const QString &expression : ix.columns) {
        QString column;
        for (const auto &m : word.globalMatch(expression)) {
            // fxinghao collate "C": the column comes before its collation.
            if (m.captured().compare(QLatin1String("collate"), Qt::CaseInsensitive) == 0)
                break;
            if (!m.captured().endsWith(QLatin1String("_ops"))) // an operator class is no column
                column = m.captured(); // upper(FUserName): the column is the last word
        }
        if (!p.hasColumn(t.name, column))
            return false;
    }
    return true;
}

void noteIndexLeftOut(const TableDef &t, const IndexDef &ix, const DbError &e)
{
    const QString memo = QStringLiteral("数据库升级：%1 中已有重复数据，唯一索引 %2 未能建立：%3")
                             .arg(t.name, ix.name, e.dbMessage());
    qWarning().noquote() << memo;
    try {
        WriteOperationLog(QStringLiteral("系统设置"), QStringLiteral("其它"), memo);
    } catch (const std::exception &) {
        // Without a log the warning above is all that is left; the start goes on.
    }
}

// This program's upgrade in brief, for the mark of a database it has brought up to date: every
// statement its steps would write into an empty database, the catalogue's tables, indexes,
// views and statistics as this engine makes them, the triggers of the carried totals and the
// work done once. Any change to them gives another text. Worked out once per engine.
QString upgradeMark(const Db &db)
{
    static std::mutex guard;
    static QString made[2];
    const std::lock_guard<std::mutex> hold(guard);
    QString &mark = made[db.isPg() ? 1 : 0];
    if (!mark.isEmpty())
        return mark;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    auto add = [&hash](const QString &text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    };
    add(QString::number(kRunnerRevision));
    for (const TableDef &t : SchemaCatalogue()) {
        add(CreateTableSql(db, t));
        add(CreateTableSql(db, OlderShape(t)));
        for (const IndexDef &ix : t.indexes)
            add(CreateIndexSql(t, ix) + (IndexOnEngine(ix, db.isPg()) ? u'+' : u'-'));
    }
    for (const ViewDef &v : SchemaViews())
        add(CreateViewSql(db, v));
    for (const StatisticsDef &st : SchemaStatistics())
        add(CreateStatisticsSql(st));
    for (const QStringList &texts : {ObsoleteIndexes(), SqliteKeyOrderedTables(),
                                     CarriedTotalsTriggerSql(db), LineTableSettingsSql(db)})
        for (const QString &text : texts)
            add(text);
    for (const char *once : kOnceMarks)
        add(QString::fromUtf8(once));
    std::vector<Statement> statements;
    {
        Picture empty;
        Writer w(statements);
        for (const std::vector<UpgradeStep> *steps :
             {&NewDatabaseLayoutsSteps(), &UpgradeDatabaseSteps(), &GridDefaultsSteps(),
              &UpgradeDatabase2Steps(), &ShippedLayoutsSteps(), &UpgradeDatabase3Steps()})
            for (const UpgradeStep &step : *steps)
                plan(db, step, empty, w);
    }
    for (const Statement &st : statements) {
        add(st.sql);
        for (const QVariant &v : st.params)
            add(v.isNull() ? QStringLiteral("\x01") : v.toString());
    }
    mark = QString::fromLatin1(hash.result().toHex());
    return mark;
}

class Runner {
public:
    explicit Runner(Db &db) : db_(db), picture_(readPicture(db)) {}
    ~Runner()
    {
        if (!sessionLock_)
            return;
        try {
            db_.unlockSession(kLockName);
        } catch (const std::exception &) {
            // The lock ends with the connection at the latest.
        }
    }
    Runner(const Runner &) = delete;
    Runner &operator=(const Runner &) = delete;

    void run(const std::vector<UpgradeStep> &steps)
    {
        for (const UpgradeStep &step : steps)
            runStep(step);
    }

    // A moment an older release kept as a day on PostgreSQL (SMS_SendDuanxin.FSendDate) becomes
    // a moment; the day stays, at midnight.
    void runColumnTypes()
    {
        for (const TableDef &t : SchemaCatalogue()) {
            for (const ColumnDef &c : t.columns) {
                if (c.type != ColType::DateTime)
                    continue;
                const QString key = (t.name + QLatin1Char('.') + c.name).toLower();
                if (!picture_.dayColumns.contains(key))
                    continue;
                lock();
                if (!picture_.dayColumns.contains(key))
                    continue;
                Db::Transaction tx(db_);
                db_.exec(QStringLiteral("alter table ") + t.name +
                         QStringLiteral(" alter column ") + c.name +
                         QStringLiteral(" type timestamp(0)"));
                tx.commit();
                picture_.dayColumns.remove(key);
            }
        }
    }

    // The print and list queries a database lacks: those over columns a release before them did
    // not have, or dropped by hand. Each is created once every column is there.
    void runViews()
    {
        for (const ViewDef &v : SchemaViews()) {
            const QString name = v.name.toLower();
            if (picture_.views.contains(name))
                continue;
            lock();
            if (picture_.views.contains(name))
                continue;
            Db::Transaction tx(db_);
            // On SQLite the transaction is the lock: another workstation may have been first.
            if (!db_.isSqlite() || !db_.tableNames().contains(name))
                db_.exec(CreateViewSql(db_, v));
            tx.commit();
            picture_.views.insert(name);
        }
    }

    // The print templates the program brings, put in once: at the creation of a database or its
    // first upgrade to a release that brings them. What is deleted later stays deleted; an
    // administrator's template of the same name is left alone, and so is one changed since: only
    // a copy still as an earlier release brought it takes a revised version.
    void runSeedTemplates()
    {
        runOnce(QString::fromLatin1(kSeedTemplatesMark),
                [this] { InsertMissingSeedTemplates(db_); });
        runOnce(QString::fromLatin1(kSeedStatementTemplateMark),
                [this] { InsertMissingSeedTemplatesOfKind(db_, 1001); });
        runOnce(QString::fromLatin1(kSeedTemplatesRevisedMark),
                [this] { ReplaceSupersededSeedTemplates(db_); });
    }

    // The carried totals of a database made before they were kept: their tables, the triggers
    // that keep them, and a recount of the history, all in one transaction (a start that fails
    // leaves none of it, the next one does it all). The line tables' storage settings with them.
    // On SQLite, tables an earlier release made with a row key and a unique index are made
    // again in the key's order (SqliteKeyOrderedTables) and recounted, in the same transaction.
    void runCarriedTotals()
    {
        const auto earlierShape = [this] {
            return db_.isSqlite() && (picture_.indexes.contains(QStringLiteral("ux_") +
                                                                QLatin1String(kCustomerTotals)) ||
                                      picture_.indexes.contains(QStringLiteral("ux_") +
                                                                QLatin1String(kProductTotals)));
        };
        const auto present = [&] {
            return picture_.hasTable(QLatin1String(kCustomerTotals)) && !earlierShape();
        };
        if (!present()) {
            lock();
            Db::Transaction tx(db_);
            if (db_.isSqlite())
                picture_ = readPicture(db_);
            if (!present()) {
                if (earlierShape())
                    for (const QString &sql : SqliteCarriedTotalsDropSql())
                        db_.exec(sql);
                const QStringList first = {QLatin1String(kCustomerTotals)};
                for (const QString &name : first)
                    CreateTableWithIndexes(db_, *FindTableDef(name));
                for (const QString &sql :
                     CarriedTotalsTriggerSql(db_, first) + LineTableSettingsSql(db_))
                    db_.exec(sql);
                RecountCarriedTotals(db_, first);
                tx.commit();
                picture_ = readPicture(db_);
            }
        }
        runLaterTotals(QLatin1String(kStockFlowTotals));
        runLaterTotals(QLatin1String(kStockTotals));
        // The product totals of earlier releases: the stock flow totals hold the same sums, and
        // every stock line written paid for both.
        if (picture_.hasTable(QLatin1String(kProductTotals))) {
            lock();
            Db::Transaction tx(db_);
            for (const QString &sql : ProductTotalsDropSql(db_.isPg()))
                db_.exec(sql);
            tx.commit();
            picture_ = readPicture(db_);
        }
        // PostgreSQL adds a statement's lines to the totals in one change per totals row since
        // this release: the triggers of an earlier one, per line, are replaced. What they kept
        // stays as it is.
        if (db_.isPg())
            runOnce(QStringLiteral("carried totals per statement"), [this] {
                if (!PgCarriedTotalsKeptPerStatement(db_))
                    for (const QString &sql : CarriedTotalsTriggerSql(db_))
                        db_.exec(sql);
            });
        for (const char *totals : {kCustomerTotals, kStockFlowTotals, kStockTotals})
            runMissingTriggers(QLatin1String(totals));
    }

    // Totals whose triggers are gone (a file edited by hand, half restored, a trigger disabled)
    // have gone wrong since without a word: the triggers are made again and the totals
    // recounted, in one transaction.
    void runMissingTriggers(const QString &totals)
    {
        const auto missing = [&] {
            const QStringList names = CarriedTotalsTriggerNames({totals});
            return std::any_of(names.begin(), names.end(), [&](const QString &name) {
                return !picture_.triggers.contains(name.toLower());
            });
        };
        if (!picture_.hasTable(totals) || !missing())
            return;
        lock();
        Db::Transaction tx(db_);
        // Another workstation may have made them meanwhile, or work of this run since the last
        // reading (PostgreSQL's triggers per statement).
        picture_ = readPicture(db_);
        if (!missing())
            return;
        if (db_.isSqlite())
            for (const QString &name : CarriedTotalsTriggerNames({totals}))
                db_.exec(QStringLiteral("drop trigger if exists ") + name);
        for (const QString &sql : CarriedTotalsTriggerSql(db_, {totals}))
            db_.exec(sql);
        RecountCarriedTotals(db_, {totals});
        tx.commit();
        picture_ = readPicture(db_);
    }

    // A totals table that came after the first two: the table, its triggers and its recount in
    // one transaction. On SQLite one made with a row key and a unique index is made again in the
    // key's order, as the first two are.
    void runLaterTotals(const QString &name)
    {
        const auto earlierShape = [&] {
            return db_.isSqlite() && picture_.indexes.contains(QStringLiteral("ux_") + name);
        };
        if (picture_.hasTable(name) && !earlierShape())
            return;
        lock();
        Db::Transaction tx(db_);
        if (db_.isSqlite())
            picture_ = readPicture(db_);
        if (picture_.hasTable(name) && !earlierShape())
            return;
        if (earlierShape())
            for (const QString &sql : SqliteCarriedTotalsDropSql({name}))
                db_.exec(sql);
        CreateTableWithIndexes(db_, *FindTableDef(name));
        for (const QString &sql : CarriedTotalsTriggerSql(db_, {name}))
            db_.exec(sql);
        RecountCarriedTotals(db_, {name});
        tx.commit();
        picture_ = readPicture(db_);
    }

    // Order lines an older program left without a delivered quantity (FOutQty NULL) are counted
    // once: the pick lists take NULL as not open, and no recount of a delivery note reaches an
    // order that nothing quotes. Orders saved since always carry the count.
    void runOrderOutQty()
    {
        runOnce(QStringLiteral("recount order FOutQty"),
                [this] { RecountOrdersWithoutOutQty(db_); });
        // An older program counted the lines of void sales bills as delivered.
        runOnce(QStringLiteral("recount orders quoted by void bills"),
                [this] { RecountOrdersQuotedByVoidBills(db_); });
    }

    // A database from before the key marks of a table: its mark starts at its highest key, so
    // that the newest row deleted before the next save still keeps its key to itself. The bill
    // tables were marked first; a mark is only ever raised, so marking them again is harmless.
    void runKeyMarks()
    {
        runOnce(QStringLiteral("key marks"), [this] {
            for (const QString &table : KeptKeyTables()) {
                if (!picture_.hasTable(table))
                    continue;
                Params params;
                const QString highest = db_.scalarText(
                    QStringLiteral("select ") + HighestKeySql(table, params), params);
                if (!highest.trimmed().isEmpty())
                    NoteKeyGiven(db_, table, highest.toLongLong());
            }
        });
    }

    // The whole upgrade has run: the database is marked as brought up to date by this program,
    // in place of the mark of the one before. Not when anything was left out, which the next
    // start is to try again.
    void markCurrent()
    {
        const QString mark = kUpgradedByMark + upgradeMark(db_);
        if (leftOut_ || picture_.shippedMarks.contains(mark))
            return;
        lock();
        Db::Transaction tx(db_);
        for (const QString &earlier : std::as_const(picture_.shippedMarks))
            if (earlier.startsWith(kUpgradedByMark))
                db_.exec(QStringLiteral("delete from cq_ShippedRows where FName=?"), {earlier});
        db_.exec(QStringLiteral("insert into cq_ShippedRows(FName) select ? where not exists "
                                "(select 1 from cq_ShippedRows where FName=?)"),
                 {mark, mark});
        tx.commit();
        picture_.shippedMarks.insert(mark);
    }

private:
    // Work done once per database, marked in cq_ShippedRows in the same transaction.
    void runOnce(const QString &mark, const std::function<void()> &work)
    {
        if (std::none_of(std::begin(kOnceMarks), std::end(kOnceMarks),
                         [&](const char *m) { return mark == QLatin1String(m); }))
            throw std::logic_error("upgrade: once-only work missing from kOnceMarks");
        if (picture_.shippedMarks.contains(mark))
            return;
        lock();
        Db::Transaction tx(db_);
        // Another workstation may have done it while this one waited for the lock.
        if (!db_.query(QStringLiteral("select FName from cq_ShippedRows where FName=?"), {mark})
                 .next()) {
            work();
            db_.exec(QStringLiteral("insert into cq_ShippedRows(FName) values (?)"), {mark});
        }
        tx.commit();
        picture_.shippedMarks.insert(mark);
    }

    static bool isIndexStep(const UpgradeStep &step)
    {
        return step.actions.size() == 1 &&
               step.actions.front().kind == UpgradeActionKind::CreateIndexes;
    }

    bool hasWork(const UpgradeStep &step) const
    {
        Picture scratch = picture_;
        std::vector<Statement> statements;
        {
            Writer w(statements);
            plan(db_, step, scratch, w);
        }
        return !statements.empty();
    }

    // Taken before the first write. What another workstation wrote while this one waited is
    // read again: on PostgreSQL here, once; on SQLite at every step, where BEGIN IMMEDIATE is
    // the lock.
    void lock()
    {
        if (locked_)
            return;
        if (db_.inTransaction()) {
            db_.lockTable(kLockName); // held to the end of the caller's transaction
        } else {
            takeSessionLock();
            sessionLock_ = db_.isPg();
        }
        locked_ = true;
        if (db_.isPg())
            picture_ = readPicture(db_);
    }

    // Another workstation's upgrade may take longer than any statement should wait: the lock
    // alone is waited for with a bound of its own (a setting local to this short transaction;
    // the session lock outlasts it), while the notice says the database is being upgraded.
    // Nothing is written before.
    void takeSessionLock()
    {
        const std::function<void(bool)> notice = upgradeWaitNotice();
        if (notice)
            notice(true);
        auto done = qScopeGuard([&] {
            if (notice)
                notice(false);
        });
        if (!db_.isPg()) {
            db_.lockSession(kLockName);
            return;
        }
        try {
            Db::Transaction tx(db_);
            db_.exec(QStringLiteral("select set_config('lock_timeout', ?, true)"),
                     {QString::number(kUpgradeWaitMs) + QStringLiteral("ms")});
            db_.lockSession(kLockName);
            tx.commit();
        } catch (const DbError &e) {
            if (e.kind() == DbErrorKind::Busy)
                throw DbError(e.statement(), QString::fromUtf8(kUpgradeWaitTooLongText),
                              DbErrorKind::Busy);
            throw;
        }
    }

    void runStep(const UpgradeStep &step)
    {
        if (isIndexStep(step)) {
            runIndexes();
            return;
        }
        if (!hasWork(step))
            return;
        lock();
        Db::Transaction tx(db_);
        if (db_.isSqlite())
            picture_ = readPicture(db_);
        std::vector<Statement> statements;
        {
            Writer w(statements);
            plan(db_, step, picture_, w);
        }
        for (const Statement &s : statements)
            db_.exec(s.sql, s.params);
        tx.commit();
    }

    void runIndexes()
    {
        for (const TableDef &t : SchemaCatalogue()) {
            if (!picture_.hasTable(t.name))
                continue;
            for (const IndexDef &ix : t.indexes) {
                const QString name = ix.name.toLower();
                if (picture_.indexes.contains(name) || !indexColumnsPresent(picture_, t, ix) ||
                    !IndexOnEngine(ix, db_.isPg()))
                    continue;
                lock();
                if (picture_.indexes.contains(name))
                    continue;
                try {
                    Db::Transaction tx(db_);
                    db_.exec(CreateIndexSql(t, ix, true));
                    // Where SQLite keeps figures on the other indexes, a new one without them
                    // would lose to an older, narrower one that needs the table as well.
                    if (db_.isSqlite() &&
                        db_.scalar(QStringLiteral("select count(*) from sqlite_master where "
                                                  "name='sqlite_stat1'"))
                                .toInt() > 0)
                        db_.exec(QStringLiteral("analyze ") + name);
                    tx.commit();
                } catch (const DbError &e) {
                    // Inside a caller's transaction the failure has spoilt it: nothing to go on
                    // with. Otherwise only a unique index may be left out.
                    if (!ix.unique || db_.inTransaction())
                        throw;
                    noteIndexLeftOut(t, ix, e);
                    leftOut_ = true; // tried again at the next start
                }
                picture_.indexes.insert(name);
            }
        }
        if (db_.isPg())
            runStatistics();
        // After the wider indexes exist: a statement is never left without its index. An index
        // the catalogue keeps for the other engine only goes as well: here a wider one serves.
        QStringList obsolete = ObsoleteIndexes();
        for (const TableDef &t : SchemaCatalogue())
            for (const IndexDef &ix : t.indexes)
                // A unique one goes with its table's rebuild (runCarriedTotals).
                if (!IndexOnEngine(ix, db_.isPg()) && !ix.unique)
                    obsolete << ix.name.toLower();
        for (const QString &name : std::as_const(obsolete)) {
            if (!picture_.indexes.contains(name))
                continue;
            lock();
            if (!picture_.indexes.contains(name))
                continue;
            Db::Transaction tx(db_);
            db_.exec(QStringLiteral("drop index if exists ") + name);
            tx.commit();
            picture_.indexes.remove(name);
        }
    }

    // The figures are gathered at once: the planner would otherwise go on with its guess until
    // the server's next analysis of the table.
    void runStatistics()
    {
        for (const StatisticsDef &st : SchemaStatistics()) {
            const QString name = st.name.toLower();
            if (picture_.statistics.contains(name) ||
                !std::all_of(st.columns.begin(), st.columns.end(),
                             [&](const QString &c) { return picture_.hasColumn(st.table, c); }))
                continue;
            lock();
            if (picture_.statistics.contains(name))
                continue;
            Db::Transaction tx(db_);
            db_.exec(CreateStatisticsSql(st));
            db_.exec(QStringLiteral("analyze ") + st.table);
            tx.commit();
            picture_.statistics.insert(name);
        }
    }

    Db &db_;
    Picture picture_;
    bool leftOut_ = false;
    bool locked_ = false;
    bool sessionLock_ = false;
};

const UpgradeStep &gridDefaultsStep(const char *routine)
{
    for (const UpgradeStep &s : GridDefaultsSteps())
        if (s.routine == QLatin1String(routine))
            return s;
    throw std::logic_error("upgrade: no such grid defaults routine");
}

void runGridDefaults(Db &db, const char *routine)
{
    Runner(db).run({gridDefaultsStep(routine)});
}

// Everything after UpgradeDatabase, in order.
void runRest(Runner &runner)
{
    runner.run(GridDefaultsSteps());
    runner.run(UpgradeDatabase2Steps());
    // After the upgrade's own rows, so that an older database gets those as they always were.
    runner.run(ShippedLayoutsSteps());
    runner.run(UpgradeDatabase3Steps());
    runner.run(IndexSteps());
    runner.runColumnTypes();
    runner.runViews();
    runner.runCarriedTotals();
    runner.runSeedTemplates();
    runner.runOrderOutQty();
    runner.runKeyMarks();
}

} // namespace

void SetUpgradeWaitNotice(std::function<void(bool waiting)> notice)
{
    upgradeWaitNotice() = std::move(notice);
}

void UpgradeDatabase(Db &db)
{
    Runner(db).run(UpgradeDatabaseSteps());
}

void AddGridDefaults_DeliveryHeaderTexts(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_DeliveryHeaderTexts");
}
void AddGridDefaults_SaleQueryDelivery(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_SaleQueryDelivery");
}
void AddGridDefaults_SaleQueryDelivery2(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_SaleQueryDelivery2");
}
void AddGridDefaults_SaleQueryReturn(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_SaleQueryReturn");
}
void AddGridDefaults_SaleQueryReturn2(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_SaleQueryReturn2");
}
void AddGridDefaults_SaleQueryOrder(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_SaleQueryOrder");
}
void AddGridDefaults_SaleQueryOrder2(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_SaleQueryOrder2");
}
void AddGridDefaults_StockQueryOut(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_StockQueryOut");
}
void AddGridDefaults_StockQueryOut2(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_StockQueryOut2");
}
void AddGridDefaults_StockQueryIn(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_StockQueryIn");
}
void AddGridDefaults_StockQueryIn2(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_StockQueryIn2");
}
void AddGridDefaults_SaleStatement(Db &db)
{
    runGridDefaults(db, "AddGridDefaults_SaleStatement");
}

void UpgradeDatabase2(Db &db)
{
    Runner(db).run(UpgradeDatabase2Steps());
}

void RunDatabaseUpgrade(Db &db, const std::function<void(Db &)> &afterUpgradeDatabase)
{
    Runner runner(db);
    runner.run(UpgradeDatabaseSteps());
    if (afterUpgradeDatabase)
        afterUpgradeDatabase(db);
    runRest(runner);
    runner.markCurrent();
}

void RunStartUpgrade(Db &db)
{
    // Inside a caller's transaction a failed read would spoil it: the whole upgrade looks.
    if (!db.inTransaction()) {
        try {
            // With its value beside it: one round trip to a distant server, not a prepared
            // statement's two.
            const WholeResultScope whole;
            bool current = false;
            EachRow(db, QStringLiteral("select 1 from cq_ShippedRows where FName=?"),
                    {kUpgradedByMark + upgradeMark(db)}, [&](const RowView &) { current = true; });
            if (current)
                return;
        } catch (const DbError &) {
            // A database from before the marks table: the upgrade brings it.
        }
    }
    RunDatabaseUpgrade(db);
}

bool RunDatabaseUpgradeFromSettings(Db &db, const std::function<void(Db &)> &afterUpgradeDatabase,
                                    QString *dbMessage)
{
    try {
        RunDatabaseUpgrade(db, afterUpgradeDatabase);
        return true;
    } catch (const std::exception &e) {
        // The user sees only the fixed text; the log keeps what the database said, and where.
        const QString message = QString::fromUtf8(e.what());
        if (dbMessage)
            *dbMessage = message;
        try {
            WriteOperationLog(QStringLiteral("系统设置"), QStringLiteral("其它"),
                              QStringLiteral("数据库升级失败：") + message);
        } catch (const std::exception &) {
            // A connection that is gone cannot keep a log either.
        }
        return false;
    }
}

void CompleteNewDatabase(Db &db)
{
    Runner runner(db);
    runner.run(NewDatabaseLayoutsSteps());
    runner.run(UpgradeDatabaseSteps());
    runRest(runner);
    runner.markCurrent();
}

} // namespace vorda
