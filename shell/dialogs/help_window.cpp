/*
 * Shows the help pages that the program carries in a dialog with a contents tree, a search tab and
 * back and forward buttons. kContents drives the tree, the list of searchable pages and the titles
 * of search results. HelpBrowser loads pages from the resource root and serves the keyboard
 * picture, which is drawn at run time. ShowHelp either runs a modal window over an open modal
 * dialog or reuses a single top-level window that is rebuilt after it closes.
 */
#include "shell/dialogs/help_window.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/dialog_pictures.h"
#include "shell/dialogs/keyboard_picture.h"

namespace quib {

namespace {

// Pictures the program draws itself are served under their page names.
class HelpBrowser : public QTextBrowser {
  public:
    using QTextBrowser::QTextBrowser;
    // Pages that refer to the keyboard picture by name get the drawn image at the browser's device
    // pixel ratio; every other resource goes through QTextBrowser's own loading.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::ImageResource &&
            name.fileName() == QLatin1String(kKeyboardPictureName))
            return KeyboardPicture(devicePixelRatioF());
        return QTextBrowser::loadResource(type, name);
    }
};

// A level 1 entry is placed under the nearest level 0 entry above it.
constexpr HelpTopic kContents[] = {
    {"Welcome to quib", "index.html", 0},
    {"Getting started", "getting_started.html", 0},
    {"Opening files and the file formats", "opening_files.html", 0},
    {"Tapes and the tape browser", "tapes.html", 0},
    {"Disks", "disks.html", 0},
    {"Saving", "saving.html", 0},
    {"Menus, commands and shortcuts", "menus.html", 0},
    {"The ZX menu", "menus.html#zx-menu", 1},
    {"The Options menu", "menus.html#options-menu", 1},
    {"The Help menu", "menus.html#help-menu", 1},
    {"Keys without a menu item", "menus.html#more-keys", 1},
    {"Options", "options.html", 0},
    {"General", "options.html#page-general", 1},
    {"File", "options.html#page-file", 1},
    {"Hardware", "options.html#page-hardware", 1},
    {"Z80", "options.html#page-z80", 1},
    {"Display", "options.html#page-display", 1},
    {"Sound", "options.html#page-sound", 1},
    {"Keyboard", "options.html#page-keyboard", 1},
    {"Joystick", "options.html#page-joystick", 1},
    {"The keyboard", "keyboard.html", 0},
    {"Joysticks", "joysticks.html", 0},
    {"Full screen", "full_screen.html", 0},
    {"Other dialogs", "dialogs.html", 0},
    {"Frequently asked questions", "faq.html", 0},
    {"Technical tips", "technical_tips.html", 0},
    {"License Agreement", "license.html", 0},
};

QString pageOf(const QString& anchor) {
    // Keeps the part before '#': "menus.html#zx-menu" gives "menus.html", and an anchor without
    // '#' is returned whole.
    return anchor.section(u'#', 0, 0);
}

QUrl urlOf(const QString& anchor) {
    // "options.html#page-file" becomes "qrc:/help/options.html#page-file".
    return QUrl(QStringLiteral("qrc") + kHelpResourceRoot + anchor);
}

// Each page appears once, in the order it first occurs in the contents: menus.html is listed once
// although five entries point into it.
QStringList helpPages() {
    QStringList pages;
    for (const HelpTopic& t : kContents) {
        const QString page = pageOf(QString::fromLatin1(t.anchor));
        if (!pages.contains(page)) pages << page;
    }
    return pages;
}

QString plainText(const QString& page) {
    // Tags are removed before searching, so markup and attribute names cannot match a query word.
    return QTextDocumentFragment::fromHtml(HelpPageSource(page)).toPlainText();
}

QString titleOf(const QString& page) {
    // Only an entry whose anchor is exactly the bare page name supplies the title; otherwise the
    // file name itself is shown.
    for (const HelpTopic& t : kContents)
        if (QString::fromLatin1(t.anchor) == page) return QString::fromLatin1(t.title);
    return page;
}

} // namespace

std::span<const HelpTopic> HelpContents() {
    return kContents;
}

