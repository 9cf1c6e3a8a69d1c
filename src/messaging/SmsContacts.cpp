/*
 * Reads and writes the SMS contacts and groups that share the SMS_Linker table, where group rows
 * have FParentID 0. Every write locks the table inside a write action and repeats its checks
 * there, throwing UserActionRefused with the user's text on any refusal. Writes to stored rows go
 * through ShownRow checks against the row as read. CheckSmsContact serves the editor before a save
 * and also SaveSmsContact inside its transaction.
 */
#include "messaging/SmsContacts.h"

#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "db/Users.h"

namespace vorda {

namespace {

const QString kTable = QStringLiteral("SMS_Linker");
// FItemID, FName and FPhone lead: the columns a contact is known by.
const char *const kContactColumns =
    "select FItemID, FName, FPhone, FCompany, FAddress, FPostCode from SMS_Linker";

SmsContact contactOf(const Query &q)
{
    return {q.text(0),
            q.text(1),
            q.text(2),
            q.text(3),
            q.text(4),
            q.text(5),
            ShownRowOf(q, kSmsContactNaming)};
}

// The except key leaves out the contact being saved, so keeping its own number is no clash; a new
// contact passes 0. The number is compared exactly, after trimming, against every row in the
// table.
bool phoneTaken(Db &db, const QString &phone, qint64 except)
{
    return db.scalar(QStringLiteral("select count(*) from SMS_Linker where FPhone = ? and "
                                    "FItemID <> ?"),
                     {phone, except})
               .toInt() > 0;
}

// Only group rows are compared, with upper() on both sides. Renaming group "abc" to "ABC" passes
// because its own key is excluded, while a new "ABC" next to "abc" is refused.
bool groupNameTaken(Db &db, const QString &name, qint64 except)
{
    return db.scalar(QStringLiteral("select count(*) from SMS_Linker where FParentID = 0 and "
                                    "upper(FName) = upper(?) and FItemID <> ?"),
                     {name, except})
               .toInt() > 0;
}

} // namespace

std::vector<SmsGroup> ReadSmsGroups(Db &db)
{
    Query q = db.query(QStringLiteral(
        "select FItemID, FName from SMS_Linker where FParentID = 0 order by FItemID"));
    std::vector<SmsGroup> groups;
    while (q.next())
        groups.push_back({q.value(0).toLongLong(), q.text(1)});
    return groups;
}

std::vector<SmsContact> ReadSmsContacts(Db &db, std::optional<qint64> group,
                                        const QString &keywords)
{
    QString sql = QString::fromLatin1(kContactColumns) + QStringLiteral(" where FParentID <> 0");
    Params params;
    // When a group is given, the keywords are not applied.
    if (group) {
        sql += QStringLiteral(" and FParentID = ?");
        params << *group;
    } else {
        const QString words = TrimBlanks(keywords);
        // Each word adds one bracketed "or" of five column tests, each with its own parameter,
        // pushed in placeholder order. "li 138" gives two clauses joined by "and" and ten
        // parameters. With no words, every contact is listed.
        for (const QString &w : SplitBySpace(words)) {
            QStringList tests;
            for (const char *column : {"FName", "FPhone", "FCompany", "FAddress", "FPostCode"}) {
                tests << SqlLikeNoCase(QString::fromLatin1(column));
                params << LikeContains(w);
            }
            sql += QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')');
        }
    }
    sql += QStringLiteral(" order by FItemID");
    Query q = db.query(sql, params);
    std::vector<SmsContact> contacts;
    while (q.next())
        contacts.push_back(contactOf(q));
    return contacts;
}

