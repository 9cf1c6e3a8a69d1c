/*
 * Provides the notice list 公告管理 and its one-notice dialog. Tfrmgg lists notices under the filter
 * of three radio buttons and rebuilds the grid after each filter click and after each add, edit or
 * delete that is carried out. It keeps each listed row's shown state in listed_, so that an edit
 * or delete acts on the notice as it was listed. TfrmggADD reads one notice into its fields, picks
 * recipients through a TCheckListEdit drop-down, and saves the notice with its log entry in one
 * write action. Handlers of both forms are passed to ReportErrors.
 */
#include "messaging/frmgg.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "messaging/frmdocshared.h"
#include "ui/CheckListPopup.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/ListedRows.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/WindowFrame.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// This is the window title, and through module() it is also the module name in every operation log
// this file writes.
const char *const kCaption = "公告管理";
// Together with word wrap, this default row height in pixels gives long notice content room for
// several lines.
constexpr int kRowHeight = 60;

QString module()
{
    return QString::fromUtf8(kCaption);
}

// Reads the stored FCaption of the cq_gg row whose FItemID is id. An edit uses it to log the title
// as it reads after the change.
QString noticeTitle(Db &db, int id)
{
    return GetFieldValue(db, QStringLiteral("cq_gg"), QStringLiteral("FCaption"),
                         QStringLiteral(" where FItemID=?"), {id});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The list

Tfrmgg::Tfrmgg(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfrmgg"));
    setWindowTitle(module());

    auto *pheader = new QFrame(this);
    pheader->setObjectName(QStringLiteral("pheader"));
    pheader->setStyleSheet(QStringLiteral(
        "#pheader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #dbe8f7, "
        "stop:1 #b8cfee); border-bottom: 1px solid #8fa9cf; }"));
    pheader->setFixedHeight(44);
    auto *lheader = new QLabel(QStringLiteral("  管理公告"), pheader);
    lheader->setObjectName(QStringLiteral("lheader"));
    QFont big = lheader->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    lheader->setFont(big);
    // Each header button is auto-raised, shows a standard style icon beside its text, and takes
    // its tooltip from hint, which is empty for 新增 and 删除.
    const auto button = [&](const char *name, const char *text, const char *hint,
                            QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(pheader);
        b->setObjectName(QLatin1String(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return b;
    };
    sbAddGuige = button("sbAddGuige", "新增", "", QStyle::SP_FileIcon);
    sbdeleteGuige = button("sbdeleteGuige", "删除", "", QStyle::SP_TrashIcon);
    sbexcel = button("sbexcel", "导出", "导出EXCEL", QStyle::SP_DialogSaveButton);
    auto *headerRow = new QHBoxLayout(pheader);
    headerRow->setContentsMargins(8, 4, 8, 4);
    headerRow->addWidget(lheader);
    headerRow->addStretch();
    headerRow->addWidget(sbAddGuige);
    headerRow->addWidget(sbdeleteGuige);
    headerRow->addWidget(sbexcel);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pradio"));
    rball = new QRadioButton(QStringLiteral("所有"), bar);
    rball->setObjectName(QStringLiteral("rball"));
    // 所有 starts checked, so the first load in FormShow lists every notice.
    rball->setChecked(true);
    rbvalid = new QRadioButton(QStringLiteral("生效"), bar);
    rbvalid->setObjectName(QStringLiteral("rbvalid"));
    rbdisvalid = new QRadioButton(QStringLiteral("失效"), bar);
    rbdisvalid->setObjectName(QStringLiteral("rbdisvalid"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 2, 8, 2);
    barRow->addWidget(rball);
    barRow->addWidget(rbvalid);
    barRow->addWidget(rbdisvalid);
    barRow->addStretch();

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The user may drag rows to other heights, and new rows start at kRowHeight.
    advgrid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    advgrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    advgrid->setWordWrap(true);
    KeepSelectionVisible(*advgrid);
    ShowCutOffHints(*advgrid);
    InitNoticeGrid(*advgrid);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    main->addWidget(pheader);
    main->addWidget(bar);
    main->addWidget(advgrid, 1);

    // Every handler runs through run(), which passes it to ReportErrors with this widget.
    connect(rball, &QRadioButton::clicked, this, [this] { run([this] { rballClick(); }); });
    connect(rbvalid, &QRadioButton::clicked, this, [this] { run([this] { rbvalidClick(); }); });
    connect(rbdisvalid, &QRadioButton::clicked, this,
            [this] { run([this] { rbdisvalidClick(); }); });
    connect(sbAddGuige, &QToolButton::clicked, this,
            [this] { run([this] { sbAddGuigeClick(); }); });
    connect(sbdeleteGuige, &QToolButton::clicked, this,
            [this] { run([this] { sbdeleteGuigeClick(); }); });
    connect(sbexcel, &QToolButton::clicked, this, [this] { run([this] { sbexcelClick(); }); });
    // The grid signal gives the column first, so the arguments are swapped to match
    // advgridDblClickCell(row, col).
    connect(advgrid, &DataGrid::dblClickCell, this,
            [this](int col, int row) { run([=, this] { advgridDblClickCell(row, col); }); });
}

bool Tfrmgg::run(const std::function<void()> &handler)
{
    return ReportErrors(this, handler);
}

void Tfrmgg::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // shown_ makes FormShow run on the first show only, so a later show does not reload the list
    // again.
    if (!shown_) {
        shown_ = true;
        run([this] { FormShow(); });
    }
}

void Tfrmgg::FormShow()
{
    reload();
}

// The filter comes from the checked radio button. Any state other than 所有 or 生效 counts as 失效.
NoticeFilter Tfrmgg::currentMode() const
{
    if (rball->isChecked())
        return NoticeFilter::All;
    if (rbvalid->isChecked())
        return NoticeFilter::Valid;
    return NoticeFilter::Invalid;
}

void Tfrmgg::reload()
{
    LoadNoticeList(*advgrid, currentMode());
}

void Tfrmgg::rballClick()
{
    reload();
}

void Tfrmgg::rbvalidClick()
{
    reload();
}

void Tfrmgg::rbdisvalidClick()
{
    reload();
}

void Tfrmgg::InitNoticeGrid(DataGrid &grid)
{
    // Column 0 holds row numbers, and column 1 holds the key that edit and delete read. FValid and
    // both dates are loaded with width 0, so they stay hidden.
    InitTextGrid(grid, {{"", 30},
                        {"FItemID", 0},
                        {"FValid", 0},
                        {"标题", 200},
                        {"开始日期", 0},
                        {"结束日期", 0},
                        {"内容", 420},
                        {"公告用户", 100},
                        // Wide enough for a user name and a date in this font.
                        {"编辑人", 80},
                        {"编辑时间", 90}});
}

// listed_ is rebuilt in the same order as rows, before the grid itself. The grid always keeps at
// least two rows: three notices give rows 0 to 3 numbered 1 to 3, and no notice gives the caption
// row plus one empty row.
void Tfrmgg::LoadNoticeList(DataGrid &grid, NoticeFilter mode)
{
    const std::vector<NoticeListRow> rows = vorda::LoadNoticeList(frmData->db(), mode);
    listed_.clear();
    for (const NoticeListRow &n : rows)
        listed_.push_back(n.shown);
    DataGrid::UpdateScope update(grid);
    InitNoticeGrid(grid);
    grid.setRowCount(std::max<int>(2, int(rows.size()) + 1));
    int r = 1;
    for (const NoticeListRow &n : rows) {
        // These ten cells follow the column order of InitNoticeGrid, one cell per column.
        const QString cells[] = {QString::number(r), n.itemId,    n.valid,   n.caption,
                                 n.begDate,          n.endDate,   n.content, n.recipients,
                                 n.createMan,        n.createDate};
        for (int c = 0; c < 10; ++c)
            grid.setCells(c, r, cells[c]);
        ++r;
    }
}

void Tfrmgg::sbAddGuigeClick()
{
    // Adding a notice needs the same right code as editing one on a double-click.
    if (!Permitted(101011, this))
        return;
    TfrmggADD dialog(this);
    dialog.l_IFNEW = true;
    // A new notice has the key "0", and btnYESClick saves it with key 0 because l_IFNEW is set.
    dialog.l_ItemID = QStringLiteral("0");
    dialog.l_Log = ChangeLogEntry{module(), QStringLiteral("新增公告"), QString(), {}};
    ModalDialogs::exec(dialog);
    // The list is rebuilt only when the dialog reports a save.
    if (dialog.l_IFOK)
        reload();
}

void Tfrmgg::advgridDblClickCell(int row, int col)
{
    Q_UNUSED(col);
    if (!Permitted(101011, this))
        return;
    // Row 0 holds the captions, so a double-click there or past the last row does nothing.
    if (row < 1 || row >= advgrid->rowCount())
        return;
    // The empty row, or any row whose hidden key column does not read as a key, gives no id and is
    // ignored.
    const std::optional<qint64> id = KeyFromText(advgrid->cells(1, row));
    if (!id)
        return;
    // EditListedRow gets the row as listed, a runner that opens the dialog and returns whether it
    // saved, and the grid with its reload.
    EditListedRow(
        this, frmData->db(), kNoticeNaming, ListedRowOf(listed_, *id),
        [&] {
            TfrmggADD dialog(this);
            dialog.l_IFNEW = false;
            dialog.l_ItemID = QString::number(*id);
            ChangeLogEntry entry{module(), QStringLiteral("编辑公告"), QString(), {}};
            // The memo is computed later from the database, so the log records the title after the
            // edit. The key is captured as an int copy.
            entry.memoAfterChange = [key = int(*id)](Db &db) { return noticeTitle(db, key); };
            dialog.l_Log = entry;
            ModalDialogs::exec(dialog);
            return dialog.l_IFOK;
        },
        RowList{advgrid, [this] { reload(); }});
}

void Tfrmgg::sbdeleteGuigeClick()
{
    if (!Permitted(101012, this))
        return;
    const int row = advgrid->row();
    if (row < 1 || row >= advgrid->rowCount())
        return;
    // The key comes from the hidden column 1 of the current row, as on a double-click.
    const std::optional<qint64> id = KeyFromText(advgrid->cells(1, row));
    if (!id)
        return;
    Db &db = frmData->db();
    const ShownRow listed = ListedRowOf(listed_, *id);
    // The question is asked only while the stored title is the one listed.
    const QString title = listed.names.value(0);
    DeleteListedRow(
        this, db, kNoticeNaming, listed,
        QStringLiteral("确实要删除公告【") + title + QStringLiteral("】吗？"),
        [&] {
            QString r;
            // The delete and its log share one write action. Only an empty result from
            // DeleteNotice is logged, with the listed title as memo, and r goes back to
            // DeleteListedRow either way.
            RunWriteAction(db, [&] {
                r = DeleteNotice(db, listed);
                if (r.isEmpty())
                    WriteOperationLog(db, module(), QStringLiteral("删除公告"), title);
            });
            return r;
        },
        RowList{advgrid, [this] { reload(); }});
}

void Tfrmgg::sbexcelClick()
{
    if (!Permitted(101010, this))
        return;
    // The button and the grid stay disabled during the export, and the scope guard enables them
    // again however ExportGridToExcel ends.
    sbexcel->setEnabled(false);
    advgrid->setEnabled(false);
    const auto enable = qScopeGuard([this] {
        sbexcel->setEnabled(true);
        advgrid->setEnabled(true);
    });
    ExportGridToExcel(*advgrid, TSAVEGRID{QString(), QStringLiteral("公告列表")}, this);
}

// ---------------------------------------------------------------------------------------------
// The users' check list

TCheckListEdit::TCheckListEdit(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("edusers"));
    // The line edit is read-only: it shows the checked names and is never typed into.
    edit_ = new QLineEdit(this);
    edit_->setReadOnly(true);
    edit_->setObjectName(QStringLiteral("edusersText"));
    button_ = new QToolButton(this);
    button_->setArrowType(Qt::DownArrow);
    button_->setObjectName(QStringLiteral("edusersDrop"));
    // The arrow takes no focus, so focus stays on the line edit, which is this widget's focus
    // proxy.
    button_->setFocusPolicy(Qt::NoFocus);
    popup_ = new CheckListPopup(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit_, 1);
    row->addWidget(button_);
    setFocusProxy(edit_);
    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &TCheckListEdit::dropDown);
    // Every check change in the popup rewrites the shown text.
    connect(popup_->list(), &QListWidget::itemChanged, this, &TCheckListEdit::showChecked);
    connect(popup_, &CheckListPopup::closed, this, [this] {
        // When the popup closes, focus returns to the line edit, but only while the widget is
        // still visible.
        if (isVisible())
            edit_->setFocus(Qt::PopupFocusReason);
    });
}

bool TCheckListEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_) {
        // The text is not typed: a click on it or F4 / Alt+Down drops the list, as on a combo box.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            dropDown();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F4 ||
                (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
                dropDown();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCheckListEdit::clearItems()
{
    popup_->clear();
    data_.clear();
}

void TCheckListEdit::addItem(const QString &text, const TCombos &data)
{
    // Signals are blocked while items are added, so adding an item does not run showChecked. data_
    // grows in step with the popup, so an item's index is also its index in data_.
    const QSignalBlocker quiet(popup_->list());
    popup_->addItem(text);
    data_.push_back(data);
}

int TCheckListEdit::count() const
{
    return popup_->count();
}

const TCombos &TCheckListEdit::itemData(int index) const
{
    // at() throws for an index outside the items instead of reading past data_.
    return data_.at(size_t(index));
}

bool TCheckListEdit::isChecked(int index) const
{
    return popup_->isChecked(index);
}

void TCheckListEdit::setChecked(int index, bool checked)
{
    popup_->setChecked(index, checked);
}

QString TCheckListEdit::text() const
{
    return edit_->text();
}

void TCheckListEdit::setText(const QString &text)
{
    edit_->setText(text);
}

QListWidget *TCheckListEdit::list() const
{
    return popup_->list();
}

void TCheckListEdit::showChecked()
{
    // Checked items A and B give "[A,B]", and no checked item gives kAllUsersText.
    QStringList names;
    for (int i = 0; i < count(); ++i)
        if (isChecked(i))
            names << popup_->itemText(i);
    edit_->setText(names.isEmpty()
                       ? QString::fromUtf8(kAllUsersText)
                       : QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']'));
}

void TCheckListEdit::dropDown()
{
    // The popup opens only when it is closed, so a second click or F4 while it is open does
    // nothing.
    if (!popup_->isOpen())
        popup_->open();
}

bool TCheckListEdit::isDroppedDown() const
{
    return popup_->isOpen();
}

// ---------------------------------------------------------------------------------------------
// One notice

TfrmggADD::TfrmggADD(QWidget *parent) : TFormShowDialog(parent)
{
    setObjectName(QStringLiteral("TfrmggADD"));
    setWindowTitle(QStringLiteral("公告"));
    // Closed only through its buttons: a title bar without buttons, under any window manager.
    SetTitleOnlyFrame(this);
    edCaption = new QLineEdit(this);
    edCaption->setObjectName(QStringLiteral("edCaption"));
    edcontent = new QPlainTextEdit(this);
    edcontent->setObjectName(QStringLiteral("edcontent"));
    edcontent->setToolTip(QStringLiteral("回车 : Ctrl+Enter"));
    // The content box keeps at least 420 by 180 pixels, so the notice text has room.
    edcontent->setMinimumSize(420, 180);
    edusers = new TCheckListEdit(this);
    edusers->setObjectName(QStringLiteral("edusers"));
    edvalid = new QCheckBox(QStringLiteral("是否生效"), this);
    edvalid->setObjectName(QStringLiteral("edvalid"));
    edvalid->setChecked(true);
    edbegdate = new QDateEdit(this);
    edbegdate->setObjectName(QStringLiteral("edbegdate"));
    edenddate = new QDateEdit(this);
    edenddate->setObjectName(QStringLiteral("edenddate"));
    // The two dates are hidden and disabled, but FormShow still sets them and btnYESClick saves
    // them with the notice.
    for (QDateEdit *d : {edbegdate, edenddate}) {
        d->setDisplayFormat(QLatin1String(kShortDateFormat));
        d->setVisible(false);
        d->setEnabled(false);
    }
    QHBoxLayout *buttons = DialogButtons(this, btnYES, btnNO);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("标题:"), this), 0, 0);
    form->addWidget(edCaption, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("内容:"), this), 1, 0, Qt::AlignTop);
    form->addWidget(edcontent, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("公告用户:"), this), 2, 0);
    form->addWidget(edusers, 2, 1);
    form->addWidget(edvalid, 3, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form, 1);
    main->addLayout(buttons);

    // For edusers the filter sits on its focus proxy, the line edit, so Enter moves on from there
    // as from the other fields.
    for (QWidget *w :
         std::initializer_list<QWidget *>{edCaption, edcontent, edusers->focusProxy(), edvalid})
        w->installEventFilter(this);
    // Only 确定 goes through ReportErrors, because only it writes. 取消 just rejects the dialog.
    connect(btnYES, &QPushButton::clicked, this,
            [this] { ReportErrors(this, [this] { btnYESClick(); }); });
    connect(btnNO, &QPushButton::clicked, this, &TfrmggADD::btnNOClick);
}

