/*
 * Keeps print templates in cq_doc_template and mirrors them into cache files. FindTemplate returns
 * the lowest-key row whose name matches without regard to case. FetchTemplate turns that row into
 * the cache file, or removes the file when nothing usable is stored. UploadTemplate and
 * SaveTemplateRecord check the name and content before any write action, test the administrator
 * right inside it, and then call FetchTemplate so the cache matches what was just stored. The list
 * functions read pntTemplate and cqStockBillType.
 */
#include "printing/TemplateStore.h"

#include "base/DurableFiles.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "printing/ReportTemplate.h"

#include <QFile>
#include <QFileInfo>

namespace vorda {

namespace {

const QString kTable = QStringLiteral("cq_doc_template");

// Columns are read by name. A NULL FContent and an empty one both leave `content` unset, so an
// empty stored blob counts as a template without content, and FetchTemplate then reports Missing.
StoredTemplate storedOf(Query &q)
{
    StoredTemplate t;
    t.itemId = q.text(QStringLiteral("FItemID"));
    t.name = q.text(QStringLiteral("FName"));
    t.kind = q.text(QStringLiteral("FGongneng")).toInt();
    t.description = q.text(QStringLiteral("FDescription"));
    const QVariant content = q.value(QStringLiteral("FContent"));
    if (!content.isNull() && !content.toByteArray().isEmpty())
        t.content = content.toByteArray();
    return t;
}

QString nameInUseText()
{
    return QStringLiteral("【打印模板名称】已经使用，请重新输入！");
}

QString missingText(const QString &name)
{
    return QStringLiteral("打印模板【%1】不存在，请检查！").arg(name);
}

} // namespace

// A kind of 0 adds no where clause. Columns are read by position into the row's fields, in the
// order of the select.
std::vector<TemplateListRow> LoadTemplateList(Db &db, int kind)
{
    QString sql =
        QStringLiteral("select FItemID,FGongnengID,FFileName,FDescription from pntTemplate");
    Params params;
    if (kind != 0) {
        sql += QStringLiteral(" where FGongnengID=?");
        params << kind;
    }
    sql += QStringLiteral(" order by FGongnengID,FIndex,FItemID");
    std::vector<TemplateListRow> rows;
    Query q = db.query(sql, params);
    while (q.next())
        rows.push_back({q.text(0), q.text(1), q.text(2), q.text(3)});
    return rows;
}

// Only the sequence ".." is refused, so "a.b" passes while "a/b" and "..x" fail.
QString TemplateNameProblem(const QString &name)
{
    bool bad = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
               name.contains(QStringLiteral(".."));
    for (const QChar c : name)
        bad = bad || c.category() == QChar::Other_Control;
    if (!bad)
        return QString();
    // Control characters are shown as U+FFFD, so the refusal text itself carries none of them.
    QString shown = name;
    for (QChar &c : shown)
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    return QStringLiteral("打印模板名称【%1】含有“/”、“\\”、“..”或控制字符，不能作为模板文件名，"
                          "请更改！")
        .arg(shown);
}

QString TemplateCachePath(const QString &name)
{
    return ProgramSubfolder(QStringLiteral("template")) + name + QStringLiteral(".grf");
}

std::optional<StoredTemplate> FindTemplate(Db &db, const QString &name)
{
    // Ordering by FItemID makes the lowest key win, which is the same row that UploadTemplate's
    // min(FItemID) update changes.
    Query q =
        db.query(QStringLiteral("select FItemID,FName,FGongneng,FDescription,FContent from "
                                "cq_doc_template where upper(FName)=upper(?) order by FItemID"),
                 {name});
    if (!q.next())
        return std::nullopt;
    return storedOf(q);
}

TemplateFetch FetchTemplate(Db &db, const QString &name)
{
    TemplateFetch fetch;
    // The name is checked before any path is built, so a refused name never reaches the file
    // system.
    if (!TemplateNameProblem(name).isEmpty()) {
        fetch.result = TemplateFetch::BadName;
        fetch.error = TemplateNameProblem(name);
        return fetch;
    }
    fetch.path = TemplateCachePath(name);
    const std::optional<StoredTemplate> stored = FindTemplate(db, name);
    if (!stored || !stored->content) {
        // An older file must never print in place of a template that is gone.
        QFile::remove(fetch.path);
        fetch.result = TemplateFetch::Missing;
        return fetch;
    }
    // The bytes returned are the ones written to the file, so the caller loads exactly what was
    // read here and not a later upload.
    fetch.content = *stored->content;
    fetch.error = WriteFileDurably(fetch.path, fetch.content);
    fetch.result = fetch.error.isEmpty() ? TemplateFetch::Ready : TemplateFetch::WriteError;
    // A failed write removes the file, so no older content remains at the path to be printed in
    // place of the stored version.
    if (fetch.result == TemplateFetch::WriteError)
        QFile::remove(fetch.path);
    return fetch;
}

QString DownloadTemplate(Db &db, const QString &name, const QString &path)
{
    // The name is not checked here because the target path comes from the caller. The two refusals
    // separate a missing row from a row with no file.
    const std::optional<StoredTemplate> stored = FindTemplate(db, name);
    if (!stored)
        return missingText(name);
    if (!stored->content)
        return QStringLiteral("打印模板【%1】在数据库中没有模板文件，无法下载！").arg(name);
    return WriteFileDurably(path, *stored->content);
}

QString TemplateContentProblem(const QByteArray &bytes, const QString &fileName)
{
    // The parsed template is thrown away. Only the parse result matters, and ReportFileErrorText
    // turns it into the message naming `fileName`.
    ReportTemplate parsed;
    return ReportFileErrorText(ParseReportTemplate(bytes, &parsed), fileName);
}

QString UploadTemplate(Db &db, const QString &name, const QByteArray &bytes,
                       const QString &fileName, const QString &logModule)
{
    // Both checks run before the write action, so a refused name or file opens no transaction.
    if (QString problem = TemplateNameProblem(name); !problem.isEmpty())
        return problem;
    if (QString problem = TemplateContentProblem(bytes, fileName); !problem.isEmpty())
        return problem;
    bool found = false;
    RunWriteAction(db, [&] {
        RequireAdministrator(db);
        // A count of zero changed rows means no template has that name. In that case no log entry
        // is written and the missing-template message is returned.
        found = db.exec(QStringLiteral("update cq_doc_template set FContent=? where "
                                       "FItemID=(select min(FItemID) from cq_doc_template where "
                                       "upper(FName)=upper(?))"),
                        {bytes, name}) > 0;
        if (found)
            WriteOperationLog(db, logModule, QStringLiteral("模板相关"), QString());
    });
    if (!found)
        return missingText(name);
    // The cache follows the stored version; a cache that cannot be written is rewritten before
    // the next use anyway.
    FetchTemplate(db, name);
    return QString();
}

std::optional<TemplateRecordFailure> SaveTemplateRecord(Db &db, const TemplateRecord &record)
{
    // All inputs are trimmed, so surrounding spaces never reach the stored name or the cache file
    // name.
    const QString name = record.name.trimmed();
    const QString caption = record.kindCaption.trimmed();
    const QString description = record.description.trimmed();
    const QString path = record.path.trimmed();
    if (name.isEmpty())
        return TemplateRecordFailure{TemplateRecordFailure::Name,
                                     QStringLiteral("必须输入【打印模板名称】！")};
    if (caption.isEmpty())
        return TemplateRecordFailure{TemplateRecordFailure::Kind,
                                     QStringLiteral("必须选择【模板所属功能】！")};
    std::optional<QByteArray> content;
    if (!record.withoutFile) {
        if (path.isEmpty())
            return TemplateRecordFailure{TemplateRecordFailure::Path,
                                         QStringLiteral("必须输入【模板文件路径】！")};
        QFile file(path);
        // The isFile test refuses a folder or a path that does not exist before any read.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return TemplateRecordFailure{TemplateRecordFailure::Path,
                                         QStringLiteral("必须选择正确的【模板文件路径】！")};
        content = file.readAll();
    }
    if (QString problem = TemplateNameProblem(name); !problem.isEmpty())
        return TemplateRecordFailure{TemplateRecordFailure::Name, problem};
    // Content is checked only when a file was read. With withoutFile set, no content test is made.
    if (content)
        if (QString problem = TemplateContentProblem(*content, QFileInfo(path).fileName());
            !problem.isEmpty())
            return TemplateRecordFailure{TemplateRecordFailure::Path, problem};
    // The caption is mapped to its FTypeID. An empty result means no cqStockBillType row carries
    // that caption.
    const QString kind =
        GetFieldValue(db, QStringLiteral("cqStockBillType"), QStringLiteral("FTypeID"),
                      QStringLiteral("where FName=?"), {caption});
    if (kind.isEmpty())
        return TemplateRecordFailure{TemplateRecordFailure::Kind,
                                     QStringLiteral("必须选择【模板所属功能】！")};

