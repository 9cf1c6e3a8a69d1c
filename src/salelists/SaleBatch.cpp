/*
 * Reads the delivery notes that the batch windows list, and runs the batch actions on them.
 * batchStatement builds one grouped select per mode, either over the whole date range or over a
 * single span of bill ids. LoadSaleBatch reads it in one go, while ReadSaleBatchInParts walks the
 * spans from WalkBillSpans and hands bills on in parts paced by PartPace. RunBillBatch applies a
 * step to each bill and collects the results in a BatchOutcome. SignBackBatch signs bills back
 * inside one write action, and reruns the whole action after a database error, with the failing
 * bill marked as failed.
 */
#include "salelists/SaleBatch.h"

#include "base/BackgroundRead.h"
#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/RowReader.h"
#include "base/SmallSortScope.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "bills/BillStatusService.h"
#include "bills/BillStore.h"
#include "bills/BillTraits.h"
#include "lists/ReportRows.h"
#include "salelists/SaleBillList.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace vorda {

namespace {

// The bill list's search columns but for payment terms, payment style and stock.
const std::vector<const char *> &searchColumns()
{
    // Built once, on the first call, keeping the order of SaleListKeywordColumns. The three
    // columns are dropped by a case-insensitive comparison.
    static const std::vector<const char *> columns = [] {
        std::vector<const char *> kept;
        for (const char *c : SaleListKeywordColumns())
            if (qstricmp(c, "fstyle") != 0 && qstricmp(c, "fpaystyle") != 0 &&
                qstricmp(c, "FStock") != 0)
                kept.push_back(c);
        return kept;
    }();
    return columns;
}

} // namespace

std::span<const char *const> SaleBatchSearchColumns()
{
    // The span views the static vector, so it stays valid for the rest of the program.
    return searchColumns();
}

