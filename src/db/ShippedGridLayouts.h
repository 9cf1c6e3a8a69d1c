#pragma once
// The default rows of picxGridsetting that the program ships: one row per column of a grid key.
// New databases get every row; the upgrade adds the rows missing from older databases and never
// changes a row that exists (an administrator may have changed its caption, width or position).
//
// The rows are plain constants grouped by the windows that lay out from them, one file each
// (ShippedGridLayouts<Group>.cpp), so each group of windows keeps its own layouts beside the others.

#include <span>

namespace vorda {

struct ShippedGridRow {
    const char *ftablename; // grid key
    int FCOLID;             // position 1..n; findex starts equal to it
    const char *ffieldname;
    const char *fshowname; // caption; FStr1 keeps it as the original caption
    int fwidth = 64;
    int falign = -1;    // -1 left, 0 centred, 1 right
    int FReadOnly = -1; // 0 read-only, -1 editable
    int FNULL = 0;      // -1: required before a bill is saved
    int FIsSave = 0;    // 0: a bill save writes the column
    int fhide = 0;
    int fsethide = 0;
    const char *FEDITORTYPE = "";
    const char *ftype = "";
    const char *FCalc = "";
    const char *FHint = "";
};

// Each group's rows, in grid-key order and position order within a key.
std::span<const ShippedGridRow> ShippedGridRowsLists();      // bill lists, statements, header texts
std::span<const ShippedGridRow> ShippedGridRowsBills();      // the bill editors' line grids
std::span<const ShippedGridRow> ShippedGridRowsMasterData(); // browsers, pickers, imports

} // namespace vorda
