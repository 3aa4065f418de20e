// The input-recording commands: start or stop recording, and rollback.
#include <QAction>
#include <QFileDialog>

#include "files/rzx_player.h"
#include "files/rzx_recorder.h"
#include "host/notice.h"
#include "shell/command_actions.h"
#include "shell/main_window.h"
#include "shell/pause_bracket.h"
#include "shell/recording_status.h"

namespace quib {

// Runs under the bracket, so the recorder and playback are changed only while the emulation is
// paused.
void MainWindow::commandRecordStartStop() {
    PauseBracket bracket(*this);
    MachineState& m = program_.machine;
    if (m.rzxRecorder) {
        // The file name is taken before finishing, so that the error notice can name the file.
        const std::string file = m.rzxRecorder->file.string();
        if (!FinishRzxRecording(m))
            ShowNotice(program_.host, "ERROR: Unable to create file.\n\nThe recording could not "
                                      "be written to " +
                                          file + ".");
    } else {
        QString name = QFileDialog::getSaveFileName(
            this, tr("Start Recording"), QString::fromStdString(program_.files.currentFolder),
            tr("ZX Spectrum Input Recordings (*.rzx)"));
        // Cancelling the dialog leaves everything unchanged and skips the status refresh.
        if (name.isEmpty()) return;
        // The extension is added only when it is missing, compared without regard to case: "game"
        // becomes "game.rzx", while "game.RZX" is kept as it is.
        if (!name.endsWith(".rzx", Qt::CaseInsensitive)) name += ".rzx";
        // Any playback in progress is stopped before recording begins.
        StopRzxPlayback(m, "Playback ended: recording started.");
        StartRzxRecording(m, name.toStdString());
    }
    recordingPart_->refresh();
}

void MainWindow::commandRecordRollback() {
    PauseBracket bracket(*this);
    // When nothing was rolled back, there is nothing to redraw.
    if (!RollBackRzx(program_.machine)) return;
    if (bracket.wasPaused()) bracket.redraw();
}

void MainWindow::refreshRecordingCommands() {
    // A missing recordingPart_ counts as not recording, which leaves Rollback disabled.
    const bool recording = recordingPart_ && recordingPart_->recording();
    QAction* startStop = actions_->action(CommandId::RecordStartStop);
    startStop->setText(recording ? tr("Stop &Recording") : tr("Start &Recording..."));
    actions_->action(CommandId::RecordRollback)->setEnabled(recording);
}

} // namespace quib
