// The advanced brush designer and the new do-it-yourself brush dialog over the factory library, with the
// user's answers given in advance: the "@2x" file beside an icon, OK and Cancel around a failed save, the
// radius question, renaming and deleting library icons; the dialog's choices and its Import.

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "Image/Memory/KVMemoryImg.h"
#include "UI/Dialogs/BrushEditor/BrushGodDialog.h"
#include "UI/Dialogs/BrushEditor/BrushParameterWidget.h"
#include "UI/Dialogs/BrushEditor/NewCustomBrushDialog.h"
#include "UI/Dialogs/BrushEditor/tests/window/WindowFixture.h"
#include "UI/Panes/Brushes/BrushPersistenceHandler.h"
#include "XML/MessageBox.h"

using namespace brusheditorwindowtest;
namespace fs = std::filesystem;

namespace {

// The return value says whether the file's own name holds a dot, and the output string is
// meaningful only when it does. Dots in folder names do not count: "/pic.tures/leaf" gives false,
// while "/pic.tures/x.y.png" splits at its last dot into "x.y", "@2x" and ".png".
TEST(BrushIconHdPath, TheSuffixGoesBeforeTheLastDotOfTheFilesOwnName) {
    struct Case {
        const char16_t* path;
        const char16_t* hd;  // null: no "." in the file's name
    } cases[] = {
        {u"leaf.png", u"leaf@2x.png"},
        {u"/pictures/leaf.png", u"/pictures/leaf@2x.png"},
        {u"/pictures/leaf.", u"/pictures/leaf.@2x"},
        {u"/pic.tures/leaf.tif", u"/pic.tures/leaf@2x.tif"},
        {u"/pic.tures/x.y.png", u"/pic.tures/x.y@2x.png"},
        {u"/pic.tures/leaf", nullptr},
        {u"leaf", nullptr},
    };
    for (const Case& c : cases) {
        IString hd;
        const bool found = brushIconHdPath(IString(c.path), hd);
        // A null expectation doubles as the expected false, so one table covers both outcomes and
        // hd is not looked at in those rows.
        EXPECT_EQ(found, c.hd != nullptr) << narrow(IString(c.path));
        if (c.hd != nullptr) {
            EXPECT_EQ(narrow(hd), narrow(IString(c.hd)));
        }
    }
}

// A plain 4-channel picture of one colour.
om::RefPtr<ilImage> picture(int side, unsigned char grey) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(side, side, 1, 4, ilUChar, ilInterleaved));
    // EXPECT and not ASSERT, because the ASSERT macros need a function that returns void.
    EXPECT_EQ(image->validate(), 0);
    auto* bytes = static_cast<unsigned char*>(image->pixelData);
    for (int i = 0; i < side * side; ++i) {
        // The channels are interleaved, so pixel i occupies bytes 4 * i to 4 * i + 3: three equal
        // colour bytes, then an opaque alpha.
        bytes[4 * i] = bytes[4 * i + 1] = bytes[4 * i + 2] = grey;
        bytes[4 * i + 3] = 255;
    }
    return image;
}

class BrushDesigner : public WindowFixture {
protected:
    // The test's unique_ptr owns the designer, so it is destroyed when the test body ends, before
    // the fixture's TearDown runs.
    std::unique_ptr<TpQBrushGodDialog> designer() { return std::make_unique<TpQBrushGodDialog>(dialog(), kRoundBrush); }
    // Parameter ids 1 and 2 are the minimum and maximum radius. Nothing here puts them in order,
    // so a reversed range such as 20 to 10 can be given on purpose.
    static void setRadii(TpQBrushGodDialog& d, float minimum, float maximum) {
        d.parameterValueChanged(1, minimum, false);
        d.parameterValueChanged(2, maximum, false);
    }
    // A user icon of the library, added as the designer's add... would.
    static IString userIcon(unsigned char grey) {
        // The pictures are 40 and 80 pixels a side, the plain icon and its double-sized partner.
        // Both temporaries live until the full expression ends, so the raw pointers stay valid
        // throughout addIcon. An empty id means failure, with the reason in lastError.
        return TpBrushLibraryManager::instance().addIcon(picture(40, grey).get(), picture(80, grey).get(), IString(), true);
    }
};

