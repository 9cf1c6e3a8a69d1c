/*
 * Builds and runs the system settings window: five tab pages of edits, up-downs, radio groups,
 * lists, precision boxes, colour boxes, company fields and two grids. While the pages are built,
 * each bound control is registered against a TSysParas or TCompanyInfo member in edits_, upDowns_,
 * radios_, precisions_, colors_ and companyEdits_, and showValues and gatherForm walk those lists.
 * FormShow runs on every non-spontaneous show: it reloads the logo, grids and lists, reads the
 * settings afresh into shown_ and the controls, and enables saving only if all of that succeeded.
 * btnsaveClick starts a SysSettingForm from shown_, overlays the controls, checks it, then either
 * points at the failing control or saves and closes. The logo, print parameters and bill types are
 * written by their own actions, apart from that save.
 */
#include "db/frmsyssetting.h"

#include "base/BillNo.h"
#include "base/DataModule.h"
#include "base/Numbers.h"
#include "base/Permission.h"
#include "base/SqlValues.h"
#include "base/WriteAction.h"
#include "db/BillTypes.h"
#include "db/PrintParas.h"
#include "db/SysSettings.h"
#include "db/frmbillinfoedit.h"
#include "db/frmprintedit.h"
#include "db/frmupgradedatabase.h"
#include "ui/ColorBox.h"
#include "ui/DataGrid.h"
#include "ui/ListedRows.h"
#include "ui/ModalDialogs.h"
#include "ui/Msg.h"
#include "ui/PhotoImage.h"
#include "ui/UpDown.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The ten masks every precision box offers. The box stays editable, so other masks can be typed,
// and showValues shows "#0.00" when the stored mask is empty.
const char *const kPrecisionMasks[] = {"#0",    "#0.0",    "#0.00",    "#0.000",    "#0.0000",
                                       "#,##0", "#,##0.0", "#,##0.00", "#,##0.000", "#,##0.0000"};
// The number each precision box's example label shows, formatted through the mask in the box.
const double kPrecisionExample = 1234.56;
// The name under which the company logo is loaded in FormShow and stored in APLOGODblClick.
const char *const kLogoName = "COMLOGO.gif";

// Every caption in this file is a UTF-8 literal, so it is converted through fromUtf8 rather than
// Latin-1.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QGroupBox *group(const char *title, QWidget *parent)
{
    auto *box = new QGroupBox(text(title), parent);
    return box;
}

// Gives a group box its own grid with compact margins; every group on the pages is laid out
// through this.
QGridLayout *gridOf(QGroupBox *box)
{
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    return grid;
}

// A flat, text-only tool button of the kind used in the bars above the two grids.
QToolButton *speedButton(const char *name, const char *caption, const char *hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text(caption));
    b->setToolTip(text(hint));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Selects the item whose text is the value. A value the list does not offer (a printer not
// installed here, a template or price source since removed) gets an item of its own, so the
// window shows it and an unrelated save keeps it.
void selectListItem(QComboBox *list, const QString &value)
{
    int index = list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An empty value that the list does not offer adds nothing and leaves the index at -1, so no
    // item is selected.
    if (index < 0 && !value.isEmpty()) {
        list->addItem(value);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index);
}

// Surrounding blanks are ignored. Text that toInt refuses, including empty text, gives nullopt, so
// callers leave their control as it was.
std::optional<int> wholeNumber(const QString &s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Logo

TLogoImage::TLogoImage(QWidget *parent) : QLabel(parent)
{
    // The box frame outlines the logo area; paintEvent draws the picture inside it.
    setFrameShape(QFrame::Box);
}

void TLogoImage::paintEvent(QPaintEvent *event)
{
    // This calls QFrame's handler rather than QLabel's, so only the frame is drawn here and QLabel
    // never paints the pixmap at its natural size.
    QFrame::paintEvent(event);
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    // The stored picture stays as it is; only its drawing is fitted into the frame.
    const QRect area = contentsRect().adjusted(1, 1, -1, -1);
    // Only a picture larger than the area is shrunk, keeping its proportions. For example, a
    // 400×300 picture in a 198×178 area becomes 198×148. A smaller picture keeps its size and is
    // centred.
    QSize size = picture.size();
    if (size.width() > area.width() || size.height() > area.height())
        size = size.scaled(area.size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(area.center());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, picture);
}

void TLogoImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handling runs first; doubleClicked is what APLOGODblClick is connected to.
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

// ---------------------------------------------------------------------------------------------
// Building the window

TFRMSYSSETTING::TFRMSYSSETTING(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMSYSSETTING"));
    // The help keyword is attached as a property so help for this window can be found from the
    // widget.
    setProperty(kHelpKeywordProperty, QString::fromLatin1(kHelpKeyword));
    setWindowTitle(QStringLiteral("系统设置"));
    // The title bar has a system menu and a close button but no minimise or maximise; together
    // with setFixedSize below, this keeps the window from being resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    // Each tab page starts as an empty widget owned by pc. The build functions below fill these
    // pages, so they must be created first. btnsaveClick switches to a page by its tab index, so
    // the order of the tabs has to match the page values that CheckSysSettings reports.
    auto page = [this](QWidget *&w, const char *name, const char *caption) {
        w = new QWidget(pc);
        w->setObjectName(QString::fromLatin1(name));
        pc->addTab(w, text(caption));
    };
    page(tssyspara, "tssyspara", "基本参数");
    page(tskaidan1, "tskaidan1", "开单参数");
    page(tskaidan2, "tskaidan2", "其他参数");
    page(tsbill, "tsbill", "单据编号");
    page(fscompany, "fscompany", "公司信息");
    // The build functions also fill the binding lists that showValues and gatherForm walk, so they
    // must all run before the first FormShow.
    buildBasicPage();
    buildBillingPage();
    buildOtherPage();
    buildBillNoPage();
    buildCompanyPage();

    btnsave = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnsave->setObjectName(QStringLiteral("btnsave"));
    btnclose = new QPushButton(QStringLiteral("退出(&C)"), this);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    btnUpdateDatabase = new QPushButton(QStringLiteral("升级数据库"), this);
    btnUpdateDatabase->setObjectName(QStringLiteral("btnUpdateDatabase"));
    // Enter moves from field to field; it never saves by accident.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *strip = new QHBoxLayout;
    strip->addWidget(btnUpdateDatabase);
    strip->addStretch(1);
    strip->addWidget(btnsave);
    strip->addWidget(btnclose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(pc, 1);
    layout->addLayout(strip);
    // A fixed 1000×620 window; the pages are laid out to fit it.
    setFixedSize(1000, 620);

    connect(btnsave, &QPushButton::clicked, this, &TFRMSYSSETTING::btnsaveClick);
    connect(btnclose, &QPushButton::clicked, this, &TFRMSYSSETTING::btncloseClick);
    connect(btnUpdateDatabase, &QPushButton::clicked, this,
            &TFRMSYSSETTING::btnUpdateDatabaseClick);
}

// Places the label in column col and the edit in col + 1. With a field, the edit is registered so
// that showValues fills it and gatherForm reads it back as text. With nullptr, as on the company
// page, the caller does the binding itself.
QLineEdit *TFRMSYSSETTING::addEdit(QGridLayout *grid, int row, int col, const char *label,
                                   const char *name, QString TSysParas::*field)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(text(label)), row, col);
    grid->addWidget(edit, row, col + 1);
    if (field)
        edits_.emplace_back(field, edit);
    return edit;
}

// The edit and its UpDown sit side by side, with a stretch after them. The edit is bound to the
// field as text like any other, and the pair is also recorded so that showValues moves the up-down
// to the loaded number. minimum and maximum are handed to the UpDown.
UpDown *TFRMSYSSETTING::addUpDownEdit(QGridLayout *grid, int row, int col, const char *label,
                                      const char *name, const char *upDownName,
                                      QString TSysParas::*field, int minimum, int maximum)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    auto *ud = new UpDown(edit, minimum, maximum);
    ud->setObjectName(QString::fromLatin1(upDownName));
    auto *holder = new QWidget;
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(edit);
    h->addWidget(ud);
    h->addStretch(1);
    grid->addWidget(new QLabel(text(label)), row, col);
    grid->addWidget(holder, row, col + 1);
    edits_.emplace_back(field, edit);
    upDowns_.emplace_back(edit, ud);
    return ud;
}

