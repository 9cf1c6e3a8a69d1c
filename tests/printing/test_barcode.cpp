// Barcode items of the templates: the item in the file, and the bars as printed, previewed and
// written to PDF, read back by a barcode reader (zbarimg of Debian's zbar-tools); a value the
// symbology refuses prints the reason in a framed box and no code at all.

#include "ReportTestUtil.h"

#include "printing/ReportTemplate.h"
#include "printing/ui_Report.h"
#include "printing/ui_ReportRender.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace vorda;
using vorda::test::paintedTexts;
using vorda::test::pdfText;

namespace {

// Places a barcode item of the given symbology with no source set; callers give it a parameter or
// a field, since the parse refuses an item that carries two sources (the "two sources" case
// below).
ReportItem barcodeItem(BarcodeSymbology symbology, double x, double y, double w, double h)
{
    ReportItem it;
    it.type = ReportItemType::Barcode;
    it.symbology = symbology;
    it.x = x;
    it.y = y;
    it.width = w;
    it.height = h;
    return it;
}

// What a barcode reader finds in a picture: one line per symbol.
QStringList decoded(const QString &image)
{
    // Runs zbarimg with --raw, so each output line is the bare payload, and -q to keep its status
    // chatter out. A reader that cannot start is a non-fatal failure with an empty result, so the
    // caller's comparison then fails for every case that expects a symbol.
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), image});
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "zbarimg is missing (Debian package zbar-tools, scripts/bootstrap)";
        return {};
    }
    p.waitForFinished(120000);
    // 4: no symbol found.
    EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 4) << p.readAllStandardError().toStdString();
    // The output ends with a newline, so the split leaves a trailing empty string; dropping
    // empties makes a picture with no symbol give an empty list, equal to the {} of the refused
    // cases.
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    lines.removeAll(QString());
    return lines;
}

// The first page of a PDF as a 300 dpi picture.
QString pdfPage(const QString &pdf, const QString &prefix)
{
    QProcess p;
    // Renders only page 1 (-f 1 -l 1) at 300 dpi; -singlefile drops pdftoppm's page-number suffix,
    // which is why the result is just the prefix plus .png.
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
             QStringLiteral("-singlefile"), pdf, prefix});
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "pdftoppm is missing (Debian package poppler-utils)";
        return {};
    }
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return prefix + QStringLiteral(".png");
}

// A 70 x 40 label with one barcode of the parameter 码.
ReportTemplate labelWith(BarcodeSymbology symbology)
{
    ReportTemplate t;
    t.page.paper = QStringLiteral("custom");
    t.page.width = 70;
    t.page.height = 40;
    t.page.marginLeft = t.page.marginRight = t.page.marginTop = t.page.marginBottom = 3;
    t.parameters.push_back({QStringLiteral("码"), false, QString()});
    // Worked sizes: after the margins of 3 the printable area is 64 by 34. A linear code at x 4 is
    // 56 wide and ends at 60, and it is 22 high from y 3, ending at 25. The QR square of 30 ends
    // at 34 across and 33 down, so every symbol fits inside the 34-high page header.
    const bool square = symbology == BarcodeSymbology::QrCode;
    ReportItem it = barcodeItem(symbology, 4, 3, square ? 30 : 56, square ? 30 : 22);
    it.parameter = QStringLiteral("码");
    it.font.size = 8;
    t.pageHeader.height = 34;
    t.pageHeader.items.push_back(it);
    return t;
}

