// The report engine: the template file, parameters, data rows, page layout, pictures, printing
// through the test printer backend, and the preview.

#include "ReportTestUtil.h"

#include "printing/ReportTemplate.h"
#include "printing/frmReportPreview.h"
#include "printing/ui_Report.h"
#include "printing/ui_ReportRender.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace vorda;
using vorda::test::paintedTexts;
using vorda::test::pdfText;

namespace {

ReportItem makeItem(ReportItemType type, double x, double y, double w, double h)
{
    ReportItem it;
    it.type = type;
    it.x = x;
    it.y = y;
    it.width = w;
    it.height = h;
    return it;
}

ReportItem textItem(const QString &text, double x, double y, double w, double h)
{
    ReportItem it = makeItem(ReportItemType::Text, x, y, w, h);
    it.text = text;
    return it;
}

// A field item takes its text from the named column of the current data row, not from the item
// itself.
ReportItem fieldItem(const QString &field, double x, double y, double w, double h)
{
    ReportItem it = makeItem(ReportItemType::Field, x, y, w, h);
    it.field = field;
    return it;
}

// Without an alignment or mask a column is left-aligned and shows its value as it comes.
ReportColumn column(const QString &title, const QString &field, double width,
                    ReportAlign align = ReportAlign::Left, const QString &mask = QString())
{
    ReportColumn c;
    c.title = title;
    c.field = field;
    c.width = width;
    c.align = align;
    c.mask = mask;
    return c;
}

// Setting the paper to "custom" makes the page size come from width and height. The print test
// below shows that a 241 × 140 custom page reaches the printer at exactly that size. The margins
// are given left, top, right, bottom.
void customPaper(ReportTemplate &t, double width, double height, double left, double top,
                 double right, double bottom)
{
    t.page.paper = QStringLiteral("custom");
    t.page.width = width;
    t.page.height = height;
    t.page.marginLeft = left;
    t.page.marginTop = top;
    t.page.marginRight = right;
    t.page.marginBottom = bottom;
}

// A template that uses every setting the format has.
ReportTemplate richTemplate()
{
    // The fractional margins (6.5, 5.25) and font size (9.5) check that non-integer numbers
    // survive a save and a load unchanged.
    ReportTemplate t;
    customPaper(t, 241, 140, 8, 6.5, 7, 5.25);
    t.page.landscape = true;
    t.page.printer = QStringLiteral("针式打印机");
    t.font = ReportFont{QStringLiteral("Noto Serif CJK SC"), 9.5, true, false, std::nullopt};
    // The third parameter's name holds a quote, a backslash and a newline, and its value holds a
    // tab, so the saved text has to escape each of them.
    t.parameters = {{QStringLiteral("本单总金额"), true, QStringLiteral("12.5")},
                    {QStringLiteral("分位"), false, QStringLiteral("零")},
                    {QStringLiteral("备注\"引号\\斜杠\n换行"), false, QStringLiteral("a\tb")}};

    ReportItem pic = makeItem(ReportItemType::Picture, 0, 0, 30, 12);
    pic.name = QStringLiteral("LOGOIMAGE");
    pic.stretch = true;
    // Eleven arbitrary bytes, counted explicitly because the data holds zero bytes. The round trip
    // has to give them back byte for byte, whatever they are.
    pic.image = QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11);
    pic.border = QStringLiteral("LTRB");
    pic.borderColor = QStringLiteral("#112233");
    t.pageHeader.height = 30;
    t.pageHeader.items.push_back(pic);
    // The title gets every font, alignment and colour setting, so that each one is written to the
    // file and compared after loading.
    ReportItem title = textItem(QStringLiteral("送  货  单"), 35, 0, 155, 8);
    title.font.size = 16;
    title.font.bold = true;
    title.font.underline = false;
    title.font.italic = true;
    title.align = ReportAlign::Center;
    title.valign = ReportVAlign::Bottom;
    title.color = QStringLiteral("#aa0000");
    title.background = QStringLiteral("#fafafa");
    t.pageHeader.items.push_back(title);
    ReportItem param = makeItem(ReportItemType::Parameter, 0, 20, 40, 6);
    param.parameter = QStringLiteral("本单总金额");
    param.mask = QStringLiteral("#,##0.00");
    param.valign = ReportVAlign::Top;
    t.pageHeader.items.push_back(param);

    t.reportHeader.height = 5;
    t.reportHeader.items.push_back(textItem(QStringLiteral("开头"), 0, 0, 20, 5));
    t.columnHeader.height = 7;
    ReportDetail d;
    d.height = 6.5;
    d.width = 200;
    // Two detail blocks side by side, 3 mm apart, with at least 8 rows even when the data has
    // fewer.
    d.across = 2;
    d.acrossSpacing = 3;
    d.minRows = 8;
    d.font.size = 8;
    d.titleFont.bold = true;
    d.border = QStringLiteral("LRB");
    d.lineWidth = 0.3;
    d.titleBackground = QStringLiteral("#eeeeee");
    d.columns = {column(QStringLiteral("序号"), QStringLiteral("序号"), 10, ReportAlign::Center),
                 column(QStringLiteral("金额"), QStringLiteral("金额"), 26, ReportAlign::Right,
                        QStringLiteral("#,##0.00"))};
    // Only the second column gets a title alignment and upper-case amounts, and only the first
    // gets wrapping, so that per-column settings cannot be confused on reload.
    d.columns[1].titleAlign = ReportAlign::Right;
    d.columns[1].upper = true;
    d.columns[0].wrap = true;
    ReportItem cell = fieldItem(QStringLiteral("备注"), 40, 0.5, 50, 5);
    cell.wrap = true;
    d.items.push_back(cell);
    t.detail = d;
    ReportItem pageSum = makeItem(ReportItemType::Sum, 0, 0, 40, 6);
    pageSum.field = QStringLiteral("金额");
    pageSum.scope = ReportSumScope::Page;
    t.columnFooter.height = 6;
    t.columnFooter.items.push_back(pageSum);
    // A negative width is kept as given; the equality check after loading shows that it
    // round-trips unchanged.
    ReportItem line = makeItem(ReportItemType::Line, 180, 10, -40, 0);
    line.lineWidth = 0.5;
    line.color = QStringLiteral("#0000ff");
    ReportItem box = makeItem(ReportItemType::Box, 0, 0, 50, 10);
    box.background = QStringLiteral("#ffffcc");
    // A box with a zero line width and only a fill colour.
    box.lineWidth = 0;
    t.reportFooter.height = 12;
    t.reportFooter.items = {line, box};
    ReportItem page = makeItem(ReportItemType::PageNumber, 150, 0, 75, 5);
    page.text = QStringLiteral("{page}/{pages}");
    page.align = ReportAlign::Right;
    t.pageFooter.height = 5;
    t.pageFooter.items.push_back(page);
    return t;
}

