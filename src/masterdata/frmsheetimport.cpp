/*
 * Loads one worksheet into an editable grid where the user tidies it, then checks every row and
 * imports them into the class named by l_ClassID. The steps run in order: sbselectexcelClick lists
 * the sheets, btnImportToAdvGridClick fills advgrid, and btnImportToDataBaseClick, enabled only
 * after a load, runs the check pass and then the insert pass of SheetImport. Row 0 of both grids
 * holds the titles of ImportTitles(kind_), and column 0 holds the row numbers. TfrmImportCustomer
 * and TfrmImportProduct differ only in their kind and in the message texts.
 */
#include "masterdata/frmsheetimport.h"

#include "base/SpreadsheetReader.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SysParas.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorda {

namespace {

const char *const kLoadFailed = "导入过程发生错误，请检查EXCEL文件是否已被删除。";
const char *const kImportFailed = "导入过程中处理表格时出现问题，请检查表格是否按要求进行了调整。";
const char *const kImportFailedNote = "注意：红字颜色标示的行和列可能存在问题。";

QToolButton *textButton(QWidget *owner, const char *name, const char *text, const char *hint = "")
{
    auto *b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(hint));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The first and last selected grid rows (or columns); the current cell's without a selection.
std::pair<int, int> selectedSpan(const DataGrid &grid, bool rows)
{
    // Starts from an empty span, so last < 0 afterwards means nothing was selected.
    int first = INT_MAX;
    int last = -1;
    for (const QModelIndex &i : grid.selectionModel()->selectedIndexes()) {
        // Selected model indexes are shifted by one before they are compared.
        const int v = (rows ? i.row() : i.column()) + 1;
        first = std::min(first, v);
        last = std::max(last, v);
    }
    if (last < 0) {
        const int v = rows ? grid.row() : grid.col();
        return {v, v};
    }
    return {first, last};
}

} // namespace

