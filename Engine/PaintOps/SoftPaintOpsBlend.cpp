// The pixel work of SoftPaintOps: rectangle copies, fills, reads and writes, the page-by-page blending
// pipeline behind them and the row stage that carries out each blend pair on 8-bit pixels.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/PixelChannels.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Resample/ReadTransform.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePageMap.h"
#include "PaintKernels/SpanKernels.h"
#include "PaintOps/LegacyBlenders.h"
#include "PaintOps/SoftPaintOps.h"

namespace {

// Nearest integer, halves away from zero (v usable).
int64_t nearest(double v) {
    return v > 0 ? static_cast<int64_t>(v + 0.5) : -static_cast<int64_t>(0.5 - v);
}

// A box in caller coordinates painted at the scale: both edges rounded separately. False when a scaled
// edge is not a usable coordinate (a NaN, infinite or extreme scale).
bool scaleBox(float sx, float sy, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    const auto scaled = [](float s, int32_t& start, int32_t& length) {
        if (s == 1.0f)
            return true;
        const double a = static_cast<double>(s) * start,
                     b = static_cast<double>(s) * (int64_t{start} + length);
        if (!ilUsable(a) || !ilUsable(b))
            return false;
        const int64_t first = nearest(a);
        length = static_cast<int32_t>(nearest(b) - first);
        start = static_cast<int32_t>(first);
        return true;
    };
    return scaled(sx, x, w) && scaled(sy, y, h);
}

// The source coordinate that a target coordinate samples at a zoom; beyond 32 bits it lies outside every
// source, and is kept just there.
int64_t sampled(double inverseZoom, int64_t offset, int32_t source) {
    const double v = inverseZoom * static_cast<double>(offset) + source;
    return ilUsable(v) ? nearest(v) : v < 0 ? -(int64_t{1} << 40) : int64_t{1} << 40;
}

// The part of the plane a page of a smart image can hold.
constexpr int32_t kAddressable = 102400;

int32_t floorTo(int32_t v, int32_t step) {
    const int32_t q = v / step;
    return (v % step != 0 && v < 0 ? q - 1 : q) * step;
}

ilTile box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return ilTile{x, y, 0, w, h, 1};
}

blender::LegacyBlender& legacyNormal() {
    static const om::RefPtr<blender::LegacyBlender> normal = createLegacyBlender(0);
    return *normal;
}

constexpr const char* kFormatMessage = "SoftPaintOps::rect_copy unable to blend due to image format incompatibilities";

uint32_t channelProduct(uint32_t p, uint32_t k) {  // every channel times k, >> 8 (k <= 256)
    const uint32_t rb = ((p & 0x00FF00FFu) * k >> 8) & 0x00FF00FFu;
    const uint32_t ga = (((p >> 8) & 0x00FF00FFu) * k >> 8) & 0x00FF00FFu;
    return rb | ga << 8;
}

}  // namespace

ilTile imageDataRegion(ilImage& image) {
    image.validate();
    ilTile out = box(0, 0, image.size.x, image.size.y);
    if (auto* kvd = dynamic_cast<ilKVDImage*>(&image)) {
        kvd->getDataBounds(out);
    }
    out.z = 0;
    out.nz = 1;
    return out;
}

// One rectangle of the row stage: target rows inside a locked page (with the page's low-byte plane), and
// a source that is rows with a stride or one constant pixel (stride 0).
struct SoftPaintOps::Walk {
    uint8_t* targetPage = nullptr;
    uint8_t* lowPage = nullptr;
    int32_t stride = 0;  // of the target page, in pixels
    int32_t targetChannels = 0;
    int32_t sourceChannels = 0;
    bool texture = false;
};

