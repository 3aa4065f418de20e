#include "shell/main_status_bar.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <mutex>

#include "shell/dialogs/dialog_pictures.h"
#include "shell/program.h"
#include "shell/qt_host.h"
#include "shell/size_grip.h"

namespace quib {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr QSizeF kLampsSize{30, 15}; // both lamps, at their base size

// The largest rectangle of `shape`'s proportions inside `area` less a pixel
// all round, centred.
QRectF fitted(QRect area, QSizeF shape) {
    const QRectF inner = QRectF(area).adjusted(1, 1, -1, -1);
    const QSizeF size = shape.scaled(inner.size(), Qt::KeepAspectRatio);
    return QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

} // namespace

class ModelBadgePart : public QWidget {
  public:
    using QWidget::QWidget;
    MachineModel model() const { return model_; }
    void setModel(MachineModel model) {
        if (model == model_) return;
        model_ = model;
        badge_ = ModelBadge(model);
        setToolTip(QString::fromLatin1(ModelName(model)));
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (badge_.isNull()) return;
        QPainter p(this);
        const QRectF r = fitted(rect(), kModelBadgeSize.toSizeF());
        // The icon engine draws in whole pixels of the device; scale it there.
        p.translate(r.topLeft());
        p.scale(r.width() / kModelBadgeSize.width(), r.height() / kModelBadgeSize.height());
        badge_.paint(&p, QRect(QPoint(0, 0), kModelBadgeSize));
    }

  private:
    MachineModel model_ = 0;
    QIcon badge_;
};

// The two lamps are painted together; a word-carrying child over each gives
// it a tooltip and a name for screen readers.
class LampsPart : public QWidget {
  public:
    explicit LampsPart(QWidget* parent) : QWidget(parent) {
        setAccessibleName(tr("Drive lamps"));
        disk_.label = new QWidget(this);
        disk_.label->setObjectName("diskLamp");
        disk_.label->setAccessibleName(tr("DISK lamp"));
        tape_.label = new QWidget(this);
        tape_.label->setObjectName("tapeLamp");
        tape_.label->setAccessibleName(tr("TAPE lamp"));
        describe();
    }
    bool disk() const { return disk_.lit; }
    bool tape() const { return tape_.lit; }
    void set(bool disk, bool tape) {
        if (disk == disk_.lit && tape == tape_.lit) return;
        disk_.lit = disk;
        tape_.lit = tape;
        describe();
        update();
    }

  protected:
    // Two lamps on a 30 x 15 grid: DISK on the left, TAPE on the right.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = fitted(rect(), kLampsSize);
        p.translate(r.topLeft());
        p.scale(r.width() / kLampsSize.width(), r.height() / kLampsSize.height());
        lamp(p, kDiskBox, disk_.lit, QColor(40, 220, 60), QColor(30, 70, 35));
        lamp(p, kTapeBox, tape_.lit, QColor(255, 170, 0), QColor(85, 60, 20));
    }

    void resizeEvent(QResizeEvent*) override {
        const QRectF r = fitted(rect(), kLampsSize);
        const qreal scale = r.width() / kLampsSize.width();
        const auto place = [&](QWidget* label, QRectF box) {
            label->setGeometry(
                QRectF(r.topLeft() + box.topLeft() * scale, box.size() * scale).toAlignedRect());
        };
        place(disk_.label, kDiskBox);
        place(tape_.label, kTapeBox);
    }

  private:
    struct Lamp {
        QWidget* label = nullptr;
        bool lit = false;
    };
    static constexpr QRectF kDiskBox{1, 3, 13, 9};
    static constexpr QRectF kTapeBox{16, 3, 13, 9};

    void describe() {
        const QString disk = disk_.lit ? tr("DISK: the disk drive's motor is on")
                                       : tr("DISK: the disk drive's motor is off");
        const QString tape =
            tape_.lit ? tr("TAPE: the tape is in use") : tr("TAPE: the tape is idle");
        disk_.label->setToolTip(disk);
        disk_.label->setAccessibleDescription(disk);
        tape_.label->setToolTip(tape);
        tape_.label->setAccessibleDescription(tape);
    }

    static void lamp(QPainter& p, QRectF box, bool lit, QColor on, QColor off) {
        p.setPen(QPen(QColor(40, 40, 40), 0.8));
        QLinearGradient shine(box.topLeft(), box.bottomLeft());
        const QColor colour = lit ? on : off;
        shine.setColorAt(0, colour.lighter(lit ? 150 : 120));
        shine.setColorAt(1, colour);
        p.setBrush(shine);
        p.drawRoundedRect(box, 2, 2);
    }

