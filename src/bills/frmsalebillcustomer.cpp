// Customer entry of the delivery note: the customer name box with its drop-down of every
// customer, the customer picker, and the fill-ins when the name box or the code box is left.

#include "bills/frmsalebill.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "bills/BillStore.h"
#include "bills/frmcustomerselect.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace vorda {

namespace {

// Column of the customer name in the drop-down; 2 to 6 are searched.
constexpr int kNameCol = 3;
constexpr int kFirstSearchedCol = 2;
constexpr int kLastSearchedCol = 6;

// The name box's and the code box's events as the customer entry handles them.
class CustomerBoxEvents : public QObject {
public:
    CustomerBoxEvents(TfrmSaleBill *window, QWidget *name, QWidget *code)
        : QObject(window), w_(window), name_(name), code_(code)
    {
        name_->installEventFilter(this);
        if (code_)
            code_->installEventFilter(this);
        window->advcsgrid->installEventFilter(this);
    }

    // A box is left when the user moves the focus to another control of the window. The window
    // losing the focus (another window, a closing one, a popup) leaves nothing, and neither
    // does a box losing it because view mode disables it: the bill being shown is no entry.
    static bool withinWindow(QObject *box, QEvent *event)
    {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
               static_cast<QWidget *>(box)->isEnabled();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == w_->advcsgrid) {
            // Leaving the drop-down for anything but the name box leaves the name box too.
            if (event->type() == QEvent::FocusOut && withinWindow(name_, event) &&
                QApplication::focusWidget() != name_)
                guard([this] { w_->edcsExit(); });
            return false;
        }
        if (watched == code_) {
            if (event->type() == QEvent::FocusOut && withinWindow(watched, event))
                guard([this] { w_->edcsbianmaExit(); });
            return false;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            // The focus coming back with the window leaves the list closed, as activation does.
            if (withinWindow(watched, event))
                w_->edcsEnter();
            break;
        case QEvent::FocusOut:
            // A click into the drop-down is choosing, not leaving: the fill-in waits for the
            // customer chosen there instead of running on the fragment typed so far.
            if (withinWindow(watched, event) && !intoDropDown())
                guard([this] { w_->edcsExit(); });
            break;
        case QEvent::MouseButtonDblClick:
            guard([this] { w_->edcsDblClick(); });
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                guard([this] { w_->edcsKeyPress(); });
                return true;
            }
            return w_->edcsKeyDown(key);
        }
        default:
            break;
        }
        return false;
    }

private:
    bool intoDropDown() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == w_->advcsgrid || w_->advcsgrid->isAncestorOf(focus));
    }
    void guard(const std::function<void()> &f) { ReportErrors(w_, f); }
    TfrmSaleBill *w_;
    QWidget *name_;
    QWidget *code_;
};

} // namespace

TfrmSaleBill::~TfrmSaleBill()
{
    // Focus moving while the window is taken down must not reach the handlers.
    delete customerBoxEvents_;
}

void TfrmSaleBill::connectCustomerEntry()
{
    advcsgrid->horizontalHeader()->hide();
    advcsgrid->setFocusPolicy(Qt::ClickFocus);
    auto *name = qobject_cast<QLineEdit *>(headerControl(QStringLiteral("edcs")));
    if (!name)
        return;
    customerBoxEvents_ =
        new CustomerBoxEvents(this, name, headerControl(QStringLiteral("edcsbianma")));
    connect(name, &QLineEdit::textChanged, this, [this](const QString &text) { edcsChange(text); });
    if (auto *button = findChild<QAction *>(QStringLiteral("edcsbutton")))
        connect(button, &QAction::triggered, this, [this] { edcsClickBtn(); });
    connect(advcsgrid, &DataGrid::clickCell, this,
            [this](int col, int row) { advcsgridClickCell(col, row); });
    timercsgrid = new QTimer(this);
    timercsgrid->setObjectName(QStringLiteral("timercsgrid"));
    timercsgrid->setInterval(300);
    connect(timercsgrid, &QTimer::timeout, this, [this] { timercsgridTimer(); });
    timercsgrid->start();
}

void TfrmSaleBill::customerBoxLoaded()
{
    // The loaded bill replaced what was typed in the box; the box keeps the focus until the
    // window moves it on, and that is no entry of a customer.
    if (QWidget *name = headerControl(QStringLiteral("edcs")); name && name->hasFocus())
        customerBoxLoaded_ = true;
}

void TfrmSaleBill::showCustomerGrid()
{
    QWidget *name = headerControl(QStringLiteral("edcs"));
    int width = 4 + advcsgrid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < advcsgrid->colCount(); ++c)
        width += advcsgrid->isColumnHidden(c) ? 0 : advcsgrid->colWidth(c);
    const QPoint below = name->mapTo(this, QPoint(0, name->height()));
    const int rows = std::clamp(advcsgrid->lastDataRow(), 1, 12);
    advcsgrid->setGeometry(below.x(), below.y(), width,
                           std::min(height() - below.y() - 4, rows * 20 + 4));
    advcsgrid->show();
    advcsgrid->raise();
}

