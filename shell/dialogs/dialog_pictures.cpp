/*
 * Draws each picture as a function over a small coordinate grid and wraps it in a QIconEngine, so
 * Qt gets the icon painted afresh at whatever size it asks for instead of a scaled bitmap. drawn()
 * pairs a drawing with its grid; DrawnIcon maps that grid onto the target rectangle, dims disabled
 * icons, and makes pixmaps by painting onto a transparent one. The shared pieces (stripes,
 * machine, floppy, speaker) are plain functions reused by the badge, toolbar and Options page
 * icons. Each public function captures its choice by value in the drawing it returns.
 */
#include "shell/dialogs/dialog_pictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTransform>
#include <functional>

namespace quib {

namespace {

using Painter = std::function<void(QPainter&)>; // draws on a grid, 16 x 16 unless told

// Renders the drawing at the size and scale each use asks for.
class DrawnIcon : public QIconEngine {
  public:
    // `grid` is the drawing's coordinate space: 16 x 16 unless a caller such as ModelBadge passes
    // its own.
    explicit DrawnIcon(Painter draw, QSizeF grid = {16, 16})
        : draw_(std::move(draw)), grid_(grid) {}
    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // save and restore give the caller back its transform, hints, pen and opacity after the
        // drawing has changed them.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->translate(rect.topLeft());
        // Maps grid units onto the rectangle, each axis on its own: a 32 x 32 rect on a 16 x 16
        // grid scales by 2, and a 25 x 15 badge drawn into 50 x 30 also scales by 2.
        p->scale(rect.width() / grid_.width(), rect.height() / grid_.height());
        // A disabled icon is the same drawing at 45 % opacity; the other modes and the state draw
        // the same picture.
        if (mode == QIcon::Disabled) p->setOpacity(0.45);
        draw_(*p);
        p->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        // A new QPixmap's contents are undefined, so it is filled first; whatever the drawing
        // leaves untouched stays transparent.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    // Qt calls clone when it needs an engine of its own; the copy carries the same drawing
    // function and grid.
    QIconEngine* clone() const override { return new DrawnIcon(draw_, grid_); }