TSheetImportWindow::TSheetImportWindow(ImportKind kind, const QString &objectName,
                                       const QString &caption, const Texts &texts, QWidget *parent)
    : TFormShowDialog(parent), kind_(kind), texts_(texts),
      n_(static_cast<int>(ImportTitles(kind).size()))
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    edexcelname = new QLineEdit(this);
    edexcelname->setObjectName(QStringLiteral("edexcelname"));
    edexcelname->setReadOnly(true);
    // The path edit is read-only; a double-click on it opens the file chooser through eventFilter.
    edexcelname->installEventFilter(this);
    sbselectexcel = textButton(this, "sbselectexcel", "选择EXCEL文件", "选择需要导入的EXCEL文件");
    auto *lsheet = new QLabel(QStringLiteral("工作表:"), this);
    cbsheetname = new QComboBox(this);
    cbsheetname->setObjectName(QStringLiteral("cbsheetname"));
    cbsheetname->setToolTip(QStringLiteral("选择需要导入的EXCEL工作表"));
    cbsheetname->setMinimumWidth(140);
    btnImportToAdvGrid = new QPushButton(QStringLiteral("导入到表格"), this);
    btnImportToAdvGrid->setObjectName(QStringLiteral("btnImportToAdvGrid"));
    btnImportToAdvGrid->setToolTip(QStringLiteral("导入到下面的表格中，准备整理"));
    btnImportToDataBase = new QPushButton(QStringLiteral("数据导入"), this);
    btnImportToDataBase->setObjectName(QStringLiteral("btnImportToDataBase"));
    btnImportToDataBase->setToolTip(QStringLiteral("表格整理好后，导入到数据库"));
    // Stays disabled until a sheet has been loaded into the grid.
    btnImportToDataBase->setEnabled(false);
    for (QPushButton *b : {btnImportToAdvGrid, btnImportToDataBase})
        b->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(edexcelname, 1);
    top->addWidget(sbselectexcel);
    top->addSpacing(8);
    top->addWidget(lsheet);
    top->addWidget(cbsheetname);
    top->addSpacing(8);
    top->addWidget(btnImportToAdvGrid);
    top->addWidget(btnImportToDataBase);

    auto *lclass = new QLabel(QStringLiteral("  当前分类:"), this);
    pMODEL = new QLabel(this);
    pMODEL->setObjectName(QStringLiteral("pMODEL"));
    QFont bold = pMODEL->font();
    bold.setBold(true);
    pMODEL->setFont(bold);
    auto *classLine = new QHBoxLayout;
    classLine->addWidget(lclass);
    classLine->addWidget(pMODEL, 1);

    auto *ltools = new QLabel(QStringLiteral("表格处理:"), this);
    sbdeleterow = textButton(this, "sbdeleterow", "删除选中行");
    sbdeletecol = textButton(this, "sbdeletecol", "删除选中列");
    auto *tools = new QHBoxLayout;
    tools->addWidget(ltools);
    tools->addWidget(sbdeleterow);
    tools->addWidget(sbdeletecol);
    tools->addStretch();

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(true);
    advgrid->verticalHeader()->setFixedWidth(44);
    // The row marks stay visible on the current row too.
    advgrid->verticalHeader()->setHighlightSections(false);

    Label3 = new QLabel(QString::fromUtf8(texts.legend), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto *note = new QLabel(QStringLiteral(" 下面表格是导入所要求的格式。 "
                                           "您可以将此格式另存为EXCEL后再录入数据，"
                                           "然后再使用导入功能。"),
                            this);
    sbexcel = textButton(this, "sbexcel", "将格式另存为EXCEL");
    auto *noteLine = new QHBoxLayout;
    noteLine->addWidget(note, 1);
    noteLine->addWidget(sbexcel);
    exportgrid = new DataGrid(this);
    exportgrid->setObjectName(QStringLiteral("exportgrid"));
    exportgrid->setEditable(false);
    exportgrid->setFixedHeight(72);
    exportgrid->verticalHeader()->setFixedWidth(44);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setSizeGripEnabled(false);
    PB = new QProgressBar(SB);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setFixedWidth(650);
    PB->setTextVisible(true);
    SB->addWidget(PB);
    PB->hide();
    btnCancelLoad = new QPushButton(QStringLiteral("取消读取"), SB);
    btnCancelLoad->setObjectName(QStringLiteral("btnCancelLoad"));
    SB->addWidget(btnCancelLoad);
    // Shown only while a sheet loads, by holdControls.
    btnCancelLoad->hide();

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 0);
    main->setSpacing(4);
    main->addLayout(top);
    main->addLayout(classLine);
    main->addLayout(tools);
    main->addWidget(advgrid, 1);
    main->addWidget(Label3);
    main->addLayout(noteLine);
    main->addWidget(exportgrid);
    main->addWidget(SB);
    resize(960, 640);

    connect(sbselectexcel, &QToolButton::clicked, this,
            [this] { ReportErrors(this, [this] { sbselectexcelClick(); }); });
    connect(btnImportToAdvGrid, &QPushButton::clicked, this,
            [this] { ReportErrors(this, [this] { btnImportToAdvGridClick(); }); });
    // Not wrapped in ReportErrors, because the handler catches its own exceptions.
    connect(btnImportToDataBase, &QPushButton::clicked, this,
            &TSheetImportWindow::btnImportToDataBaseClick);
    connect(btnCancelLoad, &QPushButton::clicked, this, [this] { cancelLoad_ = true; });
    connect(sbdeleterow, &QToolButton::clicked, this, &TSheetImportWindow::sbdeleterowClick);
    connect(sbdeletecol, &QToolButton::clicked, this, &TSheetImportWindow::sbdeletecolClick);
    connect(sbexcel, &QToolButton::clicked, this,
            [this] { ReportErrors(this, [this] { sbexcelClick(); }); });
}

bool TSheetImportWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edexcelname && event->type() == QEvent::MouseButtonDblClick) {
        edexcelnameDblClick();
        return true;
    }
    return TFormShowDialog::eventFilter(watched, event);
}

void TSheetImportWindow::writeTitles(DataGrid &grid) const
{
    const QStringList &titles = ImportTitles(kind_);
    // The bound on colCount keeps titles out of columns the grid no longer has, for example after
    // sbdeletecolClick shrank it.
    for (int c = 1; c <= n_ && c < grid.colCount(); ++c)
        grid.setCells(c, 0, titles[c - 1]);
}

void TSheetImportWindow::prepareGrid(DataGrid &grid) const
{
    grid.clear();
    grid.setRowCount(2);
    // One title row and one data row, plus the number column in front of the n_ import columns.
    grid.setColCount(n_ + 1);
    writeTitles(grid);
    // The data row marks each required column with "必录项" and shows "1" as its number.
    for (int c : ImportRequiredColumns(kind_))
        grid.setCells(c, 1, QStringLiteral("必录项"));
    grid.setCells(0, 1, QStringLiteral("1"));
    grid.autoSizeColumns();
}

