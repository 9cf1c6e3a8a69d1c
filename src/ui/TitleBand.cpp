#include "ui/TitleBand.h"

#include "base/SysParas.h"
#include "ui/TitlePictures.h"

#include <QFileInfo>
#include <QPainter>

namespace vorda {

void TitleBand::setPicture(const QPixmap &picture, bool shipped)
{
    picture_ = picture;
    shipped_ = shipped;
    scaled_ = QPixmap();
    update();
}

void TitleBand::paintEvent(QPaintEvent *)
{
    const QSize header = parentWidget()->size();
    if (shipped_ && scaled_.width() != header.width())
        scaled_ = TitlePicture(TitleKind::Query, header.width());
    const QPixmap &picture = shipped_ ? scaled_ : picture_;
    if (picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(QRect(QPoint(0, -y()), header), picture);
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