// Uses EXPECT rather than ASSERT so that a missing file fails the test but still returns an empty
// array for the comparison that follows.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return f.readAll();
}

// ASSERT inside a void helper only returns from the helper; the calling test goes on, and its
// later checks then fail on the missing file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path;
    f.write(bytes);
}

// Each test gets a fresh temporary directory, removed when the fixture is destroyed, and a
// Msg::Script that records the messages shown during the test.
class ReportEngineTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
    Msg::Script messages;
};

// ---------------------------------------------------------------------------------------------
// The template file

TEST_F(ReportEngineTest, SaveAndLoadKeepEverySettingAndAnUnchangedSaveIsByteIdentical)
{
    // Save, load, save again: the loaded template must equal the original field by field, and the
    // second file must equal the first byte for byte.
    const ReportTemplate rich = richTemplate();
    Report first;
    first.SetTemplate(rich);
    ASSERT_TRUE(first.SaveToFile(path("a.grf"))) << first.errorString();

    Report second;
    ASSERT_TRUE(second.LoadFromFile(path("a.grf"))) << second.errorString();
    EXPECT_TRUE(second.Template() == rich);
    ASSERT_TRUE(second.Template().detail);
    EXPECT_EQ(second.Template().detail->columns.size(), 2u);
    EXPECT_EQ(second.Template().page.printer, "针式打印机");
    EXPECT_EQ(second.Template().pageHeader.items[0].image, rich.pageHeader.items[0].image);
    ASSERT_TRUE(second.SaveToFile(path("b.grf")));
    // Byte identity here means the writer is deterministic: a fixed key order and fixed number
    // formatting.
    EXPECT_EQ(readFile(path("a.grf")), readFile(path("b.grf")));

    // The file is text a person can read and diff: UTF-8 Chinese, one setting per line or a
    // short object per line.
    const QString text = QString::fromUtf8(readFile(path("a.grf")));
    // The writer always starts with the format name and then the version, each on its own line
    // with two-space indentation.
    EXPECT_TRUE(text.startsWith("{\n  \"format\": \"vorda-report\",\n  \"version\": 1,\n"));
    EXPECT_TRUE(text.contains("\"text\": \"送  货  单\""));
    EXPECT_TRUE(
        text.contains("\"margins\": {\"left\": 8, \"top\": 6.5, \"right\": 7, \"bottom\": 5.25}"));
}

// The file below uses its own key order, CRLF inside, no indentation and a UTF-8 byte-order mark.
// None of that is what WriteReportTemplate produces.
TEST_F(ReportEngineTest, AFileSavedUnchangedKeepsItsOwnBytesAndAChangeWritesTheCanonicalText)
{
    // Written by hand: its own spacing and key order, an editor's byte-order mark.
    const QByteArray hand =
        "\xEF\xBB\xBF{ \"version\":1, \"format\":\"vorda-report\",\r\n"
        "  \"pageHeader\": {\"height\": 10, \"items\": [ {\"type\":\"text\",\"x\":0,\"y\":0,"
        "\"width\":50,\"height\":8,\"text\":\"标题\"} ]} }";
    writeFile(path("hand.grf"), hand);
    Report r;
    ASSERT_TRUE(r.LoadFromFile(path("hand.grf"))) << r.errorString();
    // Resetting parameters and choosing a printer do not count as changes to the template. The
    // save therefore writes back the bytes that were read, mark and all.
    r.ResetParameters();
    r.SetPrinterName(QStringLiteral("别的打印机"));
    ASSERT_TRUE(r.SaveToFile(path("hand2.grf")));
    EXPECT_EQ(readFile(path("hand2.grf")), hand);

    // Once SetTemplate has been given an edited template, saving drops the hand-written bytes and
    // writes the canonical text for that template.
    ReportTemplate t = r.Template();
    t.pageHeader.items[0].text = QStringLiteral("新标题");
    r.SetTemplate(t);
    ASSERT_TRUE(r.SaveToFile(path("hand3.grf")));
    EXPECT_EQ(readFile(path("hand3.grf")), WriteReportTemplate(t));
}

