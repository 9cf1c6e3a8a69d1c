#include "finance/SaleStatement.h"

#include "base/Balances.h"
#include "base/BillStatus.h"
#include "base/MiscRoutines.h"
#include "base/Numbers.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "salelists/SaleBillList.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace vorda {

namespace {

using R = ListCellRule;
// One-letter aliases for the cell rules, so the long field tables below stay one rule per block.
constexpr R T = R::Text, Q = R::Qty, P = R::Price, A = R::Amount, W = R::Weight,
            NZ = R::NonZeroText;

// StatementPrintRows cuts exactly this many characters off the statement's select and puts its own
// head in their place, so the member's select must begin with this text.
const char *const kSelect = " select ";

// The words of a statement are looked for in the columns of the sales bill list but the store.
const std::vector<const char *> &statementKeywords()
{
    // Built once, on first use, and kept for the program's life; the member below stores these
    // pointers.
    static const std::vector<const char *> columns = [] {
        std::vector<const char *> kept;
        for (const char *c : SaleListKeywordColumns())
            if (qstricmp(c, "FStock") != 0)
                kept.push_back(c);
        return kept;
    }();
    return columns;
}

// Gives every name in the list the same cell rule, keeping the order of the names.
std::vector<ListField> fieldsOf(R rule, std::initializer_list<const char *> names)
{
    std::vector<ListField> f;
    for (const char *n : names)
        f.push_back({n, rule});
    return f;
}

// Concatenates the groups in the order given, which becomes the member's field order and so the
// column order of a part member's select.
std::vector<ListField> joined(std::initializer_list<std::vector<ListField>> parts)
{
    std::vector<ListField> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// ISO day text, the form in which fdate and the balance routines compare dates.
QString iso(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Chunks of a long list of values bound into "in (…)" or a VALUES list: a statistician's year
// of one customer lists thousands of bills, more than an engine takes as placeholders at once.
constexpr int kBoundChunk = 300;

} // namespace

// The values in fromParams must follow the placeholders of the select in order: "/" for the
// FXinghaoguige join, then the three fsalesyle texts for ftype 1, 2 and anything else, then the
// void status for FBillStatus<>?.
const ListMember &SaleStatementMember()
{
    static const ListMember m{
        kStatementGridKey,
        " select FInterID, FEntryID, FBillNo, FBillStatus, fdate, fcs, fbianma, FName, fxinghao, "
        "fguige, coalesce(fxinghao,'') || ? || coalesce(fguige,'') as FXinghaoguige, FQty, FUnit, "
        "fprice, famount, forderno, finvoiceno, fcontractno, fdescription, ftype, fyewuyuan, "
        "fzbbillno, fzhidantime, FTJAmount1, FTJAmount2, FTJAmount3, fcsbianma, fcsphone, fcsfax, "
        "fcslinker, FOrderQty, FOrderOutQty, fdayin, fdayintime, fweight, fpaystyle, fstyle, "
        "fzhidan, fmemo, fcsaddress, faddress, fsiji, fchepai, fmemo2, fmemo3, fmemo4, fmemo5, "
        "fmemo6, fmemo7, fmemo8, fmemo9, fdescription2, fdescription3, fdescription4, "
        "fdescription5, fdescription6, fdescription7, fdescription8, fdescription9, FQty2, "
        "FPrice2, FUnit2, FTDQty1, FTDQty2, FTDQty3, FTDQty4, fcompany, FGRCB, FZhekou, "
        "FZhekouAmount, FAmountBefore, FShuilv, fcolor, FPack, FLinkProperty1, FLinkProperty2, "
        "FLinkProperty3, FLinkProperty4, FLinkProperty5, FJIANQTY, fguige1, fguige2, fguige3, "
        "fguige4, fguige5, FLastPayDate, FAleadyPayAmount, "
        "case when ftype=1 then ? when ftype=2 then ? else ? end as fsalesyle "
        "from cqsalebill where FBillStatus<>? and ",
        nullptr,
        " order by fcs, ftype, fdate, FBillNo, FEntryID",
        "fdate",
        statementKeywords(),
        joined({fieldsOf(T, {"FInterID",
                             "fbillno",
                             "FBillStatus",
                             "FDate",
                             "fcs",
                             "fname",
                             "fxinghao",
                             "fguige",
                             "funit",
                             "fdescription",
                             "faddress",
                             "fsiji",
                             "fchepai",
                             "forderno",
                             "fcontractno",
                             "finvoiceno",
                             "fzbbillno",
                             "fzhidan",
                             "fyewuyuan",
                             "fmemo",
                             "fmemo2",
                             "fmemo3",
                             "fmemo4",
                             "fmemo5",
                             "fmemo6",
                             "fmemo7",
                             "fmemo8",
                             "fmemo9",
                             "fdescription2",
                             "fdescription3",
                             "fdescription4",
                             "fdescription5",
                             "fdescription6",
                             "fdescription7",
                             "fdescription8",
                             "fdescription9",
                             "FLinkProperty1",
                             "FLinkProperty2",
                             "FLinkProperty3",
                             "FLinkProperty4",
                             "FLinkProperty5",
                             "fcsbianma",
                             "fcsaddress",
                             "fcsphone",
                             "fcsfax",
                             "fcslinker",
                             "ftype",
                             "fzhidantime",
                             "FBIANMA",
                             "fdayin",
                             "fdayintime",
                             "fguige1",
                             "fguige2",
                             "fguige3",
                             "fguige4",
                             "fguige5",
                             "fstyle",
                             "fpaystyle",
                             "fsalesyle"}),
                fieldsOf(Q, {"fqty", "FOrderQty", "FOrderOutQty", "FTDQty1", "FTDQty2", "FTDQty3",
                             "FTDQty4"}),
                fieldsOf(P, {"fprice"}),
                fieldsOf(A, {"famount", "FZhekouAmount", "FAmountBefore", "FTJAmount1",
                             "FTJAmount2", "FTJAmount3"}),
                fieldsOf(W, {"fweight"}), fieldsOf(NZ, {"FJIANQTY", "FZhekou", "fshuilv"})}),
        {"fqty", "famount", "fweight", "FTDQty1", "FTDQty2", "FTDQty3", "FTDQty4", "FJIANQTY",
         "FZhekouAmount", "FAmountBefore", "FTJAmount1", "FTJAmount2", "FTJAmount3"},
        "合计",
        {},
        {},
        false,
        "fzhidan",
        {QStringLiteral("/"), QStringLiteral("送货"), QStringLiteral("退货"), QString(""),
         QString::fromUtf8(kStatusVoid)},
        "fcs",
        nullptr,
        false,
        // Ordered by customer: read in spans of customers, so that the first screen does not
        // wait for the whole period to be read and sorted first.
        "cqsalebill",
    };
    // A function-local static, so every caller shares one member and its field table.
    return m;
}

namespace {

// A member reading some of the statement's fields; it owns the text of its select.
struct PartMember {
    // Owns the bytes that member.from points into. The PartMember is heap-allocated and never
    // freed, so the pointer stays valid.
    QByteArray from;
    // A copy of the full member with its fields, footer sums, parameters and select narrowed.
    ListMember member;
};

// The fields every read of the lines takes, whatever a grid shows: the bill (row key and the
// bills a print writes), its number, its kind (the shading and the opener), its status (the row
// colour) and the customer (the footer's label).
constexpr const char *kAlwaysRead[] = {"FInterID", "fbillno", "ftype", "FBillStatus", "fcs"};

bool namedIn(const char *field, const QStringList &names)
{
    return names.contains(QLatin1String(field), Qt::CaseInsensitive);
}

PartMember *makePartMember(const ListMember &all, const QStringList &names)
{
    // Starts from a full copy so that every other setting (order, date field, keywords, captions)
    // is inherited unchanged.
    auto part = std::make_unique<PartMember>(PartMember{{}, all});
    ListMember &m = part->member;
    m.fields.clear();
    m.footerSums.clear();
    m.fromParams.clear();
    // The select lists only the named fields, in the full member's order. FXinghaoguige is not
    // among the member's fields, so its "/" parameter is never needed here.
    QByteArray select = " select ";
    for (const ListField &f : all.fields) {
        if (!namedIn(f.name, names))
            continue;
        m.fields.push_back(f);
        if (m.fields.size() > 1)
            select += ", ";
        // fsalesyle is the one computed column. Its three parameters are added as it is reached,
        // so they come before the void status parameter appended after the loop.
        if (qstricmp(f.name, "fsalesyle") == 0) {
            select += "case when ftype=1 then ? when ftype=2 then ? else ? end as fsalesyle";
            m.fromParams << QStringLiteral("送货") << QStringLiteral("退货") << QString("");
        } else {
            select += f.name;
        }
    }
    // The void status value comes last because its placeholder follows the select list; "and " is
    // left open for the condition MemberStatement appends.
    select += " from cqsalebill where FBillStatus<>? and ";
    m.fromParams << QString::fromUtf8(kStatusVoid);
    // A footer sum survives only if its field is read; otherwise the footer would sum a column
    // that is not there.
    for (const char *sum : all.footerSums)
        if (namedIn(sum, names))
            m.footerSums.push_back(sum);
    part->from = select;
    m.from = part->from.constData();
    // Ownership passes to the caller, who keeps it in the cache map.
    return part.release();
}

} // namespace

// Always adds the fields the rows, colours and footer depend on, so a caller cannot narrow those
// away.
const ListMember &SaleStatementMember(const QStringList &fields)
{
    const ListMember &all = SaleStatementMember();
    QStringList names = fields;
    for (const char *f : kAlwaysRead)
        names << QString::fromLatin1(f);
    // The key: the member's own fields that are read, in its order.
    QString key;
    // The key depends only on which member fields are read. Duplicates, letter case and unknown
    // names in `fields` do not change it. For example, {"FQty","fname"} gives
    // "finterid,fbillno,fbillstatus,fcs,fname,ftype,fqty,".
    for (const ListField &f : all.fields)
        if (namedIn(f.name, names))
            key += QString::fromLatin1(f.name).toLower() + QLatin1Char(',');
    // A result keeps its member, so members are kept for the program's life: one per set of
    // shown columns, a handful at most.
    static std::mutex lock;
    // Guarded by the mutex above, so concurrent callers with the same key build one member and get
    // the same reference.
    static std::map<QString, std::unique_ptr<PartMember>> members;
    const std::lock_guard guard(lock);
    // operator[] inserts an empty slot for a new key, and the slot is filled just below while the
    // lock is still held.
    auto &m = members[key];
    if (!m)
        m.reset(makePartMember(all, names));
    return m->member;
}

// Uses the full member, so the condition selects every statement column; StatementPrintRows relies
// on that.
SqlCondition SaleStatementSql(const DateRange &range, const QString &words, Engine engine)
{
    return MemberStatement(SaleStatementMember(), range, words, std::nullopt, engine);
}

SqlCondition SaleStatementSql(const DateRange &range, const QString &words,
                              const QStringList &fields, Engine engine)
{
    return MemberStatement(SaleStatementMember(fields), range, words, std::nullopt, engine);
}

// The full-field search; the overload below reads only the named fields plus the always-read ones.
ListResult SearchSaleStatement(Db &db, const DateRange &range, const QString &words)
{
    return SearchList(db, SaleStatementMember(), range, words);
}

ListResult SearchSaleStatement(Db &db, const DateRange &range, const QString &words,
                               const QStringList &fields)
{
    return SearchList(db, SaleStatementMember(fields), range, words);
}

// The captions are filled even when there is no customer, so the panel's labels always match the
// searched range.
StatementPanel StatementBalances(Db &db, const DateRange &range, const QString &words)
{
    StatementPanel p;
    const QString start = iso(range.from), end = iso(range.to);
    // The opening balance is taken up to the day before the period starts, so a sale on the first
    // day counts as part of the period rather than of the opening figure.
    const QString before = iso(range.from.addDays(-1));
    p.L1 = QStringLiteral("截止至") + before + QStringLiteral("的欠款数");
    p.L2 = QStringLiteral("截止至") + end + QStringLiteral("的欠款数");
    const QString period = QStringLiteral("期间内(") + start + QLatin1Char('~') + end;
    p.L11 = period + QStringLiteral(")新增收款");
    p.L12 = period + QStringLiteral(")新增货款");
    p.customer = words.trimmed();
    // Without words, shown stays false and C1–C4 keep their default "0".
    if (p.customer.isEmpty())
        return p;
    p.shown = true;
    const QString &c = p.customer;
    p.C1 = GetReceivableBalance(db, c, ReceivableCustomerTo, before);
    p.C2 = GetReceivableBalance(db, c, ReceivableCustomerTo, end);
    // A period figure is a difference of two cumulative totals. For example, receipts of 150 up to
    // the end and 100 up to the day before the start give 50, formatted with the amount rounding.
    const auto change = [&](auto routine) {
        return FormatFloat(SysParas.jineround,
                           StrToNum(routine(db, c, ReceivableCustomerTo, end).trimmed()) -
                               StrToNum(routine(db, c, ReceivableCustomerTo, before).trimmed()));
    };
    p.C3 = change(GetReceivableBalance2);
    p.C4 = change(GetReceivableBalance3);
    return p;
}

// Bills are told apart by billId, not by number. A bill's later lines are skipped, and a line
// whose number is blank is skipped without marking its bill as seen.
std::vector<StatementBill> ListedStatementBills(const ListResult &result)
{
    const int billNo = result.member().fieldIndex(QStringLiteral("fbillno"));
    std::vector<StatementBill> bills;
    QSet<qint64> seen;
    for (int r = 0; r < result.rows(); ++r) {
        const QString no = result.text(r, billNo).trimmed();
        if (no.isEmpty() || seen.contains(result.billId(r)))
            continue;
        seen.insert(result.billId(r));
        bills.push_back({result.billId(r), no});
    }
    return bills;
}

void WriteStatementPaidAmounts(Db &db, const std::vector<StatementBill> &bills)
{
    // Both the reads and the updates run inside one write action, so the receipts read are those
    // the updates are based on.
    RunWriteAction(db, [&] {
        struct Paid {
            double amount = 0;
            QString lastDate;
        };
        // Keyed by bill number. Every listed number starts at amount 0 and an empty date, which is
        // what a bill with no receipts ends up with.
        QHash<QString, Paid> paid;
        QStringList numbers;
        for (const StatementBill &b : bills)
            if (!paid.contains(b.billNo)) {
                paid.insert(b.billNo, {});
                numbers << b.billNo;
            }
        // Numbers are bound in chunks of kBoundChunk. For example, 650 numbers give queries of
        // 300, 300 and 50 placeholders, each preceded by the void status value.
        for (qsizetype from = 0; from < numbers.size(); from += kBoundChunk) {
            const QStringList chunk = numbers.mid(from, kBoundChunk);
            Params params = {QString::fromUtf8(kStatusVoid)};
            for (const QString &n : chunk)
                params << n;
            QStringList marks(chunk.size(), QStringLiteral("?"));
            Query q = db.query(QStringLiteral("select foutstockno, sum(FAmount), max(fdate) from "
                                              "cqsaleshoukuan where FBillStatus<>? and "
                                              "foutstockno in (") +
                                   marks.join(QLatin1Char(',')) +
                                   QStringLiteral(") group by foutstockno"),
                               params);
            // Only numbers that have receipts come back, and each overwrites its zero default.
            while (q.next())
                paid[q.text(0)] = {q.value(1).toDouble(), q.text(2)};
        }
        // Bills, not the de-duplicated numbers, are chunked here. Each bill adds four values, so
        // one statement binds up to 1200.
        for (size_t from = 0; from < bills.size(); from += kBoundChunk) {
            const size_t to = std::min(bills.size(), from + kBoundChunk);
            Params params;
            for (size_t i = from; i < to; ++i) {
                const Paid &p = paid[bills[i].billNo];
                // The values go in the order of the four columns of v, matching "cast(? as
                // integer),?,?,?" for each row.
                params << bills[i].interId << bills[i].billNo
                       << FormatFloat(SysParas.jineround, p.amount) << NotNullText(p.lastDate);
            }
            db.exec(QStringLiteral("with v(id, billno, amount, paydate) as (values ") +
                        RepeatedRows(QStringLiteral("cast(? as integer),?,?,?"),
                                     static_cast<int>(to - from)) +
                        QStringLiteral(") update cqsalebill set "
                                       "FAleadyPayAmount=(select amount from v where "
                                       "v.id=cqsalebill.FInterID), "
                                       "FLastPayDate=(select paydate from v where "
                                       "v.id=cqsalebill.FInterID) "
                                       "where FEntryID=1 and exists (select 1 from v where "
                                       "v.id=cqsalebill.FInterID and v.billno=cqsalebill.fbillno)"),
                    params);
        }
    });
}

ReportRows StatementPrintRows(Db &db, const DateRange &range, const QString &words,
                              const StatementPanel &panel, const QString &userName)
{
    QString head;
    Params params;
    // The panel's columns are added only when it is shown. The parameters are appended in the same
    // order as the placeholders of head.
    if (panel.shown) {
        const Params name = {panel.customer};
        // Reads one field of the customer's row by exact name.
        auto customer = [&](const char *field) {
            return GetFieldValue(db, QStringLiteral("picuslink"), QString::fromLatin1(field),
                                 QStringLiteral(" where FName=?"), name);
        };
        head = QStringLiteral("? as 截止至开始日期的欠款数, ? as 截止至结束日期的欠款数, "
                              "? as 期间内新增收款, ? as 期间内新增货款, ? as 客户地址, "
                              "? as 客户电话, ? as 联系人, ");
        params << panel.C1 << panel.C2 << panel.C3 << panel.C4 << customer("faddress")
               << customer("fphone") << customer("flinker");
    }
    const PrintParaSql para = GetPrintParaSQL(db);
    // The print parameters go first, then the period and the user, so the parameter order is head,
    // para, dates and user, then the statement's own values.
    head += para.sql + QStringLiteral(" ? as FBegDate, ? as FEndDate, ? as FUserName, ");
    params += para.params;
    params << iso(range.from) << iso(range.to) << NotNullText(userName);

    // The full member, so a template can use any statement column whatever the grid showed.
    const SqlCondition s = SaleStatementSql(range, words, db.engine());
    // The statement's own select list follows the print columns.
    const QString sql = QLatin1String(kSelect) + head + s.sql.mid(qstrlen(kSelect));
    params += s.params;
    Query q = db.query(sql, params);
    // para.renamed is passed to ReportRows::fromQuery together with the query.
    return ReportRows::fromQuery(q, {}, para.renamed);
}

} // namespace vorda
