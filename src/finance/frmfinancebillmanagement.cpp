/*
 * Lists past finance documents of one kind at a time: income vouchers, expense vouchers or sales
 * receipts. BillListWindow supplies the grid, the date range, the search words and the kind combo.
 * Every action reads the kind afresh from the combo's index. It also reads the document key from
 * the key column of the current grid row. A search fills the grid through ShowFinanceList with the
 * kind's SQL. Delete, re-open and void take the row's hidden stamp and number through listedDoc,
 * so the base class's confirm and status helpers act on the document as it was listed.
 */
#include "finance/frmfinancebillmanagement.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/ui_StatusCommand.h"
#include "finance/frmfinancedoc.h"
#include "lists/ui_BillListGrid.h"
#include "ui/DataGrid.h"
#include "ui/DateRangeEdit.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"
#include "ui/PermissionCheck.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>

namespace vorda {

namespace {

// The list's rights of a kind: its rights module * 100 + these (search and open share 10).
constexpr int kSearchRight = 10;
// For example, a kind whose rights module is 7 is searched and opened under 710, creates under
// 711, deletes under 712 and exports under 713.
constexpr int kNewRight = 11;
constexpr int kDeleteRight = 12;
constexpr int kExportRight = 13;

} // namespace

// The order of the kinds here is the order kind() maps back: index 0 Income, 1 Expense, 2 Receipt.
Tfrmfinancebillmanagement::Tfrmfinancebillmanagement(QWidget *parent)
    : BillListWindow(
          {.objectName = "Tfrmfinancebillmanagement",
           .windowTitle = "查找历史单据(财务)",
           .title = " 财务历史单据 - 查找",
           .dateMenuName = "pm",
           .kinds = {QString::fromUtf8(FinanceListKindOf(FinanceListKind::Income).caption),
                     QString::fromUtf8(FinanceListKindOf(FinanceListKind::Expense).caption),
                     QString::fromUtf8(FinanceListKindOf(FinanceListKind::Receipt).caption)},
           .datesFirst = true},
          parent)
{
    // pm is the quick-date button's own popup menu, so the re-open and void items are added next
    // to its dates.
    pm = spkuaijie->popupMenu();
    nfanshen = addMenuItem("nfanshen", "反审(标记为未打印)");
    nzuofei = addMenuItem("nzuofei", "作废");
    connect(nfanshen, &QAction::triggered, this, &Tfrmfinancebillmanagement::nfanshenClick);
    connect(nzuofei, &QAction::triggered, this, &Tfrmfinancebillmanagement::nzuofeiClick);
}

FinanceListKind Tfrmfinancebillmanagement::kind() const
{
    // Any index other than 0 or 1 reads as Receipt, including -1 when the combo has no current
    // item.
    const int i = edtype->currentIndex();
    return i == 0   ? FinanceListKind::Income
           : i == 1 ? FinanceListKind::Expense
                    : FinanceListKind::Receipt;
}

QString Tfrmfinancebillmanagement::currentId() const
{
    // Row 0 is the header, and rows past lastDataRow (the footer) hold no document.
    const int row = advgrid->row();
    if (row < 1 || row > advgrid->lastDataRow())
        return QString();
    // A layout without the kind's key column gives no column (col <= 0), and so no id.
    const int col =
        FindGridCol(*advgrid, QLatin1String(FinanceListKindOf(kind()).traits().keyColumn));
    return col > 0 ? advgrid->cells(col, row).trimmed() : QString();
}

ShownBill Tfrmfinancebillmanagement::listedDoc(int row) const
{
    // A field the grid has no column for reads as "".
    const auto cell = [&](const char *field) {
        const int col = FindGridCol(*advgrid, QLatin1String(field));
        return col > 0 ? advgrid->cells(col, row) : QString();
    };
    // The id comes from the current row, not from `row`; every caller passes advgrid->row(), so
    // the two agree. An id that does not parse becomes 0.
    return {KeyFromText(currentId()).value_or(0), cell("FSaveStamp"), cell("fbillno"),
            ShownIn::List};
}

ListedBillTable Tfrmfinancebillmanagement::listedTable() const
{
    const BillTraits &t = FinanceListKindOf(kind()).traits();
    return {t.table, t.keyColumn, t.fType};
}

QString Tfrmfinancebillmanagement::billNo(const QString &id) const
{
    const BillTraits &t = FinanceListKindOf(kind()).traits();
    // The kind's ftype is matched as well as the key, so only a document of the kind shown is
    // found.
    return GetFieldValue(frmData->db(), QLatin1String(t.table), QStringLiteral("FBillNo"),
                         QStringLiteral(" where ") + QLatin1String(t.keyColumn) +
                             QStringLiteral("=? and ftype=?"),
                         {id.toLongLong(), t.fType});
}

void Tfrmfinancebillmanagement::FormShow()
{
    dtpfrom->setFocus();
    // The window opens on the receipts list.
    startList(static_cast<int>(FinanceListKind::Receipt));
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
    // The range and the trimmed words are read once. The statement lambda is given the grid's
    // layout fields, so the SQL selects the columns the layout shows.
    const DateRange range{dtpfrom->date(), dtpto->date()};
    const QString words = edsearchtext->currentText().trimmed();
    ReportErrors(this, [&] {
        Db &db = frmData->db();
        ShowFinanceList(db, *advgrid, k.doc, [&](const QStringList &layoutFields) {
            return FinanceListSearchSql(kind(), layoutFields, range, words);
        });
        // The log entry is written only once ShowFinanceList has returned.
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
    openBill(
        k.right(kSearchRight), k.logModule(), [&] { return billNo(id); },
        [&] {
            // The kind is read again here, at the moment the editor is opened.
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
    // Takes the kind's create right, its editor, its caption and its log module.
    newBill(k.right(kNewRight), k.editor, k.caption, k.logModule());
}

void Tfrmfinancebillmanagement::sbdeleteClick()
{
    const QString id = currentId();
    if (id.isEmpty())
        return;
    const FinanceListKind kd = kind();
    const FinanceListKindDef &k = FinanceListKindOf(kd);
    // The right is checked before anything of the row is read.
    if (!CheckPermissionOrTell(k.right(kDeleteRight), this))
        return;
    // The document is taken as listed before the confirmation runs, so what is deleted is the row
    // chosen, with its listed stamp.
    const ShownBill listed = listedDoc(advgrid->row());
    confirmDelete(
        listed, listedTable(),
        [&] {
            const BillTraits &t = k.traits();
            Db &db = frmData->db();
            const QString where = QStringLiteral(" where ") + QLatin1String(t.keyColumn) +
                                  QStringLiteral("=? and ftype=?");
            const Params params = {listed.id, t.fType};
            const QString table = QLatin1String(t.table);
            // The stored status decides first: a non-empty refusal is shown, and an empty question
            // is returned in place of the delete question.
            const QString refusal = FinanceDeleteRefusal(
                GetFieldValue(db, table, QStringLiteral("FBillStatus"), where, params));
            if (!refusal.isEmpty()) {
                Msg::info(refusal, this);
                return QString();
            }
            // Built from the kind's caption, the listed number and the kind's second field, e.g.
            // 确实要删除收款单【SK001-客户A】吗？.
            return QStringLiteral("确实要删除") + QString::fromUtf8(k.caption) +
                   QStringLiteral("【") + listed.billNo.trimmed() + QLatin1Char('-') +
                   GetFieldValue(db, table, QLatin1String(k.secondField), where, params) +
                   QStringLiteral("】吗？");
        },
        [&] { return DeleteFinanceDoc(frmData->db(), kd, listed); });
}

void Tfrmfinancebillmanagement::statusCommand(BillStatusCommand command)
{
    const FinanceListKindDef &k = FinanceListKindOf(kind());
    // The right comes from the command's action, so re-open and void are each checked under their
    // own right of the kind.
    if (!CheckPermissionOrTell(k.right(StatusCommandDef(command).action), this))
        return;
    const QString id = currentId();
    if (id.isEmpty())
        return;
    // The document as the row lists it.
    const int row = advgrid->row();
    // The row and its stamp are captured before the command runs; showStoredBill later rereads
    // that same row, passing on the command's refusal text.
    const ShownBill listed = listedDoc(row);
    ReportErrors(this, [&] {
        QString refused;
        RunAskedStatusCommand(this, k.traits(), command, listed, &refused);
        // A document stored otherwise since it was listed is read anew; this list otherwise
        // shows the old status until the next search.
        showStoredBill(row, listed, listedTable(), false, refused);
    });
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
    // Exports the grid under the export right of the kind shown.
    exportList(FinanceListKindOf(kind()).right(kExportRight));
}

} // namespace vorda
