#include "PaintOps/Fill/GradientFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BrushRendering/Blender.h"
#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/PageAccessCache.h"
#include "Image/Smart/SmartImage.h"

namespace {

constexpr float kSame = 0.000001f;

PaintColor rgba(float r, float g, float b, float a) {
    PaintColor c;
    c.red = r;
    c.green = g;
    c.blue = b;
    c.alpha = a;
    return c;
}

uint32_t packGradientColour(const PaintColor& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f + 0.5f)) & 0xFFu; };
    return byte(c.red) | byte(c.green) << 8 | byte(c.blue) << 16 | byte(c.alpha) << 24;
}

// Positions past the table's ends, and NaN, take an end entry.
inline int32_t tableIndex(float t) {
    const float k = t * 8192.0f;
    if (!(k > 0.0f))
        return 0;
    if (k >= 8191.0f)
        return 8191;
    return static_cast<int32_t>(k);
}

uint32_t dz = 0x1234, dw = 0xABCD;

}  // namespace

// ---- GradientStops ---------------------------------------------------------------------------------------

GradientStops::GradientStops() {
    stops.push_back({rgba(1, 1, 1, 1), 0.0f});
    stops.push_back({rgba(0.5f, 0.5f, 0.5f, 1), 1.0f});
}

GradientStops::GradientStops(std::vector<GradientStop>& given) : stops(std::move(given)) {
    given.clear();
    given.shrink_to_fit();
}

int32_t GradientStops::indexOfStop(float t) const {
    for (size_t i = 0; i < stops.size(); ++i)
        if (std::fabs(stops[i].position - t) <= kSame)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t GradientStops::setStopAt(float t, const PaintColor& colour) {
    const int32_t at = indexOfStop(t);
    if (at >= 0) {
        stops[static_cast<size_t>(at)].colour = colour;
        return at;
    }
    size_t i = 0;
    while (i < stops.size() && !(stops[i].position > t))
        ++i;
    stops.insert(stops.begin() + static_cast<std::ptrdiff_t>(i), GradientStop{colour, t});
    return static_cast<int32_t>(i);
}

void GradientStops::setColourAt(float t, const PaintColor& colour) {
    setColourAtIndex(indexOfStop(t), colour);
}

void GradientStops::setColourAtIndex(int32_t i, const PaintColor& colour) {
    if (i >= 0 && i < count())
        stops[static_cast<size_t>(i)].colour = colour;
}

void GradientStops::appendStop(float x, const PaintColor& colour) {
    for (GradientStop& s : stops)
        s.position /= x + 1.0f;
    stops.push_back({colour, 1.0f});
}

void GradientStops::prependStop(float x, const PaintColor& colour) {
    for (GradientStop& s : stops)
        s.position = (x + s.position) / (x + 1.0f);
    stops.insert(stops.begin(), GradientStop{colour, 0.0f});
}

void GradientStops::removeStopAt(float t) {
    if (stops.size() <= 2)
        return;
    if (std::fabs(t) <= kSame) {
        stops.erase(stops.begin());
        const float a = stops.front().position;
        if (1.0f - a > kSame)
            for (GradientStop& s : stops)
                s.position = (s.position - a) / (1.0f - a);
        return;
    }
    if (std::fabs(t - 1.0f) <= kSame) {
        stops.pop_back();
        const float last = stops.back().position;
        if (last > kSame)
            for (GradientStop& s : stops)
                s.position /= last;
        return;
    }
    const int32_t at = indexOfStop(t);
    if (at >= 0)
        stops.erase(stops.begin() + at);
}

void GradientStops::reverse() {
    std::reverse(stops.begin(), stops.end());
    for (GradientStop& s : stops)
        s.position = 1.0f - s.position;
}

PaintColor GradientStops::evaluate(const std::vector<GradientStop>& list, float t) {
    if (list.empty())
        return PaintColor{};
    if (t <= 0.0f || list.size() == 1)
        return list.front().colour;
    if (t >= 1.0f)
        return list.back().colour;
    size_t i = 0;
    while (i < list.size() && !(list[i].position > t))
        ++i;
    if (i == list.size())
        return PaintColor{};
    if (i == 0)
        return list.front().colour;
    const GradientStop& p = list[i - 1];
    const GradientStop& s = list[i];
    const float span = s.position - p.position;
    const float f = span > 0.0f ? (t - p.position) / span : 1.0f;
    const float w = (std::cos((f + 1.0f) * 3.1415927f) + 1.0f) / 2.0f;
    PaintColor c = rgba(p.colour.red + (s.colour.red - p.colour.red) * w,
                        p.colour.green + (s.colour.green - p.colour.green) * w,
                        p.colour.blue + (s.colour.blue - p.colour.blue) * w,
                        p.colour.alpha + (s.colour.alpha - p.colour.alpha) * w);
    c.clamp();
    return c;
}

void GradientStops::prepareRender() {
    renderStops.clear();
    for (const GradientStop& s : stops) {
        GradientStop r = s;
        r.colour.red *= s.colour.alpha;
        r.colour.green *= s.colour.alpha;
        r.colour.blue *= s.colour.alpha;
        if (PaintColor::isBGRAOrder)
            std::swap(r.colour.red, r.colour.blue);
        renderStops.push_back(r);
    }
}

// ---- GradientFillParams ----------------------------------------------------------------------------------

GradientFillParams::GradientFillParams() = default;

GradientFillParams::~GradientFillParams() {
    releaseMaskCache();
}

void GradientFillParams::setRegion(const ilTile& region) {
    fillRegion = region;
    clipX0 = region.x;
    clipY0 = region.y;
    clipX1 = region.x + region.nx - 1;
    clipY1 = region.y + region.ny - 1;
}

void GradientFillParams::releaseMaskCache() {
    delete maskCache;
    maskCache = nullptr;
}

void GradientFillParams::setMask(ilImage* image) {
    releaseMaskCache();
    maskImage = om::RefPtr<ilImage>(image);
    maskBounds = ilTile{0, 0, 0, 0, 0, 1};
    if (image == nullptr)
        return;
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(maskBounds);
    } else {
        image->validate();
        maskBounds = ilTile{0, 0, 0, image->size.x, image->size.y, 1};
    }
    maskCache = new ilPageAccessCache(image, 0, 0);
}

