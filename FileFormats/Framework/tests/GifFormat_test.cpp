// GIF through the flat-image plug-in: written by the platform's giflib encoder and read back, and hostile
// GIF files refused by the reader without a crash or a picture beyond the canvas limits.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "FileFormats/Framework/GdiPlusFileIO.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

// Writes small pictures as GIF through omGdiPlusFileIO, reads them back and compares the pixels,
// then offers damaged files to the same reader. The fixture holds the plug-in and a temporary
// folder, and its write() and read() wrap a fresh descriptor around a file name in that folder.
// imageOf() and pixels() turn byte vectors into images and back, so expectations are plain vector
// comparisons. The damaged files are built from the bytes of a picture that the test has just
// written and read successfully.
omString::IString w(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// Premultiplied R, G, B, A bytes, rows bottom-up as the program's images are.
om::RefPtr<ilKVMemoryImg> imageOf(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    image->validate();
    image->setTile(0, 0, 0, width, height, 1, rgba.data(), 0, 0, 0, width, height, 1, nullptr);
    return image;
}

std::vector<uint8_t> pixels(ilImage* image) {
    // Four bytes per pixel are assumed, one for each of four channels, so an image with another
    // layout does not fit this buffer.
    std::vector<uint8_t> out(size_t(image->getWidth()) * size_t(image->getHeight()) * 4);
    image->getTile(0, 0, 0, image->getWidth(), image->getHeight(), 1, out.data(), 0, 0, 0, image->getWidth(),
                   image->getHeight(), 1, nullptr);
    return out;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, so callers check the size before they
    // index into it.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class GifFormat : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qsgifXXXXXX";
        // The folder is made anew for each test, so file names such as good.gif cannot meet
        // leftovers of another test.
        folder = mkdtemp(pattern.data());
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    bool write(ilImage* image, const std::string& name) {
        omImageFileDescriptor d;
        d.setImage(image);
        d.fileName = w(folder + "/" + name);
        d.formatTag = "GIF";
        return plugin.writeImage(d, false, 0);
    }
    // Returns null when the plug-in refuses the file, and then also checks that the descriptor was
    // left without an image. The tag is copied out on success alone.
    om::RefPtr<ilImage> read(const std::string& name, omString::CString* tag = nullptr) {
        omImageFileDescriptor d;
        d.fileName = w(folder + "/" + name);
        if (!plugin.readFlattened(d)) {
            EXPECT_EQ(d.image, nullptr);
            return nullptr;
        }
        if (tag != nullptr) {
            *tag = d.formatTag;
        }
        // The result is a counted reference, so the caller can go on using the picture after the
        // local descriptor has gone.
        return om::RefPtr<ilImage>(d.image);
    }

    omGdiPlusFileIO plugin;
    std::string folder;
};

TEST_F(GifFormat, FewColoursAndTransparencyRoundTripExactly) {
    // 84 pixels of distinct colours, three of them under half opacity (one at alpha 100, premultiplied).
    const int width = 12, height = 7;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t k = 0; k < rgba.size(); k += 4) {
        // Red is the pixel's number, 0 to 83, which alone makes the colours distinct. Pixel 17
        // starts at byte 68 and gets red 17 and green 8.
        rgba[k] = uint8_t(k / 4);
        rgba[k + 1] = uint8_t(k / 8);
        rgba[k + 2] = 200;
        rgba[k + 3] = 255;
    }
    // The first pixel, one inside the picture (column 5 of row 1, as 12 + 5 = 17) and the last
    // one.
    const size_t clear[] = {0, 17, 83};
    for (const size_t p : clear) {
        // Pixel 17 gets 40 in its colour channels and alpha 100. That is below half of 255, so it
        // has to become transparent even though it has some colour. The other two are fully clear.
        rgba[p * 4] = rgba[p * 4 + 1] = rgba[p * 4 + 2] = p == 17 ? 40 : 0;
        rgba[p * 4 + 3] = p == 17 ? 100 : 0;
    }
    om::RefPtr<ilKVMemoryImg> image = imageOf(width, height, rgba);
    ASSERT_TRUE(write(image.get(), "few.gif"));
    const std::vector<uint8_t> bytes = fileBytes(folder + "/few.gif");
    // 13 bytes are the 6 of the signature and the 7 of the screen descriptor, the least that comes
    // before a colour table.
    ASSERT_GE(bytes.size(), 13u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");

    if (access("/usr/bin/identify", X_OK) == 0) {  // another decoder takes the file as well
        FILE* pipe = popen(("/usr/bin/identify -format '%m %w %h %k' '" + folder + "/few.gif' 2>&1").c_str(), "r");
        char text[128] = {};
        // One byte of the zeroed buffer is left unread, so the text stays terminated however much
        // the command prints.
        fread(text, 1, sizeof(text) - 1, pipe);
        pclose(pipe);
        EXPECT_STREQ(text, "GIF 12 7 82");  // the 81 opaque colours and the transparent one
    }

    omString::CString tag;
    om::RefPtr<ilImage> back = read("few.gif", &tag);
    ASSERT_TRUE(back);
    EXPECT_STREQ(tag.c_str(), "GIF");
    ASSERT_EQ(back->getWidth(), width);
    ASSERT_EQ(back->getHeight(), height);
    std::vector<uint8_t> expected = rgba;
    for (const size_t p : clear) {
        // A GIF pixel is either opaque or transparent, so the partial alpha cannot survive. Pixel
        // 17 goes in as 40, 40, 40, 100 and is expected back as four zeros, while the opaque
        // pixels must match exactly.
        std::fill_n(expected.begin() + std::ptrdiff_t(p * 4), 4, uint8_t(0));
    }
    EXPECT_EQ(pixels(back.get()), expected);

    int32_t sizeX = 0, sizeY = 0;
    EXPECT_TRUE(plugin.imageSize(w(folder + "/few.gif"), -1, sizeX, sizeY));
    EXPECT_EQ(sizeX, width);
    EXPECT_EQ(sizeY, height);

    // Quality and resolution do not apply to GIF; a second write replaces the file whole.
    om::RefPtr<ilKVMemoryImg> other = imageOf(3, 2, std::vector<uint8_t>(3 * 2 * 4, 255));
    omImageFileInfo info;
    info.resolutionUnit = 2;
    info.xResolution = info.yResolution = 300;
    omImageFileDescriptor d;
    d.setImage(other.get());
    d.info = &info;
    d.fileName = w(folder + "/few.gif");
    d.formatTag = "GIF";
    ASSERT_TRUE(plugin.writeImage(d, true, 40));
    back = read("few.gif");
    ASSERT_TRUE(back);
    // The file held 12 x 7 pixels before, so a comparison of all 24 bytes of a 3 x 2 picture also
    // fails if the old size or old pixels come back.
    EXPECT_EQ(pixels(back.get()), std::vector<uint8_t>(3 * 2 * 4, 255));

    // A folder that does not exist: nothing is written.
    EXPECT_FALSE(write(image.get(), "missing/few.gif"));
}

TEST_F(GifFormat, ManyColoursAreReducedCloseToTheSource) {
    const int side = 64;
    std::vector<uint8_t> rgba(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &rgba[(size_t(y) * side + x) * 4];
            // Red follows the column and green the row, so all 64 x 64 = 4096 pixels differ in
            // colour while a GIF colour table holds at most 256. The largest value is 63 * 4 =
            // 252, so nothing wraps.
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 4);
            p[2] = uint8_t((x + y) * 2);
            p[3] = 255;
        }
    om::RefPtr<ilKVMemoryImg> image = imageOf(side, side, rgba);
    ASSERT_TRUE(write(image.get(), "many.gif"));
    om::RefPtr<ilImage> back = read("many.gif");
    ASSERT_TRUE(back);
    const std::vector<uint8_t> got = pixels(back.get());
    ASSERT_EQ(got.size(), rgba.size());
    double total = 0;
    int worst = 0;
    for (size_t k = 0; k < got.size(); ++k) {
        // Alpha bytes are compared too. An opaque pixel that came back transparent would differ by
        // 255 there and break the limit on the worst byte.
        const int d = std::abs(int(got[k]) - int(rgba[k]));
        total += d;
        worst = std::max(worst, d);
    }
    // The mean runs over all 16384 bytes, the alpha bytes included, so the summed differences must
    // stay below 98304. The second limit keeps a few badly wrong pixels from hiding in a good
    // mean.
    EXPECT_LT(total / double(got.size()), 6.0);
    EXPECT_LE(worst, 64);
}

