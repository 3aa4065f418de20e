// quib, the desktop program: settings, the emulation lock, the file named on
// the command line, the main window, then the emulation.
#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QStringList>

#include <cstdio>

#include "shell/display_information.h"
#include "shell/main_window.h"
#include "shell/program.h"
#include "shell/program_icons.h"
#include "shell/qt_host.h"

namespace {

// How long the window may take to become the active one before the
// emulation starts paused, waiting for the user.
constexpr int kActivationWaitMs = 1500;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("quib");
    QApplication::setApplicationVersion(QUIB_VERSION);
    QApplication::setWindowIcon(quib::ProgramIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription("A ZX Spectrum emulator.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        "file", "A snapshot, tape, disk or other file to open at start-up. A name with blanks "
                "may be given unquoted: the arguments are joined with single blanks.");
    parser.process(app);
    // The file's name, taken whole even when the shell split it at blanks.
    const QString fileName = parser.positionalArguments().join(' ');

    quib::QtHost desktop;
    quib::Program program;
    quib::LoadProgramSettings(program);
    if (!quib::DisplaySupported()) {
        std::fprintf(stderr, "quib: there is no screen to show the window on\n");
        return 0;
    }
    quib::InstallQtHost(program, desktop);
    quib::MakeEmulation(program);
    if (!fileName.isEmpty()) program.files.currentFileName = fileName.toStdString();

    quib::MainWindow window(program, desktop);
    window.show();
    // Give the window manager the moment it takes to activate a new window.
    QDeadlineTimer deadline(kActivationWaitMs);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    window.startEmulation();
    return QApplication::exec();
}
