#include "look.h"

#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QRegion>
#include <QStringList>
#include <QWidget>

namespace cdmenu {

namespace {

bool fixedWithCyrillic(const QString& family) {
    return QFontDatabase::isFixedPitch(family) &&
           QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic);
}

// A family name alone is no promise: for a name it does not know, the font set answers
// with its idea of "monospace", which need not be fixed-pitch. So the family is picked
// from those installed: the original, then look-alikes, then the system's fixed font,
// then any fixed-pitch family with Cyrillic. Empty when there is none.
QString fixedFamily() {
    const QStringList installed = QFontDatabase::families(QFontDatabase::Cyrillic);
    QStringList candidates{QStringLiteral("Fixedsys"), QStringLiteral("DejaVu Sans Mono"),
                           QStringLiteral("Noto Mono"), QStringLiteral("Liberation Mono")};
    candidates << QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    candidates << installed;
    for (const QString& family : candidates)
        if (installed.contains(family) && fixedWithCyrillic(family)) return family;
    return {};
}

// Keeps a panel's mask on the inside of its group box's frame as either moves.
class GroupFrameClip : public QObject {
  public:
    explicit GroupFrameClip(QWidget* panel) : QObject(panel), panel_(panel) {
        panel->installEventFilter(this);
        panel->parentWidget()->installEventFilter(this);
        update();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ContentsRectChange:
        case QEvent::Move:
        case QEvent::Resize: update(); break;
        default: break;
        }
        return false;
    }

  private:
    void update() {
        const QRect inside = panel_->parentWidget()->contentsRect().translated(-panel_->pos());
        panel_->setMask(QRegion(panel_->rect() & inside));
    }

    QWidget* panel_;
};

} // namespace

QFont msSansSerif(int pointSize, bool bold, bool italic) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont fixedsys() {
    const QString family = fixedFamily();
    QFont font =
        family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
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

void clipToGroupFrame(QWidget* panel) {
    new GroupFrameClip(panel);
}

} // namespace cdmenu
