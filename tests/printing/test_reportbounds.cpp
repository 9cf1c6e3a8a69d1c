// Hostile templates: a template or its data can ask for more pages, or a page image of more
// pixels, than a print run may cost; the run then ends with a message and nothing is laid out,
// printed or drawn beyond the bound.

#include "printing/ReportTemplate.h"
#include "printing/frmReportPreview.h"
#include "printing/ui_Report.h"
#include "printing/ui_ReportRender.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorda {
namespace {

const QString kTooManyPages =
    QStringLiteral("打印内容超过10000页，已停止排版。请检查打印模板的纸张大小和行高，"
                   "或减少要打印的数据。");
const QString kImageTooLarge =
    QStringLiteral("打印页面的图像过大，无法生成。请缩小显示比例，或检查打印模板的纸张大小。");

// A template as a file brings it: a custom sheet without margins and a detail band of rows
// `rowHeight` high, at least `minRows` of them.
QByteArray hostileTemplate(double width, double height, double rowHeight, int minRows)
{
    return QStringLiteral(R"({
  "format": "vorda-report",
  "version": 1,
  "page": {"paper": "custom", "width": %1, "height": %2,
           "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0}},
  "detail": {"height": %3, "minRows": %4, "columns": [{"title": "产品", "field": "产品", "width": 10}]}
})")
        .arg(width)
        .arg(height)
        .arg(rowHeight)
        .arg(minRows)
        .toUtf8();
}

class ReportBoundsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Msg::Script messages;
};

TEST_F(ReportBoundsTest, ARunOfMorePagesThanTheBoundEndsWithAMessage)
{
    struct Case {
        const char *what;
        int minRows; // two rows to a page
        int pages;   // 0: refused
    };
    const Case cases[] = {
        {"exactly the bound", 2 * kReportMaxPages, kReportMaxPages},
        {"one page more", 2 * kReportMaxPages + 1, 0},
        {"the most rows a template may ask for", 100000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        Report r;
        ASSERT_TRUE(r.LoadFromBytes(hostileTemplate(10, 10, 5, c.minRows), "hostile.grf"))
            << r.errorString().toStdString();
        EXPECT_EQ(r.PageCount(), c.pages);
        if (c.pages > 0) {
            EXPECT_TRUE(r.Layout().error().isEmpty());
            EXPECT_FALSE(r.PageImage(c.pages - 1, 96).isNull());
            continue;
        }
        EXPECT_EQ(r.Layout().error(), kTooManyPages);

        ReportOutput::Script printer(dir.path());
        EXPECT_FALSE(r.Print(false));
        EXPECT_EQ(r.errorString(), kTooManyPages);
        EXPECT_TRUE(printer.jobs().empty());
        const QString pdf = QDir(dir.path()).filePath("out.pdf");
        EXPECT_FALSE(r.ExportPdf(pdf));
        EXPECT_FALSE(QFileInfo(pdf).exists() && QFileInfo(pdf).size() > 0);
        EXPECT_TRUE(r.PageImage(0, 96).isNull());

        // The preview does not open; the message says why.
        ModalDialogs::Script dialogs;
        r.PrintPreview(true);
        EXPECT_EQ(dialogs.count(), 0);
        ASSERT_EQ(messages.records().size(), 1u);
        EXPECT_EQ(messages.records()[0].kind, Msg::Kind::Warning);
        EXPECT_EQ(messages.records()[0].text, kTooManyPages);
    }
}

TEST_F(ReportBoundsTest, APageImageBeyondTheBoundIsRefusedAndThePreviewZoomsOutInstead)
{
    struct Case {
        const char *what;
        double widthMm, heightMm, dpi;
        bool fits;
    };
    // Ten metres square: 7,874 pixels a side at 20 dpi, 8,268 at 21 dpi.
    const Case cases[] = {
        {"A4 at 96 dpi", 210, 297, 96, true},
        {"A4 at 600 dpi", 210, 297, 600, true},
        {"ten metres square at 20 dpi", 10000, 10000, 20, true},
        {"ten metres square at 21 dpi", 10000, 10000, 21, false},
        {"ten metres square at 300 dpi", 10000, 10000, 300, false},
        {"a strip ten metres long at 1200 dpi", 10, 10000, 1200, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Report r;
        ASSERT_TRUE(r.LoadFromBytes(hostileTemplate(c.widthMm, c.heightMm, 5, 1), "big.grf"))
            << r.errorString().toStdString();
        ASSERT_EQ(r.PageCount(), 1);
        EXPECT_EQ(r.Layout().pageImageFits(c.dpi), c.fits);
        if (!c.fits) {
            EXPECT_TRUE(r.PageImage(0, c.dpi).isNull());
            EXPECT_EQ(r.errorString(), kImageTooLarge);
        } else if (c.widthMm * c.heightMm < 1e6 && c.dpi < 100) {
            // Drawn for real only where that is cheap: the bound is a quarter of a gigabyte.
            const QImage image = r.PageImage(0, c.dpi);
            EXPECT_FALSE(image.isNull());
            EXPECT_LE(qint64(image.width()) * image.height(), kReportMaxPagePixels);
        }
        if (c.widthMm * c.heightMm < 1e6 && c.fits && c.dpi > 100)
            continue; // the preview of an ordinary page is the engine test's

        // The preview at its largest zoom draws the page within its own bound.
        TfrmReportPreview preview(r);
        preview.resize(800, 600);
        auto *zoom = preview.findChild<QComboBox *>(QStringLiteral("cbZoom"));
        ASSERT_NE(zoom, nullptr);
        zoom->setCurrentIndex(zoom->count() - 1); // 200%
        ReportPagesView *view = preview.pagesView();
        const double px = view->pixelsPerMm() * view->devicePixelRatioF();
        EXPECT_LE(c.widthMm * px * c.heightMm * px, double(kPreviewMaxPagePixels));
        EXPECT_GT(view->pixelsPerMm(), 0);
        preview.show();
        const QImage shot = preview.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        if (!qEnvironmentVariable("VORDA_SCREENSHOT_DIR").isEmpty())
            shot.save(
                QDir(qEnvironmentVariable("VORDA_SCREENSHOT_DIR"))
                    .filePath(QStringLiteral("preview-%1x%2.png").arg(c.widthMm).arg(c.heightMm)));
    }
}

} // namespace
} // namespace vorda
