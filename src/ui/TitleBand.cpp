/*
 * Builds the stacked header of a query window and paints one title picture across all of its
 * bands. NewTitleBands puts fixed-height bands into one vertical layout inside the header widget.
 * LoadQueryTitlePicture gives each band either the user's picture or a flag to use the shipped
 * one. Each band's paintEvent draws the picture at the whole header's size, shifted up by the
 * band's own offset, so only its slice shows.
 */
#include "ui/TitleBand.h"

#include "base/SysParas.h"
#include "ui/TitlePictures.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>

namespace vorda {

void TitleBand::setPicture(const QPixmap &picture, bool shipped)
{
    picture_ = picture;
    shipped_ = shipped;
    // Emptying the cached widening makes the next paint rebuild it, even at an unchanged width.
    scaled_ = QPixmap();
    update();
}

void TitleBand::paintEvent(QPaintEvent *)
{
    // A band's parent is the header built by NewTitleBands, so the picture is sized to the header,
    // not to the band.
    const QSize header = parentWidget()->size();
    // An empty cache has width 0, so the first paint builds it; after that it is rebuilt only when
    // the header's width changes.
    if (shipped_ && scaled_.width() != header.width())
        scaled_ = TitlePicture(TitleKind::Query, header.width());
    const QPixmap &picture = shipped_ ? scaled_ : picture_;
    if (picture.isNull())
        return;
    QPainter p(this);
    // The top left at -y() shifts the picture by the band's offset: aptitle2 at y 34 shows header
    // rows 34 to 71, and aptitle3 shows rows 72 to 75.
    p.drawPixmap(QRect(QPoint(0, -y()), header), picture);
}

TitleBands NewTitleBands(QWidget *parent, const QString &captionName, const QString &caption)
{
    TitleBands t;
    t.header = new QWidget(parent);
    t.header->setObjectName(QStringLiteral("pheader"));
    auto band = [&t](const char *name, int height) {
        auto *b = new TitleBand(t.header);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(height);
        return b;
    };
    t.aptitle = band("aptitle", 34);
    t.aptitle2 = band("aptitle2", 38);
    t.aptitle3 = band("aptitle3", 4);
    t.caption = new QLabel(caption, t.aptitle);
    t.caption->setObjectName(captionName);
    QFont big = t.caption->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    t.caption->setFont(big);
    auto *row = new QHBoxLayout(t.aptitle);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(t.caption);
    row->addStretch(1);
    auto *bands = new QVBoxLayout(t.header);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    for (QWidget *b : {t.aptitle, t.aptitle2, t.aptitle3})
        bands->addWidget(b);
    return t;
}

QString QueryTitlePicturePath()
{
    return SysParas.ExePath + QStringLiteral("resource/querytop.jpg");
}

void LoadQueryTitlePicture(std::initializer_list<QWidget *> bands)
{
    QPixmap picture;
    const QString path = QueryTitlePicturePath();
    if (QFileInfo::exists(path))
        picture.load(path);
    for (QWidget *band : bands)
        if (auto *b = dynamic_cast<TitleBand *>(band))
            b->setPicture(picture, picture.isNull());
}

} // namespace vorda
