/*
 * Draws the program's icon and the model icons with QPainter, one pixmap per size in kSizes, so Qt
 * can pick the closest size for each screen. Both kinds of icon share the four slanted colour bars
 * from drawStripes, clipped to their own rounded outline. ProgramIcon builds its icon once and
 * returns the cached copy after that. ModelIcon draws all sizes again on every call.
 * ProgramIconImage paints into a QImage, so it also works where only images are wanted.
 */
#include "shell/program_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstring>

namespace quib {

namespace {

// Each icon gets one pixmap for every entry; adding a size here adds it to both kinds of icon.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 96, 128};

// The four colour bars across the corner of the case.
void drawStripes(QPainter& p, int size) {
    const QColor colours[] = {QColor(220, 30, 30), QColor(240, 200, 0), QColor(30, 170, 60),
                              QColor(0, 160, 220)};
    // Each bar is a tenth of the icon wide and slants up and to the right. Bar i starts at 0.55 *
    // size + i * w along the bottom and rises to 0.55 * size from the top. At size 32 the first
    // bar spans x 17.6 to 20.8 at the bottom, shifted 14.4 to the right at its top.
    const double w = size / 10.0;
    p.save();
    // Parts of the bars that run past the right edge are cut off here, on top of any clip the
    // caller has already set.
    p.setClipRect(QRectF(0, 0, size, size));
    for (int i = 0; i < 4; ++i) {
        QPainterPath band;
        const double x = size * 0.55 + i * w;
        band.moveTo(x, size);
        band.lineTo(x + w, size);
        band.lineTo(x + w + size * 0.45, size * 0.55);
        band.lineTo(x + size * 0.45, size * 0.55);
        band.closeSubpath();
        p.fillPath(band, colours[i]);
    }
    p.restore();
}

struct ModelLook {
    QColor body;
    QColor text;
    const char* label;
};

// Model128 and ModelPentagon share one look. Any model not listed falls to the default and shows
// "?".
ModelLook lookOf(MachineModel model) {
    switch (model) {
    case Model48K: return {QColor(30, 30, 30), QColor(235, 235, 235), "48"};
    case ModelPlus: return {QColor(20, 20, 20), QColor(235, 235, 235), "+"};
    case Model128:
    case ModelPentagon: return {QColor(20, 20, 20), QColor(255, 90, 70), "128"};
    case ModelPlus2: return {QColor(150, 150, 155), QColor(20, 20, 20), "+2"};
    case ModelPlus2A: return {QColor(20, 20, 20), QColor(120, 200, 255), "2A"};
    case ModelPlus3: return {QColor(20, 20, 20), QColor(255, 220, 60), "+3"};
    default: break;
    }
    return {QColor(20, 20, 20), Qt::white, "?"};
}

QPixmap drawModel(MachineModel model, int size) {
    const ModelLook look = lookOf(model);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The case fills the middle 70% of the height. The 0.5 offsets put the 1-pixel outline on
    // pixel centres, which keeps it sharp when antialiased.
    const QRectF body(0.5, size * 0.15 + 0.5, size - 1.0, size * 0.7);
    QPainterPath outline;
    outline.addRoundedRect(body, size / 10.0, size / 10.0);
    p.fillPath(outline, look.body);
    // Clipping to the outline keeps the stripes inside the rounded case. It is switched off again
    // before the outline is stroked over the edge.
    p.setClipPath(outline);
    drawStripes(p, size);
    p.setClipping(false);
    p.setPen(QPen(QColor(0, 0, 0, 160), 1.0));
    p.drawPath(outline);

    QFont font("DejaVu Sans");
    font.setBold(true);
    // Three-character labels ("128") get 0.38 of the size, shorter ones 0.5, and no label is
    // smaller than 7 px. At size 16, "128" works out to 6 and is raised to 7, while "+2" gets 8.
    font.setPixelSize(qMax(7, int(size * (std::strlen(look.label) > 2 ? 0.38 : 0.5))));
    font.setStyleStrategy(QFont::PreferAntialias);
    p.setFont(font);
    p.setPen(look.text);
    // The text box covers only the left 80% of the width, which keeps the label clear of most of
    // the stripes in the right corner.
    p.drawText(QRectF(0, size * 0.15, size * 0.8, size * 0.6), Qt::AlignCenter,
               QString::fromLatin1(look.label));
    return pixmap;
}

} // namespace

QImage ProgramIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath wedge;
    wedge.addRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 6.0, size / 6.0);
    p.fillPath(wedge, QColor(25, 25, 25));
    p.setClipPath(wedge);
    drawStripes(p, size);
    p.setClipping(false);
    // A row of keys along the top.
    const double key = size / 8.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    // Four keys, each an eighth of the size, placed 1.6 keys apart. At size 64 they start at x
    // 8.96, 21.76, 34.56 and 47.36.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(size * 0.14 + i * key * 1.6, size * 0.18, key, key), key / 4,
                          key / 4);
    return image;
}

QIcon ProgramIcon() {
    // A function-local static is built once, on the first call, and its initialisation is
    // thread-safe. Later calls return that same icon.
    static const QIcon icon = [] {
        QIcon i;
        for (int size : kSizes) i.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
        return i;
    }();
    return icon;
}

QIcon ModelIcon(MachineModel model) {
    QIcon icon;
    for (int size : kSizes) icon.addPixmap(drawModel(model, size));
    return icon;
}

} // namespace quib
