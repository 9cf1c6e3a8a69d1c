/*
 * Serves the import of sale lines into another bill in two steps. OpenSaleLines builds a pick
 * listing of lines that still have an open quantity, keeping each note's bill number and save
 * stamp. ImportedSaleLines then reads the lines the user picked, in pick order. Before returning,
 * it refuses the whole import if a picked note no longer matches how it was listed. Quantities,
 * prices and amounts are formatted with the system rounding parameters, and weights are worked out
 * only after that check.
 */
#include "stock/SaleLinesImport.h"

#include "base/Numbers.h"
#include "base/RowReader.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/SaleLineRules.h"

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

constexpr const char *kVoid = "已作废";

// The open quantity as the dialog and the index read it: NULL as 0.
constexpr const char *kOpen = "abs(coalesce(fqty,0))-coalesce(foutqty,0)";

} // namespace

PickListing OpenSaleLines(Db &db, int type, const QDate &from, const QDate &to,
                          const QString &customer)
{
    QString sql = QStringLiteral("select FInterID,FEntryID,fcs,FDate,fbillno,fcontractno,fxinghao,"
                                 "fguige,fcolor,fpack,abs(fqty),ffenduan,funit,") +
                  QLatin1String(kOpen) +
                  QStringLiteral(" as leftqty,FSaveStamp from cqsalebill where ftype=? and "
                                 "FDate>=? and "
                                 "FDate<=? and ") +
                  QLatin1String(kOpen) + QStringLiteral(">0 and coalesce(FBillStatus,'')<>?");
    Params params{type, from.toString(u"yyyy-MM-dd"), to.toString(u"yyyy-MM-dd"),
                  QString::fromUtf8(kVoid)};
    // A blank or all-space customer means every customer. Otherwise the trimmed name must match
    // fcs exactly.
    if (!customer.trimmed().isEmpty()) {
        sql += QStringLiteral(" and fcs=?");
        params << customer.trimmed();
    }
    sql += QStringLiteral(" order by FInterID, FEntryID");
    std::vector<PickField> fields;
    for (const char *name :
         {"FInterID", "FEntryID", "fcs", "FDate", "fbillno", "fcontractno", "fxinghao", "fguige",
          "fcolor", "fpack", "fqty", "ffenduan", "funit", "leftqty"})
        fields.push_back({QString::fromLatin1(name), PickShow::Text, QString()});
    // Field 10 (fqty) and field 13 (leftqty) are shown masked with SysParas.qtyround. The other
    // fields are plain text.
    for (const int figure : {10, 13}) {
        fields[size_t(figure)].show = PickShow::Masked;
        fields[size_t(figure)].mask = SysParas.qtyround;
    }
    // The note's save stamp after the fields (fbillno is the fifth): what a pick takes over.
    const int stampColumn = int(fields.size());
    PickListing listing(std::move(fields));
    listing.keepBills(stampColumn, 4);
    EachRow(db, sql, params, [&](const RowView &q) { listing.addLine(q); });
    return listing;
}

