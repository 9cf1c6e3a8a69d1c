/*
 * Carries out the status commands of a stored bill and the hand-set status change. Each runs as a
 * check outside any transaction and again as a change under a table lock inside RunWriteAction.
 * Each command is one row of the static table in commands(), and DecideStatusCommand and
 * RunStatusCommand walk the same refusals on that row: shown bill, bill of this kind, refused
 * stored status, automatic source. byKey and keyParams build a key condition and its bound values
 * as a pair, so a kind that shares its table only reads and writes rows of its own FType. A change
 * between void and not void recounts what the bill's lines ship and deliver, before the log entry
 * is written.
 */
#include "bills/BillStatusService.h"

#include "base/BillStatus.h"
#include "base/OutQty.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

namespace vorda {

namespace {

// Built once on first use. Each row follows the field order of BillStatusCommandDef: command,
// right, unsaved message, refused statuses in test order, question, new status, log action and
// whether the generated stock bill is voided too.
const std::vector<BillStatusCommandDef> &commands()
{
    // SignBack and MarkPaid carry no question, so DecideStatusCommand answers Go for them, while
    // Reopen and Void answer Ask. Only the Void row sets voidsAutoStockBill.
    static const std::vector<BillStatusCommandDef> table = {
        {BillStatusCommand::SignBack,
         BillActionSignBack,
         "本单还未有保存，不能签回！",
         {{kStatusSignedBack, "本单已经在【已签回】，无须再次签回！"},
          {kStatusVoid, "本单在【已作废】状态，不能签回！"},
          {kStatusPaid, "本单在【已收款】状态，不能签回！"}},
         nullptr,
         kStatusSignedBack,
         "签回",
         false},
        {BillStatusCommand::Reopen,
         BillActionReopen,
         "单据还未有保存，不能反审！",
         {{kStatusNotPrinted, "本单还在【未打印】状态，不能反审！"},
          {kStatusVoid, "本单已经作废，不能反审！"}},
         "确实要要将本单反审到【未打印】状态吗？",
         kStatusNotPrinted,
         "反审",
         false},
        {BillStatusCommand::MarkPaid,
         BillActionReopen,
         "单据还未有保存，不能设置为已收款！",
         {{kStatusVoid, "本单已在【已作废】状态，不能设置为已收款"},
          {kStatusPaid, "本单已在已收款状态，不能重复操作！"}},
         nullptr,
         kStatusPaid,
         "收款",
         false},
        {BillStatusCommand::Void,
         BillActionVoid,
         "单据还未有保存，不能作废！",
         {{kStatusPrinted, "本单已在【已打印】状态，不能作废！请先执行反审操作！"},
          {kStatusSignedBack, "本单已在【已签回】状态，不能作废！请先执行反审操作！"},
          {kStatusPaid, "本单已在【已收款】状态，不能作废！请先执行反审操作！"},
          {kStatusVoid, "本单已经作废，不能再次作废！"}},
         "确实要要将本单设置为【已作废】状态吗？",
         kStatusVoid,
         "作废",
         true},
    };
    return table;
}

// An id of 0 or below counts as never saved, and is tested before any query is built with it.
bool unsaved(const ShownBill &bill)
{
    return bill.id <= 0;
}

// " where <key>=?": the kind's rows of one bill (FInterID; FItemID for the vouchers).
// A kind that shares its table with another names its FType too (bound by keyParams).
QString byKey(const BillTraits &traits)
{
    // Placeholders come key first, then ftype, which is the order keyParams binds. For example, a
    // guarded kind keyed on FInterID gives " where FInterID=? and ftype=?".
    return QStringLiteral(" where ") + QLatin1String(traits.keyColumn) + QStringLiteral("=?") +
           (traits.guardsKind() ? QStringLiteral(" and ftype=?") : QString());
}

Params keyParams(const BillTraits &traits, qint64 id)
{
    // Must stay in step with byKey: one value per placeholder. Callers append it after any SET
    // values, as in Params{status} + keyParams(...).
    return traits.guardsKind() ? Params{id, traits.fType} : Params{id};
}

// A kind sharing its table finds no bill of its own under an id another kind holds: to the
// command that bill was never saved.
bool noBillOfKind(Db &db, const BillTraits &traits, qint64 id)
{
    // Always false for an unguarded kind, where any row under the id is its own. For a guarded
    // kind, an empty FInterID under key and FType means the id belongs to another kind or to
    // nothing.
    return traits.guardsKind() &&
           GetFieldValue(db, QString::fromLatin1(traits.table), QStringLiteral("FInterID"),
                         byKey(traits), keyParams(traits, id))
               .isEmpty();
}

// The refusal when the bill under the id is not the shown one.
QString shownRefusal(Db &db, const BillTraits &traits, const ShownBill &bill, BillAct act)
{
    // The FType filter is passed only for a guarded kind, and 0 otherwise, mirroring byKey.
    return ShownBillRefusal(db, traits.table, traits.keyColumn,
                            traits.guardsKind() ? traits.fType : 0, bill, act);
}

QString storedStatus(Db &db, const BillTraits &traits, qint64 id)
{
    // The status updates below write to every row under the key, so the FBillStatus of the row
    // read stands for the whole bill.
    return GetFieldValue(db, QString::fromLatin1(traits.table), QStringLiteral("FBillStatus"),
                         byKey(traits), keyParams(traits, id));
}

// The refusal of this status, empty when the command may change it. A kind that has no paid
// status has no refusal for it either.
QString refusalFor(const BillTraits &traits, const BillStatusCommandDef &def, const QString &status)
{
    // Trimmed, so stored text with padding still matches the table's status words.
    const QString s = status.trimmed();
    // The first match in table order wins. The paid row is skipped for a kind without
    // knowsPaidStatus; for example, Void on such a bill stored as kStatusPaid gets no refusal from
    // that row.
    for (const auto &[word, message] : def.refused)
        if (s == QString::fromUtf8(word) &&
            (traits.knowsPaidStatus || s != QString::fromUtf8(kStatusPaid)))
            return QString::fromUtf8(message);
    return QString();
}

// A bill another document wrote (its source's id in fautoid) follows its source: re-opening it
// here would let it be changed apart from the document it stands for.
QString automaticRefusal(Db &db, const BillTraits &traits, BillStatusCommand command, qint64 id)
{
    // Only Reopen on a kind flagged automaticNoReopen is tested; every other case returns empty
    // without a query.
    if (command != BillStatusCommand::Reopen || !traits.automaticNoReopen)
        return QString();
    const QString source =
        GetFieldValue(db, QString::fromLatin1(traits.table), QStringLiteral("fautoid"),
                      byKey(traits), keyParams(traits, id))
            .trimmed();
    // An empty or non-numeric fautoid converts to 0 and counts as having no source; only a
    // positive source id refuses.
    if (source.toLongLong() <= 0)
        return QString();
    return QStringLiteral("本单是系统自动生成的单据，不能反审！");
}

// What a bill names moves only while the bill is not void: a change between void and not void
// recounts what its lines ship (goods out) and what they deliver of the orders they quote.
// Inside the status change's transaction.
void recountWhatItMoves(Db &db, const BillTraits &traits, qint64 id, const QString &before,
                        const QString &after)
{
    const QString voidText = QString::fromUtf8(kStatusVoid);
    // Returns when both statuses are void or neither is. For example, kStatusPrinted to
    // kStatusSignedBack returns here, while kStatusNotPrinted to kStatusVoid goes on.
    if ((before.trimmed() == voidText) == (after.trimmed() == voidText))
        return;
    // A kind may set both flags; each recount takes the ids the bill's lines link to.
    if (traits.shipsSaleLines)
        UpdateSaleBillOutQty(db, LinkedSaleBillIds(db, id));
    if (traits.quotesOrders)
        UpdateOrderOutQty(db, QuotedOrderIds(db, id));
}

} // namespace

BillAct StatusCommandAct(BillStatusCommand command)
{
    // Each enumerator returns in the switch; the trailing SetStatus is reached only by a value
    // outside the enum.
    switch (command) {
    case BillStatusCommand::SignBack:
        return BillAct::SignBack;
    case BillStatusCommand::Reopen:
        return BillAct::Reopen;
    case BillStatusCommand::MarkPaid:
        return BillAct::MarkPaid;
    case BillStatusCommand::Void:
        return BillAct::Void;
    }
    return BillAct::SetStatus;
}

const BillStatusCommandDef &StatusCommandDef(BillStatusCommand command)
{
    // Each enumerator has a row, so the front() fallback is reached only by a value outside the
    // enum.
    for (const BillStatusCommandDef &d : commands())
        if (d.command == command)
            return d;
    return commands().front();
}

BillStatusDecision DecideStatusCommand(Db &db, const BillTraits &traits, BillStatusCommand command,
                                       const ShownBill &bill)
{
    // Runs outside any transaction, so its answer can go stale. RunStatusCommand repeats every
    // check after the permission check under the lock.
    const BillStatusCommandDef &def = StatusCommandDef(command);
    // The right is tested only here; RunStatusCommand does not test it again.
    if (!CheckPermission(traits.right(def.action)))
        return {BillStatusDecision::Refused, QString::fromUtf8(kNoPermissionText)};
    if (unsaved(bill))
        return {BillStatusDecision::Refused, QString::fromUtf8(def.unsaved)};
    // The shown-bill test comes before the status read, so a bill replaced by another gets the
    // stale-bill message rather than a refusal based on the other bill's status.
    if (const QString stale = shownRefusal(db, traits, bill, StatusCommandAct(command));
        !stale.isEmpty())
        return {BillStatusDecision::Refused, stale};
    // A guarded kind that finds only another kind's row under the id gets the never-saved message.
    if (noBillOfKind(db, traits, bill.id))
        return {BillStatusDecision::Refused, QString::fromUtf8(def.unsaved)};
    const QString refusal = refusalFor(traits, def, storedStatus(db, traits, bill.id));
    if (!refusal.isEmpty())
        return {BillStatusDecision::Refused, refusal};
    if (const QString automatic = automaticRefusal(db, traits, command, bill.id);
        !automatic.isEmpty())
        return {BillStatusDecision::Refused, automatic};
    // The question is offered only after every refusal has passed.
    if (def.question)
        return {BillStatusDecision::Ask, QString::fromUtf8(def.question)};
    return {BillStatusDecision::Go, QString()};
}

QString RunStatusCommand(Db &db, const BillTraits &traits, BillStatusCommand command,
                         const ShownBill &bill)
{
    const BillStatusCommandDef &def = StatusCommandDef(command);
    if (unsaved(bill))
        return QString::fromUtf8(def.unsaved);
    const qint64 id = bill.id;
    const QString table = QString::fromLatin1(traits.table);
    QString refusal;
    // Locking the kind's table first makes the checks and the update one step for writers. Each
    // early return leaves refusal set and nothing written.
    RunWriteAction(db, [&] {
        db.lockTable(table);
        // Under the lock: the bill checked is the bill changed.
        refusal = shownRefusal(db, traits, bill, StatusCommandAct(command));
        if (!refusal.isEmpty())
            return;
        if (noBillOfKind(db, traits, id)) {
            refusal = QString::fromUtf8(def.unsaved);
            return;
        }
        // stored is kept untrimmed here; recountWhatItMoves trims both statuses itself.
        const QString stored = storedStatus(db, traits, id);
        refusal = refusalFor(traits, def, stored);
        if (refusal.isEmpty())
            refusal = automaticRefusal(db, traits, command, id);
        if (!refusal.isEmpty())
            return;
        // Sets every row under the key, that is every line of the bill. The status binds first,
        // then the key values.
        db.exec(QStringLiteral("update ") + table + QStringLiteral(" set FBillStatus=?") +
                    byKey(traits),
                Params{QString::fromUtf8(def.status)} + keyParams(traits, id));
        // Only the kind's own generated stock bill: another kind's id may name a different one.
        if (def.voidsAutoStockBill && traits.autoStockBillType != 0)
            db.exec(
                QStringLiteral("update cqstockbill set FBillStatus=? where fautoid=? and ftype=?"),
                {QString::fromUtf8(kStatusVoid), id, traits.autoStockBillType});
        recountWhatItMoves(db, traits, id, stored, QString::fromUtf8(def.status));
        // The number is read under the same key, inside the transaction, for the log entry.
        const QString billNo = GetFieldValue(db, table, QStringLiteral("fbillno"), byKey(traits),
                                             keyParams(traits, id));
        WriteOperationLog(db, traits.captionText(), QString::fromUtf8(def.logAction), billNo);
    });
    return refusal;
}

// Hands the kind's table, key column and printer stamping to MarkDocumentPrinted, with the kind
// filter only for a guarded kind.
bool MarkBillPrinted(Db &db, const BillTraits &traits, const ShownBill &bill, const QString &user,
                     const QString &now, QString *refusal)
{
    return MarkDocumentPrinted(db, traits.table, traits.keyColumn, traits.stampsPrinter, bill, user,
                               now, traits.guardsKind() ? traits.fType : 0, refusal);
}

// No right and no refused-status table are tested here: the only refusals are a gone or replaced
// bill, a void bill, or an unchanged status.
QString SetBillStatus(Db &db, const BillTraits &traits, const ShownBill &bill,
                      const QString &status, const QString &logModule)
{
    if (unsaved(bill))
        return QStringLiteral("单据不存在，没有更改。");
    const qint64 id = bill.id;
    const QString table = QString::fromLatin1(traits.table);
    const QString voidText = QString::fromUtf8(kStatusVoid);
    QString refusal;
    RunWriteAction(db, [&] {
        db.lockTable(table);
        refusal = shownRefusal(db, traits, bill, BillAct::SetStatus);
        if (!refusal.isEmpty())
            return;
        // Compared exactly with status. For example, stored kStatusPrinted with status
        // kStatusPrinted refuses as already set, and any stored void refuses even if status is
        // void too.
        const QString stored = storedStatus(db, traits, id).trimmed();
        if (stored == voidText) {
            refusal = QStringLiteral("本单已经作废，没有更改。");
            return;
        }
        if (stored == status) {
            refusal = QStringLiteral("本单已在【%1】状态，无须更改。").arg(status);
            return;
        }
        db.exec(QStringLiteral("update ") + table + QStringLiteral(" set FBillStatus=?") +
                    byKey(traits),
                Params{status} + keyParams(traits, id));
        // Keyed on the new status text rather than on a command flag; the effect matches the Void
        // command.
        if (status == voidText && traits.autoStockBillType != 0)
            db.exec(
                QStringLiteral("update cqstockbill set FBillStatus=? where fautoid=? and ftype=?"),
                {voidText, id, traits.autoStockBillType});
        recountWhatItMoves(db, traits, id, stored, status);
        const QString billNo = GetFieldValue(db, table, QStringLiteral("fbillno"), byKey(traits),
                                             keyParams(traits, id));
        // Logged under the caller's module, with the bill's number and the new status joined by an
        // arrow.
        WriteOperationLog(db, logModule, QStringLiteral("其它"),
                          billNo + QStringLiteral(" → ") + status);
    });
    return refusal;
}

QString StatusCommandRefusal(const BillTraits &traits, BillStatusCommand command,
                             const QString &status)
{
    // Only the status test, on a status the caller read itself: no right, no shown-bill check and
    // no automatic-source check.
    return refusalFor(traits, StatusCommandDef(command), status);
}

} // namespace vorda
