/*
 * Draws a picture of the Spectrum keyboard for the help pages. Keys named in kSpecial are drawn
 * grey with their PC key beneath them, and all other keys carry a large legend meaning the same
 * key on the PC. The picture is laid out in fixed logical units and rendered at the requested
 * scale.
 */
#include "shell/dialogs/keyboard_picture.h"

#include <QPainter>
#include <QPainterPath>

namespace quib {

namespace {

struct SpecialKey {
    const char* spectrum;
    const char* pc;
};

// Only these four keys get a grey face and a PC hint; every other key is treated as the same key
// on the PC.
constexpr SpecialKey kSpecial[] = {{"ENTER", "Enter"},
                                   {"CAPS SHIFT", "Left Shift"},
                                   {"SYMBOL SHIFT", "Right Shift"},
                                   {"BREAK SPACE", "Space"}};

const char* pcKeyOf(const QString& key) {
    for (const SpecialKey& s : kSpecial)
        if (key == QLatin1String(s.spectrum)) return s.pc;
    // Returns null for an ordinary key, and the drawing code uses that to choose the plain style.
    return nullptr;
}

} // namespace

QImage KeyboardPicture(qreal scale) {
    const QStringList rows[4] = {
        QStringLiteral("1 2 3 4 5 6 7 8 9 0").split(u' '),
        QStringLiteral("Q W E R T Y U I O P").split(u' '),
        QStringLiteral("A S D F G H J K L").split(u' ') << QStringLiteral("ENTER"),
        QStringList{QStringLiteral("CAPS SHIFT")} << QStringLiteral("Z X C V B N M").split(u' ')
                                                  << QStringLiteral("SYMBOL SHIFT")
                                                  << QStringLiteral("BREAK SPACE"),
    };
    // Each key takes 56 units plus an 8-unit gap, so a 64-unit step; a row of ten keys starting at
    // x = 56 ends at 688, inside the 712-unit width.
    const int width = 712, height = 250, key = 56, gap = 8;
    QImage image(QSize(width, height) * scale, QImage::Format_ARGB32_Premultiplied);
    // The image has scale times as many pixels, 1424 × 500 at scale 2, and setting the ratio makes
    // it lay out at 712 × 250.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(32, 32, 32));
    p.drawRoundedRect(QRectF(0, 0, width, height), 10, 10);
    const QColor stripes[] = {QColor(215, 0, 0), QColor(240, 200, 0), QColor(0, 170, 0),
                              QColor(0, 170, 220)};
    for (int i = 0; i < 4; ++i) {
        QPainterPath band;
        // Four slanted bands, each shifted 18 units to the right of the one before, leaning 20
        // units to the right over 18 units of height near the bottom-right corner.
        band.moveTo(612 + i * 18, 246);
        band.lineTo(630 + i * 18, 246);
        band.lineTo(650 + i * 18, 228);
        band.lineTo(632 + i * 18, 228);
        band.closeSubpath();
        p.fillPath(band, stripes[i]);
    }
    QFont small;
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(224, 224, 224));
    p.drawText(QRectF(14, 226, 540, 22), Qt::AlignVCenter,
               QStringLiteral("Grey keys: the PC key is named below. Letters and digits: the "
                              "same key."));
    for (int r = 0; r < 4; ++r) {
        // Each row starts 14 units further right than the one above it. Rows are 53 units apart,
        // so the last row ends at 171 + 44 = 215, above the caption at 226.
        int x = 14 + r * 14;
        const int y = 12 + r * 53;
        for (const QString& name : rows[r]) {
            const char* pc = pcKeyOf(name);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(pc ? QColor(200, 200, 200) : QColor(235, 235, 235));
            p.drawRoundedRect(QRectF(x, y, key, 44), 5, 5);
            p.setPen(Qt::black);
            QFont legend;
            legend.setBold(true);
            if (!pc) {
                legend.setPixelSize(20);
                p.setFont(legend);
                p.drawText(QRectF(x, y, key, 44), Qt::AlignCenter, name);
            } else {
                legend.setPixelSize(10);
                p.setFont(legend);
                p.drawText(QRectF(x, y + 3, key, 26), Qt::AlignHCenter | Qt::AlignTop,
                           name.split(u' ').join(u'\n'));
                QFont hint;
                hint.setPixelSize(8);
                p.setFont(hint);
                p.setPen(QColor(40, 40, 140));
                p.drawText(QRectF(x, y + 30, key, 13), Qt::AlignCenter, QLatin1String(pc));
            }
            x += key + gap;
        }
    }
    return image;
}

} // namespace quib
