/*
 * Reads everything a bill print needs from the database, driven by a fixed table of bill kinds.
 * FindBillPrintKind looks a kind up in that table, and BillPrintView picks the view for a price
 * option. BillPrintStatement builds a select that puts the print parameters ahead of the view's
 * columns, and ReadBillPrintRows runs it. ReadBillPrintValues adds the boxed digits of the total
 * and, for kind 103, the delivery-note figures. The marking and refusal functions pass the kind's
 * table and key column on to the stamping and identity checks.
 */
#include "printing/BillPrint.h"

#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/MiscRoutines.h"
#include "base/MoneyText.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/PrintStamp.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

#include <QDate>

namespace vorda {

namespace {

// Built once on first use. The pointers that FindBillPrintKind returns point into this static
// table and stay valid for the program's life. Kind 103 has a blank view and kind 105 has none, so
// a blank 105 prints without rows.
const std::vector<BillPrintKind> &kinds()
{
    static const std::vector<BillPrintKind> table = {
        {103,
         {"pntSaleBill", "pntSaleBillNoPrice", "pntSaleBillNoPriceNoAmount"},
         "piNullPntTable",
         true,
         "cqsalebill",
         "FInterID",
         true},
        {105,
         {"pntSaleBill", "pntSaleBillNoPrice", "pntSaleBillNoPriceNoAmount"},
         nullptr,
         true,
         "cqsalebill",
         "FInterID",
         true},
        {102,
         {"pntOrderBill", "pntOrderBillNoPrice", "pntOrderBillNoPriceNoAmount"},
         nullptr,
         true,
         "cqorderbill",
         "FInterID",
         false},
        {1,
         {"pntStockBill", "pntStockBillNoPrice", "pntStockBillNoPriceNoAmount"},
         nullptr,
         true,
         "cqstockbill",
         "FInterID",
         false},
        {2,
         {"pntStockBill", "pntStockBillNoPrice", "pntStockBillNoPriceNoAmount"},
         nullptr,
         true,
         "cqstockbill",
         "FInterID",
         false},
        // A receipt and a voucher have one view whatever the option, blank bills included.
        {104,
         {"pntSaleShouKuan", "pntSaleShouKuan", "pntSaleShouKuan"},
         "pntSaleShouKuan",
         false,
         "cqsaleshoukuan",
         "FInterID",
         false},
        {150,
         {"pntPiperFinance", "pntPiperFinance", "pntPiperFinance"},
         "pntPiperFinance",
         false,
         "piperfinance",
         "FItemID",
         false},
        {151,
         {"pntPiperFinance", "pntPiperFinance", "pntPiperFinance"},
         "pntPiperFinance",
         false,
         "piperfinance",
         "FItemID",
         false},
    };
    return table;
}

// A figure as the bill tables and the balance routines give it: thousands separators dropped,
// empty as 0.
double figure(const QString &text)
{
    // For example, " 1,234.50 " becomes "1234.50", which gives 1234.5.
    return StrToNum(text.trimmed().remove(QLatin1Char(',')));
}

// The balance routines take a date even where they do not use it.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const BillPrintKind *FindBillPrintKind(int kind)
{
    // A linear search over the table that returns the first entry with a matching kind.
    for (const BillPrintKind &k : kinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

QString BillPrintView(int kind, int option, bool multiBillRun)
{
    const BillPrintKind *k = FindBillPrintKind(kind);
    if (!k)
        return QString();
    // Options 0 to 2 index `views`, so kind 102 with option 1 gives pntOrderBillNoPrice. Option 3,
    // or any value outside the range, falls through to the blank handling.
    if (option >= PrintAllData && option <= PrintNoPriceNoAmount)
        return QString::fromLatin1(k->views[option]);
    // A blank bill of a multi-bill run would print the same empty form once per bill.
    if (multiBillRun)
        return QString();
    // Kind 104 with option 3 gives pntSaleShouKuan, the same view as its other options. Kind 105
    // gives "".
    return k->blankView ? QString::fromLatin1(k->blankView) : QString();
}

std::pair<QString, Params> BillPrintStatement(Db &db, int kind, int option, qint64 id,
                                              bool multiBillRun, QHash<QString, QString> *renamed)
{
    const QString view = BillPrintView(kind, option, multiBillRun);
    if (view.isEmpty())
        return {};
    const BillPrintKind *k = FindBillPrintKind(kind);
    const PrintParaSql para = GetPrintParaSQL(db);
    if (renamed)
        *renamed = para.renamed;
    // para.sql sits between select and *, so the parameter columns come before the view's columns.
    QString sql = QStringLiteral("select ") + para.sql + QStringLiteral(" * from ") + view;
    Params params = para.params;
    // The blank delivery note is one empty row, whatever the bill.
    const bool blank = option == PrintBlankBill && view != QLatin1String(k->views[0]);
    if (!blank) {
        sql += QStringLiteral(" where 单据内码=?");
        params << id;
        if (k->ordered)
            sql += QStringLiteral(" order by 序号");
    }
    return {sql, params};
}

ReportRows ReadBillPrintRows(Db &db, int kind, int option, qint64 id, bool multiBillRun,
                             const QStringList &onlyColumns)
{
    QHash<QString, QString> renamed;
    const auto [sql, params] = BillPrintStatement(db, kind, option, id, multiBillRun, &renamed);
    // A kind or option with no view yields rows with no columns, and no query is run.
    if (sql.isEmpty())
        return ReportRows();
    Query q = db.query(sql, params);
    return ReportRows::fromQuery(q, onlyColumns, renamed);
}

std::vector<std::pair<QString, QString>> BoxedDigits(double amount)
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString &entry : MoneyToChineseDigitList(amount)) {
        // Each entry is split at its first comma: the part after the comma becomes the parameter
        // name and the part before it the value. Entries with no comma, or with a comma first, are
        // skipped.
        const qsizetype comma = entry.indexOf(QLatin1Char(','));
        if (comma > 0)
            out.emplace_back(entry.mid(comma + 1), entry.left(comma));
    }
    return out;
}

DeliveryNoteFigures ReadDeliveryNoteFigures(Db &db, qint64 id)
{
    DeliveryNoteFigures f;
    const QString table = QStringLiteral("cqsalebill");
    const QString byId = QStringLiteral(" where FInterID=?");
    const QString customer = GetFieldValue(db, table, QStringLiteral("FCS"), byId, {id});
    f.receipt = figure(GetFieldValue(db, table, QStringLiteral("FSelfShoukuanAmount"), byId, {id}));
    f.total = figure(GetFieldValue(db, table, QStringLiteral("sum(FAmount)"), byId, {id}));
    // Walked back from this bill along the customer's bills, under any spelling of the customer
    // (ASCII letter case aside): the nearest one ends the search.
    const QStringList spellings = CustomerSpellings(db, NotNullText(customer));
    QString sameCustomer = QStringLiteral("FCS in (?");
    Params params = {spellings.front()};
    for (qsizetype i = 1; i < spellings.size(); ++i) {
        sameCustomer += QStringLiteral(",?");
        params << spellings[i];
    }
    // The values follow the placeholders in order: the spellings, then the bill id for FInterID<?,
    // then the void status. A null status is compared as '' so it never counts as void.
    params << id << QString::fromUtf8(kStatusVoid);
    // The highest FInterID below this bill with ftype=1 that is not void, that is, the nearest
    // earlier delivery note.
    const QString previous = GetSQLValue(
        db,
        QStringLiteral("select FInterID from cqsalebill where ") + sameCustomer +
            QStringLiteral(") and FInterID<? and ftype=1 and "
                           "coalesce(FBillStatus,'')<>? order by FInterID desc limit 1"),
        params);
    // With no earlier bill, previousTotal and previousOpen stay 0.
    if (!previous.isEmpty()) {
        const qint64 p = previous.toLongLong();
        f.previousTotal =
            figure(GetFieldValue(db, table, QStringLiteral("sum(FAmount)"), byId, {p}));
        const QString number = GetFieldValue(db, table, QStringLiteral("FBillNo"), byId, {p});
        // The open balance of the previous bill is looked up by its bill number, not its key.
        f.previousOpen = figure(GetReceivableBalance(db, number, ReceivableBill, today()));
    }
    f.receivable =
        figure(GetReceivableBalance(db, customer.trimmed(), ReceivableCustomer, today()));
    return f;
}

std::vector<std::pair<QString, double>> DeliveryNoteFigureParameters(const DeliveryNoteFigures &f)
{
    // For example, receivable 500, total 120 and receipt 30 give 不含本单 380, 不含本次收款 530 and both
    // excluded 410.
    const double withoutBill = f.receivable - f.total;
    return {
        {QStringLiteral("本单总金额"), f.total},
        {QStringLiteral("客户应收额"), f.receivable},
        {QStringLiteral("不含本单客户应收额"), withoutBill},
        {QStringLiteral("上单总金额"), f.previousTotal},
        {QStringLiteral("上单未收款"), f.previousOpen},
        {QStringLiteral("本次收款"), f.receipt},
        {QStringLiteral("不含本次收款客户应收额"), f.receivable + f.receipt},
        {QStringLiteral("不含本次收款不含本单客户应收额"), withoutBill + f.receipt},
    };
}

BillPrintValues ReadBillPrintValues(Db &db, int kind, qint64 id)
{
    BillPrintValues v;
    const BillPrintKind *k = FindBillPrintKind(kind);
    if (!k)
        return v;
    // The sum of absolute amounts, so lines of 100 and -40 give 140 rather than 60. Kinds 150 and
    // 151 match on FItemID, the others on FInterID.
    const QString total = GetSQLValue(db,
                                      QStringLiteral("select sum(ABS(FAmount)) from ") +
                                          QLatin1String(k->table) + QStringLiteral(" where ") +
                                          QLatin1String(k->keyColumn) + QStringLiteral("=?"),
                                      {id});
    v.texts = BoxedDigits(figure(total));
    // Only kind 103 gets the figures; kind 105 shares its views but not these.
    if (kind == 103)
        v.numbers = DeliveryNoteFigureParameters(ReadDeliveryNoteFigures(db, id));
    return v;
}

bool MarkPrintedByKind(Db &db, int kind, const ShownBill &printed, const QString &user,
                       const QString &now, QString *refusal)
{
    const BillPrintKind *k = FindBillPrintKind(kind);
    if (!k)
        return false;
    // stampPrinter decides whether the user and the time go into the stamp.
    return MarkDocumentPrinted(db, k->table, k->keyColumn, k->stampPrinter, printed, user, now, 0,
                               refusal);
}

bool RecordPrintSent(Db &db, int kind, const ShownBill *printed, const PrintLog *log,
                     const QString &user, const QString &now, QString *refusal)
{
    bool marked = false;
    // The stamp and the log entry share one write action. The entry is written even when `printed`
    // is null or the marking returns false.
    RunWriteAction(db, [&] {
        marked = printed && MarkPrintedByKind(db, kind, *printed, user, now, refusal);
        if (log)
            WriteOperationLog(db, log->module, log->action, log->memo);
    });
    return marked;
}

QString PrintedBillRefusal(Db &db, int kind, const ShownBill &shown, BillAct act)
{
    const BillPrintKind *k = FindBillPrintKind(kind);
    if (!k)
        return QString();
    return ShownBillRefusal(db, k->table, k->keyColumn, 0, shown, act);
}

} // namespace vorda
