// The Open and Save As dialogs, both variants: the proposed name, the
// extension following the file type, the check box bound to its setting.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "shell/dialogs/classic_file_dialog.h"
#include "shell/dialogs/explorer_file_dialog.h"

namespace quib {
namespace {

// The disk image each Save As setup below carries; with it the type list's disk entry proposes the
// .cpd extension checked in typeChangeRewritesTheName.
const std::vector<uint8_t> kNormDisk = {'N', 'O', 'R', 'M', 0, 0, 0, 0, 1};

// Builds a Save As setup over the caller's `box`, whose address the setup keeps, so the atomic
// must outlive any dialog made from it; `name` is the proposed file name and `index` the type
// selected at the start.
FileDialogSetup saveAs(std::atomic<int32_t>& box, const QString& name, int index) {
    FileDialogSetup setup;
    setup.mode = FileDialogMode::SaveAs;
    setup.boxSetting = &box;
    setup.initialName = name;
    setup.filterIndex = index;
    setup.diskImage = kNormDisk;
    return setup;
}

// The name field and the type list as the user meets them. Qt's dialog is
// reached by its children's names here only, to act as the user would.
QLineEdit* nameEdit(ClassicFileDialog& d) {
    // The classic dialog hands out its own name field and type list, so these overloads differ
    // only in how they reach the widgets.
    return d.nameEdit();
}
QComboBox* typeList(ClassicFileDialog& d) {
    return d.typeList();
}
QLineEdit* nameEdit(ExplorerFileDialog& d) {
    // findChild returns null when no child has that name, which the callers assert against before
    // touching the widget.
    return d.files()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}
QComboBox* typeList(ExplorerFileDialog& d) {
    return d.files()->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

// The same walk for either dialog type: every change of file type swaps the name's extension for
// the new type's, and a name without an extension gets one appended instead.
template <class Dialog> void typeChangeRewritesTheName() {
    std::atomic<int32_t> box{1};
    // Type index 2 proposes .sna, so the given game.zxs is already shown as game.sna before any
    // key is pressed.
    Dialog dialog(nullptr, saveAs(box, QStringLiteral("game.zxs"), 2));
    ASSERT_NE(nameEdit(dialog), nullptr);
    ASSERT_NE(typeList(dialog), nullptr);
    EXPECT_EQ(nameEdit(dialog)->text(), QStringLiteral("game.sna"));
    EXPECT_EQ(dialog.filterIndex(), 2);
    // Down three times: from the 48K image to the tape image, through the disk image.
    QTest::keyClick(typeList(dialog), Qt::Key_Down);
    // Each Down selects the next entry: index 3 gives .z80, 4 gives .cpd and 5 gives .tap, and
    // filterIndex then reports 5.
    EXPECT_EQ(nameEdit(dialog)->text(), QStringLiteral("game.z80"));
    QTest::keyClick(typeList(dialog), Qt::Key_Down);
    EXPECT_EQ(nameEdit(dialog)->text(), QStringLiteral("game.cpd")) << "a NORM disk";
    QTest::keyClick(typeList(dialog), Qt::Key_Down);
    EXPECT_EQ(nameEdit(dialog)->text(), QStringLiteral("game.tap"));
    EXPECT_EQ(dialog.filterIndex(), 5);
    // With no extension to replace, Up back to index 4 appends .cpd, giving noextension.cpd.
    nameEdit(dialog)->setText(QStringLiteral("noextension"));
    QTest::keyClick(typeList(dialog), Qt::Key_Up);
    EXPECT_EQ(nameEdit(dialog)->text(), QStringLiteral("noextension.cpd"));
}

TEST(FileDialogs, SaveAsTypeChangeRewritesTheExtension) {
    {
        SCOPED_TRACE("Qt dialog");
        typeChangeRewritesTheName<ExplorerFileDialog>();
    }
    {
        SCOPED_TRACE("classic dialog");
        typeChangeRewritesTheName<ClassicFileDialog>();
    }
}

// For each start value, one click flips the shared setting at once and reject() leaves it flipped:
// 1 becomes 0 and 0 becomes 1.
template <class Dialog> void tickSurvivesCancel(FileDialogMode mode) {
    for (int start : {1, 0}) {
        std::atomic<int32_t> setting{start};
        FileDialogSetup setup;
        setup.mode = mode;
        setup.boxSetting = &setting;
        Dialog dialog(nullptr, setup);
        // The box's label depends on the mode only, not on the setting's value.
        EXPECT_EQ(dialog.box()->text(), mode == FileDialogMode::Open
                                            ? QStringLiteral("&Browse Tape Images")
                                            : QStringLiteral("&Attach Tape|Disk Images"));
        EXPECT_EQ(dialog.box()->isChecked(), start == 1);
        QTest::mouseClick(dialog.box(), Qt::LeftButton);
        dialog.reject();
        EXPECT_EQ(setting.load(), start ? 0 : 1);
    }
}

TEST(FileDialogs, ATickChangesTheSettingEvenWhenCancelled) {
    for (FileDialogMode mode : {FileDialogMode::Open, FileDialogMode::SaveAs}) {
        SCOPED_TRACE(mode == FileDialogMode::Open ? "Open" : "Save As");
        tickSurvivesCancel<ExplorerFileDialog>(mode);
        tickSurvivesCancel<ClassicFileDialog>(mode);
    }
}

// The classic dialog lists the descriptions exactly, blanks and all; Qt's
// shows their words, and the patterns behind both are the file door's.
TEST(FileDialogs, FilterListsShowTheDescriptions) {
    std::atomic<int32_t> box{1};
    FileDialogSetup setup;
    setup.boxSetting = &box;
    ClassicFileDialog classic(nullptr, setup);
    // Both lists hold nine types; the classic list keeps the padding blanks between description
    // and pattern, while Qt's list, checked below, shows single spaces.
    ASSERT_EQ(classic.typeList()->count(), 9);
    EXPECT_EQ(classic.typeList()->itemText(1),
              QStringLiteral("ZX Spectrum RIFF Files              (*.zx*)"));
    ExplorerFileDialog dialog(nullptr, setup);
    ASSERT_NE(typeList(dialog), nullptr);
    ASSERT_EQ(typeList(dialog)->count(), 9);
    // Entry 0 shows the description alone, with no pattern after it.
    EXPECT_EQ(typeList(dialog)->itemText(0), QStringLiteral("ZX Spectrum Files"));
    EXPECT_EQ(typeList(dialog)->itemText(1), QStringLiteral("ZX Spectrum RIFF Files (*.zx*)"));
    // value(4) yields an empty string when there is no fifth filter, so a short list fails the
    // check rather than reading out of range.
    EXPECT_TRUE(dialog.files()->nameFilters().value(4).contains(QLatin1String("*.p3d")));
}

// OK in Qt's dialog ends ours, with the file chosen.
TEST(FileDialogs, QtDialogOpensTheChosenFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty disk.p3d gives OK an existing file to accept; initialName then carries its full
    // path.
    QFile f(dir.filePath(QStringLiteral("disk.p3d")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    std::atomic<int32_t> box{1};
    FileDialogSetup setup;
    setup.boxSetting = &box;
    setup.initialName = f.fileName();
    ExplorerFileDialog dialog(nullptr, setup);
    // A zero-delay timer fires only once exec() is running its event loop, so Return reaches the
    // name field of the shown dialog and accepts it.
    QTimer::singleShot(0, [&] { QTest::keyClick(nameEdit(dialog), Qt::Key_Return); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenFile(), f.fileName());
}

// The full-screen warning's wording differs between Open and Save As, so the caller passes the
// words to look for; every label is scanned, and the box's help text must vanish only in full
// screen.
template <class Dialog> void fullScreenWarnsAndHasNoHelp(FileDialogMode mode, const char* words) {
    std::atomic<int32_t> box{1};
    for (bool fullScreen : {false, true}) {
        FileDialogSetup setup;
        setup.mode = mode;
        setup.boxSetting = &box;
        setup.fullScreen = fullScreen;
        Dialog dialog(nullptr, setup);
        bool warned = false;
        for (QLabel* label : dialog.template findChildren<QLabel*>())
            warned = warned || label->text().contains(QLatin1String(words));
        EXPECT_EQ(warned, fullScreen);
        EXPECT_EQ(dialog.box()->whatsThis().isEmpty(), fullScreen);
    }
}

TEST(FileDialogs, FullScreenAddsTheWarningAndTakesHelpAway) {
    fullScreenWarnsAndHasNoHelp<ExplorerFileDialog>(FileDialogMode::Open, "selecting a file");
    fullScreenWarnsAndHasNoHelp<ClassicFileDialog>(FileDialogMode::Open, "selecting a file");
    fullScreenWarnsAndHasNoHelp<ExplorerFileDialog>(FileDialogMode::SaveAs,
                                                    "specifying a filename");
    fullScreenWarnsAndHasNoHelp<ClassicFileDialog>(FileDialogMode::SaveAs, "specifying a filename");
}

TEST(FileDialogs, ClassicDialogListsTheFolderAndOpensAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three empty files, of which c.txt is not a Spectrum type and so is left out of the file
    // list, plus a subfolder that the folder list must show.
    for (const char* name : {"a.tap", "b.z80", "c.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    std::atomic<int32_t> box{1};
    FileDialogSetup setup;
    setup.boxSetting = &box;
    // The initial name's folder is the one listed.
    setup.initialName = dir.filePath(QStringLiteral("a.tap"));
    ClassicFileDialog dialog(nullptr, setup);
    ASSERT_EQ(dialog.fileList()->count(), 2) << "the ZX Spectrum files only";
    EXPECT_FALSE(dialog.folderList()->findItems(QStringLiteral("sub"), Qt::MatchExactly).isEmpty());
    dialog.nameEdit()->setText(QStringLiteral("missing.tap"));
    // A missing file is refused with a message box; answer it.
    QTimer::singleShot(0, [] {
        // The zero-delay timer runs once the refusal's message box is modal, and Escape closes it
        // so accept() can return.
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    dialog.show();
    // A refused name leaves chosenFile empty.
    dialog.accept();
    EXPECT_TRUE(dialog.chosenFile().isEmpty());
    // A bare name is resolved against the listed folder, so chosenFile is the full path of b.z80.
    dialog.nameEdit()->setText(QStringLiteral("b.z80"));
    dialog.accept();
    EXPECT_EQ(dialog.chosenFile(), QDir(dir.path()).filePath(QStringLiteral("b.z80")));
}

} // namespace
} // namespace quib
