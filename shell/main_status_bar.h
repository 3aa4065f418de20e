#pragma once
// The main window's status bar: the model's badge, the emulation load
// ("07%", right-aligned) and the DISK/TAPE lamps, then the size grip. The
// help text of a highlighted menu item or toolbar button (the actions' status
// tips) replaces the three parts while it shows.
//
// The emulation thread calls RefreshStatus after every frame and, with the
// load, once a second. It compares with what it reported last and, only when
// something changed, posts one queued update: it never touches a widget.
#include <QStatusBar>

#include "desktop/status_refresh.h"

class QLabel;

namespace quib {

struct Program;
struct QtHost;
class ModelBadgePart;
class LampsPart;

class MainStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    // The grip keeps `picture`'s proportions when dragged.
    MainStatusBar(Program& program, const QtHost& desktop, QWidget* picture, QWidget* parent);

    // Emulation thread only. Nothing when the bar is hidden (bStatus off or
    // full screen) or the machine is held by the user interface.
    void RefreshStatus(bool withLoad);
    // User-interface thread: after the caption, speed or model changed, or
    // the bar was shown again. Shows the model, and the lamps when the
    // machine is free to be read.
    void refreshFromUserInterface();

    // What the parts show now (for tests).
    MachineModel shownModel() const;
    QString loadText() const;
    bool diskLit() const;
    bool tapeLit() const;

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    StatusFacts readGate() const; // shown and running, without the machine
    void post(const StatusView& view);
    void showView(const StatusView& view); // user-interface thread
    void measureParts();

    Program& program_;
    const QtHost& desktop_;
    ModelBadgePart* badge_;
    QLabel* load_;
    LampsPart* lamps_;
    StatusMemory memory_; // emulation thread
};

} // namespace quib
