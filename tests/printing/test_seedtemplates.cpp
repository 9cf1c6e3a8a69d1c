// The print templates the program brings along: stored into cq_doc_template when missing, and
// each prints its bill kind's view of a stored bill.

#include "ReportTestUtil.h"
#include "TestDb.h"

#include "base/MiscRoutines.h"
#include "base/ProgramFolder.h"
#include "db/SeedTemplates.h"
#include "finance/SaleStatement.h"
#include "printing/BillPrint.h"
#include "printing/ui_Report.h"

#include <QFile>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace vorda;
using vorda::test::pdfText;
using vorda::test::SchemaDbTest;

namespace {

const SeedTemplate *seed(const QString &name)
{
    for (const SeedTemplate &s : SeedTemplates())
        if (s.name == name)
            return &s;
    return nullptr;
}

// Each test starts from SchemaDbTest's database with exactly one print parameter, the company
// name, so every print can show it and every data set carries a 公司名称 column.
class SeedTemplateTest : public SchemaDbTest {
protected:
    void SetUp() override
    {
        SchemaDbTest::SetUp();
        // Clearing first leaves only the row below, so the parameter columns are known; columnsOf
        // relies on that when it adds 公司名称 by hand.
        db->exec("delete from cqprintpara");
        db->exec("insert into cqprintpara(FItemID,FName,FValue,FHide,FIndex) values "
                 "(1,'公司名称','衡舟五金商行',0,1)");
    }

    // The print query of a bill as the print run builds it: the print parameters as constant
    // columns in front of the view's own.
    Query printQuery(const QString &view, int id, bool ordered)
    {
        // The parameters come back as SQL text plus bound values; para.sql is pasted straight
        // before "*", so any separator it needs comes with it.
        const PrintParaSql para = GetPrintParaSQL(*db);
        Params params = para.params;
        QString sql = "select " + para.sql + " * from " + view;
        // An id of 0 or less selects every row of the view; the blank delivery note passes 0 with
        // piNullPntTable.
        if (id > 0) {
            sql += " where 单据内码=?";
            // Appended after the parameters' own values, so the values follow the order of the
            // placeholders in the finished SQL.
            params << id;
        }
        // 序号 keeps bill lines in entry order; the single-row finance bills pass false.
        if (ordered)
            sql += " order by 序号";
        return db->query(sql, params);
    }

    void storeBills();