// A non-editable list, so its current text is always one of its items or empty. It is not
// registered; showValues and gatherForm handle each list by name.
QComboBox *TFRMSYSSETTING::addList(QGridLayout *grid, int row, int col, const char *label,
                                   const char *name)
{
    auto *list = new QComboBox;
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    grid->addWidget(new QLabel(text(label)), row, col);
    grid->addWidget(list, row, col + 1);
    return list;
}

// Passing nullptr for field builds the buttons but registers no group; the backup group is handled
// by hand this way. checkedAtCreation is the index of the button checked at first, or -1 for none.
// Without a label, the buttons start at col itself.
void TFRMSYSSETTING::addRadioGroup(QGridLayout *grid, int row, int col, const char *label,
                                   QString TSysParas::*field, const std::vector<Choice> &choices,
                                   int checkedAtCreation, int span)
{
    // The buttons of one group share their own parent: that makes them one exclusive group.
    auto *holder = new QWidget;
    auto *h = new QGridLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setHorizontalSpacing(10);
    h->setVerticalSpacing(2);
    // Long groups wrap after three buttons.
    const int perRow = choices.size() > 4 ? 3 : int(choices.size());
    RadioGroup g{field, {}};
    for (size_t i = 0; i < choices.size(); ++i) {
        auto *b = new QRadioButton(text(choices[i].caption), holder);
        b->setObjectName(QString::fromLatin1(choices[i].name));
        b->setChecked(int(i) == checkedAtCreation);
        h->addWidget(b, int(i) / perRow, int(i) % perRow);
        g.choices.push_back({b, QString::fromLatin1(choices[i].value)});
    }
    // The stretch after the last column keeps the buttons packed to the left.
    h->setColumnStretch(perRow, 1);
    if (label)
        grid->addWidget(new QLabel(text(label)), row, col);
    grid->addWidget(holder, row, label ? col + 1 : col, 1, span);
    if (field)
        radios_.push_back(std::move(g));
}

void TFRMSYSSETTING::addYesNo(QGridLayout *grid, int row, int col, const char *label,
                              QString TSysParas::*field, bool yesAtCreation, const char *yesName,
                              const char *noName)
{
    // Unless names are given, the two buttons are named after the field's stored name plus "_yes"
    // or "_no", with values "1" and "0". FindSysParameter must know the field. The choices hold
    // pointers into yes and no, which stay alive until addRadioGroup has copied them.
    const QByteArray base = FindSysParameter(field)->fieldName;
    const QByteArray yes = yesName ? QByteArray(yesName) : base + "_yes";
    const QByteArray no = noName ? QByteArray(noName) : base + "_no";
    addRadioGroup(grid, row, col, label, field,
                  {{yes.constData(), "是", "1"}, {no.constData(), "否", "0"}},
                  yesAtCreation ? 0 : -1);
}

// The box is editable, but NoInsert keeps a typed mask out of the list. The event filter checks
// the mask when the box loses focus. Each text change refreshes the example label, which is stored
// through the out-parameter before the connection can fire.
QComboBox *TFRMSYSSETTING::addPrecision(QGridLayout *grid, int row, const char *label,
                                        const char *name, const char *exampleName, QLabel **example)
{
    auto *box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const char *mask : kPrecisionMasks)
        box->addItem(QString::fromLatin1(mask));
    box->setMinimumWidth(110);
    *example = new QLabel;
    (*example)->setObjectName(QString::fromLatin1(exampleName));
    (*example)->setMinimumWidth(80);
    grid->addWidget(new QLabel(text(label)), row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(*example, row, 2);
    box->installEventFilter(this);
    connect(box, &QComboBox::currentTextChanged, this, [this, box] { showExample(box); });
    return box;
}

// Colour boxes are bound by their colour text, through colorText and setColorText.
void TFRMSYSSETTING::addColor(QGridLayout *grid, int row, int col, const char *label,
                              const char *name, QString TSysParas::*field)
{
    auto *box = new ColorBox;
    box->setObjectName(QString::fromLatin1(name));
    grid->addWidget(new QLabel(text(label)), row, col);
    grid->addWidget(box, row, col + 1);
    colors_.emplace_back(field, box);
}