TEST_F(GifFormat, HostileFilesAreRefused) {
    // A valid opaque 20 × 10 picture of a few colours, then damaged copies of it.
    std::vector<uint8_t> rgba(20 * 10 * 4);
    for (size_t k = 0; k < rgba.size(); k += 4) {
        // Red cycles through 0, 50, 100, 150 and 200 while the other channels are constant, which
        // gives five colours and a small table.
        rgba[k] = uint8_t((k / 4) % 5 * 50);
        rgba[k + 1] = 30;
        rgba[k + 2] = 90;
        rgba[k + 3] = 255;
    }
    om::RefPtr<ilKVMemoryImg> image = imageOf(20, 10, rgba);
    ASSERT_TRUE(write(image.get(), "good.gif"));
    const std::vector<uint8_t> good = fileBytes(folder + "/good.gif");
    ASSERT_GT(good.size(), 40u);
    ASSERT_TRUE(read("good.gif"));
    // The image descriptor follows the global colour table; the LZW code size follows the descriptor.
    const size_t descriptor = 13 + 3 * (size_t(2) << (good[10] & 7));
    // The low three bits of byte 10 give the table's size: a value of 2 means 2 << 2 = 8 entries,
    // so 24 bytes, and the descriptor at 37. The check on the separator byte proves that no
    // extension block lies in between. If one did, the damage below would land on the wrong bytes.
    ASSERT_EQ(good[descriptor], 0x2C);
    // The image descriptor is ten bytes long: the separator, four 16-bit words for left, top,
    // width and height, and a flag byte.
    const size_t lzw = descriptor + 10;

    const auto damaged = [&](auto change) {
        // The change is applied to a copy, so the cases stay independent and each has a single
        // kind of damage.
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    const auto setWord = [](std::vector<uint8_t>& b, size_t at, unsigned v) {
        // GIF stores its words low byte first, so 0xFFF0 is written as F0 and then FF.
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // The valid signature is kept in front of the random bytes, so the reader gets past its first
    // check and has to cope with what follows.
    std::vector<uint8_t> noise(good.begin(), good.begin() + 6);
    for (int i = 0; i < 400; ++i) noise.push_back(uint8_t(rng()));

    // Offsets 6 and 8 are the width and height of the screen. Within the image descriptor, 1 is
    // the left edge, 5 the width and 7 the height. A cut at 10 bytes ends inside the screen
    // descriptor, and a cut at 20 leaves 7 bytes of the colour table.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool mustRefuse;  // else a picture may come back, but only of the declared size
    } cases[] = {
        {"empty", {}, true},
        {"signature", damaged([](auto& b) { b[3] = 'x'; }), true},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10), true},
        {"colour table cut", std::vector<uint8_t>(good.begin(), good.begin() + 20), true},
        {"huge screen", damaged([&](auto& b) { setWord(b, 6, 0xFFFF), setWord(b, 8, 0xFFFF); }), true},
        {"zero screen", damaged([&](auto& b) { setWord(b, 6, 0), setWord(b, 8, 0); }), false},  // the frame's size
        {"huge frame", damaged([&](auto& b) { setWord(b, descriptor + 5, 0xFFFF), setWord(b, descriptor + 7, 0xFFFF); }),
         false},
        {"frame off the screen", damaged([&](auto& b) { setWord(b, descriptor + 1, 0xFFF0); }), false},
        {"code size 0", damaged([&](auto& b) { b[lzw] = 0; }), false},
        {"code size 12", damaged([&](auto& b) { b[lzw] = 12; }), false},
        {"pixels cut", std::vector<uint8_t>(good.begin(), good.end() - 8), false},
        {"noise", noise, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is named by the case's index in the table, since the case names contain spaces.
        const std::string name = std::string("bad-") + std::to_string(&c - cases) + ".gif";
        {
            // The inner block closes the stream, so the bytes are on disk before the plug-in opens
            // the file.
            std::ofstream out(folder + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        }
        int32_t width = -1, height = -1;
        const bool sized = plugin.imageSize(w(folder + "/" + name), -1, width, height);
        om::RefPtr<ilImage> picture = read(name);
        // Here all three ways into the reader, the size query, the flat read and the info read,
        // must refuse the file.
        if (c.mustRefuse) {
            EXPECT_FALSE(sized);
            EXPECT_FALSE(picture);
            omImageFileDescriptor d;
            d.fileName = w(folder + "/" + name);
            omImageFileInfo info;
            EXPECT_FALSE(plugin.readInfo(d, info));
        } else if (picture) {
            // A null picture passes as well. What must not happen is a picture of another size
            // than 20 x 10, for instance one that took a damaged frame width of 65535.
            EXPECT_EQ(picture->getWidth(), 20);
            EXPECT_EQ(picture->getHeight(), 10);
        }
    }
}

}  // namespace
