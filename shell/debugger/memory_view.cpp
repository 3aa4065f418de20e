/*
 * Shows a byte buffer as a scrollable hex dump with address, hex and character columns, and lets
 * the user edit it in place. setBytes replaces the buffer, and layoutRows picks 16, 8 or 4 bytes a
 * row from the viewport width and sets both scroll ranges. The vertical scroll bar's value is a
 * row index, so the top byte offset depends on perRow_. Keys and clicks move a cursor that sits on
 * one nibble in the hex column or one byte in the character column. Typing changes the local copy
 * and emits byteEdited with the offset and the new byte.
 */
#include "shell/debugger/memory_view.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace quib {

namespace {

constexpr int kMargin = 4;
constexpr int kHexColumn = 6; // "AAAA  " before the first byte

QString hex(unsigned v, int digits) {
    return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper();
}

bool printable(uint8_t v) {
    return v >= 0x20 && v < 0x7F;
}

} // namespace

MemoryView::MemoryView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

int MemoryView::charWidth() const {
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}
int MemoryView::lineHeight() const {
    return fontMetrics().height();
}
// Width in characters: address column, three per byte ("HH "), one gap, one per character; 16 a
// row gives 6 + 48 + 1 + 16 = 71, 8 gives 39, 4 gives 23.
int MemoryView::textWidth(int perRow) const {
    return kHexColumn + 3 * perRow + 1 + perRow;
}
int MemoryView::rowCount() const {
    // Rounds up so a short last row counts: 20 bytes at 16 a row is 2 rows.
    return (int(bytes_.size()) + perRow_ - 1) / perRow_;
}
int MemoryView::visibleRows() const {
    // At least one row, so scroll ranges and paging never work from zero.
    return std::max(1, (viewport()->height() - kMargin) / lineHeight());
}
unsigned MemoryView::topOffset() const {
    return unsigned(verticalScrollBar()->value() * perRow_);
}

QSize MemoryView::sizeHint() const {
    return {2 * kMargin + textWidth(16) * charWidth() + verticalScrollBar()->sizeHint().width() +
                2 * frameWidth(),
            2 * kMargin + 16 * lineHeight() + 2 * frameWidth()};
}

QSize MemoryView::minimumSizeHint() const {
    return {2 * kMargin + textWidth(4) * charWidth(), 2 * kMargin + 3 * lineHeight()};
}

// As many bytes a row as the width takes: 16, 8 or 4.
void MemoryView::layoutRows() {
    // Taken before perRow_ changes so the same byte stays on top: offset 64 is row 4 at 16 a row
    // and row 8 at 8 a row.
    const unsigned top = topOffset();
    const int room = (viewport()->width() - 2 * kMargin) / std::max(1, charWidth());
    perRow_ = room >= textWidth(16) ? 16 : room >= textWidth(8) ? 8 : 4;
    QScrollBar* v = verticalScrollBar();
    // The range ends where the last rows fill the view, not where the last row reaches the top.
    v->setRange(0, std::max(0, rowCount() - visibleRows()));
    v->setPageStep(visibleRows());
    v->setValue(int(top / unsigned(perRow_)));
    QScrollBar* h = horizontalScrollBar();
    // Horizontal range is how far the text overruns the viewport, zero when it fits.
    h->setRange(0,
                std::max(0, 2 * kMargin + textWidth(perRow_) * charWidth() - viewport()->width()));
    h->setPageStep(viewport()->width());
}

void MemoryView::setBytes(const QByteArray& bytes, unsigned firstAddress) {
    // A refresh of the same size keeps the cursor and the mark. A new size resets them, and
    // UINT32_MAX matches no offset, so nothing is shaded.
    const bool sameSize = bytes.size() == bytes_.size();
    bytes_ = bytes;
    first_ = firstAddress;
    if (!sameSize) {
        cursor_ = 0;
        mark_ = UINT32_MAX;
    }
    if (cursor_ >= unsigned(bytes_.size())) cursor_ = 0;
    layoutRows();
    viewport()->update();
}

void MemoryView::showOffset(unsigned offset) {
    // Offsets past the buffer are ignored. The marked row is scrolled to the top, within the range
    // layoutRows set.
    if (offset >= unsigned(bytes_.size())) return;
    mark_ = offset;
    verticalScrollBar()->setValue(int(offset / unsigned(perRow_)));
    viewport()->update();
}

