#include "ui/ColorBox.h"

#include "base/Numbers.h"

#include <QPainter>
#include <QPixmap>

namespace vorda {

namespace {

QIcon swatch(const Rgb &rgb)
{
    QPixmap pm(24, 12);
    pm.fill(QColor(rgb.r, rgb.g, rgb.b));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

// "clMoneyGreen" is listed as "MoneyGreen".
QString shownName(const char *name)
{
    return QString::fromLatin1(name).mid(2);
}

} // namespace

ColorBox::ColorBox(QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(24, 12));
    for (const NamedColor &c : NamedColors())
        addItem(swatch(c.rgb), shownName(c.name), QString::fromLatin1(c.name));
    namedCount_ = count();
    setColorText(QStringLiteral("clWhite"));
}

void ColorBox::setColorText(const QString &text)
{
    const Rgb rgb = ColorFromText(text).value_or(Rgb{255, 255, 255});
    const QString canonical = ColorToText(rgb);
    // Only one extra item at a time: the colour shown last.
    while (count() > namedCount_)
        removeItem(count() - 1);
    int index = findData(canonical);
    if (index < 0) {
        addItem(swatch(rgb), canonical, canonical);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

QString ColorBox::colorText() const
{
    return currentData().toString();
}

QColor ColorBox::selectedColor() const
{
    const Rgb rgb = ColorFromText(colorText()).value_or(Rgb{255, 255, 255});
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace vorda
