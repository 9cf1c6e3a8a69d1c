#pragma once
// The three-year history the sales list and statement benchmarks read, opened once per engine
// through the program and through the engine's own client, with the newest bill date, the
// customer with the most lines of the last year and that customer's most frequent product.

#include "BenchSupport.h"
#include "base/DataModule.h"

#include "GenHistory.h"
#include "PlainSql.h"

#include <memory>

namespace vorda::bench {

struct History {
    TfrmData data;
    sqlite3 *lite = nullptr;
    PGconn *pg = nullptr;
    QDate last;       // the newest bill date
    QString customer; // the customer with the most lines of the last year
    QString product;  // that customer's most frequent product
    QString skipReason;
};

inline History *openHistory(int which)
{
    auto h = std::make_unique<History>();
    try {
        const QString description = bench::OpenPlainClient(
            which == EngineArg::SQLite ? HistoryFile() : QString(), h->lite, h->pg);
        if (description.isEmpty()) {
            h->skipReason = QStringLiteral("VORDA_BENCH_PG is not set");
            return h.release();
        }
        OpenHistory(h->data, description);
        Db &db = h->data.db();
        h->last =
            QDate::fromString(db.scalarText(QStringLiteral("select max(fdate) from cqsalebill")),
                              QStringLiteral("yyyy-MM-dd"));
        const Params year{h->last.addYears(-1).addDays(1), h->last.addDays(1)};
        h->customer = db.scalarText(QStringLiteral("select fcs from cqsalebill where fdate>=? and "
                                                   "fdate<? group by fcs order by count(*) desc "
                                                   "limit 1"),
                                    year);
        h->product = db.scalarText(
            QStringLiteral("select fxinghao from cqsalebill where fdate>=? and fdate<? and fcs=? "
                           "group by fxinghao order by count(*) desc limit 1"),
            Params(year) << h->customer);
    } catch (const std::exception &e) {
        h->skipReason = QString::fromUtf8(e.what());
    }
    return h.release();
}

inline History &history(int which)
{
    static History *engines[2] = {nullptr, nullptr};
    if (!engines[which])
        engines[which] = openHistory(which);
    frmData = &engines[which]->data;
    return *engines[which];
}

} // namespace vorda::bench