void MemoryView::setCursorOffset(unsigned offset) {
    if (offset >= unsigned(bytes_.size())) return;
    cursor_ = offset;
    nibble_ = 0;
    inChars_ = false;
    ensureCursorVisible();
    viewport()->update();
}

void MemoryView::ensureCursorVisible() {
    QScrollBar* v = verticalScrollBar();
    const int row = int(cursor_ / unsigned(perRow_));
    if (row < v->value()) v->setValue(row);
    // Scrolls the least needed: a row above the view becomes the top row, a row below it the
    // bottom row.
    if (row >= v->value() + visibleRows()) v->setValue(row - visibleRows() + 1);
}

void MemoryView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutRows();
}

void MemoryView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setFont(font());
    const int cw = charWidth(), lh = lineHeight(), ascent = fontMetrics().ascent();
    // Scrolling right moves the drawing origin left.
    const int x0 = kMargin - horizontalScrollBar()->value();
    const int charsColumn = kHexColumn + 3 * perRow_ + 1;
    const QPalette& pal = palette();
    const QColor cursorColour =
        hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    const QColor cursorText =
        hasFocus() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    // One extra row covers the partly visible row at the bottom.
    const int rows = visibleRows() + 1;
    const int topRow = verticalScrollBar()->value();
    for (int r = 0; r < rows; ++r) {
        const unsigned rowStart = unsigned(topRow + r) * unsigned(perRow_);
        if (rowStart >= unsigned(bytes_.size())) break;
        const int y = kMargin + r * lh;
        p.setPen(pal.color(QPalette::PlaceholderText));
        // The address is masked to 16 bits, so a range past FFFF wraps to 0000.
        p.drawText(x0, y + ascent, hex((first_ + rowStart) & 0xFFFF, 4));
        for (int i = 0; i < perRow_; ++i) {
            const unsigned at = rowStart + unsigned(i);
            if (at >= unsigned(bytes_.size())) break;
            const uint8_t v = uint8_t(bytes_[int(at)]);
            const int hx = x0 + (kHexColumn + 3 * i) * cw, cx = x0 + (charsColumn + i) * cw;
            if (at == mark_) {
                p.fillRect(hx, y, 2 * cw, lh, pal.color(QPalette::AlternateBase).darker(115));
                p.fillRect(cx, y, cw, lh, pal.color(QPalette::AlternateBase).darker(115));
            }
            const QString h = hex(v, 2);
            const QChar c = printable(v) ? QChar(v) : QChar('.');
            if (at == cursor_) {
                // The cursor: the nibble (or character) typed next, solid; its other view, framed.
                const int nx = inChars_ ? cx : hx + nibble_ * cw;
                p.fillRect(nx, y, cw, lh, cursorColour);
                p.setPen(cursorColour);
                if (inChars_)
                    p.drawRect(hx, y, 2 * cw - 1, lh - 1);
                else
                    p.drawRect(cx, y, cw - 1, lh - 1);
            }
            // Each hex digit is drawn alone so only the nibble under the cursor takes the
            // highlighted text colour.
            for (int d = 0; d < 2; ++d) {
                const bool under = at == cursor_ && !inChars_ && d == nibble_;
                p.setPen(under ? cursorText : pal.color(QPalette::Text));
                p.drawText(hx + d * cw, y + ascent, h.mid(d, 1));
            }
            p.setPen(at == cursor_ && inChars_ ? cursorText : pal.color(QPalette::Text));
            p.drawText(cx, y + ascent, QString(c));
        }
    }
}

void MemoryView::moveCursor(long delta, bool byNibble) {
    if (bytes_.isEmpty()) return;
    // Position counted in nibbles: byte 5, low nibble, is 11.
    long position = long(cursor_) * 2 + nibble_;
    position += byNibble ? delta : delta * 2;
    // From 11, a move of one byte gives 13, snapped to 12: byte 6, high nibble.
    if (!byNibble) position -= position % 2; // whole bytes start at the high nibble
    const long last = long(bytes_.size()) * 2 - 1;
    // Clamped between the first and last nibble, so moving up from the first row lands on byte 0.
    position = std::clamp(position, 0L, last);
    cursor_ = unsigned(position / 2);
    nibble_ = int(position % 2);
    ensureCursorVisible();
    viewport()->update();
}

