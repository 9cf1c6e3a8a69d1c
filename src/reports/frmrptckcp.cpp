/*
 * Builds four stock report windows on the shared summary base: a receipt, issue and balance
 * summary, a goods-in or goods-out tally, and a stock level alarm. StockReportWindow turns a Def
 * and a view factory into the base's definition, and gives every view closure one shared Controls
 * record. Each window's constructor runs after the base is built, then creates its option widgets
 * and stores them in that record. So closures the base may call during its own layout must cope
 * with missing widgets, while the row fetchers read the widgets directly at search time.
 */
#include "reports/frmrptckcp.h"

#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/SysParas.h"
#include "reports/ProductReport.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/DateRangeEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace vorda {

namespace {

// Font colour for alarm figures beyond their limit and the stock beside them; other figures are
// reset to black.
const QColor kMarkColor(0, 0, 255);

// An option of a window, unticked while the window is still making it (the base lays out the
// grid before).
bool ticked(const QCheckBox *box)
{
    // A null box counts as unticked, so column lists built during the base's layout see the
    // default options.
    return box && box->isChecked();
}

QLabel *newLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QCheckBox *newCheckBox(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QCheckBox(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The widths the windows give their columns, column 0 the row numbers (every column: the fill
// measures none, ownWidths), each widened to the whole of its total; hidden ones stay hidden.
void setWidths(DataGrid &grid, const std::vector<int> &widths)
{
    // Measures with the grid's own font so the footer totals fit the text as drawn.
    const QFontMetrics metrics(grid.font());
    const int footer = grid.footerRow();
    // Columns past the end of widths keep whatever width they already have.
    for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        // The footer's margins and the cell's frame.
        const int total = footer > 0 ? metrics.horizontalAdvance(grid.cells(c, footer)) + 10 : 0;
        // For example, a width of 70 with a footer total measuring 85 becomes 95; with no footer
        // row (footerRow not above 0) the given width stands.
        grid.setColWidth(c, std::max(widths[c], total));
    }
}

// The product filters: names, and sizes narrowed by the name typed.
std::vector<ReportKeyField> productFilters(ReportTable table)
{
    // Order matters: the base exposes these as filterCombos 0 and 1, and each view reads them as
    // f.value(0) and f.value(1). Only the name filter has a second function, which lists the sizes
    // for the name typed; the size filter leaves it empty.
    return {
        {QStringLiteral("edxinghao"), QStringLiteral("lxinghao"), QStringLiteral("产品名称:"),
         [table](Db &db) { return ProductReportQuery(db, table).names(); },
         [table](Db &db, const QString &name) {
             return ProductReportQuery(db, table).guigesOfNames(name);
         }},
        {QStringLiteral("edguige"),
         QStringLiteral("lguige"),
         QStringLiteral("规格:"),
         [table](Db &db) { return ProductReportQuery(db, table).guiges(); },
         {}},
    };
}

} // namespace

// --- the types drop-down ---

StockTypeCheckList::StockTypeCheckList(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("cmbStock"));
    setPopupMode(QToolButton::InstantPopup);
    setMinimumWidth(120);
    // The menu is owned by the button and holds one checkable action per bill type.
    menu_ = new QMenu(this);
    setMenu(menu_);
    updateText();
}

void StockTypeCheckList::setItems(const std::vector<StockBillTypeItem> &items)
{
    // Rebuilding the menu drops every tick, so the text is recomputed from the fresh, all-unticked
    // actions.
    items_ = items;
    menu_->clear();
    for (const StockBillTypeItem &item : items_) {
        QAction *a = menu_->addAction(item.name);
        a->setCheckable(true);
        // Every tick or untick refreshes the button caption at once.
        connect(a, &QAction::toggled, this, &StockTypeCheckList::updateText);
    }
    updateText();
}

std::vector<bool> StockTypeCheckList::ticked() const
{
    // One flag per menu action, in menu order, which matches items_ because setItems adds exactly
    // one action per item.
    std::vector<bool> on;
    for (const QAction *a : menu_->actions())
        on.push_back(a->isChecked());
    return on;
}

void StockTypeCheckList::setTicked(int item, bool on)
{
    const QList<QAction *> actions = menu_->actions();
    // Out-of-range indexes are ignored rather than asserted.
    if (item >= 0 && item < actions.size())
        actions[item]->setChecked(on);
}

void StockTypeCheckList::updateText()
{
    setText(StockTypesText(items_, ticked()));
}

// --- what the windows share ---

StockReportWindow::StockReportWindow(const Def &def, const ViewOf &view, QWidget *parent,
                                     std::shared_ptr<Controls> controls)
    : TfrmReportSummary(
          [&] {
              ReportSummaryDef s;
              s.formClass = def.formClass;
              s.title = def.title.trimmed();
              // Keeps the title's leading spaces as the indent, e.g. " 产品收发存汇总表" gives an indent
              // of one space and the trimmed title.
              s.titleIndent = def.title.left(def.title.indexOf(s.title));
              s.exportRight = def.exportRight;
              s.filters = productFilters(def.keyTable);
              // The base is initialised before controls_, so controls here is still the caller's
              // pointer and the view shares the same record.
              s.views = {view(controls)};
              s.dated = def.dates;
              s.toDateName = QStringLiteral("dtpto");
              s.quickDatesName = QStringLiteral("spkuaijie");
              s.allQuickDates = def.allQuickDates;
              s.searchOnEnterInTo = true;
              s.waitCursor = false;
              s.filtersBelowTitle = true;
              if (def.fillLists)
                  s.fillLists = [fill = def.fillLists, controls] { fill(*controls); };
              return s;
          }(),
          parent),
      controls_(std::move(controls))
{
    // Names first, sizes second, as productFilters lists them.
    edxinghao = filterCombos.at(0);
    edguige = filterCombos.at(1);
    // Narrower than the other reports' filters: beside the period they must leave the dates
    // whole in the narrowest window.
    for (QComboBox *combo : {edxinghao, edguige})
        combo->setMinimumWidth(120);
    // The named members alias the base's end-date and quick-date widgets; nothing new is created.
    dtpto = dtpend;
    spkuaijie = spb;
}

void StockReportWindow::addOption(QWidget *option)
{
    option->setParent(barRow()->parentWidget());
    // options_ counts the options added so far, so the options appear at the front of the bar row
    // in the order added.
    barRow()->insertWidget(options_++, option);
}

void StockReportWindow::showEvent(QShowEvent *event)
{
    TfrmReportSummary::showEvent(event);
    // Focus is set on the first show only; later shows leave the user's focus alone.
    if (!focused_) {
        focused_ = true;
        (dtpfrom->isVisibleTo(this) ? static_cast<QWidget *>(dtpfrom) : edxinghao)->setFocus();
    }
}

// --- receipt, issue and balance summary ---

namespace {

// Figures as the summary worked them out (texts), each pair under its group caption.
std::vector<ReportGridColumn> flowColumns()
{
    using C = ReportGridColumn;
    // Four text columns plus four groups of quantity and amount make twelve data columns.
    std::vector<C> columns = {{"产品描述"}, {"产品名称"}, {"规格"}, {"单位", C::Centred}};
    for (const char *group : {"上期结存", "本期收入", "本期发出", "本期结存"})
        for (const auto &[caption, kind] :
             {std::pair{"数量", C::Qty}, std::pair{"金额", C::Amount}}) {
            C c{QString::fromUtf8(caption), kind, true};
            c.group = QString::fromUtf8(group);
            columns.push_back(std::move(c));
        }
    return columns;
}

ReportView flowView(std::shared_ptr<const StockReportWindow::Controls> controls)
{
    ReportView v;
    // Both product filters apply.
    v.filters = {0, 1};
    v.columns = flowColumns();
    v.labelColumn = 2;
    v.rows = [controls](Db &db, const DateRange &range, const QStringList &f, const auto &row) {
        for (const QStringList &texts :
             StockFlowTexts(StockFlowSummary(db, range, f.value(0), f.value(1)), SysParas.qtyround,
                            SysParas.jineround, controls->cb11->isChecked())) {
            ReportRow r;
            r.cells.assign(texts.begin(), texts.end());
            row(std::move(r));
        }
    };
    v.ownWidths = true;
    v.afterFill = [](DataGrid &grid) {
        // Thirteen widths: the row-number column and the twelve from flowColumns.
        setWidths(grid, {30, 100, 100, 100, 35, 70, 70, 70, 70, 70, 70, 70, 70});
    };
    return v;
}

} // namespace

TfrmRptCKCP01::TfrmRptCKCP01(QWidget *parent)
    : StockReportWindow({QStringLiteral("TfrmRptCKCP01"),
                         QStringLiteral(" 产品收发存汇总表"),
                         135013,
                         ReportTable::Stock,
                         true,
                         false,
                         {}},
                        flowView, parent)
{
    // The box is stored in the window and in the shared record, where flowView's fetcher reads it
    // at each search.
    cb11 = controls_->cb11 =
        newCheckBox(QStringLiteral("不显示：没有发生额（数量和金额都没有发生额）"), "cb11", this);
    // Ticked by default, so rows without movement are hidden on the first search.
    cb11->setChecked(true);
    addOption(cb11);
}

// --- goods in and goods out ---

namespace {

// The colour and store flags set the fourth field of the colour, store and location columns, so
// the layout follows the ignore options.
std::vector<ReportGridColumn> goodsColumns(bool ignoreColour, bool ignoreStore)
{
    using C = ReportGridColumn;
    return {{"产品描述"},
            {"产品名称"},
            {"规格"},
            {"单位", C::Centred},
            {"颜色", C::Text, false, ignoreColour},
            {"仓库", C::Text, false, ignoreStore},
            {"仓位", C::Text, false, ignoreStore},
            {"数量", C::Qty, true},
            {"金额", C::Amount, true}};
}

StockReportWindow::ViewOf goodsView(StockDirection direction)
{
    return [direction](std::shared_ptr<const StockReportWindow::Controls> controls) {
        ReportView v;
        v.filters = {0, 1};
        v.labelColumn = 2;
        // Uses ticked() because the base may ask for columns before cb21 and cb22 exist.
        v.liveColumns = [controls] {
            return goodsColumns(ticked(controls->cb21), ticked(controls->cb22));
        };
        v.rows = [controls, direction](Db &db, const DateRange &range, const QStringList &f,
                                       const auto &row) {
            StockTypeCheckList &list = *controls->cmbStock;
            // The bill types counted come from the direction and the current ticks, matched by
            // position to the items.
            const std::vector<int> types =
                StockTypesToCount(direction, list.items(), list.ticked());
            // Refreshes the caption with the ticks used in this search.
            list.updateText();
            const StockGoodsOptions options{controls->cb21->isChecked(),
                                            controls->cb22->isChecked()};
            for (ReportRow &r :
                 StockGoodsSummary(db, direction, types, range, f.value(0), f.value(1), options))
                row(std::move(r));
        };
        v.ownWidths = true;
        v.afterFill = [](DataGrid &grid) {
            // Ten widths: the row-number column and the nine goods columns.
            setWidths(grid, {30, 100, 100, 100, 35, 35, 70, 35, 80, 80});
        };
        return v;
    };
}

} // namespace

TfrmRptCKCP02::TfrmRptCKCP02(StockDirection direction, QWidget *parent)
    : StockReportWindow({direction == StockDirection::In ? QStringLiteral("TfrmRptCKCP02")
                                                         : QStringLiteral("TfrmRptCKCP03"),
                         direction == StockDirection::In ? QStringLiteral(" 产品进仓统计表")
                                                         : QStringLiteral(" 产品出仓统计表"),
                         direction == StockDirection::In ? 135113 : 135213, ReportTable::Stock,
                         true, true,
                         [direction](const Controls &c) {
                             c.cmbStock->setItems(StockBillTypeItems(frmData->db(), direction));
                         }},
                        goodsView(direction), parent)
{
    auto *types = new QWidget(this);
    types->setObjectName(QStringLiteral("pstocktype"));
    auto *typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->addWidget(newLabel(direction == StockDirection::In ? QStringLiteral("进仓类型:")
                                                                : QStringLiteral("出仓类型:"),
                                "lstocktype", types));
    cmbStock = controls_->cmbStock = new StockTypeCheckList(types);
    typeRow->addWidget(cmbStock);
    cb21 = controls_->cb21 = newCheckBox(QStringLiteral("忽略：颜色"), "cb21", this);
    cb22 = controls_->cb22 = newCheckBox(QStringLiteral("忽略：仓库、仓位"), "cb22", this);
    for (QWidget *option : {static_cast<QWidget *>(types), static_cast<QWidget *>(cb21),
                            static_cast<QWidget *>(cb22)})
        addOption(option);
}

// --- stock level alarm ---

namespace {

StockAlarmMode alarmMode(const QComboBox *edxx)
{
    // Index 0, or no combo yet, means below the minimum; any other index means above the maximum.
    return !edxx || edxx->currentIndex() == 0 ? StockAlarmMode::BelowMinimum
                                              : StockAlarmMode::AboveMaximum;
}

ReportView alarmView(std::shared_ptr<const StockReportWindow::Controls> controls)
{
    ReportView v;
    v.filters = {0, 1};
    v.footer = false;
    v.ownWidths = true;
    // Its one grouping (the stock totals by name and size) walks their table in its key order on
    // SQLite and hashes a few thousand groups in a megabyte or two on PostgreSQL, the same plan
    // in any work memory; nothing is sorted. Without the scopes a search spares their
    // statements (three on SQLite, two on PostgreSQL).
    v.grouping = false;
    v.liveColumns = [controls] {
        using C = ReportGridColumn;
        // The mode picks the limit column: below minimum sets the fourth field false on the
        // minimum column and true on the maximum, and above maximum the reverse.
        const bool below = alarmMode(controls->edxx) == StockAlarmMode::BelowMinimum;
        return std::vector<C>{{"产品名称"},
                              {"规格"},
                              {"单位", C::Centred},
                              {"最低库存量", C::Qty, false, !below},
                              {"最高库存量", C::Qty, false, below},
                              {"即时库存量", C::Qty}};
    };
    v.rows = [controls](Db &db, const DateRange &, const QStringList &f, const auto &row) {
        for (const StockAlarmRow &a :
             StockAlarm(db, alarmMode(controls->edxx), f.value(0), f.value(1))) {
            ReportRow r;
            // Cells follow the column order, so grid columns 4, 5 and 6 hold minimum, maximum and
            // stock.
            r.cells = {a.xinghao, a.guige, a.unit, a.minStock, a.maxStock, a.stock};
            row(std::move(r));
        }
    };
    // The marking reads the figures as displayed: beyond the limit, the limit and the stock
    // bold italic blue; every other figure normal black.
    v.afterFill = [controls](DataGrid &grid) {
        // Seven widths: the row-number column and the six alarm columns.
        setWidths(grid, {30, 150, 150, 45, 120, 120, 120});
        // The views learn of the new looks once, not cell by cell.
        const DataGrid::UpdateScope update(grid);
        const StockAlarmMode mode = alarmMode(controls->edxx);
        // Grid column of the limit the mode checks: 4 for the minimum, 5 for the maximum.
        const int limit = mode == StockAlarmMode::BelowMinimum ? 4 : 5;
        // Row 0 is the header; data rows run from 1.
        for (int r = 1; r <= grid.lastDataRow(); ++r) {
            if (grid.cells(6, r).isEmpty())
                continue; // the empty row of an empty result
            const bool marked = StockAlarmMarked(mode, grid.cells(limit, r), grid.cells(6, r));
            // All three figure columns are rewritten on every row, so marks from an earlier search
            // in the other mode are cleared.
            for (int c = 4; c <= 6; ++c) {
                const bool mark = marked && (c == limit || c == 6);
                grid.setCellFont(c, r, mark, mark);
                grid.setCellColor(c, r, QColor(), mark ? kMarkColor : QColor(Qt::black));
            }
        }
    };
    return v;
}

} // namespace

TfrmRptCKCP04::TfrmRptCKCP04(QWidget *parent)
    : StockReportWindow({QStringLiteral("TfrmRptCKCP04"),
                         QStringLiteral("  产品库存存货警戒"),
                         135313,
                         ReportTable::Products,
                         false,
                         false,
                         {}},
                        alarmView, parent)
{
    edxx = controls_->edxx = new QComboBox(this);
    edxx->setObjectName(QStringLiteral("edxx"));
    edxx->addItems({QStringLiteral("低于最低库存"), QStringLiteral("高于最高库存")});
    // Index 0 is the below-minimum mode, the same one alarmMode assumes before the combo exists.
    edxx->setCurrentIndex(0);
    // The option sits with the product filters rather than in the bar row, as this report has no
    // dates.
    filterRow()->addWidget(newLabel(QStringLiteral("警戒选项:"), "lxx", this));
    filterRow()->addWidget(edxx);
}

} // namespace vorda
