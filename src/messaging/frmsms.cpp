/*
 * Builds the SMS send-history window: a title bar with send, settings, balance and close buttons,
 * a filter bar with a date range and a search field, and a read-only grid with a right-click menu.
 * LoadHistory fills the grid and the listed_ vector in step, so the delete and resend actions can
 * find the row the user saw by its ID cell. FormShow sets the dates and runs the first load, and
 * only the first showEvent calls it. Search, quick-date picks, Enter in the search field, sends
 * and the row actions all reload through LoadHistory, and each database step runs inside
 * ReportErrors.
 */
#include "messaging/frmsms.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "db/frmuserdialogs.h"
#include "messaging/SmsHistory.h"
#include "messaging/SmsSecret.h"
#include "messaging/SmsSettings.h"
#include "messaging/frmsmsdialogs.h"
#include "messaging/frmsmssend.h"
#include "messaging/frmsmssetting.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridExport.h"
#include "ui/ListedRows.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/SearchField.h"
#include "ui/TitlePanel.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The ID selector matches only the widget whose object name is Panel7, which the constructor sets
// before it applies this sheet.
const char *const kBarStyle = "#Panel7 { background: #dde6f4; color: #1c3b6e; }";

constexpr int kMinWidth = 800;

// Grid column order; kColCount sizes the caption and width tables in the constructor, which must
// keep one entry per column, six now.
enum Col { kNo, kId, kTime, kPhone, kContent, kResult, kColCount };

