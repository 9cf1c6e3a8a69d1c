/*
 * A dialog that adds a new product to a class or edits a stored one. The constructor builds one
 * edit and one label per ProductColumns entry, keyed by column in fields_ and labels_, and lays
 * them out with a photo panel and two hideable groups. FormShow fills captions, record, photo and
 * unit lists, so it expects l_IFNEW, l_ClassName and l_ModelID to be set first. btnYESClick reads
 * every field, runs CheckProduct (possibly twice) and saves inside a write action. It then sets
 * l_IFOK and accepts. The photo buttons act only on a product that is already stored, identified
 * through loaded_.
 */
#include "masterdata/frmaddguige.h"

#include "base/DataModule.h"
#include "base/Ini.h"
#include "base/SysParas.h"
#include "base/WriteAction.h"
#include "masterdata/ProductRecord.h"
#include "ui/Msg.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The width is the same in both states. Only the height changes between collapsed and expanded.
constexpr int kWidth = 800;
const char *const kRequiredStyle = "background-color: rgb(255, 255, 172);";

// Builds a text-only, non-raised tool button. With no hint, the tooltip is empty.
QToolButton *toolButton(QWidget *owner, const char *name, const char *text, const char *hint = "")
{
    auto *b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(hint));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(false);
    return b;
}

} // namespace

