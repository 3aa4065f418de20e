/*
 * Implements the two-list Open and Save As dialog. The constructor fills the type and drive lists,
 * then picks the starting folder and type from the setup. The shared state is folder_ and
 * patterns_. refill lists the files in folder_ that match patterns_, and the sub-folders of
 * folder_. enterFolder, typeChosen and accept each change one of the two and then call refill.
 * accept decides what the typed name is: patterns, a folder to enter, or a file. Only for a file
 * does it set chosen_ and close the dialog.
 */
#include "shell/dialogs/classic_file_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/file_dialog_rules.h"
#include "shell/dialogs/help_context.h"

namespace quib {

namespace {

// A name with * or ? is treated as filter patterns rather than a file.
bool hasWildcard(const QString& text) {
    return text.contains(u'*') || text.contains(u'?');
}

} // namespace

ClassicFileDialog::ClassicFileDialog(QWidget* parent, const FileDialogSetup& setup)
    : QDialog(parent), setup_(setup), folder_(QDir::current()) {
    const bool open = setup.mode == FileDialogMode::Open;
    setWindowTitle(open ? tr("Open") : tr("Save As"));

    name_ = new QLineEdit(this);
    files_ = new QListWidget(this);
    folderLabel_ = new QLabel(this);
    folderLabel_->setTextFormat(Qt::PlainText);
    folderLabel_->setMinimumWidth(1); // long paths must not widen the dialog
    folders_ = new QListWidget(this);
    types_ = new QComboBox(this);
    // The combo's 0-based index is the filter index minus one throughout this file.
    types_->addItems(FilterDescriptions(setup.mode));
    drives_ = new QComboBox(this);
    // The home folder comes first, then the root of each valid, ready volume not already listed,
    // so no path appears twice.
    drives_->addItem(QDir::homePath());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && drives_->findText(volume.rootPath()) < 0)
            drives_->addItem(volume.rootPath());
    box_ = MakeFileDialogBox(this, setup);

    auto* nameLabel = new QLabel(tr("File &name:"), this);
    nameLabel->setBuddy(name_);
    auto* folderCaption = new QLabel(tr("&Folder:"), this);
    folderCaption->setBuddy(folders_);
    auto* typeLabel = new QLabel(open ? tr("Files of &type:") : tr("Save as &type:"), this);
    typeLabel->setBuddy(types_);
    auto* driveLabel = new QLabel(tr("Dri&ve:"), this);
    driveLabel->setBuddy(drives_);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    buttons->addButton(open ? tr("&Open") : tr("&Save"), QDialogButtonBox::AcceptRole)
        ->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ClassicFileDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ClassicFileDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(folderCaption, 0, 1);
    grid->addWidget(name_, 1, 0);
    grid->addWidget(folderLabel_, 1, 1);
    grid->addWidget(files_, 2, 0);
    grid->addWidget(folders_, 2, 1);
    grid->addWidget(typeLabel, 3, 0);
    grid->addWidget(driveLabel, 3, 1);
    grid->addWidget(types_, 4, 0);
    grid->addWidget(drives_, 4, 1);
    grid->addWidget(box_, 5, 0, 1, 2);
    // The button column spans rows 0 to 4 beside both lists.
    grid->addWidget(buttons, 0, 2, 5, 1, Qt::AlignTop);
    if (setup.fullScreen) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        auto* warning = new QLabel(FileDialogWarning(setup.mode), this);
        warning->setWordWrap(true);
        // The full-screen warning takes rows 6 and 7 across all three columns.
        grid->addWidget(line, 6, 0, 1, 3);
        grid->addWidget(warning, 7, 0, 1, 3);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    const int em = fontMetrics().horizontalAdvance(u'M');
    files_->setMinimumSize(14 * em, 10 * fontMetrics().height());
    folders_->setMinimumWidth(14 * em);

    EnableWhatsThis(this, setup.fullScreen);
    CenterWhenShown(this);