void TFRMSYSSETTING::buildBasicPage()
{
    using P = TSysParas;

    QGroupBox *entry = group("通用参数", tssyspara);
    QGridLayout *e = gridOf(entry);
    // The groups of this box span three columns, so long captions have room. The yes/no rows below
    // pair up two settings per row, in columns 0 and 2.
    addRadioGroup(
        e, 0, 0, "录入单据时,产品描述、名称、规格列取数来源于:", &P::xsdqslzy,
        {{"rbcpk", "产品库", "1"}, {"rbxsd", "单据", "2"}, {"rbkhcp", "客户独立产品", "3"}}, 0, 3);
    addRadioGroup(e, 1, 0, "产品库中,[名称+规格]重复时的处理方式:", &P::cprepeathint,
                  {{"rbnorepeat", "不允许重复", "1"}, {"rballowrepeat", "提示,但允许重复", "2"}}, 0,
                  3);
    addRadioGroup(e, 2, 0, "单据保存时,唯一性判断选项:", &P::savepanduan,
                  {{"rbxg1", "名称规格必录其一", "1"},
                   {"rbxg2", "名称规格必录", "2"},
                   {"rbxg3", "描述名称规格必录其一", "3"}},
                  0, 3);
    addRadioGroup(e, 3, 0, "单据保存成功时，提示方式:", &P::savehint,
                  {{"rbsavehint", "弹出提示", "1"}, {"rbnosavehint", "不提示（有误仍提示）", "0"}},
                  0, 3);
    addYesNo(e, 4, 0, "单据保存成功时，自动开新单:", &P::AutoNewBill);
    addYesNo(e, 4, 2, "单据录入界面是否显示大写金额:", &P::showdaxie);
    addYesNo(e, 5, 0, "显示主界面日程公告栏:", &P::SHOWMAINGG);
    addYesNo(e, 5, 2, "单据录入界面是否显示重量合计:", &P::SHOWWEIGHT);
    addYesNo(e, 6, 0, "显示主界面展示图片:", &P::SHOWPHOTO);
    addYesNo(e, 6, 2, "显示主界面LOGO图片:", &P::SHOWMAINLOGO);
    addRadioGroup(e, 7, 0, "查单界面数据展示方式:", &P::BILLSHOWSTYLE,
                  {{"BILLSHOWSTYLE_1", "平铺方式", "1"}, {"BILLSHOWSTYLE_0", "直列方式", "0"}}, 0,
                  3);
    e->setColumnStretch(1, 1);
    e->setColumnStretch(3, 1);

    QGroupBox *general = group("通用设置", tssyspara);
    QGridLayout *g = gridOf(general);
    // The up-down ranges limit the arrows only: 3 to 20 here, 2 to 20000 and 3 to 99 below. The
    // edits still take typed text.
    addUpDownEdit(g, 0, 0, "条形码构成的最少位数:", "edtiaomaqty", "udtiaomaqty", &P::tiaomaweishu,
                  3, 20);
    addUpDownEdit(g, 1, 0, "查询单据时自动查单天数:", "edAutoSearchDay", "udAutoSearchDay",
                  &P::AutoSearchDay, 2, 20000);
    addUpDownEdit(g, 2, 0, "默认单据行数:", "edDefRowCount", "uddefrowcount", &P::DefRowCount, 3,
                  99);
    addEdit(g, 3, 0, "默认税率:", "edDEFAULTSHUILV", &P::DEFAULTSHUILV);
    addEdit(g, 4, 0, "条码开单自动输入数量:", "edTIAOMAINPUTQTY", &P::TIAOMAINPUTQTY);
    addEdit(g, 5, 0, "默认客户名称:", "eddefaultcs", &P::DefaultCS);
    cbtiaomastart = new QCheckBox(QStringLiteral("启用条码功能"));
    cbtiaomastart->setObjectName(QStringLiteral("cbtiaomastart"));
    g->addWidget(cbtiaomastart, 6, 1);
    // The default customer name gets a wider edit than the numeric ones.
    for (QLineEdit *edit : general->findChildren<QLineEdit *>())
        edit->setFixedWidth(edit->objectName() == QLatin1String("eddefaultcs") ? 150 : 70);
    // The two digit-only edits take what their up-downs can reach and nothing else.
    for (const char *name : {"edtiaomaqty", "edDefRowCount"}) {
        // The auto-search-day edit, whose range goes up to 20000, gets no validator here.
        auto *edit = general->findChild<QLineEdit *>(QString::fromLatin1(name));
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,2}")), edit));
    }
    g->setColumnStretch(2, 1);

    QGroupBox *others = group("其他设置", tssyspara);
    QGridLayout *o = gridOf(others);
    // The backup group has no field: showValues derives it from whether the directory is blank,
    // and gatherForm passes it as form.autoBackup rather than as a TSysParas value.
    addRadioGroup(o, 0, 0, "系统关闭时备份数据:", nullptr,
                  {{"AUTOBACKUP_yes", "是", "1"}, {"AUTOBACKUP_no", "否", "0"}}, 0);
    // The buttons are looked up by name because addRadioGroup returns nothing.
    AUTOBACKUP_yes = others->findChild<QRadioButton *>(QStringLiteral("AUTOBACKUP_yes"));
    AUTOBACKUP_no = others->findChild<QRadioButton *>(QStringLiteral("AUTOBACKUP_no"));
    AUTOBACKUPDirectory = new QLineEdit;
    AUTOBACKUPDirectory->setObjectName(QStringLiteral("AUTOBACKUPDirectory"));
    auto *browse = new QToolButton;
    browse->setObjectName(QStringLiteral("AUTOBACKUPDirectoryButton"));
    browse->setText(QStringLiteral("..."));
    browse->setFocusPolicy(Qt::NoFocus);
    auto *dirHolder = new QWidget;
    auto *dh = new QHBoxLayout(dirHolder);
    dh->setContentsMargins(0, 0, 0, 0);
    dh->setSpacing(2);
    dh->addWidget(AUTOBACKUPDirectory, 1);
    dh->addWidget(browse);
    o->addWidget(new QLabel(QStringLiteral("存放目录:")), 1, 0);
    o->addWidget(dirHolder, 1, 1);
    // The folder picker starts at the current trimmed path. A cancelled pick returns empty and
    // keeps the old text.
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString folder = FileDialogs::getExistingDirectory(
            this, QStringLiteral("存放目录"), TrimBlanks(AUTOBACKUPDirectory->text()));
        if (!folder.isEmpty())
            AUTOBACKUPDirectory->setText(folder);
    });
    addYesNo(o, 2, 0, "是否使用皮肤功能:", &P::USESKIN);
    o->setColumnStretch(1, 1);
    o->setRowStretch(3, 1);

    QGroupBox *colors = group("单据状态颜色设置", tssyspara);
    QGridLayout *c = gridOf(colors);
    addColor(c, 0, 0, "未打印单据颜色:", "C_WDY", &P::COLOR_WDY);
    addColor(c, 1, 0, "已打印单据颜色:", "C_YDY", &P::COLOR_YDY);
    addColor(c, 2, 0, "已签回单据颜色:", "C_YQH", &P::COLOR_YQH);
    addColor(c, 3, 0, "已收款单据颜色:", "C_YSK", &P::COLOR_YSK);
    addColor(c, 4, 0, "已作废单据颜色:", "C_YZF", &P::COLOR_YZF);
    c->setRowStretch(5, 1);

    // General settings and colours keep their natural width; the other-settings group takes the
    // space left between them.
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(general, 0);
    bottom->addWidget(others, 1);
    bottom->addWidget(colors, 0);
    auto *layout = new QVBoxLayout(tssyspara);
    layout->addWidget(entry);
    layout->addLayout(bottom);
    layout->addStretch(1);
}