void TSheetImportWindow::FormShow()
{
    pMODEL->setText(l_ClassName);
    hideProgress();
    prepareGrid(*advgrid);
    prepareGrid(*exportgrid);
}

void TSheetImportWindow::showProgress(int minimum, int maximum, int value)
{
    PB->setRange(minimum, maximum);
    PB->setValue(value);
    PB->show();
}

void TSheetImportWindow::hideProgress()
{
    PB->hide();
}

void TSheetImportWindow::holdControls(bool hold)
{
    // Disables every input while a sheet loads, so processEvents in the read callback can deliver
    // only the cancel click.
    for (QWidget *w : std::initializer_list<QWidget *>{
             edexcelname, sbselectexcel, cbsheetname, btnImportToAdvGrid, btnImportToDataBase,
             sbdeleterow, sbdeletecol, advgrid, exportgrid, sbexcel})
        w->setEnabled(!hold);
    btnCancelLoad->setVisible(hold);
    btnCancelLoad->setEnabled(hold);
}

void TSheetImportWindow::reject()
{
    // While loading, closing the window or pressing Escape only asks the load to stop, because the
    // read loop is still running inside btnImportToAdvGridClick.
    if (loading_) {
        cancelLoad_ = true;
        return;
    }
    TFormShowDialog::reject();
}