    // As the print run does: the stored template of that name into the template folder; the
    // file's path.
    QString storedTemplateFile(const QString &name)
    {
        // The file is opened WriteOnly, which truncates it, so each call replaces an earlier copy;
        // EXPECT rather than ASSERT lets the caller go on, and a failed write then shows up as a
        // load error.
        const QString file = ProgramSubfolder("template") + name + ".grf";
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(
            db->scalar("select FContent from cq_doc_template where FName=?", {name}).toByteArray());
        return file;
    }
};

// One bill of every kind, with names and numbers a print must show.
void SeedTemplateTest::storeBills()
{
    // The same three product lines go into every bill: 120×3.5=420, 36×28.8=1036.8 and
    // 2000×0.15=300, a total of 1756.8 over a quantity of 2156, which the print tests look for.
    struct Line {
        const char *code, *name, *guige, *unit;
        double qty, price;
        const char *memo;
    };
    const Line lines[] = {
        {"HY-304", "不锈钢合页", "4寸 304", "片", 120, 3.5, "加厚"},
        {"BS-L01", "铜门把手", "L型 拉丝", "套", 36, 28.8, ""},
        {"PZ-M8", "膨胀螺丝", "M8×80", "个", 2000, 0.15, "散装"},
    };
    // Writes one cqsalebill row per product line under FInterID id, with FEntryID counting 1, 2,
    // 3; a sign of -1 stores negative quantities and amounts.
    auto sale = [&](int id, int type, const char *billNo, int sign) {
        int entry = 0;
        for (const Line &l : lines) {
            db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,fcsphone,"
                     "faddress,fzhidan,fyewuyuan,fsiji,fstock,fmemo,FBillStatus,fbianma,fxinghao,"
                     "fguige,funit,fqty,fprice,famount,fdescription) values "
                     "(?,?,?,?,'2024-03-15','华东五金机电有限公司','021-5555 0101',"
                     "'上海市嘉定区叶城路88号','王芳','李强','赵师傅','一号仓','月底结清',"
                     "'未打印',?,?,?,?,?,?,?,?)",
                     {id, ++entry, type, QString::fromUtf8(billNo), QString::fromUtf8(l.code),
                      QString::fromUtf8(l.name), QString::fromUtf8(l.guige),
                      QString::fromUtf8(l.unit), sign * l.qty, l.price, sign * l.qty * l.price,
                      QString::fromUtf8(l.memo)});
        }
    };
    // Bill 1 is a sale (ftype 1); bill 2 is a return (ftype 2) stored with negative figures, which
    // the return print is expected to show without the minus sign.
    sale(1, 1, "XS-20240315-001", 1);
    sale(2, 2, "TH-20240316-001", -1);
    // Bill 3 is the sales order; FLABELQTY '50' is the number per label that the order-label rows
    // written in the print test follow.
    int entry = 0;
    for (const Line &l : lines)
        db->exec("insert into cqorderbill(FInterID,FEntryID,fbillno,FDate,fjhdate,fcs,fcsphone,"
                 "faddress,fcontractno,fzhidan,fyewuyuan,fmemo,FBillStatus,fxinghao,fguige,funit,"
                 "fqty,fprice,famount,FLABELQTY) values (3,?,'DD-20240310-002','2024-03-10',"
                 "'2024-03-20','华东五金机电有限公司','021-5555 0101','上海市嘉定区叶城路88号',"
                 "'HT-0307','王芳','李强','分两批交货','未打印',?,?,?,?,?,?,'50')",
                 {++entry, QString::fromUtf8(l.name), QString::fromUtf8(l.guige),
                  QString::fromUtf8(l.unit), l.qty, l.price, l.qty * l.price});
    // Stock bills: id 4 comes in from a supplier with positive figures, id 5 goes out to the
    // customer with negative ones.
    auto stock = [&](int id, int type, const char *billNo, const char *party, int sign) {
        int e = 0;
        for (const Line &l : lines)
            db->exec("insert into cqstockbill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,fstock,"
                     "fdepartment,fuse,fzhidan,fjingshou,FBillStatus,fbianma,fxinghao,fguige,"
                     "funit,fbatchno,fqty,fprice,famount) values (?,?,?,?,'2024-03-12',?,'一号仓',"
                     "'采购部','备货','王芳','陈明','未打印',?,?,?,?,'B2403',?,?,?)",
                     {id, ++e, type, QString::fromUtf8(billNo), QString::fromUtf8(party),
                      QString::fromUtf8(l.code), QString::fromUtf8(l.name),
                      QString::fromUtf8(l.guige), QString::fromUtf8(l.unit), sign * l.qty, l.price,
                      sign * l.qty * l.price});
    };
    stock(4, 1, "JC-20240312-001", "永康市金盾五金厂", 1);
    stock(5, 2, "CC-20240313-004", "华东五金机电有限公司", -1);
    // Receipt 6 takes in exactly the sale's total of 1756.8 and refers to the sale's bill number.
    db->exec("insert into cqsaleshoukuan(FInterID,FEntryID,ftype,fdate,fbillno,fcs,faccount,fstyle,"
             "foutstockno,FInvoiceNo,famount,fzhidan,fjingshou,fyewuyuan,fmemo,FBillStatus) values "
             "(6,1,1,'2024-03-18','SK-20240318-001','华东五金机电有限公司','工商银行基本户','转账',"
             "'XS-20240315-001','FP-88001',1756.8,'王芳','陈明','李强','三月货款','未打印')");
    // Income bill 7 and expense bill 8 share piperfinance and differ by ftype; the expense is
    // stored as -320 but is expected to print as 320.00.
    db->exec("insert into piperfinance(FItemID,ftype,fdate,fbillno,faccount,fstyle,famount,fzhidan,"
             "fjingshou,fmemo,FBillStatus) values (7,1,'2024-03-19','SR-20240319-001',"
             "'现金','废品回收',86.5,'王芳','陈明','纸箱一批','未打印')");
    db->exec("insert into piperfinance(FItemID,ftype,fdate,fbillno,faccount,fstyle,famount,fzhidan,"
             "fjingshou,fmemo,FBillStatus) values (8,2,'2024-03-19','ZC-20240319-002',"
             "'工商银行基本户','运费',-320,'王芳','陈明','三月物流费','未打印')");
}

