#pragma once
// What the program asks of the display: that a screen exists, the refresh
// rates it offers for full screen, and the "Display Information" dialog with
// what this platform can report about drawing.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quib {

// True when there is a screen to show the window on. Any screen will do: the
// picture is converted to whatever the screen uses.
bool DisplaySupported();

// Entry 0 is 0 (the screen's own rate); then the rates the screens report,
// in Hz, rounded, without repeats.
std::vector<uint32_t> RefreshRateList();
// The same as the options list shows it: "***Hz", then "%dHz".
QStringList RefreshRateNames();

// One capability of the display: its text, required or recommended, and
// whether this platform has it.
struct DisplayCapability {
    QString text;
    bool required = false;
    bool present = false;
};
std::vector<DisplayCapability> DisplayCapabilities();

class DisplayInformationDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DisplayInformationDialog(QWidget* parent);

  protected:
    void showEvent(QShowEvent* event) override;
};

void ShowDisplayInformation(QWidget* parent);

} // namespace quib
