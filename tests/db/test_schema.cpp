// The schema of a new database, on both engines: every table and column the system relies on,
// the shipped rows, keys, automatic keys, print views and date texts.
#include "support/TestDb.h"

#include "base/Password.h"
#include "base/SqlValues.h"
#include "db/Catalogue.h"
#include "db/Schema.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <map>

using namespace vorda;
using vorda::test::DbTest;
using vorda::test::SchemaDbTest;

namespace {

// ---------------------------------------------------------------------------------------------
// The tables as the system's documentation describes them, written out independently of the
// catalogue. Each entry is "name:type" where type is i integer, f float, t text (t50 = at most
// 50 characters), d day, s date-time, m memo, b blob, a automatic key; a trailing "+" marks a
// column an older database gets from the upgrade. "{a..b}" expands to the numbers a to b.
struct ExpectedTable {
    const char *name;
    const char *columns;
};

const ExpectedTable kExpected[] = {
    {"cqsalebill",
     "FInterID:i FEntryID:i ftype:i fbillno:t fzbbillno:t FDate:d fcs:t fcsbianma:t FCSPYM:t255+ "
     "fcsaddress:t fcsphone:t fcsfax:t fcslinker:t faddress:t fzhidan:t fzhidantime:s "
     "fyewuyuan:t fjingshou:t fstock:t forderno:t fcontractno:t finvoiceno:t finvoice:t "
     "fpaystyle:t fstyle:t fsiji:t fchepai:t fmemo:t FMemo{2..9}:t50+ FBillStatus:t fdayin:t "
     "fdayintime:s FSelfShoukuanStyle:t20+ FSelfShoukuanAmount:f+ FSelfShoukuanDate:d+ "
     "FAleadyPayAmount:t30+ FLastPayDate:t30+ fbianma:t fname:t fxinghao:t FXINGHAOPYM:t255+ "
     "fguige:t fguige{1..5}:t fcolor:t fpack:t ffenduan:t funit:t funit2:t fcompany:t "
     "FBatchNo:t fdescription:t fdescription{2..9}:t FLinkProperty{1..5}:t50+ FTCL:t10+ fqty:f "
     "fqty2:f fprice:f fprice2:f famount:f FZhekou:f FZhekouAmount:f FAmountBefore:f FShuilv:f "
     "FGRCB:f FWeight:f FJIANQTY:f+ FTDQty{1..4}:f FTJAmount{1..3}:f+ FLABELQTY:t20+ "
     "FQuoteInterID:i FQuoteEntryID:i FOrderQty:f+ FOrderOutQty:f+ FOutQty:f FSaveStamp:t40+"},
    {"cqorderbill",
     "FInterID:i FEntryID:i fbillno:t fzbbillno:t FDate:d fjhdate:d fcs:t FCSPYM:t255+ "
     "fcsphone:t50+ fcsfax:t50+ faddress:t fcontractno:t fzhidan:t fyewuyuan:t fjingshou:t "
     "fmemo:t FBillStatus:t fbianma:t fname:t fxinghao:t FXINGHAOPYM:t255+ fguige:t "
     "fguige{1..5}:t fcolor:t fpack:t ffenduan:t funit:t fcompany:t FBatchNo:t fdescription:t "
     "FWeight:f fqty:f fprice:f famount:f FGRCB:f fdescription{2..5}:t50+ "
     "FLinkProperty{1..5}:t50+ FJIANQTY:f+ FTDQty{1..4}:f+ FLABELQTY:t20+ FQuoteInterID:i "
     "FQuoteEntryID:i FOutQty:f+ FNoOutQty:f+ FSaveStamp:t40+"},
    {"cqstockbill",
     "FInterID:i FEntryID:i ftype:i fbillno:t fzbbillno:t FDate:d fcs:t100+ FCSPYM:t255+ "
     "fdepartment:t fstock:t fstockplace:t fuse:t fzhidan:t fjingshou:t fmemo:t FBillStatus:t "
     "fbianma:t fname:t fxinghao:t fguige:t fguige{1..5}:t fcolor:t fpack:t funit:t fbatchno:t "
     "fdescription:t fprice:f fqty:f famount:f FWeight:f FXINGHAOPYM:t255+ "
     "fdescription{2..5}:t50+ FLinkProperty{1..5}:t50+ FJIANQTY:f+ FTDQty{1..4}:f+ "
     "FSaleInterID:i FSaleEntryID:i fautoid:i FSaveStamp:t40+"},
    {"cqsaleshoukuan",
     "FInterID:i FEntryID:i ftype:i fdate:d fbillno:t fzbbillno:t fcs:t FCSPYM:t255+ faccount:t "
     "fstyle:t foutstockno:t fcontractno:t FInvoiceNo:t famount:f fzhidan:t fjingshou:t "
     "fyewuyuan:t fmemo:t FBillStatus:t FSaveStamp:t40+"},
    {"piperfinance",
     "FItemID:i ftype:i fdate:d fbillno:t fzbbillno:t faccount:t fstyle:t famount:f fzhidan:t "
     "fjingshou:t fmemo:t FBillStatus:t FSaveStamp:t40+ fzhuti:t+ fcontractno:t+ forderno:t+ "
     "foutstockno:t+"},
    {"cqcgfukuan",
     "FInterID:i fbillno:t fdate:d faccount:t famount:f fmemo:t FBillStatus:t ftype:i+"},
    {"cqcustomertotal", "FSource:i FCS:t FNulls:i FType:i FMonth:t7 FAmount:f"},
    {"cqstockflowtotal",
     "FXinghao:t FGuige:t FName:t FUnit:t FType:i FMonth:t7 FQty:f FAmount:f FLines:i"},
    {"cqstocktotal",
     "FXinghao:t FGuige:t FName:t FUnit:t FBatchNo:t FStock:t FStockPlace:t FColor:t FPack:t "
     "FXinghaoPym:t FBianma:t FQty:f FLines:i FAllLines:i"},
    {"cqproduct",
     "FModelID:i FClassID:i FBianma:t FName:t FXinghao:t FXINGHAOPYM:t255+ FGuige:t ftiaoma:t "
     "FUnit:t FUnit2:t20+ FWeight:f FFactoryPrice:f FSalePrice{1..5}:f FCBPrice:f "
     "FLOWESTPRICE:f+ FMinStock:f FMaxStock:f FJIANQTY:f+ FTCL:t10+ FMemo{1..20}:t50+ "
     "FLinkProperty{1..5}:t50+ FPhoto:b FHide:i FIndex:i"},
    {"cqproductclass", "FClassID:i FParentID:i FName:t FIndex:i FHide:i"},
    {"picuslink",
     "FItemID:a FParentID:i fname:t fbianma:t FCSPYM:t255+ FQUANPIN:t255+ fgroup:t "
     "FPRICESTYLE:t255+ FZHEKOU:f faddress:t fpostcode:t fcity:t fprovince:t fcountry:t "
     "fphone:t ffax:t flinker:t flinkerphone:t ffaren:t fyingyezhizhao:t fkaihuhang:t "
     "fzhanghao:t fshuihao:t femail:t fhttp:t femployees:t fregamount:t fannualsale:t "
     "fhangye:t fiso:t ffirstdate:t fadddate:d fmemo:m FHide:i FIndex:i"},
    {"piperlink",
     "FItemID:a FParentID:i FHide:i FIndex:i fname:t fnickname:t fchenghu:t fsex:t fgroup:t "
     "fprovince:t fcity:t faddress:t fpostcode:t ffamilyphone:t fxiaolingtong:t fmobile:t "
     "fblog:t fperhttp:t fcompany:t fdepartment:t fduty:t fofficephone:t fofficefax:t fhttp:t "
     "fcompanyaddress:t fpeiou:t fchengyuan:t fbirthday:t fmemory:t ffirstdate:t femail:t "
     "fqq:t fmsn:t faihao:t ftechang:t fmemo:m fadddate:d FPhoto:b"},
    {"cqunit", "FItemID:i FName:t FDefault:i"},
    {"cqColor", "FItemID:i FName:t"},
    {"cqPack", "FItemID:i FName:t"},
    {"cqstock", "FItemID:i FName:t FType:t"},
    {"cqstockplace", "FItemID:i FName:t FStock:t"},
    {"cqdepartment", "FItemID:i FName:t"},
    {"cqstandard", "FItemID:i FName:t FHide:i FDefault:i"},
    {"cqcwaccount", "FItemID:i FNAME:t FBANK:t FACCOUNT:t FBALANCE:f"},
    {"cqcwszitem", "FItemID:i FNAME:t FTYPE:t"},
    {"_TMPTABLE", "FID:a F{1..30}:t100"},
    {"_tmpCSABC", "fcs:t fqty1:f famount1:f fqty2:f famount2:f fqty3:f famount3:f"},
    {"_tmpCPABC", "fxinghao:t fguige:t fqty1:f famount1:f fqty2:f famount2:f fqty3:f famount3:f"},
    {"rptsale10",
     "fxinghao:t fguige:t funit:t fsaleqty:f fsaleamount:f fstockqty:f fstockamount:f flirun:f"},
    {"cqStockBillType", "FTypeID:i FName:t FCaptionName:t FPrefix:t FDescription:t FTableName:t "
                        "FInterIDFieldByName:t FBillNoSQL:t FHide:i FIndex:i"},
    {"pisysparameter", "fitemid:i fname:t fparameter:t fbianliang:t fhide:i findex:i"},
    {"picxGridsetting",
     "FItemID:a ftablename:t ffieldname:t fshowname:t FStr1:t FSTR{2..5}:t fwidth:i FCOLID:i "
     "findex:i fhide:i fsethide:i ftype:t falign:i FIsSave:i FReadOnly:i FNULL:i FEDITORTYPE:t "
     "FCalc:t FHint:t FFONTSIZE:t20+ FFONTSTYLE:t30+ FFONTNAME:t30+ FFONTCOLOR:t20+"},
    {"cq_user",
     "FUserID:a FUsreCode:t FUserName:t FPassword:t255 FValid:i FIfAdmin:i FDescription:t"},
    {"cq_UserPermission", "FUserID:i FPermissionID:i"},
    {"cq_Module", "FModuleID:i FParentID:i FName:t FICON1:i FICON2:i FIndex:i"},
    {"cq_ModulePermission", "FPerssionID:i FModuleID:i FName:t FDescription:t FIndex:i"},
    {"piOperation", "FItemID:a FDateTime:s FUserName:t FModule:t FFunction:t FMemo:t"},
    {"cq_doc_template", "FItemID:a FName:t FGongneng:i FDescription:t FDefault:i FContent:b"},
    {"cq_ShippedRows", "FName:t100"},
    {"cqprintpara", "FItemID:i FName:t FValue:t FHide:i FIndex:i"},
    {"cq_doc_photo", "FName:t FContent:b"},
    {"cq_doc_doc_class", "FClassID:i FParentID:i FName:t FIndex:i FPermission:t"},
    {"cq_doc_doc",
     "FItemID:a FParentID:i FName:t FFileName:t FContent:b FCreateMan:t FCreateDate:s "
     "FDescription:t"},
    {"cq_gg",
     "FItemID:i FCaption:t fbegdate:d fenddate:d FContent:m fcreateman:t fcreatedate:s FValid:i"},
    {"cq_gg_user", "FItemID:i FUserID:i"},
    {"SMS_Linker",
     "FItemID:i FParentID:i+ Fname:t80 FPhone:t150 FCompany:t150 FAddress:t255 FPostCode:t80"},
    {"SMS_Muban", "FItemID:i FContent:m"},
    {"SMS_SendDuanxin",
     "FItemID:i FSendTime:t50 FSendDate:s FSendPhone:m FSendContent:m FSendResult:t50"},
    {"cqcompanyinfo",
     "FItemID:i FCName:t FCSimpleName:t FCSEnglishName:t FCAddress:t FCEnglishAddress:t "
     "FCPostCode:t FCPhone:t FCFax:t FCLinker:t FCMail:t FCHttp:t FBank:t FAccount:t "
     "FShuihao:t"},
    {"cqfriendhint", "finterid:i fhint:t"},
    {"cq_LoginFailure", "FKey:t200 FFailures:i FLastFailure:t20"},
    {"cq_KeyMark", "FTableName:t64 FLastID:i"},
};

// Tables that only the clear-data function empties: they must exist; their columns are free.
const char *const kOtherTables[] = {"cqsalequote", "cqstockbillWJ"};

const char *const kViews[] = {
    "pntSaleBill",     "pntSaleBillNoPrice",  "pntSaleBillNoPriceNoAmount",
    "pntOrderBill",    "pntOrderBillNoPrice", "pntOrderBillNoPriceNoAmount",
    "pntStockBill",    "pntStockBillNoPrice", "pntStockBillNoPriceNoAmount",
    "pntSaleShouKuan", "pntPiperFinance",     "piNullPntTable",
    "pntTemplate"};

struct ExpectedColumn {
    QString name;
    ColType type;
    int width;
    bool upgrade;
};

std::vector<ExpectedColumn> expand(const char *columnsText)
{
    // The pattern splits a name around one brace range into prefix, first number, last number and
    // suffix; for example "F{1..30}" gives prefix "F", bounds 1 and 30 and an empty suffix. It is
    // static, so it is compiled only once.
    static const QRegularExpression rangeRe(QStringLiteral("^(.*)\\{(\\d+)\\.\\.(\\d+)\\}(.*)$"));
    std::vector<ExpectedColumn> out;
    for (const QString &item :
         QString::fromUtf8(columnsText).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The type part follows the last colon.
        const int colon = item.lastIndexOf(QLatin1Char(':'));
        QString name = item.left(colon);
        QString type = item.mid(colon + 1);
        // A trailing plus marks a column added by the upgrade. It is removed before the type
        // letter and width are read, so "t255+" is treated as text of width 255.
        const bool upgrade = type.endsWith(QLatin1Char('+'));
        if (upgrade)
            type.chop(1);
        // Text is the fallback when the type letter is unknown. The failure is non-fatal, so the
        // column is still added and every later mismatch is reported too.
        ColType t = ColType::Text;
        switch (type.at(0).toLatin1()) {
        case 'i':
            t = ColType::Integer;
            break;
        case 'f':
            t = ColType::Float;
            break;
        case 't':
            t = ColType::Text;
            break;
        case 'd':
            t = ColType::Date;
            break;
        case 's':
            t = ColType::DateTime;
            break;
        case 'm':
            t = ColType::Memo;
            break;
        case 'b':
            t = ColType::Blob;
            break;
        case 'a':
            t = ColType::AutoKey;
            break;
        default:
            ADD_FAILURE() << "bad type " << item.toStdString();
        }
        // The width is whatever digits follow the type letter. An empty remainder converts to 0,
        // so "t" means text with no limit and every non-text letter gets width 0. For example,
        // "t7" gives 7.
        const int width = type.mid(1).toInt();
        // When the name holds a range, one column is produced per number, each with the same type,
        // width and upgrade flag. For example, "FMemo{2..9}:t50+" becomes FMemo2 through FMemo9,
        // each text of width 50 and added by the upgrade.
        const auto m = rangeRe.match(name);
        if (m.hasMatch()) {
            // The loop includes both bounds, so {1..5} yields five names. A range written
            // backwards, such as {5..1}, yields none.
            for (int i = m.captured(2).toInt(); i <= m.captured(3).toInt(); ++i)
                out.push_back(
                    {m.captured(1) + QString::number(i) + m.captured(4), t, width, upgrade});
        } else {
            out.push_back({name, t, width, upgrade});
        }
    }
    // Columns come out in the written order. The catalogue test relies on that order when it
    // compares whole column lists.
    return out;
}

// This returns a lowercased copy of each name, so column lists can be compared regardless of the
// case in which an engine reports identifiers. PostgreSQL, for instance, folds unquoted names to
// lower case.
QStringList lower(const QStringList &in)
{
    QStringList out;
    for (const QString &s : in)
        out << s.toLower();
    return out;
}

// ---------------------------------------------------------------------------------------------

TEST(SchemaCatalogueTest, MatchesTheDocumentedColumnsOneByOne)
{
    // Every name listed here or in kOtherTables is collected in lower case. This is what lets the
    // loop after them catch catalogue tables that this documentation does not mention.
    QSet<QString> documented;
    for (const ExpectedTable &e : kExpected) {
        SCOPED_TRACE(e.name);
        documented << QString::fromUtf8(e.name).toLower();
        // ASSERT ends the whole test, so one missing table stops the checks for all the tables
        // after it.
        const TableDef *t = FindTableDef(QString::fromUtf8(e.name));
        ASSERT_NE(t, nullptr);
        // The columns are expanded from the notation, so each range counts as its individual
        // columns, in order.
        const auto cols = expand(e.columns);
        QStringList names;
        for (const ExpectedColumn &c : cols) {
            SCOPED_TRACE(c.name.toStdString());
            names << c.name.toLower();
            // Each documented column is looked up by its written spelling. Its type, width and
            // upgrade flag must all match the catalogue entry.
            const ColumnDef *d = t->column(c.name);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->type, c.type);
            EXPECT_EQ(d->width, c.width);
            EXPECT_EQ(d->addedByUpgrade, c.upgrade);
        }
        // Looking columns up one by one cannot detect extra catalogue columns or a different
        // order. Comparing the full lowercased lists here does.
        QStringList actual;
        for (const ColumnDef &d : t->columns)
            actual << d.name.toLower();
        EXPECT_EQ(actual, names) << "columns beyond or out of the documented order";
    }
    // These tables need only exist. Their columns are not compared.
    for (const char *n : kOtherTables) {
        documented << QString::fromUtf8(n).toLower();
        EXPECT_NE(FindTableDef(QString::fromUtf8(n)), nullptr) << n;
    }
    // This is the reverse direction: a catalogue table absent from both lists fails here, so new
    // tables must be added to the documentation above.
    for (const TableDef &t : SchemaCatalogue())
        EXPECT_TRUE(documented.contains(t.name.toLower())) << t.name.toStdString();
    // The upgrade creates these four whole when they are missing.
    for (const char *n : {"SMS_Linker", "SMS_Muban", "SMS_SendDuanxin", "_TMPTABLE"})
        EXPECT_TRUE(FindTableDef(QString::fromUtf8(n))->createdByUpgrade) << n;
}

