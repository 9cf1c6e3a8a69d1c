/*
 * Stores company documents, their classes and each class's browsing rights in the database, with
 * every document's file bytes kept in a blob, and writes a document back to disk for showing.
 * Database writes run inside RunWriteAction; most lock the tables they touch and, under the lock,
 * check again what was checked before (a free name, the row still as listed, the class still
 * there), returning an outcome and message instead of writing. Rights are a comma-separated list
 * of user keys, and a blank list lets every user browse. Showing clears a temporary folder, writes
 * the blob there under a checked name and picks a viewer by extension.
 */
#include "messaging/DocLibrary.h"

#include "base/MiscRoutines.h"
#include "base/Permission.h"
#include "base/ProgramFolder.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "masterdata/ClassRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace vorda {

namespace {

const char *const kDocs = "cq_doc_doc";
const char *const kClasses = "cq_doc_doc_class";
// Ends in a space so a where clause can follow directly; columns 0 to 5 fill a DocRow's fields,
// and FItemID and FName are selected again for the shown row.
const char *const kListColumns =
    "select FItemID,FParentID,FName,FCreateDate,FCreateMan,FDescription,FItemID,FName from "
    "cq_doc_doc ";
// Where the columns a document is known by (kDocNaming) start in kListColumns.
constexpr int kListShownFrom = 6;

// Parts that KeyFromText rejects are skipped, so a malformed list keeps only its readable keys,
// each narrowed to int.
QList<int> parseRights(const QString &stored)
{
    QList<int> ids;
    for (const QString &part : SplitByComma(stored))
        if (const std::optional<qint64> id = KeyFromText(part))
            ids << int(*id);
    return ids;
}

// True when the stored list lets the user browse: an empty (or blank) list lets everyone.
bool rightsAllow(const QString &stored, int userId)
{
    if (stored.trimmed().isEmpty())
        return true;
    // A non-blank list with no readable key parses to nothing, so it lets nobody browse.
    return parseRights(stored).contains(userId);
}

// Reads every row of a kListColumns query, in the query's order.
std::vector<DocRow> readRows(Query q)
{
    std::vector<DocRow> rows;
    while (q.next()) {
        DocRow r;
        r.itemId = q.value(0).toLongLong();
        r.parentId = q.value(1).toInt();
        r.name = q.text(2);
        r.createDate = q.text(3);
        r.createMan = q.text(4);
        r.description = q.text(5);
        // The listed snapshot of the columns the document is known by, read from index 6 on.
        r.shown = ShownRowOf(q, kDocNaming, kListShownFrom);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Only outcome and message are set; the other fields keep their defaults.
DocSaveResult refusal(DocSaveResult::Outcome outcome, const char *message)
{
    DocSaveResult r;
    r.outcome = outcome;
    r.message = QString::fromUtf8(message);
    return r;
}

// The file's bytes, the size checked before anything is read.
std::optional<DocSaveResult> readFile(const QString &path, QByteArray &bytes)
{
    // Returns nothing on success with bytes filled; otherwise a refusal, with bytes empty or
    // untouched.
    const QFileInfo info(path);
    // A blank path, a missing path and a directory are all refused as missing.
    if (path.trimmed().isEmpty() || !info.exists() || !info.isFile())
        return refusal(DocSaveResult::FileMissing, "文件不存在，请重新选择！");
    // Checked before opening, so an oversized file is never read into memory.
    if (info.size() > kDocMaxFileBytes)
        return refusal(DocSaveResult::TooLarge, kDocTooLargeText);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refusal(DocSaveResult::ReadFailed, "文件无法读取，请检查文件是否正在使用！");
    // At most one byte over the limit is read, enough to see growth past it without loading the
    // whole file.
    bytes = file.read(kDocMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return refusal(DocSaveResult::ReadFailed, "文件无法读取，请检查文件是否正在使用！");
    // The file grew between the size check and the read.
    if (bytes.size() > kDocMaxFileBytes) {
        bytes.clear();
        return refusal(DocSaveResult::TooLarge, kDocTooLargeText);
    }
    // An empty file is stored as an empty blob, not as NULL (no file at all).
    if (bytes.isNull())
        bytes = QByteArray("", 0);
    return std::nullopt;
}

// A document name is unique over all documents whatever its letter case.
bool nameTaken(Db &db, const QString &name, qint64 exceptItemId)
{
    // Both sides are upper-cased. AddDocument passes 0, EditDocument the document's own key, so
    // its current name does not count against it.
    return db.scalar(QStringLiteral("select count(*) from cq_doc_doc where upper(FName)=upper(?) "
                                    "and FItemID<>?"),
                     {name, exceptItemId})
               .toInt() > 0;
}

// Callers pass the name after TrimBlanks, so a name of blanks alone is refused too.
std::optional<DocSaveResult> checkName(const QString &name)
{
    if (name.isEmpty())
        return refusal(DocSaveResult::EmptyName, "必须输入【文档名称】！");
    return std::nullopt;
}

const char *const kNameTakenText = "【文档名称】已经使用，请重新输入！";

// Accepts one to ten ASCII letters or digits: "pdf" passes, "tar.gz" fails on the dot, a non-ASCII
// extension fails.
bool isPlainExtension(const QString &ext)
{
    if (ext.isEmpty() || ext.size() > 10)
        return false;
    for (const QChar c : ext)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    return true;
}

} // namespace

// ---- classes and rights -----------------------------------------------------------------------

DocClassDelete DeleteDocClass(Db &db, const ShownRow &listed)
{
    const qint64 classId = listed.key;
    DocClassDelete outcome = DocClassDelete::Deleted;
    // Classes are locked before documents, the same order AddDocument uses.
    RunWriteAction(db, [&] {
        db.lockTable(QLatin1String(kClasses));
        db.lockTable(QLatin1String(kDocs));
        if (const QString stale =
                ShownRowRefusal(db, ClassRowNaming(ClassRowKind::DocClass), listed, RowAct::Delete);
            !stale.isEmpty()) {
            // The refusal text tells the two cases apart: the row gone gives Gone, any other
            // difference gives Changed.
            outcome = stale == ShownRowRefusalText(RowAct::Delete, true) ? DocClassDelete::Gone
                                                                         : DocClassDelete::Changed;
            return;
        }
        // A class with child classes (rows whose FParentID is this key) is kept.
        if (GetRecordCount(db, QLatin1String(kClasses), QStringLiteral("FClassID"),
                           QStringLiteral(" where FParentID=?"), {classId}) > 0) {
            outcome = DocClassDelete::HasSubClasses;
            return;
        }
        if (GetRecordCount(db, QLatin1String(kDocs), QStringLiteral("FItemID"),
                           QStringLiteral(" where FParentID=?"), {classId}) > 0) {
            outcome = DocClassDelete::HasDocuments;
            return;
        }
        // Set again on each pass of the body, so if it runs more than once no outcome from an
        // earlier pass survives.
        outcome = DocClassDelete::Deleted;
        db.exec(QStringLiteral("delete from cq_doc_doc_class where FClassID=?"), {classId});
    });
    return outcome;
}

// Deleted yields an empty text; every other outcome yields the message to show.
QString DocClassDeleteText(DocClassDelete outcome, const QString &name)
{
    switch (outcome) {
    case DocClassDelete::Deleted:
        break;
    case DocClassDelete::HasSubClasses:
        return QStringLiteral("公司文档大类【") + name +
               QStringLiteral("】下存在公司文档分类，不能删除此公司文档大类！");
    case DocClassDelete::HasDocuments:
        return QStringLiteral("公司文档分类【") + name +
               QStringLiteral("】下存在公司文档文件，不能删除此公司文档分类！");
    case DocClassDelete::Gone:
        return ShownRowRefusalText(RowAct::Delete, true);
    case DocClassDelete::Changed:
        return ShownRowRefusalText(RowAct::Delete, false);
    }
    return QString();
}

QList<int> DocClassRights(Db &db, int classId)
{
    return parseRights(GetFieldValue(db, QLatin1String(kClasses), QStringLiteral("FPermission"),
                                     QStringLiteral(" where FClassID=?"), {classId}));
}

// The keys are joined as text, e.g. {3,7} gives "3,7"; an empty list stores empty text, which
// rightsAllow reads as open to everyone.
QString SaveDocClassRights(Db &db, int classId, const QList<int> &userIds)
{
    QStringList parts;
    for (int id : userIds)
        parts << QString::number(id);
    QString refused;
    RunWriteAction(db, [&] {
        // Checked inside the action, so rights are written only while the caller is an
        // administrator.
        RequireAdministrator(db);
        // No class key is given twice: the row met is the class the dialog was opened on, or none.
        refused = db.exec(QStringLiteral("update cq_doc_doc_class set FPermission=? where "
                                         "FClassID=?"),
                          {NotNullText(parts.join(QLatin1Char(','))), classId}) == 0
                      ? ShownRowRefusalText(RowAct::Save, true)
                      : QString();
    });
    return refused;
}

// Administrators skip the rights; a class key with no row refuses.
bool MayBrowseDocClass(Db &db, int classId, int userId, bool isAdmin)
{
    if (isAdmin)
        return true;
    Query q = db.query(QStringLiteral("select FPermission from cq_doc_doc_class where FClassID=?"),
                       {classId});
    if (!q.next())
        return false;
    return rightsAllow(q.text(0), userId);
}

std::vector<DocUser> DocRightsCandidates(Db &db)
{
    std::vector<DocUser> users;
    // Only non-administrators are offered, in key order.
    Query q = db.query(
        QStringLiteral("select FUserID,FUserName from cq_user where FIfAdmin=0 order by FUserID"));
    while (q.next())
        users.push_back({q.value(0).toInt(), q.text(1)});
    return users;
}

// ---- the list ---------------------------------------------------------------------------------

std::vector<DocRow> LoadDocList(Db &db, int classId)
{
    // Every document of one class in key order, with no rights check.
    return readRows(
        db.query(QLatin1String(kListColumns) + QStringLiteral("where FParentID=? order by FItemID"),
                 {classId}));
}

// Each non-empty word adds one case-insensitive contains condition on FName, joined by and: {"合同",
// "", "2"} adds two. With no usable word every document is listed.
std::vector<DocRow> SearchDocs(Db &db, const QStringList &words, int userId, bool isAdmin)
{
    QString sql = QLatin1String(kListColumns) + QStringLiteral("where 1=1");
    Params params;
    for (const QString &w : words) {
        if (w.isEmpty())
            continue;
        sql += QStringLiteral(" and ") + SqlLikeNoCase(QStringLiteral("FName"));
        params << LikeContains(w);
    }
    sql += QStringLiteral(" order by FItemID");
    std::vector<DocRow> rows = readRows(db.query(sql, params));
    if (isAdmin)
        return rows;
    // The classes are few: their rights are read once, not per document.
    QSet<int> browsable;
    Query q = db.query(QStringLiteral("select FClassID,FPermission from cq_doc_doc_class"));
    while (q.next())
        if (rightsAllow(q.text(1), userId))
            browsable.insert(q.value(0).toInt());
    // A document whose class has no row is dropped as well, since its class never enters the set.
    std::erase_if(rows, [&](const DocRow &r) { return !browsable.contains(r.parentId); });
    return rows;
}

// ---- documents --------------------------------------------------------------------------------

QString DocBareFileName(const QString &path)
{
    // With neither separator lastIndexOf gives -1 and the whole path is kept; "C:\a\b.pdf" gives
    // "b.pdf".
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// The file is read before the action, outside the lock, so a refused file never opens a
// transaction.
DocSaveResult AddDocument(Db &db, int classId, const QString &name, const QString &description,
                          const QString &filePath, const QString &userName)
{
    const QString trimmed = TrimBlanks(name);
    if (auto refused = checkName(trimmed))
        return *refused;
    // Refused early, before the file is read; checked again under the lock.
    if (nameTaken(db, trimmed, 0))
        return refusal(DocSaveResult::NameTaken, kNameTakenText);
    QByteArray bytes;
    if (auto refused = readFile(filePath, bytes))
        return *refused;

    DocSaveResult r;
    RunWriteAction(db, [&] {
        // Reset at the start of each pass, so if the body runs again no result from an earlier
        // pass survives.
        r = DocSaveResult{};
        // In the order a class's delete takes them.
        db.lockTables({QLatin1String(kClasses), QLatin1String(kDocs)});
        RequireAdministrator(db);
        if (nameTaken(db, trimmed, 0)) {
            r = refusal(DocSaveResult::NameTaken, kNameTakenText);
            return;
        }
        // The class the tree showed, unless it was deleted since (no class key is given twice).
        if (const QString gone =
                ClassGoneRefusal(db, ClassRowKind::DocClass, classId, QStringLiteral("保存"));
            !gone.isEmpty()) {
            r.outcome = DocSaveResult::ClassGone;
            r.message = gone;
            return;
        }
        // FCreateDate takes the database's current time from sqlNow, not the client's clock.
        db.exec(QStringLiteral("insert into cq_doc_doc(FParentID,FName,FFileName,FCreateMan,"
                               "FCreateDate,FDescription) values (?,?,?,?,") +
                    db.sqlNow() + QStringLiteral(",?)"),
                {classId, trimmed, NotNullText(DocBareFileName(filePath.trimmed())),
                 NotNullText(userName), NotNullText(TrimBlanks(description))});
        // The new key is read back, then the bytes are stored by a second statement keyed on it.
        r.itemId = db.lastInsertId(QLatin1String(kDocs), QStringLiteral("FItemID"));
        db.exec(QStringLiteral("update cq_doc_doc set FContent=? where FItemID=?"),
                {bytes, r.itemId});
    });
    return r;
}

// Changes only name and description; the stored file stays as it is.
DocSaveResult EditDocument(Db &db, qint64 itemId, const QString &name, const QString &description,
                           const ShownRow &read)
{
    const QString trimmed = TrimBlanks(name);
    if (auto refused = checkName(trimmed))
        return *refused;
    DocSaveResult r;
    RunWriteAction(db, [&] {
        r = DocSaveResult{};
        db.lockTable(QLatin1String(kDocs));
        RequireAdministrator(db);
        // Compares the row now stored with the snapshot the caller read; any difference refuses
        // before the name is checked.
        r.message = SavedRowRefusal(db, kDocNaming, itemId, read);
        if (!r.message.isEmpty()) {
            r.outcome = DocSaveResult::Stale;
            return;
        }
        if (nameTaken(db, trimmed, itemId)) {
            r = refusal(DocSaveResult::NameTaken, kNameTakenText);
            return;
        }
        db.exec(QStringLiteral("update cq_doc_doc set FName=?,FDescription=? where FItemID=?"),
                {trimmed, NotNullText(TrimBlanks(description)), itemId});
        r.itemId = itemId;
    });
    return r;
}

// Returns an empty text when deleted, otherwise the refusal from the stale check.
QString DeleteDocument(Db &db, const ShownRow &listed)
{
    QString refused;
    RunWriteAction(db, [&] {
        db.lockTable(QLatin1String(kDocs));
        RequireAdministrator(db);
        refused = ShownRowRefusal(db, kDocNaming, listed, RowAct::Delete);
        if (refused.isEmpty())
            db.exec(QStringLiteral("delete from cq_doc_doc where FItemID=?"), {listed.key});
    });
    return refused;
}

DocSaveResult ReplaceDocumentFile(Db &db, qint64 itemId, const QString &filePath)
{
    // The file is read before the action, so an unreadable or oversized file is refused without
    // touching the database.
    QByteArray bytes;
    if (auto refused = readFile(filePath, bytes))
        return *refused;
    DocSaveResult r;
    r.itemId = itemId;
    RunWriteAction(db, [&] {
        r = DocSaveResult{};
        r.itemId = itemId;
        RequireAdministrator(db);
        // The document's key is the database's, never given twice: the row met is the one the
        // list showed, or none.
        if (db.exec(QStringLiteral("update cq_doc_doc set FContent=?,FFileName=? where FItemID=?"),
                    {bytes, NotNullText(DocBareFileName(filePath.trimmed())), itemId}) == 0) {
            r.outcome = DocSaveResult::Stale;
            r.message = ShownRowRefusalText(RowAct::Save, true);
        }
    });
    return r;
}

// found stays false when no row has the key; hasFile then stays false as well.
DocFile ReadDocumentFile(Db &db, qint64 itemId)
{
    DocFile f;
    // The third column tells a NULL blob (no file) from an empty one, which readFile stores for an
    // empty file.
    Query q = db.query(QStringLiteral("select FFileName,FContent,case when FContent is null then "
                                      "0 else 1 end from cq_doc_doc where FItemID=?"),
                       {itemId});
    if (!q.next())
        return f;
    f.found = true;
    f.fileName = q.text(0);
    f.content = q.value(1).toByteArray();
    f.hasFile = q.value(2).toInt() == 1;
    return f;
}

// Asks only whether a file exists, without fetching the blob.
bool DocumentHasFile(Db &db, qint64 itemId)
{
    return db.scalar(QStringLiteral("select count(*) from cq_doc_doc where FItemID=? and "
                                    "FContent is not null"),
                     {itemId})
               .toInt() > 0;
}

// Returns an empty text on success, otherwise the error. QSaveFile writes to a temporary file and
// replaces the target only on commit, so a failed write leaves an existing file as it was.
QString WriteDocumentBytes(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(content) != content.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

// ---- showing ----------------------------------------------------------------------------------

QString DocShowFolder()
{
    const QString folder = ProgramSubfolder(QStringLiteral("tmp")) + QStringLiteral("doc/");
    QDir().mkpath(folder);
    return folder;
}

// The stored name is kept when it is not "." or "..", has no outer blanks, fits in 200 UTF-8 bytes
// and has no path separator, control or format character.
QString DocShowFileName(const QString &storedName, qint64 itemId)
{
    const QString n = storedName;
    bool plain = !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") &&
                 n.trimmed() == n && n.toUtf8().size() <= 200;
    for (const QChar c : n)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            plain = false;
    if (plain)
        return n;
    // A rejected name becomes "文档" plus the key, keeping a plain extension: "../x.pdf" for key 42
    // gives "文档42.pdf", an empty name gives "文档42".
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? n.mid(dot + 1) : QString();
    return QStringLiteral("文档") + QString::number(itemId) +
           (isPlainExtension(ext) ? QLatin1Char('.') + ext : QString());
}

DocShowKind DocShowKindOf(const QString &fileName)
{
    // The suffix after the last dot, lower-cased, so "Report.PDF" gives External; an unlisted
    // suffix gives None.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const QStringList pictures{"gif", "jpg", "jpeg", "png", "bmp"};
    static const QStringList html{"htm", "html"};
    static const QStringList external{"pdf", "doc", "docx", "xls", "xlsx"};
    if (pictures.contains(ext))
        return DocShowKind::Picture;
    if (html.contains(ext))
        return DocShowKind::Html;
    if (ext == QLatin1String("txt"))
        return DocShowKind::Text;
    if (external.contains(ext))
        return DocShowKind::External;
    return DocShowKind::None;
}

DocShown ExtractDocToTemp(Db &db, qint64 itemId)
{
    DocShown shown;
    const QString folder = DocShowFolder();
    // Emptied first, so the folder holds only the document being shown.
    ClearFolder(folder);
    const DocFile f = ReadDocumentFile(db, itemId);
    // No row, a NULL blob or a failed write all return shown with written left false.
    if (!f.hasFile)
        return shown;
    const QString path = folder + DocShowFileName(f.fileName, itemId);
    if (!WriteDocumentBytes(path, f.content).isEmpty())
        return shown;
    shown.written = true;
    shown.path = path;
    shown.kind = DocShowKindOf(path);
    return shown;
}

} // namespace vorda
