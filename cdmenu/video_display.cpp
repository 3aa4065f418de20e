#include "video_display.h"

#include <QPainter>
#include <QVideoSink>

namespace cdmenu {

VideoDisplay::VideoDisplay(QWidget* parent) : QWidget(parent), sink_(new QVideoSink(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The sink may report from the backend's threads: take the picture on this one.
    connect(
        sink_, &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& frame) {
            frame_ = frame;
            update();
        },
        Qt::QueuedConnection);
}

void VideoDisplay::clear() {
    frame_ = QVideoFrame();
    update();
}

void VideoDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!frame_.isValid()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    QVideoFrame frame = frame_;
    frame.paint(&painter, QRectF(rect()), {Qt::black, Qt::KeepAspectRatio});
}

} // namespace cdmenu
