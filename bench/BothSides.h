#pragma once
// A history as the comparing benchmarks read it: through the program (its data module) and
// through the engine's own client, opened once per engine and run.

#include "BenchSupport.h"
#include "base/DataModule.h"

#include "GenHistory.h"
#include "PlainSql.h"

#include <memory>

namespace vorda::bench {

struct BothSidesHistory {
    TfrmData data;
    sqlite3 *lite = nullptr;
    PGconn *pg = nullptr;
    QString skipReason; // why the engine's cases are skipped
};

// Opens both sides on engine `which` (the SQLite history file, or the PostgreSQL database of
// VORDA_BENCH_PG), then `pick` chooses what the cases need. Whatever fails, the reason is kept
// in skipReason instead.
template <class H, class Pick> H *OpenBothSides(int which, Pick pick)
{
    auto h = std::make_unique<H>();
    try {
        const QString description =
            OpenPlainClient(which == EngineArg::SQLite ? HistoryFile() : QString(), h->lite, h->pg);
        if (description.isEmpty()) {
            h->skipReason = QStringLiteral("VORDA_BENCH_PG is not set");
            return h.release();
        }
        OpenHistory(h->data, description);
        pick(*h);
    } catch (const std::exception &e) {
        h->skipReason = QString::fromUtf8(e.what());
    }
    return h.release();
}

// Engine `which`'s history, opened by `open` on first use; the data module is pointed at it.
template <class H> H &CachedHistory(int which, H *(*open)(int))
{
    static H *engines[2] = {nullptr, nullptr};
    if (!engines[which])
        engines[which] = open(which);
    frmData = &engines[which]->data;
    return *engines[which];
}

} // namespace vorda::bench
