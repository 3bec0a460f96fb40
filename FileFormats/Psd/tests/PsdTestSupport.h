#pragma once
// Shared helpers of the PSD tests: big-endian byte building, small hand-made PSD files, a private folder,
// pattern pixels and the outside checkers.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileFormats/Psd/PsdFile.h"

namespace psdtest {

using hlvn::libPSD::fourCC;

// The four-character code of a text of four characters.
inline uint32_t code(const std::string& k) {
    return uint32_t(uint8_t(k[0])) << 24 | uint32_t(uint8_t(k[1])) << 16 | uint32_t(uint8_t(k[2])) << 8 |
           uint32_t(uint8_t(k[3]));
}

// Bytes built in PSD order (big-endian), with patching of lengths written before their data.
class Bytes {
public:
    Bytes& u8(uint32_t v) {
        data.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return u16(v >> 16).u16(v); }
    Bytes& i16(int32_t v) { return u16(uint32_t(v) & 0xFFFF); }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& key(const char (&k)[5]) { return u32(fourCC(k)); }
    Bytes& raw(const std::string& s) {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v) {
        data.insert(data.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& fill(size_t n, uint8_t v = 0) {
        data.insert(data.end(), n, v);
        return *this;
    }
    // A 32-bit length placeholder; its position.
    size_t mark() {
        const size_t at = data.size();
        u32(0);
        return at;
    }
    // The bytes after the placeholder, written into it.
    void close(size_t at) { put32(at, uint32_t(data.size() - at - 4)); }
    void put32(size_t at, uint32_t v) {
        data[at] = uint8_t(v >> 24);
        data[at + 1] = uint8_t(v >> 16);
        data[at + 2] = uint8_t(v >> 8);
        data[at + 3] = uint8_t(v);
    }
    std::string str() const { return std::string(data.begin(), data.end()); }

    std::vector<uint8_t> data;
};

// One channel of a hand-made layer: its id and its data block (compression field included).
struct Channel {
    int16_t id;
    std::vector<uint8_t> block;
};

// A raw (method 0) channel block of the bytes.
inline std::vector<uint8_t> rawChannel(const std::vector<uint8_t>& samples) {
    Bytes b;
    b.u16(0).raw(samples);
    return b.data;
}

// A hand-made layer record.
struct Record {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels;
    std::string key = "norm";
    uint8_t opacity = 255, clipping = 0, flags = 0;
    std::string name = "Layer";
    // Additional information blocks, each written as "8BIM", key, length and data.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> blocks;
};

inline std::vector<uint8_t> u32Data(std::initializer_list<uint32_t> values) {
    Bytes b;
    for (uint32_t v : values) {
        b.u32(v);
    }
    return b.data;
}

// The section divider block of a record ("lsct").
inline std::pair<std::string, std::vector<uint8_t>> divider(uint32_t type, const char* blendKey = nullptr) {
    if (blendKey == nullptr) {
        return {"lsct", u32Data({type})};
    }
    return {"lsct", u32Data({type, fourCC("8BIM"), code(blendKey)})};
}

// A whole PSD file: header, no colour mode data, the resources given, the layer records with their
// channel data, and a raw merged image of `channels` planes (bytes of value `mergedValue`).
struct Document {
    uint16_t version = 1;
    uint16_t channels = 3;
    uint32_t rows = 4, columns = 4;
    uint16_t depth = 8;
    uint16_t mode = 3;
    std::vector<uint8_t> resources;  // the resource blocks, without the section length
    std::vector<Record> records;
    int16_t layerCountSign = 1;  // -1 stores the count negated
    bool layerSection = true;    // false: a zero-length layer and mask section
    uint16_t mergedMethod = 0;
    std::vector<uint8_t> merged;  // the merged image data after the method; empty: raw planes of 7s

    std::string build() const {
        Bytes b;
        b.key("8BPS").u16(version).fill(6).u16(channels).u32(rows).u32(columns).u16(depth).u16(mode);
        b.u32(0);
        b.u32(uint32_t(resources.size())).raw(resources);
        if (!layerSection || records.empty()) {
            b.u32(0);
        } else {
            const size_t section = b.mark();
            const size_t info = b.mark();
            b.i16(int16_t(records.size()) * layerCountSign);
            for (const Record& r : records) {
                b.i32(r.top).i32(r.left).i32(r.bottom).i32(r.right).u16(uint16_t(r.channels.size()));
                for (const Channel& c : r.channels) {
                    b.i16(c.id).u32(uint32_t(c.block.size()));
                }
                b.key("8BIM").u32(code(r.key));
                b.u8(r.opacity).u8(r.clipping).u8(r.flags).u8(0);
                const size_t extra = b.mark();
                b.u32(0);  // no mask
                b.u32(0);  // no blending ranges
                std::string name = r.name.substr(0, 255);
                b.u8(uint32_t(name.size())).raw(name);
                while ((name.size() + 1) % 4 != 0) {
                    name.push_back('\0');
                    b.u8(0);
                }
                for (const auto& [key, data] : r.blocks) {
                    b.key("8BIM").u32(code(key));
                    b.u32(uint32_t(data.size())).raw(data);
                    if (data.size() % 2 != 0) {
                        b.u8(0);
                    }
                }
                b.close(extra);
            }
            for (const Record& r : records) {
                for (const Channel& c : r.channels) {
                    b.raw(c.block);
                }
            }
            while ((b.data.size() - info - 4) % 4 != 0) {
                b.u8(0);
            }
            b.close(info);
            b.u32(0);  // no global layer mask
            b.close(section);
        }
        b.u16(mergedMethod);
        if (merged.empty()) {
            b.fill(size_t(channels) * rows * columns, 7);
        } else {
            b.raw(merged);
        }
        return b.str();
    }
};

// A layer record covering (left, top) to (right, bottom) with raw channels -1, 0, 1, 2 of the values.
inline Record solidRecord(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t a, const std::string& name) {
    Record record;
    record.left = left;
    record.top = top;
    record.right = right;
    record.bottom = bottom;
    record.name = name;
    const size_t n = size_t(right - left) * size_t(bottom - top);
    for (const auto& [id, value] : std::vector<std::pair<int16_t, uint8_t>>{{-1, a}, {0, r}, {1, g}, {2, b}}) {
        record.channels.push_back({id, rawChannel(std::vector<uint8_t>(n, value))});
    }
    return record;
}

class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/qspsdXXXXXX";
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
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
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
    const int code = pclose(pipe);
    if (status != nullptr) {
        *status = code;
    }
    return output;
}

inline bool haveTool(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// Whether the Debian Python has psd-tools.
inline bool havePsdTools() {
    int status = -1;
    run("/usr/bin/python3 -c 'import psd_tools' 2>/dev/null", &status);
    return status == 0;
}

// A parsed file, closed with the holder.
struct Opened {
    explicit Opened(const std::string& path) : psd(hlvn::libPSD::openFile(-1, path.c_str(), false)) {}
    ~Opened() { hlvn::libPSD::closeFile(psd); }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    hlvn::libPSD::PSDFile* operator->() const { return psd; }
    hlvn::libPSD::PSDFile* psd;
};

}  // namespace psdtest
