// Every mask of 4 x 4 pixels: its traced outlines, filled back at pixel centres, give exactly its pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include "Image/LineSegments.h"
#include "Image/MarchingAnts.h"
#include "MaskFixtures.h"
using namespace maskfixtures;
namespace {

// Runs the 65,536 masks of a 4 x 4 area through conversion, outline drawing and an even-odd fill,
// and compares the result with the mask. Bit i of the counter is pixel (i % 4, i / 4), so 33
// selects (0, 0) and (1, 1), which touch only at a corner. The first mismatch prints the mask and
// its paths, then ends the test.
TEST(OutlineTracer, EveryFourByFourMaskTracesBackToItsPixels) {
    CanvasScope canvas(4, 4);
    for (int m = 0; m < 65536; ++m) {
        std::vector<uint8_t> b(16);
        for (int i = 0; i < 16; ++i) b[i] = (m >> i) & 1 ? 255 : 0;
        om::RefPtr<ilSmartImage> img = newMask(); writeBox(img.get(), {0,0,0,4,4,1}, b);
        Masking::ImageToLineSegsConvertor c(img, {0,0,0,4,4,1});
        om::RefPtr<Masking::LineSegments> seg(new Masking::LineSegments);
        seg->lists = c.convert(4, 4, true);
        OutlinePathList out;
        Masking::MarchingAntDrawAlg().draw(*seg, out);
        std::vector<uint8_t> back(16, 0);
        for (int y = 0; y < 4; ++y) {
            std::vector<int> xs;
            for (auto& p : out) for (int i = 0; i + 1 < p.vertices.size() / 3; ++i) {
                int x0 = p.vertices[3*i], y0 = p.vertices[3*i+1], x1 = p.vertices[3*i+3], y1 = p.vertices[3*i+4];
                // Only vertical edges cross a row's centre line. The smaller y counts and the
                // larger does not, so an edge from y = 0 to 1 belongs to row 0 alone.
                if (x0 == x1 && std::min(y0,y1) <= y && y < std::max(y0,y1)) xs.push_back(x0);
            }
            std::sort(xs.begin(), xs.end());
            for (size_t k = 0; k + 1 < xs.size(); k += 2) for (int x = xs[k]; x < xs[k+1]; ++x) back[y*4+x] = 255;
        }
        if (back != b) {
            std::string s;
            for (int i = 0; i < 16; ++i) s += (b[i] ? '#' : '.'), s += (i % 4 == 3 ? "\n" : "");
            for (auto& p : out) { s += "path:"; for (int i = 0; i < p.vertices.size()/3; ++i) s += " (" + std::to_string((int)p.vertices[3*i]) + "," + std::to_string((int)p.vertices[3*i+1]) + ")"; s += "\n"; }
            ADD_FAILURE() << s;
            return;
        }
    }
}

}  // namespace