// For each catalogue table, a freshly created database must hold it with the catalogue's columns
// in order and each column stored with the engine type that matches its ColType. The print views
// must exist as well.
TEST_F(SchemaDbTest, LiveSchemaMatchesTheCatalogue)
{
    // The lookups below pass lowercase names, so this check depends on tableNames reporting names
    // in lower case on both engines.
    const QStringList present = db->tableNames();
    for (const TableDef &t : SchemaCatalogue()) {
        SCOPED_TRACE(t.name.toStdString());
        ASSERT_TRUE(present.contains(t.name.toLower()));
        QStringList expected;
        for (const ColumnDef &c : t.columns)
            expected << c.name.toLower();
        EXPECT_EQ(lower(db->columnNames(t.name)), expected);

        // On PostgreSQL the information schema gives the declared type, the varchar length and
        // whether a column is an identity column. The table name is passed in lower case because
        // that is how unquoted names are stored.
        if (db->isPg()) {
            Query q = db->query("select column_name, data_type, character_maximum_length, "
                                "is_identity from information_schema.columns "
                                "where table_schema = current_schema() and table_name = ?",
                                {t.name.toLower()});
            // Every row that comes back is counted, and a live column unknown to the catalogue
            // fails the ASSERT. Comparing the count afterwards catches catalogue columns that are
            // missing from the live table.
            int seen = 0;
            while (q.next()) {
                ++seen;
                // The name comes back in lower case, so the catalogue lookup here has to find
                // columns regardless of case.
                const ColumnDef *c = t.column(q.text(0));
                ASSERT_NE(c, nullptr);
                SCOPED_TRACE(c->name.toStdString());
                const QString type = q.text(1);
                switch (c->type) {
                case ColType::Integer:
                    EXPECT_EQ(type, "integer");
                    break;
                // An automatic key must be an integer identity column; information_schema reports
                // that as is_identity "YES".
                case ColType::AutoKey:
                    EXPECT_EQ(type, "integer");
                    EXPECT_EQ(q.text(3), "YES");
                    break;
                case ColType::Float:
                    EXPECT_EQ(type, "double precision");
                    break;
                // A width turns text into character varying with that exact maximum length. For
                // example, FMonth (t7) must report 7. A text column with width 0 must be unbounded
                // text.
                case ColType::Text:
                    if (c->width > 0) {
                        EXPECT_EQ(type, "character varying");
                        EXPECT_EQ(q.text(2).toInt(), c->width);
                    } else {
                        EXPECT_EQ(type, "text");
                    }
                    break;
                case ColType::Memo:
                    EXPECT_EQ(type, "text");
                    break;
                case ColType::Date:
                    EXPECT_EQ(type, "date");
                    break;
                case ColType::DateTime:
                    // Date-times are stored without a time zone, so the stored value is exactly
                    // what was written.
                    EXPECT_EQ(type, "timestamp without time zone");
                    break;
                case ColType::Blob:
                    EXPECT_EQ(type, "bytea");
                    break;
                }
            }
            EXPECT_EQ(seen, int(t.columns.size()));
        } else {
            Query q = db->query("select name, type, pk from pragma_table_info(?)", {t.name});
            while (q.next()) {
                const ColumnDef *c = t.column(q.text(0));
                ASSERT_NE(c, nullptr);
                SCOPED_TRACE(c->name.toStdString());
                const QString type = q.text(1).toUpper();
                switch (c->type) {
                case ColType::Integer:
                    EXPECT_EQ(type, "INTEGER");
                    break;
                // An automatic key must be the first primary-key column declared INTEGER, which is
                // how SQLite assigns row keys itself.
                case ColType::AutoKey:
                    EXPECT_EQ(type, "INTEGER");
                    EXPECT_EQ(q.text(2), "1");
                    break;
                case ColType::Float:
                    EXPECT_EQ(type, "REAL");
                    break;
                case ColType::Blob:
                    EXPECT_EQ(type, "BLOB");
                    break;
                default:
                    EXPECT_EQ(type, "TEXT");
                    break; // dates too: ISO text keeps its form
                }
            }
        }
    }
    // The views are looked for in the same lowercased name list as the tables.
    for (const char *v : kViews)
        EXPECT_TRUE(present.contains(QString::fromUtf8(v).toLower())) << v;
}

