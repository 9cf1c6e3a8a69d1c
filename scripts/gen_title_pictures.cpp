// Draws the title pictures of the program's windows, and the pictures of the about and
// customisation-service windows, into PNG files:
//
//     scripts/gen_title_pictures            (builds this program and writes src/ui/pictures/)
//
// The pictures are committed and built into the program as resources, so they look the same
// whatever fonts a workstation has. Each is a band in the colour of its family of windows, with
// the program's mark (a boat on a balance beam over water) and its name. The bands are shaded
// from top to bottom only, so a window wider than the picture continues it with the same
// gradient (ui/TitlePictures).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

struct Band {
    const char *file;
    int width, height;
    QColor top, bottom, accent;
    bool large; // the login window's header: the name large at the left
};

const QString kName = QStringLiteral("衡舟销售管理系统");
const QString kLatin = QStringLiteral("VORDA");

QFont cjkFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// The mark: a round badge holding a boat whose mast carries a balance beam, over two waves.
void drawMark(QPainter &p, QPointF centre, qreal radius, const QColor &accent)
{
    p.save();
    p.translate(centre);
    const qreal r = radius;

    QRadialGradient badge(QPointF(-0.3 * r, -0.4 * r), 1.6 * r);
    badge.setColorAt(0, QColor(255, 255, 255, 90));
    badge.setColorAt(1, QColor(255, 255, 255, 25));
    p.setPen(QPen(QColor(255, 255, 255, 170), qMax(1.0, r / 14)));
    p.setBrush(badge);
    p.drawEllipse(QPointF(0, 0), r, r);

    // Waves.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 200), qMax(1.0, r / 12), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 2; ++i) {
        const qreal y = 0.42 * r + i * 0.2 * r;
        QPainterPath wave;
        const qreal x0 = -0.62 * r + i * 0.12 * r, x1 = 0.62 * r - i * 0.12 * r;
        wave.moveTo(x0, y);
        const int steps = 24;
        for (int s = 1; s <= steps; ++s) {
            const qreal x = x0 + (x1 - x0) * s / steps;
            wave.lineTo(x, y + 0.05 * r * std::sin(s * 2 * M_PI / 8));
        }
        p.drawPath(wave);
    }

    // Hull.
    QPainterPath hull;
    hull.moveTo(-0.62 * r, 0.12 * r);
    hull.lineTo(0.62 * r, 0.12 * r);
    hull.lineTo(0.42 * r, 0.34 * r);
    hull.lineTo(-0.42 * r, 0.34 * r);
    hull.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(hull);

    // Mast and the balance beam with its two pans.
    p.setPen(QPen(Qt::white, qMax(1.0, r / 10), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 0.12 * r), QPointF(0, -0.62 * r));
    p.setPen(QPen(accent, qMax(1.0, r / 10), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-0.5 * r, -0.45 * r), QPointF(0.5 * r, -0.45 * r));
    p.setPen(QPen(accent, qMax(1.0, r / 18)));
    for (int side : {-1, 1}) {
        const qreal x = side * 0.5 * r;
        p.drawLine(QPointF(x, -0.45 * r), QPointF(x - 0.12 * r, -0.2 * r));
        p.drawLine(QPointF(x, -0.45 * r), QPointF(x + 0.12 * r, -0.2 * r));
        QPainterPath pan;
        pan.moveTo(x - 0.16 * r, -0.2 * r);
        pan.quadTo(QPointF(x, -0.04 * r), QPointF(x + 0.16 * r, -0.2 * r));
        p.setBrush(accent);
        p.drawPath(pan);
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(0, -0.62 * r), 0.07 * r, 0.07 * r);
    p.restore();
}