void SoftPaintOps::runRows(const Walk& walk, int32_t tx, int32_t ty, int32_t w, int32_t h, const uint8_t* source,
                           int32_t sourceStride, uint32_t mask) {
    if (mask != 0xFFFFFFFFu || walk.stride == 0 || w <= 0 || h <= 0) {
        return;
    }
    const int32_t stride = walk.stride;
    const bool constant = sourceStride == 0;
    const int32_t sf = sourceFactor, df = destinationFactor;
    const bool transform = packedMultiply != 0xFFFFFFFFu || packedAdd != 0;
    auto finishRow = [&](uint32_t* row) {
        if (transform) scalePixelChannels(row, w, packedMultiply, packedAdd);
    };

    if (walk.targetChannels == 4 && walk.sourceChannels == 4) {
        uint32_t* page = reinterpret_cast<uint32_t*>(walk.targetPage);
        uint32_t* low = reinterpret_cast<uint32_t*>(walk.lowPage);
        const uint32_t* src = reinterpret_cast<const uint32_t*>(source);
        const uint32_t cs = *src;
        auto rowAt = [&](int32_t r) { return page + static_cast<int64_t>(ty + r) * stride + tx; };
        auto srcAt = [&](int32_t r) { return src + static_cast<int64_t>(r) * sourceStride; };
        if (sf == 1 && df == 7) {
            if (painting_suspended() != 0 || walk.texture || (constant && cs == 0)) {
                return;
            }
            save_preserve_rows(tx, ty, w, h, page, low, stride, 4);
            if (constant && (cs >> 24) == 255) {
                for (int32_t r = 0; r < h; ++r) {
                    fillPixelSpan(rowAt(r), cs, w);
                    finishRow(rowAt(r));
                }
            } else {
                blender::LegacyBlender& normal = legacyNormal();
                normal.setup(w, h, rowAt(0), const_cast<uint32_t*>(src), constant ? 1 : 0, stride, sourceStride,
                             nullptr);
                normal.run();
                for (int32_t r = 0; r < h; ++r) finishRow(rowAt(r));
            }
            finish_preserve_rows(tx, ty, w, h, page, low, stride);
        } else if (sf == 9 && df == 1) {
            if (walk.texture || (constant && cs == 0)) {
                return;
            }
            for (int32_t r = 0; r < h; ++r) {
                if (constant) {
                    behindColourSpan(rowAt(r), cs, w);
                } else {
                    behindSpan(rowAt(r), srcAt(r), w);
                }
                finishRow(rowAt(r));
            }
        } else if (sf == 8 && df == 0) {
            if (walk.texture || !constant) {
                return;
            }
            for (int32_t r = 0; r < h; ++r) {
                uint32_t* d = rowAt(r);
                for (int32_t i = 0; i < w; ++i) {
                    const uint32_t da = d[i] >> 24;
                    if (d[i] != 0) {
                        d[i] = da == 255 ? cs : channelProduct(cs, da);
                    }
                }
                finishRow(d);
            }
        } else if (sf == 0 && df == 6) {
            const uint32_t ca = cs >> 24;
            if (constant && ca == 255) {
                return;
            }
            for (int32_t r = 0; r < h; ++r) {
                uint32_t* d = rowAt(r);
                if (constant) {
                    if (ca == 0) {
                        fillPixelSpan(d, 0, w);
                    } else {
                        for (int32_t i = 0; i < w; ++i) d[i] = channelProduct(d[i], ca + 1);
                    }
                } else {
                    const uint32_t* s = srcAt(r);
                    for (int32_t i = 0; i < w; ++i) d[i] = channelProduct(d[i], s[i] >> 24);
                }
                finishRow(d);
            }
        }
        return;
    }

    if (walk.targetChannels == 4 && walk.sourceChannels == 1) {
        uint32_t* page = reinterpret_cast<uint32_t*>(walk.targetPage);
        auto rowAt = [&](int32_t r) { return page + static_cast<int64_t>(ty + r) * stride + tx; };
        const uint8_t m0 = *source;
        if (sf == 0 && df == 7) {
            if (constant && m0 == 0) {
                return;
            }
            for (int32_t r = 0; r < h; ++r) {
                uint32_t* d = rowAt(r);
                if (!constant) {
                    eraseSpanByMask(d, source + static_cast<int64_t>(r) * sourceStride, w);
                } else if (m0 == 255) {
                    fillPixelSpan(d, 0, w);
                } else {
                    fadeSpan(d, m0, w);
                }
                finishRow(d);
            }
        } else if (sf == 0 && df == 6) {
            if (constant && m0 == 255) {
                return;
            }
            for (int32_t r = 0; r < h; ++r) {
                uint32_t* d = rowAt(r);
                const uint8_t* m = source + static_cast<int64_t>(r) * sourceStride;
                for (int32_t i = 0; i < w; ++i) {
                    const uint32_t k = constant ? m0 : m[i];
                    if (k == 0) {
                        d[i] = 0;
                    } else if (k != 255 || constant) {
                        d[i] = channelProduct(d[i], k + 1);
                    }
                }
                finishRow(d);
            }
        }
        return;
    }

    if (walk.targetChannels == 1 && walk.sourceChannels == 1) {
        auto rowAt = [&](int32_t r) { return walk.targetPage + static_cast<int64_t>(ty + r) * stride + tx; };
        const uint32_t m0 = *source;
        auto eachPixel = [&](auto op) {
            for (int32_t r = 0; r < h; ++r) {
                uint8_t* d = rowAt(r);
                const uint8_t* s = source + static_cast<int64_t>(r) * sourceStride;
                for (int32_t i = 0; i < w; ++i) {
                    d[i] = static_cast<uint8_t>(op(static_cast<uint32_t>(d[i]), constant ? m0 : s[i]));
                }
            }
        };
        auto setRows = [&](uint8_t value) {
            for (int32_t r = 0; r < h; ++r) std::memset(rowAt(r), value, static_cast<size_t>(w));
        };
        if (sf == 0 && df == 6) {
            if (constant && m0 == 0) setRows(0);
        } else if (sf == 1 && df == 7) {
            if (!constant) {
                eachPixel([](uint32_t d, uint32_t m) { return m == 255 ? 255 : d == 0 ? m : m + ((256 - m) * d >> 8); });
            } else if (m0 == 255) {
                setRows(255);
            } else if (m0 != 0) {
                eachPixel([](uint32_t d, uint32_t m) { return m + d * (256 - m) / 256; });
            }
        } else if (sf == 9 && df == 0) {
            if (constant && m0 == 0) {
                setRows(0);
            } else {
                eachPixel([](uint32_t d, uint32_t m) { return d == 255 ? 0 : (m * (256 - d)) >> 8; });
            }
        } else if (sf == 0 && df == 7) {
            if (!constant) eachPixel([](uint32_t d, uint32_t m) { return m == 255 ? 0 : ((256 - m) * d) >> 8; });
        } else if (sf == 1 && df == 1) {
            if (!constant) eachPixel([](uint32_t d, uint32_t m) { return std::min<uint32_t>(255, d + m); });
        }
    }
}

