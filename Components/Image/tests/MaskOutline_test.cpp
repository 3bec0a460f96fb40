// Boundary records of masks and their traced outlines: fixed cases, solid pages against pixel scans,
// and random masks whose outlines, filled back, give exactly the selected pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "Image/Masks/LineSegments.h"
#include "Image/Masks/MarchingAnts.h"
#include "Image/Smart/PageAccessCache.h"
#include "MaskFixtures.h"

using namespace maskfixtures;

namespace {

using Record = std::tuple<int32_t, int32_t, int32_t>;

// Checks the two stages that turn a mask into outlines, alone and chained. The convertor gives
// records of x, y and a sum of side bits; trace feeds them to the outline drawing and unpacks the
// paths into integers; fillBack turns paths into pixels again, so comparing with the mask covers
// the whole chain. Fixed cases pin down exact records and vertices, random and exhaustive masks
// the round trip. Tests that trace set up a CanvasScope first.
std::vector<Record> records(om::RefPtr<ilSmartImage> image, const ilTile& region, int32_t w, int32_t h,
                            bool sort = true) {
    Masking::ImageToLineSegsConvertor convertor(image, region);
    // The convertor empties the handle it is given. The parameter is a by-value copy, so the
    // caller's own handle stays valid and one image can be converted twice.
    EXPECT_FALSE(image);
    std::vector<Record> out;
    for (const BoundaryRecordList& list : convertor.convert(w, h, sort))
        for (const BoundaryRecord& r : list)
            out.emplace_back(r.x, r.y, r.sides);
    return out;
}

om::RefPtr<ilSmartImage> maskOf(const ilTile& box, const std::vector<uint8_t>& bytes) {
    om::RefPtr<ilSmartImage> image = newMask();
    writeBox(image.get(), box, bytes);
    return image;
}

// Sides add up as 1 for low x, 2 for high x, 4 for high y and 8 for low y: a lone pixel has 15,
// the first corner of a block 8 + 1 = 9. A byte is selected from 129 up; 128 is not.
TEST(BoundaryRecords, PixelsBlocksAndTheThreshold) {
    EXPECT_EQ(records(maskOf({5, 7, 0, 1, 1, 1}, {255}), {0, 0, 0, 20, 20, 1}, 20, 20),
              (std::vector<Record>{{5, 7, 15}}));
    EXPECT_EQ(records(maskOf({0, 0, 0, 3, 2, 1}, std::vector<uint8_t>(6, 200)), {0, 0, 0, 3, 2, 1}, 3, 2),
              (std::vector<Record>{{0, 0, 9}, {1, 0, 8}, {2, 0, 10}, {0, 1, 5}, {1, 1, 4}, {2, 1, 6}}));
    EXPECT_EQ(records(maskOf({3, 3, 0, 2, 1, 1}, {128, 129}), {0, 0, 0, 10, 10, 1}, 10, 10),
              (std::vector<Record>{{4, 3, 15}}));
    EXPECT_TRUE(records(newMask(), {0, 0, 0, 300, 300, 1}, 300, 300).empty());
}

TEST(BoundaryRecords, SolidPagesScanOnlyTheirBorders) {
    // Only x and y of each tile are used, as the corner of a 128 x 128 page filled with 255 from a
    // single one-byte pixel.
    auto solidAt = [](std::vector<ilTile> pages) {
        om::RefPtr<ilSmartImage> image = newMask();
        ilPixelLayout one;
        ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
        const uint8_t full = 255;
        for (const ilTile& p : pages)
            image->fillTile(p.x, p.y, 0, 128, 128, 1, &full, &one, nullptr);
        return image;
    };
    std::vector<Record> border = records(solidAt({{0, 0}}), {0, 0, 0, 128, 128, 1}, 128, 128);
    // Four sides of 128 pixels share four corners: 4 * 128 - 4 = 508. Interior pixels give no
    // record.
    EXPECT_EQ(border.size(), 508u);
    EXPECT_EQ(std::get<2>(border.front()), 9);
    EXPECT_EQ(border.back(), Record(127, 127, 6));

    // A one-pixel column of a solid page beside a page of zeros.
    std::vector<Record> column = records(solidAt({{128, 0}}), {0, 0, 0, 129, 128, 1}, 129, 128);
    // Column 128 is the last of an area 129 wide, so its high-x side is a boundary although the
    // solid page goes on beyond it. With the zeros on its left that makes 1 + 2 = 3, plus 8 in the
    // first row and 4 in the last.
    ASSERT_EQ(column.size(), 128u);
    EXPECT_EQ(column.front(), Record(128, 0, 11));
    EXPECT_EQ(column.back(), Record(128, 127, 7));
    EXPECT_EQ(column[60], Record(128, 60, 3));

    // Surrounded by solid pages inside the selection: nothing.
    EXPECT_TRUE(records(solidAt({{128, 128}, {0, 128}, {256, 128}, {128, 0}, {128, 256}}), {128, 128, 0, 128, 128, 1},
                        512, 512)
                    .empty());
}

TEST(BoundaryRecords, SolidPagesGiveTheRecordsOfAPixelScan) {
    std::mt19937 random(3);
    const ilTile box{0, 0, 0, 384, 300, 1};
    std::vector<uint8_t> bytes(static_cast<size_t>(box.nx) * box.ny);
    for (uint8_t& b : bytes)
        b = random() % 5 == 0 ? 255 : 0;
    for (int32_t y = 0; y < 128; ++y)  // page (128, 0) all selected
        for (int32_t x = 128; x < 256; ++x)
            bytes[y * box.nx + x] = 255;
    om::RefPtr<ilSmartImage> image = maskOf(box, bytes);
    image->shrinkWrap(true);  // uniform pages become solid
    // Without a solid page here both conversions would take the same route and the comparison
    // would prove nothing.
    ASSERT_TRUE(image->allPagesSolid({128, 0, 0, 128, 128, 1}, false));
    const std::vector<Record> fromSolid = records(image, box, 384, 300);
    // Holding the page out keeps it in memory, so the same page is scanned pixel by pixel.
    ilPageAccessCache holder(image.get(), 0, 0);
    // Pixel (130, 3) lies in page (128, 0), the solid one. The holder has to outlive the second
    // conversion.
    ASSERT_NE(holder.pixelAt(130, 3), nullptr);
    const std::vector<Record> fromPixels = records(image, box, 384, 300);
    EXPECT_EQ(fromSolid, fromPixels);
    // Two empty lists would also be equal, so a large count is asked for as well.
    EXPECT_GT(fromSolid.size(), 1000u);
}

// lengths[i] is the distance walked along the outline up to points[i].
struct Path {
    std::vector<std::pair<int32_t, int32_t>> points;
    std::vector<int32_t> lengths;
};

// Puts the records into a single list and draws them. The same lists set twice must report a
// change only the first time. With no records the segments stay as constructed, since the expected
// change would not apply to an empty set.
std::vector<Path> trace(const std::vector<Record>& recs) {
    om::RefPtr<Masking::LineSegments> segments(new Masking::LineSegments);
    if (!recs.empty()) {
        BoundaryRecordLists lists(1);
        for (const auto& [x, y, s] : recs)
            lists[0].append({x, y, s});
        EXPECT_TRUE(segments->setIfDifferent(lists));
        EXPECT_FALSE(segments->setIfDifferent(lists));
    }
    OutlinePathList out;
    Masking::MarchingAntDrawAlg().draw(*segments, out);
    std::vector<Path> paths;
    for (const OutlinePath& p : out) {
        Path path;
        // A vertex takes three floats, x, y and a zero; its length entry takes two, the running
        // distance and a zero.
        for (int32_t i = 0; i < p.vertices.size() / 3; ++i) {
            EXPECT_EQ(p.vertices[3 * i + 2], 0.0f);
            EXPECT_EQ(p.lengths[2 * i + 1], 0.0f);
            path.points.emplace_back(static_cast<int32_t>(p.vertices[3 * i]), static_cast<int32_t>(p.vertices[3 * i + 1]));
            path.lengths.push_back(static_cast<int32_t>(p.lengths[2 * i]));
        }
        int32_t count = 0;
        // xyPairs hands over an array that the caller frees, and counts points rather than floats,
        // so the last x is at 2 * (count - 1).
        std::unique_ptr<float[]> xy(p.xyPairs(&count));
        EXPECT_EQ(count, static_cast<int32_t>(path.points.size()));
        EXPECT_EQ(xy[2 * (count - 1)], static_cast<float>(path.points.back().first));
        paths.push_back(path);
    }
    return paths;
}

TEST(OutlineTracer, SinglePixelTwoPixelsAndNothing) {
    CanvasScope canvas(64, 64);
    std::vector<Path> one = trace({{5, 7, 15}});
    ASSERT_EQ(one.size(), 1u);
    // The walk starts at the pixel's low corner, goes towards higher y first and repeats the start
    // as its last point, at the perimeter's length of 4.
    EXPECT_EQ(one[0].points, (std::vector<std::pair<int32_t, int32_t>>{{5, 7}, {5, 8}, {6, 8}, {6, 7}, {5, 7}}));
    EXPECT_EQ(one[0].lengths, (std::vector<int32_t>{0, 1, 2, 3, 4}));

    std::vector<Path> two = trace({{0, 0, 13}, {1, 0, 14}});
    ASSERT_EQ(two.size(), 1u);
    // The shared side is absent from both records (13 lacks 2, 14 lacks 1), and collinear unit
    // edges merge: (0, 1) to (2, 1) is one segment of length 2. The repeated last point adds no
    // distance, so 6 appears twice.
    EXPECT_EQ(two[0].points,
              (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 1}, {2, 1}, {2, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(two[0].lengths, (std::vector<int32_t>{0, 1, 3, 4, 6, 6}));

    EXPECT_TRUE(trace({}).empty());
    // A record without sides starts no path.
    EXPECT_TRUE(trace({{3, 3, 0}}).empty());
}

TEST(OutlineTracer, InconsistentRecordsEndTheirWalk) {
    CanvasScope canvas(64, 64);
    // Two sides that never lead back to the start: the capped walk closes the path and the draw goes on.
    std::vector<Path> paths = trace({{10, 10, 1}, {30, 30, 15}});
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].points.front(), paths[0].points.back());
    // Four corners and the repeated start, as for any lone pixel: the unclosed walk before it left
    // no trace in this path.
    EXPECT_EQ(paths[1].points.size(), 5u);
}

// Whether every vertex carries the unit edges walked up to it: the one before plus the distance between.
bool lengthsFollowTheOutline(const Path& p) {
    for (size_t i = 1; i < p.points.size(); ++i) {
        // Segments run along one axis, so one of the two differences is zero and their sum is the
        // segment's length.
        const int32_t step = std::abs(p.points[i].first - p.points[i - 1].first) +
                             std::abs(p.points[i].second - p.points[i - 1].second);
        if (p.lengths[i] != p.lengths[i - 1] + step)
            return false;
    }
    return true;
}

// Even-odd fill of the paths at pixel centres, over box.
std::vector<uint8_t> fillBack(const std::vector<Path>& paths, const ilTile& box) {
    // Crossings are not clipped to box, so callers pass the box the paths were traced in.
    std::vector<uint8_t> out(static_cast<size_t>(box.nx) * box.ny, 0);
    for (int32_t y = box.y; y < box.y + box.ny; ++y) {
        std::vector<int32_t> xs;
        for (const Path& p : paths) {
            for (size_t i = 0; i + 1 < p.points.size(); ++i) {
                const auto [x0, y0] = p.points[i];
                const auto [x1, y1] = p.points[i + 1];
                // Each edge covers y from its smaller end up to, but not including, its larger
                // one. Two edges meeting at a corner are therefore not both counted in a row, and
                // a repeated point, with equal ends, adds no crossing.
                if (x0 == x1 && std::min(y0, y1) <= y && y < std::max(y0, y1))
                    xs.push_back(x0);
            }
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up as start and end of a filled run. Row 20 of the ring below
        // crosses at 10, 13, 37 and 40, which fills 10 to 12 and 37 to 39 and leaves the hole
        // empty.
        for (size_t k = 0; k + 1 < xs.size(); k += 2)
            for (int32_t x = xs[k]; x < xs[k + 1]; ++x)
                out[(y - box.y) * box.nx + (x - box.x)] = 255;
    }
    return out;
}

TEST(OutlineTracer, OutlinesEncloseExactlyTheSelectedPixels) {
    const ilTile box{0, 0, 0, 200, 160, 1};
    CanvasScope canvas(box.nx, box.ny);
    // A ring: two paths, the outer one first.
    std::vector<uint8_t> ring(static_cast<size_t>(box.nx) * box.ny, 0);
    for (int32_t y = 10; y < 30; ++y)
        for (int32_t x = 10; x < 40; ++x)
            ring[y * box.nx + x] = (y < 13 || y >= 27 || x < 13 || x >= 37) ? 255 : 0;
    std::vector<Path> paths = trace(records(maskOf(box, ring), box, box.nx, box.ny));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].points.front(), std::make_pair(10, 10));
    EXPECT_EQ(paths[1].points.front(), std::make_pair(13, 13));
    EXPECT_EQ(fillBack(paths, box), ring);

