#include "stock/StockBillList.h"

#include "base/OutQty.h"
#include "base/Permission.h"
#include "base/SmallSortScope.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "bills/BillStore.h"
#include "stock/StockBills.h"

#include <QSet>

namespace vorda {

namespace {

using R = ListCellRule;

// The words are looked for in these columns of a line; FCS first.
const std::vector<const char *> kStockKeywords = {"FCS",
                                                  "fmemo",
                                                  "fdescription",
                                                  "fdescription2",
                                                  "fdescription3",
                                                  "fdescription4",
                                                  "fdescription5",
                                                  "fguige1",
                                                  "fguige2",
                                                  "fguige3",
                                                  "fguige4",
                                                  "fguige5",
                                                  "FLinkProperty1",
                                                  "FLinkProperty2",
                                                  "FLinkProperty3",
                                                  "FLinkProperty4",
                                                  "FLinkProperty5",
                                                  "fuse",
                                                  "FStockPlace",
                                                  "fstock",
                                                  "fdepartment",
                                                  "fcolor",
                                                  "fpack",
                                                  "FBatchNo",
                                                  "fzbbillno",
                                                  "FBillStatus",
                                                  "fzhidan",
                                                  "fjingshou",
                                                  "FBillNo",
                                                  "FName",
                                                  "FBianma",
                                                  "FXinghao",
                                                  "FGuige"};

const std::vector<const char *> kHeaderFields = {
    "fbillno", "FBillStatus", "FDate",     "fstock",    "fdepartment",
    "fuse",    "fzhidan",     "fjingshou", "fzbbillno", "fmemo"};

std::vector<ListField> lineFields()
{
    std::vector<ListField> f;
    for (const char *n :
         {"FInterID", "FBillStatus", "fbillno",     "fzbbillno",    "FDate",   "fdepartment",
          "fstock",   "fuse",        "fname",       "fxinghao",     "fguige",  "fcolor",
          "FGUIGE1",  "FGUIGE2",     "FGUIGE3",     "FGUIGE4",      "FGUIGE5", "fpack",
          "funit",    "FBatchNo",    "FStockPlace", "fdescription", "fzhidan", "fjingshou",
          "fmemo",    "FBIANMA"})
        f.push_back({n, R::Text});
    for (const char *n : {"fqty", "FTDQty1", "FTDQty2", "FTDQty3", "FTDQty4"})
        f.push_back({n, R::Qty});
    f.push_back({"fprice", R::Price});
    f.push_back({"famount", R::Amount});
    // A count of packages: its own text, summed in the footer.
    f.push_back({"FJIANQTY", R::NonZeroText});
    return f;
}

std::vector<ListField> billFields()
{
    std::vector<ListField> f;
    for (const char *n : {"FInterID", "FBillStatus", "fbillno", "fzbbillno", "FDate", "fdepartment",
                          "fstock", "fuse", "fzhidan", "fjingshou", "fmemo"})
        f.push_back({n, R::Text});
    f.push_back({"fqty", R::Qty});
    f.push_back({"famount", R::Amount});
    return f;
}

const char *const kLinesSelect =
    " select FInterID, FEntryID, FBillStatus, fbillno, fzbbillno, FDate, fdepartment, fstock, "
    "fuse, fname, fxinghao, fguige, fcolor, FTDQty1, FTDQty2, FTDQty3, FTDQty4, FGUIGE1, FGUIGE2, "
    "FGUIGE3, FGUIGE4, FGUIGE5, fpack, %1, fprice, funit, %2, FBatchNo, FStockPlace, "
    "fdescription, fzhidan, fjingshou, fmemo, FBIANMA, FJIANQTY, FSaveStamp from cqstockbill "
    "where ftype=%3 "
    "and ";
const char *const kBillsSelect =
    " select FInterID, FBillStatus, fbillno, fzbbillno, FDate, fdepartment, fstock, fuse, "
    "%1 as FQty, %2 as FAmount, fzhidan, fjingshou, fmemo, FSaveStamp from cqstockbill "
    "where ftype=%3 and ";
const char *const kBillsGroup = " group by FInterID, FBillStatus, fbillno, fzbbillno, FDate, "
                                "fdepartment, fstock, fuse, fzhidan, fjingshou, fmemo, FSaveStamp";

// The statement texts live as long as the members that point into them.
const char *keep(const QString &text)
{
    static std::vector<QByteArray> texts;
    texts.push_back(text.toUtf8());
    return texts.back().constData();
}

ListMember member(const char *gridKey, const QString &from, const char *groupBy,
                  const char *orderBy, bool lines)
{
    ListMember m{gridKey, keep(from), groupBy, orderBy, "fdate", kStockKeywords,
                 lines ? lineFields() : billFields(),
                 lines ? std::vector<const char *>{"fqty", "famount", "FJIANQTY", "FTDQty1",
                                                   "FTDQty2", "FTDQty3", "FTDQty4"}
                       : std::vector<const char *>{"fqty", "famount"},
                 "所有合计",
                 // The subtotal amount takes the unit-price mask, as the list always showed it.
                 lines
                     ? std::vector<std::vector<ListSum>>{{{"fqty", R::Qty}, {"famount", R::Price}}}
                     : std::vector<std::vector<ListSum>>{},
                 lines ? kHeaderFields : std::vector<const char *>{}};
    m.labelField = "fstock";
    // Read, never shown: the bill a row's commands act on (ListedBill).
    m.fields.push_back({"FSaveStamp", R::Text});
    // Read in spans of bill ids, in the list's order of bills.
    m.walkTable = "cqstockbill";
    m.walkOldestFirst = !QByteArray(orderBy).contains("desc");
    return m;
}

// The names and sizes of the stock lines, pair by pair along the (fxinghao, fguige) index: the
// names one after another, then the sizes of each.
const char *const kProductWalk =
    "with recursive n(x) as (select min(fxinghao) from cqstockbill union all select (select "
    "min(fxinghao) from cqstockbill where fxinghao>n.x) from n where n.x is not null), "
    "g(x, s) as (select x, (select min(fguige) from cqstockbill where fxinghao=n.x) from n "
    "where n.x is not null union all select g.x, (select min(fguige) from cqstockbill where "
    "fxinghao=g.x and fguige>g.s) from g where g.s is not null) "
    "select x, s from g where s is not null "
    "union all select x, '' from n where n.x is not null and exists (select 1 from "
    "cqstockbill where fxinghao=n.x and fguige is null) "
    "union all select distinct '', coalesce(fguige,'') from cqstockbill where fxinghao is "
    "null";
// The same in one walk on PostgreSQL, one seek per pair from the pair before (the walk by names
// above takes twice the steps and three more seeks per name there), along
// ix_cqstockbill_product_words in byte order. A pair compared with a NULL size is neither before
// nor after it, so the walk passes over the NULL size of a name that has others: one look per
// name finds those.
const char *const kPgProductWalk =
    "with recursive p(x, s) as ((select fxinghao, fguige from cqstockbill where fxinghao is not "
    "null order by fxinghao collate \"C\", fguige collate \"C\" limit 1) union all select q.x, "
    "q.s from p cross join lateral ((select fxinghao as x, fguige as s from cqstockbill where p.s "
    "is null and fxinghao collate \"C\">p.x order by fxinghao collate \"C\", fguige collate "
    "\"C\" limit 1) union all (select fxinghao, fguige from cqstockbill where p.s is not null and "
    "(fxinghao collate \"C\", fguige collate \"C\")>(p.x, p.s) order by fxinghao collate "
    "\"C\", fguige collate \"C\" limit 1)) q) "
    "select x, coalesce(s,'') from p "
    "union all select n.x, '' from (select distinct x from p) n where exists (select 1 from "
    "cqstockbill where fxinghao collate \"C\"=n.x and fguige is null) "
    "union all select distinct '', coalesce(fguige,'') from cqstockbill where fxinghao is null";

} // namespace

const StockListKindDef &StockListKindOf(StockListKind kind)
{
    static const StockListKindDef kinds[] = {
        {StockListKind::In, "产品进仓单", &InStockTraits, "TfrmInStockBill",
         "确实要删除产品进仓单【", "表格设置 - 查询产品进仓单"},
        {StockListKind::Out, "产品出仓单", &OutStockTraits, "TfrmOutStockBill",
         "确实要删除产品出仓单【", "表格设置 - 查询产品出仓单"},
    };
    return kinds[kind == StockListKind::Out ? 1 : 0];
}

const ListMember &StockListMember(StockListKind kind, StockListView view)
{
    static const ListMember members[4] = {
        member("仓存查单-产品进仓单", QString::fromUtf8(kLinesSelect).arg("fqty", "famount", "1"),
               nullptr, " order by FInterID desc, FEntryID asc", true),
        member("仓存查单-产品进仓单2",
               QString::fromUtf8(kBillsSelect).arg("sum(fqty)", "sum(famount)", "1"), kBillsGroup,
               " order by FInterID desc", false),
        member("仓存查单-产品出仓单",
               QString::fromUtf8(kLinesSelect)
                   .arg("abs(fqty) as fqty", "abs(famount) as famount", "2"),
               nullptr, " order by FInterID desc, FEntryID asc", true),
        // The goods-out bills are listed oldest first, as they always were.
        member("仓存查单-产品出仓单2",
               QString::fromUtf8(kBillsSelect).arg("sum(abs(fqty))", "sum(abs(famount))", "2"),
               kBillsGroup, " order by FInterID", false),
    };
    return members[(kind == StockListKind::Out ? 2 : 0) + (view == StockListView::Bills ? 1 : 0)];
}

ListResult SearchStockList(Db &db, StockListKind kind, StockListView view, const DateRange &range,
                           const QString &words)
{
    // A year of goods-out lines (400,000) is sorted by bill in the server's parallel workers; with
    // the session's memory for the reports each worker sorts one large run, 1.3-1.7 times as
    // long as the small runs and their merge with the server's own setting.
    const ServerWorkMemScope sorting(db);
    return SearchList(db, StockListMember(kind, view), range, words);
}

QStringList StockListSearchItems(Db &db)
{
    QStringList items = FirstColumnValues(
        db, QStringLiteral("select fname from cqstock where FType=? order by FItemID"),
        {QStringLiteral("产品类型")});
    Query q = db.query(QString::fromLatin1(db.isPg() ? kPgProductWalk : kProductWalk));
    QStringList products;
    QSet<QString> seen;
    while (q.next()) {
        const QString item = q.text(0).trimmed() + QLatin1Char(' ') + q.text(1).trimmed();
        const qsizetype before = seen.size();
        seen.insert(item.toUpper());
        if (seen.size() > before)
            products << item;
    }
    products.sort();
    return items + products;
}

QString DeleteStockListBill(Db &db, StockListKind kind, const ShownBill &listed)
{
    const BillTraits &traits = StockListKindOf(kind).traits();
    const qint64 interId = listed.id;
    const QString where = QStringLiteral(" where FInterID=? and ftype=?");
    const Params params{interId, traits.fType};
    QString refused;
    RunWriteAction(db, [&] {
        db.lockTable(QStringLiteral("cqstockbill"));
        // Under the lock: the bill checked is the bill deleted.
        refused =
            ShownBillRefusal(db, "cqstockbill", "FInterID", traits.fType, listed, BillAct::Delete);
        if (!refused.isEmpty())
            return;
        // Decided on the status as it stands now: another workstation may have printed the bill
        // since the question was asked.
        QString status, billNo;
        {
            Query q = db.query(
                QStringLiteral("select FBillStatus, fbillno from cqstockbill") + where, params);
            if (!q.next())
                return;
            status = q.text(0);
            billNo = q.text(1);
        }
        refused = ListDeleteRefusal(status, false);
        if (!refused.isEmpty())
            return;
        // Every delivery note a line shipped, not only the first line's.
        const QList<qint64> notes =
            traits.shipsSaleLines ? LinkedSaleBillIds(db, interId) : QList<qint64>();
        db.exec(QStringLiteral("delete from cqstockbill") + where, params);
        if (!notes.isEmpty())
            UpdateSaleBillOutQty(db, notes);
        WriteOperationLog(db, traits.captionText(), QStringLiteral("删除"), billNo);
    });
    return refused;
}

} // namespace vorda