std::optional<SmsContact> ReadSmsContact(Db &db, qint64 id)
{
    Query q =
        db.query(QString::fromLatin1(kContactColumns) + QStringLiteral(" where FItemID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return contactOf(q);
}

QString CheckSmsContact(Db &db, const SmsContactInput &input, QString *field)
{
    // refuse records which edit takes the focus, if the caller asked, and passes the text through.
    const auto refuse = [&](const char *edit, const QString &text) {
        if (field)
            *field = QString::fromLatin1(edit);
        return text;
    };
    const QString name = TrimBlanks(input.name);
    const QString phone = TrimBlanks(input.phone);
    // The checks run in this order: name, phone, staleness, number already in use. The first
    // failure is returned.
    if (name.isEmpty())
        return refuse("edname", QStringLiteral("必须输入【联系人姓名】！"));
    if (phone.isEmpty())
        return refuse("edphone", QStringLiteral("必须输入【电话号码】！"));
    // An itemId that is not a key is treated as 0, a new contact.
    const qint64 existing = KeyFromText(input.itemId).value_or(0);
    if (existing != 0) {
        const QString stale =
            SavedRowRefusal(db, kSmsContactNaming, existing, input.read);
        if (!stale.isEmpty())
            return refuse("", stale);
    }
    if (phoneTaken(db, phone, existing))
        return refuse("edphone", QStringLiteral("【电话号码:") + phone +
                                     QStringLiteral("】已经使用，请重新输入！"));
    return QString();
}

QString SaveSmsContact(Db &db, const SmsContactInput &input)
{
    const qint64 existing = KeyFromText(input.itemId).value_or(0);
    QString key;
    RunWriteAction(db, [&] {
        // The lock is taken before CheckSmsContact runs again, so its rules hold at the moment of
        // the write and not only when the editor checked.
        db.lockTable(kTable);
        const QString refused = CheckSmsContact(db, input);
        if (!refused.isEmpty())
            throw UserActionRefused(refused);
        const Params values{
            NotNullText(TrimBlanks(input.name)), NotNullText(TrimBlanks(input.phone)),
            NotNullText(TrimBlanks(input.company)), NotNullText(TrimBlanks(input.address)),
            NotNullText(TrimBlanks(input.postCode))};
        if (existing == 0) {
            // A new contact needs a parentId that is the key of a group row. A missing or
            // unreadable parentId, or the key of a contact, is refused.
            const auto group = KeyFromText(input.parentId);
            if (!group || db.scalar(QStringLiteral("select count(*) from SMS_Linker where "
                                                   "FItemID = ? and FParentID = 0"),
                                    {*group})
                                  .toInt() == 0)
                throw UserActionRefused(QStringLiteral("请先选择一个短信联系人分组！"));
            // The key is drawn while the table is locked, from the same range the groups use.
            key = GetNextID(db, kTable, QStringLiteral("FItemID"), QString());
            db.exec(QStringLiteral("insert into SMS_Linker(FItemID, FParentID, FName, FPhone, "
                                   "FCompany, FAddress, FPostCode) values (?, ?, ?, ?, ?, ?, ?)"),
                    Params{key.toLongLong(), *group} + values);
        } else {
            key = QString::number(existing);
            // The update leaves FParentID alone; ChangeSmsContactGroup moves a contact to another
            // group.
            db.exec(QStringLiteral("update SMS_Linker set FName = ?, FPhone = ?, FCompany = ?, "
                                   "FAddress = ?, FPostCode = ? where FItemID = ?"),
                    values + Params{existing});
        }
        // The log entry is written in the same action as the save, so it is kept only if the save
        // is.
        WriteOperationLog(db, QStringLiteral("短信群发"), QString(),
                          QStringLiteral("编辑/新增短信联系人"));
    });
    return key;
}

QString DeleteSmsContact(Db &db, const ShownRow &listed)
{
    return WriteShownRow(db, kSmsContactNaming, listed, RowAct::Delete, [&] {
        // The FParentID <> 0 condition keeps this delete from ever removing a group row.
        db.exec(QStringLiteral("delete from SMS_Linker where FItemID = ? and FParentID <> 0"),
                {listed.key});
    });
}

void ChangeSmsContactGroup(Db &db, const ShownRow &contact, qint64 group, const QString &logModule,
                           const QString &logMemo)
{
    RunWriteAction(db, [&] {
        db.lockTable(kTable);
        // The contact is compared with the row as read, as for a save. The target must be a group
        // row, and the update touches only contact rows.
        const QString stale = ShownRowRefusal(db, kSmsContactNaming, contact, RowAct::Save);
        if (!stale.isEmpty())
            throw UserActionRefused(stale);
        if (db.scalar(QStringLiteral("select count(*) from SMS_Linker where FItemID = ? and "
                                     "FParentID = 0"),
                      {group})
                .toInt() == 0)
            throw UserActionRefused(QStringLiteral("请先选择一个短信联系人分组！"));
        db.exec(QStringLiteral("update SMS_Linker set FParentID = ? where FItemID = ? and "
                               "FParentID <> 0"),
                {group, contact.key});
        WriteOperationLog(db, logModule, QStringLiteral("更改短信联系人分组"), logMemo);
    });
}

QString SaveSmsGroup(Db &db, const QString &classId, const QString &name, const ShownRow &read)
{
    const QString trimmed = TrimBlanks(name);
    // An empty name is refused before any transaction starts.
    if (trimmed.isEmpty())
        throw UserActionRefused(QStringLiteral("必须输入【分组名称】！"));
    // An empty or unreadable classId gives 0, a new group.
    const qint64 existing = KeyFromText(classId).value_or(0);
    QString key;
    RunWriteAction(db, [&] {
        db.lockTable(kTable);
        if (existing != 0) {
            const QString stale = SavedRowRefusal(db, kSmsGroupNaming, existing, read);
            if (!stale.isEmpty())
                throw UserActionRefused(stale);
        }
        // The name is checked after the staleness check and under the lock, with the group's own
        // key excluded.
        if (groupNameTaken(db, trimmed, existing))
            throw UserActionRefused(QStringLiteral("【分组名称】已经使用，请重新输入！"));
        if (existing == 0) {
            key = GetNextID(db, kTable, QStringLiteral("FItemID"), QString());
            db.exec(QStringLiteral(
                        "insert into SMS_Linker(FItemID, FParentID, FName) values (?, 0, ?)"),
                    {key.toLongLong(), trimmed});
        } else {
            key = QString::number(existing);
            db.exec(QStringLiteral(
                        "update SMS_Linker set FName = ? where FItemID = ? and FParentID = 0"),
                    {trimmed, existing});
        }
    });
    return key;
}

QString DeleteSmsGroup(Db &db, const ShownRow &listed)
{
    const qint64 id = listed.key;
    // Asked about, refused and deleted under the name listed, which is the stored one.
    const QString name = listed.names.value(0);
    return WriteShownRow(db, kSmsGroupNaming, listed, RowAct::Delete, [&] {
        // A group that holds any contact is refused first. Then the last group is kept: the count
        // of FParentID 0 rows includes this one.
        if (GetRecordCount(db, kTable, QStringLiteral("FItemID"),
                           QStringLiteral(" where FParentID = ?"), {id}) > 0)
            throw UserActionRefused(
                QStringLiteral("短信联系人分组【") + name +
                QStringLiteral("】下存在短信联系人名单，不能删除此短信联系人分组！"));
        if (GetRecordCount(db, kTable, QStringLiteral("FItemID"),
                           QStringLiteral(" where FParentID = 0")) <= 1)
            throw UserActionRefused(
                QStringLiteral("必须至少有一个短信联系人分组，不能删除最后一个短信联系人分组！"));
        db.exec(QStringLiteral("delete from SMS_Linker where FItemID = ? and FParentID = 0"), {id});
    });
}

} // namespace vorda
