/*
 * Reads, saves and deletes the SMS_Muban template rows. Each row read carries a ShownRow built
 * from kSmsTemplateNaming, and the editor hands it back on save and the list hands it back on
 * delete. A stored row is then written or deleted only while it still matches what was read. Saves
 * and deletes run in a write action with the template table locked.
 */
#include "messaging/SmsTemplates.h"

#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "db/Users.h"

namespace vorda {

namespace {

// FItemID and FContent: also the columns a template is known by.
SmsTemplate templateOf(const Query &q)
{
    // Columns 0 and 1 must be FItemID and FContent, because both queries below select them in that
    // order.
    return {q.text(0), q.text(1), ShownRowOf(q, kSmsTemplateNaming)};
}

} // namespace

std::vector<SmsTemplate> ReadSmsTemplates(Db &db, const QString &search)
{
    // A case-insensitive LIKE on FContent with the trimmed search as one contained piece, so "a b"
    // matches only that exact sequence, blank included.
    Query q = db.query(QStringLiteral("select FItemID, FContent from SMS_Muban where ") +
                           SqlLikeNoCase(QStringLiteral("FContent")) +
                           QStringLiteral(" order by FItemID"),
                       {LikeContains(TrimBlanks(search))});
    std::vector<SmsTemplate> rows;
    while (q.next())
        rows.push_back(templateOf(q));
    return rows;
}

std::optional<SmsTemplate> ReadSmsTemplate(Db &db, qint64 id)
{
    Query q =
        db.query(QStringLiteral("select FItemID, FContent from SMS_Muban where FItemID = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return templateOf(q);
}

QString SaveSmsTemplate(Db &db, const QString &itemId, const QString &content, const ShownRow &read)
{
    const QString text = TrimBlanks(content);
    if (text.isEmpty())
        throw UserActionRefused(QStringLiteral("必须输入【短信内容】！"));
    // A non-numeric item id and "0" both give 0, and 0 means a new template.
    const qint64 existing = KeyFromText(itemId).value_or(0);
    QString key;
    RunWriteAction(db, [&] {
        // The table lock covers both taking the next key and inserting it, and likewise both the
        // staleness check and the update.
        db.lockTable(QLatin1String(kSmsTemplateNaming.table));
        if (existing == 0) {
            key = GetNextID(db, QStringLiteral("SMS_Muban"), QStringLiteral("FItemID"), QString());
            db.exec(QStringLiteral("insert into SMS_Muban(FItemID, FContent) values (?, ?)"),
                    {key.toLongLong(), text});
        } else {
            // Throwing from inside the write action leaves the update unrun. The refusal text
            // reaches the caller as UserActionRefused.
            const QString stale = SavedRowRefusal(db, kSmsTemplateNaming, existing, read);
            if (!stale.isEmpty())
                throw UserActionRefused(stale);
            key = QString::number(existing);
            db.exec(QStringLiteral("update SMS_Muban set FContent = ? where FItemID = ?"),
                    {text, existing});
        }
        WriteOperationLog(db, QStringLiteral("短信群发"), QString(),
                          QStringLiteral("编辑/新增短信模板"));
    });
    return key;
}

QString DeleteSmsTemplate(Db &db, const ShownRow &listed)
{
    // WriteShownRow compares the row against `listed` and runs the delete lambda. It returns its
    // refusal text, or an empty string.
    return WriteShownRow(db, kSmsTemplateNaming, listed, RowAct::Delete, [&] {
        db.exec(QStringLiteral("delete from SMS_Muban where FItemID = ?"), {listed.key});
    });
}

} // namespace vorda
