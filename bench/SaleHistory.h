#pragma once
// The three-year history the sales list and statement benchmarks read, opened once per engine
// through the program and through the engine's own client, with the newest bill date, the
// customer with the most lines of the last year and that customer's most frequent product.

#include "BothSides.h"

#include <memory>

namespace vorda::bench {

struct History : bench::BothSidesHistory {
    QDate last;       // the newest bill date
    QString customer; // the customer with the most lines of the last year
    QString product;  // that customer's most frequent product
};

inline History *openHistory(int which)
{
    return bench::OpenBothSides<History>(which, [](History &h) {
        Db &db = h.data.db();
        h.last =
            QDate::fromString(db.scalarText(QStringLiteral("select max(fdate) from cqsalebill")),
                              QStringLiteral("yyyy-MM-dd"));
        const Params year{h.last.addYears(-1).addDays(1), h.last.addDays(1)};
        h.customer = db.scalarText(QStringLiteral("select fcs from cqsalebill where fdate>=? and "
                                                  "fdate<? group by fcs order by count(*) desc "
                                                  "limit 1"),
                                   year);
        h.product = db.scalarText(
            QStringLiteral("select fxinghao from cqsalebill where fdate>=? and fdate<? and fcs=? "
                           "group by fxinghao order by count(*) desc limit 1"),
            Params(year) << h.customer);
    });
}

inline History &history(int which)
{
    return bench::CachedHistory(which, &openHistory);
}

} // namespace vorda::bench
