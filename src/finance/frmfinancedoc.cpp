/*
 * One editing dialog serves income vouchers, expense vouchers and sales receipts; FinanceKindDef
 * decides the labels, the fields and, for receipts, the customer part. ShowFinanceList, which this
 * dialog and the list window both use, is defined here too, as are the functions that open a
 * stored document in its editor. The first show runs FormShow: it fills the choice lists and,
 * through GetBillStatus, either numbers a new document (l_InterID "0") or loads the stored one.
 * Saving sends the typed entries, with the stamp they were read under, to SaveFinanceDoc; the
 * returned id, stamp and number become l_InterID, loadedStamp_ and loadedBillNo_. On a receipt,
 * the customer box drops down advcsgrid, filtered as the user types and hidden by a timer. Leaving
 * the customer, contract or invoice box fills the balance labels and the lists of open numbers.
 */
#include "finance/frmfinancedoc.h"

#include "base/RowReader.h"

#include "base/Balances.h"
#include "base/BillNo.h"
#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/CustomerEntry.h"
#include "bills/frmcustomerdropdown.h"
#include "bills/ui_StatusCommand.h"
#include "db/frmgridsetting.h"
#include "lists/ReportRows.h"
#include "printing/frmbillprintselect.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/LayoutMinimum.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vorda {

namespace {

// Held both by KeepLayoutMinimum in the constructor and by resizeEvent.
constexpr int kMinWidth = 794;
// The date the balance routine asks for; the modes used here do not filter by it.
const char *const kAnyDate = "2013-05-07";

QString str(const char *text)
{
    // The captions in this file are UTF-8 literals.
    return QString::fromUtf8(text);
}

QComboBox *editableCombo(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    // NoInsert: Enter in the box does not add the typed text to the items.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Replaces the items, keeping the text typed.
void setItems(QComboBox *box, const QStringList &items)
{
    // Read before clear(), which also empties the edit text of an editable combo.
    const QString typed = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(typed);
}

// Returns the label inside a captioned group added to `column`; the receipt's constructor installs
// its event filter, so a double click copies the label's text into the amount.
QLabel *balancePanel(const char *name, const char *caption, const char *color, QWidget *parent,
                     QVBoxLayout *column)
{
    auto *group = new QGroupBox(str(caption), parent);
    auto *label = new QLabel(group);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(28);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(QLatin1String(color)));
    auto *l = new QVBoxLayout(group);
    l->setContentsMargins(4, 2, 4, 2);
    l->addWidget(label);
    column->addWidget(group);
    return label;
}

} // namespace

