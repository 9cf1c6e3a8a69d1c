#include "stock/frmckcpbillmanagement.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "bills/BillStatusService.h"
#include "db/frmgridsetting.h"
#include "printing/ui_BillListGrid.h"
#include "reports/ReportRows.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/TitleBand.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace vorda {

namespace {

const char *const kSearchHint = "录入单据上的内容试试吧。可输入多个条件，以空格分隔";

QPushButton *newButton(const char *name, const char *text, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QAction *newItem(QMenu *menu, const char *name, const char *caption)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QString logModule(StockListKind kind)
{
    return StockListKindOf(kind).traits().captionText();
}

} // namespace

Tfrmckcpbillmanagement::Tfrmckcpbillmanagement(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfrmckcpbillmanagement"));
    setWindowTitle(QStringLiteral("查找历史单据(仓存-产品)"));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(kMinWidth);
    resize(1000, 600);

    const TitleBands bands =
        NewTitleBands(this, QStringLiteral("ltitle"), QStringLiteral(" 仓存历史单据 - 查找"));
    QWidget *header = bands.header;
    aptitle = bands.aptitle;
    aptitle2 = bands.aptitle2;
    aptitle3 = bands.aptitle3;
    edsearchtext = new QComboBox(aptitle2);
    edsearchtext->setObjectName(QStringLiteral("edsearchtext"));
    edsearchtext->setEditable(true);
    edsearchtext->setInsertPolicy(QComboBox::NoInsert);
    edsearchtext->setMinimumWidth(260);
    edsearchtext->setToolTip(QString::fromUtf8(kSearchHint));
    edsearchtext->lineEdit()->setPlaceholderText(QString::fromUtf8(kSearchHint));
    dtpfrom = NewDatePicker(QStringLiteral("dtpfrom"), aptitle2);
    dtpto = NewDatePicker(QStringLiteral("dtpto"), aptitle2);
    spkuaijie = new QuickDateButton(dtpfrom, dtpto, QuickDateButton::Items::All, aptitle2,
                                    QStringLiteral("spkuaijie"));
    pm = spkuaijie->popupMenu();
    pm->setObjectName(QStringLiteral("pm"));
    sbsearch = newButton("sbsearch", "搜索(刷新)", aptitle2);
    auto *searchRow = new QHBoxLayout(aptitle2);
    searchRow->setContentsMargins(8, 2, 8, 2);
    searchRow->setSpacing(4);
    searchRow->addWidget(new QLabel(QStringLiteral("检索内容:"), aptitle2));
    searchRow->addWidget(edsearchtext, 1);
    searchRow->addWidget(new QLabel(QStringLiteral("从"), aptitle2));
    searchRow->addWidget(dtpfrom);
    searchRow->addWidget(new QLabel(QStringLiteral("到"), aptitle2));
    searchRow->addWidget(dtpto);
    searchRow->addWidget(spkuaijie);
    searchRow->addWidget(sbsearch);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ptool"));
    bar->setAutoFillBackground(true);
    QPalette strip = bar->palette();
    strip.setColor(QPalette::Window, QColor(187, 187, 255));
    bar->setPalette(strip);
    edtype = new QComboBox(bar);
    edtype->setObjectName(QStringLiteral("edtype"));
    for (StockListKind k : {StockListKind::In, StockListKind::Out})
        edtype->addItem(QString::fromUtf8(StockListKindOf(k).caption));
    cbshowxiaoji = new QCheckBox(QStringLiteral("显示小计"), bar);
    cbshowxiaoji->setObjectName(QStringLiteral("cbshowxiaoji"));
    sbnewbill = newButton("sbnewbill", "新增", bar);
    sbdelete = newButton("sbdelete", "删除", bar);
    sbexcel = newButton("sbexcel", "导出", bar);
    sbmore = newButton("sbmore", "更多", bar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 2, 4, 2);
    barRow->setSpacing(4);
    barRow->addWidget(new QLabel(QStringLiteral("   单据列表 (双击打开单据)"), bar));
    barRow->addSpacing(12);
    barRow->addWidget(new QLabel(QStringLiteral("单据类型:"), bar));
    barRow->addWidget(edtype);
    barRow->addWidget(cbshowxiaoji);
    barRow->addStretch(1);
    barRow->addWidget(sbnewbill);
    barRow->addWidget(sbdelete);
    barRow->addWidget(sbexcel);
    barRow->addWidget(sbmore);

    pmmore = new QMenu(this);
    pmmore->setObjectName(QStringLiteral("pmmore"));
    nfanshen = newItem(pmmore, "nfanshen", "反审(标记为未打印)");
    nzuofei = newItem(pmmore, "nzuofei", "作废");
    pmmore->addSeparator();
    ngridsetting = newItem(pmmore, "ngridsetting", "表格属性设置");
    nsavegridproperty = newItem(pmmore, "nsavegridproperty", "保存表格宽度和列顺序");

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setAlignFromSettings(true);
    advgrid->setFooterVisible(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(bar);
    layout->addWidget(advgrid, 1);

    dtpto->installEventFilter(this);
    connect(sbsearch, &QPushButton::clicked, this, &Tfrmckcpbillmanagement::sbsearchClick);
    connect(spkuaijie, &QuickDateButton::picked, this, [this] { sbsearchClick(); });
    connect(edtype, &QComboBox::currentIndexChanged, this, [this] { sbsearchClick(); });
    connect(sbnewbill, &QPushButton::clicked, this, &Tfrmckcpbillmanagement::sbnewbillClick);
    connect(sbdelete, &QPushButton::clicked, this, &Tfrmckcpbillmanagement::sbdeleteClick);
    connect(sbexcel, &QPushButton::clicked, this, &Tfrmckcpbillmanagement::sbexcelClick);
    connect(sbmore, &QPushButton::clicked, this, [this] { pmmore->popup(QCursor::pos()); });
    connect(nfanshen, &QAction::triggered, this, &Tfrmckcpbillmanagement::nfanshenClick);
    connect(nzuofei, &QAction::triggered, this, &Tfrmckcpbillmanagement::nzuofeiClick);
    connect(ngridsetting, &QAction::triggered, this, &Tfrmckcpbillmanagement::ngridsettingClick);
    connect(nsavegridproperty, &QAction::triggered, this,
            &Tfrmckcpbillmanagement::nsavegridpropertyClick);
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (row >= 1)
            advgridDblClick();
    });
}

