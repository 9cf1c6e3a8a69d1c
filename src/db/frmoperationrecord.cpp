/*
 * A list window showing the operation log. The title panel holds a date range, a user-name box, a
 * quick-date button and a search button. The bar below offers export and delete over a read-only,
 * row-selecting grid. Search resets the grid with InitOperationLogGrid and fills it through
 * LoadOperationLog from filter(). Delete removes the entries matching the same filter and then
 * searches again. FormShow runs once, on the first show: it sets the default range and loads the
 * user names.
 */
#include "db/frmoperationrecord.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "db/frmuserdialogs.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"
#include "ui/DateRangeEdit.h"
#include "ui/Msg.h"
#include "ui/SearchField.h"
#include "ui/TitlePanel.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The ID selector styles only the widget whose object name is pbuttons, so that name must stay on
// the bar frame.
const char *const kBarStyle = "#pbuttons { background: #bbbbff; }";

// The window is never narrower than this.
constexpr int kMinWidth = 700;

// Creates a named button with a tooltip; auto-default is off so Enter in a field does not press
// it.
QPushButton *button(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

void InitOperationLogGrid(DataGrid &grid)
{
    grid.setColCount(kLogColCount);
    // Drops the old data rows below the header before the grid is cut back to the header and one
    // empty row.
    grid.clearRows(1, grid.rowCount() - 1);
    grid.setRowCount(2);
    static const char *const captions[] = {"FItemID",  "时间", "用户名称",
                                           "功能模块", "操作", "备注"};
    // Captions start at column 1, so captions[c - 1] applies; column 0, the row number, has none.
    for (int c = kLogColItemId; c < kLogColCount; ++c)
        grid.setCells(c, 0, QString::fromUtf8(captions[c - kLogColItemId]));
    grid.autoSizeColumns();
    // The key column stays hidden, so the fill does not measure its 2,000 texts either.
    grid.setColWidth(kLogColItemId, 0);
}

void LoadOperationLog(Db &db, DataGrid &grid, const OperationLogFilter &filter)
{
    // The log is read before the grid is touched, so a failing read leaves the previous contents
    // in place.
    const std::vector<OperationLogEntry> entries = ReadOperationLog(db, filter);
    DataGrid::UpdateScope update(grid);
    grid.clearRows(1, grid.rowCount() - 1);
    // Header plus one row per entry, with at least one blank row when nothing matched.
    grid.setRowCount(std::max<int>(2, static_cast<int>(entries.size()) + 1));
    DataGridModel &model = *grid.gridModel();
    int row = 1;
    for (const OperationLogEntry &e : entries) {
        // Each row is built as a full seven-cell vector and handed to the model in one call.
        std::vector<QString> cells(kLogColCount);
        cells[kLogColNo] = QString::number(row);
        cells[kLogColItemId] = e.itemId;
        cells[kLogColTime] = e.dateTime;
        cells[kLogColUser] = e.userName;
        cells[kLogColModule] = e.module;
        cells[kLogColFunction] = e.function;
        cells[kLogColMemo] = e.memo;
        model.setRowCells(row, std::move(cells));
        ++row;
    }
    grid.autoSizeColumns();
}

TfrmOperationRecord::TfrmOperationRecord(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmOperationRecord"));
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(QStringLiteral("系统操作日志"));
    setMinimumWidth(kMinWidth);

    // Title panel: the caption at its left, the filter at its right.
    ptitle = MakeListTitlePanel(QStringLiteral(" 操作日志列表"), this);
    dates = new DateRangeEdit(ptitle);
    // These are the range editor's own pickers, kept for FormShow to set directly.
    dtpfrom = dates->from();
    dtpend = dates->to();
    auto *luser = new QLabel(QStringLiteral("用户名称:"), ptitle);
    luser->setObjectName(QStringLiteral("luser"));
    edusername = NewSearchField(ptitle, QStringLiteral("edusername"));
    edusername->setMinimumWidth(110);
    spb = new QuickDateButton(dates, QuickDateButton::Items::All, ptitle);
    sbsearch = button("sbsearch", QStringLiteral("查询"), QStringLiteral("搜索"), ptitle);
    sbsearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // The filter widgets keep the window's own font, not the caption's.
    for (QWidget *w : std::initializer_list<QWidget *>{dates, luser, edusername, spb, sbsearch})
        w->setFont(font());
    auto *titleRow = new QHBoxLayout(ptitle);
    titleRow->setContentsMargins(0, 4, 6, 4);
    titleRow->setSpacing(4);
    titleRow->addStretch(1);
    titleRow->addWidget(dates);
    titleRow->addSpacing(6);
    titleRow->addWidget(luser);
    titleRow->addWidget(edusername);
    titleRow->addSpacing(6);
    titleRow->addWidget(spb);
    titleRow->addWidget(sbsearch);

    // The buttons below the title.
    auto *pbuttons = new QFrame(this);
    pbuttons->setObjectName(QStringLiteral("pbuttons"));
    pbuttons->setStyleSheet(QLatin1String(kBarStyle));
    sbexcel = button("sbexcel", QStringLiteral("导出"), QStringLiteral("导出EXCEL"), pbuttons);
    sbexcel->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    sbdelete = button("sbdelete", QStringLiteral("删除日志"), QStringLiteral("删除日志"), pbuttons);
    sbdelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    auto *buttonRow = new QHBoxLayout(pbuttons);
    buttonRow->setContentsMargins(6, 2, 6, 2);
    buttonRow->setSpacing(4);
    buttonRow->addStretch(1);
    buttonRow->addWidget(sbexcel);
    buttonRow->addWidget(sbdelete);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ptitle);
    layout->addWidget(pbuttons);
    layout->addWidget(advgrid, 1);

    connect(sbsearch, &QPushButton::clicked, this, &TfrmOperationRecord::sbsearchClick);
    connect(sbdelete, &QPushButton::clicked, this, &TfrmOperationRecord::sbdeleteClick);
    connect(sbexcel, &QPushButton::clicked, this, &TfrmOperationRecord::sbexcelClick);
    // A quick date searches at once, as the search button would.
    connect(spb, &QuickDateButton::picked, sbsearch, &QPushButton::click);
    // Enter in the user-name box searches, like the quick dates.
    connect(edusername->lineEdit(), &QLineEdit::returnPressed, sbsearch, &QPushButton::click);
}

