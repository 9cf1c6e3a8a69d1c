#pragma once
// A print template as plain data: the page, the parameters, the bands and their items. Stored as
// UTF-8 JSON ("vorda-report", README.md in this folder describes it for template designers).
//
// Lengths are millimetres; a band's items are placed relative to the band's top-left corner, the
// bands themselves relative to the page margins. The model knows nothing of painting: the
// renderer (ui_ReportRender) lays it out.

#include "printing/Barcode.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace vorda {

inline constexpr char kReportFormatName[] = "vorda-report";
inline constexpr int kReportFormatVersion = 1;
inline constexpr char kReportDefaultFontFamily[] = "Noto Sans CJK SC";

enum class ReportItemType {
    Text,       // fixed text
    Field,      // a column of the data row
    Parameter,  // a template parameter, set by name at print time
    Sum,        // total of a column over the report or the page
    PageNumber, // text with {page} and {pages}
    Picture,    // embedded picture, or a file loaded at print time (LOGOIMAGE)
    Line,       // from (x, y) to (x + width, y + height)
    Box,        // rectangle with an outline and an optional fill
    Barcode,    // a barcode of a field, a parameter or a fixed text
};

enum class ReportAlign { Left, Center, Right };
enum class ReportVAlign { Top, Middle, Bottom };
enum class ReportSumScope { Report, Page };

// Empty fields are inherited (item from band, band from the template's font).
struct ReportFont {
    QString family;
    double size = 0; // points
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;

    bool operator==(const ReportFont &) const = default;
    bool isEmpty() const { return *this == ReportFont{}; }
    // These settings where given, the base's elsewhere.
    ReportFont over(const ReportFont &base) const;
};

struct ReportItem {
    ReportItemType type = ReportItemType::Text;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;
    QString text;      // Text; PageNumber: the pattern
    QString field;     // Field, Sum: the column
    QString parameter; // Parameter
    ReportSumScope scope = ReportSumScope::Report;
    QString mask;       // number mask ("#,##0.00"); numbers only, other text prints as it is
    bool upper = false; // the amount in Chinese capitals
    ReportFont font;
    QString color;      // text and line colour, "#rrggbb"; empty is black
    QString background; // fill, "#rrggbb"; empty is none
    ReportAlign align = ReportAlign::Left;
    ReportVAlign valign = ReportVAlign::Middle;
    bool wrap = false;      // word wrap; in the detail band a wrapped cell makes its row taller
    QString border;         // sides drawn, any of "LTRB"
    QString borderColor;    // borders and box outlines; empty is black
    double lineWidth = 0.2; // borders, lines and box outlines
    bool stretch = false;   // Picture: fill the box instead of keeping the proportions
    QByteArray image;       // Picture: the file's bytes (PNG, JPEG, GIF, BMP)
    // Barcode: the value is the column `field`, else the parameter `parameter`, else `text`
    // (at most one of them is given); `font` and `color` serve the text under the bars.
    BarcodeSymbology symbology = BarcodeSymbology::Code128;
    bool showText = true; // the human-readable text under the bars

    bool operator==(const ReportItem &) const = default;
};

struct ReportBand {
    double height = 0;
    std::vector<ReportItem> items;

    bool operator==(const ReportBand &) const = default;
    bool isEmpty() const { return height <= 0 && items.empty(); }
};

// A column of the detail grid: its title is drawn in the column header band, its cell in every
// detail row.
struct ReportColumn {
    QString title;
    QString field;
    double width = 20;
    ReportAlign align = ReportAlign::Left;
    ReportAlign titleAlign = ReportAlign::Center;
    QString mask;
    bool upper = false;
    bool wrap = false;

    bool operator==(const ReportColumn &) const = default;
};

// The detail grid: one row per data row, repeated `across` times side by side (label stock).
struct ReportDetail {
    double height = 6;        // of one row; wrapped cells make a row taller
    double width = 0;         // of one copy; 0 is the sum of the column widths
    int across = 1;           // copies side by side
    double acrossSpacing = 0; // between the copies
    int minRows = 0;          // empty rows are added up to this count (forms filled by hand)
    ReportFont font;          // cells
    ReportFont titleFont;     // column titles
    QString border = QStringLiteral("LTRB"); // sides of every cell and title
    double lineWidth = 0.2;
    QString titleBackground;
    std::vector<ReportColumn> columns;
    std::vector<ReportItem> items; // free items of a row, placed relative to the row

    bool operator==(const ReportDetail &) const = default;
    double copyWidth() const;
};

struct ReportPage {
    QString paper = QStringLiteral("A4"); // A3, A4, A5, B5, Letter, or "custom"
    double width = 210, height = 297;     // of the paper held upright
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    QString printer; // the designer's printer; a print run may name another

    bool operator==(const ReportPage &) const = default;
    // The page as printed (turned for landscape).
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
    // Size of a named paper; false for a name it does not know.
    static bool paperSize(const QString &paper, double *width, double *height);
};

struct ReportParameterDef {
    QString name;
    bool number = false;
    QString value; // the template's value; a number as its shortest text

    bool operator==(const ReportParameterDef &) const = default;
};

struct ReportTemplate {
    ReportPage page;
    ReportFont font{QString::fromLatin1(kReportDefaultFontFamily), 10, {}, {}, {}};
    std::vector<ReportParameterDef> parameters;
    ReportBand reportHeader;
    ReportBand pageHeader;
    ReportBand columnHeader;
    std::optional<ReportDetail> detail;
    ReportBand columnFooter;
    ReportBand reportFooter;
    ReportBand pageFooter;

    bool operator==(const ReportTemplate &) const = default;
};

enum class ReportFileError {
    None,
    Unreadable,   // the file cannot be read
    OtherFormat,  // not a template of this system (a template of the old engine, any other file)
    NewerVersion, // a later version of the format
    Invalid,      // the format, but a value is wrong
};

struct ReportParseResult {
    ReportFileError error = ReportFileError::None;
    QString detail; // where and what, for the message
    bool ok() const { return error == ReportFileError::None; }
};

// Every data column the template prints (fields, sums, grid columns), in no particular order.
QStringList ReportTemplateFields(const ReportTemplate &t);

// Reads a template. On failure *out is left as it was.
ReportParseResult ParseReportTemplate(const QByteArray &bytes, ReportTemplate *out);
// The template in its canonical text: fixed key order, values that equal their default left out,
// short objects on one line, so a changed setting is a one-line diff.
QByteArray WriteReportTemplate(const ReportTemplate &t);
// The message a window shows for a template that cannot be used; `name` names the file.
QString ReportFileErrorText(const ReportParseResult &result, const QString &name);

} // namespace vorda
