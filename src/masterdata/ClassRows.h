#pragma once
// Class rows of the master data: product major categories and categories (cqproductclass),
// customer classes (picuslink) and staff and contact classes (piperlink); and the two levels of
// the document library's classes (cq_doc_doc_class). The add-or-rename
// dialogs and the change-class dialogs write through these routines; each write is one
// transaction that takes its key and display order itself, so two workstations never take the
// same ones.

#include "base/Db.h"

#include <QString>

namespace vorda {

enum class ClassRowKind {
    ProductMajor,    // cqproductclass, FParentID 0
    ProductCategory, // cqproductclass, under a major category
    CustomerClass,   // picuslink, FParentID 0
    LinkerClass,     // piperlink, FParentID 0
    DocClass,        // cq_doc_doc_class, FParentID 0
    DocSubClass,     // cq_doc_doc_class, under a top class
};

struct ClassSaveResult {
    enum Outcome {
        Saved,
        EmptyName, // the trimmed name is empty
        NoParent,  // a category without its major category
        NameTaken, // another class row of the same level has exactly this name
    };
    Outcome outcome = Saved;
    QString message; // the text the dialog shows; empty when saved
    int key = 0;     // the row's key (the new one for an added row)
};

// Adds a class row (isNew) or renames the row `classId`. The name is stored trimmed. Only an
// exact namesake refuses: a name that differs in letter case only is accepted; a rename leaves
// the row itself out of the search. Major categories, customer classes and contact classes are
// compared with their own level only; categories with the categories under every major
// category. A category is added under `parentId`, and a rename moves it there with its
// products (they keep their FClassID) and its FIndex. Document sub-classes are compared with the
// sub-classes of the same top class only (the one they are added under or moved to), so one name
// may stand under two top classes; a rename moves the sub-class with its documents.
ClassSaveResult SaveClassRow(Db &db, ClassRowKind kind, bool isNew, int classId,
                             const QString &name, int parentId = 0);

// Files a product under another class (a category or a major category).
void ChangeProductClass(Db &db, int modelId, int classId);
// Moves a customer to another customer class.
void ChangeCustomerClass(Db &db, int customerId, int classId);

} // namespace vorda