QStringList SearchHelpPages(const QString& query) {
    // Words are split at any run of whitespace, and a blank query finds nothing.
    const QStringList words =
        query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList found;
    if (words.isEmpty()) return found;
    for (const QString& page : helpPages()) {
        const QString text = plainText(page);
        bool all = true;
        // Each word only has to occur somewhere in the page as a substring, so "tap disk" matches
        // a page that says "tapes" and "disks". Every search reads and converts every page again.
        for (const QString& w : words) all = all && text.contains(w, Qt::CaseInsensitive);
        if (all) found << page;
    }
    return found;
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    EnsureHelpPages();
    setWindowTitle(tr("quib Help"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    browser_ = new HelpBrowser(this);
    browser_->setOpenExternalLinks(true);
    browser_->setSearchPaths({kHelpResourceRoot});

    contents_ = new QTreeWidget(this);
    contents_->setHeaderHidden(true);
    QTreeWidgetItem* chapter = nullptr;
    for (const HelpTopic& t : kContents) {
        // `chapter` tracks the last top-level item; a section that comes before any chapter is
        // placed at the top level.
        QTreeWidgetItem* item = t.level == 0 || !chapter ? new QTreeWidgetItem(contents_)
                                                         : new QTreeWidgetItem(chapter);
        if (t.level == 0) chapter = item;
        item->setText(0, QString::fromLatin1(t.title));
        item->setData(0, Qt::UserRole, QString::fromLatin1(t.anchor));
    }
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showTopic(item->data(0, Qt::UserRole).toString()); });
    // A click shows the topic, and activation (Enter or a double click, depending on the platform)
    // does the same.
    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { showTopic(item->data(0, Qt::UserRole).toString()); });

    auto* searchPage = new QWidget(this);
    query_ = new QLineEdit(searchPage);
    query_->setPlaceholderText(tr("Words to find"));
    auto* find = new QPushButton(tr("&Search"), searchPage);
    // Keeps the button from becoming the dialog's default, so Enter in the field runs the search
    // through returnPressed alone.
    find->setAutoDefault(false);
    results_ = new QListWidget(searchPage);
    auto* searchLayout = new QVBoxLayout(searchPage);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(query_, 1);
    searchRow->addWidget(find);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(results_, 1);
    connect(find, &QPushButton::clicked, this, [this] { search(query_->text()); });
    connect(query_, &QLineEdit::returnPressed, this, [this] { search(query_->text()); });
    connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        showTopic(item->data(Qt::UserRole).toString());
        // After opening the page, the browser jumps to the first word of the query that produced
        // the results.
        const QStringList words = lastQuery_.split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty()) browser_->find(words.first());
    });

    side_ = new QTabWidget(this);
    side_->addTab(contents_, tr("&Contents"));
    side_->addTab(searchPage, tr("Searc&h"));

    auto* back = new QToolButton(this);
    back->setArrowType(Qt::LeftArrow);
    back->setText(tr("Back"));
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back->setShortcut(QKeySequence::Back);
    back->setEnabled(false);
    auto* forward = new QToolButton(this);
    forward->setArrowType(Qt::RightArrow);
    forward->setText(tr("Forward"));
    forward->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    forward->setShortcut(QKeySequence::Forward);
    forward->setEnabled(false);
    auto* home = new QToolButton(this);
    home->setText(tr("Contents"));
    connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { showTopic({}); });
    // The buttons start disabled and then follow the browser's history.
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);

    auto* bar = new QHBoxLayout;
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addWidget(home);
    bar->addStretch(1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(side_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    // Sizes are in line heights: with h = 16 the window asks for 1216 × 640, but no more than nine
    // tenths of the screen's available area.
    const int h = fontMetrics().height();
    splitter->setSizes({19 * h, 56 * h});
    QSize size(76 * h, 40 * h);
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
    CenterWhenShown(this);
    // The window opens on the first page.
    showTopic({});
}

void HelpWindow::showTopic(const QString& anchor) {
    // An empty anchor means the first contents entry, "index.html".
    const QString target = anchor.isEmpty() ? QString::fromLatin1(kContents[0].anchor) : anchor;
    browser_->setSource(urlOf(target));
}

void HelpWindow::search(const QString& query) {
    lastQuery_ = query;
    // Switches to the Search tab and fills in the field, so a search started from code looks as if
    // it had been typed.
    side_->setCurrentIndex(1);
    query_->setText(query);
    results_->clear();
    for (const QString& page : SearchHelpPages(query)) {
        auto* item = new QListWidgetItem(titleOf(page), results_);
        item->setData(Qt::UserRole, page);
    }
    if (results_->count() == 0) {
        auto* none = new QListWidgetItem(tr("No topic contains these words."), results_);
        // The "nothing found" line has no item flags, so it cannot be selected and does not look
        // like a result.
        none->setFlags(Qt::NoItemFlags);
    }
}

void ShowHelp(QWidget* parent, const QString& anchor) {
    // A modal dialog would block a help window of its own: help over it is
    // modal as well.
    if (QApplication::activeModalWidget()) {
        HelpWindow help(QApplication::activeModalWidget());
        help.showTopic(anchor);
        help.exec();
        return;
    }
    // The QPointer becomes null when the window deletes itself on close, so the next call builds a
    // new one; until then every call reuses the same window.
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow(parent ? parent->window() : nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->showTopic(anchor);
    window->show();
    // Raising and activating brings an existing window to the front when it is already open behind
    // others.
    window->raise();
    window->activateWindow();
}

} // namespace quib
