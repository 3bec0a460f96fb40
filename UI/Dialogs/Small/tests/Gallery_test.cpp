// The gallery: its controller's answers and chosen name, the grid laid out from real image files (five to
// a row, thumbnails fitted into 128 pixels and centred, unreadable files left out, the "@2x" file at scale
// 2), the frames drawn for each state and no redraw for an unchanged viewport, and the browser that
// cancels every question.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Base/QtText.h"
#include "Canvas/MarkingMenus/WinMarkMenu.h"
#include "FileFormats/Framework/GdiPlusStartup.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Memory/KVMemoryImg.h"
#include "UI/Dialogs/Small/Gallery.h"

namespace {

using omString::IString;

// The window side a gallery would have, recording what it is asked.
class RecordingGallery final : public TpGalleryController {
public:
    // The controller is handed itself as its window side, so whatever it would ask of a real
    // window arrives in the overrides below and is written to calls in order.
    RecordingGallery() : TpGalleryController(this) {}
    bool show(int32_t mode, int32_t, int32_t, int32_t) override {
        calls.push_back("show " + std::to_string(mode));
        return shows;
    }
    void close(int32_t code) override { calls.push_back("close " + std::to_string(code)); }
    void reserved() override {}
    void showText(const IString& text) override { calls.push_back("text " + std::string(text.asUTF8())); }
    void setWindowFlag(bool flag) override { calls.push_back(flag ? "flag on" : "flag off"); }
    void takeName(const IString& name) override { calls.push_back("name " + std::string(name.asUTF8())); }
    std::vector<std::string> calls;
    // What show answers; a test sets it to false to play a window that could not be shown.
    bool shows = true;
};

// Accepts every name but the empty one, which lets a test choose either outcome of checkName by
// its text.
struct Validator final : TpGalleryNameValidator {
    bool isAcceptable(const IString& name, int32_t) override { return !name.isEmpty(); }
};

class GalleryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        installImageFileManager();
        acquireGdiPlus();
    }
    // A file of w x h pixels of one colour; its path.
    IString picture(const char* name, int w, int h, QColor colour = QColor(40, 120, 200)) {
        // QImage::save picks the format from the extension, so the name needs one that Qt can
        // write. Using a name again overwrites the earlier file.
        QImage image(w, h, QImage::Format_RGBA8888);
        image.fill(colour);
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path));
        return qStringToIString(path);
    }
    QTemporaryDir folder;
    RecordingGallery gallery;
};

TEST(GalleryPaths, TheHighResolutionNameGoesBeforeTheExtension) {
    // A dot in a folder name does not count as the start of an extension ("/g.d/noext"), nor does
    // a dot that begins the file name ("/g/.png"); in both cases the suffix goes to the end. An
    // empty path gives the bare suffix.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/g/ab.png", u"/g/ab@2x.png"}, {u"/g/a.png", u"/g/a@2x.png"}, {u"x.png", u"x@2x.png"},
        {u"/g/long name.tif", u"/g/long name@2x.tif"}, {u"/g.d/noext", u"/g.d/noext@2x"},
        {u"/g/.png", u"/g/.png@2x"}, {u"", u"@2x"}, {u"/", u"/@2x"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(std::string(TpGalleryImage::highResolutionPath(IString(path)).asUTF8()),
                  std::string(IString(expected).asUTF8()));
    }
}

