#include "shell/video_widget.h"

#include <mutex>

#include "files/rzx_player.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "desktop/key_translation.h"
#include "input/key_mapping.h"
#include "shell/program.h"
#include "shell/qt_host.h"
#include "shell/window_picture_size.h"

namespace quib {

namespace {

// Repaints at most this often, however fast the machine runs.
constexpr int kMinPaintIntervalMs = 20;

PhysicalKey physicalKeyOf(const QKeyEvent* event) {
    return {event->nativeScanCode(), event->key(), event->modifiers().testFlag(Qt::KeypadModifier)};
}

// The character the key produced on the user's layout, 0 for none. With
// Ctrl the key stands for its Spectrum place instead (SYMBOL SHIFT + key),
// whatever character the layout makes of Ctrl and the key.
char32_t typedCharacter(const QKeyEvent* event) {
    if (event->modifiers().testFlag(Qt::ControlModifier)) return 0;
    const QList<uint> text = event->text().toUcs4();
    return text.size() == 1 ? char32_t(text.front()) : 0;
}

// The key's identity for pairing its release with its press.
uint32_t keyIdentity(const QKeyEvent* event) {
    return event->nativeScanCode() ? event->nativeScanCode() : uint32_t(event->key());
}

} // namespace

QRect FullScreenPictureRect(QSize screen) {
    const int factor =
        qMin(screen.width() / int(kFullScreenWidth), screen.height() / int(kFullScreenHeight));
    QSize size;
    if (factor >= 1) {
        size = QSize(int(kFullScreenWidth) * factor, int(kFullScreenHeight) * factor);
    } else {
        size = QSize(kFullScreenWidth, kFullScreenHeight).scaled(screen, Qt::KeepAspectRatio);
    }
    return QRect(QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2),
                 size);
}

QRect TargetRowsRect(RowSpan rows, QRect target, int pictureHeight) {
    if (pictureHeight <= 0 || rows.empty()) return {};
    const int64_t h = target.height();
    const int top = int(rows.top * h / pictureHeight) - 1;
    const int bottom = int((rows.bottom * h + pictureHeight - 1) / pictureHeight) + 1;
    return QRect(target.left(), target.top() + top, target.width(), bottom - top) & target;
}

VideoWidget::VideoWidget(Program& program, QtHost& desktop, QWidget* parent)
    : QWidget(parent), program_(program), desktop_(desktop),
      wantedSize_(WindowPictureSize(program.settings, 1)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 48);
    paintTimer_.setSingleShot(true);
    paintTimer_.setTimerType(Qt::PreciseTimer);
    connect(&paintTimer_, &QTimer::timeout, this, &VideoWidget::showNewestFrame);
    sincePaint_.start();
    desktop_.frames.wake = [this] {
        QMetaObject::invokeMethod(this, &VideoWidget::frameArrived, Qt::QueuedConnection);
    };
}

VideoWidget::~VideoWidget() {
    desktop_.frames.wake = nullptr;
}

void VideoWidget::setWantedSize(QSize size) {
    wantedSize_ = size;
    updateGeometry();
}