    std::optional<TemplateRecordFailure> failure;
    RunWriteAction(db, [&] {
        failure.reset();
        // Locked, so a name another workstation is adding at this moment is seen here.
        db.lockTable(kTable);
        RequireAdministrator(db);
        // When editing, the edited row itself is excluded, so changing only the letter case of its
        // own name is allowed.
        QString inUse = QStringLiteral("select FItemID from cq_doc_template where "
                                       "upper(FName)=upper(?)");
        Params params{name};
        if (!record.isNew) {
            inUse += QStringLiteral(" and FItemID<>?");
            params << record.itemId.trimmed().toLongLong();
        }
        if (db.query(inUse, params).next()) {
            failure = TemplateRecordFailure{TemplateRecordFailure::Name, nameInUseText()};
            return;
        }
        if (record.isNew) {
            // A new row gets FDefault 0. Without a file, FContent is stored as a NULL typed as a
            // byte array.
            db.exec(QStringLiteral("insert into cq_doc_template(FName,FGongneng,FDescription,"
                                   "FDefault,FContent) values(?,?,?,0,?)"),
                    {name, kind.toInt(), description,
                     content ? QVariant(*content) : QVariant(QMetaType(QMetaType::QByteArray))});
        } else {
            const qint64 id = record.itemId.trimmed().toLongLong();
            db.exec(QStringLiteral("update cq_doc_template set FName=?,FGongneng=?,FDescription=? "
                                   "where FItemID=?"),
                    {name, kind.toInt(), description, id});
            // Content is replaced only when a file was given; withoutFile keeps the stored
            // content.
            if (content)
                db.exec(QStringLiteral("update cq_doc_template set FContent=? where FItemID=?"),
                        {*content, id});
        }
    });
    if (failure)
        return failure;
    // After an edit the name may have changed, so the cache is written under the new name. When
    // the row has no content, FetchTemplate removes that file instead. A new record without a file
    // has nothing to fetch.
    if (!record.isNew || content)
        FetchTemplate(db, name);
    return std::nullopt;
}

void DeleteTemplate(Db &db, const QString &itemId)
{
    RunWriteAction(db, [&] {
        RequireAdministrator(db);
        // An id that is not a number converts to 0.
        db.exec(QStringLiteral("delete from cq_doc_template where FItemID=?"),
                {itemId.trimmed().toLongLong()});
    });
}

QStringList TemplateKindCaptions(Db &db)
{
    QStringList out;
    // FIndex is selected only for the ordering; only FName is collected.
    Query q = db.query(
        QStringLiteral("select FIndex,FName from cqStockBillType where FHide=0 order by FIndex"));
    while (q.next())
        out << q.text(1);
    return out;
}

QString TemplateKindCaption(Db &db, int kind)
{
    // The caption is looked up by FTypeID. An unknown kind gives "".
    return GetFieldValue(db, QStringLiteral("cqStockBillType"), QStringLiteral("FName"),
                         QStringLiteral("where FTypeID=?"), {kind});
}

} // namespace vorda
