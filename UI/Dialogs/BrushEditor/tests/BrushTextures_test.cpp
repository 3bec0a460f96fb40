// Textures and icons from image files: the readers hand back four channels for every kind of file and
// refuse what the canvas could not hold before decoding it; the texture sizes; grey or colour kind; an
// imported texture saved at once, a library texture 200 ms later; the brush icon's fit and place.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>

#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Native/tests/EventLoop.h"
#include "UI/Dialogs/BrushEditor/BrushTextures.h"
#include "UI/Dialogs/BrushEditor/tests/BrushEditorFakes.h"

using namespace brusheditortest;
using testing_support::runUntil;

namespace {

// An image of the size whose every pixel is the four bytes.
om::RefPtr<ilKVMemoryImg> filled(int32_t width, int32_t height, const uint8_t (&pixel)[4]) {
    // The buffer is one plane of four interleaved bytes per pixel. validate() comes before
    // pixelData is read, because the loop writes through that pointer straight away.
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    auto* p = static_cast<uint8_t*>(image->pixelData);
    // Pixel i lies at byte 4 * i, with no padding between rows. One running index therefore covers
    // the whole picture without a row step.
    for (int32_t i = 0; i < width * height; ++i) {
        std::memcpy(p + 4 * i, pixel, 4);
    }
    return image;
}

// Copies one pixel's four bytes into an integer. On a little-endian machine the first channel
// lands in the low byte and alpha in the top one, so opaque red reads as 0xFF0000FF and a shift by
// 24 leaves the alpha.
uint32_t pixelAt(ilImage* image, int32_t x, int32_t y) {
    uint32_t v = 0;
    image->getTile(x, y, 0, 1, 1, 1, &v, x, y, 0, 1, 1, 1, nullptr);
    return v;
}

// The box of pixels whose alpha is not 0: x, y, width, height.
std::array<int32_t, 4> opaqueBox(ilImage* image) {
    // The box starts inside out, so the first pixel found sets all four edges. If no pixel has
    // alpha, the width comes out as -1 - INT32_MAX + 1, a large negative number that still fits in
    // 32 bits and matches no expected box.
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < image->getHeight(); ++y) {
        for (int32_t x = 0; x < image->getWidth(); ++x) {
            if ((pixelAt(image, x, y) >> 24) != 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        }
    }
    // The right and bottom edges are inclusive, hence the + 1: columns 6 to 73 make a width of 68.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Gives the tests a fake service layer, a round brush registered under key 1 and a temporary
// folder that is deleted with the fixture. The image file manager is installed in SetUp, ahead of
// any read or import in a test body.
class BrushTexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        installImageFileManager();
        ASSERT_TRUE(folder.isValid());
        brush = roundBrush(20.0f);
        services.brushes[1] = brush;
    }
    // Saves the picture in the temporary folder and returns its full path as UTF-8. With a null
    // format, Qt picks the writer from the name's suffix. A failed save is reported with EXPECT
    // because ASSERT returns without a value, which does not compile in a function that returns a
    // string.
    std::string write(const QImage& image, const char* name, const char* format = nullptr) {
        const QString path = folder.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(image.save(path, format));
        return path.toStdString();
    }
    QImage solid(int width, int height, QColor colour, QImage::Format format = QImage::Format_ARGB32) {
        QImage image(width, height, format);
        image.fill(colour);
        return image;
    }

    FakeServices services;
    QTemporaryDir folder;
    om::RefPtr<BrushPreset> brush;
};