void TFRMSYSSETTING::buildBillingPage()
{
    using P = TSysParas;

    QGroupBox *control = group("控制项", tskaidan1);
    QGridLayout *g = gridOf(control);
    // r counts rows separately for the left pair of columns and, after the reset below, for the
    // right pair (columns 2 and 3).
    int r = 0;
    // This setting starts with 是 checked and uses its own button names rather than the
    // field-derived ones.
    addYesNo(g, r++, 0, "送货单保存时，如成本价格为零，则取单价列值:", &P::GRCBZERO, true,
             "rbzeroprice_yes", "rbzeroprice_no");
    addYesNo(g, r++, 0, "自动保存销售送货单成本价:", &P::AutoSaveCB);
    addYesNo(g, r++, 0, "自动填充单据单价和成本价格:", &P::AutoFillPrice);
    // The chosen caption itself is what gets saved as PriceSource; selectListItem selects it again
    // on the next show.
    edPriceSource = addList(g, r++, 0, "销售单据中，自动填充的单价来源于:", "edPriceSource");
    edPriceSource->addItems({QStringLiteral("出厂价"), QStringLiteral("销售价1"),
                             QStringLiteral("销售价2"), QStringLiteral("销售价3"),
                             QStringLiteral("销售价4"), QStringLiteral("销售价5"),
                             QStringLiteral("最近该产品售价"), QStringLiteral("最近该客户售价"),
                             QStringLiteral("客户关联产品价格")});
    addYesNo(g, r++, 0, "销售单据中自动填充的单价需要乘以客户折扣率:", &P::PRICEZHEKOU, false);
    addYesNo(g, r++, 0, "销售单据中的最近5次售价是否关联客户:", &P::SHOW5CUSPRICE);
    addYesNo(g, r++, 0, "销售单据中是否显示近5次售价:", &P::IFSHOW5PRICE);
    edCSINFOSOURCE = addList(g, r++, 0, "销售单据中，自动填充的客户资料来源于:", "edCSINFOSOURCE");
    edCSINFOSOURCE->addItems({QStringLiteral("最近单据"), QStringLiteral("客户资料")});
    addYesNo(g, r++, 0, "自动记录客户信息到客户资料库中:", &P::AUTOSAVECSINFO);
    r = 0;
    addYesNo(g, r++, 2, "自动记录产品信息到产品库中:", &P::AUTOSAVEMODEL);
    // The template names are filled in by LoadPrintTemplateList on each show, after a blank first
    // item.
    cbONLYMODULE = addList(g, r++, 2, "使用指定打印模板打印送货单:", "cbONLYMODULE");
    addYesNo(g, r++, 2, "是否根据规格推导计算数量(支持乘法):", &P::GuigeToQty);
    addEdit(g, r++, 2, "根据规格推导计算数量时，数字间的分隔符号:", "edGuigeToQtyFG",
            &P::GuigeToQtyFG);
    QLineEdit *fm = addEdit(g, r++, 2, "分母参数:", "edGuigeToQtyFM", &P::GuigeToQtyFM);
    fm->setToolTip(QStringLiteral("即规格采用乘法推导后，除以该参数。"));
    addYesNo(g, r++, 2, "记忆送货单中的备注:", &P::REMSALEMEMO);
    addYesNo(g, r++, 2, "单据上双击某个产品是否弹出存货信息", &P::EJECTSTOCKINFO, true,
             "EJECTSTOCKINFO_YES", "EJECTSTOCKINFO_NO");
    addRadioGroup(g, r++, 2, "单价低于设定的最低价格时，处理方式(保存时触发):", &P::CON_LOWESTPRICE,
                  {{"CON_LOWESTPRICE_0", "不提示", "0"}, {"CON_LOWESTPRICE_1", "提示", "1"}}, 0);
    g->setColumnMinimumWidth(2, 0);
    g->setHorizontalSpacing(10);

    QGroupBox *special = group("特殊应用设置(如无需要，请不要设置)", tskaidan1);
    QGridLayout *s = gridOf(special);
    r = 0;
    // Full collection is the button checked at creation; showValues replaces it when the stored
    // value matches another choice.
    addRadioGroup(s, r++, 0, "送货单保存成功后，提示自动收款", &P::AUTOHINTSKOUKUAN,
                  {{"AUTOHINTSKOUKUAN_0", "不收款", "0"},
                   {"AUTOHINTSKOUKUAN_1", "按输入金额收款", "1"},
                   {"AUTOHINTSKOUKUAN_2", "全额收款", "2"}},
                  2);
    addRadioGroup(s, r++, 0, "引用销售订单生成送货单时，送货单中的订单号码来源于",
                  &P::GENERALORDERNO,
                  {{"GENERALORDERNO_0", "订单中的系统单号", "0"},
                   {"GENERALORDERNO_1", "订单中的自编单号", "1"}},
                  0);
    // Six choices wrap to two rows of three. With -1, no button is checked until a stored value
    // matches one.
    addRadioGroup(s, r++, 0, "推导性数量的算法:", &P::TUIDAOSUANFA,
                  {{"TUIDAOSUANFA_0", "①*②*③*④", "0"},
                   {"TUIDAOSUANFA_1", "①+②+③+④", "1"},
                   {"TUIDAOSUANFA_2", "①-②-③-④", "2"},
                   {"TUIDAOSUANFA_3", "①+②-③-④", "3"},
                   {"TUIDAOSUANFA_4", "①*②+③*④", "4"},
                   {"TUIDAOSUANFA_5", "①*②+③+④", "5"}},
                  -1);
    addRadioGroup(s, r++, 0, "推导性数量按计量单位不同计算金额（有限支持，慎用）",
                  &P::GGAUTOUNITCALC,
                  {{"GGAUTOUNITCALC_1", "是", "1"}, {"GGAUTOUNITCALC_0", "否", "0"}}, 0);
    s->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(tskaidan1);
    layout->addWidget(control);
    layout->addWidget(special);
    layout->addStretch(1);
}

