#pragma once
// The company document library: a two-level class tree (cq_doc_doc_class) with per-class browsing
// rights, and documents (cq_doc_doc) whose files live only in the database, as blobs.
//
// A file lost in the database is gone for good, so every write here is one transaction that
// either keeps the row with its bytes or nothing; failures reach the caller instead of being
// swallowed. Bytes move between file and blob whole, as bound values, after the size has been
// checked against kDocMaxFileBytes. Class rows themselves are added and renamed by SaveClassRow
// (masterdata/ClassRows.h, kinds DocClass and DocSubClass).

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorda {

// The largest file the library stores: a blob of this size already weighs on every workstation
// that shows or downloads it.
inline constexpr qint64 kDocMaxFileBytes = 50LL * 1024 * 1024;
inline constexpr const char *kDocTooLargeText = "文件超过50MB，不能保存到文档库。";

// A document is known by its name (a class by its name too: ClassRowNaming).
inline constexpr RowNaming kDocNaming{"cq_doc_doc", "FItemID", "FName"};

// ---- classes and browsing rights --------------------------------------------------------------

enum class DocClassDelete {
    Deleted,
    HasSubClasses, // a top class with sub-classes, even empty ones
    HasDocuments,  // documents filed directly under the class
    Gone,          // deleted since the tree read it
    Changed,       // stored otherwise since the tree read it (another name, another row)
};
// Deletes the class as the tree read it unless something hangs under it; the tests and the
// delete are one transaction.
DocClassDelete DeleteDocClass(Db &db, const ShownRow &listed);
// What the window says when the class `name` was not deleted; "" for Deleted.
QString DocClassDeleteText(DocClassDelete outcome, const QString &name);

// The user ids of a class's rights list; empty when every user may browse. Parts that are no
// whole number (a hand-edited list) are left out.
QList<int> DocClassRights(Db &db, int classId);
// Stores the list joined with ","; an empty list opens the class to every user. Administrators
// only, checked as it writes (PermissionRefused otherwise). The refusal when the class is gone
// (nothing written), "" when stored.
QString SaveDocClassRights(Db &db, int classId, const QList<int> &userIds);
// Whether the user may list and show the class's documents: administrators always, others when
// the class's list is empty or holds them. A class that is gone is browsable by nobody but
// administrators.
bool MayBrowseDocClass(Db &db, int classId, int userId, bool isAdmin);

struct DocUser {
    int id = 0;
    QString name;
};
// Every user who is not an administrator, by id: those the rights dialog offers.
std::vector<DocUser> DocRightsCandidates(Db &db);

// ---- the document list ------------------------------------------------------------------------

struct DocRow {
    qint64 itemId = 0;
    int parentId = 0;
    QString name;
    QString description;
    QString createMan;
    QString createDate;
    ShownRow shown{}; // the document as read: what a delete from the list acts on
};

// The documents of one class, in key order (only those filed directly under it).
std::vector<DocRow> LoadDocList(Db &db, int classId);
// The documents whose name holds every word (letters compared without regard to case, "%" and
// "_" taken literally), over all classes, in key order. A user who is not an administrator gets
// only those of classes he may browse.
std::vector<DocRow> SearchDocs(Db &db, const QStringList &words, int userId, bool isAdmin);

// ---- documents and their files ----------------------------------------------------------------

struct DocSaveResult {
    enum Outcome {
        Saved,
        EmptyName,
        NameTaken,   // another document has this name in any letter case
        FileMissing, // a new document names no existing file
        TooLarge,    // the file exceeds kDocMaxFileBytes
        ReadFailed,  // the file exists but could not be read
        Stale,       // the document is gone or stored otherwise since it was read
        ClassGone,   // a new document's class was deleted since the tree read it
    };
    Outcome outcome = Saved;
    QString message; // what the dialog shows; empty when saved
    qint64 itemId = 0;
};

// The file name as stored: without its folder (either kind of separator).
QString DocBareFileName(const QString &path);

// The rights list and the documents are an administrator's to change: each write below checks
// that the writer still is one as it writes (PermissionRefused otherwise, nothing changed).

// Adds a document with its file: the row and the bytes in one transaction, so a new document
// never stays without its file. Name and description are stored trimmed. A class deleted since
// takes no document (ClassGone).
DocSaveResult AddDocument(Db &db, int classId, const QString &name, const QString &description,
                          const QString &filePath, const QString &userName);
// Renames the document as its dialog read it (`read`) and changes its description; the file
// stays. A document gone or stored otherwise since is left (Stale, ShownRowRefusal's text).
DocSaveResult EditDocument(Db &db, qint64 itemId, const QString &name, const QString &description,
                           const ShownRow &read);
// Deletes the document as the list read it: the refusal when it is gone or stored otherwise
// since (nothing deleted), "" when deleted.
QString DeleteDocument(Db &db, const ShownRow &listed);
// Replaces the stored bytes and file name with the file's, in one transaction; name, description,
// creator and date stay. Outcomes: Saved, FileMissing, TooLarge, ReadFailed, and Stale for a
// document deleted since.
DocSaveResult ReplaceDocumentFile(Db &db, qint64 itemId, const QString &filePath);

struct DocFile {
    bool found = false;   // the row exists
    bool hasFile = false; // a file is stored (an empty file is a file)
    QString fileName;     // as stored
    QByteArray content;
};
DocFile ReadDocumentFile(Db &db, qint64 itemId);
// Whether the document has a file stored, without reading its bytes.
bool DocumentHasFile(Db &db, qint64 itemId);

// Writes the bytes to the path through a temporary file that replaces the target only when
// complete: a failure leaves an existing target as it was. "" on success, else the reason.
QString WriteDocumentBytes(const QString &path, const QByteArray &content);

// ---- showing ----------------------------------------------------------------------------------

// The program's own folder for documents written out to be shown: tmp/doc/ under the program
// folder, created when missing. It is emptied before every showing; nothing else is.
QString DocShowFolder();
// A stored name as a plain file name inside that folder: the name itself when it is plain (no
// folder part, not "." or "..", no control character, not too long); else "文档<key>" with the
// stored name's extension when that extension is plain letters and digits.
QString DocShowFileName(const QString &storedName, qint64 itemId);

enum class DocShowKind {
    Picture,  // shown in the window
    Text,     // shown in the window as plain text
    Html,     // shown in the window, no scripts, nothing fetched
    External, // PDF, Word and Excel files: the desktop's viewer, after a question
    None,     // anything else (executables included): an empty page
};
DocShowKind DocShowKindOf(const QString &fileName);

struct DocShown {
    bool written = false;
    QString path; // the file written (inside DocShowFolder())
    DocShowKind kind = DocShowKind::None;
};
// Empties DocShowFolder() and writes the document's file into it under DocShowFileName. Nothing
// is written for a document without a file. Database errors propagate; a file that cannot be
// written gives written false.
DocShown ExtractDocToTemp(Db &db, qint64 itemId);

} // namespace vorda
