/*
 * TPersonEditor is a modal, tabbed form for one customer or staff member. Its field widgets are
 * built from PersonFields(book_) and kept in fields_ and labels_ by column name. A subclass must
 * call makeFields first, then build its tabs with pairPage and memoPage, then call finishLayout,
 * because the pages place widgets that already exist. FormShow loads the record when editing and
 * then calls the subclass hook afterShow. btnSaveClick gathers the trimmed text of every field and
 * saves it together with the log entry in one write action. loaded_ is filled by LoadPerson and
 * handed back to SavePerson and the photo calls.
 */
#include "masterdata/frmpersoneditors.h"

#include "base/DataModule.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The required name: light yellow (colour value 11337727, $00ACFFFF).
const char *const kRequiredStyle = "background-color: rgb(255, 255, 172);";

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

TPersonEditor::TPersonEditor(PersonBook book, const QString &objectName, const QString &caption,
                             QWidget *parent)
    : TFormShowDialog(parent), book_(book)
{
    // When work would be dropped, the editor saves through btnSaveClick, and the work counts as
    // kept only if that save set l_IFOK.
    askBeforeDroppingWork([this] {
        btnSaveClick();
        return l_IFOK;
    });
    setObjectName(objectName);
    setWindowTitle(caption);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setDocumentMode(true);
    btnSave = new QPushButton(QStringLiteral("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Enter moves from field to field; it saves nothing by itself.
    btnSave->setAutoDefault(false);
    btnExit->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TPersonEditor::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &TPersonEditor::btnExitClick);
}

void TPersonEditor::makeFields(const QStringList &combos, const QStringList &lists)
{
    // One widget is made per field, in PersonFields order. The column "fmemo" becomes the notes
    // box, columns in `combos` become editable boxes, columns in `lists` become choice-only boxes,
    // and every other column becomes a line edit.
    for (const PersonField &f : PersonFields(book_)) {
        QWidget *edit;
        if (f.column == QLatin1String("fmemo")) {
            fmemo = new QPlainTextEdit(this);
            edit = fmemo;
        } else if (combos.contains(f.column) || lists.contains(f.column)) {
            auto *combo = new QComboBox(this);
            const bool list = lists.contains(f.column);
            combo->setEditable(!list);
            if (!list) {
                combo->setInsertPolicy(QComboBox::NoInsert);
                // Key presses in an editable box reach its inner line edit, so the filter is
                // installed there as well. NoInsert stops typed text from being added to the list.
                combo->lineEdit()->installEventFilter(this);
            }
            edit = combo;
        } else {
            edit = new QLineEdit(this);
        }
        edit->setObjectName(f.edit);
        edit->installEventFilter(this);
        fields_.insert(f.column, edit);
        auto *label = new QLabel(f.label, this);
        // Each label is named "L" plus its column and is the buddy of its field.
        label->setObjectName(QStringLiteral("L") + f.column);
        label->setBuddy(edit);
        labels_.insert(f.column, label);
    }
    // This needs an "fname" field in PersonFields for both books.
    field(QStringLiteral("fname"))->setStyleSheet(QLatin1String(kRequiredStyle));
}

// Each pair fills one grid row: the left column takes cells 0 and 1, the right takes 2 and 3. An
// empty column leaves its cells blank but still moves on by two, so {"FZHEKOU", ""} uses only
// cells 0 and 1. Tab order runs left then right, row by row.
QWidget *TPersonEditor::pairPage(const QList<QPair<QString, QString>> &rows, QGridLayout **out)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    QList<QWidget *> order;
    int r = 0;
    for (const auto &[left, right] : rows) {
        int c = 0;
        for (const QString &column : {left, right}) {
            if (!column.isEmpty()) {
                grid->addWidget(fieldLabel(column), r, c, Qt::AlignRight);
                grid->addWidget(field(column), r, c + 1);
                order << field(column);
            }
            c += 2;
        }
        ++r;
    }
    // The field columns 1 and 3 take the spare width. The stretch row after the last pair keeps
    // the rows at the top.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(r, 1);
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    if (out)
        *out = grid;
    return page;
}

QWidget *TPersonEditor::memoPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(10, 10, 10, 10);
    // fmemo must already exist, so this works only after makeFields.
    column->addWidget(fieldLabel(QStringLiteral("fmemo")));
    column->addWidget(fmemo, 1);
    return page;
}

void TPersonEditor::finishLayout(int width, int height)
{
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addWidget(pages, 1);
    main->addWidget(bevel);
    main->addLayout(buttons);
    // The dialog is fixed at the size the subclass gives: 560×400 for customers, 680×400 for
    // staff.
    setFixedSize(width, height);
}

