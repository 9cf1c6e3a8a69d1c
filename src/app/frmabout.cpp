/*
 * Builds two fixed-size dialogs in code: the about box and the custom development dialog. In both,
 * clickable labels are wired to slots that build a web, chat or mailto address and pass it to
 * OpenExternalLink. The about box fills its user-dependent parts (title version, logo file, user
 * name, company name) from SysParas only at its first show, so those values must be loaded before
 * the dialog is shown, not before it is built. A left-button release on the about box that no
 * child consumes closes it like Cancel.
 */
#include "app/frmabout.h"

#include "base/MakerContacts.h"
#include "app/frmmainservices.h"
#include "base/SysParas.h"
#include "ui/ClickLabel.h"
#include "ui/TitlePictures.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vorda {

namespace {

// FormShow appends the version to this caption at the first show.
const char *const kAboutCaption = "关于 - 衡舟科技";
const char *const kDescription =
    "本系统是为中小微型企业商户、个体户设计的销售流程管理软件。主要功能：送货单打印（内置多种"
    "打印模板，并可自由设计模板）、销售流程管理、库存管理、应收账款、收入支出管理、文档资料库"
    "以及日程提醒等。";

QUrl chatLink(const char *number)
{
    // kQQChatLink is used as a format whose %1 receives the number.
    return QUrl(QString::fromLatin1(maker::kQQChatLink).arg(QString::fromLatin1(number)));
}

QUrl mailLink(const char *address)
{
    // Produces a mailto: address for OpenExternalLink.
    return QUrl(QStringLiteral("mailto:") + QString::fromLatin1(address));
}

// One helper for both QLabel and ClickLabel; the object name it sets is what style-sheet selectors
// such as "#Panel1" match.
template <class Label> Label *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new Label(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void colour(QLabel *l, const char *colour, bool bold = false)
{
    // With bold false the second placeholder gets an empty string, leaving only the colour rule.
    l->setStyleSheet(QStringLiteral("color: %1;%2")
                         .arg(QLatin1String(colour))
                         .arg(bold ? QStringLiteral(" font-weight: bold;") : QString()));
}

ClickLabel *link(const char *name, const QString &text, const char *textColour, QWidget *parent)
{
    // The pointing cursor marks the label as clickable; the caller connects its clicked signal.
    auto *l = label<ClickLabel>(name, text, parent);
    colour(l, textColour);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QFrame *panel(const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TFRMABOUT

TFRMABOUT::TFRMABOUT(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMABOUT"));
    setWindowTitle(QString::fromUtf8(kAboutCaption));
    // The layout below must fit in this fixed size; Panel2 takes whatever height is left over.
    setFixedSize(381, 359);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel1 = panel("Panel1", this);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: white; border-bottom: 1px solid "
                                         "#c8c8c8; }"));
    // The texts of the top panel and of the company keep their height; the links give way.
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(10, 6, 8, 6);
    top->setSpacing(10);
    ilogo = label<QLabel>("ilogo", QString(), Panel1);
    ilogo->setFixedSize(82, 66);
    ilogo->setAlignment(Qt::AlignCenter);
    // A built-in logo shown until FormShow finds resource/logo.gif under the program path.
    ilogo->setPixmap(QPixmap(QStringLiteral(":/pictures/aboutlogo.png")));
    top->addWidget(ilogo, 0, Qt::AlignTop);
    auto *info = new QVBoxLayout;
    info->setSpacing(2);
    linfo1 = label<QLabel>("linfo1", QStringLiteral("软件名称: ") + QString::fromUtf8(kSimpName),
                           Panel1);
    colour(linfo1, "#1f4e8c", true);
    linfo2 =
        label<QLabel>("linfo2", QStringLiteral("软件版本: ") + QString::fromUtf8(kVersion), Panel1);
    // The second line is indented by 21 spaces, so the usage text continues further in than the
    // first line's label.
    linfo3 = label<QLabel>("linfo3",
                           QStringLiteral("  使用范围: 中小微型企业商户、个体户用来管理\n") +
                               QString(21, QLatin1Char(' ')) +
                               QStringLiteral("销售流程以及管理商品进出、收款"),
                           Panel1);
    info->addWidget(linfo1);
    info->addWidget(linfo2);
    info->addWidget(linfo3);
    info->addStretch(1);
    top->addLayout(info, 1);
    outer->addWidget(Panel1);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 4);
    body->setSpacing(4);
    Label1 = label<QLabel>("Label1", QString::fromUtf8(kDescription), this);
    Label1->setWordWrap(true);
    body->addWidget(Label1);
    auto *userRow = new QHBoxLayout;
    Label6 = label<QLabel>("Label6", QStringLiteral("本系统要求的最低屏幕分辨率1024*768"), this);
    colour(Label6, "#008000");
    // Stays empty until FormShow fills in the user name.
    luser = label<QLabel>("luser", QString(), this);
    colour(luser, "#800000", true);
    userRow->addWidget(Label6);
    userRow->addStretch(1);
    userRow->addWidget(luser);
    body->addLayout(userRow);
    outer->addLayout(body);

    // Stays empty until FormShow fills in the company name.
    pcompany = label<QLabel>("pcompany", QString(), this);
    pcompany->setAlignment(Qt::AlignCenter);
    pcompany->setFixedHeight(26);
    pcompany->setFrameShape(QFrame::Panel);
    pcompany->setFrameShadow(QFrame::Sunken);
    QFont bold = pcompany->font();
    bold.setBold(true);
    pcompany->setFont(bold);
    outer->addWidget(pcompany);

    Panel2 = panel("Panel2", this);
    auto *links = new QVBoxLayout(Panel2);
    links->setContentsMargins(12, 4, 12, 6);
    links->setSpacing(2);
    LWEB = link("LWEB", QStringLiteral("官方网址: ") + QString::fromLatin1(maker::kWebSiteText),
                "#0000ff", Panel2);
    QQCONSULT =
        link("QQCONSULT", QStringLiteral("咨询QQ: ") + QString::fromLatin1(maker::kQQConsult),
             "#ff0000", Panel2);
    LMAIL = link("LMAIL",
                 QStringLiteral("联系MAIL: ") + QString::fromLatin1(maker::kMail1) +
                     QStringLiteral("  ") + QString::fromLatin1(maker::kMail2),
                 "#0000ff", Panel2);
    LCORPORATION = link("LCORPORATION",
                        QStringLiteral("欢迎合作: 行业相关软件工具研发/ERP系统/网站等, ") +
                            QString::fromLatin1(maker::kPhoneCooperation),
                        "#000000", Panel2);
    LCORPORATION->setWordWrap(true);
    QQTECH = link("QQTECH", QStringLiteral("技术QQ: ") + QString::fromLatin1(maker::kQQTech),
                  "#ff0000", Panel2);
    // The casts give the initializer list one element type, since the links are ClickLabels.
    for (QLabel *l : {static_cast<QLabel *>(LWEB), static_cast<QLabel *>(QQCONSULT),
                      static_cast<QLabel *>(LMAIL), static_cast<QLabel *>(LCORPORATION),
                      static_cast<QLabel *>(QQTECH)})
        links->addWidget(l);
    links->addStretch(1);
    // Stretch 1 gives the links panel all spare height, so the fixed top panel and company line
    // keep theirs.
    outer->addWidget(Panel2, 1);

    connect(LWEB, &ClickLabel::clicked, this, &TFRMABOUT::LWEBClick);
    connect(QQCONSULT, &ClickLabel::clicked, this, &TFRMABOUT::QQCONSULTClick);
    connect(LMAIL, &ClickLabel::clicked, this, &TFRMABOUT::LMAILClick);
    connect(QQTECH, &ClickLabel::clicked, this, &TFRMABOUT::QQTECHClick);
    // Unlike the other links, this one only closes the dialog.
    connect(LCORPORATION, &ClickLabel::clicked, this, &QDialog::reject);
}

void TFRMABOUT::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The guard runs FormShow once only; otherwise each new show would append the version to the
    // title again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFRMABOUT::FormShow()
{
    setWindowTitle(windowTitle() + QStringLiteral("   (版本号 : ") + SysParas.IN_VERSION +
                   QStringLiteral(")"));
    const QString logo = SysParas.ExePath + QStringLiteral("resource/logo.gif");
    // A missing or unreadable file keeps the built-in logo.
    if (QFileInfo(logo).isFile()) {
        QPixmap picture(logo);
        if (!picture.isNull()) {
            // Only a picture larger than the label is shrunk, keeping its aspect ratio: 164x66
            // becomes 82x33 in the 82x66 label. A smaller one is shown at its own size, centred.
            if (picture.width() > ilogo->width() || picture.height() > ilogo->height())
                picture =
                    picture.scaled(ilogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            ilogo->setPixmap(picture);
        }
    }
    luser->setText(QStringLiteral("【") + SysParas.UserName + QStringLiteral("】"));
    pcompany->setText(SysParas.COMPANYNAME);
}

void TFRMABOUT::mouseReleaseEvent(QMouseEvent *event)
{
    // Other buttons keep the default handling.
    if (event->button() == Qt::LeftButton)
        reject();
    else
        QDialog::mouseReleaseEvent(event);
}

void TFRMABOUT::LWEBClick()
{
    // Opens kWebSite, which is separate from the kWebSiteText shown on the label.
    OpenExternalLink(QUrl(QString::fromLatin1(maker::kWebSite)), this);
}

void TFRMABOUT::QQCONSULTClick()
{
    OpenExternalLink(chatLink(maker::kQQConsult), this);
}

void TFRMABOUT::LMAILClick()
{
    // Only the first of the two shown addresses is opened.
    OpenExternalLink(mailLink(maker::kMail1), this);
}

void TFRMABOUT::QQTECHClick()
{
    OpenExternalLink(chatLink(maker::kQQTech), this);
}

// ---------------------------------------------------------------------------------------------
// TFRMDINGZHI

TFRMDINGZHI::TFRMDINGZHI(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMDINGZHI"));
    setWindowTitle(QStringLiteral("定制开发服务"));
    // Fixed size, like the about box; the stretch after the contacts absorbs spare height.
    setFixedSize(617, 516);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    outer->setSpacing(8);

    Panel1 = panel("Panel1", this);
    auto *top = new QVBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    ITITLE = label<QLabel>("ITITLE", QString(), Panel1);
    // ShowTitlePicture fills ITITLE; the headline is then laid over that picture through a layout
    // on ITITLE itself.
    ShowTitlePicture(ITITLE, TitleKind::Query);
    auto *caption = new QHBoxLayout(ITITLE);
    caption->setContentsMargins(16, 0, 0, 0);
    auto *headline = new QLabel(QStringLiteral("定制开发服务"), ITITLE);
    headline->setObjectName(QStringLiteral("ltitle"));
    QFont big = headline->font();
    big.setPointSize(15);
    big.setBold(true);
    headline->setFont(big);
    // The transparent background lets the title picture show through the headline.
    headline->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    caption->addWidget(headline);
    caption->addStretch(1);
    top->addWidget(ITITLE);
    outer->addWidget(Panel1);

    Panel2 = panel("Panel2", this);
    auto *middle = new QHBoxLayout(Panel2);
    middle->setContentsMargins(10, 0, 10, 0);
    ILIUCHENG = label<QLabel>("ILIUCHENG", QString(), Panel2);
    ILIUCHENG->setPixmap(QPixmap(QStringLiteral(":/pictures/liucheng.png")));
    ILIUCHENG->setAlignment(Qt::AlignCenter);
    middle->addWidget(ILIUCHENG);
    outer->addWidget(Panel2);

    auto *contacts = new QGridLayout;
    contacts->setContentsMargins(24, 4, 24, 0);
    contacts->setHorizontalSpacing(30);
    contacts->setVerticalSpacing(6);
    Label4 = link("Label4",
                  QStringLiteral("电子邮件:\n") + QString::fromLatin1(maker::kMail1) +
                      QStringLiteral("\n") + QString::fromLatin1(maker::kMail2),
                  "#0000ff", this);
    lzixunqq1 =
        link("lzixunqq1", QStringLiteral("咨询QQ1: ") + QString::fromLatin1(maker::kQQConsult),
             "#ff0000", this);
    lzixunqq2 =
        link("lzixunqq2", QStringLiteral("咨询QQ2: ") + QString::fromLatin1(maker::kQQConsult2),
             "#ff0000", this);
    QString phones = QStringLiteral("咨询电话:");
    // Each entry of maker::kPhones adds one line under the heading.
    for (const char *phone : maker::kPhones)
        phones += QStringLiteral("\n") + QString::fromLatin1(phone);
    Label5 = label<QLabel>("Label5", phones, this);
    for (QLabel *l : {static_cast<QLabel *>(Label4), Label5})
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The mail and phone labels span both rows, the two chat links stack in the middle column, and
    // the stretch on column 3 keeps the grid to the left.
    contacts->addWidget(Label4, 0, 0, 2, 1, Qt::AlignTop);
    contacts->addWidget(lzixunqq1, 0, 1, Qt::AlignTop);
    contacts->addWidget(lzixunqq2, 1, 1, Qt::AlignTop);
    contacts->addWidget(Label5, 0, 2, 2, 1, Qt::AlignTop);
    contacts->setColumnStretch(3, 1);
    outer->addLayout(contacts);
    outer->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 0, 16, 0);
    buttons->addStretch(1);
    btnexit = new QPushButton(QStringLiteral("退出(&C)"), this);
    btnexit->setObjectName(QStringLiteral("btnexit"));
    btnexit->setMinimumWidth(90);
    buttons->addWidget(btnexit);
    outer->addLayout(buttons);

    connect(Label4, &ClickLabel::clicked, this, &TFRMDINGZHI::Label4Click);
    connect(lzixunqq1, &ClickLabel::clicked, this, &TFRMDINGZHI::lzixunqq1Click);
    connect(lzixunqq2, &ClickLabel::clicked, this, &TFRMDINGZHI::lzixunqq2Click);
    connect(btnexit, &QPushButton::clicked, this, &TFRMDINGZHI::btnexitClick);
}

void TFRMDINGZHI::Label4Click()
{
    OpenExternalLink(mailLink(maker::kMail1), this);
}

void TFRMDINGZHI::lzixunqq1Click()
{
    OpenExternalLink(chatLink(maker::kQQConsult), this);
}

void TFRMDINGZHI::lzixunqq2Click()
{
    OpenExternalLink(chatLink(maker::kQQConsult2), this);
}

void TFRMDINGZHI::btnexitClick()
{
    // Closes the dialog with a Rejected result, the same as closing its window.
    reject();
}

} // namespace vorda
