/*
 * Builds the Keyboard page of the Options sheet from the shared settings, and writes its controls
 * back into them when the sheet applies the page. The constructor reads each of four settings into
 * a combo box or check box and places it with the base class's row helpers; apply reads the same
 * controls back. While the PC keyboard box is checked, the shift and joystick choices are
 * disabled, and the box's toggled signal keeps that link live.
 */
#include "shell/dialogs/options_keyboard_page.h"

#include <QCheckBox>
#include <QComboBox>

namespace quib {

OptionsKeyboardPage::OptionsKeyboardPage(QWidget* parent, OptionsContext& ctx)
    : OptionsPage(parent, ctx, PagePicture::Keyboard,
                  tr("Use these settings to alter the fuction of \"special\" keys in the "
                     "emulator.")) {
    shiftKeys = new QComboBox(this);
    shiftKeys->addItems({QStringLiteral("CAPS: Left [Shift] - SYMBOL: Right [Shift]"),
                         QStringLiteral("CAPS: Any [Shift] - SYMBOL: Any   [Ctrl]")});
    // Index 0 stands for a nonzero bBothSHIFTs and index 1 for zero; apply maps index 0 back to
    // true, so any nonzero stored value returns as 1.
    shiftKeys->setCurrentIndex(ctx.settings.bBothSHIFTs != 0 ? 0 : 1);
    addLabelled(tr("ZX &SHIFT Keys:"), shiftKeys, 261);
    joystickKeys = new QComboBox(this);
    joystickKeys->addItems({tr("Kempston Interface"), tr("Sinclair Interface II - Port 1"),
                            tr("Sinclair Interface II - Port 2"), tr("Cursor Interface"),
                            tr("Cursor Interface + [CAPS SHIFT]")});
    // A stored value outside 0-4 leaves no item selected (index -1); apply then keeps the stored
    // value instead of writing -1.
    joystickKeys->setCurrentIndex(ctx.settings.iJoyKeyType);
    addLabelled(tr("&Emulated joystick:"), joystickKeys, 263);
    matrixEffect = new QCheckBox(tr("Simultaneous key press &matrix effect"), this);
    matrixEffect->setChecked(ctx.settings.bMatrixEffect != 0);
    addRow(matrixEffect, 264);
    pcKeyboard = new QCheckBox(tr("&PC keyboard (type characters)"), this);
    pcKeyboard->setChecked(ctx.settings.bPCKeyboard != 0);
    addRow(pcKeyboard, 265);
    // Typed characters set the shifts themselves, and the cursor keys edit.
    const auto follow = [this](bool typing) {
        shiftKeys->setEnabled(!typing);
        joystickKeys->setEnabled(!typing);
    };
    // Run once so the initial enabled state matches the loaded setting; the connection below keeps
    // it in step after that.
    follow(pcKeyboard->isChecked());
    connect(pcKeyboard, &QCheckBox::toggled, this, follow);
}

void OptionsKeyboardPage::apply() {
    ctx_.settings.bBothSHIFTs = shiftKeys->currentIndex() == 0;
    if (joystickKeys->currentIndex() >= 0) ctx_.settings.iJoyKeyType = joystickKeys->currentIndex();
    ctx_.settings.bMatrixEffect = matrixEffect->isChecked();
    ctx_.settings.bPCKeyboard = pcKeyboard->isChecked();
}

} // namespace quib