int32_t SoftPaintOps::blendPipeline(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX,
                                    int32_t sourceY, float zoomX, float zoomY, uint32_t mask, const ilTile& limit) {
    ilImage& target = *targetImage;
    ilTile area = ilTile::intersection(box(x, y, w, h), limit);
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(&target)) {
        // Writes beyond the addressable square have no effect: no page there is locked.
        area =
            ilTile::intersection(area, box(-kAddressable, -kAddressable, 2 * kAddressable, 2 * kAddressable));
        if (smart->fixedBoundsOn != 0) area = ilTile::intersection(area, smart->fixedBounds);
    } else {
        area = ilTile::intersection(area, box(0, 0, target.size.x, target.size.y));
    }
    area.z = 0;
    area.nz = 1;
    if (area.isEmpty()) {
        return 0;
    }
    npc::PageGeometry tg, sg, lg;
    if (!npc::page_geometry(target, tg)) {
        return -1;
    }
    ilImage* low = lowBytePlane.get();
    if (low != nullptr && (!npc::page_geometry(*low, lg) || lg.width != tg.width || lg.height != tg.height)) {
        low = nullptr;
    }
    // A constant image (the fills) holds no pages: all of it is its fill value.
    const bool sourcePaged = source->isKindOf(&ilConstImg::constRecord) == 0 && npc::page_geometry(*source, sg);
    const ilTile sourceData = sourcePaged ? imageDataRegion(*source) : box(0, 0, 0, 0);
    uint8_t fillPixel[4] = {0, 0, 0, 0};
    std::memcpy(fillPixel, source->fill.data, 4);

    Walk walk;
    walk.stride = tg.width;
    walk.targetChannels = target.size.c;
    walk.sourceChannels = source->size.c;
    walk.texture = static_cast<bool>(textureImage);
    const int32_t spx = sourcePaged ? static_cast<int32_t>(sg.pixelBytes) : 0;
    const bool unzoomed = zoomX == 1.0f && zoomY == 1.0f;

    // The zoom-1 source region in target coordinates, and its offset, in 64 bits: the source may lie
    // anywhere. Where the region reaches the written area the offset is a 32-bit difference of two
    // coordinates inside them.
    const int64_t farX = int64_t{x} - sourceX, farY = int64_t{y} - sourceY;
    ilTile moved = ilTile::intersection(box(sourceX, sourceY, w, h), sourceData);
    if (!moved.isEmpty()) {
        const int64_t mx = moved.x + farX, my = moved.y + farY;
        const int64_t left = std::max<int64_t>(mx, area.x), bottom = std::max<int64_t>(my, area.y);
        const int64_t right = std::min<int64_t>(mx + moved.nx, int64_t{area.x} + area.nx);
        const int64_t top = std::min<int64_t>(my + moved.ny, int64_t{area.y} + area.ny);
        moved = left < right && bottom < top
                    ? box(static_cast<int32_t>(left), static_cast<int32_t>(bottom),
                          static_cast<int32_t>(right - left), static_cast<int32_t>(top - bottom))
                    : box(0, 0, 0, 0);
    }
    const auto offX = static_cast<int32_t>(moved.isEmpty() ? 0 : farX);
    const auto offY = static_cast<int32_t>(moved.isEmpty() ? 0 : farY);

    sourcePages.clear();
    int32_t result = 0;
    auto findSourcePage = [&](int32_t sx, int32_t sy) -> npc::LockedPage* {
        for (auto it = sourcePages.rbegin(); it != sourcePages.rend(); ++it) {
            if (sx >= it->x && sx < it->x + sg.width && sy >= it->y && sy < it->y + sg.height) return &*it;
        }
        npc::LockedPage page;
        if (!npc::lock_page(*source, sx, sy, npc::kPageRead, page)) {
            return nullptr;
        }
        if (!page.valid()) {
            npc::unlock_page(*source, page);
            return nullptr;
        }
        sourcePages.push_back(page);
        return &sourcePages.back();
    };

    std::vector<uint8_t> gathered;
    for (int32_t py = floorTo(area.y, tg.height); py < area.y + area.ny && result == 0; py += tg.height) {
        for (int32_t px = floorTo(area.x, tg.width); px < area.x + area.nx && result == 0; px += tg.width) {
            npc::LockedPage tpage, lpage;
            if (!npc::lock_page(target, px, py, 512, tpage) || !tpage.valid()) {
                npc::unlock_page(target, tpage);
                result = -1;
                break;
            }
            if (low != nullptr) npc::lock_page(*low, px, py, 512, lpage);
            walk.targetPage = tpage.data;
            walk.lowPage = lpage.data;
            const ilTile pr = ilTile::intersection(box(tpage.x, tpage.y, tg.width, tg.height), area);
            auto constantPart = [&](const ilTile& part) {
                runRows(walk, part.x - tpage.x, part.y - tpage.y, part.nx, part.ny, fillPixel, 0,
                        mask);
            };

            if (unzoomed) {
                const ilTile k = ilTile::intersection(pr, moved);
                if (!k.isEmpty()) {
                    for (int32_t sy = floorTo(k.y - offY, sg.height); sy < k.y + k.ny - offY; sy += sg.height) {
                        for (int32_t sx = floorTo(k.x - offX, sg.width); sx < k.x + k.nx - offX; sx += sg.width) {
                            npc::LockedPage* spage = findSourcePage(sx, sy);
                            if (spage == nullptr) {
                                result = -1;
                                break;
                            }
                            const ilTile part =
                                ilTile::intersection(k, box(spage->x + offX, spage->y + offY, sg.width, sg.height));
                            if (part.isEmpty()) continue;
                            const uint8_t* rows =
                                spage->data + (static_cast<int64_t>(part.y - offY - spage->y) * sg.width +
                                               (part.x - offX - spage->x)) * spx;
                            runRows(walk, part.x - tpage.x, part.y - tpage.y, part.nx, part.ny,
                                    rows, sg.width, mask);
                        }
                        if (result != 0) break;
                    }
                    // Keep only the source pages that the rest of the walk still reaches.
                    const ilTile right = ilTile::intersection(
                        area, box(tpage.x + tg.width, tpage.y, area.x + area.nx - (tpage.x + tg.width), tg.height));
                    const ilTile below =
                        ilTile::intersection(area, box(area.x, tpage.y + tg.height, area.nx,
                                                       area.y + area.ny - (tpage.y + tg.height)));
                    std::erase_if(sourcePages, [&](npc::LockedPage& sp) {
                        const ilTile placed = box(sp.x + offX, sp.y + offY, sg.width, sg.height);
                        if (!ilTile::intersection(placed, right).isEmpty() ||
                            !ilTile::intersection(placed, below).isEmpty()) {
                            return false;
                        }
                        npc::unlock_page(*source, sp);
                        return true;
                    });
                }
                ilTileDifference rest(pr, k.isEmpty() ? box(0, 0, 0, 0) : k);
                ilTile part;
                while (result == 0 && rest.next(part)) {
                    if (!part.isEmpty()) constantPart(part);
                }
            } else {
                // Nearest neighbour through the maps from target to source coordinates.
                gathered.resize(static_cast<size_t>(pr.nx) * 4);
                for (int32_t ty = pr.y; ty < pr.y + pr.ny && result == 0; ++ty) {
                    const int64_t sy64 = sampled(1.0 / zoomY, int64_t{ty} - y, sourceY);
                    const bool rowInside =
                        sy64 >= sourceData.y && sy64 < int64_t{sourceData.y} + sourceData.ny;
                    const auto sy = static_cast<int32_t>(rowInside ? sy64 : 0);
                    int32_t run = pr.x;
                    while (run < pr.x + pr.nx && result == 0) {
                        auto inside = [&](int32_t tx) {
                            const int64_t sx = sampled(1.0 / zoomX, int64_t{tx} - x, sourceX);
                            return rowInside && sx >= sourceData.x &&
                                   sx < int64_t{sourceData.x} + sourceData.nx;
                        };
                        const bool in = inside(run);
                        int32_t end = run + 1;
                        while (end < pr.x + pr.nx && inside(end) == in) ++end;
                        if (!in) {
                            constantPart(box(run, ty, end - run, 1));
                        } else {
                            for (int32_t tx = run; tx < end; ++tx) {
                                const auto sx =
                                    static_cast<int32_t>(sampled(1.0 / zoomX, int64_t{tx} - x, sourceX));
                                npc::LockedPage* spage = findSourcePage(sx, sy);
                                if (spage == nullptr) {
                                    result = -1;
                                    break;
                                }
                                const uint8_t* pixel =
                                    spage->data +
                                    (static_cast<int64_t>(sy - spage->y) * sg.width + (sx - spage->x)) * spx;
                                std::memcpy(&gathered[static_cast<size_t>(tx - run) * spx], pixel, spx);
                            }
                            if (result == 0) {
                                runRows(walk, run - tpage.x, ty - tpage.y, end - run, 1,
                                        gathered.data(), end - run, mask);
                            }
                        }
                        run = end;
                    }
                }
            }
            npc::unlock_page(target, tpage);
            if (low != nullptr) npc::unlock_page(*low, lpage);
        }
    }
    for (npc::LockedPage& page : sourcePages) {
        npc::unlock_page(*source, page);
    }
    sourcePages.clear();
    return result;
}

