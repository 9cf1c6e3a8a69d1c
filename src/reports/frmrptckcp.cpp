#include "reports/frmrptckcp.h"

#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "reports/ProductReport.h"
#include "reports/frmreportbase.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorda {

namespace {

const QColor kMarkColor(0, 0, 255);

QPushButton *newButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

QLabel *newLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Captions of row 0 and widths of a grid laid out in code, column 0 the row numbers.
struct GridColumn {
    const char *caption; // UTF-8
    int width;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

void layOut(DataGrid &grid, const std::vector<GridColumn> &columns)
{
    grid.clearMerges();
    grid.clearHeaderGroups();
    grid.setRowCount(1);
    grid.setColCount(static_cast<int>(columns.size()));
    grid.clear();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        grid.setCells(c, 0, QString::fromUtf8(columns[c].caption));
        grid.setColAlignment(c, columns[c].alignment);
        if (grid.isColumnHidden(c))
            grid.unhideColumn(c);
        grid.setColWidth(c, columns[c].width);
    }
}

// The rows from row 1 on, numbered in column 0; the grid has its rows already.
void putRows(DataGrid &grid, const std::vector<QStringList> &rows)
{
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        grid.setCells(0, r + 1, QString::number(r + 1));
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setCells(c + 1, r + 1, rows[r][c]);
    }
}

QString typedText(const QComboBox *combo)
{
    return combo->currentText().trimmed();
}

} // namespace

// --- the types drop-down ---

StockTypeCheckList::StockTypeCheckList(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("cmbStock"));
    setPopupMode(QToolButton::InstantPopup);
    setMinimumWidth(120);
    menu_ = new QMenu(this);
    setMenu(menu_);
    updateText();
}

void StockTypeCheckList::setItems(const std::vector<StockBillTypeItem> &items)
{
    items_ = items;
    menu_->clear();
    for (const StockBillTypeItem &item : items_) {
        QAction *a = menu_->addAction(item.name);
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, &StockTypeCheckList::updateText);
    }
    updateText();
}

std::vector<bool> StockTypeCheckList::ticked() const
{
    std::vector<bool> on;
    for (const QAction *a : menu_->actions())
        on.push_back(a->isChecked());
    return on;
}

void StockTypeCheckList::setTicked(int item, bool on)
{
    const QList<QAction *> actions = menu_->actions();
    if (item >= 0 && item < actions.size())
        actions[item]->setChecked(on);
}

void StockTypeCheckList::updateText()
{
    setText(StockTypesText(items_, ticked()));
}

// --- shared window ---

