/*
 * Fills the Quick Save and Quick Load menu items from the quick-save slots on disk. For each slot,
 * ShowQuickSlots reads a view of it, if there is one, and builds the text from the save time. It
 * turns the slot's saved screen into a 64x48 icon through SpectrumScreenImage, then gives the same
 * text and icon to the matching item in both lists. UseSlotPictures installs a style whose
 * small-icon size is the picture width, so menus show these icons at full size.
 */
#include "shell/quick_slot_menu.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>

#include "files/quick_slots.h"
#include "video/screen_snapshot.h"

namespace quib {

namespace {

constexpr QRgb kPalette[16] = {
    0xff000000, 0xff0000cd, 0xffcd0000, 0xffcd00cd, 0xff00cd00, 0xff00cdcd, 0xffcdcd00, 0xffcdcdcd,
    0xff000000, 0xff0000ff, 0xffff0000, 0xffff00ff, 0xff00ff00, 0xff00ffff, 0xffffff00, 0xffffffff,
};

constexpr int kPictureWidth = 64, kPictureHeight = 48;

// Menu icons at the pictures' size instead of the style's small icons.
class SlotPictureStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Menus draw their icons at PM_SmallIconSize, so answering 64 makes room for the whole
        // picture.
        if (metric == PM_SmallIconSize) return kPictureWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QString savedText(const std::optional<QuickSlotView>& view) {
    if (!view) return QObject::tr("(empty)");
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(view->saved.time_since_epoch()).count();
    // The save time is cut to whole seconds, then shown in the user's locale in its short
    // date-and-time format.
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::ShortFormat);
}

} // namespace

QImage SpectrumScreenImage(const uint8_t* screen) {
    QImage image(256, 192, QImage::Format_RGB32);
    for (int y = 0; y < 192; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int column = 0; column < 32; ++column) {
            // Each byte holds 8 pixels, with the highest bit leftmost. LineOffsetTable gives each
            // picture row its place in screen memory.
            const uint8_t pixels = screen[LineOffsetTable[y] + column];
            // One attribute byte covers an 8x8 cell, 32 cells to a row. For y = 10 and column 3 it
            // sits 1 * 32 + 3 = 35 bytes after the pixel bytes.
            const uint8_t attribute = screen[kScreenPixelBytes + (y / 8) * 32 + column];
            // Bit 6 selects the second half of the palette. Bits 0-2 choose the ink and bits 3-5
            // the paper. Bit 7 is never read, so flashing cells stay as they are.
            const int bright = (attribute & 0x40) ? 8 : 0;
            const QRgb ink = kPalette[(attribute & 7) + bright];
            const QRgb paper = kPalette[((attribute >> 3) & 7) + bright];
            for (int bit = 0; bit < 8; ++bit)
                line[column * 8 + bit] = (pixels & (0x80 >> bit)) ? ink : paper;
        }
    }
    return image;
}

void UseSlotPictures(QMenu* menu) {
    auto* style = new SlotPictureStyle;
    // QWidget::setStyle does not take ownership of the style. Making the menu its parent deletes
    // the style along with the menu.
    style->setParent(menu);
    menu->setStyle(style);
}

void ShowQuickSlots(const std::filesystem::path& folder, const QList<QAction*>& saveItems,
                    const QList<QAction*>& loadItems) {
    for (int slot = 1; slot <= kQuickSlotCount; ++slot) {
        // With an empty folder (settings kept in memory), every slot shows as empty and no files
        // are read.
        const std::optional<QuickSlotView> view =
            folder.empty() ? std::nullopt : ViewQuickSlot(folder, slot);
        // "&%1" makes the slot's digit the item's keyboard accelerator.
        const QString text = QObject::tr("Slot &%1  %2").arg(slot).arg(savedText(view));
        QIcon icon;
        if (view) {
            icon = QIcon(
                QPixmap::fromImage(SpectrumScreenImage(view->screen.data())
                                       .scaled(kPictureWidth, kPictureHeight, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation)));
        } else {
            // An empty slot still gets a transparent icon of the picture's size. This lines its
            // text up with the texts of slots that have pictures.
            QPixmap blank(kPictureWidth, kPictureHeight);
            blank.fill(Qt::transparent);
            icon = QIcon(blank);
        }
        for (const QList<QAction*>* items : {&saveItems, &loadItems}) {
            // A list shorter than kQuickSlotCount simply leaves the slots it lacks untouched.
            if (slot - 1 >= items->size()) continue;
            QAction* a = (*items)[slot - 1];
            a->setText(text);
            a->setIcon(icon);
            a->setIconVisibleInMenu(true);
        }
    }
}

} // namespace quib
