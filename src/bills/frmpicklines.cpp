/*
 * Implements the pick dialog base. The constructor builds the title panel, the filter panel and
 * the grid, and it wires the commands through ReportErrors. On the first show, FormShow loads the
 * names for the filter box and chooses this month on the quick-date button. Each refresh lays the
 * grid out through the kind's layoutGrid, moves the tick and open-quantity columns, gets the lines
 * from the kind's listLines and hands them to fillLines. fillLines keeps the lines in a shared
 * PickCells that the grid model reads cell by cell. Import reads the ticked rows back from the
 * grid's cells and closes the dialog with bOK set.
 */
#include "bills/frmpicklines.h"

#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/SysParas.h"
#include "lists/BillList.h"
#include "lists/ReportRows.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"
#include "ui/SearchField.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vorda {

namespace {

// The width floor that the constructor, resizeEvent and FormShow all enforce.
constexpr int kMinWidth = 920;
// The width the tick column gets on every fill, whatever the layout gave it.
constexpr int kCheckWidth = 45;
// Room for a quantity; a wider caption widens it.
constexpr int kOpenQtyWidth = 64;
// TColor numbers of the subtotal rows (RGB 255, 128, 255) and the footer (RGB 244, 198, 216).
constexpr int kSubtotalColor = 16744703;
constexpr int kFooterColor = 14206708;

const char *const kNothingTicked = "选择一个或几个产品，才可以进行引入！";
const char *const kTwoCustomers =
    "所选择的产品属于不同的客户，必须选择相同客户的产品才可以进行引入！";

// Maps a PickSum subtotalMask kind to a system rounding mask: 1 is quantity, 2 is price, 4 is
// weight, and anything else (3, amount) gets the amount mask. Kind 0 never reaches this function,
// because fillLines gives those sums an empty mask.
QString maskOf(int kind)
{
    switch (kind) {
    case 1:
        return SysParas.qtyround;
    case 2:
        return SysParas.priceround;
    case 4:
        return SysParas.weighrround;
    default:
        return SysParas.jineround;
    }
}

// A flat, text-only button for the title panel. The minimum width of 64 keeps short captions from
// shrinking the button.
QToolButton *titleButton(const char *name, const QString &caption, const QString &hint,
                         QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    return b;
}

} // namespace

// Passes the decimal text of the number through ColorFromText. When that yields nothing, the
// result is an invalid default QColor.
QColor ColorFromTColor(int tcolor)
{
    const std::optional<Rgb> rgb = ColorFromText(QString::number(tcolor));
    return rgb ? QColor(rgb->r, rgb->g, rgb->b) : QColor();
}

