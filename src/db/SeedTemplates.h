#pragma once
// The print templates the program brings along: one for every bill kind that prints, and one
// label template for delivery-note lines and one for order lines. They are data to the database
// layer: the files are resources the print layer ships (":/report-templates/"), read as bytes.
// A new database gets them, and so does a database at its first upgrade to a release that
// brings them: once, marked in cq_ShippedRows, so that a template an administrator deletes or a
// clearing button removes stays gone. A template of the same name already there (an
// administrator's own) is never touched.

#include "base/Db.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vorda {

struct SeedTemplate {
    QString name;        // FName, and the file name of the template folder's copy
    int kind;            // FGongneng: the bill kind
    QString description; // FDescription
    QString resource;    // where the file lies in the program's resources
    QByteArray content() const;
};

const std::vector<SeedTemplate> &SeedTemplates();

// The cq_ShippedRows mark of the seed templates having been put in.
inline constexpr const char *kSeedTemplatesMark = "seed print templates";

// Inserts every seed template whose name (compared without regard to case) is not in
// cq_doc_template, in one transaction. Returns the number inserted.
int InsertMissingSeedTemplates(Db &db);
// The same for the seeds of one bill kind: a kind whose first seed came with a later release
// reaches databases that took the others before it.
int InsertMissingSeedTemplatesOfKind(Db &db, int kind);

// The cq_ShippedRows mark of the statement's seed template (kind 1001) having been put in.
inline constexpr const char *kSeedStatementTemplateMark = "seed statement print template";

// Stored seed templates still exactly as an earlier release brought them (nobody changed them)
// take this release's version, in one transaction; any other content is left alone. Returns the
// number replaced.
int ReplaceSupersededSeedTemplates(Db &db);

// The cq_ShippedRows mark of the superseded seed templates of this release having been replaced.
inline constexpr const char *kSeedTemplatesRevisedMark = "seed print templates revised 1";

} // namespace vorda
