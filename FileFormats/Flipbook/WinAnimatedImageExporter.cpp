/*
 * Collects the pictures of an animation as palette frames in memory and writes them out as one GIF
 * when the export ends. addFrame turns an image into straight RGB, quantise gives it a palette of
 * at most 256 colours, and repeatFrame merely lengthens the delay of the picture shown last. The
 * calls go open, begin, then addFrame and repeatFrame, then finish, which writes the file and
 * clears the state. Nothing reaches the disk before finish, so memory grows by one index byte per
 * pixel for each stored frame.
 */
#include "FileFormats/Flipbook/WinAnimatedImageExporter.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "Base/FileModes.h"
#include "FileFormats/Framework/GdiPlusStartup.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

// Shared between writeFile and the giflib callback through UserData. The failed flag stays set, so
// writeFile can still see a lost write after giflib has closed its record.
struct Output {
    int fd = -1;
    bool failed = false;
};

// giflib takes any return value other than count as a failed write. A short write is continued
// from where it stopped: of 1000 bytes with 600 taken, the next round offers the last 400. After
// one failure each later call returns 0 without touching the descriptor.
int writeBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<Output*>(gif->UserData);
    int done = 0;
    while (!out->failed && done < count) {
        const ssize_t n = ::write(out->fd, bytes + done, size_t(count - done));
        // A signal that arrives before anything is written is no error; the same bytes are offered
        // again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            out->failed = true;
            return 0;
        }
        done += int(n);
    }
    return out->failed ? 0 : count;
}

// Bits of a colour table that holds count entries (2 to 256, a power of two).
int tableBits(size_t count) {
    int bits = 1;
    while ((size_t(1) << bits) < count) {
        ++bits;
    }
    return bits;
}

// The distinct colours of a picture with their pixel counts.
struct Bin {
    uint8_t c[3];
    uint32_t count;
};

// A box of bins for the median cut, with its population-weighted spread.
struct Box {
    size_t begin, end;
    double error = 0;  // the sum of squared distances of its pixels from their mean
    int axis = 0;      // the axis of the largest spread
};

// Needs one pass, since the squared distances from the mean equal the sum of squares minus the
// squared sum over n. With value 10 counted three times and 20 once: n is 4, the sum 50, the
// squares 700, and the spread 700 - 2500 / 4 = 75.
void measure(const std::vector<Bin>& bins, Box& box) {
    double n = 0, sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i) {
        const double w = bins[i].count;
        n += w;
        for (int k = 0; k < 3; ++k) {
            sum[k] += w * bins[i].c[k];
            squares[k] += w * double(bins[i].c[k]) * bins[i].c[k];
        }
    }
    double best = -1;
    box.error = 0;
    for (int k = 0; k < 3; ++k) {
        const double spread = n > 0 ? squares[k] - sum[k] * sum[k] / n : 0;
        box.error += spread;
        if (spread > best) {
            best = spread;
            box.axis = k;
        }
    }
    if (box.end - box.begin < 2) {
        // Rounding in the subtraction could leave a tiny positive error here, and the splitting
        // loop would then pick a box that has nothing to divide.
        box.error = 0;  // a single colour cannot be split
    }
}

// The palette for more than 256 colours: a median cut that always splits the box of the largest squared
// error along its widest axis at the pixel median, then a few rounds of moving each entry to the mean of
// the colours nearest to it. 8 bits per channel throughout (giflib's reduction works on 5).
std::vector<std::array<double, 3>> reducedPalette(std::vector<Bin>& bins, size_t entries) {
    // Boxes are ranges of bins that together cover the whole array without overlap. Sorting inside
    // one box therefore leaves the contents of the others alone.
    std::vector<Box> boxes{Box{0, bins.size()}};
    measure(bins, boxes[0]);
    while (boxes.size() < entries) {
        size_t pick = 0;
        for (size_t k = 1; k < boxes.size(); ++k) {
            if (boxes[k].error > boxes[pick].error) {
                pick = k;
            }
        }
        Box box = boxes[pick];
        // The largest error is zero, so no box can be split further and the palette stays shorter
        // than asked.
        if (box.error <= 0) {
            break;
        }
        const int axis = box.axis;
        std::sort(bins.begin() + ptrdiff_t(box.begin), bins.begin() + ptrdiff_t(box.end),
                  [axis](const Bin& a, const Bin& b) { return a.c[axis] < b.c[axis]; });
        uint64_t total = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            total += bins[i].count;
        }
        uint64_t running = 0;
        // The cut leaves at least one bin on each side, as the loop stops before the last bin.
        // Counts 5, 1, 1, 1 cut after the first bin (2 * 5 >= 8); counts 1, 1, 6 never reach half
        // within the loop and cut after the second.
        size_t cut = box.begin + 1;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            running += bins[i].count;
            cut = i + 1;
            if (2 * running >= total) {
                break;
            }
        }
        Box low{box.begin, cut}, high{cut, box.end};
        measure(bins, low);
        measure(bins, high);
        boxes[pick] = low;
        boxes.push_back(high);
    }
    std::vector<std::array<double, 3>> palette;
    for (const Box& box : boxes) {
        double n = 0, sum[3] = {0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i) {
            n += bins[i].count;
            for (int k = 0; k < 3; ++k) {
                sum[k] += double(bins[i].count) * bins[i].c[k];
            }
        }
        // No box is empty, given that bins is not, so n is above zero.
        palette.push_back({sum[0] / n, sum[1] / n, sum[2] / n});
    }
    return palette;
}

