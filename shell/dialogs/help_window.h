#pragma once
// The program's help: its pages travel inside the program, shown in a window
// with a contents tree, back and forward, and a search over all pages.
#include <QDialog>

#include "shell/dialogs/help_context.h"

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;

namespace quib {

struct HelpTopic {
    const char* title;
    const char* anchor; // "page.html" or "page.html#name"
    int level;          // 0 a chapter, 1 a section under the chapter before it
};

// The contents, in order.
std::span<const HelpTopic> HelpContents();

// The pages holding every word of `query` (case ignored), in contents order.
QStringList SearchHelpPages(const QString& query);

class HelpWindow : public QDialog {
    Q_OBJECT
  public:
    explicit HelpWindow(QWidget* parent);

    // Shows `anchor` ("page.html#name"); the first page when empty.
    void showTopic(const QString& anchor);
    void search(const QString& query);

    QTextBrowser* browser() const { return browser_; }
    QTreeWidget* contents() const { return contents_; }
    QListWidget* results() const { return results_; }
    QLineEdit* searchEdit() const { return query_; }

  private:
    QTextBrowser* browser_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QListWidget* results_ = nullptr;
    QLineEdit* query_ = nullptr;
    QTabWidget* side_ = nullptr;
    QString lastQuery_;
};

// Opens the help at `anchor` (a "page.html#name" as HelpAnchorForContextId
// gives it; the contents when empty). Over a modal dialog the help is modal
// too, so it can be used; otherwise it is a window of its own beside the
// program, and one window serves every call.
void ShowHelp(QWidget* parent, const QString& anchor = {});

} // namespace quib