TEST_F(BrushDesigner, AFailedSaveKeepsTheBrushAndCancelLeavesItAsItWas) {
    // Both values are copied before the designer exists, so the later comparisons are with the
    // brush as it was before any edit.
    const BrushPreset::Range before = libraryBrush()->getRadiusRange();
    const bool timer = libraryBrush()->getUseStrokeTimer();
    auto d = designer();
    EXPECT_FLOAT_EQ(d->minRadius(), before.minimum) << "the rows show the brush";
    setRadii(*d, 20, 30);
    d->useStrokeTimerBox()->setChecked(!timer);
    services.failSaves = true;
    d->onOkClicked();
    // rfind with position 0 can match only at the start, so this is a "starts with" test and
    // leaves the rest of the message free.
    EXPECT_EQ(services.messages.back().rfind("Failed to save brush!", 0), 0u);
    EXPECT_EQ(d->result(), 0) << "the designer stays open";
    EXPECT_FLOAT_EQ(libraryBrush()->getRadiusRange().minimum, before.minimum) << "the brush went back";
    EXPECT_EQ(libraryBrush()->getUseStrokeTimer(), timer);
    // Cancel follows the failed OK, so the same values are compared again: closing must not bring
    // the 20 to 30 range back into the brush.
    d->onCancelClicked();
    EXPECT_EQ(d->result(), int(QDialog::Rejected));
    EXPECT_FLOAT_EQ(libraryBrush()->getRadiusRange().minimum, before.minimum);
    EXPECT_FLOAT_EQ(libraryBrush()->getRadiusRange().maximum, before.maximum);
    EXPECT_EQ(libraryBrush()->getUseStrokeTimer(), timer);
}

TEST_F(BrushDesigner, AMinimumAboveTheMaximumIsAskedAboutAndYesSavesTheRangeAsGiven) {
    auto d = designer();
    setRadii(*d, 20, 10);
    // The answer has to be in place before the click, because the question is asked and answered
    // while onOkClicked runs.
    services.answers = {kMessageBoxResultNo};
    d->onOkClicked();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0], "Min radius is bigger than Max radius!\nDo you want to continue?");
    // The save counter tells the two clicks apart: it is still 0 after No and exactly 1 after Yes.
    EXPECT_EQ(services.saves, 0);
    EXPECT_EQ(d->result(), 0);
    services.answers = {kMessageBoxResultYes};
    d->onOkClicked();
    EXPECT_EQ(services.saves, 1);
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    // The reversed range is neither swapped nor clamped: the minimum stays 20 and the maximum 10.
    EXPECT_FLOAT_EQ(libraryBrush()->getRadiusRange().minimum, 20.0f);
    EXPECT_FLOAT_EQ(libraryBrush()->getRadiusRange().maximum, 10.0f);
}

TEST_F(BrushDesigner, RenamingTrimsTheNameAndABlankOneBringsTheOldNameBack) {
    const IString id = userIcon(90);
    ASSERT_FALSE(id.isEmpty()) << narrow(TpBrushLibraryManager::lastError());
    auto d = designer();
    QListWidgetItem* item = d->iconItem(id);
    ASSERT_NE(item, nullptr);
    const QString before = item->text();
    // Setting the text from code changes the item as typing would, and the designer reacts within
    // the call, so the outcome can be read on the next line.
    item->setText(QStringLiteral("   "));
    EXPECT_EQ(item->text(), before);
    item->setText(QStringLiteral("  Leaf Icon  "));
    EXPECT_EQ(narrow(TpBrushLibraryManager::instance().iconPersonalizedName(id)), "Leaf Icon");
    EXPECT_EQ(item->text(), QStringLiteral("  Leaf Icon  ")) << "the item keeps it as typed";

    // A second single click on the picked icon opens its editor.
    d->show();
    d->onIconItemClicked(item);
    // The list creates a line edit only while an item is being edited, so finding none means that
    // the first click merely picked the icon.
    EXPECT_TRUE(d->iconList()->findChildren<QLineEdit*>().isEmpty());
    d->onIconItemClicked(item);
    EXPECT_FALSE(d->iconList()->findChildren<QLineEdit*>().isEmpty());
}

TEST_F(BrushDesigner, DeletingTheBrushsIconHidesItsPicturesAndAnotherIconLeavesThem) {
    const IString used = userIcon(60);
    const IString other = userIcon(200);
    auto d = designer();
    // A double click makes the icon the brush's own, while the single clicks below only pick what
    // Delete acts on. That is how the picked icon and the brush's icon can differ.
    d->onIconItemDoubleClicked(d->iconItem(used));
    EXPECT_EQ(narrow(d->brushIconId()), narrow(used));

    d->onIconItemClicked(d->iconItem(other));
    services.answers = {kMessageBoxResultYes};
    d->onDeleteIconClicked();
    EXPECT_EQ(d->iconItem(other), nullptr);
    // isHidden reads the label's own flag and so works for a window that was never shown, where
    // isVisible would be false regardless.
    EXPECT_FALSE(d->brushIconLabel()->isHidden());
    EXPECT_TRUE(d->iconNameLabel()->text().isEmpty());
    EXPECT_TRUE(d->selectedIconId().isEmpty());

    d->onIconItemClicked(d->iconItem(used));
    services.answers = {kMessageBoxResultYes};
    d->onDeleteIconClicked();
    EXPECT_TRUE(d->brushIconId().isEmpty());
    EXPECT_TRUE(d->brushIconLabel()->isHidden());
    EXPECT_TRUE(d->brushIcon2xLabel()->isHidden());

    // Cleared so that the count of 1 belongs to this click alone. The pick went away with the
    // deleted icon, so there is nothing left to delete.
    services.messages.clear();
    d->onDeleteIconClicked();
    EXPECT_EQ(services.messages.size(), 1u) << "nothing picked: the user is asked to pick first";
}

