#pragma once
// Reading and writing the picxGridsetting rows that the two settings dialogs edit: the column
// settings of one grid (caption, width, read-only, alignment, required) and the header texts of
// the delivery note (text, font size, name, colour, style). The dialogs gather their grid rows
// into these records and hand them over; each save is one transaction.

#include "base/Db.h"
#include "base/Numbers.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorda {

// --- grid column settings ---

// One settings row as the column settings dialog lists it (texts as the grid shows them).
struct GridSettingRow {
    QString fitemid;
    QString fshowname;
    QString fwidth;
    // FReadOnly 0: read-only (ticked), -1: editable (unticked); any other value: no check box.
    std::optional<bool> readOnly;
    // "靠左", "居中", "靠右" for falign -1, 0, 1; empty for any other value.
    QString align;
    // FNULL -1: required (ticked), 0: not required; any other value: no check box.
    std::optional<bool> required;
    QString FEDITORTYPE;
    QString FStr1;
    QString FCOLID;
};

// The alignment texts in the order the drop-down offers them.
QStringList GridAlignTexts();
// "靠左"/"居中"/"靠右" for -1/0/1, empty for anything else.
QString GridAlignText(const QString &storedAlign);
// -1/0/1 for the three texts (trimmed), nothing for any other text.
std::optional<int> GridAlignCode(const QString &text);

// The rows of the grid key that the settings dialogs offer (fsethide 0), in findex order.
// Rows that the windows hide (fhide) are listed too.
std::vector<GridSettingRow> LoadGridSettingRows(Db &db, const QString &gridKey);

// Writes the rows back, in one transaction; a row without an ID is skipped. Per row: the width
// (empty: 0); the caption unless it is empty (the stored one stays); FReadOnly "0" when ticked,
// else "-1"; the alignment when its text is one of the three (else the stored one stays); FNULL
// "-1" when ticked, else "0". A width that is not a whole number fails the whole save.
void SaveGridSettingRows(Db &db, const std::vector<GridSettingRow> &rows);

// --- bill title texts ---

// The grid key of the delivery note's header labels.
inline constexpr const char *kSaleBillTitleKey = "送货单表头文字";

struct TitleSettingRow {
    QString fitemid;
    QString FCOLID;
    QString fshowname;
    QString FFONTSIZE;
    QString FFONTNAME;
    QString FFONTCOLOR;
    QString FFONTSTYLE;
    QString FStr1; // the label's default text
};

// The font names the font cell offers, and the style names its check list offers.
QStringList TitleFontNames();
QStringList TitleFontStyles();
// The sixteen colour names of the colour cell, in the order they are matched.
QStringList TitleColorNames();
// The colour of one of the sixteen names (case ignored); nothing for any other text.
std::optional<Rgb> TitleColorRgb(const QString &name);

// What a save stores for the typed values of one label.
QString TitleTextToStore(const QString &text, const QString &defaultText);
// The trimmed size; "8" when it is empty, not a whole number, or below 2.
QString TitleFontSizeToStore(const QString &size);
QString TitleFontNameToStore(const QString &name);  // "Tahoma" when empty
QString TitleFontColorToStore(const QString &name); // upper case, "BLACK" when empty

std::vector<TitleSettingRow> LoadTitleSettingRows(Db &db, const QString &gridKey);

// Writes text, size, font name, colour and style of every row with an ID, in one transaction.
void SaveTitleSettingRows(Db &db, const std::vector<TitleSettingRow> &rows);

} // namespace vorda