TEST_F(GalleryTest, TheControllerKeepsItemsNamesAndAnswers) {
    gallery.addItem(u"/a.png", {u"Apple", u"An apple."});
    gallery.addItem(u"/b.png", {u"Bean", u"A bean."});
    EXPECT_EQ(gallery.paths().size(), 2u);
    // With false as the second argument the window side hears nothing; with true it gets the flag
    // and then the item's text.
    gallery.selectItem(u"/b.png", false);
    EXPECT_TRUE(gallery.calls.empty());
    gallery.selectItem(u"/b.png", true);
    EXPECT_EQ(std::string(gallery.currentName().asUTF8()), "Bean");
    gallery.selectItem(u"/unknown.png", true);  // gets empty texts
    EXPECT_TRUE(gallery.currentName().isEmpty());
    // Selecting the unknown path added an entry of its own to the texts, hence three for two added
    // items.
    EXPECT_EQ(gallery.itemTexts().size(), 3u);
    gallery.selectItem(u"/a.png", true);
    gallery.commit();
    Validator validator;
    // The two checks end differently: the refused empty name leaves Apple as the current name,
    // while the accepted "typed" clears it.
    gallery.checkName(validator, u"", 0);
    EXPECT_EQ(std::string(gallery.currentName().asUTF8()), "Apple");
    gallery.checkName(validator, u"typed", 0);
    EXPECT_TRUE(gallery.currentName().isEmpty());
    const std::vector<std::string> calls = {"flag on", "text A bean.", "flag on", "text ", "flag on",
                                            "text An apple.", "name Apple", "flag on", "flag off"};
    EXPECT_EQ(gallery.calls, calls);

    // The actions close with 1 and answer 3, 4, 1; cancel closes with 0 and keeps the answer.
    gallery.calls.clear();
    // The recorder's show returns at once, so showGallery hands back the answer as it stands: 0
    // before any action, and 1 further down, after thirdAction. When show fails the result is 0
    // whatever the answer was.
    EXPECT_EQ(gallery.showGallery(2, 0, 0, 0), 0);
    gallery.firstAction();
    EXPECT_EQ(gallery.answer(), 3);
    gallery.secondAction();
    EXPECT_EQ(gallery.answer(), 4);
    gallery.cancel();
    EXPECT_EQ(gallery.answer(), 4);
    gallery.thirdAction();
    EXPECT_EQ(gallery.showGallery(5, 0, 0, 0), 1);
    EXPECT_EQ(gallery.mode(), 5);
    gallery.shows = false;
    EXPECT_EQ(gallery.showGallery(6, 0, 0, 0), 0);
    EXPECT_EQ(gallery.calls, (std::vector<std::string>{"show 2", "close 1", "close 1", "close 0", "close 1",
                                                       "show 5", "show 6"}));
    gallery.clearItems();
    EXPECT_TRUE(gallery.paths().empty());
    EXPECT_TRUE(gallery.itemTexts().empty());
}

