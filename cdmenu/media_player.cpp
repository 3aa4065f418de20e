/*
 * Wraps a QMediaPlayer, its audio output and a play button into one widget that plays one local
 * file at a time. Open() checks that the file can be read, records it in openedFile_ and makes it
 * the player's source. Play() only starts playback while a file is open, and Close() drops the
 * source and clears the shown picture. setDisplay() places the video output inside a caller's
 * widget. Backend errors arrive queued and are shown through reportError at most once per opened
 * file; the errorReported_ flag, which Open() resets, enforces this.
 */
#include "media_player.h"

#include "error_report.h"
#include "video_display.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace cdmenu {

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : QWidget(parent), player_(new QMediaPlayer(this)), audio_(new QAudioOutput(this)),
      playButton_(new QToolButton(this)) {
    // Sound needs an audio output attached to the player.
    player_->setAudioOutput(audio_);
    playButton_->setArrowType(Qt::RightArrow);
    playButton_->setFocusPolicy(Qt::NoFocus);
    playButton_->setToolTip(tr("Play"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(playButton_);
    // The arrow button is the widget's own visible part. Clicking it calls Play(), which shows a
    // message when no file is open.
    connect(playButton_, &QToolButton::clicked, this, &TMediaPlayer::Play);

    // The backend reports from its own threads and may report one failure several times:
    // queue to this thread, and show the first report of each opened file only.
    connect(
        player_, &QMediaPlayer::errorOccurred, this,
        [this](QMediaPlayer::Error error, const QString& reason) {
            // Only real failures reach backendError; reports carrying NoError are ignored.
            if (error != QMediaPlayer::NoError) backendError(reason);
        },
        Qt::QueuedConnection);
}

TMediaPlayer::~TMediaPlayer() {
    // Stops playback before the child player and its output are destroyed with this widget.
    player_->stop();
}

void TMediaPlayer::setDisplay(QWidget* display) {
    display_ = display;
    // Any earlier video output is deleted first, so the player feeds only one VideoDisplay at a
    // time.
    delete video_;
    video_ = nullptr;
    // A null display detaches the video sink, so no picture is drawn anywhere.
    if (!display) {
        player_->setVideoSink(nullptr);
        return;
    }
    video_ = new VideoDisplay(display);
    auto* layout = new QVBoxLayout(display);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(video_);
    player_->setVideoSink(video_->videoSink());
}

bool TMediaPlayer::Open() {
    // Close() runs first. A failed Open therefore leaves no source and an empty openedFile_, and
    // Play() will then report that the player is not open.
    Close();
    if (FileName.isEmpty()) {
        reportError(window(), tr("Cannot open the media player: no file name has been given."));
        return false;
    }
    QFile file(FileName);
    // The file is opened only to prove it exists and is readable, so the message can carry the
    // system's error text, such as "No such file or directory". The backend reads the file itself
    // later.
    if (!file.open(QIODevice::ReadOnly)) {
        reportError(window(), tr("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
        return false;
    }
    file.close();
    openedFile_ = FileName;
    // A new file gets a fresh chance to have its first backend failure shown.
    errorReported_ = false;
    player_->setSource(QUrl::fromLocalFile(FileName));
    return true;
}

void TMediaPlayer::Play() {
    if (openedFile_.isEmpty()) {
        reportError(window(), tr("Cannot play: the media player is not open."));
        return;
    }
    player_->play();
}

void TMediaPlayer::Stop() {
    player_->stop();
}

void TMediaPlayer::Close() {
    player_->stop();
    // An empty URL releases the source. Clearing openedFile_ makes Play() refuse and makes
    // backendError ignore late reports about the old file.
    player_->setSource(QUrl());
    openedFile_.clear();
    if (video_) video_->clear();
}

void TMediaPlayer::backendError(const QString& reason) {
    // Reports that arrive after Close(), and repeated reports for the same file, are dropped.
    if (openedFile_.isEmpty() || errorReported_) return;
    errorReported_ = true;
    // The backend may still say it is playing.
    player_->stop();
    reportError(window(), tr("Cannot play \"%1\". %2").arg(openedFile_, reason));
}

} // namespace cdmenu