    connect(files_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        // Choosing a file copies its name into the name field; an empty text leaves the field as
        // it is.
        if (!text.isEmpty()) name_->setText(text);
    });
    connect(files_, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(folders_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { enterFolder(folder_.filePath(item->text())); });
    connect(types_, &QComboBox::currentIndexChanged, this, &ClassicFileDialog::typeChosen);
    // activated also fires when the same drive is chosen again, so choosing it again goes back to
    // that root.
    connect(drives_, &QComboBox::activated, this,
            [this](int index) { enterFolder(drives_->itemText(index)); });

    QString name = setup.initialName;
    int index = 0;
    if (!open) {
        // An out-of-range Save As index is clamped to between 1 and the number of Save As filters
        // (0 becomes 1). setup_ keeps the clamped value, and the proposed name uses it.
        setup_.filterIndex = qBound(1, setup.filterIndex, int(SaveAsFilters().size()));
        index = setup_.filterIndex - 1;
        name = QString::fromStdString(ProposedSaveAsName(setup.initialName.toStdString(),
                                                         setup_.filterIndex, setup.diskImage));
    }
    const QFileInfo info(name);
    // A name whose folder part exists starts the dialog in that folder; a bare name keeps the
    // process's current folder. Only the file-name part goes into the name field.
    if (!name.isEmpty() && info.path() != QLatin1String(".") && info.absoluteDir().exists())
        folder_ = info.absoluteDir();
    // Blocking signals keeps typeChosen from running here; the patterns are set and the folder is
    // listed once, just below.
    types_->blockSignals(true);
    types_->setCurrentIndex(index);
    types_->blockSignals(false);
    patterns_ = FilterPatterns(setup.mode, index);
    refill();
    name_->setText(info.fileName());
}

int ClassicFileDialog::filterIndex() const {
    // The combo's 0-based index plus one.
    return types_->currentIndex() + 1;
}

void ClassicFileDialog::enterFolder(const QString& path) {
    QDir target(path);
    // A path that does not exist leaves the folder and the lists unchanged.
    if (!target.exists()) return;
    // canonicalPath resolves ".." and links, so the label shows the plain path.
    folder_ = QDir(target.canonicalPath());
    refill();
}

void ClassicFileDialog::refill() {
    folderLabel_->setText(folder_.absolutePath());
    folderLabel_->setToolTip(folder_.absolutePath());
    files_->clear();
    // Only readable files that match the patterns are listed, sorted by name.
    files_->addItems(folder_.entryList(patterns_, QDir::Files | QDir::Readable, QDir::Name));
    folders_->clear();
    QStringList dirs = folder_.entryList(QDir::Dirs | QDir::NoDot, QDir::Name);
    // NoDot keeps ".." as the way up; at the root it is removed, as there is nothing above.
    if (folder_.isRoot()) dirs.removeAll(QStringLiteral(".."));
    folders_->addItems(dirs);
}

void ClassicFileDialog::typeChosen(int index) {
    patterns_ = FilterPatterns(setup_.mode, index);
    refill();
    // In Open, or with no name typed, only the lists change.
    if (setup_.mode != FileDialogMode::SaveAs || name_->text().isEmpty()) return;
    // index is 0-based here, while SaveAsExtension takes the 1-based filter index.
    const std::string ext = SaveAsExtension(index + 1, setup_.diskImage);
    name_->setText(QString::fromStdString(ReplaceExtension(name_->text().toStdString(), ext)));
}

void ClassicFileDialog::accept() {
    const QString text = name_->text().trimmed();
    if (text.isEmpty()) return;
    if (hasWildcard(text)) { // a pattern of the user's own lists the folder
        // Several patterns can be separated by ';'. They stay in force until another type is
        // chosen.
        patterns_ = text.split(u';', Qt::SkipEmptyParts);
        refill();
        return;
    }
    // A relative name is taken against folder_, not the process's current folder.
    const QFileInfo info(QDir::isAbsolutePath(text) ? text : folder_.filePath(text));
    if (info.isDir()) {
        enterFolder(info.absoluteFilePath());
        name_->clear();
        return;
    }
    QString path = info.absoluteFilePath();
    if (setup_.mode == FileDialogMode::Open) {
        if (!info.exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1\nFile not found.\nPlease verify the correct file name "
                                    "was given.")
                                     .arg(path));
            return;
        }
    } else {
        if (!info.absoluteDir().exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("%1\nThe folder does not exist.").arg(info.absolutePath()));
            return;
        }
        // A name with no suffix gets the chosen type's extension; a name that has a suffix keeps
        // it.
        if (info.suffix().isEmpty()) {
            path += QString::fromStdString(SaveAsExtension(filterIndex(), setup_.diskImage));
        }
        // Replacing an existing file needs a Yes; any other answer keeps the dialog open.
        if (QFileInfo::exists(path) &&
            QMessageBox::question(this, windowTitle(),
                                  tr("%1 already exists.\nDo you want to replace it?").arg(path)) !=
                QMessageBox::Yes)
            return;
    }
    // chosen_ is set only here, just before the dialog closes as accepted.
    chosen_ = path;
    QDialog::accept();
}

} // namespace quib