TEST_F(ReportEngineTest, AFileOfAnotherFormatIsRefusedWithAMessageAndPrintsNothing)
{
    // Each case gives the file's bytes and a part that the error message must contain. The file
    // name is checked separately for every case.
    struct Case {
        const char *label;
        QByteArray bytes;
        const char *message; // a part of the message
    };
    // These cases cover bytes that are not JSON at all, JSON that is not this format, an
    // unsupported or missing version, and a valid header with one bad setting. For the last group,
    // the message names the path to that setting.
    const Case cases[] = {
        {"empty file", QByteArray(), "不是本系统的打印模板格式"},
        {"old engine binary", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\0\0\x3e\0", 12),
         "不是本系统的打印模板格式"},
        {"old engine text", "Object Report\r\n  Version='5.8.0.6'\r\n  Title='送货单'\r\nEnd\r\n",
         "不是本系统的打印模板格式"},
        {"another JSON file", "{\"name\": \"x\", \"items\": []}", "不是本系统的打印模板格式"},
        {"a JSON array", "[1, 2, 3]", "不是本系统的打印模板格式"},
        {"cut short", "{\"format\": \"vorda-report\", \"version\": 1, \"page\": {", "不是本系统的"},
        {"later version", "{\"format\": \"vorda-report\", \"version\": 7}", "格式版本 7"},
        {"no version", "{\"format\": \"vorda-report\"}", "version"},
        {"misspelt key", "{\"format\": \"vorda-report\", \"version\": 1, \"pageHeadr\": {}}",
         "pageHeadr: 未知的属性"},
        {"wrong type",
         "{\"format\": \"vorda-report\", \"version\": 1, \"pageHeader\": {\"height\": \"10\"}}",
         "pageHeader.height: 应为数字"},
        {"unknown item type",
         "{\"format\": \"vorda-report\", \"version\": 1, \"reportFooter\": {\"height\": 5, "
         "\"items\": [{\"type\": \"chart\"}]}}",
         "reportFooter.items[0].type"},
        {"field without a column",
         "{\"format\": \"vorda-report\", \"version\": 1, \"reportFooter\": {\"height\": 5, "
         "\"items\": [{\"type\": \"field\"}]}}",
         "缺少 field"},
        {"bad colour",
         "{\"format\": \"vorda-report\", \"version\": 1, \"detail\": {\"height\": 5, "
         "\"titleBackground\": \"red\"}}",
         "#rrggbb"},
        {"unknown paper",
         "{\"format\": \"vorda-report\", \"version\": 1, \"page\": {\"paper\": \"A9\"}}", "A9"},
        {"margins wider than the paper",
         "{\"format\": \"vorda-report\", \"version\": 1, \"page\": {\"paper\": \"A5\", "
         "\"margins\": "
         "{\"left\": 100, \"top\": 0, \"right\": 60, \"bottom\": 0}}}",
         "页边距"},
        {"two parameters of one name",
         "{\"format\": \"vorda-report\", \"version\": 1, \"parameters\": [{\"name\": \"a\"}, "
         "{\"name\": \"A\"}]}",
         "重复"},
        {"picture data",
         "{\"format\": \"vorda-report\", \"version\": 1, \"pageHeader\": {\"height\": "
         "5, \"items\": [{\"type\": \"picture\", \"image\": \"***\"}]}}",
         "base64"},
    };
    // The scripted printer backend records print jobs as files in the temporary directory instead
    // of sending them to a real printer. The modal-dialog script counts every window that is
    // shown.
    ReportOutput::Script printer(dir.path());
    ModalDialogs::Script windows;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Every case writes to the same Chinese file name, so the message must carry a non-ASCII
        // path intact.
        writeFile(path("模板.grf"), c.bytes);
        Report r;
        // Loading a good template first makes sure a failed load leaves the report unloaded, not
        // holding the previous template.
        r.SetTemplate(richTemplate()); // an earlier template must not survive a failed load
        EXPECT_FALSE(r.LoadFromFile(path("模板.grf")));
        EXPECT_TRUE(r.errorString().contains("模板.grf")) << r.errorString();
        EXPECT_TRUE(r.errorString().contains(QString::fromUtf8(c.message))) << r.errorString();
        EXPECT_FALSE(r.isLoaded());
        EXPECT_EQ(r.DetailGrid(), nullptr);
        // An unloaded report refuses to print, and its preview opens no window; the two checks
        // after the loop confirm this.
        EXPECT_FALSE(r.Print(false));
        r.PrintPreview(true);
    }
    EXPECT_TRUE(printer.jobs().empty());
    EXPECT_EQ(windows.count(), 0);

    // A path that does not exist gets a message of its own, separate from the bad-format one.
    Report missing;
    EXPECT_FALSE(missing.LoadFromFile(path("没有这个文件.grf")));
    EXPECT_TRUE(missing.errorString().contains("无法读取")) << missing.errorString();
}

// ---------------------------------------------------------------------------------------------
// Parameters and data

ReportTemplate parameterTemplate(bool withDetail)
{
    // Only the first parameter is numeric. The third is named "Memo" but is referred to below as
    // "memo", which checks that parameter names match regardless of case.
    ReportTemplate t;
    t.parameters = {{QStringLiteral("本单总金额"), true, QStringLiteral("0")},
                    {QStringLiteral("千位"), false, QStringLiteral("〇")},
                    {QStringLiteral("Memo"), false, QStringLiteral("模板的值")}};
    t.pageHeader.height = 30;
    // Adds a parameter item to the page header, 6 mm tall, at the given height from the top.
    auto param = [&](const QString &name, double y, const QString &mask = QString()) {
        ReportItem it = makeItem(ReportItemType::Parameter, 0, y, 80, 6);
        it.parameter = name;
        it.mask = mask;
        t.pageHeader.items.push_back(it);
    };
    param(QStringLiteral("本单总金额"), 0, QStringLiteral("#,##0.00"));
    param(QStringLiteral("千位"), 6);
    param(QStringLiteral("memo"), 12);
    // This item refers to a parameter the template does not define, and it paints nothing.
    param(QStringLiteral("不存在"), 18);
    // Without data rows the field item has no value and paints nothing. The expected list in the
    // next test therefore holds only four texts.
    t.pageHeader.items.push_back(fieldItem(QStringLiteral("单号"), 100, 0, 60, 6));
    t.pageHeader.items.push_back(textItem(QStringLiteral("固定文字"), 100, 6, 60, 6));
    if (withDetail) {
        t.columnHeader.height = 7;
        ReportDetail d;
        d.columns = {column(QStringLiteral("产品"), QStringLiteral("产品名称"), 60)};
        t.detail = d;
    }
    return t;
}

TEST_F(ReportEngineTest, ParametersAreSetByNameAbsentOnesIgnoredUnsetOnesKeepTheTemplateValue)
{
    Report r;
    r.SetTemplate(parameterTemplate(true));
    // Looking up or setting a parameter the template lacks does nothing: the lookup gives null and
    // the setter returns false.
    EXPECT_EQ(r.ParameterByName(QStringLiteral("不存在")), nullptr);
    EXPECT_FALSE(r.SetParameter(QStringLiteral("不存在"), QStringLiteral("x")));
    EXPECT_FALSE(r.SetParameter(QStringLiteral("百万位"), 3.0));
    // The lookup uses "MEMO", in upper case, and still finds the parameter defined as "Memo".
    ASSERT_NE(r.ParameterByName(QStringLiteral("MEMO")), nullptr);

    // Before anything is set, each parameter shows its template value, formatted through the
    // item's mask: "0" with "#,##0.00" gives "0.00".
    QStringList texts = paintedTexts(r.Layout());
    EXPECT_TRUE(texts.contains("0.00")) << texts;
    EXPECT_TRUE(texts.contains("〇")) << texts;
    EXPECT_TRUE(texts.contains("模板的值")) << texts;

    // First bill: a number and a text; the third parameter is left as it is.
    r.ParameterByName(QStringLiteral("本单总金额"))->setAsNumber(1234.5);
    EXPECT_TRUE(r.SetParameter(QStringLiteral("千位"), QStringLiteral("壹")));
    texts = paintedTexts(r.Layout());
    EXPECT_TRUE(texts.contains("1,234.50")) << texts;
    EXPECT_TRUE(texts.contains("壹")) << texts;
    EXPECT_TRUE(texts.contains("模板的值")) << texts;
    EXPECT_TRUE(texts.contains("固定文字")) << texts;

    // Second bill: back to the template's values, then only the total.
    r.ResetParameters();
    r.SetParameter(QStringLiteral("本单总金额"), 7.0);
    texts = paintedTexts(r.Layout());
    EXPECT_TRUE(texts.contains("7.00")) << texts;
    EXPECT_TRUE(texts.contains("〇")) << texts;
    EXPECT_FALSE(texts.contains("壹")) << texts;
}

