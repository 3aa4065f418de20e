#pragma once

// The picture of the media player: a widget that draws the frames arriving
// at its video sink. media_player.h owns one per player.

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

namespace cdmenu {

// Shows the pictures a media player sends to its sink, scaled to fit, on black.
// The pictures arrive as plain images: the media backend's OpenGL path (what a
// QVideoWidget uses on an OpenGL desktop) now and then stalls playback without a word.
class VideoDisplay : public QWidget {
    Q_OBJECT
  public:
    explicit VideoDisplay(QWidget* parent = nullptr);

    QVideoSink* videoSink() const { return sink_; }
    // Forgets the last picture.
    void clear();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVideoSink* sink_;
    QVideoFrame frame_;
};

} // namespace cdmenu
