// The bill editors and the receipt and voucher windows show every caption whole: under no skin
// and under each of the nine, at the size they open with, at the smallest size they allow and
// spread over a 1366×768 screen, no label, button or check box text is cut, no box is too low
// for its text and the bill number shows whole; the voucher's item and account boxes take a
// whole bank account number. A new bill of every kind opens with its customer list closed, ready
// to type. With VORDA_SCREENSHOT_DIR set, each window is written there once per skin, at its
// opening size.
#include "TestDb.h"

#include "base/SysParas.h"
#include "bills/frmorderbill.h"
#include "bills/frmsalebill.h"
#include "bills/frmsalebilltuihuo.h"
#include "finance/frmfinancedoc.h"
#include "stock/frminstockbill.h"
#include "stock/frmoutstockbill.h"
#include "ui/DataGrid.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>

using namespace vorda;
using vorda::test::LoggedInDbTest;

namespace {

struct WindowKind {
    const char *name;
    std::function<QDialog *()> make;
};

const std::vector<WindowKind> &windows()
{
    static const std::vector<WindowKind> all = {
        {"delivery note", [] { return new TfrmSaleBill; }},
        {"order", [] { return new TfrmOrderBill; }},
        {"return", [] { return new TfrmSaleBillTuihuo; }},
        {"goods in", [] { return new TfrmInStockBill; }},
        {"goods out", [] { return new TfrmOutStockBill; }},
        {"receipt", [] { return new TfrmSaleShoukuan; }},
        {"income", [] { return new TfrmShouRuDan; }},
        {"expense", [] { return new TfrmZhiChuDan; }},
    };
    return all;
}

QString mnemonicFree(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Whether the widget is a control or caption that is drawn on its own (not part of another).
bool isControl(QWidget *w)
{
    if (qobject_cast<QComboBox *>(w->parentWidget()) ||
        qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
        return false;
    return qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
           qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
           qobject_cast<QAbstractSpinBox *>(w);
}

// "name: text (has width x height, needs ...)" for every caption of the window that its widget
// cannot show whole, every box too low for a line of text, and every caption another control
// lies over.
QStringList cutCaptions(QWidget &window)
{
    QStringList cut;
    const auto report = [&](QWidget *w, const QString &text, QSize need) {
        if (w->width() >= need.width() && w->height() >= need.height())
            return;
        cut << QStringLiteral("%1 \"%2\": %3x%4, needs %5x%6")
                   .arg(w->objectName(), text)
                   .arg(w->width())
                   .arg(w->height())
                   .arg(need.width())
                   .arg(need.height());
    };
    std::vector<QWidget *> controls;
    for (QWidget *w : window.findChildren<QWidget *>())
        if (w->isVisibleTo(&window) && w->window() == &window && isControl(w))
            controls.push_back(w);
    const auto onScreen = [&](QWidget *w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    for (QWidget *w : controls) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap() || l->text().trimmed().isEmpty() || !l->pixmap().isNull())
                continue;
            // Labels that elide by design say so by their size policy.
            if (l->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                continue;
            text = l->text();
            report(l, text, l->minimumSizeHint());
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            auto *b = static_cast<QAbstractButton *>(w);
            text = b->text();
            report(b, text, b->sizeHint());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            text = mnemonicFree(b->text());
            if (text.trimmed().isEmpty())
                continue;
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            report(b, text,
                   QSize(b->fontMetrics().horizontalAdvance(text) + icon + 4,
                         b->fontMetrics().height()));
        } else {
            // A box: at least a line of text high, and wide enough for a few digits.
            report(w, QStringLiteral("(box)"),
                   QSize(w->fontMetrics().horizontalAdvance(QStringLiteral("0000")),
                         w->fontMetrics().height() + 2));
            continue;
        }
        // Nothing lies over a caption.
        for (QWidget *other : controls) {
            if (other == w || other->isAncestorOf(w) || w->isAncestorOf(other))
                continue;
            const QRect overlap = onScreen(w).intersected(onScreen(other));
            if (overlap.width() > 1 && overlap.height() > 1)
                cut << QStringLiteral("%1 \"%2\" under %3")
                           .arg(w->objectName(), text, other->objectName());
        }
    }
    return cut;
}

class WindowCaptionsTest : public LoggedInDbTest {
protected:
    void SetUp() override
    {
        LoggedInDbTest::SetUp();
        LoadSysParas(*db);
        // Every optional part of the editors shown: the barcode strip, the weight and capitals.
        SysParas.tiaomastart = QStringLiteral("1");
        SysParas.SHOWWEIGHT = QStringLiteral("1");
        SysParas.showdaxie = QStringLiteral("1");
        messages = std::make_unique<Msg::Script>();
        dialogs = std::make_unique<ModalDialogs::Script>();
    }
    void TearDown() override
    {
        qApp->setStyleSheet(sheet_);
        dialogs.reset();
        messages.reset();
        LoggedInDbTest::TearDown();
    }

    std::unique_ptr<Msg::Script> messages;
    std::unique_ptr<ModalDialogs::Script> dialogs;
    const QString sheet_ = qApp->styleSheet();
};

TEST_F(WindowCaptionsTest, NothingIsCutUnderAnySkinAtAnySize)
{
    QStringList skins{QString()};
    for (int i = 1; i <= 9; ++i)
        skins << QStringLiteral("skin%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString shots = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    const QFont font = QApplication::font();
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(font); });
    // The desktop's font as it comes, and a quarter larger, as a desktop set to a larger font or
    // a higher resolution gives it.
    std::vector<std::pair<double, QString>> looks;
    for (const double scale : {1.0, 1.25})
        for (const QString &skin : skins)
            looks.emplace_back(scale, skin);
    for (const auto &[scale, skin] : looks) {
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * scale);
        QApplication::setFont(scaled);
        const QString skinName = (skin.isEmpty() ? QStringLiteral("noskin") : skin) +
                                 (scale > 1 ? QStringLiteral("-larger") : QString());
        QString sheet;
        if (!skin.isEmpty()) {
            QFile f(QStringLiteral(VORDA_SKIN_DIR "/") + skin + QStringLiteral(".qss"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << skin.toStdString();
            sheet = QString::fromUtf8(f.readAll());
        }
        qApp->setStyleSheet(sheet);
        for (const WindowKind &kind : windows()) {
            std::unique_ptr<QDialog> w(kind.make());
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            const QSize opening = w->size();
            const struct {
                const char *name;
                QSize size;
            } sizes[] = {{"opening", opening},
                         {"smallest", w->minimumSize()},
                         {"whole screen", QSize(1366, 740)}};
            for (const auto &s : sizes) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(skinName, QLatin1String(kind.name), QLatin1String(s.name))
                                 .toStdString());
                w->resize(s.size);
                QApplication::sendPostedEvents();
                w->layout()->activate();
                EXPECT_EQ(cutCaptions(*w), QStringList());
                // The bill number shows whole.
                auto *number = w->findChild<QLineEdit *>(QStringLiteral("edBillNo"));
                ASSERT_NE(number, nullptr);
                EXPECT_GE(number->width(),
                          number->fontMetrics().horizontalAdvance(number->text()) + 8)
                    << number->text().toStdString();
            }
            w->resize(opening);
            if (!shots.isEmpty()) {
                QApplication::sendPostedEvents();
                w->grab().save(shots + QStringLiteral("/window-%1-%2.png")
                                           .arg(QString::fromLatin1(kind.name).replace(
                                                    QLatin1Char(' '), QLatin1Char('_')),
                                                skinName));
            }
        }
    }
}

