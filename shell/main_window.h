#pragma once
// The main window: toolbar, picture and status bar, its caption and icon,
// sizing, drag and drop, pausing on deactivation, full screen and the
// orderly shut-down. Commands hang on it as slots (main_window_commands.cpp),
// each touching the machine inside a PauseBracket: the window thread reaches
// the machine only through one. refreshView derives what the window shows.
#include <QMainWindow>
#include <QString>

#include <filesystem>

#include "shell/command_ids.h"
#include "shell/main_tool_bar.h"
#include "shell/program.h"

class QAction;
class QMenu;

namespace quib {

struct QtHost;
class CommandActions;
class HeldPlayKeys;
class DebuggerWindow;
class MainStatusBar;
class RecordingStatusPart;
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

    // The emulation's state, which only the engine keeps: paused or running.
    bool isPaused() const;
    // Pauses or resumes the emulation; pausing a paused one presents its
    // picture again. Commands use a PauseBracket rather than this.
    void SetPaused(bool pause);

    // The window's own state: full screen or not.
    bool inFullScreen() const;

    // The statistics line over the picture, refreshed once a second.
    void setStatisticsOn(bool on);
    bool statisticsOn() const { return statisticsOn_; }

    // Opens `fileName` as a dropped file is opened. True on success.
    bool openDroppedFile(const QString& fileName);

    // Pause, save the settings, stop the emulation thread. Safe to call again.
    void shutDown();

    // The recent files in the ZX menu, newest first, just above Exit.
    void rebuildRecentFiles();
    // Rewind and fast-forward's held keys (for tests).
    HeldPlayKeys* heldPlayKeys() const { return heldPlayKeys_; }
    // The recent-file entries now in the menu, newest first (for tests).
    QList<QAction*> recentFileActions() const { return recentActions_; }

  public slots:
    // What the window shows, derived from the engine's state and the
    // window's own: the actions' checks and greying, the toolbar's images,
    // the caption and icon, the status bar's model badge and the full-screen
    // look (bars, menu bar, pointer). It keeps no copy of either; it runs
    // after every command and every change of state.
    void refreshView();

    // The commands, one slot per row of the command table
    // (command_actions.cpp), written in main_window_commands.cpp and
    // main_window_machine_commands.cpp.
    void commandOpenCurrent();
    void commandOpen();
    void commandSave();
    void commandSaveAs();
    void commandPause();
    void commandReset();
    void commandPokeMemory();
    void commandProperties();
    void commandOpenNewest(); // Alt+F2: the newest recent file
    void commandExit();
    void commandNormalSize();
    void commandDoubleSize();
    void commandFaster();
    void commandSlower();
    void commandMaximumSpeed();
    void commandNormalSpeed();
    void commandNextModel();
    void commandModelPlus();
    void commandModelPlus2();
    void commandModelPlus3();
    void commandToolbar();
    void commandStatusBar();
    void commandFullScreen();
    void commandSound();
    void commandOptions();
    void commandInsertDiskA();
    void commandInsertDiskB();
    void commandEjectDiskA();
    void commandEjectDiskB();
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
    void commandRecordStartStop(); // main_window_recording_commands.cpp
    void commandRecordRollback();
    // The Play menu (main_window_play_commands.cpp); the slots' actions are
    // connected where the menu is made, each with its slot number.
    void commandRewind();
    void commandFastForward();
    void commandQuickSave(int slot); // 1-9
    void commandQuickLoad(int slot);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class PauseBracket; // pauses and reaches the machine for a command

    void createActions(); // main_window_menus.cpp, as is the menu bar
    void createMenus();
    void addRecentFileLater(const std::string& fileName);
    // The caption and window icon: the current file's name, or the model's name and icon.
    void showCaption();
    // Full screen or back, the picture following; the emulation must be paused.
    void toggleFullScreen();
    // The commands' shared parts.
    void openRecentFile(int command);
    void sizeForScale(int scale); // 1 normal, 2 double size
    void setCycle(uint32_t ms);
    void switchModel(MachineModel model);
    void insertDisk(unsigned drive);
    void ejectDisk(unsigned drive);
    // Reset onto the configured model, inside a pause bracket: no current
    // file, the start-up noise on the screen.
    void resetToConfiguredModel(MachineState& m);
    void recordClientRect();
    void showFullScreenMenu(QPoint at);
    void showStatistics(const EmulationStatistics& statistics); // emulation thread
    // The recording commands' text and greying (main_window_recording_commands.cpp).
    void refreshRecordingCommands();
    void createPlayMenu();
    // The slots of the current file; empty without a settings folder.
    std::filesystem::path quickSlotFolder() const;

    Program& program_;
    QtHost& desktop_;
    VideoWidget* video_;
    MainToolBar* toolBar_;
    MainStatusBar* statusBar_;
    RecordingStatusPart* recordingPart_ = nullptr;
    DebuggerWindow* debugger_ = nullptr; // made when first opened
    CommandActions* actions_ = nullptr;
    QMenu* zxMenu_ = nullptr;
    QList<QAction*> recentActions_; // the entries and their separator
    bool soundDevice_ = true;       // a sound device was there at creation
    QByteArray windowedGeometry_;
    QString captionShown_; // what the caption and icon were made from, so they are made once
    bool statisticsOn_ = false;
    bool shutDown_ = false;
    HeldPlayKeys* heldPlayKeys_ = nullptr;
    QList<QAction*> quickSaveItems_, quickLoadItems_;
};

// The caption for a current file (empty: none) on the live model.
QString WindowCaption(const std::string& currentFileName, MachineModel model);

} // namespace quib
