/*
 * Edits the rights of the user in l_UserID, module by module. FormShow loads the module tree.
 * Selecting a node fills the grid through showmodulepermission with one row per permission and a
 * tick where the user holds it. sbedit reads every numeric id and its tick back from the grid and
 * hands them to GrantPermissions. Double-clicking the header strip shows or hides a generator
 * panel; its Button1 rebuilds the selected module's definitions and then reloads the grid.
 * l_UserID and l_UserName must be set before the dialog is shown, because FormShow and every
 * database call read them.
 */
#include "db/frmmodule.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "db/ModulePermissions.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vorda {

TfrmModule::TfrmModule(QWidget *parent) : TUserDialog(parent, "frmModule", false)
{
    setWindowTitle(QStringLiteral("权限设置"));
    resize(720, 520);

    sbedit = makeButton("sbedit", QStringLiteral("授权"));
    sbexcel = makeButton("sbexcel", QStringLiteral("导出"));
    sbexcel->setToolTip(QStringLiteral("导出EXCEL"));
    sbexit = makeButton("sbexit", QStringLiteral("退出"));

    tvproduct = new ClassTree(this);
    tvproduct->setObjectName(QStringLiteral("tvproduct"));
    tvproduct->setEditTriggers(QAbstractItemView::NoEditTriggers);

    advgrid = new DataGrid(this);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    // Row 0 holds the captions; the second row is an empty data row, so the grid never shows only
    // a header.
    advgrid->setColCount(colCount);
    advgrid->setRowCount(2);
    advgrid->setEditable(true);
    // Only the boxes change; ids and names stay as the definitions say.
    advgrid->setOnCanEditCell([](int col, int) { return col == colGranted; });
    // Column 0 has no caption; it holds the row numbers filled in by showmodulepermission.
    const char *captions[colCount] = {"", "权限ID", "是/否", "权限名称"};
    const int widths[colCount] = {30, 65, 59, 215};
    for (int c = 0; c < colCount; ++c) {
        advgrid->setCells(c, 0, QString::fromUtf8(captions[c]));
        advgrid->setColWidth(c, widths[c]);
    }
    advgrid->setColAlignment(colGranted, Qt::AlignCenter);

    // The generator of permission definitions.
    pqxgn = new QWidget(this);
    pqxgn->setObjectName(QStringLiteral("pqxgn"));
    // One caption per generator box, in code order 10 to 18.
    const char *boxCaptions[kCodeCount] = {"查看",    "编辑",    "删除",    "打印",   "特殊项1",
                                           "特殊项2", "特殊项3", "特殊项4", "特殊项4"};
    // Only the first four boxes get a default action name; the other edits start empty.
    const char *actionNames[kCodeCount] = {"查看", "编辑", "删除", "打印(导出)", "", "",
                                           "",     "",     ""};
    auto *generator = new QGridLayout(pqxgn);
    generator->setContentsMargins(6, 4, 6, 4);
    for (int i = 0; i < kCodeCount; ++i) {
        const QString code = QString::number(kFirstCode + i);
        P[i] = new QCheckBox(QString::fromUtf8(boxCaptions[i]), pqxgn);
        P[i]->setObjectName(QStringLiteral("P") + code);
        edP[i] = new QLineEdit(QString::fromUtf8(actionNames[i]), pqxgn);
        edP[i]->setObjectName(QStringLiteral("edP") + code);
        edP[i]->setFixedWidth(90);
        // Three pairs per row, each a box followed by its edit; for example i = 4 lands in row 1,
        // with the box in column 2 and the edit in column 3.
        generator->addWidget(P[i], i / 3, (i % 3) * 2);
        generator->addWidget(edP[i], i / 3, (i % 3) * 2 + 1);
    }
    Button1 = new QPushButton(QStringLiteral("生成(&S)"), pqxgn);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // The button fills column 6 across all three rows, and column 7 takes the spare width so the
    // pairs stay packed to the left.
    generator->addWidget(Button1, 0, 6, 3, 1);
    generator->setColumnStretch(7, 1);
    // Stays hidden until HeaderDblClick shows it.
    pqxgn->hide();

    QWidget *strip = MakeHeaderStrip(this, QStringLiteral("  用户权限设置"), QString(), &header);
    header->setObjectName(QStringLiteral("header"));
    // Both the strip and its label are watched, so a double-click on either one toggles the
    // generator.
    strip->installEventFilter(this);
    header->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 4, 6, 4);
    for (QPushButton *b : {sbedit, sbexcel, sbexit})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(tvproduct);
    splitter->addWidget(advgrid);
    splitter->setStretchFactor(1, 1);
    // The stretch factor gives extra width to the grid when the window grows; the tree keeps its
    // share.
    splitter->setSizes({220, 400});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    layout->addWidget(pqxgn);

    connect(sbedit, &QPushButton::clicked, this, &TfrmModule::sbeditClick);
    connect(sbexcel, &QPushButton::clicked, this, &TfrmModule::sbexcelClick);
    connect(sbexit, &QPushButton::clicked, this, &TfrmModule::sbexitClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmModule::Button1Click);
    connect(tvproduct, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { tvproductChange(current); });
}