StockReportWindow::StockReportWindow(Def def, QWidget *parent)
    : QWidget(parent), def_(std::move(def))
{
    setObjectName(def_.formClass);
    setWindowTitle(def_.caption);
    setMinimumWidth(kMinWidth);

    ptitle = newLabel(def_.title, "ptitle", this);
    ptitle->setFixedHeight(44);
    ptitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ptitle->setStyleSheet(QStringLiteral("#ptitle { background: #c8c8c8; }"));
    QFont big(QStringLiteral("黑体"));
    big.setPixelSize(21);
    big.setBold(true);
    ptitle->setFont(big);

    // The filters get a row of their own under the title: with the period and the options they
    // would not fit beside the title in the narrowest window.
    auto *filters = new QWidget(this);
    filters->setObjectName(QStringLiteral("pfilters"));
    filters->setAttribute(Qt::WA_StyledBackground);
    filters->setStyleSheet(QStringLiteral("#pfilters { background: #c8c8c8; }"));
    auto *Panel22 = new QWidget(filters);
    Panel22->setObjectName(QStringLiteral("Panel22"));
    Panel22->setFont(font());
    filterRow_ = new QHBoxLayout(Panel22);
    filterRow_->setContentsMargins(0, 0, 0, 0);
    filterRow_->setSpacing(4);
    filterRow_->addWidget(newLabel(QStringLiteral("产品名称:"), "lxinghao", Panel22));
    edxinghao = NewReportKeyCombo(Panel22, QStringLiteral("edxinghao"));
    filterRow_->addWidget(edxinghao);
    filterRow_->addWidget(newLabel(QStringLiteral("规格:"), "lguige", Panel22));
    edguige = NewReportKeyCombo(Panel22, QStringLiteral("edguige"));
    filterRow_->addWidget(edguige);
    if (def_.dates) {
        dates_ = new DateRangeEdit(Panel22, QStringLiteral("从"), QStringLiteral("到"),
                                   QStringLiteral("dtpfrom"), QStringLiteral("dtpto"));
        dtpfrom = dates_->from();
        dtpto = dates_->to();
        spkuaijie = new QuickDateButton(dates_,
                                        def_.allQuickDates ? QuickDateButton::Items::All
                                                           : QuickDateButton::Items::Short,
                                        Panel22, QStringLiteral("spkuaijie"));
        filterRow_->addWidget(spkuaijie);
        filterRow_->addWidget(dates_);
    }

    auto *Panel21 = new QWidget(filters);
    Panel21->setObjectName(QStringLiteral("Panel21"));
    Panel21->setFont(font());
    sbsearch = newButton("sbsearch", QStringLiteral("生成报表"), QStringLiteral("搜索"), Panel21);
    auto *searchRow = new QHBoxLayout(Panel21);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(sbsearch);

    auto *filtersRow = new QHBoxLayout(filters);
    filtersRow->setContentsMargins(8, 2, 8, 4);
    filtersRow->addWidget(Panel22);
    filtersRow->addStretch(1);
    filtersRow->addSpacing(8);
    filtersRow->addWidget(Panel21);

    auto *Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setMinimumHeight(22);
    Panel7->setAttribute(Qt::WA_StyledBackground);
    Panel7->setStyleSheet(QStringLiteral("#Panel7 { background: rgb(187, 187, 255); }"));
    sbexcel = newButton("sbexcel", QStringLiteral("导出"), QStringLiteral("导出EXCEL"), Panel7);
    auto *barRow = new QHBoxLayout(Panel7);
    barRow->setContentsMargins(4, 1, 4, 1);
    optionRow_ = new QHBoxLayout;
    optionRow_->setSpacing(8);
    barRow->addLayout(optionRow_);
    barRow->addStretch(1);
    barRow->addWidget(sbexcel);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setSortOnHeaderClick(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ptitle);
    layout->addWidget(filters);
    layout->addWidget(Panel7);
    layout->addWidget(advgrid, 1);

    connect(edxinghao->lineEdit(), &QLineEdit::editingFinished, this,
            &StockReportWindow::edxinghaoExit);
    connect(sbsearch, &QPushButton::clicked, this, &StockReportWindow::sbsearchClick);
    connect(sbexcel, &QPushButton::clicked, this, &StockReportWindow::sbexcelClick);
    if (spkuaijie)
        connect(spkuaijie, &QuickDateButton::picked, sbsearch, &QPushButton::click);
    if (dtpto)
        dtpto->installEventFilter(this);
}

DateRange StockReportWindow::range() const
{
    return dates_ ? dates_->range() : DateRange{};
}

void StockReportWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setMinimumWidth(std::max(kMinWidth, sub->minimumSizeHint().width()));
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void StockReportWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() < kMinWidth)
        resize(kMinWidth, height());
}

bool StockReportWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dtpto && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sbsearch->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StockReportWindow::FormShow()
{
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    (dtpfrom ? static_cast<QWidget *>(dtpfrom) : edxinghao)->setFocus();
    ReportErrors(this, [this] {
        const ProductReportQuery keys(frmData->db(), def_.keyTable);
        SetReportKeys(*edxinghao, keys.names());
        SetReportKeys(*edguige, keys.guiges());
    });
    ReportErrors(this, [this] { FillLists(); });
    if (dates_)
        dates_->setRange(DefaultReportRange(Today(), SysParas.AutoSearchDay));
    sbsearchClick();
}

void StockReportWindow::edxinghaoExit()
{
    const QString name = typedText(edxinghao);
    if (name.isEmpty())
        return;
    ReportErrors(this, [&] {
        const QStringList guiges =
            ProductReportQuery(frmData->db(), def_.keyTable).guigesOfNames(name);
        const QSignalBlocker block(edguige);
        edguige->clear();
        edguige->addItems(guiges);
        edguige->setEditText(QString());
    });
}

