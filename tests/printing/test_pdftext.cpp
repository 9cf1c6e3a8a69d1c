// The text layer of every PDF the program writes: what a customer copies or searches in the file
// is what was drawn, through the export, the test printer and the user's own print to file in
// the printer dialog, for a delivery note and a label run printed through the print dialog.

#include "LabelTestSupport.h"
#include "PrintToFile.h"
#include "ReportTestUtil.h"
#include "ShownBills.h"
#include "bills/BillTestSupport.h"

#include "base/Ini.h"
#include "db/SeedTemplates.h"
#include "printing/PdfTextMaps.h"
#include "printing/frmbillprintselect.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace vorda;
using namespace vorda::test;

namespace {

// The ideographs whose glyphs the CJK fonts share with radicals or Extension A characters.
const QString kShared = QStringLiteral("户子工日水金大角欠人页胶");

ReportItem textAt(const QString &text, double y, bool bold = false)
{
    ReportItem it;
    it.type = ReportItemType::Text;
    it.text = text;
    it.x = 0;
    it.y = y;
    it.width = 180;
    it.height = 8;
    if (bold)
        it.font.bold = true;
    return it;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PdfTextTest : public BillDbTest {
protected:
    QString path(const QString &name) const { return QDir(out.path()).filePath(name); }
    QTemporaryDir out;
};

TEST_F(PdfTextTest, EveryWayOfWritingAPdfGivesBackTheDrawnCharacters)
{
    struct Texts {
        const char *what;
        QStringList lines;
        QStringList bold;
    };
    const Texts texts[] = {
        {"ideographs that share their glyphs",
         {"客户名称：" + kShared + "五金店", "金额 日期 合计金额(大写) 玖角",
          "累计欠款 送货人 第1页", "胶水 人字梯 金属角钢 子母扣 工具 大号水管"},
         {"合计金额 " + kShared}},
        // Characters beyond the Basic Multilingual Plane have no text in Qt's own maps.
        {"names beyond the plane, Latin and digits",
         {"𠮷野家 𡈽 XS-2026110004455", "Tab\tand  two blanks", "1,234.50 ×2 — ￥2,469.00"},
         {"𠮷"}},
        // Drawn alone, the radicals and the Extension A twin are what the file gives back.
        {"the rarer twins drawn themselves", {"⼾⾦⼤⻆ 㬵"}, {}},
    };
    enum class Way { Export, TestPrinter, PrintToFile };
    const std::pair<Way, const char *> ways[] = {{Way::Export, "export"},
                                                 {Way::TestPrinter, "test printer"},
                                                 {Way::PrintToFile, "printer dialog to a file"}};
    int n = 0;
    for (const Texts &t : texts) {
        ReportTemplate tpl;
        tpl.pageHeader.height = 80;
        double y = 0;
        for (const QString &line : t.lines)
            tpl.pageHeader.items.push_back(textAt(line, y += 9));
        for (const QString &line : t.bold)
            tpl.pageHeader.items.push_back(textAt(line, y += 9, true));
        const QString drawn = (t.lines + t.bold).join('\n');
        for (const auto &[way, wayName] : ways) {
            SCOPED_TRACE(std::string(t.what) + ", " + wayName);
            Report report;
            report.SetTemplate(tpl);
            const QString pdf = path(QStringLiteral("text-%1.pdf").arg(++n));
            switch (way) {
            case Way::Export:
                ASSERT_TRUE(report.ExportPdf(pdf)) << report.errorString();
                break;
            case Way::TestPrinter: {
                ReportOutput::Script printer(out.path());
                ASSERT_TRUE(report.Print(false)) << report.errorString();
                ASSERT_EQ(printer.jobs().size(), 1u);
                ASSERT_TRUE(QFile::rename(printer.jobs().front().file, pdf));
                break;
            }
            case Way::PrintToFile:
                dialogs->setHandler([&](QDialog &d) { EXPECT_TRUE(AnswerPrintToFile(d, pdf)); });
                ASSERT_TRUE(report.Print(true)) << report.errorString();
                break;
            }
            const QString text = pdfText(pdf);
            EXPECT_EQ(SortedCharacters(text), SortedCharacters(drawn)) << text;
            for (const QString &line : t.lines) {
                if (line.contains('\t') || line.contains(QStringLiteral("  ")))
                    continue; // blanks as laid out
                EXPECT_TRUE(text.contains(line)) << line << "\n" << text;
            }
            // The rest of the file as Qt wrote it: the pages and fonts untouched.
            const auto maps = ReadPdfTextMaps(readAll(pdf));
            ASSERT_TRUE(maps.has_value());
            EXPECT_GE(maps->size(), 1u);
        }
    }
}

// A delivery note and a label run printed as a user does: the print dialog with the shipped
// template, the platform's printer dialog, its file printer, a PDF file.
class UserPrintToFileTest : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        WriteIniString("PRINT", "AUTOCLOSE", "0");
        WriteIniString("PRINT", "SHOWDIALOG", "1");
        const QString customer = kShared + QStringLiteral("五金店");
        InsertBillRows(*db, 5, 1,
                       {{"fbillno", QStringLiteral("XS-2026110004455")},
                        {"fcs", customer},
                        {"faddress", QStringLiteral("水门大街人字巷")},
                        {"fsiji", QStringLiteral("大金")},
                        {"FDate", QStringLiteral("2026-11-04")},
                        {"FBillStatus", QStringLiteral("未打印")}},
                       {{{"fxinghao", QStringLiteral("胶水")},
                         {"fguige", QStringLiteral("大号")},
                         {"fbianma", QStringLiteral("JS-01")},
                         {"funit", QStringLiteral("桶")},
                         {"fqty", 9.0},
                         {"fprice", 1.1},
                         {"famount", 9.9}},
                        {{"fxinghao", QStringLiteral("人字梯")},
                         {"fguige", QStringLiteral("工字角钢")},
                         {"fbianma", QStringLiteral("RZT-02")},
                         {"funit", QStringLiteral("页")},
                         {"fqty", 1.0},
                         {"fprice", 1.0},
                         {"famount", 1.0}}});
    }
    // The dialog over the note, with `templateName` chosen; in label mode for line `labelLine`.
    std::unique_ptr<Tfrmbillprintselect> open(const QString &templateName, int labelLine = 0)
    {
        auto d = std::make_unique<Tfrmbillprintselect>();
        d->l_GongnengID = 103;
        d->l_InterID = QStringLiteral("5");
        d->l_Shown = {StoredAsShownForPrint(*db, 103, 5)};
        d->l_IfPreview = 0;
        if (labelLine > 0) {
            d->l_EntryID = QString::number(labelLine);
            d->l_IfPrintLabel = 1;
        }
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        for (int row = 1; row < d->advgrid->rowCount(); ++row)
            if (d->advgrid->cells(3, row) == templateName)
                d->advgrid->setCurrentCell(3, row);
        return d;
    }
    void expectDrawnText(Tfrmbillprintselect &d, const QString &pdf, const QStringList &shows)
    {
        ASSERT_TRUE(QFile::exists(pdf));
        saveShots(*d.GridppReport, QFileInfo(pdf).completeBaseName(), 1);
        const QString text = pdfText(pdf);
        EXPECT_EQ(SortedCharacters(text), SortedCharacters(DrawnText(d.GridppReport->Layout())))
            << text;
        EXPECT_EQ(StrayCharacters(text), QString()) << text;
        const QString flat = QString(text).remove(QRegularExpression("\\s"));
        for (const QString &s : shows)
            EXPECT_TRUE(flat.contains(s)) << s << "\n" << text;
    }
    QTemporaryDir out;
};

