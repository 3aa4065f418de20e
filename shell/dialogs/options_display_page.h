#pragma once
// Options, Display: the window size, the full-screen refresh rate, how often
// a frame is drawn, high colour synchronisation (the other half of the pair
// the Hardware page shares) and the border in the window.
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QComboBox;
class QSlider;

namespace quib {

// The four standard window sizes as factors of the normal picture.
inline constexpr QSize kStandardVideoScales[4] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
// A standard window size: the picture with or without the border.
QSize StandardVideoSize(int index, bool border);

// The window size entries: the four standard sizes, then, when the video area
// is none of them, "[%dx%d] Full screen" or "[%dx%d] User defined".
QStringList WindowSizeEntries(QSize videoSize, bool fullScreen, bool border);

class OptionsDisplayPage : public OptionsPage {
    Q_OBJECT
  public:
    OptionsDisplayPage(QWidget* parent, OptionsContext& ctx, PendingMemoryPair& pending);
    void activated() override;
    void apply() override;

    QComboBox* windowSize = nullptr;
    QComboBox* refreshRate = nullptr;
    QSlider* updateRate = nullptr;
    QCheckBox* highColor = nullptr;
    QCheckBox* windowBorder = nullptr;

  private:
    void highColorClicked(bool on);
    // The size list names the sizes with or without the border as ticked.
    void windowBorderClicked(bool on);
    PendingMemoryPair& pending_;
};

} // namespace quib
