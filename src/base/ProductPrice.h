#pragma once
// Default prices of a product on a bill line, and the master data that grow from daily billing.
//
// Products and customers are found by the identity rule of base/MasterIdentity.h: name and
// size apart, ASCII letter case aside, a missing size as an empty one.

#include "base/Db.h"

#include <QString>

#include <vector>

namespace vorda {

// The default unit price of a product for a customer, by SysParas.PriceSource:
//   "出厂价", "销售价1" … "销售价5"  the product's FFactoryPrice, FSalePrice1 … FSalePrice5;
//   "最近该产品售价"                 the newest positive fprice of the product on any cqsalebill
//                                    line (highest FInterID, then FEntryID; any type, any status);
//   "最近该客户售价"                 the same among the lines of that customer (fcs);
//   "客户关联产品价格"               the column named by the customer's FPRICESTYLE ("出厂价",
//                                    "成本价" FCBPrice, "销售价1" … "销售价5").
// The price is the stored number as text ("12.5"). Empty when nothing is found, and also when
// the source or the customer's price style is none of the above or the customer is unknown:
// the caller then keeps the price it has. Database errors propagate.
QString GetProductPrice(Db &db, const QString &productName, const QString &guige,
                        const QString &customer);

// The newest positive second price (fprice2) of the product on a cqsalebill line; "" if none.
QString GetLastSalePrice(Db &db, const QString &productName, const QString &guige);

// A delivery note's customer into the customer master data (picuslink member rows), found by
// name as the customer editor finds it. A known customer gets the address, phone, fax and contact
// person given that are not empty; empty ones leave the record's value, and its code stays. An
// unknown one is added to the first customer class with its pinyin code, at the end of that class.
// False when there is no customer class, or when the write fails; errors of the look-ups
// propagate. Runs inside the caller's transaction or its own; a failed write leaves the caller's
// transaction doomed (it rolls back at its end).
bool AutoSaveCustomer(Db &db, const QString &name, const QString &code, const QString &address,
                      const QString &phone, const QString &fax, const QString &contact);

// A bill line's product into the product master data. Nothing is added (false) when a product
// of that name and size exists (surrounding blanks ignored), when a non-empty code is
// already another product's (without regard to case), or when there is no product class. Else
// a row with the next FModelID in the lowest class, values as passed, FHide 0, no prices: true.
// Transaction and errors as AutoSaveCustomer.
bool AutoSaveProduct(Db &db, const QString &code, const QString &description,
                     const QString &productName, const QString &guige, const QString &unit);

// A bill line's product as AutoSaveProduct takes it.
struct LineProduct {
    QString code, description, name, guige, unit;
};
// AutoSaveProduct for each line in order. The lines whose product exists already are found by
// one statement for many lines, so a bill of known products costs a single look-up.
void AutoSaveProducts(Db &db, const std::vector<LineProduct> &lines);

// A bill line's cost for its product.
struct LineCost {
    QString name, guige;
    double cost = 0;
};
// The cost price (FCBPrice) of each product named by the lines set to the cost of its last
// line, as a line-by-line update would leave it; one statement for many lines, through the
// product index.
void UpdateCostPrices(Db &db, const std::vector<LineCost> &lines);

} // namespace vorda