void Tfrmckcpbillmanagement::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

bool Tfrmckcpbillmanagement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dtpto && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sbsearchClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

StockListKind Tfrmckcpbillmanagement::kind() const
{
    return edtype->currentIndex() == 1 ? StockListKind::Out : StockListKind::In;
}

std::optional<StockListView> Tfrmckcpbillmanagement::view() const
{
    const QString style = SysParas.BILLSHOWSTYLE.trimmed();
    if (style == QLatin1String("0"))
        return StockListView::Lines;
    if (style == QLatin1String("1"))
        return StockListView::Bills;
    return std::nullopt;
}

qint64 Tfrmckcpbillmanagement::currentBill() const
{
    const int row = advgrid->row();
    if (!shownKind_ || row < 1 || row > advgrid->lastDataRow())
        return 0;
    return advgrid->rowKey(row);
}

QString Tfrmckcpbillmanagement::billField(StockListKind kind, const QString &field, qint64 id) const
{
    return GetFieldValue(frmData->db(), QStringLiteral("cqstockbill"), field,
                         QStringLiteral(" where FInterID=? and ftype=?"),
                         {id, StockListKindOf(kind).traits().fType});
}

void Tfrmckcpbillmanagement::emptyList()
{
    shownKind_.reset();
    DataGrid::UpdateScope update(*advgrid);
    advgrid->clear();
    advgrid->setFooterVisible(true);
    advgrid->setRowCount(3);
}