std::vector<ImportedSaleLine> ImportedSaleLines(Db &db, const QStringList &interIds,
                                                const QStringList &entryIds,
                                                const std::vector<ShownBill> &listed,
                                                QString *refusal)
{
    struct Pick {
        qint64 id, entry;
    };
    std::vector<Pick> picks;
    // The id lists are paired by position up to the shorter one. A pair where either id does not
    // parse is dropped.
    const qsizetype n = std::min(interIds.size(), entryIds.size());
    for (qsizetype i = 0; i < n; ++i) {
        bool okId = false, okEntry = false;
        const qint64 id = interIds[i].trimmed().toLongLong(&okId);
        const qint64 entry = entryIds[i].trimmed().toLongLong(&okEntry);
        if (okId && okEntry)
            picks.push_back({id, entry});
    }
    std::vector<ImportedSaleLine> out;
    // Per line: its quantity, its weight and the open quantity, which is what it takes.
    struct Figures {
        double qty, weight, open;
    };
    std::vector<Figures> figures;
    ReadBillIdentities read;
    // A few hundred picks to a statement, each bound: the order of the picks is the order of
    // the lines.
    constexpr size_t kChunk = 300;
    // With 300 picks per statement, each one binds 900 values. For example, 700 picks run as three
    // statements of 300, 300 and 100.
    for (size_t from = 0; from < picks.size(); from += kChunk) {
        const size_t to = std::min(picks.size(), from + kChunk);
        Params params;
        for (size_t i = from; i < to; ++i)
            params << qint64(i) << picks[i].id << picks[i].entry;
        Query q = db.query(
            QStringLiteral("with v(n,i,e) as (values ") +
                RepeatedRows(QStringLiteral("cast(? as integer),cast(? as integer),"
                                            "cast(? as integer)"),
                             int(to - from)) +
                QStringLiteral(") select s.fbianma,s.fname,s.fxinghao,s.fguige,s.fcolor,s.fpack,"
                               "coalesce(s.fqty,0)-coalesce(s.foutqty,0),s.funit,s.fprice,"
                               "s.fdescription,s.FInterID,s.FEntryID,s.FWeight,s.fbillno,"
                               "s.FSaveStamp,coalesce(s.fqty,0) "
                               "from v join cqsalebill s on s.FInterID=v.i and s.FEntryID=v.e "
                               "order by v.n"),
            params);
        // A pick whose line no longer exists yields no row, so `out` may be shorter than the
        // picks. `figures` stays parallel to `out`.
        while (q.next()) {
            ImportedSaleLine l;
            l.fbianma = q.text(0);
            l.fname = q.text(1);
            l.fxinghao = q.text(2);
            l.fguige = q.text(3);
            l.fcolor = q.text(4);
            l.fpack = q.text(5);
            const double open = q.value(6).toDouble();
            const double price = q.value(8).toDouble();
            // The line takes only its open quantity. For example, a price of 2.5 with 4 open gives
            // an amount of 10, rounded with jineround.
            l.fqty = FormatFloat(SysParas.qtyround, open);
            l.funit = q.text(7);
            l.fprice = FormatFloat(SysParas.priceround, price);
            l.famount = FormatFloat(SysParas.jineround, price * open);
            l.fdescription = q.text(9);
            l.saleInterId = q.text(10);
            l.saleEntryId = q.text(11);
            figures.push_back({q.value(15).toDouble(), q.value(12).toDouble(), open});
            l.billNo = q.text(13);
            // The note's save stamp with its lines: whether they are the listed note's.
            read.insert(q.value(10).toLongLong(), {true, l.billNo, q.text(14)});
            out.push_back(std::move(l));
        }
    }
    // What was read must be the listed notes' lines.
    std::vector<ShownBill> notes;
    // Each picked note is checked once, as it was shown in the pick listing.
    for (const auto &p : picks)
        if (std::none_of(notes.begin(), notes.end(),
                         [&](const ShownBill &b) { return b.id == p.id; }))
            notes.push_back(ListedBillOf(listed, p.id, ShownIn::Pick));
    const QString stale =
        ShownBillsRefusal(db, "cqsalebill", "FInterID", 0, notes, read, BillAct::Import);
    // Any stale note rejects the whole import. The caller gets the reason if it asked for one, and
    // an empty list either way.
    if (!stale.isEmpty()) {
        if (refusal)
            *refusal = stale;
        return {};
    }
    // What is still to leave the stock weighs as much as it is, not the whole line.
    TakenOverWeights weights(db);
    // Each line's weight comes from its model and spec, using its full quantity, stored weight and
    // open quantity from the parallel figures.
    for (size_t i = 0; i < out.size(); ++i)
        out[i].fweight = weights.weight(out[i].fxinghao, out[i].fguige, figures[i].qty,
                                        figures[i].weight, figures[i].open);
    return out;
}

} // namespace vorda