TfrmPickLines::TfrmPickLines(const PickDialogDef &def, QWidget *parent) : QDialog(parent), def_(def)
{
    setObjectName(QString::fromLatin1(def_.objectName));
    setWindowTitle(QString::fromUtf8(def_.caption));
    setModal(true);
    setMinimumWidth(kMinWidth);
    resize(kMinWidth, 560);

    // Title panel: the title at the left, the three commands at the right.
    pResult = new QLabel(QString::fromUtf8(def_.title), this);
    pResult->setObjectName(QStringLiteral("pResult"));
    pResult->setFixedHeight(44);
    pResult->setStyleSheet(QStringLiteral(
        "#pResult { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6f9, "
        "stop:1 #dfe4ec); border-bottom: 1px solid #b9c2cf; color: #1c3b6e; }"));
    {
        // The title is drawn bold at 1.3 times its font size. The buttons placed on pResult would
        // inherit this font as its children, so the loop below gives each of them the dialog's
        // font again.
        QFont big = pResult->font();
        big.setPointSizeF(big.pointSizeF() * 1.3);
        big.setBold(true);
        pResult->setFont(big);
    }
    spImport = titleButton("spImport", QStringLiteral("引入(&I)"),
                           QString::fromUtf8(def_.importHint), pResult);
    sprefresh =
        titleButton("sprefresh", QStringLiteral("刷新(&R)"), QStringLiteral("刷新"), pResult);
    spExit = titleButton("spExit", QStringLiteral("退出(&E)"), QStringLiteral("退出此引入界面"),
                         pResult);
    auto *titleRow = new QHBoxLayout(pResult);
    titleRow->setContentsMargins(0, 4, 8, 4);
    titleRow->setSpacing(4);
    titleRow->addStretch(1);
    for (QToolButton *b : {spImport, sprefresh, spExit}) {
        b->setFont(font());
        titleRow->addWidget(b);
    }

    // Filter panel: the filter box, the two dates and the quick dates.
    Panel22 = new QFrame(this);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    auto *filterLabel = new QLabel(QString::fromUtf8(def_.filterLabel), Panel22);
    filterLabel->setObjectName(QStringLiteral("lfilter"));
    // The combo box takes its objectName from the kind's definition, for example edsearchcontent
    // or edcs.
    filterBox = NewSearchField(Panel22, QString::fromLatin1(def_.filterName));
    filterBox->setToolTip(QString::fromUtf8(def_.filterHint));
    filterBox->setMinimumWidth(260);
    filterLabel->setBuddy(filterBox);
    auto *dates = new DateRangeEdit(Panel22);
    // These are the range editor's own date fields. Every refresh reads the period from them.
    dtpfrom = dates->from();
    dtpend = dates->to();
    spb = new QuickDateButton(dates, QuickDateButton::Items::Short, Panel22);
    auto *filterRow = new QHBoxLayout(Panel22);
    filterRow->setContentsMargins(6, 4, 6, 4);
    filterRow->setSpacing(4);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filterBox, 1);
    filterRow->addSpacing(8);
    filterRow->addWidget(dates);
    filterRow->addWidget(spb);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setAlignFromSettings(true);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setFooterVisible(true);

    pmgrid = new QMenu(this);
    pmgrid->setObjectName(QStringLiteral("pmgrid"));
    sbexcel = pmgrid->addAction(QStringLiteral("导出EXCEL"));
    sbexcel->setObjectName(QStringLiteral("sbexcel"));
    advgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the coordinates of the grid's viewport, so it is mapped from the
    // viewport to global coordinates before the menu pops up.
    connect(advgrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmgrid->popup(advgrid->viewport()->mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pResult);
    layout->addWidget(Panel22);
    layout->addWidget(advgrid, 1);

    // Refresh, a picked quick date and Enter in the filter box all end in sprefreshClick; Enter
    // goes through the overridable filterReturnPressed. Exit is the only command not wrapped in
    // ReportErrors.
    connect(sprefresh, &QToolButton::clicked, this,
            [this] { ReportErrors(this, [this] { sprefreshClick(); }); });
    connect(spImport, &QToolButton::clicked, this,
            [this] { ReportErrors(this, [this] { spImportClick(); }); });
    connect(spExit, &QToolButton::clicked, this, [this] { spExitClick(); });
    connect(sbexcel, &QAction::triggered, this,
            [this] { ReportErrors(this, [this] { sbexcelClick(); }); });
    connect(spb, &QuickDateButton::picked, this,
            [this] { ReportErrors(this, [this] { sprefreshClick(); }); });
    connect(filterBox->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { ReportErrors(this, [this] { filterReturnPressed(); }); });
}

TfrmPickLines::~TfrmPickLines() = default;

void TfrmPickLines::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // shown_ makes FormShow run on the first show only. A later show keeps the current list and
    // filter.
    if (shown_)
        return;
    shown_ = true;
    ReportErrors(this, [this] { FormShow(); });
}

void TfrmPickLines::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Any resize below kMinWidth is undone by restoring the width to 920 while keeping the height.
    if (width() < kMinWidth)
        resize(kMinWidth, height());
}

void TfrmPickLines::FormShow()
{
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    Db &db = frmData->db();
    // Only names of rows that have a parent and are not hidden are loaded, each once and sorted.
    Query q = db.query(QStringLiteral(
        "select distinct fname from picuslink where FParentID<>0 and FHide=0 order by fname"));
    QStringList names;
    while (q.next())
        names << q.text(0);
    // The text the user typed is saved before the item list is replaced and put back afterwards,
    // so it survives the reload.
    const QString typed = filterBox->currentText();
    filterBox->clear();
    filterBox->addItems(names);
    filterBox->setEditText(typed);
    spb->choose(QuickDate::ThisMonth);
}

