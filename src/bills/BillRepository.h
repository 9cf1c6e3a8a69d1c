#pragma once
// Storing one bill: the header and lines a window gathered, as plain values, written as one
// transaction. Whatever happens, the database holds either the bill as it was before or the bill
// as saved with every follow-up document and its log entry; never a part of it.
//
// The save draws what must be unique (the key, a new bill's number, the keys of follow-up
// documents) inside its transaction, after the tables are locked for writers, so two
// workstations saving at once never take the same key or number. A save that loses the race
// for a time-stamped number runs again with a fresh number.
//
// The window learns the outcome and only then changes its own state: a refused or failed save
// leaves the window exactly as typed.

#include "base/Db.h"
#include "base/SaveStamp.h"
#include "bills/BillTraits.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace vorda {

// A column of the bill's line grid, as the layout describes it.
struct BillGridColumn {
    QString field;         // ffieldname
    QString caption;       // fshowname: named by the required-column refusal
    bool saved = true;     // FIsSave 0: the save writes the column
    bool required = false; // FNULL not 0
    bool isFloat = false;  // FEDITORTYPE "edFloat": 0 counts as missing when required
};

struct BillLine {
    std::vector<QString> cells; // one text per BillDocument::columns entry
    // The FEntryID of the stored line this one was loaded from; 0 for a line typed or copied
    // anew. A re-save keeps the stored values of the columns the window does not write and
    // nothing in the save derives.
    int storedEntry = 0;
};

// One bill as the window holds it.
struct BillDocument {
    QString interId = QStringLiteral("0"); // "0" for a new bill
    // Header columns by lower-case name, each the text of its control (dates "yyyy-MM-dd",
    // "" for none): what TfrmBillEditor::headerValues() gives.
    QHash<QString, QString> header;
    // What the user sees as the name of a header column (its label, without the colon), by
    // lower-case column: named by the refusal of a value the column cannot take.
    QHash<QString, QString> headerCaptions;
    std::vector<BillGridColumn> columns;
    std::vector<BillLine> lines; // every grid row, empty ones included
    // What the window loaded of a stored bill: its number and save stamp (FSaveStamp,
    // base/SaveStamp.h). A re-save checks inside its transaction that the bill stored under
    // interId still is that one, so a window never writes over another bill that has taken the
    // id since (after the bill was deleted or the bills were cleared, or the bill was saved
    // elsewhere), nor brings back a bill deleted meanwhile.
    QString loadedBillNo;
    QString loadedStamp;
    // The bills the lines take lines over from (BillTraits::quotedBills: the orders a delivery
    // note's lines quote, the notes a goods-out bill's lines ship) as the window got them: with
    // the stored bill, or as the pick dialog listed them. Inside the save's transaction, a bill
    // named by a saved line and given here that is stored otherwise now (deleted, saved again
    // elsewhere, another bill under its id) refuses the save: its lines may be other lines by
    // now. A bill named but not given here is not asked about.
    std::vector<ShownBill> quoted;

    int columnOf(const QString &field) const; // -1 when the grid has no such column
    QString cell(size_t line, const QString &field) const;
};

// Why a save was refused: the message as the user sees it, its icon, and the header control
// (objectName) that gets the focus, empty for none.
struct BillSaveRefusal {
    QString message;
    bool warning = false; // warning icon rather than information
    QString focus;
};

struct BillSaveResult {
    bool saved = false;
    BillSaveRefusal refusal; // when not saved

    // When saved: what the window shows from now on.
    QString interId;
    bool created = false; // the save created the bill (b_IfFirstSave)
    QString billNo;       // the number stored; a new bill's may differ from the one shown
    QString status;       // the status stored: the database's, "未打印" for a new bill
    QString zhidantime;   // when the bill was made
    QString dayin, dayintime;
    QString saveStamp; // the bill's new save stamp (none where the table keeps none): what the
                       // window has loaded from now on
    // The document lines stored, in FEntryID order (1, 2, ...): indexes into lines.
    std::vector<int> savedLines;
    // Cost prices the save filled in from the price (GRCBZERO), by document line.
    QHash<int, QString> filledCosts;
};

