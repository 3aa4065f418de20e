/*
 * Shows a tape's entries in a list so the user can choose where the tape head goes, and returns
 * that choice together with the TZX "tape is playing" state. The constructor fills one row per
 * entry and preselects the entry the list names; Baud and Info columns and the playing box appear
 * only for TZX tapes. OK and a double-click accept, and so do Esc and closing the window when
 * there is no Cancel. accept takes the playing box's state except after a double-click.
 * ShowTapeBrowser runs the dialog and reads back the chosen row and the playing state.
 */
#include "shell/dialogs/tape_browser_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/tape_type_icons.h"

namespace quib {

namespace {

// Column positions; Baud and Info exist only for TZX lists, so other lists end at TypeColumn.
enum Column { NameColumn, SizeColumn, TypeColumn, BaudColumn, InfoColumn };

QString numberOrQuestion(uint32_t n) {
    // A zero size or baud rate reads as unknown rather than as 0.
    return n == 0 ? QStringLiteral("?") : QString::number(n);
}

} // namespace

TapeBrowserDialog::TapeBrowserDialog(QWidget* parent, const TapeBrowserList& list, bool withCancel,
                                     bool playing)
    : QDialog(parent), withCancel_(withCancel), tzx_(list.tzx), playing_(playing) {
    setWindowTitle(tr("Browse Tape Image"));
    auto* text = new QLabel(
        withCancel ? tr("Select the position of the virtual 'tape head' in the tape image and "
                        "click OK. Click Cancel to abort.")
                   : tr("Select the position of the virtual 'tape head' in the tape image. Only "
                        "files of type 'Program' will be loaded."),
        this);
    text->setWordWrap(true);

    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSortingEnabled(false);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionsClickable(false);
    list_->header()->setStretchLastSection(false);
    QStringList headers{tr("Name"), tr("Size"), tr("Type")};
    if (tzx_) headers << tr("Baud") << tr("Info");
    list_->setHeaderLabels(headers);
    list_->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    if (tzx_) list_->headerItem()->setTextAlignment(BaudColumn, Qt::AlignRight | Qt::AlignVCenter);

    for (const TapeBrowserEntry& e : list.entries) {
        auto* item = new QTreeWidgetItem(list_);
        item->setIcon(NameColumn, TapeTypeIcon(e.type));
        item->setText(NameColumn, QString::fromStdString(e.name));
        item->setText(SizeColumn, numberOrQuestion(e.size));
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(TypeColumn, TapeTypeText(e.type));
        if (tzx_) {
            item->setText(BaudColumn, numberOrQuestion(e.baud));
            item->setTextAlignment(BaudColumn, Qt::AlignRight | Qt::AlignVCenter);
            item->setText(InfoColumn, QString::fromStdString(e.info));
            item->setToolTip(InfoColumn, item->text(InfoColumn));
        }
    }
    // Pixel widths for a small 96-dpi dialog font, for the columns before the
    // last, grown with the font in use.
    const QList<int> widths = tzx_ ? QList<int>{100, 45, 65, 40} : QList<int>{135, 60};
    // An average character width of 4.5 pixels is the base: a 9-pixel average doubles every width,
    // and smaller fonts keep the base widths.
    const qreal scale = qMax<qreal>(1.0, fontMetrics().averageCharWidth() / 4.5);
    // Only the columns before the last get fixed widths; fitLastColumn sizes the last one on each
    // resize.
    for (int c = 0; c < widths.size(); ++c) list_->setColumnWidth(c, int(widths[c] * scale));
    list_->setMinimumWidth(int((tzx_ ? 420 : 330) * scale));

    if (!list.entries.empty()) {
        // A preselection past the end of the list falls back to the first entry.
        const int pre = list.preselected < list.entries.size() ? int(list.preselected) : 0;
        list_->setCurrentItem(list_->topLevelItem(pre));
        list_->scrollToItem(list_->topLevelItem(pre));
    }
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        // The flag keeps accept from reading the playing box, so a double-click returns the
        // playing state that was passed in.
        doubleClicked_ = true;
        accept();
    });

    playingBox_ = new QCheckBox(tr("&Tape is playing"), this);
    playingBox_->setChecked(playing);
    // Hidden for tapes other than TZX, whose playing state comes back unchanged.
    playingBox_->setVisible(tzx_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Ok)->setDefault(true);
    if (withCancel) buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TapeBrowserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TapeBrowserDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(list_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(playingBox_);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    list_->setFocus();
    // The height gets 20% more than the size hint, which shows more rows.
    resize(sizeHint().width(), int(sizeHint().height() * 1.2));
    CenterWhenShown(this);
}

int TapeBrowserDialog::chosenIndex() const {
    QTreeWidgetItem* item = list_->currentItem();
    return item ? list_->indexOfTopLevelItem(item) : -1;
}

void TapeBrowserDialog::accept() {
    // Lists other than TZX never change playing_, so they return the value passed in.
    if (tzx_ && !doubleClicked_) playing_ = playingBox_->isChecked();
    QDialog::accept();
}

void TapeBrowserDialog::reject() {
    // Without Cancel, Esc (and closing the window) takes the selection as OK.
    if (!withCancel_) {
        // Going through accept keeps the playing box handling the same as for OK.
        accept();
        return;
    }
    QDialog::reject();
}

void TapeBrowserDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    fitLastColumn();
}

void TapeBrowserDialog::fitLastColumn() {
    // The last column takes the rest of the width.
    const int last = list_->columnCount() - 1;
    int used = 0;
    for (int c = 0; c < last; ++c) used += list_->columnWidth(c);
    // The last column fills the viewport's remaining width, but is never narrower than 40 pixels.
    list_->setColumnWidth(last, qMax(40, list_->viewport()->width() - used));
}

int ShowTapeBrowser(QWidget* parent, const TapeBrowserList& list, bool withCancel, bool& playing) {
    // An empty list returns -1 without showing anything, and playing keeps its value.
    if (list.entries.empty()) return -1;
    TapeBrowserDialog dialog(parent, list, withCancel, playing);
    if (dialog.exec() != QDialog::Accepted) return -1;
    // playing is written only when the dialog is accepted; Cancel leaves it unchanged.
    playing = dialog.playing();
    // Also -1 when no row is current.
    return dialog.chosenIndex();
}

int BrowseTapeService(void*, const TapeBrowserList& list, bool withCancel, bool& playing) {
    // The context pointer is unused; the dialog opens over DialogOwner().
    return ShowTapeBrowser(DialogOwner(), list, withCancel, playing);
}

} // namespace quib
