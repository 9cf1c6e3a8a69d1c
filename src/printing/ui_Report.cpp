/*
 * Implements the Report object: loading, saving and editing a template, feeding it rows,
 * parameters and pictures, and sending its pages to a PDF file, a printer or a preview window.
 * Every change to the template, rows or pictures goes through invalidate(), which drops the cached
 * ReportLayout and bumps the generation, so the next Layout() call rebuilds it from the current
 * state. All output paints through that one layout and reports failure through error_. A PDF
 * written by ExportPdf, or by Print when the printer writes a file, has its text layer rewritten
 * by MendPdfText from the texts the layout painted. A live ReportOutput::Script sends Print's
 * dialogs and jobs to itself, and nested scripts restore the one before them when they end.
 */
#include "printing/ui_Report.h"

#include "base/DurableFiles.h"
#include "printing/frmReportPreview.h"
#include "printing/ui_PdfText.h"
#include "printing/ui_ReportRender.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>

namespace vorda {

namespace {

// Used by PageImage when the layout refuses to render a page at the requested dpi.
QString pageImageTooLargeText()
{
    return QStringLiteral(
        "打印页面的图像过大，无法生成。请缩小显示比例，或检查打印模板的纸张大小。");
}

// The innermost live Script, or null; each Script keeps the one it replaced in previous_, so the
// scripts form a stack that unwinds as they are destroyed.
ReportOutput::Script *currentScript = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------------

void ReportDetailGrid::setRecordset(ReportRows rows)
{
    rows_ = std::move(rows);
    // Rows change what the layout prints, so the owner's cached layout must be dropped.
    owner_.invalidate();
}

void ReportDetailGrid::setRecordset(Query &query)
{
    // Only the columns named by the template's fields are read; the rows then take the same path
    // as direct assignment, so the layout is invalidated too.
    setRecordset(ReportRows::fromQuery(query, ReportTemplateFields(owner_.template_)));
}

const ReportDetail &ReportDetailGrid::definition() const
{
    // No check is needed here: SetTemplate creates a grid only when the template has a detail band
    // and resets it otherwise, so detail is set whenever a grid exists.
    return *owner_.template_.detail;
}

// ---------------------------------------------------------------------------------------------

Report::Report(QObject *parent) : QObject(parent) {}

// A QPointer is null for a preview that was already closed, because previews delete themselves on
// close, and deleting null does nothing.
Report::~Report()
{
    // Open previews paint from this report.
    for (const QPointer<QDialog> &p : previews_)
        delete p.data();
}

// Returns the report to empty and unloaded; name_, printerName_, error_ and open previews are left
// alone.
void Report::clear()
{
    template_ = ReportTemplate{};
    loaded_ = false;
    original_.clear();
    snapshot_.clear();
    parameters_.clear();
    grid_.reset();
    pictures_.clear();
    invalidate();
}

bool Report::LoadFromFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file empties the report as well, so a later print cannot use the template
        // that was loaded before.
        clear();
        error_ = ReportFileErrorText({ReportFileError::Unreadable, file.errorString()}, name);
        return false;
    }
    return LoadFromBytes(file.readAll(), name);
}

bool Report::LoadFromBytes(const QByteArray &bytes, const QString &name)
{
    ReportTemplate t;
    const ReportParseResult result = ParseReportTemplate(bytes, &t);
    // The template is parsed before clear(), so the old template is dropped whichever way parsing
    // ends; on failure the report stays empty but keeps the new name for the error text.
    clear();
    name_ = name;
    if (!result.ok()) {
        error_ = ReportFileErrorText(result, name);
        return false;
    }
    error_.clear();
    // clear() has already reset the grid, so SetTemplate finds no rows to carry over and a freshly
    // loaded template starts without data.
    SetTemplate(t);
    original_ = bytes;
    // original_ holds the exact loaded bytes and snapshot_ the canonical rewrite of the parsed
    // template; SaveToFile compares a fresh rewrite with snapshot_ to tell whether anything
    // changed.
    snapshot_ = WriteReportTemplate(template_);
    loaded_ = true;
    return true;
}

void Report::SetTemplate(const ReportTemplate &t)
{
    // Loaded pictures belong to items of the old template.
    pictures_.clear();
    // Rows are moved out of the old grid before it is destroyed and moved into the new one only
    // when the new template still has a detail band; otherwise they are dropped.
    ReportRows rows = grid_ ? std::move(grid_->rows_) : ReportRows();
    template_ = t;
    loaded_ = true;
    // Parameters restart from the new template's definitions, so values set earlier are lost.
    parameters_.clear();
    for (const ReportParameterDef &p : template_.parameters)
        parameters_.emplace_back(p);
    grid_.reset();
    if (template_.detail) {
        grid_.reset(new ReportDetailGrid(*this));
        grid_->rows_ = std::move(rows);
    }
    invalidate();
}

