/*
 * Maps control numbers to anchors in the help pages that the program carries, and fetches the
 * paragraph at an anchor as "What's This?" text. kTargets is the one table behind the id list, the
 * anchor lookup and the paragraph extraction. EnsureHelpPages registers the resources once, before
 * any page is read. AttachContextHelp and EnableWhatsThis hook this text into widgets, and both
 * offer no help in full screen.
 */
#include "shell/dialogs/help_context.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QWhatsThis>
#include <QWidget>

// The pages sit in a static library: its resources must be registered by hand.
static void registerHelpPages() {
    // Qt's resource-init macro must be used outside any namespace, which is why this helper sits
    // at global scope.
    Q_INIT_RESOURCE(help);
}

namespace quib {

void EnsureHelpPages() {
    // The static local runs the registration on the first call only; the comma expression
    // registers and then yields true, and later calls do nothing.
    static const bool registered = (registerHelpPages(), true);
    (void)registered;
}

namespace {

struct HelpTarget {
    uint32_t id;
    const char* anchor;
};

// The Options controls and, for 212 and 213, also the file dialogs' boxes.
constexpr HelpTarget kTargets[] = {
    {HelpContextId(201), "options.html#ctx-201"}, {HelpContextId(202), "options.html#ctx-202"},
    {HelpContextId(203), "options.html#ctx-203"}, {HelpContextId(204), "options.html#ctx-204"},
    {HelpContextId(211), "options.html#ctx-211"}, {HelpContextId(212), "options.html#ctx-212"},
    {HelpContextId(213), "options.html#ctx-213"}, {HelpContextId(221), "options.html#ctx-221"},
    {HelpContextId(222), "options.html#ctx-222"}, {HelpContextId(223), "options.html#ctx-223"},
    {HelpContextId(224), "options.html#ctx-224"}, {HelpContextId(231), "options.html#ctx-231"},
    {HelpContextId(232), "options.html#ctx-232"}, {HelpContextId(241), "options.html#ctx-241"},
    {HelpContextId(242), "options.html#ctx-242"}, {HelpContextId(243), "options.html#ctx-243"},
    {HelpContextId(244), "options.html#ctx-244"}, {HelpContextId(245), "options.html#ctx-245"},
    {HelpContextId(246), "options.html#ctx-246"}, {HelpContextId(251), "options.html#ctx-251"},
    {HelpContextId(252), "options.html#ctx-252"}, {HelpContextId(253), "options.html#ctx-253"},
    {HelpContextId(254), "options.html#ctx-254"}, {HelpContextId(255), "options.html#ctx-255"},
    {HelpContextId(261), "options.html#ctx-261"}, {HelpContextId(263), "options.html#ctx-263"},
    {HelpContextId(264), "options.html#ctx-264"}, {HelpContextId(265), "options.html#ctx-265"},
    {HelpContextId(271), "options.html#ctx-271"}, {HelpContextId(272), "options.html#ctx-272"},
    {HelpContextId(273), "options.html#ctx-273"}, {HelpContextId(274), "options.html#ctx-274"},
    {HelpContextId(205), "options.html#ctx-205"},
};

// Built at compile time from kTargets in table order, so HelpContextIds lists 205 last.
constexpr auto kIds = [] {
    std::array<uint32_t, std::size(kTargets)> ids{};
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = kTargets[i].id;
    return ids;
}();

} // namespace

std::span<const uint32_t> HelpContextIds() {
    return kIds;
}

QString HelpAnchorForContextId(uint32_t id) {
    // A linear scan that returns the first match; an id that is not in the table gives an empty
    // string.
    for (const HelpTarget& t : kTargets)
        if (t.id == id) return QString::fromLatin1(t.anchor);
    return {};
}

QString HelpAnchorForKeyword(const QString& keyword) {
    // Only this one keyword is known, matched without regard to case, so "license agreement" also
    // leads to "license.html".
    if (keyword.compare(QLatin1String("License Agreement"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("license.html");
    return {};
}

QString HelpPageSource(const QString& page) {
    EnsureHelpPages();
    QFile file(kHelpResourceRoot + page);
    // A page that is missing from the resources gives an empty string, which every caller treats
    // as "no help".
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// For example, id 0x20000 + 212 gives "options.html#ctx-212", so the code reads options.html and
// searches it for name="ctx-212". An anchor without '#', a marker that is not found, or no
// enclosing <p ... </p> each give an empty string.
QString HelpTextForContextId(uint32_t id) {
    const QString anchor = HelpAnchorForContextId(id);
    const qsizetype hash = anchor.indexOf(u'#');
    if (hash < 0) return {};
    const QString source = HelpPageSource(anchor.left(hash));
    const QString marker = QStringLiteral("name=\"%1\"").arg(anchor.mid(hash + 1));
    const qsizetype at = source.indexOf(marker);
    if (at < 0) return {};
    // The paragraph holding the anchor documents the control.
    const qsizetype begin = source.lastIndexOf(QLatin1String("<p"), at);
    const qsizetype end = source.indexOf(QLatin1String("</p>"), at);
    if (begin < 0 || end < 0) return {};
    // The + 4 keeps the closing "</p>" in the result.
    QString paragraph = source.mid(begin, end + 4 - begin);
    static const QRegularExpression emptyAnchor(QStringLiteral("<a name=\"[^\"]*\"></a>"));
    // Drops the empty anchor tags, so the popup holds only the paragraph's text and formatting.
    paragraph.remove(emptyAnchor);
    return paragraph;
}

void AttachContextHelp(QWidget* control, int controlNumber, bool fullScreen) {
    control->setWhatsThis(fullScreen ? QString()
                                     : HelpTextForContextId(HelpContextId(controlNumber)));
    // A right click offers the same help; text fields keep their own edit menu.
    if (fullScreen || qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control))
        return;
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The text is checked when the click comes, so a control whose help lookup came back empty
    // shows no menu at all.
    QObject::connect(control, &QWidget::customContextMenuRequested, control, [control](QPoint at) {
        if (control->whatsThis().isEmpty()) return;
        QMenu menu(control);
        menu.setObjectName(QStringLiteral("whatsThisMenu"));
        const QAction* whatsThis = menu.addAction(QObject::tr("&What's This?"));
        const QPoint global = control->mapToGlobal(at);
        // exec returns null when the menu is dismissed, so the help shows only when the item is
        // picked, at the point that was clicked.
        if (menu.exec(global) == whatsThis)
            QWhatsThis::showText(global, control->whatsThis(), control);
    });
}

void EnableWhatsThis(QWidget* dialog, bool fullScreen) {
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, !fullScreen);
    if (fullScreen) return;
    // Qt's action enters "What's This?" mode; adding it to the dialog makes its Shift+F1 shortcut
    // work anywhere in the dialog.
    QAction* whatsThis = QWhatsThis::createAction(dialog);
    dialog->addAction(whatsThis); // Shift+F1
}

} // namespace quib
