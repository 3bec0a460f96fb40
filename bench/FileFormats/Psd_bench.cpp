// PSD write and read of a 4000 x 3000 document with 20 layers, ours against ImageMagick writing and
// reading the same layers as a PSD (through Magick++ when it is installed, scripts/setup --bench, else
// its convert command), and PackBits encoding and decoding of 4000 x 3000 planes against libtiff's
// PackBits codec (strips written to and read from memory), with memcpy of the same bytes as the limit.
// PsdReadMany/<n>: documents of n small layers read back; the time per layer stays flat when the read
// is linear in the layers.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef QS_HAVE_MAGICKPP
#include <Magick++.h>
#endif

#include "../BenchReport.h"
#include "FileFormats/Framework/tests/FakeDocument.h"
#include "FileFormats/Psd/PsdFile.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

namespace {

// The convert command further down spells this size out as the literal 4000x3000, so a change to
// the width or height has to be made there too.
constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int32_t kLayers = 20;
// Widened before multiplying, because byte counts are built from it: one write covers 21 x
// 12,000,000 x 4 = 1,008,000,000 bytes, and three such iterations would already pass the range of
// 32 bits.
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

// A layer painted over a band of the canvas (about two fifths of it) in soft gradients with noise; the
// rest is transparent. Premultiplied, bottom row first, as the layers hold it.
std::vector<uint8_t> painted(int32_t seed, int32_t& top, int32_t& rows) {
    rows = kHeight * 2 / 5;
    // With 1200 rows the band starts at 0 to 1799 and so always ends inside the 3000 rows. Seed 1
    // starts at row 137, seed 14 at 1918 % 1800 = 118.
    top = (seed * 137) % (kHeight - rows);
    std::vector<uint8_t> pixels(size_t(kWidth) * size_t(rows) * 4);
    uint32_t noise = uint32_t(seed + 1) * 2654435761u;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(size_t(y) * kWidth + size_t(x)) * 4];
            // The alpha changes every 16 pixels, and the set top bit keeps it within 128 to 255.
            // It is therefore never 0, which straightCanvas relies on when it divides by it.
            const uint8_t alpha = uint8_t(((x + seed * 97) >> 4) & 0xFF) | 0x80;
            // The remainder by alpha + 1 keeps each colour at or below its alpha, as premultiplied
            // pixels require. The sums may be reshaped freely as long as this bound stays.
            p[0] = uint8_t(((x * 3 + y + seed) >> 5) % (alpha + 1));
            p[1] = uint8_t((((y * 2) >> 4) + (noise >> 30)) % (alpha + 1));
            p[2] = uint8_t(((x ^ y) >> 6) % (alpha + 1));
            p[3] = alpha;
        }
    }
    return pixels;
}

// Holds what the PSD benchmarks share: the source layers, the flat composite, the plugin and the
// file paths. The layers come and go through holdLayers and releaseLayers, while the composite
// stays, so a write is possible at any time.
struct Document {
    Document() {
        const char* base = std::getenv("TMPDIR");
        folder = std::string(base != nullptr ? base : "/tmp");
        ours = folder + "/qs_bench_ours.psd";
        reference = folder + "/qs_bench_reference.psd";
        composite = new ilKVMemoryImg(kWidth, kHeight, 1, 4, ilUChar, ilInterleaved);
        std::vector<uint8_t> flat(size_t(kPixels) * 4, 200);
        composite->setTile(0, 0, 0, kWidth, kHeight, 1, flat.data(), 0, 0, 0, kWidth, kHeight, 1, nullptr);
        holdLayers();
    }
    ~Document() {
        unlink(ours.c_str());
        unlink(reference.c_str());
    }
    void holdLayers() {
        // Makes the call free while the layers are present, so writeOurs can make it on every
        // timed iteration. After releaseLayers the next call paints all twenty again.
        if (!doc.order().empty()) {
            return;
        }
        for (int32_t k = 0; k < kLayers; ++k) {
            int32_t top = 0, rows = 0;
            const std::vector<uint8_t> pixels = painted(k, top, rows);
            ilPixel transparent;
            om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
            // The source tile is given the same origin as the target, (0, top), so the first row
            // of the buffer lands on canvas row top and nothing outside the band is set.
            image->setTile(0, top, 0, kWidth, rows, 1, pixels.data(), 0, top, 0, kWidth, rows, 1, nullptr);
            doc.node(doc.addLayer(image)).name = omString::IString(("Layer " + std::to_string(k + 1)).c_str(),
                                                                   omString::kUTF8Encoding);
        }
    }
    // Held while a read is timed, the layers and the read's would pass the page cache's budget.
    void releaseLayers() { doc.RemoveAllLayers(0); }