// What a follow-up step of a kind sees, inside the save's transaction.
struct BillSaveContext {
    const BillTraits &traits;
    const BillDocument &document;
    qint64 interId;
    QString billNo;
    bool created;
    // The document lines stored, in FEntryID order (entry i + 1 is line (*savedLines)[i]): with
    // BillLine::storedEntry, which stored line became which. interId is 0 in a check of a new
    // bill.
    const std::vector<int> *savedLines = nullptr;
};

// The lines a save is about to write, each as its values by column (lower-case names).
class WrittenLines {
public:
    struct Row {
        const QHash<QString, int> *columns; // lower-case column -> index into values
        const Params *values;
    };
    std::vector<Row> rows;

    size_t size() const { return rows.size(); }
    // The value the row is written with: NULL where the row writes no such column.
    QVariant value(size_t row, const QString &column) const
    {
        const Row &r = rows.at(row);
        const int at = r.columns->value(column.toLower(), -1);
        return at < 0 ? QVariant() : r.values->at(at);
    }
};

// A derived column's values, one per written line, in line order.
struct DerivedLineValues {
    QString column;
    std::vector<QVariant> values;
};

struct BillSaveOptions {
    // The kind's own refusals, inside the transaction after the shared checks and before anything
    // is written: a refusal with a message stops the save with nothing changed.
    std::function<BillSaveRefusal(Db &, const BillSaveContext &)> check;
    // Run for a stored bill before its lines are replaced, inside the transaction: what the
    // follow-ups need to know of the lines as they were.
    std::function<void(Db &, qint64 interId)> beforeLines;
    // The kind's follow-up documents, run after the lines were written, inside the transaction.
    std::function<void(Db &, const BillSaveContext &)> followUps;
    // Line columns the follow-ups derive afresh at every save (from the order, the goods-out
    // lines): a re-save keeps none of their stored values, so a line that no longer matches
    // what they derive from is left empty rather than showing a stale figure.
    QStringList derivedColumns;
    // Columns that belong to the bill as a whole but are kept on its first line only: a re-save
    // gives them to whichever line is first now, and to no other.
    QStringList firstLineColumns;
    // Tables the kind's follow-ups write, locked before the bill's own table: every writer takes
    // them in the same order (cqsalebill before cqorderbill), so two saves never wait for each
    // other in a circle.
    QStringList lockFirst;
    // How often the whole save is run when the database is busy or a new bill's number was
    // taken by another workstation at the same moment.
    int attempts = 10;
    // The kind's checks of its header, in place of the required customer: run where the
    // customer is tested, before the bill number. A refusal with a message stops the save.
    std::function<BillSaveRefusal(Db &, const BillDocument &)> headerCheck;
    // Derived columns whose values are known before the lines are written (each one of
    // derivedColumns): written with the lines rather than by an update afterwards, which would
    // write every fresh line twice (on PostgreSQL with a new entry in each of its indexes).
    // Runs inside the transaction after the stored lines were removed.
    std::function<std::vector<DerivedLineValues>(Db &, const BillSaveContext &,
                                                 const WrittenLines &)>
        derivedValues;
};

// Validates and stores the bill in one transaction (RunWriteAction): the refusals in the order
// the user meets them (the lowest-price check for a kind that has it, a text longer than its
// column, the kind's own check),
// then the lines (FType for a kind whose table has it), the product master hooks for a kind that
// has them, the kind's follow-ups and the operation-log entry "保存". Errors of the database (and a
// number cell that holds no number) are thrown with nothing stored; the caller shows ErrorText(e).
BillSaveResult SaveBill(Db &db, const BillTraits &traits, const BillDocument &document,
                        const BillSaveOptions &options = {});

// Whether a grid line counts as a line of the bill, by SysParas.savepanduan.
bool IsBillLineFilled(const BillDocument &document, size_t line);

} // namespace vorda
