#pragma once
// What tells one bill editor from another: the table its lines live in, the FType that marks its
// bills there, the numbering kind, its caption, its rights module, its grid layout and the way its
// stored lines are shown. The delivery note, order, return, goods-in and goods-out editors share
// one window and one set of rules; each is this record plus its own header and line rules.

#include "base/SysParas.h"

#include <QString>

#include <vector>

namespace vorda {

// How a stored line value is shown in its grid cell.
enum class LineFieldFormat {
    Text,   // the stored value as text, always written
    Qty,    // quantity mask (qtyround); a stored 0 shows as an empty cell
    Price,  // price mask (priceround); 0 shows empty
    Amount, // amount mask (jineround); 0 shows empty
    Weight, // weight mask (weighrround); 0 shows empty
    Number, // the stored number as text; 0 shows empty
};

// How a stored number relates to the figure the grid shows and takes. Bills that move goods the
// other way (returns, goods out) keep some figures negated in the table, so that sums over the
// table net them against the ordinary bills, while the user types and reads positive figures.
enum class StoredSign {
    AsShown,         // stored as typed
    Negated,         // stored negated; shown negated back
    NegatedShownAbs, // stored negated; shown as its size (rows stored either way show positive)
};

struct LineFieldDef {
    const char *field;
    LineFieldFormat format;
    bool showZero = false; // a stored 0 is shown through the mask too ("0.00") rather than empty
    // Only for a number field: the save writes the typed figure with this sign, the load shows it
    // back (a stored 0 stays 0, never -0).
    StoredSign sign = StoredSign::AsShown;
};

// The edit states of a bill window and the word its title ends in.
enum class BillMode { New, View, Edit };

// Action codes of the rights: the right is the rights module * 100 + the action.
enum BillAction : int {
    BillActionOpen = 10,
    BillActionEdit = 11,
    BillActionDelete = 12,
    BillActionPrint = 13,
    BillActionReopen = 14,
    BillActionVoid = 15,
    BillActionSignBack = 16,
    BillActionReceipt = 17,
};

struct BillTraits {
    // What the stock kinds need of the shared code; the defaults are the sales kinds'. They come
    // first so that a kind's initialiser names them before the fields every kind sets.
    // A new bill's number takes the code of the bill's customer (for the styles that use one).
    bool customerCodeInNumber = true;
    // A stored bill of another FType under the id is neither loaded nor saved over: the kinds
    // share their table and their ids.
    bool kindGuard = false;
    // Columns that belong to the whole bill and that no window writes: a re-save keeps their
    // stored value on every line it writes, lines added since included (the automatic-source
    // link fautoid of a stock bill).
    const char *const *keptBillColumns = nullptr; // nullptr-terminated; nullptr for none
    // A bill written by another document (fautoid above 0) cannot be re-opened.
    bool automaticNoReopen = false;

    const char *table; // the line table, one row per bill line ("cqsalebill")
    int fType;         // FType of this kind's bills in the table; 0: the table has no FType
    int billKind;      // cqStockBillType.FTypeID: numbering and printing (103)
    QString TBillParas::*caption; // the kind's caption in BillParas (&TBillParas::BillName_ss)
    const char *windowTitle;      // the window's own title ("销售(送货)单")
    int rightsModule;             // 1102: the rights of the kind are 1102xx
    const char *gridKey;          // picxGridsetting key of the line grid ("cqsalebill")
    const char *titleKey;         // key of the header label texts; empty when the kind has none
    const std::vector<LineFieldDef> *lineFields; // the line fields a stored bill fills, and how
    // The column that names one bill in its table: every line of a bill carries it. The one-row
    // finance documents of the vouchers table are named by FItemID.
    const char *keyColumn = "FInterID";

    // What the shared save, status and print code does for this kind; a kind names what it
    // has. The defaults are those of a kind with none of it.
    // The save refuses a line priced below its product's lowest price (CON_LOWESTPRICE).
    bool checksLowestPrice = false;
    // The save feeds the product list (AUTOSAVEMODEL) and the cost prices (AutoSaveCB).
    bool autoSavesProducts = false;
    // cqstockbill.ftype of the stock bill the kind's save makes from it (fautoid = the bill's
    // id), voided together with the bill; 0 when the kind makes none.
    int autoStockBillType = 0;
    // The table has the print stamp fdayin/fdayintime, which a finished print writes.
    bool stampsPrinter = false;
    // The kind knows the status "已收款": it needs the re-open right to edit and cannot be voided.
    bool knowsPaidStatus = false;
    // The header control that gets the focus when the bill's number is taken elsewhere.
    const char *billNoTakenFocus = "edBillNo";
    // The window edits the grid layout it lays out from (menu items, header double-click); a
    // kind that borrows another kind's layout leaves that to the other kind's window.
    bool editsGridLayout = true;
    // The kind's lines ship delivery lines (FSaleInterID/FSaleEntryID): its save and its void
    // recount the shipped quantities (cqsalebill.FOutQty) of the notes they name.
    bool shipsSaleLines = false;
    // The kind's lines may quote order lines (FQuoteInterID/FQuoteEntryID): a change between
    // void and not void recounts the delivered quantities of the orders they quote.
    bool quotesOrders = false;

    // The bills the kind's lines take lines over from: the line column naming such a bill (the
    // order a sales line quotes, the delivery note a stock line ships) and that bill's table.
    struct QuotedBills {
        const char *linkColumn;
        const char *table;
    };
    // nullptr for a kind whose lines name no other bill's lines.
    const QuotedBills *quotedBills() const;

    int right(int action) const { return rightsModule * 100 + action; }
    // Every statement that reads or writes one bill of the kind names its FType as well.
    bool guardsKind() const { return kindGuard && fType != 0; }
    QString captionText() const { return BillParas.*caption; }
    // " " + caption + " - " + "新增" / "查看" / "编辑": the title label of the window.
    QString modeCaption(BillMode mode) const;
};

// The delivery note (销售送货单): cqsalebill rows with FType 1, kind 103, rights 1102xx.
const BillTraits &DeliveryNoteTraits();

// The sales order (销售订单): cqorderbill rows (no FType), kind 102, rights 1101xx; no stock bill,
// no print stamp, no paid status, no product hooks.
const BillTraits &OrderTraits();

// The sales return (销售退货单): cqsalebill rows with FType 2 (ids and numbers shared with the
// delivery notes), kind 105, rights 1103xx, the delivery note's grid layout; quantities, amounts
// and weight stored negated; its goods-in bill (cqstockbill FType 1) voided with it.
const BillTraits &ReturnTraits();

// The one-row finance documents: no line grid, one table row per document. The receipt
// (cqsaleshoukuan FType 1, kind 104, rights 1104xx), the income voucher (piperfinance FType 1,
// kind 150, rights 1600xx) and the expense voucher (piperfinance FType 2, kind 151, rights
// 1601xx); the vouchers are keyed by FItemID.
const BillTraits &ReceiptTraits();
const BillTraits &IncomeVoucherTraits();
const BillTraits &ExpenseVoucherTraits();

// "新增", "查看", "编辑".
QString BillModeWord(BillMode mode);

} // namespace vorda
