#include "form1.h"
#include "form2.h"
#include "open_display.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The GStreamer media backend reports missing and broken files; prefer it.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    const auto app = cdmenu::openDisplay(argc, argv);
    cdmenu::TForm1 Form1;
    cdmenu::TForm2 Form2;
    Form1.Form2 = &Form2;
    QApplication::setWindowIcon(Form1.windowIcon());
    Form1.show();
    return app->exec();
}
