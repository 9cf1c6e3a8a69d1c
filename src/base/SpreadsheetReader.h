#pragma once
// Reading the sheets of a workbook for the imports: the sheet names in workbook order, and one
// sheet's used range as the texts the user sees in its cells.
//
// Two formats, told apart by their contents rather than by the file's extension: the Excel 97
// workbook (.xls, read through freexl) and the Office Open XML workbook (.xlsx, the format the
// program's own export writes, read with libzip and QXmlStreamReader).
//
// Cells come as text the way a spreadsheet program shows them: numbers in their shortest exact
// form, never in exponent form (a 13-digit barcode stays 13 digits, 5 is "5"), with the decimals
// and thousands separators of their number format; dates as "yyyy-MM-dd" (with the time as
// "yyyy-MM-dd HH:mm:ss" when the format shows one); TRUE/FALSE; error values as their code.
//
// A formula the workbook holds without its result (a file made by a program that does not
// calculate) cannot show what the user would see: its cell reads kFormulaWithoutValueText, for
// the import to refuse the row.
//
// The used range is found from the cells that hold something: the smallest rectangle around
// them, wherever the sheet's own dimension record says it starts.
//
// Workbooks come from outside and may be damaged or made to harm: cell positions are checked
// against the sheet's own limits (1,048,576 rows, 16,384 columns), parts of a package are only
// looked up inside it, the work a file may cost is bounded while it is read (Limits: a cell's
// text is refused at its first character beyond Excel's own limit, however long the text in the
// file, all texts together are bounded, and no piece of XML is held whole beyond a few
// megabytes), and an
// Excel 97 workbook is decoded in a short-lived child process, so a fault of the decoder ends
// that process, not the program. Every refused file gets its reason.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vorda {

inline constexpr const char *kFormulaWithoutValueText = "#公式未计算";

struct SheetRange {
    int top = 0;  // 0-based row of the range's first row in the sheet
    int left = 0; // 0-based column of its first column
    int columns = 0;
    // rows[i][j] is the cell (top + i, left + j); every row has `columns` entries.
    std::vector<QStringList> rows;

    bool isEmpty() const { return rows.empty(); }
};

class SpreadsheetReader {
public:
    // Larger sheets are refused with a message rather than filling the memory.
    static constexpr qint64 kMaxCells = 12'000'000;
    // A sheet's own limits; a position beyond them marks a damaged file.
    static constexpr int kMaxRows = 1'048'576;
    static constexpr int kMaxColumns = 16'384;

    // What reading one workbook may cost at most; beyond any of them the file is refused.
    struct Limits {
        qint64 expandedBytes = qint64(1) << 30; // XML unpacked from an .xlsx, all parts together
        qint64 sharedStrings = 2'000'000;       // entries of the shared-string table
        // Characters of all texts together: the shared strings, and every cell's own text (an
        // inline string, a value); about 2 bytes each in memory.
        qint64 textChars = 100'000'000;
        qint64 cells = 5'000'000;               // cells (records) read from one sheet
        int xmlDepth = 64;                      // nesting of the XML elements
        qint64 cellChars = 32'767; // characters of one cell of an .xlsx (Excel's own limit)
    };

    SpreadsheetReader();
    ~SpreadsheetReader();
    SpreadsheetReader(const SpreadsheetReader &) = delete;
    SpreadsheetReader &operator=(const SpreadsheetReader &) = delete;

    // Opens a workbook and reads its sheet names. False with errorText() when the file is
    // missing, no workbook, protected by a password or damaged.
    bool open(const QString &path);
    void close();

    // The bounds of the next open() and read(); the defaults suit any real import.
    void setLimits(const Limits &limits) { limits_ = limits; }

    QStringList sheetNames() const { return names_; }

    // Called every few hundred rows with the number of rows read so far; returning false stops
    // the reading (read() then fails with the text "已取消").
    using Progress = std::function<bool(int rowsRead)>;

    // The used range of sheet `index` (0-based). False with errorText() when it cannot be read.
    bool read(int index, SheetRange &range, const Progress &progress = {});

    // Why the last open() or read() failed, in the user's words.
    QString errorText() const { return error_; }

private:
    struct Xls;
    struct Xlsx;
    std::unique_ptr<Xls> xls_;
    std::unique_ptr<Xlsx> xlsx_;
    QStringList names_;
    QString error_;
    Limits limits_;
};

// The text a number shows under a number format code ("General", "0.00", "#,##0", "0%",
// "00000" with its leading zeros, "yyyy-mm-dd", elapsed times "[h]:mm", fractions "# ?/?", ...);
// date1904 for workbooks counting days from 1904.
QString SpreadsheetNumberText(double value, const QString &formatCode, bool date1904 = false);

} // namespace vorda