void TfrmPickLines::filterReturnPressed()
{
    sprefreshClick();
}

void TfrmPickLines::sprefreshClick()
{
    Db &db = frmData->db();
    // The layout comes first because everything after it finds columns by field name in the fresh
    // layout. The filter text is trimmed before the kind sees it.
    layoutGrid(db);
    bringPickColumnsIntoView();
    fillLines(listLines(db, {dtpfrom->date(), dtpend->date()}, filterBox->currentText().trimmed()));
}

void TfrmPickLines::bringPickColumnsIntoView()
{
    DataGrid &g = *advgrid;
    // A FindGridCol result of 0 or less means the field is missing, since column 0 holds the row
    // numbers. Each step below is skipped in that case.
    const auto col = [&g](const char *field) { return FindGridCol(g, QString::fromLatin1(field)); };
    // Before the first column the user sees (hidden ones, the ids, stay where they are).
    if (const int check = col(def_.checkField); check > 0) {
        // Example: if columns 1 and 2 have width 0 and the tick column is 7, first becomes 3 and
        // the tick column moves to 3. If the tick column already is the first visible column,
        // nothing moves.
        int first = 1;
        while (first < g.colCount() && (first == check || g.colWidth(first) == 0))
            ++first;
        if (first < check)
            g.moveColumn(check, first);
    }
    // Each right after the one before it, the first after the anchor.
    const char *after = def_.openQtyAfter;
    for (const char *field : def_.openQtyFields) {
        // Both positions are looked up again for each field, because every earlier move shifts the
        // columns.
        const int anchor = col(after);
        const int c = col(field);
        if (anchor <= 0 || c <= 0)
            continue;
        if (c > anchor + 1)
            g.moveColumn(c, anchor + 1);
        else if (c < anchor)
            g.moveColumn(c, anchor);
        // The position is read again after the move so that the width is set on the column that
        // now holds the field.
        const int at = col(field);
        // The width is the caption's text width in the header font plus 16, and never less than
        // kOpenQtyWidth. Example: a caption 70 pixels wide gives 86. The column is only ever
        // widened.
        const int width = std::max(
            kOpenQtyWidth,
            QFontMetrics(g.horizontalHeader()->font()).horizontalAdvance(g.cells(at, 0)) + 16);
        if (g.colWidth(at) < width)
            g.setColWidth(at, width);
        // The next open-quantity field is placed after this one, so the fields keep their listed
        // order.
        after = field;
    }
}

namespace {

// The texts of a filled pick grid: the listing as the kind gave it and, per grid row, the line
// it shows or the bill whose subtotal it is. A cell is looked up when the grid shows, exports or
// reads it, so no text is copied into the grid.
struct PickCells {
    PickListing listing;
    // Sized to the grid's column count. Column 0 is never mapped.
    std::vector<int> fieldOfCol; // grid column -> field of the listing (-1: none)
    // These stay 0 when the layout lacks the field, and text() then treats no column as the id or
    // label column.
    int interCol = 0;
    int labelCol = 0;
    // Holds 1 for each column of billHeaderFields. Such cells are empty on every row whose
    // laterLine is set.
    std::vector<char> headerCol; // by grid column: cleared on a bill's later lines
    struct Row {
        int line = -1;     // the listed line; -1 for a subtotal row or the empty row
        int subtotal = -1; // index into subtotals
        // True for each line after its bill's first line.
        bool laterLine = false;
    };
    std::vector<Row> rows; // grid rows 1..
    // The subtotal rows: the columns and masks of their sums, and each row's sums.
    std::vector<int> subtotalCols;
    std::vector<QString> subtotalMasks;
    // A flat array. Example: with two subtotal columns, the second sum of subtotal 3 sits at 3*2+1
    // = 7.
    std::vector<double> subtotalSums; // subtotal n's at n * subtotalCols.size()

