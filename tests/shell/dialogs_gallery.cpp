// Shows one dialog of the program in a real window, filled as a user would
// meet it, and prints its window id so a script can photograph it and send
// it keys. With --report the dialog's outcome is printed when it closes.
//   dialogs_gallery NAME
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "host/host.h"
#include "machine/reset.h"
#include "shell/dialogs/about_dialog.h"
#include "shell/dialogs/classic_file_dialog.h"
#include "shell/dialogs/contention_dialog.h"
#include "shell/dialogs/explorer_file_dialog.h"
#include "shell/dialogs/help_window.h"
#include "shell/dialogs/joystick_properties_dialog.h"
#include "shell/dialogs/notice_box.h"
#include "shell/dialogs/options_dialog.h"
#include "shell/dialogs/poke_dialog.h"
#include "shell/dialogs/properties_dialog.h"
#include "shell/dialogs/tape_browser_dialog.h"
#include "shell/dialogs/tip_dialog.h"

using namespace quib;

namespace {

// The state every dialog reads: a reset 48K machine, default settings, file details for the
// properties dialog and a host with two joysticks.
struct World {
    std::unique_ptr<MachineState> m = std::make_unique<MachineState>();
    Settings settings;
    Host host;
    DialogMemory memory;
    FileDetails details;
    ContentionTimingValues contention;
    World() {
        m->iZXModel = m->model = Model48K;
        ResetMachine(*m);
        details.name = "Manic Miner";
        details.copyright = "1983 The Author";
        details.genre = "Platform";
        details.keywords = "miner, caverns";
        details.comments = "Twenty caverns.\nCollect the keys, avoid the robots.";
        // The callbacks ignore their first argument and the joystick number, so every joystick
        // reports range 0 to 65535 and the same fixed position.
        host.joystickCount = [](void*) { return uint32_t(2); };
        host.joystickCaps = [](void*, uint32_t, JoystickCaps& c) {
            c = {0, 65535, 0, 65535};
            return true;
        };
        host.joystickPosition = [](void*, uint32_t, JoystickPosition& p) {
            p = {20000, 50000, 0x5};
            return true;
        };
    }
};

// Three entries a .tap can hold, plus three kinds only a TZX has; the description field stays
// empty for a .tap, and preselected is set to 1.
TapeBrowserList tapeList(bool tzx) {
    TapeBrowserList list;
    list.tzx = tzx;
    list.entries = {{0, "MANIC", 1000, 0, 1350, tzx ? "Loader" : ""},
                    {3, "MANIC CODE", 32768, 24, 1350, ""},
                    {TapeEntryHeaderless, "HEADERLESS", 0, 800, 0, ""}};
    if (tzx) {
        list.entries.push_back(
            {TapeEntryTurboData, "HEADERLESS", 4096, 900, 2000, "Turbo loading block, level data"});
        list.entries.push_back({TapeEntryGroup, "GROUP", 12000, 990, 1700, "Side B"});
        list.entries.push_back({TapeEntryWaveform, "WAVEFORM", 0, 1000, 0, ""});
    }
    list.preselected = 1;
    return list;
}

} // namespace