TfrmFinanceDoc::TfrmFinanceDoc(FinanceKind kind, QWidget *parent)
    : QDialog(parent), def_(FinanceKindOf(kind))
{
    const bool receipt = def_.hasCustomer;
    // The object names follow the three document kinds.
    setObjectName(kind == FinanceKind::Receipt  ? QStringLiteral("TfrmSaleShoukuan")
                  : kind == FinanceKind::Income ? QStringLiteral("TfrmShouRuDan")
                                                : QStringLiteral("TfrmZhiChuDan"));
    setWindowTitle(str(def_.traits.windowTitle));
    // At least kMinWidth wide, and never smaller than its controls need (a larger font, a skin).
    KeepLayoutMinimum(this, QSize(kMinWidth, 0));
    resize(kMinWidth + 60, 600);

    pResult = new QLabel(this);
    pResult->setObjectName(QStringLiteral("pResult"));
    pResult->setFixedHeight(36);
    QFont big = pResult->font();
    // The mode caption (new or edit) is shown 1.3 times the dialog's font size, in bold.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    pResult->setFont(big);
    pResult->setStyleSheet(QStringLiteral(
        "QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dbe8f7, "
        "stop:1 #b8cfee); border-bottom: 1px solid #8fa9cf; }"));

    auto *buttons = new QHBoxLayout;
    // Not auto-default: Enter is left to keyPressEvent, which moves to the next control. NoFocus:
    // a click leaves the focus in the box being typed in.
    const auto button = [&](QPushButton *&b, const char *name, const char *text) {
        b = new QPushButton(str(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    };
    button(spnewbill, "spnewbill", "新增F2");
    button(spsavebill, "spsavebill", "保存F3");
    button(sppreviewbill, "sppreviewbill", "预览F7");
    button(sbprintbill, "sbprintbill", "打印F8");
    button(spmore, "spmore", "更多...");
    button(spclose, "spclose", "关闭");
    buttons->addStretch();

    auto *entry = new QGridLayout;
    entry->setHorizontalSpacing(6);
    buildEntryPanel(entry);
    auto *top = new QHBoxLayout;
    top->addLayout(entry, 1);
    if (receipt) {
        auto *balances = new QVBoxLayout;
        pcs = balancePanel("pcs", "此客户欠款", "red", this, balances);
        pht = balancePanel("pht", "此合同欠款", "navy", this, balances);
        pfp = balancePanel("pfp", "此发票欠款", "green", this, balances);
        balances->addStretch();
        auto *box = new QWidget(this);
        box->setLayout(balances);
        box->setFixedWidth(150);
        top->addWidget(box);
        // So eventFilter sees the double clicks on the three balances.
        for (QLabel *p : {pcs, pht, pfp})
            p->installEventFilter(this);
    }

    auto *plist =
        new QGroupBox(receipt ? str(" 近期收款记录(双击某行进行编辑)")
                      : kind == FinanceKind::Income ? str(" 近期收入记录(双击某行进行编辑)")
                                                    : str(" 近期支出记录(双击某行进行编辑)"),
                      this);
    plist->setObjectName(QStringLiteral("plist"));
    dates = new DateRangeEdit(plist, QStringLiteral("从"), QStringLiteral("到"),
                              QStringLiteral("dtpfrom"), QStringLiteral("dtpto"));
    spkuaijie = new QuickDateButton(dates, QuickDateButton::Items::Short, plist,
                                    QStringLiteral("spkuaijie"));
    sbsearch = new QPushButton(QStringLiteral("查询"), plist);
    sbsearch->setObjectName(QStringLiteral("sbsearch"));
    sbsearch->setAutoDefault(false);
    advgrid = new DataGrid(plist);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->horizontalHeader()->setToolTip(receipt ? str("双击修改某笔回款")
                                            : kind == FinanceKind::Income
                                                ? str("双击修改某笔收入")
                                                : str("双击修改某笔支出"));
    auto *filter = new QHBoxLayout;
    filter->addWidget(dates);
    filter->addWidget(spkuaijie);
    filter->addWidget(sbsearch);
    filter->addStretch();
    auto *listLayout = new QVBoxLayout(plist);
    listLayout->setContentsMargins(4, 4, 4, 4);
    listLayout->addLayout(filter);
    listLayout->addWidget(advgrid, 1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 4);
    main->addWidget(pResult);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(6, 0, 6, 0);
    body->addLayout(buttons);
    body->addLayout(top);
    body->addWidget(plist, 1);
    main->addLayout(body, 1);

    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    // Each menu item runs its handler through run(), so an error is reported by ReportErrors
    // instead of leaving the slot.
    const auto item = [this](const char *name, const char *caption, void (TfrmFinanceDoc::*h)()) {
        QAction *a = pm->addAction(str(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, h] { run([this, h] { (this->*h)(); }); });
    };
    item("mprevious", "上一张", &TfrmFinanceDoc::mpreviousClick);
    item("mnext", "下一张", &TfrmFinanceDoc::mnextClick);
    pm->addSeparator();
    item("nfanshen", "反审(标记为未打印)", &TfrmFinanceDoc::nfanshenClick);
    item("nzuofei", "作废", &TfrmFinanceDoc::nzuofeiClick);
    pm->addSeparator();
    item("nexcel", "导出表格数据", &TfrmFinanceDoc::nexcelClick);

    const auto click = [this](QPushButton *b, void (TfrmFinanceDoc::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { run([this, h] { (this->*h)(); }); });
    };
    click(spnewbill, &TfrmFinanceDoc::spnewbillClick);
    click(spsavebill, &TfrmFinanceDoc::spsavebillClick);
    click(sppreviewbill, &TfrmFinanceDoc::sppreviewbillClick);
    click(sbprintbill, &TfrmFinanceDoc::sbprintbillClick);
    click(spmore, &TfrmFinanceDoc::spmoreClick);
    click(sbsearch, &TfrmFinanceDoc::sbsearchClick);
    // Closing is a plain reject; nothing is saved.
    connect(spclose, &QPushButton::clicked, this, &QDialog::reject);
    // Each key clicks its button, so the shortcut runs through the same handler and the same
    // checks.
    const std::pair<Qt::Key, QPushButton *> keys[] = {{Qt::Key_F2, spnewbill},
                                                      {Qt::Key_F3, spsavebill},
                                                      {Qt::Key_F7, sppreviewbill},
                                                      {Qt::Key_F8, sbprintbill}};
    for (const auto &[key, target] : keys) {
        auto *s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, target, &QPushButton::click);
    }
    // Picking a quick date lists that period.
    connect(spkuaijie, &QuickDateButton::picked, this,
            [this] { run([this] { sbsearchClick(); }); });
    // Leaving the end date lists the period (see eventFilter).
    dates->to()->installEventFilter(this);
    // A double click reaches advgridDblClickCell; row 0 there opens the layout settings.
    connect(advgrid, &DataGrid::dblClickCell, this,
            [this](int col, int row) { run([=, this] { advgridDblClickCell(col, row); }); });
}

TfrmFinanceDoc::~TfrmFinanceDoc()
{
    // Focus moving while the window is taken down must not reach the handlers.
    for (QObject *o : {static_cast<QObject *>(edcs), static_cast<QObject *>(edcontractno),
                       static_cast<QObject *>(edInvoiceNo), static_cast<QObject *>(advcsgrid)})
        if (o)
            o->removeEventFilter(this);
    if (dates)
        dates->to()->removeEventFilter(this);
}

// Each field takes two grid columns, its caption at col*2 and its box at col*2+1. A span of n
// stretches the box over 2n-1 columns: the voucher's memo, at column 0 with span 3, fills grid
// columns 1 to 5. Vouchers return before the receipt's widgets are made, so edcs, advcsgrid and
// the others stay null; the handlers test them.
void TfrmFinanceDoc::buildEntryPanel(QGridLayout *grid)
{
    const bool receipt = def_.hasCustomer;
    const auto place = [&](const char *caption, QWidget *w, int row, int col, int span = 1) {
        if (caption) {
            auto *l = new QLabel(str(caption), this);
            l->setBuddy(w);
            grid->addWidget(l, row, col * 2, Qt::AlignRight);
        }
        grid->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
    };
    const QString amountLabel = str(def_.amountLabel) + QLatin1Char(':');
    edBillNo = lineEdit("edBillNo", this);
    edBillNo->setReadOnly(true);
    KeepBillNumberWhole(edBillNo);
    edzbbillno = lineEdit("edzbbillno", this);
    edstyle = editableCombo("edstyle", this);
    eddate = NewDatePicker(QStringLiteral("eddate"), this);
    edamount = lineEdit("edamount", this);
    edaccount = editableCombo("edaccount", this);
    edmemo = lineEdit("edmemo", this);
    edzhidan = lineEdit("edzhidan", this);
    edzhidan->setEnabled(false);
    edjingshou = editableCombo("edjingshou", this);
    if (!receipt) {
        // place takes const char*, so the captions built at run time are held as byte arrays until
        // place has read them.
        const QByteArray number = (str(def_.numberLabel) + QLatin1Char(':')).toUtf8();
        const QByteArray item = (def_.kind == FinanceKind::Income ? QStringLiteral("收入项目:")
                                                                  : QStringLiteral("支出项目:"))
                                    .toUtf8();
        const QByteArray amount = amountLabel.toUtf8();
        setTabOrder(edBillNo, edzbbillno);
        place(number.constData(), edBillNo, 0, 0);
        place("自编单号:", edzbbillno, 0, 1);
        place(item.constData(), edstyle, 0, 2);
        place("制单日期:", eddate, 1, 0);
        place(amount.constData(), edamount, 1, 1);
        place("银行账号:", edaccount, 1, 2);
        place("备        注:", edmemo, 2, 0, 3);
        place("制  单  人:", edzhidan, 3, 0);
        place("经  手  人:", edjingshou, 3, 1);
        fitNumberBoxes(grid, {edaccount, edstyle});
        return;
    }
    edcs = lineEdit("edcs", this);
    QAction *button =
        edcs->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("edcsbutton"));
    edInvoiceNo = editableCombo("edInvoiceNo", this);
    edcontractno = editableCombo("edcontractno", this);
    edcontractno->setToolTip(str("输入完整的合同号，有利于按合同号跟踪收款情况"));
    edoutstockno = editableCombo("edoutstockno", this);
    edoutstockno->setToolTip(str("输入完整的出库单号，有利于按出库单号跟踪收款情况"));
    cbautofill = new QCheckBox(str("自动填入"), this);
    cbautofill->setObjectName(QStringLiteral("cbautofill"));
    cbautofill->setChecked(true);
    cbautofill->setToolTip(str("依据客户名称，自动填入“发票号码”、“合同号”、“送货单号”，以供选择"));
    edyewuyuan = editableCombo("edyewuyuan", this);
    // Only a receipt has fixed payment methods; a voucher's edstyle gets its items from
    // FinanceItems in reloadLists.
    edstyle->addItems({str("现金"), str("转账"), str("电汇"), QStringLiteral("POS"), str("支票")});
    edstyle->setCurrentIndex(-1);

    place("客户名称:", edcs, 0, 0);
    place("银行账号:", edaccount, 0, 1);
    place("收款金额:", edamount, 0, 2);
    place("收款方式:", edstyle, 1, 0);
    place("系统单号:", edBillNo, 1, 1);
    place("自编单号:", edzbbillno, 1, 2);
    place("备       注:", edmemo, 2, 0, 2);
    place("收款日期:", eddate, 2, 2);
    place("发  票  号:", edInvoiceNo, 3, 0);
    place("合  同  号:", edcontractno, 3, 1);
    place("送库单号:", edoutstockno, 3, 2);
    place(nullptr, cbautofill, 4, 0);
    place("制  单  人:", edzhidan, 4, 1);
    place("经  手  人:", edjingshou, 4, 2);
    place("业  务  员:", edyewuyuan, 5, 0);
    fitNumberBoxes(grid, {edaccount});
    // Each control is chained to the next in the order given, customer first.
    QWidget *order[] = {edcs,       edaccount,  edamount,    edstyle,      edzbbillno,
                        edmemo,     eddate,     edInvoiceNo, edcontractno, edoutstockno,
                        cbautofill, edjingshou, edyewuyuan};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A child of the dialog, not of a layout: showCustomerGrid places it below edcs over the other
    // controls. It starts hidden.
    advcsgrid = new DataGrid(this);
    advcsgrid->setObjectName(QStringLiteral("advcsgrid"));
    advcsgrid->setEditable(false);
    advcsgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advcsgrid->horizontalHeader()->hide();
    advcsgrid->setFocusPolicy(Qt::ClickFocus);
    advcsgrid->hide();
    edcs->installEventFilter(this);
    edcontractno->installEventFilter(this);
    edInvoiceNo->installEventFilter(this);
    // The filter sits on the combo's line edit, which is what receives the double click.
    edoutstockno->lineEdit()->installEventFilter(this);
    advcsgrid->installEventFilter(this);
    connect(edcs, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Only typing filters: text that code sets (a pick, a loaded document) does not drop the
        // list.
        if (edcs->hasFocus())
            FilterCustomerGrid(text.trimmed());
    });
    connect(button, &QAction::triggered, this, [this] { showCustomerGrid(); });
    connect(advcsgrid, &DataGrid::clickCell, this,
            [this](int col, int row) { advcsgridClickCell(col, row); });
    // Every 300 ms, the timer hides the list once the focus is neither in edcs nor in the list.
    timercsgrid = new QTimer(this);
    timercsgrid->setObjectName(QStringLiteral("timercsgrid"));
    timercsgrid->setInterval(300);
    connect(timercsgrid, &QTimer::timeout, this, [this] { timercsgridTimer(); });
    timercsgrid->start();
}