TEST_F(ReportEngineTest, WithoutADetailGridTheTemplatePrintsOnePageWithoutDataRows)
{
    Report r;
    r.SetTemplate(parameterTemplate(false));
    EXPECT_EQ(r.DetailGrid(), nullptr);
    // Without a detail grid the report still has exactly one page, built from its bands alone.
    EXPECT_EQ(r.PageCount(), 1);
    const QStringList texts = paintedTexts(r.Layout());
    EXPECT_EQ(texts, QStringList({"0.00", "〇", "模板的值", "固定文字"}));

    // The same template with a grid but no rows handed over: one page, titles, no rows.
    Report withGrid;
    withGrid.SetTemplate(parameterTemplate(true));
    ASSERT_NE(withGrid.DetailGrid(), nullptr);
    EXPECT_EQ(withGrid.PageCount(), 1);
    EXPECT_TRUE(paintedTexts(withGrid.Layout()).contains("产品"));
}

// A page that holds exactly 25 rows: 10 + 20 (page header) + 8 (titles) + 25 × 6 = 188, the
// page footer's top (204 - 10 - 6).
ReportTemplate ledgerTemplate()
{
    // The page height of 204 is chosen so that exactly 25 rows of 6 mm fill the space between the
    // column titles and the 6 mm page footer.
    ReportTemplate t;
    customPaper(t, 200, 204, 10, 10, 10, 10);
    t.pageHeader.height = 20;
    t.pageHeader.items = {textItem(QStringLiteral("对账单"), 0, 0, 80, 8),
                          fieldItem(QStringLiteral("客户名称"), 0, 10, 80, 8)};
    // No report header, so the rows start right under the column titles on the first page as on
    // every other.
    t.reportHeader.height = 0;
    t.columnHeader.height = 8;
    ReportDetail d;
    d.height = 6;
    d.columns = {column(QStringLiteral("行"), QStringLiteral("序号"), 20),
                 column(QStringLiteral("金额"), QStringLiteral("金额"), 40, ReportAlign::Right,
                        QStringLiteral("#,##0.00"))};
    t.detail = d;
    ReportItem pageSum = makeItem(ReportItemType::Sum, 20, 0, 40, 6);
    pageSum.field = QStringLiteral("金额");
    pageSum.scope = ReportSumScope::Page;
    // This page-sum item is built and given a mask but never placed in any band. Only the report
    // total below is printed.
    pageSum.mask = QStringLiteral("小计0.00");
    ReportItem total = makeItem(ReportItemType::Sum, 20, 0, 40, 6);
    total.field = QStringLiteral("金额");
    total.mask = QStringLiteral("合计0.00");
    t.reportFooter.height = 6;
    t.reportFooter.items = {total};
    // The page-number item has no text of its own. The test expects the default form "第N页 共M页"
    // from it.
    ReportItem page = makeItem(ReportItemType::PageNumber, 0, 0, 100, 6);
    t.pageFooter.height = 6;
    t.pageFooter.items = {page};
    return t;
}

// Every row has the amount 1.5, so n rows total 1.5 × n: 60 rows give 90.00 and 25 rows give
// 37.50.
ReportRows ledgerRows(int n)
{
    ReportRows rows({QStringLiteral("序号"), QStringLiteral("客户名称"), QStringLiteral("金额")});
    for (int i = 1; i <= n; ++i)
        rows.addRow({QString::number(i), QStringLiteral("华东五金"), QStringLiteral("1.5")});
    return rows;
}

TEST_F(ReportEngineTest, SixtyRowsOnPagesOfTwentyFiveMakeThreePagesEachWithItsHeaders)
{
    Report r;
    r.SetTemplate(ledgerTemplate());
    r.DetailGrid()->setRecordset(ledgerRows(60));
    ASSERT_EQ(r.PageCount(), 3);
    // With 60 rows, 60 = 25 + 25 + 10. Each page checks its own run of row numbers and that the
    // next row's number does not appear.
    const int rowsPerPage[] = {25, 25, 10};
    int first = 1;
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const QStringList texts = paintedTexts(r.Layout(), page);
        EXPECT_EQ(texts.count("对账单"), 1);
        // The customer name is a field in the page header, so it repeats once per page from the
        // data.
        EXPECT_EQ(texts.count("华东五金"), 1);
        EXPECT_EQ(texts.count("行"), 1);
        EXPECT_EQ(texts.count("金额"), 1);
        for (int i = first; i < first + rowsPerPage[page]; ++i)
            EXPECT_TRUE(texts.contains(QString::number(i))) << i;
        EXPECT_FALSE(texts.contains(QString::number(first + rowsPerPage[page])));
        first += rowsPerPage[page];
        EXPECT_TRUE(texts.contains(QStringLiteral("第%1页 共3页").arg(page + 1))) << texts;
        // The report footer and its total appear only after the last row, on page 3.
        EXPECT_EQ(texts.contains("合计90.00"), page == 2) << texts;
    }
    // One row more than a page holds starts a page of its own.
    r.DetailGrid()->setRecordset(ledgerRows(26));
    EXPECT_EQ(r.PageCount(), 2);
    // 25 rows fill page 1 down to the page footer, so the 6 mm report footer has no room and moves
    // to page 2 alone.
    r.DetailGrid()->setRecordset(ledgerRows(25));
    EXPECT_EQ(r.PageCount(), 2) << "the report footer no longer fits under 25 rows";
    // The totals moved on to a page of their own: the column titles tell what they total.
    const QStringList totalsPage = paintedTexts(r.Layout(), 1);
    EXPECT_TRUE(totalsPage.contains("合计37.50")) << totalsPage;
    EXPECT_TRUE(totalsPage.contains("行") && totalsPage.contains("金额")) << totalsPage;
    // Without a report footer, the same 25 rows fit on one page.
    ReportTemplate noFooter = ledgerTemplate();
    noFooter.reportFooter = ReportBand{};
    r.SetTemplate(noFooter);
    EXPECT_EQ(r.PageCount(), 1);
}