// The files differ in how they store pixels: JPEG without alpha, 8-bit grey, a palette, real
// translucency, and a suffix in capitals. The sides 12 and 10 differ so that swapped width and
// height would show.
TEST_F(BrushTexturesTest, EveryKindOfPictureFileComesBackWithFourChannels) {
    QImage grey(12, 10, QImage::Format_Grayscale8);
    grey.fill(128);
    QImage palette = solid(12, 10, QColor(10, 200, 30)).convertToFormat(QImage::Format_Indexed8);
    const std::string files[] = {write(solid(12, 10, QColor(200, 10, 10)), "rgb.jpg", "JPEG"),
                                 write(grey, "grey.png"), write(palette, "palette.png"),
                                 write(solid(12, 10, QColor(0, 0, 255, 128)), "translucent.png"),
                                 write(solid(12, 10, QColor(5, 6, 7)), "upper.PNG", "PNG")};
    for (const std::string& path : files) {
        om::RefPtr<ilImage> image = loadImageFile(omString::IString(path.c_str(), omString::kUTF8Encoding));
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->size.c, 4) << path;
        EXPECT_EQ(image->getWidth(), 12) << path;
        EXPECT_EQ(image->getHeight(), 10) << path;
    }
    // A successful read shows no message, so the single message that the next test expects can
    // only come from a refusal.
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(BrushTexturesTest, UnreadableOrTooLargeFilesAreRefusedWithTheirMessage) {
    // A header that declares 30000 x 30000 pixels and no pixels: refused before anything is decoded.
    QFile huge(folder.filePath("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 6, 0, 0, 0, 0x66, 0x27, 0xf8, 0xba,
                                    0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e,
                                    0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    huge.write(reinterpret_cast<const char*>(header), sizeof header);
    huge.close();
    // The suffix promises a PNG but the contents are plain text, so the refusal has to come from
    // the data and not from the name.
    QFile garbage(folder.filePath("garbage.png"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture at all");
    garbage.close();
    // This is a complete, well-formed picture of just 30001 pixels. It is turned down for the
    // length of its side, whereas the file above would need 30000 x 30000 x 4 bytes, about 3.6 GB,
    // once decoded.
    const std::string wide = write(solid(30001, 1, Qt::black), "wide.png");
    for (const std::string& name : {std::string("huge.png"), std::string("garbage.png"), std::string("wide.png"),
                                    std::string("missing.png")}) {
        // Cleared for each file, so that the count of one below belongs to this file alone.
        services.messages.clear();
        const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
        EXPECT_FALSE(loadImageFile(omString::IString(path.c_str(), omString::kUTF8Encoding))) << name;
        ASSERT_EQ(services.messages.size(), 1u) << name;
        // All four failures share one wording, and the path appears in it as it was passed in. A
        // change to the text has to be made here too.
        EXPECT_EQ(services.messages[0],
                  "Couldn't open the file \"" + path +
                      "\". | This is not a valid image file, its format or its size is not supported, or you may "
                      "not have read permission for it.");
    }
}

TEST_F(BrushTexturesTest, TexturesAreFittedToTheirKindsSizes) {
    const uint8_t red[4] = {255, 0, 0, 255};
    // Paper textures keep their shape; the others are centred on a transparent square. 2048 x 1024
    // halves to 1024 x 512 and starts at row (1024 - 512) / 2 = 256. 10 x 8 grows to 16 x 12.8,
    // which becomes 13 rows, with 1 of the 3 spare rows above. As paper, 3000 x 10 shrinks to 1024
    // x 3.4, which becomes 4 rows.
    struct Case {
        int32_t width, height;
        bool paper;
        int32_t resultWidth, resultHeight;
        std::array<int32_t, 4> picture;  // where the picture's pixels landed
    } cases[] = {
        {2048, 1024, false, 1024, 1024, {0, 256, 1024, 512}},
        {10, 8, false, 16, 16, {0, 1, 16, 13}},
        {10, 8, true, 10, 8, {0, 0, 10, 8}},
        {1, 1, true, 2, 2, {0, 0, 2, 2}},
        {3000, 10, true, 1024, 4, {0, 0, 1024, 4}},
    };
    for (const Case& c : cases) {
        // The source is opaque all over, so any transparent pixel in the result is padding and
        // opaqueBox finds exactly where the picture went.
        om::RefPtr<ilImage> image = filled(c.width, c.height, red);
        om::RefPtr<ilImage> texture =
            c.paper ? prepareTextureImage(image.get(), 2, 1024, true) : prepareTextureImage(image.get(), 16, 1024, false);
        ASSERT_TRUE(texture) << c.width << "x" << c.height;
        EXPECT_EQ(texture->getWidth(), c.resultWidth) << c.width << "x" << c.height;
        EXPECT_EQ(texture->getHeight(), c.resultHeight) << c.width << "x" << c.height;
        EXPECT_EQ(texture->size.c, 4);
        EXPECT_EQ(opaqueBox(texture.get()), c.picture) << c.width << "x" << c.height;
    }
    // A square already between 16 and 1024 comes back as the same object, not a copy, so drawing
    // into the result would also change the source.
    om::RefPtr<ilImage> square = filled(64, 64, red);
    EXPECT_EQ(prepareTextureImage(square.get(), 16, 1024, false).get(), square.get()) << "used as it is";
}

TEST_F(BrushTexturesTest, AnImportedTextureIsGreyOnlyWhenEveryPixelIsAnOpaqueGrey) {
    QImage grey = solid(20, 20, QColor(90, 90, 90));
    // QImage shares its pixels between copies until one is written to, so setPixelColor detaches
    // this copy and leaves grey as it was.
    QImage oneColoured = grey;
    oneColoured.setPixelColor(3, 4, QColor(90, 91, 90));
    QImage oneTranslucent = grey;
    oneTranslucent.setPixelColor(3, 4, QColor(90, 90, 90, 254));
    // The first number in the journal entry is the kind: 1 for grey, 2 for colour. There is no
    // tolerance: a single pixel with green at 91 instead of 90, or with alpha 254, makes the whole
    // texture a colour one.
    struct Case {
        const char* name;
        QImage image;
        const char* stored;
    } cases[] = {{"grey.png", grey, "add texture 1 2"},
                 {"coloured.png", oneColoured, "add texture 2 2"},
                 {"translucent.png", oneTranslucent, "add texture 2 2"}};
    TpQBrushEditorDialogController controller;
    controller.loadCurrentBrush();
    for (const Case& c : cases) {
        // The name goes back to "old" in each round, so that "imported" at the end is the work of
        // this import. The journal is cleared afterwards and holds nothing from the setup.
        brush->setPaperTexture(u"old");
        services.journal.clear();
        // The files are PNG, which is lossless. A lossy format could smear the one odd pixel and
        // spoil the case.
        services.chosenFile = write(c.image, c.name);
        controller.importTexture(kPaperTexture);
        // Stored, then the brush written at once, then the textures no brush uses purged.
        EXPECT_EQ(services.journal, (std::vector<std::string>{c.stored, "save round", "apply 1", "apply 1",
                                                              "broadcast 64", "item round", "purge"}))
            << c.name;
        EXPECT_EQ(text(brush->paperTextureName()), "imported");
    }
    EXPECT_FALSE(controller.isSavePending());
}

TEST_F(BrushTexturesTest, LibraryTexturesAreSavedLaterAndTheSameOneChangesNothing) {
    TpQBrushEditorDialogController controller;
    controller.loadCurrentBrush();
    brush->setUseTexture(true);
    controller.chooseLibraryTexture(kShapeTexture, u"Brush 9");
    EXPECT_EQ(text(brush->textureName()), "Brush 9");
    // Right after the choice the brush object already has the new name, but nothing is written
    // yet: the save waits on a timer.
    EXPECT_TRUE(services.saved.empty());
    EXPECT_TRUE(controller.isSavePending());
    // The timer needs a running event loop. The 5000 ms are an upper limit for slow machines, not
    // the expected delay.
    ASSERT_TRUE(runUntil([&] { return !services.saved.empty(); }, 5000));
    EXPECT_EQ(services.count("purge"), 0);
    // Choosing the name the brush already has must neither apply the brush again nor start the
    // timer, so the count is taken before the second call and compared after it.
    const int applications = services.applications;
    controller.chooseLibraryTexture(kShapeTexture, u"Brush 9");
    EXPECT_EQ(services.applications, applications);
    EXPECT_FALSE(controller.isSavePending());

    // A file the user cancels, or one the library refuses, changes nothing.
    services.chosenFile.clear();
    controller.importTexture(kShapeTexture);
    // The picture itself is readable, so the library's refusal is the one thing that can stop this
    // import.
    services.chosenFile = write(solid(40, 40, Qt::red), "refused.png");
    services.addTextureSucceeds = false;
    controller.importTexture(kShapeTexture);
    EXPECT_EQ(text(brush->textureName()), "Brush 9");
    EXPECT_EQ(services.applications, applications);
}

TEST_F(BrushTexturesTest, ABrushIconIsThePictureFittedTo68PixelsOnAn80PixelSquare) {
    // The longer side becomes 68 and the picture is centred on 80. 300 x 150 becomes 68 x 34 at
    // ((80 - 68) / 2, (80 - 34) / 2) = (6, 23). 30 x 68 already fits and moves to x = 25. 10 x 20
    // is enlarged 3.4 times to 34 x 68, at x = 23.
    struct Case {
        int width, height;
        std::array<int32_t, 4> picture;
    } cases[] = {{300, 150, {6, 23, 68, 34}}, {30, 68, {25, 6, 30, 68}}, {10, 20, {23, 6, 34, 68}}};
    for (const Case& c : cases) {
        const std::string path = write(solid(c.width, c.height, QColor(0, 0, 200)), "icon.png");
        om::RefPtr<ilImage> icon = makeBrushIconImage(omString::IString(path.c_str(), omString::kUTF8Encoding));
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->getWidth(), 80);
        EXPECT_EQ(icon->getHeight(), 80);
        EXPECT_EQ(opaqueBox(icon.get()), c.picture) << c.width << "x" << c.height;
    }

    // The import stores the icon and its half-size copy, and the brush shows it.
    TpQBrushEditorDialogController controller;
    controller.loadCurrentBrush();
    // Switched on beforehand, so that the false expected below shows that the import itself turned
    // it off.
    brush->setUseTextureIcon(true);
    services.chosenFile = write(solid(100, 100, Qt::green), "mine.png");
    controller.importIconImage();
    EXPECT_EQ(services.count("add icon 40 80"), 1);
    EXPECT_EQ(text(brush->thumbnail()), "icon");
    EXPECT_FALSE(brush->getUseTextureIcon());
    EXPECT_EQ(services.broadcasts.back().second, kBrushChangeIcon);
}

// Five calls leave four messages, so one of the three capture modes passes silently. The list is
// compared in call order.
TEST_F(BrushTexturesTest, CaptureRefusalsAreWarnings) {
    showCaptureModeMessage(2);
    showCaptureModeMessage(4);
    showCaptureModeMessage(1);
    showCaptureLockedLayerMessage();
    showCaptureEmptyAreaMessage();
    EXPECT_EQ(services.messages,
              (std::vector<std::string>{"Please quit the capture mode before you reset the current brush.",
                                        "Please quit the capture mode.",
                                        "Can't capture the brush because the current layer is locked or hidden.",
                                        "Can't complete the capture command because the selected area is empty."}));
}

}  // namespace
