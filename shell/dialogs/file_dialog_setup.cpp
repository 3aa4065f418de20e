/*
 * Builds the shared parts of the Open and Save As dialogs from the mode: the check box's text and
 * help number, the full-screen warning, and the file filters in the forms the two dialog variants
 * need. FilterPatterns splits one filter's pattern string, and QtNameFilters reuses it for every
 * filter. MakeFileDialogBox ties the check box to the caller's atomic setting and to context help.
 */
#include "shell/dialogs/file_dialog_setup.h"

#include <QCheckBox>

#include "shell/dialogs/file_dialog_rules.h"
#include "shell/dialogs/help_context.h"

namespace quib {

namespace {

const std::vector<FileFilter>& filtersOf(FileDialogMode mode) {
    return mode == FileDialogMode::Open ? OpenFilters() : SaveAsFilters();
}

} // namespace

QString FileDialogBoxText(FileDialogMode mode) {
    return mode == FileDialogMode::Open ? QStringLiteral("&Browse Tape Images")
                                        : QStringLiteral("&Attach Tape|Disk Images");
}

int FileDialogBoxControl(FileDialogMode mode) {
    // These are the control numbers that AttachContextHelp turns into context ids 0x20000 + 212
    // and 0x20000 + 213, both listed in the help table.
    return mode == FileDialogMode::Open ? 212 : 213;
}

QString FileDialogWarning(FileDialogMode mode) {
    return mode == FileDialogMode::Open
               ? QStringLiteral("WARNING: Use of this dialog box for any purpose other than "
                                "selecting a file could have unpredictable results.")
               : QStringLiteral("WARNING: Use of this dialog box for any purpose other than "
                                "specifying a filename could have unpredictable results.");
}

QStringList FilterPatterns(FileDialogMode mode, int index) {
    const auto filters = filtersOf(mode);
    // An index below zero or past the last filter gives an empty list rather than failing.
    if (index < 0 || size_t(index) >= filters.size()) return {};
    // Empty pieces are dropped, so "*.tap;*.blk;" gives ("*.tap", "*.blk").
    return QString::fromStdString(filters[size_t(index)].pattern).split(u';', Qt::SkipEmptyParts);
}

QStringList QtNameFilters(FileDialogMode mode) {
    QStringList list;
    const auto filters = filtersOf(mode);
    for (size_t i = 0; i < filters.size(); ++i)
        list << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filters[i].description),
                                              FilterPatterns(mode, int(i)).join(u' '));
    return list;
}

QStringList FilterDescriptions(FileDialogMode mode) {
    QStringList list;
    for (const FileFilter& f : filtersOf(mode)) list << QString::fromStdString(f.description);
    return list;
}

QCheckBox* MakeFileDialogBox(QWidget* dialog, const FileDialogSetup& setup) {
    auto* box = new QCheckBox(FileDialogBoxText(setup.mode), dialog);
    std::atomic<int32_t>* setting = setup.boxSetting;
    // With no setting the box starts unticked, and clicks change nothing.
    box->setChecked(setting && setting->load() != 0);
    // The lambda keeps the raw pointer, so the setting must outlive the box; the connection ends
    // when the box is destroyed.
    QObject::connect(box, &QCheckBox::toggled, box, [setting](bool on) {
        if (setting) setting->store(on ? 1 : 0);
    });
    AttachContextHelp(box, FileDialogBoxControl(setup.mode), setup.fullScreen);
    return box;
}

} // namespace quib