// The upgrade finds an index by its name: each name is unique, fits PostgreSQL's 63 characters
// (longer ones are cut there) and is found under exactly that name.
TEST_F(SchemaDbTest, EveryIndexIsPresentUnderItsOwnName)
{
    // Each engine's own index catalogue is read. The names are lowercased so that the comparison
    // does not depend on the case in which they were created.
    const QString sql = db->isPg()
                            ? "select indexname from pg_indexes where schemaname=current_schema()"
                            : "select name from sqlite_master where type='index'";
    QSet<QString> present;
    for (Query q = db->query(sql); q.next();)
        present.insert(q.text(0).toLower());
    QSet<QString> names;
    for (const TableDef &t : SchemaCatalogue())
        for (const IndexDef &ix : t.indexes) {
            // The length check runs on the catalogue name itself, so an over-long name fails even
            // on SQLite.
            EXPECT_LE(ix.name.size(), 63) << ix.name.toStdString();
            // Names are compared lowercased across all tables, so two indexes differing only in
            // case, or sharing a name across tables, count as duplicates.
            EXPECT_FALSE(names.contains(ix.name.toLower())) << ix.name.toStdString();
            names.insert(ix.name.toLower());
            // Presence must equal what IndexOnEngine says for this engine. An index meant for only
            // one engine must therefore be absent on the other, not merely present where expected.
            EXPECT_EQ(present.contains(ix.name.toLower()), IndexOnEngine(ix, db->isPg()))
                << ix.name.toStdString();
        }
}

