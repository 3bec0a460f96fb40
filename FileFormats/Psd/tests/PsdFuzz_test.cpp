// Damaged copies of valid PSD and Photoshop TIFF files (flipped bytes, overwritten length fields,
// truncations) go through every reader: none may crash, hang or ask for an allocation past a cap however
// large the file's numbers claim its contents are. The run is bounded to a few seconds; set
// QS_PSD_FUZZ_SECONDS for a longer one by hand.
//
// This file replaces the global allocation functions to see the largest single request.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>

#include <tiffio.h>
#include <zlib.h>

#include "Base/tests/ReplacedAllocation.h"
#include "FileFormats/Framework/tests/FakeDocument.h"
#include "FileFormats/Psd/PhotoshopFileImporter.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PsdTestSupport.h"

namespace {

std::atomic<size_t> g_largest{0};

}  // namespace

void* replacedAllocate(std::size_t size) noexcept {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    return std::malloc(size == 0 ? 1 : size);
}

void replacedRelease(void* pointer) noexcept {
    std::free(pointer);
}

namespace {

using namespace psdtest;

// No single request of the readers may pass this for files of a few kilobytes.
constexpr size_t kAllocationCap = size_t(64) << 20;

omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// The valid files the damage starts from: one of our PSDs (groups, layers, PackBits), a hand-made one with
// zip channels and a merged image, one without layers, and one of our Photoshop TIFFs.
struct Seeds {
    std::vector<std::string> psd;
    std::string tiff;
    size_t documentStart = 0;   // the Photoshop document data inside the TIFF
    size_t documentLength = 0;
};

Seeds makeSeeds(FakeDocument& doc, const TempFolder& folder) {
    Seeds seeds;
    ilPixel transparent;
    auto layer = [&](int32_t x, int32_t y, int32_t w, int32_t h, uint8_t value) {
        om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
        std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
        for (size_t k = 0; k < pixels.size(); ++k) {
            pixels[k] = uint8_t(value + (k % 4) * 30 + (k / 64));
        }
        image->setTile(x, y, 0, w, h, 1, pixels.data(), x, y, 0, w, h, 1, nullptr);
        return image;
    };
    doc.addLayer(layer(0, 0, 24, 16, 10));
    const auto group = doc.addGroup(u"Group");
    doc.node(doc.addLayer(layer(3, 2, 9, 7, 90), group)).name = u"Member";
    doc.node(doc.addLayer(layer(5, 5, 12, 6, 150))).opacity = 0.5f;
    om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(24, 16, 1, 4, ilUChar, ilInterleaved));
    omImageFileDescriptor out;
    out.setImage(composite.get());
    out.layerStack = 0;
    om::RefPtr<omPsdFileIO> plugin(omPsdFileIO::instance());
    out.fileName = wide(folder.file("seed.psd"));
    out.formatTag = omString::CString("PSD");
    EXPECT_TRUE(plugin->write(out));
    seeds.psd.push_back(readBytes(folder.file("seed.psd")));
    out.fileName = wide(folder.file("seed.tif"));
    out.formatTag = omString::CString("TIFF");
    EXPECT_TRUE(plugin->write(out));
    seeds.tiff = readBytes(folder.file("seed.tif"));
    if (TIFF* tiff = TIFFOpen(folder.file("seed.tif").c_str(), "r")) {
        uint32_t count = 0;
        void* data = nullptr;
        if (TIFFGetField(tiff, TIFFTAG_IMAGESOURCEDATA, &count, &data) == 1) {
            seeds.documentLength = count;
            seeds.documentStart = seeds.tiff.find(std::string(static_cast<const char*>(data), std::min<size_t>(count, 64)));
        }
        TIFFClose(tiff);
    }

    Document zipped;
    Record r = solidRecord(1, 2, 7, 6, 0, 0, 0, 0, "zip");
    r.channels.clear();
    for (int id = -1; id <= 2; ++id) {
        std::vector<uint8_t> samples(24);
        for (size_t k = 0; k < samples.size(); ++k) {
            samples[k] = uint8_t(k * (id + 3));
        }
        uLongf size = compressBound(24);
        std::vector<uint8_t> packed(size);
        compress(packed.data(), &size, samples.data(), 24);
        packed.resize(size);
        Bytes block;
        block.u16(id == 2 ? 3 : 2).raw(packed);
        r.channels.push_back({int16_t(id), block.data});
    }
    zipped.records = {r};
    seeds.psd.push_back(zipped.build());
    Document flat;
    flat.layerSection = false;
    flat.mergedMethod = 1;
    Bytes rows;
    for (int k = 0; k < 12; ++k) {
        rows.u16(2);
    }
    for (int k = 0; k < 12; ++k) {
        rows.u8(253).u8(uint32_t(k * 20));
    }
    flat.merged = rows.data;
    seeds.psd.push_back(flat.build());
    return seeds;
}

