// The Options sheet: the slow RAM / high colour pair and its questions, the
// lists and track bars with their ends, the start page, and OK applying only
// the pages that were opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "shell/dialogs/options_dialog.h"
#include "shell/dialogs/options_display_page.h"
#include "shell/dialogs/options_hardware_page.h"
#include "shell/dialogs/options_joystick_page.h"
#include "shell/dialogs/options_keyboard_page.h"
#include "shell/dialogs/options_sound_page.h"
#include "shell/dialogs/options_z80_page.h"
#include "tests/shell/dialog_test_support.h"

namespace quib {
namespace {

// One sheet's world: a +2 machine, settings, host and a DialogMemory kept across opens; ctx binds
// references to the first three, so they must stay declared above it. The ask hook records each
// caption and returns `answer`, and window resizes are recorded in `resized`.
struct Sheet {
    std::unique_ptr<MachineState> m = test::ResetSpectrum(ModelPlus2);
    Settings settings;
    Host host;
    DialogMemory memory;
    OptionsContext ctx{*m, settings, host};
    std::vector<QString> asked;
    bool answer = true;
    std::vector<QSize> resized;

    Sheet() {
        ctx.ask = [this](QWidget*, const QString& caption, const QString&) {
            asked.push_back(caption);
            return answer;
        };
        ctx.sizeWindowForVideo = [this](int w, int h) { resized.emplace_back(w, h); };
    }
    // Each call makes a new dialog over the same ctx and memory, so a remembered page carries from
    // one dialog to the next.
    std::unique_ptr<OptionsDialog> open() {
        return std::make_unique<OptionsDialog>(nullptr, ctx, memory);
    }
};

TEST(Options, TurningSlowRamOffAsksAndYesClearsHighColour) {
    Sheet s;
    s.settings.bSlowMemory = 1;
    s.settings.bHighColor = 1;
    auto d = s.open();
    // Showing the Hardware page makes it count as opened; OK applies only opened pages.
    d->tabs()->setCurrentIndex(OptionsDialog::Hardware);
    auto* hardware = d->page<OptionsHardwarePage>(OptionsDialog::Hardware);
    QTest::mouseClick(hardware->slowMemory, Qt::LeftButton);
    // Clearing slow RAM while high colour is on asks once; the Sheet answers yes, which also
    // clears high colour on the Display page.
    ASSERT_EQ(s.asked, std::vector<QString>{QStringLiteral("Slow RAM Emulation")});
    d->tabs()->setCurrentIndex(OptionsDialog::Display);
    EXPECT_FALSE(d->page<OptionsDisplayPage>(OptionsDialog::Display)->highColor->isChecked());
    d->accept();
    EXPECT_EQ(s.settings.bSlowMemory.load(), 0);
    EXPECT_EQ(s.settings.bHighColor.load(), 0);
}

TEST(Options, TurningHighColourOnAsksAndNoLeavesSlowRamOff) {
    Sheet s;
    s.answer = false;
    auto d = s.open();
    d->tabs()->setCurrentIndex(OptionsDialog::Display);
    QTest::mouseClick(d->page<OptionsDisplayPage>(OptionsDialog::Display)->highColor,
                      Qt::LeftButton);
    ASSERT_EQ(s.asked, std::vector<QString>{QStringLiteral("High Color Synchronization")});
    d->tabs()->setCurrentIndex(OptionsDialog::Hardware);
    // The answer no keeps slow RAM off yet lets high colour on stand, both in the settings and on
    // the machine.
    EXPECT_FALSE(d->page<OptionsHardwarePage>(OptionsDialog::Hardware)->slowMemory->isChecked());
    d->accept();
    EXPECT_EQ(s.settings.bHighColor.load(), 1);
    EXPECT_EQ(s.settings.bSlowMemory.load(), 0);
    EXPECT_FALSE(s.m->bSlowMemory);
    EXPECT_TRUE(s.m->bHighColor);
}

TEST(Options, TheQuestionIsARealMessageBox) {
    Sheet s;
    // With no ask hook the sheet asks through a real QMessageBox, answered Yes here by WhenShown.
    s.ctx.ask = nullptr;
    auto d = s.open();
    d->tabs()->setCurrentIndex(OptionsDialog::Display);
    QString caption;
    test::WhenShown<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        box->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(d->page<OptionsDisplayPage>(OptionsDialog::Display)->highColor,
                      Qt::LeftButton);
    EXPECT_EQ(caption, QStringLiteral("High Color Synchronization"));
    // pending() holds the sheet's unapplied choices; Yes to the high-colour question turns slow
    // RAM on there.
    EXPECT_TRUE(d->pending().slowMemory) << "Yes turned slow RAM on";
}

TEST(Options, AnOddVideoSizeIsTheFifthWindowSizeAndOkKeepsIt) {
    Sheet s;
    s.ctx.videoSize = QSize(300, 200);
    auto d = s.open();
    d->tabs()->setCurrentIndex(OptionsDialog::Display);
    // 300 x 200 matches none of the four standard sizes, so a fifth entry for it is added and
    // selected; OK without a change asks for no resize.
    QComboBox* sizes = d->page<OptionsDisplayPage>(OptionsDialog::Display)->windowSize;
    ASSERT_EQ(sizes->count(), 5);
    EXPECT_EQ(sizes->currentIndex(), 4);
    EXPECT_EQ(sizes->currentText(), QStringLiteral("[300x200] User defined"));
    d->accept();
    EXPECT_TRUE(s.resized.empty());

    Sheet t;
    auto e = t.open();
    e->tabs()->setCurrentIndex(OptionsDialog::Display);
    QComboBox* standard = e->page<OptionsDisplayPage>(OptionsDialog::Display)->windowSize;
    EXPECT_EQ(standard->count(), 4);
    // Without a video size only the four standard entries exist; entry 3 resizes the window to 512
    // x 384.
    standard->setCurrentIndex(3);
    e->accept();
    EXPECT_EQ(t.resized, std::vector<QSize>{QSize(512, 384)});
}

TEST(Options, ShowBorderInWindowSizesTheWindowForThePictureWithItsBorder) {
    // Ticking the border relabels entry 0 as 320 x 240; a size left unchosen keeps its scale over
    // 256 x 192, so 300 x 200 becomes 320 × 300 / 256 = 375 by 240 × 200 / 192 = 250, and 512 x
    // 384 becomes 640 x 480.
    struct Case {
        QSize videoSize;
        int choice; // -1: leave the size list alone
        QSize resized;
    } cases[] = {
        {{512, 384}, -1, {640, 480}}, // the double size stays double
        {{300, 200}, -1, {375, 250}}, // a size of the user's own keeps its scale
        {{256, 192}, 1, {640, 240}},  // a chosen size is chosen with the border
    };
    for (const Case& c : cases) {
        Sheet s;
        s.ctx.videoSize = c.videoSize;
        auto d = s.open();
        d->tabs()->setCurrentIndex(OptionsDialog::Display);
        auto* display = d->page<OptionsDisplayPage>(OptionsDialog::Display);
        EXPECT_FALSE(display->windowBorder->isChecked()) << "off by default";
        QTest::mouseClick(display->windowBorder, Qt::LeftButton);
        EXPECT_EQ(display->windowSize->itemText(0), QStringLiteral("[320x240] Normal size"));
        if (c.choice >= 0) display->windowSize->setCurrentIndex(c.choice);
        d->accept();
        EXPECT_EQ(s.settings.bWindowBorder.load(), 1);
        EXPECT_TRUE(s.m->bWindowBorder);
        EXPECT_EQ(s.resized, std::vector<QSize>{c.resized}) << c.videoSize.width();
    }
}

TEST(Options, ModelListHasSixOrSevenEntriesAndPlus2IsSelectedInBoth) {
    // bModelX adds the Pentagon entry, 7 entries instead of 6, and the +2 stays selected in both,
    // so selection follows the model rather than a fixed index.
    for (int modelX : {0, 1}) {
        Sheet s;
        s.settings.bModelX = modelX;
        s.settings.iZXModel = ModelPlus2;
        auto d = s.open();
        QComboBox* model = d->page<OptionsHardwarePage>(OptionsDialog::Hardware)->model;
        EXPECT_EQ(model->count(), modelX ? 7 : 6);
        EXPECT_EQ(model->currentText(), QStringLiteral("ZX Spectrum +2"));
        EXPECT_FALSE(model->itemIcon(0).isNull());
        EXPECT_EQ(model->findText(QStringLiteral("ZX Spectrum 128 (Pentagon Hardware)")) >= 0,
                  modelX == 1);
    }
}

TEST(Options, OkSetsTheDefaultModelButNotTheRunningOne) {
    Sheet s;
    auto d = s.open();
    d->tabs()->setCurrentIndex(OptionsDialog::Hardware);
    QComboBox* model = d->page<OptionsHardwarePage>(OptionsDialog::Hardware)->model;
    model->setCurrentIndex(model->findText(QStringLiteral("ZX Spectrum 48K")));
    d->accept();
    EXPECT_EQ(s.settings.iZXModel.load(), Model48K);
    // OK writes the default model to the settings and to the machine's iZXModel, but `model`, the
    // one running, keeps its +2 value.
    EXPECT_EQ(s.m->iZXModel, Model48K);
    EXPECT_EQ(s.m->model, ModelPlus2) << "until the next Reset";
}

TEST(Options, TrackBarEnds) {
    struct Case {
        int position;
        uint32_t cycleMs;
        uint32_t tapeTicks;
    };
    // Both bars take the same position; 20 gives 0 and 0, 0 gives 40 and 1000, 10 gives 20 and
    // 500, so the cases lie on 40 − 2 per step and 1000 − 50 per step.
    for (const Case& c : {Case{20, 0, 0}, Case{0, 40, 1000}, Case{10, 20, 500}}) {
        Sheet s;
        auto d = s.open();
        // Both pages are shown in turn so that OK applies each.
        d->tabs()->setCurrentIndex(OptionsDialog::Hardware);
        d->tabs()->setCurrentIndex(OptionsDialog::Z80);
        d->page<OptionsZ80Page>(OptionsDialog::Z80)->clockSpeed->setValue(c.position);
        d->page<OptionsHardwarePage>(OptionsDialog::Hardware)->tapeSpeed->setValue(c.position);
        d->accept();
        EXPECT_EQ(s.settings.dwCycleMS.load(), c.cycleMs) << c.position;
        EXPECT_EQ(s.settings.dwTapeByteTicks.load(), c.tapeTicks) << c.position;
    }
    Sheet s;
    auto d = s.open();
    // On that tape line the default 200 ticks sits at 1000 − 50 × 16, position 16.
    EXPECT_EQ(d->page<OptionsHardwarePage>(OptionsDialog::Hardware)->tapeSpeed->value(), 16)
        << "the default 200";
    EXPECT_EQ(d->page<OptionsZ80Page>(OptionsDialog::Z80)->clockSpeed->value(), 10);
}

TEST(Options, ReopensOnTheLastPage) {
    Sheet s;
    // A fresh memory opens on page 0.
    EXPECT_EQ(s.open()->tabs()->currentIndex(), 0);
    {
        auto d = s.open();
        d->tabs()->setCurrentIndex(OptionsDialog::Sound);
        // Cancel still records the page shown, so the next dialog opens on Sound.
        d->reject();
    }
    EXPECT_EQ(s.open()->tabs()->currentIndex(), int(OptionsDialog::Sound));
}

TEST(Options, OkAppliesOnlyOpenedPagesAndCancelNothing) {
    Sheet s;
    {
        auto d = s.open();
        // The Keyboard page was never shown: what it holds is not applied.
        d->page<OptionsKeyboardPage>(OptionsDialog::Keyboard)->shiftKeys->setCurrentIndex(1);
        // The Keyboard page was never selected, so index 1 there is not applied and bBothSHIFTs
        // keeps its 1.
        d->accept();
        EXPECT_EQ(s.settings.bBothSHIFTs.load(), 1);
    }
    {
        auto d = s.open();
        d->tabs()->setCurrentIndex(OptionsDialog::Keyboard);
        d->page<OptionsKeyboardPage>(OptionsDialog::Keyboard)->shiftKeys->setCurrentIndex(1);
        d->page<OptionsKeyboardPage>(OptionsDialog::Keyboard)->joystickKeys->setCurrentIndex(4);
        // Cancel applies nothing, though the Keyboard page was shown and two lists changed; the
        // page shown is still remembered.
        d->reject();
        EXPECT_EQ(s.settings.bBothSHIFTs.load(), 1);
        EXPECT_EQ(s.settings.iJoyKeyType.load(), 0);
    }
    {
        auto d = s.open();
        // The dialog opens on the remembered Keyboard page, so that page counts as opened without
        // selecting it, and index 1 now sets bBothSHIFTs to 0.
        d->page<OptionsKeyboardPage>(OptionsDialog::Keyboard)->shiftKeys->setCurrentIndex(1);
        d->accept();
        EXPECT_EQ(s.settings.bBothSHIFTs.load(), 0) << "opened on the Keyboard page";
    }
}

TEST(Options, SoundPageIsDisabledWhileSoundIsOff) {
    for (int sound : {1, 0}) {
        Sheet s;
        s.settings.bSound = sound;
        // -1000 puts the volume bar at -1000 / 125 + 20 = 12; the page's controls are read without
        // selecting its tab.
        s.settings.lVolume = -1000;
        auto d = s.open();
        auto* page = d->page<OptionsSoundPage>(OptionsDialog::Sound);
        EXPECT_EQ(page->volume->isEnabled(), sound == 1);
        EXPECT_EQ(page->lowPass->isEnabled(), sound == 1);
        EXPECT_EQ(page->volume->value(), 12) << "-1000 / 125 + 20";
        EXPECT_EQ(page->stereo->isEnabled(), sound == 1);
    }
}

TEST(Options, AyStereoIsChosenFromMonoAbcAndAcb) {
    Sheet s;
    s.settings.iAYStereo = 1;
    auto d = s.open();
    d->tabs()->setCurrentIndex(OptionsDialog::Sound);
    QComboBox* stereo = d->page<OptionsSoundPage>(OptionsDialog::Sound)->stereo;
    ASSERT_EQ(stereo->count(), 3);
    // iAYStereo is the list index: 1 shows ABC, and choosing entry 2 stores 2.
    EXPECT_EQ(stereo->currentText(), QStringLiteral("ABC"));
    EXPECT_EQ(stereo->itemText(0), QStringLiteral("Mono"));
    EXPECT_FALSE(stereo->whatsThis().isEmpty());
    stereo->setCurrentIndex(2);
    d->accept();
    EXPECT_EQ(s.settings.iAYStereo.load(), 2);
}

TEST(Options, PcKeyboardTypingIsTickedOnTheKeyboardPageAndSetsTheShiftsAside) {
    Sheet s;
    auto d = s.open();
    d->tabs()->setCurrentIndex(OptionsDialog::Keyboard);
    auto* page = d->page<OptionsKeyboardPage>(OptionsDialog::Keyboard);
    EXPECT_EQ(page->pcKeyboard->text(), QStringLiteral("&PC keyboard (type characters)"));
    EXPECT_FALSE(page->pcKeyboard->isChecked()) << "off by default";
    EXPECT_TRUE(page->shiftKeys->isEnabled());
    // Ticking PC keyboard typing disables both the SHIFT and the joystick key lists.
    QTest::mouseClick(page->pcKeyboard, Qt::LeftButton);
    EXPECT_FALSE(page->shiftKeys->isEnabled());
    EXPECT_FALSE(page->joystickKeys->isEnabled());
    EXPECT_FALSE(page->pcKeyboard->whatsThis().isEmpty());
    d->accept();
    EXPECT_EQ(s.settings.bPCKeyboard.load(), 1);
}

TEST(Options, NoJoystickDriverDisablesTheJoystickControls) {
    Sheet s;
    s.settings.bJoystick = 1;
    auto d = s.open();
    auto* page = d->page<OptionsJoystickPage>(OptionsDialog::Joystick);
    // A default Host reports no joystick, so one placeholder entry shows and the other joystick
    // controls are disabled.
    EXPECT_EQ(page->joystick->currentText(), QStringLiteral("No joystick driver"));
    EXPECT_FALSE(page->joystickType->isEnabled());
    EXPECT_FALSE(page->enabled->isEnabled());
    EXPECT_FALSE(page->properties->isEnabled());

    Sheet two;
    two.host.context = &two;
    // The host reports two joysticks while the name list gives one, so the second gets the generic
    // name Joystick 2.
    two.host.joystickCount = [](void*) { return uint32_t(2); };
    two.ctx.joystickNames = [] { return std::vector<std::string>{"Game Pad"}; };
    auto e = two.open();
    auto* joy = e->page<OptionsJoystickPage>(OptionsDialog::Joystick);
    EXPECT_EQ(joy->joystick->itemText(0), QStringLiteral("Game Pad"));
    EXPECT_EQ(joy->joystick->itemText(1), QStringLiteral("Joystick 2"));
    // The list stays disabled while joystick control is off, and ticking `enabled` enables it
    // along with the type and properties.
    EXPECT_FALSE(joy->joystick->isEnabled()) << "joystick control is off";
    QTest::mouseClick(joy->enabled, Qt::LeftButton);
    EXPECT_TRUE(joy->joystick->isEnabled());
    EXPECT_TRUE(joy->joystickType->isEnabled());
    EXPECT_TRUE(joy->properties->isEnabled());
}

TEST(Options, ControlsCarryTheirHelpExceptInFullScreen) {
    for (bool fullScreen : {false, true}) {
        Sheet s;
        s.ctx.fullScreen = fullScreen;
        auto d = s.open();
        auto* hardware = d->page<OptionsHardwarePage>(OptionsDialog::Hardware);
        // In full screen the help text is dropped and the window-size list disabled; in a window
        // both stay.
        EXPECT_EQ(hardware->slowMemory->whatsThis().isEmpty(), fullScreen);
        EXPECT_EQ(hardware->model->whatsThis().isEmpty(), fullScreen);
        EXPECT_EQ(d->page<OptionsDisplayPage>(OptionsDialog::Display)->windowSize->isEnabled(),
                  !fullScreen);
    }
}

// A right click on a control offers "What's This?", which shows the control's help.
TEST(Options, ARightClickOffersTheControlsHelp) {
    Sheet s;
    auto d = s.open();
    d->show();
    QCheckBox* box = d->page<OptionsHardwarePage>(OptionsDialog::Hardware)->slowMemory;
    QStringList offered;
    // The menu runs its own modal loop, so the zero-delay timer fires inside it: it records every
    // offered action, then triggers the first with Return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) offered << a->text();
        menu->setActiveAction(menu->actions().front());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Sending the event directly opens the control's context menu without a real mouse.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(box, &click);
    EXPECT_EQ(offered, QStringList{QStringLiteral("&What's This?")});
    // Qt shows the text in a top-level label of its own.
    bool shown = false;
    // Qt's What's This popup is a top-level widget found by its class name, QWhatsThat.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QWhatsThat")) shown = true;
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace quib