    Lamp disk_;
    Lamp tape_;
};

MainStatusBar::MainStatusBar(Program& program, const QtHost& desktop, QWidget* picture,
                             QWidget* parent)
    : QStatusBar(parent), program_(program), desktop_(desktop) {
    setObjectName("statusbar");
    setSizeGripEnabled(false); // ours keeps the picture's proportions
    badge_ = new ModelBadgePart(this);
    badge_->setObjectName("model");
    load_ = new QLabel(QString::fromLatin1(kInitialLoadText), this);
    load_->setObjectName("load");
    load_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lamps_ = new LampsPart(this);
    lamps_->setObjectName("lamps");
    addWidget(badge_);
    addWidget(load_, 1);
    addWidget(lamps_);
    addPermanentWidget(new SizeGrip(picture, this));
    measureParts();
}

void MainStatusBar::measureParts() {
    const QFontMetrics metrics(font());
    const int border = 1;
    badge_->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("ZX+")) + 2 * border + 5);
    lamps_->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("DISK")) + 2 * border + 7);
    badge_->setMinimumHeight(metrics.height());
    lamps_->setMinimumHeight(metrics.height());
}

void MainStatusBar::changeEvent(QEvent* event) {
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) measureParts();
}

// Shown again (bStatus on, or back from full screen): catch up with what
// changed while hidden, once the caller has finished its settings.
void MainStatusBar::showEvent(QShowEvent* event) {
    QStatusBar::showEvent(event);
    QMetaObject::invokeMethod(this, &MainStatusBar::refreshFromUserInterface, Qt::QueuedConnection);
}

StatusFacts MainStatusBar::readGate() const {
    StatusFacts gate;
    const Emulation* e = program_.emulation.get();
    gate.shown = e && program_.settings.bStatus.load(kRelaxed) &&
                 !desktop_.fullScreen.load(kRelaxed) && e->counterFrequency.load(kRelaxed);
    gate.running = e && !e->paused.load(kRelaxed);
    return gate;
}

void MainStatusBar::RefreshStatus(bool withLoad) {
    const StatusFacts gate = readGate();
    if (!gate.shown) return;
    Emulation& e = *program_.emulation;
    // Held by the user interface: paused, or about to be. Nothing to show then.
    std::unique_lock lock(e.emulationLock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    StatusFacts now = ReadMachineStatus(program_.machine);
    now.running = gate.running;
    int load = -1;
    if (withLoad) {
        const EmulationStatistics s = ReadStatistics(e);
        load = int(LoadPercent(s.cpu, s.counterFrequency));
        // Fast-forward: the speed reached, against 50 frames a second.
        if (s.fastForward) load = kSpeedLoad + int(s.frames * 2);
    }
    StatusView view;
    // Posted with the lock held, so that an update from the user interface
    // made after a change to the machine always arrives after this one.
    if (memory_.refresh(now, load, view)) post(view);
}

void MainStatusBar::refreshFromUserInterface() {
    if (!readGate().shown) return;
    StatusView view;
    view.model = program_.machine.model; // changed on this thread only
    std::unique_lock lock(program_.emulation->emulationLock, std::try_to_lock);
    if (lock.owns_lock()) {
        const StatusFacts now = ReadMachineStatus(program_.machine);
        view.lampsKnown = true;
        view.disk = now.disk;
        view.tape = now.tape;
    }
    // Queued as well, so it follows any update the emulation posted before.
    post(view);
}

void MainStatusBar::post(const StatusView& view) {
    QMetaObject::invokeMethod(
        this, [this, view] { showView(view); }, Qt::QueuedConnection);
}

void MainStatusBar::showView(const StatusView& view) {
    badge_->setModel(view.model);
    if (view.load >= 0) load_->setText(QString::fromStdString(LoadOrSpeedText(view.load)));
    if (view.lampsKnown) lamps_->set(view.disk, view.tape);
}

MachineModel MainStatusBar::shownModel() const {
    return badge_->model();
}

QString MainStatusBar::loadText() const {
    return load_->text();
}

bool MainStatusBar::diskLit() const {
    return lamps_->disk();
}

bool MainStatusBar::tapeLit() const {
    return lamps_->tape();
}

} // namespace quib
