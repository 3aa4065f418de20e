/*
 * The Joystick page of Options picks the host joystick by index, the emulated interface and the on
 * switch, and has a button that opens the properties dialog. The host's count and the context's
 * names fill the joystick list. follow() keeps the controls' enabled states in step with the
 * switch and with whether any joystick exists. apply() stores the choices and, when the joystick
 * is on and an InputState is given, sets the joystick up again.
 */
#include "shell/dialogs/options_joystick_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "input/joystick.h"
#include "shell/dialogs/joystick_properties_dialog.h"

namespace quib {

QStringList JoystickEntries(uint32_t count, const std::vector<std::string>& names) {
    // With no joysticks this single entry is listed; the constructor selects it, and apply() then
    // stores iJoyID as 0.
    if (count == 0) return {QObject::tr("No joystick driver")};
    QStringList entries;
    for (uint32_t i = 0; i < count; ++i) {
        // Missing or empty names fall back to numbers counted from 1, so a nameless third joystick
        // shows as Joystick 3.
        const bool named = i < names.size() && !names[i].empty();
        entries << (named ? QString::fromStdString(names[i])
                          : QObject::tr("Joystick %1").arg(i + 1));
    }
    return entries;
}

OptionsJoystickPage::OptionsJoystickPage(QWidget* parent, OptionsContext& ctx)
    : OptionsPage(parent, ctx, PagePicture::Joystick,
                  tr("These settings determine joystick emulation. Joystick support can be a very "
                     "CPU intensive task, even on very fast machines.")) {
    // A host without joystickCount counts as having no joysticks.
    count_ = ctx.host.joystickCount ? ctx.host.joystickCount(ctx.host.context) : 0;
    joystick = new QComboBox(this);
    joystick->addItems(JoystickEntries(count_, ctx.joystickNames ? ctx.joystickNames()
                                                                 : std::vector<std::string>{}));
    // A stored iJoyID at or past the count leaves nothing selected, and apply() then keeps the
    // stored ID.
    joystick->setCurrentIndex(count_ == 0                             ? 0
                              : ctx.settings.iJoyID < int32_t(count_) ? int(ctx.settings.iJoyID)
                                                                      : -1);
    addLabelled(tr("&Current joystick:"), joystick, 271);
    joystickType = new QComboBox(this);
    joystickType->addItems({tr("Kempston Interface"), tr("Sinclair Interface II - Port 1"),
                            tr("Sinclair Interface II - Port 2"), tr("Cursor Interface")});
    joystickType->setCurrentIndex(ctx.settings.iJoyJoyType);
    addLabelled(tr("&Emulated joystick:"), joystickType, 272);
    enabled = new QCheckBox(tr("&Joystick control"), this);
    enabled->setChecked(ctx.settings.bJoystick != 0);
    addRow(enabled, 273);
    properties = new QPushButton(tr("Joystick &Properties..."), this);
    properties->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    addRow(properties, 274);
    connect(enabled, &QCheckBox::clicked, this, &OptionsJoystickPage::follow);
    connect(properties, &QPushButton::clicked, this, [this] {
        // The button does nothing without a joystick or a selection, although follow() already
        // disables it when there are no joysticks.
        if (count_ > 0 && joystick->currentIndex() >= 0)
            ShowJoystickProperties(this, ctx_.host, uint32_t(joystick->currentIndex()),
                                   joystick->currentText());
    });
    follow();
}

void OptionsJoystickPage::follow() {
    const bool on = enabled->isChecked();
    // The list follows the switch alone, so it stays enabled while the switch is on even when no
    // joystick exists.
    joystick->setEnabled(on);
    joystickType->setEnabled(on && count_ > 0);
    properties->setEnabled(on && count_ > 0);
    // Once the switch is disabled it is never enabled again, but apply() still writes its checked
    // state.
    if (count_ == 0) enabled->setEnabled(false);
}

void OptionsJoystickPage::apply() {
    if (joystick->currentIndex() >= 0) ctx_.settings.iJoyID = joystick->currentIndex();
    if (joystickType->currentIndex() >= 0) ctx_.settings.iJoyJoyType = joystickType->currentIndex();
    ctx_.settings.bJoystick = enabled->isChecked();
    // The joystick is set up only when it is on and an InputState was given; turning it off only
    // clears bJoystick.
    if (enabled->isChecked() && ctx_.input) JoystickSetUp(*ctx_.input, ctx_.settings, ctx_.host);
}

} // namespace quib