// The stock windows group every stock line by its texts; PostgreSQL plans such a grouping for
// about as many groups as there are (a few thousand of a million lines read in parallel), not
// for a tenth of the lines, as it does without figures on the columns taken together.
TEST_F(SchemaDbTest, StockGroupingsArePlannedForTheGroupsThereAre)
{
    // The test runs only on PostgreSQL.
    if (!db->isPg())
        GTEST_SKIP() << "SQLite keeps no figures on columns taken together";
    // 6,000 lines of 60 products, each in two sizes under its own name: 120 groups.
    db->exec("insert into cqstockbill(FInterID, FEntryID, ftype, fxinghao, fguige, fname, funit, "
             "fbatchno, fstock, fstockplace, fqty) select g, 1, 1, 'X' || (g % 60), "
             "'G' || (g % 120), 'N' || (g % 60), 'U' || (g % 60), 'B' || (g % 120), 'W', "
             "'P' || (g % 120), 1 from generate_series(1, 6000) g");
    // Analyze gathers the figures the planner estimates from, including those on columns taken
    // together where the schema defines them. Without it, the estimate would not reflect these
    // rows.
    db->exec("analyze cqstockbill");
    // The grouping has 120 groups. fxinghao, fname and funit follow g % 60; fguige, fbatchno and
    // fstockplace follow g % 120; fstock is constant. Since 60 divides 120, g % 120 fixes every
    // column.
    const QString columns = "fxinghao, fguige, fname, funit, fbatchno, fstock, fstockplace";
    // The first line of explain output describes the top node, which carries the estimated number
    // of rows the grouping produces.
    Query plan =
        db->query("explain select " + columns + ", sum(fqty) from cqstockbill group by " + columns);
    ASSERT_TRUE(plan.next());
    const QRegularExpressionMatch rows = QRegularExpression(" rows=(\\d+)").match(plan.text(0));
    ASSERT_TRUE(rows.hasMatch()) << plan.text(0).toStdString();
    // The bound of 240 allows twice the 120 real groups. A plan made for a tenth of the 6,000
    // lines would estimate 600 rows and fail.
    EXPECT_LE(rows.captured(1).toInt(), 240) << plan.text(0).toStdString();
}

// The pieces an upgrade uses on an older database: a missing table created whole, a missing
// column added with the type the catalogue gives it.
TEST_F(SchemaDbTest, UpgradePiecesBuildWhatTheCatalogueDescribes)
{
    // The table is dropped and rebuilt from its catalogue entry, so its live columns come only
    // from CreateTableWithIndexes.
    const TableDef *sms = FindTableDef("SMS_Linker");
    db->exec("drop table SMS_Linker");
    CreateTableWithIndexes(*db, *sms);
    QStringList expected;
    for (const ColumnDef &c : sms->columns)
        expected << c.name.toLower();
    EXPECT_EQ(lower(db->columnNames("SMS_Linker")), expected);

    // t_old starts with only its key column. Its TableDef carries just a name, which is all
    // AddColumnSql is given about the target table.
    db->exec("create table t_old (FItemID integer)");
    TableDef old;
    old.name = "t_old";
    const TableDef *product = FindTableDef("cqproduct");
    QStringList added = {"fitemid"};
    // Every upgrade column of cqproduct is added in catalogue order. The expected list grows in
    // step, so the final comparison also checks that each ALTER appends at the end.
    for (const ColumnDef &c : product->columns) {
        if (!c.addedByUpgrade)
            continue;
        db->exec(AddColumnSql(*db, old, c));
        added << c.name.toLower();
    }
    // FFONTNAME is taken from another table's definition because it carries a default. The insert
    // below leaves it out to show that the default is applied.
    const ColumnDef *fontName = FindTableDef("picxGridsetting")->column("FFONTNAME");
    db->exec(AddColumnSql(*db, old, *fontName));
    added << "ffontname";
    EXPECT_EQ(lower(db->columnNames("t_old")), added);
    // Widths hold on PostgreSQL; the default reaches rows written without the column.
    db->exec("insert into t_old(FItemID, FTCL, FLOWESTPRICE) values (1, ?, ?)", {"12345", 2.5});
    // The default must reach a row inserted without naming the column.
    EXPECT_EQ(db->scalarText("select FFONTNAME from t_old"), "Tahoma");
    // FLOWESTPRICE was added as a float, so 2.5 must come back as "2.5".
    EXPECT_EQ(db->scalarText("select FLOWESTPRICE from t_old"), "2.5");
    if (db->isPg()) {
        // FTCL is declared as text of width 10, so an 11-character value is refused. Only
        // PostgreSQL is checked, because SQLite's TEXT does not enforce a length.
        EXPECT_THROW(db->exec("update t_old set FTCL=?", {"12345678901"}), DbError);
    }
}

TEST_F(DbTest, CreateDatabaseRefusesADatabaseThatHasTablesAndChangesNothing)
{
    // The database gets its schema, then one row of user data. A second CreateDatabase must throw,
    // and neither that row nor the shipped administrator may change.
    CreateDatabase(*db);
    db->exec("insert into cqunit(FItemID,FName) values (1,'个')");
    EXPECT_THROW(CreateDatabase(*db), DbError);
    EXPECT_EQ(db->scalarText("select FName from cqunit where FItemID=1"), "个");
    // The count of 1 is the single shipped administrator; a partial second creation would have
    // added another.
    EXPECT_EQ(db->scalar("select count(*) from cq_user").toInt(), 1);
}

// ---------------------------------------------------------------------------------------------
// Shipped rows.

TEST_F(SchemaDbTest, BillKindsNumberTheirOwnBillsOnly)
{
    // Each bill kind row names its table and that table's key column. Kinds 1 and 2 share
    // cqstockbill, and kinds 103 and 105 share cqsalebill.
    struct Kind {
        int id;
        const char *table;
        const char *key;
    };
    const Kind kinds[] = {{1, "cqstockbill", "FInterID"},      {2, "cqstockbill", "FInterID"},
                          {102, "cqorderbill", "FInterID"},    {103, "cqsalebill", "FInterID"},
                          {104, "cqsaleshoukuan", "FInterID"}, {105, "cqsalebill", "FInterID"},
                          {150, "piperfinance", "FItemID"},    {151, "piperfinance", "FItemID"}};

    // Two bills of each kind, the later one numbered "B-2"; kinds that share a table differ by
    // ftype, and a bill of the other kind comes last so a careless statement would pick it.
    auto line = [&](const char *table, int id, int ftype, const QString &no) {
        // The inserts differ by table. cqorderbill is written without ftype, and piperfinance keys
        // on FItemID rather than FInterID with a line number.
        const QString t = QString::fromLatin1(table);
        if (t == "piperfinance")
            db->exec("insert into piperfinance(FItemID,ftype,fbillno) values (?,?,?)",
                     {id, ftype, no});
        else if (t == "cqorderbill")
            db->exec("insert into cqorderbill(FInterID,FEntryID,fbillno) values (?,1,?)", {id, no});
        else if (t == "cqsaleshoukuan")
            db->exec("insert into cqsaleshoukuan(FInterID,ftype,fbillno) values (?,?,?)",
                     {id, ftype, no});
        else
            db->exec("insert into " + t + "(FInterID,FEntryID,ftype,fbillno) values (?,1,?,?)",
                     {id, ftype, no});
    };
    // In cqstockbill, "X-9" has the highest key (4). A statement that took the greatest key
    // without the appended number filter would return it instead of the row numbered prefix plus
    // 2.
    line("cqstockbill", 1, 1, "JC-1");
    line("cqstockbill", 2, 1, "JC-2");
    line("cqstockbill", 3, 2, "CC-2");
    line("cqstockbill", 4, 1, "X-9");
    // In cqsalebill, ftype 1 and ftype 2 rows alternate. The kind's own statement must therefore
    // separate the two kinds by ftype, with "X-9" again holding the highest key.
    line("cqsalebill", 1, 1, "XS-1");
    line("cqsalebill", 2, 2, "TH-2");
    line("cqsalebill", 3, 1, "XS-2");
    line("cqsalebill", 4, 2, "X-9");
    // The order bill table holds a single bill, so its kinds need no ftype to find it.
    line("cqorderbill", 7, 0, "DD-2");
    line("cqsaleshoukuan", 5, 1, "SK-2");
    // piperfinance holds one bill each of ftype 1 and 2, followed by "X-9" with key 3, so kinds
    // 150 and 151 must filter by ftype.
    line("piperfinance", 1, 1, "SR-2");
    line("piperfinance", 2, 2, "ZC-2");
    line("piperfinance", 3, 1, "X-9");

    QSet<QString> prefixes, captions;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.id);
        // Each kind must have exactly the row read here; an absent row stops the test at the
        // ASSERT below.
        Query q = db->query("select * from cqStockBillType where FTypeID=?", {k.id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text("FTableName"), QString::fromLatin1(k.table));
        EXPECT_EQ(q.text("FInterIDFieldByName"), QString::fromLatin1(k.key));
        EXPECT_FALSE(q.text("FCaptionName").isEmpty());
        prefixes << q.text("FPrefix");
        captions << q.text("FCaptionName");
        // FBillNoSQL is stored text, and " and FBillNo like ?" is appended to it. It therefore has
        // to end inside a WHERE clause so the extra condition attaches.
        const QString sql = q.text("FBillNoSQL");
        // With the number filter appended: the key of the latest bill whose number matches.
        const QString prefix = q.text("FPrefix");
        // The parameter is the kind's prefix followed by a wildcard, so only bills of this kind's
        // numbering match.
        const QString key = db->scalarText(sql + " and FBillNo like ?", {prefix + "%"});
        ASSERT_FALSE(key.isEmpty()) << sql.toStdString();
        // The returned key is traced back to its bill number in the kind's table, using the kind's
        // own key column.
        const QString no = db->scalarText("select FBillNo from " + QString::fromLatin1(k.table) +
                                              " where " + QString::fromLatin1(k.key) + "=?",
                                          {key});
        EXPECT_EQ(no, prefix + "2") << sql.toStdString();
        // Nothing of this period yet: an empty key, not an error.
        EXPECT_EQ(db->scalarText(sql + " and FBillNo like ?", {QStringLiteral("NONE%")}), "");
    }
    // The sets drop duplicates, so a size below 8 means two kinds share a prefix or a caption.
    EXPECT_EQ(prefixes.size(), 8);
    EXPECT_EQ(captions.size(), 8);
    // The statement's kind: print only, visible in the kind lists.
    EXPECT_EQ(db->scalarText("select FHide from cqStockBillType where FTypeID=1001"), "0");
}