// The entry nearest to a colour (squared distance).
size_t nearest(const std::vector<std::array<int32_t, 3>>& palette, const uint8_t* c) {
    size_t best = 0;
    int32_t bestDistance = INT32_MAX;
    for (size_t k = 0; k < palette.size(); ++k) {
        const int32_t dr = palette[k][0] - c[0], dg = palette[k][1] - c[1], db = palette[k][2] - c[2];
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// One picture's colours: exactly when it has at most 256, else reduced to 256.
bool quantise(const std::vector<uint8_t>& rgb, size_t count, omWinAnimatedImageExporter::Frame& frame) {
    frame.indices.assign(count, 0);
    std::unordered_map<uint32_t, uint32_t> histogram;
    histogram.reserve(1024);
    for (size_t i = 0; i < count; ++i) {
        // The three channels are packed into one key, so colour (1, 2, 3) becomes 0x010203. The
        // lambda below must pack in the same way, or the final lookup would miss.
        const uint32_t c = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
        ++histogram[c];
    }
    std::vector<Bin> bins;
    bins.reserve(histogram.size());
    for (const auto& [c, n] : histogram) {
        bins.push_back(Bin{{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}, n});
    }
    std::unordered_map<uint32_t, uint8_t> index;
    index.reserve(bins.size());
    auto key = [](const uint8_t* c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; };
    if (bins.size() <= 256) {
        for (const Bin& bin : bins) {
            // The entry number is taken before the colour is appended: the first colour gets 0 and
            // a 256th gets 255, which still fits in a byte.
            index[key(bin.c)] = uint8_t(frame.palette.size() / 3);
            frame.palette.insert(frame.palette.end(), bin.c, bin.c + 3);
        }
    } else {
        const std::vector<std::array<double, 3>> means = reducedPalette(bins, 256);
        std::vector<std::array<int32_t, 3>> palette(means.size());
        // Rounds the means to whole channel values, so that nearest compares against exactly the
        // colours that will be stored in the file.
        auto settle = [&](const std::vector<std::array<double, 3>>& from) {
            for (size_t k = 0; k < from.size(); ++k) {
                for (int c = 0; c < 3; ++c) {
                    palette[k][size_t(c)] = int32_t(std::clamp(std::lround(from[k][size_t(c)]), 0L, 255L));
                }
            }
        };
        settle(means);
        std::vector<size_t> assigned(bins.size());
        // Four assignments with three moves between them. Ending on an assignment keeps the
        // indices in step with the palette; a move after it could leave colours pointing at an
        // entry that is no longer their nearest.
        for (int round = 0; round < 4; ++round) {
            std::vector<std::array<double, 3>> sums(palette.size(), {0, 0, 0});
            std::vector<double> weights(palette.size(), 0);
            for (size_t i = 0; i < bins.size(); ++i) {
                const size_t k = nearest(palette, bins[i].c);
                assigned[i] = k;
                weights[k] += bins[i].count;
                for (int c = 0; c < 3; ++c) {
                    sums[k][size_t(c)] += double(bins[i].count) * bins[i].c[c];
                }
            }
            if (round == 3) {
                break;  // the last assignment is to the palette as it stands
            }
            std::vector<std::array<double, 3>> next(palette.size());
            for (size_t k = 0; k < palette.size(); ++k) {
                for (int c = 0; c < 3; ++c) {
                    // An entry that attracted no colour keeps its place, which also avoids a
                    // division by zero.
                    next[k][size_t(c)] = weights[k] > 0 ? sums[k][size_t(c)] / weights[k] : palette[k][size_t(c)];
                }
            }
            settle(next);
        }
        for (const auto& entry : palette) {
            for (int c = 0; c < 3; ++c) {
                frame.palette.push_back(uint8_t(entry[size_t(c)]));
            }
        }
        for (size_t i = 0; i < bins.size(); ++i) {
            // The bins have kept their order since reducedPalette sorted them, so assigned[i]
            // still belongs to bins[i].
            index[key(bins[i].c)] = uint8_t(assigned[i]);
        }
    }
    for (size_t i = 0; i < count; ++i) {
        frame.indices[i] = index[key(&rgb[i * 3])];
    }
    return true;
}

}  // namespace

omWinAnimatedImageExporter* omWinAnimatedImageExporter::instance() {
    static omWinAnimatedImageExporter* exporter = new omWinAnimatedImageExporter;
    return exporter;
}

bool omWinAnimatedImageExporter::open(const omString::IString& path, const omImageSizeRecord& size,
                                      int32_t framesPerSecond, int32_t frameCount) {
    omAnimatedImageExporter::open(path, size, framesPerSecond, frameCount);
    // Pictures left from an earlier export make open fail until finish has released them.
    if (m_hasFirstFrame || !m_frames.empty()) {
        return false;  // an export that never finished still holds its pictures
    }
    m_delays.clear();
    m_hasFirstFrame = false;
    m_openDelay = 0;
    m_appendedDelays = 0;
    // A GIF stores its width and height in 16 bits, hence the limit of 65535. The frame rate must
    // be positive because the delays divide by it.
    return framesPerSecond > 0 && size.width >= 1 && size.height >= 1 && size.width <= 65535 &&
           size.height <= 65535;
}

bool omWinAnimatedImageExporter::begin() {
    markStarted();
    return acquireGdiPlus();
}

// Turns the open delay into hundredths of a second, dropping the fraction after the repeats are
// summed. At 8 frames per second one frame gives 12 (from 12.5), but a picture held for two gives
// 25, not 24.
void omWinAnimatedImageExporter::closeDelay() {
    m_delays.push_back(int32_t(m_openDelay * 100.0f));
    std::printf("appending %d \n", m_appendedDelays);
    std::fflush(stdout);
    ++m_appendedDelays;
}

bool omWinAnimatedImageExporter::addFrame(ilImage* image) {
    if (image == nullptr || !isStarted()) {
        return false;
    }
    // The delay of the previous picture is known only now, since repeatFrame could lengthen it
    // until the next picture came.
    if (m_hasFirstFrame) {
        closeDelay();
    }
    m_openDelay = 1.0f / float(m_fps);
    return storeBitmap(image);
}

bool omWinAnimatedImageExporter::repeatFrame() {
    if (!isStarted()) {
        return false;
    }
    m_openDelay += 1.0f / float(m_fps);
    return true;
}

// Accepts an image only with four channels and the exact size given to open; anything else fails
// before a frame is stored.
bool omWinAnimatedImageExporter::storeBitmap(ilImage* image) {
    const int32_t w = width(), h = height();
    if (image->validate() != 0 || image->size.c != 4 || image->getWidth() != w || image->getHeight() != h) {
        return false;
    }
    const size_t count = size_t(w) * size_t(h);
    std::vector<uint8_t> pixels(count * 4);
    if (image->getTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr) != 0) {
        return false;
    }
    // Premultiplied pixels, bottom row first, to straight colours with the top row first.
    std::vector<uint8_t> rgb(count * 3);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* p = pixels.data() + size_t(h - 1 - y) * size_t(w) * 4;
        uint8_t* out = rgb.data() + size_t(y) * size_t(w) * 3;
        for (int32_t x = 0; x < w; ++x, p += 4, out += 3) {
            const unsigned a = p[3];
            for (int k = 0; k < 3; ++k) {
                // Rounded division undoes the premultiplication: value 64 at alpha 128 gives
                // (16320 + 64) / 128 = 128. Alpha 0 is copied as it is, because it cannot be a
                // divisor, and the minimum caps a value that exceeds its alpha.
                out[k] = a == 255 || a == 0 ? p[k] : uint8_t(std::min(255u, (p[k] * 255u + a / 2) / a));
            }
        }
    }
    Frame frame;
    if (!quantise(rgb, count, frame)) {
        return false;
    }
    m_frames.push_back(std::move(frame));
    m_hasFirstFrame = true;
    return true;
}

