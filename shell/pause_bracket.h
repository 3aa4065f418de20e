#pragma once
// The bracket every command that touches the machine runs in: remember
// whether the emulation was paused, pause it (the window thread then holds
// the machine lock), and put the previous state back when the bracket ends.
// The machine is reached through the bracket, so the rule shows in the code:
// no bracket, no machine.
namespace quib {

class MainWindow;
struct MachineState;

class PauseBracket {
  public:
    explicit PauseBracket(MainWindow& window);
    ~PauseBracket();
    PauseBracket(const PauseBracket&) = delete;
    PauseBracket& operator=(const PauseBracket&) = delete;

    bool wasPaused() const { return wasPaused_; }
    // The machine, which this thread may change while the bracket lasts.
    MachineState& machine();
    // Draws the stopped machine's screen anew, with the paused picture over it
    // when the bracket leaves the emulation paused.
    void redraw();

  private:
    MainWindow& window_;
    bool wasPaused_;
};

} // namespace quib