// Every permission the program checks must exist as a row of its module, and each listed module
// must sit under a top node. Rows the upgrade would add must already be present with identical
// values.
TEST_F(SchemaDbTest, ModuleTreeOffersEveryCheckedPermission)
{
    // Module number and the action codes the program checks.
    const std::pair<int, const char *> checked[] = {{1000, "10 11 12 13"},
                                                    {1003, "10 11 12 13"},
                                                    {1005, "10 11 12 13"},
                                                    {1008, "10 11 12 13"},
                                                    {1009, "10 11 12 13"},
                                                    {1010, "10 11 12"},
                                                    {1013, "10 11 12 13"},
                                                    {1101, "10 11 12 13 14 15"},
                                                    {1102, "10 11 12 13 14 15 16 17 18 19"},
                                                    {1103, "10 11 12 13 14 15"},
                                                    {1104, "10 11 12 13 14 15"},
                                                    {1105, "10 13"},
                                                    {1150, "10 13"},
                                                    {1151, "10 13"},
                                                    {1152, "10 13"},
                                                    {1153, "10 13"},
                                                    {1154, "10 13"},
                                                    {1155, "10 13"},
                                                    {1156, "10 13"},
                                                    {1157, "10 13"},
                                                    {1158, "10 13"},
                                                    {1161, "10 13"},
                                                    {1162, "10 13"},
                                                    {1163, "10 13"},
                                                    {1300, "10 11 12 13 14 15"},
                                                    {1301, "10 11 12 13 14 15"},
                                                    {1307, "10"},
                                                    {1350, "10 13"},
                                                    {1351, "10 13"},
                                                    {1352, "10 13"},
                                                    {1353, "10 13"},
                                                    {1600, "10 11 12 13 14 15"},
                                                    {1601, "10 11 12 13 14 15"},
                                                    {1650, "10 13"},
                                                    {1651, "10"},
                                                    {1652, "10"},
                                                    {1702, "10 11 12 13"},
                                                    {1800, "10 17 18"}};
    // Each entry is a module number and a space-separated list of action codes.
    for (const auto &[module, codes] : checked) {
        SCOPED_TRACE(module);
        // A module hangs under a top node of the tree.
        const QString parent =
            db->scalarText("select FParentID from cq_Module where FModuleID=?", {module});
        // A module with no row gives an empty parent and stops the test here. The next check
        // requires the parent's own parent to be 0, so every listed module sits exactly two levels
        // deep.
        ASSERT_FALSE(parent.isEmpty());
        EXPECT_EQ(db->scalarText("select FParentID from cq_Module where FModuleID=?", {parent}),
                  "0");
        for (const QString &code : QString::fromLatin1(codes).split(' ')) {
            // A permission number is the module number times 100 plus the action code. For
            // example, module 1102 with code 19 gives 110219.
            const int id = module * 100 + code.toInt();
            Query q = db->query("select FModuleID, FName from cq_ModulePermission "
                                "where FPerssionID=?",
                                {id});
            ASSERT_TRUE(q.next()) << id;
            EXPECT_EQ(q.text(0).toInt(), module);
            // Permission names join the module and the action with a hyphen, as the names in the
            // perms list below do.
            EXPECT_TRUE(q.text(1).contains('-'));
        }
    }
    // The export rights of the two statistics reports are those their buttons check.
    EXPECT_EQ(db->scalarText("select FModuleID from cq_ModulePermission where FPerssionID=125113"),
              "1651");
    // These two permissions do not follow the module-times-100 rule: 125113 and 125213 belong to
    // modules 1651 and 1652. The owning module is therefore checked directly.
    EXPECT_EQ(db->scalarText("select FModuleID from cq_ModulePermission where FPerssionID=125213"),
              "1652");

    // Rows the upgrade would add are already there with the same values.
    Query m = db->query("select FModuleID,FParentID,FName,FICON1,FICON2,FIndex from cq_Module "
                        "where FModuleID in (1163,1800) order by FModuleID");
    // Rows are read ordered by FModuleID, so 1163 comes before 1800, and every field is compared
    // as text.
    ASSERT_TRUE(m.next());
    EXPECT_EQ(QStringList({m.text(0), m.text(1), m.text(2), m.text(3), m.text(4), m.text(5)}),
              QStringList({"1163", "2", "车号送货汇总明细表", "29", "29", "16"}));
    ASSERT_TRUE(m.next());
    EXPECT_EQ(QStringList({m.text(0), m.text(1), m.text(2), m.text(3), m.text(4), m.text(5)}),
              QStringList({"1800", "9", "增值服务-短信群发", "27", "27", "1"}));
    // Each tuple holds the permission number, its module, its exact name and its index within the
    // module.
    const std::tuple<int, int, const char *, int> perms[] = {
        {110219, 1102, "销售送货-允许批量更改单据状态", 10},
        {116310, 1163, "车号送货汇总明细表-查看", 1},
        {116313, 1163, "车号送货汇总明细表-打印(导出)", 2},
        {180010, 1800, "短信群发-查看", 1},
        {180017, 1800, "短信群发-发短信", 2},
        {180018, 1800, "短信群发-管理", 3}};
    // Unlike the loop above, this one checks the exact name and index. These must equal what the
    // upgrade would write.
    for (const auto &[id, module, name, index] : perms) {
        Query q = db->query("select FModuleID,FName,FIndex from cq_ModulePermission "
                            "where FPerssionID=?",
                            {id});
        ASSERT_TRUE(q.next()) << id;
        EXPECT_EQ(q.text(0).toInt(), module);
        EXPECT_EQ(q.text(1), QString::fromUtf8(name));
        EXPECT_EQ(q.text(2).toInt(), index);
    }
}

// A new database ships exactly one user, the administrator, with the digest of an empty password.
// It also ships company row 1 and at least five hints numbered from 1.
TEST_F(SchemaDbTest, FirstAdministratorCompanyAndHintsShip)
{
    Query u = db->query("select FUserID,FUserName,FPassword,FValid,FIfAdmin from cq_user");
    ASSERT_TRUE(u.next());
    EXPECT_EQ(u.text("FUserName"), "系统管理员");
    // The stored password is PasswordDigest of an empty string, so the first login is with an
    // empty password.
    EXPECT_EQ(u.text("FPassword"), PasswordDigest(QString()));
    EXPECT_EQ(u.text("FValid"), "1");
    EXPECT_EQ(u.text("FIfAdmin"), "1");
    // No second user may exist.
    EXPECT_FALSE(u.next());

    EXPECT_EQ(db->scalar("select count(*) from cqcompanyinfo where FItemID=1").toInt(), 1);
    // At least five hints must ship.
    EXPECT_GE(db->scalar("select count(*) from cqfriendhint").toInt(), 5);
    // Tips are numbered from 1 without gaps: one is picked by a random number.
    EXPECT_EQ(db->scalar("select max(finterid) from cqfriendhint").toInt(),
              db->scalar("select count(*) from cqfriendhint").toInt());
    // Together with max equal to count, a minimum of 1 means every number from 1 to the count can
    // be drawn.
    EXPECT_EQ(db->scalar("select min(finterid) from cqfriendhint").toInt(), 1);
}