  private:
    Painter draw_;
    QSizeF grid_;
};

// QIcon takes ownership of the engine, so nothing here deletes it.
QIcon drawn(Painter draw, QSizeF grid = {16, 16}) {
    return QIcon(new DrawnIcon(std::move(draw), grid));
}

// The four stripes of the Spectrum's corner flash.
void stripes(QPainter& p, QRectF box) {
    static const QColor colours[] = {QColor(215, 0, 0), QColor(240, 200, 0), QColor(0, 170, 0),
                                     QColor(0, 170, 220)};
    // Each band is an eighth of the box wide, and the four start 35 % in, so together they cover
    // half the width at the bottom. Example: in machine() the box is 8 x 2, so w = 1 and the bands
    // start at 9.3, 10.3, 11.3 and 12.3.
    const qreal w = box.width() / 8;
    for (int i = 0; i < 4; ++i) {
        QPainterPath band;
        const qreal x = box.left() + box.width() * 0.35 + i * w;
        // Bottom-left, bottom-right, then the top edge shifted right by 0.6 of the box height,
        // giving a leaning parallelogram. For the 8 x 2 box the last top-right corner is 12.3 + 1
        // + 1.2 = 14.5, which is the box's right edge.
        band.moveTo(x, box.bottom());
        band.lineTo(x + w, box.bottom());
        band.lineTo(x + w + box.height() * 0.6, box.top());
        band.lineTo(x + box.height() * 0.6, box.top());
        band.closeSubpath();
        p.fillPath(band, colours[i]);
    }
}

// A computer body with its keys: grey for the +2, black for the others; the
// 128 adds its red stripe, the +2 family a tape deck, the +3 a disk slot.
void machine(QPainter& p, MachineModel model) {
    // Only ModelPlus2 takes the grey body; every other value draws black.
    const bool grey = model == ModelPlus2;
    const QColor body = grey ? QColor(70, 70, 75) : QColor(25, 25, 25);
    // Pen widths are in grid units, so outlines thicken as the icon grows.
    p.setPen(QPen(QColor(0, 0, 0), 0.6));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(0.5, 4.5, 15, 9), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    // The 48K's keys are drawn darker than those of the other models.
    p.setBrush(model == Model48K ? QColor(150, 150, 160) : QColor(200, 200, 200));
    // Three rows of six keys, 1.6 units apart: x runs from 1.6 to 10.6 and y from 8.0 to 12.1,
    // which leaves room on the right from 11.2 for the deck or slot.
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 6; ++k) p.drawRect(QRectF(1.6 + k * 1.6, 8.0 + row * 1.6, 1.0, 0.9));
    if (model == ModelPlus2 || model == ModelPlus2A) {
        p.setBrush(QColor(15, 15, 15));
        p.drawRect(QRectF(11.2, 8.0, 3.6, 4.0)); // tape deck
    } else if (model == ModelPlus3) {
        p.setBrush(QColor(15, 15, 15));
        p.drawRect(QRectF(11.2, 8.6, 3.6, 1.2)); // disk slot
    }
    stripes(p, QRectF(6.5, 5.2, 8, 2));
    // This range test depends on the order of MachineModel's values: it holds from Model128 up to
    // ModelPlus2, excluding ModelPlus2.
    if (model >= Model128 && model < ModelPlus2) {
        p.setPen(QPen(QColor(230, 0, 0), 0.9));
        p.drawLine(QPointF(1.5, 6.2), QPointF(5.0, 6.2)); // the 128's red stripe
    }
}

// A floppy disk, blue with its shutter and label.
void floppy(QPainter& p) {
    // Blue body, then the light metal shutter across the top, then the white label near the
    // bottom, each drawn over the last.
    p.setPen(QPen(QColor(40, 40, 40), 0.8));
    p.setBrush(QColor(40, 80, 170));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(QColor(220, 220, 225));
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 9, 9, 5.5));
}