// Builds the dialog named by the first argument, shows it without blocking, prints its window id
// and runs the event loop; a missing or unknown name returns 2.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialogs_gallery NAME [--report]\n");
        return 2;
    }
    const QString name = QString::fromLatin1(argv[1]);
    const bool report = argc > 2 && QLatin1String(argv[2]) == QLatin1String("--report");
    World w;
    std::unique_ptr<QWidget> dialog;
    std::unique_ptr<OptionsContext> options;
    std::atomic<int32_t> box{1};
    FileDialogSetup setup;
    // The file dialogs read and store their box setting through this pointer.
    setup.boxSetting = &box;
    setup.initialName = QStringLiteral("/tmp/game.zxs");
    // A _fullscreen suffix on any file dialog name sets fullScreen; the other name checks below
    // match on the prefix.
    setup.fullScreen = name.endsWith(QLatin1String("_fullscreen"));
    if (name.startsWith(QLatin1String("saveas"))) {
        setup.mode = FileDialogMode::SaveAs;
        setup.filterIndex = 3;
    }
    // The classic names are tested first, because they also start with open and saveas.
    if (name.startsWith(QLatin1String("open_classic")) ||
        name.startsWith(QLatin1String("saveas_classic")))
        dialog = std::make_unique<ClassicFileDialog>(nullptr, setup);
    else if (name.startsWith(QLatin1String("open")) || name.startsWith(QLatin1String("saveas")))
        dialog = std::make_unique<ExplorerFileDialog>(nullptr, setup);
    else if (name.startsWith(QLatin1String("options"))) {
        options = std::make_unique<OptionsContext>(OptionsContext{*w.m, w.settings, w.host});
        options->videoSize = QSize(300, 200);
        options->refreshRates = {60, 75};
        options->joystickNames = [] { return std::vector<std::string>{"USB Game Pad"}; };
        w.settings.bModelX = 1;
        // The page number follows options_, eight characters in, so options_2 opens on page 2; a
        // bare options gives toInt's 0.
        w.memory.optionsStartPage = name.mid(8).toInt();
        dialog = std::make_unique<OptionsDialog>(nullptr, *options, w.memory);
    } else if (name == QLatin1String("notice"))
        dialog = std::make_unique<NoticeBox>(
            nullptr, QStringLiteral("quib"),
            QStringLiteral("ERROR: Unable to open file.\n\n/home/user/games/missing.tap"),
            NoticeOfferDontShowAgain);
    else if (name == QLatin1String("about"))
        dialog = std::make_unique<AboutDialog>(nullptr, false);
    else if (name == QLatin1String("poke")) {
        // The pokes are entered through the dialog's own boxes and button, so its list shows three
        // rows of 255, and the address box is left at 16384.
        auto* poke = new PokeDialog(nullptr, *w.m);
        for (const char* a : {"16384", "23560", "40000"}) {
            poke->addressBox()->setValue(QString::fromLatin1(a).toInt());
            poke->valueBox()->setValue(255);
            poke->pokeClicked();
        }
        poke->addressBox()->setValue(16384);
        // reset hands the raw PokeDialog to dialog, which deletes it when main returns.
        dialog.reset(poke);
    } else if (name == QLatin1String("properties"))
        dialog = std::make_unique<PropertiesDialog>(nullptr, w.details, Model128);
    else if (name == QLatin1String("tips")) {
        w.settings.iNextTip = 3;
        dialog = std::make_unique<TipDialog>(nullptr, w.settings);
    } else if (name == QLatin1String("ula"))
        dialog = std::make_unique<ContentionDialog>(nullptr, *w.m, w.contention);
    else if (name == QLatin1String("tape_tap"))
        dialog = std::make_unique<TapeBrowserDialog>(nullptr, tapeList(false), true, false);
    else if (name == QLatin1String("tape_tzx"))
        dialog = std::make_unique<TapeBrowserDialog>(nullptr, tapeList(true), false, true);
    else if (name == QLatin1String("joystick"))
        dialog = std::make_unique<JoystickPropertiesDialog>(nullptr, w.host, 0,
                                                            QStringLiteral("USB Game Pad"));
    else if (name.startsWith(QLatin1String("help"))) {
        auto* help = new HelpWindow(nullptr);
        if (name == QLatin1String("help_keyboard"))
            help->showTopic(QStringLiteral("keyboard.html"));
        if (name == QLatin1String("help_options"))
            help->showTopic(QStringLiteral("options.html#page-hardware"));
        if (name == QLatin1String("help_search")) help->search(QStringLiteral("tape browser"));
        dialog.reset(help);
    }
    if (!dialog) {
        std::fprintf(stderr, "no dialog named %s\n", argv[1]);
        return 2;
    }
    dialog->show();
    // Flushed at once, so a script reading the pipe gets the id before the event loop starts.
    std::printf("WINDOW %llu\n", static_cast<unsigned long long>(dialog->winId()));
    std::fflush(stdout);
    // Only QDialogs get the finished hook; any other widget runs until the event loop ends some
    // other way.
    if (auto* d = qobject_cast<QDialog*>(dialog.get())) {
        // The lambda captures report, w and d by reference; all of them live in main until
        // app.exec() returns.
        QObject::connect(d, &QDialog::finished, &app, [&](int result) {
            if (report) {
                // The tape browser reports its chosen entry, the poke dialog the byte at 30000,
                // and other dialogs only the result code.
                if (auto* tape = qobject_cast<TapeBrowserDialog*>(d))
                    std::printf("RESULT %d ENTRY %d\n", result, tape->chosenIndex());
                else if (qobject_cast<PokeDialog*>(d))
                    std::printf("RESULT %d BYTE %d\n", result, w.m->memory.map.readByte(30000));
                else
                    std::printf("RESULT %d\n", result);
                std::fflush(stdout);
            }
            // However the dialog finishes, the program ends, because app.exec() then returns.
            app.quit();
        });
    }
    return app.exec();
}