TEST_F(SeedTemplateTest, TheMissingSeedTemplatesAreStoredOnceAndAnAdministratorsOwnAreKept)
{
    // Starting from an empty table makes the counts below exact.
    db->exec("delete from cq_doc_template");
    // An administrator's own template under a seed name, in another letter case for the Latin
    // part; and one of their own.
    db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
             "values ('送货单(不含价格)',103,'自己的',0,?)",
             {QByteArray("mine")});
    db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault) "
             "values ('我的收款单',104,'',0)");

    // Only the seed whose name the administrator already uses is skipped, so the first call
    // inserts seeds-1; the second inserts nothing, because every seed name is present by then.
    const int seeds = static_cast<int>(SeedTemplates().size());
    EXPECT_EQ(InsertMissingSeedTemplates(*db), seeds - 1);
    EXPECT_EQ(InsertMissingSeedTemplates(*db), 0);
    // (seeds-1) seeds plus the administrator's two rows gives seeds+1.
    EXPECT_EQ(db->scalarText("select count(*) from cq_doc_template"), QString::number(seeds + 1));
    // The administrator's content under the seed name is still "mine", not the seed's bytes.
    EXPECT_EQ(db->scalar("select FContent from cq_doc_template where FName='送货单(不含价格)'")
                  .toByteArray(),
              QByteArray("mine"));

    // The template list of each kind shows them.
    std::map<int, QStringList> byKind;
    // pntTemplate lists each kind's templates in the order of this ORDER BY; the expected lists
    // below follow that order, with 1001 as the statement kind.
    Query q = db->query("select FGongnengID, FFileName from pntTemplate "
                        "order by FGongnengID, FIndex, FItemID");
    while (q.next())
        byKind[q.value("FGongnengID").toInt()] << q.text("FFileName");
    EXPECT_EQ(byKind[103], QStringList({"送货单(不含价格)", "送货单", "空白送货单", "送货单标签"}));
    EXPECT_EQ(byKind[102], QStringList({"销售订单", "订单标签"}));
    EXPECT_EQ(byKind[105], QStringList({"退货单"}));
    EXPECT_EQ(byKind[104], QStringList({"我的收款单", "收款单"}));
    EXPECT_EQ(byKind[1], QStringList({"进仓单"}));
    EXPECT_EQ(byKind[2], QStringList({"出仓单"}));
    EXPECT_EQ(byKind[150], QStringList({"收入单"}));
    EXPECT_EQ(byKind[151], QStringList({"支出单"}));
    EXPECT_EQ(byKind[1001], QStringList({"客户对账单"}));

    // What is stored is the file itself.
    for (const SeedTemplate &s : SeedTemplates()) {
        if (s.name == "送货单(不含价格)")
            continue;
        EXPECT_EQ(db->scalar("select FContent from cq_doc_template where FName=?", {s.name})
                      .toByteArray(),
                  s.content())
            << s.name;
    }
}

