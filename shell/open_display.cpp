/*
 * Opens the connection to the display while holding back Qt's messages. During construction of the
 * QApplication, a temporary handler keeps each ordinary message. A fatal message instead prints
 * one line saying a display is needed, then exits with failure. Once construction succeeds, the
 * previous handler is restored and the held messages are replayed in order.
 */
#include "shell/open_display.h"

#include <QApplication>
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quib {

namespace {

// Qt's messages while the display is being opened: passed on once it is
// open, dropped for the one line when it cannot be.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
// File-scope storage, filled only while OpenDisplay has the handler installed.
std::vector<HeldMessage> held;

QString whyNoDisplay(const QString& fatal) {
    // If no display variable is set, that fact is given as the reason. Otherwise the reason is the
    // first held message, or the fatal text when none was held, cut to its first line and trimmed.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    const QString reason = held.empty() ? fatal : held.front().text;
    return reason.section(QLatin1Char('\n'), 0, 0).trimmed();
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        held.push_back({type, QByteArray(context.category), text});
        return;
    }
    std::fprintf(stderr, "quib needs a display (X11 or Wayland) to show its window: %s\n",
                 qPrintable(whyNoDisplay(text)));
    // std::_Exit ends the process at once, without running exit handlers or destructors.
    std::_Exit(EXIT_FAILURE);
}

} // namespace

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv) {
    // The handler stays in place only while the application is being constructed.
    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& m : held) {
        // An empty category is passed as null rather than as an empty string.
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         m.category.isEmpty() ? nullptr : m.category.constData());
        qt_message_output(m.type, context, m.text);
    }
    held.clear();
    return app;
}

} // namespace quib
