/*
 * Loads the built-in title pictures from resources and fits them to a width by stretching one edge
 * column. ShowTitlePicture stores the kind as a dynamic property on the label and attaches a
 * single TitleFollower. On each resize, the follower rebuilds the pixmap at the label's new width
 * from that property.
 */
#include "ui/TitlePictures.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace vorda {

namespace {

const char *const kKindProperty = "vordaTitleKind";

QString resourcePath(TitleKind kind)
{
    switch (kind) {
    case TitleKind::Login:
        return QStringLiteral(":/pictures/login.png");
    case TitleKind::Bill:
        return QStringLiteral(":/pictures/billtop.png");
    case TitleKind::Query:
        return QStringLiteral(":/pictures/querytop.png");
    case TitleKind::Base:
        return QStringLiteral(":/pictures/basetop.png");
    }
    // Only a value outside the enum reaches this; the empty path gives a null pixmap, which the
    // widening returns unchanged.
    return QString();
}

// Keeps a label's picture as wide as the label.
class TitleFollower : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            if (auto *label = qobject_cast<QLabel *>(watched)) {
                const auto kind = TitleKind(label->property(kKindProperty).toInt());
                // When the pixmap is already the label's width, nothing is rebuilt.
                if (!label->pixmap().isNull() && label->pixmap().width() == label->width())
                    return false;
                label->setPixmap(TitlePicture(kind, label->width()));
            }
        }
        // The event always goes on, so the label still handles its own resize.
        return false;
    }
};

} // namespace

QPixmap TitlePicture(TitleKind kind)
{
    return QPixmap(resourcePath(kind));
}

QPixmap TitlePicture(TitleKind kind, int width)
{
    const QPixmap picture = TitlePicture(kind);
    if (picture.isNull() || width <= 0 || width == picture.width())
        return picture;
    QPixmap out(width, picture.height());
    out.fill(Qt::transparent);
    QPainter p(&out);
    const int h = picture.height();
    if (kind == TitleKind::Login) {
        // The header's name sits at its left: it continues, or is cut, at the right.
        p.drawPixmap(0, 0, picture);
        // For a wider result, the last column is stretched over the added width: a 420-pixel
        // header widened to 600 repeats column 419 over columns 420 to 599. For a narrower result,
        // the right part falls outside the pixmap.
        if (width > picture.width())
            p.drawPixmap(QRect(picture.width(), 0, width - picture.width(), h), picture,
                         QRect(picture.width() - 1, 0, 1, h));
    } else {
        // With a 300-pixel band and a width of 800, left is 500: the first column fills columns 0
        // to 499 and the picture starts at 500. With a narrower width, left is negative and the
        // band's left end is cut.
        const int left = width - picture.width();
        if (left > 0)
            p.drawPixmap(QRect(0, 0, left, h), picture, QRect(0, 0, 1, h));
        p.drawPixmap(left, 0, picture);
    }
    return out;
}

void ShowTitlePicture(QLabel *label, TitleKind kind)
{
    const QPixmap picture = TitlePicture(kind);
    label->setProperty(kKindProperty, int(kind));
    label->setScaledContents(false);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedHeight(picture.height());
    label->setMinimumWidth(0);
    // Before the label is laid out its width may be 0; the follower replaces this pixmap at the
    // first resize.
    label->setPixmap(TitlePicture(kind, qMax(label->width(), 1)));
    // Calling this again on the same label only updates the kind and the pixmap; no second
    // follower is added.
    if (!label->findChild<TitleFollower *>(QString(), Qt::FindDirectChildrenOnly))
        label->installEventFilter(new TitleFollower(label));
}

} // namespace vorda
