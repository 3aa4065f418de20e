#pragma once
// Options, Display: the window size, the full-screen refresh rate, how often
// a frame is drawn, and high colour synchronisation (the other half of the
// pair the Hardware page shares).
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QComboBox;
class QSlider;

namespace quib {

// The window size entries: the four standard sizes, then, when the video area
// is none of them, "[%dx%d] Full screen" or "[%dx%d] User defined".
QStringList WindowSizeEntries(QSize videoSize, bool fullScreen);
inline constexpr QSize kStandardVideoSizes[4] = {{256, 192}, {512, 192}, {256, 384}, {512, 384}};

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

  private:
    void highColorClicked(bool on);
    PendingMemoryPair& pending_;
};

} // namespace quib
