#pragma once
// The print templates kept in the database (cq_doc_template): the list of a bill kind, the
// records administrators add, rename and delete, and the transfer between a stored template and
// a file.
//
// Every workstation prints with the stored version: before a template is used its content is
// read and written to template/<name>.grf, in place of whatever file was there, and the engine
// loads that same content. A name is known without regard to letter case and must stay a file
// name of the template folder. Content is stored only when it is a template of this program, so
// the store never holds a file that would fail at print time. Each change (record, content and
// log entry) is one write action: a failure leaves the stored version as it was.
//
// The stored templates are shared by every workstation, so only administrators change them: each
// write tests the right again inside its own transaction (RequireAdministrator), and a window
// opened before its user was demoted, disabled or deleted gets PermissionRefused, with nothing
// stored.

#include "base/Db.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// One row of a kind's template list, as pntTemplate presents cq_doc_template.
struct TemplateListRow {
    QString FItemID;
    QString FGongnengID;
    QString FFileName;
    QString FDescription;
};

// The templates of bill kind `kind` (every kind for 0), ordered by kind, list position, key.
std::vector<TemplateListRow> LoadTemplateList(Db &db, int kind);

// "" when `name` is a file name of the template folder; else the refusal. A name with "/", "\",
// ".." or a control character would name a file elsewhere.
QString TemplateNameProblem(const QString &name);
// <program folder>template/<name>.grf; the name must have passed TemplateNameProblem.
QString TemplateCachePath(const QString &name);

struct StoredTemplate {
    QString itemId;
    QString name;
    int kind = 0;
    QString description;
    std::optional<QByteArray> content; // nothing until a file was stored
};

// The template of that name, compared without regard to letter case (the oldest row when an
// older database holds names differing only in case).
std::optional<StoredTemplate> FindTemplate(Db &db, const QString &name);

// What fetching a template for use gave.
struct TemplateFetch {
    enum Result {
        Ready,      // content read and written to the cache file
        Missing,    // no such template, or one without content; the cache file was removed
        BadName,    // the name leaves the template folder; nothing was read or written
        WriteError, // the cache file could not be written; `error` says why
    } result = Missing;
    QByteArray content; // the stored version, as written to `path`
    QString path;
    QString error;
};

// Reads the stored template `name` and writes it to its cache file (TemplateCachePath), replacing
// the old file in one step; the content returned is the one written, so the print uses exactly
// the stored version even when another workstation uploads meanwhile.
TemplateFetch FetchTemplate(Db &db, const QString &name);

// Writes the stored content of `name` to `path` in one step. "" when done, else why not.
QString DownloadTemplate(Db &db, const QString &name, const QString &path);

// "" when `bytes` is a template of this program, else the message naming `fileName`.
QString TemplateContentProblem(const QByteArray &bytes, const QString &fileName);

// Stores `bytes` as the content of template `name` (a template of this program only), writes the
// log entry `logModule` / "模板相关" in the same write action, then refreshes the cache file.
// "" when stored, else why not (the stored content is then unchanged).
QString UploadTemplate(Db &db, const QString &name, const QByteArray &bytes,
                       const QString &fileName, const QString &logModule);

// A record of the add/edit form.
struct TemplateRecord {
    bool isNew = true;
    QString itemId; // the edited row
    QString name;
    QString kindCaption; // the FName of cqStockBillType
    QString description;
    bool withoutFile = false; // store no content (adding) or keep the content (editing)
    QString path;             // the file to store otherwise
};

struct TemplateRecordFailure {
    enum Field { Name, Kind, Path } field;
    QString message;
};

// Checks and stores a record, in order: a name, a kind, a path and an existing file (unless
// withoutFile), a name of the template folder, a file that is a template of this program, and no
// other row of the same name without regard to letter case (checked while the table is locked,
// so two workstations adding one name store one row). Record and content are one write action.
// Afterwards the cache file is written under the (new) name. Nothing is written on a failure.
std::optional<TemplateRecordFailure> SaveTemplateRecord(Db &db, const TemplateRecord &record);

// Deletes the template row; its cache file stays.
void DeleteTemplate(Db &db, const QString &itemId);

// The bill kinds a template may belong to: cqStockBillType rows not hidden, in list order.
QStringList TemplateKindCaptions(Db &db);
// The caption of a bill kind ("" when unknown).
QString TemplateKindCaption(Db &db, int kind);

} // namespace vorda
