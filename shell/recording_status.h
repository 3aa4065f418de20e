#pragma once
// The status bar's part for input recordings: how far a recording plays, or
// how long one has been recording. It looks at the machine four times a
// second (only when the emulation lock is free at once), and when a playback
// ends out of step or because the user took over, it shows the player's
// message as a notice.
#include <QLabel>

#include <memory>

class QTimer;

namespace quib {

struct Program;
struct RzxPlayer;

class RecordingStatusPart : public QLabel {
    Q_OBJECT
  public:
    RecordingStatusPart(Program& program, QWidget* parent);

    bool recording() const { return recording_; }
    // Looks at the machine now (the timer does so by itself).
    void refresh();

  signals:
    void changed(); // recording started or stopped

  private:
    Program& program_;
    QTimer* timer_;
    std::shared_ptr<RzxPlayer> watched_;
    bool recording_ = false;
    int endShownTicks_ = 0; // "played to its end" stays a little while
};

} // namespace quib