void TfrmFinanceDoc::fitNumberBoxes(QGridLayout *grid, std::initializer_list<QComboBox *> boxes)
{
    // The boxes share the width of the panel, and the account box (and a voucher's item box) is
    // never narrower than a bank account number as banks print it: 19 digits in groups of four.
    for (int c = 1; c < grid->columnCount(); c += 2)
        grid->setColumnStretch(c, 1);
    // The box is the width of that 23-character sample plus 40 px for the arrow and the frame.
    const int number = fontMetrics().horizontalAdvance(QStringLiteral("0000 0000 0000 0000 000"));
    for (QComboBox *box : boxes) {
        box->setMinimumWidth(number + 40);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

bool TfrmFinanceDoc::run(const std::function<void()> &handler)
{
    return ReportErrors(this, handler);
}

QString TfrmFinanceDoc::caption() const
{
    return def_.traits.captionText();
}

// FormShow runs on the first show only; later shows, such as a restore, keep what is entered.
void TfrmFinanceDoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        run([this] { FormShow(); });
    }
}

void TfrmFinanceDoc::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Resizing below kMinWidth is undone at once, keeping the height.
    if (width() < kMinWidth)
        resize(kMinWidth, height());
}

void TfrmFinanceDoc::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // When the dialog becomes active again (for example after a message box), a dropped customer
    // list is closed.
    if (event->type() == QEvent::ActivationChange && advcsgrid && isActiveWindow())
        advcsgrid->hide();
}

