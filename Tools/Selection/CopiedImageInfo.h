#pragma once
// Where copied pixels came from: the selection tool records each copy of the current layer with its
// canvas position, and a later paste that finds the same image places it back there. Images are
// recognised by a digest of their size and pixel bytes. Main thread only.

#include <cstdint>
#include <string>

#include <vector>
#include "Base/ReferenceCount.h"

class ilImage;

class TpCopiedImageInfo : public om::ReferenceCount {
public:
    TpCopiedImageInfo(int32_t x, int32_t y, std::string digest) : x(x), y(y), digest(std::move(digest)) {}
    int32_t x;
    int32_t y;
    std::string digest;
};

class TpCopiedImageInfoManager : public om::ReferenceCount {
public:
    static om::RefPtr<TpCopiedImageInfoManager> instance();

    // Keeps only this copy (nothing without an image or a digest).
    void record(int32_t x, int32_t y, ilImage* image);
    bool lookup(ilImage* image, int32_t& x, int32_t& y);
    void clear() { records.clear(); }
    int32_t count() const { return int32_t(records.size()); }

    // MD5 over the width and height (32-bit little-endian each) followed by the pixel buffer, as 32
    // lowercase hexadecimal characters; empty without pixels. The size is part of it so that an image of
    // the same bytes in another shape (a transposed one) does not match.
    static std::string digestOf(ilImage* image);

private:
    std::vector<om::RefPtr<TpCopiedImageInfo>> records;
};