TfrmAddGuige::TfrmAddGuige(QWidget *parent) : TFormShowDialog(parent)
{
    setObjectName(QStringLiteral("TfrmAddGuige"));
    // When work would be dropped, the dialog first tries to save. It reports l_IFOK, which
    // btnYESClick sets only after a save succeeds, so a refused save keeps the work.
    askBeforeDroppingWork([this] {
        btnYESClick();
        return l_IFOK;
    });
    setWindowTitle(QStringLiteral("新增产品  分类:"));

    // Every edit with its label, named as the columns' table says.
    for (const ProductColumn &c : ProductColumns()) {
        QWidget *edit;
        // The unit edits are editable combos with NoInsert: typed text stays in the edit box but
        // is never added to the list. maxLength goes to the inner line edit.
        if (c.column == QLatin1String("FUnit") || c.column == QLatin1String("FUnit2")) {
            auto *combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            if (c.maxLength > 0)
                combo->lineEdit()->setMaxLength(c.maxLength);
            edit = combo;
        } else {
            auto *line = new QLineEdit(this);
            if (c.maxLength > 0)
                line->setMaxLength(c.maxLength);
            edit = line;
        }
        // The widget takes the edit name from the column table, but both maps are keyed by the
        // column name. The label is named "L" plus the column, and as buddy its mnemonic moves
        // focus to the edit.
        edit->setObjectName(c.edit);
        fields_.insert(c.column, edit);
        auto *label = new QLabel(c.label, this);
        label->setObjectName(QStringLiteral("L") + c.column);
        label->setBuddy(edit);
        labels_.insert(c.column, label);
    }
    // Later code dereferences both combos without a check, so the column table must hold FUnit and
    // FUnit2.
    edUnit = qobject_cast<QComboBox *>(fields_.value(QStringLiteral("FUnit")));
    edUnit2 = qobject_cast<QComboBox *>(fields_.value(QStringLiteral("FUnit2")));
    field(QStringLiteral("ftiaoma"))->setToolTip(QStringLiteral("条形码"));
    edUnit->setToolTip(QStringLiteral("计量单位"));
    edUnit2->setToolTip(QStringLiteral("计量单位2，可不输入"));
    field(QStringLiteral("FWeight"))->setToolTip(QStringLiteral("单位重量"));
    field(QStringLiteral("FJIANQTY"))->setToolTip(QStringLiteral("每件的数量"));
    fieldLabel(QStringLiteral("FFactoryPrice"))->setStyleSheet(QStringLiteral("color: navy;"));
    for (const char *required : {"FXinghao", "FGuige"})
        field(QLatin1String(required))->setStyleSheet(QLatin1String(kRequiredStyle));
    edUnit->lineEdit()->setStyleSheet(QLatin1String(kRequiredStyle));

    // Three columns of main fields; the photo on the right.
    auto *mainGrid = new QGridLayout;
    mainGrid->setVerticalSpacing(3);
    mainGrid->setHorizontalSpacing(6);
    const char *const left[] = {"FBianma",     "FXinghao",    "FName",
                                "FMinStock",   "FMaxStock",   "FFactoryPrice",
                                "FSalePrice1", "FSalePrice2", "FSalePrice3"};
    const char *const middle[] = {"ftiaoma",  "FGuige",      "FUnit",       "FWeight", "FJIANQTY",
                                  "FCBPrice", "FSalePrice4", "FSalePrice5", "FTCL"};
    // Both arrays have nine entries, one per grid row. The FUnit and FCBPrice cells also hold
    // FUnit2 and FLOWESTPRICE with their labels, in a nested row with equal stretch.
    for (int r = 0; r < 9; ++r) {
        mainGrid->addWidget(fieldLabel(QLatin1String(left[r])), r, 0, Qt::AlignRight);
        mainGrid->addWidget(field(QLatin1String(left[r])), r, 1);
        const QString m = QLatin1String(middle[r]);
        mainGrid->addWidget(fieldLabel(m), r, 2, Qt::AlignRight);
        if (m == QLatin1String("FUnit") || m == QLatin1String("FCBPrice")) {
            const QString second = m == QLatin1String("FUnit") ? QStringLiteral("FUnit2")
                                                               : QStringLiteral("FLOWESTPRICE");
            auto *pair = new QHBoxLayout;
            pair->setSpacing(4);
            pair->addWidget(field(m), 1);
            pair->addWidget(fieldLabel(second));
            pair->addWidget(field(second), 1);
            mainGrid->addLayout(pair, r, 3);
        } else {
            mainGrid->addWidget(field(m), r, 3);
        }
    }
    mainGrid->setColumnStretch(1, 1);
    mainGrid->setColumnStretch(3, 1);

    // photoText is created first, so iphoto lies over it, inset one pixel on each side within the
    // 230 by 201 panel.
    auto *photoPanel = new QFrame(this);
    photoPanel->setObjectName(QStringLiteral("pphoto"));
    photoPanel->setFrameShape(QFrame::StyledPanel);
    photoPanel->setFixedSize(230, 201);
    auto *photoText = new QLabel(QStringLiteral("180*180"), photoPanel);
    photoText->setAlignment(Qt::AlignCenter);
    photoText->setGeometry(0, 0, 230, 201);
    iphoto = new QLabel(photoPanel);
    iphoto->setObjectName(QStringLiteral("iphoto"));
    iphoto->setAlignment(Qt::AlignCenter);
    iphoto->setGeometry(1, 1, 228, 199);
    sbmore2 = toolButton(this, "sbmore2", "扩展属性", "更多项目");
    sbaddphoto = toolButton(this, "sbaddphoto", "添加图片");
    sbclearphoto = toolButton(this, "sbclearphoto", "清除图片");
    auto *photoButtons = new QHBoxLayout;
    photoButtons->setSpacing(4);
    photoButtons->addWidget(sbmore2);
    photoButtons->addWidget(sbaddphoto);
    photoButtons->addWidget(sbclearphoto);
    auto *photoColumn = new QVBoxLayout;
    photoColumn->setSpacing(4);
    photoColumn->addWidget(photoPanel);
    photoColumn->addLayout(photoButtons);
    photoColumn->addStretch();

    auto *top = new QHBoxLayout;
    top->addLayout(mainGrid, 1);
    top->addSpacing(6);
    top->addLayout(photoColumn);

    gblink =
        new QGroupBox(QStringLiteral("关联属性（此处的属性项目会在销售单据中自动关联取值）"), this);
    gblink->setObjectName(QStringLiteral("gblink"));
    auto *linkRow = new QHBoxLayout(gblink);
    linkRow->setContentsMargins(6, 2, 6, 4);
    for (int i = 1; i <= 5; ++i) {
        const QString c = QStringLiteral("FLinkProperty%1").arg(i);
        linkRow->addWidget(fieldLabel(c));
        linkRow->addWidget(field(c), 1);
    }
    gbkuozhan = new QGroupBox(QStringLiteral("扩展属性"), this);
    gbkuozhan->setObjectName(QStringLiteral("gbkuozhan"));
    auto *memoGrid = new QGridLayout(gbkuozhan);
    memoGrid->setContentsMargins(6, 2, 6, 4);
    memoGrid->setVerticalSpacing(3);
    // Four memos per row: the grid row is i / 4 and the label column is (i % 4) * 2. For example,
    // FMemo6 (i = 5) goes to row 1, with its label in column 2 and its edit in column 3, giving
    // five rows for twenty memos.
    for (int i = 0; i < 20; ++i) {
        const QString c = QStringLiteral("FMemo%1").arg(i + 1);
        memoGrid->addWidget(fieldLabel(c), i / 4, (i % 4) * 2, Qt::AlignRight);
        memoGrid->addWidget(field(c), i / 4, (i % 4) * 2 + 1);
        memoGrid->setColumnStretch((i % 4) * 2 + 1, 1);
    }

    btnYES = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnYES->setObjectName(QStringLiteral("btnYES"));
    btnNO = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnNO->setObjectName(QStringLiteral("btnNO"));
    // Enter moves on from field to field; it confirms nothing by itself.
    btnYES->setAutoDefault(false);
    btnNO->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYES);
    buttons->addWidget(btnNO);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(4);
    main->addLayout(top);
    main->addWidget(gblink);
    main->addWidget(gbkuozhan);
    main->addStretch();
    main->addLayout(buttons);

    // Tab order as the fields are entered.
    QList<QWidget *> order;
    // setTabOrder links each widget to the next in this list. The event filter goes on each of
    // them, so Enter behaves like Tab along the same chain.
    for (const char *c :
         {"FBianma", "ftiaoma", "FXinghao", "FGuige", "FName", "FUnit", "FUnit2", "FMinStock",
          "FWeight", "FMaxStock", "FFactoryPrice", "FCBPrice", "FLOWESTPRICE", "FSalePrice1",
          "FSalePrice2", "FSalePrice3", "FSalePrice4", "FSalePrice5"})
        order << field(QLatin1String(c));
    for (int i = 1; i <= 5; ++i)
        order << field(QStringLiteral("FLinkProperty%1").arg(i));
    for (int i = 1; i <= 20; ++i)
        order << field(QStringLiteral("FMemo%1").arg(i));
    order << btnYES << btnNO << sbmore2 << sbaddphoto << sbclearphoto
          << field(QStringLiteral("FTCL")) << field(QStringLiteral("FJIANQTY"));
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QWidget *w : order)
        w->installEventFilter(this);
    // Key presses in an editable combo reach its inner line edit, so the filter is also installed
    // there for the Enter handling to work in the unit boxes.
    if (edUnit->lineEdit())
        edUnit->lineEdit()->installEventFilter(this);
    if (edUnit2->lineEdit())
        edUnit2->lineEdit()->installEventFilter(this);

    // The dialog opens collapsed, with both groups hidden. FormShow later applies the stored
    // choice.
    setFixedSize(kWidth, kCollapsedHeight);
    gblink->hide();
    gbkuozhan->hide();

    connect(btnYES, &QPushButton::clicked, this, &TfrmAddGuige::btnYESClick);
    connect(btnNO, &QPushButton::clicked, this, &TfrmAddGuige::btnNOClick);
    connect(sbaddphoto, &QToolButton::clicked, this, &TfrmAddGuige::sbaddphotoClick);
    connect(sbclearphoto, &QToolButton::clicked, this, &TfrmAddGuige::sbclearphotoClick);
    connect(sbmore2, &QToolButton::clicked, this, &TfrmAddGuige::sbmore2Click);
}

