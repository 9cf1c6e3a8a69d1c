/*
 * Describes the three finance list kinds in one table and builds, from that table, the list's
 * search statement and the delete of a listed document. FinanceListKindOf indexes the table by the
 * enum value, so the entries must stay in enum order. The search keeps FinanceListSql's field list
 * and writes its own where and order clauses. The delete checks the document again under a table
 * lock, inside one write action.
 */
#include "finance/FinanceBillList.h"

#include "base/BillStatus.h"
#include "base/Permission.h"
#include "base/WriteAction.h"
#include "lists/BillList.h"

namespace vorda {

const FinanceListKindDef &FinanceListKindOf(FinanceListKind kind)
{
    // Income and expense vouchers search the same columns; receipts use their own list below.
    static const std::vector<const char *> voucherWords = {
        "fbillno",  "fzbbillno",   "fzhuti",  "fstyle",    "faccount", "fcontractno",
        "forderno", "foutstockno", "fzhidan", "fjingshou", "fmemo",    "FBillStatus"};
    static const FinanceListKindDef kinds[] = {
        {FinanceListKind::Income, "收入单", FinanceKindOf(FinanceKind::Income), "TfrmShouRuDan", "",
         "faccount", voucherWords},
        {FinanceListKind::Expense, "支出单", FinanceKindOf(FinanceKind::Expense), "TfrmZhiChuDan",
         "", "faccount", voucherWords},
        {FinanceListKind::Receipt,
         "销售收款单",
         FinanceKindOf(FinanceKind::Receipt),
         "TfrmSaleShoukuan",
         ", fcs asc",
         "fcs",
         {"fbillno", "foutstockno", "fcs", "fcontractno", "fzhidan", "fjingshou", "fyewuyuan",
          "fmemo", "FInvoiceNo", "fzbbillno", "faccount", "fstyle", "FBillStatus"}},
    };
    // The index is the enum value (Income 0, Expense 1, Receipt 2), so kind must be one of the
    // three.
    return kinds[static_cast<int>(kind)];
}

FinanceListStatement FinanceListSearchSql(Db &db, FinanceListKind kind, const DateRange &range,
                                          const QString &words)
{
    // Reads the layout's fields for the kind's document, then builds the statement from them.
    return FinanceListSearchSql(kind, FinanceLayoutFields(db, FinanceListKindOf(kind).doc), range,
                                words);
}

FinanceListStatement FinanceListSearchSql(FinanceListKind kind, const QStringList &layoutFields,
                                          const DateRange &range, const QString &words)
{
    const FinanceListKindDef &k = FinanceListKindOf(kind);
    const BillTraits &t = k.traits();
    // The editor's list names the fields; only the rows and their order differ here.
    FinanceListStatement s = FinanceListSql(k.doc, layoutFields, QString(), QString());
    const SqlCondition keywords = KeywordCondition(words, k.keywordColumns);
    // For receipts the order clause reads "order by fdate desc, fcs asc, <key> desc"; for the
    // vouchers the empty orderBy gives "order by fdate desc, <key> desc".
    s.sql = QStringLiteral("select ") + s.fields.join(QLatin1Char(',')) + QStringLiteral(" from ") +
            QLatin1String(t.table) + QStringLiteral(" where ftype=? and fdate>=? and fdate<?") +
            keywords.sql + QStringLiteral(" order by fdate desc") + QLatin1String(k.orderBy) +
            QStringLiteral(", ") + QLatin1String(t.keyColumn) + QStringLiteral(" desc");
    // The upper bound is the day after range.to, compared with "<", so documents dated on the last
    // day are included: a range ending on the 31st of a month binds the 1st of the next.
    s.params = {t.fType, range.from.toString(QStringLiteral("yyyy-MM-dd")),
                range.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    // The keyword parameters follow the three fixed ones, matching the placeholder order: ftype,
    // the two dates, then those of keywords.sql.
    s.params += keywords.params;
    return s;
}

QString FinanceDeleteRefusal(const QString &status)
{
    const QString s = status.trimmed();
    // The trimmed status is compared with the two blocking statuses; any other status, empty
    // included, lets the delete go ahead.
    if (s == QString::fromUtf8(kStatusPrinted))
        return QStringLiteral("本单已在【已打印】状态，不能删除！请先执行反审操作！");
    if (s == QString::fromUtf8(kStatusSignedBack))
        return QStringLiteral("本单已在【已签回】状态，不能删除！请先执行反审操作！");
    return QString();
}

QString DeleteFinanceDoc(Db &db, FinanceListKind kind, const ShownBill &listed)
{
    const FinanceListKindDef &k = FinanceListKindOf(kind);
    const BillTraits &t = k.traits();
    const QString table = QLatin1String(t.table);
    // The vouchers share their table and their ids: the kind's rows only.
    const QString where =
        QStringLiteral(" where ") + QLatin1String(t.keyColumn) + QStringLiteral("=? and ftype=?");
    // The key comes first, then ftype, matching the placeholders of `where`.
    const Params params = {listed.id, t.fType};
    QString refused;
    RunWriteAction(db, [&] {
        db.lockTable(table);
        // Under the lock: the document checked is the document deleted.
        refused = ShownBillRefusal(db, t.table, t.keyColumn, t.fType, listed, BillAct::Delete);
        if (!refused.isEmpty())
            return;
        // The status and number are read again under the lock; the number goes into the log entry.
        Query q =
            db.query(QStringLiteral("select FBillStatus, fbillno from ") + table + where, params);
        // No row means the document is already gone: nothing is deleted or logged, and the empty
        // refusal is returned.
        if (!q.next())
            return;
        refused = FinanceDeleteRefusal(q.text(0));
        if (!refused.isEmpty())
            return;
        // The number is taken before the delete, since the row no longer exists afterwards.
        const QString billNo = q.text(1);
        db.exec(QStringLiteral("delete from ") + table + where, params);
        WriteOperationLog(db, k.logModule(), QStringLiteral("删除"), billNo);
    });
    // Empty after a delete or when the row was already missing.
    return refused;
}

} // namespace vorda