void Tfrmckcpbillmanagement::FormShow()
{
    dtpfrom->setFocus();
    ReportErrors(this, [this] {
        const QStringList items = StockListSearchItems(frmData->db());
        edsearchtext->clear();
        edsearchtext->addItems(items);
        edsearchtext->setEditText(QString());
    });
    LoadQueryTitlePicture({aptitle, aptitle2, aptitle3});
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    {
        const QSignalBlocker quiet(edtype);
        edtype->setCurrentIndex(0);
    }
    dtpfrom->setDate(Today().addDays(-AutoSearchDays(SysParas.AutoSearchDay)));
    dtpto->setDate(Today());
    sbsearchClick();
}

void Tfrmckcpbillmanagement::sbsearchClick()
{
    const StockListKind k = kind();
    const StockListKindDef &def = StockListKindOf(k);
    if (!CheckPermissionOrTell(def.right(BillActionOpen), this)) {
        // The rows of the kind searched before would otherwise stay under the other kind.
        emptyList();
        return;
    }
    const auto v = view();
    if (v) {
        const ListMember &member = StockListMember(k, *v);
        const DateRange range{dtpfrom->date(), dtpto->date()};
        const QString words = edsearchtext->currentText().trimmed();
        const bool subtotals = cbshowxiaoji->isChecked() && !member.subtotalPasses.empty();
        const bool filled = ReportErrors(this, [&] {
            Db &db = frmData->db();
            LoadGridColumns(db, *advgrid, QString::fromUtf8(member.gridKey), 3);
            FillListGrid(*advgrid, SearchStockList(db, k, *v, range, words), subtotals);
        });
        if (filled)
            shownKind_ = k;
        else
            emptyList();
    } else {
        emptyList();
    }
    ReportErrors(this, [&] { WriteOperationLog(logModule(k), QStringLiteral("查询"), QString()); });
}

void Tfrmckcpbillmanagement::advgridDblClick()
{
    const qint64 id = currentBill();
    if (id <= 0)
        return;
    const StockListKindDef &def = StockListKindOf(*shownKind_);
    const BillOpener *opener = FindBillOpener(QLatin1String(def.editor));
    if (!opener) {
        Msg::info(QStringLiteral("本程序不含%1窗口，无法打开这张单据。")
                      .arg(QString::fromUtf8(def.caption)),
                  this);
        return;
    }
    if (!CheckPermissionOrTell(def.right(BillActionOpen), this))
        return;
    ReportErrors(this, [&] {
        WriteOperationLog(logModule(def.kind), QStringLiteral("编辑"),
                          billField(def.kind, QStringLiteral("fbillno"), id));
        (*opener)(QString::number(id), this);
    });
}

void Tfrmckcpbillmanagement::sbnewbillClick()
{
    const StockListKindDef &def = StockListKindOf(kind());
    if (!CheckPermissionOrTell(def.right(BillActionEdit), this))
        return;
    const ModalWindowFactory *factory = FindModalWindow(QLatin1String(def.editor));
    if (!factory) {
        Msg::info(
            QStringLiteral("本程序不含%1窗口，无法新增单据。").arg(QString::fromUtf8(def.caption)),
            this);
        return;
    }
    ReportErrors(this, [&] {
        QPointer<QDialog> editor((*factory)());
        const auto free = qScopeGuard([&editor] { delete editor.data(); });
        WriteOperationLog(logModule(def.kind), QStringLiteral("新增"), QString());
        ModalDialogs::exec(*editor);
    });
}

void Tfrmckcpbillmanagement::runStatusCommand(BillStatusCommand command)
{
    const qint64 id = currentBill();
    if (id <= 0)
        return;
    const StockListKind k = *shownKind_;
    const BillTraits &traits = StockListKindOf(k).traits();
    const int row = advgrid->row();
    ReportErrors(this, [&] {
        Db &db = frmData->db();
        const QString interId = QString::number(id);
        const BillStatusDecision decision = DecideStatusCommand(db, traits, command, interId);
        if (decision.kind == BillStatusDecision::Refused) {
            Msg::info(decision.message, this);
            return;
        }
        if (decision.kind == BillStatusDecision::Ask && !Msg::ask(decision.message, this))
            return;
        const QString refused = RunStatusCommand(db, traits, command, interId);
        if (!refused.isEmpty()) {
            Msg::info(refused, this);
            return;
        }
        // The row shows the new status; its colour stays until the next search.
        const int status = FindGridCol(*advgrid, QStringLiteral("FBillStatus"));
        if (status > 0)
            advgrid->setCells(status, row, QString::fromUtf8(StatusCommandDef(command).status));
    });
}

