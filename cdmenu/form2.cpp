/*
 * Builds the fixed-size "sensation" dialog: a framed picture on the left, a framed read-only text
 * on the right and a button that closes the dialog. The picture and the text come from the Qt
 * resource paths named in disc_content.h, and the text goes through decodeDiscText like the disc's
 * other texts. The right panel is disabled so its memo takes no clicks, and keepEnabledColours
 * keeps the memo from being drawn greyed out. All content is loaded once, in the constructor.
 */
#include "form2.h"

#include "disc_content.h"
#include "look.h"
#include "text_file.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

namespace cdmenu {

namespace {

// Makes a framed child panel at fixed coordinates relative to `parent`. The object name lets
// findChild and the layout tests locate it.
QFrame* loweredPanel(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    // A raised outer and a lowered inner bevel make a ridge.
    panel->setFrameStyle(QFrame::Box | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(left, top, width, height);
    return panel;
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Сенсация !"));
    setFont(msSansSerif(8));
    setFixedSize(376, 274);

    Panel1 = loweredPanel(this, "Panel1", 8, 8, 186, 260);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QPixmap picture(QString::fromLatin1(disc::kSensationPictureResource));
    Image1->setPixmap(picture);
    Image1->setGeometry(4, 4, 176, 250);
    // A resource that cannot be loaded gives a null pixmap, and the label keeps its designed 176 x
    // 250 size. Otherwise the label takes the picture's own size, which the layout test expects to
    // be 176 x 250 as well.
    if (!picture.isNull()) Image1->resize(picture.size());

    Panel2 = loweredPanel(this, "Panel2", 200, 8, 169, 225);
    // Disabling the panel stops clicks and focus from reaching the memo. Because of that, Memo1
    // would be drawn with its disabled colours.
    Panel2->setEnabled(false);
    Memo1 = new QPlainTextEdit(Panel2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(4, 16, 160, 193);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFile text(QString::fromLatin1(disc::kSensationTextResource));
    // When the resource cannot be opened, the memo stays empty and no message is shown.
    if (text.open(QIODevice::ReadOnly)) Memo1->setPlainText(decodeDiscText(text.readAll()));
    // Copies Memo1's active colours into its disabled colour group, so the disabled Panel2 does
    // not grey out the text.
    keepEnabledColours(Memo1);

    Button1 = new QPushButton(QStringLiteral("Я насмотрелся, хочу назад!"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(200, 240, 169, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

// close() hides the dialog. When the dialog was shown modally from the main window, this ends that
// modal loop and control returns to the main window's click handler.
void TForm2::Button1Click() {
    close();
}

} // namespace cdmenu