// Copies made by TestDatabase must match the database built here by CreateDatabase row for row.
// Writes to one copy must not reach the other or the fixture database.
TEST_F(DbTest, TestsGetWholeSeparateCopiesOfTheSchema)
{
    // Tests with a schema work on copies of one made at the start: each copy holds what a fresh
    // CreateDatabase makes, and what one test writes, automatic keys included, no other sees.
    CreateDatabase(*db);
    // Two schema copies are opened side by side, each with its own connection.
    test::TestDatabase first(test::TestDatabase::Content::Schema);
    test::TestDatabase second(test::TestDatabase::Content::Schema);
    auto a = first.connect();
    auto b = second.connect();
    // Row counts are compared per catalogue table against the database built here, so shipped rows
    // must match in number.
    for (const TableDef &t : SchemaCatalogue()) {
        const QString count = "select count(*) from " + t.name;
        const int made = db->scalar(count).toInt();
        EXPECT_EQ(a->scalar(count).toInt(), made) << t.name.toStdString();
        EXPECT_EQ(b->scalar(count).toInt(), made) << t.name.toStdString();
    }
    EXPECT_EQ(a->tableNames(), db->tableNames());

    // The same row goes into both copies. Each copy must hand out the same automatic key, which
    // shows that the key counters are copied too and not shared.
    const QString add = "insert into cq_user(FUsreCode,FUserName,FValid,FIfAdmin) values (?,?,1,0)";
    a->exec(add, {"002", "Lee"});
    b->exec(add, {"002", "Wang"});
    EXPECT_EQ(a->lastInsertId("cq_user", "FUserID"), b->lastInsertId("cq_user", "FUserID"));
    EXPECT_EQ(a->scalarText("select FUserName from cq_user where FUsreCode='002'"), "Lee");
    EXPECT_EQ(b->scalarText("select FUserName from cq_user where FUsreCode='002'"), "Wang");
    // The fixture database still has only its shipped administrator.
    EXPECT_EQ(db->scalar("select count(*) from cq_user").toInt(), 1);
}

TEST_F(SchemaDbTest, UserNamesAreUniqueIgnoringCaseAndPasswordsTakeArgon2Strings)
{
    // The string has the form of an encoded Argon2id hash: a 31-character parameter prefix, a
    // 22-character salt, a separator and a 43-character hash, 97 characters in all. That fits
    // FPassword's width of 255.
    const QString argon =
        "$argon2id$v=19$m=65536,t=2,p=1$" + QString(22, 'a') + "$" + QString(43, 'b');
    db->exec("insert into cq_user(FUsreCode,FUserName,FPassword,FValid,FIfAdmin) "
             "values ('002','Lee',?,1,0)",
             {argon});
    // The string must come back unchanged, so nothing along the way shortens or reshapes it.
    EXPECT_EQ(db->scalarText("select FPassword from cq_user where FUserName='Lee'"), argon);
    // "LEE" differs from "Lee" only in case, so the insert must be refused even though FUsreCode
    // differs.
    EXPECT_THROW(db->exec("insert into cq_user(FUsreCode,FUserName,FValid,FIfAdmin) "
                          "values ('003','LEE',1,0)"),
                 DbError);
}

// ---------------------------------------------------------------------------------------------
// Keys.

TEST_F(SchemaDbTest, ASecondLineWithTheSameIdAndLineNumberIsRefused)
{
    // These five line tables are keyed by FInterID together with FEntryID. The same id may repeat
    // with another line number, and a line number may repeat under another id.
    const char *tables[] = {"cqsalebill", "cqorderbill", "cqstockbill", "cqsalequote",
                            "cqstockbillWJ"};
    for (const char *t : tables) {
        SCOPED_TRACE(t);
        const QString ins =
            "insert into " + QString::fromLatin1(t) + "(FInterID,FEntryID,fbillno) values (?,?,?)";
        db->exec(ins, {7, 1, "A"});
        db->exec(ins, {7, 2, "A"});
        db->exec(ins, {8, 1, "B"});
        EXPECT_THROW(db->exec(ins, {7, 1, "A"}), DbError);
        // The count staying at 3 shows that the refused insert left no row behind.
        EXPECT_EQ(db->scalar("select count(*) from " + QString::fromLatin1(t)).toInt(), 3);
    }
    // Both cqsaleshoukuan rows share FInterID and ftype, so this shows only that an exact repeat
    // is refused.
    db->exec("insert into cqsaleshoukuan(FInterID,ftype) values (1,1)");
    EXPECT_THROW(db->exec("insert into cqsaleshoukuan(FInterID,ftype) values (1,1)"), DbError);
    db->exec("insert into piperfinance(FItemID,ftype) values (1,1)");
    // The second piperfinance row differs in ftype yet is refused, so FItemID alone keys that
    // table.
    EXPECT_THROW(db->exec("insert into piperfinance(FItemID,ftype) values (1,2)"), DbError);
}

// Each statement is run twice. The second run must throw, whichever way the first went, and the
// table must grow by at most one row.
TEST_F(SchemaDbTest, MasterAndAdministrativeKeysAreUnique)
{
    const std::pair<const char *, const char *> rows[] = {
        {"cqproduct", "insert into cqproduct(FModelID,FXinghao) values (1,'a')"},
        {"cqproductclass", "insert into cqproductclass(FClassID,FName) values (1,'a')"},
        {"cqunit", "insert into cqunit(FItemID,FName) values (1,'a')"},
        {"cqcwaccount", "insert into cqcwaccount(FItemID,FACCOUNT) values (1,'a')"},
        {"cqprintpara", "insert into cqprintpara(FItemID,FName) values (1,'a')"},
        {"cq_UserPermission",
         "insert into cq_UserPermission(FUserID,FPermissionID) values (2,110210)"},
        {"SMS_Linker", "insert into SMS_Linker(FItemID,Fname) values (1,'a')"},
        {"cqStockBillType", "insert into cqStockBillType(FTypeID,FName) values (103,'x')"},
        {"cq_Module", "insert into cq_Module(FModuleID,FName) values (1102,'x')"}};
    for (const auto &[table, sql] : rows) {
        SCOPED_TRACE(table);
        const int before = db->scalar("select count(*) from " + QString::fromLatin1(table)).toInt();
        // The first run may already fail because a shipped row holds that key, such as kind 103 or
        // module 1102. Either way the key exists afterwards.
        try {
            db->exec(QString::fromLatin1(sql));
        } catch (const DbError &) {
            // shipped row with that key already there
        }
        EXPECT_THROW(db->exec(QString::fromLatin1(sql)), DbError);
        // A table with no unique key could take both rows. That would exceed before + 1, while
        // shipped keys leave the count unchanged.
        EXPECT_LE(db->scalar("select count(*) from " + QString::fromLatin1(table)).toInt(),
                  before + 1);
    }
}

// Both contact tables use an automatic FItemID. A class row written with an explicit key, followed
// by a resync, must make the next automatic key follow it, not collide with it.
TEST_F(SchemaDbTest, MemberRowAfterExplicitClassKeyGetsAFreshKey)
{
    for (const char *table : {"picuslink", "piperlink"}) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table);
        // The whole sequence runs in one transaction that commits before the checks.
        Db::Transaction tx(*db);
        db->exec("insert into " + t + "(FParentID,fname) values (0,'auto')");
        const qint64 first = db->lastInsertId(t, "FItemID");
        // A class row written with max + 1, as the class dialogs of an earlier release did.
        const int classKey = db->scalar("select max(FItemID) from " + t).toInt() + 1;
        db->exec("insert into " + t + "(FItemID,FParentID,fname) values (?,0,'class')", {classKey});
        // The resync runs immediately after the explicit key is written. On PostgreSQL an identity
        // column does not move past values written explicitly, so without it the member insert
        // would draw classKey again.
        ResyncIdentity(*db, t, "FItemID");
        db->exec("insert into " + t + "(FParentID,fname) values (?,'member')", {classKey});
        const qint64 member = db->lastInsertId(t, "FItemID");
        tx.commit();
        EXPECT_EQ(classKey, first + 1);
        // The member must get the key just after the class row: for example, 3 when first is 1 and
        // classKey is 2.
        EXPECT_EQ(member, classKey + 1);
        EXPECT_EQ(db->scalarText("select fname from " + t + " where FItemID=?", {member}),
                  "member");
    }
    // Only automatic keys of the catalogue are accepted: names never come from elsewhere.
    EXPECT_THROW(ResyncIdentity(*db, "picuslink", "fname"), DbError);
    // A table name that is not in the catalogue must also make the call throw.
    EXPECT_THROW(ResyncIdentity(*db, "picuslink; drop table cq_user", "FItemID"), DbError);
}