void StockReportWindow::sbsearchClick()
{
    SetGridHeader();
    if (!ReportErrors(this, [this] { FillReport(); })) {
        SetGridHeader(); // no half-filled result
        return;
    }
    ReportErrors(this, [this] {
        WriteOperationLog(ptitle->text().trimmed(), QStringLiteral("查询"),
                          QStringLiteral("报表查询"));
    });
}

void StockReportWindow::sbexcelClick()
{
    if (!CheckPermissionOrTell(def_.exportRight, this))
        return;
    ExportReportGrid(this, sbexcel, *advgrid, ptitle->text(), ptitle->text().trimmed());
}

// --- receipt, issue and balance summary ---

TfrmRptCKCP01::TfrmRptCKCP01(QWidget *parent)
    : StockReportWindow({QStringLiteral("TfrmRptCKCP01"), QStringLiteral(" 产品收发存汇总表"),
                         QStringLiteral("产品收发存汇总表"), 135013, ReportTable::Stock, true,
                         false},
                        parent)
{
    cb11 = new QCheckBox(QStringLiteral("不显示：没有发生额（数量和金额都没有发生额）"), this);
    cb11->setObjectName(QStringLiteral("cb11"));
    cb11->setChecked(true);
    optionRow()->addWidget(cb11);
    SetGridHeader();
}

