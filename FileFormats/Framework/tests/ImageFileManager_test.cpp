// Routing of the image-file manager over fake document plug-ins, and the flat formats through the
// platform's codecs.

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FakeDocument.h"
#include "FileFormats/Framework/GdiPlusFileIO.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

// Sends reads, writes and size queries through omWinImageFileManager and checks which plug-in gets
// them, then runs PNG, BMP and JPEG files through the real flat-image plug-in. The fixture
// registers makers for three FakePlugin objects, builds the manager after that and creates a
// temporary folder. The fakes append their name and action to g_calls, so a test clears that list,
// makes a call and reads the route from it. Makers are static state of the manager class, which is
// why TearDown removes them again.
omString::IString w(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// Shared by all fakes, because the manager obtains the plug-ins through makers and the tests hold
// no pointer to a fake of their own. SetUp empties it, and tests empty it again between steps.
std::vector<std::string> g_calls;

// A document plug-in without a file format behind it. It reports success or refusal with fixed
// values and touches no file, so a test can use paths that do not exist.
class FakePlugin : public omImageFileIO {
public:
    FakePlugin(const char* name, std::vector<const char16_t*> reads, std::vector<const char16_t*> writes)
        : m_name(name) {
        // The extensions are UTF-16 literals that include the dot, and they fill the lists
        // inherited from omImageFileIO.
        for (const char16_t* e : reads) {
            m_readExtensions.emplace_back(e);
        }
        for (const char16_t* e : writes) {
            m_writeExtensions.emplace_back(e);
        }
    }
    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    bool isInterchangeFormat() override { return false; }
    bool read(omImageFileDescriptor& d) override {
        g_calls.push_back(m_name + " read");
        // It claims that the layers are loaded and gives just a canvas size, no image. A canvas 30
        // wide that comes out of the manager's read() was therefore made from this size.
        d.layersLoaded = true;
        d.canvasSize = {30, 20, 1, 4};
        return true;
    }
    bool write(omImageFileDescriptor&) override {
        g_calls.push_back(m_name + " write");
        return true;
    }
    bool isDocumentFormat() override { return true; }
    bool imageSize(const omString::IString&, int32_t, int32_t& width, int32_t& height) override {
        // Width and height differ on purpose, so a test can tell whether the two are compared in a
        // fixed order.
        width = 50;
        height = 60;
        return true;
    }
    bool readFlattened(omImageFileDescriptor&) override {
        g_calls.push_back(m_name + " flat");
        // The call is recorded and then refused, which shows the route without having to produce a
        // picture.
        return false;
    }
    bool verify(omImageFileDescriptor&) override { return true; }

private:
    std::string m_name;
};

class ImageFileManager : public ::testing::Test {
protected:
    // The makers are set before the manager is constructed, so the fakes are in place from its
    // first use of a plug-in.
    void SetUp() override {
        g_calls.clear();
        omWinImageFileManager::setPluginMaker(omWinImageFileManager::kLayeredTiff, []() -> omImageFileIO* {
            return new FakePlugin("tiff", {u".tif", u".tiff"}, {u".tif", u".tiff"});
        });
        omWinImageFileManager::setPluginMaker(omWinImageFileManager::kAnimation, []() -> omImageFileIO* {
            return new FakePlugin("anim", {u".qsan"}, {u".qsan"});
        });
        omWinImageFileManager::setPluginMaker(omWinImageFileManager::kPsd, []() -> omImageFileIO* {
            // This fake writes TIFF as well as PSD, which gives the TIFF tag two possible writers.
            // The write test depends on that overlap.
            return new FakePlugin("psd", {u".psd"}, {u".psd", u".tiff", u".tif"});
        });
        manager = std::make_unique<omWinImageFileManager>();
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qsifmXXXXXX";
        folder = mkdtemp(pattern.data());
    }
    void TearDown() override {
        // Going through all slots by number also covers a slot that a test may have filled beyond
        // the three set here.
        for (int slot = 0; slot < omWinImageFileManager::kSlotCount; ++slot) {
            omWinImageFileManager::setPluginMaker(omWinImageFileManager::Slot(slot), nullptr);
        }
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::unique_ptr<omWinImageFileManager> manager;
    std::string folder;
};

TEST_F(ImageFileManager, FormatTags) {
    // Case is ignored, and several extensions share one tag. The dot in "dir.v2/file" belongs to a
    // folder, so that path has no extension and its tag is empty, like that of an extension the
    // manager does not know.
    const struct {
        const char* name;
        const char* tag;
    } cases[] = {{"a.JPG", "JPEG"}, {"a.jfif", "JPEG"}, {"a.jpe", "JPEG"}, {"b.TIF", "TIFF"}, {"b.tiff", "TIFF"},
                 {"c.qsan", "QSAN"}, {"c.qsp", "QSP"}, {"noext", ""},    {"dir.v2/file", ""}, {"x.mp4", ""},
                 {"p.Png", "PNG"},   {"w.wac", "WAC"}, {"g.gif", "GIF"}, {"b.bmp", "BMP"}, {"k.wpi", "WPI"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(manager->formatTag(w(c.name)).c_str(), c.tag) << c.name;
    }
    EXPECT_TRUE(manager->canReadFormat("QSAN"));
    // QSP is known as a tag, but none of the registered plug-ins reads its extension. Having a tag
    // and being readable are separate questions.
    EXPECT_FALSE(manager->canReadFormat("QSP"));
    EXPECT_TRUE(manager->canWriteDocumentFormat("PSD"));
    // PNG can be written, as the next check shows, but by the flat-image plug-in, which does not
    // count as a document writer.
    EXPECT_FALSE(manager->canWriteDocumentFormat("PNG"));
    EXPECT_TRUE(manager->canWriteFormat("PNG"));
    // Three fakes and the flat-image plug-in, which is there without a maker and stands at index
    // 2.
    EXPECT_EQ(manager->pluginCount(), 4);
    EXPECT_EQ(manager->plugin(2), manager->gdiPlusPlugin());
}

TEST_F(ImageFileManager, WritesGoToThePluginOfTheTag) {
    omImageFileDescriptor d;
    const struct {
        const char* tag;
        const char* writer;
    } cases[] = {{"TIFF", "tiff write"}, {"", "tiff write"}, {"PSD", "psd write"}, {"QSAN", "anim write"}};
    for (const auto& c : cases) {
        g_calls.clear();
        // write() leaves the plug-in it chose in the descriptor, and a plug-in already set there
        // affects the choice. Without this reset the second case would start with the first one's
        // writer.
        d.plugin = nullptr;
        d.formatTag = c.tag;
        EXPECT_TRUE(manager->write(d)) << c.tag;
        // Exactly one entry means that no second plug-in was tried on the way.
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(g_calls[0], c.writer);
    }
    // A preset PSD plug-in writes a TIFF as a Photoshop TIFF.
    g_calls.clear();
    d.plugin = manager->findPsdPlugin();
    // The same tag went to the TIFF fake in the loop above. The preset plug-in is all that differs
    // here, so it takes precedence over the tag.
    d.formatTag = "TIFF";
    EXPECT_TRUE(manager->write(d));
    EXPECT_EQ(g_calls, std::vector<std::string>{"psd write"});
    // No document plug-in: the flat writer, which refuses tags it has no encoder for.
    d.plugin = nullptr;
    d.formatTag = "WAC";
    EXPECT_FALSE(manager->write(d));
    // The chosen plug-in is recorded even though the write failed.
    EXPECT_EQ(d.plugin, manager->gdiPlusPlugin());
}

TEST_F(ImageFileManager, ReadsAndFlatReads) {
    omImageFileDescriptor d;
    d.fileName = w(folder + "/doc");  // no extension: the layered TIFF key
    // The fake supplied a size and no picture, so the canvas returned here is the manager's own.
    om::RefPtr<ilImage> canvas = manager->read(d);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->getWidth(), 30);
    EXPECT_EQ(d.plugin, manager->findLayeredTiffPlugin());
    // The descriptor gets the lower-case key here, not the upper-case tag that formatTag() returns
    // for a .tif name.
    EXPECT_STREQ(d.formatTag.c_str(), "tiff");
    g_calls.clear();
    EXPECT_FALSE(manager->readFlattened(d));
    EXPECT_TRUE(g_calls.empty());  // only the flat-image plug-in tries a file without extension
    d.fileName = w(folder + "/doc.tif");
    // The result is left unchecked because the fake refuses flat reads. What counts is that the
    // extension led to it.
    manager->readFlattened(d);
    EXPECT_EQ(g_calls, std::vector<std::string>{"tiff flat"});
    // The fake's picture is 50 wide and 60 high. Limits of 60 and 50 accept it, so width is not
    // simply held against the first number and height against the second, since 60 would exceed
    // 50. With 59 and 1 it does not fit.
    EXPECT_TRUE(manager->isSizeWithin(w(folder + "/doc.tif"), -1, "TIFF", 60, 50));
    EXPECT_FALSE(manager->isSizeWithin(w(folder + "/doc.tif"), -1, "TIFF", 59, 1));
}

// Builds a picture with alpha 255 throughout, so premultiplied and plain colour values are the
// same and a lossless format can return the bytes unchanged.
om::RefPtr<ilKVMemoryImg> opaqueImage(int32_t width, int32_t height) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (size_t k = 0; k < pixels.size(); k += 4) {
        // Red is the pixel's number and wraps after 256 pixels. The pictures made here have 84 and
        // 45, so their pixels stay distinct and a swapped row or column shows up.
        pixels[k] = uint8_t(k / 4);
        pixels[k + 1] = uint8_t(k / 8);
        pixels[k + 2] = 200;
        pixels[k + 3] = 255;
    }
    image->setTile(0, 0, 0, width, height, 1, pixels.data(), 0, 0, 0, width, height, 1, nullptr);
    return image;
}

// Reads the whole image as packed four-byte pixels, so two images of that layout can be compared
// as vectors.
std::vector<uint8_t> pixels(ilImage* image) {
    std::vector<uint8_t> out(size_t(image->getWidth()) * size_t(image->getHeight()) * 4);
    image->getTile(0, 0, 0, image->getWidth(), image->getHeight(), 1, out.data(), 0, 0, 0, image->getWidth(),
                   image->getHeight(), 1, nullptr);
    return out;
}

TEST_F(ImageFileManager, FlatFormatsThroughTheCodecs) {
    om::RefPtr<ilKVMemoryImg> image = opaqueImage(12, 7);
    // Both formats are lossless, so exact equality can be asked for. JPEG is checked below by its
    // quality and resolution instead.
    for (const char* name : {"flat.png", "flat.bmp"}) {
        SCOPED_TRACE(name);
        omImageFileDescriptor out;
        out.setImage(image.get());
        out.fileName = w(folder + "/" + name);
        // The tag comes from the name, as it would for a file chosen by a user, and the reader
        // must report the same tag afterwards.
        out.formatTag = manager->formatTag(out.fileName);
        ASSERT_TRUE(manager->writeWithGdiPlus(out));
        // Reading starts from a new descriptor, so the tag and image checked below cannot be left
        // over from the write.
        omImageFileDescriptor in;
        omImageFileInfo info;
        in.fileName = out.fileName;
        in.info = &info;
        ASSERT_TRUE(manager->readFlattened(in));
        EXPECT_STREQ(in.formatTag.c_str(), out.formatTag.c_str());
        EXPECT_EQ(pixels(in.image), pixels(image.get()));
        // The writer was given no info, yet the reader still reports a resolution unit.
        EXPECT_EQ(info.resolutionUnit, 2);
        int32_t width = 0, height = 0;
        EXPECT_TRUE(manager->imageSize(in.fileName, -1, width, height));
        EXPECT_EQ(width, 12);
        EXPECT_EQ(height, 7);
        omImageFileInfo sized;
        // The info read must give the size by itself, without the decoded picture, and counts a
        // flat file as one layer.
        EXPECT_TRUE(manager->readImageInfo(in, sized));
        EXPECT_EQ(sized.width, 12u);
        EXPECT_EQ(sized.layerCount, 1);
    }
    // JPEG at quality 75 through the one-shot quality, and a resolution in centimetres.
    omImageFileDescriptor jpeg;
    omImageFileInfo info;
    info.resolutionUnit = 3;
    info.xResolution = info.yResolution = 72;
    jpeg.setImage(image.get());
    jpeg.info = &info;
    jpeg.fileName = w(folder + "/q.jpg");
    jpeg.formatTag = "JPEG";
    // The quality is handed over through two fields of the manager and holds for one write. The
    // flag must be off afterwards, or the next file would be written at 75 too.
    manager->gdiPlusQualityPending = true;
    manager->gdiPlusQuality = 75;
    ASSERT_TRUE(manager->writeWithGdiPlus(jpeg));
    EXPECT_FALSE(manager->gdiPlusQualityPending);
    if (access("/usr/bin/identify", X_OK) == 0) {
        // The units option makes the tool print the resolution per inch whatever unit the file
        // uses, so the number can be compared directly.
        FILE* pipe = popen(("/usr/bin/identify -units PixelsPerInch -format '%Q %x' '" + folder + "/q.jpg'").c_str(), "r");
        char text[64] = {};
        fread(text, 1, sizeof(text) - 1, pipe);
        pclose(pipe);
        int quality = 0;
        double dpi = 0;
        ASSERT_EQ(std::sscanf(text, "%d %lf", &quality, &dpi), 2) << text;
        EXPECT_EQ(quality, 75);
        // 72 * 2.54 = 182.88. The tolerance leaves room for rounding in storage and in the printed
        // text.
        EXPECT_NEAR(dpi, 182.88, 0.02);  // 72 per centimetre, stored in whole dots per metre
    }
    // Tags without an encoder fail before any file is written.
    for (const char* tag : {"QSAN", "PSD"}) {
        omImageFileDescriptor d;
        d.setImage(image.get());
        d.fileName = w(folder + "/x." + tag);
        d.formatTag = tag;
        // The plug-in is called directly, past the manager's routing, which would send these two
        // tags to the fakes.
        EXPECT_FALSE(manager->gdiPlusPlugin()->writeImage(d, false, 0));
        // A result other than 0 means that the file does not exist, so the refusal left no empty
        // file behind.
        EXPECT_NE(access((folder + "/x." + tag).c_str(), F_OK), 0);
    }
}

// The size of a flat picture is read from its header: a PNG that declares 10000 x 10000 pixels and holds
// none has its size, though it cannot be decoded; one that declares more than a bitmap can hold has none.
TEST_F(ImageFileManager, AFlatPicturesSizeComesFromItsHeaderAlone) {
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, 0x27, 0x10, 0, 0, 0x27, 0x10, 8, 6, 0, 0, 0, 0xba, 0x4e, 0x62, 0x27,
                                    0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e,
                                    0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    const std::string path = folder + "/declared.png";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(header, 1, sizeof header, file);
    std::fclose(file);
    int32_t width = 0, height = 0;
    EXPECT_TRUE(manager->imageSize(w(path), -1, width, height));
    EXPECT_EQ(width, 10000);
    EXPECT_EQ(height, 10000);
    omImageFileDescriptor in;
    in.fileName = w(path);
    omImageFileInfo info;
    EXPECT_TRUE(manager->readImageInfo(in, info));
    EXPECT_EQ(info.height, 10000u);
    EXPECT_FALSE(manager->readFlattened(in)) << "no pixels to decode";
    // 10001 x 10000 is one column beyond the largest bitmap: no size.
    unsigned char wider[sizeof header];
    std::memcpy(wider, header, sizeof header);
    // In a PNG the width is stored high byte first at offsets 16 to 19, after the 8-byte signature
    // and the length and type of the first chunk. Changing the last of these bytes from 0x10 to
    // 0x11 makes 10000 into 10001.
    wider[19] = 0x11;
    const unsigned char crc[4] = {0x55, 0x8c, 0x09, 0x19};
    // The chunk's checksum follows its 13 data bytes, at 16 + 13 = 29. It has to match the changed
    // width, otherwise the file could be refused for a bad checksum and the size limit would not
    // be tested.
    std::memcpy(wider + 29, crc, 4);
    file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(wider, 1, sizeof wider, file);
    std::fclose(file);
    // Just the return value is checked, since both variables still hold 10000 from the call
    // before.
    EXPECT_FALSE(manager->imageSize(w(path), -1, width, height));
}

TEST_F(ImageFileManager, AFlatPictureBecomesTheOneLayer) {
    om::RefPtr<ilKVMemoryImg> image = opaqueImage(9, 5);
    omImageFileDescriptor out;
    out.setImage(image.get());
    out.fileName = w(folder + "/one.png");
    out.formatTag = "PNG";
    ASSERT_TRUE(manager->writeWithGdiPlus(out));
    FakeDocument doc;
    // The two empty layers are there to be replaced. One entry in order() after the read proves
    // that the picture did not join the existing stack.
    doc.addLayer(nullptr);
    doc.addLayer(nullptr);
    omImageFileDescriptor in;
    in.fileName = out.fileName;
    in.layerStack = 0;
    om::RefPtr<ilImage> canvas = manager->read(in);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->getWidth(), 9);
    // The picture now belongs to the layer, and the descriptor no longer refers to it.
    EXPECT_EQ(in.image, nullptr);
    EXPECT_FALSE(in.readOnly);
    ASSERT_EQ(doc.order().size(), 1u);
    // 9 x 5 pixels of four bytes make 180. The leading 0u turns the sum unsigned, to match the
    // type of size().
    EXPECT_EQ(pixels(doc.node(doc.order()[0]).image.get()).size(), 0u + 9 * 5 * 4);
    // The layer's pages are its own: the flat picture does not stay behind them as their source.
    EXPECT_EQ(doc.node(doc.order()[0]).image->getSourceImage(), nullptr);
}