TEST_F(SeedTemplateTest, EverySeedIsInCanonicalFormAndPrintsOnlyColumnsItsDataHave)
{
    // The bills are needed because column names are read from queries over the views.
    storeBills();
    // The columns each kind's data offer (the print parameters arrive as columns too).
    auto columnsOf = [&](const QString &sql) {
        Query q = db->query(sql);
        QSet<QString> cols;
        for (const QString &c : q.fieldNames())
            cols.insert(c.toCaseFolded());
        cols.insert(QStringLiteral("公司名称"));
        return cols;
    };
    // Bill kinds mapped to the views their prints read; 103/105 and 150/151 share a view. Labels
    // and the statement are handled by name or kind below, and any other kind missing here makes
    // at() throw, which fails the test.
    const std::map<int, QString> views = {
        {103, "select * from pntSaleBill"},     {105, "select * from pntSaleBill"},
        {102, "select * from pntOrderBill"},    {1, "select * from pntStockBill"},
        {2, "select * from pntStockBill"},      {104, "select * from pntSaleShouKuan"},
        {150, "select * from pntPiperFinance"}, {151, "select * from pntPiperFinance"},
    };
    for (const SeedTemplate &s : SeedTemplates()) {
        SCOPED_TRACE(s.name.toStdString());
        const QByteArray content = s.content();
        // Empty content means the seed's resource gave no bytes.
        ASSERT_FALSE(content.isEmpty()) << s.resource;
        ReportTemplate t;
        // Parsing a second time only builds the error message once the first parse has failed.
        ASSERT_TRUE(ParseReportTemplate(content, &t).ok())
            << ReportFileErrorText(ParseReportTemplate(content, &t), s.name);
        // Writing the parsed template back must give the same bytes, so a seed that the designer
        // re-saves does not change.
        EXPECT_EQ(WriteReportTemplate(t), content) << "not in the form the designer saves";
        ASSERT_TRUE(t.detail) << "a print run hands data only to a template with a grid";

        QSet<QString> available;
        // The order label reads the label rows in _TMPTABLE, and the delivery label adds a ToWho
        // copy-number column, as the print test's queries do.
        if (s.name == "订单标签")
            available = columnsOf("select * from _TMPTABLE");
        else if (s.name == "送货单标签")
            available = columnsOf("select '1' as ToWho, * from pntSaleBill");
        else if (s.kind == kStatementPrintKind) {
            // The statement's columns come from the rows StatementPrintRows builds for March 2024
            // of the stored customer, not from a view.
            StatementPanel panel;
            panel.shown = true;
            panel.customer = QStringLiteral("华东五金机电有限公司");
            const ReportRows rows = StatementPrintRows(*db, {QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                                       panel.customer, panel, "王芳");
            for (const QString &c : rows.columns())
                available.insert(c.toCaseFolded());
        } else
            available = columnsOf(views.at(s.kind));
        // Every field the template refers to must be a column of its data, compared case-folded on
        // both sides.
        for (const QString &f : ReportTemplateFields(t))
            EXPECT_TRUE(available.contains(f.toCaseFolded())) << f;
    }
}

TEST_F(SeedTemplateTest, EverySeedPrintsItsBillNumberCustomerLinesAndTotal)
{
    storeBills();
    // The seeds must be in cq_doc_template, because storedTemplateFile reads FContent from there.
    InsertMissingSeedTemplates(*db);
    test::TempProgramFolder folder;

    // The order-line labels: one row per label as the label run writes them (50 a label), and
    // the blank row the run always ends with.
    {
        Query lines = db->query("select FInterID,FEntryID,fbillno,FDate,fcs,fxinghao,fguige,fqty,"
                                "funit from cqorderbill where FInterID=3 and FEntryID=2");
        ASSERT_TRUE(lines.next());
        for (const char *qty : {"36"})
            db->exec(
                "insert into _TMPTABLE(F1,F2,F3,F4,F5,F8,F9,F10,F11) values (?,?,?,?,?,?,?,?,?)",
                {lines.text("FInterID"), lines.text("FEntryID"), lines.text("fbillno"),
                 lines.text("FDate"), lines.text("fcs"), lines.text("fxinghao"),
                 lines.text("fguige"), QString::fromLatin1(qty), lines.text("funit")});
        db->exec("insert into _TMPTABLE(F1) values ('')");
    }

    // rows is called lazily in the loop so each query runs against the data as it stands; shows
    // and hides are matched against the PDF text with all blanks removed.
    struct Case {
        const char *templateName;
        std::function<Query()> rows;
        QStringList shows;
        QStringList hides;
        int pages;
    };
    // The sale lines' printed values with their masks applied: prices with two decimals, thousands
    // separators as in 2,000 and 1,036.80.
    const QStringList saleLines = {"不锈钢合页", "4寸 304",  "120",   "3.50",  "420.00",
                                   "铜门把手",   "L型 拉丝", "36",    "28.80", "1,036.80",
                                   "膨胀螺丝",   "M8×80",    "2,000", "0.15",  "300.00"};
    // Takes a by value, so each case gets its own copy of saleLines plus its extra strings.
    auto with = [](QStringList a, const QStringList &b) { return a << b; };
    // Expected values trace back to storeBills: 1,756.80 is the total, 2,156 is 120+36+2000, the
    // no-price note must hide the 28.80 price and the total, and the return and outgoing stock
    // prints must not show negative figures.
    const Case cases[] = {
        {"送货单",
         [&] { return printQuery("pntSaleBill", 1, true); },
         with(saleLines,
              {"衡舟五金商行", "送  货  单", "XS-20240315-001", "华东五金机电有限公司",
               "2024-03-15", "上海市嘉定区叶城路88号", "1,756.80", "2,156", "壹仟柒佰伍拾陆元捌角",
               "月底结清", "王芳", "李强", "赵师傅", "第1页 共1页"}),
         {},
         1},
        {"送货单(不含价格)",
         [&] { return printQuery("pntSaleBill", 1, true); },
         {"XS-20240315-001", "华东五金机电有限公司", "不锈钢合页", "铜门把手", "膨胀螺丝", "M8×80",
          "2,000", "2,156"},
         {"28.80", "1,756.80", "壹仟"},
         1},
        {"空白送货单",
         [&] { return printQuery("piNullPntTable", 0, false); },
         {"衡舟五金商行", "送  货  单", "客户名称:", "合计金额(大写):", "客户签收:"},
         {"XS-20240315-001", "华东五金机电有限公司"},
         1},
        {"退货单",
         [&] { return printQuery("pntSaleBill", 2, true); },
         with(saleLines, {"退  货  单", "TH-20240316-001", "华东五金机电有限公司", "1,756.80",
                          "壹仟柒佰伍拾陆元捌角", "一号仓"}),
         {"-1,756.80", "-120"},
         1},
        {"销售订单",
         [&] { return printQuery("pntOrderBill", 3, true); },
         with(saleLines, {"销 售 订 单", "DD-20240310-002", "华东五金机电有限公司", "2024-03-20",
                          "HT-0307", "1,756.80", "壹仟柒佰伍拾陆元捌角", "分两批交货"}),
         {},
         1},
        {"进仓单",
         [&] { return printQuery("pntStockBill", 4, true); },
         with(saleLines, {"进  仓  单", "JC-20240312-001", "永康市金盾五金厂", "一号仓", "B2403",
                          "1,756.80", "2,156"}),
         {},
         1},
        {"出仓单",
         [&] { return printQuery("pntStockBill", 5, true); },
         with(saleLines,
              {"出  仓  单", "CC-20240313-004", "华东五金机电有限公司", "1,756.80", "2,156"}),
         {"-1,756.80"},
         1},
        {"收款单",
         [&] { return printQuery("pntSaleShouKuan", 6, false); },
         {"收  款  单", "SK-20240318-001", "华东五金机电有限公司", "工商银行基本户", "转账",
          "XS-20240315-001", "FP-88001", "1,756.80", "￥1,756.80", "壹仟柒佰伍拾陆元捌角",
          "三月货款"},
         {},
         1},
        {"收入单",
         [&] { return printQuery("pntPiperFinance", 7, false); },
         {"收  入  单", "SR-20240319-001", "废品回收", "现金", "86.50", "￥86.50", "捌拾陆元伍角",
          "纸箱一批"},
         {},
         1},
        {"支出单",
         [&] { return printQuery("pntPiperFinance", 8, false); },
         {"支  出  单", "ZC-20240319-002", "运费", "工商银行基本户", "320.00", "￥320.00",
          "叁佰贰拾元", "三月物流费"},
         {"-320"},
         1},
        // Three labels of one delivery-note line, with the label fields an administrator set.
        {"送货单标签",
         [&] {
             QString sql;
             for (int copy = 1; copy <= 3; ++copy)
                 sql += QString(copy > 1 ? " union " : "") +
                        QString(" select '%1' as ToWho,单号,客户名称,产品名称,规格,数量,单位 "
                                "from pntSaleBill where 单据内码=? and 序号=?")
                            .arg(copy);
             // Each copy binds its own (bill, line) pair, hence three pairs; ordering by ToWho
             // prints 第1张 to 第3张 in order.
             return db->query(sql + " order by ToWho", {1, 2, 1, 2, 1, 2});
         },
         {"铜门把手", "L型 拉丝", "36", "套", "华东五金机电有限公司", "XS-20240315-001", "第1张",
          "第2张", "第3张"},
         {"不锈钢合页"},
         1},
        {"订单标签",
         [&] { return db->query("select * from _TMPTABLE order by FID"); },
         {"铜门把手", "L型 拉丝", "36", "套", "华东五金机电有限公司", "DD-20240310-002",
          "2024-03-10"},
         {"膨胀螺丝"},
         1},
    };

    // The statement's seed prints the statement's rows: the finance tests print it.
    ASSERT_EQ(std::size(cases) + 1, SeedTemplates().size()) << "a seed without its print test";
    // Every case goes the way of a real print: stored bytes to file, load, data to the detail
    // grid, PDF out.
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.templateName);
        SCOPED_TRACE(c.templateName);
        // The case name must be a seed, so a renamed seed fails here instead of at loading.
        ASSERT_NE(seed(name), nullptr);
        // As the print run does: the stored template into the template folder, then loaded.
        const QString file = storedTemplateFile(name);
        Report report;
        ASSERT_TRUE(report.LoadFromFile(file)) << report.errorString();
        // Data can only be handed to the detail grid, so a template without one cannot print a
        // bill.
        ASSERT_NE(report.DetailGrid(), nullptr);
        Query rows = c.rows();
        report.DetailGrid()->setRecordset(rows);
        const QString pdf = QDir(folder.path()).filePath(name + ".pdf");
        ASSERT_TRUE(report.ExportPdf(pdf)) << report.errorString();
        // Every case fits on one page.
        EXPECT_EQ(report.PageCount(), c.pages);
        // pdftotext spaces words by their place on the page: compare without blanks.
        auto squeezed = [](QString s) { return s.remove(QRegularExpression("\\s")); };
        // Each expected string is searched for with blanks removed on both sides, because
        // pdftotext puts spaces in by where words sit on the page.
        const QString text = pdfText(pdf);
        const QString flat = squeezed(text);
        for (const QString &s : c.shows)
            EXPECT_TRUE(flat.contains(squeezed(s))) << s << "\n" << text;
        for (const QString &s : c.hides)
            EXPECT_FALSE(flat.contains(squeezed(s))) << s << "\n" << text;
        // Saves a picture of the first page for visual checks.
        vorda::test::saveShots(report, "seed-" + name, 1);
    }
}