void MemoryView::edit(uint8_t value, bool advanceNibble) {
    bytes_[int(cursor_)] = char(value);
    const unsigned at = cursor_;
    // The offset is kept before moving, so the signal names the byte that changed. Hex typing
    // advances a nibble; character typing advances a whole byte.
    moveCursor(1, advanceNibble && !inChars_);
    emit byteEdited(at, value);
}

void MemoryView::keyPressEvent(QKeyEvent* event) {
    const bool nibbles = !inChars_;
    switch (event->key()) {
    case Qt::Key_Left: moveCursor(-1, nibbles); return;
    case Qt::Key_Right: moveCursor(1, nibbles); return;
    // Row moves go through whole bytes, so they land on the high nibble.
    case Qt::Key_Up: moveCursor(-perRow_); return;
    case Qt::Key_Down: moveCursor(perRow_); return;
    case Qt::Key_PageUp: moveCursor(-long(perRow_) * visibleRows()); return;
    case Qt::Key_PageDown: moveCursor(long(perRow_) * visibleRows()); return;
    case Qt::Key_Home:
        // Ctrl+Home goes to byte 0, Home to the row's first byte. End and Ctrl+End mirror this; on
        // a short last row the clamp stops at the last byte.
        moveCursor(event->modifiers() & Qt::ControlModifier ? -long(cursor_)
                                                            : -long(cursor_ % unsigned(perRow_)));
        return;
    case Qt::Key_End:
        moveCursor(event->modifiers() & Qt::ControlModifier
                       ? long(bytes_.size()) - 1 - long(cursor_)
                       : long(perRow_) - 1 - long(cursor_ % unsigned(perRow_)));
        return;
    default: break;
    }
    const QString text = event->text();
    // Anything other than one plain typed character goes to the base class, as do keys on an empty
    // buffer.
    if (bytes_.isEmpty() || text.size() != 1 ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const QChar ch = text[0];
    const uint8_t old = uint8_t(bytes_[int(cursor_)]);
    if (inChars_) {
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F) {
            edit(uint8_t(ch.unicode()), false);
            return;
        }
    } else {
        bool ok = false;
        const unsigned digit = QString(ch).toUInt(&ok, 16);
        if (ok) {
            // Replaces one digit and keeps the other: old 0x3A with 'F' typed gives 0xFA on the
            // high nibble and 0x3F on the low.
            const uint8_t v =
                nibble_ == 0 ? uint8_t((old & 0x0F) | digit << 4) : uint8_t((old & 0xF0) | digit);
            edit(v, true);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void MemoryView::mousePressEvent(QMouseEvent* event) {
    const int cw = charWidth();
    // The column is counted in character cells from the text's left edge, including the horizontal
    // scroll.
    const int col = (int(event->position().x()) - kMargin + horizontalScrollBar()->value()) / cw;
    const int row = (int(event->position().y()) - kMargin) / lineHeight();
    const int charsColumn = kHexColumn + 3 * perRow_ + 1;
    int index = -1;
    // A remainder of 2 is the space after a hex pair, which selects nothing. At 16 a row, column
    // 10 gives byte 1, low nibble.
    if (col >= kHexColumn && col < kHexColumn + 3 * perRow_ && (col - kHexColumn) % 3 < 2) {
        index = (col - kHexColumn) / 3;
        inChars_ = false;
        nibble_ = (col - kHexColumn) % 3;
    } else if (col >= charsColumn && col < charsColumn + perRow_) {
        index = col - charsColumn;
        inChars_ = true;
        nibble_ = 0;
    }
    if (index >= 0 && row >= 0) {
        const unsigned at =
            unsigned(verticalScrollBar()->value() + row) * unsigned(perRow_) + unsigned(index);
        // The cursor moves only when the click falls on an existing byte.
        if (at < unsigned(bytes_.size())) cursor_ = at;
    }
    viewport()->update();
    QAbstractScrollArea::mousePressEvent(event);
}

} // namespace quib