bool Report::SaveToFile(const QString &path)
{
    const QByteArray canonical = WriteReportTemplate(template_);
    // Unchanged since the load or the last save: the original bytes are written, so the file stays
    // byte for byte as it was. Otherwise the canonical text is written. An empty original_ always
    // leads to the canonical text.
    const QByteArray bytes = canonical == snapshot_ && !original_.isEmpty() ? original_ : canonical;
    // In place whole or not at all, the folder flushed too, so the rename survives a power cut.
    if (const QString why = WriteFileDurably(path, bytes); !why.isEmpty()) {
        error_ = QStringLiteral("打印模板【%1】保存失败：%2").arg(QFileInfo(path).fileName(), why);
        return false;
    }
    // original_ and snapshot_ move only after a successful write, so a failed save still compares
    // against the last file that was written.
    original_ = bytes;
    snapshot_ = canonical;
    return true;
}

ReportParameter *Report::ParameterByName(const QString &name)
{
    // Linear scan; when two names differ only in case, the first one wins.
    for (ReportParameter &p : parameters_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

bool Report::SetParameter(const QString &name, const QString &text)
{
    ReportParameter *p = ParameterByName(name);
    if (p)
        p->setAsText(text);
    return p != nullptr;
}

bool Report::SetParameter(const QString &name, double value)
{
    ReportParameter *p = ParameterByName(name);
    if (p)
        p->setAsNumber(value);
    return p != nullptr;
}

void Report::ResetParameters()
{
    for (ReportParameter &p : parameters_)
        p.reset();
}

ReportDetailGrid *Report::DetailGrid()
{
    return grid_.get();
}

int Report::LoadPicture(const QString &controlName, const QString &file)
{
    // Only a regular file counts; a folder or a missing path returns 0 and leaves pictures_
    // untouched.
    if (!QFileInfo(file).isFile())
        return 0;
    QImageReader reader(file);
    // Applies the orientation stored in the image file, so a rotated photo prints upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return 0;
    int loaded = 0;
    // Only the page header's items are searched. The keys are item addresses inside template_;
    // SetTemplate and clear both empty pictures_ when they replace the template, so no key
    // outlives its item.
    for (const ReportItem &it : template_.pageHeader.items) {
        if (it.type == ReportItemType::Picture && it.name.toUpper() == controlName.toUpper()) {
            pictures_.insert(&it, image);
            ++loaded;
        }
    }
    // When nothing matched, the cached layout is kept.
    if (loaded)
        invalidate();
    return loaded;
}

void Report::SetPrinterName(const QString &name)
{
    printerName_ = name;
}

QPageLayout Report::PageLayout() const
{
    const ReportPage &p = template_.page;
    // FuzzyMatch lets a size close to a standard paper, such as 210 x 297 mm, take that paper's
    // id, so the printer is given a named size.
    const QPageSize size(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    QPageLayout layout(size, p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(p.marginLeft, p.marginTop, p.marginRight, p.marginBottom),
                       QPageLayout::Millimeter);
    // The layout places everything from the paper's corner itself.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

void Report::invalidate()
{
    // Nothing is rebuilt here; the next Layout() call builds the new layout. The generation lets a
    // caller that holds a layout tell that it has been replaced.
    layout_.reset();
    ++generation_;
}

const ReportLayout &Report::Layout()
{
    if (!layout_) {
        // No grid means the template has no detail band, and the layout is given null rows.
        const ReportRows *rows = grid_ ? &grid_->rows_ : nullptr;
        layout_ = std::make_unique<ReportLayout>(template_, rows, parameters_, pictures_);
    }
    return *layout_;
}

int Report::PageCount()
{
    return Layout().pageCount();
}

QImage Report::PageImage(int page, double dpi)
{
    const ReportLayout &layout = Layout();
    // Each failure leaves its text in error_ and returns a null image; the size check comes before
    // painting, so an oversized dpi fails with a message rather than being rendered.
    if (!layout.error().isEmpty()) {
        error_ = layout.error();
        return QImage();
    }
    if (!layout.pageImageFits(dpi)) {
        error_ = pageImageTooLargeText();
        return QImage();
    }
    return layout.pageImage(page, dpi);
}

QWidget *Report::window() const
{
    // Null when the parent is not a QWidget; dialogs then open without an owner window.
    return qobject_cast<QWidget *>(parent());
}

bool Report::ExportPdf(const QString &path)
{
    if (!loaded_) {
        error_ = QStringLiteral("没有载入打印模板！");
        return false;
    }
    std::vector<ReportLayout::PaintedText> drawn;
    {
        // The page layout is set before any painting, so the first page already has the template's
        // paper.
        QPdfWriter writer(path);
        writer.setCreator(QStringLiteral("VORDA"));
        writer.setTitle(QFileInfo(name_).completeBaseName());
        writer.setPageLayout(PageLayout());
        const ReportLayout &layout = Layout();
        if (!layout.error().isEmpty()) {
            error_ = layout.error();
            return false;
        }
        // Paints pages 0 to pageCount() - 1, that is all of them; drawn collects each painted text
        // in painting order for the text layer.
        if (!layout.paintPages(writer, 0, layout.pageCount() - 1, &drawn)) {
            error_ = QStringLiteral("无法写入文件【%1】！").arg(path);
            return false;
        }
    } // the file is complete once the writer is gone
    // The result is ignored, so the export still succeeds when the text layer stays as Qt wrote
    // it.
    MendPdfText(path, drawn);
    return true;
}

bool Report::Print(bool showPrintDialog, QWidget *dialogParent)
{
    // Cleared first, so a cancelled dialog returns false with an empty errorString(), which tells
    // a cancel from a failure.
    error_.clear();
    if (!loaded_) {
        error_ = QStringLiteral("没有载入打印模板！");
        return false;
    }
    if (!Layout().error().isEmpty()) {
        error_ = Layout().error();
        return false;
    }
    ReportOutput::Script *script = ReportOutput::current();
    // The printer comes from SetPrinterName, else from the template; when both are empty or the
    // name is not an installed printer, Qt's default printer is used.
    const QString printerName = printerName_.isEmpty() ? template_.page.printer : printerName_;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(name_).completeBaseName());
    if (script) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Each scripted job goes to its own numbered file: with two jobs already recorded, the
        // next one is job-3.pdf in the script's folder.
        printer.setOutputFileName(
            QDir(script->folder_)
                .filePath(QStringLiteral("job-%1.pdf").arg(script->jobs_.size() + 1)));
    } else if (!printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull()) {
        printer.setPrinterName(printerName);
    }
    // After the printer: choosing one must not bring its own paper or margins.
    printer.setPageLayout(PageLayout());

    if (showPrintDialog) {
        bool accepted = false;
        if (script) {
            // Every dialog is counted, even when no answer is queued.
            ++script->dialogs_;
            if (!script->answers_.empty()) {
                // Answers are used from the front; when none is queued, accepted stays false and
                // the print is cancelled.
                accepted = script->answers_.front();
                script->answers_.erase(script->answers_.begin());
            }
        } else {
            QPrintDialog dialog(&printer, dialogParent ? dialogParent : window());
            dialog.setWindowTitle(QStringLiteral("打印"));
            accepted = ModalDialogs::exec(dialog) == QDialog::Accepted;
        }
        if (!accepted)
            return false;
        // Another printer picked in the dialog prints the template's page too.
        printer.setPageLayout(PageLayout());
    }

    const ReportLayout &layout = Layout();
    int from = 0;
    int to = layout.pageCount() - 1;
    // The dialog's pages are 1-based: pages 2 to 5 become from 1, to 4. to is capped at the last
    // page, so a range that starts past the end leaves from above to and fails below.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, printer.toPage() - 1);
    }
    // A printer that writes a file (the dialog's print to file, the test printer) writes a PDF
    // whose text layer is made from what was drawn.
    const bool pdf =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    std::vector<ReportLayout::PaintedText> drawn;
    // Painted texts are collected only when a PDF file is being written.
    if (from > to || !layout.paintPages(printer, from, to, pdf ? &drawn : nullptr)) {
        error_ =
            printerName.isEmpty()
                ? QStringLiteral("打印失败，请检查打印机是否可用！")
                : QStringLiteral("打印机【%1】打印失败，请检查打印机是否可用！").arg(printerName);
        return false;
    }
    if (pdf)
        MendPdfText(printer.outputFileName(), drawn);
    if (script) {
        // The job records the number of pages actually sent, to - from + 1.
        script->jobs_.push_back(
            {printerName, printer.pageLayout(), to - from + 1, printer.outputFileName()});
    }
    emit PrintEnd();
    return true;
}

void Report::PrintPreview(bool modal)
{
    // Without a template it returns silently and leaves error_ as it was.
    if (!loaded_)
        return;
    if (!Layout().error().isEmpty()) {
        error_ = Layout().error();
        Msg::warning(error_, window());
        return;
    }
    if (modal) {
        // Lives on the stack, so the preview exists only until exec returns.
        TfrmReportPreview preview(*this, window());
        ModalDialogs::exec(preview);
        return;
    }
    auto *preview = new TfrmReportPreview(*this, window());
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // A closed non-modal preview deletes itself and its QPointer turns null; those entries are
    // pruned before the new one is added, so the list does not keep growing.
    previews_.erase(std::remove(previews_.begin(), previews_.end(), nullptr), previews_.end());
    previews_.emplace_back(preview);
    preview->show();
}

// ---------------------------------------------------------------------------------------------

ReportOutput::Script::Script(const QString &folder) : folder_(folder), previous_(currentScript)
{
    // Scripts must be created and destroyed in nested order, because each destructor restores
    // whatever was current when that script was built.
    currentScript = this;
}

ReportOutput::Script::~Script()
{
    currentScript = previous_;
}

ReportOutput::Script *ReportOutput::current()
{
    return currentScript;
}

} // namespace vorda
