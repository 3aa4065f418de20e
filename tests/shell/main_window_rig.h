#pragma once
// The real main window on a real Program, as the program starts it: the
// settings applied, the desktop's services installed, the emulation made and
// started. Tests may replace Host services before the emulation is made.
#include <filesystem>
#include <functional>
#include <memory>

#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/qt_host.h"

namespace quib::test {

struct MainWindowRig {
    QtHost desktop;
    Program program{std::filesystem::path()};
    std::unique_ptr<MainWindow> window;

    // Starts on `model`, running; `beforeEmulation` sees the Program with the
    // desktop's services in place and nothing running yet.
    void startWindow(MachineModel model,
                     const std::function<void(Program&)>& beforeEmulation = {}) {
        program.settings.iZXModel = model;
        ApplyMachineSettings(program.machine, program.settings);
        InstallQtHost(program, desktop);
        if (beforeEmulation) beforeEmulation(program);
        MakeEmulation(program);
        window = std::make_unique<MainWindow>(program, desktop);
        window->show();
        window->startEmulation();
        window->SetPaused(false);
    }
    ~MainWindowRig() {
        if (window) window->shutDown();
    }
};

} // namespace quib::test
