// The status bar's refresh as the emulation thread calls it after every
// frame: the cost of a call when nothing changed (nothing is posted then).
//   status_refresh_bench [calls]
// Runs on Qt's offscreen platform; the emulation thread is not started, the
// calls come from this thread as they would from it.
#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "shell/main_status_bar.h"
#include "shell/program.h"
#include "shell/qt_host.h"

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 20000000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quib::QtHost desktop;
    quib::Program program{std::filesystem::path()};
    program.settings.iZXModel = quib::ModelPlus3;
    quib::ApplyMachineSettings(program.machine, program.settings);
    quib::InstallQtHost(program, desktop);
    quib::MakeEmulation(program);
    program.emulation->counterFrequency = 1000000000; // as StartEmulation reads it
    QWidget picture;
    quib::MainStatusBar bar(program, desktop, &picture, nullptr);
    bar.show();

    bar.RefreshStatus(true); // the first call reports the model
    QApplication::processEvents();
    const auto run = [&](bool withLoad, long n) {
        const auto begin = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) bar.RefreshStatus(withLoad);
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(end - begin).count() / double(n);
    };
    run(false, calls / 10); // warm up
    const double perFrame = run(false, calls);
    const double perSecond = run(true, calls / 10);
    QApplication::processEvents();
    std::printf("RefreshStatus(false), nothing changed: %.1f ns per call (%ld calls)\n", perFrame,
                calls);
    std::printf("RefreshStatus(true), same load:        %.1f ns per call (%ld calls)\n", perSecond,
                calls / 10);
    std::printf("shown: model %d, load %s\n", int(bar.shownModel()),
                bar.loadText().toLatin1().constData());
    return 0;
}
