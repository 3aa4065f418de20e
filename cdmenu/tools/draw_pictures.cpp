// Draws the program's pictures at build time: the "sensation" picture and the icon.
// Usage: cdmenu_draw_pictures OUTPUT_FOLDER

#include <QConicalGradient>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

// Used in order, one colour per stripe of drawDisc's loop, which reads exactly these four.
const QColor kStripes[] = {QColor(216, 0, 0), QColor(255, 216, 0), QColor(0, 192, 0),
                           QColor(0, 192, 216)};

// A compact disc: silver with a rainbow sheen, the four stripes across it, and the hole.
void drawDisc(QPainter& p, QPointF centre, qreal radius) {
    // The clip path, pen and brush set below would otherwise stay on the painter for the caller's
    // later drawing.
    p.save();
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    QPainterPath hole;
    hole.addEllipse(centre, radius * 0.16, radius * 0.16);
    // Filling the ring rather than the full disc leaves the hole unpainted, so the sky shows
    // through on the sensation picture and transparency on the icon.
    const QPainterPath ring = disc.subtracted(hole);

    QRadialGradient silver(centre, radius);
    silver.setColorAt(0.0, QColor(250, 250, 250));
    silver.setColorAt(0.7, QColor(200, 204, 212));
    silver.setColorAt(1.0, QColor(150, 156, 170));
    p.fillPath(ring, silver);

    // The sheen starts at 30 degrees and has two coloured bands half a turn apart (0.08–0.28 and
    // 0.58–0.78) with alpha 110. It is clear elsewhere, so the silver shows between the bands.
    QConicalGradient sheen(centre, 30);
    const QColor clear(255, 255, 255, 0);
    sheen.setColorAt(0.00, clear);
    sheen.setColorAt(0.08, QColor(255, 80, 200, 110));
    sheen.setColorAt(0.14, QColor(80, 200, 255, 110));
    sheen.setColorAt(0.20, QColor(255, 255, 120, 110));
    sheen.setColorAt(0.28, clear);
    sheen.setColorAt(0.50, clear);
    sheen.setColorAt(0.58, QColor(255, 80, 200, 110));
    sheen.setColorAt(0.64, QColor(80, 200, 255, 110));
    sheen.setColorAt(0.70, QColor(255, 255, 120, 110));
    sheen.setColorAt(0.78, clear);
    sheen.setColorAt(1.00, clear);
    p.fillPath(ring, sheen);

    // With the clip set, the stripe polygons, which overhang the disc, are cut off at its rim and
    // at the hole.
    p.setClipPath(ring);
    const qreal w = radius * 0.16;
    for (int i = 0; i < 4; ++i) {
        // Stripes are as wide as the hole's radius and sit side by side, starting 0.55·radius left
        // of centre. Each is a parallelogram from the bottom edge up to 0.2·radius above centre,
        // leaning 1.2·radius to the right. For radius 58, w = 9.28 and the first stripe starts at
        // x = 88 − 31.9 = 56.1.
        const qreal x = centre.x() - radius * 0.55 + i * w;
        QPolygonF stripe;
        stripe << QPointF(x, centre.y() + radius) << QPointF(x + w, centre.y() + radius)
               << QPointF(x + w + radius * 1.2, centre.y() - radius * 0.2)
               << QPointF(x + radius * 1.2, centre.y() - radius * 0.2);
        p.setPen(Qt::NoPen);
        p.setBrush(kStripes[i]);
        p.drawPolygon(stripe);
    }
    p.setClipping(false);

    p.setBrush(Qt::NoBrush);
    // Outline widths scale with the disc: radius 58 gives a 1.45-pixel rim, and the icon's radius
    // 30 gives 0.75.
    p.setPen(QPen(QColor(90, 90, 110), radius / 40.0));
    p.drawEllipse(centre, radius, radius);
    p.drawEllipse(centre, radius * 0.16, radius * 0.16);
    p.setPen(QPen(QColor(160, 160, 175), radius / 60.0));
    p.drawEllipse(centre, radius * 0.34, radius * 0.34);
    p.restore();
}

// Draws the coin's edge as a 3-pixel band (a rectangle plus the lower ellipse moved down 3), then
// the gold face on top. Coins drawn 4 pixels higher therefore cover all but a sliver of the ones
// below.
void drawCoin(QPainter& p, QPointF centre, qreal rx, qreal ry) {
    p.setPen(QPen(QColor(140, 90, 0), 1));
    p.setBrush(QColor(200, 150, 20));
    p.drawRect(QRectF(centre.x() - rx, centre.y(), 2 * rx, 3));
    p.drawEllipse(QRectF(centre.x() - rx, centre.y() + 3 - ry, 2 * rx, 2 * ry));
    QRadialGradient gold(centre, rx);
    gold.setColorAt(0, QColor(255, 235, 120));
    gold.setColorAt(1, QColor(225, 170, 30));
    p.setBrush(gold);
    p.drawEllipse(QRectF(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry));
}

QImage drawSensation() {
    // RGB32 has no alpha; the sky gradient below fills every pixel.
    QImage image(176, 250, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 250);
    sky.setColorAt(0, QColor(16, 16, 72));
    sky.setColorAt(1, QColor(72, 16, 88));
    p.fillRect(image.rect(), sky);

    // A few stars.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 220));
    const QPointF stars[] = {{14, 52}, {160, 40}, {30, 150}, {150, 160}, {100, 48},
                             {60, 44}, {168, 96}, {10, 100}, {120, 178}, {22, 190}};
    for (const QPointF& s : stars) p.drawEllipse(s, 1.2, 1.2);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setStyleHint(QFont::SansSerif);
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(120, 0, 0));
    // The dark red copy, 2 pixels right and down, is the shadow; the yellow copy drawn after it
    // lies on top.
    p.drawText(QRectF(2, 8, 176, 32), Qt::AlignHCenter, QStringLiteral("СЕНСАЦИЯ!"));
    p.setPen(QColor(255, 224, 32));
    p.drawText(QRectF(0, 6, 176, 32), Qt::AlignHCenter, QStringLiteral("СЕНСАЦИЯ!"));

    drawDisc(p, QPointF(88, 112), 58);

    // The price of it all, in a pile.
    for (int i = 0; i < 7; ++i) drawCoin(p, QPointF(40, 224 - i * 4), 16, 6);
    for (int i = 0; i < 4; ++i) drawCoin(p, QPointF(76, 228 - i * 4), 16, 6);
    for (int i = 0; i < 9; ++i) drawCoin(p, QPointF(112, 226 - i * 4), 16, 6);
    for (int i = 0; i < 5; ++i) drawCoin(p, QPointF(146, 230 - i * 4), 16, 6);

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setStyleHint(QFont::SansSerif);
    small.setPixelSize(10);
    small.setBold(true);
    p.setFont(small);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRectF(0, 172, 176, 14), Qt::AlignHCenter, QStringLiteral("ZX Sunduk CD-ROM"));
    p.end();
    return image;
}

QImage drawIcon() {
    // Premultiplied ARGB filled with transparent, so that everything outside the disc, and the
    // hole, stays see-through in the saved icon.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Radius 30 in a 64-pixel square leaves a 2-pixel margin for the rim's pen.
    drawDisc(p, QPointF(32, 32), 30);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // A QGuiApplication has to exist before fonts can be used to draw the title.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // The || short-circuits, so the icon is not drawn when the first picture fails to save. Exit
    // code 2 means bad usage and 1 means a file error.
    if (!drawSensation().save(out.filePath(QStringLiteral("sensation.png"))) ||
        !drawIcon().save(out.filePath(QStringLiteral("cdmenu.png")))) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
