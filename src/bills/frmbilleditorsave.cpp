// The bill window's commands that store the bill or change it as a whole: save, copy, Excel
// export, the print stamp and the status commands. The window gathers, calls the bill logic and
// shows the outcome; it takes a stored state only after the database has committed it.

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/SysParas.h"
#include "bills/BillStore.h"
#include "bills/frmbilleditor.h"
#include "bills/ui_StatusCommand.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"

#include <QDate>
#include <QDateTime>
#include <QLabel>

namespace vorda {

namespace {

// Shown when a save is asked for while b_IfEdit is false.
const char *const kNotEditing = "本单不在编辑状态，不能保存！";

QString now()
{
    // The local time as "yyyy-MM-dd HH:mm:ss". GridppReportPrintEnd writes one such string to both
    // the database and the header, so the two match.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// Reads the window into a BillDocument and touches no database. This covers the keys and stamp it
// was loaded with, header values, captions, grid column settings and every data row.
BillDocument TfrmBillEditor::GatherDocument() const
{
    BillDocument doc;
    doc.interId = l_InterID.trimmed();
    doc.loadedBillNo = loadedBillNo_;
    doc.loadedStamp = loadedStamp_;
    doc.quoted = quoted_;
    doc.header = headerValues();
    for (const HeaderFieldDef &d : header_) {
        // Header fields with no column are not stored, so they get no caption.
        if (!d.column)
            continue;
        QString caption = QString::fromUtf8(d.caption ? d.caption : "");
        // When a label is named and found, its current text replaces the built-in caption.
        if (d.label)
            if (auto *l = findChild<QLabel *>(QString::fromLatin1(d.label)))
                caption = l->text();
        caption = caption.trimmed();
        // Trailing ASCII and full-width colons are removed one at a time. For example, "客户：:"
        // becomes "客户".
        while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xff1a)))
            caption.chop(1);
        // Captions are keyed by the lower-cased column name. A blank caption adds no entry.
        if (!caption.trimmed().isEmpty())
            doc.headerCaptions.insert(QString::fromLatin1(d.column).toLower(), caption.trimmed());
    }
    const int cols = advgrid->colCount();
    // Grid column 0 is skipped. doc.columns[i] and each line's cells[i] both describe grid column
    // i + 1.
    for (int c = 1; c < cols; ++c) {
        BillGridColumn column;
        if (const TCols *s = advgrid->colSettings(c)) {
            column.field = s->ffieldname;
            column.caption = s->fshowname;
            // An FIsSave value of 0 marks a column that is saved. A column with no settings is
            // never saved.
            column.saved = s->FIsSave == 0;
            column.required = s->FNULL != 0;
            column.isFloat = s->FEDITORTYPE.trimmed() == QLatin1String("edFloat");
        } else {
            column.saved = false;
        }
        doc.columns.push_back(column);
    }
    const int last = advgrid->lastDataRow();
    // lastDataRow may be 0 or less when there are no lines, so the reserve is clamped at 0.
    doc.lines.reserve(size_t(std::max(0, last)));
    // Row r becomes doc.lines[r - 1].
    for (int r = 1; r <= last; ++r) {
        BillLine line;
        line.cells.reserve(size_t(cols));
        for (int c = 1; c < cols; ++c)
            line.cells.push_back(advgrid->cells(c, r));
        // A line loaded from the stored bill carries its stored line's key outside its cells: it
        // finds its stored values again however the lines were moved, and a copy of its cells
        // (the line-number cell included) is a new line.
        line.storedEntry = int(advgrid->rowKey(r));
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

// Any exception from SaveBill passes to the caller. SaveBill() catches it and reports it.
BillSaveResult TfrmBillEditor::storeDocument(Db &database, const BillDocument &document)
{
    return vorda::SaveBill(database, traits_, document);
}

// Takes the committed result into the window: keys, number, stamp, header fields, filled costs and
// line keys. Lines the store left out are then dropped.
void TfrmBillEditor::applySaved(const BillSaveResult &result)
{
    l_InterID = result.interId;
    loadedBillNo_ = result.billNo;
    loadedStamp_ = result.saveStamp;
    b_IfFirstSave = result.created;
    setHeaderText(QStringLiteral("edBillNo"), result.billNo);
    setHeaderText(QStringLiteral("FBillStatus"), result.status);
    setHeaderText(QStringLiteral("fzhidantime"), result.zhidantime);
    setHeaderText(QStringLiteral("fdayin"), result.dayin);
    setHeaderText(QStringLiteral("fdayintime"), result.dayintime);

    DataGrid::UpdateScope update(*advgrid);
    const int costCol = FindGridCol(*advgrid, QStringLiteral("FGRCB"));
    // filledCosts keys are zero-based line indexes, so grid row = key + 1. Nothing is written when
    // the grid has no FGRCB column.
    for (auto it = result.filledCosts.begin(); it != result.filledCosts.end(); ++it)
        if (costCol > 0)
            advgrid->setCells(costCol, it.key() + 1, it.value());
    // The stored keys go into the lines' own columns, then the lines left out go.
    const int idCol = FindGridCol(*advgrid, QStringLiteral("FINTERID"));
    const int entryCol = FindGridCol(*advgrid, QStringLiteral("FENTRYID"));
    // Sized lastDataRow + 1 so it can be indexed by row number directly; index 0 is unused.
    std::vector<bool> kept(size_t(std::max(0, advgrid->lastDataRow())) + 1, false);
    int entry = 0;
    // savedLines holds zero-based indexes in stored order, and the entry numbers follow that
    // order. For example, {0, 2} gives row 1 entry 1 and row 3 entry 2, and row 2 is removed
    // below.
    for (int line : result.savedLines) {
        const int row = line + 1;
        kept[size_t(row)] = true;
        ++entry;
        if (idCol > 0)
            advgrid->setCells(idCol, row, result.interId);
        if (entryCol > 0)
            advgrid->setCells(entryCol, row, QString::number(entry));
        advgrid->setRowKey(row, entry);
    }
    // The walk runs bottom-up so that removing a row does not shift rows still to be visited. Rows
    // beyond kept's size are treated as not kept.
    for (int row = advgrid->lastDataRow(); row >= 1; --row) {
        if (row < int(kept.size()) && kept[size_t(row)])
            continue;
        advgrid->clearRows(row, 1);
        // While only two rows are left, the row is only cleared and not removed, so the grid keeps
        // at least one data row.
        if (advgrid->rowCount() > 2)
            advgrid->removeRows(row, 1);
    }
    // Line numbers are rebuilt after the removals.
    renumberLines();
}

// Returns true only when the store committed. Any exception or refusal leaves the window exactly
// as typed.
bool TfrmBillEditor::SaveBill()
{
    // Moving the focus first takes it out of whichever header control was being edited, before the
    // values are read.
    if (QWidget *own = headerControl(QStringLiteral("edzbbillno")))
        own->setFocus();
    const BillDocument document = GatherDocument();
    BillSaveResult result;
    try {
        // Both the gathered document and the store's result are taken whole, so the window changes
        // only after a successful store.
        result = storeDocument(db(), document);
    } catch (const std::exception &e) {
        // Nothing was stored: the bill stays in the window as typed.
        Msg::error(ErrorText(e), this);
        return false;
    }
    // A refusal is shown as a warning or as information, as the store chose. The focus then moves
    // to the control it names, if that control exists.
    if (!result.saved) {
        if (result.refusal.warning)
            Msg::warning(result.refusal.message, this);
        else
            Msg::info(result.refusal.message, this);
        if (!result.refusal.focus.isEmpty())
            if (QWidget *w = headerControl(result.refusal.focus))
                w->setFocus();
        return false;
    }
    // applySaved runs before afterSave, RefreshTotals and markSaved, so those see the stored keys
    // and the trimmed lines.
    applySaved(result);
    afterSave();
    if (SysParas.savehint == QLatin1String("1"))
        Msg::info(traits_.captionText() + QStringLiteral("保存成功。"), this);
    RefreshTotals();
    work_.markSaved();
    return true;
}

void TfrmBillEditor::spsavebillClick()
{
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    if (!b_IfEdit) {
        Msg::info(QString::fromUtf8(kNotEditing), this);
        return;
    }
    // An open cell editor is committed so its value is in the grid before GatherDocument reads it.
    advgrid->commitEdit();
    if (!SaveBill())
        return;
    afterSaveCommand();
    // Edit state 1 is set only after a successful save. With AutoNewBill set to "1", a new bill is
    // then started.
    SetEditState(1);
    if (SysParas.AutoNewBill == QLatin1String("1"))
        spnewbillClick();
}

// Keeps the header and lines but turns them into an unsaved new bill. The id becomes "0", the line
// keys are dropped, and the print and creation fields are reset. The bill gets a fresh number from
// NewBillNumber for the current customer.
void TfrmBillEditor::ncopyClick()
{
    if (!CheckPermission(traits_.right(BillActionEdit))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    l_InterID = QStringLiteral("0");
    // The lines become lines of a new bill: none stands for a stored line any more.
    for (int r = 1; r <= advgrid->lastDataRow(); ++r)
        forgetStoredLine(r);
    SetEditState(0);
    if (QWidget *first = headerControl(newBillFocus(true)))
        first->setFocus();
    pResult->setText(traits_.modeCaption(BillMode::New));
    setHeaderText(QStringLiteral("fzhidan"), SysParas.UserName);
    setHeaderText(QStringLiteral("fzhidantime"), now());
    setHeaderText(QStringLiteral("fdayin"), QString());
    setHeaderText(QStringLiteral("fdayintime"), QString());
    setHeaderText(QStringLiteral("fdate"), QDate::currentDate().toString(u"yyyy-MM-dd"));
    setHeaderText(QStringLiteral("FBillStatus"), QStringLiteral("未打印"));
    setHeaderText(QStringLiteral("edBillNo"), NewBillNumber(db(), traits_, customerName()));
    afterCopy();
}

void TfrmBillEditor::nexcelClick()
{
    if (!CheckPermission(traits_.right(BillActionPrint))) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    // The grid is disabled during the export. The catch re-enables it before rethrowing, so a
    // failed export does not leave the grid locked.
    advgrid->setEnabled(false);
    try {
        ExportGridToExcel(*advgrid, TSAVEGRID{QString(), traits_.captionText()}, nullptr);
    } catch (...) {
        advgrid->setEnabled(true);
        throw;
    }
    advgrid->setEnabled(true);
    // Logged also when the user cancelled the file dialog.
    WriteOperationLog(traits_.captionText(), QStringLiteral("导出"),
                      headerText(QStringLiteral("edBillNo")));
}

ShownBill TfrmBillEditor::shownBill() const
{
    // The id is 0 when l_InterID holds no key. A print mark or status command then has no stored
    // bill to match.
    return {KeyFromText(l_InterID).value_or(0), loadedStamp_, loadedBillNo_};
}

// Called when a print has ended. It marks the stored bill as printed by this user at this time,
// and updates the header only when MarkBillPrinted succeeds.
void TfrmBillEditor::GridppReportPrintEnd()
{
    const QString user = SysParas.UserName;
    const QString at = now();
    QString stale;
    if (!MarkBillPrinted(db(), traits_, shownBill(), user, at, &stale)) {
        // On failure, the text MarkBillPrinted returned is shown if there is one. The header is
        // left untouched.
        if (!stale.isEmpty())
            Msg::info(stale, this);
        return;
    }
    setHeaderText(QStringLiteral("FBillStatus"), QStringLiteral("已打印"));
    setHeaderText(QStringLiteral("fdayin"), user);
    setHeaderText(QStringLiteral("fdayintime"), at);
}

void TfrmBillEditor::runStatusCommand(BillStatusCommand command)
{
    // The header status changes only when RunAskedStatusCommand returns true. The new status comes
    // from the command's StatusCommandDef.
    if (RunAskedStatusCommand(this, traits_, command, shownBill()))
        setHeaderText(QStringLiteral("FBillStatus"),
                      QString::fromUtf8(StatusCommandDef(command).status));
}

} // namespace vorda
