#pragma once
// The lists of the master-data browsers (products, customers, staff): their columns come from
// the grid layout of the list's key, their rows from one class node or from a search over every
// class. This file builds the statements; the browser window fills its grid from them.
//
// The grid layout names the columns, so a column name is taken only when the table has such a
// column; any other layout row selects an empty value in its place, so the columns still line
// up with the layout's captions.

#include "base/Db.h"
#include "base/ShownRow.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vorda {

struct MasterListSource {
    QString table;             // "cqproduct"
    QString gridKey;           // picxGridsetting key of the list: "cqproduct"
    QString keyColumn;         // the row key, first column of the layout: "FModelID"
    QString nodeWhere;         // rows of one node, one '?' for the node's key
    QString nodeOrder;         // order of a node's rows
    QString searchWhere;       // rows a search may find
    QStringList searchColumns; // each word must occur in one of these
    QString searchOrder;       // order of the rows found
    RowNaming naming{};        // how a row is known: read with it, behind the layout's columns
};

// The rows' layout columns, then the columns of the row as read (ShownRowColumns of the
// source's naming) from `shownFrom` on, which the list does not show.
struct ListStatement {
    QString sql;
    Params params;
    int shownFrom = 0;
};

// The products of a category ("cqproduct"), searched by description, code, barcode, name and
// guige.
const MasterListSource &ProductListSource();
// The customers of a class ("picuslink"), searched by name, phones, code, address and contact.
const MasterListSource &CustomerListSource();
// The staff and contacts of a class ("piperlink"), searched by name and phone numbers.
const MasterListSource &StaffListSource();

// The select list of the visible layout rows of the source's grid key, in their order.
QStringList MasterListColumns(Db &db, const MasterListSource &source);

// The rows of one class node.
ListStatement MasterNodeListSql(Db &db, const MasterListSource &source, int nodeKey);

// The rows that hold every blank-separated word of the typed text, each word in any of the
// search columns, letter case aside. Nothing when the trimmed text is empty. The words are
// bound values and taken literally ("%" finds a percent sign).
std::optional<ListStatement> MasterSearchSql(Db &db, const MasterListSource &source,
                                             const QString &typed);

} // namespace vorda
