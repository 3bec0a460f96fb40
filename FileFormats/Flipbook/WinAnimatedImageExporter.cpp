#include "FileFormats/Flipbook/WinAnimatedImageExporter.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "FileFormats/Framework/GdiPlusStartup.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

struct Output {
    int fd = -1;
    bool failed = false;
};

int writeBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<Output*>(gif->UserData);
    int done = 0;
    while (!out->failed && done < count) {
        const ssize_t n = ::write(out->fd, bytes + done, size_t(count - done));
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

// One picture's colours: exactly when it has at most 256, else giflib's median cut.
bool quantise(const std::vector<uint8_t>& rgb, size_t count, omWinAnimatedImageExporter::Frame& frame) {
    frame.indices.assign(count, 0);
    std::unordered_map<uint32_t, uint8_t> exact;
    exact.reserve(512);
    for (size_t i = 0; i < count && exact.size() <= 256; ++i) {
        const uint32_t c = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
        exact.emplace(c, uint8_t(0));
    }
    if (exact.size() <= 256) {
        for (auto& [c, index] : exact) {
            index = uint8_t(frame.palette.size() / 3);
            frame.palette.push_back(uint8_t(c >> 16));
            frame.palette.push_back(uint8_t(c >> 8));
            frame.palette.push_back(uint8_t(c));
        }
        for (size_t i = 0; i < count; ++i) {
            const uint32_t c = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
            frame.indices[i] = exact[c];
        }
        return true;
    }
    std::vector<GifByteType> r(count), g(count), b(count);
    for (size_t i = 0; i < count; ++i) {
        r[i] = rgb[i * 3];
        g[i] = rgb[i * 3 + 1];
        b[i] = rgb[i * 3 + 2];
    }
    int size = 256;
    std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
    // One row of all the pixels: giflib reduces any buffer of width x height colours.
    if (GifQuantizeBuffer(unsigned(count), 1, &size, r.data(), g.data(), b.data(), frame.indices.data(),
                          colours.data()) != GIF_OK) {
        return false;
    }
    for (int i = 0; i < size; ++i) {
        frame.palette.push_back(colours[size_t(i)].Red);
        frame.palette.push_back(colours[size_t(i)].Green);
        frame.palette.push_back(colours[size_t(i)].Blue);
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
    if (m_hasFirstFrame || !m_frames.empty()) {
        return false;  // an export that never finished still holds its pictures
    }
    m_delays.clear();
    m_hasFirstFrame = false;
    m_openDelay = 0;
    m_appendedDelays = 0;
    return framesPerSecond > 0 && size.width >= 1 && size.height >= 1 && size.width <= 65535 &&
           size.height <= 65535;
}

bool omWinAnimatedImageExporter::begin() {
    markStarted();
    return acquireGdiPlus();
}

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
    if (m_frames.size() > 1) {
        closeDelay();
    }
    const bool written = m_frames.empty() || writeFile();
    release();
    releaseGdiPlus();
    markFinished();
    return written;
}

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
    std::string temporary = folder + "/." + name + ".XXXXXX";
    Output output;
    output.fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (output.fd < 0) {
        return false;
    }
    int error = 0;
    GifFileType* gif = EGifOpen(&output, writeBytes, &error);
    bool ok = gif != nullptr;
    if (ok) {
        EGifSetGifVersion(gif, true);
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
            control.DisposalMode = DISPOSE_DO_NOT;
            control.UserInputFlag = false;
            control.DelayTime = std::min(m_delays[i], 65535);
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
        }
        const size_t entries = frame.palette.size() / 3;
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
        GifFreeMapObject(map);
    }
    // Closing writes the trailer and frees the file record.
    if (gif != nullptr) {
        ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    }
    ok = ok && !output.failed && fsync(output.fd) == 0;
    ok = ::close(output.fd) == 0 && ok;
    if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
