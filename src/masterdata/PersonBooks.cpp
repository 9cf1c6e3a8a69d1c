/*
 * Implements the customer and staff books over picuslink and piperlink, where rows with FParentID
 * 0 are classes and other rows are members of the class whose key they hold. PersonFields lists
 * the edited columns and their captions, and its order drives LoadPerson's select and SavePerson's
 * insert and update. SavePerson locks the table, refuses a stale row or a missing class, and runs
 * CheckPerson before writing, all in one write action. Member deletes, class deletes and the
 * pinyin rebuild each run in their own write action.
 */
#include "masterdata/PersonBooks.h"

#include "base/MasterIdentity.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/Pinyin.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "masterdata/ClassRows.h"
#include "masterdata/MasterRecords.h"

#include <QDate>

#include <array>

namespace vorda {

namespace {

// The three strings of each row fill a PersonField in order; the first two are taken as Latin-1
// and the third as UTF-8.
std::vector<PersonField> fields(std::initializer_list<std::array<const char *, 3>> rows)
{
    std::vector<PersonField> v;
    for (const auto &r : rows)
        v.push_back({QLatin1String(r[0]), QLatin1String(r[1]), QString::fromUtf8(r[2])});
    return v;
}

QString text(const PersonTexts &t, const char *column)
{
    return t.value(QLatin1String(column)).trimmed();
}

// Packs the message, the field to focus and the error flag into a PersonCheck.
PersonCheck refuse(const QString &message, const char *focus, bool error = false)
{
    return PersonCheck{message, QLatin1String(focus), error};
}

// A customer row other than itemId whose column equals the value, ASCII case aside.
bool customerTaken(Db &db, const char *column, const QString &value, int itemId)
{
    // Scoped to FParentID<>0, so class rows, which share the table, never count as namesakes.
    return TakenIgnoringAsciiCase(db, QStringLiteral("picuslink"), QLatin1String(column), value,
                                  QStringLiteral("FItemID"), itemId,
                                  QStringLiteral("FParentID<>0"));
}

// Shown when the only remaining customer class would be deleted.
const char *const kLastCustomerClass = "客户分类必须至少有一个，不能删除最后一个客户分类！";

} // namespace

QString PersonTable(PersonBook book)
{
    return book == PersonBook::Customers ? QStringLiteral("picuslink")
                                         : QStringLiteral("piperlink");
}

// Customers are known by name and code, staff by name alone; the stale-row checks compare these
// columns with what was read.
const RowNaming &PersonNaming(PersonBook book)
{
    static const RowNaming customers{"picuslink", "FItemID", "fname,fbianma"};
    static const RowNaming staff{"piperlink", "FItemID", "fname"};
    return book == PersonBook::Customers ? customers : staff;
}

namespace {

ClassRowKind classKind(PersonBook book)
{
    return book == PersonBook::Customers ? ClassRowKind::CustomerClass : ClassRowKind::LinkerClass;
}

} // namespace

// The second string differs from the column only for FZHEKOU, edited as edzhekou. The customer
// list has 28 entries.
const std::vector<PersonField> &PersonFields(PersonBook book)
{
    static const std::vector<PersonField> customers = fields({
        {"fgroup", "fgroup", "分组:"},
        {"fbianma", "fbianma", "客户编号:"},
        {"fname", "fname", "客户名称:"},
        {"faddress", "faddress", "地        址:"},
        {"fpostcode", "fpostcode", "邮编:"},
        {"fphone", "fphone", "电        话:"},
        {"ffax", "ffax", "传        真:"},
        {"fcity", "fcity", "城市:"},
        {"fprovince", "fprovince", "省份:"},
        {"fcountry", "fcountry", "国家:"},
        {"flinker", "flinker", "联  系  人:"},
        {"flinkerphone", "flinkerphone", "联系电话:"},
        {"ffaren", "ffaren", "法        人:"},
        {"fyingyezhizhao", "fyingyezhizhao", "营业执照:"},
        {"fkaihuhang", "fkaihuhang", "开  户  行:"},
        {"fzhanghao", "fzhanghao", "帐号:"},
        {"fshuihao", "fshuihao", "税号:"},
        {"femail", "femail", "邮件:"},
        {"femployees", "femployees", "员工人数:"},
        {"fregamount", "fregamount", "注册资本:"},
        {"fannualsale", "fannualsale", "年营业额:"},
        {"fhangye", "fhangye", "行业:"},
        {"ffirstdate", "ffirstdate", "初次交易日期:"},
        {"fiso", "fiso", "ISO编号:"},
        {"fhttp", "fhttp", "网址:"},
        {"fmemo", "fmemo", "注释 (回车:Ctrl+Enter)"},
        {"FZHEKOU", "edzhekou", "客户折扣率:"},
        {"FPRICESTYLE", "FPRICESTYLE", "关联产品价格:"},
    });
    static const std::vector<PersonField> staff = fields({
        {"fgroup", "fgroup", "分组:"},
        {"fname", "fname", "姓名:"},
        {"fchenghu", "fchenghu", "称呼:"},
        {"fsex", "fsex", "性别:"},
        {"fnickname", "fnickname", "昵称:"},
        {"fprovince", "fprovince", "省份:"},
        {"fcity", "fcity", "城市:"},
        {"faddress", "faddress", "住址:"},
        {"fpostcode", "fpostcode", "邮编:"},
        {"ffamilyphone", "ffamilyphone", "住宅电话:"},
        {"fxiaolingtong", "fxiaolingtong", "小灵通:"},
        {"fmobile", "fmobile", "手机:"},
        {"fblog", "fblog", "博客:"},
        {"fperhttp", "fperhttp", "网址:"},
        {"fcompany", "fcompany", "公司:"},
        {"fdepartment", "fdepartment", "部门:"},
        {"fduty", "fduty", "职位:"},
        {"fofficephone", "fofficephone", "电话:"},
        {"fofficefax", "fofficefax", "传真:"},
        {"fhttp", "fhttp", "网址:"},
        {"fcompanyaddress", "fcompanyaddress", "地址:"},
        {"fpeiou", "fpeiou", "配偶:"},
        {"fbirthday", "fbirthday", "生日:"},
        {"fchengyuan", "fchengyuan", "成员:"},
        {"fmemory", "fmemory", "纪念日:"},
        {"ffirstdate", "ffirstdate", "初次相识日:"},
        {"faihao", "faihao", "爱好:"},
        {"ftechang", "ftechang", "特长:"},
        {"femail", "femail", "邮件:"},
        {"fqq", "fqq", "ＱＱ:"},
        {"fmsn", "fmsn", "MSN:"},
        {"fmemo", "fmemo", "注释 (回车:Ctrl+Enter)"},
    });
    return book == PersonBook::Customers ? customers : staff;
}

const QStringList &CustomerPriceStyles()
{
    static const QStringList styles{QStringLiteral("出厂价"),  QStringLiteral("销售价1"),
                                    QStringLiteral("销售价2"), QStringLiteral("销售价3"),
                                    QStringLiteral("销售价4"), QStringLiteral("销售价5"),
                                    QStringLiteral("成本价")};
    return styles;
}

// Staff need only a name. A customer is refused when FindCustomer returns a positive key for the
// name, when a non-empty code is taken by another customer regardless of ASCII case, or when a
// non-empty rate does not parse as a number.
std::optional<PersonCheck> CheckPerson(Db &db, PersonBook book, const PersonTexts &t, int itemId)
{
    const QString name = text(t, "fname");
    if (book == PersonBook::Staff) {
        // Only the empty-name refusals pass error as true.
        if (name.isEmpty())
            return refuse(QStringLiteral("请输入【姓名】。"), "fname", true);
        return std::nullopt;
    }
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入【客户名称】。"), "fname", true);
    if (FindCustomer(db, name, itemId) > 0)
        return refuse(
            QStringLiteral("客户名称【") + name +
                QStringLiteral("】已经使用，系统不允许有重复的客户名称存在，请重新输入！"),
            "fname");
    const QString code = text(t, "fbianma");
    // An empty code is never a duplicate, so any number of customers may leave it blank.
    if (!code.isEmpty() && customerTaken(db, "fbianma", code, itemId))
        return refuse(
            QStringLiteral("客户编号【") + code +
                QStringLiteral("】已经使用，系统不允许有重复的客户编号存在，请重新输入！"),
            "fbianma");
    // The rate is kept as a number, so that the bills can multiply by it.
    const QString rate = text(t, "FZHEKOU");
    if (!rate.isEmpty() && !StrToFloatStrict(rate))
        return refuse(QStringLiteral("客户折扣率【") + rate +
                          QStringLiteral("】不是有效的数字，请重新输入！"),
                      "FZHEKOU");
    return std::nullopt;
}

PersonSaveResult SavePerson(Db &db, PersonBook book, const PersonTexts &t, int itemId, int classId,
                            const ShownRow &read)
{
    const QString table = PersonTable(book);
    PersonSaveResult r;
    // r is reset at the start of the body, so the result holds only what the last run of the body
    // decided.
    RunWriteAction(db, [&] {
        r = PersonSaveResult();
        // Taken before the checks, so that rows added meanwhile on another workstation are seen by
        // them.
        db.lockTable(table);
        // An edit needs its row still as read; a new row needs its class row still present.
        const QString stale =
            itemId > 0 ? SavedRowRefusal(db, PersonNaming(book), itemId, read)
                       : ClassGoneRefusal(db, classKind(book), classId, QStringLiteral("保存"));
        if (!stale.isEmpty()) {
            r.refused = PersonCheck{stale, QString(), false};
            return;
        }
        // Validated again here, after the lock, inside the transaction.
        if (auto refused = CheckPerson(db, book, t, itemId)) {
            r.refused = refused;
            return;
        }
        QStringList columns;
        Params values;
        for (const PersonField &f : PersonFields(book)) {
            const QString v = t.value(f.column).trimmed();
            columns << f.column;
            // The rate is stored as a number, 0.0 when blank; only customers have this field, and
            // for them CheckPerson has already refused a non-blank rate that fails to parse.
            if (f.column == QLatin1String("FZHEKOU"))
                values << (v.isEmpty() ? 0.0 : *StrToFloatStrict(v));
            else
                values << NotNullText(v);
        }
        // Customers also store the pinyin initials and the full pinyin of the trimmed name.
        if (book == PersonBook::Customers) {
            const QString name = text(t, "fname");
            columns << QStringLiteral("FCSPYM") << QStringLiteral("FQUANPIN");
            values << NotNullText(GetPYIndexStr(name))
                   << NotNullText(GetFullPinyin(name, PinyinSyllables, 255));
        }
        // A new member goes last in its class: GetNextIndex over that class's rows gives findex,
        // and fadddate is today's date as yyyy-MM-dd.
        if (itemId <= 0) {
            const int order =
                GetNextIndex(db, table, QStringLiteral(" where FParentID=?"), {classId});
            columns << QStringLiteral("FParentID") << QStringLiteral("fadddate")
                    << QStringLiteral("fhide") << QStringLiteral("findex");
            values << classId << QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) << 0
                   << order;
            // One placeholder per column: a new customer has 28 fields, 2 pinyin and 4 added
            // columns, so 34 marks.
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            db.exec(QStringLiteral("insert into ") + table + QLatin1Char('(') +
                        columns.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                        marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                    values);
            r.itemId = static_cast<int>(db.lastInsertId(table, QStringLiteral("FItemID")));
        } else {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral("=?");
            // The key is bound last, after every set value, for the where clause; FParentID is not
            // in the set list, so an edit keeps the member in its class.
            values << itemId;
            db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                        sets.join(QLatin1Char(',')) + QStringLiteral(" where FItemID=?"),
                    values);
            r.itemId = itemId;
        }
    });
    return r;
}

