/*
 * Status-bar label for RZX playback and recording, refreshed every 250 ms by its own timer.
 * refresh copies the machine's player and recorder pointers under a lock taken only if it is free,
 * then does all its work outside the lock. watched_ keeps the last player alive, so its end is
 * still seen after the machine has dropped it. A recording's text replaces any playback text.
 * changed() is emitted only when recording starts or stops.
 */
#include "shell/recording_status.h"

#include <QTimer>

#include <mutex>

#include "files/rzx_player.h"
#include "files/rzx_recorder.h"
#include "host/notice.h"
#include "shell/program.h"

namespace quib {

namespace {

constexpr int kTickMs = 250;
constexpr int kEndShownTicks = 12; // three seconds

QString recordingText(const RzxRecorder& r) {
    const uint32_t frames = r.framesRecorded.load(std::memory_order_relaxed);
    // At 50 frames a second: 4530 frames is 90 seconds, shown as "1:30". The seconds are padded
    // with zeros to two digits.
    return QObject::tr("Recording: %1:%2")
        .arg(frames / 50 / 60)
        .arg(frames / 50 % 60, 2, 10, QChar(u'0'));
}

} // namespace

RecordingStatusPart::RecordingStatusPart(Program& program, QWidget* parent)
    : QLabel(parent), program_(program), timer_(new QTimer(this)) {
    setObjectName("recording");
    hide();
    connect(timer_, &QTimer::timeout, this, &RecordingStatusPart::refresh);
    timer_->start(kTickMs);
}

void RecordingStatusPart::refresh() {
    std::shared_ptr<RzxPlayer> player;
    std::shared_ptr<RzxRecorder> recorder;
    {
        // The user interface may hold the lock already (a pause); then it is
        // ours too. Otherwise only a free lock is taken: the status can wait.
        std::unique_lock<std::recursive_mutex> lock;
        // Without an emulation there is no thread to race with, so the pointers are read without a
        // lock.
        if (program_.emulation) {
            lock = std::unique_lock(program_.emulation->emulationLock, std::try_to_lock);
            if (!lock.owns_lock()) return;
        }
        player = program_.machine.rzxPlayer;
        recorder = program_.machine.rzxRecorder;
    }
    // A player present on the machine is watched from now on, and any end message still showing is
    // cleared.
    if (player) watched_ = player, endShownTicks_ = 0;

    QString text;
    if (watched_) {
        const RzxPlayState state = watched_->state.load(std::memory_order_acquire);
        if (state == RzxPlayState::Playing) {
            text = QString::fromStdString(RzxProgressText(*watched_));
        } else {
            // The message is copied before reset(), because reset() may destroy the last owner of
            // the player.
            const std::string message = watched_->message;
            watched_.reset();
            // A finished playback shows the end text for 12 ticks, which is three seconds. Any
            // other state that is not Playing shows the player's message once, as a notice.
            if (state == RzxPlayState::Finished) {
                endShownTicks_ = kEndShownTicks;
            } else {
                ShowNotice(program_.host, message);
            }
        }
    }
    if (text.isEmpty() && endShownTicks_ > 0) {
        --endShownTicks_;
        text = tr("Recording played to its end");
    }
    if (recorder) text = recordingText(*recorder);
    setText(text);
    // With no playback, no end message and no recording, the label is hidden.
    setVisible(!text.isEmpty());
    if ((recorder != nullptr) != recording_) {
        recording_ = recorder != nullptr;
        emit changed();
    }
}

} // namespace quib
