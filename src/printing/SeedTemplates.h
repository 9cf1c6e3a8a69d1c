#pragma once
// The print templates the program brings along: one for every bill kind that prints, and one
// label template for delivery-note lines and one for order lines. New databases and the upgrade
// store the missing ones in cq_doc_template; a template of the same name already there (an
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

// Inserts every seed template whose name (compared without regard to case) is not in
// cq_doc_template, in one transaction. Returns the number inserted.
int InsertMissingSeedTemplates(Db &db);

} // namespace vorda
