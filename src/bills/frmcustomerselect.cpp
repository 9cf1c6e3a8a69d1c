#include "bills/frmcustomerselect.h"

#include "base/DataModule.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"
#include "ui/GridExport.h"
#include "ui/GridLayout.h"
#include "ui/Msg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

const char *const kGridKey = "picuslink";
const char *const kCaption = "客户资料 - 选择";
constexpr int kExportRight = 100313;

// The customer columns a search word is looked for in, in this order.
const char *const kSearchedColumns[] = {"fname",  "fphone",     "FBianma", "faddress",
                                        "fcity",  "fprovince",  "fcountry", "flinker",
                                        "ffax",   "flinkerphone"};

// A handler's failure is shown and the picker goes on.
template <class F> void guarded(QWidget *owner, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        Msg::error(ErrorText(e), owner);
    }
}

QToolButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

TfrmCustomerSelect::TfrmCustomerSelect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCustomerSelect"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);

    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("  选择客户资料"), this);
    heading->setObjectName(QStringLiteral("lheader"));
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);
    top->addWidget(heading);
    top->addStretch();
    auto *searchLabel = new QLabel(QStringLiteral("搜索:"), this);
    top->addWidget(searchLabel);
    edsearch = new QLineEdit(this);
    edsearch->setObjectName(QStringLiteral("edsearch"));
    edsearch->setToolTip(QStringLiteral("可输入: 名称或电话. 如果有多个条件, 请使用空格分隔."));
    edsearch->setMinimumWidth(180);
    top->addWidget(edsearch);
    sbsearch = button(this, "sbsearch", QStringLiteral("搜索"), QStringLiteral("搜索"));
    sbsearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    sbsearch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    top->addWidget(sbsearch);
    sbexcel = button(this, "sbexcel", QStringLiteral("导出"), QStringLiteral("导出EXCEL"));
    top->addWidget(sbexcel);
    sbexit = button(this, "sbexit", QStringLiteral("退出"), QStringLiteral("退出"));
    top->addWidget(sbexit);

    auto *split = new QSplitter(Qt::Horizontal, this);
    tvcustomer = new ClassTree(split);
    tvcustomer->setObjectName(QStringLiteral("tvcustomer"));
    tvcustomer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *listHeading = new QLabel(QStringLiteral("   客户名单列表（双击选择客户）"), right);
    listHeading->setObjectName(QStringLiteral("ptitle"));
    rightLayout->addWidget(listHeading);
    advgrid = new DataGrid(right);
    advgrid->setObjectName(QStringLiteral("advgrid"));
    advgrid->setEditable(false);
    advgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    rightLayout->addWidget(advgrid);
    split->addWidget(tvcustomer);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({170, 630});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    resize(820, 520);

    connect(tvcustomer, &QTreeWidget::currentItemChanged, this,
            [this] { guarded(this, [this] { tvcustomerChange(); }); });
    connect(sbsearch, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { sbsearchClick(); }); });
    connect(edsearch, &QLineEdit::returnPressed, this,
            [this] { guarded(this, [this] { sbsearchClick(); }); });
    connect(advgrid, &DataGrid::dblClickCell, this,
            [this](int, int row) {
                if (row >= 1)
                    advgridDblClick();
            });
    connect(sbexit, &QToolButton::clicked, this, [this] { sbexitClick(); });
    connect(sbexcel, &QToolButton::clicked, this,
            [this] { guarded(this, [this] { sbexcelClick(); }); });
}

void TfrmCustomerSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    guarded(this, [this] { FormShow(); });
}

void TfrmCustomerSelect::FormShow()
{
    {
        const QSignalBlocker quiet(tvcustomer);
        LoadCustomerClassTree(frmData->db(), *tvcustomer);
    }
    const QString search = l_SearchContent.trimmed();
    if (!search.isEmpty()) {
        edsearch->setText(l_SearchContent);
        edsearch->setFocus();
        sbsearchClick();
    } else if (tvcustomer->topLevelItemCount() > 1) {
        tvcustomer->setCurrentItem(tvcustomer->topLevelItem(0));
    }
}

void TfrmCustomerSelect::list(const QString &condition, const QList<QVariant> &params,
                              const char *order)
{
    Db &db = frmData->db();
    // The list shows the fields of its layout; only settings rows name them, and only field
    // names of picuslink are taken.
    QStringList columns;
    for (const QString &field : SplitByComma(GetGridSettingList(
             db, QString::fromLatin1(kGridKey), QStringLiteral("picxGridsetting"),
             QStringLiteral("ffieldname"))))
        if (db.hasColumn(QString::fromLatin1(kGridKey), field.trimmed()))
            columns << field.trimmed();
    if (columns.isEmpty())
        columns << QStringLiteral("FItemID") << QStringLiteral("fname");
    nameColumn_ = 0;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(QLatin1String("fname"), Qt::CaseInsensitive) == 0) {
            nameColumn_ = i + 1;
            break;
        }
    Query q = db.query(QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                           QStringLiteral(" from picuslink where FParentID<>0 and fhide=0 and ") +
                           condition + QStringLiteral(" order by ") + QString::fromLatin1(order),
                       params);
    DataGrid::UpdateScope update(*advgrid);
    FillGridFromDataset(db, *advgrid, q, QString::fromLatin1(kGridKey));
}

void TfrmCustomerSelect::tvcustomerChange()
{
    edsearch->clear();
    QTreeWidgetItem *node = tvcustomer->currentItem();
    if (!node)
        return;
    list(QStringLiteral("FParentID=?"), {ClassTreeNodeData(node).FClassID}, "findex asc");
}

void TfrmCustomerSelect::sbsearchClick()
{
    const QString text = edsearch->text().trimmed();
    if (text.isEmpty())
        return;
    QStringList groups;
    Params params;
    for (const QString &word : SplitBySpace(text)) {
        QStringList any;
        for (const char *column : kSearchedColumns) {
            any << SqlLikeNoCase(QString::fromLatin1(column));
            params << LikeContains(word);
        }
        groups << QStringLiteral("(") + any.join(QStringLiteral(" or ")) + QStringLiteral(")");
    }
    list(groups.join(QStringLiteral(" and ")), params, "FItemID asc");
    advgrid->setFocus();
}

void TfrmCustomerSelect::advgridDblClick()
{
    const int row = advgrid->row();
    const QString name =
        nameColumn_ > 0 && row >= 1 ? advgrid->cells(nameColumn_, row).trimmed() : QString();
    l_SelectName = name;
    if (!name.isEmpty())
        accept();
}

void TfrmCustomerSelect::sbexitClick()
{
    reject();
}

void TfrmCustomerSelect::sbexcelClick()
{
    if (!CheckPermission(kExportRight)) {
        Msg::info(QString::fromUtf8(kNoPermissionText), this);
        return;
    }
    sbexcel->setEnabled(false);
    advgrid->setEnabled(false);
    struct Enable {
        TfrmCustomerSelect *w;
        ~Enable()
        {
            w->sbexcel->setEnabled(true);
            w->advgrid->setEnabled(true);
        }
    } enable{this};
    ExportGridToExcel(*advgrid, TSAVEGRID{QString(), QStringLiteral("客户清单")}, this);
    WriteOperationLog(windowTitle(), QStringLiteral("导出客户资料"), QString());
}

} // namespace vorda
