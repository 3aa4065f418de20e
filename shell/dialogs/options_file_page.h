#pragma once
// Options, File: the RIFF compression level and the two tape switches the
// file dialogs also offer.
#include "shell/dialogs/options_page.h"

class QCheckBox;
class QSlider;

namespace quib {

class OptionsFilePage : public OptionsPage {
    Q_OBJECT
  public:
    OptionsFilePage(QWidget* parent, OptionsContext& ctx);
    void apply() override;

    QSlider* compression = nullptr;
    QCheckBox* browseTapes = nullptr;
    QCheckBox* attachTapes = nullptr;
};

} // namespace quib
