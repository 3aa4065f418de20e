/*
 * Maps a browser entry type byte to one row of an eight-row table of looks, then paints that look
 * at 16, 32 and 48 pixels into one QIcon; the same row gives the type text. lookIndex folds header
 * types 0-3 onto rows 0-3, three TapeEntryType values onto rows 5-7 and every other byte onto row
 * 4, so both public functions stay inside the table. draw lays each picture out on a 16-unit grid
 * scaled to the pixmap's side, so all sizes show the same picture.
 */
#include "shell/dialogs/tape_type_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "host/tape_browser_entry.h"

namespace quib {

namespace {

enum class Glyph { Letter, Folder, Wave };

// One table row: the type text, which of three pictures to draw, the letter shown by the Letter
// picture (empty for the others) and the colour as ARGB.
struct TypeLook {
    const char* text;
    Glyph glyph;
    const char* letter;
    QRgb colour;
};

// Index by the browser's icon numbers 0-7.
constexpr TypeLook kLooks[] = {
    {"Program", Glyph::Letter, "P", 0xff2060c0},
    {"Number Array", Glyph::Letter, "N", 0xff208040},
    {"Character Array", Glyph::Letter, "$", 0xff108080},
    {"Code File", Glyph::Letter, "C", 0xffb03030},
    {"Data Block", Glyph::Letter, "D", 0xff707070},
    {"Data Block", Glyph::Letter, "T", 0xffc06000},
    {"File Group", Glyph::Folder, "", 0xffc09000},
    {"Sample", Glyph::Wave, "", 0xff7030a0},
};

// Example: type 2 gives row 2, "Character Array"; a byte that matches no case gives row 4. Rows 4
// and 5 share the text "Data Block" and differ only in letter and colour.
int lookIndex(uint8_t type) {
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3: return type;
    case TapeEntryTurboData: return 5;
    case TapeEntryGroup: return 6;
    case TapeEntryWaveform: return 7;
    default: return 4;
    }
}

// The pixmap starts transparent, so only the drawn shapes show. u is one sixteenth of the side: at
// side 32, u is 2, so the point 13.5 units across lands at 27 pixels.
QPixmap draw(const TypeLook& look, int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = side / 16.0;
    const QColor colour = QColor::fromRgba(look.colour);
    switch (look.glyph) {
    case Glyph::Letter: {
        // A page with a folded corner and the kind's letter on it.
        QPainterPath page;
        // The top edge stops three units short of the right edge, and the diagonal down to (13.5,
        // 3.5) forms the folded corner.
        page.moveTo(2.5 * u, 0.5 * u);
        page.lineTo(10.5 * u, 0.5 * u);
        page.lineTo(13.5 * u, 3.5 * u);
        page.lineTo(13.5 * u, 15.5 * u);
        page.lineTo(2.5 * u, 15.5 * u);
        page.closeSubpath();
        // The pen is one unit wide, so the outline thickens with the size, and the half-unit
        // coordinates keep the line on whole units.
        p.setPen(QPen(colour.darker(140), u));
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRect(QRectF(3 * u, 6 * u, 10 * u, 9 * u));
        QFont font;
        font.setBold(true);
        // The letter is 9 units tall: 9 pixels at side 16 and 27 at side 48.
        font.setPixelSize(int(9 * u));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(3 * u, 6 * u, 10 * u, 9 * u), Qt::AlignCenter,
                   QString::fromLatin1(look.letter));
        break;
    }
    // The lighter tab is drawn first so that the body, drawn over it, covers the tab's lower part.
    case Glyph::Folder: {
        p.setPen(QPen(colour.darker(150), u));
        p.setBrush(colour.lighter(130));
        p.drawRect(QRectF(1.5 * u, 2.5 * u, 6 * u, 3 * u));
        p.setBrush(colour);
        p.drawRect(QRectF(1.5 * u, 4.5 * u, 13 * u, 10 * u));
        break;
    }
    case Glyph::Wave: {
        p.setPen(QPen(colour.darker(140), u));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0.5 * u, 2.5 * u, 15 * u, 11 * u), 2 * u, 2 * u);
        QPainterPath wave;
        wave.moveTo(2 * u, 8 * u);
        // Where x % 4 is 0 or 1 the point sits 3 units above the middle, and where it is 2 or 3 it
        // sits 3 below. The line runs from 2 to 14 units across and repeats every 4 units.
        for (int x = 0; x <= 12; ++x) wave.lineTo((2 + x) * u, (8 + ((x % 4) < 2 ? -3 : 3)) * u);
        p.setPen(QPen(colour, 1.5 * u));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        break;
    }
    }
    return pixmap;
}

} // namespace

// Each of the three sizes is added, so Qt can use the closest one. lookIndex never returns
// anything outside 0-7, so the table lookup stays in range.
QIcon TapeTypeIcon(uint8_t type) {
    const TypeLook& look = kLooks[lookIndex(type)];
    QIcon icon;
    for (int side : {16, 32, 48}) icon.addPixmap(draw(look, side));
    return icon;
}

QString TapeTypeText(uint8_t type) {
    return QString::fromLatin1(kLooks[lookIndex(type)].text);
}

} // namespace quib
