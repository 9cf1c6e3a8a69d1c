#pragma once
// When two products, or two customers, are the same one. Every routine that asks — the
// automatic entries of a delivery-note save, the product and customer editors, the Excel import
// and the price look-up — goes through here, so a record one of them accepts is never refused by
// another.
//
// A product is its name (FXinghao) and its size (FGuige), each compared on its own: the
// two are never run together, so "AB" + "C" is not "A" + "BC". A customer is the name (fname) of
// a member row of picuslink (class rows are no customers). Letters compare without regard to
// ASCII case on both engines; a missing size equals an empty one. The texts given are
// compared as given: callers trim what they store.

#include "base/Db.h"

#include <QString>

namespace vorda {

// The key of a product or customer for sets kept in memory: equal keys, same record.
QString ProductIdentityKey(const QString &name, const QString &guige);
QString CustomerIdentityKey(const QString &name);

// The first product (FModelID) with that name and size other than `exceptModelId`
// (0: none excepted), or 0.
qint64 FindProduct(Db &db, const QString &name, const QString &guige, qint64 exceptModelId = 0);

// The first customer (FItemID) of that name other than `exceptItemId`, or 0.
qint64 FindCustomer(Db &db, const QString &name, qint64 exceptItemId = 0);

// The SQL condition that preselects the rows of the product (two placeholders: name, guige) on
// the given columns, spelled as the indexes of cqproduct and cqsalebill are. Case-folding of the
// database may reach beyond ASCII: a caller that needs the rule exactly checks each row's
// ProductIdentityKey.
QString ProductCandidates(const QString &nameColumn, const QString &guigeColumn);
Params ProductCandidateParams(const QString &name, const QString &guige);

} // namespace vorda