// The ledger with the total of each page's amounts under its rows.
ReportTemplate ledgerWithPageSums(const QString &mask)
{
    // The page sum goes in the column footer, which prints under each page's rows; the ledger's
    // report total stays as it is.
    ReportTemplate t = ledgerTemplate();
    ReportItem pageSum = makeItem(ReportItemType::Sum, 20, 0, 40, 6);
    pageSum.field = QStringLiteral("金额");
    pageSum.scope = ReportSumScope::Page;
    pageSum.mask = mask;
    t.columnFooter.height = 6;
    t.columnFooter.items = {pageSum};
    return t;
}

TEST_F(ReportEngineTest, PageSumsAddTheRowsOfTheirPage)
{
    ReportTemplate t = ledgerWithPageSums(QStringLiteral("小计0.00"));
    // The extra 6 mm keeps 25 rows per page with the column footer added; without it the footer
    // would push a row onto the next page.
    t.page.height += 6; // room for the column footer under 25 rows
    Report r;
    r.SetTemplate(t);
    // 30 rows: page 1 holds 25 × 1.5 = 37.50, page 2 holds 5 × 1.5 = 7.50, and the report total is
    // 30 × 1.5 = 45.00.
    r.DetailGrid()->setRecordset(ledgerRows(30));
    ASSERT_EQ(r.PageCount(), 2);
    EXPECT_TRUE(paintedTexts(r.Layout(), 0).contains("小计37.50"));
    EXPECT_TRUE(paintedTexts(r.Layout(), 1).contains("小计7.50"));
    EXPECT_TRUE(paintedTexts(r.Layout(), 1).contains("合计45.00"));
}

// A total whose rows hold no value prints nothing, in figures or in words (a view that leaves
// the amounts out); a total over a value that is no number is 0, as the bill window's totals.
TEST_F(ReportEngineTest, ATotalOverNoValuesPrintsNothingAndOverATextPrintsZero)
{
    // The report footer's total is replaced by two items: one total in figures and one in
    // upper-case words. The page sum keeps the same mask as the figure total, so both print the
    // same text.
    ReportTemplate t = ledgerWithPageSums(QStringLiteral("#,##0.00"));
    ReportItem total = makeItem(ReportItemType::Sum, 0, 0, 40, 6);
    total.field = QStringLiteral("金额");
    total.mask = QStringLiteral("#,##0.00");
    ReportItem words = makeItem(ReportItemType::Sum, 40, 0, 100, 6);
    words.field = QStringLiteral("金额");
    words.upper = true;
    t.reportFooter.items = {total, words};
    // A null figure means neither total should print anything at all.
    const struct {
        QStringList amounts;
        const char *figure; // what the page total and the report total print, each
        const char *inWords;
    } cases[] = {
        {{"", "", " "}, nullptr, nullptr},
        {{"1.5", "", "2"}, "3.50", "叁元伍角整"},
        {{"1.5", "面议", "2"}, "0.00", "零元"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amounts.join('|').toStdString());
        ReportRows rows(
            {QStringLiteral("序号"), QStringLiteral("客户名称"), QStringLiteral("金额")});
        int n = 0;
        for (const QString &a : c.amounts)
            rows.addRow({QString::number(++n), QStringLiteral("华东五金"), a});
        // A fresh report per case, so no value from an earlier case can remain.
        Report r;
        r.SetTemplate(t);
        r.DetailGrid()->setRecordset(rows);
        ASSERT_EQ(r.PageCount(), 1);
        const QStringList texts = paintedTexts(r.Layout(), 0);
        if (!c.figure) {
            EXPECT_FALSE(texts.contains("0.00")) << texts.join(' ').toStdString();
            // No text on the page may hold the currency character of the words form, so the words
            // total printed nothing at all.
            for (const QString &x : texts)
                EXPECT_FALSE(x.contains(QStringLiteral("元"))) << x.toStdString();
            continue;
        }
        // Exactly two: the page sum in the column footer and the report total. The row cells show
        // their own amounts, "1.50" and "2.00", not the total.
        EXPECT_EQ(texts.count(QString::fromUtf8(c.figure)), 2) << texts.join(' ').toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.inWords))) << texts.join(' ').toStdString();
    }
}

// Darkest columns of a cell: the leftmost and rightmost x with ink, in pixels.
std::pair<int, int> inkSpan(const QImage &img, const QRect &r)
{
    // Scans columns from left to right. In each column it stops at the first pixel darker than
    // mid-grey, records that column, and moves to the next. A cell with no ink gives {-1, -1}.
    int lo = -1, hi = -1;
    for (int x = r.left(); x <= r.right(); ++x) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            if (qGray(img.pixel(x, y)) < 128) {
                if (lo < 0)
                    lo = x;
                hi = x;
                break;
            }
        }
    }
    return {lo, hi};
}

