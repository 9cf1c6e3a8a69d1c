#pragma once
// The report object a printing window owns: load a template, hand it data rows and parameter
// values, print, preview or write a PDF; PrintEnd tells when output was sent to a printer.
//
// Typical print run:
//     Report report(this);
//     if (!report.LoadFromFile(path)) { Msg::warning(report.errorString()); return; }
//     if (ReportDetailGrid *grid = report.DetailGrid()) {
//         Query q = db.query(sql, params); // the caller's own bound statement
//         grid->setRecordset(q);
//         if (ReportParameter *p = report.ParameterByName("本单总金额"))
//             p->setAsNumber(total);
//     }
//     report.LoadPicture("LOGOIMAGE", ProgramFolder() + "gif/COMLOGO.gif");
//     report.SetPrinterName(SysParas.PRINTERNAME.trimmed());
//     connect(&report, &Report::PrintEnd, this, &Dialog::GridppReportPrintEnd);
//     report.PrintPreview(true);

#include "printing/ReportData.h"
#include "printing/ReportTemplate.h"

#include <QImage>
#include <QObject>
#include <QPageLayout>
#include <QPointer>

#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace vorda {

class Report;
class ReportLayout;

// The detail grid of a loaded template; present only when the template has one.
class ReportDetailGrid {
public:
    // The rows to print, one detail row each. Replaces the rows of an earlier bill.
    void setRecordset(ReportRows rows);
    // Reads the rows of a query the caller ran on its own connection with bound values; only the
    // columns the template prints are kept.
    void setRecordset(Query &query);
    const ReportRows &recordset() const { return rows_; }
    const ReportDetail &definition() const;

private:
    friend class Report;
    explicit ReportDetailGrid(Report &owner) : owner_(owner) {}
    Report &owner_;
    ReportRows rows_;
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // --- the template ---
    // False with errorString() for a missing file or one that is not a template of this system;
    // the report is then empty (it never prints an earlier template by mistake).
    bool LoadFromFile(const QString &path);
    bool LoadFromBytes(const QByteArray &bytes, const QString &name);
    // Writes the template; a template loaded and not changed is written back byte for byte.
    bool SaveToFile(const QString &path);
    bool isLoaded() const { return loaded_; }
    QString errorString() const { return error_; }
    const ReportTemplate &Template() const { return template_; }
    // A designer's edit: parameters go back to the new template's values, loaded pictures and
    // data stay with the items and grid they belong to only while those exist.
    void SetTemplate(const ReportTemplate &t);

    // --- parameters ---
    std::vector<ReportParameter> &Parameters() { return parameters_; }
    // Found without regard to letter case; null when the template has no such parameter.
    ReportParameter *ParameterByName(const QString &name);
    // Sets a parameter when the template has it; false (and nothing set) otherwise.
    bool SetParameter(const QString &name, const QString &text);
    bool SetParameter(const QString &name, double value);
    // Every parameter back to the template's value.
    void ResetParameters();

    // --- data ---
    ReportDetailGrid *DetailGrid();

    // --- pictures ---
    // Loads the picture file into every picture box of the page header whose name equals
    // `controlName` without regard to letter case ("LOGOIMAGE"). A missing or unreadable file
    // changes nothing. Returns the number of boxes that took the picture.
    int LoadPicture(const QString &controlName, const QString &file);

    // --- printer ---
    // The printer of the next print; empty uses the template's printer, then the system's
    // default. The paper, orientation and margins always stay the template's.
    void SetPrinterName(const QString &name);
    QString PrinterName() const { return printerName_; }
    // The template's page as a printer takes it (paper corner as origin).
    QPageLayout PageLayout() const;

    // --- output ---
    // Prints every page, after the printer dialog when asked (over `dialogParent`, else over
    // the report's parent window). True when output was sent (PrintEnd has then been emitted);
    // false when the dialog was cancelled or printing failed (errorString() says which).
    bool Print(bool showPrintDialog, QWidget *dialogParent = nullptr);
    // Shows the preview window; modal returns when it is closed (through ModalDialogs, so tests
    // drive it). Its print button prints as Print(true) does.
    void PrintPreview(bool modal);
    bool ExportPdf(const QString &path);
    int PageCount();
    QImage PageImage(int page, double dpi);
    // The layout of the current template, data and pictures (built when first needed); a new
    // one, with a new generation, after each of their changes.
    const ReportLayout &Layout();
    int LayoutGeneration() const { return generation_; }

signals:
    // After a print was sent to the printer, also one started from the preview.
    void PrintEnd();

private:
    friend class ReportDetailGrid;
    void invalidate();
    QWidget *window() const;
    void clear();

    ReportTemplate template_;
    bool loaded_ = false;
    QString name_;
    QString error_;
    QByteArray original_; // the bytes as loaded or last saved
    QByteArray snapshot_; // their canonical text, to tell whether the template changed
    std::vector<ReportParameter> parameters_;
    std::unique_ptr<ReportDetailGrid> grid_;
    QHash<const ReportItem *, QImage> pictures_;
    QString printerName_;
    std::unique_ptr<ReportLayout> layout_;
    int generation_ = 0;
    std::vector<QPointer<QDialog>> previews_; // open without modality
};

// The test printer: printer dialogs and print jobs pass through here. While a Script lives nothing
// is shown or sent to a printer: printer dialogs take the queued answers (none queued is a
// cancel), and every job is written as a PDF file into the script's folder and recorded.
class ReportOutput {
public:
    struct Job {
        QString printerName; // the printer the job was meant for
        QPageLayout layout;  // the page the printer was set to
        int pageCount = 0;
        QString file; // the PDF written in the printer's place
    };

    class Script {
    public:
        explicit Script(const QString &folder);
        ~Script();
        Script(const Script &) = delete;
        Script &operator=(const Script &) = delete;

        void answerPrintDialog(bool accept) { answers_.push_back(accept); }
        const std::vector<Job> &jobs() const { return jobs_; }
        int printDialogs() const { return dialogs_; }

    private:
        friend class Report;
        QString folder_;
        std::vector<bool> answers_;
        std::vector<Job> jobs_;
        int dialogs_ = 0;
        Script *previous_ = nullptr;
    };

private:
    friend class Report;
    static Script *current();
};

} // namespace vorda