namespace {

// The statement of a mode; with `span`, over the bill ids span->first .. span->second - 1 only,
// the period's condition kept from the date's index on SQLite.
SqlCondition batchStatement(SaleBatchMode mode, const DateRange &range, const QString &text,
                            std::optional<std::pair<qint64, qint64>> span, Engine engine)
{
    // One row per bill even where its lines disagree on a header text.
    SqlCondition s;
    s.sql = QStringLiteral(
        "select FInterID,max(FDate) as FDate,max(FBillNo) as FBillNo,max(FBillStatus) as "
        "FBillStatus,max(FCS) as FCS,sum(FQty) as FQty,sum(FAmount) as FAmount,max(FMemo) as "
        "FMemo,max(FSaveStamp) as FSaveStamp from cqsalebill where FType=1 and FBillStatus<>?");
    // Void bills are left out in every mode; sign-back mode also leaves out bills already signed
    // back.
    s.params << QString::fromUtf8(kStatusVoid);
    if (mode == SaleBatchMode::SignBack) {
        s.sql += QStringLiteral(" and FBillStatus<>?");
        s.params << QString::fromUtf8(kStatusSignedBack);
    }
    const bool sqlite = engine == Engine::SQLite;
    if (span && sqlite)
        s.sql += QStringLiteral(" and +FDate>=? and +FDate<? and FInterID>=? and FInterID<?");
    else if (span)
        s.sql += QStringLiteral(" and FDate>=? and FDate<? and FInterID>=? and FInterID<?");
    else
        s.sql += QStringLiteral(" and FDate>=? and FDate<?");
    // The parameters are appended in the same order as the placeholders: the status values, the
    // two date bounds, then the two id bounds.
    s.params += DayRangeParams(range);
    if (span)
        s.params << span->first << span->second;
    // Status mode always adds KeywordCondition's text. The other modes filter on the customer only
    // when the trimmed text is non-empty.
    const QString t = text.trimmed();
    if (mode == SaleBatchMode::Status) {
        const SqlCondition words = KeywordCondition(t, searchColumns(), engine);
        s.sql += words.sql;
        s.params += words.params;
    } else if (!t.isEmpty()) {
        s.sql += QStringLiteral(" and FCS=?");
        s.params << t;
    }
    // Descending in status mode, to match the direction ReadSaleBatchInParts passes to
    // WalkBillSpans, so that the bills within a span come in the same order as the spans
    // themselves.
    s.sql += QStringLiteral(" group by FInterID order by FInterID");
    if (mode == SaleBatchMode::Status)
        s.sql += QStringLiteral(" desc");
    return s;
}

void readBatch(Db &db, const SqlCondition &s, const std::function<void(SaleBatchBill &&)> &bill)
{
    EachRow(db, s.sql, s.params, [&bill](const RowView &r) {
        // The select puts memo (7) after the sums (5, 6), while SaleBatchBill has memo before qty
        // and amount; hence the order 0,1,2,3,4,7,5,6,8.
        bill({r.integer(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(7), r.number(5),
              r.number(6), r.text(8)});
    });
}

} // namespace

SqlCondition SaleBatchStatement(SaleBatchMode mode, const DateRange &range, const QString &text,
                                Engine engine)
{
    return batchStatement(mode, range, text, std::nullopt, engine);
}

std::vector<SaleBatchBill> LoadSaleBatch(Db &db, SaleBatchMode mode, const DateRange &range,
                                         const QString &text)
{
    const ServerWorkMemScope parallel(db);
    std::vector<SaleBatchBill> bills;
    readBatch(db, SaleBatchStatement(mode, range, text, db.engine()),
              [&bills](SaleBatchBill &&b) { bills.push_back(std::move(b)); });
    return bills;
}

void ReadSaleBatchInParts(Db &db, SaleBatchMode mode, const DateRange &range, const QString &text,
                          int firstPart,
                          const std::function<void(std::vector<SaleBatchBill> &&part)> &part,
                          const std::function<void()> &betweenRows)
{
    std::vector<SaleBatchBill> bills;
    PartPace pace(firstPart);
    bool first = true;
    const auto handOn = [&] {
        first = false;
        part(std::move(bills));
        // Assigned afresh after the move so the next part starts from an empty vector, not a
        // moved-from one.
        bills = {};
        pace.handedOn();
    };
    // The status change lists the newest bill first, the others the oldest.
    WalkBillSpans(db, QStringLiteral("cqsalebill"), range, mode == SaleBatchMode::Status,
                  [&](qint64 from, qint64 to) {
                      readBatch(db,
                                batchStatement(mode, range, text, std::pair(from, to), db.engine()),
                                [&](SaleBatchBill &&b) {
                                    bills.push_back(std::move(b));
                                    if (betweenRows)
                                        betweenRows();
                                    // PartPace decides from the current count whether a part is
                                    // due; handOn then tells it a part went out.
                                    if (pace.due(static_cast<int>(bills.size())))
                                        handOn();
                                });
                      // Once any span has yielded bills, the first part goes out at the end of
                      // that span, even with fewer than firstPart bills.
                      if (first && !bills.empty())
                          handOn();
                  });
    // If nothing was ever handed on (an empty range, for instance), one empty part still goes out,
    // so the caller always gets at least one call. Otherwise only the leftover bills go out.
    if (first || !bills.empty())
        part(std::move(bills));
}

QStringList SaleBatchCustomers(Db &db)
{
    return DistinctColumnValues(db, QStringLiteral("cqsalebill"), QStringLiteral("fcs"));
}

int SaleBatchFooterDecimals()
{
    // For example, masks giving 3 and 4 decimals yield 4, and masks giving 0 and 0 yield 2.
    return std::max({2, MaskDecimals(SysParas.qtyround), MaskDecimals(SysParas.priceround)});
}

QString BatchOutcome::report(const QString &done) const
{
    QString text = done + QStringLiteral("%1 张单据。").arg(changed.size());
    if (!left.empty()) {
        text += QStringLiteral("\n未处理 %1 张单据：").arg(left.size());
        for (const Left &l : left)
            text += QStringLiteral("\n%1：%2").arg(l.bill, l.reason);
    }
    return text;
}

BatchOutcome RunBillBatch(const std::vector<BatchBill> &bills,
                          const std::function<QString(const BatchBill &)> &step, bool stopOnError)
{
    BatchOutcome out;
    for (size_t i = 0; i < bills.size(); ++i) {
        const BatchBill &b = bills[i];
        // A bill without a number is named by its id, both in the changed list and in the left
        // list.
        const QString name = b.billNo.isEmpty() ? QString::number(b.id) : b.billNo;
        QString reason;
        bool failed = false;
        // Only a thrown std::exception marks the bill as failed. A non-empty reason returned by
        // step leaves the bill but never stops the batch.
        try {
            reason = step(b);
        } catch (const std::exception &e) {
            reason = ErrorText(e);
            failed = true;
        }
        if (reason.isEmpty())
            out.changed << name;
        else
            out.left.push_back({name, reason});
        if (failed && stopOnError) {
            // Every bill after the failed one is reported as left, with the note that the batch
            // stopped before it.
            for (size_t j = i + 1; j < bills.size(); ++j)
                out.left.push_back(
                    {bills[j].billNo.isEmpty() ? QString::number(bills[j].id) : bills[j].billNo,
                     QStringLiteral("批量操作在前面的单据处中止，本单没有处理。")});
            break;
        }
    }
    return out;
}

BatchOutcome SignBackBatch(Db &db, const std::vector<BatchBill> &bills)
{
    const BillTraits &traits = DeliveryNoteTraits();
    const BillStatusCommandDef &def = StatusCommandDef(BillStatusCommand::SignBack);
    const QString table = QString::fromLatin1(traits.table);
    // Kept outside the loop, so each pass knows every bill an earlier pass failed on.
    QHash<qint64, QString> failed; // bill id -> the database's message
    // Each pass reruns the whole write action. A pass ends either by returning or by rethrowing an
    // error that no bill caused. Each failed pass adds a new id to failed, so there are at most
    // one more passes than distinct bill ids.
    for (;;) {
        BatchOutcome out;
        std::optional<size_t> at;
        try {
            RunWriteAction(db, [&] {
                // Both are cleared at the start of the lambda, so if it runs again it starts from
                // nothing.
                out = BatchOutcome();
                at.reset();
                // Taken before the statuses are read, so they cannot change between the check and
                // the update.
                db.lockTable(table);
                // Status and number of every line's bill, a few hundred bills a statement.
                struct Stored {
                    QString status;
                    QString billNo;
                    QString stamp;
                };
                QHash<qint64, Stored> stored;
                // IN lists of at most 500 ids; for example, 1200 bills give statements of 500, 500
                // and 200 placeholders. The parameters start with fType to match "ftype=?".
                constexpr size_t kChunk = 500;
                for (size_t from = 0; from < bills.size(); from += kChunk) {
                    const size_t to = std::min(bills.size(), from + kChunk);
                    QString marks;
                    Params params{traits.fType};
                    for (size_t i = from; i < to; ++i) {
                        marks += i == from ? QStringLiteral("?") : QStringLiteral(",?");
                        params << bills[i].id;
                    }
                    Query q = db.query(
                        QStringLiteral("select FInterID,FBillStatus,fbillno,FSaveStamp from ") +
                            table + QStringLiteral(" where ftype=? and FInterID in (") + marks +
                            QLatin1Char(')'),
                        params);
                    while (q.next()) {
                        const qint64 id = q.value(0).toLongLong();
                        // A bill has several lines; only the first row read for each id is kept.
                        if (!stored.contains(id))
                            stored.insert(id, {q.text(1), q.text(2), q.text(3)});
                    }
                }
                for (size_t i = 0; i < bills.size(); ++i) {
                    const BatchBill &b = bills[i];
                    const QString name = b.billNo.isEmpty() ? QString::number(b.id) : b.billNo;
                    const auto it = stored.constFind(b.id);
                    // A bill that failed in an earlier pass keeps the database message and is not
                    // updated again.
                    QString reason = failed.value(b.id);
                    // A bill no longer stored as listed is not the one ticked.
                    if (reason.isEmpty())
                        reason =
                            ShownBillRefusal(it == stored.constEnd()
                                                 ? StoredBillIdentity{}
                                                 : StoredBillIdentity{true, it->billNo, it->stamp},
                                             b, BillAct::SignBack);
                    if (reason.isEmpty())
                        reason =
                            StatusCommandRefusal(traits, BillStatusCommand::SignBack, it->status);
                    if (!reason.isEmpty()) {
                        out.left.push_back({name, reason});
                        continue;
                    }
                    // Marks the bill whose update and log entry are running, so an exception from
                    // either is charged to it; it is cleared once both succeed.
                    at = i;
                    db.exec(QStringLiteral("update ") + table +
                                QStringLiteral(" set FBillStatus=? where FInterID=? and ftype=?"),
                            {QString::fromUtf8(def.status), b.id, traits.fType});
                    WriteOperationLog(db, traits.captionText(), QString::fromUtf8(def.logAction),
                                      it->billNo);
                    at.reset();
                    out.changed << name;
                }
            });
            return out;
        } catch (const std::exception &e) {
            // An error outside any bill's update, such as the lock or the reads, is rethrown as it
            // is.
            if (!at)
                throw;
            // The transaction was undone, so the next pass signs back the bills this pass had
            // done, again, while this bill is now skipped.
            failed.insert(bills[*at].id, ErrorText(e));
        }
    }
}

} // namespace vorda
