/*
 * Lays out the frame shared by the Options pages and gives subclasses helpers that add rows to one
 * grid. The constructor places an icon and a wrapped description above a "Settings" group, whose
 * grid has a caption column and a stretching control column. Each helper places its widgets at the
 * current row_ and then advances it, so rows appear in the order the helpers are called. Every
 * helper attaches context help for the given control id, and ask sends yes/no questions through
 * the context's hook when one is set.
 */
#include "shell/dialogs/options_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QVBoxLayout>

#include "shell/dialogs/help_context.h"

namespace quib {

OptionsPage::OptionsPage(QWidget* parent, OptionsContext& ctx, PagePicture picture,
                         const QString& description)
    : QWidget(parent), ctx_(ctx) {
    // The icon is twice the font's line height on each side, so it grows with the font; a 16-pixel
    // line gives a 32 by 32 pixmap.
    const int h = fontMetrics().height();
    auto* icon = new QLabel(this);
    icon->setPixmap(OptionsPageIcon(picture).pixmap(2 * h, 2 * h));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(description, this);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("description"));
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto* group = new QGroupBox(tr("Settings"), this);
    grid_ = new QGridLayout(group);
    // Column 1 takes the spare width, so controls stretch while captions keep their natural size.
    grid_->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    // The trailing stretch keeps the group at the top instead of spreading its rows over a taller
    // page.
    layout->addStretch(1);
}

QSlider* OptionsPage::addTrackBar(const QString& label, int control, int minimum, int maximum,
                                  int tickInterval, const QString& low, const QString& high) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(minimum, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tickInterval);
    // The page step equals the tick interval, so Page Up and Page Down move exactly one tick mark.
    slider->setPageStep(tickInterval);
    auto* caption = new QLabel(label, this);
    // The buddy lets the caption's & mnemonic move focus to the slider, and both widgets get the
    // same context help.
    caption->setBuddy(slider);
    AttachContextHelp(slider, control, ctx_.fullScreen);
    AttachContextHelp(caption, control, ctx_.fullScreen);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(low, this));
    row->addWidget(slider, 1);
    row->addWidget(new QLabel(high, this));
    grid_->addWidget(caption, row_, 0);
    // The caption and the slider row share one grid row; the post-increment sends the next helper
    // to the row below.
    grid_->addLayout(row, row_++, 1);
    return slider;
}

void OptionsPage::addRow(QWidget* widget, int control) {
    AttachContextHelp(widget, control, ctx_.fullScreen);
    // Spans both columns, which suits check boxes that carry their own text.
    grid_->addWidget(widget, row_++, 0, 1, 2);
}

void OptionsPage::addLabelled(const QString& label, QWidget* widget, int control) {
    auto* caption = new QLabel(label, this);
    caption->setBuddy(widget);
    AttachContextHelp(widget, control, ctx_.fullScreen);
    AttachContextHelp(caption, control, ctx_.fullScreen);
    grid_->addWidget(caption, row_, 0);
    grid_->addWidget(widget, row_++, 1);
}

bool OptionsPage::ask(const QString& caption, const QString& text) {
    // A context hook, when set, gives the answer in place of the message box; otherwise the result
    // is true only when the user picks Yes.
    if (ctx_.ask) return ctx_.ask(this, caption, text);
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No,
                    this);
    return box.exec() == QMessageBox::Yes;
}

} // namespace quib
