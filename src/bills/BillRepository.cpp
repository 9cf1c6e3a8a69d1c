#include "bills/BillRepository.h"

#include "base/BillNo.h"
#include "base/GridTypes.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/Pinyin.h"
#include "base/ProductPrice.h"
#include "base/SaveStamp.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "bills/BillStore.h"
#include "db/Catalogue.h"

#include <QDateTime>
#include <QSet>
#include <QSqlRecord>

#include <map>
#include <stdexcept>

namespace vorda {

namespace {

const char *const kVoidNoSave = "本单在【已作废】状态，不能再次编辑并保存！";
const char *const kNoCustomer = "必须输入【客户名称】！";
const char *const kNoBillNo = "必须输入【单号】！";
const char *const kBillNoTaken = "单号已被使用。单号不允许重复，请更改！";
const char *const kNoLine = "必须在表格至少录入一个产品！";
const char *const kOtherKind =
    "本单内码下存放的是另一类单据，不能在此保存。录入的内容仍保留在窗口中。";

// Line fields written as numbers: the cell trimmed, commas removed, empty as 0.
const QSet<QString> &numberFields()
{
    static const QSet<QString> fields = {
        "FQTY",     "FPRICE",     "FAMOUNT",       "FWEIGHT",       "FQTY2",
        "FPRICE2",  "FZHEKOU",    "FZHEKOUAMOUNT", "FAMOUNTBEFORE", "FSHUILV",
        "FJIANQTY", "FGRCB",      "FTDQTY1",       "FTDQTY2",       "FTDQTY3",
        "FTDQTY4",  "FTJAMOUNT1", "FTJAMOUNT2",    "FTJAMOUNT3"};
    return fields;
}

// Line fields that link to another document's line: whole numbers, empty as 0.
bool isLinkField(const QString &key)
{
    return key == QLatin1String("FQUOTEINTERID") || key == QLatin1String("FQUOTEENTRYID") ||
           key == QLatin1String("FSALEINTERID") || key == QLatin1String("FSALEENTRYID");
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Header columns that are not plain text.
enum class HeaderKind { Text, Date, DateTime, Number };
HeaderKind headerKind(const QString &lower)
{
    if (lower == QLatin1String("fdate") || lower == QLatin1String("fselfshoukuandate"))
        return HeaderKind::Date;
    if (lower == QLatin1String("fzhidantime") || lower == QLatin1String("fdayintime"))
        return HeaderKind::DateTime;
    if (lower == QLatin1String("fselfshoukuanamount"))
        return HeaderKind::Number;
    return HeaderKind::Text;
}

// A save stopped by a value the column cannot take: nothing is written, the user is told which.
[[noreturn]] void badNumber(const QString &caption, const QString &text)
{
    throw std::invalid_argument((QStringLiteral("【") + caption + QStringLiteral("】的内容“") +
                                 text + QStringLiteral("”不是数字，单据没有保存。"))
                                    .toStdString());
}

QVariant numberValue(const QString &text, const QString &caption)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = StrToNum(t, &ok);
    if (!ok)
        badNumber(caption, text);
    return v;
}

QVariant linkValue(const QString &text, const QString &caption)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return qlonglong(0);
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        badNumber(caption, text);
    return v;
}

// The numeric text the original statement carried for a number field: trimmed, commas removed,
// "0" when empty. GRCBZERO and AutoSaveCB compare this text.
QString numberText(const QString &cell)
{
    const QString t = cell.trimmed().remove(QLatin1Char(','));
    return t.isEmpty() ? QStringLiteral("0") : t;
}

struct StoredRows {
    bool found = false;
    QString status, zhidantime, dayin, dayintime;
    QString billNo, kind, stamp; // what tells this bill from another under the same id
    std::map<int, QSqlRecord> byEntry;
};

StoredRows readStored(Db &db, const QString &table, qint64 id)
{
    StoredRows s;
    // The columns by name (not "*"), so that the statement is prepared once per connection.
    Query q = db.query(QStringLiteral("select ") + db.columnNames(table).join(QLatin1Char(',')) +
                           QStringLiteral(" from ") + table +
                           QStringLiteral(" where FInterID=? order by FEntryID"),
                       {id});
    while (q.next()) {
        const QSqlRecord r = q.raw().record();
        if (!s.found) {
            // Not every kind's table has the making time, the print stamp, the kind or the stamp.
            auto optional = [&](const char *column) {
                const QString name = QString::fromLatin1(column);
                return r.indexOf(name) >= 0 ? q.text(name) : QString();
            };
            s.found = true;
            s.status = q.text(QStringLiteral("FBillStatus"));
            s.zhidantime = optional("fzhidantime");
            s.dayin = optional("fdayin");
            s.dayintime = optional("fdayintime");
            s.billNo = q.text(QStringLiteral("fbillno"));
            s.kind = optional("ftype");
            s.stamp = optional("FSaveStamp");
        }
        s.byEntry[q.value(QStringLiteral("FEntryID")).toInt()] = r;
    }
    return s;
}

// Whether another bill of the table has this number: the same text on any kind, or the same
// number in another letter case on this kind. Both tests read an index (the number's own, and
// the unique number index of the kind's first lines), so a long history costs nothing. With
// `nextId`, the key a new bill of the table takes (above the highest it ever gave, as GetNextID
// draws it) comes in the same statement; on PostgreSQL that statement also notes the key as
// given (`keyNoted`), which SQLite, whose statements cost no round trip, leaves to a statement of
// its own (NoteKeyGiven) once the bill is known to be saved.
bool billNoTaken(Db &db, const BillTraits &traits, const QString &number, qint64 exceptId,
                 qint64 *nextId = nullptr, bool *keyNoted = nullptr)
{
    const QString table = QString::fromLatin1(traits.table);
    const QString other = exceptId > 0 ? QStringLiteral(" and FInterID<>?") : QString();
    const bool drawn = nextId && db.isPg();
    Params params;
    QString with;
    if (drawn)
        with = QStringLiteral("with drawn(k) as (") + DrawKeySql(db, table, params) +
               QStringLiteral(") ");
    params << number;
    if (exceptId > 0)
        params << exceptId;
    QString sameKind = QStringLiteral(" where FEntryID = 1 and fbillno <> '' and "
                                      "upper(fbillno)=upper(?)");
    if (traits.fType != 0) {
        sameKind = QStringLiteral(" where FEntryID = 1 and fbillno <> '' and ftype=? and "
                                  "upper(fbillno)=upper(?)");
        params << traits.fType;
    }
    params << number;
    if (exceptId > 0)
        params << exceptId;
    QString sql = with + QStringLiteral("select (select 1 from ") + table +
                  QStringLiteral(" where FBillNo=?") + other +
                  QStringLiteral(" limit 1), (select 1 from ") + table + sameKind + other +
                  QStringLiteral(" limit 1)");
    if (drawn)
        sql += QStringLiteral(", (select k from drawn)");
    else if (nextId)
        sql += QStringLiteral(", coalesce(") + HighestKeySql(table, params) +
               QStringLiteral(",0)+1");
    Query q = db.query(sql, params);
    if (!q.next())
        return false;
    if (nextId) {
        // Inside the save's transaction, which holds the table's lock (GetNextID).
        *nextId = q.value(2).toLongLong();
        if (keyNoted)
            *keyNoted = drawn;
    }
    return !q.value(0).isNull() || !q.value(1).isNull();
}

bool timeStampedNumbers()
{
    const QString style = SysParas.BILLNOSTYLE.trimmed();
    return style == QLatin1String("7") || style == QLatin1String("8");
}

class Saver {
public:
    Saver(Db &db, const BillTraits &traits, const BillDocument &doc, const BillSaveOptions &opts)
        : db_(db), traits_(traits), doc_(doc), opts_(opts),
          table_(QString::fromLatin1(traits.table))
    {
    }