    // Restores released layers before writing. If that happens inside a timed loop, the first
    // iteration also pays for painting them. The descriptor carries only the composite, the path
    // and the format; the layers are not passed through it.
    bool writeOurs() {
        holdLayers();
        omImageFileDescriptor out;
        out.setImage(composite.get());
        out.fileName = omString::IString(ours.c_str(), omString::kUTF8Encoding);
        out.formatTag = omString::CString("PSD");
        out.layerStack = 0;
        return plugin->write(out);
    }

    FakeDocument doc;
    om::RefPtr<ilKVMemoryImg> composite;
    om::RefPtr<omPsdFileIO> plugin{omPsdFileIO::instance()};
    std::string folder, ours, reference;
};

Document& document() {
    // Built on the first call, which paints every layer and fills the composite. Benchmarks
    // therefore call it before their timed loop starts.
    static Document* d = new Document;
    return *d;
}

// The same layers as the reference writes them: full canvas, straight colours, top row first.
std::vector<uint8_t> straightCanvas(int32_t seed) {
    int32_t top = 0, rows = 0;
    const std::vector<uint8_t> pixels = painted(seed, top, rows);
    // Starts out fully transparent, so the rows outside the painted band need no further work.
    std::vector<uint8_t> canvas(size_t(kPixels) * 4, 0);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* in = &pixels[size_t(y) * kWidth * 4];
        // Turns the bottom-up row into a top-down one. For seed 1 (top 137), band row 0 goes to
        // canvas row 2999 - 137 = 2862 and band row 1199 to 1663.
        uint8_t* out = &canvas[size_t(kHeight - 1 - (top + y)) * kWidth * 4];
        for (int32_t x = 0; x < kWidth; ++x, in += 4, out += 4) {
            const uint32_t a = in[3];
            for (int c = 0; c < 3; ++c) {
                // Divides the alpha out, rounding to nearest by adding half the divisor, with
                // everything doubled to stay in integers. For colour 64 and alpha 128: (64 x 510 +
                // 128) / 256 = 128, from an exact 127.5. Because no colour exceeds its alpha, the
                // result stays within 255.
                out[c] = uint8_t(std::min<uint32_t>(255, (in[c] * 255 * 2 + a) / (2 * a)));
            }
            out[3] = uint8_t(a);
        }
    }
    return canvas;
}

void Write_ours(benchmark::State& state) {
    Document& d = document();
    for (auto _ : state) {
        if (!d.writeOurs()) {
            state.SkipWithError("write failed");
        }
    }
    // Counts the composite and each layer at full canvas size, although a layer's painted band has
    // only 1200 rows. The reference counts the same way, so the two rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * (kLayers + 1) * kPixels * 4);
}

void Read_ours(benchmark::State& state) {
    Document& d = document();
    // Produces the file to be read, outside the timing. The layers can only be released after
    // this, since the write needs them.
    d.writeOurs();
    d.releaseLayers();
    for (auto _ : state) {
        // The target is never handed to the read, yet its order is what gets checked afterwards,
        // so it has to exist before the read starts. A new one for each iteration keeps the layer
        // count at exactly twenty. Setting it up and tearing it down falls within the benchmark's
        // own time.
        FakeDocument target;
        omImageFileDescriptor in;
        in.fileName = omString::IString(d.ours.c_str(), omString::kUTF8Encoding);
        in.layerStack = 0;
        if (!d.plugin->read(in) || target.order().size() != size_t(kLayers)) {
            state.SkipWithError("read failed");
        }
    }
    // Only the layers are counted here, without the composite that the write rate includes: 20 x
    // 48,000,000 bytes for each read.
    state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * kPixels * 4);
}