QPushButton *toolButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmSMS::TfrmSMS(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmSMS"));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(QStringLiteral("增值服务 - 短信群发"));
    setMinimumWidth(kMinWidth);

    ptitle = MakeListTitlePanel(QStringLiteral("  短信群发"), this);
    auto *ptools = new QWidget(ptitle);
    ptools->setObjectName(QStringLiteral("ptools"));
    ptools->setFont(font());
    spsend = toolButton("spsend", QStringLiteral("短信群发"), QString(), ptools);
    spsend->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    spsetting = toolButton("spsetting", QStringLiteral("短信设置"), QString(), ptools);
    spsetting->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    spbalance = toolButton("spbalance", QStringLiteral("余额查询"), QString(), ptools);
    spbalance->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    spclose = toolButton("spclose", QStringLiteral("关闭"), QStringLiteral("关闭窗口"), ptools);
    spclose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto *toolRow = new QHBoxLayout(ptools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(4);
    for (QPushButton *b : {spsend, spsetting, spbalance, spclose})
        toolRow->addWidget(b);
    // The stretch goes first, so the tool buttons sit at the right edge of the title panel.
    auto *titleRow = new QHBoxLayout(ptitle);
    titleRow->setContentsMargins(0, 4, 6, 4);
    titleRow->addStretch(1);
    titleRow->addWidget(ptools);

    Panel7 = new QLabel(QStringLiteral("  短信发送历史查询"), this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel7->setStyleSheet(QLatin1String(kBarStyle));
    Panel7->setFixedHeight(38);
    auto *Panel8 = new QWidget(Panel7);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    dates = new DateRangeEdit(Panel8);
    // The range's own date edits are kept so that FormShow can set them directly.
    dtpfrom = dates->from();
    dtpend = dates->to();
    spb = new QuickDateButton(dates, QuickDateButton::Items::All, Panel8);
    auto *lcscaption = new QLabel(QStringLiteral("检索内容:"), Panel8);
    lcscaption->setObjectName(QStringLiteral("lcscaption"));
    const QString searchHint = QStringLiteral("录入手机号码或者短信内容，多条件以空格分隔");
    lcscaption->setToolTip(searchHint);
    edsearch = NewSearchField(Panel8, QStringLiteral("edsearch"));
    edsearch->setMinimumWidth(160);
    edsearch->setToolTip(searchHint);
    sbsearch = toolButton("sbsearch", QStringLiteral("检索(刷新)"), QStringLiteral("搜索"), Panel8);
    sbsearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto *filterRow = new QHBoxLayout(Panel8);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->setSpacing(4);
    filterRow->addWidget(spb);
    filterRow->addWidget(dates);
    filterRow->addSpacing(6);
    filterRow->addWidget(lcscaption);
    filterRow->addWidget(edsearch);
    filterRow->addWidget(sbsearch);
    auto *barRow = new QHBoxLayout(Panel7);
    barRow->setContentsMargins(0, 2, 6, 2);
    barRow->addStretch(1);
    barRow->addWidget(Panel8);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    advgrid->setContextMenuPolicy(Qt::CustomContextMenu);
    pmgrid = new QMenu(this);
    pmgrid->setObjectName(QStringLiteral("pmgrid"));
    ndeletemessage = pmgrid->addAction(QStringLiteral("删除选中历史短信"));
    ndeletemessage->setObjectName(QStringLiteral("ndeletemessage"));
    pmgrid->addSeparator();
    nrepeatmessage = pmgrid->addAction(QStringLiteral("重新发送选中历史短信"));
    nrepeatmessage->setObjectName(QStringLiteral("nrepeatmessage"));
    pmgrid->addSeparator();
    nexportexcel = pmgrid->addAction(QStringLiteral("将历史短信导出excel"));
    nexportexcel->setObjectName(QStringLiteral("nexportexcel"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ptitle);
    layout->addWidget(Panel7);
    layout->addWidget(advgrid, 1);

    advgrid->setColCount(kColCount);
    // Row 0 holds the captions; two rows leave one empty data row under them until the first load.
    advgrid->setRowCount(2);
    static const char *const captions[] = {"",         "ID",       "发送时间",
                                           "电话号码", "短信内容", "发送结果"};
    static const int widths[] = {30, 38, 100, 136, 468, 159};
    for (int c = 0; c < kColCount; ++c) {
        advgrid->setCells(c, 0, QString::fromUtf8(captions[c]));
        advgrid->setColWidth(c, widths[c]);
    }

    connect(spclose, &QPushButton::clicked, this, &TfrmSMS::closeWindow);
    connect(spsend, &QPushButton::clicked, this, &TfrmSMS::spsendClick);
    connect(spsetting, &QPushButton::clicked, this, &TfrmSMS::spsettingClick);
    connect(spbalance, &QPushButton::clicked, this, &TfrmSMS::spbalanceClick);
    connect(sbsearch, &QPushButton::clicked, this, &TfrmSMS::sbsearchClick);
    // A quick-date pick and Enter in the search field both click sbsearch, so they get the same
    // wait cursor, reload and log entry as the button.
    connect(spb, &QuickDateButton::picked, sbsearch, &QPushButton::click);
    connect(edsearch->lineEdit(), &QLineEdit::returnPressed, sbsearch, &QPushButton::click);
    connect(ndeletemessage, &QAction::triggered, this, &TfrmSMS::ndeletemessageClick);
    connect(nrepeatmessage, &QAction::triggered, this, &TfrmSMS::nrepeatmessageClick);
    connect(nexportexcel, &QAction::triggered, this, &TfrmSMS::nexportexcelClick);
    // The menu pops up at the click point, mapped through the grid's viewport to screen
    // coordinates.
    connect(advgrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmgrid->popup(advgrid->viewport()->mapToGlobal(pos)); });
}

void TfrmSMS::FormShow()
{
    const QDate today = QDate::currentDate();
    // The start is AutoSearchDay days back: 7 gives a week ago, and text that is not a number
    // reads as 0, which is today. The end is the last day of the current month, so later sends
    // this month still fall in the range.
    dtpfrom->setDate(today.addDays(-SysParas.AutoSearchDay.trimmed().toInt()));
    dtpend->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    LoadHistory();
}

void TfrmSMS::LoadHistory()
{
    ReportErrors(this, [this] {
        DataGrid::UpdateScope update(*advgrid);
        // Everything below the caption row goes and listed_ is emptied with it, so listed_[i]
        // keeps matching grid row i + 1.
        advgrid->clearRows(1, advgrid->rowCount() - 1);
        advgrid->setRowCount(1);
        listed_.clear();
        int row = 1;
        ReadSendHistory(frmData->db(), {dates->range(), edsearch->currentText()},
                        [&](const SmsHistoryRow &r) {
                            listed_.push_back(r.shown);
                            // Rows grow 1024 at a time instead of one per record; the spare rows
                            // are cut after the read.
                            if (row >= advgrid->rowCount())
                                advgrid->setRowCount(row + 1024);
                            advgrid->setCells(kNo, row, QString::number(row));
                            advgrid->setCells(kId, row, r.itemId);
                            advgrid->setCells(kTime, row, r.sendTime);
                            advgrid->setCells(kPhone, row, r.phones);
                            advgrid->setCells(kContent, row, r.content);
                            advgrid->setCells(kResult, row, r.result);
                            ++row;
                        });
        // Trims the grid to the caption row plus the rows read: 3 records leave row at 4 and four
        // rows. With none, one empty data row stays.
        advgrid->setRowCount(std::max(2, row));
        advgrid->autoSizeColumns();
    });
}

void TfrmSMS::sbsearchClick()
{
    // The button is disabled and the wait cursor is up during the load; the scope guard undoes
    // both however the method leaves.
    sbsearch->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        sbsearch->setEnabled(true);
    });
    LoadHistory();
    // The log entry has its own ReportErrors, apart from the one inside LoadHistory.
    ReportErrors(this, [this] {
        WriteOperationLog(ptitle->text(), QStringLiteral("查询"),
                          QStringLiteral("短信发送历史查询"));
    });
}