// A speaker with sound waves, or silenced with a red cross.
void speaker(QPainter& p, bool sounding) {
    p.setPen(QPen(QColor(40, 40, 40), 0.8));
    p.setBrush(QColor(60, 60, 60));
    QPainterPath cone;
    cone.moveTo(1.5, 6);
    cone.lineTo(4.5, 6);
    cone.lineTo(8.5, 2);
    cone.lineTo(8.5, 14);
    cone.lineTo(4.5, 10);
    cone.lineTo(1.5, 10);
    cone.closeSubpath();
    p.drawPath(cone);
    p.setBrush(Qt::NoBrush);
    if (sounding) {
        p.setPen(QPen(QColor(30, 110, 200), 1.1));
        // Qt arc angles are sixteenths of a degree, counted counter-clockwise from 3 o'clock. Both
        // arcs run from -50 to +50 degrees and face right, the second one larger and farther out.
        p.drawArc(QRectF(7, 5, 5, 6), -50 * 16, 100 * 16);
        p.drawArc(QRectF(6, 2.5, 9, 11), -50 * 16, 100 * 16);
    } else {
        // Round caps soften the ends of the cross's two strokes.
        p.setPen(QPen(QColor(210, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
        p.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
    }
}

} // namespace

QIcon ModelBadge(MachineModel model) {
    return drawn(
        [model](QPainter& p) {
            // The Pentagon is drawn as the 128, grey test included.
            const MachineModel shown = model == ModelPentagon ? Model128 : model;
            const bool grey = shown == ModelPlus2;
            p.setPen(QPen(QColor(0, 0, 0), 0.6));
            p.setBrush(grey ? QColor(150, 150, 155) : QColor(25, 25, 25));
            // Coordinates here are on the badge's own 25 x 15 grid, passed to drawn() below.
            p.drawRoundedRect(QRectF(0.5, 0.5, 24, 14), 2, 2);
            stripes(p, QRectF(14, 10.5, 10, 3.5));
            QFont f;
            f.setBold(true);
            // Font pixel sizes are in grid units too, because the painter is already scaled: 9 of
            // the badge's 15 units.
            f.setPixelSize(9);
            f.setStyleStrategy(QFont::PreferAntialias);
            p.setFont(f);
            p.setPen(grey ? QColor(15, 15, 15) : QColor(245, 245, 245));
            // The text is centred in the top 11.5 units, which leaves the stripes their strip at
            // the bottom right.
            p.drawText(QRectF(0.5, 0, 24, 11.5), Qt::AlignCenter, ModelBadgeText(shown));
        },
        {kModelBadgeSize.width(), kModelBadgeSize.height()});
}

QString ModelBadgeText(MachineModel model) {
    switch (model) {
    case Model48K: return QStringLiteral("48K");
    case ModelPlus: return QStringLiteral("+");
    case Model128:
    case ModelPentagon: return QStringLiteral("128");
    case ModelPlus2: return QStringLiteral("+2");
    case ModelPlus2A: return QStringLiteral("+2A");
    case ModelPlus3: return QStringLiteral("+3");
    // Any other value gives an empty string, and the badge then shows no text.
    default: return {};
    }
}

QIcon OptionsPageIcon(PagePicture page) {
    return drawn([page](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 0.8));
        switch (page) {
        case PagePicture::General: // a gear of sliders
            p.setBrush(QColor(120, 140, 200));
            p.drawRoundedRect(QRectF(1, 1, 14, 14), 2, 2);
            p.setBrush(Qt::white);
            for (int i = 0; i < 3; ++i) {
                p.drawLine(QPointF(3, 4 + i * 4), QPointF(13, 4 + i * 4));
                // Each slider's knob sits 3 units further right than the one above: at x 5, 8 and
                // 11 on y 4, 8 and 12.
                p.drawEllipse(QPointF(5 + i * 3, 4 + i * 4), 1.4, 1.4);
            }
            break;
        case PagePicture::File: floppy(p); break;
        case PagePicture::Hardware: machine(p, Model48K); break;
        case PagePicture::Z80: // a chip
            p.setBrush(QColor(30, 30, 30));
            p.drawRect(QRectF(4, 1.5, 8, 13));
            for (int i = 0; i < 5; ++i) {
                p.drawLine(QPointF(1.5, 3 + i * 2.5), QPointF(4, 3 + i * 2.5));
                p.drawLine(QPointF(12, 3 + i * 2.5), QPointF(14.5, 3 + i * 2.5));
            }
            // White pen for the label. The braces keep the QFont's declaration from being jumped
            // over by the later case labels, which C++ does not allow.
            p.setPen(Qt::white);
            {
                QFont f;
                f.setPixelSize(4);
                f.setBold(true);
                p.setFont(f);
                p.drawText(QRectF(4, 1.5, 8, 13), Qt::AlignCenter, QStringLiteral("Z80"));
            }
            break;
        case PagePicture::Display: // a monitor with the stripes
            p.setBrush(QColor(60, 60, 60));
            p.drawRoundedRect(QRectF(1, 1.5, 14, 10), 1, 1);
            p.setBrush(QColor(230, 230, 230));
            p.drawRect(QRectF(2.5, 3, 11, 7));
            stripes(p, QRectF(3, 6.5, 10, 3));
            p.setBrush(QColor(60, 60, 60));
            p.drawRect(QRectF(5, 12, 6, 2.5));
            break;
        case PagePicture::Sound: speaker(p, true); break;
        case PagePicture::Keyboard:
            p.setBrush(QColor(30, 30, 30));
            p.drawRoundedRect(QRectF(0.5, 4, 15, 9), 1, 1);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(210, 210, 210));
            for (int row = 0; row < 3; ++row)
                for (int k = 0; k < 6; ++k)
                    p.drawRect(QRectF(1.8 + k * 2.2, 5.3 + row * 2.4, 1.5, 1.5));
            break;
        case PagePicture::Joystick:
            p.setBrush(QColor(40, 40, 40));
            p.drawRoundedRect(QRectF(2, 11, 12, 4), 1.5, 1.5);
            p.setPen(QPen(QColor(40, 40, 40), 1.6));
            // The stick runs from the base up to the ball drawn over its top.
            p.drawLine(QPointF(8, 11), QPointF(8, 4.5));
            p.setPen(QPen(QColor(0, 0, 0), 0.6));
            p.setBrush(QColor(210, 20, 20));
            p.drawEllipse(QPointF(8, 3.5), 2.5, 2.5);
            p.drawEllipse(QPointF(12, 10.5), 1.1, 1.1);
            break;
        }
    });
}

