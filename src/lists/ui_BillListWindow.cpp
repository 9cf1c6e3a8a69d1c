/*
 * Builds the frame shared by the bill list windows and supplies the handlers that each kind of
 * list calls with its own rights, editors and tables. The constructor lays out the title bands,
 * the search row, the tool bar and the grid. It sends the search button, a quick-date pick, a
 * change of kind and Enter in dtpto to the subclass's sbsearchClick. showEvent runs the subclass's
 * FormShow only on the first show. The open, new, delete and export helpers check rights before
 * they act, and the open, new and delete helpers also write the operation log and pass failures to
 * ReportErrors. When a command finds its bill no longer stored as listed, tellRefusal and
 * searchAgainRefused search again with no current row before they tell the refusal.
 */
#include "lists/ui_BillListWindow.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "base/Today.h"
#include "db/frmgridsetting.h"
#include "lists/ReportRows.h"
#include "lists/ui_BillListGrid.h"
#include "ui/CommandButton.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridLayout.h"
#include "ui/ListedRows.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"
#include "ui/SearchField.h"
#include "ui/TitleBand.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDialog>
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

// Used both as the tool tip and as the placeholder of edsearchtext. It says that several
// conditions may be typed, separated by spaces.
const char *const kSearchHint = "录入单据上的内容试试吧。可输入多个条件，以空格分隔";

} // namespace