int32_t SoftPaintOps::rect_copy(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* source, int32_t sourceX,
                                int32_t sourceY, const ilPixelLayout* layout, float callScaleX, float callScaleY) {
    if (!targetImage) {
        return -1;
    }
    // A NaN, infinite or extreme scale has no box to paint: a failure, and nothing counts as changed.
    if (!scaleBox(scaleX, scaleY, x, y, w, h)) {
        return -1;
    }
    if (w < 1 || h < 1) {
        return 0;
    }
    const bool unzoomed = callScaleX == 1.0f && callScaleY == 1.0f && scaleX == 1.0f && scaleY == 1.0f;
    // Outside the paint limits nothing lands. Unzoomed the box shrinks to them and the source moves along;
    // a zoomed walk keeps its maps and leaves out the target pixels beyond them.
    ilTile limit = box(-kAddressable, -kAddressable, 2 * kAddressable, 2 * kAddressable);
    if (clipEnabled != 0) {
        const ilTile kept = ilTile::intersection(box(x, y, w, h), clip);
        if (kept.isEmpty()) {
            return 0;
        }
        if (unzoomed) {
            sourceX += kept.x - x;
            sourceY += kept.y - y;
            x = kept.x;
            y = kept.y;
            w = kept.nx;
            h = kept.ny;
        }
        limit = kept;
    }
    ilImage& target = *targetImage;
    target.validate();

    // A four-channel map of all zeros stands for the identity.
    ilPixelLayout own;
    bool mapReplaced = false;
    static const int32_t identity[4] = {0, 1, 2, 3};
    if (layout != nullptr && layout->channelCount == 4 && layout->channelList != nullptr &&
        std::all_of(layout->channelList, layout->channelList + 4, [](int32_t c) { return c == 0; })) {
        own = *layout;
        own.channelList = identity;
        layout = &own;
        mapReplaced = true;
    }
    const float zoomX = unzoomed ? 1.0f : scaleX * callScaleX;
    const float zoomY = unzoomed ? 1.0f : scaleY * callScaleY;
    if (!ilUsable(zoomX) || !ilUsable(zoomY) || !ilUsable(1.0 / zoomX) || !ilUsable(1.0 / zoomY)) {
        return -1;
    }
    const ilTile written = clipEnabled != 0 ? limit : box(x, y, w, h);
    bool formatFailure = source == nullptr;

    if (sourceFactor == kFactorOne && destinationFactor == kFactorZero && unzoomed && identityColorTransform()) {
        if (source == nullptr) {
            formatFailure = true;
        } else {
            source->validate();
            int32_t status;
            if (writeMask == 0xFFFFFFFFu && !mapReplaced) {
                status = target.copyTileCfg(x, y, 0, w, h, 1, source, sourceX, sourceY, 0, layout, 1);
            } else {
                status = copyMasked(x, y, w, h, *source, sourceX, sourceY, layout);
            }
            if (status != 0) {
                return -1;
            }
            addChangedRect(*this, written);
            return 0;
        }
    } else if (sourceFactor == kFactorZero && destinationFactor == kFactorOne) {
        addChangedRect(*this, written);
        return 0;
    } else if (source != nullptr) {
        source->validate();
        uint32_t mask = writeMask;
        // One value (the fills' constant image) has no pixel order or orientation of its own.
        const bool constantSource = source->isKindOf(&ilConstImg::constRecord) != 0;
        bool compatible = source->dataType == ilUChar && target.dataType == ilUChar &&
                          (source->size.c == 4 || source->size.c == 1) &&
                          (target.size.c == 4 || target.size.c == 1) &&
                          (constantSource ||
                           (source->order == target.order && source->orientation == target.orientation));
        if (compatible && layout != nullptr && layout->channelList != nullptr) {
            for (int32_t i = 0; i < layout->channelCount && compatible; ++i) {
                const int32_t entry = layout->channelList[i];
                if (entry == -1) {
                    mask &= ~(0xFFu << (8 * (3 - std::min(i, 3))));
                } else if (entry != i) {
                    compatible = false;
                }
            }
        }
        if (compatible) {
            const int32_t status = blendPipeline(x, y, w, h, source, sourceX, sourceY, zoomX, zoomY, mask, limit);
            if (status != 0) {
                return -1;
            }
            addChangedRect(*this, written);
            return 0;
        }
        formatFailure = true;
    }
    if (formatFailure) {
        // Reported, and not counted as a change: nothing was written.
        std::printf("%s\n", kFormatMessage);
        std::fflush(stdout);
    }
    return -1;
}