// One damage of a copy: a few flipped bytes, a 32-bit field overwritten with a telling value, or the end
// cut off.
std::string damage(const std::string& seed, std::mt19937& random) {
    std::string bytes = seed;
    static const uint32_t kValues[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu,
                                       30000, 30001, 0x00FFFFFF};
    const int kind = int(random() % 3);
    if (kind == 0) {
        const int flips = 1 + int(random() % 6);
        for (int k = 0; k < flips; ++k) {
            bytes[random() % bytes.size()] ^= char(1 << (random() % 8));
        }
    } else if (kind == 1 && bytes.size() > 4) {
        const size_t at = random() % (bytes.size() - 3);
        const uint32_t value = kValues[random() % std::size(kValues)];
        for (int k = 0; k < 4; ++k) {
            bytes[at + size_t(k)] = char(value >> (24 - 8 * k));
        }
    } else {
        bytes.resize(random() % bytes.size());
    }
    return bytes;
}

// A damaged copy of the Photoshop TIFF: only its Photoshop data is damaged (cut data keeps its place,
// zero-filled), so that the TIFF around it stays readable and the damage reaches the Photoshop readers.
std::string damageTiff(const Seeds& seeds, std::mt19937& random) {
    std::string data = damage(seeds.tiff.substr(seeds.documentStart, seeds.documentLength), random);
    data.resize(seeds.documentLength, '\0');
    std::string bytes = seeds.tiff;
    bytes.replace(seeds.documentStart, seeds.documentLength, data);
    return bytes;
}

TEST(PsdFuzz, DamagedFilesAreReadOrRefusedWithinBounds) {
    FakeDocument doc;
    TempFolder folder;
    const Seeds seeds = makeSeeds(doc, folder);
    ASSERT_EQ(seeds.psd.size(), 3u);
    ASSERT_GT(seeds.documentLength, 100u);
    ASSERT_NE(seeds.documentStart, std::string::npos);
    omPsdFileIO::registerPlugin();
    om::RefPtr<omLayeredTiffIO> tiffReader(omLayeredTiffIO::instance());
    om::RefPtr<omPsdFileIO> psdReader(omPsdFileIO::instance());

    const char* requested = std::getenv("QS_PSD_FUZZ_SECONDS");
    const double seconds = requested != nullptr ? std::atof(requested) : 2.0;
    std::mt19937 random(12345);
    const std::string psdPath = folder.file("damaged.psd");
    const std::string tiffPath = folder.file("damaged.tif");
    g_largest = 0;
    const auto start = std::chrono::steady_clock::now();
    int runs = 0;
    int imported = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds || runs < 60) {
        const bool tiff = runs % 4 == 3;
        const std::string& seed = tiff ? seeds.tiff : seeds.psd[size_t(runs) % seeds.psd.size()];
        const std::string& path = tiff ? tiffPath : psdPath;
        writeBytes(path, tiff ? damageTiff(seeds, random) : damage(seed, random));
        omImageFileDescriptor in;
        in.fileName = wide(path);
        in.layerStack = 0;
        omImageFileInfo info;
        if (tiff) {
            tiffReader->readInfo(in, info);
            imported += tiffReader->readDocument(in) && in.layersLoaded ? 1 : 0;
        } else {
            psdReader->readInfo(in, info);
            imported += psdReader->read(in) ? 1 : 0;
            omImageFileDescriptor flat;
            flat.fileName = in.fileName;
            psdReader->readFlattened(flat);
            int32_t width = 0, height = 0;
            psdReader->imageSize(in.fileName, -1, width, height);
        }
        ++runs;
    }
    EXPECT_LE(g_largest.load(), kAllocationCap);
    // Most damage leaves a readable file: the readers were exercised, not only refusing.
    EXPECT_GT(imported, runs / 10);
    std::printf("%d damaged files, %d imported, largest allocation %zu bytes\n", runs, imported, g_largest.load());
}

}  // namespace