QImage drawBand(const Band &b)
{
    QImage image(b.width, b.height, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient shade(0, 0, 0, b.height);
    shade.setColorAt(0, b.top);
    shade.setColorAt(1, b.bottom);
    p.fillRect(image.rect(), shade);
    // A thin light line under the top edge and a dark one at the bottom, as on raised panels.
    p.fillRect(QRect(0, 0, b.width, 1), b.top.lighter(125));
    p.fillRect(QRect(0, b.height - 1, b.width, 1), b.bottom.darker(130));

    if (b.large) {
        // Soft water lines across the lower part, fading out to the right.
        for (int i = 0; i < 3; ++i) {
            QPainterPath wave;
            const qreal y = b.height - 12 + i * 4;
            wave.moveTo(0, y);
            for (int x = 0; x <= b.width; x += 4)
                wave.lineTo(x, y + 2 * std::sin((x + i * 17) * 2 * M_PI / 60));
            QLinearGradient fade(0, 0, b.width, 0);
            fade.setColorAt(0, QColor(255, 255, 255, 0));
            fade.setColorAt(0.5, QColor(255, 255, 255, 40 - i * 10));
            fade.setColorAt(1, QColor(255, 255, 255, 0));
            p.setPen(QPen(QBrush(fade), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(wave);
        }
        const qreal radius = b.height * 0.36;
        drawMark(p, QPointF(16 + radius, b.height / 2.0), radius, b.accent);
        const int textLeft = int(16 + 2 * radius + 14);
        p.setPen(Qt::white);
        p.setFont(cjkFont(24, true));
        p.drawText(QRect(textLeft, 6, b.width - textLeft, 32), Qt::AlignLeft | Qt::AlignVCenter,
                   kName);
        QFont latin = cjkFont(11, true);
        latin.setLetterSpacing(QFont::AbsoluteSpacing, 4);
        p.setFont(latin);
        p.setPen(b.accent);
        p.drawText(QRect(textLeft + 1, 38, b.width - textLeft, 16),
                   Qt::AlignLeft | Qt::AlignVCenter, kLatin);
    } else {
        // A window's own caption goes at the left; the program's mark and name sit at the right.
        const qreal radius = b.height * 0.38;
        const QFont nameFont = cjkFont(14, true);
        const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(kName);
        QFont latin = cjkFont(9, true);
        latin.setLetterSpacing(QFont::AbsoluteSpacing, 3);
        const int right = b.width - 12;
        const int textLeft = right - nameWidth;
        p.setPen(Qt::white);
        p.setFont(nameFont);
        p.drawText(QRect(textLeft, 3, nameWidth, b.height / 2 + 6),
                   Qt::AlignRight | Qt::AlignVCenter, kName);
        p.setFont(latin);
        p.setPen(b.accent);
        p.drawText(QRect(textLeft, b.height / 2 + 5, nameWidth, b.height / 2 - 8),
                   Qt::AlignRight | Qt::AlignVCenter, kLatin);
        drawMark(p, QPointF(textLeft - 10 - radius, b.height / 2.0), radius, b.accent);
    }
    p.end();
    return image;
}

// The about window's logo: the mark on a rounded tile of the program's blue.
QImage drawLogo(int width, int height, const QColor &accent)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0, QColor(0x2F, 0x6E, 0xBA));
    shade.setColorAt(1, QColor(0x17, 0x3F, 0x78));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 10, 10);
    drawMark(p, QPointF(width / 2.0, height / 2.0), height * 0.4, accent);
    p.end();
    return image;
}

