#include "look.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace cdmenu {

QFont msSansSerif(int pointSize, bool bold, bool italic) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont fixedsys() {
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // The bitmap original has one size, 8 x 15 pixels a cell, which is 9 points on a
    // 96 dpi screen.
    font.setPointSize(9);
    return font;
}

void keepEnabledColours(QWidget* widget) {
    QPalette palette = widget->palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setBrush(QPalette::Disabled, r, palette.brush(QPalette::Active, r));
    }
    widget->setPalette(palette);
}

} // namespace cdmenu
