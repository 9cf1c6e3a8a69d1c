#include "db/Catalogue.h"
#include "db/IndexWalk.h"

#include "base/BillNo.h"

namespace vorda {

namespace {

ColumnDef col(const QString &name, ColType type, int width = 0)
{
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.width = width;
    return c;
}

ColumnDef I(const QString &n)
{
    return col(n, ColType::Integer);
}
ColumnDef F(const QString &n)
{
    return col(n, ColType::Float);
}
ColumnDef T(const QString &n, int width = 0)
{
    return col(n, ColType::Text, width);
}
ColumnDef D(const QString &n)
{
    return col(n, ColType::Date);
}
ColumnDef S(const QString &n)
{
    return col(n, ColType::DateTime);
}
ColumnDef M(const QString &n)
{
    return col(n, ColType::Memo);
}
ColumnDef B(const QString &n)
{
    return col(n, ColType::Blob);
}
ColumnDef A(const QString &n)
{
    return col(n, ColType::AutoKey);
}

// Columns numbered from..to: the name pattern holds %1.
std::vector<ColumnDef> range(const ColumnDef &pattern, int from, int to)
{
    std::vector<ColumnDef> out;
    for (int i = from; i <= to; ++i) {
        ColumnDef c = pattern;
        c.name = pattern.name.arg(i);
        out.push_back(c);
    }
    return out;
}

class Table {
public:
    explicit Table(const QString &name) { t_.name = name; }
    Table &operator<<(const ColumnDef &c)
    {
        t_.columns.push_back(c);
        return *this;
    }
    Table &operator<<(const std::vector<ColumnDef> &cs)
    {
        t_.columns.insert(t_.columns.end(), cs.begin(), cs.end());
        return *this;
    }
    Table &key(const QStringList &cols)
    {
        t_.primaryKey = cols;
        return *this;
    }
    Table &unique(const QStringList &cols) { return index(cols, true); }
    Table &index(const QStringList &cols, bool isUnique = false)
    {
        QString tail;
        for (const QString &c : cols) {
            QString part = c.toLower();
            part.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            tail += QLatin1Char('_') + part;
        }
        return named((isUnique ? QStringLiteral("ux_") : QStringLiteral("ix_")) +
                         t_.name.toLower() + tail,
                     cols, isUnique);
    }
    // An index with a name of its own: for expressions and for long column lists (PostgreSQL
    // cuts names at 63 characters, and the upgrade finds an index by its name).
    Table &named(const QString &name, const QStringList &cols, bool isUnique = false)
    {
        IndexDef ix;
        ix.name = name;
        ix.columns = cols;
        ix.unique = isUnique;
        t_.indexes.push_back(ix);
        return *this;
    }
    // The index declared last holds only the rows matching the condition (a program constant);
    // a statement uses it when its own condition repeats this one word for word.
    Table &onlyWhere(const QString &condition)
    {
        t_.indexes.back().where = condition;
        return *this;
    }
    // The index declared last is made on SQLite only.
    Table &onSqliteOnly()
    {
        t_.indexes.back().sqliteOnly = true;
        return *this;
    }
    // The index declared last is made on PostgreSQL only.
    Table &onPostgresOnly()
    {
        t_.indexes.back().postgresOnly = true;
        return *this;
    }
    // The index declared last holds only the rows matching `condition` (a program constant);
    // a statement uses it only when its own where clause has that condition word for word.
    Table &onRowsWhere(const QString &condition)
    {
        t_.indexes.back().where = condition;
        return *this;
    }
    // Indexes for the list and report filters, on whichever of these columns the table has,
    // unless an index declared before begins with the same columns and serves already.
    Table &filterIndexes()
    {
        static const QStringList single = {"fdate", "fcs",     "FBillNo",    "FBillStatus",
                                           "FType", "fautoid", "foutstockno"};
        for (const QString &c : single)
            if (t_.column(c) && !led({c}))
                index({c});
        if (t_.column(QStringLiteral("fxinghao")) &&
            !led({QStringLiteral("fxinghao"), QStringLiteral("fguige")}))
            index({QStringLiteral("fxinghao"), QStringLiteral("fguige")});
        for (const QStringList &link : {QStringList{"FQuoteInterID", "FQuoteEntryID"},
                                        QStringList{"FSaleInterID", "FSaleEntryID"}})
            if (t_.column(link.front()) && !led(link))
                index(link);
        return *this;
    }
    // One bill number per kind (ftype, when the table holds several kinds), compared without
    // regard to letter case as the numbering compares it. A document's number is kept on each
    // of its lines, so only the first line counts; bills without a number are left alone.
    Table &uniqueBillNo()
    {
        IndexDef ix;
        ix.name = BillNoIndexName(t_.name);
        ix.unique = true;
        if (t_.column(QStringLiteral("ftype")))
            ix.columns << QStringLiteral("ftype");
        ix.columns << QStringLiteral("upper(fbillno)");
        ix.where = BillNoIndexCondition(t_.name, t_.column(QStringLiteral("FEntryID")) != nullptr);
        t_.indexes.push_back(ix);
        // The numbering looks for the highest key among the numbers that begin with a head
        // ("JC-202612"): read as the head's range of this index alone, whatever the length of
        // the history. A PostgreSQL btree under the database's collation cannot serve a
        // prefix, one in pattern order can; SQLite knows no operator classes and reads the
        // range in its own (code-point) order.
        const QString key = t_.column(QStringLiteral("FInterID")) ? QStringLiteral("FInterID")
                                                                  : QStringLiteral("FItemID");
        ix.unique = false;
        // Mostly the newest numbered bill of the kind carries the head already: found by one
        // seek in this index, before any range is read.
        IndexDef newest = ix;
        newest.name = QStringLiteral("ix_") + t_.name.toLower() + QStringLiteral("_billno_newest");
        newest.columns.back() = key;
        t_.indexes.push_back(newest);
        ix.columns << key << QStringLiteral("fbillno");
        const qsizetype numberAt = ix.columns.size() - 3;
        for (const bool postgres : {true, false}) {
            ix.name =
                QStringLiteral("ix_") + t_.name.toLower() +
                (postgres ? QStringLiteral("_billno_prefix") : QStringLiteral("_billno_range"));
            ix.columns[numberAt] = postgres ? QStringLiteral("upper(fbillno) text_pattern_ops")
                                            : QStringLiteral("upper(fbillno)");
            // SQLite reads an index alone only when it holds every column the statement names,
            // those of the index's condition too.
            if (!postgres && ix.where.contains(QLatin1String("FEntryID")))
                ix.columns << QStringLiteral("FEntryID");
            ix.postgresOnly = postgres;
            ix.sqliteOnly = !postgres;
            t_.indexes.push_back(ix);
        }
        return *this;
    }
    Table &byUpgrade()
    {
        t_.createdByUpgrade = true;
        return *this;
    }
    TableDef done() const { return t_; }

private:
    // Whether an index already declared begins with these columns.
    bool led(const QStringList &cols) const
    {
        for (const IndexDef &ix : t_.indexes) {
            if (ix.columns.size() < cols.size())
                continue;
            bool same = true;
            for (int i = 0; i < cols.size() && same; ++i)
                same = ix.columns[i].compare(cols[i], Qt::CaseInsensitive) == 0;
            if (same)
                return true;
        }
        return false;
    }

