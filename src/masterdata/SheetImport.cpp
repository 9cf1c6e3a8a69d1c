/*
 * Turns sheet rows into customers of picuslink or products of cqproduct within one class.
 * ImportTitles and ImportRequiredColumns describe the sheet a caller must offer. loadExisting
 * reads the identities already stored into existing_, and checkRow marks each row against that
 * set. importRows then locks the table, runs loadExisting and checkRow again on every row, draws
 * the next display order (and product key), and calls insertRow once per row inside a single write
 * action. The first refused row or unreadable number throws and ends the whole import.
 */
#include "masterdata/SheetImport.h"

#include "base/GridTypes.h"
#include "base/MasterIdentity.h"
#include "base/Numbers.h"
#include "base/Pinyin.h"
#include "base/SpreadsheetReader.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "masterdata/ClassRows.h"

#include <stdexcept>

namespace vorda {

namespace {

QStringList customerTitles()
{
    return {QStringLiteral("客户名称"), QStringLiteral("客户地址"), QStringLiteral("客户电话"),
            QStringLiteral("客户传真"), QStringLiteral("联系人"),   QStringLiteral("联系人电话")};
}

QStringList productTitles()
{
    QStringList t{
        QStringLiteral("产品编码"), QStringLiteral("条形码"),   QStringLiteral("产品描述"),
        QStringLiteral("产品名称"), QStringLiteral("规格"),     QStringLiteral("单位"),
        QStringLiteral("单重"),     QStringLiteral("最大库存"), QStringLiteral("最小库存"),
        QStringLiteral("出厂价"),   QStringLiteral("成本价")};
    for (int i = 1; i <= 5; ++i)
        t << QStringLiteral("销售价%1").arg(i);
    for (int i = 1; i <= 20; ++i)
        t << QStringLiteral("备注%1").arg(i);
    t << QStringLiteral("件数");
    return t;
}

// Columns are 1-based, so column 1 reads index 0. QStringList::value gives an empty string for any
// index out of range, so a short row reads as empty cells.
QString cell(const QStringList &row, int column)
{
    return row.value(column - 1).trimmed();
}

// A price, weight or other number column: empty is no value; a text that is no number stops
// the import, as the database refused such a value.
QVariant numberValue(const QString &text, const QString &title)
{
    // An empty cell yields a null QVariant typed as double, which goes to the database as NULL.
    // For example, "12.5" gives 12.5, and "abc" throws with the column title in the text.
    if (text.isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    bool ok = false;
    const double v = StrToNum(text, &ok);
    if (!ok)
        throw std::runtime_error(
            (QStringLiteral("【") + title + QStringLiteral("】不是数字：") + text).toStdString());
    return v;
}

// Stock limits and packing quantity: a default when empty or no number.
double numberOr(const QString &text, double fallback)
{
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const double v = StrToNum(text, &ok);
    return ok ? v : fallback;
}

// Builds one insert with 41 columns and exactly as many "?" marks. insertRow must push its values
// in this same order, because the binding is positional.
QString productColumns()
{
    QStringList c{
        QStringLiteral("FModelID"),      QStringLiteral("FClassID"),  QStringLiteral("FBianma"),
        QStringLiteral("FTiaoma"),       QStringLiteral("FName"),     QStringLiteral("FXinghao"),
        QStringLiteral("FXINGHAOPYM"),   QStringLiteral("FGuige"),    QStringLiteral("FUnit"),
        QStringLiteral("FWeight"),       QStringLiteral("FMaxStock"), QStringLiteral("FMinStock"),
        QStringLiteral("FFactoryPrice"), QStringLiteral("FCBPrice")};
    for (int i = 1; i <= 5; ++i)
        c << QStringLiteral("FSalePrice%1").arg(i);
    for (int i = 1; i <= 20; ++i)
        c << QStringLiteral("FMemo%1").arg(i);
    c << QStringLiteral("FJIANQTY") << QStringLiteral("FIndex");
    QStringList marks;
    for (qsizetype i = 0; i < c.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into cqproduct(") + c.join(QLatin1Char(',')) +
           QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

} // namespace

const QStringList &ImportTitles(ImportKind kind)
{
    // Both lists are built once, on first use. Any kind other than Customers gets the product
    // titles: 11 fixed, 5 sale prices, 20 memos and the packing quantity, 37 in all.
    static const QStringList customers = customerTitles();
    static const QStringList products = productTitles();
    return kind == ImportKind::Customers ? customers : products;
}

const QList<int> &ImportRequiredColumns(ImportKind kind)
{
    static const QList<int> customers{1};
    static const QList<int> products{4, 5};
    return kind == ImportKind::Customers ? customers : products;
}

SheetImport::SheetImport(ImportKind kind) : kind_(kind) {}

QString SheetImport::rowKey(const QStringList &row) const
{
    if (kind_ == ImportKind::Customers)
        return cell(row, 1);
    // For a product the key is name and guige joined, so it is empty only when both cells are
    // empty. A row with only a guige still counts as complete.
    return cell(row, 4) + cell(row, 5);
}

void SheetImport::loadExisting(Db &db)
{
    existing_.clear();
    const bool customers = kind_ == ImportKind::Customers;
    // Customer rows with FParentID 0 are not read, so their names never count as existing.
    Query q = db.query(customers ? QStringLiteral("select fname from picuslink where FParentID<>0")
                                 : QStringLiteral("select FXinghao, FGuige from cqproduct"));
    while (q.next())
        existing_.insert(customers ? CustomerIdentityKey(q.text(0))
                                   : ProductIdentityKey(q.text(0), q.text(1)));
}

QString SheetImport::identityKey(const QStringList &row) const
{
    return kind_ == ImportKind::Customers ? CustomerIdentityKey(cell(row, 1))
                                          : ProductIdentityKey(cell(row, 4), cell(row, 5));
}

ImportRowMark SheetImport::checkRow(const QStringList &row) const
{
    // What the user would see in such a cell is unknown: an empty price or name would be wrong.
    static const QString uncalculated = QString::fromUtf8(kFormulaWithoutValueText);
    // This test comes before the empty-key and existing tests, so a row with such a cell is
    // Unreadable even when it would also be incomplete or existing.
    for (const QString &cellText : row)
        if (cellText.trimmed() == uncalculated)
            return ImportRowMark::Unreadable;
    const QString key = rowKey(row);
    if (key.isEmpty())
        return ImportRowMark::Incomplete;
    // Only the rows stored at the last loadExisting are compared. Rows inside one batch are not
    // compared with each other.
    return existing_.contains(identityKey(row)) ? ImportRowMark::Existing : ImportRowMark::Accepted;
}

void SheetImport::insertRow(Db &db, int classId, const QStringList &row, int order, int key)
{
    if (kind_ == ImportKind::Customers) {
        const QString name = cell(row, 1);
        db.exec(QStringLiteral("insert into picuslink(fparentid,fname,FCSPYM,FQUANPIN,faddress,"
                               "fphone,ffax,flinker,flinkerphone,FIndex) values "
                               "(?,?,?,?,?,?,?,?,?,?)"),
                {classId, name, NotNullText(GetPYIndexStr(name)),
                 NotNullText(GetFullPinyin(name, PinyinSyllables, 255)), NotNullText(cell(row, 2)),
                 NotNullText(cell(row, 3)), NotNullText(cell(row, 4)), NotNullText(cell(row, 5)),
                 NotNullText(cell(row, 6)), order});
        return;
    }
    // The values below follow productColumns: FModelID=key, FClassID=classId, FBianma, FTiaoma and
    // FName from cells 1-3, then FXinghao from cell 4 with its pinyin index, and FGuige and FUnit
    // from cells 5-6. FWeight comes from 7, the max and min stock from 8 and 9 (-1 when empty or
    // no number), and the prices from 10-16. FMemo1-20 come from 17-36, FJIANQTY from 37 (default
    // 0), and FIndex is order.
    static const QString sql = productColumns();
    const QStringList &titles = ImportTitles(kind_);
    auto number = [&](int column) { return numberValue(cell(row, column), titles[column - 1]); };
    Params v;
    v << key << classId;
    for (int c = 1; c <= 3; ++c)
        v << NotNullText(cell(row, c));
    const QString name = cell(row, 4);
    v << NotNullText(name) << NotNullText(GetPYIndexStr(name)) << NotNullText(cell(row, 5))
      << NotNullText(cell(row, 6)) << number(7) << numberOr(cell(row, 8), -1)
      << numberOr(cell(row, 9), -1);
    for (int c = 10; c <= 16; ++c)
        v << number(c);
    for (int c = 17; c <= 36; ++c)
        v << NotNullText(cell(row, c));
    v << numberOr(cell(row, 37), 0) << order;
    db.exec(sql, v);
}

int SheetImport::importRows(Db &db, int classId, const std::vector<QStringList> &rows,
                            const Progress &progress)
{
    const QString table =
        kind_ == ImportKind::Customers ? QStringLiteral("picuslink") : QStringLiteral("cqproduct");
    int count = 0;
    // count is zeroed inside the action as well, so each run of the lambda counts only its own
    // inserts.
    RunWriteAction(db, [&] {
        count = 0;
        // The lock comes before the class check, the existing read and the drawing of order and
        // key. All of them therefore read the state that the inserts then extend.
        db.lockTable(table);
        const QString gone =
            ClassGoneRefusal(db,
                             kind_ == ImportKind::Customers ? ClassRowKind::CustomerClass
                                                            : ClassRowKind::ProductCategory,
                             classId, QStringLiteral("导入"));
        if (!gone.isEmpty())
            throw ImportRefused(gone);
        // What was added meanwhile on another workstation counts too.
        loadExisting(db);
        for (const QStringList &row : rows)
            if (checkRow(row) != ImportRowMark::Accepted)
                throw std::runtime_error(
                    QStringLiteral("已经存在或不完整：%1").arg(rowKey(row)).toStdString());
        const QString classFilter = kind_ == ImportKind::Customers
                                        ? QStringLiteral(" where fparentid=?")
                                        : QStringLiteral(" where FClassID=?");
        // Orders run on within the class and keys within the whole table. For example, with next
        // index 7, next ID 100 and three rows, the orders are 7, 8, 9, the keys are 100-102, and
        // the loop ends with key at 103.
        int order = GetNextIndex(db, table, classFilter, {classId});
        int key = kind_ == ImportKind::Products
                      ? GetNextID(db, table, QStringLiteral("FModelID"), QString()).toInt()
                      : 0;
        for (const QStringList &row : rows) {
            insertRow(db, classId, row, order, key);
            ++order;
            ++key;
            ++count;
            if (progress)
                progress(count);
        }
        // The keys after the first one drawn were given here: none of them is given again.
        if (kind_ == ImportKind::Products && count > 0)
            NoteKeyGiven(db, table, key - 1);
    });
    return count;
}

} // namespace vorda