OperationLogFilter TfrmOperationRecord::filter() const
{
    // The user name is trimmed, and an empty box passes an empty name.
    return {dates->range(), edusername->currentText().trimmed()};
}

void TfrmOperationRecord::FormShow()
{
    const QDate today = QDate::currentDate();
    dtpend->setDate(today);
    // The start date lies AutoSearchDay days before today: "7" gives a week, and a non-numeric
    // value converts to 0 and gives today only.
    dtpfrom->setDate(today.addDays(-SysParas.AutoSearchDay.trimmed().toInt()));
    RunUserAction(this, [this] {
        edusername->addItems(OperationLogUserNames(frmData->db()));
        // After the names are added, the box is left with no selection and empty text, so no user
        // is preselected as a filter.
        edusername->setCurrentIndex(-1);
        edusername->setEditText(QString());
    });
}

void TfrmOperationRecord::sbsearchClick()
{
    // The button is disabled and the wait cursor shown; the scope guard undoes both on every way
    // out, an escaping exception included.
    sbsearch->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        sbsearch->setEnabled(true);
    });
    RunUserAction(this, [this] {
        // Every search starts from a reset grid, so no rows from the last search remain.
        InitOperationLogGrid(*advgrid);
        LoadOperationLog(frmData->db(), *advgrid, filter());
    });
}

void TfrmOperationRecord::sbdeleteClick()
{
    // Nothing is deleted unless the user confirms.
    if (!Msg::ask(QStringLiteral("确实要删除操作日志吗？"), this))
        return;
    // After a completed delete, the search runs again to show what remains under the same filter.
    if (RunUserAction(this, [this] { DeleteOperationLog(frmData->db(), filter()); }))
        sbsearchClick();
}

void TfrmOperationRecord::sbexcelClick()
{
    ExportUserGrid(this, sbexcel, advgrid, ptitle->text());
}

void TfrmOperationRecord::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // An MDI child window can be made narrower than the window it holds: it keeps the room of
    // this window's minimum width and its own frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setMinimumWidth(sub->minimumSizeHint().width());
    // FormShow runs only on the first show; running it again would append the user names a second
    // time.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmOperationRecord::keyPressEvent(QKeyEvent *event)
{
    // A list window closes on Escape: its MDI child window, or itself when shown alone.
    if (event->key() == Qt::Key_Escape) {
        // Escape is consumed here and never reaches the base handler.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vorda