    int field(int col) const
    {
        return col >= 0 && col < static_cast<int>(fieldOfCol.size()) ? fieldOfCol[size_t(col)] : -1;
    }

    QString text(int col, int row) const
    {
        // Row 0 and any row past the listed ones get no text from this source.
        if (row < 1 || row > static_cast<int>(rows.size()))
            return QString();
        const Row &r = rows[size_t(row) - 1];
        if (r.line < 0) {
            if (r.subtotal < 0)
                return QString();
            // The "本单小计" label appears only when the layout has a label column.
            if (col == labelCol && labelCol > 0)
                return QStringLiteral("本单小计");
            const size_t n = subtotalCols.size();
            for (size_t k = 0; k < n; ++k) {
                if (subtotalCols[k] != col)
                    continue;
                const double v = subtotalSums[size_t(r.subtotal) * n + k];
                // A sum of zero shows as an empty cell rather than a formatted 0.
                return v != 0 ? FormatFloat(subtotalMasks[k], v) : QString();
            }
            return QString();
        }
        // Column 0 numbers the grid rows, counting the subtotal rows too.
        if (col == 0)
            return QString::number(row);
        if (r.laterLine && col < static_cast<int>(headerCol.size()) && headerCol[size_t(col)])
            return QString();
        const int f = field(col);
        const QString cell = f >= 0 ? listing.cell(size_t(r.line), f) : QString();
        // When the listing has no text for the id column, the cell falls back to the line's bill
        // id, so GetCheckedInterIDs always finds an id there.
        if (col == interCol && cell.isEmpty())
            return listing.interId(size_t(r.line));
        return cell;
    }
};

} // namespace

