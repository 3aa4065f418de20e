/*
 * Builds the Properties dialog, whose Details tab edits the descriptive texts of a FileDetails and
 * shows, disabled, the model they belong to. The constructor lays out the fields with defaults,
 * then overwrites each with the matching detail only when that detail is non-empty. accept copies
 * every edited field back, so OK stores all six texts and Cancel leaves the details untouched.
 * CreationDateChoices supplies today's date in a few formats for the date box.
 */
#include "shell/dialogs/properties_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/dialogs/dialog_owner.h"
#include "shell/dialogs/dialog_pictures.h"
#include "shell/dialogs/model_list.h"

namespace quib {

namespace {

QString text(const std::string& s) {
    // The std::string is read as UTF-8, matching toStdString in accept.
    return QString::fromStdString(s);
}

} // namespace

QStringList CreationDateChoices(const QLocale& locale, const QDate& today) {
    QStringList choices;
    // Formats run short, ISO, then long, and a date already produced is not repeated: a locale
    // whose short form is yyyy-MM-dd gives two choices, not three.
    for (const QString& format :
         {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd"),
          locale.dateFormat(QLocale::LongFormat)}) {
        const QString date = locale.toString(today, format);
        if (!choices.contains(date)) choices << date;
    }
    return choices;
}

PropertiesDialog::PropertiesDialog(QWidget* parent, FileDetails& details, MachineModel liveModel)
    : QDialog(parent), details_(details) {
    setWindowTitle(tr("Properties"));
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, tr("Details"));

    const int h = fontMetrics().height();
    auto* icon = new QLabel(page);
    icon->setPixmap(ProgramIcon().pixmap(2 * h, 2 * h));
    // The default name is real text, not a placeholder: if the details hold no name and the user
    // leaves it, accept stores this text as the name.
    name_ = new QLineEdit(tr("No Name Information"), page);
    auto* rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    model_ = new QComboBox(page);
    FillModelList(model_, false);
    // The model is set from the running model and disabled; accept never reads it back.
    model_->setCurrentIndex(DetailsModelEntry(liveModel));
    model_->setEnabled(false);
    copyright_ = new QLineEdit(page);
    date_ = new QComboBox(page);
    date_->setEditable(true);
    date_->addItems(CreationDateChoices(QLocale::system(), QDate::currentDate()));
    // Clearing the index and the edit text leaves the date empty until the details supply one,
    // while the choices stay in the drop-down.
    date_->setCurrentIndex(-1);
    date_->setEditText(QString());
    genre_ = new QLineEdit(page);
    keywords_ = new QLineEdit(page);
    auto* commentsGroup = new QGroupBox(tr("Comments"), page);
    comments_ = new QPlainTextEdit(commentsGroup);
    comments_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    comments_->setMinimumHeight(6 * h);
    auto* commentsLayout = new QVBoxLayout(commentsGroup);
    commentsLayout->addWidget(comments_);

    auto* form = new QFormLayout;
    form->addRow(tr("&Default model:"), model_);
    form->addRow(tr("Copyright:"), copyright_);
    form->addRow(tr("Creation Date:"), date_);
    form->addRow(tr("Genre:"), genre_);
    form->addRow(tr("Keywords:"), keywords_);
    // The program that wrote a snapshot or recording, where the file says.
    if (!details.creator.empty()) {
        auto* creator = new QLabel(text(details.creator), page);
        creator->setObjectName("creator");
        // Selectable but not editable, and accept does not read it.
        creator->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(tr("Created by:"), creator);
    }

    auto* grid = new QGridLayout(page);
    grid->addWidget(icon, 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(rule, 1, 0, 1, 2);
    grid->addLayout(form, 2, 0, 1, 2);
    grid->addWidget(commentsGroup, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);

    if (!details.name.empty()) name_->setText(text(details.name));
    if (!details.copyright.empty()) copyright_->setText(text(details.copyright));
    // This runs after the date was cleared, so a stored date replaces the empty default.
    if (!details.creationDate.empty()) date_->setEditText(text(details.creationDate));
    if (!details.genre.empty()) genre_->setText(text(details.genre));
    if (!details.keywords.empty()) keywords_->setText(text(details.keywords));
    if (!details.comments.empty()) comments_->setPlainText(text(details.comments));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertiesDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // The minimum width of 32 'n' widths keeps the form usable with any font.
    setMinimumWidth(32 * fontMetrics().horizontalAdvance(u'n'));
    CenterWhenShown(this);
}

void PropertiesDialog::accept() {
    details_.name = name_->text().toStdString();
    details_.copyright = copyright_->text().toStdString();
    // The editable box's current text is whatever was typed or picked, and may be empty.
    details_.creationDate = date_->currentText().toStdString();
    details_.genre = genre_->text().toStdString();
    details_.keywords = keywords_->text().toStdString();
    details_.comments = comments_->toPlainText().toStdString();
    QDialog::accept();
}

bool ShowPropertiesDialog(QWidget* parent, FileDetails& details, MachineModel liveModel) {
    // Runs modally; true only on OK, after accept has updated the details.
    PropertiesDialog dialog(parent, details, liveModel);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quib