bool GradientFillParams::maskContains(float viewX, float viewY) {
    if (maskCache == nullptr)
        return false;
    float point[2] = {viewX, viewY};
    paintManagerViewToLayer(point, -2, -2);
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || std::fabs(point[0]) > 1e9f ||
        std::fabs(point[1]) > 1e9f)
        return false;
    const uint8_t* p = maskCache->pixelAt(static_cast<int32_t>(std::floor(point[0])),
                                          static_cast<int32_t>(std::floor(point[1])));
    return p != nullptr && *p != 0;
}

bool GradientFillParams::render(ilImage* target) {
    FillAlgorithm& renderer = FillAlgorithm::instance();
    renderer.setup(nullptr, nullptr);
    const int32_t w = clipX1 - clipX0 + 1, h = clipY1 - clipY0 + 1;
    if (target == nullptr || w <= 0 || h <= 0 || fillRegion.nx <= 0 || fillRegion.ny <= 0)
        return false;
    om::RefPtr<ilKVMemoryImg> rendered(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
    rendered->validate();
    if (rendered->pixelData == nullptr)
        return false;
    stops.prepareRender();
    renderer.setup(this, rendered.get());
    renderer.render();
    // Pages held by the mask's cache would stay locked through the blend.
    if (maskCache != nullptr)
        maskCache->flush();
    std::shared_ptr<npc::Blender> blender = npc::CreateBlender(mode == 0 ? 24 : 0);
    if (auto* generic = dynamic_cast<npc::GenericBlender*>(blender.get())) {
        generic->set_output(target, 0, 0);
        generic->set_source(rendered.get(), maskBounds.x, maskBounds.y, false);
        if (maskImage)
            generic->set_mask(maskImage.get(), 0, 0, false);
        generic->blend_rect(ilTile{maskBounds.x, maskBounds.y, 0, w, h, 1});
    }
    renderer.setup(nullptr, nullptr);
    return true;
}

// ---- FillAlgorithm ---------------------------------------------------------------------------------------

FillAlgorithm& FillAlgorithm::instance() {
    static FillAlgorithm renderer;
    return renderer;
}

FillAlgorithm::~FillAlgorithm() = default;

void FillAlgorithm::setup(const GradientFillParams* p, ilImage* i) {
    params = p;
    image = om::RefPtr<ilImage>(i);
}

uint32_t FillAlgorithm::nextRandom() {
    dz = 36969u * ((dz + 1u) & 0xFFFFu) + ((dz + 1u) >> 16);
    dw = 18000u * ((dw + 1u) & 0xFFFFu) + ((dw + 1u) >> 16);
    return (dz << 16) + dw;
}

void FillAlgorithm::resetRandom() {
    dz = 0x1234;
    dw = 0xABCD;
}

void FillAlgorithm::buildTables() {
    const GradientStops& s = params->stops;
    if (params->dither) {
        ditherTable.resize(static_cast<size_t>(tableSize) * tableChannels);
        for (int32_t i = 0; i < tableSize; ++i) {
            const PaintColor c = s.renderColourAt(static_cast<float>(i) / 8192.0f);
            uint16_t* e = &ditherTable[static_cast<size_t>(i) * 4];
            e[0] = static_cast<uint16_t>(c.alpha * 65535.0f);
            e[1] = static_cast<uint16_t>(c.red * 65535.0f);
            e[2] = static_cast<uint16_t>(c.green * 65535.0f);
            e[3] = static_cast<uint16_t>(c.blue * 65535.0f);
        }
    } else {
        colourTable.resize(tableSize);
        for (int32_t i = 0; i < tableSize; ++i)
            colourTable[static_cast<size_t>(i)] =
                packGradientColour(s.renderColourAt(static_cast<float>(i) / 8192.0f));
    }
    colourAtStart = packGradientColour(s.renderColourAt(0.0f));
    colourAtEnd = packGradientColour(s.renderColourAt(1.0f));
}

void FillAlgorithm::render() {
    if (params == nullptr || !image)
        return;
    ilKVMemoryImg* target = dynamic_cast<ilKVMemoryImg*>(image.get());
    if (target == nullptr)
        return;
    target->validate();
    uint32_t* pixels = static_cast<uint32_t*>(target->pixelData);
    if (pixels == nullptr || target->size.c != 4)
        return;
    const int32_t width = target->size.x, height = target->size.y;
    const GradientFillParams& p = *params;
    if (p.mode == 0) {
        const int32_t w = std::min(width, p.maskBounds.nx), h = std::min(height, p.maskBounds.ny);
        for (int32_t y = 0; y < h; ++y)
            std::fill_n(pixels + static_cast<int64_t>(y) * width, std::max(0, w), p.solidColour);
        return;
    }
    if (p.mode != 1 && p.mode != 2)
        return;
    buildTables();
    const float dx = p.endX - p.startX, dy = p.endY - p.startY;
    const float l2 = dx * dx + dy * dy;
    // A start equal to its end has no direction or radius: the whole fill takes the last colour.
    if (!(l2 > 0.0f) || !std::isfinite(l2)) {
        std::fill_n(pixels, static_cast<int64_t>(width) * height, colourAtEnd);
        return;
    }
    const bool dithered = p.dither;
    auto put = [&](uint32_t* out, float t) {
        if (!dithered) {
            *out = colourTable[static_cast<size_t>(tableIndex(t))];
            return;
        }
        const float kf = t * 8192.0f;
        if (!(kf > 0.0f)) {
            *out = colourAtStart;
            return;
        }
        if (kf >= 8191.0f) {
            *out = colourAtEnd;
            return;
        }
        const uint16_t* e = &ditherTable[static_cast<size_t>(kf) * 4];
        const uint32_t r = nextRandom();
        auto channel = [](uint32_t v, uint32_t noise) -> uint32_t {
            const uint32_t lifted = v >= 65409u ? 65535u : v + 127u;
            return noise < lifted ? ((lifted - noise) >> 8) & 0xFFu : 0u;
        };
        const uint32_t red = channel(e[1], (r >> 16) & 0xFF), green = channel(e[2], (r >> 8) & 0xFF),
                       blue = channel(e[3], r & 0xFF);
        const uint32_t alpha = e[0] >= 65409u ? 255u : (static_cast<uint32_t>(e[0]) + 127u) >> 8;
        *out = red | green << 8 | blue << 16 | alpha << 24;
    };
    const float inv = 1.0f / l2;
    for (int32_t row = 0; row < height; ++row) {
        uint32_t* out = pixels + static_cast<int64_t>(row) * width;
        const float y = static_cast<float>(p.clipY0 + row) - p.startY;
        const float x0 = static_cast<float>(p.clipX0) - p.startX;
        if (p.mode == 1) {
            float t = (x0 * dx + y * dy) * inv;
            const float step = dx * inv;
            for (int32_t col = 0; col < width; ++col, t += step)
                put(out + col, t);
        } else {
            for (int32_t col = 0; col < width; ++col) {
                const float x = x0 + static_cast<float>(col);
                put(out + col, std::sqrt((x * x + y * y) * inv));
            }
        }
    }
}