    // Random blobs with islands and holes, touching the area's edges and crossing page borders.
    std::mt19937 random(11);
    for (int32_t round = 0; round < 3; ++round) {
        std::vector<uint8_t> noise(static_cast<size_t>(box.nx) * box.ny);
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(random() % 256);
        std::vector<uint8_t> blobs(noise.size(), 0);
        for (int32_t y = 0; y < box.ny; ++y)  // a 3 x 3 box average, thresholded by the convertor at 128
            for (int32_t x = 0; x < box.nx; ++x) {
                // n counts only neighbours inside the box: 4 at a corner, 6 along an edge, 9
                // elsewhere. Dividing by 9 throughout would darken the rim and keep blobs away
                // from the area's edges.
                int32_t s = 0, n = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        if (x + dx >= 0 && x + dx < box.nx && y + dy >= 0 && y + dy < box.ny)
                            s += noise[(y + dy) * box.nx + x + dx], ++n;
                blobs[y * box.nx + x] = static_cast<uint8_t>(s / n);
            }
        // Taken from the averaged bytes after their integer division, so both inputs below select
        // the same pixels and share one expected result.
        std::vector<uint8_t> selected(blobs.size());
        for (size_t i = 0; i < blobs.size(); ++i)
            selected[i] = blobs[i] > 128 ? 255 : 0;
        // One round as plain 0 and 255 bytes, which the scan passes over eight at a time.
        paths = trace(records(maskOf(box, round == 0 ? selected : blobs), box, box.nx, box.ny));
        EXPECT_GT(paths.size(), 10u);
        for (const Path& p : paths) {
            EXPECT_EQ(p.points.front(), p.points.back());
            EXPECT_TRUE(lengthsFollowTheOutline(p))
                << "closing " << p.lengths.back() << " after " << p.lengths[p.lengths.size() - 2];
        }
        const std::vector<uint8_t> back = fillBack(paths, box);
        int32_t wrong = 0;
        // The counter rises at every mismatch, but only the first three are reported one by one;
        // the total is checked after the loop.
        for (size_t i = 0; i < back.size(); ++i)
            if (back[i] != selected[i] && wrong++ < 3)
                ADD_FAILURE() << "pixel " << i % box.nx << ", " << i / box.nx << " round " << round;
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

TEST(OutlineTracer, EveryFourByFourMaskTracesBackToItsPixels) {
    // Inner corners, pinches and holes of every kind, at the area's edges.
    const ilTile box{0, 0, 0, 4, 4, 1};
    CanvasScope canvas(4, 4);
    for (int32_t m = 0; m < 65536; ++m) {
        std::vector<uint8_t> bytes(16);
        for (int32_t i = 0; i < 16; ++i)
            bytes[i] = (m >> i) & 1 ? 255 : 0;
        const std::vector<Path> paths = trace(records(maskOf(box, bytes), box, 4, 4));
        // Bit i of m is pixel (i % 4, i / 4), so the printed number is enough to rebuild the mask.
        // For example 1879 = 7 + 5 * 16 + 7 * 256 is a 3 x 3 ring around (1, 1); its row 1 crosses
        // at 0, 1, 2 and 3.
        if (fillBack(paths, box) != bytes) {
            ADD_FAILURE() << "mask " << m;
            return;
        }
        for (const Path& p : paths) {
            if (!lengthsFollowTheOutline(p)) {
                ADD_FAILURE() << "lengths of mask " << m;
                return;
            }
        }
    }
}

}  // namespace
