#include "stock/frmimportsale.h"

#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/SysParas.h"
#include "stock/SaleLinesImport.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/Msg.h"
#include "ui/TitlePanel.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorda {

namespace {

constexpr int kMinWidth = 920;
enum Col {
    kInterId = 1,
    kEntryId = 2,
    kCheck = 3,
    kCustomer = 4,
    kDate = 5,
    kBillNo = 6,
    kContract = 7,
    kName = 8,
    kGuige = 9,
    kColor = 10,
    kPack = 11,
    kQty = 12,
    kSegment = 13,
    kUnit = 14,
    kOpen = 15,
    kColCount = 16
};
const char *const kCaptions[kColCount] = {"",     "INTERID", "ENTRYID", "选择", "客户", "日期",
                                          "单号", "合同号",  "产品名称", "规格", "颜色", "包装",
                                          "数量", "分段",    "单位",     "未出数量"};
const QColor kSubtotalColor(255, 128, 255);
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

double cellNumber(const QString &text)
{
    bool ok = false;
    const double v = StrToNum(QString(text).remove(QLatin1Char(',')).trimmed(), &ok);
    return ok ? v : 0.0;
}

} // namespace

TfrmImportSale::TfrmImportSale(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportSale"));
    setWindowTitle(QStringLiteral("将送货单(或退货单)内容引入到出仓单，快捷生成出仓单"));
    resize(kMinWidth, 560);

    pResult = MakeListTitlePanel(QString(), this);
    pResult->setObjectName(QStringLiteral("pResult"));
    auto *bar = new QHBoxLayout(pResult);
    bar->setContentsMargins(160, 6, 8, 6);
    bar->addStretch(1);
    auto *csLabel = new QLabel(QStringLiteral("客户名称:"), pResult);
    edcs = new QComboBox(pResult);
    edcs->setObjectName(QStringLiteral("edcs"));
    edcs->setEditable(true);
    edcs->setInsertPolicy(QComboBox::NoInsert);
    edcs->setMinimumWidth(150);
    edcs->installEventFilter(this);
    dates = new DateRangeEdit(pResult);
    spb = new QuickDateButton(dates, QuickDateButton::Items::Short, pResult);
    spb->setText(QStringLiteral("快捷日期"));
    auto button = [this](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QString::fromUtf8(caption), pResult);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoDefault(false);
        return b;
    };
    sprefresh = button("sprefresh", "刷新(&R)", "刷新");
    spImport = button("spImport", "引入(&I)", "引入选中的送货单");
    spExit = button("spExit", "退出(&E)", "退出此引入界面");
    for (QWidget *w : std::initializer_list<QWidget *>{csLabel, edcs, dates, spb, sprefresh,
                                                      spImport, spExit})
        bar->addWidget(w);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    pmgrid = new QMenu(this);
    pmgrid->setObjectName(QStringLiteral("pmgrid"));
    QAction *excel = pmgrid->addAction(QStringLiteral("导出EXCEL"));
    excel->setObjectName(QStringLiteral("sbexcel"));
    advgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(advgrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmgrid->popup(advgrid->viewport()->mapToGlobal(at)); });

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(pResult);
    main->addWidget(advgrid, 1);

    connect(sprefresh, &QPushButton::clicked, this, [this] { guarded([this] { sprefreshClick(); }); });
    connect(spImport, &QPushButton::clicked, this, [this] { guarded([this] { spImportClick(); }); });
    connect(spExit, &QPushButton::clicked, this, [this] { spExitClick(); });
    connect(spb, &QuickDateButton::picked, this, [this] { guarded([this] { sprefreshClick(); }); });
    connect(excel, &QAction::triggered, this, [this] { guarded([this] { sbexcelClick(); }); });
    InitGrid();
}

void TfrmImportSale::guarded(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        Msg::error(QString::fromUtf8(e.what()), this);
    }
}

void TfrmImportSale::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    guarded([this] { FormShow(); });
}

void TfrmImportSale::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (width() < kMinWidth)
        resize(kMinWidth, height());
}

