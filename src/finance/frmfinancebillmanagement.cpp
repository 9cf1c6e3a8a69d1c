#include "finance/frmfinancebillmanagement.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "finance/frmfinancedoc.h"
#include "printing/ui_BillListGrid.h"
#include "reports/ReportRows.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/WindowRegistry.h"

#include <QAction>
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

// The list's rights of a kind: its rights module * 100 + these (search and open share 10).
constexpr int kSearchRight = 10;
constexpr int kNewRight = 11;
constexpr int kDeleteRight = 12;
constexpr int kExportRight = 13;

const char *const kSearchHint = "录入单据上的内容试试吧。可输入多个条件，以空格分隔";

QPushButton *newButton(const char *name, const char *text, const char *hint, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoDefault(false);
    return b;
}

QWidget *band(const char *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAttribute(Qt::WA_StyledBackground);
    return w;
}

} // namespace

Tfrmfinancebillmanagement::Tfrmfinancebillmanagement(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfrmfinancebillmanagement"));
    setWindowTitle(QStringLiteral("查找历史单据(财务)"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(kMinWidth);
    resize(1000, 600);

    QWidget *aptitle = band("aptitle", this);
    aptitle->setStyleSheet(QStringLiteral("#aptitle { background: rgb(200, 214, 236); }"));
    auto *title = new QLabel(QStringLiteral(" 财务历史单据 - 查找"), aptitle);
    title->setObjectName(QStringLiteral("ltitle"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    edsearchtext = new QComboBox(aptitle);
    edsearchtext->setObjectName(QStringLiteral("edsearchtext"));
    edsearchtext->setEditable(true);
    edsearchtext->setInsertPolicy(QComboBox::NoInsert);
    edsearchtext->setMinimumWidth(240);
    edsearchtext->setToolTip(QString::fromUtf8(kSearchHint));
    edsearchtext->lineEdit()->setPlaceholderText(QString::fromUtf8(kSearchHint));
    dtpfrom = NewDatePicker(QStringLiteral("dtpfrom"), aptitle);
    dtpto = NewDatePicker(QStringLiteral("dtpto"), aptitle);
    spkuaijie = new QuickDateButton(dtpfrom, dtpto, QuickDateButton::Items::All, aptitle,
                                    QStringLiteral("spkuaijie"));
    pm = spkuaijie->popupMenu();
    pm->setObjectName(QStringLiteral("pm"));
    sbsearch = newButton("sbsearch", "搜索(刷新)", "搜索", aptitle);
    auto *top = new QHBoxLayout(aptitle);
    top->setContentsMargins(8, 4, 8, 4);
    top->setSpacing(4);
    top->addWidget(title);
    top->addStretch(1);
    top->addWidget(spkuaijie);
    top->addWidget(new QLabel(QStringLiteral("从"), aptitle));
    top->addWidget(dtpfrom);
    top->addWidget(new QLabel(QStringLiteral("到"), aptitle));
    top->addWidget(dtpto);
    top->addWidget(new QLabel(QStringLiteral("检索内容:"), aptitle));
    top->addWidget(edsearchtext, 1);
    top->addWidget(sbsearch);

    QWidget *bar = band("ptool", this);
    bar->setStyleSheet(QStringLiteral("#ptool { background: rgb(187, 187, 255); }"));
    edtype = new QComboBox(bar);
    edtype->setObjectName(QStringLiteral("edtype"));
    for (FinanceListKind k :
         {FinanceListKind::Income, FinanceListKind::Expense, FinanceListKind::Receipt})
        edtype->addItem(QString::fromUtf8(FinanceListKindOf(k).caption));
    sbnewbill = newButton("sbnewbill", "新增", "新增单据", bar);
    sbdelete = newButton("sbdelete", "删除", "删除选中的单据", bar);
    sbexcel = newButton("sbexcel", "导出", "导出EXCEL", bar);
    sbmore = newButton("sbmore", "更多", "更多其它功能", bar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 2, 4, 2);
    barRow->setSpacing(4);
    barRow->addWidget(new QLabel(QStringLiteral("   单据列表 (双击打开单据)"), bar));
    barRow->addSpacing(12);
    barRow->addWidget(new QLabel(QStringLiteral("单据类型:"), bar));
    barRow->addWidget(edtype);
    barRow->addStretch(1);
    for (QPushButton *b : {sbnewbill, sbdelete, sbexcel, sbmore})
        barRow->addWidget(b);

    pmmore = new QMenu(this);
    pmmore->setObjectName(QStringLiteral("pmmore"));
    nfanshen = pmmore->addAction(QStringLiteral("反审(标记为未打印)"));
    nfanshen->setObjectName(QStringLiteral("nfanshen"));
    nzuofei = pmmore->addAction(QStringLiteral("作废"));
    nzuofei->setObjectName(QStringLiteral("nzuofei"));

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setAlignFromSettings(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(aptitle);
    layout->addWidget(bar);
    layout->addWidget(advgrid, 1);

    dtpto->installEventFilter(this);
    connect(sbsearch, &QPushButton::clicked, this, &Tfrmfinancebillmanagement::sbsearchClick);
    connect(spkuaijie, &QuickDateButton::picked, this, [this] { sbsearchClick(); });
    connect(edtype, &QComboBox::currentIndexChanged, this, [this] { sbsearchClick(); });
    connect(sbnewbill, &QPushButton::clicked, this, &Tfrmfinancebillmanagement::sbnewbillClick);
    connect(sbdelete, &QPushButton::clicked, this, &Tfrmfinancebillmanagement::sbdeleteClick);
    connect(sbexcel, &QPushButton::clicked, this, &Tfrmfinancebillmanagement::sbexcelClick);
    connect(sbmore, &QPushButton::clicked, this, [this] { pmmore->popup(QCursor::pos()); });
    connect(nfanshen, &QAction::triggered, this, &Tfrmfinancebillmanagement::nfanshenClick);
    connect(nzuofei, &QAction::triggered, this, &Tfrmfinancebillmanagement::nzuofeiClick);
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (row >= 1)
            advgridDblClick();
    });
}

void Tfrmfinancebillmanagement::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void Tfrmfinancebillmanagement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() < kMinWidth)
        resize(kMinWidth, height());
}

bool Tfrmfinancebillmanagement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dtpto && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            sbsearchClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

FinanceListKind Tfrmfinancebillmanagement::kind() const
{
    const int i = edtype->currentIndex();
    return i == 0   ? FinanceListKind::Income
           : i == 1 ? FinanceListKind::Expense
                    : FinanceListKind::Receipt;
}

QString Tfrmfinancebillmanagement::currentId() const
{
    const int row = advgrid->row();
    if (row < 1 || row > advgrid->lastDataRow())
        return QString();
    const int col =
        FindGridCol(*advgrid, QLatin1String(FinanceListKindOf(kind()).traits().keyColumn));
    return col > 0 ? advgrid->cells(col, row).trimmed() : QString();
}

QString Tfrmfinancebillmanagement::billNo(const QString &id) const
{
    const BillTraits &t = FinanceListKindOf(kind()).traits();
    return GetFieldValue(frmData->db(), QLatin1String(t.table), QStringLiteral("FBillNo"),
                         QStringLiteral(" where ") + QLatin1String(t.keyColumn) +
                             QStringLiteral("=? and ftype=?"),
                         {id.toLongLong(), t.fType});
}

void Tfrmfinancebillmanagement::FormShow()
{
    dtpfrom->setFocus();
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    {
        const QSignalBlocker quiet(edtype);
        edtype->setCurrentIndex(static_cast<int>(FinanceListKind::Receipt));
    }
    dtpfrom->setDate(Today().addDays(-AutoSearchDays(SysParas.AutoSearchDay)));
    dtpto->setDate(Today());
    sbsearchClick();
}

void Tfrmfinancebillmanagement::sbsearchClick()
{
    const FinanceListKindDef &k = FinanceListKindOf(kind());
    // A refused search leaves nothing listed: the rows of the kind shown before must not stay
    // under the new kind, where delete, void and open would take their ids for its own.
    if (!CheckPermission(k.right(kSearchRight))) {
        {
            DataGrid::UpdateScope update(*advgrid);
            advgrid->clearMerges();
            advgrid->setFooterVisible(false);
            advgrid->setRowCount(1);
            advgrid->setColCount(1);
            advgrid->clear();
        }
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    const DateRange range{dtpfrom->date(), dtpto->date()};
    const QString words = edsearchtext->currentText().trimmed();
    ReportErrors(this, [&] {
        Db &db = frmData->db();
        ShowFinanceList(db, *advgrid, k.doc, FinanceListSearchSql(db, kind(), range, words));
        WriteOperationLog(k.logModule(), QStringLiteral("查询"), QString());
    });
}

void Tfrmfinancebillmanagement::advgridDblClick()
{
    const QString id = currentId();
    if (id.isEmpty())
        return;
    const FinanceListKindDef &k = FinanceListKindOf(kind());
    // Opened as every drill-down opens a document: behind the editor's open right.
    if (!CheckPermissionOrTell(k.right(kSearchRight), this))
        return;
    ReportErrors(this, [&] {
        WriteOperationLog(k.logModule(), QStringLiteral("编辑"), billNo(id));
        switch (kind()) {
        case FinanceListKind::Income:
            OpenIncomeVoucher(this, id);
            break;
        case FinanceListKind::Expense:
            OpenExpenseVoucher(this, id);
            break;
        case FinanceListKind::Receipt:
            OpenReceipt(this, id);
            break;
        }
    });
}

void Tfrmfinancebillmanagement::sbnewbillClick()
{
    const FinanceListKindDef &k = FinanceListKindOf(kind());
    if (!CheckPermissionOrTell(k.right(kNewRight), this))
        return;
    const ModalWindowFactory *factory = FindModalWindow(QLatin1String(k.editor));
    if (!factory) {
        Msg::info(
            QStringLiteral("本程序不含%1窗口，无法新增单据。").arg(QString::fromUtf8(k.caption)),
            this);
        return;
    }
    ReportErrors(this, [&] {
        QPointer<QDialog> editor((*factory)());
        const auto free = qScopeGuard([&editor] { delete editor.data(); });
        WriteOperationLog(k.logModule(), QStringLiteral("新增"), QString());
        ModalDialogs::exec(*editor);
    });
}

void Tfrmfinancebillmanagement::sbdeleteClick()
{
    const QString id = currentId();
    if (id.isEmpty())
        return;
    const FinanceListKind kd = kind();
    const FinanceListKindDef &k = FinanceListKindOf(kd);
    if (!CheckPermissionOrTell(k.right(kDeleteRight), this))
        return;
    QString question;
    const bool asked = ReportErrors(this, [&] {
        const BillTraits &t = k.traits();
        Db &db = frmData->db();
        const QString where = QStringLiteral(" where ") + QLatin1String(t.keyColumn) +
                              QStringLiteral("=? and ftype=?");
        const Params params = {id.toLongLong(), t.fType};
        const QString table = QLatin1String(t.table);
        const QString refusal = FinanceDeleteRefusal(
            GetFieldValue(db, table, QStringLiteral("FBillStatus"), where, params));
        if (!refusal.isEmpty()) {
            Msg::info(refusal, this);
            return;
        }
        question =
            QStringLiteral("确实要删除") + QString::fromUtf8(k.caption) + QStringLiteral("【") +
            GetFieldValue(db, table, QStringLiteral("fbillno"), where, params) + QLatin1Char('-') +
            GetFieldValue(db, table, QLatin1String(k.secondField), where, params) +
            QStringLiteral("】吗？");
    });
    if (!asked || question.isEmpty())
        return;
    if (Msg::ask(question, this)) {
        ReportErrors(this, [&] {
            const QString refused = DeleteFinanceDoc(frmData->db(), kd, id);
            if (!refused.isEmpty())
                Msg::info(refused, this);
        });
    }
    sbsearchClick();
}

void Tfrmfinancebillmanagement::statusCommand(BillStatusCommand command)
{
    const FinanceListKindDef &k = FinanceListKindOf(kind());
    if (!CheckPermissionOrTell(k.right(StatusCommandDef(command).action), this))
        return;
    const QString id = currentId();
    if (id.isEmpty())
        return;
    ReportErrors(this, [&] { RunAskedStatusCommand(this, k.traits(), command, id); });
}

void Tfrmfinancebillmanagement::nfanshenClick()
{
    statusCommand(BillStatusCommand::Reopen);
}

void Tfrmfinancebillmanagement::nzuofeiClick()
{
    statusCommand(BillStatusCommand::Void);
}

void Tfrmfinancebillmanagement::sbexcelClick()
{
    const FinanceListKindDef &k = FinanceListKindOf(kind());
    if (!CheckPermissionOrTell(k.right(kExportRight), this))
        return;
    ExportBillList(this, sbexcel, *advgrid, edtype->currentText());
}

} // namespace vorda
