#pragma once
// The tape browser: the files on the tape in a list, for placing the "tape
// head" before one of them. It is the desktop's browseTape service, shown
// while a tape is opened and by the browse command.
#include <QDialog>

#include "host/tape_browser_entry.h"

class QCheckBox;
class QTreeWidget;

namespace quib {

class TapeBrowserDialog : public QDialog {
    Q_OBJECT
  public:
    TapeBrowserDialog(QWidget* parent, const TapeBrowserList& list, bool withCancel, bool playing);

    int chosenIndex() const;
    // The "tape is playing" box as the choice leaves it (TZX only).
    bool playing() const { return playing_; }

    QTreeWidget* list() const { return list_; }
    QCheckBox* playingBox() const { return playingBox_; }

  public slots:
    void accept() override;
    void reject() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fitLastColumn();

    bool withCancel_;
    bool tzx_;
    bool playing_;
    bool doubleClicked_ = false;
    QTreeWidget* list_ = nullptr;
    QCheckBox* playingBox_ = nullptr;
};

// Shows the browser over `parent`; the index of the chosen entry, or -1 when
// cancelled. `playing` is the TZX box, in and out.
int ShowTapeBrowser(QWidget* parent, const TapeBrowserList& list, bool withCancel, bool& playing);

// Host::browseTape for the desktop, over the active window.
int BrowseTapeService(void* context, const TapeBrowserList& list, bool withCancel, bool& playing);

} // namespace quib
