/*
 * Works out which header controls to fill, and with what, when a customer is entered in a bill
 * window, and searches a customer grid for a text. FillIn first gathers the customer's past
 * delivery addresses. Then, by the CSINFOSOURCE parameter, it takes values either from the
 * customer record plus the newest bill values, or from the first row of the customer's latest
 * bill. Results are control-name/value pairs, in the order they were set. LoadBillCustomerFillIn
 * does a smaller version by name for a given table. FindCustomerRow scans a cell range column by
 * column.
 */
#include "bills/CustomerEntry.h"

#include "base/GridTypes.h"
#include "base/SysParas.h"

#include <array>

namespace vorda {

namespace {

const char *const kFromRecord = "客户资料";
const char *const kFromLatestBill = "最近单据";

// Only the exact text "1" counts as on; " 1" or "true" is off.
bool on(const QString &parameter)
{
    return parameter == QLatin1String("1");
}

// A past-bill field and the header control it fills.
struct PastField {
    const char *column;
    const char *control;
};
// The logistics fields: plate, driver, delivery address.
const std::array<PastField, 3> kLogistics = {
    {{"fchepai", "edchepai"}, {"fsiji", "edsiji"}, {"faddress", "edaddress"}}};
// The memos, each under its own parameter.
const std::array<PastField, 4> kMemos = {
    {{"fmemo2", "edmemo2"}, {"fmemo3", "edmemo3"}, {"fmemo4", "edmemo4"}, {"fmemo5", "edmemo5"}}};
// The i-th switch gates the i-th entry of kMemos, so AUTOSAVEMEMO1 governs fmemo2/edmemo2. Both
// arrays must keep the same length and order.
const std::array<QString TSysParas::*, 4> kMemoSwitches = {
    &TSysParas::AUTOSAVEMEMO1, &TSysParas::AUTOSAVEMEMO2, &TSysParas::AUTOSAVEMEMO3,
    &TSysParas::AUTOSAVEMEMO4};

class FillIn {
public:
    // The bill and customer columns come from fixed pairs, so only these names are put into the
    // statements' %1/%2. The key itself is always bound.
    FillIn(Db &db, CustomerKey by, const QString &key)
        : db_(db), key_(key), billColumn_(by == CustomerKey::Name ? QStringLiteral("fcs")
                                                                  : QStringLiteral("fcsbianma")),
          customerColumn_(by == CustomerKey::Name ? QStringLiteral("FName")
                                                  : QStringLiteral("FBianma")),
          byName_(by == CustomerKey::Name)
    {
    }

    CustomerFillIn run()
    {
        // Addresses are read whatever the source. For any other CSINFOSOURCE value the result
        // holds only the addresses and no fields.
        readAddresses();
        if (SysParas.CSINFOSOURCE == QString::fromUtf8(kFromRecord))
            fromRecord();
        else if (SysParas.CSINFOSOURCE == QString::fromUtf8(kFromLatestBill))
            fromLatestBill();
        // run() moves out_ away, so each FillIn gives its result once. LoadCustomerFillIn builds a
        // fresh FillIn per call.
        return std::move(out_);
    }

private:
    void set(const char *control, const QString &value)
    {
        out_.fields.emplace_back(QString::fromLatin1(control), value);
    }

    // The logistics fields and the memos, each under its parameter, with values from `value`.
    template <class Value> void takeSwitched(const Value &value)
    {
        // One switch governs all three logistics fields together, while each memo has its own
        // switch.
        if (on(SysParas.AUTOSAVEWULIU))
            for (const PastField &f : kLogistics)
                set(f.control, value(f.column));
        for (size_t i = 0; i < kMemos.size(); ++i)
            if (on(SysParas.*kMemoSwitches[i]))
                set(kMemos[i].control, value(kMemos[i].column));
    }

    // The code box for a customer entered by name, the name box for one entered by code.
    void completeOtherBox(const QString &value) { set(byName_ ? "edcsbianma" : "edcs", value); }

    void readAddresses()
    {
        // There is no order by, so the address order is whatever the database returns. Both NULL
        // and '' are left out by faddress<>''.
        Query q = db_.query(QStringLiteral("select distinct(faddress) as faddress from cqsalebill "
                                           "where %1=? and faddress<>''")
                                .arg(billColumn_),
                            {key_});
        while (q.next())
            out_.addresses << q.text(0);
    }

    // A column of the customer record of the key; "" when there is none.
    QString record(const char *column)
    {
        // The order by FItemID puts the lowest FItemID first when several records share the key.
        return db_.scalarText(QStringLiteral("select %1 from picuslink where %2=? order by FItemID")
                                  .arg(QString::fromLatin1(column), customerColumn_),
                              {key_});
    }

    // The newest value of a column that is not empty among the customer's bill rows.
    QString newest(const char *column)
    {
        const QString c = QString::fromLatin1(column);
        // Rows are sorted newest bill first and, within a bill, the highest FEntryID first. %1<>''
        // also drops NULL, since a comparison with NULL is not true.
        return db_.scalarText(QStringLiteral("select %1 from cqsalebill where %2=? and %1<>'' "
                                             "order by finterid desc,fentryid desc")
                                  .arg(c, billColumn_),
                              {key_});
    }