bool TfrmggADD::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == edcontent) {
                // A line break is typed with Ctrl+Enter; Enter alone does nothing here.
                if (key->modifiers() & Qt::ControlModifier)
                    edcontent->insertPlainText(QStringLiteral("\n"));
            } else {
                focusNextChild();
            }
            // Returning true keeps Enter from both the field and the dialog in every case,
            // including a plain Enter in the content box.
            return true;
        }
    }
    return TFormShowDialog::eventFilter(watched, event);
}

void TfrmggADD::FormShow()
{
    Db &db = frmData->db();
    // A new notice starts today and ends two days later: a notice begun on day d ends on day d+2.
    edbegdate->setDate(QDate::currentDate());
    edenddate->setDate(QDate::currentDate().addDays(2));
    // The user items are rebuilt on each show from the active users, and the text is reset to the
    // all-users wording.
    edusers->clearItems();
    for (const NoticeUser &u : ActiveNoticeUsers(db)) {
        TCombos c;
        c.STR1 = u.name;
        c.INT1 = u.id;
        edusers->addItem(u.name, c);
    }
    edusers->setText(QString::fromUtf8(kAllUsersText));
    setWindowTitle(l_IFNEW ? QStringLiteral("公告 【新增】") : QStringLiteral("公告 【编辑】"));
    // loaded_ is cleared first, so a new notice, or one that cannot be read, is saved with no
    // earlier row state.
    loaded_ = {};
    if (!l_IFNEW) {
        Notice n;
        // If ReadNotice fails, the fields keep their defaults and the dialog behaves as if the
        // notice were empty.
        if (ReadNotice(db, l_ItemID.toInt(), n)) {
            loaded_ = n.shown;
            edCaption->setText(n.caption);
            edcontent->setPlainText(n.content);
            edbegdate->setDate(QDate::fromString(n.begDate, QLatin1String(kShortDateFormat)));
            edenddate->setDate(QDate::fromString(n.endDate, QLatin1String(kShortDateFormat)));
            edvalid->setChecked(n.valid);
            // Users made inactive since have no item and drop out on the next save.
            for (int i = 0; i < edusers->count(); ++i)
                if (n.userIds.contains(edusers->itemData(i).INT1))
                    edusers->setChecked(i, true);
        }
    }
    edCaption->setFocus();
}

