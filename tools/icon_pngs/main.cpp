// Draws the program's icon at the fixed sizes of the hicolor icon theme, as
// FOLDER/<n>x<n>/apps/quib.png, for the install (resources/CMakeLists.txt).
// The scalable icon beside them is resources/desktop/quib.svg.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

#include "shell/program_icons.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_pngs FOLDER\n");
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(argv[1]).arg(size);
        const QString file = folder + QStringLiteral("/quib.png");
        if (!QDir().mkpath(folder) || !quib::ProgramIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "icon_pngs: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