TEST_F(ImageFileManager, NextAndPreviousImages) {
    // The files hold a single byte and are no pictures, so the listing can go by their names
    // alone. The names are created out of order to show the sorting.
    for (const char* name : {"img10.png", "img2.png", "img1.png", "notes.txt", "noext", "img3.qsp"}) {
        std::ofstream(folder + "/" + name) << "x";
    }
    std::vector<omString::IString> list;
    ASSERT_TRUE(manager->listImageFiles(w(folder), list));
    // The three img*.png files. The .qsp file is left out along with notes.txt and noext, in line
    // with canReadFormat() refusing QSP in this setup.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[1] == w(folder + "/img2.png"));
    ASSERT_TRUE(manager->listImageFilesAfter(w(folder + "/img2.png"), list));
    // The named file itself is not part of the result. By plain character order img10 would come
    // before img2 and this list would be empty.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0] == w(folder + "/img10.png"));
    // Having nothing after the last picture is a success with an empty list, unlike the missing
    // folder below, which is a failure.
    ASSERT_TRUE(manager->listImageFilesAfter(w(folder + "/img10.png"), list));
    EXPECT_TRUE(list.empty());
    ASSERT_TRUE(manager->listImageFilesBefore(w(folder + "/img10.png"), list));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_FALSE(manager->listImageFilesAfter(w(folder + "/missing/img.png"), list));
}

}  // namespace