void TfrmFinanceDoc::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next control, as Tab does; Escape still closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmFinanceDoc::eventFilter(QObject *watched, QEvent *event)
{
    // Focus lost because the window was deactivated or a popup opened does not count, so a message
    // box or a combo's popup does not run the exit handlers or a search.
    const auto leftWithinWindow = [&] {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    // Every branch returns false except where a key or a double click is consumed, so the controls
    // still get their events.
    if (dates && watched == dates->to()) {
        if (event->type() == QEvent::FocusOut && leftWithinWindow())
            run([this] { sbsearchClick(); });
        return false;
    }
    if (watched == pcs || watched == pht || watched == pfp) {
        if (event->type() == QEvent::MouseButtonDblClick)
            panelDblClick(static_cast<QLabel *>(watched));
        return false;
    }
    if (edoutstockno && watched == edoutstockno->lineEdit()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            run([this] { edoutstocknoDblClick(); });
            return true;
        }
        return false;
    }
    if (watched == advcsgrid) {
        // The list losing focus to anything but edcs ends the entry just as leaving edcs does.
        if (event->type() == QEvent::FocusOut && leftWithinWindow() &&
            QApplication::focusWidget() != edcs)
            run([this] { edcsExit(); });
        return false;
    }
    if (watched == edcontractno || watched == edInvoiceNo) {
        if (event->type() == QEvent::FocusOut && leftWithinWindow())
            run([this, watched] {
                if (watched == edcontractno)
                    edcontractnoExit();
                else
                    edInvoiceNoExit();
            });
        return false;
    }
    if (watched == edcs) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Not the focus the dialog hands its first control while it is being shown, before
            // it is active: the window opens with the list closed.
            if (leftWithinWindow() && isActiveWindow())
                showCustomerGrid();
            break;
        case QEvent::FocusOut: {
            QWidget *focus = QApplication::focusWidget();
            // Moving from edcs into the list is part of choosing, so it does not run edcsExit.
            const bool intoList = focus && (focus == advcsgrid || advcsgrid->isAncestorOf(focus));
            if (leftWithinWindow() && !intoList)
                run([this] { edcsExit(); });
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                run([this] { edcsKeyPress(); });
                return true;
            }
            // Escape closes the open list, as on every drop-down, and goes no further.
            if (key == Qt::Key_Escape && advcsgrid->isVisible()) {
                advcsgrid->hide();
                return true;
            }
            // Up and Down move through the open list; any other key goes on to the box.
            return edcsKeyDown(key);
        }
        default:
            break;
        }
    }
    return false;
}

void TfrmFinanceDoc::reloadLists()
{
    Db &db = frmData->db();
    // edyewuyuan exists only on a receipt; edstyle is reloaded only on a voucher, since the
    // receipt's payment methods are fixed.
    setItems(edjingshou, FinanceHandlers(db, def_));
    if (edyewuyuan)
        setItems(edyewuyuan, ReceiptSalesmen(db));
    setItems(edaccount, FinanceAccounts(db));
    if (!def_.hasCustomer)
        setItems(edstyle, FinanceItems(db, def_));
}

void TfrmFinanceDoc::FormShow()
{
    // Today's date and the current user come first; when GetBillStatus loads a stored document,
    // its own date and maker replace them.
    eddate->setDate(QDate::currentDate());
    reloadLists();
    edzhidan->setText(SysParas.UserName);
    GetBillStatus();
    spkuaijie->choose(QuickDate::ThisMonth);
    if (edcs) {
        // On a receipt, the customer list is read before the box takes the focus.
        LoadCustomerGrid();
        focusCustomerBox();
    }
}

void TfrmFinanceDoc::focusCustomerBox()
{
    // Entering the box drops the customer list down; a window that hands it the focus itself
    // opens ready to type, with nothing dropped over the entry.
    edcs->setFocus();
    // Focus from code still reaches the FocusIn filter, so the list is hidden again after
    // setFocus.
    advcsgrid->hide();
}

void TfrmFinanceDoc::GetBillStatus()
{
    // "0", after trimming, means a document not yet saved: it gets a new number and the default
    // customer.
    if (l_InterID.trimmed() == QLatin1String("0")) {
        edBillNo->setText(GetNewBillNo(frmData->db(), def_.traits.billKind, QString()));
        if (edcs)
            edcs->setText(SysParas.DefaultCS);
        pResult->setText(def_.traits.modeCaption(BillMode::New));
        return;
    }
    pResult->setText(def_.traits.modeCaption(BillMode::Edit));
    LoadBill();
}

void TfrmFinanceDoc::LoadBill()
{
    FinanceDoc d;
    // Cleared first, so a load that fails leaves no stamp or number of an earlier document behind.
    loadedStamp_.clear();
    loadedBillNo_.clear();
    if (!LoadFinanceDoc(frmData->db(), def_, l_InterID, d))
        return;
    loadedStamp_ = d.loadedStamp;
    loadedBillNo_ = d.billNo;
    edBillNo->setText(d.billNo);
    edzbbillno->setText(d.zbBillNo);
    edaccount->setEditText(d.account);
    edamount->setText(d.amount);
    eddate->setDate(QDate::fromString(d.date, QStringLiteral("yyyy-MM-dd")));
    edmemo->setText(d.memo);
    edzhidan->setText(d.maker);
    edjingshou->setEditText(d.handler);
    edstyle->setEditText(d.style);
    if (!def_.hasCustomer)
        return;
    edcs->setText(d.customer);
    edcontractno->setEditText(d.contractNo);
    edInvoiceNo->setEditText(d.invoiceNo);
    edoutstockno->setEditText(d.outStockNo);
    edyewuyuan->setEditText(d.salesman);
    // The loaded customer, contract and invoice fill the balances as if each box had just been
    // left.
    refreshBalances();
}