TEST_F(UserPrintToFileTest, ANotePrintedToAFileCarriesItsText)
{
    const QString pdf = QDir(out.path()).filePath("送货单.pdf");
    dialogs->setHandler([&](QDialog &d) { EXPECT_TRUE(AnswerPrintToFile(d, pdf)); });
    auto d = open(QStringLiteral("送货单"));
    ASSERT_TRUE(d->cbshowdialog->isChecked());
    d->btnyes->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts();
    expectDrawnText(*d, pdf,
                    {kShared + "五金店", "胶水", "人字梯", "工字角钢", "客户名称", "金额", "日期",
                     "合计金额(大写)", "玖角", "累计欠款", "送货人", "第1页", "XS-2026110004455"});
    EXPECT_EQ(db->scalarText("select max(FBillStatus) from cqsalebill where FInterID=5"), "已打印");
}

TEST_F(UserPrintToFileTest, ALabelRunPrintedToAFileCarriesItsText)
{
    WriteIniString("LABELPRINT", "FIELDS", "产品名称,规格,数量,单位,客户名称,单号,产品编码");
    const QString pdf = QDir(out.path()).filePath("标签.pdf");
    // The preview's print button, then the printer dialog over it.
    dialogs->setHandler([&](QDialog &d) {
        if (AnswerPrintToFile(d, pdf))
            return;
        d.findChild<QAbstractButton *>("btnPrint")->click();
        d.reject();
    });
    auto d = open(QStringLiteral("送货单标签"), 2);
    d->edLabelCount->setText("2");
    d->btnyes->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts();
    expectDrawnText(
        *d, pdf,
        {"人字梯", "工字角钢", kShared + "五金店", "XS-2026110004455", "RZT-02", "第1张", "第2张"});
}

} // namespace
