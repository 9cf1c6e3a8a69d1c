#pragma once
// The header of a bill window as data: which control holds which column of the bill, what kind
// of control it is, where it sits, and how view mode treats it. The window builds its header from
// this table, loading a stored bill fills the controls through it, and the edit and view states
// switch them by it; a save gathers the header back through the same table.

#include "base/Ini.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vorda {

enum class HeaderControlKind {
    Edit,       // one-line text
    ButtonEdit, // text with a drop-down button (the customer name)
    Combo,      // editable drop-down list
    DropList,   // pick-only drop-down list
    Date,       // date picker ("yyyy-MM-dd")
    Label,      // text shown as stored (status, times)
};

// What view mode does to a control; edit mode undoes it (see `fixed` for the exceptions).
enum class HeaderViewMode {
    Unchanged,
    ReadOnly,
    Disabled,
    DisabledReadOnly,
};

// States a control keeps in both modes.
enum class HeaderFixed {
    None,
    ReadOnly,         // never writable (the bill number)
    DisabledReadOnly, // never usable (who made and who printed the bill)
};

enum class HeaderPanel {
    Title,   // the header panel above the grid (ptitle)
    Receipt, // the receipt panel below the grid (pkuan)
};

struct HeaderFieldDef {
    const char *control; // objectName
    HeaderControlKind kind;
    const char *column;  // the bill column it holds; nullptr for none
    const char *label;   // objectName of its label; nullptr when it has none of its own
    const char *caption; // the label's design text
    int band;            // 1, 2 or 3: the header height that shows it (Title panel only)
    int row;             // grid row within its panel
    int pair;            // label/control pair within the row (0-based)
    int span = 1;        // pairs it covers
    HeaderViewMode view = HeaderViewMode::Unchanged;
    HeaderFixed fixed = HeaderFixed::None;
    const char *beside = nullptr; // sits to the right of this control, in its cell
    HeaderPanel panel = HeaderPanel::Title;
    int labelNumber = 0;    // n of the label Ln the title settings may rename; 0 for none
    bool keptByNew = false; // the new command leaves its text as it is
};

// A control of the header's first band with its label.
HeaderFieldDef HeaderField(const char *control, HeaderControlKind kind, const char *column,
                           const char *label, const char *caption, int row, int pair,
                           HeaderViewMode view, int span = 1,
                           HeaderFixed fixed = HeaderFixed::None);

// The delivery note's header and receipt-panel controls.
const std::vector<HeaderFieldDef> &DeliveryNoteHeader();

// The three heights of the delivery note's header panel and the bands each shows.
inline constexpr int kHeaderHeightBand1 = 100;
inline constexpr int kHeaderHeightBand2 = 156;
inline constexpr int kHeaderHeightBand3 = 188;
int HeaderBandsShown(int height); // 1, 2 or 3

// The header height the window opens with, from setting.ini [FORMSHOW] SALEBILLPANEL and
// SALEBILLPANEL2.
int SaleBillHeaderHeightFromIni();
// The small button at the end of the first band: folds the header to its first band or unfolds it
// to the height last unfolded; writes the choice. Returns the new height. IniWriteError when
// setting.ini cannot be written (the height is then unchanged).
int SaleBillMoreClick(int currentHeight);
// The small button of the second band: toggles the memo band; writes the choice.
int SaleBillMore2Click(int currentHeight);

// Receipt methods offered on the delivery note's receipt panel.
const QStringList &ReceiptStyles();

} // namespace vorda