namespace {

// Figures as the summary worked them out (texts), each pair under its group caption.
std::vector<ReportGridColumn> flowColumns()
{
    using C = ReportGridColumn;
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

void setWidths(DataGrid &grid, const std::vector<int> &widths)
{
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        if (!grid.isColumnHidden(c))
            grid.setColWidth(c, widths[c]);
}

} // namespace

void TfrmRptCKCP01::SetGridHeader()
{
    SetReportGridHeader(*advgrid, flowColumns());
}

void TfrmRptCKCP01::FillReport()
{
    const std::vector<QStringList> rows = StockFlowTexts(
        StockFlowSummary(frmData->db(), range(), typedText(edxinghao), typedText(edguige)),
        SysParas.qtyround, SysParas.jineround, cb11->isChecked());
    FillReportGrid(*advgrid, flowColumns(), 2, [&](const auto &row) {
        for (const QStringList &texts : rows) {
            ReportRow r;
            r.cells.assign(texts.begin(), texts.end());
            row(std::move(r));
        }
    });
    setWidths(*advgrid, {30, 100, 100, 100, 35, 70, 70, 70, 70, 70, 70, 70, 70});
}

// --- goods in and goods out ---

namespace {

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

} // namespace

TfrmRptCKCP02::TfrmRptCKCP02(StockDirection direction, QWidget *parent)
    : StockReportWindow(
          direction == StockDirection::In
              ? Def{QStringLiteral("TfrmRptCKCP02"), QStringLiteral(" 产品进仓统计表"),
                    QStringLiteral("产品进仓统计表"), 135113, ReportTable::Stock, true, true}
              : Def{QStringLiteral("TfrmRptCKCP03"), QStringLiteral(" 产品出仓统计表"),
                    QStringLiteral("产品出仓统计表"), 135213, ReportTable::Stock, true, true},
          parent),
      direction_(direction)
{
    auto *types = new QWidget(this);
    types->setObjectName(QStringLiteral("pstocktype"));
    auto *typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->addWidget(newLabel(direction == StockDirection::In ? QStringLiteral("进仓类型:")
                                                                : QStringLiteral("出仓类型:"),
                                "lstocktype", types));
    cmbStock = new StockTypeCheckList(types);
    typeRow->addWidget(cmbStock);
    cb21 = new QCheckBox(QStringLiteral("忽略：颜色"), this);
    cb21->setObjectName(QStringLiteral("cb21"));
    cb22 = new QCheckBox(QStringLiteral("忽略：仓库、仓位"), this);
    cb22->setObjectName(QStringLiteral("cb22"));
    optionRow()->addWidget(types);
    optionRow()->addWidget(cb21);
    optionRow()->addWidget(cb22);
    SetGridHeader();
}

void TfrmRptCKCP02::FillLists()
{
    cmbStock->setItems(StockBillTypeItems(frmData->db(), direction_));
}

void TfrmRptCKCP02::SetGridHeader()
{
    SetReportGridHeader(*advgrid, goodsColumns(cb21->isChecked(), cb22->isChecked()));
}

void TfrmRptCKCP02::FillReport()
{
    const std::vector<int> types =
        StockTypesToCount(direction_, cmbStock->items(), cmbStock->ticked());
    cmbStock->updateText();
    const StockGoodsOptions options{cb21->isChecked(), cb22->isChecked()};
    const std::vector<ReportGridColumn> columns =
        goodsColumns(options.ignoreColour, options.ignoreStore);
    FillReportGrid(*advgrid, columns, 2, [&](const auto &row) {
        for (ReportRow &r : StockGoodsSummary(frmData->db(), direction_, types, range(),
                                              typedText(edxinghao), typedText(edguige), options))
            row(std::move(r));
    });
    setWidths(*advgrid, {30, 100, 100, 100, 35, 35, 70, 35, 80, 80});
}

// --- stock level alarm ---

TfrmRptCKCP04::TfrmRptCKCP04(QWidget *parent)
    : StockReportWindow({QStringLiteral("TfrmRptCKCP04"), QStringLiteral("  产品库存存货警戒"),
                         QStringLiteral("产品库存存货警戒"), 135313, ReportTable::Products, false,
                         false},
                        parent)
{
    edxx = new QComboBox(this);
    edxx->setObjectName(QStringLiteral("edxx"));
    edxx->addItems({QStringLiteral("低于最低库存"), QStringLiteral("高于最高库存")});
    edxx->setCurrentIndex(0);
    filterRow()->addWidget(newLabel(QStringLiteral("警戒选项:"), "lxx", this));
    filterRow()->addWidget(edxx);
    SetGridHeader();
}

void TfrmRptCKCP04::SetGridHeader()
{
    DataGrid::UpdateScope update(*advgrid);
    advgrid->setFooterVisible(false);
    layOut(*advgrid, {{"", 30},
                      {"产品名称", 150},
                      {"规格", 150},
                      {"单位", 45, Qt::AlignCenter},
                      {"最低库存量", 120, kRight},
                      {"最高库存量", 120, kRight},
                      {"即时库存量", 120, kRight}});
    advgrid->setRowCount(2);
    advgrid->hideColumn(edxx->currentIndex() == 0 ? 5 : 4);
}

void TfrmRptCKCP04::FillReport()
{
    const StockAlarmMode mode =
        edxx->currentIndex() == 0 ? StockAlarmMode::BelowMinimum : StockAlarmMode::AboveMaximum;
    const std::vector<StockAlarmRow> alarm =
        StockAlarm(frmData->db(), mode, typedText(edxinghao), typedText(edguige));
    const QString &mask = SysParas.qtyround;
    std::vector<QStringList> rows;
    rows.reserve(alarm.size());
    for (const StockAlarmRow &a : alarm)
        rows.push_back({a.xinghao, a.guige, a.unit, FormatFloat(mask, a.minStock),
                        FormatFloat(mask, a.maxStock), FormatFloat(mask, a.stock)});
    DataGrid::UpdateScope update(*advgrid);
    advgrid->setRowCount(std::max<int>(1, static_cast<int>(rows.size())) + 1);
    putRows(*advgrid, rows);
    const int limit = mode == StockAlarmMode::BelowMinimum ? 4 : 5;
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const bool marked = StockAlarmMarked(mode, advgrid->cells(limit, r), advgrid->cells(6, r));
        for (int c = 4; c <= 6; ++c) {
            const bool mark = marked && (c == limit || c == 6);
            advgrid->setCellFont(c, r, mark, mark);
            advgrid->setCellColor(c, r, QColor(), mark ? kMarkColor : QColor(Qt::black));
        }
    }
}

} // namespace vorda