void TfrmFinanceDoc::refreshBalances()
{
    // Run in this order: the invoice step refills the contract list, so its list of the invoice's
    // contracts is the one that stays.
    edcsExit();
    edcontractnoExit();
    edInvoiceNoExit();
}

QString TfrmFinanceDoc::GetPreNextBill(int direction)
{
    return FinancePreNext(frmData->db(), def_, l_InterID, direction);
}

void TfrmFinanceDoc::stepTo(int direction)
{
    const QString id = GetPreNextBill(direction);
    // "-999" from FinancePreNext means there is no document further on; direction 1 reports the
    // first one reached, any other the last.
    if (id == QLatin1String("-999")) {
        Msg::info(direction == 1 ? str("已到第一张单据！") : str("已到最后一张单据！"), this);
        return;
    }
    l_InterID = id;
    GetBillStatus();
}

FinanceDoc TfrmFinanceDoc::typed() const
{
    FinanceDoc d;
    d.id = l_InterID;
    d.date = eddate->date().toString(QStringLiteral("yyyy-MM-dd"));
    d.billNo = edBillNo->text();
    d.zbBillNo = edzbbillno->text();
    // The combos give currentText, which is the text typed, whether or not it is one of the items.
    d.account = edaccount->currentText();
    d.style = edstyle->currentText();
    d.amount = edamount->text();
    d.maker = edzhidan->text();
    d.handler = edjingshou->currentText();
    d.memo = edmemo->text();
    if (def_.hasCustomer) {
        d.customer = edcs->text();
        d.invoiceNo = edInvoiceNo->currentText();
        d.contractNo = edcontractno->currentText();
        d.outStockNo = edoutstockno->currentText();
        d.salesman = edyewuyuan->currentText();
    }
    // The stamp the document was read or saved with goes along with the entries.
    d.loadedStamp = loadedStamp_;
    return d;
}

