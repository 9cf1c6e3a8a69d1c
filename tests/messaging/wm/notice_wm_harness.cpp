// The notice list and its dialog on a real X display, for notice_dropdown.sh to drive with the
// pointer and the keyboard as a user does. The dialog runs modally for real. What a user would
// see is written to a state file (VORDA_WM_STATE) whenever it changes: which window is active,
// where the controls are on the screen, whether the user list is open, which users are ticked,
// what was stored. Requests come through a command file (VORDA_WM_COMMANDS): "shot NAME" writes
// the whole screen, window manager frames included, to VORDA_SCREENSHOT_DIR/NAME.png.
//
// The test ends when the dialog has been closed, with the stored notice checked here.
#include "masterdata/MasterDataTest.h"

#include "messaging/frmgg.h"
#include "support/WmHarness.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>

using namespace vorda;
using vorda::test::MasterDataTest;
using vorda::test::globalRect;
using vorda::test::rectText;
using vorda::test::StateFile;

namespace {

// Counts the times a window is shown: each opening of the list, however short.
class ShowCounter : public QObject {
public:
    using QObject::QObject;
    int shown = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

class NoticeUnderWindowManager : public MasterDataTest {};

TEST_F(NoticeUnderWindowManager, TheUserListOpensTicksClosesAndTheNoticeIsSaved)
{
    const QString statePath = qEnvironmentVariable("VORDA_WM_STATE");
    const QString commandPath = qEnvironmentVariable("VORDA_WM_COMMANDS");
    const QString shots = qEnvironmentVariable("VORDA_SCREENSHOT_DIR");
    ASSERT_FALSE(statePath.isEmpty()) << "started by notice_dropdown.sh";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    addUser("张三", {});
    addUser("李四", {});
    // The dialog is shown modally for real: the script closes it.
    dialogs.reset();

    StateFile state(statePath);
    Tfrmgg list;
    list.setWindowTitle(QStringLiteral("公告管理"));
    list.resize(900, 420);
    list.move(20, 20);
    list.show();

    ShowCounter opened;
    TfrmggADD *dialog = nullptr;
    bool closed = false;
    const auto report = [&] {
        state.set("list", list.isActiveWindow() ? "active" : "shown");
        state.set("list.sbAddGuige", globalRect(list.sbAddGuige));
        if (!dialog) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TfrmggADD *>(w); d && d->isVisible())
                    dialog = d;
            // Closed dialogs are gone: the pointer would dangle.
            if (dialog) {
                QObject::connect(dialog, &QObject::destroyed, [&] { dialog = nullptr; });
                dialog->edusers->list()->window()->installEventFilter(&opened);
            }
        }
        state.set("dialog", !dialog                    ? (closed ? "closed" : "none")
                            : dialog->isActiveWindow() ? "active"
                                                       : "shown");
        if (!dialog) {
            state.write();
            return;
        }
        state.set("dialog.title", dialog->windowTitle());
        state.set("dialog.geometry", rectText(dialog->geometry()));
        state.set("dialog.frame", rectText(dialog->frameGeometry()));
        state.set("edCaption", globalRect(dialog->edCaption));
        state.set("edCaption.text", dialog->edCaption->text());
        state.set("edcontent", globalRect(dialog->edcontent));
        state.set("edusersText", globalRect(dialog->edusers->focusProxy()));
        state.set("edusersDrop", globalRect(dialog->findChild<QToolButton *>("edusersDrop")));
        state.set("edusers.text", dialog->edusers->text());
        state.set("btnYES", globalRect(dialog->btnYES));
        QWidget *focus = QApplication::focusWidget();
        state.set("focus", focus ? focus->objectName() : QString());
        QListWidget *users = dialog->edusers->list();
        const bool open = dialog->edusers->isDroppedDown();
        state.set("popup", open ? "open" : "closed");
        state.set("popup.opened", QString::number(opened.shown));
        state.set("popup.geometry", open ? globalRect(users->window()) : QString());
        for (int i = 0; i < users->count(); ++i) {
            const QListWidgetItem *item = users->item(i);
            const QString key = QStringLiteral("item.") + item->text();
            state.set(key + ".checked", item->checkState() == Qt::Checked ? "1" : "0");
            QStyleOptionViewItem o;
            o.initFrom(users->viewport());
            o.rect = users->visualItemRect(item);
            o.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
            o.text = item->text();
            o.checkState = item->checkState();
            o.font = users->font();
            o.fontMetrics = users->fontMetrics();
            QStyle *s = users->style();
            const QRect box = s->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, users);
            const QRect text = s->subElementRect(QStyle::SE_ItemViewItemText, &o, users);
            state.set(key + ".box", open ? globalRect(users->viewport(), box) : QString());
            state.set(key + ".text", open ? globalRect(users->viewport(), text) : QString());
        }
        state.write();
    };
    QTimer poll;
    test::PollScript(poll, commandPath, shots, state, report);
    poll.start();

    // The dialog is opened by the script's click on 新增 and closed by its save; this wait ends
    // with the list window's handler, after the dialog's modal loop.
    QObject::connect(list.sbAddGuige, &QToolButton::clicked, [&] { closed = true; });
    const bool done = QTest::qWaitFor([&] { return closed && !dialog; }, 300000);
    poll.stop();
    report();
    ASSERT_TRUE(done) << "the script never saved the notice";

    const QString id = db->scalarText("select max(FItemID) from cq_gg");
    EXPECT_EQ(db->scalarText("select FCaption from cq_gg where FItemID=?", {id}), "WM notice");
    QStringList users;
    Query q = db->query("select u.FUserName from cq_gg_user g join cq_user u on "
                        "u.FUserID=g.FUserID where g.FItemID=?",
                        {id});
    while (q.next())
        users << q.text(0);
    users.sort();
    QStringList chosen{"张三", "李四"};
    chosen.sort();
    EXPECT_EQ(users, chosen);
    state.set("stored", users.join(QLatin1Char(',')));
    state.write();
}

} // namespace