BillListWindow::BillListWindow(const BillListFrame &frame, QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(frame.objectName));
    setWindowTitle(QString::fromUtf8(frame.windowTitle));
    // The window is deleted when it is closed, along with its child widgets and the readings it
    // owns through unique_ptr.
    setAttribute(Qt::WA_DeleteOnClose);
    // The same bound is applied again in showEvent, resizeEvent and startList, which widen the
    // window back to kMinWidth whenever it is narrower.
    setMinimumWidth(kMinWidth);
    resize(1000, 600);

    // The title bands; the search fields lie in the second.
    const TitleBands bands =
        NewTitleBands(this, QStringLiteral("ltitle"), QString::fromUtf8(frame.title));
    // Kept as members so that loadTitlePicture can paint all three bands later.
    aptitle = bands.aptitle;
    aptitle2 = bands.aptitle2;
    aptitle3 = bands.aptitle3;
    edsearchtext = NewSearchField(aptitle2, QStringLiteral("edsearchtext"));
    edsearchtext->setMinimumWidth(260);
    edsearchtext->setToolTip(QString::fromUtf8(kSearchHint));
    edsearchtext->lineEdit()->setPlaceholderText(QString::fromUtf8(kSearchHint));
    dtpfrom = NewDatePicker(QStringLiteral("dtpfrom"), aptitle2);
    dtpto = NewDatePicker(QStringLiteral("dtpto"), aptitle2);
    // The button sets dtpfrom and dtpto itself. Its picked signal, connected below, then starts a
    // search.
    spkuaijie = new QuickDateButton(dtpfrom, dtpto, QuickDateButton::Items::All, aptitle2,
                                    QStringLiteral("spkuaijie"));
    // The menu's object name comes from the frame, so it differs for each kind of list.
    spkuaijie->popupMenu()->setObjectName(QString::fromLatin1(frame.dateMenuName));
    sbsearch = NewCommandButton("sbsearch", "搜索(刷新)", "搜索", aptitle2);
    auto *searchRow = new QHBoxLayout(aptitle2);
    searchRow->setContentsMargins(8, 2, 8, 2);
    searchRow->setSpacing(4);
    // The label and the search field always go in together. The field has stretch factor 1, so it
    // takes any spare width in the row.
    const auto addWords = [&] {
        searchRow->addWidget(new QLabel(QStringLiteral("检索内容:"), aptitle2));
        searchRow->addWidget(edsearchtext, 1);
    };
    // With datesFirst the row reads: quick-date button, 从, dtpfrom, 到, dtpto, search words, search
    // button. Without it the row reads: search words, 从, dtpfrom, 到, dtpto, quick-date button,
    // search button.
    if (frame.datesFirst)
        searchRow->addWidget(spkuaijie);
    else
        addWords();
    searchRow->addWidget(new QLabel(QStringLiteral("从"), aptitle2));
    searchRow->addWidget(dtpfrom);
    searchRow->addWidget(new QLabel(QStringLiteral("到"), aptitle2));
    searchRow->addWidget(dtpto);
    if (frame.datesFirst)
        addWords();
    else
        searchRow->addWidget(spkuaijie);
    searchRow->addWidget(sbsearch);

    // The bar above the grid.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ptool"));
    bar->setAutoFillBackground(true);
    QPalette strip = bar->palette();
    strip.setColor(QPalette::Window, QColor(187, 187, 255));
    bar->setPalette(strip);
    edtype = new QComboBox(bar);
    edtype->setObjectName(QStringLiteral("edtype"));
    // The position of an item in frame.kinds is the kind index that startList later selects.
    edtype->addItems(frame.kinds);
    sbnewbill = NewCommandButton("sbnewbill", "新增", "新增单据", bar);
    sbdelete = NewCommandButton("sbdelete", "删除", "删除选中的单据", bar);
    sbexcel = NewCommandButton("sbexcel", "导出", "导出EXCEL", bar);
    sbmore = NewCommandButton("sbmore", "更多", "更多其它功能", bar);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 2, 4, 2);
    barRow->setSpacing(4);
    barRow->addWidget(new QLabel(QStringLiteral("   单据列表 (双击打开单据)"), bar));
    barRow->addSpacing(12);
    barRow->addWidget(new QLabel(QStringLiteral("单据类型:"), bar));
    barRow->addWidget(edtype);
    // cbshowxiaoji is created only for frames with subtotals. Otherwise it stays nullptr, so any
    // use of it must check for that first.
    if (frame.subtotals) {
        cbshowxiaoji = new QCheckBox(QStringLiteral("显示小计"), bar);
        cbshowxiaoji->setObjectName(QStringLiteral("cbshowxiaoji"));
        barRow->addWidget(cbshowxiaoji);
    }
    // The stretch pushes the four buttons to the right end of the bar.
    barRow->addStretch(1);
    for (QPushButton *b : {sbnewbill, sbdelete, sbexcel, sbmore})
        barRow->addWidget(b);

    // pmmore starts empty. addMenuItem fills it, and sbmore pops it up at the cursor.
    pmmore = new QMenu(this);
    pmmore->setObjectName(QStringLiteral("pmmore"));

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are aligned as their column's layout row says (falign).
    advgrid->setAlignFromSettings(true);
    if (frame.footer)
        advgrid->setFooterVisible(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bands.header);
    layout->addWidget(bar);
    layout->addWidget(advgrid, 1);
    // Built only once advgrid exists. listReading dereferences reading_ without a check, which
    // relies on it being set here.
    reading_ = std::make_unique<ListReading>(*advgrid);

    // The filter turns Enter in dtpto into a search (see eventFilter).
    dtpto->installEventFilter(this);
    connect(sbsearch, &QPushButton::clicked, this, [this] { sbsearchClick(); });
    connect(spkuaijie, &QuickDateButton::picked, this, [this] { sbsearchClick(); });
    // A change of kind searches at once. startList blocks this signal while it sets the first
    // kind, so that only its own search runs.
    connect(edtype, &QComboBox::currentIndexChanged, this, [this] { sbsearchClick(); });
    connect(sbnewbill, &QPushButton::clicked, this, [this] { sbnewbillClick(); });
    connect(sbdelete, &QPushButton::clicked, this, [this] { sbdeleteClick(); });
    connect(sbexcel, &QPushButton::clicked, this, [this] { sbexcelClick(); });
    connect(sbmore, &QPushButton::clicked, this, [this] { pmmore->popup(QCursor::pos()); });
    // Rows below 1 are not treated as bill rows, the same bound showStoredBill uses. A
    // double-click there opens nothing.
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        if (row >= 1)
            advgridDblClick();
    });
}

// Defaulted here, where ListReading and FieldListsReading are complete types, so that the
// unique_ptr members can destroy them.
BillListWindow::~BillListWindow() = default;

QAction *BillListWindow::addMenuItem(const char *name, const char *caption)
{
    // The action belongs to pmmore. Its object name is set from `name`, and connecting it is left
    // to the caller.
    QAction *a = pmmore->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void BillListWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The width is checked on every show. shown_ lets FormShow run only on the first show, so
    // hiding and showing the window again does not load it twice.
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void BillListWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (width() < kMinWidth)
        resize(kMinWidth, height());
}