void TfrmPickLines::fillLines(PickListing listing)
{
    DataGrid &g = *advgrid;
    DataGrid::UpdateScope update(g);
    const auto col = [&g](const char *field) { return FindGridCol(g, QString::fromLatin1(field)); };

    // Taken before the listing is moved into cells. GetCheckedEntries later looks the ticked bills
    // up here.
    listedBills_ = listing.listedBills();
    // Shared so that the grid's cell-source lambda keeps the lines alive after this call returns.
    auto cells = std::make_shared<PickCells>();
    cells->listing = std::move(listing);
    // Where each listed field goes (0: the layout does not show it).
    cells->fieldOfCol.assign(size_t(g.colCount()), -1);
    const std::vector<PickField> &fields = cells->listing.fields();
    for (int f = 0; f < static_cast<int>(fields.size()); ++f)
        if (const int c = FindGridCol(g, fields[size_t(f)].name); c > 0)
            cells->fieldOfCol[size_t(c)] = f;
    const int interCol = col(def_.interIdField);
    const int checkCol = col(def_.checkField);
    const int labelCol = col(def_.labelField);
    cells->interCol = interCol;
    cells->labelCol = labelCol;
    // A width of 0 hides the line-number column while GetCheckedEntries can still read its cells.
    if (int entryCol = col(def_.entryIdField); entryCol > 0)
        g.setColWidth(entryCol, 0);
    if (checkCol > 0)
        g.setColWidth(checkCol, kCheckWidth);
    cells->headerCol.assign(size_t(g.colCount()), 0);
    for (const char *field : def_.billHeaderFields)
        if (int c = col(field); c > 0)
            cells->headerCol[size_t(c)] = 1;
    // bill is reset at every subtotal row. all runs over every line and feeds the footer.
    struct Sum {
        int col;
        QString mask; // subtotal; empty: footer only
        bool inFooter;
        double bill = 0;
        double all = 0;
        // What the line's cell shows, as a number. A cell that a bill's later lines leave empty
        // or that only falls back to the bill's id is read from its text.
        double shown(const PickCells &cells, size_t line, int row) const
        {
            const int f = cells.field(col);
            // Listing columns are summed through shownNumber. Other columns are summed from their
            // text, so a header cell left blank on a later line adds 0, and a column that falls
            // back to the bill id sums what it shows.
            const bool fromListing =
                f >= 0 && col != cells.interCol &&
                !(col < int(cells.headerCol.size()) && cells.headerCol[size_t(col)]);
            return fromListing ? cells.listing.shownNumber(line, f)
                               : StrToNum(cells.text(col, row));
        }
    };
    std::vector<Sum> sums;
    for (const PickSum &s : def_.sums)
        if (int c = col(s.field); c > 0)
            sums.push_back({c, s.subtotalMask ? maskOf(s.subtotalMask) : QString(), s.inFooter});

    const PickListing &lines = cells->listing;
    // Example: lines of bills A, A and B give 2 bills, so 3 lines plus 2 subtotal rows make 5 data
    // rows. An empty list gives 0 data rows, or 1 with subtotalRowWhenEmpty.
    int bills = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (i == 0 || !lines.sameBill(i, i - 1))
            ++bills;
    const int dataRows =
        int(lines.size()) + (lines.empty() ? (def_.subtotalRowWhenEmpty ? 1 : 0) : bills);
    g.setFooterVisible(true);
    // The old data rows are cleared before the new row count is set.
    if (g.rowCount() > 1)
        g.clearRows(1, g.rowCount() - 1);
    // The count leaves room for row 0 and for one row past the data.
    g.setRowCount(dataRows + 2);
    cells->rows.reserve(size_t(dataRows));

    const QColor subtotalColor = ColorFromTColor(kSubtotalColor);
    for (const Sum &s : sums)
        if (!s.mask.isEmpty()) {
            cells->subtotalCols.push_back(s.col);
            cells->subtotalMasks.push_back(s.mask);
        }
    // bills + 1 also covers the bare subtotal row that an empty list may get.
    cells->subtotalSums.reserve(size_t(bills + 1) * cells->subtotalCols.size());
    int subtotals = 0;
    // A bill's sums, formatted when the row is shown.
    auto subtotal = [&](int row) {
        g.setRowColor(row, subtotalColor);
        for (Sum &s : sums) {
            if (!s.mask.isEmpty())
                cells->subtotalSums.push_back(s.bill);
            s.bill = 0;
        }
        cells->rows.push_back({-1, subtotals++, false});
    };

    // Status colours looked up once per status, not per line.
    QHash<QString, std::optional<QColor>> statusColors;
    std::optional<QColor> statusColor; // the previous line's
    int row = 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool sameBill = i > 0 && lines.sameBill(i, i - 1);
        // A change of bill closes the previous bill with its subtotal row before this line's row
        // is written.
        if (i > 0 && !sameBill)
            subtotal(row++);
        cells->rows.push_back({static_cast<int>(i), -1, sameBill});
        if (def_.colourByStatus) {
            // The colour is looked up only when the status differs from the previous line's;
            // otherwise the previous colour is reused. A status without a colour is cached as
            // empty, so its rows keep the default colour.
            if (i == 0 || !lines.sameStatus(i, i - 1)) {
                const QString status = lines.status(i);
                auto it = statusColors.find(status);
                if (it == statusColors.end()) {
                    const std::optional<Rgb> rgb = StatusRowColor(status);
                    it = statusColors.insert(
                        status,
                        rgb ? std::optional<QColor>(QColor(rgb->r, rgb->g, rgb->b)) : std::nullopt);
                }
                statusColor = *it;
            }
            if (statusColor)
                g.setRowColor(row, *statusColor);
        }
        if (checkCol > 0) {
            // Only line rows get a check box. Subtotal rows have none, which is how the ticked-row
            // readers skip them.
            g.addCheckBox(checkCol, row, false);
            g.setCellAlignment(checkCol, row, Qt::AlignCenter);
        }
        // The sums of the cells as the row shows them.
        for (Sum &s : sums) {
            const double v = s.shown(*cells, i, row);
            s.bill += v;
            s.all += v;
        }
        ++row;
    }
    // Closes the last bill. An empty list gets its bare row only when subtotalRowWhenEmpty is set.
    if (!lines.empty() || def_.subtotalRowWhenEmpty)
        subtotal(row++);
    g.gridModel()->setCellSource([cells](int c, int r) { return cells->text(c, r); });

    // The footer: the lines' sums in the decimals of the longer of the quantity and price masks.
    const int footer = g.footerRow();
    // The footer uses as many decimals as the longer of the quantity and price masks.
    g.setFloatFormat(
        QStringLiteral("%.%1f").arg(TotalDecimals(SysParas.qtyround, SysParas.priceround)));
    g.setRowColor(footer, ColorFromTColor(kFooterColor));
    for (const Sum &s : sums)
        if (s.inFooter)
            g.setCells(s.col, footer, g.formatFloat(s.all));
    if (labelCol > 0)
        g.setCells(labelCol, footer, QStringLiteral("所有合计"));
}