// The seed delivery note through each price option: the totals show what the option prints;
// where the amounts are left out, neither a total of 0.00 nor an amount in words of 零元.
TEST_F(SeedTemplateTest, TheDeliveryNoteTotalsShowOnlyWhatThePriceOptionPrints)
{
    storeBills();
    // Seeds stored, then the same bill printed from three views that leave out the price or the
    // price and the amount.
    InsertMissingSeedTemplates(*db);
    test::TempProgramFolder folder;
    const struct {
        const char *templateName, *view;
        const char *totalLine; // the 合计 line, blanks removed
        const char *wordsLine; // the amount in words line, blanks removed
    } cases[] = {
        {"送货单", "pntSaleBill", "合计2,1561,756.80", "合计金额(大写):壹仟柒佰伍拾陆元捌角整"},
        {"送货单", "pntSaleBillNoPrice", "合计2,1561,756.80",
         "合计金额(大写):壹仟柒佰伍拾陆元捌角整"},
        {"送货单", "pntSaleBillNoPriceNoAmount", "合计2,156", "合计金额(大写):"},
        {"送货单(不含价格)", "pntSaleBillNoPriceNoAmount", "合计2,156", nullptr},
    };
    auto squeezed = [](QString s) { return s.remove(QRegularExpression("\\s")); };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.templateName);
        SCOPED_TRACE(name.toStdString() + " " + c.view);
        const QString file = storedTemplateFile(name);
        Report report;
        ASSERT_TRUE(report.LoadFromFile(file)) << report.errorString();
        Query rows = printQuery(QString::fromLatin1(c.view), 1, true);
        report.DetailGrid()->setRecordset(rows);
        const QString pdf = QDir(folder.path()).filePath("price-option.pdf");
        ASSERT_TRUE(report.ExportPdf(pdf)) << report.errorString();
        const QString text = pdfText(pdf);
        QString total, words;
        // 合计金额 must be checked before 合计, since 合计 is its prefix and the words line would
        // otherwise be taken as the total; the last matching line of each wins.
        for (const QString &line : text.split('\n')) {
            const QString flat = squeezed(line);
            if (flat.startsWith(QStringLiteral("合计金额")))
                words = flat;
            else if (flat.startsWith(QStringLiteral("合计")))
                total = flat;
        }
        EXPECT_EQ(total, QString::fromUtf8(c.totalLine)) << text;
        if (c.wordsLine) {
            EXPECT_EQ(words, QString::fromUtf8(c.wordsLine)) << text;
        }
        // A left-out amount must not print as an amount in words of 零元.
        EXPECT_FALSE(text.contains(QStringLiteral("零元"))) << text;
    }
}

