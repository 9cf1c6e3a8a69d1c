/*
 * Builds a colour combo box whose items pair a swatch icon and a Chinese display name with the
 * colour text stored as item data. The named colours come first and are counted in namedCount_.
 * Any item after them holds the one unnamed colour last set. setColorText reduces any input to
 * canonical text with ColorToText and looks that text up among the items' data, so a named colour
 * written differently still selects its named item.
 */
#include "ui/ColorBox.h"

#include "base/Numbers.h"

#include <QPainter>
#include <QPixmap>

#include <map>
#include <string>

namespace vorda {

namespace {

QIcon swatch(const Rgb &rgb)
{
    // The pixmap size matches setIconSize in the constructor, and the black outline keeps light
    // colours visible against the list.
    QPixmap pm(24, 12);
    pm.fill(QColor(rgb.r, rgb.g, rgb.b));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

// The Chinese name a colour is listed under; the stored value stays the colour text
// ("clMoneyGreen").
QString shownName(const char *name)
{
    static const std::map<std::string, const char *> chinese = {
        {"clBlack", "黑色"},   {"clMaroon", "栗色"},       {"clGreen", "绿色"},
        {"clOlive", "橄榄色"}, {"clNavy", "深蓝色"},       {"clPurple", "紫色"},
        {"clTeal", "深青色"},  {"clGray", "灰色"},         {"clSilver", "银色"},
        {"clRed", "红色"},     {"clLime", "鲜绿色"},       {"clYellow", "黄色"},
        {"clBlue", "蓝色"},    {"clFuchsia", "紫红色"},    {"clAqua", "青色"},
        {"clWhite", "白色"},   {"clMoneyGreen", "淡绿色"}, {"clSkyBlue", "天蓝色"},
        {"clCream", "乳白色"}, {"clMedGray", "中灰色"},
    };
    const auto it = chinese.find(name);
    // A name not in the table drops its first two characters, so "clFoo" is shown as "Foo".
    return it != chinese.end() ? QString::fromUtf8(it->second) : QString::fromLatin1(name).mid(2);
}

} // namespace

ColorBox::ColorBox(QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(24, 12));
    for (const NamedColor &c : NamedColors())
        addItem(swatch(c.rgb), shownName(c.name), QString::fromLatin1(c.name));
    // Recorded before setColorText can append its extra item.
    namedCount_ = count();
    setColorText(QStringLiteral("clWhite"));
}

void ColorBox::setColorText(const QString &text)
{
    // Text that is no colour becomes white, and its canonical text is then looked up like any
    // other.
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
    // Returns the stored colour text, never the Chinese display name.
    return currentData().toString();
}

QColor ColorBox::selectedColor() const
{
    // Stored text that does not parse gives white, as in setColorText.
    const Rgb rgb = ColorFromText(colorText()).value_or(Rgb{255, 255, 255});
    return QColor(rgb.r, rgb.g, rgb.b);
}

} // namespace vorda
