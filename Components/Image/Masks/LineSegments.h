#pragma once
// The first step of a mask's outline: every selected pixel (value above 128) that touches an unselected
// pixel or the edge of the area, with the sides that lie on the outline. Found page by page from a smart
// image; solid pages cost at most their four border scans.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/TypedArray.h"
#include "Image/Base/ImageTypes.h"

class ilSmartImage;

namespace Masking {

enum BoundarySide : int32_t { Left = 1, Right = 2, Bottom = 4, Top = 8 };

}  // namespace Masking

// One boundary pixel and its outline sides (BoundarySide bits; Bottom is the side towards y + 1).
struct BoundaryRecord {
    int32_t x = 0, y = 0, sides = 0;
};
using BoundaryRecordList = omArrayOf<BoundaryRecord>;
using BoundaryRecordLists = std::vector<BoundaryRecordList>;

namespace Masking {

class LineSegments : public om::ReferenceCount {
public:
    ~LineSegments() override;
    // Becomes a copy of other unless both hold the same records; true when it changed.
    bool setIfDifferent(const BoundaryRecordLists& other);

    BoundaryRecordLists lists;
};

class ImageToLineSegsConvertor {
public:
    static constexpr int32_t kThreshold = 128;

    // Takes over the holder's reference; region is the part of the image to convert.
    ImageToLineSegsConvertor(om::RefPtr<ilSmartImage>& image, const ilTile& region);
    virtual ~ImageToLineSegsConvertor();

    // Empty when no pixel qualifies, else one list of every record, sorted by (y, x) when asked. The
    // limits are the area whose edges count as outline (at least the region's end, coordinates from 0).
    BoundaryRecordLists convert(int32_t limitW, int32_t limitH, bool sort);
    // Whether (x, y) lies beyond the region's end, before 0, or holds a value at or below the threshold.
    bool isOutside(int32_t x, int32_t y);

    om::RefPtr<ilSmartImage> image;
    int32_t x0 = 0, endX = 0, y0 = 0, endY = 0;

private:
    void scanPixels(const uint8_t* pixels, int32_t shift, int32_t px, int32_t py, int32_t w, int32_t h,
                    BoundaryRecordList& out);
    void scanSolidPage(uint32_t value, int32_t px, int32_t py, int32_t w, int32_t h, BoundaryRecordList& out);
    bool solidInside(int32_t px, int32_t py);
};

}  // namespace Masking
