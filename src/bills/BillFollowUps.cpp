#include "bills/BillFollowUps.h"

#include "base/Balances.h"
#include "base/BillNo.h"
#include "base/BillStatus.h"
#include "base/Numbers.h"
#include "base/OutQty.h"
#include "base/Permission.h"
#include "base/ProductPrice.h"
#include "base/SaveStamp.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "bills/LineLinks.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <map>

namespace vorda {

namespace {

// The receipt date argument of the bill's own balance: mode 4 does not use it.
const char *const kAnyDate = "2013-05-07";

// Whether a saved line of the document names an order line it quotes (a quote id that reads
// as a number other than 0).
bool DocumentQuotesOrders(const BillSaveContext &c)
{
    const int column = c.document.columnOf(QStringLiteral("FQuoteInterID"));
    if (column < 0 || !c.savedLines)
        return false;
    for (int line : *c.savedLines) {
        const QString id = c.document.lines[size_t(line)].cells[size_t(column)].trimmed();
        if (!id.isEmpty() && StrToNum(id) != 0)
            return true;
    }
    return false;
}

} // namespace

std::vector<DerivedLineValues> OrderQtyValues(Db &db, const QString &orderNo, qint64 billId,
                                              const WrittenLines &lines)
{
    if (orderNo.isEmpty() || billId <= 0)
        return {};
    QString byNumber;
    const QString which = SysParas.GENERALORDERNO.trimmed();
    if (which == QLatin1String("0"))
        byNumber = QStringLiteral("FBillNo");
    else if (which == QLatin1String("1"))
        byNumber = QStringLiteral("FZBBillNo");
    else
        return {}; // the setting names no number: no order line matches, the columns stay empty

    const auto text = [&lines](size_t row, const char *column) {
        const QVariant v = lines.value(row, QString::fromLatin1(column));
        return v.isNull() ? QString() : v.toString();
    };
    const auto number = [](const QString &stored) {
        bool ok = false;
        const double v = StrToNum(stored, &ok);
        return ok ? v : 0.0;
    };
    // Every line of the order, and every note line under its number up to this note (of any
    // type, this note's lines included; a void note delivered nothing), folded by the matching
    // rule: what was ordered and what was delivered so far of each product.
    QHash<QString, double> ordered, delivered;
    {
        // Both in one statement: the order's lines (0), then the note lines under its number
        // (1). The note's own lines are not written yet (a re-save has removed its old ones).
        Query q = db.query(QStringLiteral("select 0 as k,FName,FXinghao,FGuige,FQty,FInterID,"
                                          "FEntryID from cqorderbill where ") +
                               byNumber +
                               QStringLiteral("=? union all select 1,FName,FXinghao,FGuige,FQty,"
                                              "FInterID,FEntryID from cqsalebill where "
                                              "FOrderNo=? and FInterID<=? and "
                                              "coalesce(FBillStatus,'')<>? order by 1,6,7"),
                           {orderNo, orderNo, billId, QString::fromUtf8(kStatusVoid)});
        while (q.next()) {
            const QString key = OrderLineKey(q.text(1), q.text(2), q.text(3));
            bool ok = false;
            const double qty = StrToNum(q.text(4), &ok);
            // Of two order lines of one product the later one counts, as the statements of the
            // original ran one after the other.
            if (q.value(0).toInt() == 0)
                ordered.insert(key, ok ? qty : 0.0);
            else
                delivered[key] += ok ? qty : 0.0;
        }
    }
    std::vector<QString> keys(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (text(i, "FOrderNo") != orderNo)
            continue;
        keys[i] = OrderLineKey(text(i, "FName"), text(i, "FXinghao"), text(i, "FGuige"));
        delivered[keys[i]] += number(text(i, "FQty"));
    }
    // A line that matches no order line keeps both columns empty: the save does not carry them
    // over from a stored line.
    const QVariant none(QMetaType::fromType<double>());
    DerivedLineValues orderQty{QStringLiteral("FOrderQty"), std::vector<QVariant>(lines.size())};
    DerivedLineValues outQty{QStringLiteral("FOrderOutQty"), std::vector<QVariant>(lines.size())};
    for (size_t i = 0; i < lines.size(); ++i) {
        orderQty.values[i] = outQty.values[i] = none;
        if (keys[i].isNull())
            continue;
        const auto o = ordered.constFind(keys[i]);
        if (o != ordered.constEnd())
            orderQty.values[i] = *o;
        outQty.values[i] = delivered.value(keys[i]); // the line itself counts
    }
    return {orderQty, outQty};
}

QString OrderLineKey(const QString &name, const QString &model, const QString &guige)
{
    return name.trimmed().toUpper() + QChar(0x1f) + model.trimmed().toUpper() + QChar(0x1f) +
           guige.trimmed().toUpper();
}

void MakeAutoStockBill(Db &db, qint64 billId, const QString &billNo, const AutoStockBill &kind)
{
    // Its key and number are drawn while no other writer of stock bills can draw them.
    db.lockTable(QStringLiteral("cqstockbill"));
    const qint64 id =
        GetNextID(db, QStringLiteral("cqstockbill"), QStringLiteral("FInterID"), QString())
            .toLongLong();
    const QString number = GetNewBillNo(db, kind.billKind, QString());
    // A save writes FOutQty with the lines; only a line that differs is written again.
    if (!kind.outQtyWritten)
        db.exec(QStringLiteral("update cqsalebill set FOutQty=FQty where FInterID=? and "
                               "ftype=? and ((FOutQty is null)<>(FQty is null) or "
                               "FOutQty<>FQty)"),
                {billId, kind.sourceType});
    // Whatever stands behind the sales bill: its id is unique over both kinds of sales bill.
    db.exec(QStringLiteral("delete from cqstockbill where fautoid=?"), {billId});

    // The stock lines made from the bill's lines in one statement. Texts as the lines hold
    // them, NULL as empty; code, description, colour and packing trimmed and one blank when
    // empty; quantities, amounts and weights negated (an empty one is 0, never -0).
    const auto blank = [&db](const char *c) {
        return QStringLiteral("coalesce(nullif(") +
               db.sqlTrimmed(QStringLiteral("coalesce(%1,'')").arg(QString::fromLatin1(c))) +
               QStringLiteral(",''),' ')");
    };
    const auto text = [](const char *c) {
        return QStringLiteral("coalesce(%1,'')").arg(QString::fromLatin1(c));
    };
    const auto negated = [](const char *c) {
        return QStringLiteral("0-coalesce(%1,0)").arg(QString::fromLatin1(c));
    };
    const bool withPrices = kind.withPrices;
    QStringList columns{"finterid", "fentryid", "ftype", "fbillno", "fdate",  "fbianma", "Fname",
                        "fxinghao", "fguige",   "fqty",  "funit",   "fcolor", "fpack",   "fstock"};
    QStringList values{QStringLiteral("?"), QStringLiteral("fentryid"),
                       QStringLiteral("?"), QStringLiteral("?"),
                       QStringLiteral("?"), blank("fbianma"),
                       blank("Fname"),      text("fxinghao"),
                       text("fguige"),      negated("fqty"),
                       text("funit"),       blank("fcolor"),
                       blank("fpack"),      text("fstock")};
    if (withPrices) {
        columns << QStringLiteral("fprice") << QStringLiteral("famount");
        values << QStringLiteral("coalesce(fprice,0)") << negated("famount");
    }
    columns << QStringLiteral("fzhidan") << QStringLiteral("FSaleInterID")
            << QStringLiteral("FSaleEntryID") << QStringLiteral("fbatchno")
            << QStringLiteral("FStockPlace") << QStringLiteral("FWeight");
    values << QStringLiteral("?") << QStringLiteral("finterid") << QStringLiteral("fentryid")
           << text("fbatchno") << QStringLiteral("''") << negated("fweight");
    for (const char *g : {"fguige1", "fguige2", "fguige3", "fguige4", "fguige5"}) {
        columns << QString::fromLatin1(g);
        values << text(g);
    }
    if (!withPrices)
        for (const char *t : {"FTDQty1", "FTDQty2", "FTDQty3", "FTDQty4"}) {
            columns << QString::fromLatin1(t);
            values << QStringLiteral("coalesce(%1,0)").arg(QString::fromLatin1(t));
        }
    columns << QStringLiteral("fautoid") << QStringLiteral("FBillStatus") << QStringLiteral("fmemo")
            << QStringLiteral("FSaveStamp");
    values << QStringLiteral("finterid") << QStringLiteral("?") << QStringLiteral("?")
           << QStringLiteral("?");

    const QString today = QDate::currentDate().toString(QLatin1String(kShortDateFormat));
    db.exec(QStringLiteral("insert into cqstockbill(") + columns.join(QLatin1Char(',')) +
                QStringLiteral(") select ") + values.join(QLatin1Char(',')) +
                QStringLiteral(" from cqsalebill where FInterID=? and ftype=?"),
            {id, kind.stockType, number, today, NotNullText(SysParas.UserName),
             QStringLiteral("已打印"),
             QString::fromUtf8(kind.memoSource) + billNo + QStringLiteral("自动生成"),
             NewSaveStamp(), billId, kind.sourceType});
}

DerivedLineValues WholeQtyMoved(const WrittenLines &lines)
{
    DerivedLineValues outQty{QStringLiteral("FOutQty"), {}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const QVariant qty = lines.value(i, QStringLiteral("FQty"));
        outQty.values.push_back(qty.isNull() ? QVariant(QMetaType::fromType<double>()) : qty);
    }
    return outQty;
}

void MakeOutStockBill(Db &db, qint64 billId, const QString &billNo, bool outQtyWritten)
{
    MakeAutoStockBill(db, billId, billNo,
                      {1, 2, BillKindStockOut, "由销售送货单:",
                       SysParas.SSHAUTOPRICE != QLatin1String("0"), outQtyWritten});
}

BillSaveResult SaveDeliveryNote(Db &db, const BillDocument &document)
{
    QList<qint64> quotedBefore;
    BillSaveOptions options;
    // The order quantities come from the order, what has gone out from the goods-out lines; the
    // amount paid and the last receipt date, which the customer statement writes, are the
    // note's and stay on its first line.
    options.derivedColumns = {QStringLiteral("FOrderQty"), QStringLiteral("FOrderOutQty"),
                              QStringLiteral("FOutQty")};
    options.firstLineColumns = {QStringLiteral("FAleadyPayAmount"), QStringLiteral("FLastPayDate")};
    // The goods-out bill is drawn, and the goods-out lines' links are moved, with the stock
    // table locked, taken before the sales table as every writer of both takes them.
    options.lockFirst = {QStringLiteral("cqstockbill")};
    options.beforeLines = [&quotedBefore](Db &d, qint64 id) {
        // The orders the lines quoted before they are replaced: a line removed from the note no
        // longer counts as delivered on its order.
        quotedBefore = QuotedOrderIds(d, id);
    };
    options.derivedValues = [](Db &d, const BillSaveContext &c, const WrittenLines &lines) {
        std::vector<DerivedLineValues> out = OrderQtyValues(
            d, c.document.header.value(QStringLiteral("forderno")).trimmed(), c.interId, lines);
        // What the goods-out bill made below takes out: every line's quantity.
        if (SysParas.SSHAUTO == QLatin1String("1"))
            out.push_back(WholeQtyMoved(lines));
        return out;
    };
    // A line a goods-out bill ships stays on the note; under SSHAUTO "1" the note's own
    // goods-out bill is written again from the lines as saved and holds nothing back.
    options.check = [](Db &d, const BillSaveContext &c) {
        return DroppedLinkedLine(d, SaleShipLinks(), c, SysParas.SSHAUTO == QLatin1String("1"))
            .value_or(BillSaveRefusal{});
    };
    options.followUps = [&quotedBefore](Db &d, const BillSaveContext &c) {
        const auto header = [&c](const char *column) {
            return c.document.header.value(QString::fromLatin1(column).toLower()).trimmed();
        };
        // The goods-out lines follow the note's lines to their new numbers before the shipped
        // quantities are counted from them.
        MoveLineLinks(d, SaleShipLinks(), c);
        if (SysParas.SSHAUTO == QLatin1String("1"))
            MakeOutStockBill(d, c.interId, c.billNo, /*outQtyWritten=*/true);
        else
            UpdateSaleBillOutQty(d, {c.interId});
        // A new note's lines hold the quotes the document gives them and nothing else: with
        // none there, nothing is read back.
        QList<qint64> orders = quotedBefore;
        if (!c.created || DocumentQuotesOrders(c))
            orders += QuotedOrderIds(d, c.interId);
        std::sort(orders.begin(), orders.end());
        orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
        UpdateOrderOutQty(d, orders);
        if (SysParas.AUTOSAVECSINFO == QLatin1String("1"))
            AutoSaveCustomer(d, header("fcs"), header("fcsbianma"), header("fcsaddress"),
                             header("fcsphone"), header("fcsfax"), header("fcslinker"));
        quotedBefore.clear(); // a run of the save again starts afresh
    };
    return SaveBill(db, DeliveryNoteTraits(), document, options);
}

BillSaveRefusal CheckReceiptInput(const ReceiptInput &input)
{
    if (input.note.id <= 0)
        return {QStringLiteral("单据保存后才能进行收款！"), false, QString()};
    const QString amount = input.amount.trimmed();
    if (amount.isEmpty())
        return {QStringLiteral("必须输入【收款金额】！"), false, QStringLiteral("edwei")};
    bool ok = false;
    const double value = StrToNum(amount, &ok);
    if (!ok)
        return {QStringLiteral("【收款金额】输入错误！"), false, QStringLiteral("edwei")};
    if (!(value > 0))
        return {QStringLiteral("【收款金额】必须大于零！"), false, QStringLiteral("edwei")};
    return {};
}

QString ReceiptNoteRefusal(Db &db, const ShownBill &note)
{
    return ShownBillRefusal(db, "cqsalebill", "FInterID", DeliveryNoteTraits().fType, note,
                            BillAct::Receipt);
}

ReceiptQuestion ReceiptQuestionFor(Db &db, const ReceiptInput &input)
{
    const double rest = StrToNum(GetReceivableBalance(
        db, input.note.billNo.trimmed(), ReceivableBill, QString::fromLatin1(kAnyDate)));
    if (!(rest > 0))
        return ReceiptQuestion::AlreadyPaid;
    if (StrToNum(input.amount) > rest)
        return ReceiptQuestion::TooLarge;
    return ReceiptQuestion::None;
}

qint64 MakeShoukuanBill(Db &db, const ReceiptInput &input, QString *refusal)
{
    const qint64 billId = input.note.id;
    const double amount = StrToNum(input.amount);
    qint64 id = 0;
    QString stale;
    WriteActionOptions options;
    options.retryAlso = IsBillNoConflict;
    RunWriteAction(
        db,
        [&] {
            id = 0;
            // The notes' table before the receipts', as every writer takes them.
            db.lockTables({QStringLiteral("cqsalebill"), QStringLiteral("cqsaleshoukuan")});
            stale = ReceiptNoteRefusal(db, input.note);
            if (!stale.isEmpty())
                return;
            id = GetNextID(db, QStringLiteral("cqsaleshoukuan"), QStringLiteral("FInterID"),
                           QString())
                     .toLongLong();
            const QString number = GetNewBillNo(db, BillKindReceipt, QString());
            QString billNo, customer, contract, salesman, invoice;
            Query q = db.query(QStringLiteral("select fbillno,fcs,fcontractno,fyewuyuan,FInvoiceNo "
                                              "from cqsalebill where FInterID=? and ftype=? "
                                              "order by FEntryID"),
                               {billId, DeliveryNoteTraits().fType});
            if (q.next()) {
                billNo = q.text(0);
                customer = q.text(1);
                contract = q.text(2);
                salesman = q.text(3);
                invoice = q.text(4);
            }
            db.exec(QStringLiteral("insert into cqsaleshoukuan(finterid,fdate,fbillno,foutstockno,"
                                   "fcs,fcontractno,famount,fzhidan,fyewuyuan,fmemo,FInvoiceNo,"
                                   "ftype,FBillStatus,fstyle,FSaveStamp) "
                                   "values(?,?,?,?,?,?,?,?,?,?,?,1,?,?,?)"),
                    {id,
                     input.date.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                          : QVariant(input.date),
                     number, NotNullText(billNo), NotNullText(customer), NotNullText(contract),
                     amount, NotNullText(SysParas.UserName), NotNullText(salesman),
                     QStringLiteral("由送货单生成"), NotNullText(invoice), QStringLiteral("未打印"),
                     NotNullText(input.style.trimmed()), NewSaveStamp()});
            WriteOperationLog(db, BillParas.BillName_ss, QStringLiteral("其它"),
                              QStringLiteral("送货单界面收款操作"));
        },
        options);
    if (refusal)
        *refusal = stale;
    return id;
}

} // namespace vorda