void TfrmImportSale::FormShow()
{
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    Query q = frmData->db().query(QStringLiteral(
        "select distinct fname from picuslink where FParentID<>0 and FHide=0 order by fname"));
    QStringList names;
    while (q.next())
        names << q.text(0);
    const QString typed = edcs->currentText();
    edcs->clear();
    edcs->addItems(names);
    edcs->setEditText(typed);
    if (l_type == 1)
        pResult->setText(QStringLiteral(" 从送货单引入"));
    else if (l_type == 2)
        pResult->setText(QStringLiteral(" 从退货单引入"));
    spb->choose(QuickDate::ThisMonth);
}

void TfrmImportSale::sprefreshClick()
{
    InitGrid();
    LoadLines();
}

void TfrmImportSale::InitGrid()
{
    {
        DataGrid::UpdateScope update(*advgrid);
        advgrid->clear();
        advgrid->setColCount(kColCount);
        advgrid->setRowCount(3);
        advgrid->setFooterVisible(true);
        for (int c = 1; c < kColCount; ++c) {
            advgrid->setCells(c, 0, QString::fromUtf8(kCaptions[c]));
            advgrid->setCellAlignment(c, 0, Qt::AlignCenter);
        }
    }
    advgrid->autoSizeColumns();
    advgrid->setColWidth(kInterId, 0);
    advgrid->setColWidth(kEntryId, 0);
}

void TfrmImportSale::LoadLines()
{
    const DateRange range = dates->range();
    const std::vector<OpenSaleLine> lines =
        OpenSaleLines(frmData->db(), l_type, range.from, range.to, edcs->currentText().trimmed());
    {
        DataGrid::UpdateScope update(*advgrid);
        // Lines grouped by bill, an empty row after each bill for its subtotal; the footer last.
        int r = 1;
        QString previous;
        for (const OpenSaleLine &l : lines) {
            if (r > 1 && l.interId != previous) {
                advgrid->setRowCount(advgrid->rowCount() + 2);
                ++r;
            } else {
                advgrid->setRowCount(advgrid->rowCount() + 1);
            }
            previous = l.interId;
            advgrid->setCells(0, r, QString::number(r));
            const QString cells[] = {l.interId, l.entryId, QString(), l.customer, l.date,
                                     l.billNo,  l.contractNo, l.name, l.guige,    l.color,
                                     l.pack,    l.qty,     l.segment, l.unit,     l.open};
            for (int c = kInterId; c < kColCount; ++c)
                advgrid->setCells(c, r, cells[c - 1]);
            advgrid->addCheckBox(kCheck, r, false);
            advgrid->setCellAlignment(kCheck, r, Qt::AlignCenter);
            advgrid->setCellAlignment(kQty, r, kRight);
            advgrid->setCellAlignment(kUnit, r, Qt::AlignCenter);
            advgrid->setCellAlignment(kOpen, r, kRight);
            ++r;
        }

        // Grand totals, over the lines only: the subtotal rows are written after them.
        const int decimals =
            std::max<int>(2, int(std::max(SysParas.qtyround.size(), SysParas.priceround.size())) - 2);
        advgrid->setFloatFormat(QStringLiteral("%.") + QString::number(decimals) +
                                QLatin1Char('f'));
        advgrid->setFooterSum(kQty);
        advgrid->setFooterSum(kOpen);
        const int footer = advgrid->footerRow();
        advgrid->setCells(kCustomer, footer, QStringLiteral("所有合计"));
        advgrid->setCellAlignment(kCustomer, footer, Qt::AlignCenter);
        advgrid->setCellAlignment(kQty, footer, kRight);
        advgrid->setCellAlignment(kOpen, footer, kRight);

        // A subtotal row: empty, after a row that is not (the caption row counts as one, so an
        // empty list shows a bare subtotal row). The open sum takes the price mask.
        double qty = 0, open = 0;
        const int last = advgrid->lastDataRow();
        for (int row = 1; row <= last; ++row) {
            if (advgrid->cells(kInterId, row).isEmpty() &&
                !advgrid->cells(kInterId, row - 1).isEmpty()) {
                advgrid->setRowColor(row, kSubtotalColor);
                advgrid->setCells(kCustomer, row, QStringLiteral("本单小计"));
                if (qty != 0)
                    advgrid->setCells(kQty, row, FormatFloat(SysParas.qtyround, qty));
                if (open != 0)
                    advgrid->setCells(kOpen, row, FormatFloat(SysParas.priceround, open));
                advgrid->setCellAlignment(kCustomer, row, Qt::AlignCenter);
                advgrid->setCellAlignment(kQty, row, kRight);
                advgrid->setCellAlignment(kOpen, row, kRight);
                qty = open = 0;
            } else {
                qty += cellNumber(advgrid->cells(kQty, row));
                open += cellNumber(advgrid->cells(kOpen, row));
            }
        }
        // Customer, date, bill and contract on the first line of each bill only.
        for (int row = 2; row <= last; ++row)
            if (advgrid->cells(kInterId, row) == advgrid->cells(kInterId, row - 1))
                for (int c = kCustomer; c <= kContract; ++c)
                    advgrid->setCells(c, row, QString());
    }
    advgrid->autoSizeColumns();
    advgrid->setColWidth(kInterId, 0);
    advgrid->setColWidth(kEntryId, 0);
}