// The plain copy with channels left out: the target keeps its own bytes in every channel that the channel
// mask (or a -1 entry of the layout's map) leaves out.
int32_t SoftPaintOps::copyMasked(int32_t x, int32_t y, int32_t w, int32_t h, ilImage& source, int32_t sourceX,
                                 int32_t sourceY, const ilPixelLayout* layout) {
    ilImage& target = *targetImage;
    const int32_t tc = target.size.c;
    const int32_t count = layout != nullptr && layout->channelCount > 0 ? layout->channelCount : tc;
    int32_t map[4] = {-1, -1, -1, -1};
    for (int32_t i = 0; i < std::min(count, 4); ++i) {
        map[i] = channelMask[i] == 0 ? -1 : (layout != nullptr && layout->channelList != nullptr ? layout->channelList[i] : i);
    }
    if (target.dataType != ilUChar || source.dataType != ilUChar || target.order != ilInterleaved ||
        source.order != ilInterleaved || tc > 4) {
        ilPixelLayout mapped;
        if (layout != nullptr) {
            mapped = *layout;
        } else {
            ilPixelLayout::fromImage(mapped, source);
        }
        mapped.channelCount = std::min(count, 4);
        mapped.channelList = map;
        return target.copyTileCfg(x, y, 0, w, h, 1, &source, sourceX, sourceY, 0, &mapped, 1);
    }
    // Only the part of the box the target can hold is read and written, as the image copies do: an
    // in-memory image its plane, a smart image its addressable square.
    int32_t cx = x, cy = y, cw = w, ch = h;
    if (ilSmartImage::isSmartImage(&target) != nullptr) {
        clampToAddressable(cx, cy, cw, ch);
    } else if (dynamic_cast<ilMemoryImg*>(&target) != nullptr) {
        int32_t cz = 0, cd = 1;
        target.clipRegion(cx, cy, cz, cw, ch, cd, false);
    }
    if (cw <= 0 || ch <= 0) {
        return 0;
    }
    sourceX += cx - x;
    sourceY += cy - y;
    x = cx;
    y = cy;
    w = cw;
    h = ch;
    const int32_t sc = source.size.c;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint8_t> mine(pixels * tc), theirs(pixels * sc);
    ilPixelLayout sourceLayout;
    ilPixelLayout::fromImage(sourceLayout, source);
    sourceLayout.orientation = target.orientation;
    int32_t status = target.getTile(x, y, 0, w, h, 1, mine.data(), x, y, 0, w, h, 1, nullptr);
    if (status == 0) {
        status = source.getTile(sourceX, sourceY, 0, w, h, 1, theirs.data(), sourceX, sourceY, 0, w, h, 1,
                                &sourceLayout);
    }
    if (status != 0) {
        return status;
    }
    for (size_t p = 0; p < pixels; ++p) {
        for (int32_t i = 0; i < std::min(tc, 4); ++i) {
            if (map[i] >= 0 && map[i] < sc) mine[p * tc + i] = theirs[p * sc + map[i]];
        }
    }
    return target.setTile(x, y, 0, w, h, 1, mine.data(), x, y, 0, w, h, 1, nullptr);
}

