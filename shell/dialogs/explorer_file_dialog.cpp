#include "shell/dialogs/explorer_file_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/file_dialog_rules.h"
#include "shell/dialogs/help_context.h"

namespace quib {

ExplorerFileDialog::ExplorerFileDialog(QWidget* parent, const FileDialogSetup& setup)
    : QFileDialog(parent), setup_(setup) {
    const bool open = setup.mode == FileDialogMode::Open;
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowTitle(open ? tr("Open") : tr("Save As"));
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(setup.mode);
    setNameFilters(filters);

    types_ = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    name_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));

    QString name = setup.initialName;
    if (!open) {
        setup_.filterIndex = qBound(1, setup.filterIndex, int(filters.size()));
        const std::string ext = SaveAsExtension(setup_.filterIndex, setup.diskImage);
        name = QString::fromStdString(ProposedSaveAsName(setup.initialName.toStdString(),
                                                         setup_.filterIndex, setup.diskImage));
        selectNameFilter(filters[setup_.filterIndex - 1]);
        setDefaultSuffix(QString::fromStdString(ext.substr(1)));
        if (types_) connect(types_, &QComboBox::activated, this, &ExplorerFileDialog::typeChosen);
    }
    if (!name.isEmpty()) {
        const QFileInfo info(name);
        if (info.path() != QLatin1String(".") && info.absoluteDir().exists())
            setDirectory(info.absolutePath());
        selectFile(info.fileName());
    }

    // After the filter was selected by its Qt text.
    ShowFilterDescriptions(*this, FilterDescriptions(setup.mode));

    box_ = MakeFileDialogBox(this, setup);
    EnableWhatsThis(this, setup.fullScreen);
    CenterWhenShown(this);

    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        int row = grid->rowCount();
        grid->addWidget(box_, row++, 0, 1, grid->columnCount());
        if (setup.fullScreen) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            auto* warning = new QLabel(FileDialogWarning(setup.mode), this);
            warning->setWordWrap(true);
            grid->addWidget(line, row++, 0, 1, grid->columnCount());
            grid->addWidget(warning, row, 0, 1, grid->columnCount());
        }
    }
}

QString ExplorerFileDialog::chosenFile() const {
    return selectedFiles().value(0);
}

int ExplorerFileDialog::filterIndex() const {
    return types_ ? types_->currentIndex() + 1 : setup_.filterIndex;
}

void ExplorerFileDialog::typeChosen(int index) {
    // Runs after Qt's own reaction to the choice, so our extension wins.
    const std::string ext = SaveAsExtension(index + 1, setup_.diskImage);
    setDefaultSuffix(QString::fromStdString(ext.substr(1)));
    if (!name_) return;
    const QString text = name_->text();
    if (text.isEmpty()) return;
    name_->setText(QString::fromStdString(ReplaceExtension(text.toStdString(), ext)));
}

} // namespace quib