    // One run of the save inside its transaction; `lastAttempt` turns a taken number of a new
    // bill into a refusal instead of another run.
    BillSaveResult run(bool lastAttempt);

private:
    QString header(const char *column) const
    {
        return doc_.header.value(QString::fromLatin1(column).toLower());
    }
    BillSaveResult refuse(const char *text, const char *focus, bool warning = false) const
    {
        return refuse(QString::fromUtf8(text), QString::fromLatin1(focus), warning);
    }
    BillSaveResult refuse(const QString &text, const QString &focus, bool warning) const
    {
        BillSaveResult r;
        r.refusal = {text, warning, focus};
        return r;
    }
    std::optional<BillSaveResult> checkRequiredColumns(const std::vector<int> &lines) const;
    std::optional<BillSaveResult> checkLowestPrices(const std::vector<int> &lines);
    std::optional<BillSaveResult> checkTextLengths(const std::vector<int> &lines) const;
    std::optional<BillSaveResult> checkQuotedBills(const std::vector<int> &lines);
    void writeLines(BillSaveResult &result, qint64 id, const StoredRows &stored);

    Db &db_;
    const BillTraits &traits_;
    const BillDocument &doc_;
    const BillSaveOptions &opts_;
    QString table_;
};

std::optional<BillSaveResult> Saver::checkRequiredColumns(const std::vector<int> &lines) const
{
    QString noted;
    for (const BillGridColumn &c : doc_.columns) {
        if (!c.required)
            continue;
        const int col = int(&c - doc_.columns.data());
        bool stop = false;
        for (int line : lines) {
            const QString t = doc_.lines[size_t(line)].cells[size_t(col)].trimmed();
            bool incomplete = t.isEmpty();
            if (!incomplete && c.isFloat) {
                bool ok = false;
                const double v = StrToNum(t, &ok);
                if (!ok) {
                    // A text that is no number ends the check, keeping what it found.
                    stop = true;
                    break;
                }
                incomplete = v == 0;
            }
            if (incomplete) {
                noted = c.caption;
                break;
            }
        }
        if (stop)
            break;
    }
    if (noted.isEmpty())
        return std::nullopt;
    return refuse(QStringLiteral("【") + noted + QStringLiteral("】列数据录入不完整，请检查！"),
                  QString(), true);
}

std::optional<BillSaveResult> Saver::checkLowestPrices(const std::vector<int> &lines)
{
    if (!traits_.checksLowestPrice || SysParas.CON_LOWESTPRICE != QLatin1String("1"))
        return std::nullopt;
    for (int line : lines) {
        const QString name = doc_.cell(size_t(line), QStringLiteral("FXINGHAO")).trimmed();
        const QString guige = doc_.cell(size_t(line), QStringLiteral("FGUIGE")).trimmed();
        const QString price = doc_.cell(size_t(line), QStringLiteral("FPRICE")).trimmed();
        if ((name + guige).isEmpty() || price.isEmpty() || price == QLatin1String("0"))
            continue;
        const QString lowest =
            GetFieldValue(db_, QStringLiteral("cqproduct"), QStringLiteral("FLOWESTPRICE"),
                          QStringLiteral(" where upper(FXinghao)=upper(?) and "
                                         "upper(coalesce(FGuige,''))=upper(?)"),
                          {name, guige})
                .trimmed();
        if (lowest.isEmpty() || lowest == QLatin1String("0"))
            continue;
        bool okPrice = false, okLowest = false;
        const double p = StrToNum(price, &okPrice);
        const double l = StrToNum(lowest, &okLowest);
        if (!okPrice || !okLowest)
            continue;
        if (p < l)
            return refuse(QStringLiteral("【") + name + QStringLiteral(" ") + guige +
                              QStringLiteral("】售价低于最低价格[") + lowest +
                              QStringLiteral("]，请检查！"),
                          QString(), true);
    }
    return std::nullopt;
}

std::optional<BillSaveResult> Saver::checkTextLengths(const std::vector<int> &lines) const
{
    // A text longer than its column would be cut off by one engine and refused with an error by
    // the other: it is refused here, naming the column as the user sees it.
    const TableDef *def = FindTableDef(table_);
    if (!def)
        return std::nullopt;
    auto tooLong = [&](const QString &column, const QString &text) -> int {
        const ColumnDef *c = def->column(column);
        if (!c || c->type != ColType::Text || c->width <= 0)
            return 0;
        return text.toUcs4().size() > c->width ? c->width : 0;
    };
    auto refusal = [&](const QString &caption, int width, const QString &focus) {
        return refuse(QStringLiteral("【") + caption + QStringLiteral("】的内容超过") +
                          QString::number(width) + QStringLiteral("个字，单据没有保存，请检查！"),
                      focus, true);
    };
    QStringList headerColumns = doc_.header.keys();
    headerColumns.sort();
    for (const QString &column : headerColumns) {
        if (headerKind(column) != HeaderKind::Text)
            continue;
        if (const int width = tooLong(column, doc_.header.value(column).trimmed()))
            return refusal(doc_.headerCaptions.value(column, column), width, column);
    }
    for (const BillGridColumn &c : doc_.columns) {
        const QString key = FieldKey(c.field.trimmed());
        if (!c.saved || key.isEmpty() || numberFields().contains(key) || isLinkField(key) ||
            key == QLatin1String("FXINGHAOPYM"))
            continue;
        const size_t col = size_t(&c - doc_.columns.data());
        for (int line : lines)
            if (const int width = tooLong(c.field.trimmed(), doc_.lines[size_t(line)].cells[col]))
                return refusal(c.caption, width, QString());
    }
    return std::nullopt;
}

std::optional<BillSaveResult> Saver::checkQuotedBills(const std::vector<int> &lines)
{
    const BillTraits::QuotedBills *quoted = traits_.quotedBills();
    const int col = quoted ? doc_.columnOf(QLatin1String(quoted->linkColumn)) : -1;
    if (col < 0 || doc_.quoted.empty())
        return std::nullopt;
    // Their table's writers wait too (after the bill's own table, as every writer takes them):
    // what is asked holds until the commit.
    db_.lockTable(QLatin1String(quoted->table));
    QList<qint64> asked;
    for (int line : lines) {
        const std::optional<qint64> id = KeyFromText(doc_.lines[size_t(line)].cells[size_t(col)]);
        if (!id || *id <= 0 || asked.contains(*id))
            continue;
        asked << *id;
        for (const ShownBill &b : doc_.quoted) {
            if (b.id != *id)
                continue;
            ShownBill taken = b;
            taken.in = ShownIn::Quoted;
            const QString stale =
                ShownBillRefusal(db_, quoted->table, "FInterID", 0, taken, BillAct::Save);
            if (!stale.isEmpty())
                return refuse(stale, QString(), true);
            break;
        }
    }
    return std::nullopt;
}

void Saver::writeLines(BillSaveResult &result, qint64 id, const StoredRows &stored)
{
    // Identifiers come from the layout table: only columns the bill table has are written.
    const QStringList tableColumns = db_.columnNames(table_);
    QHash<QString, QString> known; // lower case -> as stored
    for (const QString &c : tableColumns)
        known.insert(c.toLower(), c);

    // The header part, the same on every line; the kind's FType only where the table has one.
    const bool typed = traits_.fType != 0;
    QStringList columns{QStringLiteral("FInterID"), QStringLiteral("FEntryID")};
    QSet<QString> written{QStringLiteral("finterid"), QStringLiteral("fentryid")};
    if (typed) {
        columns << QStringLiteral("ftype");
        written << QStringLiteral("ftype");
    }
    Params head;
    auto addHead = [&](const QString &column, const QVariant &value) {
        const QString lower = column.toLower();
        if (written.contains(lower) || !known.contains(lower))
            return;
        written.insert(lower);
        columns << column;
        head << value;
    };
    addHead(QStringLiteral("fbillno"), result.billNo);
    addHead(QStringLiteral("FSaveStamp"), result.saveStamp);
    addHead(QStringLiteral("FBillStatus"), NotNullText(result.status));
    addHead(QStringLiteral("fzhidantime"),
            result.zhidantime.isEmpty() ? nullText() : QVariant(result.zhidantime));
    addHead(QStringLiteral("fdayin"), NotNullText(result.dayin));
    addHead(QStringLiteral("fdayintime"),
            result.dayintime.isEmpty() ? nullText() : QVariant(result.dayintime));
    addHead(QStringLiteral("FCSPYM"), NotNullText(GetPYIndexStr(header("fcs").trimmed())));
    // The rest of the header in a fixed order, so every save of a kind runs the same statement.
    QStringList headerColumns = doc_.header.keys();
    headerColumns.sort();
    for (const QString &column : headerColumns) {
        const QString text = doc_.header.value(column);
        switch (headerKind(column)) {
        case HeaderKind::Date:
        case HeaderKind::DateTime:
            addHead(column, text.trimmed().isEmpty() ? nullText() : QVariant(text.trimmed()));
            break;
        case HeaderKind::Number:
            addHead(column, numberValue(text, doc_.headerCaptions.value(column, column)));
            break;
        case HeaderKind::Text:
            addHead(column, NotNullText(text.trimmed()));
            break;
        }
    }

    // The saved grid fields, in column order.
    struct Field {
        int col;
        QString key;
        bool date; // a day or moment column: an empty cell is no date
    };
    const TableDef *tableDef = FindTableDef(table_);
    auto isDate = [tableDef](const QString &column) {
        const ColumnDef *c = tableDef ? tableDef->column(column) : nullptr;
        return c && (c->type == ColType::Date || c->type == ColType::DateTime);
    };
    std::vector<Field> fields;
    for (size_t c = 0; c < doc_.columns.size(); ++c) {
        const BillGridColumn &gc = doc_.columns[c];
        if (!gc.saved || gc.field.trimmed().isEmpty())
            continue;
        const QString lower = gc.field.trimmed().toLower();
        if (written.contains(lower))
            continue;
        if (!known.contains(lower))
            throw std::invalid_argument((QStringLiteral("表格列【") + gc.caption +
                                         QStringLiteral("】（") + gc.field +
                                         QStringLiteral("）不是单据的字段，单据没有保存。"))
                                            .toStdString());
        written.insert(lower);
        columns << known.value(lower);
        fields.push_back({int(c), FieldKey(gc.field.trimmed()), isDate(gc.field.trimmed())});
    }

    // What a re-save keeps of a stored line: every column it does not write and nothing derives;
    // the bill's own columns on the first line go to the first line.
    QSet<QString> derived, firstOnly, wholeBill;
    for (const QString &c : opts_.derivedColumns)
        derived.insert(c.toLower());
    if (traits_.keptBillColumns)
        for (const char *const *c = traits_.keptBillColumns; *c; ++c)
            wholeBill.insert(QString::fromLatin1(*c).toLower());
    for (const QString &c : opts_.firstLineColumns)
        firstOnly.insert(c.toLower());
    QStringList kept, first, bill;
    for (const QString &c : tableColumns) {
        const QString lower = c.toLower();
        if (written.contains(lower) || derived.contains(lower))
            continue;
        if (wholeBill.contains(lower))
            bill << c;
        else
            (firstOnly.contains(lower) ? first : kept) << c;
    }
    // The whole bill's columns as the bill held them, on every line written.
    Params billValues;
    const auto anyStored = stored.byEntry.begin();
    for (const QString &c : bill)
        billValues << (anyStored != stored.byEntry.end() ? anyStored->second.value(c) : nullText());
    const auto storedFirst = stored.byEntry.find(1);

    struct Row {
        bool keeps; // a stored line's kept columns follow the written ones
        Params values;
    };
    std::vector<Row> rows;
    std::vector<LineProduct> products;
    std::vector<LineCost> costs;

    const int nameCol = doc_.columnOf(QStringLiteral("FXINGHAO"));
    const bool costFromPrice = SysParas.GRCBZERO == QLatin1String("1");
    const int priceCol = doc_.columnOf(QStringLiteral("FPRICE"));
    const bool autoProduct =
        traits_.autoSavesProducts && SysParas.AUTOSAVEMODEL == QLatin1String("1");
    const bool autoCost = traits_.autoSavesProducts && SysParas.AutoSaveCB == QLatin1String("1");
    // The figures the kind keeps negated (the stored sign of its line fields).
    QSet<QString> negated;
    for (const LineFieldDef &f : *traits_.lineFields)
        if (f.sign != StoredSign::AsShown)
            negated.insert(FieldKey(QString::fromLatin1(f.field)));

    int entry = 0;
    for (int line : result.savedLines) {
        const BillLine &l = doc_.lines[size_t(line)];
        ++entry;
        Params values{id, entry};
        if (typed)
            values << traits_.fType;
        values += head;
        QString costText;
        for (const Field &f : fields) {
            const QString cell = l.cells[size_t(f.col)];
            const QString &caption = doc_.columns[size_t(f.col)].caption;
            if (numberFields().contains(f.key)) {
                QString text = numberText(cell);
                if (f.key == QLatin1String("FGRCB") && costFromPrice &&
                    text == QLatin1String("0") && priceCol >= 0 &&
                    doc_.columns[size_t(priceCol)].saved) {
                    text = numberText(l.cells[size_t(priceCol)]);
                    result.filledCosts.insert(line, text);
                }
                if (f.key == QLatin1String("FGRCB"))
                    costText = text;
                QVariant number = numberValue(text, caption);
                if (negated.contains(f.key) && number.toDouble() != 0)
                    number = -number.toDouble();
                values << number;
            } else if (isLinkField(f.key)) {
                values << linkValue(cell, caption);
            } else if (f.key == QLatin1String("FXINGHAOPYM")) {
                values << NotNullText(
                    GetPYIndexStr(nameCol >= 0 ? l.cells[size_t(nameCol)].trimmed() : QString()));
            } else if (f.date) {
                values << (cell.trimmed().isEmpty() ? nullText() : QVariant(cell.trimmed()));
            } else {
                values << NotNullText(cell);
            }
        }
        auto storedLine =
            l.storedEntry > 0 ? stored.byEntry.find(l.storedEntry) : stored.byEntry.end();
        const bool keeps = storedLine != stored.byEntry.end();
        if (keeps)
            for (const QString &c : kept)
                values << storedLine->second.value(c);
        for (const QString &c : first)
            values << (entry == 1 && storedFirst != stored.byEntry.end()
                           ? storedFirst->second.value(c)
                           : nullText());
        values += billValues;
        rows.push_back({keeps, std::move(values)});

        const QString name = doc_.cell(size_t(line), QStringLiteral("FXINGHAO")).trimmed();
        const QString guige = doc_.cell(size_t(line), QStringLiteral("FGUIGE")).trimmed();
        if (autoProduct)
            products.push_back({doc_.cell(size_t(line), QStringLiteral("FBIANMA")).trimmed(),
                                doc_.cell(size_t(line), QStringLiteral("FNAME")).trimmed(), name,
                                guige, doc_.cell(size_t(line), QStringLiteral("FUNIT")).trimmed()});
        if (autoCost && !costText.isEmpty()) {
            const double cost = numberValue(costText, QStringLiteral("FGRCB")).toDouble();
            if (cost != 0)
                costs.push_back({NotNullText(name), NotNullText(guige), cost});
        }
    }

    // The derived columns known now go with the lines.
    const QStringList newColumns = columns + first + bill;
    const QStringList keptColumns = columns + kept + first + bill;
    QStringList derivedWritten;
    if (opts_.derivedValues) {
        const auto indexOf = [](const QStringList &names) {
            QHash<QString, int> index;
            for (int i = 0; i < names.size(); ++i)
                index.insert(names[i].toLower(), i);
            return index;
        };
        const QHash<QString, int> newIndex = indexOf(newColumns), keptIndex = indexOf(keptColumns);
        WrittenLines lines;
        for (const Row &r : rows)
            lines.rows.push_back({r.keeps ? &keptIndex : &newIndex, &r.values});
        BillSaveContext context{traits_, doc_, id, result.billNo, result.created};
        context.savedLines = &result.savedLines;
        for (const DerivedLineValues &d : opts_.derivedValues(db_, context, lines)) {
            const QString lower = d.column.toLower();
            if (!derived.contains(lower) || !known.contains(lower) || written.contains(lower) ||
                d.values.size() != rows.size())
                throw std::logic_error("derived line values that do not fit the lines");
            written.insert(lower);
            derivedWritten << known.value(lower);
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i].values << d.values[i];
        }
    }
    // A few lines to a statement; the products and costs of all lines after them, each in one
    // statement: a save costs a handful of round trips whatever the number of its lines.
    RowBatch insertNew(db_, table_, newColumns + derivedWritten);
    RowBatch insertKept(db_, table_, keptColumns + derivedWritten);
    for (Row &r : rows)
        (r.keeps ? insertKept : insertNew).add(std::move(r.values));
    insertNew.flush();
    insertKept.flush();
    AutoSaveProducts(db_, products);
    UpdateCostPrices(db_, costs);
}

