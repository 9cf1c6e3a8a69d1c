#pragma once
// Print parameters (cqprintpara): named texts that every print offers as one constant column
// each (GetPrintParaSQL, base/MiscRoutines.h). The settings window lists, adds, edits and
// deletes them; each action is written at once, in a transaction of its own.

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// The name of the empty column every print starts with; no parameter may take it.
inline constexpr const char *kBlankPrintParaName = "空白内容";

// A parameter is known by its name.
inline constexpr RowNaming kPrintParaNaming{"cqprintpara", "FItemID", "FName"};

struct PrintParaRow {
    QString FItemID;
    QString FName;
    QString FValue;
    ShownRow shown{}; // the row as read: what a delete or a save of it acts on
};

// The parameters the settings window lists: those not hidden, in list order.
std::vector<PrintParaRow> LoadPrintParaRows(Db &db);
// One parameter by its key (hidden or not); nothing when there is no such row.
std::optional<PrintParaRow> LoadPrintPara(Db &db, const QString &itemId);

struct PrintParaFailure {
    enum Field { Name, Value, None };
    QString message;
    Field field; // the entry that gets the focus
};

// Checks and writes one parameter. With isNew a row is added (a key never given before and the
// list position max + 1, taken inside the writing transaction), otherwise the row `itemId` gets
// the new name and text, while it is still the row its editor read (`read`). Name and text are
// trimmed; line breaks inside the text stay. The checks, in order: a name, a text, not the name
// of the blank column, the stored row still the one read (ShownRowRefusal, no field to focus), no
// other row of exactly this name (letter case counts). Returns the first failed check with
// nothing written.
std::optional<PrintParaFailure> SavePrintPara(Db &db, bool isNew, const QString &itemId,
                                              const QString &name, const QString &value,
                                              const ShownRow &read = {});

// Deletes the parameter as the list read it, in one write action: a row gone since or stored
// otherwise is left and the refusal returned (ShownRowRefusal); "" when deleted.
QString DeletePrintPara(Db &db, const ShownRow &listed);

} // namespace vorda
