#include "shell/dialogs/dialog_pictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quib {
namespace {

// Six model icons (the Pentagon shares the 128's), each drawn at every size
// and each different from the others. The sheet is kept for a person to look at.
TEST(ProgramIcons, SixModelIconsAtEverySize) {
    const MachineModel models[] = {Model48K,   ModelPlus,   Model128,  ModelPentagon,
                                   ModelPlus2, ModelPlus2A, ModelPlus3};
    QImage sheet(8 * 72, 2 * 72, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    std::vector<QImage> small;
    int column = 0;
    for (MachineModel m : models) {
        const QIcon icon = ModelIcon(m);
        for (int size : {16, 32}) {
            const QImage image = icon.pixmap(size, size).toImage();
            ASSERT_EQ(image.size(), QSize(size, size));
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
            EXPECT_GT(opaque, size * size / 2) << m;
        }
        small.push_back(icon.pixmap(16, 16).toImage());
        p.drawPixmap(column * 72 + 4, 4, icon.pixmap(16, 16));
        p.drawPixmap(column * 72 + 4, 76, icon.pixmap(64, 64));
        ++column;
    }
    p.drawPixmap(column * 72 + 4, 76, ProgramIcon().pixmap(64, 64));
    p.end();
    EXPECT_EQ(small[2], small[3]); // the Pentagon is a 128
    for (size_t i = 0; i < small.size(); ++i)
        for (size_t j = i + 1; j < small.size(); ++j)
            if (i != 2 || j != 3) {
                EXPECT_NE(small[i], small[j]) << i << " " << j;
            }
    const QString folder = QStringLiteral(QUIB_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    sheet.save(folder + "/model_icons.png");
}

} // namespace
} // namespace quib
