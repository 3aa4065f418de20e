#pragma once

// What the X server shows of a window (not what Qt would paint), and where the tests leave
// their screenshots for a person to look at. For the tests that run in a real X server.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QString>
#include <QWidget>

inline QString artifactPath(const QString& name) {
    QString folder = qEnvironmentVariable("CDMENU_ARTIFACTS");
    if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath();
    return QDir(folder).filePath(name);
}

// `area` in the window's coordinates; the image has the screen's pixels.
inline QImage grabWindow(QWidget& window, const QRect& area) {
    return window.screen()
        ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline QImage grabWindow(QWidget& window) {
    return grabWindow(window, window.rect());
}

inline int distinctColours(const QImage& image, const QRect& area, int step = 2) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += step)
        for (int x = area.left(); x <= area.right(); x += step) colours.insert(image.pixel(x, y));
    return int(colours.size());
}