void TfrmggADD::btnYESClick()
{
    // A title made only of spaces counts as empty, and focus goes back to the title field.
    if (edCaption->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("必须输入【标题】！"), this);
        edCaption->setFocus();
        return;
    }
    Notice n;
    n.caption = edCaption->text();
    n.content = edcontent->toPlainText();
    n.begDate = edbegdate->date().toString(QLatin1String(kShortDateFormat));
    n.endDate = edenddate->date().toString(QLatin1String(kShortDateFormat));
    n.valid = edvalid->isChecked();
    for (int i = 0; i < edusers->count(); ++i)
        if (edusers->isChecked(i))
            n.userIds << edusers->itemData(i).INT1;
    // With no user checked, the list of user ids stays empty and the text shows the all-users
    // wording again.
    if (n.userIds.isEmpty())
        edusers->setText(QString::fromUtf8(kAllUsersText));
    // The save acts against the notice as FormShow read it, not as it may be stored now.
    n.shown = loaded_;
    Db &db = frmData->db();
    NoticeSave saved;
    // The save and its log share one write action, and the log is written only when the save
    // reports no refusal.
    RunWriteAction(db, [&] {
        saved = SaveNotice(db, l_IFNEW ? 0 : l_ItemID.toInt(), n, SysParas.UserName);
        if (saved.refused.isEmpty())
            WriteOperationLog(db, l_Log);
    });
    if (!saved.refused.isEmpty()) {
        // The typed notice stays in the dialog.
        Msg::info(saved.refused, this);
        return;
    }
    // The caller gets the saved key, which is new for an added notice. l_IFOK tells the caller to
    // rebuild its list.
    l_ItemID = QString::number(saved.key);
    l_IFOK = true;
    accept();
}

void TfrmggADD::btnNOClick()
{
    reject();
}

} // namespace vorda
