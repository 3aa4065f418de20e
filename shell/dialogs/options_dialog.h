#pragma once
// The Options sheet: eight pages over the settings. It opens on the page
// last used in this run; OK applies the pages that were opened, in page
// order, Cancel drops every change.
#include <QDialog>
#include <array>

#include "shell/dialogs/dialog_memory.h"
#include "shell/dialogs/options_context.h"

class QTabWidget;

namespace quib {

class OptionsPage;

class OptionsDialog : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kPageCount = 8;
    enum Page { General, File, Hardware, Z80, Display, Sound, Keyboard, Joystick };

    OptionsDialog(QWidget* parent, OptionsContext& ctx, DialogMemory& memory);

    QTabWidget* tabs() const { return tabs_; }
    template <class P> P* page(Page p) const { return static_cast<P*>(pages_[p]); }
    const PendingMemoryPair& pending() const { return pending_; }

  public slots:
    void accept() override;

  private:
    void pageActivated(int index);

    OptionsContext& ctx_;
    DialogMemory& memory_;
    PendingMemoryPair pending_;
    QTabWidget* tabs_ = nullptr;
    std::array<OptionsPage*, kPageCount> pages_{};
    std::array<bool, kPageCount> opened_{};
};

// Shows the sheet; true when OK applied it. The caller redraws the picture
// when bHighColor changed.
bool ShowOptionsDialog(QWidget* parent, OptionsContext& ctx);

} // namespace quib
