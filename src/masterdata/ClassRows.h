#pragma once
// Class rows of the master data: product major categories and categories (cqproductclass),
// customer classes (picuslink) and staff and contact classes (piperlink); and the two levels of
// the document library's classes (cq_doc_doc_class). The add-or-rename
// dialogs and the change-class dialogs write through these routines; each write is one
// transaction that takes its key and display order itself, so two workstations never take the
// same ones.

#include "base/Db.h"
#include "base/GridTypes.h"
#include "base/ShownRow.h"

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

// A class row is known by its name: the trees read its key and name (TBases FClassID, FName).
const RowNaming &ClassRowNaming(ClassRowKind kind);
// The class row of a tree node as the tree read it.
ShownRow ClassRowAsRead(const TBases &node);

struct ClassSaveResult {
    enum Outcome {
        Saved,
        EmptyName, // the trimmed name is empty
        NoParent,  // a category without its major category
        NameTaken, // another class row of the same level has exactly this name
        Stale,     // the row renamed, or the top class chosen, is no longer the one read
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
// A rename acts on the row `classId` only while it is still the row its tree read (`read`, its
// key and name): one deleted since or stored otherwise is left, and so is a rename without what
// was read (Stale, with ShownRowRefusal's text), before any other check but the empty name. A
// category is not added under, nor moved to, a top class deleted since its tree read it.
ClassSaveResult SaveClassRow(Db &db, ClassRowKind kind, bool isNew, int classId,
                             const QString &name, int parentId = 0, const ShownRow &read = {});

// "该分类已在别处被删除，不能保存。" and the like, `verb` ("保存", "删除", "导入") in its place.
QString ClassGoneText(const QString &verb);
// A write into the class `classId` (a new member, a member moved there, an import, the members
// deleted) meets the class row it was chosen by, or none, since no class key is given twice.
// The refusal when there is none (ClassGoneText), "" while it is stored. Inside the write's
// transaction, after the lock of the table it writes.
QString ClassGoneRefusal(Db &db, ClassRowKind kind, int classId, const QString &verb);

// Files the product as the change-class dialog read it (its key, name, guige and code) under
// another class (a category or a major category): refused, nothing written, when the product
// is no longer the one read (ShownRowRefusal) or the class is gone (ClassGoneRefusal). "" when
// moved.
QString ChangeProductClass(Db &db, const ShownRow &product, int classId);
// Moves the customer as the dialog read it to another customer class, refused as the above.
QString ChangeCustomerClass(Db &db, const ShownRow &customer, int classId);

} // namespace vorda
