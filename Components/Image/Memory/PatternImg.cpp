/*
 * Cuts a one-channel byte texture into fixed square blocks once and afterwards serves it as an
 * endless tiling through page requests. The constructor copies the texels, letting blocks on the
 * last column or row continue with the texture's opposite edge, and then gives up its reference to
 * the texture. getPages wraps the requested position into the texture, picks the stored block and
 * places its page so that the requested point falls on the right texel. An empty block list marks
 * a texture that could not be used.
 */
#include "Image/Memory/PatternImg.h"

#include <algorithm>
#include <cstring>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Base/Page.h"

const ilTypeRecord ilPatternImg::patternRecord = {ilImage::imageRecord.identifier, &ilImage::imageRecord};

const ilTypeRecord* ilPatternImg::typeRecord() const {
    return &patternRecord;
}

namespace {

// A C++ remainder takes the sign of the dividend, so negative canvas positions need the added n:
// wrap(-10, 200) gives 190. n must be positive.
int32_t wrap(int64_t v, int32_t n) {
    const int64_t r = v % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

}  // namespace

ilPatternImg::ilPatternImg(om::RefPtr<ilKVMemoryImg>& texture) {
    setFill(ilZeroGreyPixel());
    size = {0, 0, 1, 1};
    order = ilInterleaved;
    orientation = ilLowerLeft;
    dataType = ilUChar;
    kind = 8;
    pageSize = {ilPatternPage::kSide, ilPatternPage::kSide, 1, 1};
    pageBytes = int64_t{ilPatternPage::kSide} * ilPatternPage::kSide;

    // The reference moves into a local holder, so it is dropped on every return path, including
    // the rejection below.
    om::RefPtr<ilKVMemoryImg> held = std::move(texture);
    texture = nullptr;
    ilKVMemoryImg* t = held.get();
    if (t == nullptr || t->validate() != 0 || t->pixelData == nullptr || t->dataType != ilUChar || t->size.c != 1 ||
        t->size.x < 1 || t->size.y < 1)
        return;
    const int32_t W = t->size.x, H = t->size.y, side = ilPatternPage::kSide;
    patternWidth = W;
    patternHeight = H;
    patternDepth = t->size.z;
    patternChannels = 1;
    // Rounded up: a width of 200 gives two columns, the second holding texels 128 to 199 followed
    // by 0 to 55.
    pagesAcross = (W + side - 1) / side;
    pagesDown = (H + side - 1) / side;
    const auto* texels = static_cast<const uint8_t*>(t->pixelData);
    patternPages.reserve(static_cast<size_t>(pagesAcross) * pagesDown);
    for (int32_t j = 0; j < pagesDown; ++j) {
        for (int32_t i = 0; i < pagesAcross; ++i) {
            om::RefPtr<ilPatternPage> page(new ilPatternPage(side * i, side * j));
            if (i < pagesAcross - 1 && j < pagesDown - 1) {
                // Interior blocks lie wholly inside the texture.
                t->getTile(side * i, side * j, 0, side, side, 1, page->data, side * i, side * j, 0, side, side, 1,
                           nullptr);
            } else {
                // Blocks on the last column or row wrap around the texture's edges.
                for (int32_t v = 0; v < side; ++v) {
                    const uint8_t* row = texels + int64_t{wrap(int64_t{side} * j + v, H)} * W;
                    uint8_t* out = page->data + int64_t{v} * side;
                    // A narrow texture repeats several times within one output row: with W = 50
                    // the runs are 50, 50 and 28 bytes.
                    for (int32_t u = 0, x = wrap(int64_t{side} * i, W); u < side;) {
                        const int32_t run = std::min(side - u, W - x);
                        std::memcpy(out + u, row + x, static_cast<size_t>(run));
                        u += run;
                        x = 0;
                    }
                }
            }
            patternPages.push_back(page);
        }
    }
}

ilPatternImg::~ilPatternImg() {
    patternPages.clear();
}

int32_t ilPatternImg::getPages(ilPageRequest* requests, int32_t flags, int32_t count) {
    (void)flags;
    if (patternPages.empty())
        return ilStatusBadInput;
    const int32_t side = ilPatternPage::kSide;
    for (int32_t k = 0; k < count; ++k) {
        ilPageRequest& r = requests[k];
        // For a width of 200, x = 210 wraps to 10 and gets block column 0 with its origin at 200,
        // while x = -10 wraps to 190 and gets column 1 with its origin at -72. Because the last
        // column runs past the texture's edge, pages for neighbouring points can overlap on the
        // canvas.
        const int32_t c = wrap(r.x, patternWidth), d = wrap(r.y, patternHeight);
        ilPatternPage* block = patternPages[static_cast<size_t>(d / side) * pagesAcross + c / side].get();
        r.status = 0;
        r.page = new ilPage(r.x - c % side, r.y - d % side, 0, 1, block->data);
    }
    return 0;
}

int32_t ilPatternImg::getTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*, int32_t, int32_t, int32_t,
                              int32_t, int32_t, int32_t, const ilPixelLayout*) {
    return 0;
}

int32_t ilPatternImg::setTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*, int32_t, int32_t,
                              int32_t, int32_t, int32_t, int32_t, const ilPixelLayout*) {
    return 0;
}

int32_t ilPatternImg::copyTileCfg(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, ilImage*, int32_t, int32_t,
                                  int32_t, const ilPixelLayout*, int32_t) {
    return 0;
}

int32_t ilPatternImg::fillTile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void*,
                               const ilPixelLayout*, const ilTile*) {
    return 0;
}