TEST_F(GalleryTest, SixFilesMakeTwoRowsOfCentredThumbnails) {
    struct Case {
        const char* name;
        int w, h;
        int thumbW, thumbH;  // the thumbnail
        int dx, dy;          // its place in its cell past the 24-pixel margin
    };
    // Pictures are scaled up as well as down until the longer side is 128, then centred in the
    // cell. 300 x 600 becomes 64 x 128 and moves right by (128 - 64) / 2 = 32; 128 x 20 keeps its
    // size and moves down by (128 - 20) / 2 = 54.
    const Case cases[] = {
        {"aa.png", 128, 128, 128, 128, 0, 0}, {"bb.png", 64, 32, 128, 64, 0, 32},
        {"cc.png", 300, 600, 64, 128, 32, 0}, {"dd.png", 256, 128, 128, 64, 0, 32},
        {"ee.png", 10, 10, 128, 128, 0, 0},   {"ff.png", 128, 20, 128, 20, 0, 54},
    };
    for (const Case& c : cases) {
        gallery.addItem(picture(c.name, c.w, c.h), {});
    }
    {
        // The block closes the file, and so flushes it, before loadItems tries to read it.
        QFile broken(folder.filePath(QStringLiteral("zz.png")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    gallery.addItem(qStringToIString(folder.filePath(QStringLiteral("zz.png"))), {});
    gallery.addItem(u"/nonexistent/yy.png", {});

    TpGalleryImage grid(&gallery, 1.0f);
    grid.loadItems();
    ASSERT_EQ(grid.itemCount(), 6);
    for (int n = 0; n < 6; ++n) {
        const Case& c = cases[n];
        const TpGalleryImage::Item* item = grid.itemRecord(n);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->width, c.thumbW) << c.name;
        EXPECT_EQ(item->height, c.thumbH) << c.name;
        // A cell repeats every 128 + 24 = 152 pixels. The sixth item, n = 5, is in column 0 of row
        // 1, so its y is 152 + 24 + 54 = 230.
        EXPECT_EQ(item->x, (n % 5) * 152 + 24 + c.dx) << c.name;
        EXPECT_EQ(item->y, (n / 5) * 152 + 24 + c.dy) << c.name;
    }
    EXPECT_EQ(grid.itemRecord(6), nullptr);
    EXPECT_EQ(grid.itemRecord(-1), nullptr);
    EXPECT_EQ(grid.contentWidth(), 800);
    EXPECT_EQ(grid.minimumHeight(), 408);
    EXPECT_EQ(grid.contentHeight(), 408);  // max(408, 2 x 152 + 24)

    // Hit tests: inside a thumbnail, never on its edge or between cells.
    EXPECT_EQ(grid.itemAt(24 + 64, 24 + 64), grid.buttonForId(0));
    EXPECT_EQ(grid.itemAt(24 + 64, 24 + 64)->getId(), 0);
    // Item 0 covers 24 to 152 in both directions, so (24, 24) is its corner and counts as a miss.
    // x = 160 falls in the gap before the second thumbnail, which starts at 176.
    EXPECT_EQ(grid.itemAt(24, 24), nullptr);
    EXPECT_EQ(grid.itemAt(160, 60), nullptr);
    EXPECT_EQ(grid.itemAt(24 + 10, 152 + 24 + 54 + 10)->getId(), 5);
    EXPECT_EQ(grid.buttonForId(9), nullptr);

    // Eleven items take three rows.
    for (int i = 0; i < 5; ++i) {
        // The same path is added five times and each entry gets its own cell. The two unreadable
        // entries are still in the gallery and are skipped again, which leaves 6 + 5 = 11.
        gallery.addItem(picture("aa.png", 128, 128), {});
    }
    grid.loadItems();
    EXPECT_EQ(grid.itemCount(), 11);
    // 3 x 152 + 24 = 480, the first height here above the minimum of 408.
    EXPECT_EQ(grid.contentHeight(), 3 * 152 + 24);
    // An empty gallery is one row high, at least the minimum.
    gallery.clearItems();
    grid.loadItems();
    EXPECT_EQ(grid.contentHeight(), 408);
}

TEST_F(GalleryTest, AtScaleTwoTheDoubleFileAndFrameAreUsed) {
    gallery.addItem(picture("ab.png", 64, 64, QColor(255, 0, 0)), {});
    // Written to disk but not added to the gallery: the grid has to find it through the name of
    // ab.png. The two colours tell which file was loaded.
    picture("ab@2x.png", 128, 128, QColor(0, 255, 0));
    gallery.addItem(picture("cd.png", 64, 32, QColor(0, 0, 255)), {});  // no double file
    TpGalleryImage grid(&gallery, 2.0f);
    grid.loadItems();
    ASSERT_EQ(grid.itemCount(), 2);
    const TpGalleryImage::Item* first = grid.itemRecord(0);
    // The thumbnail holds real pixels, 2 x 128, while the item's width stays in unscaled units.
    // contentWidth below is in real pixels again, 2 x 800.
    EXPECT_EQ(first->thumbnail->getWidth(), 256);
    EXPECT_EQ(first->width, 128);
    uint8_t px[4] = {};
    first->thumbnail->getTile(10, 10, 0, 1, 1, 1, px, 10, 10, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(px[1], 255) << "the @2x picture (green) was not used";
    // Without a double file the plain 64 x 32 picture is scaled up to the same 256 pixels.
    EXPECT_EQ(grid.itemRecord(1)->thumbnail->getWidth(), 256);
    EXPECT_EQ(grid.contentWidth(), 1600);
    TpGalleryIconGenerator::instance().setScale(2.0f);
    EXPECT_EQ(TpGalleryIconGenerator::instance().borderWidth(), 24);
    om::RefPtr<ilKVMemoryImg> framed =
        TpGalleryIconGenerator::instance().frame(first->thumbnail.get(), TpGalleryIconGenerator::kNormal);
    ASSERT_TRUE(framed);
    // The border is added on both sides: 256 + 2 x 24 = 304.
    EXPECT_EQ(framed->getWidth(), 256 + 48);
    // The generator is one shared instance, so the scale has to go back to 1 or later tests would
    // draw with the wider border.
    TpGalleryIconGenerator::instance().setScale(1.0f);
    EXPECT_EQ(TpGalleryIconGenerator::instance().borderWidth(), 12);
}

TEST_F(GalleryTest, FramesFollowTheStatesAndAnUnchangedViewDrawsNothing) {
    for (const char* name : {"p1.png", "p2.png", "p3.png", "p4.png", "p5.png", "p6.png"}) {
        gallery.addItem(picture(name, 128, 96, QColor(200, 200, 190)), {});
    }
    TpGalleryImage grid(&gallery, 1.0f);
    // The current name is matched against the item's path, not its display text, and is set before
    // the items are loaded.
    grid.setCurrentName(gallery.paths()[2]);
    grid.loadItems();
    // Sized from the grid's content, which is known only after loadItems.
    om::RefPtr<ilKVMemoryImg> target(new ilKVMemoryImg(grid.contentWidth(), grid.contentHeight(), 1, 4, ilUChar, ilInterleaved));
    ASSERT_EQ(target->validate(), 0);
    grid.setTargetImage(target.get());
    const TpGalleryViewport view{0, 0, 800, 408, 800, 408};
    ASSERT_NE(grid.draw(view), nullptr);
    EXPECT_EQ(grid.selectedIndex(), 2) << "the current name's item";
    EXPECT_EQ(grid.drawCount(), 1);
    grid.draw(view);
    EXPECT_EQ(grid.drawCount(), 1) << "an unchanged viewport redraws nothing";

    // The rim colour just outside a thumbnail's top-left corner, read from the drawn picture.
    auto rim = [&](int item) {
        const TpGalleryImage::Item* it = grid.itemRecord(item);
        uint8_t px[4] = {};
        // The target's rows count from the bottom, the item's y from the top. A 128 x 96 picture
        // in the first row has y = 24 + 16 = 40, so its rim is read at row 408 - 1 - 39 = 368.
        const int x = it->x - 1, y = target->getHeight() - 1 - (it->y - 1);
        target->getTile(x, y, 0, 1, 1, 1, px, x, y, 0, 1, 1, 1, nullptr);
        return QColor(px[0], px[1], px[2], px[3]);
    };
    const QColor normal = rim(0);
    EXPECT_GT(normal.alpha(), 0) << "no frame drawn";

    TpFourStateImage* zero = grid.buttonForId(0);
    TpFourStateImage* one = grid.buttonForId(1);
    grid.setHovered(zero);
    EXPECT_EQ(zero->getState(), 1);
    // A state change marks the grid dirty, which is why the next draw counts although the viewport
    // is the same.
    EXPECT_TRUE(grid.isDirty());
    grid.draw(view);
    EXPECT_EQ(grid.drawCount(), 2);
    const QColor highlight = rim(0);
    // The colour checks compare channels with a margin of 60, so they hold for a range of blues
    // and oranges, not one exact shade.
    EXPECT_GT(highlight.blue(), highlight.red() + 60) << "the highlight frame is blue";
    // One button is highlighted at a time: moving the hover puts the earlier one back to state 0.
    grid.setHovered(one);
    EXPECT_EQ(zero->getState(), 0);
    EXPECT_EQ(one->getState(), 1);
    grid.setSelected(one);
    EXPECT_EQ(one->getState(), 2);
    EXPECT_EQ(grid.selectedIndex(), 1);
    grid.setHovered(one);  // a selected button stays selected
    EXPECT_EQ(one->getState(), 2);
    grid.setSelected(zero);
    // Selection is exclusive too, and the button that loses it returns to normal.
    EXPECT_EQ(one->getState(), 0);
    EXPECT_EQ(zero->getState(), 2);
    grid.setSelected(zero);  // the selected one again: no change, no selected index
    EXPECT_EQ(zero->getState(), 2);
    EXPECT_EQ(grid.selectedIndex(), -1);
    grid.setSelected(nullptr);
    EXPECT_EQ(grid.selectedIndex(), -1);
    TpFourStateImage* three = grid.buttonForId(3);
    grid.setItemEnabled(three, false);
    EXPECT_EQ(three->getState(), 3);
    grid.setHovered(three);
    EXPECT_EQ(three->getState(), 3) << "a disabled button is not highlighted";
    grid.setItemEnabled(three, true);
    EXPECT_EQ(three->getState(), 0);
    // Disabled again for the drawing below, which has to leave this item out.
    grid.setItemEnabled(three, false);
    grid.setHovered(nullptr);
    grid.draw(view);
    // The frame follows the button's state, still 2, even though selectedIndex is -1 by now.
    EXPECT_GT(rim(0).red(), rim(0).blue() + 60) << "the selected frame is orange";
    // Item 3 was drawn with a frame earlier, so an empty rim also shows that the redraw removed
    // the old picture.
    EXPECT_EQ(rim(3).alpha(), 0) << "a disabled item is not drawn";

    // Scrolled down a row, the second row's item is drawn at the top.
    const TpGalleryViewport scrolled{0, 152, 800, 408, 800, 408};
    grid.setViewport(scrolled);
    EXPECT_TRUE(grid.isDirty());
    grid.draw(scrolled);
    // Four draws counted: the first, the highlight, the state changes and the scrolled view. The
    // repeated call with the unchanged view is not among them.
    EXPECT_EQ(grid.drawCount(), 4);

    // Back to the top, so that the saved picture shows the unscrolled grid.
    grid.draw(view);
    // The picture is written only when this variable names a folder; otherwise the test ends here.
    const QString artifacts = qEnvironmentVariable("QS_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        QImage shot = omMarkMenuLibrary::pictureOf(target.get());
        QImage onWhite(shot.size(), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the image is no longer
        // being painted on when it is saved.
        QPainter(&onWhite).drawImage(0, 0, shot);
        EXPECT_TRUE(onWhite.save(artifacts + QStringLiteral("/small-gallery.png")));
    }
}

TEST(GalleryBrowser, EveryQuestionIsCancelled) {
    // Each question returns 1 at once, the answer for a cancelled one, and the path stays empty.
    TpGalleryFileBrowserControllerImpl browser;
    EXPECT_EQ(browser.openWithExtensions(u".png"), 1);
    EXPECT_EQ(browser.openDocument(true), 1);
    EXPECT_EQ(browser.saveDocument(false, nullptr, false, false, TpFileBrowserExportSettings{}), 1);
    EXPECT_TRUE(browser.path().isEmpty());
}

}  // namespace
