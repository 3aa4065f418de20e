#pragma once
// The main window's toolbar: Reset, Open, Save | Pause, Full Screen, Sound |
// Options, Fast-Forward (pressed while it runs). The buttons share the command actions (text, keys,
// tooltip, status-bar help, enabled state); Full Screen shows itself pressed in full screen, while
// Pause and Sound show their state by their image instead.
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

    // The images of Pause and Sound follow the state. Save's greying and Full
    // Screen's pressed look come with their actions.
    void UpdateToolbar(bool paused, bool soundOn);

    // For tests: the button of a toolbar item, and which image it shows.
    QToolButton* pauseButton() const { return pause_; }
    QToolButton* soundButton() const { return sound_; }
    bool showsPaused() const { return showsPaused_; }
    bool showsSoundOn() const { return showsSoundOn_; }

  private:
    QToolButton* pause_ = nullptr;
    QToolButton* sound_ = nullptr;
    bool showsPaused_ = false;
    bool showsSoundOn_ = false;
};

} // namespace quib