// A long delivery note whose totals do not fit under its last lines: the totals go on to a new
// page, and that page carries the column titles that tell what they total.
TEST_F(SeedTemplateTest, TotalsMovedToANewPageCarryTheColumnTitles)
{
    InsertMissingSeedTemplates(*db);
    test::TempProgramFolder folder;
    // Bill 9: forty lines of 1×2, so the totals come to 40 and 80.00.
    for (int entry = 1; entry <= 40; ++entry)
        db->exec("insert into cqsalebill(FInterID,FEntryID,ftype,fbillno,FDate,fcs,FBillStatus,"
                 "fxinghao,fguige,funit,fqty,fprice,famount) values (9,?,1,'XS-9','2024-03-15',"
                 "'华东五金机电有限公司','未打印',?,'M6','个',1,2,2)",
                 {entry, QStringLiteral("螺丝%1").arg(entry)});
    const QString name = QStringLiteral("送货单");
    const QString file = storedTemplateFile(name);
    Report report;
    ASSERT_TRUE(report.LoadFromFile(file)) << report.errorString();
    // Lines with a memo of two lines are taller: the first count of them that leaves no room for
    // the totals under the last line.
    const QString memo = QStringLiteral("加厚型，请按图纸尺寸分两批交货并核对数量");
    int pages = 0;
    bool alone = false;
    // Each pass gives one more line, entry tall, the two-line memo; earlier updates stay, so pass
    // n has n tall lines, and pass 0 matches no line. The loop stops at the first count whose last
    // page holds the totals but not the last line 螺丝40.
    for (int tall = 0; tall <= 40 && !alone; ++tall) {
        db->exec("update cqsalebill set fdescription=? where FInterID=9 and FEntryID=?",
                 {memo, tall});
        Query rows = printQuery("pntSaleBill", 9, true);
        report.DetailGrid()->setRecordset(rows);
        // Handing over the recordset lays the report out again, so PageCount and Layout reflect
        // this pass's data.
        pages = report.PageCount();
        const QStringList last = test::paintedTexts(report.Layout(), pages - 1);
        alone =
            last.contains(QStringLiteral("合    计")) && !last.contains(QStringLiteral("螺丝40"));
    }
    ASSERT_TRUE(alone) << "no count of tall lines moved the totals to a page of their own";
    const QString pdf = QDir(folder.path()).filePath("long.pdf");
    ASSERT_TRUE(report.ExportPdf(pdf)) << report.errorString();
    // pdftotext ends each page with a form feed, so the split can leave one extra piece, hence
    // ASSERT_GE instead of equality.
    const QStringList pageTexts = pdfText(pdf).split('\f');
    ASSERT_GE(pageTexts.size(), pages);
    const QString totalsPage = pageTexts[pages - 1];
    EXPECT_TRUE(QString(totalsPage).remove(QRegularExpression("\\s")).contains("合计"))
        << totalsPage;
    // The column titles must repeat on the totals page, or its figures would stand without
    // headings.
    for (const char *title : {"产品名称", "规格", "数量", "金额"})
        EXPECT_TRUE(totalsPage.contains(QString::fromUtf8(title))) << title << "\n" << totalsPage;
    EXPECT_TRUE(totalsPage.contains(QStringLiteral("80.00"))) << totalsPage;
    vorda::test::saveShots(report, "seed-long-note", pages);
}

