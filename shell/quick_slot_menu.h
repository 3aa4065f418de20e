#pragma once
// The Quick Save and Quick Load submenus of the Play menu: as they open, each
// slot's item says when the slot was saved (or that it is empty) and shows a
// small picture of the screen saved in it.
#include <QImage>
#include <QList>

#include <cstdint>
#include <filesystem>

class QAction;
class QMenu;

namespace quib {

// The Spectrum's 6912-byte screen as a 256 x 192 picture (FLASH steady).
QImage SpectrumScreenImage(const uint8_t* screen);

// Makes `menu` show its items' icons at a slot picture's size.
void UseSlotPictures(QMenu* menu);

// The texts and pictures of the nine items of each submenu, slot 1 first,
// from the slots in `folder`.
void ShowQuickSlots(const std::filesystem::path& folder, const QList<QAction*>& saveItems,
                    const QList<QAction*>& loadItems);

} // namespace quib