PersonTexts LoadPerson(Db &db, PersonBook book, int itemId, ShownRow *read)
{
    QStringList columns;
    for (const PersonField &f : PersonFields(book))
        columns << f.column;
    Query q =
        db.query(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QLatin1Char(',') +
                     ShownRowColumns(PersonNaming(book)) + QStringLiteral(" from ") +
                     PersonTable(book) + QStringLiteral(" where FItemID=?"),
                 {itemId});
    PersonTexts t;
    // Cleared first, so when no row is found the caller gets an empty ShownRow.
    if (read)
        *read = ShownRow{};
    if (!q.next())
        return t;
    // The row-as-read columns follow the fields, starting at index columns.size().
    if (read)
        *read = ShownRowOf(q, PersonNaming(book), static_cast<int>(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant v = q.value(i);
        // NULL reads as an empty text; FZHEKOU is formatted with FloatToStr so the stored number
        // returns as text.
        if (v.isNull())
            t.insert(columns[i], QString());
        else if (columns[i] == QLatin1String("FZHEKOU"))
            t.insert(columns[i], FloatToStr(v.toDouble()));
        else
            t.insert(columns[i], q.text(i));
    }
    return t;
}

QStringList CustomerGroups(Db &db)
{
    QStringList groups;
    // NULL and empty groups merge into one empty entry, and the list is sorted.
    Query q = db.query(QStringLiteral(
        "select distinct coalesce(fgroup,'') from picuslink where fhide=0 order by 1"));
    while (q.next())
        groups << q.text(0);
    return groups;
}

QString DeletePerson(Db &db, PersonBook book, const ShownRow &listed)
{
    return WriteShownRow(db, PersonNaming(book), listed, RowAct::Delete, [&] {
        // FParentID<>0 keeps the delete from removing a class row even when given a class key.
        db.exec(QStringLiteral("delete from ") + PersonTable(book) +
                    QStringLiteral(" where FItemID=? and FParentID<>0"),
                {listed.key});
    });
}

// Removes every member of the class; RequireAdministrator is called inside the write action,
// before the delete.
void DeletePeopleOfClass(Db &db, PersonBook book, int classId)
{
    RunWriteAction(db, [&] {
        RequireAdministrator(db);
        db.exec(QStringLiteral("delete from ") + PersonTable(book) +
                    QStringLiteral(" where FParentID=?"),
                {classId});
    });
}

QString DeletePersonClass(Db &db, PersonBook book, const TBases &node)
{
    const QString table = PersonTable(book);
    QString refused;
    RunWriteAction(db, [&] {
        refused.clear();
        // A member added meanwhile on another workstation must be seen by the rules.
        db.lockTable(table);
        // Refused when the class row is no longer the one the tree read.
        refused = ShownRowRefusal(db, ClassRowNaming(classKind(book)), ClassRowAsRead(node),
                                  RowAct::Delete);
        if (!refused.isEmpty())
            return;
        const QString key = QStringLiteral("FItemID");
        // A class that still has any member is kept.
        if (GetRecordCount(db, table, key, QStringLiteral(" where FParentID=?"), {node.FClassID}) >
            0) {
            refused = book == PersonBook::Customers
                          ? QStringLiteral("客户分类【") + node.FName +
                                QStringLiteral("】下存在客户名单，不能删除此客户分类！")
                          : QStringLiteral("联系人分类【") + node.FName +
                                QStringLiteral("】下存在联系人名单，不能删除此联系人分类！");
            return;
        }
        // Customers keep at least one class: when only one class row (FParentID 0) remains,
        // deleting it is refused; staff classes have no such rule.
        if (book == PersonBook::Customers &&
            GetRecordCount(db, table, key, QStringLiteral(" where FParentID=0")) == 1) {
            refused = QString::fromUtf8(kLastCustomerClass);
            return;
        }
        // FParentID=0 limits the delete to a class row.
        db.exec(QStringLiteral("delete from ") + table +
                    QStringLiteral(" where FItemID=? and FParentID=0"),
                {node.FClassID});
    });
    return refused;
}

void RebuildCustomerPinyin(Db &db)
{
    struct Row {
        int id;
        QString name;
    };
    RunWriteAction(db, [&] {
        db.lockTable(QStringLiteral("picuslink"));
        // The rows are collected in a block whose query ends before the updates run, so no read of
        // the table is open while it is updated.
        std::vector<Row> rows;
        {
            Query q =
                db.query(QStringLiteral("select FItemID, FName from picuslink where FParentID<>0"));
            while (q.next()) {
                const QString name = q.text(1).trimmed();
                // Rows with a NULL key or a blank name are skipped and keep their current pinyin
                // columns.
                if (q.value(0).isNull() || name.isEmpty())
                    continue;
                rows.push_back({q.value(0).toInt(), name});
            }
        }
        for (const Row &r : rows)
            db.exec(QStringLiteral("update picuslink set FCSPYM=?, FQUANPIN=? where FItemID=?"),
                    {NotNullText(GetPYIndexStr(r.name)),
                     NotNullText(GetFullPinyin(r.name, PinyinSyllables, 255)), r.id});
    });
}

QByteArray LoadStaffPhoto(Db &db, int itemId)
{
    return LoadRecordPhoto(db, QStringLiteral("piperlink"), QStringLiteral("FItemID"), itemId);
}

// Staff photos go through the same stale-row check as the other staff writes.
QString StoreStaffPhoto(Db &db, const ShownRow &member, const QByteArray &contents)
{
    return StoreRecordPhoto(db, PersonNaming(PersonBook::Staff), member, contents);
}

// Empty contents make StoreRecordPhoto set FPhoto to NULL.
QString ClearStaffPhoto(Db &db, const ShownRow &member)
{
    return StoreRecordPhoto(db, PersonNaming(PersonBook::Staff), member, QByteArray());
}

} // namespace vorda