// The shipped delivery-note label shows a whole bill number, of the plain style and of the
// longest (with the customer's code), where it prints it: the number fits its box at its font.
TEST_F(SeedTemplateTest, TheShippedLabelShowsWholeBillNumbers)
{
    // The label is loaded from the seed's bytes directly, so no database row or file is needed.
    const SeedTemplate *label = seed("送货单标签");
    ASSERT_NE(label, nullptr);
    Report report;
    ASSERT_TRUE(report.LoadFromBytes(label->content(), "送货单标签.grf")) << report.errorString();
    ASSERT_NE(report.DetailGrid(), nullptr);
    // A plain bill number, a longer one with a customer code, and the stored sale's number; each
    // must fit whole.
    for (const char *number : {"XS-2026110004455", "XS-KH0001-2026110004455", "XS-20240315-001"}) {
        SCOPED_TRACE(number);
        ReportRows rows(
            {"ToWho", "单号", "产品名称", "规格", "数量", "单位", "客户名称", "产品编码"});
        rows.addRow(
            {"1", number, "铜门把手", "L型 拉丝", "36", "套", "华东五金机电有限公司", "BS-L01"});
        report.DetailGrid()->setRecordset(rows);
        int found = 0;
        // Only painted texts exactly equal to the number count; its width at the painted font must
        // not exceed its box.
        for (const ReportLayout::PaintedText &t : report.Layout().pageTexts(0)) {
            if (t.text != QLatin1String(number))
                continue;
            ++found;
            EXPECT_LE(QFontMetricsF(t.font).horizontalAdvance(t.text), t.box.width())
                << "the bill number is cut";
        }
        // The number must be painted exactly once on the first page.
        EXPECT_EQ(found, 1);
    }
}

