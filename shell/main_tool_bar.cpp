#include "shell/main_tool_bar.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QToolButton>

#include "shell/command_actions.h"
#include "shell/dialogs/dialog_pictures.h"

namespace quib {

namespace {

// A button that carries out `action` and mirrors its tooltip, help and
// greying, but not its check: Pause and Sound show their state by their
// image, and a pressed look would tell it a second time.
QToolButton* plainButton(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    const auto mirror = [button, action] {
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        button->setEnabled(action->isEnabled());
    };
    mirror();
    QObject::connect(action, &QAction::changed, button, mirror);
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    return button;
}

// Two arrowheads pointing on, drawn at the toolbar's size and twice it.
QIcon fastForwardIcon() {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap picture(16 * scale, 16 * scale);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0));
        for (int x : {2, 8})
            painter.drawPolygon(QPolygon({QPoint(x, 3), QPoint(x + 6, 8), QPoint(x, 13)}));
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

// The desktop's icon names for the toolbar's pictures.
struct ThemedPicture {
    ToolbarPicture picture;
    const char* themeName;
};
constexpr ThemedPicture kThemeNames[] = {
    {ToolbarPicture::Reset, "view-refresh"},
    {ToolbarPicture::Open, "document-open"},
    {ToolbarPicture::Save, "document-save"},
    {ToolbarPicture::Options, "preferences-system"},
    {ToolbarPicture::FullScreen, "view-fullscreen"},
    {ToolbarPicture::PauseRunning, "media-playback-pause"},
    {ToolbarPicture::PausePaused, "media-playback-start"},
    {ToolbarPicture::SoundOff, "audio-volume-muted"},
    {ToolbarPicture::SoundOn, "audio-volume-high"},
};

// A picture from the desktop's icon theme when the theme has all nine, so the
// bar stays of one style; else the program's own drawings.
QIcon toolbarPicture(ToolbarPicture picture) {
    static const bool themed = [] {
        for (const ThemedPicture& t : kThemeNames)
            if (!QIcon::hasThemeIcon(QString::fromLatin1(t.themeName))) return false;
        return true;
    }();
    if (themed) {
        for (const ThemedPicture& t : kThemeNames)
            if (t.picture == picture) return QIcon::fromTheme(QString::fromLatin1(t.themeName));
    }
    return ToolbarIcon(picture);
}

} // namespace

MainToolBar::MainToolBar(QWidget* parent) : QToolBar(tr("Toolbar"), parent) {
    setObjectName("toolbar");
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void MainToolBar::addCommands(const CommandActions& actions) {
    using C = CommandId;
    const auto add = [&](C id, ToolbarPicture picture) {
        QAction* a = actions.action(id);
        a->setIcon(toolbarPicture(picture));
        a->setIconVisibleInMenu(false); // the menu shows no pictures
        addAction(a);
        widgetForAction(a)->setObjectName(a->objectName());
    };
    const auto addPlain = [&](C id, ToolbarPicture picture) {
        QAction* a = actions.action(id);
        QToolButton* button = plainButton(a, this);
        button->setObjectName(a->objectName());
        button->setIcon(toolbarPicture(picture));
        addWidget(button);
        return button;
    };
    running_ = toolbarPicture(ToolbarPicture::PauseRunning);
    paused_ = toolbarPicture(ToolbarPicture::PausePaused);
    soundOff_ = toolbarPicture(ToolbarPicture::SoundOff);
    soundOn_ = toolbarPicture(ToolbarPicture::SoundOn);
    add(C::Reset, ToolbarPicture::Reset);
    add(C::Open, ToolbarPicture::Open);
    add(C::Save, ToolbarPicture::Save);
    addSeparator();
    pause_ = addPlain(C::Pause, ToolbarPicture::PauseRunning);
    add(C::FullScreen, ToolbarPicture::FullScreen);
    sound_ = addPlain(C::Sound, ToolbarPicture::SoundOff);
    addSeparator();
    add(C::Options, ToolbarPicture::Options);
    // Appended: pressed while fast-forward runs.
    QAction* fast = actions.action(C::FastForward);
    fast->setIcon(fastForwardIcon());
    fast->setIconVisibleInMenu(false);
    addAction(fast);
    widgetForAction(fast)->setObjectName(fast->objectName());
}

void MainToolBar::showState(bool paused, bool soundOn) {
    if (!pause_) return;
    const QIcon& pause = paused ? paused_ : running_;
    if (pause_->icon().cacheKey() != pause.cacheKey()) pause_->setIcon(pause);
    const QIcon& sound = soundOn ? soundOn_ : soundOff_;
    if (sound_->icon().cacheKey() != sound.cacheKey()) sound_->setIcon(sound);
}

bool MainToolBar::showsPaused() const {
    return pause_ && pause_->icon().cacheKey() == paused_.cacheKey();
}

bool MainToolBar::showsSoundOn() const {
    return sound_ && sound_->icon().cacheKey() == soundOn_.cacheKey();
}

} // namespace quib