void TfrmSaleBill::FilterCustomerGrid(const QString &text)
{
    const int row =
        FindCustomerRow(text, kFirstSearchedCol, kLastSearchedCol, 1, advcsgrid->lastDataRow(),
                        [this](int c, int r) { return advcsgrid->cells(c, r); });
    if (row < 0) {
        advcsgrid->hide();
        return;
    }
    advcsgrid->setCurrentCell(kNameCol, row);
    showCustomerGrid();
}

void TfrmSaleBill::edcsEnter()
{
    showCustomerGrid();
}

void TfrmSaleBill::edcsChange(const QString &text)
{
    // Text the program writes while the focus is elsewhere does not filter.
    if (QWidget *name = headerControl(QStringLiteral("edcs")); name && name->hasFocus()) {
        customerBoxLoaded_ = false;
        FilterCustomerGrid(text.trimmed());
    }
}

void TfrmSaleBill::edcsClickBtn()
{
    showCustomerGrid();
}

bool TfrmSaleBill::edcsKeyDown(int key)
{
    if (!advcsgrid->isVisible() || (key != Qt::Key_Down && key != Qt::Key_Up))
        return false;
    const int first = 1;
    const int last = advcsgrid->lastDataRow();
    int row = advcsgrid->row();
    if (key == Qt::Key_Down)
        row = row >= last || row < first ? first : row + 1;
    else
        row = row <= first || row > last ? last : row - 1;
    advcsgrid->setCurrentCell(kNameCol, row);
    // The whole name in the box filters again: the first customer holding it is highlighted.
    const QString picked = advcsgrid->cells(kNameCol, row).trimmed();
    if (!picked.isEmpty())
        setHeaderText(QStringLiteral("edcs"), picked);
    return true;
}

void TfrmSaleBill::edcsKeyPress()
{
    // The highlighted customer is taken before the box is left, so that the fill-in is the one
    // of the customer that ends in the box.
    if (advcsgrid->isVisible() && advcsgrid->row() >= 1)
        setHeaderText(QStringLiteral("edcs"),
                      advcsgrid->cells(kNameCol, advcsgrid->row()).trimmed());
    advcsgrid->hide();
    if (QWidget *address = headerControl(QStringLiteral("edcsaddress")))
        address->setFocus();
    else
        focusNextChild();
}

void TfrmSaleBill::edcsDblClick()
{
    if (!b_IfEdit)
        return;
    TfrmCustomerSelect picker(this);
    picker.l_SearchContent = customerName();
    ModalDialogs::exec(picker);
    if (!picker.l_SelectName.isEmpty())
        setHeaderText(QStringLiteral("edcs"), picker.l_SelectName);
}

void TfrmSaleBill::applyCustomerFillIn(CustomerKey by, const QString &key)
{
    const CustomerFillIn fill = LoadCustomerFillIn(frmData->db(), by, key);
    if (auto *address = qobject_cast<QComboBox *>(headerControl(QStringLiteral("edaddress")))) {
        // The list changes; the text typed stays.
        const QString typed = address->currentText();
        address->clear();
        address->addItems(fill.addresses);
        address->setEditText(typed);
    }
    for (const auto &[control, value] : fill.fields)
        setHeaderText(control, value);
}

void TfrmSaleBill::edcsExit()
{
    if (customerBoxLoaded_) {
        customerBoxLoaded_ = false;
        return;
    }
    if (!b_IfEdit)
        return;
    setHeaderText(QStringLiteral("edcsbianma"), QString());
    const QString name = customerName();
    if (name.isEmpty())
        return;
    if (SysParas.xsdqslzy == QLatin1String("3"))
        LOADPRODUCTDROPDOWNDATA();
    // A new bill's number carries the customer's code.
    if (l_InterID == QLatin1String("0"))
        setHeaderText(QStringLiteral("edBillNo"), NewBillNumber(frmData->db(), traits(), name));
    applyCustomerFillIn(CustomerKey::Name, name);
}

void TfrmSaleBill::edcsbianmaExit()
{
    if (!b_IfEdit)
        return;
    const QString code = headerText(QStringLiteral("edcsbianma")).trimmed();
    if (code.isEmpty())
        return;
    applyCustomerFillIn(CustomerKey::Code, code);
    if (SysParas.xsdqslzy == QLatin1String("3"))
        LOADPRODUCTDROPDOWNDATA();
}

void TfrmSaleBill::advcsgridClickCell(int col, int row)
{
    Q_UNUSED(col);
    const QString name = row >= 1 ? advcsgrid->cells(kNameCol, row).trimmed() : QString();
    if (name.isEmpty())
        return;
    setHeaderText(QStringLiteral("edcs"), name);
    if (QWidget *box = headerControl(QStringLiteral("edcs")))
        box->setFocus();
    advcsgrid->hide();
}

void TfrmSaleBill::timercsgridTimer()
{
    QWidget *name = headerControl(QStringLiteral("edcs"));
    QWidget *focus = QApplication::focusWidget();
    const bool inside =
        focus && (focus == name || focus == advcsgrid || advcsgrid->isAncestorOf(focus));
    if (!inside && advcsgrid->isVisible())
        advcsgrid->hide();
}

} // namespace vorda