void ReadMany(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    // Calling document() here also makes sure that the shared Document, with a FakeDocument of its
    // own, is built before the local documents below.
    const std::string path = document().folder + "/qs_bench_many.psd";
    {
        // The scope ends before the reads begin, so the source layers are gone by then and do not
        // add to the memory in use.
        FakeDocument doc;
        for (int32_t k = 0; k < count; ++k) {
            ilPixel transparent;
            om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
            const uint8_t colour[4] = {uint8_t(k), 40, 90, 200};
            // Scatters 4 x 4 squares whose origins stay below 60, so each fits the 64 x 64
            // composite. Layer 10 sits at (70 % 60, 30) = (10, 30).
            image->fillTile((k * 7) % 60, (k * 3) % 60, 0, 4, 4, 1, colour, nullptr, nullptr);
            doc.addLayer(image);
        }
        om::RefPtr<ilKVMemoryImg> composite(new ilKVMemoryImg(64, 64, 1, 4, ilUChar, ilInterleaved));
        omImageFileDescriptor out;
        out.setImage(composite.get());
        out.fileName = omString::IString(path.c_str(), omString::kUTF8Encoding);
        out.formatTag = omString::CString("PSD");
        out.layerStack = 0;
        if (!document().plugin->write(out)) {
            state.SkipWithError("write failed");
            return;
        }
    }
    // Kept apart from the benchmark's own time. The clock starts once the target and descriptor
    // exist and stops before the target is destroyed, so the counter covers just the read and its
    // check.
    double seconds = 0;
    for (auto _ : state) {
        FakeDocument target;
        omImageFileDescriptor in;
        in.fileName = omString::IString(path.c_str(), omString::kUTF8Encoding);
        in.layerStack = 0;
        const auto start = std::chrono::steady_clock::now();
        if (!document().plugin->read(in) || target.order().size() != size_t(count)) {
            state.SkipWithError("read failed");
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    unlink(path.c_str());
    // Seconds to microseconds, shared out over layers and iterations: 0.05 s for one read of 2500
    // layers gives 20 us per layer.
    state.counters["us_per_layer"] = 1e6 * seconds / double(count) / double(state.iterations());
}

// Debian's ImageMagick policy holds the pixel cache to 256 MiB of memory and 1 GiB of disk, less than 21
// layers of 4000 x 3000 need: the reference runs under a policy of its own with room for them.
void raiseMagickLimits(Document& d) {
    // Both reference benchmarks come through here; the flag makes the folder and policy file be
    // written once for each run.
    static bool raised = false;
    if (raised) {
        return;
    }
    raised = true;
    const std::string folder = d.folder + "/qs_bench_magick";
    // The result is not looked at, so a folder left by an earlier run is simply used again.
    mkdir(folder.c_str(), 0700);
    FILE* policy = std::fopen((folder + "/policy.xml").c_str(), "w");
    if (policy != nullptr) {
        std::fputs("<policymap>\n"
                   "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
                   "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
                   "  <policy domain=\"resource\" name=\"area\" value=\"16GP\"/>\n"
                   "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
                   "</policymap>\n",
                   policy);
        std::fclose(policy);
    }
    // Replaces any value already set. It has to happen before Magick++ is initialised in this
    // process, and commands started with std::system inherit it.
    setenv("MAGICK_CONFIGURE_PATH", folder.c_str(), 1);
}

#ifdef QS_HAVE_MAGICKPP
std::vector<Magick::Image> magickLayers() {
    raiseMagickLimits(document());
    // The comma expression in a static initialiser runs InitializeMagick exactly once however
    // often the layers are built, and after the policy path has been set.
    static const bool initialised = (Magick::InitializeMagick(nullptr), true);
    (void)initialised;
    std::vector<Magick::Image> images;
    std::vector<uint8_t> flat(size_t(kPixels) * 4, 200);
    // The flat composite goes first because the first image of a PSD sequence is the merged
    // picture and the following ones are its layers. It matches the composite of our own write,
    // with every channel at 200.
    images.emplace_back(kWidth, kHeight, "RGBA", Magick::CharPixel, flat.data());
    for (int32_t k = 0; k < kLayers; ++k) {
        const std::vector<uint8_t> canvas = straightCanvas(k);
        images.emplace_back(kWidth, kHeight, "RGBA", Magick::CharPixel, canvas.data());
    }
    for (Magick::Image& image : images) {
        // Asks for run-length compression and 8-bit samples on every image. Without the depth, a
        // build of the library with 16-bit quanta could write wider samples and the comparison
        // would be uneven.
        image.compressType(Magick::RLECompression);
        image.depth(8);
    }
    return images;
}

void Write_reference(benchmark::State& state) {
    Document& d = document();
    // Frees our twenty layers before the library allocates 21 full canvases of its own.
    d.releaseLayers();
    std::vector<Magick::Image> images = magickLayers();
    for (auto _ : state) {
        // The last argument joins all the images into one file instead of writing one file for
        // each.
        Magick::writeImages(images.begin(), images.end(), "psd:" + d.reference, true);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (kLayers + 1) * kPixels * 4);
}

void Read_reference(benchmark::State& state) {
    Document& d = document();
    d.releaseLayers();
    {
        // The scope drops the source images before the timed reads, so that they do not hold
        // memory while the same amount is read back.
        std::vector<Magick::Image> images = magickLayers();
        Magick::writeImages(images.begin(), images.end(), "psd:" + d.reference, true);
    }
    for (auto _ : state) {
        std::vector<Magick::Image> read;
        Magick::readImages(&read, "psd:" + d.reference);
        // The merged picture comes back as an image of its own, hence 21 rather than 20.
        if (read.size() != size_t(kLayers + 1)) {
            state.SkipWithError("ImageMagick read a different number of layers");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * kPixels * 4);
}
#else
// Without Magick++ the convert command writes the same layers from raw files (its own reading of them
// included) and reads the file back into nothing.
std::string convertCommand(Document& d, std::vector<std::string>& raws) {
    raiseMagickLimits(d);
    // Raw RGBA files have no header, so size and depth must be stated, and ahead of the inputs
    // they apply to.
    std::string command = "/usr/bin/convert -size 4000x3000 -depth 8";
    // Starts at -1 for the flat composite, so that it becomes file 0 and the first input; layers 0
    // to 19 become files 1 to 20. Each file takes 48,000,000 bytes, about 1 GB of temporary space
    // together.
    for (int32_t k = -1; k < kLayers; ++k) {
        const std::string raw = d.folder + "/qs_bench_" + std::to_string(k + 1) + ".rgba";
        const std::vector<uint8_t> canvas = k < 0 ? std::vector<uint8_t>(size_t(kPixels) * 4, 200) : straightCanvas(k);
        FILE* file = std::fopen(raw.c_str(), "wb");
        std::fwrite(canvas.data(), 1, canvas.size(), file);
        std::fclose(file);
        command += " rgba:" + raw;
        // Handed back to the caller, who deletes the files once the command no longer needs them.
        raws.push_back(raw);
    }
    return command + " -compress RLE psd:" + d.reference;
}

void Write_reference(benchmark::State& state) {
    Document& d = document();
    if (access("/usr/bin/convert", X_OK) != 0) {
        state.SkipWithError("no ImageMagick");
        return;
    }
    d.releaseLayers();
    std::vector<std::string> raws;
    const std::string command = convertCommand(d, raws);
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
        }
    }
    // Every iteration reads the raw files again, so they can go only after the loop.
    for (const std::string& raw : raws) {
        unlink(raw.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (kLayers + 1) * kPixels * 4);
}

void Read_reference(benchmark::State& state) {
    Document& d = document();
    if (access("/usr/bin/convert", X_OK) != 0) {
        state.SkipWithError("no ImageMagick");
        return;
    }
    d.releaseLayers();
    std::vector<std::string> raws;
    std::system(convertCommand(d, raws).c_str());
    // The raw files served only to make the PSD; the timed command reads that PSD alone.
    for (const std::string& raw : raws) {
        unlink(raw.c_str());
    }
    // The null: output discards the result, so the time covers starting the process and reading
    // the file, with no encoding.
    const std::string command = "/usr/bin/convert psd:" + d.reference + " null:";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("convert failed");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLayers * kPixels * 4);
}
#endif

// ---- PackBits ----------------------------------------------------------------------------------------------

// One 8-bit plane of the kind: 0 painted (gradients with noise, as a layer's colour channel), 1 flat
// (mostly transparent alpha), 2 noise (incompressible).
const std::vector<uint8_t>& plane(int kind) {
    // Each plane is filled on its first request and kept, so encode and decode runs get identical
    // bytes. The kind is used as an index and must be 0, 1 or 2.
    static std::vector<uint8_t> planes[3];
    std::vector<uint8_t>& p = planes[kind];
    if (p.empty()) {
        p.resize(size_t(kPixels));
        uint32_t noise = 12345;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                uint8_t& v = p[size_t(y) * kWidth + size_t(x)];
                // Painted: a slow ramp plus one noise bit, so neighbours often differ by 1 and
                // runs break up; at x 0, y 64 the value is 2 or 3. Flat: rows 1001 to 1499 are 255
                // and the others 0. Noise: the top byte of the generator, since the low bits of
                // such a generator repeat after short periods.
                v = kind == 0   ? uint8_t(((x * 3 + y) >> 5) + ((noise >> 30) & 1))
                    : kind == 1 ? uint8_t(y > kHeight / 3 && y < kHeight / 2 ? 255 : 0)
                                : uint8_t(noise >> 24);
            }
        }
    }
    return p;
}

