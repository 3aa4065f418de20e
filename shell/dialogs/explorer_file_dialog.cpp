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

ExplorerFileDialog::ExplorerFileDialog(QWidget* parent, const FileDialogSpec& spec)
    : QFileDialog(parent), spec_(spec) {
    const bool open = spec.mode == FileDialogMode::Open;
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowTitle(open ? tr("Open") : tr("Save As"));
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = QtNameFilters(spec.mode);
    setNameFilters(filters);

    types_ = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    name_ = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));

    QString name = spec.initialName;
    if (!open) {
        spec_.filterIndex = qBound(1, spec.filterIndex, int(filters.size()));
        const std::string ext = SaveAsExtension(spec_.filterIndex, spec.diskImage);
        name = QString::fromStdString(
            ProposedSaveAsName(spec.initialName.toStdString(), spec_.filterIndex, spec.diskImage));
        selectNameFilter(filters[spec_.filterIndex - 1]);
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
    ShowFilterDescriptions(*this, FilterDescriptions(spec.mode));

    box_ = new QCheckBox(FileDialogBoxText(spec.mode), this);
    box_->setChecked(spec.boxSetting && spec.boxSetting->load() != 0);
    connect(box_, &QCheckBox::toggled, this, [this](bool on) {
        if (spec_.boxSetting) spec_.boxSetting->store(on ? 1 : 0);
    });
    AttachContextHelp(box_, FileDialogBoxControl(spec.mode), spec.fullScreen);
    EnableWhatsThis(this, spec.fullScreen);
    CenterWhenShown(this);

    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        int row = grid->rowCount();
        grid->addWidget(box_, row++, 0, 1, grid->columnCount());
        if (spec.fullScreen) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            auto* warning = new QLabel(FileDialogWarning(spec.mode), this);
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
    return types_ ? types_->currentIndex() + 1 : spec_.filterIndex;
}

void ExplorerFileDialog::typeChosen(int index) {
    // Runs after Qt's own reaction to the choice, so our extension wins.
    const std::string ext = SaveAsExtension(index + 1, spec_.diskImage);
    setDefaultSuffix(QString::fromStdString(ext.substr(1)));
    if (!name_) return;
    const QString text = name_->text();
    if (text.isEmpty()) return;
    name_->setText(QString::fromStdString(ReplaceExtension(text.toStdString(), ext)));
}

} // namespace quib