QString TPersonEditor::fieldText(const QString &column) const
{
    QWidget *w = field(column);
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->isEditable() || combo->currentIndex() >= 0 ? combo->currentText() : QString();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        return memo->toPlainText();
    return QString();
}

void TPersonEditor::setFieldText(const QString &column, const QString &text)
{
    QWidget *w = field(column);
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        line->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else // a choice-only list selects nothing for a text it does not hold
            combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchExactly));
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        memo->setPlainText(text);
    }
}

bool TPersonEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            // In the notes, a plain Enter is swallowed, and Ctrl+Enter inserts a line break by
            // hand and is swallowed too.
            if (watched == fmemo) {
                // The notes take a line break with Ctrl+Enter, as their label says.
                if (key->modifiers() & Qt::ControlModifier)
                    fmemo->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            // In every other field, Enter without Ctrl moves focus on. Ctrl+Enter falls through to
            // the default handling.
            if (!(key->modifiers() & Qt::ControlModifier)) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPersonEditor::FormShow()
{
    // The editor always opens on the first tab. The record is loaded before afterShow, so the hook
    // sees the loaded values.
    pages->setCurrentIndex(0);
    if (!l_IFNEW)
        LoadRecord();
    afterShow();
    field(QStringLiteral("fname"))->setFocus();
}

void TPersonEditor::LoadRecord()
{
    // l_ItemID is read as an int. loaded_ receives what was read, and SavePerson later compares
    // against it.
    const PersonTexts t = LoadPerson(frmData->db(), book_, l_ItemID.toInt(), &loaded_);
    // A column missing from the loaded texts is set to an empty string.
    for (const PersonField &f : PersonFields(book_))
        setFieldText(f.column, t.value(f.column));
}

void TPersonEditor::btnSaveClick()
{
    PersonTexts texts;
    for (const PersonField &f : PersonFields(book_))
        texts.insert(f.column, fieldText(f.column).trimmed());
    ReportErrors(this, [&] {
        // A new record is saved with item id 0, and the parent class comes from l_ParentID.
        const int itemId = l_IFNEW ? 0 : l_ItemID.toInt();
        Db &db = frmData->db();
        PersonSaveResult r;
        // The save and the log entry share one write action. The log is written only when the save
        // was not refused.
        RunWriteAction(db, [&] {
            r = SavePerson(db, book_, texts, itemId, l_ParentID.toInt(), loaded_);
            if (!r.refused)
                WriteOperationLog(db, l_Log);
        });
        if (r.refused) {
            // A refusal is shown as an error or as information, as it asks. If it names "fname",
            // the first tab is brought up first so that field can take focus.
            if (r.refused->error)
                Msg::error(r.refused->message, this);
            else
                Msg::info(r.refused->message, this);
            if (r.refused->focusColumn == QLatin1String("fname"))
                pages->setCurrentIndex(0);
            // A focus column with no field here is skipped.
            if (QWidget *w = field(r.refused->focusColumn))
                w->setFocus();
            return;
        }
        // l_IFOK is what the browser's openEditor returns as "saved".
        l_IFOK = true;
        accept();
    });
}

void TPersonEditor::btnExitClick()
{
    reject();
}

// ---------------------------------------------------------------------------------------------

TfrmModCustomer::TfrmModCustomer(QWidget *parent)
    : TPersonEditor(PersonBook::Customers, QStringLiteral("TfrmModCustomer"),
                    QStringLiteral("客户资料"), parent)
{
    // Only "fgroup" can be typed into; "FPRICESTYLE" must be picked from its list.
    makeFields({QStringLiteral("fgroup")}, {QStringLiteral("FPRICESTYLE")});
    fgroup = qobject_cast<QComboBox *>(field(QStringLiteral("fgroup")));
    FPRICESTYLE = qobject_cast<QComboBox *>(field(QStringLiteral("FPRICESTYLE")));
    FPRICESTYLE->addItems(CustomerPriceStyles());
    // The price level starts with nothing chosen until a record is loaded.
    FPRICESTYLE->setCurrentIndex(-1);
    lzhekou = fieldLabel(QStringLiteral("FZHEKOU"));
    lzhekou->setStyleSheet(QStringLiteral("color: navy;"));

    // 基本信息: the name across the top, two columns, then code with price level, then the rate.
    QGridLayout *grid = nullptr;
    QWidget *basic = pairPage({{QStringLiteral("fphone"), QStringLiteral("fgroup")},
                               {QStringLiteral("ffax"), QStringLiteral("fcountry")},
                               {QStringLiteral("flinker"), QStringLiteral("fprovince")},
                               {QStringLiteral("flinkerphone"), QStringLiteral("fcity")},
                               {QStringLiteral("faddress"), QStringLiteral("fpostcode")},
                               {QStringLiteral("fbianma"), QStringLiteral("FPRICESTYLE")},
                               {QStringLiteral("FZHEKOU"), QString()}},
                              &grid);
    // The name row goes on top of the pairs.
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(fieldLabel(QStringLiteral("fname")));
    nameRow->addWidget(field(QStringLiteral("fname")), 1);
    auto *basicColumn = new QVBoxLayout;
    basicColumn->setContentsMargins(10, 10, 10, 0);
    basicColumn->addLayout(nameRow);
    auto *basicPage = new QWidget;
    auto *outer = new QVBoxLayout(basicPage);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(basicColumn);
    outer->addWidget(basic, 1);
    pages->addTab(basicPage, QStringLiteral("基本信息"));

    pages->addTab(pairPage({{QStringLiteral("ffaren"), QStringLiteral("femployees")},
                            {QStringLiteral("fkaihuhang"), QStringLiteral("fregamount")},
                            {QStringLiteral("fannualsale"), QStringLiteral("fyingyezhizhao")},
                            {QStringLiteral("fhangye"), QStringLiteral("fzhanghao")},
                            {QStringLiteral("fiso"), QStringLiteral("fshuihao")},
                            {QStringLiteral("ffirstdate"), QStringLiteral("fhttp")},
                            {QStringLiteral("femail"), QString()}}),
                  QStringLiteral("详细资料"));
    pages->addTab(memoPage(), QStringLiteral("  注    释  "));

    // The first page in the order the fields are entered.
    QList<QWidget *> order;
    // This order overrides the one pairPage set for the first tab: it starts with the name, and it
    // puts FZHEKOU before FPRICESTYLE, whereas pairPage ran fbianma, FPRICESTYLE, FZHEKOU.
    for (const char *c :
         {"fname", "fphone", "fgroup", "ffax", "fcountry", "flinker", "fprovince", "flinkerphone",
          "fcity", "faddress", "fpostcode", "fbianma", "FZHEKOU", "FPRICESTYLE"})
        order << field(QLatin1String(c));
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    finishLayout(560, 400);
}

// The list is refilled on each show. Because this runs after LoadRecord, keep holds the loaded
// group, and setEditText puts it back after clear.
void TfrmModCustomer::afterShow()
{
    // The group words in use; the box keeps what it holds.
    const QString keep = fgroup->currentText();
    fgroup->clear();
    // The group words come from the database.
    fgroup->addItems(CustomerGroups(frmData->db()));
    fgroup->setEditText(keep);
}

// ---------------------------------------------------------------------------------------------

TfrmModLinker::TfrmModLinker(QWidget *parent)
    : TPersonEditor(PersonBook::Staff, QStringLiteral("TfrmModLinker"),
                    QStringLiteral("联系人资料"), parent)
{
    makeFields({QStringLiteral("fsex"), QStringLiteral("fchenghu"), QStringLiteral("fprovince"),
                QStringLiteral("fcity"), QStringLiteral("fgroup")});
    // "fsex" is an editable box with two entries. setFieldText with an empty text clears its edit
    // text.
    qobject_cast<QComboBox *>(field(QStringLiteral("fsex")))
        ->addItems({QStringLiteral("男"), QStringLiteral("女")});
    setFieldText(QStringLiteral("fsex"), QString());
    // Tab is typed into the notes.
    fmemo->setTabChangesFocus(false);

    // Here "fname" is the first left cell of the grid, with no separate name row.
    QWidget *basic = pairPage({{QStringLiteral("fname"), QStringLiteral("fsex")},
                               {QStringLiteral("fnickname"), QStringLiteral("fchenghu")},
                               {QStringLiteral("fmobile"), QStringLiteral("fprovince")},
                               {QStringLiteral("fxiaolingtong"), QStringLiteral("fcity")},
                               {QStringLiteral("ffamilyphone"), QStringLiteral("fgroup")},
                               {QStringLiteral("faddress"), QStringLiteral("fpostcode")},
                               {QStringLiteral("fblog"), QStringLiteral("fperhttp")}});
    // The photo panel beside the fields.
    auto *photoPanel = new QFrame;
    photoPanel->setObjectName(QStringLiteral("pphoto"));
    photoPanel->setFrameShape(QFrame::StyledPanel);
    // The panel is two pixels larger than the 140×120 picture, which sits inset by one. The size
    // label behind the picture shows while no picture is set.
    photoPanel->setFixedSize(142, 122);
    auto *photoText = new QLabel(QStringLiteral("140*120"), photoPanel);
    photoText->setAlignment(Qt::AlignCenter);
    photoText->setGeometry(0, 0, 142, 122);
    iphoto = new QLabel(photoPanel);
    iphoto->setObjectName(QStringLiteral("iphoto"));
    iphoto->setAlignment(Qt::AlignCenter);
    iphoto->setGeometry(1, 1, 140, 120);
    sbaddphoto = new QToolButton;
    sbaddphoto->setObjectName(QStringLiteral("sbaddphoto"));
    sbaddphoto->setText(QStringLiteral("添加照片"));
    sbclearphoto = new QToolButton;
    sbclearphoto->setObjectName(QStringLiteral("sbclearphoto"));
    sbclearphoto->setText(QStringLiteral("清除照片"));
    auto *photoButtons = new QHBoxLayout;
    photoButtons->addWidget(sbaddphoto);
    photoButtons->addWidget(sbclearphoto);
    auto *photoColumn = new QVBoxLayout;
    photoColumn->setContentsMargins(0, 10, 10, 10);
    photoColumn->addWidget(photoPanel);
    photoColumn->addLayout(photoButtons);
    photoColumn->addStretch();
    auto *basicPage = new QWidget;
    auto *row = new QHBoxLayout(basicPage);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(basic, 1);
    row->addLayout(photoColumn);
    pages->addTab(basicPage, QStringLiteral("基本信息"));

    pages->addTab(pairPage({{QStringLiteral("fcompany"), QString()},
                            {QStringLiteral("fdepartment"), QStringLiteral("fduty")},
                            {QStringLiteral("fofficephone"), QStringLiteral("fofficefax")},
                            {QStringLiteral("fcompanyaddress"), QString()},
                            {QStringLiteral("fhttp"), QString()}}),
                  QStringLiteral("工作信息"));
    pages->addTab(pairPage({{QStringLiteral("fpeiou"), QStringLiteral("fchengyuan")},
                            {QStringLiteral("fbirthday"), QStringLiteral("fmemory")},
                            {QStringLiteral("ffirstdate"), QStringLiteral("femail")},
                            {QStringLiteral("fqq"), QStringLiteral("fmsn")},
                            {QStringLiteral("faihao"), QStringLiteral("ftechang")}}),
                  QStringLiteral("私人信息"));
    pages->addTab(memoPage(), QStringLiteral("  注    释  "));
    finishLayout(680, 400);

    connect(sbaddphoto, &QToolButton::clicked, this, &TfrmModLinker::sbaddphotoClick);
    connect(sbclearphoto, &QToolButton::clicked, this, &TfrmModLinker::sbclearphotoClick);
}

// The browser opens a new member with id "0", so the photo actions are refused until a stored
// record is being edited.
bool TfrmModLinker::saved() const
{
    const QString id = l_ItemID.trimmed();
    return !id.isEmpty() && id != QLatin1String("0");
}

void TfrmModLinker::afterShow()
{
    // Only an existing record has a photo to show.
    if (!l_IFNEW)
        ShowPhoto();
}

void TfrmModLinker::ShowPhoto()
{
    // A photo that cannot be read leaves the picture as it is.
    try {
        const QByteArray contents = LoadStaffPhoto(frmData->db(), l_ItemID.toInt());
        QPixmap picture;
        // An empty stored photo clears the picture. Data that does not load as an image leaves the
        // current picture in place.
        if (contents.isEmpty())
            iphoto->clear();
        else if (picture.loadFromData(contents))
            iphoto->setPixmap(picture);
    } catch (const std::exception &) {
    }
}

void TfrmModLinker::SavePhoto(const QString &fileName)
{
    QString refused;
    // The file is read and stored through the callback, which records any refusal from
    // StoreStaffPhoto using loaded_. A false return means the file could not be read.
    if (!StorePhotoFile(fileName, iphoto, [this, &refused](const QByteArray &contents) {
            refused = StoreStaffPhoto(frmData->db(), loaded_, contents);
        }))
        Msg::error(QStringLiteral("无法读取图片文件：") + fileName, this);
    // Any refusal text is handed to SayPhotoRefused along with ShowPhoto as the way to read the
    // picture again.
    SayPhotoRefused(this, refused, [this] { ShowPhoto(); });
}

void TfrmModLinker::sbaddphotoClick()
{
    if (!saved()) {
        Msg::info(QStringLiteral("必须在编辑状态下才能添加照片，请先保存！"), this);
        return;
    }
    // An empty path means nothing was chosen.
    const QString path = ChoosePhotoFile(this);
    if (!path.isEmpty())
        SavePhoto(path);
}

void TfrmModLinker::sbclearphotoClick()
{
    if (!saved()) {
        Msg::info(QStringLiteral("必须在编辑状态下才能清除照片，请先保存！"), this);
        return;
    }
    // The picture is cleared on screen before the stored photo is cleared. Any refusal is handled
    // the same way as in SavePhoto, inside ReportErrors.
    iphoto->clear();
    ReportErrors(this, [this] { SayPhotoRefused(this, ClearStaffPhoto(frmData->db(), loaded_), [this] { ShowPhoto(); }); });
}

} // namespace vorda
