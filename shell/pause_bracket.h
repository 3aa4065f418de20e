#pragma once
// The bracket every command that touches the machine runs in: remember
// whether the emulation was paused, pause it (the window thread then holds
// the machine lock), and put the previous state back when the bracket ends.
namespace quib {

class MainWindow;

class PauseBracket {
  public:
    explicit PauseBracket(MainWindow& window);
    ~PauseBracket();
    PauseBracket(const PauseBracket&) = delete;
    PauseBracket& operator=(const PauseBracket&) = delete;

    bool wasPaused() const { return wasPaused_; }

  private:
    MainWindow& window_;
    bool wasPaused_;
};

} // namespace quib