int32_t SoftPaintOps::fill_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* value,
                                const ilPixelLayout* layout) {
    if (w <= 0 || h <= 0 || !targetImage) {
        return 0;
    }
    ilImage& target = *targetImage;
    target.validate();
    if (layout == nullptr && writeMask == 0xFFFFFFFFu && sourceFactor == kFactorOne &&
        destinationFactor == kFactorZero) {
        int32_t x0 = x, y0 = y, w0 = w, h0 = h;
        if (!scaleBox(scaleX, scaleY, x0, y0, w0, h0)) {
            return -1;
        }
        if (clipEnabled != 0) {
            const ilTile kept = ilTile::intersection(box(x0, y0, w0, h0), clip);
            x0 = kept.x;
            y0 = kept.y;
            w0 = kept.isEmpty() ? 0 : kept.nx;
            h0 = kept.isEmpty() ? 0 : kept.ny;
        }
        if (w0 < 1 || h0 < 1) {
            return 0;
        }
        const int32_t status = target.fillTile(x0, y0, 0, w0, h0, 1, value, nullptr, nullptr);
        if (status != 0) {
            return status;
        }
        addChangedRect(*this, box(x0, y0, w0, h0));
        return 0;
    }
    const ilPixel pixel(layout != nullptr ? layout->dataType : target.dataType,
                        layout != nullptr && layout->channelCount > 0 ? layout->channelCount : target.size.c, value);
    constantImage->validate();
    if (constantImage->fill.differs(pixel) && constantImage->setFill(pixel) != 0) {
        return 0;
    }
    constantImage->validate();
    ilPixelLayout converted;
    const ilPixelLayout* used = nullptr;
    if (layout != nullptr) {
        ilPixelLayout::fromImage(converted, target);
        converted.channelList = layout->channelList;
        used = &converted;
    }
    return rect_copy(x, y, w, h, constantImage.get(), 0, 0, used, 1.0f, 1.0f);
}

