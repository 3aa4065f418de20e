/*
 * Shows a failure message in a blocking Critical box titled with the application's display name.
 */
#include "error_report.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace cdmenu {

void reportError(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace cdmenu