QIcon ToolbarIcon(ToolbarPicture picture) {
    return drawn([picture](QPainter& p) {
        // The default outline pen for each case; Reset replaces it with its own.
        const QPen outline(QColor(40, 40, 40), 0.8);
        p.setPen(outline);
        switch (picture) {
        case ToolbarPicture::Reset: { // a round arrow
            p.setBrush(Qt::NoBrush);
            // A flat cap ends the stroke square, so it stops cleanly at the arrowhead.
            p.setPen(QPen(QColor(180, 30, 30), 2.0, Qt::SolidLine, Qt::FlatCap));
            // The arc starts at 100 degrees and runs 290 degrees counter-clockwise to 390 (30)
            // degrees. That leaves a 70-degree gap at the top right, where the arrowhead sits.
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(180, 30, 30));
            p.drawPolygon(QPolygonF({{4.2, 0.6}, {9.4, 2.9}, {4.6, 6.4}}));
            break;
        }
        case ToolbarPicture::Open: // an open folder
            p.setBrush(QColor(215, 170, 40));
            p.drawRect(QRectF(1.5, 3.5, 11, 10));
            p.drawRect(QRectF(1.5, 2.5, 5, 1));
            p.setBrush(QColor(250, 215, 90));
            p.drawPolygon(QPolygonF({{3.5, 7.5}, {15, 7.5}, {12.5, 13.5}, {1.5, 13.5}}));
            break;
        case ToolbarPicture::Save: floppy(p); break;
        case ToolbarPicture::Options: { // a cog
            QPainterPath cog;
            // Eight teeth 45 degrees apart. Before rotation about the centre (8, 8), each tooth is
            // a 2.8-wide rectangle reaching from 7.5 to 4 units above the centre.
            for (int i = 0; i < 8; ++i) {
                QTransform turn;
                turn.translate(8, 8);
                turn.rotate(i * 45.0);
                QPainterPath tooth;
                tooth.addRect(QRectF(-1.4, -7.5, 2.8, 3.5));
                cog.addPath(turn.map(tooth));
            }
            // The body's radius of 5.2 overlaps the teeth's inner ends at 4. Without simplified(),
            // the path's odd-even fill would leave those overlaps empty and the pen would stroke
            // the hidden edges.
            cog.addEllipse(QPointF(8, 8), 5.2, 5.2);
            p.setBrush(QColor(120, 125, 135));
            p.drawPath(cog.simplified());
            p.setBrush(QColor(235, 235, 235));
            // The light centre hole is painted over the body, not cut out of it.
            p.drawEllipse(QPointF(8, 8), 2.0, 2.0);
            break;
        }
        case ToolbarPicture::FullScreen: { // a screen with arrows to its corners
            p.setBrush(QColor(230, 235, 245));
            p.drawRect(QRectF(0.5, 1.5, 15, 13));
            p.setPen(QPen(QColor(30, 80, 170), 1.2));
            const QPointF c(8, 8);
            for (QPointF corner :
                 {QPointF(3, 4), QPointF(13, 4), QPointF(3, 12), QPointF(13, 12)}) {
                // Example: for corner (3, 4), the shaft runs from (8, 8) + (-5, -4) * 0.35 =
                // (6.25, 6.6) out to the corner.
                p.drawLine(c + (corner - c) * 0.35, corner);
                // The two head strokes point back toward the centre along each axis: at (3, 4)
                // they go to (5.2, 4) and (3, 6.2).
                const QPointF along((corner.x() < 8 ? 2.2 : -2.2), 0),
                    down(0, corner.y() < 8 ? 2.2 : -2.2);
                p.drawLine(corner, corner + along);
                p.drawLine(corner, corner + down);
            }
            break;
        }
        // Each Pause picture shows what a press will do, not the current state.
        case ToolbarPicture::PauseRunning: // two bars: press to pause
            p.setBrush(QColor(50, 90, 180));
            p.drawRect(QRectF(3.5, 2.5, 3.5, 11));
            p.drawRect(QRectF(9, 2.5, 3.5, 11));
            break;
        case ToolbarPicture::PausePaused: // a play arrow: press to go on
            p.setBrush(QColor(40, 160, 60));
            p.drawPolygon(QPolygonF({{4, 2}, {13.5, 8}, {4, 14}}));
            break;
        case ToolbarPicture::SoundOff: speaker(p, false); break;
        case ToolbarPicture::SoundOn: speaker(p, true); break;
        }
    });
}