BillSaveResult Saver::run(bool lastAttempt)
{
    const QString interId = doc_.interId.trimmed();
    const bool isNew = interId.isEmpty() || interId == QLatin1String("0");
    qint64 id = 0;
    if (!isNew) {
        bool ok = false;
        id = interId.toLongLong(&ok);
        if (!ok || id <= 0)
            throw std::invalid_argument((QStringLiteral("单据内码无效：") + interId).toStdString());
    }
    // Writers of the bill table wait here for each other: what is read below stays true until
    // the commit. Tables the kind's follow-ups write are taken first, in the order every writer
    // of them takes them.
    db_.lockTables(opts_.lockFirst + QStringList{table_});
    StoredRows stored;
    if (!isNew) {
        stored = readStored(db_, table_, id);
        if (traits_.guardsKind() && stored.found &&
            stored.kind.trimmed() != QString::number(traits_.fType))
            return refuse(kOtherKind, "", true);
        if (stored.status.trimmed() == QStringLiteral("已作废"))
            return refuse(kVoidNoSave, "");
        // The window's bill must still be the one stored under its id: the same kind, number
        // and save stamp as when it was loaded or last saved. A bill deleted meanwhile is not
        // brought back under its old id and number.
        if (stored.found && traits_.fType != 0 &&
            stored.kind.trimmed() != QString::number(traits_.fType))
            return refuse(kBillChangedElsewhereText, "", true);
        const QString stale = StaleBillRefusal({stored.found, stored.billNo, stored.stamp},
                                               doc_.loadedStamp, &doc_.loadedBillNo);
        if (!stale.isEmpty())
            return refuse(stale, "", true);
    }
    if (opts_.headerCheck) {
        BillSaveRefusal refusal = opts_.headerCheck(db_, doc_);
        if (!refusal.message.isEmpty()) {
            BillSaveResult r;
            r.refusal = std::move(refusal);
            return r;
        }
    } else if (header("fcs").trimmed().isEmpty()) {
        return refuse(kNoCustomer, "edcs");
    }
    if (header("fbillno").trimmed().isEmpty())
        return refuse(kNoBillNo, "edBillNo");

    BillSaveResult result;
    qint64 newId = 0;
    bool newIdNoted = false;
    if (isNew) {
        result.billNo = NewBillNumber(db_, traits_, header("fcs"));
        result.zhidantime =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        result.status = QStringLiteral("未打印");
        result.dayin = header("fdayin").trimmed();
        if (billNoTaken(db_, traits_, result.billNo, 0, &newId, &newIdNoted)) {
            // Another workstation took the same time-stamped number this very second: a later
            // run draws a fresh one.
            if (!lastAttempt && timeStampedNumbers())
                throw DbError(QString(),
                              QStringLiteral("bill number taken: ") + BillNoIndexName(table_),
                              DbErrorKind::UniqueViolation);
            return refuse(kBillNoTaken, traits_.billNoTakenFocus);
        }
    } else {
        result.billNo = header("fbillno").trimmed();
        // The status, the making time and the print stamp are the database's, whatever the
        // window shows.
        result.status = stored.found ? stored.status : QStringLiteral("未打印");
        result.zhidantime = stored.zhidantime;
        result.dayin = stored.found ? stored.dayin : header("fdayin").trimmed();
        result.dayintime = stored.dayintime;
        if (billNoTaken(db_, traits_, result.billNo, id))
            return refuse(kBillNoTaken, traits_.billNoTakenFocus);
    }

    result.saveStamp = NewSaveStamp();
    for (size_t i = 0; i < doc_.lines.size(); ++i)
        if (IsBillLineFilled(doc_, i))
            result.savedLines.push_back(int(i));
    if (result.savedLines.empty())
        return refuse(kNoLine, "");
    if (auto r = checkRequiredColumns(result.savedLines))
        return *r;
    if (auto r = checkLowestPrices(result.savedLines))
        return *r;
    if (auto r = checkTextLengths(result.savedLines))
        return *r;
    if (auto r = checkQuotedBills(result.savedLines))
        return *r;
    if (opts_.check) {
        BillSaveContext context{traits_, doc_, id, result.billNo, isNew};
        context.savedLines = &result.savedLines;
        BillSaveRefusal refusal = opts_.check(db_, context);
        if (!refusal.message.isEmpty()) {
            BillSaveResult r;
            r.refusal = std::move(refusal);
            return r;
        }
    }

    if (isNew) {
        id = newId;
        if (!newIdNoted)
            NoteKeyGiven(db_, table_, id);
        result.created = true;
    } else {
        if (opts_.beforeLines)
            opts_.beforeLines(db_, id);
        if (traits_.guardsKind())
            db_.exec(QStringLiteral("delete from ") + table_ +
                         QStringLiteral(" where FInterID=? and ftype=?"),
                     {id, traits_.fType});
        else
            db_.exec(QStringLiteral("delete from ") + table_ + QStringLiteral(" where FInterID=?"),
                     {id});
    }
    result.interId = QString::number(id);
    writeLines(result, id, stored);

    if (opts_.followUps) {
        BillSaveContext context{traits_, doc_, id, result.billNo, result.created};
        context.savedLines = &result.savedLines;
        opts_.followUps(db_, context);
    }
    WriteOperationLog(db_, traits_.captionText(), QStringLiteral("保存"), result.billNo);
    result.saved = true;
    return result;
}

} // namespace

