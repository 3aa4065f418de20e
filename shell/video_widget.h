#pragma once
// The Spectrum's picture and the keyboard's way in. Paints the newest frame
// of the mailbox, stretched with sharp pixels to the widget (in a window) or
// scaled by a whole factor and centred on black (full screen), and turns key
// events into the engine's key calls by the key's place on the keyboard.
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <map>

#include "desktop/frame_mailbox.h"

namespace quib {

struct Program;
struct QtHost;

// Where the 640 x 480 full-screen picture goes on a screen of `screen` size:
// the largest whole factor that fits, else the largest 4:3 size that fits;
// centred.
QRect FullScreenPictureRect(QSize screen);

// The part of `target` that shows picture rows `rows` of a picture
// `pictureHeight` rows high stretched into it, with a row to spare either
// side for the rounding of the stretch.
QRect TargetRowsRect(RowSpan rows, QRect target, int pictureHeight);

class VideoWidget : public QWidget {
    Q_OBJECT
  public:
    VideoWidget(Program& program, QtHost& desktop, QWidget* parent = nullptr);
    ~VideoWidget() override;

    // The size the window's layout gives the picture when the window is sized for it.
    void setWantedSize(QSize size);
    QSize sizeHint() const override { return wantedSize_; }

    // The statistics line over the top of the picture; empty hides it.
    void setStatisticsText(const QString& text); // any thread

    // In full screen (the window's state) the picture is scaled by a whole
    // factor; the window hides the pointer while no menu is open.
    void setPointerHidden(bool hidden);

    // Lets go of every key held on the Spectrum (the window lost the focus).
    void releaseAllKeys();
    // Keys held down now: the key's identity and its virtual-key code.
    const std::map<uint32_t, unsigned>& heldKeys() const { return held_; }

    // The picture as painted last (for tests and the display dialog).
    QImage lastPicture() const { return picture_; }
    uint64_t paints() const { return paints_; }

  signals:
    // Full screen: the user asked for the menu (Alt, F10 or a right click).
    void menuRequested(QPoint globalPosition);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab is a key like the others

  private:
    void frameArrived();
    // Takes the newest frame as the picture to paint and repaints the part of
    // the widget that shows its changed rows.
    void showNewestFrame();
    // Where the picture is drawn in the widget.
    QRect pictureRect() const;
    bool key(QKeyEvent* event, bool down);
    bool fullScreenLook() const { return window()->isFullScreen(); }

    Program& program_;
    QtHost& desktop_;
    QImage picture_;   // the frame to paint, in its own format
    QSize wantedSize_; // the normal size of the picture until the window is sized
    QElapsedTimer sincePaint_;
    QTimer paintTimer_;
    uint64_t paints_ = 0;
    std::map<uint32_t, unsigned> held_;
    bool altAlone_ = false; // Alt went down and nothing else since
    mutable QMutex statisticsMutex_;
    QString statistics_;
};

} // namespace quib
