/*
 * Embeds a non-native QFileDialog as a plain child widget of this QDialog, with the box from
 * MakeFileDialogBox and, in full screen, a warning laid out below it. The inner dialog's finished
 * signal ends the outer one, so chosenFile and filterIndex are read after exec returns. For Save
 * As the remembered filter index is clamped and the proposed name gets that type's extension.
 * Later filter changes rewrite the typed name's extension through typeChosen.
 */
#include "shell/dialogs/explorer_file_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/file_dialog_rules.h"
#include "shell/dialogs/help_context.h"

namespace quib {

ExplorerFileDialog::ExplorerFileDialog(QWidget* parent, const FileDialogSetup& setup)
    : QDialog(parent), setup_(setup) {
    const bool open = setup.mode == FileDialogMode::Open;
    setWindowTitle(open ? tr("Open") : tr("Save As"));
    setSizeGripEnabled(true);

    files_ = new QFileDialog(this);
    // Only Qt's own widget dialog can be embedded; a native dialog would be a separate window.
    files_->setOption(QFileDialog::DontUseNativeDialog);
    // The list shows each filter's words; the patterns behind them are ours.
    files_->setOption(QFileDialog::HideNameFilterDetails);
    // Qt::Widget turns the file dialog from a window into a child widget that the layout below can
    // place.
    files_->setWindowFlags(Qt::Widget);
    files_->setSizeGripEnabled(false);
    files_->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    files_->setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(setup.mode);
    files_->setNameFilters(filters);
    // Its OK and Cancel end this dialog.
    connect(files_, &QFileDialog::finished, this, &QDialog::done);

    QString name = setup.initialName;
    if (!open) {
        // Clamped to 1 through the filter count, so a remembered 9 with six filters becomes 6 and
        // a 0 becomes 1.
        setup_.filterIndex = qBound(1, setup.filterIndex, int(filters.size()));
        const std::string ext = SaveAsExtension(setup_.filterIndex, setup.diskImage);
        name = QString::fromStdString(ProposedSaveAsName(setup.initialName.toStdString(),
                                                         setup_.filterIndex, setup.diskImage));
        files_->selectNameFilter(filters[setup_.filterIndex - 1]);
        // The default suffix is given without its dot: ".sna" becomes "sna".
        files_->setDefaultSuffix(QString::fromStdString(ext.substr(1)));
        // Told after Qt's own reaction to the choice, so our extension wins.
        connect(files_, &QFileDialog::filterSelected, this, &ExplorerFileDialog::typeChosen);
    }
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        // A bare file name has path "." and keeps the dialog's starting folder; a named folder is
        // used only if it exists.
        if (info.path() != QLatin1String(".") && info.absoluteDir().exists())
            files_->setDirectory(info.absolutePath());
        files_->selectFile(info.fileName());
    }

    box_ = MakeFileDialogBox(this, setup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files_, 1);
    auto* below = new QVBoxLayout;
    // In line with the file dialog's own controls.
    below->setContentsMargins(files_->layout() ? files_->layout()->contentsMargins() : QMargins());
    // The side margins copy the file dialog's own, and top and bottom are zeroed so the box sits
    // close under it.
    below->setContentsMargins(below->contentsMargins().left(), 0, below->contentsMargins().right(),
                              0);
    below->addWidget(box_);
    if (setup.fullScreen) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        auto* warning = new QLabel(FileDialogWarning(setup.mode), this);
        warning->setWordWrap(true);
        below->addWidget(line);
        below->addWidget(warning);
    }
    layout->addLayout(below);
    // The file dialog reaches the window's edges; only the bottom margin stays.
    layout->setContentsMargins(0, 0, 0, layout->contentsMargins().bottom());
    EnableWhatsThis(this, setup.fullScreen);
    CenterWhenShown(this);
}

QString ExplorerFileDialog::chosenFile() const {
    return files_->selectedFiles().value(0);
}

int ExplorerFileDialog::filterIndex() const {
    const int index = filterNamed(files_->selectedNameFilter());
    // When Qt's selected filter text matches no filter, the index set up at construction is
    // returned.
    return index >= 0 ? index + 1 : setup_.filterIndex;
}

// Qt names a filter by its whole text or, with the details hidden, by its
// description alone (blanks squeezed), depending on its version.
int ExplorerFileDialog::filterNamed(const QString& text) const {
    const QStringList filters = files_->nameFilters();
    const QStringList descriptions = FilterDescriptions(setup_.mode);
    for (int i = 0; i < int(filters.size()); ++i) {
        // descriptions.value(i) gives an empty string when there are fewer descriptions than
        // filters, so that side cannot match by accident unless `text` is blank.
        if (text == filters[i] || text.simplified() == descriptions.value(i).simplified()) return i;
    }
    return -1;
}

void ExplorerFileDialog::typeChosen(const QString& filter) {
    const int index = filterNamed(filter);
    // Text that names no filter leaves both the suffix and the name unchanged.
    if (index < 0) return;
    const std::string ext = SaveAsExtension(index + 1, setup_.diskImage);
    files_->setDefaultSuffix(QString::fromStdString(ext.substr(1)));
    // The name as typed, which the dialog gives as a path in its folder.
    const QString typed = files_->selectedFiles().value(0);
    const QFileInfo info(typed);
    // Nothing typed, or a folder selected, leaves the name alone. Otherwise "game.z80", with the
    // Z80 type switched to the 48K image, becomes "game.sna".
    if (typed.isEmpty() || info.isDir() || info.fileName().isEmpty()) return;
    files_->selectFile(
        QString::fromStdString(ReplaceExtension(info.fileName().toStdString(), ext)));
}

} // namespace quib
