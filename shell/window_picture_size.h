#pragma once
// The size of the picture in the window: the paper alone (256 x 192) or, with
// bWindowBorder, the paper inside its border (320 x 240), stretched by whole
// factors. The window sizes offered to the user (the Display page, the
// normal and double size commands) are these; the main window's
// SizeWindowForVideo takes them. Header only, so the dialogs can use it too.
#include <QSize>

#include "host/frame_bitmap.h"
#include "host/settings.h"

namespace quib {

inline QSize WindowPictureSize(bool border, int xScale, int yScale) {
    const QSize base = border ? QSize(kWindowBorderWidth, kWindowBorderHeight)
                              : QSize(kWindowWidth, kWindowHeight);
    return QSize(base.width() * xScale, base.height() * yScale);
}

// Normal size is scale 1, double size 2.
inline QSize WindowPictureSize(const Settings& settings, int scale) {
    return WindowPictureSize(settings.bWindowBorder.load() != 0, scale, scale);
}

} // namespace quib