TEST_F(BrushDesigner, AnAddedIconReadsItsDoubleSizedSiblingAndIsPicked) {
    // The process id keeps parallel runs apart, and the dot in the inner folder's name matters for
    // the file without a dot below.
    const fs::path folder = fs::temp_directory_path() / ("qs-designer-" + std::to_string(getpid())) / "pic.tures";
    fs::create_directories(folder);
    QImage small(40, 40, QImage::Format_ARGB32);
    small.fill(Qt::darkGreen);
    QImage large(80, 80, QImage::Format_ARGB32);
    large.fill(Qt::green);
    ASSERT_TRUE(small.save(QString::fromStdString((folder / "leaf.png").string())));
    ASSERT_TRUE(large.save(QString::fromStdString((folder / "leaf@2x.png").string())));
    auto d = designer();
    const int count = d->iconList()->count();
    services.chosenFile = (folder / "leaf.png").string();
    d->onAddIconClicked();
    EXPECT_EQ(d->iconList()->count(), count + 1);
    EXPECT_FALSE(d->selectedIconId().isEmpty()) << "the new icon is picked";
    EXPECT_NE(d->iconItem(d->selectedIconId()), nullptr);

    // The only dot in this path is in "pic.tures", so no "@2x" name can be formed. The add ends
    // with a message and the list keeps its count.
    services.chosenFile = (folder / "noDot").string();
    d->onAddIconClicked();
    EXPECT_EQ(services.messages.back(), "Can't find the file of HD image!");
    EXPECT_EQ(d->iconList()->count(), count + 1);
    // The parent carries the process id, so removing it takes the inner folder along.
    fs::remove_all(folder.parent_path());
}

TEST(NewCustomBrushDialog, ChoicesAndTheirMediaTypes) {
    TpQNewCustomBrushDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Create do-it-yourself brush"));
    EXPECT_TRUE(dialog.form().standard->isChecked());
    EXPECT_EQ(dialog.selectedMediaType(), 2);
    dialog.setSelectedMediaType(5);
    EXPECT_EQ(dialog.selectedMediaType(), 2) << "5 is no choice";
    dialog.preferCurrentBrush(false);
    EXPECT_FALSE(dialog.isCurrentBrushChecked());
    // Standard comes last because it is checked at the start: reached from naturalBlend, it has to
    // be a real change.
    const std::pair<int32_t, QRadioButton*> table[] = {
        {4, dialog.form().marker},       {9, dialog.form().eraser},         {20, dialog.form().smudge},
        {21, dialog.form().syntheticPaint}, {23, dialog.form().glow},       {22, dialog.form().colorless},
        {24, dialog.form().naturalBlend}, {2, dialog.form().standard},
    };
    for (const auto& [type, button] : table) {
        dialog.setSelectedMediaType(type);
        EXPECT_TRUE(button->isChecked()) << type;
        EXPECT_EQ(dialog.selectedMediaType(), type);
    }
    // The loop ended on standard, type 2, so the current-brush answer can come only from this
    // call.
    dialog.preferCurrentBrush(true);
    EXPECT_TRUE(dialog.isCurrentBrushChecked());
    EXPECT_EQ(dialog.selectedMediaType(), TpQNewCustomBrushDialog::kCurrentBrush);
}

TEST(NewCustomBrushDialog, ImportRemembersTheFileAndItsFolderAndCancelStillRejects) {
    const fs::path folder = fs::temp_directory_path() / ("qs-diy-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string package = (folder / "Mine.qelbrushes").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the dialog looks for it.
    std::ofstream(package) << "PK";
    TpQNewCustomBrushDialog dialog;
    // The file question is the non-native dialog: answered as a user would, once it is up.
    QTimer::singleShot(0, [package] {
        auto* question = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->testOption(QFileDialog::DontUseNativeDialog));
        question->selectFile(QString::fromStdString(package));
        // accept is protected in QFileDialog, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(question, "accept");
    });
    dialog.importBrushesFile();
    EXPECT_EQ(dialog.importFilePath().toStdString(), package);
    EXPECT_EQ(narrow(TpBrushPersistenceHandler::instance().lastFolder()), folder.string());
    EXPECT_TRUE(dialog.isVisible() || dialog.result() == 0) << "the dialog stays for OK or Cancel";
    // exec blocks as well, so the click is queued first. Capturing by reference is fine here, as
    // the dialog outlives exec.
    QTimer::singleShot(0, [&dialog] { dialog.form().buttonBox->button(QDialogButtonBox::Cancel)->click(); });
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));
    EXPECT_EQ(dialog.importFilePath().toStdString(), package) << "the owner reads it only after OK";
    fs::remove_all(folder);
}

}  // namespace
