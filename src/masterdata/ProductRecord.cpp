/*
 * Holds the product editor's rules for one cqproduct row. The static column list drives the load,
 * the checks and the save alike, so its order is the order of the select, the insert and the
 * update. A save runs checkFields on the typed texts alone, then, in one transaction with the
 * table locked, the stale-row test, checkDuplicates against the other products, and an insert or
 * update whose values storedValue derives column by column. CheckProduct runs the same two check
 * stages without writing. Captions and photos go through shared helpers keyed by FModelID.
 */
#include "masterdata/ProductRecord.h"

#include "base/GridTypes.h"
#include "base/MasterIdentity.h"
#include "base/Numbers.h"
#include "base/Pinyin.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "masterdata/ClassRows.h"
#include "masterdata/MasterRecords.h"

namespace vorda {

namespace {

// Builds 13 fixed columns, then 5 sale prices, 5 linked properties, 20 memos and the last two: 45
// in all. An entry's optional last value is the column's longest text; entries without it get 0.
std::vector<ProductColumn> buildColumns()
{
    auto s = [](const char *utf8) { return QString::fromUtf8(utf8); };
    std::vector<ProductColumn> v = {
        {s("FBianma"), s("edBianma"), s("产品编码:"), false},
        {s("ftiaoma"), s("edtiaoma"), s("条码:"), false},
        {s("FXinghao"), s("edXinghao"), s("产品名称:"), false},
        {s("FGuige"), s("edGuige"), s("规格:"), false},
        {s("FName"), s("edname"), s("产品描述:"), false},
        {s("FUnit"), s("edUnit"), s("单位:"), false},
        {s("FUnit2"), s("edUnit2"), s("单位2:"), false, 20},
        {s("FMinStock"), s("edMinstock"), s("最小库存:"), true},
        {s("FWeight"), s("edWeight"), s("单重:"), true},
        {s("FMaxStock"), s("edMaxstock"), s("最大库存:"), true},
        {s("FFactoryPrice"), s("edFactoryPrice"), s("出厂价:"), true},
        {s("FCBPrice"), s("edcbprice"), s("成本价:"), true},
        {s("FLOWESTPRICE"), s("edlowestprice"), s("最低价:"), true},
    };
    for (int i = 1; i <= 5; ++i)
        v.push_back({QStringLiteral("FSalePrice%1").arg(i), QStringLiteral("edSalePrice%1").arg(i),
                     QStringLiteral("销售价%1:").arg(i), true});
    for (int i = 1; i <= 5; ++i)
        v.push_back({QStringLiteral("FLinkProperty%1").arg(i),
                     QStringLiteral("edLinkProperty%1").arg(i),
                     QStringLiteral("关联属性%1:").arg(i), false, 50});
    for (int i = 1; i <= 20; ++i)
        v.push_back({QStringLiteral("FMemo%1").arg(i), QStringLiteral("edMemo%1").arg(i),
                     QStringLiteral("备注%1:").arg(i), false, 50});
    v.push_back({s("FTCL"), s("edTCL"), s("提成率:"), false, 10});
    v.push_back({s("FJIANQTY"), s("edJIANQTY"), s("件数:"), true});
    return v;
}

// A missing key yields an empty string, so an absent column reads as an empty field.
QString text(const ProductTexts &t, const char *column)
{
    return t.value(QLatin1String(column)).trimmed();
}

// Checks 3 to 14: the number fields in their order with their messages.
struct NumberCheck {
    const char *column;
    const char *message;
};
// The check number is the entry's position plus 3: FWeight is check 3, FSalePrice2 check 7,
// FMaxStock check 14. The list holds every column marked as a number, which storedValue relies on.
const NumberCheck kNumberChecks[] = {
    {"FWeight", "【重量】输入错误！"},        {"FJIANQTY", "【件数】输入错误！"},
    {"FFactoryPrice", "【厂价】输入错误！"},  {"FSalePrice1", "【销售价1】输入错误！"},
    {"FSalePrice2", "【销售价2】输入错误！"}, {"FSalePrice3", "【销售价3】输入错误！"},
    {"FSalePrice4", "【销售价4】输入错误！"}, {"FSalePrice5", "【销售价5】输入错误！"},
    {"FCBPrice", "【成本价】输入错误！"},     {"FLOWESTPRICE", "【最低价】输入错误！"},
    {"FMinStock", "【最小库存】输入错误！"},  {"FMaxStock", "【最大库存】输入错误！"},
};

ProductCheck fail(int number, const char *message, const char *focus, bool question = false)
{
    return ProductCheck{number, QString::fromUtf8(message), QLatin1String(focus), question};
}

bool takenIgnoringAsciiCase(Db &db, const QString &expression, const QString &value, int modelId)
{
    return TakenIgnoringAsciiCase(db, QStringLiteral("cqproduct"), expression, value,
                                  QStringLiteral("FModelID"), modelId);
}

// The product identity shared with the automatic entries, the import and the price look-up.
bool nameGuigeTaken(Db &db, const QString &name, const QString &guige, int modelId)
{
    return FindProduct(db, name, guige, modelId) > 0;
}

bool barcodeTaken(Db &db, const QString &barcode, int modelId)
{
    return takenIgnoringAsciiCase(db, QStringLiteral("ftiaoma"), barcode, modelId);
}

// The product code is compared exactly, letter case included.
bool codeTaken(Db &db, const QString &code, int modelId)
{
    QString sql = QStringLiteral("select count(*) from cqproduct where FBianma=?");
    // A new product (modelId 0) is compared with every row; an edited one leaves its own row out.
    Params p{code};
    if (modelId > 0) {
        sql += QStringLiteral(" and FModelID<>?");
        p << modelId;
    }
    return db.scalar(sql, p).toInt() > 0;
}

// Checks 15 to 17, which look at the other products.
std::optional<ProductCheck> checkDuplicates(Db &db, const ProductTexts &t, int modelId,
                                            const QString &policy, bool duplicateAccepted)
{
    const QString p = policy.trimmed();
    // Policy "1" always tests name plus guige and refuses a match; "2" tests it only while the
    // question is unanswered and then returns the question; any other value skips check 15.
    if ((p == QLatin1String("1") || (p == QLatin1String("2") && !duplicateAccepted)) &&
        nameGuigeTaken(db, text(t, "FXinghao"), text(t, "FGuige"), modelId)) {
        if (p == QLatin1String("1"))
            return fail(
                15, "【产品名称+规格】已经使用，系统不允许有重复的产品名称+规格存在，请重新输入！",
                "FXinghao");
        return fail(15, "【产品名称+规格】已经使用，是否继续保存？", "FXinghao", true);
    }
    const QString barcode = text(t, "ftiaoma");
    // An empty barcode or code is never tested, so any number of products may leave them blank.
    if (!barcode.isEmpty() && barcodeTaken(db, barcode, modelId))
        return fail(16, "【条形码】已经使用，系统不允许有重复的条形码存在，请重新输入！",
                    "ftiaoma");
    const QString code = text(t, "FBianma");
    if (!code.isEmpty() && codeTaken(db, code, modelId))
        return fail(17, "【产品编码】已经使用，请重新输入！", "FBianma");
    return std::nullopt;
}

// The stored value of a field: text trimmed; numbers as numbers, with their rules for empty.
QVariant storedValue(const ProductColumn &c, const QString &typed)
{
    const QString &column = c.column;
    if (!c.number)
        return NotNullText(typed);
    // Example: FMinStock typed "" or "0" stores -1, "0.0" stores 0 and "5" stores 5; FWeight typed
    // "" stores a NULL double.
    if (column == QLatin1String("FMinStock") || column == QLatin1String("FMaxStock")) {
        // No limit is -1; "0" means none as well, while "0.0" is a limit of 0.
        if (typed.isEmpty() || typed == QLatin1String("0"))
            return -1.0;
    } else if (column == QLatin1String("FJIANQTY") || column == QLatin1String("FLOWESTPRICE")) {
        if (typed.isEmpty())
            return 0.0;
    }
    if (typed.isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    // Precondition: checkFields accepted this text. Every number column is in kNumberChecks, so a
    // non-empty value reaching here has already parsed once.
    return *StrToFloatStrict(typed);
}

// Checks 1 to 14, on the typed texts alone.
std::optional<ProductCheck> checkFields(const ProductTexts &t)
{
    if (text(t, "FXinghao").isEmpty() && text(t, "FGuige").isEmpty())
        return fail(1, "【产品名称】和 【规格】必须录入一个！", "FXinghao");
    if (text(t, "FUnit").isEmpty())
        return fail(2, "必须输入【单位】！", "FUnit");
    int number = 3;
    for (const NumberCheck &n : kNumberChecks) {
        QString v = text(t, n.column);
        // An empty packing quantity is checked as "0" and so never fails; other empty number
        // fields pass because only non-empty texts are parsed.
        if (v.isEmpty() && QLatin1String(n.column) == QLatin1String("FJIANQTY"))
            v = QStringLiteral("0");
        if (!v.isEmpty() && !StrToFloatStrict(v))
            return fail(number, n.message, n.column);
        ++number;
    }
    return std::nullopt;
}

} // namespace

const std::vector<ProductColumn> &ProductColumns()
{
    // Built once on the first call; the addresses FindProductColumn hands out stay valid for the
    // rest of the run.
    static const std::vector<ProductColumn> columns = buildColumns();
    return columns;
}

const ProductColumn *FindProductColumn(const QString &column)
{
    // Matches regardless of letter case, so "fmemo3" finds FMemo3; the first match is returned,
    // nullptr when there is none.
    for (const ProductColumn &c : ProductColumns())
        if (column.compare(c.column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

std::optional<ProductCheck> CheckProduct(Db &db, const ProductTexts &t, int modelId,
                                         const QString &repeatPolicy, bool duplicateAccepted)
{
    if (auto refused = checkFields(t))
        return refused;
    return checkDuplicates(db, t, modelId, repeatPolicy, duplicateAccepted);
}

ProductSaveResult SaveProduct(Db &db, const ProductTexts &t, int modelId, int classId,
                              const QString &repeatPolicy, bool duplicateAccepted,
                              const ShownRow &read)
{
    ProductSaveResult r;
    // The field checks first: a value that is no number never reaches the statement.
    if (auto refused = checkFields(t)) {
        r.refused = refused;
        return r;
    }
    RunWriteAction(db, [&] {
        // Reset on entry so nothing from an earlier run of this body carries over into the result.
        r = ProductSaveResult{};
        db.lockTable(QStringLiteral("cqproduct"));
        // An edit is tested against the row as read, a new product against its class still
        // existing; either refusal carries check number 0 and no focus column.
        const QString stale =
            modelId > 0 ? SavedRowRefusal(db, kProductNaming, modelId, read)
                        : ClassGoneRefusal(db, ClassRowKind::ProductCategory, classId,
                                           QStringLiteral("保存"));
        if (!stale.isEmpty()) {
            r.refused = ProductCheck{0, stale, QString(), false};
            return;
        }
        if (auto refused = checkDuplicates(db, t, modelId, repeatPolicy, duplicateAccepted)) {
            r.refused = refused;
            return;
        }

        QStringList columns;
        Params values;
        for (const ProductColumn &c : ProductColumns()) {
            columns << c.column;
            values << storedValue(c, t.value(c.column).trimmed());
        }
        // The pinyin code is derived from the trimmed name on every save and written with the
        // other columns.
        columns << QStringLiteral("FXINGHAOPYM");
        values << NotNullText(GetPYIndexStr(text(t, "FXinghao")));

        if (modelId <= 0) {
            r.modelId =
                GetNextID(db, QStringLiteral("cqproduct"), QStringLiteral("FModelID"), QString())
                    .toInt();
            const int order = GetNextIndex(db, QStringLiteral("cqproduct"),
                                           QStringLiteral(" where FClassID=?"), {classId});
            // Only an insert sets key, class, hidden flag 0 and order; the update's column list
            // lacks them, so an edit leaves those columns alone. The insert has 45 + 1 + 4 = 50
            // columns and as many placeholders.
            columns << QStringLiteral("FModelID") << QStringLiteral("FClassID")
                    << QStringLiteral("FHide") << QStringLiteral("FIndex");
            values << r.modelId << classId << 0 << order;
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            db.exec(QStringLiteral("insert into cqproduct(") + columns.join(QLatin1Char(',')) +
                        QStringLiteral(") values (") + marks.join(QLatin1Char(',')) +
                        QStringLiteral(")"),
                    values);
        } else {
            r.modelId = modelId;
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral("=?");
            // The key goes last to match the where clause's placeholder after the 46 set values.
            values << modelId;
            db.exec(QStringLiteral("update cqproduct set ") + sets.join(QLatin1Char(',')) +
                        QStringLiteral(" where FModelID=?"),
                    values);
        }
    });
    return r;
}

ProductTexts LoadProduct(Db &db, int modelId, ShownRow *read)
{
    QStringList columns;
    for (const ProductColumn &c : ProductColumns())
        columns << c.column;
    Query q = db.query(QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                           QLatin1Char(',') + ShownRowColumns(kProductNaming) +
                           QStringLiteral(" from cqproduct where FModelID=?"),
                       {modelId});
    ProductTexts t;
    // Cleared before the fetch so a missing product leaves the caller an empty ShownRow.
    if (read)
        *read = ShownRow{};
    if (!q.next())
        return t;
    for (int i = 0; i < columns.size(); ++i)
        t.insert(columns[i], q.value(i).isNull() ? QString() : q.text(i));
    if (read)
        *read = ShownRowOf(q, kProductNaming, static_cast<int>(columns.size()));
    return t;
}

QHash<QString, QString> ProductFieldCaptions(Db &db)
{
    QHash<QString, QString> captions;
    Query q = db.query(QStringLiteral("select fshowname, ffieldname from picxGridsetting where "
                                      "ftablename='cqproduct' order by FItemID"));
    while (q.next()) {
        const QString caption = q.text(0).trimmed();
        const QString field = FieldKey(q.text(1).trimmed());
        if (caption.isEmpty() || field.isEmpty())
            continue;
        // The field is compared with the upper-case spellings but stored under the editor's column
        // spelling: field "FMEMO3" gives key "FMemo3". Linked properties exist only for 1 to 5.
        for (int i = 1; i <= 20; ++i) {
            if (i <= 5 && field == QStringLiteral("FLINKPROPERTY%1").arg(i))
                captions.insert(QStringLiteral("FLinkProperty%1").arg(i), caption);
            if (field == QStringLiteral("FMEMO%1").arg(i))
                captions.insert(QStringLiteral("FMemo%1").arg(i), caption);
        }
    }
    return captions;
}

QByteArray LoadProductPhoto(Db &db, int modelId)
{
    return LoadRecordPhoto(db, QStringLiteral("cqproduct"), QStringLiteral("FModelID"), modelId);
}

QString StoreProductPhoto(Db &db, const ShownRow &product, const QByteArray &contents)
{
    return StoreRecordPhoto(db, kProductNaming, product, contents);
}

QString ClearProductPhoto(Db &db, const ShownRow &product)
{
    // Clearing stores an empty byte array through the same routine, with the same test of the row
    // as read.
    return StoreRecordPhoto(db, kProductNaming, product, QByteArray());
}

} // namespace vorda