TEST(BarcodeItem, IsPlainDataInTheTemplateFile)
{
    ReportTemplate t = labelWith(BarcodeSymbology::Ean13);
    t.pageHeader.items[0].showText = false;
    const QByteArray bytes = WriteReportTemplate(t);
    // The literal pins the JSON keys, their order and their spelling (ean13, showText) byte for
    // byte, so any change in the writer's format shows up here.
    EXPECT_TRUE(bytes.contains(R"({"type": "barcode", "x": 4, "y": 3, "width": 56, "height": 22, )"
                               R"("parameter": "码", "font": {"size": 8}, "symbology": "ean13", )"
                               R"("showText": false})"))
        << bytes.toStdString();
    ReportTemplate back;
    ASSERT_TRUE(ParseReportTemplate(bytes, &back).ok());
    EXPECT_EQ(back, t);
    // Writing the parsed template again must give the same bytes, so a load-and-save cycle leaves
    // an unchanged file as it was.
    EXPECT_EQ(WriteReportTemplate(back), bytes);

    // A field of a barcode is a field the print run hands over.
    ReportTemplate byField = labelWith(BarcodeSymbology::Code128);
    // The parameter is cleared before the field is set, so the item keeps a single source.
    byField.pageHeader.items[0].parameter.clear();
    byField.pageHeader.items[0].field = QStringLiteral("产品编码");
    EXPECT_EQ(ReportTemplateFields(byField), QStringList{"产品编码"});

    struct Case {
        const char *what;
        QByteArray from, to;
    };
    const Case refused[] = {
        {"unknown symbology", R"("symbology": "ean13")", R"("symbology": "ean8")"},
        {"two sources", R"("parameter": "码")", R"("parameter": "码", "text": "x")"},
        {"showText not a flag", R"("showText": false)", R"("showText": "no")"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        QByteArray changed = bytes;
        changed.replace(c.from, c.to);
        // Proves the substitution matched; without it a mistyped pattern would leave the bytes
        // valid, and the case would fail for the wrong reason.
        ASSERT_NE(changed, bytes);
        ReportTemplate out;
        EXPECT_EQ(ParseReportTemplate(changed, &out).error, ReportFileError::Invalid);
    }
}

TEST(BarcodeItem, PrintedBarsReadBackOnPageAndInPdf)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        BarcodeSymbology symbology;
        QString value;
        QStringList read;  // what a reader finds
        QString shownText; // the text painted (human-readable, or the reason)
    };
    // For the 12-digit EAN-13 value the check digit is computed. Weights 1 and 3, alternating over
    // 6,9,0,1,2,3,4,5,6,7,8,9, sum to 128, and 130 minus 128 is 2, so 6901234567892 is painted and
    // read. A 13-digit value ending in 0 fails that check and is refused.
    const Case cases[] = {
        {"code 128", BarcodeSymbology::Code128, "ABC-123", {"ABC-123"}, "ABC-123"},
        {"ean-13 with its check digit added",
         BarcodeSymbology::Ean13,
         "690123456789",
         {"6901234567892"},
         "6901234567892"},
        {"ean-13 complete",
         BarcodeSymbology::Ean13,
         "6901234567892",
         {"6901234567892"},
         "6901234567892"},
        {"qr code in chinese",
         BarcodeSymbology::QrCode,
         "衡舟销售 标签No.8",
         {"衡舟销售 标签No.8"},
         "衡舟销售 标签No.8"},
        {"ean-13 with a letter",
         BarcodeSymbology::Ean13,
         "69012345678X",
         {},
         "EAN-13无法打印：EAN-13 只能是12或13位数字"},
        {"ean-13 with a wrong check digit",
         BarcodeSymbology::Ean13,
         "6901234567890",
         {},
         "EAN-13无法打印：校验位错误"},
        {"ean-13 too short for the symbology",
         BarcodeSymbology::Ean13,
         "12345",
         {},
         "EAN-13无法打印：EAN-13 需要12或13位数字"},
        {"code 128 outside latin-1",
         BarcodeSymbology::Code128,
         "合页",
         {},
         "Code 128无法打印：含有此码制不能编码的字符"},
        {"empty value", BarcodeSymbology::Code128, "", {}, ""},
    };
    // n numbers each case's files (page1.png, label1.pdf, pdf1.png, and so on), so no case
    // overwrites another in the shared temporary folder.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Report report;
        ASSERT_TRUE(report.LoadFromBytes(WriteReportTemplate(labelWith(c.symbology)), "条码.grf"));
        report.SetParameter(QStringLiteral("码"), c.value);
        const QStringList texts = paintedTexts(report.Layout());
        // An empty expected text means nothing painted at all: the empty value shows neither
        // readable text nor a reason box.
        EXPECT_EQ(texts, c.shownText.isEmpty() ? QStringList() : QStringList{c.shownText});

        const QString page = dir.filePath(QStringLiteral("page%1.png").arg(++n));
        // Page 0 is rendered at 300, the same figure pdfPage hands pdftoppm as its dpi, so the
        // bitmap path and the PDF path are decoded at comparable resolution.
        ASSERT_TRUE(report.PageImage(0, 300).save(page));
        EXPECT_EQ(decoded(page), c.read);

        const QString pdf = dir.filePath(QStringLiteral("label%1.pdf").arg(n));
        ASSERT_TRUE(report.ExportPdf(pdf));
        // The PDF is rasterised and read again, so a refused value must leave no symbol in the
        // exported file either, not only on the page picture.
        EXPECT_EQ(decoded(pdfPage(pdf, dir.filePath(QStringLiteral("pdf%1").arg(n)))), c.read);
        vorda::test::saveShots(report, QStringLiteral("barcode-%1").arg(n), 1);
    }
}

