/*
 * Gives tests scratch files, images with predictable pixels and a way to run outside tools.
 * patternLayer and patternImage both fill their pixels through patternPixel, so a test can work
 * out the expected bytes from position and seed and compare them with what pixelsOf reads back. A
 * TempFolder removes its directory when it is destroyed, so paths from file() are of use only
 * while the object lives.
 */
#pragma once
// Shared helpers of the layered TIFF tests: a private folder, pattern images and pixel reads.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Base/String.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/tests/FakeDocument.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

namespace tifftest {

inline omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/qstiffXXXXXX";
        // mkdtemp replaces the X characters in place, so it needs a writable copy with its own
        // terminating zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        m_path = mkdtemp(buffer.data());
    }
    ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
    // the file is closed before the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A pixel of a pattern that differs in every channel, premultiplied (each colour at most alpha).
inline void patternPixel(int32_t x, int32_t y, int32_t seed, uint8_t* out) {
    // The mask keeps alpha within 128 to 255. For x = 2, y = 1, seed = 5 the sum is 22, so alpha
    // is 150 and the colours, taken modulo 151, are 31, 20 and 38.
    const uint8_t alpha = uint8_t(128 + ((x * 7 + y * 3 + seed) & 127));
    out[0] = uint8_t((x * 13 + seed) % (alpha + 1));
    out[1] = uint8_t((y * 5 + seed * 3) % (alpha + 1));
    out[2] = uint8_t((x + y + seed * 7) % (alpha + 1));
    out[3] = alpha;
}

// A paged image holding the pattern in the box.
inline om::RefPtr<ilSmartImage> patternLayer(int32_t x, int32_t y, int32_t w, int32_t h, int32_t seed) {
    ilPixel transparent;
    om::RefPtr<ilSmartImage> image(new ilSmartImage(transparent));
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            patternPixel(x + i, y + j, seed, &pixels[(size_t(j) * size_t(w) + size_t(i)) * 4]);
        }
    }
    image->setTile(x, y, 0, w, h, 1, pixels.data(), x, y, 0, w, h, 1, nullptr);
    return image;
}

inline om::RefPtr<ilKVMemoryImg> patternImage(int32_t w, int32_t h, int32_t seed) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            patternPixel(i, j, seed, &pixels[(size_t(j) * size_t(w) + size_t(i)) * 4]);
        }
    }
    image->setTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
    return image;
}

inline std::vector<uint8_t> pixelsOf(ilImage* image, int32_t x, int32_t y, int32_t w, int32_t h) {
    // One byte is reserved per channel, so the image must have 8-bit channels.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(image->size.c));
    image->getTile(x, y, 0, w, h, 1, pixels.data(), x, y, 0, w, h, 1, nullptr);
    return pixels;
}

inline ilTile boundsOf(ilSmartImage* image) {
    ilTile bounds;
    image->getDataBounds(bounds);
    return bounds;
}

// Runs a command and answers its standard output ("" when it failed to start).
inline std::string run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output.append(buffer, n);
    }
    // pclose answers a wait status, not a bare exit code: an exit code of 1 arrives as 256. When
    // popen fails, status is left untouched.
    const int code = pclose(pipe);
    if (status != nullptr) {
        *status = code;
    }
    return output;
}

inline bool haveTool(const std::string& path) {
    // The path is tested as given, without a PATH search.
    return access(path.c_str(), X_OK) == 0;
}

}  // namespace tifftest
