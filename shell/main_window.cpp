#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include "run/statistics_line.h"
#include "shell/center_dialog.h"
#include "shell/command_actions.h"
#include "shell/dialogs/dialog_pictures.h"
#include "shell/display_information.h"
#include "shell/held_play_keys.h"
#include "shell/main_status_bar.h"
#include "shell/pause_bracket.h"
#include "shell/qt_host.h"
#include "shell/recording_status.h"
#include "shell/video_widget.h"
#include "video/video_tick.h"

namespace quib {

namespace {

const char* captionModelName(MachineModel model) {
    // The Pentagon is a 128 to the user; its own name is for the options.
    if (model == ModelPentagon) return "ZX Spectrum 128";
    const char* name = ModelName(model);
    return *name ? name : "ZX Spectrum";
}

// The newest recent file, else the current one.
QString newestFile(const Program& p) {
    const RecentFiles& r = p.recentFiles;
    if (!r.order.empty()) {
        const int slot = r.order.back() - 'a';
        if (slot >= 0 && slot < kRecentFileSlots && !r.slot[slot].empty())
            return QString::fromStdString(r.slot[slot]);
    }
    return QString::fromStdString(p.files.currentFileName);
}

} // namespace

QString WindowCaption(const std::string& currentFileName, MachineModel model) {
    if (currentFileName.empty()) return QString::fromLatin1(captionModelName(model)) + " - quib";
    const QString path = QString::fromStdString(currentFileName);
    const QString name = QFileInfo(path).fileName();
    return (name.isEmpty() ? path : name) + " - quib";
}

MainWindow::MainWindow(Program& program, QtHost& desktop) : program_(program), desktop_(desktop) {
    setObjectName("quib");
    setAcceptDrops(true);
    // Caption, system menu, minimise and close; no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    setContextMenuPolicy(Qt::NoContextMenu); // no toolbar-hiding menu

    toolBar_ = new MainToolBar(this);
    addToolBar(toolBar_);
    toolBar_->setVisible(program.settings.bToolbar.load() != 0);

    video_ = new VideoWidget(program, desktop, this);
    setCentralWidget(video_);
    video_->setFocus();
    connect(video_, &VideoWidget::menuRequested, this, &MainWindow::showFullScreenMenu);

    statusBar_ = new MainStatusBar(program, desktop, video_, this);
    setStatusBar(statusBar_);
    statusBar_->setVisible(program.settings.bStatus.load() != 0);
    recordingPart_ = new RecordingStatusPart(program, statusBar_);
    statusBar_->addWidget(recordingPart_);
    connect(recordingPart_, &RecordingStatusPart::changed, this, &MainWindow::refreshView);

    desktop.window = this;
    // The file door names the file as soon as an open begins (before a tape
    // browser, say); opens at start-up may come from the emulation thread.
    desktop.refreshTitle = [this](std::string_view) {
        if (QThread::currentThread() == thread())
            refreshView();
        else
            QMetaObject::invokeMethod(this, &MainWindow::refreshView, Qt::QueuedConnection);
    };
    program.showStatistics = [this](const EmulationStatistics& s) { showStatistics(s); };
    program.refreshStatus = [this] { statusBar_->RefreshStatus(false); };
    SetDialogPlacementRules({[&s = program.settings] { return s.bCenterDialogs.load() != 0; },
                             [this] { return inFullScreen(); }});

    createActions();
    toolBar_->addCommands(*actions_);
    // A full-screen rate the screens do not offer falls back to their own.
    if (RefreshRateList().size() < 2) program.settings.dwDDrawFS = 0;
    const Rect& rc = program.settings.rcClient;
    SizeWindowForVideo(rc.right - rc.left, rc.bottom - rc.top);
    refreshView();

    // Another program taking the focus pauses the emulation; coming back does not resume it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive || shutDown_) return;
        video_->releaseAllKeys();
        SetPaused(true);
    });
}

MainWindow::~MainWindow() {
    shutDown();
    SetDialogPlacementRules({}); // they refer to this window
}

void MainWindow::startEmulation() {
    StartEmulation(*program_.emulation, this);
    if (!isActiveWindow())
        SetPaused(true);
    else
        refreshView();
}

void MainWindow::SizeWindowForVideo(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The layout asks the picture for this size; the bars add theirs.
    video_->setWantedSize(QSize(width, height));
    layout()->invalidate();
    resize(layout()->totalSizeHint());
    if (!isVisible()) return;
    // Shown: correct for whatever the layout did not grant.
    layout()->activate();
    const QSize miss = QSize(width, height) - video_->size();
    if (!miss.isNull()) resize(size() + miss);
}

