#pragma once
// The main window's toolbar: Reset, Open, Save | Pause, Full Screen, Sound |
// Options, Fast-Forward (pressed while it runs). The buttons share the command
// actions (text, keys, tooltip, status-bar help, enabled state); Full Screen
// shows itself pressed in full screen, while Pause and Sound show their state
// by their image instead. The pictures come from the desktop's icon theme,
// else drawn ones.
#include <QIcon>
#include <QToolBar>

class QToolButton;

namespace quib {

class CommandActions;

class MainToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit MainToolBar(QWidget* parent);

    // The items, once the actions exist.
    void addCommands(const CommandActions& actions);

    // The images of Pause and Sound for the state (the window's refreshView
    // calls it). Save's greying and Full Screen's pressed look come with their
    // actions.
    void showState(bool paused, bool soundOn);

    // For tests: the button of a toolbar item, and which image it shows.
    QToolButton* pauseButton() const { return pause_; }
    QToolButton* soundButton() const { return sound_; }
    bool showsPaused() const;
    bool showsSoundOn() const;

  private:
    QToolButton* pause_ = nullptr;
    QToolButton* sound_ = nullptr;
    // Each button's two images, made once.
    QIcon running_, paused_, soundOff_, soundOn_;
};

} // namespace quib