TEST_F(SchemaDbTest, ResyncOnAnEmptyTableStartsAtOne)
{
    // On an empty table the resync must leave the first automatic key at 1.
    ResyncIdentity(*db, "picuslink", "FItemID");
    db->exec("insert into picuslink(FParentID,fname) values (0,'a')");
    EXPECT_EQ(db->lastInsertId("picuslink", "FItemID"), 1);
}

TEST_F(SchemaDbTest, ResyncNeverGivesTheNewestDeletedRowsKeyAgain)
{
    // Two rows are inserted, then the one holding the highest key is deleted.
    db->exec("insert into picuslink(FParentID,fname) values (0,'a'),(0,'b')");
    const qint64 newest = db->scalar("select max(FItemID) from picuslink").toLongLong();
    db->exec("delete from picuslink where FItemID=?", {newest});
    // Computing the next key from max(FItemID) alone would give the deleted key again. The check
    // requires the new key to be strictly greater.
    ResyncIdentity(*db, "picuslink", "FItemID");
    db->exec("insert into picuslink(FParentID,fname) values (0,'c')");
    EXPECT_GT(db->lastInsertId("picuslink", "FItemID"), newest);
}

// Every table keyed by one integer column of the program's own drawing keeps its keys
// (GetNextID never gives one twice), but for the few whose rows carry keys fixed by the program.
TEST(SchemaCatalogueTest, EveryDrawnKeyIsKept)
{
    // These tables are skipped. Their keys are numbered by design or their rows are never added by
    // the program.
    const QStringList fixedKeys = {
        "cqStockBillType", "cq_Module", "cq_ModulePermission", // shipped rows, numbered by design
        "cqcompanyinfo",   "cqfriendhint",                     // one row, shipped hints
        "cqstandard",                                          // read only: no routine adds a row
    };
    for (const TableDef &t : SchemaCatalogue()) {
        // Only tables keyed by a single column qualify; composite keys and the listed fixed tables
        // are skipped.
        if (t.primaryKey.size() != 1 || fixedKeys.contains(t.name, Qt::CaseInsensitive))
            continue;
        const ColumnDef *key = t.column(t.primaryKey.first());
        // AutoKey is a separate ColType, so tables whose key the database assigns are skipped
        // here. Only integer keys the program draws itself must be kept.
        if (!key || key->type != ColType::Integer)
            continue;
        SCOPED_TRACE(t.name.toStdString());
        // KeptKeyColumn returns null for a table it does not know. That stops the test for the
        // first drawn-key table left out of its list.
        const char *kept = KeptKeyColumn(t.name);
        ASSERT_NE(kept, nullptr);
        // Spelling may differ only in case from the catalogue's key name.
        EXPECT_EQ(QString::fromLatin1(kept).compare(key->name, Qt::CaseInsensitive), 0);
    }
    // This is the reverse direction: every kept-key table must be one the catalogue defines.
    for (const QString &table : KeptKeyTables())
        EXPECT_NE(FindTableDef(table), nullptr) << table.toStdString();
}

// Every kept key is drawn by its table's name and key column as the program spells them, each
// draw above the last, in the transaction that inserts the row.
TEST_F(SchemaDbTest, EveryKeptKeyIsDrawnAboveTheLast)
{
    // Each table draws twice inside one transaction, once with the key name as given and once
    // uppercased. Both draws must work on the same counter.
    for (const QString &table : KeptKeyTables()) {
        SCOPED_TRACE(table.toStdString());
        Db::Transaction t(*db);
        const QString key = QLatin1String(KeptKeyColumn(table));
        const qint64 first = GetNextID(*db, table, key, QString()).toLongLong();
        const qint64 second = GetNextID(*db, table, key.toUpper(), QString()).toLongLong();
        t.commit();
        // Draws start at 1 or higher, and the second must be exactly one above the first, even
        // with the name spelled differently.
        EXPECT_GE(first, 1);
        EXPECT_EQ(second, first + 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Defaults and date texts.

TEST_F(SchemaDbTest, GridRowWithOnlyCaptionWidthAndOrderIsLaidOutOfferedAndSaved)
{
    // Only the caption, width and order fields are written. All other fields must take their
    // defaults.
    db->exec("insert into picxGridsetting(ftablename,ffieldname,fshowname,FStr1,fwidth,findex) "
             "values ('cqproduct','FMemo1','备注1','备注1',0,22)");
    Query q = db->query("select * from picxGridsetting where ftablename='cqproduct'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("fhide"), "0");
    EXPECT_EQ(q.text("fsethide"), "0");
    EXPECT_EQ(q.text("FIsSave"), "0");
    EXPECT_EQ(q.text("FNULL"), "0");
    EXPECT_NE(q.text("FReadOnly"), "0"); // editable
    // FItemID is an automatic key, so it is filled even though the insert omits it.
    EXPECT_FALSE(q.text("FItemID").isEmpty());
}

// Dates and date-times written as ISO text must read back as the same text, and an unwritten
// date-time must read back empty. Range filters against ISO text must find the row.
TEST_F(SchemaDbTest, DatesAndTimesReadBackAsTheyWereWritten)
{
    // FDate and FSelfShoukuanDate are dates, while fzhidantime is a date-time including seconds.
    db->exec("insert into cqsalebill(FInterID,FEntryID,FDate,fzhidantime,FSelfShoukuanDate) "
             "values (1,1,?,?,?)",
             {"2024-03-05", "2024-03-05 08:09:10", "2023-12-31"});
    Query q = db->query("select FDate,fzhidantime,FSelfShoukuanDate,fdayintime from cqsalebill");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("FDate"), "2024-03-05");
    EXPECT_EQ(q.text("fzhidantime"), "2024-03-05 08:09:10");
    EXPECT_EQ(q.text("FSelfShoukuanDate"), "2023-12-31");
    // fdayintime is not in the insert, so it must read back as empty text.
    EXPECT_EQ(q.text("fdayintime"), "");
    // Date filters compare the stored value with ISO text.
    EXPECT_EQ(db->scalar("select count(*) from cqsalebill where FDate >= ? and FDate <= ?",
                         {"2024-03-05", "2024-03-05"})
                  .toInt(),
              1);
    // sqlDate yields an engine-specific expression for the date part of a date-time, so the
    // 08:09:10 time is dropped.
    EXPECT_EQ(db->scalarText("select " + db->sqlDate("fzhidantime") + " from cqsalebill"),
              "2024-03-05");
}

// The insert leaves FDateTime and FItemID out. The database must fill the time with local time in
// "yyyy-MM-dd HH:mm:ss" form and number the first row 1.
TEST_F(SchemaDbTest, OperationLogStampsLocalTimeItself)
{
    // The window opens two seconds before the insert and closes two seconds after the read, which
    // absorbs rounding to whole seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    db->exec("insert into piOperation(FUserName,FModule,FFunction,FMemo) values (?,?,?,?)",
             {"系统管理员", "销售送货单", "进入功能", ""});
    const QString when = db->scalarText("select FDateTime from piOperation");
    // fromString fails on any other layout, such as an ISO "T" separator or fractional seconds, so
    // the ASSERT also checks the form of the text.
    const QDateTime t = QDateTime::fromString(when, "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(t.isValid()) << when.toStdString();
    EXPECT_GE(t, before);
    EXPECT_LE(t, QDateTime::currentDateTime().addSecs(2));
    EXPECT_EQ(db->scalarText("select FItemID from piOperation"), "1");
}

// ---------------------------------------------------------------------------------------------
// Print views.

class PrintViews : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        // A return of two lines (stored negative) and a delivery note of another id.
        for (int line = 1; line <= 2; ++line)
            db->exec(
                "insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,fxinghao,"
                "fguige,fqty,fprice,famount,FZhekouAmount,FBillStatus) "
                "values (5,?,2,'TH-1','2024-01-02','张三',?,?,?,2.5,?,0,'未打印')",
                {line, QString("P%1").arg(line), QString("G%1").arg(line), -line * 2, -line * 5.0});
        // The delivery note with id 6 lies in the same table. The views must keep it out of the
        // rows selected for bill 5.
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,fqty,fprice,famount) "
                 "values (6,1,1,'XS-1',1,1,1)");
        // The order bill with id 3 has quantity 4, price 2 and amount 8.
        db->exec("insert into cqorderbill(FInterID,FEntryID,fbillno,FDate,fcs,fqty,fprice,famount) "
                 "values (3,1,'DD-1','2024-01-02','张三',4,2,8)");
        // The stock bill with id 4 stores quantity -3 and amount -6, and its view must show 3.
        db->exec("insert into cqstockbill(FInterID,FEntryID,ftype,fbillno,FDate,fqty,fprice,"
                 "famount) values (4,1,2,'CC-1','2024-01-02',-3,2,-6)");
        // The receipt with id 9 holds amount 100 for the same customer as the return.
        db->exec("insert into cqsaleshoukuan(FInterID,ftype,fbillno,fdate,fcs,famount) "
                 "values (9,1,'SK-1','2024-01-03','张三',100)");
        // The piperfinance row with id 2 stores -50, and the view must print 50.
        db->exec("insert into piperfinance(FItemID,ftype,fbillno,fdate,famount) "
                 "values (2,2,'ZC-1','2024-01-03',-50)");
    }

    // All rows of a bill from a view, as the print run opens it.
    std::vector<std::map<QString, QString>> rows(const QString &view, int id, bool ordered)
    {
        // The view is filtered by the bill-id parameter. The line-number ordering is added only
        // when asked for.
        Query q = db->query("select * from " + view + " where 单据内码=?" +
                                (ordered ? QString(" order by 序号") : QString()),
                            {id});
        // Each row becomes a map from field name to text, so tests read values by column name.
        std::vector<std::map<QString, QString>> out;
        while (q.next()) {
            std::map<QString, QString> r;
            for (int i = 0; i < q.fieldCount(); ++i)
                r[q.fieldName(i)] = q.text(i);
            out.push_back(r);
        }
        return out;
    }
};

