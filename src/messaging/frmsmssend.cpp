/*
 * Sends bulk SMS and queries the account balance. TfrmSMSSend fills its number and text boxes from
 * several sources: a stored message when l_ItemID is not "0", the contact picker TfrmSMSLinker, or
 * the template picker TfrmSMSMuban. It counts characters with the stored signature and posts the
 * text through SendSmsBatches. Before each post or balance query, the stored SMS settings are read
 * again and the account is checked and prepared; any problem is shown and stops the action. While
 * busy_ is set, the buttons are disabled and second clicks, close and cancel are ignored.
 */
#include "messaging/frmsmssend.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "messaging/SmsHistory.h"
#include "messaging/SmsSend.h"
#include "messaging/SmsSettings.h"
#include "messaging/frmsmsdialogs.h"
#include "messaging/frmsmslinker.h"
#include "messaging/frmsmsmuban.h"
#include "ui/Msg.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Auto-default is off, so no button becomes the dialog's default for Enter to press.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// An outcome without error is shown as information; an error shows its detail only when it has
// one.
void showOutcome(QWidget *parent, const SmsOutcome &o)
{
    if (!o.error)
        Msg::info(o.message, parent);
    else if (o.detail.isEmpty())
        Msg::error(o.message, parent);
    else
        Msg::error(o.message, o.detail, parent);
}

} // namespace

QString SmsNoAccountText()
{
    return QStringLiteral("您还没有设置短信用户名或者密码！短信是付费增值服务，") +
           SmsPurchaseHint();
}

// The permission check can throw; its error is shown and the query ends there.
void SmsBalanceQuery(QWidget *parent)
{
    try {
        if (!CheckPermission(180018)) {
            Msg::info(QString::fromUtf8(kNoPermissionText), parent);
            return;
        }
    } catch (const std::exception &e) {
        Msg::error(ErrorText(e), parent);
        return;
    }
    if (!ReportErrors(parent, [] { ReloadSmsSettings(frmData->db()); }))
        return;
    if (SysParas.SMS_ACCOUNT.isEmpty()) {
        Msg::error(SmsNoAccountText(), parent);
        return;
    }
    const SmsPreparedAccount prepared = PrepareStoredSmsAccount();
    if (!prepared.problem.isEmpty()) {
        Msg::error(prepared.problem, parent);
        return;
    }
    // The wait cursor covers only the blocking post; the outcome is shown after the cursor is
    // restored.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SmsOutcome o = SmsBalanceOutcome(SmsBalancePost(prepared.address, prepared.account));
    QApplication::restoreOverrideCursor();
    showOutcome(parent, o);
}