// The customisation service's way from the first talk to the running system: six numbered
// steps with arrows between them, and what the maker builds underneath.
QImage drawServiceSteps(int width, int height, const QColor &band, const QColor &accent)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setPen(band.darker(120));
    p.setFont(cjkFont(16, true));
    p.drawText(QRect(0, 8, width, 26), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("定制开发服务流程"));

    struct Step {
        const char *title;
        const char *text;
    };
    const Step steps[] = {
        {"需求沟通", "了解业务\n明确需求"}, {"方案报价", "设计方案\n评估报价"},
        {"签订合同", "确定功能\n约定工期"}, {"开发实施", "分步开发\n及时沟通"},
        {"测试验收", "全面测试\n客户验收"}, {"交付维护", "上线培训\n长期维护"},
    };
    const int n = int(sizeof steps / sizeof steps[0]);
    const int arrow = 18;
    const int boxWidth = (width - 16 - (n - 1) * arrow) / n;
    const int top = 48, boxHeight = 118;
    for (int i = 0; i < n; ++i) {
        const int x = 8 + i * (boxWidth + arrow);
        const QRectF box(x + 0.5, top + 0.5, boxWidth - 1, boxHeight - 1);
        QLinearGradient shade(0, top, 0, top + boxHeight);
        shade.setColorAt(0, band.lighter(185));
        shade.setColorAt(1, band.lighter(160));
        p.setPen(QPen(band, 1.2));
        p.setBrush(shade);
        p.drawRoundedRect(box, 8, 8);

        const QPointF badge(x + boxWidth / 2.0, top + 22);
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawEllipse(badge, 14, 14);
        p.setPen(Qt::white);
        p.setFont(cjkFont(15, true));
        p.drawText(QRectF(badge.x() - 14, badge.y() - 14, 28, 28), Qt::AlignCenter,
                   QString::number(i + 1));

        p.setPen(band.darker(150));
        p.setFont(cjkFont(14, true));
        p.drawText(QRect(x, top + 42, boxWidth, 22), Qt::AlignHCenter | Qt::AlignVCenter,
                   QString::fromUtf8(steps[i].title));
        p.setPen(QColor(0x44, 0x44, 0x44));
        p.setFont(cjkFont(12, false));
        p.drawText(QRect(x, top + 68, boxWidth, 42), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromUtf8(steps[i].text));

        if (i + 1 < n) {
            const qreal ax = x + boxWidth + 3, ay = top + boxHeight / 2.0;
            QPainterPath head;
            head.moveTo(ax, ay - 7);
            head.lineTo(ax + arrow - 6, ay);
            head.lineTo(ax, ay + 7);
            head.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawPath(head);
        }
    }

    const int lineTop = top + boxHeight + 16;
    p.fillRect(QRect(8, lineTop, width - 16, 1), band.lighter(150));
    p.setPen(band.darker(120));
    p.setFont(cjkFont(13, true));
    p.drawText(QRect(0, lineTop + 8, width, 22), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("行业相关软件工具研发 · ERP系统 · 网站建设 · 系统集成"));
    p.end();
    return image;
}

bool save(const QImage &image, const QDir &out, const char *file)
{
    const QString path = out.filePath(QString::fromLatin1(file));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "gen_title_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_title_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "gen_title_pictures: cannot create %s\n", argv[1]);
        return 1;
    }
    const QColor gold(0xF2, 0xC1, 0x4E);
    const Band bands[] = {
        {"login.png", 420, 64, QColor(0x2B, 0x64, 0xAE), QColor(0x17, 0x3F, 0x78), gold, true},
        {"billtop.png", 360, 44, QColor(0x2F, 0x6E, 0xBA), QColor(0x1D, 0x4C, 0x8A), gold, false},
        {"querytop.png", 360, 44, QColor(0x2A, 0x8A, 0x80), QColor(0x1A, 0x62, 0x5C), gold, false},
        {"basetop.png", 360, 44, QColor(0x5B, 0x62, 0xA8), QColor(0x3C, 0x41, 0x7E), gold, false},
    };
    for (const Band &b : bands) {
        if (!save(drawBand(b), out, b.file))
            return 1;
    }
    if (!save(drawLogo(82, 66, gold), out, "aboutlogo.png") ||
        !save(drawServiceSteps(597, 230, QColor(0x2F, 0x6E, 0xBA), gold), out, "liucheng.png"))
        return 1;
    return 0;
}
