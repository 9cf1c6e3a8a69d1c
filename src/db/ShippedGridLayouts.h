#pragma once
// The default rows of picxGridsetting that the program ships: one row per column of a grid key.
// New databases get every row; the upgrade adds a row to a database that never had it, once
// (marked in cq_ShippedRows, so that a row removed later stays removed), and never changes a row
// that exists (an administrator may have changed its caption, width or position).
//
// The rows are plain constants grouped by the windows that lay out from them, one file each
// (ShippedGridLayouts<Group>.cpp), so each group of windows keeps its own layouts beside the
// others.
//
// A row is present when its grid key holds a row of the same field (letters compared without
// regard to case). A row without a field (ffieldname nullptr) is a label row, such as the header
// texts of the delivery note: it is stored without field and width and is present when its grid
// key holds a row at the same FCOLID.

#include <span>

namespace vorda {

struct ShippedGridRow {
    const char *ftablename; // grid key
    int FCOLID;             // position 1..n; findex starts equal to it
    const char *ffieldname; // nullptr: a label row (see above)
    const char *fshowname;  // caption; FStr1 keeps it as the original caption
    int fwidth = 64;        // not stored for label rows
    int falign = -1;        // -1 left, 0 centred, 1 right
    int FReadOnly = -1;     // 0 read-only, -1 editable
    int FNULL = 0;          // -1: required before a bill is saved
    int FIsSave = 0;        // 0: a bill save writes the column
    int fhide = 0;
    int fsethide = 0;
    // Texts left at nullptr are not set: the column stays NULL, which every reader takes as "".
    const char *FEDITORTYPE = nullptr;
    const char *ftype = nullptr;
    const char *FCalc = nullptr;
    const char *FHint = nullptr;
};

// The finance lists' date column: a whole "yyyy-MM-dd" date in the grids' font with the cell's
// margins (the upgrade widens the 64 shipped before where nobody changed it).
inline constexpr int kFinanceListDateWidth = 80;

// Each group's rows, in grid-key order and position order within a key.
std::span<const ShippedGridRow> ShippedGridRowsLists();      // bill lists, statements, header texts
std::span<const ShippedGridRow> ShippedGridRowsBills();      // the bill editors' line grids
std::span<const ShippedGridRow> ShippedGridRowsMasterData(); // browsers, pickers, imports

} // namespace vorda
