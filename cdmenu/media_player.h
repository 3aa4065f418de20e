#pragma once

// The video player the main window embeds: it opens a file from the disc,
// plays it into a VideoDisplay and reports failures through error_report.h.

#include <QString>
#include <QWidget>

class QAudioOutput;
class QMediaPlayer;
class QToolButton;

namespace cdmenu {

class VideoDisplay;

// The media-player control: one file at a time, its picture shown in a display widget.
// Open() fails, with a message box, when there is no file name or the file cannot be
// read; a file the media backend cannot play is reported the same way once the backend
// finds out, and playback stops.
class TMediaPlayer : public QWidget {
    Q_OBJECT
  public:
    explicit TMediaPlayer(QWidget* parent = nullptr);
    ~TMediaPlayer() override;

    QString FileName;

    // The widget the picture fills; the video output is created inside it.
    void setDisplay(QWidget* display);
    QWidget* display() const { return display_; }

    bool Open();
    void Play();
    void Stop();
    void Close();

    QMediaPlayer* player() const { return player_; }
    VideoDisplay* videoDisplay() const { return video_; }

  private:
    void backendError(const QString& reason);

    QMediaPlayer* player_;
    QAudioOutput* audio_;
    VideoDisplay* video_ = nullptr;
    QWidget* display_ = nullptr;
    QToolButton* playButton_;
    QString openedFile_;
    bool errorReported_ = false;
};

} // namespace cdmenu