void TFRMSYSSETTING::buildOtherPage()
{
    using P = TSysParas;

    QGroupBox *precision = group("数据精度", tskaidan2);
    QGridLayout *g = gridOf(precision);
    edqtyround = addPrecision(g, 0, "数量精度:", "edqtyround", "lqtyround", &lqtyround);
    edpriceround = addPrecision(g, 1, "单价精度:", "edpriceround", "lpriceround", &lpriceround);
    edjineround = addPrecision(g, 2, "金额精度:", "edjineround", "ljineround", &ljineround);
    edweightround = addPrecision(g, 3, "重量精度:", "edweightround", "lweightround", &lweightround);
    // Pairs each mask field with its box. exampleOf maps each box back to its label, and
    // showValues, gatherForm and eventFilter all walk this list.
    precisions_ = {{&P::qtyround, edqtyround},
                   {&P::priceround, edpriceround},
                   {&P::jineround, edjineround},
                   {&P::weighrround, edweightround}};

    QGroupBox *memos = group("送货单其他参数", tskaidan2);
    QGridLayout *m = gridOf(memos);
    addYesNo(m, 0, 0, "自动记忆送货单中的单据备注1:", &P::AUTOSAVEMEMO1);
    addYesNo(m, 1, 0, "自动记忆送货单中的单据备注2", &P::AUTOSAVEMEMO2);
    addYesNo(m, 2, 0, "自动记忆送货单中的单据备注3:", &P::AUTOSAVEMEMO3);
    addYesNo(m, 3, 0, "自动记忆送货单中的单据备注4:", &P::AUTOSAVEMEMO4);
    addYesNo(m, 4, 0, "自动记忆送货单中的物流信息:", &P::AUTOSAVEWULIU);

    QGroupBox *stock = group("存货相关", tskaidan2);
    QGridLayout *s = gridOf(stock);
    addYesNo(s, 0, 0, "销售送货单是否自动生成出仓单:", &P::SSHAUTO);
    addYesNo(s, 1, 0, "销售退货单是否自动生成入仓单:", &P::STHAUTO);
    addYesNo(s, 0, 2, "销售送货单自动生成出仓单时，是否保存单价金额信息:", &P::SSHAUTOPRICE);
    addYesNo(s, 1, 2, "销售退货单自动生成入仓单时，是否保存单价金额信息:", &P::STHAUTOPRICE);

    QGroupBox *print = group("打印相关", tskaidan2);
    auto *pv = new QVBoxLayout(print);
    pv->setContentsMargins(8, 6, 8, 6);
    auto *bar = new QHBoxLayout;
    bar->addWidget(
        new QLabel(QStringLiteral("  可设置多个常用的打印文本，通过编辑打印模板打印出来")), 1);
    sbpntnew = speedButton("sbpntnew", "新增", "新增", print);
    sbpntedit = speedButton("sbpntedit", "编辑", "编辑选中行", print);
    sbpntdelete = speedButton("sbpntdelete", "删除", "删除选中行", print);
    bar->addWidget(sbpntnew);
    bar->addWidget(sbpntedit);
    bar->addWidget(sbpntdelete);
    pv->addLayout(bar);
    // Row 0 is the header. At least two rows mean there is always one body row, even before any
    // data is loaded.
    pntgrid = new DataGrid(print);
    pntgrid->setObjectName(QStringLiteral("pntgrid"));
    pntgrid->setColCount(pntColCount);
    pntgrid->setRowCount(2);
    pntgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the header row is centred; body cells keep the grid's default alignment.
    pntgrid->setOnGetAlignment([](int, int row) -> std::optional<Qt::Alignment> {
        if (row == 0)
            return Qt::AlignCenter;
        return std::nullopt;
    });
    pv->addWidget(pntgrid, 1);
    connect(sbpntnew, &QToolButton::clicked, this, &TFRMSYSSETTING::sbpntnewClick);
    connect(sbpntedit, &QToolButton::clicked, this, &TFRMSYSSETTING::sbpnteditClick);
    connect(sbpntdelete, &QToolButton::clicked, this, &TFRMSYSSETTING::sbpntdeleteClick);

    auto *top = new QHBoxLayout;
    top->addWidget(precision, 0);
    top->addWidget(memos, 1);
    auto *layout = new QVBoxLayout(tskaidan2);
    layout->addLayout(top);
    layout->addWidget(stock);
    layout->addWidget(print, 1);
}

void TFRMSYSSETTING::buildBillNoPage()
{
    using P = TSysParas;

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("可以编辑单据的标题文字以及单据编号的前缀")), 1);
    sbbilledit = speedButton("sbbilledit", "编辑", "编辑选中行", tsbill);
    bar->addWidget(sbbilledit);
    billgrid = new DataGrid(tsbill);
    billgrid->setObjectName(QStringLiteral("billgrid"));
    billgrid->setColCount(billColCount);
    billgrid->setRowCount(2);
    billgrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The header is centred and the description column is right-aligned.
    billgrid->setOnGetAlignment([](int col, int row) -> std::optional<Qt::Alignment> {
        if (row == 0)
            return Qt::AlignCenter;
        if (col == billDescription)
            return Qt::AlignRight | Qt::AlignVCenter;
        return std::nullopt;
    });
    connect(sbbilledit, &QToolButton::clicked, this, &TFRMSYSSETTING::sbbilleditClick);

    QGroupBox *rules = group("单据编号规则", tsbill);
    QGridLayout *g = gridOf(rules);
    cbBILLNOSTYLE = addList(g, 0, 0, "单据编号方式:", "cbBILLNOSTYLE");
    // BILLNOSTYLE is stored as the 1-based position of the chosen caption in this list.
    for (const char *caption : kBillNoStyleCaptions)
        cbBILLNOSTYLE->addItem(text(caption));
    addUpDownEdit(g, 1, 0, "流水编号位数:", "edBILLNODECIMAL", "udBILLNODECIMAL", &P::BILLNODECIMAL,
                  2, 10);
    addEdit(g, 2, 0, "起始单号:", "edBEGINBILLNO", &P::BEGINBILLNO)->setFixedWidth(150);
    // The width is set through a lookup because addUpDownEdit returns the UpDown, not the edit.
    rules->findChild<QLineEdit *>(QStringLiteral("edBILLNODECIMAL"))->setFixedWidth(70);
    // The printer names are filled in on each show, since the installed printers can change
    // between openings.
    edPRINTERNAME = addList(g, 3, 0, "默认打印机:", "edPRINTERNAME");
    g->setColumnStretch(2, 1);
    g->setColumnMinimumWidth(1, 340);

    auto *layout = new QVBoxLayout(tsbill);
    layout->addLayout(bar);
    layout->addWidget(billgrid, 1);
    layout->addWidget(rules);
}

