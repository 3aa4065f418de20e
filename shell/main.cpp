// quib, the desktop program: settings, the emulation lock, the file named on
// the command line, the main window, then the emulation.
#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QStringList>

#include <cstdio>

#include "shell/dialogs/dialog_pictures.h"
#include "shell/display_information.h"
#include "shell/main_window.h"
#include "shell/open_display.h"
#include "shell/program.h"
#include "shell/qt_host.h"
#include "shell/video_widget.h"

namespace {

// How long the window may take to become the active one before the
// emulation starts paused, waiting for the user.
constexpr int kActivationWaitMs = 1500;

// One time a line, in nanoseconds, then the counts of the mailbox.
void WritePresentLog(const QString& path, const quib::QtHost& desktop, uint64_t paints) {
    std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "w");
    if (!f) return;
    for (int64_t t : desktop.presentTimes) std::fprintf(f, "%lld\n", static_cast<long long>(t));
    std::fprintf(f, "# published %llu unchanged %llu painted %llu\n",
                 static_cast<unsigned long long>(desktop.frames.published()),
                 static_cast<unsigned long long>(desktop.frames.unchanged()),
                 static_cast<unsigned long long>(paints));
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv) {
    const auto app = quib::OpenDisplay(argc, argv);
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
    parser.process(*app);
    // The file's name, taken whole even when the shell split it at blanks.
    const QString fileName = parser.positionalArguments().join(' ');

    quib::QtHost desktop;
    quib::Program program;
    quib::LoadProgramSettings(program);
    if (!quib::DisplaySupported()) {
        std::fprintf(
            stderr, "quib needs a display (X11 or Wayland) to show its window: it has no screen\n");
        return 1;
    }
    quib::InstallDesktopDevices(program);
    quib::InstallQtHost(program, desktop);
    quib::MakeEmulation(program);
    if (!fileName.isEmpty()) program.files.currentFileName = fileName.toStdString();

    // For the frame-pacing benchmark: the time of every frame, written at the end.
    const QString presentLog = qEnvironmentVariable("QUIB_PRESENT_LOG");
    if (!presentLog.isEmpty()) {
        desktop.presentTimesLimit = 1 << 20;
        desktop.presentTimes.reserve(desktop.presentTimesLimit);
    }

    quib::MainWindow window(program, desktop);
    window.show();
    // Give the window manager the moment it takes to activate a new window.
    QDeadlineTimer deadline(kActivationWaitMs);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    window.startEmulation();
    const int status = QApplication::exec();
    window.shutDown();
    if (!presentLog.isEmpty()) WritePresentLog(presentLog, desktop, window.video()->paints());
    return status;
}
