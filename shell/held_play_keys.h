#pragma once
// The keys that act while held: F11 runs the machine backwards, F12 as fast
// as the host allows. Qt's shortcuts see only the press, so the window's key
// events are watched here, press and release, and the emulation's flags
// follow. Losing the focus lets both go, as a release would never come.
#include <QObject>

namespace quib {

struct Program;

class HeldPlayKeys : public QObject {
    Q_OBJECT
  public:
    // Watches the key events of `window` while it is the active window.
    HeldPlayKeys(QWidget* window, Program& program);

    static constexpr int kRewindKey = Qt::Key_F11;
    static constexpr int kFastForwardKey = Qt::Key_F12;

    bool rewindHeld() const { return rewind_; }
    bool fastForwardHeld() const { return fastForward_; }

    // Fast-forward turned on or off by the menu or the toolbar button; the
    // key held runs it as well, whatever this says.
    void setFastForwardLatched(bool on);
    bool fastForwardOn() const { return fastForward_ || latched_; }

  signals:
    // Rewind or fast-forward started or ended through the keys.
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void set(bool& held, bool down);
    void apply();

    QWidget* window_;
    Program& program_;
    bool rewind_ = false;
    bool fastForward_ = false;
    bool latched_ = false;
};

} // namespace quib