QIcon TipBulbIcon() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(QColor(120, 90, 0), 0.6));
        p.setBrush(QColor(255, 225, 60));
        // The glass, then its neck, then the grey screw base with two thread lines.
        p.drawEllipse(QRectF(3.5, 0.8, 9, 9));
        p.drawRect(QRectF(6, 9, 4, 2.5));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(6, 11.5, 4, 2.8));
        p.setPen(QPen(QColor(120, 90, 0), 0.5));
        p.drawLine(QPointF(6, 12.4), QPointF(10, 12.4));
        p.drawLine(QPointF(6, 13.4), QPointF(10, 13.4));
        p.setPen(QPen(Qt::white, 0.9));
        // A short white arc in the upper left of the glass serves as a highlight.
        p.drawArc(QRectF(5.2, 2.5, 4, 4), 100 * 16, 80 * 16);
    });
}

QIcon RomChipIcon() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(QColor(20, 20, 20), 0.6));
        p.setBrush(QColor(30, 30, 30));
        p.drawRect(QRectF(3, 2, 10, 12));
        for (int i = 0; i < 5; ++i) {
            p.drawLine(QPointF(1, 3.5 + i * 2.2), QPointF(3, 3.5 + i * 2.2));
            p.drawLine(QPointF(13, 3.5 + i * 2.2), QPointF(15, 3.5 + i * 2.2));
        }
        p.setBrush(QColor(200, 200, 200));
        // A light dot marks one corner of the chip.
        p.drawEllipse(QPointF(5, 4), 0.8, 0.8);
    });
}

QIcon TrademarkIcon() {
    // The stripes are drawn over the full width of the grid, in a 10-unit-high box.
    return drawn([](QPainter& p) { stripes(p, QRectF(0, 3, 16, 10)); });
}

QIcon HelpBookIcon() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(QColor(20, 40, 100), 0.8));
        p.setBrush(QColor(50, 90, 190));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 12, 9.5, 2.5));
        p.setPen(Qt::white);
        QFont f;
        f.setBold(true);
        f.setPixelSize(9);
        p.setFont(f);
        // The question mark is centred above the white band at the foot of the book.
        p.drawText(QRectF(2.5, 1.5, 11, 10), Qt::AlignCenter, QStringLiteral("?"));
    });
}

} // namespace quib