void TSheetImportWindow::keepPainting()
{
    // Repaints during the import passes but drops user input, so no button can re-enter the
    // import.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSheetImportWindow::edexcelnameDblClick()
{
    ReportErrors(this, [this] { sbselectexcelClick(); });
}

void TSheetImportWindow::sbselectexcelClick()
{
    const QString path = FileDialogs::getOpenFileName(
        this, QStringLiteral("打开"), SysParas.ExePath,
        QStringLiteral("EXCEL文件 (*.xls *.XLS *.xlsx *.XLSX);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    edexcelname->setText(path);
    // The sheet list is cleared before the open. After a failed open it stays empty, so the next
    // grid import asks for a file again.
    cbsheetname->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SpreadsheetReader reader;
    const bool ok = reader.open(path);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        Msg::error(reader.errorText(), this);
        return;
    }
    cbsheetname->addItems(reader.sheetNames());
    if (cbsheetname->count() > 0)
        cbsheetname->setCurrentIndex(0);
}

void TSheetImportWindow::btnImportToAdvGridClick()
{
    const QString path = edexcelname->text().trimmed();
    const QString sheet = cbsheetname->currentText().trimmed();
    // Without a file or a sheet, shows the kind's noFile text and opens the chooser.
    if (path.isEmpty() || sheet.isEmpty()) {
        Msg::info(QString::fromUtf8(texts_.noFile), this);
        sbselectexcelClick();
        return;
    }
    // A cancelled load leaves the grid, and whether it may be imported, as they were.
    const bool importable = btnImportToDataBase->isEnabled();
    bool loaded = false;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    holdControls(true);
    loading_ = true;
    cancelLoad_ = false;
    // Runs on every exit from this method. It releases the controls and the cursor, enables the
    // import only after a full load (or a cancel that had an importable grid), and writes the
    // expected titles over row 0, replacing the sheet's own header row.
    auto restore = qScopeGuard([&] {
        loading_ = false;
        QApplication::restoreOverrideCursor();
        holdControls(false);
        btnImportToDataBase->setEnabled(loaded || (cancelLoad_ && importable));
        hideProgress();
        writeTitles(*advgrid);
        advgrid->autoSizeColumns();
    });

    // The file is opened again: it may have changed or gone since its sheets were listed.
    SpreadsheetReader reader;
    SheetRange range;
    bool ok = reader.open(edexcelname->text());
    const int index =
        ok ? static_cast<int>(reader.sheetNames().indexOf(cbsheetname->currentText())) : -1;
    if (ok) {
        // A range of 0 to 0 shows a busy bar, since the row count is not known.
        showProgress(0, 0, 0);
        // Everything but the cancel button is held still, so the user's clicks may be taken
        // while the sheet loads.
        ok = reader.read(index, range, [this](int) {
            QCoreApplication::processEvents();
            // Returning false stops the read, which then returns false with cancelLoad_ set.
            return !cancelLoad_;
        });
    }
    if (!ok && cancelLoad_) {
        SB->showMessage(QStringLiteral("已取消读取工作表，表格内容未改变。"), 5000);
        return;
    }
    if (!ok) {
        Msg::error(QString::fromUtf8(kLoadFailed), reader.errorText(), this);
        return;
    }
    {
        DataGrid::UpdateScope update(*advgrid);
        advgrid->clear();
        // The range's top-left cell goes to the number column of the title row.
        advgrid->setRowCount(std::max<int>(2, static_cast<int>(range.rows.size())));
        advgrid->setColCount(std::max(n_ + 1, range.columns));
        for (size_t r = 0; r < range.rows.size(); ++r) {
            const QStringList &cells = range.rows[r];
            for (int c = 0; c < cells.size(); ++c)
                if (!cells[c].isEmpty())
                    advgrid->setCells(c, static_cast<int>(r), cells[c]);
        }
    }
    loaded = true;
}

void TSheetImportWindow::sbdeleterowClick()
{
    const auto [top, bottom] = selectedSpan(*advgrid, true);
    if (top < 1 || bottom < top)
        return;
    const int rows = advgrid->rowCount();
    // The selected rows are removed unless the row count equals the selected count plus two. For
    // example, with 6 rows, selecting rows 2 to 3 removes them, but selecting rows 1 to 4 resets
    // the grid.
    if (rows > 2 && rows != bottom - top + 2) {
        advgrid->removeRows(top, bottom - top + 1);
        return;
    }
    // Every data row selected: one empty data row stays below the titles.
    advgrid->setRowCount(2);
    advgrid->clearRows(1, 1);
}

void TSheetImportWindow::sbdeletecolClick()
{
    const auto [left, right] = selectedSpan(*advgrid, false);
    if (left < 1 || right < left)
        return;
    const int cols = advgrid->colCount();
    const int rows = advgrid->rowCount();
    DataGrid::UpdateScope update(*advgrid);
    // Shifts every cell from `left` onward n columns to the left, clears the last n, then shrinks
    // the grid. For example, with 6 columns and 2 to 3 selected, columns 2 and 3 take 4 and 5, and
    // the grid drops to 4 columns.
    if (cols > 2 && cols != right - left + 2) {
        const int n = right - left + 1;
        for (int r = 0; r < rows; ++r)
            for (int c = left; c < cols; ++c)
                advgrid->setCells(c, r, c + n < cols ? advgrid->cells(c + n, r) : QString());
        advgrid->setColCount(cols - n);
        return;
    }
    // Every data column selected: one empty data column stays beside the numbers.
    for (int r = 0; r < rows; ++r)
        for (int c = 1; c < cols; ++c)
            advgrid->setCells(c, r, QString());
    advgrid->setColCount(2);
}

void TSheetImportWindow::sbexcelClick()
{
    exportgrid->setEnabled(false);
    // The template grid is re-enabled however the export ends.
    auto enable = qScopeGuard([this] { exportgrid->setEnabled(true); });
    const QString name = QString::fromUtf8(texts_.templateName);
    ExportGridToExcel(*exportgrid, TSAVEGRID{QString(), name}, this);
    WriteOperationLog(windowTitle(), QStringLiteral("导出"), name);
}

std::vector<QStringList> TSheetImportWindow::gridRows() const
{
    std::vector<QStringList> rows;
    // Reads rows 1 to lastDataRow. Each row has exactly n_ cells, and columns the grid lacks give
    // "".
    const int last = advgrid->lastDataRow();
    rows.reserve(static_cast<size_t>(std::max(0, last)));
    for (int r = 1; r <= last; ++r) {
        QStringList row;
        for (int c = 1; c <= n_; ++c)
            row << (c < advgrid->colCount() ? advgrid->cells(c, r) : QString());
        rows.push_back(row);
    }
    return rows;
}

QColor TSheetImportWindow::markColor(ImportRowMark mark, ImportKind kind)
{
    switch (mark) {
    case ImportRowMark::Accepted:
        return QColor(Qt::white);
    case ImportRowMark::Existing:
        return QColor(Qt::blue);
    case ImportRowMark::Incomplete:
        break;
    case ImportRowMark::Unreadable:
        return QColor(Qt::red);
    }
    // An incomplete row is blue for customers, the same colour as an existing one, and red for
    // products.
    return kind == ImportKind::Customers ? QColor(Qt::blue) : QColor(Qt::red);
}

void TSheetImportWindow::btnImportToDataBaseClick()
{
    // Commits a cell still being edited so its text is part of gridRows.
    advgrid->commitEdit();
    btnImportToDataBase->setEnabled(false);
    // The button stays disabled during both passes and is enabled again on every exit, including
    // returns and caught exceptions.
    auto restore = qScopeGuard([this] {
        hideProgress();
        btnImportToDataBase->setEnabled(true);
    });
    try {
        Db &db = frmData->db();
        const std::vector<QStringList> rows = gridRows();
        // The importer loads the stored records before any row is checked against them.
        SheetImport import(kind_);
        import.loadExisting(db);

        // Check pass: every row marked, refused ones in colour.
        const int total = static_cast<int>(rows.size());
        showProgress(1, std::max(1, total), 1);
        bool refused = false;
        QStringList unreadable; // row numbers
        QElapsedTimer painted;
        painted.start();
        for (int r = 1; r <= total; ++r) {
            const ImportRowMark mark = import.checkRow(rows[static_cast<size_t>(r - 1)]);
            const QColor color = markColor(mark, kind_);
            // Colours the number cell of each row. An accepted row gets white with no second
            // colour, and any other mark gets white as its second colour.
            advgrid->setCellColor(0, r, color,
                                  mark == ImportRowMark::Accepted ? QColor() : QColor(Qt::white));
            refused = refused || mark != ImportRowMark::Accepted;
            if (mark == ImportRowMark::Unreadable)
                unreadable << QString::number(r);
            // The bar and the repaint run at most once every 100 ms, so a long sheet is not slowed
            // by painting.
            if (painted.elapsed() > 100) {
                PB->setValue(r);
                keepPainting();
                painted.restart();
            }
        }
        hideProgress();
        // Rows with unevaluated formulas are reported before any other refusal, listed by their
        // grid row numbers.
        if (!unreadable.isEmpty()) {
            Msg::error(QStringLiteral("第") + unreadable.join(QStringLiteral("、")) +
                           QStringLiteral("行含有没有计算结果的公式（显示为“") +
                           QString::fromUtf8(kFormulaWithoutValueText) +
                           QStringLiteral("”），请在EXCEL中计算并保存后再导入。"),
                       this);
            return;
        }
        // Any row not accepted stops the import before anything is written; the coloured rows show
        // which ones.
        if (refused) {
            Msg::error(QString::fromUtf8(texts_.refused), this);
            return;
        }

        // Insert pass: one transaction, every row or none.
        showProgress(0, total, 0);
        // Rows go to the class l_ClassID, and `count` is the number the importer reports as
        // imported.
        const int count = import.importRows(db, l_ClassID.toInt(), rows, [&](int done) {
            if (painted.elapsed() > 100) {
                PB->setValue(done);
                keepPainting();
                painted.restart();
            }
        });
        hideProgress();
        // The message is built as success1, then the class name, then "】下成功导入了【", the count and
        // success2.
        Msg::info(QString::fromUtf8(texts_.success1) + l_ClassName +
                      QStringLiteral("】下成功导入了【") + QString::number(count) +
                      QString::fromUtf8(texts_.success2),
                  this);
    } catch (const ImportRefused &e) {
        // A refusal raised while importing is shown as an information message, not as an error.
        hideProgress();
        Msg::info(e.text(), this);
    } catch (const std::exception &e) {
        hideProgress();
        // Any other exception shows the generic text and the note about red rows, with
        // ErrorText(e) as the detail.
        Msg::warning(QString::fromUtf8(kImportFailed) + QLatin1Char('\n') +
                         QString::fromUtf8(kImportFailedNote),
                     ErrorText(e), this);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

const char *const kCustomerLegend = "错误: 1、如果某行显示蓝色: 该客户已经存在。";
const char *const kProductLegend = "如果某行显示蓝色: 该产品已经存在\n"
                                   "如果某行显示红色: 该产品名称和规格信息不完整";

} // namespace

TfrmImportCustomer::TfrmImportCustomer(QWidget *parent)
    : TSheetImportWindow(ImportKind::Customers, QStringLiteral("TfrmImportCustomer"),
                         QStringLiteral("导入客户资料"),
                         {"请先选择一个含有符合要求的客户信息的EXCEL文件。", kCustomerLegend,
                          "客户导入的EXCEL格式", "客户名称有重复，请检查！", "在客户分类【",
                          "】个客户。"},
                         parent)
{
}

TfrmImportProduct::TfrmImportProduct(QWidget *parent)
    : TSheetImportWindow(
          ImportKind::Products, QStringLiteral("TfrmImportProduct"), QStringLiteral("导入产品资料"),
          {"请先选择一个含有符合要求的产品信息的EXCEL文件。", kProductLegend, "产品导入的EXCEL格式",
           "产品名称+规格有重复，请检查！", "在产品分类【", "】个规格。"},
          parent)
{
}

} // namespace vorda
