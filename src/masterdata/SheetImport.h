#pragma once
// The import of customers and products from the rows of a sheet: the columns a sheet must have,
// the check of each row and the insert of all rows of a sheet into one class.
//
// A row is the texts of the sheet columns 1..N (index 0 is column 1); missing cells are empty,
// every cell is trimmed before use. The import is one transaction: every row or none.

#include "base/Db.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace vorda {

enum class ImportKind {
    Customers, // into a customer class of picuslink
    Products,  // into a product category of cqproduct
};

// The column titles 1..N in their order ("客户名称", ...; "产品编码", ...).
const QStringList &ImportTitles(ImportKind kind);
// The required columns (1-based): the customer name; the product name and guige.
const QList<int> &ImportRequiredColumns(ImportKind kind);

enum class ImportRowMark {
    Accepted,   // white
    Existing,   // blue: the customer or the product (name + guige) exists already
    Incomplete, // blue for a customer without a name, red for a product without name and guige
    Unreadable, // red: a cell holds a formula the workbook kept without its result
};

// The import refused as a whole, nothing written: what() is the text to show.
class ImportRefused : public std::runtime_error {
public:
    explicit ImportRefused(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

class SheetImport {
public:
    explicit SheetImport(ImportKind kind);

    ImportKind kind() const { return kind_; }

    // Reads the customers or products that exist (the identity of base/MasterIdentity.h) once,
    // for the checks that follow.
    void loadExisting(Db &db);
    // The check of one row against what loadExisting read. Two equal new rows both pass.
    ImportRowMark checkRow(const QStringList &row) const;

    // Called after each inserted row with the number inserted so far.
    using Progress = std::function<void(int inserted)>;

    // Inserts every row into the class in one transaction, with running display orders within
    // the class (and running product keys, never given before, the last one noted as given)
    // after the largest ones stored. The rows are checked again inside the transaction: a
    // refused row, or a value the table cannot take (a price that is no number), throws and
    // nothing is written; so does a class deleted since it was chosen (ImportRefused, with
    // ClassGoneText). Returns the number of rows inserted.
    int importRows(Db &db, int classId, const std::vector<QStringList> &rows,
                   const Progress &progress = {});

private:
    QString rowKey(const QStringList &row) const;
    // Equal for the rows of one customer or product (base/MasterIdentity.h).
    QString identityKey(const QStringList &row) const;
    void insertRow(Db &db, int classId, const QStringList &row, int order, int key);

    ImportKind kind_;
    QSet<QString> existing_;
};

} // namespace vorda