void Tfrmckcpbillmanagement::nfanshenClick()
{
    runStatusCommand(BillStatusCommand::Reopen);
}

void Tfrmckcpbillmanagement::nzuofeiClick()
{
    runStatusCommand(BillStatusCommand::Void);
}

void Tfrmckcpbillmanagement::sbdeleteClick()
{
    const qint64 id = currentBill();
    if (id <= 0)
        return;
    const StockListKind k = *shownKind_;
    const StockListKindDef &def = StockListKindOf(k);
    QString question;
    const bool asked = ReportErrors(this, [&] {
        // The status is told before the right, as it always was.
        const QString refusal =
            ListDeleteRefusal(billField(k, QStringLiteral("FBillStatus"), id), false);
        if (!refusal.isEmpty()) {
            Msg::info(refusal, this);
            return;
        }
        if (!CheckPermissionOrTell(def.right(BillActionDelete), this))
            return;
        question = QString::fromUtf8(def.deleteQuestion) +
                   billField(k, QStringLiteral("fbillno"), id) + QLatin1Char('-') +
                   billField(k, QStringLiteral("fstock"), id) + QStringLiteral("】吗？");
    });
    if (!asked || question.isEmpty())
        return;
    if (Msg::ask(question, this)) {
        ReportErrors(this, [&] {
            const QString refused = DeleteStockListBill(frmData->db(), k, id);
            if (!refused.isEmpty())
                Msg::info(refused, this);
        });
    }
    sbsearchClick();
}

void Tfrmckcpbillmanagement::sbexcelClick()
{
    const StockListKindDef &def = StockListKindOf(kind());
    if (!CheckPermissionOrTell(def.right(BillActionPrint), this))
        return;
    sbexcel->setEnabled(false);
    advgrid->setEnabled(false);
    const auto restore = qScopeGuard([this] {
        sbexcel->setEnabled(true);
        advgrid->setEnabled(true);
    });
    const QString sheet = edtype->currentText() + QStringLiteral("单据列表");
    ReportErrors(this, [&] { ExportGridToExcel(*advgrid, TSAVEGRID{QString(), sheet}, this); });
    ReportErrors(this, [&] {
        WriteOperationLog(edtype->currentText(), QStringLiteral("导出"),
                          QStringLiteral("单据查询界面导出查询结果"));
    });
}

void Tfrmckcpbillmanagement::ngridsettingClick()
{
    const auto v = view();
    if (!v)
        return;
    const StockListKindDef &def = StockListKindOf(kind());
    QString caption = QString::fromUtf8(def.settingCaption);
    if (*v == StockListView::Bills)
        caption += QLatin1Char('2');
    ReportErrors(this, [&] {
        OpenGridSetting(this, caption, QString::fromUtf8(StockListMember(kind(), *v).gridKey),
                        QStringLiteral("REPORT"));
    });
}

void Tfrmckcpbillmanagement::nsavegridpropertyClick()
{
    // The layout is shared by every user: only an administrator changes it.
    if (!CheckPermissionOrTell(0, this))
        return;
    try {
        SaveGridColumnLayout(frmData->db(), *advgrid);
        WriteOperationLog(QStringLiteral("仓存查单"), QStringLiteral("其它"),
                          nsavegridproperty->text());
        Msg::info(QStringLiteral("表格的宽度和列顺序保存成功。"), this);
    } catch (const std::exception &e) {
        Msg::warning(QStringLiteral("表格的宽度和列顺序保存失败。"), ErrorText(e), this);
    }
}

} // namespace vorda
