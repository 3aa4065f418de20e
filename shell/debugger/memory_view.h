#pragma once
// The debugger's memory view: rows of an address, hex bytes and characters
// over a copy of the memory the window hands it, scrolled freely, with a
// cursor that edits in place. Hex digits typed in the hex column change the
// nibble under the cursor; characters typed in the character column replace
// the byte. The view never touches the machine: it reports each edit, and
// the window writes it (or refuses it) and hands the view a fresh copy.
// Rows hold 16 bytes, or 8 or 4 when the view is too narrow.
#include <QAbstractScrollArea>
#include <QByteArray>

#include <cstdint>

namespace quib {

class MemoryView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit MemoryView(QWidget* parent = nullptr);

    // The bytes shown; offset 0 is shown as `firstAddress`. The cursor and
    // the scroll position stay where they were.
    void setBytes(const QByteArray& bytes, unsigned firstAddress = 0);
    const QByteArray& bytes() const { return bytes_; }
    // Marks the byte at `offset` and scrolls it to the top row.
    void showOffset(unsigned offset);
    // Puts the cursor on the byte's high nibble, in the hex column.
    void setCursorOffset(unsigned offset);
    unsigned cursorOffset() const { return cursor_; }
    bool cursorInCharacters() const { return inChars_; }
    int bytesPerRow() const { return perRow_; }
    // The first offset on screen.
    unsigned topOffset() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void byteEdited(unsigned offset, uint8_t value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int charWidth() const;
    int lineHeight() const;
    int rowCount() const;
    int visibleRows() const;
    int textWidth(int perRow) const; // in characters
    void layoutRows();
    void moveCursor(long delta, bool byNibble = false);
    void ensureCursorVisible();
    void edit(uint8_t value, bool advanceNibble);

    QByteArray bytes_;
    unsigned first_ = 0;
    unsigned cursor_ = 0;
    unsigned mark_ = UINT32_MAX;
    int nibble_ = 0; // 0 the high one
    bool inChars_ = false;
    int perRow_ = 16;
};

} // namespace quib