int32_t SoftPaintOps::read_rect(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer, const ilPixelLayout* layout) {
    if (!targetImage) {
        return -1;
    }
    return targetImage->getTile(x, y, 0, w, h, 1, buffer, x, y, 0, w, h, 1, layout) == 0 ? 0 : -1;
}

int32_t SoftPaintOps::write_rect(int32_t x, int32_t y, int32_t w, int32_t h, const void* buffer,
                                 const ilPixelLayout* layout) {
    if (!targetImage || w <= 0 || h <= 0) {
        return targetImage ? 0 : -1;
    }
    ilImage& target = *targetImage;
    target.validate();
    const int32_t channels = layout != nullptr && layout->channelCount > 0 ? layout->channelCount : target.size.c;
    const int32_t type = layout != nullptr ? layout->dataType : target.dataType;
    const int32_t order = layout != nullptr ? layout->order : target.order;
    const int32_t orientation = layout != nullptr && layout->orientation != 0 ? layout->orientation : target.orientation;
    om::RefPtr<ilKVMemoryImg> wrapped(new ilKVMemoryImg(const_cast<void*>(buffer), w, h, 1, channels, type, order));
    wrapped->setOrientation(orientation);
    return rect_copy(x, y, w, h, wrapped.get(), 0, 0, layout, 1.0f, 1.0f);
}

int32_t SoftPaintOps::write_image(ilImage* image, int32_t originX, int32_t originY) {
    if (image == nullptr) {
        return -1;
    }
    image->validate();
    return rect_copy(-originX, -originY, image->size.x, image->size.y, image, 0, 0, nullptr, 1.0f, 1.0f);
}
