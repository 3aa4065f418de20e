#pragma once
// Where the help pages document each control the program offers help on: the
// controls of the Options pages and the check boxes of the file dialogs are
// numbered, and their context id is 0x20000 + that number. The help window
// opens the anchor; "What's This?" shows the paragraph at that anchor.
#include <cstdint>
#include <span>

#include <QString>

class QWidget;

namespace quib {

inline constexpr uint32_t kHelpContextBase = 0x20000;
constexpr uint32_t HelpContextId(int control) {
    return kHelpContextBase + uint32_t(control);
}

// Every context id the program asks help for.
std::span<const uint32_t> HelpContextIds();

// "page.html#name" for a context id; empty for an id the help does not know.
QString HelpAnchorForContextId(uint32_t id);
// The topic a keyword leads to ("License Agreement"); empty when unknown.
QString HelpAnchorForKeyword(const QString& keyword);

// Registers the pages carried in the program; done by every user of them.
void EnsureHelpPages();
// The help pages, as the program carries them.
QString HelpPageSource(const QString& page); // page file name such as "options.html"
inline const QString kHelpResourceRoot = QStringLiteral(":/help/");

// The paragraph that documents the context id (rich text), empty when none.
QString HelpTextForContextId(uint32_t id);

// Gives `control` its "What's This?" text for `controlNumber`, also offered by
// a right click on it; in full screen no help is offered, so the text stays
// empty there.
void AttachContextHelp(QWidget* control, int controlNumber, bool fullScreen);

// Lets a dialog's "What's This?" mode be entered with Shift+F1 (and the
// title-bar button where the window manager offers one); in full screen the
// button is taken away.
void EnableWhatsThis(QWidget* dialog, bool fullScreen);

} // namespace quib