void TFRMSYSSETTING::buildCompanyPage()
{
    using C = TCompanyInfo;
    // Each company field gets an edit that addEdit does not register; the pairs go to
    // companyEdits_ instead, which showCompany and gatherForm use.
    const std::pair<QString TCompanyInfo::*, const char *> fields[] = {
        {&C::FCName, "公司名称:"},
        {&C::FCSimpleName, "公司简称:"},
        {&C::FCSEnglishName, "英文名称:"},
        {&C::FCAddress, "公司地址:"},
        {&C::FCEnglishAddress, "英文地址:"},
        {&C::FCPhone, "联系电话:"},
        {&C::FCFax, "传真号码:"},
        {&C::FCLinker, "联系人员:"},
        {&C::FCPostCode, "邮政编码:"},
        {&C::FCMail, "电子邮件:"},
        {&C::FCHttp, "公司网址:"},
        {&C::FBank, "开户银行:"},
        {&C::FAccount, "银行账号:"},
        {&C::FShuihao, "税务登记证号:"},
    };
    auto *box = new QGroupBox(fscompany);
    QGridLayout *g = gridOf(box);
    g->setContentsMargins(12, 12, 12, 12);
    g->setVerticalSpacing(8);
    int row = 0;
    for (const auto &[field, label] : fields) {
        // Each edit is named after its column: FCName is shown in edCName.
        QByteArray name;
        // For example, the column "FCName" gives "ed" + "CName" = "edCName". If no column matches
        // the field, the name stays empty.
        for (const CompanyColumn &c : CompanyColumns())
            if (c.field == field)
                name = QByteArray("ed") + QByteArray(c.column).mid(1);
        QLineEdit *e = addEdit(g, row++, 0, label, name.constData(), nullptr);
        e->setFixedWidth(400);
        companyEdits_.emplace_back(field, e);
    }
    g->setRowStretch(row, 1);

    // 202×182 is a 200×180 picture plus the one-pixel box frame on each side.
    APLOGO = new TLogoImage;
    APLOGO->setObjectName(QStringLiteral("APLOGO"));
    APLOGO->setToolTip(QStringLiteral("双击更换图片,GIF格式,200*180"));
    APLOGO->setFixedSize(202, 182);
    connect(APLOGO, &TLogoImage::doubleClicked, this, &TFRMSYSSETTING::APLOGODblClick);
    auto *hint1 = new QLabel(QStringLiteral("双击左边的公司LOGO图即可进行更换\n"
                                            "公司LOGO图像大小建议为:200*180"));
    auto *hint2 = new QLabel(QStringLiteral("提示：此LOGO图可通过设置，在打印模板中打印出来。"));
    hint2->setWordWrap(true);
    auto *logo = new QGridLayout;
    logo->addWidget(APLOGO, 0, 0, 2, 1, Qt::AlignTop);
    logo->addWidget(hint1, 0, 1, Qt::AlignTop);
    logo->addWidget(hint2, 1, 1, Qt::AlignTop);
    logo->setColumnStretch(1, 1);
    logo->setRowStretch(2, 1);

    auto *layout = new QHBoxLayout(fscompany);
    layout->addWidget(box, 0);
    layout->addSpacing(8);
    layout->addLayout(logo, 1);
}

// ---------------------------------------------------------------------------------------------
// Showing

void TFRMSYSSETTING::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows that the program triggers reload the values; a spontaneous show from the window
    // system, such as restoring from minimised, keeps any edits in progress.
    if (!event->spontaneous())
        FormShow();
}

