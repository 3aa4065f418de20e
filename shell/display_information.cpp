#include "shell/display_information.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "shell/center_dialog.h"

namespace quib {

bool DisplaySupported() {
    return QGuiApplication::primaryScreen() != nullptr;
}

std::vector<uint32_t> RefreshRateList() {
    std::vector<uint32_t> rates{0};
    for (const QScreen* screen : QGuiApplication::screens()) {
        const auto hz = uint32_t(std::lround(screen->refreshRate()));
        if (hz && std::find(rates.begin() + 1, rates.end(), hz) == rates.end()) rates.push_back(hz);
    }
    return rates;
}

QStringList RefreshRateNames() {
    QStringList names;
    for (uint32_t hz : RefreshRateList())
        names << (hz ? QString::asprintf("%uHz", hz) : QStringLiteral("***Hz"));
    return names;
}

std::vector<DisplayCapability> DisplayCapabilities() {
    const QString platform = QGuiApplication::platformName();
    // The platforms that only draw into memory have no display hardware behind them.
    const bool realDisplay = platform != "offscreen" && platform != "minimal" && platform != "vnc";
    return {
        // The window system, not a memory-only platform, draws the picture.
        {QObject::tr("Provide hardware support"), true, realDisplay},
        // QPainter draws scaled images with sharp pixels.
        {QObject::tr("Be capable of blit operations"), true, true},
        // A window's picture is one linear image.
        {QObject::tr("Not be bank-switched"), true, true},
        // The window system takes the image and draws it while the program goes on.
        {QObject::tr("Asynchronous blit operations"), false, realDisplay},
        // Only the visible parts of the window are drawn.
        {QObject::tr("Clipping with blitting"), false, true},
        // Qt reports the refresh rate, never the line being scanned.
        {QObject::tr("Current scanline information"), false, false},
    };
}

DisplayInformationDialog::DisplayInformationDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Display Information"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* required = new QGroupBox(tr("Required"), this);
    auto* recommended = new QGroupBox(tr("Recommended"), this);
    auto* requiredLayout = new QVBoxLayout(required);
    auto* recommendedLayout = new QVBoxLayout(recommended);
    for (const DisplayCapability& c : DisplayCapabilities()) {
        auto* box = new QCheckBox(c.text, this);
        box->setChecked(c.present);
        box->setAttribute(Qt::WA_TransparentForMouseEvents); // shows, never changes
        box->setFocusPolicy(Qt::NoFocus);
        (c.required ? requiredLayout : recommendedLayout)->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(required);
    layout->addWidget(recommended);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void DisplayInformationDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterDialog(this);
}

void ShowDisplayInformation(QWidget* parent) {
    DisplayInformationDialog dialog(parent);
    dialog.exec();
}

} // namespace quib
