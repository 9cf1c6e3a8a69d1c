#pragma once
// The window every bill editor is: a title bar with the mode caption and the command buttons, a
// header built from the kind's header table, the line grid laid out from picxGridsetting, the
// totals and the "更多..." menu. A kind (delivery note, order, return, stock bills) is a subclass
// with its traits, its header table and its line rules; the window holds no rule of its own.
//
// The public contract callers rely on:
//   - l_InterID: the bill on screen, "0" for a new one. A caller that opens a stored bill sets it
//     before showing the window (or uses OpenBillEditor); navigation and saving change it.
//   - b_IfEdit: edit mode; b_IfFirstSave: the bill on screen was started as a new bill.
//   - GetBillStatus(): opens the bill l_InterID (new bill for "0", else the stored bill in view
//     mode). The show handler calls it; a caller that shows the window without modality may call
//     it before showing.
//   - GetPreNextBill(), LOADPRODUCTDROPDOWNDATA(), LOADCUSTOMERDROPDOWNDATA(), _SELECTDROPDOWN(),
//     ShowBillTitle().
//   - headerValues() / headerControl(): the header as the save gathers it.
//   - WMAddProduct(FModelID): adds a product as a new line. The product picker connects its picks
//     to it with a queued connection (one call per pick, in picking order, handled while the
//     picker stays open); the barcode box queues it with PostAddProduct.

#include "bills/BarcodeScan.h"
#include "bills/BillHeader.h"
#include "bills/BillRepository.h"
#include "bills/BillStatusService.h"
#include "bills/BillTraits.h"
#include "bills/LineCells.h"
#include "bills/LineEditors.h"
#include "bills/SaleLineRules.h"
#include "bills/frmcustomerdropdown.h"
#include "ui/UnsavedWork.h"