// Indexed by the same benchmark argument as plane, so the order must follow its kinds.
const char* kKindNames[3] = {"painted", "flat", "noise"};

// Our encoding of the plane, row by row, into one buffer; the row lengths beside it.
size_t encodeOurs(const std::vector<uint8_t>& source, std::vector<uint8_t>& out, std::vector<uint16_t>& counts) {
    // Reserves 8002 bytes for each row, 24,006,000 in all. Rows are packed without gaps, so
    // however little the earlier ones shrink, a full 8002 bytes remain for the next. Later calls
    // with the same vectors find the size already right and allocate nothing.
    out.resize(size_t(kHeight) * (2 * kWidth + 2));
    counts.resize(kHeight);
    size_t at = 0;
    for (int32_t y = 0; y < kHeight; ++y) {
        const int64_t n = hlvn::libPSD::encodePackBits(source.data() + size_t(y) * kWidth, kWidth, out.data() + at,
                                                       2 * kWidth + 2);
        // The row capacity of 8002 fits well within 16 bits. The lengths are the only record of
        // where a row ends, and the decoder needs them to find the next.
        counts[size_t(y)] = uint16_t(n);
        at += size_t(n);
    }
    return at;
}

void Encode_ours(benchmark::State& state) {
    const std::vector<uint8_t>& source = plane(int(state.range(0)));
    std::vector<uint8_t> out;
    std::vector<uint16_t> counts;
    size_t size = 0;
    for (auto _ : state) {
        size = encodeOurs(source, out, counts);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(kKindNames[state.range(0)]);
    // Encoded size over plain size: 3,000,000 bytes for the 12,000,000 of a plane would show as
    // 0.25. Lower is smaller.
    state.counters["ratio"] = double(size) / double(kPixels);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}

void Decode_ours(benchmark::State& state) {
    const std::vector<uint8_t>& source = plane(int(state.range(0)));
    std::vector<uint8_t> packed;
    std::vector<uint16_t> counts;
    // Encoding happens once and untimed; the loop then only decodes.
    encodeOurs(source, packed, counts);
    std::vector<uint8_t> out(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        size_t in = 0;
        size_t produced = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            // Input and output advance separately: the input by the stored row length, the output
            // by what was actually decoded. The space passed on shrinks to match, so the limit is
            // always the end of the plane.
            produced += hlvn::libPSD::decodePackBits(packed.data() + in, counts[size_t(y)], out.data() + produced,
                                                     out.size() - produced);
            in += counts[size_t(y)];
        }
        if (produced != size_t(kPixels)) {
            state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}

// A TIFF in memory for libtiff's codec.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // One position serves read, write and seek, as with an ordinary file. It may lie beyond the
    // end of the bytes.
    toff_t position = 0;
    static tmsize_t read(thandle_t h, void* data, tmsize_t n) {
        MemoryFile& f = *static_cast<MemoryFile*>(h);
        const tmsize_t left = tmsize_t(f.bytes.size()) - tmsize_t(f.position);
        // Cuts the request to what is left, and to 0 when the position is past the end. With 100
        // bytes and position 90, a request for 20 yields 10; at position 120 it yields none.
        const tmsize_t count = std::max<tmsize_t>(0, std::min(n, left));
        std::memcpy(data, f.bytes.data() + f.position, size_t(count));
        f.position += toff_t(count);
        return count;
    }
    static tmsize_t write(thandle_t h, void* data, tmsize_t n) {
        MemoryFile& f = *static_cast<MemoryFile*>(h);
        // Grows only when the write passes the end, filling any gap left by a seek with zeros.
        // Writes further back overwrite in place, which libtiff needs for filling in the directory
        // offset in the header.
        if (f.position + toff_t(n) > f.bytes.size()) {
            f.bytes.resize(size_t(f.position) + size_t(n));
        }
        std::memcpy(f.bytes.data() + f.position, data, size_t(n));
        f.position += toff_t(n);
        return n;
    }
    static toff_t seek(thandle_t h, toff_t offset, int whence) {
        MemoryFile& f = *static_cast<MemoryFile*>(h);
        f.position = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f.position + offset : f.bytes.size() + offset;
        return f.position;
    }
    // Releases nothing, so the bytes outlive TIFFClose and can be opened again for reading.
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
    // Returning 0 says that the file cannot be mapped, so libtiff fetches the data through the
    // read callback.
    static int map(thandle_t, void**, toff_t*) { return 0; }
    static void unmap(thandle_t, void*, toff_t) {}
    TIFF* open(const char* mode) {
        position = 0;
        // The handle is this object's address, so the MemoryFile must stay alive and in place
        // until TIFFClose.
        return TIFFClientOpen("memory", mode, this, read, write, seek, close, size, map, unmap);
    }
};

// The plane as one PackBits strip of a one-channel TIFF page.
void writeReference(MemoryFile& file, const std::vector<uint8_t>& source) {
    // Clearing keeps the vector's capacity, so repeated writes reuse the memory reserved by the
    // caller.
    file.bytes.clear();
    TIFF* tiff = file.open("w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    // All 3000 rows go into a single strip, which is why one call for strip 0 can write or read
    // the whole plane.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(kHeight));
    TIFFWriteEncodedStrip(tiff, 0, const_cast<uint8_t*>(source.data()), tmsize_t(source.size()));
    // Closing also writes out the directory, without which the strip could not be found on
    // reading.
    TIFFClose(tiff);
}

void Encode_reference(benchmark::State& state) {
    const std::vector<uint8_t>& source = plane(int(state.range(0)));
    MemoryFile file;
    file.bytes.reserve(size_t(kPixels) * 2);
    for (auto _ : state) {
        // The timing takes in opening, the directory and copying through the write callback as
        // well as the encoding itself.
        writeReference(file, source);
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}

void Decode_reference(benchmark::State& state) {
    const std::vector<uint8_t>& source = plane(int(state.range(0)));
    MemoryFile file;
    writeReference(file, source);
    std::vector<uint8_t> out(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        TIFF* tiff = file.open("r");
        if (TIFFReadEncodedStrip(tiff, 0, out.data(), tmsize_t(out.size())) != tmsize_t(kPixels)) {
            state.SkipWithError("decode failed");
        }
        TIFFClose(tiff);
        benchmark::DoNotOptimize(out.data());
    }
    // Compared after the loop, so that checking all twelve million bytes does not count towards
    // the decoding time.
    if (out != source) {
        state.SkipWithError("libtiff decoded other bytes");
    }
    state.SetLabel(kKindNames[state.range(0)]);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}

void Memcpy_limit(benchmark::State& state) {
    // One plane is enough here, since the speed of a plain copy does not depend on the values
    // copied.
    const std::vector<uint8_t>& source = plane(0);
    std::vector<uint8_t> out(source.size());
    for (auto _ : state) {
        std::memcpy(out.data(), source.data(), source.size());
        // Keeps the compiler from dropping a copy whose result is never read.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels);
}

}  // namespace

// Runs follow this order by default. The write of our own comes before the benchmarks that release
// the layers, so its first iteration finds them already painted.
BENCHMARK(Write_ours)->Name("PsdWrite/ours")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
// Real time matters when convert does the work: its processor time belongs to a child process and
// would be missing from this process's own count.
BENCHMARK(Write_reference)->Name("PsdWrite/reference")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Read_ours)->Name("PsdRead/ours")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(Read_reference)->Name("PsdRead/reference")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
// The counts double at each step, so a linear read doubles its total time too while us_per_layer
// stays level.
BENCHMARK(ReadMany)->Name("PsdReadMany")->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// The range 0 to 2 runs each plane kind once: painted, flat and noise.
BENCHMARK(Encode_ours)->Name("PackBitsEncode/ours")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Encode_reference)->Name("PackBitsEncode/reference")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Decode_ours)->Name("PackBitsDecode/ours")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Decode_reference)->Name("PackBitsDecode/reference")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Memcpy_limit)->Name("PackBits/memcpy")->Unit(benchmark::kMillisecond)->UseRealTime();

QS_BENCHMARK_MAIN_WITH_RATIOS();