// A database keeps its copy of a shipped template; a copy still exactly as an earlier release
// brought it (the label that cut long bill numbers) takes this release's version at the upgrade,
// an edited one stays as its administrator left it.
TEST_F(SeedTemplateTest, AnEarlierShippedLabelIsRevisedAndAnEditedOneKept)
{
    // The label's bytes as an earlier release shipped them; only an exact byte match marks a
    // stored copy as unedited.
    const QByteArray earlier = QByteArrayLiteral(R"json({
  "format": "vorda-report",
  "version": 1,
  "page": {
    "paper": "A4",
    "orientation": "portrait",
    "margins": {"left": 0, "top": 4.5, "right": 0, "bottom": 4.5}
  },
  "font": {"family": "Noto Sans CJK SC", "size": 9},
  "detail": {
    "height": 36,
    "width": 70,
    "across": 3,
    "border": "",
    "columns": [],
    "items": [
      {"type": "field", "x": 4, "y": 2, "width": 62, "height": 6, "field": "产品名称", "font": {"size": 11, "bold": true}},
      {"type": "text", "x": 4, "y": 8, "width": 12, "height": 5, "text": "规格:"},
      {"type": "field", "x": 16, "y": 8, "width": 50, "height": 5, "field": "规格", "font": {"size": 10}},
      {"type": "text", "x": 4, "y": 13, "width": 12, "height": 5, "text": "数量:"},
      {"type": "field", "x": 16, "y": 13, "width": 22, "height": 5, "field": "数量", "mask": "#,##0.##"},
      {"type": "field", "x": 38, "y": 13, "width": 14, "height": 5, "field": "单位"},
      {"type": "text", "x": 4, "y": 18, "width": 12, "height": 5, "text": "客户:"},
      {"type": "field", "x": 16, "y": 18, "width": 50, "height": 5, "field": "客户名称"},
      {"type": "barcode", "x": 4, "y": 23.5, "width": 40, "height": 10, "field": "产品编码", "font": {"size": 7}},
      {"type": "field", "x": 44, "y": 23.5, "width": 22, "height": 5, "field": "单号", "font": {"size": 8}, "align": "right"},
      {"type": "field", "x": 44, "y": 28.5, "width": 22, "height": 5, "field": "ToWho", "mask": "第0张", "font": {"size": 8}, "align": "right"}
    ]
  }
}
)json");
    const QByteArray current = seed("送货单标签")->content();
    struct Case {
        const char *what;
        QByteArray stored;
        QByteArray after;
    };
    // One added trailing byte is enough to count a copy as edited and keep it, while a copy
    // already equal to this release's bytes stays as it is.
    const Case cases[] = {
        {"as shipped before", earlier, current},
        {"edited since", earlier + " ", earlier + " "},
        {"already this release's", current, current},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty template table.
        db->exec("delete from cq_doc_template");
        db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
                 "values ('送货单标签',103,'',0,?)",
                 {c.stored});
        // The delivery note holds the earlier label bytes too, showing that a copy is replaced
        // only under the label's own name.
        db->exec("insert into cq_doc_template(FName,FGongneng,FDescription,FDefault,FContent) "
                 "values ('送货单',103,'',0,?)",
                 {earlier});
        // Runs the upgrade step over whatever the two rows hold.
        ReplaceSupersededSeedTemplates(*db);
        EXPECT_EQ(db->scalar("select FContent from cq_doc_template where FName='送货单标签'")
                      .toByteArray(),
                  c.after);
        EXPECT_EQ(
            db->scalar("select FContent from cq_doc_template where FName='送货单'").toByteArray(),
            earlier)
            << "another template with the same bytes is not the label";
    }
}

} // namespace
