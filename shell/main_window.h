#pragma once
// The main window: toolbar, picture and status bar, its caption and icon,
// sizing, drag and drop, pausing on deactivation, full screen and the
// orderly shut-down. Commands hang on it as slots (main_window_commands.cpp),
// each touching the machine inside a PauseBracket.
#include <QMainWindow>
#include <QString>

#include "shell/command_ids.h"
#include "shell/main_tool_bar.h"
#include "shell/program.h"

class QAction;
class QMenu;

namespace quib {

struct QtHost;
class CommandActions;
class DebuggerWindow;
class MainStatusBar;
class VideoWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(Program& program, QtHost& desktop);
    ~MainWindow() override;

    Program& program() { return program_; }
    VideoWidget* video() const { return video_; }
    MainToolBar* toolBar() const { return toolBar_; }
    MainStatusBar* mainStatusBar() const { return statusBar_; }
    // One action per command, shared by the menu, the toolbar and the keys.
    CommandActions* actions() const { return actions_; }

    // Start-up once the window is shown: the emulation starts (opening the
    // current file or showing noise), the caption follows, and the emulation
    // waits paused when the window did not become the active one.
    void startEmulation();

    // Resizes the window, keeping its top-left corner, so that the picture
    // becomes width x height pixels.
    void SizeWindowForVideo(int width, int height);
    // The caption and icon: the current file's name, or the model's name and icon.
    void RefreshTitle();

    bool isPaused() const;
    // Pauses or resumes the emulation; a pause of a paused emulation or a
    // resume of a running one just shows the state again.
    void SetPaused(bool pause);
    // The picture says paused or not; with `redraw` the stopped machine's
    // screen is drawn anew. Call with the emulation paused for a redraw.
    void ShowPaused(bool paused, bool redraw);

    // Full screen or back, the picture following; the emulation must be paused.
    void ToggleFullScreen();
    bool inFullScreen() const;

    // The statistics line over the picture, refreshed once a second.
    void setStatisticsOn(bool on);
    bool statisticsOn() const { return statisticsOn_; }

    // Opens `fileName` as a dropped file is opened. True on success.
    bool openDroppedFile(const QString& fileName);

    // Pause, save the settings, stop the emulation thread. Safe to call again.
    void shutDown();

    // Carries out a command, whether from the menu, a button or a key
    // (main_window_commands.cpp).
    void dispatchCommand(CommandId id);
    // Checks and greying of the commands as the state is now.
    void refreshCommandStates();
    // The recent files in the ZX menu, newest first, just above Exit.
    void rebuildRecentFiles();
    // The recent-file entries now in the menu, newest first (for tests).
    QList<QAction*> recentFileActions() const { return recentActions_; }

  public slots:
    // Commands, one per command number.
    void commandOpenCurrent();
    void commandOpen();
    void commandSave();
    void commandSaveAs();
    void commandPause();
    void commandReset();
    void commandPokeMemory();
    void commandProperties();
    void commandRecentFile(int command);
    void commandExit();
    void commandWindowSize(int scale); // 1 normal, 2 double size
    void commandSpeed(CommandId id);
    void commandModel(CommandId id);
    void commandToolbar();
    void commandStatusBar();
    void commandFullScreen();
    void commandSound();
    void commandOptions();
    void commandInsertDisk(unsigned drive);
    void commandEjectDisk(unsigned drive);
    void commandStatistics();
    void commandTapeBrowser();
    void commandContentionTiming();
    void commandDebugger();
    void commandTzxPlayStop();
    void commandDisplayInformation();
    void commandHelpTopics();
    void commandTipOfTheDay();
    void commandKeyboardHelp();
    void commandAbout();

  signals:
    // The paused state or the full-screen state changed: the toolbar follows.
    void toolbarStateChanged();
    // The status bar should show the current state (RefreshStatus).
    void statusRefreshRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void createActions(); // main_window_menus.cpp, as is the menu bar
    void createMenus();
    void createToolbar(); // the toolbar's buttons and their state
    void addRecentFileLater(const std::string& fileName);
    // Reset onto the configured model, inside a pause bracket: no current
    // file, the start-up noise on the screen.
    void resetToConfiguredModel();
    void recordClientRect();
    void showFullScreenMenu(QPoint at);
    void showStatistics(const EmulationStatistics& statistics); // emulation thread

    Program& program_;
    QtHost& desktop_;
    VideoWidget* video_;
    MainToolBar* toolBar_;
    MainStatusBar* statusBar_;
    DebuggerWindow* debugger_ = nullptr; // made when first opened
    CommandActions* actions_ = nullptr;
    QMenu* zxMenu_ = nullptr;
    QList<QAction*> recentActions_; // the entries and their separator
    bool soundDevice_ = true;       // a sound device was there at creation
    QByteArray windowedGeometry_;
    bool statisticsOn_ = false;
    bool shutDown_ = false;
};

// The caption for a current file (empty: none) on the live model.
QString WindowCaption(const std::string& currentFileName, MachineModel model);

} // namespace quib