void VideoWidget::setStatisticsText(const QString& text) {
    {
        QMutexLocker lock(&statisticsMutex_);
        statistics_ = text;
    }
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void VideoWidget::setPointerHidden(bool hidden) {
    if (hidden)
        setCursor(Qt::BlankCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void VideoWidget::frameArrived() {
    const qint64 since = sincePaint_.elapsed();
    if (program_.settings.bVBlankSync.load()) {
        // In step with the display: paint at the start of the next refresh period.
        const qreal rate = screen() ? screen()->refreshRate() : 60.0;
        const qint64 period = qMax<qint64>(1, qint64(1000.0 / (rate > 1 ? rate : 60.0)));
        paintTimer_.start(int(period - since % period));
        return;
    }
    if (since < kMinPaintIntervalMs) {
        if (!paintTimer_.isActive()) paintTimer_.start(int(kMinPaintIntervalMs - since));
        return;
    }
    showNewestFrame();
}

QRect VideoWidget::pictureRect() const {
    if (fullScreenLook() || picture_.width() == int(kFullScreenWidth))
        return FullScreenPictureRect(size());
    return rect();
}

void VideoWidget::showNewestFrame() {
    FrameMailbox& frames = desktop_.frames;
    if (!frames.takeNewest()) return;
    const DisplayFrame& f = frames.current();
    const QSize before = picture_.size();
    switch (f.format) {
    case PixelFormat8:
        picture_ = QImage(f.bytes.data(), int(f.width), int(f.height), int(f.pitch()),
                          QImage::Format_Indexed8);
        picture_.setColorTable(QList<QRgb>(f.colourTable.begin(), f.colourTable.end()));
        break;
    case PixelFormat15:
        picture_ = QImage(f.bytes.data(), int(f.width), int(f.height), int(f.pitch()),
                          QImage::Format_RGB555);
        break;
    case PixelFormat16:
        picture_ = QImage(f.bytes.data(), int(f.width), int(f.height), int(f.pitch()),
                          QImage::Format_RGB16);
        break;
    }
    // Qt stretches 32-bit pictures by far the fastest; the conversion is of the small picture.
    picture_ = picture_.convertToFormat(QImage::Format_RGB32);
    if (picture_.size() != before) {
        update();
        return;
    }
    update(TargetRowsRect(frames.changedRows(), pictureRect(), picture_.height()));
}

void VideoWidget::paintEvent(QPaintEvent*) {
    sincePaint_.restart();
    ++paints_;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (picture_.isNull()) {
        p.fillRect(rect(), Qt::black);
    } else {
        const QRect target = pictureRect();
        for (const QRect& r : QRegion(rect()).subtracted(target)) p.fillRect(r, Qt::black);
        p.drawImage(target, picture_);
    }
    QString statistics;
    {
        QMutexLocker lock(&statisticsMutex_);
        statistics = statistics_;
    }
    if (!statistics.isEmpty()) {
        const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        p.setFont(font);
        const QRect line(0, 0, width(), QFontMetrics(font).height() + 2);
        p.fillRect(line, Qt::black);
        p.setPen(Qt::white);
        p.drawText(line.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, statistics);
    }
}

bool VideoWidget::key(QKeyEvent* event, bool down) {
    const PhysicalKey physical = physicalKeyOf(event);
    if (const uint32_t bit = ModifierBitOf(physical)) {
        if (down)
            desktop_.heldModifiers.fetch_or(bit);
        else
            desktop_.heldModifiers.fetch_and(~bit);
    }
    // Alt pressed and released alone, or F10, opens the menu in full screen.
    if (event->key() == Qt::Key_Alt) {
        if (down) {
            altAlone_ = true;
        } else if (altAlone_ && fullScreenLook()) {
            altAlone_ = false;
            emit menuRequested(mapToGlobal(QPoint(0, 0)));
        }
    } else if (down) {
        altAlone_ = false;
        if (event->key() == Qt::Key_F10 && fullScreenLook()) {
            emit menuRequested(mapToGlobal(QPoint(0, 0)));
            return true;
        }
    }
    const unsigned vk = VirtualKeyOf(physical);
    Program& p = program_;
    // Typing characters, a key without a place of its own still types what it makes.
    const char32_t character = down && p.settings.bPCKeyboard.load() ? typedCharacter(event) : 0;
    const auto held = held_.find(keyIdentity(event));
    if (!vk && !character && (down || held == held_.end())) return false;
    if (down) {
        held_[keyIdentity(event)] = vk;
        KeyDown(p.input, p.machine, p.settings, vk, desktop_.heldModifiers.load(), character);
    } else if (held != held_.end()) {
        // A key whose press was a command's shortcut never went down here.
        const unsigned pressedVk = held->second;
        held_.erase(held);
        KeyUp(p.input, p.machine, p.settings, pressedVk, desktop_.heldModifiers.load());
    }
    return true;
}

bool VideoWidget::event(QEvent* event) {
    // Qt would take Alt with a keypad digit for the main keyboard's digit,
    // a window-size key; the keypad digit is the Spectrum's.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // A key that may be a shortcut never arrives as a press, but it was
        // pressed with Alt all the same: Alt's release opens no menu.
        if (k->key() != Qt::Key_Alt) altAlone_ = false;
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::ShiftModifier;
        if (mods == (Qt::AltModifier | Qt::KeypadModifier) && k->key() >= Qt::Key_0 &&
            k->key() <= Qt::Key_9) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void VideoWidget::keyPressEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return; // the key is down already
    if (!key(event, true)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A Spectrum key takes the machine back from a recording playing; a
    // modifier alone does not (Alt opens the menus with their letter).
    switch (event->key()) {
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Meta: return;
    default: break;
    }
    if (program_.emulation) {
        std::lock_guard lock(program_.emulation->emulationLock);
        StopRzxPlayback(program_.machine, "Playback ended: a key was pressed; the machine is "
                                          "yours from here.");
    }
}

void VideoWidget::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    if (!key(event, false)) QWidget::keyReleaseEvent(event);
}

void VideoWidget::releaseAllKeys() {
    Program& p = program_;
    const std::map<uint32_t, unsigned> held = std::exchange(held_, {});
    for (const auto& [identity, vk] : held)
        KeyUp(p.input, p.machine, p.settings, vk, desktop_.heldModifiers.load());
    desktop_.heldModifiers = 0;
    altAlone_ = false;
}

void VideoWidget::focusOutEvent(QFocusEvent* event) {
    releaseAllKeys();
    QWidget::focusOutEvent(event);
}

void VideoWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && fullScreenLook()) {
        emit menuRequested(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace quib