TfrmSMSSend::TfrmSMSSend(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmSMSSend"));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(QStringLiteral("短信群发"));
    // Only the title bar, system menu and close button are asked for, with a fixed size, so the
    // window has no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(QStringLiteral("短信接收号码列表 (提示：每行一个号码，不能超过500个号码；"
                                       "为保证成功率，请在9:00~18:00间发送)"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    mSendNos = new QPlainTextEdit(this);
    mSendNos->setObjectName(QStringLiteral("mSendNos"));
    btnTXL = button(this, "btnTXL", QStringLiteral(" 通讯录"));
    Label2 = new QLabel(
        QStringLiteral("短信发送内容 (提示：请不要超过66个字。如果超过，则会拆分为多条发送)"),
        this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    mSendContent = new QPlainTextEdit(this);
    mSendContent->setObjectName(QStringLiteral("mSendContent"));
    btnDXMB = button(this, "btnDXMB", QStringLiteral("短信模板"));
    lstringcount = new QLabel(this);
    lstringcount->setObjectName(QStringLiteral("lstringcount"));
    btnSendGWA = button(this, "btnSendGWA", QStringLiteral("发送短信"));
    btnBalanceGWA = button(this, "btnBalanceGWA", QStringLiteral("余额查询"));
    btnNO = button(this, "btnNO", QStringLiteral("关闭"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    auto *numbersRow = new QHBoxLayout;
    numbersRow->addWidget(mSendNos, 1);
    auto *numbersButtons = new QVBoxLayout;
    numbersButtons->addWidget(btnTXL);
    numbersButtons->addStretch(1);
    numbersRow->addLayout(numbersButtons);
    layout->addLayout(numbersRow, 3);
    layout->addWidget(Label2);
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(mSendContent, 1);
    auto *textButtons = new QVBoxLayout;
    textButtons->addWidget(btnDXMB);
    textButtons->addStretch(1);
    textRow->addLayout(textButtons);
    layout->addLayout(textRow, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lstringcount);
    bottom->addStretch(1);
    bottom->addWidget(btnSendGWA);
    bottom->addWidget(btnBalanceGWA);
    bottom->addWidget(btnNO);
    layout->addLayout(bottom);
    setFixedSize(560, 470);

    connect(mSendContent, &QPlainTextEdit::textChanged, this, &TfrmSMSSend::mSendContentChange);
    connect(btnTXL, &QPushButton::clicked, this, &TfrmSMSSend::btnTXLClick);
    connect(btnDXMB, &QPushButton::clicked, this, &TfrmSMSSend::btnDXMBClick);
    connect(btnSendGWA, &QPushButton::clicked, this, &TfrmSMSSend::btnSendGWAClick);
    connect(btnBalanceGWA, &QPushButton::clicked, this, &TfrmSMSSend::btnBalanceGWAClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmSMSSend::reject);
}

void TfrmSMSSend::FormShow()
{
    // The signature as stored now, perhaps at another workstation since this one started.
    ReportErrors(this, [] { ReloadSmsSettings(frmData->db()); });
    // Both boxes are cleared before the stored message is read, so a missing or failed read leaves
    // them empty.
    mSendNos->clear();
    mSendContent->clear();
    if (l_ItemID != QLatin1String("0")) {
        ReportErrors(this, [this] {
            if (const auto row = ReadStoredMessage(frmData->db(), l_ItemID)) {
                mSendNos->setPlainText(row->phones);
                // The signature is taken off the stored text, because the count and the text to
                // send are both worked out with SMS_QIANMING.
                mSendContent->setPlainText(
                    SmsWithoutSignature(row->content, SysParas.SMS_QIANMING));
            }
        });
    }
    // Brings the count up to date for the text as loaded, including the empty case.
    mSendContentChange();
}

void TfrmSMSSend::mSendContentChange()
{
    lstringcount->setText(
        SmsCharacterCountText(mSendContent->toPlainText(), SysParas.SMS_QIANMING));
}

// The picker's space-separated numbers replace the box one per line: "n1 n2" becomes two lines. An
// empty choice clears the box, and a cancelled picker leaves it unchanged.
void TfrmSMSSend::btnTXLClick()
{
    TfrmSMSLinker picker(this);
    ExecSmsDialog(picker);
    if (!picker.f_selected)
        return;
    const QString chosen = picker.s_SelLinker.trimmed();
    mSendNos->setPlainText(chosen.isEmpty() ? QString()
                                            : SplitBySpace(chosen).join(QLatin1Char('\n')));
}

// A cancelled picker leaves the text unchanged; a chosen template loses its signature, as a stored
// message does.
void TfrmSMSSend::btnDXMBClick()
{
    TfrmSMSMuban picker(this);
    ExecSmsDialog(picker);
    if (picker.f_selected)
        mSendContent->setPlainText(SmsWithoutSignature(picker.s_SelContent, SysParas.SMS_QIANMING));
}

void TfrmSMSSend::btnSendGWAClick()
{
    // Reached while a send or balance query is running only through queued input, which is
    // dropped.
    if (busy_)
        return;
    const QString memo = mSendNos->toPlainText();
    // The box is judged by the numbers SmsNumbersOfMemo finds in it, not by its raw text.
    if (SmsNumbersOfMemo(memo).isEmpty()) {
        Msg::error(QStringLiteral("请输入短信接收号码！"), this);
        mSendNos->setFocus();
        return;
    }
    if (mSendContent->toPlainText().trimmed().isEmpty()) {
        Msg::error(QStringLiteral("请输入短信发送内容！"), this);
        mSendContent->setFocus();
        return;
    }
    // The account as stored now; without one the gateway can only refuse: nothing is posted.
    if (!ReportErrors(this, [] { ReloadSmsSettings(frmData->db()); }))
        return;
    if (TrimBlanks(SysParas.SMS_ACCOUNT).isEmpty()) {
        Msg::error(SmsNoAccountText(), this);
        return;
    }
    const SmsPreparedAccount prepared = PrepareStoredSmsAccount();
    if (!prepared.problem.isEmpty()) {
        Msg::error(prepared.problem, this);
        return;
    }
    // Built before the buttons are disabled, so every early return above leaves the dialog
    // untouched.
    const QString text = SmsTextToSend(mSendContent->toPlainText(), SysParas.SMS_QIANMING);

    // Nothing else is started meanwhile: the buttons stay disabled until the outcome has been
    // shown, so a second click that arrives while a post is on its way finds them disabled.
    busy_ = true;
    for (QPushButton *b : {btnSendGWA, btnBalanceGWA, btnNO, btnTXL, btnDXMB})
        b->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Created right after the cursor is set, so every way out of the function from here on enables
    // the buttons and clears busy_.
    const auto restore = qScopeGuard([this] {
        for (QPushButton *b : {btnSendGWA, btnBalanceGWA, btnNO, btnTXL, btnDXMB})
            b->setEnabled(true);
        busy_ = false;
    });

    SmsSendReport report;
    const bool ran = ReportErrors(this, [&] {
        Db &db = frmData->db();
        // A progress dialog appears only when there are more numbers than kSmsNumbersPerPost; a
        // single post runs under the wait cursor alone.
        const int count = static_cast<int>(SmsNumbersOfMemo(memo).size());
        if (count > kSmsNumbersPerPost) {
            progress_ = new QProgressDialog(QStringLiteral("正在发送短信……"),
                                            QStringLiteral("取消"), 0, count, this);
            progress_->setObjectName(QStringLiteral("smsprogress"));
            progress_->setWindowTitle(QStringLiteral("短信群发"));
            progress_->setWindowModality(Qt::WindowModal);
            progress_->setMinimumDuration(0);
            // Without these, reaching the maximum would hide or reset the dialog before the guard
            // deletes it.
            progress_->setAutoClose(false);
            progress_->setAutoReset(false);
            progress_->setValue(0);
            progress_->show();
        }
        // Deletes the progress dialog however the batches end, and nulls progress_ so a later
        // single-post send's callback finds no dialog.
        const auto closeProgress = qScopeGuard([this] {
            delete progress_;
            progress_ = nullptr;
        });
        // post counts from 0, so the label shows post + 1. The value is the count of numbers in
        // earlier posts: for post 2 it is 2 × kSmsNumbersPerPost.
        report = SendSmsBatches(db, prepared, memo, text, [this](int post, int batches) {
            if (!progress_)
                return true;
            progress_->setLabelText(
                QStringLiteral("正在发送第 %1 批，共 %2 批……").arg(post + 1).arg(batches));
            progress_->setValue(post * kSmsNumbersPerPost);
            // The cancel button's click, held back while the post was
            // on its way, is taken now.
            QCoreApplication::processEvents();
            // Returns false once cancel has been pressed; without a progress dialog it always
            // returns true.
            return progress_ && !progress_->wasCanceled();
        });
    });
    QApplication::restoreOverrideCursor();
    // Input that waited for the post reaches the disabled buttons, not a second send.
    QCoreApplication::processEvents();
    // The summary appears only when the send ran through; a failure inside ReportErrors shows
    // none.
    if (ran)
        showOutcome(this, SmsSendSummary(report));
}

void TfrmSMSSend::btnBalanceGWAClick()
{
    if (busy_)
        return;
    // Only the balance button is disabled, but busy_ still blocks send, close and cancel while the
    // query blocks.
    busy_ = true;
    btnBalanceGWA->setEnabled(false);
    SmsBalanceQuery(this);
    // Clicks queued during the query are taken while the button is still disabled.
    QCoreApplication::processEvents();
    btnBalanceGWA->setEnabled(true);
    busy_ = false;
}

void TfrmSMSSend::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, neither reload nor clear the
    // boxes.
    if (!event->spontaneous())
        FormShow();
}

void TfrmSMSSend::closeEvent(QCloseEvent *event)
{
    // Closing is refused while a send or query runs, so the dialog outlives the progress callback
    // that uses it.
    if (busy_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmSMSSend::reject()
{
    // Both Esc and the close button reach reject; while busy, both are ignored.
    if (!busy_)
        QDialog::reject();
}

} // namespace vorda
