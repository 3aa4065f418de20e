#include "shell/dialogs/options_display_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

namespace quib {

QStringList WindowSizeEntries(QSize videoSize, bool fullScreen) {
    QStringList entries{QObject::tr("[256x192] Normal size"), QObject::tr("[512x192] Double width"),
                        QObject::tr("[256x384] Double height"),
                        QObject::tr("[512x384] Double size")};
    if (fullScreen || std::find(std::begin(kStandardVideoSizes), std::end(kStandardVideoSizes),
                                videoSize) == std::end(kStandardVideoSizes))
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
    windowSize = new QComboBox(this);
    windowSize->addItems(WindowSizeEntries(ctx.videoSize, ctx.fullScreen));
    const auto standard =
        std::find(std::begin(kStandardVideoSizes), std::end(kStandardVideoSizes), ctx.videoSize);
    windowSize->setCurrentIndex(ctx.fullScreen || standard == std::end(kStandardVideoSizes)
                                    ? 4
                                    : int(standard - std::begin(kStandardVideoSizes)));
    windowSize->setEnabled(!ctx.fullScreen);
    addLabelled(tr("&Window size:"), windowSize, 241);

    refreshRate = new QComboBox(this);
    refreshRate->addItem(QStringLiteral("***Hz"));
    for (uint32_t rate : ctx.refreshRates) {
        if (rate == 0) break;
        refreshRate->addItem(QStringLiteral("%1Hz").arg(rate));
    }
    refreshRate->setCurrentIndex(
        int(ctx.settings.dwDDrawFS) < refreshRate->count() ? int(ctx.settings.dwDDrawFS) : -1);
    refreshRate->setEnabled(!ctx.fullScreen && ctx.refreshRateSelectable);
    addLabelled(tr("&Full Screen:"), refreshRate, 242);

    updateRate = addTrackBar(tr("&Update rate:"), 243, 1, 5, 1, tr("Low"), tr("High"));
    updateRate->setValue(6 - ctx.settings.iFrameSkip);

    highColor = new QCheckBox(tr("&High color synchronization"), this);
    highColor->setChecked(pending.highColor);
    addRow(highColor, 245);
    connect(highColor, &QCheckBox::clicked, this, &OptionsDisplayPage::highColorClicked);
}

void OptionsDisplayPage::highColorClicked(bool on) {
    pending_.highColor = on;
    if (on && !pending_.slowMemory &&
        ask(tr("High Color Synchronization"),
            tr("This option works best if Slow RAM Emulation is enabled too. Would you like to "
               "enable it now?")))
        pending_.slowMemory = true;
}

void OptionsDisplayPage::activated() {
    highColor->setChecked(pending_.highColor); // the Hardware page may have changed it
}

void OptionsDisplayPage::apply() {
    ctx_.settings.iFrameSkip = 6 - updateRate->value();
    const int size = windowSize->currentIndex();
    if (size >= 0 && size < 4 && ctx_.sizeWindowForVideo)
        ctx_.sizeWindowForVideo(kStandardVideoSizes[size].width(),
                                kStandardVideoSizes[size].height());
    if (refreshRate->currentIndex() >= 0)
        ctx_.settings.dwDDrawFS = uint32_t(refreshRate->currentIndex());
    ctx_.settings.bHighColor = pending_.highColor;
    ctx_.settings.bSlowMemory = pending_.slowMemory;
}

} // namespace quib