TEST_F(ReportEngineTest, MasksAndAlignmentShowInTheRenderedText)
{
    ReportTemplate t;
    // The 10 mm margins place the first row's cells at 10 mm from the top and from the left; the
    // pixel rectangles below rely on that.
    t.page.marginLeft = 10;
    t.page.marginTop = 10;
    ReportDetail d;
    d.height = 8;
    // Clearing the border keeps grid lines out of the ink scan, so only the text is measured.
    d.border.clear();
    d.columns = {column(QStringLiteral("名"), QStringLiteral("名称"), 60),
                 column(QStringLiteral("价"), QStringLiteral("单价"), 60, ReportAlign::Center,
                        QStringLiteral("#0.000")),
                 column(QStringLiteral("额"), QStringLiteral("金额"), 60, ReportAlign::Right,
                        QStringLiteral("#,##0.00"))};
    t.detail = d;
    ReportItem upper = makeItem(ReportItemType::Sum, 0, 0, 180, 8);
    upper.field = QStringLiteral("金额");
    upper.upper = true;
    t.reportFooter.height = 8;
    t.reportFooter.items = {upper};

    // Each case lists the raw price and amount and the text expected after the column masks. An
    // empty expected text means the cell paints nothing.
    ReportRows rows({QStringLiteral("名称"), QStringLiteral("单价"), QStringLiteral("金额")});
    struct Case {
        const char *name, *price, *amount;
        const char *priceText, *amountText;
    };
    const Case cases[] = {
        {"甲", "2.5", "1234.5", "2.500", "1,234.50"},
        {"乙", "", "", "", ""},                      // a value the view leaves out prints nothing
        {"丙", "0.0004", "-0.004", "0.000", "0.00"}, // no "-0.00"
        {"丁", "面议", "1,000", "面议", "1,000.00"}, // text prints as it is
        {"戊", "3", "0.064", "3.000", "0.06"},
    };
    for (const Case &c : cases)
        rows.addRow(
            {QString::fromUtf8(c.name), QString::fromUtf8(c.price), QString::fromUtf8(c.amount)});

    Report r;
    r.SetTemplate(t);
    r.DetailGrid()->setRecordset(rows);
    // pageTexts gives each painted text with its box and alignment flags, so the mask and the
    // alignment can be checked without rasterising the page.
    const auto texts = r.Layout().pageTexts(0);
    auto find = [&](const QString &s) -> const ReportLayout::PaintedText * {
        for (const auto &x : texts)
            if (x.text == s)
                return &x;
        return nullptr;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.priceText) {
            const auto *p = find(QString::fromUtf8(c.priceText));
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->flags & Qt::AlignHCenter);
        }
        if (*c.amountText) {
            const auto *a = find(QString::fromUtf8(c.amountText));
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->flags & Qt::AlignRight);
        }
    }
    EXPECT_EQ(find("-0.00"), nullptr);
    // The words total adds every numeric amount: 1234.5 + 1000 + 0.064 − 0.004 = 2234.56.
    EXPECT_NE(find("贰仟贰佰叁拾肆元伍角陆分"), nullptr); // 1234.5 + 1000 + 0.064 - 0.004

    // On the page: the amount hugs the right edge of its cell, the name the left edge, the
    // price sits in the middle.
    const double dpi = 300;
    const QImage img = r.PageImage(0, dpi);
    // Converts millimetres to pixels at 300 dpi, rounding to the nearest pixel: 10 mm gives 118
    // px, 60 mm gives 709 px, 1.5 mm gives 18 px.
    auto px = [&](double mm) { return static_cast<int>(std::lround(mm * dpi / 25.4)); };
    // The rectangles cover the first row only. They are one pixel narrower and shorter than the
    // cell, so the scan stays out of the neighbouring cell.
    const QRect nameCell(px(10), px(10), px(60) - 1, px(8) - 1);
    const QRect priceCell(px(70), px(10), px(60) - 1, px(8) - 1);
    const QRect amountCell(px(130), px(10), px(60) - 1, px(8) - 1);
    const auto [nameLo, nameHi] = inkSpan(img, nameCell);
    const auto [priceLo, priceHi] = inkSpan(img, priceCell);
    const auto [amountLo, amountHi] = inkSpan(img, amountCell);
    ASSERT_GE(nameLo, 0);
    ASSERT_GE(priceLo, 0);
    ASSERT_GE(amountLo, 0);
    // The name starts within 1.5 mm of its cell's left edge. The amount ends within 1.5 mm of the
    // right edge and starts more than 30 mm in. The midpoint of the price's ink lies within 1.5 mm
    // of the cell's centre.
    EXPECT_LT(nameLo - nameCell.left(), px(1.5));
    EXPECT_GT(nameHi - nameCell.left(), 0);
    EXPECT_LT(amountCell.right() - amountHi, px(1.5));
    EXPECT_GT(amountLo - amountCell.left(), px(30));
    const int middle = (priceLo + priceHi) / 2;
    EXPECT_LT(std::abs(middle - priceCell.center().x()), px(1.5));
    vorda::test::saveShots(r, QStringLiteral("masks"), 1);
}

TEST_F(ReportEngineTest, TheLogoBoxTakesItsPictureWhateverTheCaseOfItsName)
{
    // The logo is stored under the fixed name COMLOGO.gif whatever kind of picture it is.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(QColor(220, 0, 0));
    ASSERT_TRUE(red.save(path("COMLOGO.gif"), "PNG"));
    const QString logo = path("COMLOGO.gif");
    // A file whose name ends in .gif but whose bytes are not a picture.
    writeFile(path("not-a-picture.gif"), "GIF89a but not really");

    ReportTemplate t;
    t.page.marginLeft = 10;
    t.page.marginTop = 10;
    ReportItem logoBox = makeItem(ReportItemType::Picture, 0, 0, 40, 20);
    logoBox.name = QStringLiteral("LogoImage");
    ReportItem other = makeItem(ReportItemType::Picture, 50, 0, 40, 20);
    other.name = QStringLiteral("photo");
    // This box has the logo box's name in another case but sits in the report footer. The test
    // shows that it is never filled.
    ReportItem elsewhere = makeItem(ReportItemType::Picture, 0, 0, 40, 20);
    elsewhere.name = QStringLiteral("LOGOIMAGE");
    t.pageHeader.height = 25;
    t.pageHeader.items = {logoBox, other};
    t.reportFooter.height = 25;
    t.reportFooter.items = {elsewhere};

    const double dpi = 100;
    // Renders page 0 at 100 dpi and reads one pixel, truncating the millimetre position. (30, 20)
    // mm is pixel (118, 78), inside the logo box, which spans 10–50 mm across and 10–30 mm down.
    auto pixel = [&](Report &r, double xMm, double yMm) {
        return QColor(r.PageImage(0, dpi).pixel(static_cast<int>(xMm * dpi / 25.4),
                                                static_cast<int>(yMm * dpi / 25.4)));
    };
    Report r;
    r.SetTemplate(t);
    // A missing file and a file that is not a picture both load nothing, return 0 and leave the
    // box white.
    EXPECT_EQ(r.LoadPicture(QStringLiteral("LOGOIMAGE"), path("no-such.gif")), 0);
    EXPECT_EQ(r.LoadPicture(QStringLiteral("LOGOIMAGE"), path("not-a-picture.gif")), 0);
    EXPECT_EQ(pixel(r, 30, 20), QColor(Qt::white));

    // The name is given in lower case and still finds "LogoImage". The return value is 1, because
    // only the page header's box is filled.
    EXPECT_EQ(r.LoadPicture(QStringLiteral("logoimage"), logo), 1);
    EXPECT_EQ(pixel(r, 30, 20), QColor(220, 0, 0));
    EXPECT_EQ(pixel(r, 80, 20), QColor(Qt::white)) << "another picture box stays empty";
    // The page header ends 25 mm below the 10 mm top margin, so the footer box starts at 35 mm. A
    // pixel 10 mm inside it must still be white.
    const double footerTop = 10 + 25;
    EXPECT_EQ(pixel(r, 30, footerTop + 10), QColor(Qt::white)) << "only the page header's box";

    // A later missing file leaves the loaded picture.
    EXPECT_EQ(r.LoadPicture(QStringLiteral("LOGOIMAGE"), path("gone.gif")), 0);
    EXPECT_EQ(pixel(r, 30, 20), QColor(220, 0, 0));
}

