/*
 * The Display page of Options builds the window size list from the four standard scales, the
 * refresh rates, the frame-skip slider and two check boxes, and writes them back in apply(). High
 * colour lives in the shared PendingMemoryPair, so ticking it may also switch on slow RAM after a
 * question. activated() re-reads high colour because the Hardware page may have changed it. A new
 * window size goes through the context's sizeWindowForVideo rather than into the settings.
 */
#include "shell/dialogs/options_display_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "shell/window_picture_size.h"

namespace quib {

QSize StandardVideoSize(int index, bool border) {
    // The index picks one of the four scales and must lie in 0 to 3.
    const QSize scale = kStandardVideoScales[index];
    return WindowPictureSize(border, scale.width(), scale.height());
}

namespace {

// The index of the standard size `videoSize` is, else -1.
int StandardIndexOf(QSize videoSize, bool border) {
    // This compares against each size in the given border mode, so one window can match a standard
    // size with the border and none without it.
    for (int i = 0; i < int(std::size(kStandardVideoScales)); ++i)
        if (StandardVideoSize(i, border) == videoSize) return i;
    return -1;
}

} // namespace

QStringList WindowSizeEntries(QSize videoSize, bool fullScreen, bool border) {
    const QString names[4] = {QObject::tr("Normal size"), QObject::tr("Double width"),
                              QObject::tr("Double height"), QObject::tr("Double size")};
    QStringList entries;
    for (int i = 0; i < 4; ++i) {
        const QSize size = StandardVideoSize(i, border);
        entries << QStringLiteral("[%1x%2] %3").arg(size.width()).arg(size.height()).arg(names[i]);
    }
    // The fifth entry, index 4, appears only for full screen or a size that matches no standard
    // size, and the constructor selects it in those cases.
    if (fullScreen || StandardIndexOf(videoSize, border) < 0)
        entries << QStringLiteral("[%1x%2] %3")
                       .arg(videoSize.width())
                       .arg(videoSize.height())
                       .arg(fullScreen ? QObject::tr("Full screen") : QObject::tr("User defined"));
    return entries;
}

OptionsDisplayPage::OptionsDisplayPage(QWidget* parent, OptionsContext& ctx,
                                       PendingMemoryPair& pending)
    : OptionsPage(parent, ctx, PagePicture::Display,
                  tr("These settings are used to optimize video output. Too high values can "
                     "adversely effect emulated performance on slower machines.")),
      pending_(pending) {
    const bool border = ctx.settings.bWindowBorder.load() != 0;
    windowSize = new QComboBox(this);
    windowSize->addItems(WindowSizeEntries(ctx.videoSize, ctx.fullScreen, border));
    const int standard = StandardIndexOf(ctx.videoSize, border);
    windowSize->setCurrentIndex(ctx.fullScreen || standard < 0 ? 4 : standard);
    windowSize->setEnabled(!ctx.fullScreen);
    addLabelled(tr("&Window size:"), windowSize, 241);

    refreshRate = new QComboBox(this);
    // The first entry comes before the rates, so dwDDrawFS is a list index and not a rate: with
    // rates 60 and 75, index 2 means 75Hz.
    refreshRate->addItem(QStringLiteral("***Hz"));
    for (uint32_t rate : ctx.refreshRates) {
        // A zero rate ends the list, and no rate after it is shown.
        if (rate == 0) break;
        refreshRate->addItem(QStringLiteral("%1Hz").arg(rate));
    }
    refreshRate->setCurrentIndex(
        int(ctx.settings.dwDDrawFS) < refreshRate->count() ? int(ctx.settings.dwDDrawFS) : -1);
    refreshRate->setEnabled(!ctx.fullScreen && ctx.refreshRateSelectable);
    addLabelled(tr("&Full Screen:"), refreshRate, 242);

    updateRate = addTrackBar(tr("&Update rate:"), 243, 1, 5, 1, tr("Low"), tr("High"));
    // The slider shows 6 minus the frame skip, so iFrameSkip 1 reads as 5 and 5 reads as 1.
    updateRate->setValue(6 - ctx.settings.iFrameSkip);

    highColor = new QCheckBox(tr("&High color synchronization"), this);
    highColor->setChecked(pending.highColor);
    addRow(highColor, 245);
    connect(highColor, &QCheckBox::clicked, this, &OptionsDisplayPage::highColorClicked);

    windowBorder = new QCheckBox(tr("Show &border in window"), this);
    windowBorder->setChecked(border);
    addRow(windowBorder, 246);
    connect(windowBorder, &QCheckBox::clicked, this, &OptionsDisplayPage::windowBorderClicked);
}

void OptionsDisplayPage::highColorClicked(bool on) {
    pending_.highColor = on;
    // The question comes only when ticking high colour with slow RAM off. Answering No leaves high
    // colour on and slow RAM off.
    if (on && !pending_.slowMemory &&
        ask(tr("High Color Synchronization"),
            tr("This option works best if Slow RAM Emulation is enabled too. Would you like to "
               "enable it now?")))
        pending_.slowMemory = true;
}

void OptionsDisplayPage::windowBorderClicked(bool on) {
    // The user-defined entry stays as it is: it names the window's present size.
    for (int i = 0; i < int(std::size(kStandardVideoScales)); ++i)
        windowSize->setItemText(i, WindowSizeEntries(ctx_.videoSize, ctx_.fullScreen, on)[i]);
}

void OptionsDisplayPage::activated() {
    highColor->setChecked(pending_.highColor); // the Hardware page may have changed it
}

void OptionsDisplayPage::apply() {
    // This inverts the constructor's mapping, so a slider value of 5 stores a frame skip of 1.
    ctx_.settings.iFrameSkip = 6 - updateRate->value();
    const bool wasBorder = ctx_.settings.bWindowBorder.load() != 0;
    const bool border = windowBorder->isChecked();
    ctx_.settings.bWindowBorder = border;
    const int size = windowSize->currentIndex();
    QSize wanted;
    // Standard entries are recomputed with the border as it is now ticked, so Normal size gets the
    // bordered size when the border was just turned on.
    if (size >= 0 && size < 4) {
        wanted = StandardVideoSize(size, border);
    } else if (border != wasBorder && !ctx_.fullScreen) {
        // A size of the user's own keeps its scale when the border comes or goes.
        const QSize from = WindowPictureSize(wasBorder, 1, 1), to = WindowPictureSize(border, 1, 1);
        // The present size is scaled by the ratio of the unit picture with the new border setting
        // to the one with the old, and integer division rounds it down.
        wanted = QSize(ctx_.videoSize.width() * to.width() / from.width(),
                       ctx_.videoSize.height() * to.height() / from.height());
    }
    // A default, invalid QSize means no resize: full screen, or a size of the user's own with the
    // border unchanged.
    if (wanted.isValid() && ctx_.sizeWindowForVideo)
        ctx_.sizeWindowForVideo(wanted.width(), wanted.height());
    // With nothing selected, the stored rate index stays as it is.
    if (refreshRate->currentIndex() >= 0)
        ctx_.settings.dwDDrawFS = uint32_t(refreshRate->currentIndex());
    // The Hardware page's apply() writes the same pending values, so whichever runs last agrees
    // with the other.
    ctx_.settings.bHighColor = pending_.highColor;
    ctx_.settings.bSlowMemory = pending_.slowMemory;
}

} // namespace quib
