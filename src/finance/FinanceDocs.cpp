/*
 * Validates, saves, loads and lists the three one-row finance document kinds, and builds the
 * number lists a receipt window offers. FinanceKindOf hands out one static definition per kind,
 * and every other routine takes its table, key column and ftype from that definition's traits, so
 * receipts, income and expense share the same code paths. A save runs CheckFinanceDoc first. Then,
 * inside one write action, it locks the table, either draws a new id and number or re-reads the
 * stored row, writes the row and writes the log entry. The open-number lists share one pruning
 * helper that sums sales and receipts per number in a single statement.
 */
#include "finance/FinanceDocs.h"

#include "base/BillNo.h"
#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SmallSortScope.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "db/Catalogue.h"

#include <cmath>

namespace vorda {

namespace {

// Traits hold plain char pointers, and these helpers turn them into QString, so table and key
// names in statement text always come from the kind's definition.
QString tableOf(const FinanceKindDef &def)
{
    return QString::fromLatin1(def.traits.table);
}

QString keyOf(const FinanceKindDef &def)
{
    return QString::fromLatin1(def.traits.keyColumn);
}

// " where <key>=?"
QString byKey(const FinanceKindDef &def)
{
    return QStringLiteral(" where ") + keyOf(def) + QStringLiteral("=?");
}

// An id counts as unsaved when it is blank or "0" after trimming, so " 0 " is new as well; "0" is
// also the default id of a FinanceDoc.
bool isNew(const QString &id)
{
    const QString t = id.trimmed();
    return t.isEmpty() || t == QLatin1String("0");
}

// Wraps the text in the brackets the messages put around field names, e.g. "收款金额" becomes
// "【收款金额】".
QString label(const char *text)
{
    return QStringLiteral("【") + QString::fromUtf8(text) + QStringLiteral("】");
}

// The refusal of a stored status for a save, empty when the status allows it.
QString statusRefusal(const QString &status)
{
    // Compares the exact stored text with the three locking statuses. Any other status returns
    // empty so the caller may go on, and that includes the empty status read for a missing row.
    if (status == QString::fromUtf8(kStatusPrinted))
        return QStringLiteral("本单在【已打印】状态，并被锁定！请先反审本单才能继续编辑并保存！");
    if (status == QString::fromUtf8(kStatusSignedBack))
        return QStringLiteral("本单在【已签回】状态，并被锁定！请先反审本单才能继续编辑并保存！");
    if (status == QString::fromUtf8(kStatusVoid))
        return QStringLiteral("本单在【已作废】状态，不能再次编辑并保存！");
    return QString();
}

// Takes the Query by value and drains its first column in row order; a query with no rows gives an
// empty list.
QStringList column(Query q)
{
    QStringList out;
    while (q.next())
        out << q.text(0);
    return out;
}

// The balance a number shows, as the amount mask writes it and read back: above 0 means money is
// still owed on it.
bool owed(double sales, double receipts)
{
    // Rounding to six decimals drops float noise from the subtraction, and adding 0.0 turns a -0
    // result into +0 before formatting.
    const double value = std::round((sales - receipts) * 1e6) / 1e6 + 0.0;
    // The formatted value is compared, not the raw double, so a balance the mask rounds to zero is
    // not owed. With a two-decimal mask, sales 100.004 and receipts 100 give 0.004, which formats
    // as "0.00" and yields false.
    return StrToNum(FormatFloat(SysParas.jineround, value)) > 0;
}

// The numbers of `source` (a statement giving one column "k"), each with the sales it names in
// cqsalebill (`saleColumn`) and the receipts it names in cqsaleshoukuan (`receiptColumn`), void
// documents left out; numbers nobody owes on any more are dropped, empty ones kept.
QStringList pruned(Db &db, const QString &source, const Params &sourceParams,
                   const char *saleColumn, const char *receiptColumn)
{
    const QString sale = QLatin1String(saleColumn);
    const QString receipt = QLatin1String(receiptColumn);
    const QString voidWord = QString::fromUtf8(kStatusVoid);
    // Each number's two sums are looked up through the index of its column, once the numbers
    // are known: the cost follows the customer's own documents, not the whole tables, and the
    // numbers are read once. The numbers come from the customer index and the sales from the
    // number indexes alone, without the lines (ix_cqsalebill_cs_numbers, _billno_sums,
    // _contract_sums, _invoice_sums).
    const QString sql =
        QStringLiteral("select n.k, coalesce((select sum(famount) from cqsalebill where ") + sale +
        QStringLiteral("=n.k and FBillStatus<>?),0), coalesce((select sum(famount) from "
                       "cqsaleshoukuan where ") +
        receipt + QStringLiteral("=n.k and FBillStatus<>?),0) from (") + source +
        QStringLiteral(") n order by n.k");
    // The two void placeholders sit in the select list, ahead of the source's own placeholders in
    // the from clause. So they must be bound first, with the source's parameters appended after
    // them.
    Params params{voidWord, voidWord};
    params += sourceParams;
    // PostgreSQL costs a busy customer's thousands of look-ups high enough to compile the
    // statement to machine code first, which takes longer than the look-ups themselves.
    const ServerWorkMemScope noCompiling(db, /*withoutJit=*/true);
    // The statement orders by n.k, so the kept numbers come out sorted.
    Query q = db.query(sql, params);
    QStringList out;
    while (q.next()) {
        const QString k = q.text(0);
        // A blank number is kept whatever its sums. Any other number stays only while owed: sales
        // 500 and receipts 500 give 0 and the number is dropped, while receipts 450 leave 50 and
        // it is kept.
        if (k.trimmed().isEmpty() || owed(q.value(1).toDouble(), q.value(2).toDouble()))
            out << k;
    }
    return out;
}

} // namespace

// The definitions are function-local statics, so a caller may hold the returned reference
// indefinitely. Only the receipt has a customer, and only the expense stores negative amounts. Any
// kind that is neither Receipt nor Income falls through to the expense definition.
const FinanceKindDef &FinanceKindOf(FinanceKind kind)
{
    static const FinanceKindDef receipt{
        FinanceKind::Receipt, ReceiptTraits(), "收款单号", "收款金额", true, false};
    static const FinanceKindDef income{
        FinanceKind::Income, IncomeVoucherTraits(), "收入单号", "收入金额", false, false};
    static const FinanceKindDef expense{
        FinanceKind::Expense, ExpenseVoucherTraits(), "支出单号", "支出金额", false, true};
    switch (kind) {
    case FinanceKind::Receipt:
        return receipt;
    case FinanceKind::Income:
        return income;
    case FinanceKind::Expense:
        break;
    }
    return expense;
}

// Commas are removed wherever they stand before the strict parse, so their position is not
// checked.
std::optional<double> FinanceAmount(const QString &typed)
{
    QString t = typed.trimmed();
    t.remove(QLatin1Char(','));
    return StrToFloatStrict(t);
}

// The trimmed id is converted to an integer for the key parameter; text that is not a number
// converts to 0.
QString FinanceStoredStatus(Db &db, const FinanceKindDef &def, const QString &id)
{
    return GetFieldValue(db, tableOf(def), QStringLiteral("FBillStatus"), byKey(def),
                         {id.trimmed().toLongLong()})
        .trimmed();
}

// An unsaved id returns empty without querying the database.
QString FinanceSaveStatusRefusal(Db &db, const FinanceKindDef &def, const QString &id)
{
    return isNew(id) ? QString() : statusRefusal(FinanceStoredStatus(db, def, id));
}

// The checks stop at the first failure. Each refusal carries a field name such as edamount as its
// third value, except the status refusal, which leaves it empty.
BillSaveRefusal CheckFinanceDoc(Db &db, const FinanceKindDef &def, const FinanceDoc &doc)
{
    if (const QString refusal = FinanceSaveStatusRefusal(db, def, doc.id); !refusal.isEmpty())
        return {refusal, false, QString()};
    if (def.hasCustomer && doc.customer.trimmed().isEmpty())
        return {QStringLiteral("必须输入【客户名称】！"), false, QStringLiteral("edcs")};
    if (doc.billNo.trimmed().isEmpty())
        return {QStringLiteral("必须输入") + label(def.numberLabel) + QStringLiteral("！"), false,
                QStringLiteral("edBillNo")};
    if (doc.amount.trimmed().isEmpty())
        return {QStringLiteral("必须输入") + label(def.amountLabel) + QStringLiteral("！"), false,
                QStringLiteral("edamount")};
    // This is reached only with a non-empty amount, so this message means the text did not parse,
    // not that it was missing.
    if (!FinanceAmount(doc.amount))
        return {label(def.amountLabel) + QStringLiteral("输入有误！"), false,
                QStringLiteral("edamount")};
    return {};
}

FinanceSaveResult SaveFinanceDoc(Db &db, const FinanceKindDef &def, const FinanceDoc &doc)
{
    FinanceSaveResult result;
    result.refusal = CheckFinanceDoc(db, def, doc);
    if (!result.refusal.message.isEmpty())
        return result;
    // The dereference relies on CheckFinanceDoc having already refused any amount that does not
    // parse.
    double amount = *FinanceAmount(doc.amount);
    // For the expense the typed sign is ignored: 250 and -250 are both stored as -250.
    if (def.storedNegative)
        amount = -std::fabs(amount);
    amount += 0.0; // never a stored -0

    const BillTraits &t = def.traits;
    const QString table = tableOf(def);
    const bool fresh = isNew(doc.id);
    const auto text = [](const QString &s) { return NotNullText(s.trimmed()); };

    // The columns every kind writes, then the receipt's own.
    QStringList columns = {QStringLiteral("fdate"),       QStringLiteral("fzbbillno"),
                           QStringLiteral("faccount"),    QStringLiteral("fjingshou"),
                           QStringLiteral("fmemo"),       QStringLiteral("fstyle"),
                           QStringLiteral("FBillStatus"), QStringLiteral("famount")};
    // Values follow the order of columns, and every later append adds a column and its value
    // together so the placeholders line up. Each save writes the not-printed status, whatever the
    // status was before.
    Params values = {doc.date.trimmed(),
                     text(doc.zbBillNo),
                     text(doc.account),
                     text(doc.handler),
                     text(doc.memo),
                     text(doc.style),
                     QString::fromUtf8(kStatusNotPrinted),
                     amount};
    if (def.hasCustomer) {
        columns << QStringLiteral("fcs") << QStringLiteral("FInvoiceNo")
                << QStringLiteral("fcontractno") << QStringLiteral("foutstockno")
                << QStringLiteral("fyewuyuan");
        values << text(doc.customer) << text(doc.invoiceNo) << text(doc.contractNo)
               << text(doc.outStockNo) << text(doc.salesman);
    }

    // These are assigned inside the action and read after it. The lambda may run more than once,
    // so each run starts by clearing the refusal.
    QString id, billNo, refusal;
    // One stamp is made per call, before the action, so every attempt writes the same stamp that
    // the result returns.
    const QString stamp = NewSaveStamp();
    columns << QStringLiteral("FSaveStamp");
    values << stamp;
    WriteActionOptions options;
    // A bill-number clash counts as retryable. Because the lambda draws id and number again on
    // each run, a retry uses fresh ones.
    options.retryAlso = IsBillNoConflict;
    RunWriteAction(
        db,
        [&] {
            refusal.clear();
            // The lock comes before the id, number and stored row are read, so those reads and the
            // write below run under it.
            db.lockTable(table);
            if (fresh) {
                id = GetNextID(db, table, keyOf(def), QString());
                billNo = GetNewBillNo(db, t.billKind, QString());
                // The shared lists are copied before appending, so a retried attempt starts from
                // the unextended columns and values.
                QStringList cols = columns;
                Params vals = values;
                cols << keyOf(def) << QStringLiteral("fbillno") << QStringLiteral("fzhidan")
                     << QStringLiteral("ftype");
                vals << id.toLongLong() << billNo << text(doc.maker) << t.fType;
                // One "?" is built per column: a receipt writes 18 columns and a voucher 13.
                db.exec(QStringLiteral("insert into ") + table + QLatin1Char('(') +
                            cols.join(QLatin1Char(',')) + QStringLiteral(") values(") +
                            QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                            QLatin1Char(')'),
                        vals);
            } else {
                // Re-serialising normalises the id, e.g. " 042" becomes "42", and this is the id
                // the result returns.
                id = QString::number(doc.id.trimmed().toLongLong());
                // The row as stored now: printed or voided elsewhere since the window looked,
                // gone, saved elsewhere or another document under the id, it is not written
                // over.
                Query q = db.query(QStringLiteral("select FBillStatus, fbillno, FSaveStamp from ") +
                                       table + byKey(def) + QStringLiteral(" and ftype=?"),
                                   {id.toLongLong(), t.fType});
                // The where clause also matches ftype, so a row of another kind under the same id
                // counts as not found.
                StoredBillIdentity stored;
                if (q.next())
                    stored = {true, q.text(1), q.text(2)};
                // The status is checked only for a found row; a missing row goes straight to
                // StaleBillRefusal with found false.
                if (stored.found)
                    refusal = statusRefusal(q.text(0).trimmed());
                if (refusal.isEmpty())
                    refusal = StaleBillRefusal(stored, doc.loadedStamp);
                // Returning here ends the lambda without writing; the refusal is reported after
                // the action.
                if (!refusal.isEmpty())
                    return;
                // Neither fbillno nor fzhidan is among the update columns, so the stored number
                // and maker stay and doc.billNo is not written.
                billNo = stored.billNo;
                Params vals = values;
                vals << id.toLongLong();
                // Joining with "=?," turns the list [fdate, famount] into "fdate=?,famount", and
                // the trailing "=?" closes the last column. The id appended to the values binds
                // the key placeholder of the where clause.
                db.exec(QStringLiteral("update ") + table + QStringLiteral(" set ") +
                            columns.join(QStringLiteral("=?,")) + QStringLiteral("=?") + byKey(def),
                        vals);
            }
            // The log entry is written inside the same action, so it is kept or lost together with
            // the row.
            WriteOperationLog(db, t.captionText(), QStringLiteral("保存"), billNo);
        },
        options);
    if (!refusal.isEmpty()) {
        result.refusal = {refusal, false, QString()};
        return result;
    }
    result.saved = true;
    result.id = id;
    result.billNo = billNo;
    result.saveStamp = stamp;
    return result;
}

bool LoadFinanceDoc(Db &db, const FinanceKindDef &def, const QString &id, FinanceDoc &doc)
{
    Query q = db.query(QStringLiteral("select * from ") + tableOf(def) + byKey(def) +
                           QStringLiteral(" and ftype=?"),
                       {id.trimmed().toLongLong(), def.traits.fType});
    if (!q.next())
        return false;
    // The document is reset first, so fields from an earlier load, such as a receipt's customer,
    // do not survive into this one.
    doc = FinanceDoc();
    doc.id = q.text(keyOf(def));
    doc.date = q.text(QStringLiteral("fdate"));
    doc.billNo = q.text(QStringLiteral("fbillno"));
    doc.zbBillNo = q.text(QStringLiteral("fzbbillno"));
    doc.account = q.text(QStringLiteral("faccount"));
    doc.style = q.text(QStringLiteral("fstyle"));
    doc.maker = q.text(QStringLiteral("fzhidan"));
    doc.handler = q.text(QStringLiteral("fjingshou"));
    doc.memo = q.text(QStringLiteral("fmemo"));
    // This stamp is what a later save compares against the stored one.
    doc.loadedStamp = q.text(QStringLiteral("FSaveStamp"));
    // The expense's negative stored amount is shown as its absolute value, e.g. -250 shows as 250.
    // The other kinds show the column text as stored.
    doc.amount = def.storedNegative ? FloatToStr(std::fabs(q.number(QStringLiteral("famount"))))
                                    : q.text(QStringLiteral("famount"));
    if (def.hasCustomer) {
        doc.customer = q.text(QStringLiteral("fcs"));
        doc.invoiceNo = q.text(QStringLiteral("FInvoiceNo"));
        doc.contractNo = q.text(QStringLiteral("fcontractno"));
        doc.outStockNo = q.text(QStringLiteral("foutstockno"));
        doc.salesman = q.text(QStringLiteral("fyewuyuan"));
    }
    return true;
}

QString FinancePreNext(Db &db, const FinanceKindDef &def, const QString &current, int direction)
{
    const QString key = keyOf(def);
    QString field, where;
    Params params = {def.traits.fType};
    // From an unsaved document both directions ask for the highest key of the kind.
    if (isNew(current)) {
        field = QStringLiteral("max(") + key + QLatin1Char(')');
        where = QStringLiteral(" where ftype=?");
    } else {
        // Direction 1 takes the largest key below current, and any other value the smallest above
        // it. With keys 3, 7 and 9, from 7 these give 3 and 9.
        field = (direction == 1 ? QStringLiteral("max(") : QStringLiteral("min(")) + key +
                QLatin1Char(')');
        where = QStringLiteral(" where ftype=? and ") + key +
                (direction == 1 ? QStringLiteral("<?") : QStringLiteral(">?"));
        params << current.trimmed().toLongLong();
    }
    const QString id = GetFieldValue(db, tableOf(def), field, where, params);
    // An empty aggregate result means there is no neighbour, and it is returned as "-999".
    return id.isEmpty() ? QStringLiteral("-999") : id;
}

FinanceListStatement FinanceListSql(Db &db, const FinanceKindDef &def, const QString &from,
                                    const QString &to)
{
    return FinanceListSql(def, FinanceLayoutFields(db, def), from, to);
}

QStringList FinanceLayoutFields(Db &db, const FinanceKindDef &def)
{
    // Reads the visible grid columns of the kind's grid key from picxGridsetting, in display
    // order.
    Query q = db.query(QStringLiteral("select ffieldname from picxGridsetting where ftablename=? "
                                      "and fhide=0 order by findex asc"),
                       {QString::fromLatin1(def.traits.gridKey)});
    QStringList layoutFields;
    while (q.next())
        layoutFields << q.text(0);
    return layoutFields;
}

FinanceListStatement FinanceListSql(const FinanceKindDef &def, const QStringList &layoutFields,
                                    const QString &from, const QString &to)
{
    FinanceListStatement s;
    // When the catalogue lacks the table, every layout field becomes NULL, though the required
    // columns below are still appended.
    const TableDef *table = FindTableDef(tableOf(def));
    QStringList read;
    for (const QString &field : layoutFields) {
        const ColumnDef *c = table ? table->column(field.trimmed()) : nullptr;
        // Only the catalogue's names become statement text; a field the table lacks stays empty.
        s.fields << (c ? c->name : QStringLiteral("NULL"));
        // Only real columns are recorded, so the check below adds a required column whenever the
        // layout does not already select it.
        if (c)
            read << c->name;
    }
    // The window opens a document by its key, shown or not; its commands act on the document
    // as listed, known by its number and save stamp (base/SaveStamp.h).
    for (const QString &needed :
         {keyOf(def), QStringLiteral("fbillno"), QStringLiteral("FSaveStamp")})
        if (!read.contains(needed, Qt::CaseInsensitive))
            s.fields << needed;
    // Rows are ordered by date, then by customer for receipts, then by key, so equal dates list in
    // key order.
    s.sql = QStringLiteral("select ") + s.fields.join(QLatin1Char(',')) + QStringLiteral(" from ") +
            tableOf(def) +
            QStringLiteral(" where ftype=? and fdate>=? and fdate<=? order by fdate asc") +
            (def.hasCustomer ? QStringLiteral(",fcs asc") : QString()) + QLatin1Char(',') +
            keyOf(def) + QStringLiteral(" asc");
    // Parameter order follows the where clause: ftype, then from, then to.
    s.params = {def.traits.fType, from, to};
    return s;
}

// Only non-empty contracts are taken, and both sums look the number up in the contract column.
QStringList OpenContractsOfCustomer(Db &db, const QString &customer)
{
    return pruned(db,
                  QStringLiteral("select distinct fcontractno as k from cqsalebill where fcs=? "
                                 "and fcontractno<>''"),
                  {customer}, "fcontractno", "fcontractno");
}

// Only non-empty invoices are taken, and both sums look the number up in the invoice column.
QStringList OpenInvoicesOfCustomer(Db &db, const QString &customer)
{
    return pruned(db,
                  QStringLiteral("select distinct finvoiceno as k from cqsalebill where fcs=? "
                                 "and finvoiceno<>''"),
                  {customer}, "finvoiceno", "finvoiceno");
}

// Note numbers are summed from fbillno for sales and from foutstockno for receipts. No
// empty-number filter is applied here.
QStringList OpenNotesOfCustomer(Db &db, const QString &customer)
{
    return pruned(db, QStringLiteral("select distinct fbillno as k from cqsalebill where fcs=?"),
                  {customer}, "fbillno", "foutstockno");
}

// The source takes two parameters, bound in the order customer, invoice.
QStringList OpenContractsOfInvoice(Db &db, const QString &customer, const QString &invoice)
{
    return pruned(db,
                  QStringLiteral("select distinct fcontractno as k from cqsalebill where fcs=? "
                                 "and finvoiceno=?"),
                  {customer, invoice}, "fcontractno", "fcontractno");
}

// Every contract's notes are listed, with no balance check.
QStringList NotesOfContract(Db &db, const QString &contract)
{
    return column(db.query(QStringLiteral("select distinct fbillno from cqsalebill where "
                                          "fcontractno=? order by fbillno"),
                           {contract}));
}

QStringList FinanceHandlers(Db &db, const FinanceKindDef &def)
{
    return column(db.query(QStringLiteral("select distinct fjingshou from ") + tableOf(def) +
                           QStringLiteral(" where fjingshou<>'' order by fjingshou")));
}

QStringList ReceiptSalesmen(Db &db)
{
    return column(db.query(QStringLiteral("select distinct fyewuyuan from cqsaleshoukuan where "
                                          "fyewuyuan<>'' order by fyewuyuan")));
}

QStringList FinanceAccounts(Db &db)
{
    return column(db.query(QStringLiteral("select faccount from cqcwaccount order by FItemID")));
}

// The expense kind reads the items typed 支出, and every other kind those typed 收入.
QStringList FinanceItems(Db &db, const FinanceKindDef &def)
{
    return column(db.query(
        QStringLiteral("select fname from cqcwszitem where ftype=? order by FItemID asc"),
        {def.kind == FinanceKind::Expense ? QStringLiteral("支出") : QStringLiteral("收入")}));
}

} // namespace vorda