TEST_F(WindowCaptionsTest, TheVoucherItemAndAccountBoxesTakeABankAccountNumber)
{
    const QString account = QStringLiteral("6222 0212 3456 7890 123");
    for (const WindowKind &kind : windows()) {
        std::unique_ptr<QDialog> w(kind.make());
        auto *doc = dynamic_cast<TfrmFinanceDoc *>(w.get());
        if (!doc)
            continue;
        SCOPED_TRACE(kind.name);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->resize(w->minimumSize());
        w->layout()->activate();
        // The receipt's edstyle is its payment method, a short word.
        std::vector<QComboBox *> boxes{doc->edaccount};
        if (!doc->edcs)
            boxes.push_back(doc->edstyle);
        for (QComboBox *box : boxes) {
            const int room = box->lineEdit() ? box->lineEdit()->width() : box->width();
            EXPECT_GE(room, box->fontMetrics().horizontalAdvance(account))
                << box->objectName().toStdString();
        }
    }
}

TEST_F(WindowCaptionsTest, ABillOpensWithTheCustomerListClosed)
{
    db->exec("insert into picuslink(FParentID,FName,FBianma) values (1,'甲公司','JG')");
    for (const WindowKind &kind : windows()) {
        std::unique_ptr<QDialog> w(kind.make());
        if (!dynamic_cast<TfrmBillEditor *>(w.get()))
            continue;
        SCOPED_TRACE(kind.name);
        auto *list = w->findChild<DataGrid *>(QStringLiteral("advcsgrid"));
        ASSERT_NE(list, nullptr);
        // Closed while the window is being shown, when a window manager may be slow to make it
        // active or never does, and once it is active.
        w->show();
        EXPECT_FALSE(list->isVisible()) << "shown";
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QApplication::processEvents();
        EXPECT_FALSE(list->isVisible()) << "active";
    }
}

} // namespace