void TfrmModule::FormShow()
{
    setWindowTitle(QStringLiteral("权限设置 - 【") + l_UserName + QStringLiteral("】"));
    RunUserAction(this, [this] {
        Db &db = frmData->db();
        LoadModuleTreeRoots(db, *tvproduct);
        // Only the first top-level module is expanded when the window opens.
        ExpandModuleNode(db, *tvproduct, tvproduct->topLevelItem(0));
    });
}

bool TfrmModule::eventFilter(QObject *watched, QEvent *event)
{
    // Any double-click reaching this filter is consumed after toggling, so the watched widget
    // never sees it.
    if (event->type() == QEvent::MouseButtonDblClick) {
        HeaderDblClick();
        return true;
    }
    return TUserDialog::eventFilter(watched, event);
}

void TfrmModule::HeaderDblClick()
{
    pqxgn->setVisible(!pqxgn->isVisible());
}

void TfrmModule::tvproductChange(QTreeWidgetItem *node)
{
    // currentItemChanged can report no current item, for example when the tree is cleared.
    if (!node)
        return;
    const TBases b = ClassTreeNodeData(node);
    // A node with a parent shows its own rights. A root shows the rights of all its sub-modules,
    // joined as for example "3,5,8".
    if (b.FParentID != 0) {
        showmodulepermission(QString::number(b.FClassID));
        return;
    }
    RunUserAction(this, [&] {
        QStringList ids;
        for (int id : SubModuleIds(frmData->db(), b.FClassID))
            ids << QString::number(id);
        // A root without sub-modules leaves the grid as it was.
        if (!ids.isEmpty())
            showmodulepermission(ids.join(QLatin1Char(',')));
    });
}

void TfrmModule::showmodulepermission(const QString &moduleIds)
{
    QList<int> ids;
    // Empty parts and non-numeric parts are dropped, so "3, 5,,x" gives the ids 3 and 5.
    for (const QString &part : moduleIds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    RunUserAction(this, [&] {
        const std::vector<ModulePermissionRow> rows =
            LoadModulePermissions(frmData->db(), ids, l_UserID.trimmed().toLongLong());
        DataGrid::UpdateScope update(*advgrid);
        // Shrinking to the header row first discards every old data row and its check box before
        // the grid is resized.
        advgrid->setRowCount(1);
        // Header plus one row per permission, and never fewer than two rows: 5 permissions give 6
        // rows, and none gives a single blank row.
        advgrid->setRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            // The number shown equals the grid row, so it starts at 1.
            advgrid->setCells(colNo, r, QString::number(r));
            advgrid->setCells(colId, r, QString::number(rows[i].FPerssionID));
            advgrid->addCheckBox(colGranted, r, rows[i].granted);
            advgrid->setCells(colName, r, rows[i].FName);
        }
    });
}

void TfrmModule::sbeditClick()
{
    // A check box still being edited is committed first, so its tick is counted.
    advgrid->commitEdit();
    std::vector<PermissionTick> ticks;
    // Rows whose id cell is not numeric, such as the blank filler row, are not sent.
    for (int r = 1; r <= advgrid->lastDataRow(); ++r) {
        bool numeric = false;
        const qint64 id = advgrid->cells(colId, r).trimmed().toLongLong(&numeric);
        if (numeric)
            ticks.push_back({id, advgrid->isChecked(colGranted, r)});
    }
    const bool granted = RunUserAction(
        this, [&] { GrantPermissions(frmData->db(), l_UserID.trimmed().toLongLong(), ticks); });
    // The success message appears only when the grant ran to completion.
    if (granted)
        Msg::info(QStringLiteral("权限分配成功。"), this);
}

void TfrmModule::sbexcelClick()
{
    ExportUserGrid(this, sbexcel, advgrid, QStringLiteral("用户权限-") + l_UserName);
}

void TfrmModule::sbexitClick()
{
    close();
}

void TfrmModule::Button1Click()
{
    RunUserAction(this, [this] {
        // Generation is refused without right 0, and the tree and boxes are not read at all.
        if (!CheckPermission(0)) {
            Msg::info(QString::fromUtf8(kNoPermissionText), this);
            return;
        }
        QTreeWidgetItem *node = tvproduct->currentItem();
        if (!node)
            return;
        // The current node is used as it stands, root or sub-module, with its own id and name.
        const TBases module = ClassTreeNodeData(node);
        std::vector<GeneratorBox> boxes;
        for (int i = 0; i < kCodeCount; ++i)
            boxes.push_back({kFirstCode + i, P[i]->isChecked(), edP[i]->text()});
        GenerateModulePermissions(frmData->db(), module.FClassID, module.FName, boxes);
        Msg::info(QStringLiteral("权限子项生成成功。"), this);
        // Reloads only this module's own rights, even when it is a root.
        showmodulepermission(QString::number(module.FClassID));
    });
}

} // namespace vorda
