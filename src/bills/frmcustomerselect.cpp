/*
 * Builds the customer picker dialog on the shared master browser. CustomerPickerList hides the
 * browser's editing buttons, adds an exit button and loads the customer class tree. The dialog
 * then exposes the browser's widgets under its own member names. When shown, the browser's
 * FormShow calls back into the dialog, which either searches for l_SearchContent or selects the
 * first class. A double click on a data row sets l_SelectName from the layout's fname column and
 * accepts the dialog; exit rejects it.
 */
#include "bills/frmcustomerselect.h"

#include "base/DataModule.h"
#include "masterdata/frmmasterbrowser.h"
#include "ui/ClassTree.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

const char *const kCaption = "客户资料 - 选择";
constexpr int kExportRight = 100313;

} // namespace

// The picker's body: the shared browser with the customer classes and no editing buttons.
class CustomerPickerList : public MasterBrowser {
public:
    explicit CustomerPickerList(TfrmCustomerSelect *picker)
        : MasterBrowser(QString::fromUtf8(kCaption), QStringLiteral("  选择客户资料"),
                        QStringLiteral("   客户名单列表（双击选择客户）"), CustomerListSource(),
                        picker),
          picker_(picker)
    {
        // Each of these six browser buttons is hidden, leaving the list read-only.
        for (QWidget *w : std::initializer_list<QWidget *>{sbaddclass, sbedit, sbdelete, sbAdd,
                                                           sbDelete, sbImport})
            w->hide();
        tree->setObjectName(QStringLiteral("tvcustomer"));
        edsearch->setToolTip(QStringLiteral("可输入: 名称或电话. 如果有多个条件, 请使用空格分隔."));
        sbexit = makeButton(QStringLiteral("sbexit"), QStringLiteral("退出"), QString(),
                            QStyle::SP_DialogCloseButton);
        sbexit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        titleButtons()->addWidget(sbexit);
    }

    void FormShow() override { picker_->FormShow(); }
    // The tree is filled from the customer classes in the main database.
    void loadTree() override { LoadCustomerClassTree(frmData->db(), *tree); }

    QToolButton *sbexit = nullptr;

private:
    TfrmCustomerSelect *picker_;
};

TfrmCustomerSelect::TfrmCustomerSelect(QWidget *parent)
    : QDialog(parent), list_(new CustomerPickerList(this))
{
    setObjectName(QStringLiteral("frmCustomerSelect"));
    setWindowTitle(QString::fromUtf8(kCaption));
    resize(860, 560);

    // These members are aliases for widgets owned by list_; the dialog creates none of its own.
    tvcustomer = list_->tree;
    advgrid = list_->advgrid;
    edsearch = list_->edsearch;
    sbsearch = list_->sbsearch;
    sbexcel = list_->sbexcel;
    sbexit = list_->sbexit;

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(list_);

    // The tree change and the export run through list_->run; the double click and exit handlers
    // call the dialog directly.
    connect(tvcustomer, &QTreeWidget::currentItemChanged, this,
            [this] { list_->run([this] { tvcustomerChange(); }); });
    connect(advgrid, &DataGrid::dblClickCell, this, [this](int, int row) {
        // Row 0 is the header row; double clicks on it are ignored.
        if (row >= 1)
            advgridDblClick();
    });
    connect(sbexit, &QToolButton::clicked, this, [this] { sbexitClick(); });
    connect(sbexcel, &QToolButton::clicked, this,
            [this] { list_->run([this] { sbexcelClick(); }); });
}

void TfrmCustomerSelect::FormShow()
{
    list_->loadTree();
    // A non-empty search text takes precedence over selecting a class.
    if (!l_SearchContent.trimmed().isEmpty()) {
        edsearch->setText(l_SearchContent.trimmed());
        edsearch->setFocus();
        sbsearchClick();
    } else if (list_->nodeCount() > 1) {
        tvcustomer->setCurrentItem(tvcustomer->topLevelItem(0));
    }
}

void TfrmCustomerSelect::tvcustomerChange()
{
    list_->listNode();
}

void TfrmCustomerSelect::sbsearchClick()
{
    list_->search();
}

void TfrmCustomerSelect::advgridDblClick()
{
    // The name is found by its field, wherever the layout puts it.
    const QStringList columns = MasterListColumns(frmData->db(), CustomerListSource());
    // Grid columns sit one past the layout's field list. When fname is missing, indexOf gives -1,
    // so name is 0 and nothing is picked. The dialog then stays open.
    const int name = int(columns.indexOf(QStringLiteral("fname"))) + 1;
    l_SelectName = name > 0 ? list_->rowText(name) : QString();
    if (!l_SelectName.isEmpty())
        accept();
}

void TfrmCustomerSelect::sbexitClick()
{
    reject();
}

void TfrmCustomerSelect::sbexcelClick()
{
    // Exporting needs right 100313; without it, nothing is exported.
    if (!list_->permitted(kExportRight))
        return;
    list_->exportList(QStringLiteral("客户清单"), QStringLiteral("导出客户资料"));
}

} // namespace vorda
