#pragma once
// One page of the Options sheet: its icon, its one-line description and a
// "Settings" group; the sheet tells it when it becomes active and when OK
// applies it (only pages that were opened are applied).
#include <QWidget>

#include "shell/dialogs/dialog_pictures.h"
#include "shell/dialogs/options_context.h"

class QGridLayout;
class QGroupBox;
class QSlider;

namespace quib {

class OptionsPage : public QWidget {
    Q_OBJECT
  public:
    OptionsPage(QWidget* parent, OptionsContext& ctx, PagePicture picture,
                const QString& description);

    virtual void activated() {}
    virtual void apply() = 0;

  protected:
    // The group's grid: a label column and a control column.
    QGridLayout* grid() const { return grid_; }
    // A track bar with its two end labels, on a new row under `label`.
    QSlider* addTrackBar(const QString& label, int control, int minimum, int maximum,
                         int tickInterval, const QString& low, const QString& high);
    // Adds a widget on a row of its own, with context help for `control`.
    void addRow(QWidget* widget, int control);
    // Adds a label and its control on one row.
    void addLabelled(const QString& label, QWidget* widget, int control);
    bool ask(const QString& caption, const QString& text);

    OptionsContext& ctx_;

  private:
    QGridLayout* grid_ = nullptr;
    int row_ = 0;
};

} // namespace quib