void TFRMSYSSETTING::keyPressEvent(QKeyEvent *event)
{
    // Both the main Return key and the keypad Enter move to the next control. Accepting the event
    // keeps QDialog from treating it as a press of a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFRMSYSSETTING::FormShow()
{
    // loaded_ is cleared first, so a failure anywhere below leaves saving disabled, both for
    // btnsave and for the loaded_ test in btnsaveClick.
    loaded_ = false;
    try {
        Db &db = frmData->db();
        LoadPhotoToImage2(db, QString::fromLatin1(kLogoName), APLOGO);
        LoadPrintParaGrid();
        LoadBillTypeGrid();
        LoadPrintTemplateList();

        // The blank first item stands for no default printer; an empty stored name selects it
        // through selectListItem.
        edPRINTERNAME->clear();
        edPRINTERNAME->addItem(QString());
        edPRINTERNAME->addItems(QPrinterInfo::availablePrinterNames());

        pc->setCurrentIndex(0);
        // The type-id column stays in the grid for sbbilleditClick but is hidden on every show.
        billgrid->setColWidth(billTypeId, 0);

        // Read afresh, not from memory: another workstation may have changed them since this
        // one started, and a save writes every value shown.
        shown_ = LoadSysSettingValues(db);
        showValues(shown_);
        showCompany();
        loaded_ = true;
    } catch (const std::exception &e) {
        Msg::error(ErrorText(e), this);
    }
    // btnsave is enabled only when the whole load succeeded.
    btnsave->setEnabled(loaded_);
}

void TFRMSYSSETTING::showValues(const TSysParas &v)
{
    for (const auto &[field, edit] : edits_)
        edit->setText(v.*field);
    // An up-down follows its edit only when the edit holds a whole number; otherwise it keeps its
    // previous position.
    for (const auto &[edit, ud] : upDowns_)
        if (const std::optional<int> n = wholeNumber(edit->text()))
            ud->setPosition(*n);

    // An empty stored mask is shown as "#0.00". A mask that is not among the items leaves the
    // index as it was, but setEditText still shows the stored text, and the example is refreshed
    // from that.
    for (const auto &[field, box] : precisions_) {
        const QString mask = (v.*field).isEmpty() ? QStringLiteral("#0.00") : v.*field;
        const int index = box->findText(mask, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
        box->setEditText(mask);
        showExample(box);
    }

    // A stored value that matches no choice checks nothing here, so whichever button was checked
    // before, at creation or on an earlier show, stays checked.
    for (const RadioGroup &g : radios_)
        for (const RadioChoice &c : g.choices)
            if (c.value == v.*(g.field))
                c.button->setChecked(true);

    cbtiaomastart->setChecked(v.tiaomastart == QLatin1String("1"));
    selectListItem(edPriceSource, v.PriceSource);
    selectListItem(edCSINFOSOURCE, v.CSINFOSOURCE);
    selectListItem(cbONLYMODULE, v.ONLYMODULE);
    selectListItem(edPRINTERNAME, TrimBlanks(v.PRINTERNAME));

    // For example, "2" selects index 1. "0", a number above the count, or text that is not a
    // number selects nothing; btnsaveClick then falls back to the first style.
    const std::optional<int> style = wholeNumber(v.BILLNOSTYLE);
    cbBILLNOSTYLE->setCurrentIndex(
        style && *style >= 1 && *style <= cbBILLNOSTYLE->count() ? *style - 1 : -1);

    // The backup setting counts as on exactly when the stored directory is not blank.
    AUTOBACKUPDirectory->setText(v.AUTOBACKUP);
    (TrimBlanks(v.AUTOBACKUP).isEmpty() ? AUTOBACKUP_no : AUTOBACKUP_yes)->setChecked(true);

    for (const auto &[field, box] : colors_)
        box->setColorText(v.*field);
}

void TFRMSYSSETTING::showCompany()
{
    // The company information is read afresh on each show; an exception reaches FormShow's catch.
    const TCompanyInfo info = LoadCompanyInfo(frmData->db());
    for (const auto &[field, edit] : companyEdits_)
        edit->setText(info.*field);
}

// ---------------------------------------------------------------------------------------------
// Precision boxes

QLabel *TFRMSYSSETTING::exampleOf(QComboBox *box) const
{
    // Any box other than the first three is treated as the weight box; only the four precision
    // boxes are ever passed in.
    if (box == edqtyround)
        return lqtyround;
    if (box == edpriceround)
        return lpriceround;
    if (box == edjineround)
        return ljineround;
    return lweightround;
}

void TFRMSYSSETTING::showExample(QComboBox *box)
{
    // The mask is trimmed before formatting, so blanks typed around it do not change the example.
    if (QLabel *example = exampleOf(box))
        example->setText(FormatFloat(TrimBlanks(box->currentText()), kPrecisionExample));
}

void TFRMSYSSETTING::precisionExit(QComboBox *box)
{
    showExample(box);
    // The example must read as a plain number once its thousands separators are removed. For
    // example, "1,234.56" becomes "1234.56", which parses; a mask whose output does not parse
    // causes the warning.
    QString shown = exampleOf(box)->text();
    shown.remove(QLatin1Char(','));
    if (StrToFloatStrict(shown))
        return;
    // The flag stops eventFilter from acting while the warning takes focus; otherwise the box
    // losing focus to the message would start the same check again.
    checkingPrecision_ = true;
    Msg::warning(QStringLiteral("数据精度格式设置错误！"), this);
    // Focus returns to the faulty box so it can be corrected at once.
    box->setFocus();
    checkingPrecision_ = false;
}

bool TFRMSYSSETTING::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-out events on the four precision boxes are checked.
    if (event->type() == QEvent::FocusOut && !checkingPrecision_) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        for (const auto &[field, box] : precisions_) {
            // Opening the box's own list is not leaving it.
            if (watched == box && reason != Qt::PopupFocusReason)
                precisionExit(box);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Saving

SysSettingForm TFRMSYSSETTING::gatherForm() const
{
    SysSettingForm form;
    TSysParas &v = form.values;
    // The form starts from the values read at show time, so every member that no control binds
    // keeps its stored value when everything is written back.
    v = shown_;
    for (const auto &[field, edit] : edits_)
        v.*field = edit->text();
    for (const auto &[field, box] : precisions_)
        v.*field = box->currentText();
    for (const RadioGroup &g : radios_) {
        // A group none of whose buttons is checked (its stored value matched none) keeps
        // the stored value.
        for (const RadioChoice &c : g.choices)
            if (c.button->isChecked())
                v.*(g.field) = c.value;
    }
    v.tiaomastart = cbtiaomastart->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    v.PriceSource = edPriceSource->currentText();
    v.CSINFOSOURCE = edCSINFOSOURCE->currentText();
    v.ONLYMODULE = cbONLYMODULE->currentText();
    v.PRINTERNAME = edPRINTERNAME->currentText();
    const int style = cbBILLNOSTYLE->currentIndex();
    // Index 0 is saved as "1"; with nothing selected the style is saved as empty text.
    v.BILLNOSTYLE = style < 0 ? QString() : QString::number(style + 1);
    v.AUTOBACKUP = AUTOBACKUPDirectory->text();
    // The backup choice travels apart from the directory text, as form.autoBackup.
    form.autoBackup = AUTOBACKUP_yes->isChecked();
    for (const auto &[field, box] : colors_)
        v.*field = box->colorText();
    // The company fields come only from their edits.
    for (const auto &[field, edit] : companyEdits_)
        form.company.*field = edit->text();
    return form;
}

void TFRMSYSSETTING::btnsaveClick()
{
    // Without a complete load, nothing is saved: saving would write values that were never shown.
    if (!loaded_)
        return;
    SysSettingForm form = gatherForm();
    // The check may fill in defaults in form as well as report a failure.
    const std::optional<SysSettingFailure> failed = CheckSysSettings(form);
    // The empty edits the checks filled in (the row count with "11", …) show what they got.
    for (const auto &[field, edit] : edits_)
        if (TrimBlanks(edit->text()).isEmpty())
            edit->setText(form.values.*field);
    // No bill number style selected becomes the first one, matching the "1" the check may have put
    // in the form.
    if (cbBILLNOSTYLE->currentIndex() < 0)
        cbBILLNOSTYLE->setCurrentIndex(0);
    if (failed) {
        Msg::warning(failed->message, this);
        // The failure names a tab index in pc and the object name of a control. A name that
        // matches no child leaves the focus where it is.
        pc->setCurrentIndex(int(failed->page));
        if (auto *w = findChild<QWidget *>(failed->control))
            w->setFocus();
        return;
    }
    try {
        // A failed save is reported and the dialog stays open with everything entered.
        SaveSysSettings(frmData->db(), form);
    } catch (const std::exception &e) {
        Msg::failure(e, this);
        return;
    }
    // Only a successful save closes the dialog, with accept.
    accept();
}

void TFRMSYSSETTING::btncloseClick()
{
    reject();
}

void TFRMSYSSETTING::btnUpdateDatabaseClick()
{
    try {
        // The upgrade commits step by step: the right is tested before it starts.
        if (!CheckPermission(0)) {
            Msg::info(QString::fromUtf8(kNoPermissionText), this);
            return;
        }
        UpgradeDatabaseWithMessages(frmData->db(), this);
    } catch (const std::exception &e) {
        Msg::error(ErrorText(e), this);
    }
}

void TFRMSYSSETTING::APLOGODblClick()
{
    const QString path = FileDialogs::getOpenFileName(this, QStringLiteral("打开"), QString(),
                                                      QStringLiteral("GIF格式 (*.GIF *.gif)"));
    // A cancelled pick returns an empty path; a path that is not a regular file is ignored.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // A file that does not load as a picture changes nothing, neither on screen nor in storage.
    const QPixmap picture(path);
    if (picture.isNull())
        return;
    // The new picture goes into the label first, because SavePhotoFromImage2 takes the picture to
    // store from APLOGO.
    APLOGO->setPixmap(picture);
    try {
        Db &db = frmData->db();
        // The administrator check runs inside the same write action as the store. The logo is
        // written here and then, independently of the 确定 button.
        RunWriteAction(db, [&] {
            RequireAdministrator(db);
            SavePhotoFromImage2(db, QString::fromLatin1(kLogoName), APLOGO);
        });
    } catch (const std::exception &e) {
        Msg::failure(e, this);
    }
}

// ---------------------------------------------------------------------------------------------
// Print parameters, templates and bill types

void TFRMSYSSETTING::LoadPrintParaGrid()
{
    const std::vector<PrintParaRow> rows = LoadPrintParaRows(frmData->db());
    // pntListed_ keeps each row as shown, indexed like the grid's body rows; ListedRowOf finds a
    // row in it when editing or deleting.
    pntListed_.clear();
    for (const PrintParaRow &r : rows)
        pntListed_.push_back(r.shown);
    // The scope groups all the cell and size changes below into one update of the grid.
    DataGrid::UpdateScope update(*pntgrid);
    pntgrid->setCells(pntItemId, 0, QStringLiteral("FITEMID"));
    pntgrid->setCells(pntName, 0, QStringLiteral("参数名称"));
    pntgrid->setCells(pntValue, 0, QStringLiteral("打印文本"));
    // Cutting the grid to the header first drops every old body row. The count then becomes one
    // more than the rows, but at least two: three parameters give four grid rows numbered 1 to 3,
    // and none gives one empty numbered row.
    pntgrid->setRowCount(1);
    pntgrid->setRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (int r = 1; r < pntgrid->rowCount(); ++r)
        pntgrid->setCells(pntNo, r, QString::number(r));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        pntgrid->setCells(pntItemId, r, rows[i].FItemID);
        pntgrid->setCells(pntName, r, rows[i].FName);
        pntgrid->setCells(pntValue, r, rows[i].FValue);
    }
    // The id column is hidden but still read by pntRowText.
    pntgrid->setColWidth(pntItemId, 0);
    pntgrid->setColWidth(pntName, 120);
    pntgrid->setColWidth(pntValue, 390);
}

void TFRMSYSSETTING::LoadPrintTemplateList()
{
    const QStringList names = LoadDeliveryTemplateNames(frmData->db());
    cbONLYMODULE->clear();
    // The blank first item stands for no required template; an empty stored ONLYMODULE selects it.
    cbONLYMODULE->addItem(QString());
    cbONLYMODULE->addItems(names);
}

void TFRMSYSSETTING::LoadBillTypeGrid()
{
    const std::vector<BillTypeRow> rows = LoadBillTypeRows(frmData->db());
    DataGrid::UpdateScope update(*billgrid);
    const char *captions[billColCount] = {"", "FTypeID", "单据名", "显示名称", "前缀", "说明"};
    // Column 0 holds the row number; its width is never set by the loop below, which starts at
    // column 1. Column 1, the type id, has width 0 and is hidden.
    const int widths[billColCount] = {30, 0, 147, 143, 73, 148};
    for (int c = 0; c < billColCount; ++c)
        billgrid->setCells(c, 0, text(captions[c]));
    billgrid->setRowCount(1);
    // As in LoadPrintParaGrid: cut to the header, then at least one body row.
    billgrid->setRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = int(i) + 1;
        const BillTypeRow &b = rows[i];
        billgrid->setCells(billNo, r, QString::number(r));
        billgrid->setCells(billTypeId, r, b.FTypeID);
        billgrid->setCells(billName, r, b.FName);
        billgrid->setCells(billCaption, r, b.FCaptionName);
        billgrid->setCells(billPrefix, r, b.FPrefix);
        billgrid->setCells(billDescription, r, b.FDescription);
    }
    for (int c = 1; c < billColCount; ++c)
        billgrid->setColWidth(c, widths[c]);
}

void TFRMSYSSETTING::sbpntnewClick()
{
    try {
        TfrmPrintEdit dialog(this);
        dialog.l_IFNEW = true;
        ModalDialogs::exec(dialog);
        // The grid is reloaded whatever the editor's result, so a parameter added there appears at
        // once.
        LoadPrintParaGrid();
    } catch (const std::exception &e) {
        Msg::error(ErrorText(e), this);
    }
}

QString TFRMSYSSETTING::pntRowText(int col) const
{
    // No row is current after a refusal: row 0 is the header, whose texts name no parameter.
    const int row = pntgrid->row();
    return row >= 1 ? TrimBlanks(pntgrid->cells(col, row)) : QString();
}

void TFRMSYSSETTING::sbpnteditClick()
{
    const QString id = pntRowText(pntItemId);
    if (id.isEmpty()) {
        Msg::info(QStringLiteral("请首先选择一个打印参数！"), this);
        return;
    }
    try {
        // An id that does not convert to a key ends the action without a message.
        const std::optional<qint64> key = KeyFromText(id);
        if (!key)
            return;
        // EditListedRow receives the row as it was shown and the editor to run; the lambda reports
        // whether the editor was accepted, and the RowList lets the grid be reloaded through
        // LoadPrintParaGrid.
        EditListedRow(
            this, frmData->db(), kPrintParaNaming, ListedRowOf(pntListed_, *key),
            [&] {
                TfrmPrintEdit dialog(this);
                dialog.ITEMID = id;
                dialog.l_IFNEW = false;
                return ModalDialogs::exec(dialog) == QDialog::Accepted;
            },
            RowList{pntgrid, [this] { LoadPrintParaGrid(); }, true});
    } catch (const std::exception &e) {
        Msg::error(ErrorText(e), this);
    }
}

void TFRMSYSSETTING::sbpntdeleteClick()
{
    // The name is read only for the confirmation text below.
    const QString id = pntRowText(pntItemId);
    const QString name = pntRowText(pntName);
    if (id.isEmpty()) {
        Msg::info(QStringLiteral("请首先选择一个打印参数！"), this);
        return;
    }
    try {
        Db &db = frmData->db();
        // The row is looked up by its id text among the rows as shown; DeleteListedRow asks for
        // confirmation before DeletePrintPara runs.
        const ShownRow listed = ListedRowOf(pntListed_, id);
        DeleteListedRow(
            this, db, kPrintParaNaming, listed,
            QStringLiteral("确实要删除打印参数【") + name + QStringLiteral("】吗？"),
            [&] { return DeletePrintPara(db, listed); },
            RowList{pntgrid, [this] { LoadPrintParaGrid(); }});
    } catch (const std::exception &e) {
        Msg::failure(e, this);
    }
}

void TFRMSYSSETTING::sbbilleditClick()
{
    const QString id = TrimBlanks(billgrid->cells(billTypeId, billgrid->row()));
    // A row without a type id, such as an empty body row, opens no editor.
    if (id.isEmpty())
        return;
    try {
        TfrmBillInfoEdit dialog(this);
        dialog.TYPEID = id;
        ModalDialogs::exec(dialog);
        // The grid is reloaded after the editor closes, whatever its result, so edited captions
        // and prefixes show at once.
        LoadBillTypeGrid();
    } catch (const std::exception &e) {
        Msg::error(ErrorText(e), this);
    }
}

} // namespace vorda
