/*
 * Shows one joystick live: the Host's caps service sets the ranges of the axis bars once, and a
 * timer reads the position service every 50 ms to update the bars and the list of pressed buttons.
 * Either service may be absent or may fail; when the caps fail the bars keep QProgressBar's
 * default range, and when a read fails a message replaces the update.
 */
#include "shell/dialogs/joystick_properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_owner.h"

namespace quib {

namespace {

void setRange(QProgressBar* bar, uint32_t low, uint32_t high) {
    // Progress bars count in int: keep the range inside it.
    bar->setRange(int(std::min<uint32_t>(low, INT32_MAX)),
                  int(std::min<uint32_t>(high, INT32_MAX)));
    bar->setTextVisible(true);
    // "%v" shows the raw axis value instead of a percentage.
    bar->setFormat(QStringLiteral("%v"));
}

} // namespace

JoystickPropertiesDialog::JoystickPropertiesDialog(QWidget* parent, const Host& host, uint32_t id,
                                                   const QString& name)
    : QDialog(parent), host_(host), id_(id) {
    setWindowTitle(tr("Joystick Properties"));
    auto* title = new QLabel(name, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    x_ = new QProgressBar(this);
    y_ = new QProgressBar(this);
    buttons_ = new QLabel(this);
    state_ = new QLabel(this);
    JoystickCaps caps;
    // A missing or failing caps service leaves each bar at QProgressBar's default range of 0 to
    // 100.
    if (host.joystickCaps && host.joystickCaps(host.context, id, caps)) {
        setRange(x_, caps.xMin, caps.xMax);
        setRange(y_, caps.yMin, caps.yMax);
    }
    auto* form = new QFormLayout;
    form->addRow(tr("X axis:"), x_);
    form->addRow(tr("Y axis:"), y_);
    form->addRow(tr("Buttons down:"), buttons_);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &JoystickPropertiesDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(state_);
    layout->addWidget(close);
    setMinimumWidth(22 * fontMetrics().horizontalAdvance(u'n'));
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &JoystickPropertiesDialog::poll);
    timer_->start(50);
    // One reading right away, so the dialog does not open with empty values before the first tick.
    poll();
    CenterWhenShown(this);
}

void JoystickPropertiesDialog::poll() {
    JoystickPosition p;
    // A missing service counts as a failed read. The bars then keep their last values and only the
    // message changes.
    const bool read = host_.joystickPosition && host_.joystickPosition(host_.context, id_, p);
    state_->setText(read ? QString() : tr("The joystick cannot be read."));
    if (!read) return;
    x_->setValue(int(std::min<uint32_t>(p.x, INT32_MAX)));
    y_->setValue(int(std::min<uint32_t>(p.y, INT32_MAX)));
    QStringList down;
    for (int b = 0; b < 32; ++b)
        if (p.buttons & (1u << b)) down << QString::number(b + 1);
    buttons_->setText(down.isEmpty() ? tr("none") : down.join(QStringLiteral(", ")));
}

void ShowJoystickProperties(QWidget* parent, const Host& host, uint32_t id, const QString& name) {
    // Runs modally; `host` must outlive the dialog, which holds a reference to it.
    JoystickPropertiesDialog dialog(parent, host, id, name);
    dialog.exec();
}

} // namespace quib