#include <QDialog>
#include <QHash>
#include <QSet>

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace vorda {

class DataGrid;
class Db;

// The line grid of a window as the line rules see it.
class GridLineCells : public LineCells {
public:
    explicit GridLineCells(DataGrid &grid) : grid_(grid) {}
    int colCount() const override;
    int lastRow() const override;
    QString fieldName(int col) const override;
    QString cell(int col, int row) const override;
    void setCell(int col, int row, const QString &text) override;
    qint64 lineKey(int row) const override;
    void setLineKey(int row, qint64 key) override;

private:
    DataGrid &grid_;
};

class TfrmBillEditor : public QDialog {
    Q_OBJECT
public:
    TfrmBillEditor(const BillTraits &traits, const std::vector<HeaderFieldDef> &header,
                   QWidget *parent = nullptr);
    ~TfrmBillEditor() override;

    const BillTraits &traits() const { return traits_; }

    // --- public fields ---
    QString l_InterID = QStringLiteral("0");
    bool b_IfEdit = true;
    bool b_IfFirstSave = false;

    // --- public methods of every bill editor ---
    void GetBillStatus();
    // The previous (1) or next (2) bill of the kind, "-999" for none.
    QString GetPreNextBill(int kind) const;
    void LOADPRODUCTDROPDOWNDATA();
    void LOADCUSTOMERDROPDOWNDATA() {}
    void _SELECTDROPDOWN();
    void ShowBillTitle();

    // --- opening, loading and edit state ---
    void FormShow();
    void LoadBill();
    // 1: view mode; anything else: edit mode, after the status checks of a stored bill.
    void SetEditState(int state);

    // --- title bar and menus ---
    void spnewbillClick();
    void speditbillClick();
    void spcloseClick();
    void spmoreClick();
    void mpreviousClick();
    void mnextClick();
    void mni1Click(); // 复制上一格
    void mni2Click(); // 复制上一行
    void mniN5Click() { mni1Click(); }
    void mniN4Click() { mni2Click(); }
    void N7Click() { naddrowClick(); }
    void N8Click() { ndeleterowClick(); }
    void naddrowClick();
    void ndeleterowClick();
    void nmoveupClick();   // 上移当前行(&S): the selected lines (or the current one) up by one
    void nmovedownClick(); // 下移当前行(&X)
    void ngripropertysetClick();
    void nsavegridpropertyClick();
    void mnititlesettingClick();
    void aptitleDblClick();

    // --- saving, copying, export and the print stamp ---
    void spsavebillClick();
    // Checks and stores the bill on screen. The window takes the stored state (id, number,
    // status, lines) only after the commit; a refused or failed save leaves it as typed and
    // tells the user why. True when stored.
    bool SaveBill();
    // The bill on screen as the save takes it.
    BillDocument GatherDocument() const;
    void ncopyClick();
    void nexcelClick();
    // The window's report engine has finished a print of the bill (its print-end signal).
    void GridppReportPrintEnd();
    // 预览F7 / 打印F8: the stored bill through the print dialog, or with the fixed template of
    // the system parameter ONLYMODULE (delivery notes) without it.
    void sppreviewbillClick() { printBill(true); }
    void sbprintbillClick() { printBill(false); }

    // --- adding products as lines ---
    // Adds the product as a line after the last line that has a product, appending a row when
    // that line is the last one; the kind's rules fill it. A key that is no product adds
    // nothing.
    void WMAddProduct(int FModelID);
    // Queues WMAddProduct: it runs once the current event is done, after the ones queued before.
    void PostAddProduct(int FModelID);
    // The barcode box: each change of its text while barcodes are in use (tiaomastart "1").
    void edtiaomaChange(const QString &text);
    // The same for the barcode box of the order and the return (edsearch).
    void edsearchChange(const QString &text) { edtiaomaChange(text); }
    void tiaomasearch(const QString &code);

    // --- line grid events ---
    void advgridDblClickCell(int col, int row);
    void advgridEllipsClick(int col, int row);
    void advgridEditChange(int col, int row);
    void advgridEditingDone(int col, int row);

    // --- the header as data ---
    // The control holding a header column (or named by objectName), nullptr when none.
    QWidget *headerControl(const QString &name) const;
    // Every header column with its control's text ("yyyy-MM-dd" for dates, "" for an empty
    // date), by lower-case column name.
    QHash<QString, QString> headerValues() const;
    QString headerText(const QString &name) const;
    void setHeaderText(const QString &name, const QString &text);

    // The recent prices of a product (name, 规格) in `label`, from the past lines of the kind's
    // table: up to five past prices with their dates and the change of the current price against
    // the newest one.
    void ShowRecentPrices(QLabel *label, const QString &name, const QString &guige,
                          const QString &price);

    // --- the customer name box and its drop-down, in the kinds that have one ---
    // The handlers of the box and the list (frmcustomerdropdown.h); nothing without a list.
    void LoadCustomerGrid();
    void FilterCustomerGrid(const QString &text);
    void edcsEnter();
    void edcsChange(const QString &text);
    void edcsClickBtn();
    bool edcsKeyDown(int key);
    void edcsKeyPress();
    void advcsgridClickCell(int col, int row);
    void timercsgridTimer();
    // Leaving the name box (the kinds whose hooks ask for it): in edit mode, for a name typed
    // rather than loaded, the product lists of this customer (xsdqslzy "3") and phone, fax and
    // address from the customer record or from the customer's newest bill of the kind's table
    // (CSINFOSOURCE). The delivery note fills in more.
    virtual void edcsExit();

    // --- the status commands of every kind ---
    void nfanshenClick() { runStatusCommand(BillStatusCommand::Reopen); }
    void nzuofeiClick() { runStatusCommand(BillStatusCommand::Void); }

    // The current cell moved to line `row`: the recent prices of its product, when the kind
    // shows them.
    void advgridCellChanging(int col, int row);

    // Recomputes the totals below the grid and the amount in capitals.
    void RefreshTotals();
    // The header panel's height (the bands it shows follow it).
    void setHeaderHeight(int height);

    // Widgets other code and tests reach by name too.
    QFrame *aptitle = nullptr;
    QFrame *aptitlechild = nullptr;
    QLabel *pResult = nullptr;
    QFrame *ptitle = nullptr;
    DataGrid *advgrid = nullptr;
    QFrame *apbottom = nullptr;
    QLabel *pqty = nullptr;
    QLabel *pamount = nullptr;
    QLabel *pweight = nullptr;
    QLabel *pdaxie = nullptr;
    QFrame *pweightparent = nullptr;
    QFrame *pdaxieparent = nullptr;
    QFrame *pkuan = nullptr; // the receipt panel, when the kind has one
    QMenu *pm1 = nullptr;
    QMenu *pmgrid = nullptr;
    DataGrid *advcsgrid = nullptr;    // the customer drop-down below the customer name
    QTimer *timercsgrid = nullptr;    // closes it
    QGroupBox *pjinqijiage = nullptr; // the recent prices, floating over the grid
    QLabel *l5price = nullptr;

protected:
    // --- what a kind adds ---
    // Header drop-down lists, optional panels and the header height (show handler).
    virtual void prepareHeader() {}
    // After the bill was opened by the show handler.
    virtual void afterOpening() {}
    // After a stored bill was loaded.
    virtual void afterLoading() {}
    // The receipt panel's state in view (false) and edit (true) mode.
    virtual void setReceiptPanelEditable(bool editable);
    // The fields a new bill resets beyond the header (receipt panel).
    virtual void resetForNewBill() {}
    // The kind's line rules (SaleLineRules.h) and the customer they price for.
    virtual LineRuleOptions lineRuleOptions() const = 0;
    virtual QString lineRuleCustomer() const { return customerName(); }
    // The line rules after a cell was typed.
    virtual CellValidateOutcome cellValidate(int col, int row, QString &value);
    // Takes a product picked in the product drop-down into the line; true when the cursor goes
    // on to the quantity. A figure that is no number stops the rules: the line keeps what was
    // written.
    virtual bool takeDropDownProduct(int row, const QStringList &item);
    // After a validated cell, once the totals are refreshed: the recent prices of its line.
    virtual void afterCellValidate(int row);
    // Writes a product added by the picker or a barcode into the line `row` (which exists); a
    // figure that is no number stops the rules and the line keeps what was written.
    virtual void takeAddedProduct(int row, const ProductLine &product);

    // The customer a new bill starts with (SysParas.DefaultCS); asked before the header is
    // reset, so a kind may keep what the box holds.
    virtual QString customerForNewBill() const;
    // The header control that takes the focus once 新增 (copied false) or 复制 (true) made the
    // bill on screen a new bill; an empty name leaves the focus where it is.
    virtual QString newBillFocus(bool copied) const
    {
        return copied ? QString() : QStringLiteral("edcs");
    }
    // The cell editor of a line column by its layout.
    virtual LineEditorKind lineEditor(const TCols &settings) const;
    // What the drop-down list of a combo cell of line `row` is read from.
    virtual LineComboContext lineComboContext(int row) const;

    // Stores the gathered bill with the kind's follow-ups.
    virtual BillSaveResult storeDocument(Db &db, const BillDocument &document);
    // After a successful SaveBill has updated the window.
    virtual void afterSave() {}
    // After the copy command made the bill on screen a new bill: what a copy must not carry.
    virtual void afterCopy() {}
    // The save command's step between a successful save and view mode (a receipt offer).
    virtual void afterSaveCommand() {}
    // A status command on the bill on screen, with its checks, question and messages.
    void runStatusCommand(BillStatusCommand command);
    // What 新增F2 does once it may drop the bill on screen: a new, empty bill with a fresh
    // number. A command that has asked its own question about dropping the bill calls it.
    void startNewBill();

    // Opens the product picker; each pick becomes a line.
    void openProductPicker();
    // The recent prices of line `row`'s product in `label`, when IFSHOW5PRICE asks for them; a
    // line without product name and 规格 leaves the label as it is.
    void showRecentPricesOfLine(QLabel *label, int row);

    // Helpers for kinds.
    // The customer drop-down under the name box edcs, with the kind's hooks; `codeBox` is the
    // customer code box when the kind has one. The window fills it when a bill is opened and
    // tells it when a stored bill was loaded.
    void installCustomerDropDown(CustomerDropDown::Hooks hooks, QWidget *codeBox = nullptr);
    // The hooks of the order's and the return's name box: leaving it runs edcsExit(), Enter
    // goes on to the address.
    CustomerDropDown::Hooks salesCustomerHooks();
    // Whether the name box was last filled by loading a stored bill (leaving it then is no
    // customer entry); asking ends the state.
    bool takeCustomerBoxLoaded() { return customerDropDown_ && customerDropDown_->takeLoaded(); }
    // The floating recent-prices panel pjinqijiage over the grid; moving to a line shows its
    // product's prices.
    void installRecentPrices();
    // The list of a header combo box: an editable box keeps the text it shows, a pick list
    // without free text shows its first item (none when empty).
    void fillHeaderList(const char *control, const QStringList &items);
    // Items of the "更多..." menu that run status commands on the bill on screen, after a
    // separator.
    struct StatusMenuItem {
        const char *name;
        const char *caption;
        BillStatusCommand command;
    };
    void addStatusMenuItems(std::initializer_list<StatusMenuItem> items);
    // The order in which Enter (and Tab) go through the header controls, then on to the grid.
    void setEnterOrder(std::initializer_list<const char *> controls);
    Db &db() const;
    QToolButton *titleButton(const QString &name) const;
    QToolButton *addTitleButton(const char *name, const QString &caption, const QString &hint,
                                const char *before = nullptr);
    QGridLayout *headerGrid() const { return headerGrid_; }
    // Places a widget at the right end of a header row, shown with the row's band.
    void addHeaderRowEnd(QWidget *widget, int row, int band);
    // A header widget a parameter switches off stays hidden whichever bands are shown.
    void switchHeaderWidget(QWidget *widget, bool on);
    // Takes a header control with its label out of the header panel into `row` (a bottom bar or
    // tool strip of the kind's window).
    void moveHeaderField(const char *control, QLayout *row);
    // The bars the order and the return put around the grid: the bottom bar `pfunction` (maker
    // on the left, salesperson at the right end) and the tool strip `ptools` with the barcode
    // box `ptiaoma` (its search button, the product picker button, Enter in the box searching);
    // the bill number marked, no header-texts item, and re-open and void at the menu's end.
    struct SalesBars {
        QFrame *function = nullptr;
        QFrame *tools = nullptr;
        QFrame *barcode = nullptr;
    };
    SalesBars buildSalesBars();
    // As the order or the return is shown: the search box takes barcodes when the barcode
    // parameter is on (then the tool strip shows), three header rows, the bottom bar with the
    // panels the parameters switch on.
    void showSalesBars(QFrame *tools, QWidget *recentPrices);
    // 快捷录入产品: the product picker (also in view mode), each pick a new line.
    void spselectproductClick();
    // The barcode box: a code as long as the shortest barcode adds its product as a line.
    void sbsearchClick();
    // The receipt panel's grid: label/control pairs, two a row.
    QGridLayout *receiptLayout() const { return receiptLayout_; }
    // The trimmed customer name of the header ("" when the kind has none).
    QString customerName() const;
    // Runs a handler; an error is reported in a message box and the window goes on.
    void guarded(const std::function<void()> &f);
    int defaultRowCount() const;
    void renumberLines();
    // The row stands for no stored line any more: no key, and no stored bill id or line number
    // in its hidden cells.
    void forgetStoredLine(int row);

    void showEvent(QShowEvent *event) override;
    // Closing a bill with typed, unsaved work asks first.
    void closeEvent(QCloseEvent *event) override;
    // Enter moves on to the next control, as Tab does; Escape does not close the bill.
    void keyPressEvent(QKeyEvent *event) override;
    // The status and print stamp as stored, after a print.
    void showStoredPrintStamp();
    // The stored bill on screen as loaded or last saved: its commands and prints act on it only.
    ShownBill shownBill() const;
    // The bills the lines on screen take lines over from, as the window got them (an import's
    // pick dialog listed them): the save asks whether each is still stored so.
    void setQuotedBills(const std::vector<ShownBill> &bills) { quoted_ = bills; }
    // What every import does with the lines it brings: they replace the lines on screen, at the
    // top of a grid laid out as a new bill's (layOutLines), so the user finds a new bill's empty
    // lines below them to type into. `write(row, i)` writes line i (from 0) into its row (from
    // 1); `quoted` are the bills they take lines over from, as the pick dialog listed them. The
    // totals follow.
    void takeImportedLines(int count, const std::function<void(int row, int index)> &write,
                           const std::vector<ShownBill> &quoted);

private:
    void buildTitleBar();
    void buildHeader();
    void buildGrid();
    void buildBottom();
    void buildMenus();
    QWidget *makeControl(const HeaderFieldDef &def);
    void setControlText(const HeaderFieldDef &def, const QString &text);
    QString controlText(const HeaderFieldDef &def) const;
    void applyEditState(bool edit);
    // The bill as typed: header, lines and receipt panel.
    QString typedWork() const;
    // Before the bill on screen is dropped: true when nothing was typed since it was loaded or
    // saved, or the user saved it or chose not to.
    bool mayDropTypedWork();
    void resetHeaderForNewBill();
    void moveToBill(int kind, const char *noneMessage);
    void printBill(bool preview);
    bool lineCommandAllowed();
    // The line grid's own keys: Enter through a line to the next, Down past the last line.
    bool advgridNavigationKey(int key, Qt::KeyboardModifiers modifiers);
    void enterInGrid();
    // Empties the line grid and lays it out as a new bill's: `lines` rows for lines, then the
    // empty lines of a new bill (DefRowCount rows, the caption row counted), every row numbered.
    void layOutLines(int lines);
    // A click below the last row: typing there starts a new line in the clicked column (or where
    // Enter starts a line), in the first empty row after the last line that holds anything, a
    // row added when there is none. A line that holds something is never made current by it.
    void clickBelowLines(int col);
    // The column a new line is typed from: the product code, else the product name, else the
    // first column shown.
    int lineStartCol() const;
    // No cell of the row holds a text, and it stands for no stored line.
    bool isEmptyLine(int row) const;
    // Makes a cell of the current line current, when the user can see its column.
    void moveToLineCell(int col);
    // The selected block of lines (the current line when nothing else is selected).
    std::pair<int, int> selectedLines() const;
    void selectLines(int top, int bottom);
    // The stock on hand of a line's product (double click on a line).
    void showLineStock(int row);
    void setTitlePicture(const QPixmap &picture);
    void applySaved(const BillSaveResult &result);
    // The barcode box's signals, when the kind's header has one.
    void connectBarcodeBox();

    const BillTraits &traits_;
    CustomerDropDown *customerDropDown_ = nullptr;
    // The number and save stamp of the stored bill on screen, as loaded or last saved: the save
    // refuses when the bill under l_InterID is no longer that one.
    QString loadedBillNo_;
    QString loadedStamp_;
    // The bills the lines take lines over from, as loaded with the bill or imported.
    std::vector<ShownBill> quoted_;
    std::vector<HeaderFieldDef> header_;
    std::map<QString, QWidget *> controls_;              // by objectName
    std::map<QString, const HeaderFieldDef *> byColumn_; // by lower-case column
    QGridLayout *headerGrid_ = nullptr;
    QGridLayout *receiptLayout_ = nullptr;
    int rowEndColumn_ = 0;
    std::vector<std::pair<QWidget *, int>> headerRowWidgets_; // widget, band
    QSet<QWidget *> switchedOff_;
    bool shown_ = false;
    bool prepared_ = false;
    BarcodeScan barcodeScan_;
    UnsavedWork work_{[this] { return typedWork(); }};
};

// The floating recent-prices panel pjinqijiage ("近5次售价") over `grid`, hidden, with its label
// l5price in small print and room for five dated prices, an empty line and the ratio. It keeps to
// the grid's lower right corner as the grid is resized.
QGroupBox *NewRecentPricesPanel(QWidget *grid, QLabel *&label);
// Puts the panel in its grid's lower right corner (as a window is shown).
void PlaceRecentPricesPanel(QWidget *panel);

// Opens a stored bill in its editor, modally (through ModalDialogs), as the bill lists and the
// report drill-downs do: refused with the permission message when the user lacks the kind's open
// right. The editor is deleted afterwards. False when refused.
bool OpenBillEditor(TfrmBillEditor *editor, const QString &interId);

} // namespace vorda