    TableDef t_;
};

// The product columns of a bill line that every line table shares, in the order of cqsalebill.
std::vector<ColumnDef> productHead()
{
    std::vector<ColumnDef> v{T("fbianma"), T("fname"), T("fxinghao")};
    return v;
}

TableDef salebill()
{
    Table t(QStringLiteral("cqsalebill"));
    t << I("FInterID") << I("FEntryID") << I("ftype") << T("fbillno") << T("fzbbillno")
      << D("FDate") << T("fcs") << T("fcsbianma") << T("FCSPYM", 255).up() << T("fcsaddress")
      << T("fcsphone") << T("fcsfax") << T("fcslinker") << T("faddress") << T("fzhidan")
      << S("fzhidantime") << T("fyewuyuan") << T("fjingshou") << T("fstock") << T("forderno")
      << T("fcontractno") << T("finvoiceno") << T("finvoice") << T("fpaystyle") << T("fstyle")
      << T("fsiji") << T("fchepai") << T("fmemo") << range(T("FMemo%1", 50).up(), 2, 9)
      << T("FBillStatus") << T("fdayin") << S("fdayintime") << T("FSelfShoukuanStyle", 20).up()
      << F("FSelfShoukuanAmount").up() << D("FSelfShoukuanDate").up()
      << T("FAleadyPayAmount", 30).up() << T("FLastPayDate", 30).up() << productHead()
      << T("FXINGHAOPYM", 255).up() << T("fguige") << range(T("fguige%1"), 1, 5) << T("fcolor")
      << T("fpack") << T("ffenduan") << T("funit") << T("funit2") << T("fcompany") << T("FBatchNo")
      << T("fdescription") << range(T("fdescription%1"), 2, 9)
      << range(T("FLinkProperty%1", 50).up(), 1, 5) << T("FTCL", 10).up() << F("fqty") << F("fqty2")
      << F("fprice") << F("fprice2") << F("famount") << F("FZhekou") << F("FZhekouAmount")
      << F("FAmountBefore") << F("FShuilv") << F("FGRCB") << F("FWeight") << F("FJIANQTY").up()
      << range(F("FTDQty%1"), 1, 4) << range(F("FTJAmount%1").up(), 1, 3) << T("FLABELQTY", 20).up()
      << I("FQuoteInterID").def("0") << I("FQuoteEntryID").def("0") << F("FOrderQty").up()
      << F("FOrderOutQty").up() << F("FOutQty") << T("FSaveStamp", 40).up();
    t.unique({"FInterID", "FEntryID"})
        // Balances and sales per customer over any period: the sums are read from this index
        // alone. So are a few customers' products of a period (the customer-product table's
        // first screen): their lines lie on nearly every page of the period's, which the server
        // read whole at every first screen, from the disk whenever its cache held other pages.
        // SQLite reads the sums from the wider ix_cqsalebill_cs_sums below instead, and the
        // products from the lines it finds there: every index costs each saved line its own
        // pages.
        .named("ix_cqsalebill_cs_products",
               {"fcs", "fdate", "FBillStatus", "ftype", "famount", "fqty", "fname", "fxinghao",
                "fguige", "funit", "fprice", "fgrcb"})
        .onPostgresOnly()
        // A customer's bill before a given one (the previous bill of a print), the customer's
        // balance over all dates, and the numbers of the customer's notes, contracts and
        // invoices (the receipt's lists), all read from this index alone.
        .named("ix_cqsalebill_cs_numbers", {"fcs", "FInterID", "ftype", "FBillStatus", "famount",
                                            "fqty", "fbillno", "fcontractno", "finvoiceno"})
        // What a note, contract or invoice number was sold for, from an index alone: the
        // receipt window sums it for each number its customer ever had.
        .named("ix_cqsalebill_billno_sums", {"fbillno", "FBillStatus", "famount"})
        .named("ix_cqsalebill_contract_sums", {"fcontractno", "FBillStatus", "famount"})
        .named("ix_cqsalebill_invoice_sums", {"finvoiceno", "FBillStatus", "famount"})
        // Sales per product over any period from the index alone (SQLite:
        // ix_cqsalebill_product_sums).
        .named("ix_cqsalebill_product_date",
               {"fxinghao", "fguige", "fdate", "FBillStatus", "ftype", "fqty", "famount"})
        .onPostgresOnly()
        // Period totals by customer or product where the engine groups by hashing (PostgreSQL)
        // rather than in index order; it serves the bill lists' date ranges as well.
        .named("ix_cqsalebill_date_cover",
               {"fdate", "FBillStatus", "ftype", "fcs", "fxinghao", "fguige", "fqty", "famount"})
        // A period's lowest and highest bill id, one seek per date: the lists of the oldest bill
        // first start at the period's lowest without reading the period first.
        .named("ix_cqsalebill_date_id", {"fdate", "FInterID"})
        // The period's descriptions from the index alone, and the lines of some of them without
        // reading the others': the product-customer table, ordered by the description, shows
        // its first screen without reading the period's lines first. PostgreSQL reads the lines
        // in parallel as fast as an index. (Widening the index above instead slowed the lists
        // it serves by a sixth.)
        .named("ix_cqsalebill_date_name", {"fdate", "FBillStatus", "fname"})
        .onSqliteOnly()
        // Balances, sales and profit per customer over any period from the index alone, in
        // customer order (SQLite walks it customer by customer over the period): the unit and
        // cost prices stand in it, which the customer index above lacks. PostgreSQL reads the
        // whole of it instead of the table in parallel, several times slower: SQLite only.
        .named("ix_cqsalebill_cs_sums",
               {"fcs", "fdate", "FBillStatus", "ftype", "famount", "fqty", "fprice", "fgrcb"})
        .onSqliteOnly()
        // The same sums on PostgreSQL, which reads a period's lines by date and groups them by
        // hashing: from this index alone a year costs a sixth of the work of reading the lines
        // (the lines are wide). PostgreSQL only: SQLite walks the one above.
        .named("ix_cqsalebill_date_profit",
               {"fdate", "FBillStatus", "fcs", "fqty", "famount", "fprice", "fgrcb"})
        .onPostgresOnly()
        // The newest price of a product, whatever the letter case the lines were typed in.
        .named("ix_cqsalebill_product_nocase",
               {"upper(fxinghao)", "coalesce(upper(fguige),'')", "finterid", "fentryid"})
        // The last prices of a product to a customer (or to anyone), newest first, from the
        // index alone, while the user types a line. The plain columns at the end let
        // PostgreSQL answer from the index without reading the lines.
        .named("ix_cqsalebill_recent_prices",
               {"upper(fxinghao)", "coalesce(upper(fguige),'')", "upper(fcs)", "fdate", "fprice",
                "fxinghao", "fguige", "fcs"})
        // A save sums what was delivered so far under the note's order number.
        .index({"forderno"})
        // The delivered quantities of order lines are summed from this index alone.
        .named("ix_cqsalebill_quote", {"FQuoteInterID", "FQuoteEntryID", "FQty"})
        // The lines not yet out of the stock, by date, for the goods-out import: a few among
        // years of shipped ones.
        .named("ix_cqsalebill_open_date", {"fdate", "ftype"})
        .onlyWhere(QStringLiteral("abs(coalesce(fqty,0))-coalesce(foutqty,0)>0"))
        .filterIndexes()
        .uniqueBillNo();
    // The delivery-note window offers the salespersons, payment terms, drivers and plates of
    // past bills: walked value by value on these, a long history costs nothing at opening.
    for (const char *c : {"fyewuyuan", "fpaystyle", "fsiji", "fchepai"})
        t.index({QString::fromLatin1(c)});
    // Period sums by product, by product and unit (the profit report) and by product and
    // month from an index alone. SQLite walks the products (and units) in order, seeking each
    // one's period; one index serves all of them there, as each index costs every saved line
    // pages of its own. A single product's lines are a short walk whatever their unit.
    // PostgreSQL reads the period's range and hashes the groups, as it cannot skip along
    // leading columns.
    t.named("ix_cqsalebill_product_sums",
            {"fxinghao", "fguige", "funit", "fdate", "FBillStatus", "ftype", "fqty", "famount"})
        .onSqliteOnly()
        .named("ix_cqsalebill_date_product_unit",
               {"fdate", "FBillStatus", "fxinghao", "fguige", "funit", "fqty", "famount"})
        .onPostgresOnly();
    return t.done();
}

std::vector<ColumnDef> orderColumns()
{
    Table t(QString{});
    t << I("FInterID") << I("FEntryID") << T("fbillno") << T("fzbbillno") << D("FDate")
      << D("fjhdate") << T("fcs") << T("FCSPYM", 255).up() << T("fcsphone", 50).up()
      << T("fcsfax", 50).up() << T("faddress") << T("fcontractno") << T("fzhidan") << T("fyewuyuan")
      << T("fjingshou") << T("fmemo") << T("FBillStatus") << productHead()
      << T("FXINGHAOPYM", 255).up() << T("fguige") << range(T("fguige%1"), 1, 5) << T("fcolor")
      << T("fpack") << T("ffenduan") << T("funit") << T("fcompany") << T("FBatchNo")
      << T("fdescription") << F("FWeight") << F("fqty") << F("fprice") << F("famount") << F("FGRCB")
      << range(T("FDescription%1", 50).up(), 2, 5) << range(T("FLinkProperty%1", 50).up(), 1, 5)
      << F("FJIANQTY").up() << range(F("FTDQty%1").up(), 1, 4) << T("FLABELQTY", 20).up()
      << I("FQuoteInterID").def("0") << I("FQuoteEntryID").def("0") << F("FOutQty").up()
      << F("FNoOutQty").up();
    return t.done().columns;
}

TableDef orderBill()
{
    Table t(QStringLiteral("cqorderbill"));
    t << orderColumns() << T("FSaveStamp", 40).up();
    t.unique({"FInterID", "FEntryID"})
        // The last prices of a product ordered (by a customer or by anyone), newest first, from
        // the index alone, while the user moves through the lines; the 规格 list of a product
        // name is read from it too.
        .named("ix_cqorderbill_recent_prices",
               {"upper(fxinghao)", "coalesce(upper(fguige),'')", "upper(fcs)", "fdate", "fprice",
                "fxinghao", "fguige", "fcs"})
        .filterIndexes()
        .uniqueBillNo();
    TableDef def = t.done();
    // The order window offers the salespersons and contract numbers of past orders: walked
    // value by value on these, a long history costs nothing at opening.
    for (const char *c : {"fyewuyuan", "fcontractno"}) {
        IndexDef ix;
        ix.name = QStringLiteral("ix_cqorderbill_") + QString::fromLatin1(c);
        ix.columns = {QString::fromLatin1(c)};
        def.indexes.push_back(ix);
    }
    return def;
}

// The bill editors offer the products of the past lines of their kind: walked product by
// product on this, a long history costs one index seek per product, not a read of every line.
TableDef withPastProducts(TableDef t)
{
    IndexDef ix;
    ix.name = QStringLiteral("ix_") + t.name.toLower() + QStringLiteral("_past_products");
    ix.columns = {QString::fromLatin1(kPastProductKey)};
    t.indexes.push_back(ix);
    return t;
}

// The columns as a table has them from its creation on.
std::vector<ColumnDef> asCreated(std::vector<ColumnDef> columns)
{
    for (ColumnDef &c : columns)
        c.addedByUpgrade = false;
    return columns;
}

TableDef lineTable(const QString &name, const std::vector<ColumnDef> &columns,
                   bool numbered = false)
{
    Table t(name);
    t << columns;
    t.unique({"FInterID", "FEntryID"}).filterIndexes();
    if (numbered)
        t.uniqueBillNo();
    return t.done();
}

std::vector<ColumnDef> stockColumns()
{
    Table t(QString{});
    t << I("FInterID") << I("FEntryID") << I("ftype") << T("fbillno") << T("fzbbillno")
      << D("FDate") << T("fcs", 100).up() << T("FCSPYM", 255).up() << T("fdepartment")
      << T("fstock") << T("fstockplace") << T("fuse") << T("fzhidan") << T("fjingshou")
      << T("fmemo") << T("FBillStatus") << productHead() << T("fguige")
      << range(T("fguige%1"), 1, 5) << T("fcolor") << T("fpack") << T("funit") << T("fbatchno")
      << T("fdescription") << F("fprice") << F("fqty") << F("famount") << F("FWeight")
      << T("FXINGHAOPYM", 255).up() << range(T("fdescription%1", 50).up(), 2, 5)
      << range(T("FLinkProperty%1", 50).up(), 1, 5) << F("FJIANQTY").up()
      << range(F("FTDQty%1").up(), 1, 4) << I("FSaleInterID").def("0") << I("FSaleEntryID").def("0")
      << I("fautoid");
    return t.done().columns;
}

TableDef stockBill()
{
    Table t(QStringLiteral("cqstockbill"));
    t << stockColumns() << T("FSaveStamp", 40).up();
    t.unique({"FInterID", "FEntryID"})
        // Stock on hand per product at any date, and receipts or issues per product over any
        // period, from the index alone (SQLite: ix_cqstockbill_product_sums).
        .named("ix_cqstockbill_product_type_date",
               {"fxinghao", "fguige", "ftype", "fdate", "FBillStatus", "fqty", "famount"})
        .onPostgresOnly()
        // The shipped quantities of delivery lines are summed from this index alone.
        .named("ix_cqstockbill_sale_link", {"FSaleInterID", "FSaleEntryID", "ftype", "FQty"})
        // Receipts, issues and balances per product over all dates, and goods in or out per
        // product (and colour, warehouse and place) over a period, from the index alone.
        // PostgreSQL reads a period's lines by date and groups them by hashing or sorting, and
        // one product's lines by the index above: it never chose this one, whose twelve
        // columns cost every saved line. SQLite only.
        .named("ix_cqstockbill_product_flow",
               {"fxinghao", "fguige", "fname", "funit", "ftype", "fdate", "FBillStatus", "fqty",
                "famount", "fcolor", "fstock", "fstockplace"})
        .onSqliteOnly()
        // The date's index, with the bill id after it: a period's lowest and highest bill id
        // are one seek per date (the goods-out list starts at the period's lowest).
        .named("ix_cqstockbill_date_id", {"fdate", "FInterID"})
        .filterIndexes()
        .uniqueBillNo();
    // The stock editors offer the handlers and purposes of past bills: walked value by value on
    // these, a long history costs nothing at opening.
    for (const char *c : {"fjingshou", "fuse"})
        t.index({QString::fromLatin1(c)});
    // The goods-in editor offers the dimensions typed before (fguige1-5); most lines have none,
    // so only the lines with one are indexed.
    for (int n = 1; n <= 5; ++n) {
        const QString c = QStringLiteral("fguige%1").arg(n);
        t.index({c}).onRowsWhere(c + QStringLiteral(" <> ''"));
    }
    // Receipts or issues per product, and goods received by product and unit (the profit
    // report), over a period from an index alone: SQLite walks the products, kinds and units in
    // order, seeking each one's period, with one index for both (each index costs every saved
    // line pages of its own); PostgreSQL reads the kind's period. The stock flow's index above
    // cannot stand in for it on SQLite: with the name before the kind, a year's stock by
    // product and kind took twice as long, and merged in the other order the goods by product
    // over a year five times as long.
    t.named("ix_cqstockbill_product_sums",
            {"fxinghao", "fguige", "ftype", "funit", "fdate", "FBillStatus", "fqty", "famount"})
        .onSqliteOnly()
        .named("ix_cqstockbill_type_date_product_unit",
               {"ftype", "fdate", "FBillStatus", "fxinghao", "fguige", "funit", "fqty", "famount"})
        .onPostgresOnly()
        // The stock finder's search words step from one name and size to the next, one seek
        // each: in byte order two texts compare by memcmp instead of the locale's collation,
        // and the two columns alone (their repeats kept once) make a tenth of a wider index.
        // SQLite compares bytes anyway and walks ix_cqstockbill_product_sums.
        .named("ix_cqstockbill_product_words", {"fxinghao collate \"C\"", "fguige collate \"C\""})
        .onPostgresOnly();
    return t.done();
}

TableDef shoukuan()
{
    Table t(QStringLiteral("cqsaleshoukuan"));
    t << I("FInterID") << I("FEntryID") << I("ftype") << D("fdate") << T("fbillno")
      << T("fzbbillno") << T("fcs") << T("FCSPYM", 255).up() << T("faccount") << T("fstyle")
      << T("foutstockno") << T("fcontractno") << T("FInvoiceNo") << F("famount") << T("fzhidan")
      << T("fjingshou") << T("fyewuyuan") << T("fmemo") << T("FBillStatus")
      << T("FSaveStamp", 40).up();
    // One row per receipt: the id alone identifies it.
    t.unique({"FInterID"})
        .named("ix_cqsaleshoukuan_cs_date", {"fcs", "fdate", "FBillStatus", "ftype", "famount"})
        .named("ix_cqsaleshoukuan_account_date", {"faccount", "fdate", "FBillStatus", "famount"})
        .index({"fcontractno"})
        .index({"FInvoiceNo"})
        .filterIndexes()
        .uniqueBillNo();
    return t.done();
}

TableDef perfinance()
{
    Table t(QStringLiteral("piperfinance"));
    t << I("FItemID") << I("ftype") << D("fdate") << T("fbillno") << T("fzbbillno") << T("faccount")
      << T("fstyle") << F("famount") << T("fzhidan") << T("fjingshou") << T("fmemo")
      << T("FBillStatus") << T("FSaveStamp", 40).up();
    t.key({"FItemID"})
        .named("ix_piperfinance_account_date",
               {"faccount", "ftype", "fdate", "FBillStatus", "famount"})
        .filterIndexes()
        .uniqueBillNo();
    // Only the voucher keyword search reads these; no window writes them, so they carry no index.
    t << T("fzhuti").up() << T("fcontractno").up() << T("forderno").up() << T("foutstockno").up();
    return t.done();
}

TableDef cgfukuan()
{
    Table t(QStringLiteral("cqcgfukuan"));
    t << I("FInterID") << T("fbillno") << D("fdate") << T("faccount") << F("famount") << T("fmemo")
      << T("FBillStatus");
    t.unique({"FInterID"})
        .named("ix_cqcgfukuan_account_date", {"faccount", "fdate", "FBillStatus", "famount"})
        .filterIndexes();
    // The account ledger lists kind 1; the account index already narrows its reads.
    t << I("ftype").up();
    return t.done();
}

TableDef product()
{
    Table t(QStringLiteral("cqproduct"));
    t << I("FModelID") << I("FClassID") << T("FBianma") << T("FName") << T("FXinghao")
      << T("FXINGHAOPYM", 255).up() << T("FGuige") << T("ftiaoma") << T("FUnit")
      << T("FUnit2", 20).up() << F("FWeight") << F("FFactoryPrice")
      << range(F("FSalePrice%1"), 1, 5) << F("FCBPrice") << F("FLOWESTPRICE").up() << F("FMinStock")
      << F("FMaxStock") << F("FJIANQTY").up() << T("FTCL", 10).up()
      << range(T("FMemo%1", 50).up(), 1, 20) << range(T("FLinkProperty%1", 50).up(), 1, 5)
      << B("FPhoto") << I("FHide").def("0") << I("FIndex").def("0");
    // A category lists its products in FIndex order straight from the index, without sorting
    // the wide rows.
    t.key({"FModelID"})
        .index({"FClassID", "FIndex", "FModelID"})
        .index({"FXinghao", "FGuige"})
        .named("ix_cqproduct_product_nocase", {"upper(FXinghao)", "coalesce(upper(FGuige),'')"})
        .index({"FBianma"})
        .index({"ftiaoma"});
    return t.done();
}

TableDef productClass()
{
    Table t(QStringLiteral("cqproductclass"));
    t << I("FClassID") << I("FParentID") << T("FName") << I("FIndex").def("0")
      << I("FHide").def("0");
    t.key({"FClassID"}).index({"FParentID"});
    return t.done();
}

TableDef customers()
{
    Table t(QStringLiteral("picuslink"));
    t << A("FItemID") << I("FParentID") << T("fname") << T("fbianma") << T("FCSPYM", 255).up()
      << T("FQUANPIN", 255).up() << T("fgroup") << T("FPRICESTYLE", 255).up() << F("FZHEKOU")
      << T("faddress") << T("fpostcode") << T("fcity") << T("fprovince") << T("fcountry")
      << T("fphone") << T("ffax") << T("flinker") << T("flinkerphone") << T("ffaren")
      << T("fyingyezhizhao") << T("fkaihuhang") << T("fzhanghao") << T("fshuihao") << T("femail")
      << T("fhttp") << T("femployees") << T("fregamount") << T("fannualsale") << T("fhangye")
      << T("fiso") << T("ffirstdate") << D("fadddate") << M("fmemo") << I("FHide").def("0")
      << I("FIndex").def("0");
    t.index({"FParentID"}).index({"fname"}).index({"fbianma"});
    return t.done();
}

TableDef staff()
{
    Table t(QStringLiteral("piperlink"));
    t << A("FItemID") << I("FParentID") << I("FHide").def("0") << I("FIndex").def("0");
    for (const char *n :
         {"fname",           "fnickname", "fchenghu",     "fsex",       "fgroup",
          "fprovince",       "fcity",     "faddress",     "fpostcode",  "ffamilyphone",
          "fxiaolingtong",   "fmobile",   "fblog",        "fperhttp",   "fcompany",
          "fdepartment",     "fduty",     "fofficephone", "fofficefax", "fhttp",
          "fcompanyaddress", "fpeiou",    "fchengyuan",   "fbirthday",  "fmemory",
          "ffirstdate",      "femail",    "fqq",          "fmsn",       "faihao",
          "ftechang"})
        t << T(QString::fromLatin1(n));
    t << M("fmemo") << D("fadddate") << B("FPhoto");
    t.index({"FParentID"}).index({"fname"});
    return t.done();
}

TableDef auxList(const QString &name, const std::vector<ColumnDef> &more)
{
    Table t(name);
    t << I("FItemID") << T("FName") << more;
    t.key({"FItemID"}).index({"FName"});
    return t.done();
}

TableDef account()
{
    Table t(QStringLiteral("cqcwaccount"));
    t << I("FItemID") << T("FNAME") << T("FBANK") << T("FACCOUNT") << F("FBALANCE");
    t.key({"FItemID"}).index({"FACCOUNT"});
    return t.done();
}

TableDef financeItem()
{
    Table t(QStringLiteral("cqcwszitem"));
    t << I("FItemID") << T("FNAME") << T("FTYPE");
    t.key({"FItemID"}).index({"FNAME"});
    return t.done();
}

TableDef tmpTable()
{
    Table t(QStringLiteral("_TMPTABLE"));
    t << A("FID") << range(T("F%1", 100), 1, 30);
    t.byUpgrade();
    return t.done();
}

TableDef abcTable(const QString &name, const std::vector<ColumnDef> &head)
{
    Table t(name);
    t << head << F("fqty1") << F("famount1") << F("fqty2") << F("famount2") << F("fqty3")
      << F("famount3");
    return t.done();
}

TableDef profitTable()
{
    Table t(QStringLiteral("rptsale10"));
    t << T("fxinghao") << T("fguige") << T("funit") << F("fsaleqty") << F("fsaleamount")
      << F("fstockqty") << F("fstockamount") << F("flirun");
    return t.done();
}

TableDef billTypes()
{
    Table t(QStringLiteral("cqStockBillType"));
    t << I("FTypeID") << T("FName") << T("FCaptionName") << T("FPrefix") << T("FDescription")
      << T("FTableName") << T("FInterIDFieldByName") << T("FBillNoSQL") << I("FHide").def("0")
      << I("FIndex").def("0");
    t.key({"FTypeID"});
    return t.done();
}

TableDef sysParameters()
{
    Table t(QStringLiteral("pisysparameter"));
    t << I("fitemid") << T("fname") << T("fparameter") << T("fbianliang") << I("fhide").def("0")
      << I("findex").def("0");
    // One row per parameter: the name is what every reader looks the value up by.
    t.key({"fitemid"}).unique({"fname"});
    return t.done();
}

TableDef gridSettings()
{
    Table t(QStringLiteral("picxGridsetting"));
    // Rows written with only caption, width and order must be laid out, offered in the settings
    // dialog, saved with the bill and editable: hence the defaults of the flag columns.
    t << A("FItemID") << T("ftablename") << T("ffieldname") << T("fshowname") << T("FStr1")
      << range(T("FSTR%1"), 2, 5) << I("fwidth") << I("FCOLID") << I("findex")
      << I("fhide").def("0") << I("fsethide").def("0") << T("ftype") << I("falign").def("-1")
      << I("FIsSave").def("0") << I("FReadOnly").def("-1") << I("FNULL").def("0")
      << T("FEDITORTYPE") << T("FCalc") << T("FHint") << T("FFONTSIZE", 20).up()
      << T("FFONTSTYLE", 30).up() << T("FFONTNAME", 30).up().def("'Tahoma'")
      << T("FFONTCOLOR", 20).up().def("'Black'");
    t.index({"ftablename", "ffieldname"});
    return t.done();
}

TableDef users()
{
    Table t(QStringLiteral("cq_user"));
    // FPassword holds a legacy digest or an Argon2id string.
    t << A("FUserID") << T("FUsreCode") << T("FUserName") << T("FPassword", 255) << I("FValid")
      << I("FIfAdmin") << T("FDescription");
    t.index({"upper(FUserName)"}, true);
    return t.done();
}

TableDef userPermissions()
{
    Table t(QStringLiteral("cq_UserPermission"));
    t << I("FUserID") << I("FPermissionID");
    t.key({"FUserID", "FPermissionID"});
    return t.done();
}

TableDef modules()
{
    Table t(QStringLiteral("cq_Module"));
    t << I("FModuleID") << I("FParentID") << T("FName") << I("FICON1") << I("FICON2")
      << I("FIndex");
    t.key({"FModuleID"}).index({"FParentID"});
    return t.done();
}

TableDef modulePermissions()
{
    Table t(QStringLiteral("cq_ModulePermission"));
    t << I("FPerssionID") << I("FModuleID") << T("FName") << T("FDescription") << I("FIndex");
    t.key({"FPerssionID"}).index({"FModuleID"});
    return t.done();
}

// The carried totals (base/CarriedTotals.h): one row per key, which the triggers add to. On
// SQLite the rows are kept in the order of their key (SqliteKeyOrderedTables): a balance reads a
// range of them with their values, and a save changes one b-tree per row, not a table and an
// index. PostgreSQL keeps the unique index.
TableDef customerTotals()
{
    Table t(QStringLiteral("cqcustomertotal"));
    t << I("FSource") << T("FCS") << I("FNulls") << I("FType") << T("FMonth", 7) << F("FAmount");
    t.named(QStringLiteral("ux_cqcustomertotal"), {"FSource", "FCS", "FNulls", "FType", "FMonth"},
            true)
        .onPostgresOnly()
        // The spellings of a customer's name that differ in ASCII letter case only, which its
        // balances take together. A save adds to rows already there and writes no entry here;
        // only a customer's first document of a month does.
        .named(QStringLiteral("ix_cqcustomertotal_name_nocase"), {"upper(FCS)"});
    return t.done();
}

// Read whole by the stock summary (its opening and its whole months) and the stock alarm, in the
// order they group (on SQLite the key is the table, as for the other totals).
TableDef stockFlowTotals()
{
    Table t(QStringLiteral("cqstockflowtotal"));
    t << T("FXinghao") << T("FGuige") << T("FName") << T("FUnit") << I("FType") << T("FMonth", 7)
      << F("FQty") << F("FAmount") << I("FLines");
    t.named(QStringLiteral("ux_cqstockflowtotal"),
            {"FXinghao", "FGuige", "FName", "FUnit", "FType", "FMonth"}, true)
        .onPostgresOnly();
    return t.done();
}

// Read whole by the stock windows (in the order they group by) and by the stock editors' past
// products.
TableDef stockTotals()
{
    Table t(QStringLiteral("cqstocktotal"));
    t << T("FXinghao") << T("FGuige") << T("FName") << T("FUnit") << T("FBatchNo") << T("FStock")
      << T("FStockPlace") << T("FColor") << T("FPack") << T("FXinghaoPym") << T("FBianma")
      << F("FQty") << I("FLines") << I("FAllLines");
    t.named(QStringLiteral("ux_cqstocktotal"),
            {"FXinghao", "FGuige", "FName", "FUnit", "FBatchNo", "FStock", "FStockPlace",
             "FColor", "FPack", "FXinghaoPym", "FBianma"},
            true)
        .onPostgresOnly();
    return t.done();
}

TableDef operationLog()
{
    Table t(QStringLiteral("piOperation"));
    ColumnDef when = S("FDateTime");
    when.defaultNow = true;
    t << A("FItemID") << when << T("FUserName") << T("FModule") << T("FFunction") << T("FMemo");
    // The log list, newest first within a period, walks this index and stops at its limit.
    t.index({"FDateTime", "FItemID"});
    return t.done();
}

TableDef docTemplates()
{
    Table t(QStringLiteral("cq_doc_template"));
    t << A("FItemID") << T("FName") << I("FGongneng") << T("FDescription") << I("FDefault").def("0")
      << B("FContent");
    t.index({"FName"}, true).index({"FGongneng"});
    return t.done();
}

// One row per set of shipped default rows that is put in once (not whenever missing): what an
// administrator or a clearing button removes on purpose stays removed.
TableDef shippedRows()
{
    Table t(QStringLiteral("cq_ShippedRows"));
    t << T("FName", 100);
    t.key({"FName"}).byUpgrade();
    return t.done();
}

// Failed logins per user name and per workstation, for the growing wait after repeated
// failures. FKey is "user:" + the upper-case name or "ws:" + the workstation name.
TableDef loginFailures()
{
    Table t(QStringLiteral("cq_LoginFailure"));
    t << T("FKey", 200) << I("FFailures").def("0") << T("FLastFailure", 20);
    t.key({"FKey"}).byUpgrade();
    return t.done();
}

// The highest key each bill table ever gave (FTableName in lower case): a new bill takes a key
// above it, so the id of a deleted bill is never given to another one.
TableDef keyMarks()
{
    Table t(QStringLiteral("cq_KeyMark"));
    t << T("FTableName", 64) << I("FLastID");
    t.key({"FTableName"}).byUpgrade();
    return t.done();
}

TableDef printParas()
{
    Table t(QStringLiteral("cqprintpara"));
    t << I("FItemID") << T("FName") << T("FValue") << I("FHide").def("0") << I("FIndex").def("0");
    t.key({"FItemID"});
    return t.done();
}

TableDef photos()
{
    Table t(QStringLiteral("cq_doc_photo"));
    t << T("FName") << B("FContent");
    t.key({"FName"});
    return t.done();
}

TableDef docClasses()
{
    Table t(QStringLiteral("cq_doc_doc_class"));
    t << I("FClassID") << I("FParentID") << T("FName") << I("FIndex") << T("FPermission");
    t.key({"FClassID"}).index({"FParentID"});
    return t.done();
}

TableDef docs()
{
    Table t(QStringLiteral("cq_doc_doc"));
    t << A("FItemID") << I("FParentID") << T("FName") << T("FFileName") << B("FContent")
      << T("FCreateMan") << S("FCreateDate") << T("FDescription");
    t.index({"FParentID"});
    return t.done();
}

TableDef notices()
{
    Table t(QStringLiteral("cq_gg"));
    t << I("FItemID") << T("FCaption") << D("fbegdate") << D("fenddate") << M("FContent")
      << T("fcreateman") << S("fcreatedate") << I("FValid");
    t.key({"FItemID"});
    return t.done();
}

TableDef noticeUsers()
{
    Table t(QStringLiteral("cq_gg_user"));
    t << I("FItemID") << I("FUserID");
    t.index({"FItemID"}).index({"FUserID"});
    return t.done();
}

TableDef smsLinker()
{
    Table t(QStringLiteral("SMS_Linker"));
    t << I("FItemID") << I("FParentID").up() << T("Fname", 80) << T("FPhone", 150)
      << T("FCompany", 150) << T("FAddress", 255) << T("FPostCode", 80);
    t.key({"FItemID"}).byUpgrade().index({"FParentID"});
    return t.done();
}

TableDef smsTemplates()
{
    Table t(QStringLiteral("SMS_Muban"));
    t << I("FItemID") << M("FContent");
    t.key({"FItemID"}).byUpgrade();
    return t.done();
}

TableDef smsSent()
{
    Table t(QStringLiteral("SMS_SendDuanxin"));
    // FSendDate is the moment of sending (an older release made it a day on PostgreSQL; the
    // upgrade changes its type).
    t << I("FItemID") << T("FSendTime", 50) << S("FSendDate") << M("FSendPhone")
      << M("FSendContent") << T("FSendResult", 50);
    t.key({"FItemID"}).byUpgrade();
    return t.done();
}

TableDef company()
{
    Table t(QStringLiteral("cqcompanyinfo"));
    t << I("FItemID");
    for (const char *n :
         {"FCName", "FCSimpleName", "FCSEnglishName", "FCAddress", "FCEnglishAddress", "FCPostCode",
          "FCPhone", "FCFax", "FCLinker", "FCMail", "FCHttp", "FBank", "FAccount", "FShuihao"})
        t << T(QString::fromLatin1(n));
    t.key({"FItemID"});
    return t.done();
}

TableDef hints()
{
    Table t(QStringLiteral("cqfriendhint"));
    t << I("finterid") << T("fhint");
    t.key({"finterid"});
    return t.done();
}

std::vector<TableDef> buildCatalogue()
{
    std::vector<TableDef> v;
    // Settings and administration first: other parts of the program need them soonest.
    v.push_back(sysParameters());
    v.push_back(billTypes());
    v.push_back(gridSettings());
    v.push_back(users());
    v.push_back(userPermissions());
    v.push_back(modules());
    v.push_back(modulePermissions());
    v.push_back(operationLog());
    v.push_back(docTemplates());
    v.push_back(shippedRows());
    v.push_back(printParas());
    v.push_back(photos());
    v.push_back(docClasses());
    v.push_back(docs());
    v.push_back(notices());
    v.push_back(noticeUsers());
    v.push_back(smsLinker());
    v.push_back(smsTemplates());
    v.push_back(smsSent());
    v.push_back(company());
    v.push_back(hints());
    v.push_back(loginFailures());
    v.push_back(keyMarks());
    // Documents.
    v.push_back(withPastProducts(salebill()));
    v.push_back(withPastProducts(orderBill()));
    // The stock editors read their past products from the carried stock totals.
    v.push_back(stockBill());
    v.push_back(shoukuan());
    v.push_back(perfinance());
    v.push_back(cgfukuan());
    v.push_back(customerTotals());
    v.push_back(stockFlowTotals());
    v.push_back(stockTotals());
    // Only emptied by the clear-data function; they keep the shape of their siblings. Nothing
    // reads their columns, so the upgrade leaves an older database's copies as they are.
    v.push_back(lineTable(QStringLiteral("cqsalequote"), asCreated(orderColumns())));
    v.push_back(lineTable(QStringLiteral("cqstockbillWJ"), asCreated(stockColumns())));
    // Master data.
    v.push_back(product());
    v.push_back(productClass());
    v.push_back(customers());
    v.push_back(staff());
    v.push_back(auxList(QStringLiteral("cqunit"), {I("FDefault").def("0")}));
    v.push_back(auxList(QStringLiteral("cqColor"), {}));
    v.push_back(auxList(QStringLiteral("cqPack"), {}));
    v.push_back(auxList(QStringLiteral("cqstock"), {T("FType")}));
    v.push_back(auxList(QStringLiteral("cqstockplace"), {T("FStock")}));
    v.push_back(auxList(QStringLiteral("cqdepartment"), {}));
    v.push_back(
        auxList(QStringLiteral("cqstandard"), {I("FHide").def("0"), I("FDefault").def("0")}));
    v.push_back(account());
    v.push_back(financeItem());
    // Work tables of reports and labels.
    v.push_back(tmpTable());
    v.push_back(abcTable(QStringLiteral("_tmpCSABC"), {T("fcs")}));
    v.push_back(abcTable(QStringLiteral("_tmpCPABC"), {T("fxinghao"), T("fguige")}));
    v.push_back(profitTable());
    return v;
}

} // namespace

const ColumnDef *TableDef::column(const QString &n) const
{
    for (const ColumnDef &c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString TableDef::autoKey() const
{
    for (const ColumnDef &c : columns)
        if (c.type == ColType::AutoKey)
            return c.name;
    return QString();
}

TableDef OlderShape(const TableDef &table)
{
    TableDef shape;
    shape.name = table.name;
    shape.primaryKey = table.primaryKey;
    for (const ColumnDef &c : table.columns)
        if (!c.addedByUpgrade)
            shape.columns.push_back(c);
    // A table kept in the order of its key has the key in it.
    if (SqliteKeyOrderedTables().contains(table.name, Qt::CaseInsensitive))
        for (const IndexDef &ix : table.indexes)
            if (ix.unique)
                shape.indexes.push_back(ix);
    return shape;
}

const std::vector<TableDef> &SchemaCatalogue()
{
    static const std::vector<TableDef> catalogue = buildCatalogue();
    return catalogue;
}

const TableDef *FindTableDef(const QString &name)
{
    for (const TableDef &t : SchemaCatalogue())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

bool HasIndexLedBy(const QString &table, const QString &expression, bool postgres)
{
    const TableDef *t = FindTableDef(table);
    if (!t)
        return false;
    for (const IndexDef &ix : t->indexes)
        if (IndexOnEngine(ix, postgres) && !ix.columns.isEmpty() &&
            ix.columns.front().compare(expression, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ColumnTypeSql(const Db &db, const ColumnDef &c)
{
    const bool pg = db.isPg();
    QString type;
    switch (c.type) {
    case ColType::Integer:
        type = pg ? QStringLiteral("integer") : QStringLiteral("INTEGER");
        break;
    case ColType::Float:
        type = pg ? QStringLiteral("double precision") : QStringLiteral("REAL");
        break;
    case ColType::Text:
        type = !pg           ? QStringLiteral("TEXT")
               : c.width > 0 ? QStringLiteral("varchar(%1)").arg(c.width)
                             : QStringLiteral("text");
        break;
    case ColType::Date:
        // The word "date" would give SQLite numeric affinity: ISO text keeps its form there.
        type = pg ? QStringLiteral("date") : QStringLiteral("TEXT");
        break;
    case ColType::DateTime:
        type = pg ? QStringLiteral("timestamp(0)") : QStringLiteral("TEXT");
        break;
    case ColType::Memo:
        type = pg ? QStringLiteral("text") : QStringLiteral("TEXT");
        break;
    case ColType::Blob:
        type = pg ? QStringLiteral("bytea") : QStringLiteral("BLOB");
        break;
    case ColType::AutoKey:
        return pg ? QStringLiteral("integer generated by default as identity primary key")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    if (c.defaultNow)
        type += QStringLiteral(" default ") +
                (pg ? db.sqlNow() : QStringLiteral("(") + db.sqlNow() + QStringLiteral(")"));
    else if (!c.defaultSql.isEmpty())
        type += QStringLiteral(" default ") + c.defaultSql;
    return type;
}

QString CreateTableSql(const Db &db, const TableDef &t)
{
    QStringList parts;
    for (const ColumnDef &c : t.columns)
        parts << c.name + QLatin1Char(' ') + ColumnTypeSql(db, c);
    if (!t.primaryKey.isEmpty())
        parts << QStringLiteral("primary key (") + t.primaryKey.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    // A table SQLite keeps in the order of its unique key: the key is the table.
    const IndexDef *rowOrder = nullptr;
    if (db.isSqlite() && SqliteKeyOrderedTables().contains(t.name, Qt::CaseInsensitive))
        for (const IndexDef &ix : t.indexes)
            if (ix.unique)
                rowOrder = &ix;
    if (rowOrder)
        parts << QStringLiteral("primary key (") + rowOrder->columns.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    return QStringLiteral("create table ") + t.name + QStringLiteral(" (\n  ") +
           parts.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)") +
           (rowOrder ? QStringLiteral(" without rowid") : QString());
}

const QStringList &SqliteKeyOrderedTables()
{
    static const QStringList names = {QStringLiteral("cqcustomertotal"),
                                      QStringLiteral("cqstockflowtotal"),
                                      QStringLiteral("cqstocktotal")};
    return names;
}

const QStringList &ObsoleteIndexes()
{
    static const QStringList names = {
        QStringLiteral("ix_cqsalebill_fquoteinterid_fquoteentryid"),
        QStringLiteral("ix_cqstockbill_fsaleinterid_fsaleentryid"),
        QStringLiteral("ix_pioperation_fdatetime"), QStringLiteral("ix_cqsalebill_cs_date_profit"),
        QStringLiteral("ix_cqsalebill_product_unit_date"),
        QStringLiteral("ix_cqstockbill_product_unit_type_date"),
        // The stock windows read the carried stock totals.
        QStringLiteral("ix_cqstockbill_stock_on_hand"),
        QStringLiteral("ix_cqstockbill_past_products"),
        // Widened to serve the receipt's lists from the index.
        QStringLiteral("ix_cqsalebill_cs_interid"), QStringLiteral("ix_cqsalebill_fbillno"),
        QStringLiteral("ix_cqsalebill_fcontractno"), QStringLiteral("ix_cqsalebill_finvoiceno"),
        // Widened by the bill id (ix_cqstockbill_date_id).
        QStringLiteral("ix_cqstockbill_fdate"),
        // Widened by the products (ix_cqsalebill_cs_products).
        QStringLiteral("ix_cqsalebill_cs_date")};
    return names;
}

const std::vector<StatisticsDef> &SchemaStatistics()
{
    // The stock windows group every stock line by these columns, fewer of them, or these and
    // colour and package: some thousands of groups. (PostgreSQL takes at most eight columns.)
    static const std::vector<StatisticsDef> statistics = {
        {QStringLiteral("st_cqstockbill_stock_groups"),
         QStringLiteral("cqstockbill"),
         {QStringLiteral("fxinghao"), QStringLiteral("fguige"), QStringLiteral("fname"),
          QStringLiteral("funit"), QStringLiteral("fbatchno"), QStringLiteral("fstock"),
          QStringLiteral("fstockplace")}},
        // The sales analyses group a period's sale lines by product (name, size, unit, or some of
        // them): some thousands of groups, where the columns' own counts multiplied make the
        // planner expect a hundred thousand and sort a year's lines instead of hashing them. The
        // customer is left out: the customer-product tables really have hundreds of thousands
        // of groups and keep the plan they have.
        {QStringLiteral("st_cqsalebill_product_groups"),
         QStringLiteral("cqsalebill"),
         {QStringLiteral("fxinghao"), QStringLiteral("fguige"), QStringLiteral("fname"),
          QStringLiteral("funit")}}};
    return statistics;
}

QString CreateStatisticsSql(const StatisticsDef &st)
{
    return QStringLiteral("create statistics if not exists ") + st.name +
           QStringLiteral(" (ndistinct) on ") + st.columns.join(QStringLiteral(", ")) +
           QStringLiteral(" from ") + st.table;
}

QString CreateIndexSql(const TableDef &t, const IndexDef &ix, bool ifNotExists)
{
    return QStringLiteral("create ") + (ix.unique ? QStringLiteral("unique ") : QString()) +
           QStringLiteral("index ") + (ifNotExists ? QStringLiteral("if not exists ") : QString()) +
           ix.name + QStringLiteral(" on ") + t.name + QStringLiteral(" (") +
           ix.columns.join(QStringLiteral(", ")) + QLatin1Char(')') +
           (ix.where.isEmpty() ? QString() : QStringLiteral(" where ") + ix.where);
}

QString AddColumnSql(const Db &db, const TableDef &t, const ColumnDef &c)
{
    return QStringLiteral("alter table ") + t.name + QStringLiteral(" add ") + c.name +
           QLatin1Char(' ') + ColumnTypeSql(db, c);
}

QString CreateViewSql(const Db &db, const ViewDef &v)
{
    return QStringLiteral("create view ") + v.name + QStringLiteral(" as\n") + v.selectSql(db);
}

} // namespace vorda