bool BillListWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter pressed in dtpto are consumed. All other keys, and all other watched
    // objects, go on to the base filter.
    if (watched == dtpto && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            sbsearchClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BillListWindow::loadTitlePicture()
{
    LoadQueryTitlePicture({aptitle, aptitle2, aptitle3});
}

void BillListWindow::startList(int kindIndex)
{
    loadTitlePicture();
    if (width() < kMinWidth)
        resize(kMinWidth, height());
    {
        const QSignalBlocker quiet(edtype);
        edtype->setCurrentIndex(kindIndex);
    }
    dtpfrom->setDate(Today().addDays(-AutoSearchDays(SysParas.AutoSearchDay)));
    dtpto->setDate(Today());
    sbsearchClick();
}

void BillListWindow::fillSearchItems(std::function<QStringList(Db &db)> items)
{
    // Created on the first call and reused afterwards. Each call hands it one new job, whose list
    // fills edsearchtext through ShowItemsKeepingText.
    if (!searchItems_)
        searchItems_ = std::make_unique<FieldListsReading>(*this);
    searchItems_->start(frmData->db(),
                        {{std::move(items), [this](const QStringList &list) {
                              ShowItemsKeepingText(*edsearchtext, list);
                          }}});
}

void BillListWindow::openBill(int right, const QString &logModule,
                              const std::function<QString()> &billNo,
                              const std::function<void()> &open)
{
    // kNoRight skips the check. Any other right must pass CheckPermissionOrTell, or nothing is
    // logged or opened.
    if (right != kNoRight && !CheckPermissionOrTell(right, this))
        return;
    // The log entry is written before `open` runs, so an opening that fails afterwards has still
    // been logged. Failures in billNo, in the log write or in open go to ReportErrors.
    ReportErrors(this, [&] {
        WriteOperationLog(logModule, QStringLiteral("编辑"), billNo());
        open();
    });
}

void BillListWindow::openRegisteredBill(const char *editor, const char *caption, int right,
                                        const QString &logModule,
                                        const std::function<QString()> &billNo, const QString &id)
{
    const BillOpener *opener = FindBillOpener(QLatin1String(editor));
    if (!opener) {
        Msg::info(
            QStringLiteral("本程序不含%1窗口，无法打开这张单据。").arg(QString::fromUtf8(caption)),
            this);
        return;
    }
    // The lambda captures opener and id by reference. This works because openBill runs it before
    // returning.
    openBill(right, logModule, billNo, [&] { (*opener)(id, this); });
}

void BillListWindow::newBill(int right, const char *editor, const char *caption,
                             const QString &logModule)
{
    // Unlike openBill, this always checks a right. There is no kNoRight case.
    if (!CheckPermissionOrTell(right, this))
        return;
    const ModalWindowFactory *factory = FindModalWindow(QLatin1String(editor));
    if (!factory) {
        Msg::info(
            QStringLiteral("本程序不含%1窗口，无法新增单据。").arg(QString::fromUtf8(caption)),
            this);
        return;
    }
    ReportErrors(this, [&] {
        // The QPointer becomes null if the dialog is deleted elsewhere. The scope guard deletes
        // whatever is left on every way out of the lambda, including an exception.
        QPointer<QDialog> dialog((*factory)());
        const auto free = qScopeGuard([&dialog] { delete dialog.data(); });
        WriteOperationLog(logModule, QStringLiteral("新增"), QString());
        ModalDialogs::exec(*dialog);
    });
}

void BillListWindow::confirmDelete(const ShownBill &listed, const ListedBillTable &table,
                                   const std::function<QString()> &question,
                                   const std::function<QString()> &remove)
{
    QString stale;
    // stale holds the refusal for a bill that is no longer stored as listed. If the check itself
    // fails, the delete ends without a new search.
    if (!ReportErrors(this, [&] {
            stale = ShownBillRefusal(frmData->db(), table.table, table.keyColumn, table.fType,
                                     listed, BillAct::Delete);
        }))
        return;
    // A stale bill is never asked about: the list is searched again with no current row, and the
    // refusal is told.
    if (!stale.isEmpty()) {
        searchAgainRefused(stale);
        return;
    }
    QString asked;
    // A failed question, or an empty one, returns before the final search, so the list stays as it
    // is.
    if (!ReportErrors(this, [&] { asked = question(); }) || asked.isEmpty())
        return;
    // After a No, after a completed delete, and after a refusal for a bill that is still stored as
    // listed, the search at the end runs. The only early return is when tellRefusal has already
    // searched again.
    if (Msg::ask(asked, this)) {
        bool searched = false;
        ReportErrors(this, [&] {
            // The delete checks the bill again under its lock: it may have gone or changed
            // while the question was open.
            const QString refused = remove();
            if (!refused.isEmpty())
                searched = tellRefusal(listed, table, refused);
        });
        if (searched)
            return;
    }
    sbsearchClick();
}

bool BillListWindow::tellRefusal(const ShownBill &listed, const ListedBillTable &table,
                                 const QString &refusal)
{
    // The bill is checked as for a status change. The text of that check is discarded and serves
    // only to decide whether to search again. `refusal` is the text that is told, either after the
    // new search, or alone when the bill is unchanged.
    if (!ShownBillRefusal(frmData->db(), table.table, table.keyColumn, table.fType, listed,
                          BillAct::SetStatus)
             .isEmpty()) {
        searchAgainRefused(refusal);
        return true;
    }
    if (!refusal.isEmpty())
        Msg::info(refusal, this);
    return false;
}

void BillListWindow::searchAgainRefused(const QString &refusal)
{
    // The row where the bill was may list another bill now, under the same number even: none
    // stays current, so that the next command asks about no bill the user did not choose.
    RelistWithoutCurrentRow(RowList{advgrid, [this] { sbsearchClick(); }});
    if (!refusal.isEmpty())
        Msg::info(RelistedRefusalText(refusal, QStringLiteral("单据")), this);
}

ShownBill BillListWindow::listedBill(qint64 id)
{
    const ListResult *result = listReading().result();
    // Before any result has been read, the bill is built from its id alone, with empty texts, as
    // shown in the list.
    return result ? ListedBill(*result, id) : ShownBill{id, QString(), QString(), ShownIn::List};
}

void BillListWindow::showStoredBill(int row, const ShownBill &listed, const ListedBillTable &table,
                                    bool status, const QString &refusal)
{
    // If the bill is gone or stored otherwise, the list has already been searched again and the
    // row is not touched. A refusal for an unchanged bill is told and then the status cell is
    // still refreshed.
    if (tellRefusal(listed, table, refusal))
        return;
    Db &db = frmData->db();
    // With status false, col stays 0 and the check below skips the update, just as it does for a
    // grid without an FBillStatus column. A row outside 1..lastDataRow is also left alone.
    const int col = status ? FindGridCol(*advgrid, QStringLiteral("FBillStatus")) : 0;
    if (col <= 0 || row < 1 || row > advgrid->lastDataRow())
        return;
    // The key is bound first and FType second, in the order of the ? marks. For example, fType 5
    // with keyColumn FInterID gives " where FInterID=? and ftype=?" bound to (listed.id, 5). With
    // fType 0 only the key is bound.
    Params keys{listed.id};
    if (table.fType != 0)
        keys << table.fType;
    advgrid->setCells(
        col, row,
        GetFieldValue(db, QLatin1String(table.table), QStringLiteral("FBillStatus"),
                      QStringLiteral(" where ") + QLatin1String(table.keyColumn) +
                          QStringLiteral("=?") +
                          (table.fType != 0 ? QStringLiteral(" and ftype=?") : QString()),
                      keys));
}

void BillListWindow::exportList(int right)
{
    if (!CheckPermissionOrTell(right, this))
        return;
    // Only the right is checked here. ExportBillList is given the grid and the current text of
    // edtype.
    ExportBillList(this, sbexcel, *advgrid, edtype->currentText());
}

void BillListWindow::openListGridSetting(const QString &caption, const QString &gridKey)
{
    // The settings always use the layout group REPORT. Errors from opening them go to
    // ReportErrors.
    ReportErrors(this, [&] { OpenGridSetting(this, caption, gridKey, QStringLiteral("REPORT")); });
}

void BillListWindow::saveListLayout(const QString &logModule, const QString &memo)
{
    // The layout is shared by every user: only an administrator changes it.
    SaveGridColumnLayoutAsked(this, frmData->db(), *advgrid, logModule, memo);
}

} // namespace vorda