bool omWinAnimatedImageExporter::finish() {
    // The last picture has no successor to close its delay, so it is closed here. An export of one
    // single picture gets no delay at all.
    if (m_frames.size() > 1) {
        closeDelay();
    }
    // An export without pictures succeeds and leaves the target untouched. The file must be
    // written before release, which drops the frames.
    const bool written = m_frames.empty() || writeFile();
    release();
    releaseGdiPlus();
    markFinished();
    return written;
}

// The exporter lives as long as the process, so the frame storage is handed back here. Clearing
// m_hasFirstFrame and m_frames is also what lets the next open succeed.
void omWinAnimatedImageExporter::release() {
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_delays.clear();
    m_hasFirstFrame = false;
}

bool omWinAnimatedImageExporter::writeFile() {
    const std::string target = m_path.asUTF8();
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // The temporary lies in the target's folder so that rename stays within one file system and
    // replaces the target in one step. For out/a.gif the pattern is out/.a.gif.XXXXXX, and
    // mkostemp writes the name it chose into this same string.
    std::string temporary = folder + "/." + name + ".XXXXXX";
    Output output;
    output.fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (output.fd < 0) {
        return false;
    }
    if (!omApplyTargetFileMode(output.fd, target)) {
        ::close(output.fd);
        unlink(temporary.c_str());
        return false;
    }
    int error = 0;
    GifFileType* gif = EGifOpen(&output, writeBytes, &error);
    bool ok = gif != nullptr;
    if (ok) {
        // The version has to be set before the screen description, which writes the file's
        // signature. The extension blocks used below belong to GIF89a.
        EGifSetGifVersion(gif, true);
        // There is no global colour table, as each frame brings its own.
        ok = EGifPutScreenDesc(gif, width(), height(), 8, 0, nullptr) == GIF_OK;
    }
    if (ok && m_loopCount == 0) {
        // NETSCAPE2.0: sub-block 1 with the loop count, 0 for endless.
        const GifByteType loop[3] = {1, GifByteType(m_loopCount & 0xFF), GifByteType(m_loopCount >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (size_t i = 0; ok && i < m_frames.size(); ++i) {
        const Frame& frame = m_frames[i];
        if (i < m_delays.size()) {
            GraphicsControlBlock control{};
            // Each frame is opaque and covers the whole screen, so it simply paints over the one
            // before it.
            control.DisposalMode = DISPOSE_DO_NOT;
            control.UserInputFlag = false;
            // The delay field has 16 bits; a picture held longer than 655.35 seconds is capped
            // there.
            control.DelayTime = std::min(m_delays[i], 65535);
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
        }
        const size_t entries = frame.palette.size() / 3;
        // giflib needs a table size that is a power of two. Five colours get 3 bits and a table of
        // 8 whose last three entries stay black; a single colour still gets a table of 2.
        const int bits = tableBits(std::max<size_t>(entries, 2));
        std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
        for (size_t k = 0; k < entries; ++k) {
            colours[k] = GifColorType{frame.palette[k * 3], frame.palette[k * 3 + 1], frame.palette[k * 3 + 2]};
        }
        ColorMapObject* map = ok ? GifMakeMapObject(1 << bits, colours.data()) : nullptr;
        ok = map != nullptr && EGifPutImageDesc(gif, 0, 0, width(), height(), false, map) == GIF_OK;
        for (int32_t y = 0; ok && y < height(); ++y) {
            ok = EGifPutLine(gif, const_cast<GifByteType*>(frame.indices.data()) + size_t(y) * size_t(width()),
                             width()) == GIF_OK;
        }
        // giflib keeps its own copy of the map, so this one is freed in each round. After a
        // failure it is null, which the call accepts.
        GifFreeMapObject(map);
    }
    // Closing writes the trailer and frees the file record.
    if (gif != nullptr) {
        // The close stands left of ok so that it runs after an earlier failure too; swapped, the
        // record would leak.
        ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    }
    // The data is forced to disk before the rename, so that the target's name is not given to a
    // file whose contents have not arrived.
    ok = ok && !output.failed && fsync(output.fd) == 0;
    ok = ::close(output.fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