TEST(BarcodeItem, FiftyLabelsOnThreeByEightStockFillThreePages)
{
    ReportTemplate t;
    t.page.marginLeft = t.page.marginRight = 0;
    t.page.marginTop = t.page.marginBottom = 4.5;
    ReportDetail d;
    d.height = 36;
    d.width = 70;
    d.across = 3;
    d.border.clear();
    ReportItem name;
    name.type = ReportItemType::Field;
    name.field = QStringLiteral("名称");
    name.x = 4;
    name.y = 2;
    name.width = 62;
    name.height = 6;
    d.items.push_back(name);
    ReportItem code = barcodeItem(BarcodeSymbology::Code128, 4, 10, 50, 20);
    code.field = QStringLiteral("编码");
    d.items.push_back(code);
    t.detail = d;

    Report report;
    ASSERT_TRUE(report.LoadFromBytes(WriteReportTemplate(t), "标签.grf"));
    ReportRows rows(QStringList{"名称", "编码"});
    for (int i = 1; i <= 50; ++i)
        rows.addRow({QStringLiteral("标签第%1号").arg(i),
                     QStringLiteral("LB%1").arg(i, 3, 10, QChar(u'0'))});
    report.DetailGrid()->setRecordset(rows);
    // With three labels across and eight rows a page, as the test's name has it, a page holds 24
    // labels, so 50 labels fill 24, 24 and 2, which is three pages.
    EXPECT_EQ(report.PageCount(), 3);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    ASSERT_TRUE(report.ExportPdf(pdf));
    const QString text = pdfText(pdf);
    for (int i = 1; i <= 50; ++i) {
        EXPECT_TRUE(text.contains(QStringLiteral("标签第%1号").arg(i))) << i;
        EXPECT_EQ(text.count(QStringLiteral("LB%1").arg(i, 3, 10, QChar(u'0'))), 1) << i;
    }
    // The first page holds labels 1 to 24, every one of them readable.
    const QString first = dir.filePath(QStringLiteral("first.png"));
    ASSERT_TRUE(report.PageImage(0, 300).save(first));
    QStringList read = decoded(first);
    // Sorting makes the comparison independent of the order in which the reader reports symbols;
    // the zero padding makes string order equal numeric order, so it matches the list built from 1
    // to 24.
    read.sort();
    QStringList expected;
    for (int i = 1; i <= 24; ++i)
        expected << QStringLiteral("LB%1").arg(i, 3, 10, QChar(u'0'));
    EXPECT_EQ(read, expected);
    vorda::test::saveShots(report, QStringLiteral("labels"), 1);
}

} // namespace