// The full sale view shows both lines of bill 5 in line order, with their stored signs removed.
// The two reduced variants blank the price, or the price and the amount, while keeping the same
// column names.
TEST_F(PrintViews, SaleBillViewsGiveTheLinesInOrderWithTheirVariants)
{
    // Only the two lines of bill 5 may appear; delivery note 6 must not.
    const auto all = rows("pntSaleBill", 5, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].at("序号"), "1");
    EXPECT_EQ(all[1].at("序号"), "2");
    EXPECT_EQ(all[1].at("规格"), "G2"); // the default label field
    EXPECT_EQ(all[1].at("产品名称"), "P2");
    EXPECT_EQ(all[1].at("单号"), "TH-1");
    EXPECT_EQ(all[1].at("日期"), "2024-01-02");
    EXPECT_EQ(all[1].at("客户名称"), "张三");
    // A printed return shows quantities and amounts, not the stored signs.
    EXPECT_EQ(all[1].at("数量"), "4");
    EXPECT_EQ(all[1].at("金额"), "10");
    // The price was stored as a positive 2.5 and must print as it is.
    EXPECT_EQ(all[1].at("单价"), "2.5");

    // The label print picks one line.
    Query label =
        db->query("select '1' as ToWho,规格 from pntSaleBill where 单据内码=? and 序号=?", {5, 2});
    ASSERT_TRUE(label.next());
    EXPECT_EQ(label.text("规格"), "G2");

    // The no-price variant blanks the price but keeps the amount 10.
    const auto noPrice = rows("pntSaleBillNoPrice", 5, true);
    ASSERT_EQ(noPrice.size(), 2u);
    EXPECT_EQ(noPrice[1].at("单价"), "");
    EXPECT_EQ(noPrice[1].at("金额"), "10");
    // The variant without price or amount blanks both, while the quantity still prints as 4.
    const auto none = rows("pntSaleBillNoPriceNoAmount", 5, true);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[1].at("单价"), "");
    EXPECT_EQ(none[1].at("金额"), "");
    EXPECT_EQ(none[1].at("数量"), "4");
    // One template serves every variant: the same columns in the same order.
    for (const auto &r : {noPrice[0], none[0]}) {
        std::vector<QString> a, b;
        for (const auto &kv : all[0])
            a.push_back(kv.first);
        for (const auto &kv : r)
            b.push_back(kv.first);
        EXPECT_EQ(a, b);
    }
}

// Each remaining view must return exactly one row for its bill and none for an id that does not
// exist. One column per view is checked for its printed value.
TEST_F(PrintViews, EveryBillKindHasItsViewFilteredByTheBillId)
{
    struct Case {
        const char *view;
        int id;
        bool ordered;
        const char *column;
        const char *value;
    };
    // The stock and finance values expect 3 and 50, which are the stored -3 and -50 without their
    // signs.
    const Case cases[] = {
        {"pntOrderBill", 3, true, "金额", "8"},
        {"pntOrderBillNoPrice", 3, true, "单价", ""},
        {"pntOrderBillNoPriceNoAmount", 3, true, "金额", ""},
        {"pntStockBill", 4, true, "数量", "3"},
        {"pntStockBillNoPrice", 4, true, "单价", ""},
        {"pntStockBillNoPriceNoAmount", 4, true, "金额", ""},
        {"pntSaleShouKuan", 9, false, "金额", "100"},
        {"pntPiperFinance", 2, false, "金额", "50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.view);
        // The receipt and finance views are queried without ordering by line number.
        const auto r = rows(QString::fromLatin1(c.view), c.id, c.ordered);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].at("单据内码"), QString::number(c.id));
        EXPECT_EQ(r[0].at(QString::fromUtf8(c.column)), QString::fromUtf8(c.value));
        // An id not present in the fixture must give no rows, so each view really filters by the
        // bill id.
        EXPECT_EQ(rows(QString::fromLatin1(c.view), 12345, c.ordered).size(), 0u);
    }
}

// piNullPntTable must give exactly one row. Constants selected before its columns travel on that
// row, and its own columns read as empty text.
TEST_F(PrintViews, BlankBillHasOneEmptyRowAndPrintParametersRideOnIt)
{
    // The two constants come before the view's columns, the way parameters would be added to a
    // blank bill.
    Query q = db->query("select '' as 空白内容,'衡舟' as 公司, * from piNullPntTable");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("公司"), "衡舟");
    EXPECT_EQ(q.text("规格"), "");
    // A second row would print the blank bill twice.
    EXPECT_FALSE(q.next());
}

// pntTemplate lists the stored templates with FName shown as FFileName, filtered by the function
// number. A template inserted without FDefault gets 0.
TEST_F(PrintViews, TemplateListFollowsTheStoredTemplates)
{
    db->exec("delete from cq_doc_template"); // the templates a new database brings along
    // Function 103 gets a template with content, and function 102 gets one without content.
    db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FContent) values (?,?,?,?)",
             {"送货单A4", 103, "A4", QByteArray("{}")});
    db->exec("insert into cq_doc_template(FName,FGongneng,FDescription) values (?,?,?)",
             {"订单", 102, ""});
    // Only function 103 is asked for, so the template of function 102 must not appear.
    Query q = db->query("select * from pntTemplate where FGongnengID=103 "
                        "order by FGongnengID,FIndex,FItemID ASC");
    ASSERT_TRUE(q.next());
    // The view shows the template's FName under the column FFileName.
    EXPECT_EQ(q.text("FFileName"), "送货单A4");
    EXPECT_EQ(q.text("FDescription"), "A4");
    // FItemID is the automatic key of cq_doc_template and must be passed through.
    EXPECT_FALSE(q.text("FItemID").isEmpty());
    EXPECT_FALSE(q.next());
    // The second template was inserted without FDefault, so the stored value is the column
    // default.
    EXPECT_EQ(db->scalarText("select FDefault from cq_doc_template where FName='订单'"), "0");
}

} // namespace
