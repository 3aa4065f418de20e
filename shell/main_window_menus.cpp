// The main window's menu bar: the actions, the three popups and the recent
// files above Exit.
#include <QAction>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QProxyStyle>
#include <QStatusBar>
#include <QThread>

#include "host/recent_files.h"
#include "shell/command_actions.h"
#include "shell/held_play_keys.h"
#include "shell/main_window.h"
#include "shell/pause_bracket.h"
#include "shell/qt_host.h"
#include "shell/quick_slot_menu.h"
#include "sound/sound_output.h"

namespace quib {

namespace {

// The desktop's icon for the file, from the icon theme by its type.
QIcon fileIcon(const QFileInfo& file) {
    static QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(file);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = QFileIconProvider().icon(file);
    return icon;
}

} // namespace

void MainWindow::createActions() {
    {
        PauseBracket bracket(*this);
        soundDevice_ = SoundAvailable(bracket.machine(), program_.host);
    }
    if (!soundDevice_) program_.settings.bSound = 0;
    actions_ = new CommandActions(this);
    program_.addRecentFile = [this](const std::string& fileName) { addRecentFileLater(fileName); };
    createMenus();
}

namespace {

// Alt alone is a Spectrum key: it must not take the keyboard to the menu bar.
// The menus open with the mouse and with Alt and their letter.
class NoAltNavigationStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

} // namespace

void MainWindow::createMenus() {
    using C = CommandId;
    auto* style = new NoAltNavigationStyle;
    style->setParent(menuBar());
    menuBar()->setStyle(style);
    const auto popup = [this](const QString& title, int index, std::initializer_list<C> items) {
        QMenu* menu = menuBar()->addMenu(title);
        menu->menuAction()->setStatusTip(PopupHelp(index));
        for (C id : items) {
            if (id == C::OpenCurrent)
                menu->addSeparator();
            else
                menu->addAction(actions_->action(id));
        }
        // The state as the menu opens, as the keys may have changed it.
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::refreshView);
        return menu;
    };
    constexpr C separator = C::OpenCurrent; // never an item
    zxMenu_ = popup(tr("&ZX"), 0,
                    {C::Open, C::Save, C::SaveAs, separator, C::Pause, C::Reset, C::PokeMemory,
                     separator, C::Properties, separator, C::Exit, separator, C::RecordStartStop,
                     C::RecordRollback});
    popup(tr("&Options"), 1,
          {C::Toolbar, C::StatusBar, separator, C::FullScreen, C::Sound, separator, C::Options,
           separator, C::Debugger});
    popup(tr("&Help"), 2,
          {C::HelpTopics, separator, C::TipOfTheDay, C::KeyboardHelp, separator, C::About});
    rebuildRecentFiles();
    createPlayMenu();
}

// After Help, so that the popups before it keep their places.
void MainWindow::createPlayMenu() {
    using C = CommandId;
    QMenu* play = menuBar()->addMenu(tr("&Play"));
    play->menuAction()->setStatusTip(PopupHelp(3));
    play->addAction(actions_->action(C::Rewind));
    play->addAction(actions_->action(C::FastForward));
    play->addSeparator();
    QMenu* save = play->addMenu(tr("Quick &Save"));
    QMenu* load = play->addMenu(tr("Quick &Load"));
    save->setObjectName("quickSaveMenu");
    load->setObjectName("quickLoadMenu");
    for (int slot = 0; slot < 9; ++slot) {
        quickSaveItems_ << actions_->action(C(int(C::QuickSaveFirst) + slot));
        quickLoadItems_ << actions_->action(C(int(C::QuickLoadFirst) + slot));
    }
    save->addActions(quickSaveItems_);
    load->addActions(quickLoadItems_);
    for (int slot = 1; slot <= 9; ++slot) {
        connect(quickSaveItems_[slot - 1], &QAction::triggered, this,
                [this, slot] { commandQuickSave(slot); });
        connect(quickLoadItems_[slot - 1], &QAction::triggered, this,
                [this, slot] { commandQuickLoad(slot); });
    }
    for (QMenu* menu : {save, load}) {
        UseSlotPictures(menu);
        connect(menu, &QMenu::aboutToShow, this,
                [this] { ShowQuickSlots(quickSlotFolder(), quickSaveItems_, quickLoadItems_); });
    }
    connect(play, &QMenu::aboutToShow, this, &MainWindow::refreshView);
    heldPlayKeys_ = new HeldPlayKeys(this, program_);
    connect(heldPlayKeys_, &HeldPlayKeys::changed, this, &MainWindow::refreshView);
}

void MainWindow::addRecentFileLater(const std::string& fileName) {
    // Opens and saves may run on the emulation thread (at start-up); the list
    // and the menu are the window thread's.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, fileName] { addRecentFileLater(fileName); }, Qt::QueuedConnection);
        return;
    }
    AddRecentFile(program_.recentFiles, fileName);
    rebuildRecentFiles();
}

void MainWindow::rebuildRecentFiles() {
    for (QAction* a : recentActions_) {
        zxMenu_->removeAction(a);
        delete a;
    }
    recentActions_.clear();
    const RecentFiles& recent = program_.recentFiles;
    const int count = RecentFileCount(recent);
    if (count == 0) return;
    QAction* exit = actions_->action(CommandId::Exit);
    for (int position = count - 1; position >= 0; --position) {
        const int command = kFirstRecentFileCommand + position;
        const QString path = QString::fromStdString(RecentFilePath(recent, command));
        const QFileInfo file(path);
        QString name = file.fileName();
        if (name.isEmpty()) name = QDir::toNativeSeparators(path);
        auto* a = new QAction(name.replace('&', "&&"), zxMenu_);
        a->setObjectName(QString("recentFile%1").arg(command));
        a->setStatusTip(tr("Opens '%1'").arg(path));
        // A file that is gone stays listed, greyed and without an icon.
        if (file.exists())
            a->setIcon(fileIcon(file));
        else
            a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, command] { openRecentFile(command); });
        connect(a, &QAction::triggered, this, &MainWindow::refreshView);
        zxMenu_->insertAction(exit, a);
        recentActions_ << a;
    }
    recentActions_ << zxMenu_->insertSeparator(exit);
}

} // namespace quib