// A bill with several ticked lines appears once for each of those lines, so the joined ids can
// repeat.
QString TfrmPickLines::GetCheckedInterIDs() const
{
    const int interCol = FindGridCol(*advgrid, QString::fromLatin1(def_.interIdField));
    const int checkCol = FindGridCol(*advgrid, QString::fromLatin1(def_.checkField));
    if (interCol <= 0 || checkCol <= 0)
        return QString();
    QStringList ids;
    for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
        if (!advgrid->hasCheckBox(checkCol, r) || !advgrid->isChecked(checkCol, r))
            continue;
        const QString id = advgrid->cells(interCol, r).trimmed();
        if (!id.isEmpty())
            ids << id;
    }
    return ids.join(QLatin1Char(','));
}

// sInterID and sEntryID grow in parallel and in grid order. sShown gets each bill once, found in
// listedBills_ by its numeric id.
void TfrmPickLines::GetCheckedEntries()
{
    const int interCol = FindGridCol(*advgrid, QString::fromLatin1(def_.interIdField));
    const int entryCol = FindGridCol(*advgrid, QString::fromLatin1(def_.entryIdField));
    const int checkCol = FindGridCol(*advgrid, QString::fromLatin1(def_.checkField));
    if (interCol <= 0 || entryCol <= 0 || checkCol <= 0)
        return;
    for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
        if (!advgrid->hasCheckBox(checkCol, r) || !advgrid->isChecked(checkCol, r))
            continue;
        const QString id = advgrid->cells(interCol, r).trimmed();
        const QString entry = advgrid->cells(entryCol, r).trimmed();
        if (id.isEmpty() || entry.isEmpty())
            continue;
        sInterID << id;
        sEntryID << entry;
        const qint64 key = id.toLongLong();
        if (std::none_of(sShown.begin(), sShown.end(),
                         [key](const ShownBill &b) { return b.id == key; }))
            sShown.push_back(ListedBillOf(listedBills_, key, ShownIn::Pick));
    }
}

void TfrmPickLines::spImportClick()
{
    const QString ids = GetCheckedInterIDs();
    if (ids.isEmpty()) {
        Msg::error(QString::fromUtf8(kNothingTicked), this);
        return;
    }
    // The customer test runs on the bill table named by the kind. More than one distinct customer
    // among the ids refuses the import.
    if (DistinctBillCustomers(frmData->db(), QString::fromLatin1(def_.billTable),
                              ids.split(QLatin1Char(','))) > 1) {
        Msg::error(QString::fromUtf8(kTwoCustomers), this);
        return;
    }
    // The entries are collected only after both checks pass, so a refused import leaves the result
    // lists as they were.
    GetCheckedEntries();
    bOK = true;
    accept();
}

void TfrmPickLines::spExitClick()
{
    bOK = false;
    reject();
}

void TfrmPickLines::sbexcelClick()
{
    sbexcel->setEnabled(false);
    advgrid->setEnabled(false);
    // The scope guard enables the action and the grid again however the export ends.
    const auto enable = qScopeGuard([this] {
        sbexcel->setEnabled(true);
        advgrid->setEnabled(true);
    });
    TSAVEGRID request;
    request.SHEETNAME = QString::fromUtf8(def_.exportSheet);
    ExportGridToExcel(*advgrid, request, this);
}

} // namespace vorda