    void fromRecord()
    {
        // Every control is set even when the record has no value, so a customer without a record
        // clears these boxes.
        for (auto [column, control] :
             {std::pair{"faddress", "edcsaddress"}, std::pair{"fphone", "edcsphone"},
              std::pair{"ffax", "edcsfax"}, std::pair{"flinker", "edcslinker"}})
            set(control, record(column));
        set("edpaystyle", newest("fpaystyle"));
        set("edyewuyuan", newest("fyewuyuan"));
        // Each column is looked up on its own, so the memos and logistics values may come from
        // different past bills.
        takeSwitched([this](const char *column) { return newest(column); });
        // A class row of the same name counts as known, as it always did.
        const bool known =
            db_.query(
                   QStringLiteral("select FItemID from picuslink where %1=?").arg(customerColumn_),
                   {key_})
                .next();
        // The other box is filled only when a picuslink row has the key. Otherwise it is left as
        // it is.
        if (known)
            completeOtherBox(byName_ ? record("fbianma") : record("FName"));
    }

    void fromLatestBill()
    {
        // Uses the highest FInterID among the customer's rows. An empty result is treated as "no
        // bill".
        const QString latest = db_.scalarText(
            QStringLiteral("select max(finterid) from cqsalebill where %1=?").arg(billColumn_),
            {key_});
        // Every value is read as stored on the bill's first row, empty ones too; without a bill
        // everything is emptied.
        Query q = db_.query(QStringLiteral("select fcsbianma,fcs,fcsaddress,fcsphone,fcsfax,"
                                           "fcslinker,fpaystyle,fyewuyuan,fchepai,fsiji,faddress,"
                                           "fmemo2,fmemo3,fmemo4,fmemo5 from cqsalebill where "
                                           "FInterID=? order by fentryid"),
                            {latest.isEmpty() ? QVariant(-100) : QVariant(latest.toLongLong())});
        // When found is false, every value below is empty, so all these controls are cleared.
        const bool found = !latest.isEmpty() && q.next();
        auto value = [&](const char *column) {
            return found ? q.text(QString::fromLatin1(column)) : QString();
        };
        for (auto [column, control] :
             {std::pair{"fcsaddress", "edcsaddress"}, std::pair{"fcsphone", "edcsphone"},
              std::pair{"fcsfax", "edcsfax"}, std::pair{"fcslinker", "edcslinker"},
              std::pair{"fpaystyle", "edpaystyle"}, std::pair{"fyewuyuan", "edyewuyuan"}})
            set(control, value(column));
        takeSwitched(value);
        // Without a bill the other box is not set at all, whereas the controls above are emptied.
        if (!latest.isEmpty())
            completeOtherBox(value(byName_ ? "fcsbianma" : "fcs"));
    }

    Db &db_;
    const QString key_;
    const QString billColumn_;
    const QString customerColumn_;
    const bool byName_;
    CustomerFillIn out_;
};

} // namespace

CustomerFillIn LoadCustomerFillIn(Db &db, CustomerKey by, const QString &key)
{
    return FillIn(db, by, key).run();
}

CustomerFillIn LoadBillCustomerFillIn(Db &db, const char *table, const QString &name)
{
    const QString t = QString::fromLatin1(table);
    CustomerFillIn out;
    // In the bill branch, position i must match the i-th column of the select (fcsphone, fcsfax,
    // faddress). The second member of each pair is used only by the record branch.
    const std::array<std::pair<const char *, const char *>, 3> controls = {
        {{"edcsphone", "fphone"}, {"edcsfax", "ffax"}, {"edaddress", "faddress"}}};
    if (SysParas.CSINFOSOURCE == QString::fromUtf8(kFromRecord)) {
        for (const auto &[control, column] : controls)
            out.fields.emplace_back(
                QString::fromLatin1(control),
                db.scalarText(QStringLiteral("select %1 from picuslink where FName=? "
                                             "order by FItemID")
                                  .arg(QString::fromLatin1(column)),
                              {name}));
    } else if (SysParas.CSINFOSOURCE == QString::fromUtf8(kFromLatestBill)) {
        // The latest bill is found by name (fcs) only. The table name is joined into the text,
        // while the name is bound.
        const QString latest = db.scalarText(QStringLiteral("select max(FInterID) from ") + t +
                                                 QStringLiteral(" where fcs=?"),
                                             {name});
        Query q = db.query(QStringLiteral("select fcsphone,fcsfax,faddress from ") + t +
                               QStringLiteral(" where FInterID=? order by FEntryID"),
                           {latest.isEmpty() ? QVariant(-100) : QVariant(latest.toLongLong())});
        const bool found = !latest.isEmpty() && q.next();
        for (int i = 0; i < 3; ++i)
            out.fields.emplace_back(QString::fromLatin1(controls[size_t(i)].first),
                                    found ? q.text(i) : QString());
    }
    return out;
}

int FindCustomerRow(const QString &text, int firstCol, int lastCol, int firstRow, int lastRow,
                    const std::function<QString(int col, int row)> &cell)
{
    // The same FieldKey is applied to the search text and to each trimmed cell, and a cell matches
    // if it contains the key. An empty key returns -1 rather than matching every row.
    const QString needle = FieldKey(text);
    if (needle.isEmpty())
        return -1;
    // The search is column-major with inclusive bounds. A hit in column 1 at row 5 wins over one
    // in column 2 at row 2. If firstCol > lastCol or firstRow > lastRow, the result is -1.
    for (int c = firstCol; c <= lastCol; ++c)
        for (int r = firstRow; r <= lastRow; ++r)
            if (FieldKey(cell(c, r).trimmed()).contains(needle))
                return r;
    return -1;
}

} // namespace vorda
