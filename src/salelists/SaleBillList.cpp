/*
 * Defines the lists of the sales query window. Delivery notes, returns and orders each have a line
 * view and a bill view, and each view is a ListMember giving its select, grouping, order, date
 * column, search columns, fields and sums. SaleListKindOf gives each kind its table, ftype, form
 * and delete rules. SaleListMember picks one of the six members and adds the walked table and the
 * FSaveStamp field. SearchSaleList runs SearchList on that member, restricted to the user's own
 * delivery notes where required. DeleteListedBill checks and deletes one listed bill under the
 * table's lock.
 */
#include "salelists/SaleBillList.h"

#include "base/BillStatus.h"
#include "base/OutQty.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"

#include <array>

namespace vorda {

namespace {

using R = ListCellRule;
// Short names for the cell rules, so the field tables below stay on a few lines.
constexpr R T = R::Text, Q = R::Qty, P = R::Price, A = R::Amount, W = R::Weight,
            NZ = R::NonZeroText;

// Line views list the newest bill first and each bill's lines in entry order; bill views order by
// bill only.
const char *const kLinesOrder = " order by FInterID desc, FEntryID asc";
const char *const kBillsOrder = " order by FInterID desc";

// The words of a delivery note or a return are looked for in these columns; FCS first.
const std::vector<const char *> kSaleKeywords = {"FCS",
                                                 "fcsbianma",
                                                 "fcsaddress",
                                                 "fcsphone",
                                                 "fcsfax",
                                                 "fcslinker",
                                                 "fmemo",
                                                 "fmemo2",
                                                 "fmemo3",
                                                 "fmemo4",
                                                 "fmemo5",
                                                 "fmemo6",
                                                 "fmemo7",
                                                 "fmemo8",
                                                 "fmemo9",
                                                 "fdescription",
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
                                                 "faddress",
                                                 "fchepai",
                                                 "fsiji",
                                                 "fdayin",
                                                 "fstyle",
                                                 "fpaystyle",
                                                 "forderno",
                                                 "fcontractno",
                                                 "finvoiceno",
                                                 "fzbbillno",
                                                 "fyewuyuan",
                                                 "fzhidan",
                                                 "FBillNo",
                                                 "FStock",
                                                 "FName",
                                                 "FBianma",
                                                 "FXinghao",
                                                 "FBillStatus",
                                                 "FGuige"};

// Keeps the columns in their order, dropping those that equal one of `dropped` exactly. Unlike the
// case-insensitive filter in SaleBatch, the case must match here. For example, dropping "fdayin",
// "fstyle", "fpaystyle" and "FStock" from the 48 keyword columns leaves 44.
std::vector<const char *> without(const std::vector<const char *> &columns,
                                  std::initializer_list<const char *> dropped)
{
    std::vector<const char *> kept;
    for (const char *c : columns) {
        bool drop = false;
        for (const char *d : dropped)
            drop = drop || qstrcmp(c, d) == 0;
        if (!drop)
            kept.push_back(c);
    }
    return kept;
}

// Every name given here gets the plain text rule.
std::vector<ListField> texts(std::initializer_list<const char *> names)
{
    std::vector<ListField> f;
    for (const char *n : names)
        f.push_back({n, T});
    return f;
}

// `a` is taken by value, so chains such as texts(...) + {...} + texts(...) append onto one vector
// in order.
std::vector<ListField> operator+(std::vector<ListField> a, const std::vector<ListField> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const ListMember &deliveryLines()
{
    // The select ends in "and ", so the list's own conditions follow inside the where clause.
    // nullptr stands where the bill views give their group by.
    static const ListMember m{
        "销售查单-送货单",
        " select FInterID, FEntryID, FBillStatus, fbillno, fzbbillno, finvoiceno, FDate, "
        "fcontractno, fcs, fname, fxinghao, fguige, fcolor, fpack, fqty, fweight, fzhidantime, "
        "FTDQty1, FTDQty2, FTDQty3, FTDQty4, FOrderQty, FOrderOutQty, fprice, FGRCB, funit, "
        "famount, fzhidan, fjingshou, fyewuyuan, faddress, fsiji, fchepai, forderno, fmemo, "
        "fmemo2, fmemo3, fmemo4, fmemo5, fmemo6, fmemo7, fmemo8, fmemo9, fdayin, fdayintime, "
        "FStock, fshuilv, FTJAmount1, FTJAmount2, FTJAmount3, fcsbianma, fcsaddress, fcsphone, "
        "fcsfax, fcslinker, FJIANQTY, FZhekou, FZhekouAmount, FAmountBefore, fdescription, "
        "fdescription2, fdescription3, fdescription4, fdescription5, fdescription6, "
        "fdescription7, fdescription8, fdescription9, FLinkProperty1, FLinkProperty2, "
        "FLinkProperty3, FLinkProperty4, FLinkProperty5, FBIANMA, fguige1, fguige2, fguige3, "
        "fguige4, fguige5, fstyle, fpaystyle, FSaveStamp from cqsalebill where ftype=1 and ",
        nullptr,
        kLinesOrder,
        "fdate",
        kSaleKeywords,
        texts(
            {"FInterID", "fbillno", "FBillStatus", "FDate", "fcs", "fname", "fxinghao", "fguige"}) +
            std::vector<ListField>{{"fqty", Q},
                                   {"fprice", P},
                                   {"funit", T},
                                   {"famount", A},
                                   {"fweight", W},
                                   {"flirun", R::Profit},
                                   {"FOrderQty", Q},
                                   {"FOrderOutQty", Q},
                                   {"FTDQty1", Q},
                                   {"FTDQty2", Q},
                                   {"FTDQty3", Q},
                                   {"FTDQty4", Q},
                                   {"FJIANQTY", NZ},
                                   {"FZhekouAmount", A},
                                   {"FAmountBefore", A},
                                   {"FZhekou", NZ}} +
            texts({"fdescription",   "faddress",       "fsiji",          "fchepai",
                   "forderno",       "fcontractno",    "finvoiceno",     "fzbbillno",
                   "fzhidan",        "fyewuyuan",      "fmemo",          "fmemo2",
                   "fmemo3",         "fmemo4",         "fmemo5",         "fmemo6",
                   "fmemo7",         "fmemo8",         "fmemo9",         "fdescription2",
                   "fdescription3",  "fdescription4",  "fdescription5",  "fdescription6",
                   "fdescription7",  "fdescription8",  "fdescription9",  "FLinkProperty1",
                   "FLinkProperty2", "FLinkProperty3", "FLinkProperty4", "FLinkProperty5",
                   "fcsbianma",      "fcsaddress",     "fcsphone",       "fcsfax",
                   "fcslinker",      "fzhidantime",    "FBIANMA",        "fdayin",
                   "fdayintime",     "FStock",         "fguige1",        "fguige2",
                   "fguige3",        "fguige4",        "fguige5",        "fstyle",
                   "fpaystyle"}) +
            std::vector<ListField>{
                {"fshuilv", NZ}, {"FTJAmount1", A}, {"FTJAmount2", A}, {"FTJAmount3", A}},
        {"fqty", "famount", "fweight", "flirun", "FTDQty1", "FTDQty2", "FTDQty3", "FTDQty4",
         "FJIANQTY", "FZhekouAmount", "FAmountBefore", "FTJAmount1", "FTJAmount2", "FTJAmount3"},
        "合计",
        {{{"fqty", Q}, {"famount", A}, {"fweight", W}, {"flirun", A}},
         {{"FTDQty1", Q}, {"FTDQty2", Q}, {"FTDQty3", Q}, {"FTDQty4", Q}},
         {{"FJIANQTY", Q}, {"FTJAmount1", A}, {"FTJAmount2", A}, {"FTJAmount3", A}}},
        {"fbillno",   "FBillStatus", "FDate",       "fcs",         "faddress",  "fsiji",
         "fchepai",   "forderno",    "fcontractno", "finvoiceno",  "fzbbillno", "fzhidan",
         "fyewuyuan", "fmemo",       "fmemo2",      "fmemo3",      "fmemo4",    "fmemo5",
         "fmemo6",    "fmemo7",      "fmemo8",      "fmemo9",      "fcsbianma", "fcsaddress",
         "fcsphone",  "fcsfax",      "fcslinker",   "fzhidantime", "fdayin",    "fdayintime",
         "FStock"},
    };
    return m;
}

const ListMember &deliveryBills()
{
    // The group by holds every header column, FSaveStamp included. A bill whose lines differ in
    // any of them shows as more than one row, unlike the batch lists, which take max() per bill.
    static const ListMember m{
        "销售查单-送货单2",
        " select FInterID, FBillStatus, fbillno, fzbbillno, finvoiceno, FDate, fcontractno, fcs, "
        "sum(fqty) as FQty, sum(fweight) as FWeight, fzhidantime, sum(FGRCB) as FGRCB, "
        "sum(famount) as FAmount, sum(FOrderQty) as FOrderQty, sum(FOrderOutQty) as "
        "FOrderOutQty, sum(FTDQty1) as FTDQty1, sum(FTDQty2) as FTDQty2, sum(FTDQty3) as "
        "FTDQty3, sum(FTDQty4) as FTDQty4, sum(FJIANQTY) as FJIANQTY, fcsbianma, fcsaddress, "
        "fcsphone, fcsfax, fcslinker, fzhidan, fjingshou, fyewuyuan, faddress, fsiji, fchepai, "
        "forderno, fmemo, fmemo2, fmemo3, fmemo4, fmemo5, fmemo6, fmemo7, fmemo8, fmemo9, "
        "FSaveStamp from cqsalebill where ftype=1 and ",
        " group by FInterID, FBillStatus, fbillno, fzbbillno, finvoiceno, FDate, fcontractno, "
        "fcs, fzhidan, fjingshou, fyewuyuan, faddress, fcsbianma, fcsaddress, fcsphone, fcsfax, "
        "fcslinker, fsiji, fchepai, forderno, fzhidantime, fmemo, fmemo2, fmemo3, fmemo4, "
        "fmemo5, fmemo6, fmemo7, fmemo8, fmemo9, FSaveStamp",
        kBillsOrder,
        "fdate",
        without(kSaleKeywords, {"fdayin", "fstyle", "fpaystyle", "FStock"}),
        texts({"FInterID", "fbillno", "FBillStatus", "FDate", "fcs"}) +
            std::vector<ListField>{{"fqty", Q},
                                   {"famount", A},
                                   {"fweight", W},
                                   {"FOrderQty", Q},
                                   {"FOrderOutQty", Q},
                                   {"FTDQty1", Q},
                                   {"FTDQty2", Q},
                                   {"FTDQty3", Q},
                                   {"FTDQty4", Q},
                                   {"FJIANQTY", NZ}} +
            texts({"faddress",   "fsiji",     "fchepai",   "forderno",   "fcontractno",
                   "finvoiceno", "fzbbillno", "fzhidan",   "fyewuyuan",  "fmemo",
                   "fmemo2",     "fmemo3",    "fmemo4",    "fmemo5",     "fmemo6",
                   "fmemo7",     "fmemo8",    "fmemo9",    "fcsbianma",  "fcsaddress",
                   "fcsphone",   "fcsfax",    "fcslinker", "fzhidantime"}),
        {"fqty", "famount", "fweight", "FOrderQty", "FOrderOutQty", "FTDQty1", "FTDQty2", "FTDQty3",
         "FTDQty4", "FJIANQTY"},
        "所有合计",
        {},
        {},
    };
    return m;
}

const ListMember &returnLines()
{
    // Quantities and amounts are shown as abs() values, so return lines read positive whatever
    // sign they are stored with.
    static const ListMember m{
        "销售查单-退货单",
        " select FInterID, FEntryID, fbillno, FBillStatus, fzbbillno, finvoiceno, FDate, "
        "fcontractno, fcs, fname, fxinghao, fguige, fcolor, fpack, abs(fqty) as fqty, fprice, "
        "FGRCB, funit, abs(famount) as famount, fdescription, fzhidan, fjingshou, fyewuyuan, "
        "faddress, fmemo, FBIANMA, FCSBIANMA, FSaveStamp from cqsalebill where ftype=2 and ",
        nullptr,
        kLinesOrder,
        "fdate",
        kSaleKeywords,
        texts({"FInterID", "fbillno", "FBillStatus", "FDate", "fcs", "fname", "fxinghao", "fguige",
               "fcolor", "fpack"}) +
            std::vector<ListField>{{"fqty", Q}, {"fprice", P}, {"funit", T}, {"famount", A}} +
            texts({"fdescription", "fzhidan", "fyewuyuan", "fzbbillno", "fmemo", "FBIANMA",
                   "FCSBIANMA"}),
        {"fqty", "famount"},
        "所有合计",
        {{{"fqty", Q}, {"famount", A}}},
        {"fbillno", "FBillStatus", "FDate", "fcs", "fzhidan", "fyewuyuan", "fzbbillno", "fmemo",
         "FCSBIANMA"},
    };
    return m;
}

const ListMember &returnBills()
{
    // The search conditions sit in the where clause, which runs before the group by. A bill is
    // listed when any of its lines matches, and only its matching lines are summed. Each line adds
    // its magnitude: lines stored as -3 and -2 give 5.
    static const ListMember m{
        "销售查单-退货单2",
        " select FInterID, fbillno, FBillStatus, fzbbillno, FDate, fcs, sum(abs(fqty)) as fqty, "
        "sum(abs(famount)) as famount, fzhidan, fyewuyuan, fmemo, FSaveStamp from cqsalebill "
        "where ftype=2 and ",
        " group by FInterID, fbillno, FBillStatus, fzbbillno, FDate, fcs, fzhidan, fyewuyuan, "
        "fmemo, FSaveStamp",
        kBillsOrder,
        "fdate",
        kSaleKeywords,
        texts({"FInterID", "fbillno", "FBillStatus", "FDate", "fcs"}) +
            std::vector<ListField>{{"fqty", Q}, {"famount", A}} +
            texts({"fzhidan", "fyewuyuan", "fzbbillno", "fmemo"}),
        {"fqty", "famount"},
        "所有合计",
        {},
        {},
    };
    return m;
}

const ListMember &orderLines()
{
    // The order table has no ftype column condition: the select goes straight from "where " into
    // the list's conditions.
    static const ListMember m{
        "销售查单-订单",
        " select FInterID, FEntryID, FBillStatus, fbillno, fzbbillno, fjhdate, FDate, "
        "fcontractno, fcs, fname, fxinghao, fguige, fcolor, fpack, fqty, FLABELQTY, FTDQty1, "
        "FTDQty2, FTDQty3, FTDQty4, FGUIGE1, FGUIGE2, FGUIGE3, FGUIGE4, FGUIGE5, FLinkProperty1, "
        "FLinkProperty2, FLinkProperty3, FLinkProperty4, FLinkProperty5, fprice, FGRCB, funit, "
        "famount, fdescription, fdescription2, fdescription3, fdescription4, fdescription5, "
        "fzhidan, fjingshou, fyewuyuan, faddress, fmemo, FJIANQTY, FOUTQTY, FNOOUTQTY, FBIANMA, "
        "FSaveStamp from cqorderbill where ",
        nullptr,
        kLinesOrder,
        "fdate",
        {"FCS", "fmemo", "fdescription", "fdescription2", "fdescription3", "fdescription4",
         "fdescription5", "faddress", "fcontractno", "fzbbillno", "fyewuyuan", "fzhidan",
         "fjingshou", "FBillStatus", "FBillNo", "FName", "FBianma", "FXinghao", "FGuige"},
        texts({"FInterID", "FEntryID", "fbillno", "FBillStatus", "FDate", "fcs", "fname",
               "fxinghao", "fguige", "fcolor", "fpack"}) +
            std::vector<ListField>{{"fqty", Q}, {"fprice", P}, {"funit", T}, {"famount", A}} +
            texts({"fdescription", "fdescription2", "fdescription3", "fdescription4",
                   "fdescription5", "fzhidan", "fyewuyuan", "fzbbillno", "fmemo", "FBIANMA"}) +
            std::vector<ListField>{{"FJIANQTY", NZ},
                                   {"FOUTQTY", NZ},
                                   {"FNOOUTQTY", NZ},
                                   {"FTDQty1", Q},
                                   {"FTDQty2", Q},
                                   {"FTDQty3", Q},
                                   {"FTDQty4", Q}} +
            texts({"FGUIGE1", "FGUIGE2", "FGUIGE3", "FGUIGE4", "FGUIGE5", "FLinkProperty1",
                   "FLinkProperty2", "FLinkProperty3", "FLinkProperty4", "FLinkProperty5",
                   "FLABELQTY"}),
        {"fqty", "famount", "FJIANQTY", "FOUTQTY", "FNOOUTQTY", "FTDQty1", "FTDQty2", "FTDQty3",
         "FTDQty4"},
        "所有合计",
        // Delivered and open quantities are quantities: they take the quantity mask.
        {{{"fqty", Q}, {"famount", A}}, {{"FJIANQTY", Q}, {"FOUTQTY", Q}, {"FNOOUTQTY", Q}}},
        {"fbillno", "FBillStatus", "FDate", "fcs", "fzhidan", "fyewuyuan", "fzbbillno", "fmemo"},
        true,
    };
    return m;
}

const ListMember &orderBills()
{
    // Sums the delivered and open quantities per bill alongside quantity and amount. The group by
    // includes FSaveStamp, as in the other bill views.
    static const ListMember m{
        "销售查单-订单2",
        " select FInterID, FBillStatus, fbillno, fzbbillno, FDate, fcs, sum(fqty) as FQty, "
        "sum(FJIANQTY) as FJIANQTY, sum(FOUTQTY) as FOUTQTY, sum(FNOOUTQTY) as FNOOUTQTY, "
        "sum(famount) as FAmount, fzhidan, fyewuyuan, fmemo, FSaveStamp from cqorderbill where ",
        " group by FInterID, FBillStatus, fbillno, fzbbillno, FDate, fcs, fzhidan, fyewuyuan, "
        "fmemo, FSaveStamp",
        kBillsOrder,
        "fdate",
        {"FCS", "fmemo", "fdescription", "faddress", "fcontractno", "fzbbillno", "fyewuyuan",
         "fzhidan", "fjingshou", "FBillStatus", "FBillNo", "FName", "FBianma", "FXinghao",
         "FGuige"},
        texts({"FInterID", "fbillno", "FBillStatus", "FDate", "fcs"}) +
            std::vector<ListField>{
                {"fqty", Q}, {"famount", A}, {"FJIANQTY", NZ}, {"FOUTQTY", NZ}, {"FNOOUTQTY", NZ}} +
            texts({"fzhidan", "fyewuyuan", "fzbbillno", "fmemo"}),
        {"fqty", "famount", "FJIANQTY", "FOUTQTY", "FNOOUTQTY"},
        "所有合计",
        {},
        {},
    };
    return m;
}

} // namespace

const SaleListKindDef &SaleListKindOf(SaleListKind kind)
{
    // Looked up by SaleListKind's numeric value, so the entries must follow that enum's order.
    // Orders have fType 0, which leads DeleteListedBill to add no ftype condition for them.
    static const SaleListKindDef kinds[] = {
        {SaleListKind::Delivery, "销售送货单", "cqsalebill", 1, "TfrmSaleBill", 1102,
         &TBillParas::BillName_ss, "确实要删除销售(送货)单【", true, true, true,
         "表格设置 - 查询送货单"},
        {SaleListKind::Return, "销售退货单", "cqsalebill", 2, "TfrmSaleBillTuihuo", 1103,
         &TBillParas::BillName_st, "确实要删除销售退货单【", false, true, true,
         "表格设置 - 查询退货单"},
        {SaleListKind::Order, "销售订单", "cqorderbill", 0, "TfrmOrderBill", 1101,
         &TBillParas::BillName_sd, "确实要删除销售订单【", false, false, false,
         "表格设置 - 查询订单"},
    };
    return kinds[static_cast<int>(kind)];
}

const ListMember &SaleListMember(SaleListKind kind, SaleListView view)
{
    // Every member lists the newest bill first: it is read in spans of its table's bill ids.
    static const std::array<ListMember, 6> walked = [] {
        std::array<ListMember, 6> m{deliveryLines(), deliveryBills(), returnLines(),
                                    returnBills(),   orderLines(),    orderBills()};
        for (size_t i = 0; i < m.size(); ++i) {
            // The first four members read cqsalebill and the last two cqorderbill, matching the
            // order of the array.
            m[i].walkTable = i < 4 ? "cqsalebill" : "cqorderbill";
            // Read, never shown: the bill a row's commands and prints act on (ListedBill).
            m[i].fields.push_back({"FSaveStamp", T});
        }
        return m;
    }();
    // The index is kind*2, plus 1 for the bill view. For example, the return bill view is 1*2+1 =
    // 3, which is returnBills.
    return walked[static_cast<size_t>(kind) * 2 + (view == SaleListView::Lines ? 0 : 1)];
}

std::optional<QString> SaleListMaker(SaleListKind kind, bool seesAllMakers, const QString &userName)
{
    // Only delivery notes are limited to the user's own, and only when the user may not see every
    // maker. Returns and orders are never limited.
    if (kind == SaleListKind::Delivery && !seesAllMakers)
        return userName;
    return std::nullopt;
}

ListResult SearchSaleList(Db &db, SaleListKind kind, SaleListView view, const DateRange &range,
                          const QString &words, bool seesAllMakers, const QString &userName)
{
    return SearchList(db, SaleListMember(kind, view), range, words,
                      SaleListMaker(kind, seesAllMakers, userName));
}

QString SaleListDeleteRefusal(SaleListKind kind, const QString &status)
{
    // Whether a paid status refuses the delete depends on the kind's refusesPaid flag.
    return ListDeleteRefusal(status, SaleListKindOf(kind).refusesPaid);
}

// Returns the refusal text. It is empty when the bill was deleted, and also when the status select
// finds no row.
QString DeleteListedBill(Db &db, SaleListKind kind, const ShownBill &listed)
{
    const SaleListKindDef &k = SaleListKindOf(kind);
    const qint64 interId = listed.id;
    const QString table = QLatin1String(k.table);
    QString where = QStringLiteral(" where FInterID=?");
    Params params{interId};
    // The ftype condition is added only for kinds with a non-zero fType, so the order table is
    // matched on FInterID alone.
    if (k.fType) {
        where += QStringLiteral(" and ftype=?");
        params << k.fType;
    }
    QString refused;
    RunWriteAction(db, [&] {
        db.lockTable(table);
        // Under the lock: the bill checked is the bill deleted.
        refused = ShownBillRefusal(db, k.table, "FInterID", k.fType, listed, BillAct::Delete);
        if (!refused.isEmpty())
            return;
        // Decided on the status as it stands now: another workstation may have printed or
        // signed the bill back since the question was asked.
        Query q =
            db.query(QStringLiteral("select FBillStatus, fbillno from ") + table + where, params);
        if (!q.next())
            return;
        refused = SaleListDeleteRefusal(kind, q.text(0));
        if (!refused.isEmpty())
            return;
        const QString billNo = q.text(1);
        // The quoted order ids are collected before the delete, while the bill's rows still exist,
        // and updated after it.
        const QList<qint64> orders =
            k.givesBackOrders ? QuotedOrderIds(db, interId) : QList<qint64>();
        db.exec(QStringLiteral("delete from ") + table + where, params);
        // The stock bill linked by fautoid is deleted in the same write action as the sale bill.
        if (k.deletesStockBill)
            db.exec(QStringLiteral("delete from cqstockbill where fautoid=?"), {interId});
        if (k.givesBackOrders)
            UpdateOrderOutQty(db, orders);
        // The kind's member pointer picks the bill name for the log; for delivery notes that is
        // BillName_ss.
        WriteOperationLog(db, BillParas.*k.logModule, QStringLiteral("删除"), billNo);
    });
    return refused;
}

const std::vector<const char *> &SaleListKeywordColumns()
{
    // The same vector that SaleBatch's search columns are filtered from.
    return kSaleKeywords;
}

} // namespace vorda