TEST_F(ReportEngineTest, LabelsRepeatAcrossTheSheetAndEmptyRowsFillAForm)
{
    ReportTemplate t;
    // No side margins. Three labels of 70 mm fill a row, and with the default paper the test
    // expects eight rows of 36 mm: 24 labels per sheet.
    t.page.marginLeft = 0;
    t.page.marginTop = 4.5;
    t.page.marginRight = 0;
    t.page.marginBottom = 4.5;
    ReportDetail d;
    d.width = 70;
    d.height = 36;
    d.across = 3;
    d.items = {fieldItem(QStringLiteral("产品名称"), 2, 2, 66, 8)};
    t.detail = d;
    ReportRows rows({QStringLiteral("产品名称")});
    for (int i = 1; i <= 26; ++i)
        rows.addRow({QStringLiteral("标签%1").arg(i)});
    Report r;
    r.SetTemplate(t);
    // 26 labels: 24 on the first sheet and 2 on the second.
    r.DetailGrid()->setRecordset(rows);
    ASSERT_EQ(r.PageCount(), 2) << "3 × 8 labels on a sheet";
    const auto texts = r.Layout().pageTexts(0);
    ASSERT_EQ(texts.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].text, QStringLiteral("标签%1").arg(i + 1));
        // Label boxes are in hundredths of a millimetre and are filled across first, then down.
        // Label 5 (i = 4), for example, sits at x = 1 × 70 + 2 = 72 and y = 4.5 + 1 × 36 + 2 =
        // 42.5.
        EXPECT_NEAR(texts[i].box.left() / 100.0, (i % 3) * 70 + 2, 1.0);
        EXPECT_NEAR(texts[i].box.top() / 100.0, 4.5 + (i / 3) * 36 + 2, 1.0);
    }
    EXPECT_EQ(r.Layout().pageTexts(1).size(), 2u);
    vorda::test::saveShots(r, QStringLiteral("labels"), 1);

    // A hand-filled form: 30 empty rows of 6 mm where the data have none.
    ReportTemplate form = ledgerTemplate();
    form.detail->minRows = 30;
    form.reportFooter = ReportBand{};
    r.SetTemplate(form);
    r.DetailGrid()->setRecordset(ReportRows());
    EXPECT_EQ(r.PageCount(), 2);
}

TEST_F(ReportEngineTest, AWrappedCellMakesItsRowTaller)
{
    ReportTemplate t = ledgerTemplate();
    t.reportFooter = ReportBand{};
    // The first column is switched to a text field that wraps. Only the fourth row's text is too
    // long for one line.
    t.detail->columns[0].field = QStringLiteral("说明");
    t.detail->columns[0].wrap = true;
    ReportRows rows({QStringLiteral("说明"), QStringLiteral("金额")});
    for (int i = 0; i < 25; ++i)
        rows.addRow(
            {i == 3 ? QStringLiteral("一段很长的产品说明文字，放不进一行里，要折成好几行才能印全")
                    : QStringLiteral("短"),
             QStringLiteral("1")});
    Report r;
    r.SetTemplate(t);
    r.DetailGrid()->setRecordset(rows);
    EXPECT_EQ(r.PageCount(), 2) << "25 rows no longer fit when one of them is taller";
    for (const auto &x : r.Layout().pageTexts(0)) {
        if (x.text.startsWith(QStringLiteral("一段"))) {
            // The wrapped cell's box is taller than the 6 mm row, given in hundredths of a
            // millimetre. That extra height is what pushes the 25th row onto page 2.
            EXPECT_GT(x.box.height(), 6 * 100.0);
            EXPECT_TRUE(x.flags & Qt::TextWordWrap);
        }
    }
}

TEST_F(ReportEngineTest, ACodeInARowNeverMakesItTallerEvenWhenMarkedToWrap)
{
    ReportTemplate t = ledgerTemplate();
    t.reportFooter = ReportBand{};
    // A barcode item marked to wrap, with its long text hidden. The page count shows that wrapping
    // is ignored for codes, so the row keeps its height and 25 rows still fit on one page.
    ReportItem code;
    code.type = ReportItemType::Barcode;
    code.field = QStringLiteral("说明");
    code.width = 30;
    code.height = 5;
    code.wrap = true;
    code.showText = false;
    t.detail->items.push_back(code);
    ReportRows rows({QStringLiteral("说明"), QStringLiteral("金额")});
    for (int i = 0; i < 25; ++i)
        rows.addRow(
            {QStringLiteral("AB CD EF GH IJ KL MN OP QR ST UV WX YZ 01 23 45 67 89 %1").arg(i),
             QStringLiteral("1")});
    Report r;
    r.SetTemplate(t);
    r.DetailGrid()->setRecordset(rows);
    EXPECT_EQ(r.PageCount(), 1) << "the bars are scaled into their box, never wrapped";
}

TEST_F(ReportEngineTest, APdfKeepsEveryCharacterOfItsTexts)
{
    // Digits after Latin letters are where fonts like to put contextual forms; a PDF must still
    // give the bill number back when searched or copied.
    const QStringList lines = {"XS-20240101-001",
                               "单号 SHD-0001",
                               "0123456789 ABC abc",
                               "1,234.50 ×2 — 合计：￥2,469.00",
                               "客户：华东五金（上海）有限公司",
                               "一人入八十大小山工日月水火木土口心手言门长见车马鱼黄黑"};
    ReportTemplate t;
    t.pageHeader.height = 60;
    for (int i = 0; i < lines.size(); ++i)
        t.pageHeader.items.push_back(textItem(lines[i], 0, i * 8, 180, 8));
    Report r;
    r.SetTemplate(t);
    ASSERT_TRUE(r.ExportPdf(path("text.pdf"))) << r.errorString();
    const QString text = pdfText(path("text.pdf"));
    for (const QString &line : lines)
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text;
}

// ---------------------------------------------------------------------------------------------
// Printing and the preview

ReportTemplate smallBill()
{
    ReportTemplate t;
    // A small custom sheet with unequal margins, so the printer test can tell each margin apart.
    customPaper(t, 241, 140, 8, 6, 7, 5);
    t.pageHeader.height = 10;
    t.pageHeader.items = {textItem(QStringLiteral("送货单 SHD-0001"), 0, 0, 100, 8)};
    return t;
}