int BillDocument::columnOf(const QString &field) const
{
    const QString key = FieldKey(field);
    for (size_t c = 0; c < columns.size(); ++c)
        if (FieldKey(columns[c].field.trimmed()) == key)
            return int(c);
    return -1;
}

QString BillDocument::cell(size_t line, const QString &field) const
{
    const int c = columnOf(field);
    return c < 0 || line >= lines.size() ? QString() : lines[line].cells[size_t(c)];
}

bool IsBillLineFilled(const BillDocument &document, size_t line)
{
    const bool name = !document.cell(line, QStringLiteral("FXINGHAO")).trimmed().isEmpty();
    const bool guige = !document.cell(line, QStringLiteral("FGUIGE")).trimmed().isEmpty();
    const QString rule = SysParas.savepanduan.trimmed();
    if (rule == QLatin1String("1"))
        return name || guige;
    if (rule == QLatin1String("2"))
        return name && guige;
    if (rule == QLatin1String("3"))
        return name || guige || !document.cell(line, QStringLiteral("FNAME")).trimmed().isEmpty();
    return false;
}

BillSaveResult SaveBill(Db &db, const BillTraits &traits, const BillDocument &document,
                        const BillSaveOptions &options)
{
    BillSaveResult result;
    int attempt = 1;
    WriteActionOptions write;
    write.attempts = std::max(1, options.attempts);
    write.retryAlso = IsBillNoConflict;
    write.beforeRetry = [&attempt](const DbError &, int next) { attempt = next; };
    // A bill's statements keep about 70 KB of page copies a line in memory: a short bill's
    // (most bills) are spared the temporary file, a long one's would cost too much memory.
    write.boundedStatements = document.lines.size() <= 100;
    // The tables the save locks first (Saver::run) go with the transaction's BEGIN.
    write.lockedTables = options.lockFirst + QStringList{QString::fromLatin1(traits.table)};
    RunWriteAction(
        db,
        [&] {
            Saver saver(db, traits, document, options);
            result = saver.run(attempt >= write.attempts);
        },
        write);
    return result;
}

} // namespace vorda