QStringList TfrmImportSale::GetCheckedInterIDs() const
{
    QStringList ids;
    if (advgrid->cells(kInterId, 1).isEmpty())
        return ids;
    for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
        const QString id = advgrid->cells(kInterId, r).trimmed();
        if (advgrid->isChecked(kCheck, r) && !id.isEmpty())
            ids << id;
    }
    return ids;
}

void TfrmImportSale::GetCheckedEntries()
{
    for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
        const QString id = advgrid->cells(kInterId, r).trimmed();
        const QString entry = advgrid->cells(kEntryId, r).trimmed();
        if (advgrid->isChecked(kCheck, r) && !id.isEmpty() && !entry.isEmpty()) {
            sInterID << id;
            sEntryID << entry;
        }
    }
}

void TfrmImportSale::spImportClick()
{
    const QStringList ids = GetCheckedInterIDs();
    if (ids.isEmpty()) {
        Msg::error(QStringLiteral("选择一个或几个产品，才可以进行引入！"), this);
        return;
    }
    // The picked bills' customers, each bill id bound.
    Params params;
    QStringList marks;
    for (const QString &id : ids) {
        params << id.toLongLong();
        marks << QStringLiteral("?");
    }
    Query q = frmData->db().query(
        QStringLiteral("select count(distinct coalesce(fcs,'')) from cqsalebill where FInterID in (") +
            marks.join(QLatin1Char(',')) + QLatin1Char(')'),
        params);
    if (q.next() && q.value(0).toInt() > 1) {
        Msg::error(QStringLiteral("所选择的产品属于不同的客户，必须选择相同客户的产品才可以进行引入！"),
                   this);
        return;
    }
    GetCheckedEntries();
    bOK = true;
    accept();
}

void TfrmImportSale::spExitClick()
{
    bOK = false;
    reject();
}

void TfrmImportSale::edcsKeyPress()
{
    if (QDateEdit *from = dates->from())
        from->setFocus();
}

void TfrmImportSale::edcsExit()
{
    sprefreshClick();
}

bool TfrmImportSale::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edcs) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                edcsKeyPress();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && shown_) {
            guarded([this] { edcsExit(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmImportSale::sbexcelClick()
{
    QAction *excel = pmgrid->findChild<QAction *>(QStringLiteral("sbexcel"));
    if (!excel)
        excel = pmgrid->actions().value(0);
    excel->setEnabled(false);
    advgrid->setEnabled(false);
    struct Enable {
        QAction *a;
        DataGrid *g;
        ~Enable()
        {
            a->setEnabled(true);
            g->setEnabled(true);
        }
    } enable{excel, advgrid};
    ExportGridToExcel(*advgrid, TSAVEGRID{QString(), QStringLiteral("已开送货单未出仓-列表")}, this);
}

} // namespace vorda
