#pragma once
// The two books of people: customers (picuslink) and staff and contacts (piperlink). Both hold
// their classes (FParentID 0) and their members (FParentID = the class's FItemID) in one table;
// the database gives a member its FItemID. The editors and browsers of both books read and write
// through these routines; every write is one transaction (RunWriteAction).
//
// Fields travel as the texts the user typed, keyed by column name (the spelling of the field
// lists below), and are stored trimmed.

#include "base/Db.h"
#include "base/GridTypes.h"
#include "base/ShownRow.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorda {

enum class PersonBook {
    Customers, // picuslink
    Staff,     // piperlink
};

QString PersonTable(PersonBook book);
// A customer is known by its name and code, a staff member by the name: what the lists and the
// editors read with its key, and what a delete or a save of it checks.
const RowNaming &PersonNaming(PersonBook book);

// An edited column, its edit's objectName and its label.
struct PersonField {
    QString column;
    QString edit;
    QString label;
};

// The edited columns of a member, in the order of the insert statement.
const std::vector<PersonField> &PersonFields(PersonBook book);

using PersonTexts = QHash<QString, QString>;

// What a refused save says and where the focus goes.
struct PersonCheck {
    QString message;
    QString focusColumn;
    bool error = false; // an error box (the missing name); otherwise an information box
};

// The checks of a save in their order, on the typed texts of a member being added (itemId 0)
// or edited: the name is required; a customer's name, and its code when given, are unique among
// the customers (not the classes), ASCII letter case aside, the edited customer left out; a
// customer's discount rate is a number when given. Staff have no check beyond the name.
std::optional<PersonCheck> CheckPerson(Db &db, PersonBook book, const PersonTexts &texts,
                                       int itemId);

struct PersonSaveResult {
    std::optional<PersonCheck> refused; // a check refused inside the save
    int itemId = 0;                     // the member's key (the new one after an insert)
};

// Saves a member in one transaction, the checks run again inside it. A new member (itemId 0)
// goes into classId with today's date, visible, at the end of the class's order. An edited member
// keeps its class, date, order and visibility. Customers store their discount rate ("0" when
// empty), and their pinyin codes (FCSPYM, FQUANPIN) from the name on every save.
// An edit acts on the member as the editor read it (`read`): one deleted since or stored
// otherwise is refused before the checks (ShownRowRefusal's text), and so is an edit without
// what was read; a new member is refused when its class was deleted since (ClassGoneRefusal).
PersonSaveResult SavePerson(Db &db, PersonBook book, const PersonTexts &texts, int itemId,
                            int classId, const ShownRow &read = {});

// The stored texts of a member; empty when there is none. `read`, when given, gets the member
// as read (key 0 when there is none): what the editor's save and photo buttons act on.
PersonTexts LoadPerson(Db &db, PersonBook book, int itemId, ShownRow *read = nullptr);

// The group words of a customer editor's drop-down: distinct fgroup of the visible rows.
QStringList CustomerGroups(Db &db);

// The customer price levels, in the order of the editor's list.
const QStringList &CustomerPriceStyles();

// Deletes the member as the list read it (`listed`), in one write action: one gone since or
// stored otherwise is left and the refusal returned (ShownRowRefusal); "" when deleted.
QString DeletePerson(Db &db, PersonBook book, const ShownRow &listed);
// Every member of a class, hidden ones too; the class row stays. Administrators only: the
// writer must still be one when it is done (PermissionRefused otherwise, nothing deleted).
void DeletePeopleOfClass(Db &db, PersonBook book, int classId);
// Deletes a class row after the question: a node that is no longer the class the tree read
// (ShownRowRefusal) stays, a class that holds rows (hidden ones counted) stays, and so does the
// last customer class (staff may lose their last class). Returns the refusal text, or empty when
// the class was deleted.
QString DeletePersonClass(Db &db, PersonBook book, const TBases &node);

// Rewrites FCSPYM and FQUANPIN of every customer (hidden ones too) from its trimmed name;
// customers with a blank name keep theirs. All or nothing.
void RebuildCustomerPinyin(Db &db);

// A staff member's photo (JPEG file contents); empty when there is none.
QByteArray LoadStaffPhoto(Db &db, int itemId);
// Stores or clears the photo of the member as the editor read it: the refusal when it is no
// longer that member (nothing written), "" when done.
QString StoreStaffPhoto(Db &db, const ShownRow &member, const QByteArray &contents);
QString ClearStaffPhoto(Db &db, const ShownRow &member);

} // namespace vorda