class PrintTest : public ReportEngineTest {
protected:
    // Every print test starts from the small bill and counts each PrintEnd signal the report
    // emits.
    void SetUp() override
    {
        report.SetTemplate(smallBill());
        QObject::connect(&report, &Report::PrintEnd, [this] { ++printEnds; });
    }
    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value. A missing button fails the test and returns null.
    QToolButton *button(QDialog &d, const char *name)
    {
        auto *b = d.findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    Report report;
    int printEnds = 0;
};

TEST_F(PrintTest, PrintEndFollowsEveryPrintAndNothingElse)
{
    ReportOutput::Script printer(dir.path());

    // Printing without a dialog sends one job straight to the backend, emits PrintEnd once and
    // opens no printer dialog.
    ASSERT_TRUE(report.Print(false)) << report.errorString();
    EXPECT_EQ(printEnds, 1);
    EXPECT_EQ(printer.printDialogs(), 0);
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_EQ(printer.jobs()[0].pageCount, 1);
    EXPECT_TRUE(pdfText(printer.jobs()[0].file).contains("送货单 SHD-0001"));

    // The scripted printer dialog answers "cancel": Print returns false, no PrintEnd is emitted,
    // and no error is set, because cancelling is not a failure.
    printer.answerPrintDialog(false);
    EXPECT_FALSE(report.Print(true));
    EXPECT_EQ(printEnds, 1) << "a cancelled printer dialog prints nothing";
    EXPECT_TRUE(report.errorString().isEmpty());

    printer.answerPrintDialog(true);
    EXPECT_TRUE(report.Print(true));
    EXPECT_EQ(printEnds, 2);
    EXPECT_EQ(printer.printDialogs(), 2);

    // A preview closed without printing.
    ModalDialogs::Script windows([&](QDialog &d) {
        QTest::mouseClick(button(d, "btnClose"), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    report.PrintPreview(true);
    EXPECT_EQ(printEnds, 2);

    // Printed from the preview, then closed.
    printer.answerPrintDialog(true);
    // Printing from the preview goes through the same path as Print, with its own printer dialog,
    // and emits PrintEnd once.
    windows.setHandler([&](QDialog &d) {
        QTest::mouseClick(button(d, "btnPrint"), Qt::LeftButton);
        QTest::mouseClick(button(d, "btnClose"), Qt::LeftButton);
    });
    report.PrintPreview(true);
    EXPECT_EQ(printEnds, 3);

    // The preview's printer dialog cancelled.
    printer.answerPrintDialog(false);
    report.PrintPreview(true);
    EXPECT_EQ(printEnds, 3);
    // Three preview windows were opened in this test, each with the same name and title; the
    // scripted backend holds three jobs, and no message was shown.
    EXPECT_EQ(windows.names(),
              QStringList({"frmReportPreview", "frmReportPreview", "frmReportPreview"}));
    EXPECT_EQ(windows.titles().value(0), "打印预览");
    EXPECT_EQ(printer.jobs().size(), 3u);
    EXPECT_TRUE(messages.records().empty()) << messages.texts();
}

TEST_F(PrintTest, APrinterNameKeepsTheTemplatesPaperOrientationAndMargins)
{
    ReportOutput::Script printer(dir.path());
    const ReportPage before = report.Template().page;
    // Choosing a printer must leave the template's page settings equal to what they were.
    report.SetPrinterName(QStringLiteral("仓库针式打印机"));
    EXPECT_TRUE(report.Template().page == before);
    ASSERT_TRUE(report.Print(false));
    ASSERT_EQ(printer.jobs().size(), 1u);
    const ReportOutput::Job &job = printer.jobs()[0];
    EXPECT_EQ(job.printerName, "仓库针式打印机");
    // The job's layout carries the template's paper size, portrait orientation and margins, each
    // within a tenth or two of a millimetre.
    const QSizeF paper = job.layout.pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(paper.width(), 241, 0.2);
    EXPECT_NEAR(paper.height(), 140, 0.2);
    EXPECT_EQ(job.layout.orientation(), QPageLayout::Portrait);
    const QMarginsF m = job.layout.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 8, 0.1);
    EXPECT_NEAR(m.top(), 6, 0.1);
    EXPECT_NEAR(m.right(), 7, 0.1);
    EXPECT_NEAR(m.bottom(), 5, 0.1);
    // The sheet that came out has the template's size (pdfinfo reports points).
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {job.file});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(
        QRegularExpression(QStringLiteral("Page size:\\s+683(\\.\\d+)? x 39[67](\\.\\d+)? pts"))))
        << out;

    // A landscape template turns the page; the printer name still changes nothing else.
    ReportTemplate turned = smallBill();
    turned.page.landscape = true;
    report.SetTemplate(turned);
    ASSERT_TRUE(report.Print(false));
    EXPECT_EQ(printer.jobs()[1].layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.jobs()[1].printerName, "仓库针式打印机");
}

TEST_F(PrintTest, ThePreviewPaintsOnlyThePagesInView)
{
    ReportTemplate t = ledgerTemplate();
    report.SetTemplate(t);
    // 1000 rows at 25 per page: at least 40 pages, so painting every page would exceed the small
    // cache bounds checked below.
    report.DetailGrid()->setRecordset(ledgerRows(25 * 40));
    ASSERT_GE(report.PageCount(), 40);
    TfrmReportPreview preview(report);
    preview.resize(900, 700);
    preview.show();
    // grab() forces a paint. After it, at most 3 pages are cached, which are the ones in view.
    const QImage shot = preview.grab().toImage();
    EXPECT_LE(preview.pagesView()->cachedPages(), 3);
    EXPECT_EQ(preview.currentPage(), 0);
    auto *label = preview.findChild<QLabel *>(QStringLiteral("lblPage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("第 1 页 / 共 %1 页").arg(report.PageCount()));

    // The navigation buttons move the current page to the last, then one back, then the first.
    // After two jumps the cache still holds at most 6 pages.
    QTest::mouseClick(button(preview, "btnLast"), Qt::LeftButton);
    preview.grab();
    EXPECT_EQ(preview.currentPage(), report.PageCount() - 1);
    QTest::mouseClick(button(preview, "btnPrior"), Qt::LeftButton);
    EXPECT_EQ(preview.currentPage(), report.PageCount() - 2);
    QTest::mouseClick(button(preview, "btnFirst"), Qt::LeftButton);
    preview.grab();
    EXPECT_EQ(preview.currentPage(), 0);
    EXPECT_LE(preview.pagesView()->cachedPages(), 6);
    // The screenshot is written only when the environment variable names a directory.
    if (!qEnvironmentVariable("VORDA_REPORT_SHOTS").isEmpty())
        shot.save(QDir(qEnvironmentVariable("VORDA_REPORT_SHOTS")).filePath("preview.png"));
}

} // namespace