void MainWindow::refreshView() {
    using C = CommandId;
    const Settings& s = program_.settings;
    const bool paused = isPaused();
    const bool fullScreen = inFullScreen();
    const bool soundOn = s.bSound.load() != 0;
    // Published for the emulation thread, which draws the frame for it.
    desktop_.fullScreen = fullScreen;

    if (actions_) {
        const auto set = [this](C id, bool checked) { actions_->action(id)->setChecked(checked); };
        set(C::Pause, paused);
        set(C::Toolbar, s.bToolbar.load() != 0);
        set(C::StatusBar, s.bStatus.load() != 0);
        set(C::FullScreen, fullScreen);
        set(C::Sound, soundOn);
        set(C::KeyboardHelp, program_.machine.video.keyboardHelp);
        actions_->action(C::Save)->setEnabled(!program_.files.currentFileName.empty());
        actions_->action(C::Sound)->setEnabled(soundDevice_);
        for (C id : {C::Toolbar, C::StatusBar, C::HelpTopics})
            actions_->action(id)->setEnabled(!fullScreen);
        refreshRecordingCommands();
        if (heldPlayKeys_) set(C::FastForward, heldPlayKeys_->fastForwardOn());
    }
    toolBar_->showState(paused, soundOn);

    // Full screen has the picture alone: no bars, no menu bar, no pointer.
    menuBar()->setVisible(!fullScreen);
    toolBar_->setVisible(!fullScreen && s.bToolbar.load() != 0);
    statusBar_->setVisible(!fullScreen && s.bStatus.load() != 0);
    video_->setPointerHidden(fullScreen);

    showCaption();
    statusBar_->refreshFromUserInterface();
}

void MainWindow::showCaption() {
    const std::string& file = program_.files.currentFileName;
    const MachineModel model = program_.machine.model;
    const QString newest = file.empty() ? QString() : newestFile(program_);
    const QString made =
        QString::fromStdString(file) + '\n' + QString::number(model) + '\n' + newest;
    if (made == captionShown_) return;
    captionShown_ = made;
    setWindowTitle(WindowCaption(file, model));
    if (file.empty()) {
        setWindowIcon(ModelIcon(model));
    } else {
        QFileIconProvider icons;
        setWindowIcon(icons.icon(QFileInfo(newest)));
    }
}

bool MainWindow::isPaused() const {
    return program_.emulation && program_.emulation->paused.load();
}

void MainWindow::SetPaused(bool pause) {
    if (Emulation* e = program_.emulation.get()) {
        if (pause && !e->paused.load())
            PauseEmulation(*e);
        else if (!pause && e->paused.load())
            ResumeEmulation(*e);
        else if (pause) // paused already, so the lock is this thread's
            quib::ShowPaused(program_.machine, program_.host, true, false);
    }
    refreshView();
}

bool MainWindow::inFullScreen() const {
    return isFullScreen();
}

void MainWindow::toggleFullScreen() {
    if (!inFullScreen()) {
        windowedGeometry_ = saveGeometry();
        showFullScreen();
        refreshView();
    } else {
        showNormal();
        refreshView();
        restoreGeometry(windowedGeometry_);
    }
    video_->update();
    video_->setFocus();
    // The frame on show is in the old layout: draw the machine again in the new one.
    PauseBracket bracket(*this);
    bracket.redraw();
}

void MainWindow::showFullScreenMenu(QPoint at) {
    QMenu menu(this);
    for (QAction* a : menuBar()->actions()) menu.addAction(a);
    if (menu.isEmpty()) return;
    video_->setPointerHidden(false);
    menu.exec(at);
    video_->setPointerHidden(inFullScreen());
}

void MainWindow::setStatisticsOn(bool on) {
    statisticsOn_ = on;
    if (!on) video_->setStatisticsText({});
}

void MainWindow::showStatistics(const EmulationStatistics& s) {
    statusBar_->RefreshStatus(true);
    // The video's sums of this second are cleared whether shown or not.
    const std::string line = TakeStatisticsLine(s, program_.machine.video.statistics);
    if (statisticsOn_) video_->setStatisticsText(QString::fromStdString(line));
}

bool MainWindow::openDroppedFile(const QString& fileName) {
    bool opened = false;
    {
        PauseBracket bracket(*this);
        FileContext files = program_.fileContext();
        // A failed drop leaves the dropped name current.
        opened =
            OpenFileByName(files, fileName.toStdString(), desktop_.heldModifiers.load(), false);
        bracket.redraw();
    }
    refreshView();
    return opened;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    const QString name = urls.first().toLocalFile();
    // Opened once the drop has ended, so the source is not kept waiting by a notice.
    QTimer::singleShot(0, this, [this, name] { openDroppedFile(name); });
}

void MainWindow::recordClientRect() {
    if (inFullScreen() || isMinimized() || !video_) return;
    const QPoint topLeft = video_->mapToGlobal(QPoint(0, 0));
    program_.settings.rcClient = {topLeft.x(), topLeft.y(), topLeft.x() + video_->width(),
                                  topLeft.y() + video_->height()};
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    recordClientRect();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    recordClientRect();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    shutDown();
    event->accept();
}

void MainWindow::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    SetPaused(true);
    if (inFullScreen()) toggleFullScreen();
    SaveProgramSettings(program_);
    StopProgram(program_);
    desktop_.refreshTitle = nullptr;
    program_.showStatistics = nullptr;
    program_.refreshStatus = nullptr;
}

} // namespace quib