// The name is resolved through FindProductColumn, and the map is read under the column name it
// returns. An unknown name gives nullptr, which most callers here dereference directly.
QWidget *TfrmAddGuige::field(const QString &column) const
{
    if (const ProductColumn *c = FindProductColumn(column))
        return fields_.value(c->column);
    return nullptr;
}

QLabel *TfrmAddGuige::fieldLabel(const QString &column) const
{
    if (const ProductColumn *c = FindProductColumn(column))
        return labels_.value(c->column);
    return nullptr;
}

// A line edit gives its text and a combo its current text. An unknown column or any other widget
// gives an empty string.
QString TfrmAddGuige::fieldText(const QString &column) const
{
    QWidget *w = field(column);
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return QString();
}

void TfrmAddGuige::setFieldText(const QString &column, const QString &text)
{
    QWidget *w = field(column);
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(text);
}

bool TfrmAddGuige::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a field moves on to the next control, as Tab does.
    if (event->type() == QEvent::KeyPress) {
        // Only Return or Enter with no modifier is consumed. With Shift or Ctrl the key goes on to
        // normal handling.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmAddGuige::editing() const
{
    // For example, " 0 " or "" means no stored product, while "15" means one is being edited and
    // the photo buttons work.
    return l_ModelID.trimmed() != QLatin1String("0") && !l_ModelID.trimmed().isEmpty();
}

void TfrmAddGuige::FormShow()
{
    LoadFieldCaptions();
    if (l_IFNEW) {
        setWindowTitle(QStringLiteral("新增产品  分类:") + l_ClassName);
    } else {
        setWindowTitle(QStringLiteral("编辑产品  分类:") + l_ClassName);
        LoadRecord();
        ShowPhoto();
    }
    // The unit lists; what the boxes hold stays.
    QStringList units;
    {
        Query q = frmData->db().query(QStringLiteral("select FName from cqunit order by FItemID"));
        while (q.next())
            units << q.text(0);
    }
    // clear() would also wipe the edit text. The text is therefore saved first and put back, so a
    // unit loaded by LoadRecord survives the refill of the lists.
    for (QComboBox *combo : {edUnit, edUnit2}) {
        const QString keep = combo->currentText();
        combo->clear();
        combo->addItems(units);
        combo->setEditText(keep);
    }
    const QString expand = ReadIniString(IniKeys::FormProductExpand).trimmed();
    // Only a stored "1" keeps the dialog collapsed. Any other value, including none, opens it at
    // kOpenedExpandedHeight.
    setExpandedHeight(expand == QLatin1String("1") ? kCollapsedHeight : kOpenedExpandedHeight);
    field(QStringLiteral("FBianma"))->setFocus();
}

void TfrmAddGuige::LoadFieldCaptions()
{
    // Stored captions replace the built-in label texts. Keys that FindProductColumn does not know
    // are skipped.
    const QHash<QString, QString> captions = ProductFieldCaptions(frmData->db());
    for (auto it = captions.begin(); it != captions.end(); ++it)
        if (QLabel *l = fieldLabel(it.key()))
            l->setText(it.value());
}

void TfrmAddGuige::LoadRecord()
{
    // LoadProduct also fills loaded_. The stale check on save and the photo store and clear later
    // act on that record.
    const ProductTexts t = LoadProduct(frmData->db(), l_ModelID.toInt(), &loaded_);
    for (const ProductColumn &c : ProductColumns())
        setFieldText(c.column, t.value(c.column));
}

void TfrmAddGuige::showPicture(const QByteArray &contents)
{
    QPixmap picture;
    // Empty data or data QPixmap cannot decode both clear the picture instead of showing a broken
    // image.
    if (contents.isEmpty() || !picture.loadFromData(contents)) {
        iphoto->clear();
        return;
    }
    iphoto->setPixmap(picture);
}

void TfrmAddGuige::ShowPhoto()
{
    // A photo that cannot be read leaves the picture as it is.
    try {
        // A load that throws is swallowed, so an error here never reaches the user.
        const QByteArray contents = LoadProductPhoto(frmData->db(), l_ModelID.toInt());
        if (contents.isEmpty())
            iphoto->clear();
        else
            showPicture(contents);
    } catch (const std::exception &) {
    }
}

void TfrmAddGuige::SavePhoto(const QString &fileName)
{
    QString refused;
    // StorePhotoFile hands the file contents to the callback, which records any refusal text from
    // the store. SayPhotoRefused then shows that text and can reload the photo through ShowPhoto.
    StorePhotoFile(fileName, iphoto, [this, &refused](const QByteArray &contents) {
        refused = StoreProductPhoto(frmData->db(), loaded_, contents);
    });
    SayPhotoRefused(this, refused, [this] { ShowPhoto(); });
}

void TfrmAddGuige::sbaddphotoClick()
{
    // A photo is stored against loaded_, which exists only for a saved product, so a new one must
    // be saved first.
    if (!editing()) {
        Msg::info(QStringLiteral("必须在编辑状态下才能添加图片，请先保存！"), this);
        return;
    }
    const QString path = ChoosePhotoFile(this);
    if (!path.isEmpty())
        SavePhoto(path);
}

void TfrmAddGuige::sbclearphotoClick()
{
    if (!editing()) {
        Msg::info(QStringLiteral("必须在编辑状态下才能清除图片，请先保存！"), this);
        return;
    }
    // The picture is cleared on screen before the database call. A refusal then reloads it through
    // ShowPhoto.
    iphoto->clear();
    ReportErrors(this, [this] { SayPhotoRefused(this, ClearProductPhoto(frmData->db(), loaded_), [this] { ShowPhoto(); }); });
}

void TfrmAddGuige::setExpandedHeight(int height)
{
    // Any height other than the collapsed one counts as expanded and shows both groups.
    const bool expanded = height != kCollapsedHeight;
    gblink->setVisible(expanded);
    gbkuozhan->setVisible(expanded);
    setFixedSize(kWidth, height);
}

void TfrmAddGuige::sbmore2Click()
{
    ReportErrors(this, [this] {
        // Toggles the state and stores "1" for collapsed and "2" for expanded, which FormShow
        // reads back on the next opening.
        if (height() != kCollapsedHeight) {
            setExpandedHeight(kCollapsedHeight);
            WriteIniString(IniKeys::FormProductExpand, QStringLiteral("1"));
        } else {
            setExpandedHeight(kExpandedHeight);
            WriteIniString(IniKeys::FormProductExpand, QStringLiteral("2"));
        }
    });
}

void TfrmAddGuige::btnYESClick()
{
    // An empty packing quantity reads "0" from now on, whatever the checks say.
    if (fieldText(QStringLiteral("FJIANQTY")).trimmed().isEmpty())
        setFieldText(QStringLiteral("FJIANQTY"), QStringLiteral("0"));
    // The trimmed texts are read once, before any check, so every check and the save work on the
    // same values.
    ProductTexts texts;
    for (const ProductColumn &c : ProductColumns())
        texts.insert(c.column, fieldText(c.column).trimmed());

    ReportErrors(this, [&] {
        Db &db = frmData->db();
        // Model id 0 marks a new product for CheckProduct and SaveProduct.
        const int modelId = l_IFNEW ? 0 : l_ModelID.toInt();
        const QString policy = SysParas.cprepeathint;
        bool accepted = false;
        auto refuse = [this](const ProductCheck &c) {
            Msg::info(c.message, this);
            if (QWidget *w = field(c.focusColumn))
                w->setFocus();
        };
        // Nothing is asked about a product that is no longer the one read.
        if (!l_IFNEW) {
            // A non-empty refusal means the stored row no longer matches what was loaded. The
            // dialog then shows the text and saves nothing.
            const QString stale = ShownRowRefusal(db, kProductNaming, loaded_, RowAct::Save);
            if (!stale.isEmpty()) {
                Msg::info(stale, this);
                return;
            }
        }
        // The first pass may return a question. If the user agrees, the second pass with true
        // accepts that question and returns only real refusals. If the user declines, focus goes
        // to the named field and nothing is saved.
        std::optional<ProductCheck> check = CheckProduct(db, texts, modelId, policy, false);
        if (check && check->question) {
            if (!Msg::ask(check->message, this)) {
                field(check->focusColumn)->setFocus();
                return;
            }
            accepted = true;
            check = CheckProduct(db, texts, modelId, policy, true);
        }
        if (check) {
            refuse(*check);
            return;
        }
        ProductSaveResult r;
        // The save and the operation log are written in one write action. The log is written only
        // when SaveProduct refused nothing.
        RunWriteAction(db, [&] {
            r = SaveProduct(db, texts, modelId, l_ClassID.toInt(), policy, accepted, loaded_);
            if (!r.refused)
                WriteOperationLog(db, l_Log);
        });
        if (r.refused) {
            refuse(*r.refused);
            return;
        }
        // l_IFOK is set before accept(), so the drop-work callback and the caller both see a
        // successful save.
        l_IFOK = true;
        accept();
    });
}

void TfrmAddGuige::btnNOClick()
{
    reject();
}

} // namespace vorda