void TfrmSMS::spsendClick()
{
    // 180017 is the right checked both here and before a resend.
    if (!CheckPermissionOrTell(180017, this))
        return;
    // The settings as stored now, perhaps at another workstation since this one started.
    ReportErrors(this, [] { ReloadSmsSettings(frmData->db()); });
    // Either error is only shown; the method still writes the log and opens the send window
    // whether or not an account or password is there.
    if (SysParas.SMS_ACCOUNT.isEmpty())
        Msg::error(SmsNoAccountText(), this);
    else if (SmsPasswordMissingHere())
        Msg::error(QString::fromUtf8(kSmsPasswordUnreadableText), this);
    ReportErrors(this, [this] {
        WriteOperationLog(ptitle->text().trimmed() + QLatin1Char(' ') + spsend->text().trimmed(),
                          QStringLiteral("进入功能"), QString());
    });
    {
        // The braces destroy the send dialog before the reload below, so the grid is refilled once
        // the window is gone.
        TfrmSMSSend send(this);
        ExecSmsDialog(send);
    }
    LoadHistory();
}

void TfrmSMS::spsettingClick()
{
    if (!CheckPermissionOrTell(180018, this))
        return;
    ReportErrors(this, [this] {
        WriteOperationLog(ptitle->text().trimmed() + QLatin1Char(' ') + spsetting->text().trimmed(),
                          QStringLiteral("进入功能"), QString());
    });
    // Settings do not touch the history, so no reload follows.
    TfrmSMSSetting setting(this);
    ExecSmsDialog(setting);
}

void TfrmSMS::spbalanceClick()
{
    spbalance->setEnabled(false);
    SmsBalanceQuery(this);
    // Input queued while the query ran is handled here while the button is still disabled, so
    // those clicks do not start a second query.
    QCoreApplication::processEvents();
    spbalance->setEnabled(true);
}

QString TfrmSMS::currentKey() const
{
    // Row 0 is the caption row; any row below 1 gives an empty key, which the callers take as no
    // selection.
    const int row = advgrid->row();
    return row >= 1 ? advgrid->cells(kId, row).trimmed() : QString();
}

void TfrmSMS::ndeletemessageClick()
{
    // Deleting history removes the record of what was paid for: the management right.
    if (!CheckPermissionOrTell(180018, this))
        return;
    const QString key = currentKey();
    if (key.isEmpty()) {
        Msg::warning(QStringLiteral("请选择历史短信后，再进行删除操作！"), this);
        return;
    }
    ReportErrors(this, [&] {
        Db &db = frmData->db();
        // The row as listed, not one read again, is what DeleteListedRow acts on; ListedRowOf
        // finds it in listed_ by the ID key.
        const ShownRow listed = ListedRowOf(listed_, key);
        DeleteListedRow(
            this, db, kSmsHistoryNaming, listed, QStringLiteral("确实要删除选中的历史短信吗？"),
            [&] { return DeleteSendHistory(db, listed); },
            RowList{advgrid, [this] { LoadHistory(); }});
    });
}

void TfrmSMS::nrepeatmessageClick()
{
    if (!CheckPermissionOrTell(180017, this))
        return;
    const QString key = currentKey();
    if (key.isEmpty()) {
        Msg::warning(QStringLiteral("请选择历史短信后再进行操作！"), this);
        return;
    }
    // The send window starts from the message as stored: it opens only while it is.
    ReportErrors(this, [&] {
        // The true in RowList is the flag the contact list passes as relistAfterEveryEditor, so
        // the history reloads after every run of the send window, not only after an accepted one.
        EditListedRow(
            this, frmData->db(), kSmsHistoryNaming, ListedRowOf(listed_, key),
            [&] {
                ReportErrors(this, [this] {
                    WriteOperationLog(ptitle->text().trimmed() + QLatin1Char(' ') +
                                          spsend->text().trimmed(),
                                      QStringLiteral("重新发送历史短信"),
                                      QStringLiteral("进入功能"));
                });
                TfrmSMSSend send(this);
                // The send window gets the history entry's key to start from.
                send.l_ItemID = key;
                return ExecSmsDialog(send) == QDialog::Accepted;
            },
            RowList{advgrid, [this] { LoadHistory(); }, true});
    });
}

void TfrmSMS::nexportexcelClick()
{
    ReportErrors(this, [this] {
        // Export and log share one ReportErrors, so a failed export leaves no log entry; no
        // permission is checked for this action.
        ExportGridToExcel(*advgrid, TSAVEGRID{QString(), ptitle->text()}, this);
        WriteOperationLog(ptitle->text(), QStringLiteral("导出"),
                          QStringLiteral("短信发送历史数据导出"));
    });
}

void TfrmSMS::closeWindow()
{
    // Inside an MDI child the frame is closed, so the subwindow goes too; on its own, the widget
    // itself closes.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmSMS::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setMinimumWidth(sub->minimumSizeHint().width());
    // FormShow runs once, on the first show, so showing the window again neither resets the dates
    // nor reloads.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

} // namespace vorda
