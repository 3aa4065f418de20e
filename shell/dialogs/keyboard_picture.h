#pragma once
// The picture of the Spectrum keyboard in the help, with the PC key that
// gives each special Spectrum key; drawn by the program so it is sharp at
// any scale.
#include <QImage>

namespace quib {

// The help pages name it "keyboard.png".
inline constexpr const char* kKeyboardPictureName = "keyboard.png";

QImage KeyboardPicture(qreal scale = 1.0);

} // namespace quib