void TfrmFinanceDoc::spsavebillClick()
{
    if (!CheckPermission(def_.traits.right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    Db &db = frmData->db();
    // The stored status of the document may refuse a save before anything is written.
    if (const QString refusal = FinanceSaveStatusRefusal(db, def_, l_InterID); !refusal.isEmpty()) {
        Msg::info(refusal, this);
        return;
    }
    // Ends any entry in progress: the boxes' exit handlers run first.
    edBillNo->setFocus();
    const FinanceSaveResult result = SaveFinanceDoc(db, def_, typed());
    if (!result.saved) {
        Msg::info(result.refusal.message, this);
        // A refusal names its control by object name, such as "edamount", and that control takes
        // the focus.
        if (QWidget *w = findChild<QWidget *>(result.refusal.focus))
            w->setFocus();
        return;
    }
    // A new document now has its stored id, so the next save writes the same document again.
    l_InterID = result.id;
    loadedStamp_ = result.saveStamp;
    loadedBillNo_ = result.billNo;
    edBillNo->setText(result.billNo);
    pResult->setText(def_.traits.modeCaption(BillMode::Edit));
    // The list and the balances show the saved document before anything is said about it: the
    // save message stands over a window that is already current.
    sbsearchClick();
    if (def_.hasCustomer)
        refreshBalances();
    // The success message shows only when the savehint parameter is "1".
    if (SysParas.savehint == QLatin1String("1"))
        Msg::info(caption() + QStringLiteral("保存成功。"), this);
}

void TfrmFinanceDoc::spnewbillClick()
{
    if (!CheckPermission(def_.traits.right(BillActionEdit))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    // Marks the window as a new document; GetBillStatus and printBill read "0" that way.
    l_InterID = QStringLiteral("0");
    edBillNo->setText(GetNewBillNo(frmData->db(), def_.traits.billKind, QString()));
    pResult->setText(def_.traits.modeCaption(BillMode::New));
    edzbbillno->clear();
    edamount->clear();
    edmemo->clear();
    edjingshou->setEditText(QString());
    edaccount->setEditText(QString());
    eddate->setDate(QDate::currentDate());
    edzhidan->setText(SysParas.UserName);
    if (def_.hasCustomer) {
        // Nothing of the customer of the receipt left stays: not its balances, nor its open
        // numbers offered or chosen, which a receipt of the next customer would settle. The
        // payment method stays.
        edcs->setText(SysParas.DefaultCS);
        for (QComboBox *numbers : {edInvoiceNo, edcontractno, edoutstockno}) {
            numbers->clear();
            numbers->setEditText(QString());
        }
        for (QLabel *balance : {pcs, pht, pfp})
            balance->clear();
        edyewuyuan->setEditText(QString());
    }
    // The lists are read again, so accounts, handlers and items added elsewhere since are offered.
    reloadLists();
    if (edcs)
        focusCustomerBox();
}

void TfrmFinanceDoc::spmoreClick()
{
    pm->popup(QCursor::pos());
}

ShownBill TfrmFinanceDoc::shownDoc() const
{
    // An id that does not parse, including none at all, is 0.
    return {KeyFromText(l_InterID).value_or(0), loadedStamp_, loadedBillNo_};
}

void TfrmFinanceDoc::runStatus(BillStatusCommand command)
{
    // The command gets the document as this window last loaded or saved it.
    RunAskedStatusCommand(this, def_.traits, command, shownDoc());
}

void TfrmFinanceDoc::nfanshenClick()
{
    runStatus(BillStatusCommand::Reopen);
}

void TfrmFinanceDoc::nzuofeiClick()
{
    runStatus(BillStatusCommand::Void);
}

void TfrmFinanceDoc::printBill(bool preview)
{
    if (!CheckPermission(def_.traits.right(BillActionPrint))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    // An unsaved document has no stored id to print from.
    if (l_InterID.trimmed() == QLatin1String("0")) {
        Msg::info(str("单据保存后才能进行打印操作，请先保存单据!"), this);
        return;
    }
    Tfrmbillprintselect dialog(this);
    dialog.l_GongnengID = def_.traits.billKind;
    dialog.l_InterID = l_InterID;
    dialog.l_Shown = {shownDoc()};
    // The print dialog takes the preview choice as 1 or 0.
    dialog.l_IfPreview = preview ? 1 : 0;
    dialog.l_Log = PrintLog{caption(), QStringLiteral("打印"), edBillNo->text()};
    ModalDialogs::exec(dialog);
}

void TfrmFinanceDoc::nexcelClick()
{
    if (!CheckPermission(def_.traits.right(BillActionPrint))) {
        Msg::info(str(kNoPermissionText), this);
        return;
    }
    advgrid->setEnabled(false);
    // The grid is enabled again on every way out of this method, a thrown error included.
    const auto enable = qScopeGuard([this] { advgrid->setEnabled(true); });
    TSAVEGRID request;
    request.SHEETNAME = caption();
    ExportGridToExcel(*advgrid, request, this);
    WriteOperationLog(caption(), QStringLiteral("导出"), edBillNo->text());
}

int TfrmFinanceDoc::listKeyCol() const
{
    return FindGridCol(*advgrid, QLatin1String(def_.traits.keyColumn));
}

void TfrmFinanceDoc::sbsearchClick()
{
    Db &db = frmData->db();
    const DateRange range = dates->range();
    ShowFinanceList(db, *advgrid, def_, [&](const QStringList &layoutFields) {
        // Both dates are passed as yyyy-MM-dd text.
        return FinanceListSql(def_, layoutFields, range.from.toString(QStringLiteral("yyyy-MM-dd")),
                              range.to.toString(QStringLiteral("yyyy-MM-dd")));
    });
    WriteOperationLog(caption(), QStringLiteral("查询"), QString());
}

namespace {

// Whether FloatToStr's text of `value` reads back as `value` itself: it keeps 15 significant
// digits, so a figure whose shortest exact form is no longer (every amount kept to the cent)
// comes back unchanged, without writing and reading the text.
bool readsBackUnchanged(double value)
{
    // Outside 1e-5 to 1e15 the answer is false, and the caller reads the text instead. For
    // 1234.56, the shortest form "1234.56" has 6 digits, so it is kept. For 0.1+0.2, it is
    // "0.30000000000000004", with 17 digits, so it is not.
    const double a = std::fabs(value);
    if (!(a >= 1e-5 && a < 1e15))
        return false;
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value); // the shortest exact form
    if (r.ec != std::errc())
        return false;
    int digits = 0;
    bool leading = true;
    // Leading zeros are not counted, and neither are the sign, the point or an exponent: "0.05"
    // counts 1 digit.
    for (const char *p = buf; p < r.ptr && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9' || (leading && *p == '0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits <= 15;
}

// A list's rows as read, their texts in one UTF-16 pool: a cell becomes a text of its own only
// when the grid shows, exports or reads it. The amounts are kept as figures and shown by their
// size.
class FinanceListCells {
public:
    FinanceListCells(int fields, int amountField) : fields_(fields), amountField_(amountField)
    {
        // The buffers of the list shown before, emptied (the grid let that list go when it was
        // laid out afresh): a search repeated writes into memory already at hand instead of
        // growing fresh buffers, copying them at every doubling.
        pool_ = std::move(spare().pool);
        ends_ = std::move(spare().ends);
        amounts_ = std::move(spare().amounts);
        pool_.clear();
        ends_.clear();
        amounts_.clear();
    }
    ~FinanceListCells()
    {
        spare().pool = std::move(pool_);
        spare().ends = std::move(ends_);
        spare().amounts = std::move(amounts_);
    }
    FinanceListCells(const FinanceListCells &) = delete;
    FinanceListCells &operator=(const FinanceListCells &) = delete;

    // For each field, the text (or nothing, for a figure) goes into the pool and then its end is
    // recorded, so ends_ holds rows × fields entries in row order.
    void add(const RowView &row)
    {
        for (int i = 0; i < fields_; ++i) {
            if (i == amountField_)
                addAmount(row, i);
            else
                row.appendText(i, pool_);
            ends_.push_back(static_cast<quint32>(pool_.size()));
        }
        ++rows_;
    }
    int rows() const { return rows_; }
    // The sum of the amounts' sizes, as the footer shows it.
    double total() const { return total_; }

    // Grid cell (col, row): the row number, then the fields.
    QString cell(int col, int row) const
    {
        // Column 0 is the row number; column c shows field c-1 of data row `row`, so col 3, row 2
        // reads field 2 of the second row read.
        if (row < 1 || row > rows_ || col < 0 || col > fields_)
            return QString();
        if (col == 0)
            return QString::number(row);
        // An amount cell without a figure shows its raw text: "" for NULL, the blanks as stored.
        if (col - 1 == amountField_ && !std::isnan(amounts_[row - 1]))
            return FormatFloat(SysParas.jineround, amounts_[row - 1]);
        return raw(col - 1, row - 1);
    }

private:
    struct Spare {
        std::vector<char16_t> pool;
        std::vector<quint32> ends;
        std::vector<double> amounts;
    };
    static Spare &spare()
    {
        // One spare per thread, so lists built on different threads share no buffers.
        thread_local Spare buffers;
        return buffers;
    }

    // The amount as its text reads (StrToNum), by its size; a value without text (NULL, blanks)
    // is no figure: it is shown as it is and counted nowhere. A stored number is taken as it is
    // where its text would read back the same; anything else goes the way of its text.
    void addAmount(const RowView &row, int i)
    {
        // For example, a stored -250.5 reads back unchanged and is kept as 250.5, and the total
        // grows by 250.5. A stored 0 goes by its text: "0" reads as 0.
        double amount = std::numeric_limits<double>::quiet_NaN();
        if (!row.isNull(i)) {
            const double value = row.number(i);
            if (value != 0 && readsBackUnchanged(value)) {
                amount = std::fabs(value);
            } else {
                const QString text = row.text(i);
                if (text.trimmed().isEmpty())
                    AppendToTextPool(pool_, text);
                else
                    amount = std::fabs(StrToNum(text));
            }
        }
        amounts_.push_back(amount);
        if (!std::isnan(amount))
            total_ += amount;
    }

    QString raw(int field, int row) const
    {
        // Field `field` of row `row` is entry row*fields+field. With 4 fields, row 1, field 2 is
        // entry 6, and its text spans ends_[5] up to ends_[6].
        const size_t i = size_t(row) * fields_ + field;
        const quint32 begin = i == 0 ? 0 : ends_[i - 1];
        return QString(reinterpret_cast<const QChar *>(pool_.data() + begin),
                       static_cast<qsizetype>(ends_[i] - begin));
    }

    int fields_;
    int amountField_; // -1: none
    int rows_ = 0;
    double total_ = 0;
    std::vector<char16_t> pool_;
    std::vector<quint32> ends_;   // rows × fields: the end of each text in the pool
    std::vector<double> amounts_; // per row; NaN: no figure
};

} // namespace

// The grid's layout decides the columns, and their field names are handed to `statement`. The
// statement may ask for more fields than are shown; those become hidden columns. The rows are read
// into a FinanceListCells, which the grid reads cell by cell, and the footer shows the total of
// the amounts.
void ShowFinanceList(Db &db, DataGrid &grid, const FinanceKindDef &def,
                     const FinanceListFromLayout &statement)
{
    DataGrid::UpdateScope update(grid);
    grid.setFooterVisible(false);
    // Laid out afresh, the grid lets the list it showed go. Should the reading fail, it stays
    // an empty list.
    LoadGridColumns(db, grid, QLatin1String(def.traits.gridKey), 2);
    const int shown = grid.colCount() - 1;
    QStringList layoutFields;
    for (int c = 1; c <= shown; ++c) {
        const TCols *t = grid.colSettings(c);
        // A column without settings passes an empty field name, keeping the positions of the rest.
        layoutFields << (t ? t->ffieldname : QString());
    }
    const FinanceListStatement s = statement(layoutFields);
    const int fieldCount = static_cast<int>(s.fields.size());
    // The key, number and stamp the layout does not show: columns of their own that nobody sees.
    if (fieldCount > shown) {
        grid.setColCount(fieldCount + 1);
        for (int f = shown; f < fieldCount; ++f) {
            TCols hidden;
            hidden.ffieldname = s.fields[f];
            grid.setColSettings(f + 1, hidden);
            grid.hideColumn(f + 1);
        }
    }
    const int amountCol = FindGridCol(grid, QStringLiteral("famount"));
    // Expense vouchers and refunds are listed by their size, as the footer sums them.
    auto cells = std::make_shared<FinanceListCells>(
        fieldCount, amountCol > 0 && amountCol <= fieldCount ? amountCol - 1 : -1);
    EachRow(db, s.sql, s.params, [&](const RowView &row) { cells->add(row); });
    // One header row, at least one data row and the footer: no rows read gives 3 grid rows.
    grid.setRowCount(std::max(cells->rows(), 1) + 2);
    const double total = cells->total();
    // The lambda holds the shared cells, which live as long as the grid keeps this source.
    grid.gridModel()->setCellSource([cells](int col, int row) { return cells->cell(col, row); });
    grid.setFooterVisible(true);
    if (amountCol > 0) {
        grid.setColAlignment(amountCol, Qt::AlignRight | Qt::AlignVCenter);
        grid.setCells(amountCol, grid.footerRow(), FormatFloat(SysParas.jineround, total));
        grid.setCellAlignment(amountCol, grid.footerRow(), Qt::AlignRight | Qt::AlignVCenter);
    }
    grid.setRowColor(grid.footerRow(), QColor(0xF4, 0xC6, 0xD8));
}

void TfrmFinanceDoc::advgridDblClickCell(int col, int row)
{
    if (row == 0) {
        OpenGridSetting(this, QStringLiteral("表格设置-") + caption(),
                        QLatin1String(def_.traits.gridKey), QString());
        return;
    }
    Q_UNUSED(col);
    const int keyCol = listKeyCol();
    // The header, the footer and a layout without the key column open nothing.
    if (keyCol <= 0 || row > advgrid->lastDataRow())
        return;
    const QString id = advgrid->cells(keyCol, row).trimmed();
    if (id.isEmpty())
        return;
    if (!Msg::ask(QStringLiteral("确实要对此") + caption() + QStringLiteral("进行编辑吗？"), this))
        return;
    // The stored document replaces whatever was being typed, once the user has agreed.
    l_InterID = id;
    GetBillStatus();
    if (edcs)
        edcs->setFocus();
}

// --- the receipt's customer entry and balances ---

void TfrmFinanceDoc::LoadCustomerGrid()
{
    FillCustomerDropDown(frmData->db(), *advcsgrid);
}

void TfrmFinanceDoc::showCustomerGrid()
{
    if (!advcsgrid)
        return;
    // As wide as its visible columns, plus the vertical scroll bar and 4 px.
    int width = 4 + advcsgrid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < advcsgrid->colCount(); ++c)
        width += advcsgrid->isColumnHidden(c) ? 0 : advcsgrid->colWidth(c);
    const QPoint below = edcs->mapTo(this, QPoint(0, edcs->height()));
    // From 1 to 12 rows, 20 px each, and never below the dialog's bottom: 30 customers show 12
    // rows, 244 px high.
    const int rows = std::clamp(advcsgrid->lastDataRow(), 1, 12);
    advcsgrid->setGeometry(below.x(), below.y(), width,
                           std::min(height() - below.y() - 4, rows * 20 + 4));
    advcsgrid->show();
    advcsgrid->raise();
}

void TfrmFinanceDoc::FilterCustomerGrid(const QString &text)
{
    const int row = FindCustomerRow(text, kCustomerDropDownFirstSearchedCol,
                                    kCustomerDropDownLastSearchedCol, 1, advcsgrid->lastDataRow(),
                                    [this](int c, int r) { return advcsgrid->cells(c, r); });
    // No matching customer closes the list rather than showing a row that does not match.
    if (row < 0) {
        advcsgrid->hide();
        return;
    }
    advcsgrid->setCurrentCell(kCustomerDropDownNameCol, row);
    showCustomerGrid();
}

bool TfrmFinanceDoc::edcsKeyDown(int key)
{
    // Keys go through only while the list is open, and only Up and Down.
    if (!advcsgrid->isVisible() || (key != Qt::Key_Down && key != Qt::Key_Up))
        return false;
    const int last = advcsgrid->lastDataRow();
    int row = advcsgrid->row();
    // Down from the last row, or from no row, goes to row 1; Up from row 1, or from past the last
    // row, goes to the last row. With 5 rows, Down from 5 gives 1.
    if (key == Qt::Key_Down)
        row = row >= last || row < 1 ? 1 : row + 1;
    else
        row = row <= 1 || row > last ? last : row - 1;
    advcsgrid->setCurrentCell(kCustomerDropDownNameCol, row);
    const QString picked = advcsgrid->cells(kCustomerDropDownNameCol, row).trimmed();
    // The picked name goes into the box at once; setText from code does not filter again, since
    // only typing does.
    if (!picked.isEmpty())
        edcs->setText(picked);
    return true;
}

void TfrmFinanceDoc::edcsKeyPress()
{
    // Enter takes the highlighted row only while the list is open; either way the focus moves on
    // to the amount.
    if (advcsgrid->isVisible() && advcsgrid->row() >= 1) {
        const QString picked =
            advcsgrid->cells(kCustomerDropDownNameCol, advcsgrid->row()).trimmed();
        if (!picked.isEmpty())
            edcs->setText(picked);
    }
    edamount->setFocus();
    advcsgrid->hide();
}

void TfrmFinanceDoc::advcsgridClickCell(int col, int row)
{
    Q_UNUSED(col);
    // Clicks on the header or past the data rows are ignored.
    if (row < 1 || row > advcsgrid->lastDataRow())
        return;
    const QString picked = advcsgrid->cells(kCustomerDropDownNameCol, row).trimmed();
    if (picked.isEmpty())
        return;
    edcs->setText(picked);
    edcs->setFocus();
    advcsgrid->hide();
}

void TfrmFinanceDoc::timercsgridTimer()
{
    if (!advcsgrid->isVisible())
        return;
    QWidget *focus = QApplication::focusWidget();
    // The list stays open while edcs, the list or a widget inside it has the focus.
    if (focus != edcs && focus != advcsgrid && !(focus && advcsgrid->isAncestorOf(focus)))
        advcsgrid->hide();
}

void TfrmFinanceDoc::edcsExit()
{
    if (!edcs)
        return;
    // An empty customer leaves the balances and lists as they are.
    const QString name = edcs->text().trimmed();
    if (name.isEmpty())
        return;
    Db &db = frmData->db();
    pcs->setText(GetReceivableBalance(db, name, ReceivableCustomer, str(kAnyDate)));
    // With autofill off, only the customer's balance is shown.
    if (!cbautofill->isChecked())
        return;
    setItems(edcontractno, OpenContractsOfCustomer(db, name));
    setItems(edInvoiceNo, OpenInvoicesOfCustomer(db, name));
    setItems(edoutstockno, OpenNotesOfCustomer(db, name));
}

void TfrmFinanceDoc::edcontractnoExit()
{
    if (!edcontractno)
        return;
    const QString contract = edcontractno->currentText().trimmed();
    if (contract.isEmpty())
        return;
    Db &db = frmData->db();
    pht->setText(GetReceivableBalance(db, contract, ReceivableContract, str(kAnyDate)));
    // A contract narrows the delivery notes to its own.
    setItems(edoutstockno, NotesOfContract(db, contract));
}

void TfrmFinanceDoc::edInvoiceNoExit()
{
    if (!edInvoiceNo)
        return;
    const QString invoice = edInvoiceNo->currentText().trimmed();
    if (invoice.isEmpty())
        return;
    Db &db = frmData->db();
    pfp->setText(GetReceivableBalance(db, invoice, ReceivableInvoice, str(kAnyDate)));
    // The contracts offered are those of this customer and this invoice.
    setItems(edcontractno, OpenContractsOfInvoice(db, edcs->text().trimmed(), invoice));
}

void TfrmFinanceDoc::edoutstocknoDblClick()
{
    // The amount becomes what is still owed on the delivery note named.
    edamount->setText(GetReceivableBalance(frmData->db(), edoutstockno->currentText().trimmed(),
                                           ReceivableBill, str(kAnyDate)));
}

void TfrmFinanceDoc::panelDblClick(QLabel *panel)
{
    // An empty balance leaves the amount as it is.
    if (!panel->text().isEmpty())
        edamount->setText(panel->text());
}

namespace {

template <class W> void openStored(QWidget *parent, const QString &id, int right)
{
    // The open right is checked before the window is built; without it, nothing opens.
    if (!CheckPermission(right)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), parent);
        return;
    }
    W window(parent);
    window.l_InterID = id;
    // The editor opens modally on the stored id, and GetBillStatus loads it on first show.
    ModalDialogs::exec(window);
}

} // namespace

void OpenReceipt(QWidget *parent, const QString &id)
{
    openStored<TfrmSaleShoukuan>(parent, id, ReceiptTraits().right(BillActionOpen));
}

void OpenIncomeVoucher(QWidget *parent, const QString &id)
{
    openStored<TfrmShouRuDan>(parent, id, IncomeVoucherTraits().right(BillActionOpen));
}

void OpenExpenseVoucher(QWidget *parent, const QString &id)
{
    openStored<TfrmZhiChuDan>(parent, id, ExpenseVoucherTraits().right(BillActionOpen));
}

} // namespace vorda
