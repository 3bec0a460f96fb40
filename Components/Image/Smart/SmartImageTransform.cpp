// The smart image drawn scaled, rotated and translated: the source rectangle becomes two triangles whose
// corners go through the transform; source and destination become tiled images and the polygon shader
// fills the destination triangles with a resample filter.

#include "Image/Smart/SmartImageTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/TiledImageAdapter.h"
#include "LayerGeometry/PolygonClipper.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292942065223;

// Halves away from zero.
int32_t roundAway(double x) {
    // 2.5 gives 3 and -2.5 gives -3, because a negative value is rounded by its magnitude and the
    // sign put back; a plain trunc(x + 0.5) would turn -2.5 into -2.
    return x >= 0 ? int32_t(std::trunc(x + 0.5)) : -int32_t(std::trunc(0.5 - x));
}

// The record is made with its defaults on first use, so even a getter such as resampleScale
// creates one. The deleter is stored with it because it is written here, where
// SmartImageResampleState is a complete type.
SmartImageResampleState& stateOf(ilSmartImage& image) {
    if (image.resampleState == nullptr)
        image.resampleState = {new SmartImageResampleState, [](SmartImageResampleState* s) { delete s; }};
    return *image.resampleState;
}

// Scales about the origin, rotates, then puts the origin back at its scaled position, so the
// origin lands on origin * scale and not on itself. With scale 2, origin (10, 0) and angle 90, the
// point (11, 0) becomes (2, 0), turns to (0, 2) and ends at (20, 2).
void forward(const SmartImageResampleState& s, double& x, double& y) {
    const double a = s.angle * kRadiansPerDegree, cs = std::cos(a), sn = std::sin(a);
    const double px = (x - s.originX) * s.scaleX, py = (y - s.originY) * s.scaleY;
    x = px * cs - py * sn + double(s.originX) * s.scaleX;
    y = py * cs + px * sn + double(s.originY) * s.scaleY;
}

// Undoes forward in reverse order: takes off the scaled origin, turns by the negative angle, then
// divides by the scale. (20, 2) from the example above comes back to (11, 0). The two must change
// together, since transformWholeInto goes out with one and back with the other.
void inverse(const SmartImageResampleState& s, double& x, double& y) {
    const double a = -s.angle * kRadiansPerDegree, cs = std::cos(a), sn = std::sin(a);
    const double qx = x - double(s.originX) * s.scaleX, qy = y - double(s.originY) * s.scaleY;
    const double rx = qx * cs - qy * sn, ry = qy * cs + qx * sn;
    // A zero scale has no inverse; the coordinate falls back to the origin instead of dividing by
    // zero.
    x = (s.scaleX != 0 ? rx / s.scaleX : 0) + s.originX;
    y = (s.scaleY != 0 ? ry / s.scaleY : 0) + s.originY;
}

// The integer box a rectangle lands on.
void smartImageTransformBoundsOf(const SmartImageResampleState& s, double x, double y, double w, double h, int32_t& ox, int32_t& oy,
              int32_t& ow, int32_t& oh) {
    // All four corners go through the transform, because after a rotation any of them can be the
    // outermost one.
    const double xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (int i = 0; i < 4; ++i) {
        double px = xs[i], py = ys[i];
        forward(s, px, py);
        minX = std::min(minX, px), maxX = std::max(maxX, px);
        minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    ox = roundAway(minX);
    oy = roundAway(minY);
    // The size is the difference of the rounded edges, not a rounded width: edges at 0.5 and 3.4
    // become 1 and 3, so the width is 2 although the exact one is 2.9.
    ow = roundAway(maxX) - ox;
    oh = roundAway(maxY) - oy;
}

// The two triangles of a source rectangle, destinations relative to the transformed box.
std::vector<ShaderVertex> rectangleTriangles(const SmartImageResampleState& s, double x, double y, double w, double h) {
    int32_t bx, by, bw, bh;
    smartImageTransformBoundsOf(s, x, y, w, h, bx, by, bw, bh);
    // Takes a source point to a shader corner. The whole-number box origin is subtracted, so the
    // drawing starts near (0, 0) and keeps its fraction: a left edge at 7.4 has bx = 7 and is
    // drawn from 0.4. The source position stays as given.
    auto corner = [&](double u, double v) {
        double px = u, py = v;
        forward(s, px, py);
        return ShaderVertex{px - bx, py - by, 1.0, u, v};
    };
    // a, b, c, d run around the rectangle; both triangles share the diagonal from a to c, so
    // together they cover it without a gap.
    const ShaderVertex a = corner(x, y), b = corner(x + w, y), c = corner(x + w, y + h), d = corner(x, y + h);
    return {a, b, c, c, d, a};
}

// Owns one reference to the filter and gives it back when the scope ends, on early returns too. It
// is meant for a single local: a copy would release the same reference twice.
struct FilterRef {
    ResampleFilter* filter;
    ~FilterRef() {
        if (filter != nullptr)
            filter->release();
    }
    // Hands one reference to a shader, keeping ours.
    ResampleFilter* share() const {
        filter->retain();
        return filter;
    }
};

// Resamples source (over sourceBox) into destination (over destinationBox) through the corners.
void shade(ilOMTiledImage* source, const ilTile& sourceBox, ilOMTiledImage* destination, const ilTile& destinationBox,
           const std::vector<ShaderVertex>& corners, const std::vector<omLinear::Point2f>& clip, ResampleFilter* filter,
           bool debugDraw) {
    // The shader gets a reference of its own to both images, so the caller's pointers stay valid
    // after it is done.
    source->retain();
    destination->retain();
    ilImage* s = source;
    ilImage* d = destination;
    PolygonShader shader(debugDraw);
    // The filter reference belongs to this call: prepare hands it to the shader, and when
    // setImages refuses the images, prepare is not reached and the reference is released here.
    if (shader.setImages(s, sourceBox, d, destinationBox, clip)) {
        shader.prepare(0, 0, false, filter);
        shader.drawTriangles(corners);
        shader.finish();
    } else {
        filter->release();
    }
}

// Bounding box of the corners, in source positions (u, v) or destination positions (x, y). It
// needs at least one corner, or the starting extremes would be converted to integers.
ilTile roundedBox(const std::vector<ShaderVertex>& corners, bool source) {
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (const ShaderVertex& c : corners) {
        const double x = source ? c.u : c.x, y = source ? c.v : c.y;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const int32_t x0 = int32_t(std::trunc(minX + 0.5)), y0 = int32_t(std::trunc(minY + 0.5));
    // Both ends are rounded and the end pixel counts as part of the box, hence the + 1: corners
    // from 0 to 10.4 give a box 11 pixels wide. renderThumbnail leaves room for this extra column
    // and row.
    return {x0, y0, 0, int32_t(std::trunc(maxX + 0.5)) - x0 + 1, int32_t(std::trunc(maxY + 0.5)) - y0 + 1, 1};
}

}  // namespace

ResampleFilter* chooseResampleFilter(const SmartImageResampleState& s) {
    // One axis above 1 is enough to use the magnify filter for both axes; scales of 2 and 0.5
    // therefore magnify.
    const bool magnify = s.scaleX > 1.0f || s.scaleY > 1.0f;
    const int32_t choice = magnify ? s.magnifyFilter : s.minifyFilter;
    // A stored kind other than 1, 2 or 3 falls back to nearest; the setters accept any number, so
    // it is checked here.
    const int32_t kind = choice == 1 || choice == 2 || choice == 3 ? choice : ResampleFilter::kNearest;
    ResampleFilter* filter = createResampleFilter(kind, ResampleFilter::kEdgeZero);
    if (kind == ResampleFilter::kLanczos) {
        const auto window = [](float scale) {
            // The window widens as the image shrinks: scale 1 gives 5 - 1 = 4, scale 0.5 gives 10
            // - 1 = 9. Zero takes the value of scale 1, and the limit is applied while the number
            // is still a double, because a tiny scale could give one too large for int32_t.
            const double taps = scale != 0 ? std::trunc(5.0 / scale) - 1 : 4.0;
            return taps > 65536 ? 65536 : int32_t(taps);
        };
        filter->setWindow(window(s.scaleX), window(s.scaleY));
    }
    return filter;
}

// Works in stages: find the source pixels the corners reach, move the source positions to the
// proxy if one is used, copy those pixels to a tiled image, shade them into a destination image,
// and write that to target. An answer of 0 also covers the cases with nothing to draw.
int32_t renderSmartImageTriangles(ilSmartImage& image, std::vector<ShaderVertex> corners, ilImage* target,
                                  ilSmartImage* proxy, std::vector<omLinear::Point2f> clip, float reductionFactor,
                                  bool debugDraw, ResampleFilter* filterIn) {
    // Taken over before the first return, so every way out releases the caller's reference.
    const FilterRef filter{filterIn};
    if (target == nullptr)
        return ilStatusNoTarget;
    if (corners.size() < 3 || filter.filter == nullptr)
        return 0;
    // chooseResampleFilter makes filters with kEdgeZero; this path replaces that with clamping,
    // while renderToBuffer draws with the mode as made.
    filter.filter->setEdgeMode(ResampleFilter::kEdgeClamp);
    ilTile bounds;
    image.getDataBounds(bounds);
    const ilTile reach = roundedBox(corners, true);
    ilTile sourceBox{std::max(bounds.x, reach.x), std::max(bounds.y, reach.y), 0, std::min(reach.nx, bounds.nx),
                     std::min(reach.ny, bounds.ny), 1};
    if (sourceBox.isEmpty())
        return 0;
    ilTile destinationBox = roundedBox(corners, false);

    // A proxy of another size stands in for the image: positions scale by the ratio of the bounds.
    ilSmartImage* pixels = &image;
    ilTile pixelBounds = bounds;
    if (proxy != nullptr && proxy != &image) {
        ilTile proxyBounds;
        proxy->getDataBounds(proxyBounds);
        // A proxy with the same box as the image is ignored and the image itself is drawn. An
        // image with empty bounds is kept out, since its size is the divisor below.
        if (!sameBox(proxyBounds, bounds) && bounds.nx > 0 && bounds.ny > 0) {
            const double rx = double(proxyBounds.nx) / bounds.nx, ry = double(proxyBounds.ny) / bounds.ny;
            for (ShaderVertex& c : corners) {
                // Just the source side moves; x and y stay, so the drawing keeps its size. With an
                // image 400 wide and a proxy 100 wide, rx is 0.25 and u = 200 becomes 50.
                c.u = (c.u - bounds.x) * rx + proxyBounds.x;
                c.v = (c.v - bounds.y) * ry + proxyBounds.y;
            }
            const int32_t x0 = int32_t(std::floor((sourceBox.x - bounds.x) * rx)) + proxyBounds.x;
            const int32_t y0 = int32_t(std::floor((sourceBox.y - bounds.y) * ry)) + proxyBounds.y;
            sourceBox = {x0, y0, 0, int32_t(std::ceil(sourceBox.nx * rx)), int32_t(std::ceil(sourceBox.ny * ry)), 1};
            if (sourceBox.isEmpty())
                return 0;
            pixels = proxy;
            pixelBounds = proxyBounds;
        }
    }
    // The corners are continuous positions (pixel i covers [i, i + 1)), as the shader takes them: moving
    // both ends by half a pixel would shift every rotated or scaled drawing by a fraction of a pixel.
    // Only what the triangles reach becomes a tiled image.
    sourceBox = ilTile::intersection(sourceBox, pixelBounds);
    if (sourceBox.isEmpty())
        return 0;
    // Validated before its fill and pixels are used; pixels is the proxy when one was taken above.
    pixels->validate();
    om::RefPtr<ilOMTiledImage> source(new ilOMTiledImage(sourceBox, pixels->fill));
    source->copyFromSmartImage(pixels, sourceBox);
    om::RefPtr<ilOMTiledImage> destination(new ilOMTiledImage(destinationBox, pixels->fill));

    if (reductionFactor > 1.0f) {
        // Drawn at reduced size, then enlarged once into the full box.
        const double f = reductionFactor;
        // Destination positions shrink while u and v stay, so the same source is drawn smaller: at
        // a factor of 4, a drawing 200 wide takes 50 pixels. The clip polygon is in destination
        // positions too and has to shrink with them.
        for (ShaderVertex& c : corners)
            c.x /= f, c.y /= f;
        for (omLinear::Point2f& p : clip)
            p.x = float(p.x / f), p.y = float(p.y / f);
        const ilTile reducedBox = roundedBox(corners, false);
        om::RefPtr<ilOMTiledImage> reduced(new ilOMTiledImage(reducedBox, pixels->fill));
        // shade uses up one filter reference per call and this branch calls it twice, so share
        // gives out a new one each time.
        shade(source.get(), sourceBox, reduced.get(), reducedBox, corners, clip, filter.share(), debugDraw);
        // The enlarging pass reads only the pixels the first one drew (their centres inside the
        // triangles), so the border repeats them instead of blending in the fill.
        double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
        for (const ShaderVertex& c : corners) {
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        }
        // Finds the first pixel whose centre is not left of the edge: 2.3 gives ceil(1.8) = 2
        // (centre 2.5), 2.6 gives 3. The same formula on the far edge gives the end, not included:
        // 7.4 gives 7, so pixel 6 is the last. At least one pixel is kept, so the box is not
        // empty.
        const int32_t dx0 = int32_t(std::ceil(minX - 0.5)), dy0 = int32_t(std::ceil(minY - 0.5));
        const ilTile drawn{dx0, dy0, 0, std::max(1, int32_t(std::ceil(maxX - 0.5)) - dx0),
                           std::max(1, int32_t(std::ceil(maxY - 0.5)) - dy0), 1};
        const double x0 = destinationBox.x, y0 = destinationBox.y;
        const double x1 = x0 + destinationBox.nx, y1 = y0 + destinationBox.ny;
        // The rectangle covers the whole destination box, and each source position is the
        // destination position divided by the factor, which matches how the corners were reduced
        // above.
        const ShaderVertex a{x0, y0, 1, x0 / f, y0 / f}, b{x1, y0, 1, x1 / f, y0 / f}, c{x1, y1, 1, x1 / f, y1 / f},
            d{x0, y1, 1, x0 / f, y1 / f};
        // No clip here: the first pass has already cut the drawing to the polygon.
        shade(reduced.get(), drawn, destination.get(), destinationBox, {a, b, c, c, d, a}, {}, filter.share(), false);
    } else {
        shade(source.get(), sourceBox, destination.get(), destinationBox, corners, clip, filter.share(), debugDraw);
    }

    ilSmartImage* smart = ilSmartImage::isSmartImage(target);
    // The direct copy is used when the target is a smart image that validates and has as many
    // channels as the pixels drawn. Other targets go through copyTile, whose status becomes the
    // answer.
    if (smart != nullptr && smart->validate() == 0 && smart->size.c == pixels->size.c) {
        destination->copyToSmartImage(smart, destinationBox);
        return 0;
    }
    return target->copyTile(destinationBox.x, destinationBox.y, 0, destinationBox.nx, destinationBox.ny, 1,
                            destination.get(), destinationBox.x, destinationBox.y, 0, nullptr, 1);
}

// ---- ilSmartImage ----------------------------------------------------------------------------------------

void ilSmartImage::setResampleScale(float sx, float sy) {
    // Changes the scales alone; an angle and origin set earlier by setTransform stay in effect.
    SmartImageResampleState& s = stateOf(*this);
    s.scaleX = sx;
    s.scaleY = sy;
}

void ilSmartImage::setTransform(float sx, float sy, float angle, float originX, float originY) {
    SmartImageResampleState& s = stateOf(*this);
    // fmod of an infinite angle or NaN is NaN, so those are turned into 0 first. Finite angles are
    // brought into one turn: 725 becomes 5, and -90 becomes 270.
    if (std::isfinite(angle)) {
        angle = std::fmod(angle, 360.0f);
        if (angle < 0)
            angle += 360.0f;
    } else {
        angle = 0;
    }
    s.scaleX = sx;
    s.scaleY = sy;
    // Angles below a thousandth of a degree count as no rotation.
    s.angle = angle < 0.001f ? 0.0f : angle;
    s.originX = originX;
    s.originY = originY;
}

void ilSmartImage::resampleScale(float& sx, float& sy) {
    const SmartImageResampleState& s = stateOf(*this);
    sx = s.scaleX;
    sy = s.scaleY;
}

void ilSmartImage::setMagnifyFilter(int32_t kind) {
    stateOf(*this).magnifyFilter = kind;
}

void ilSmartImage::setMinifyFilter(int32_t kind) {
    stateOf(*this).minifyFilter = kind;
}

void ilSmartImage::transformedBounds(float x, float y, float w, float h, int32_t& outX, int32_t& outY,
                                     int32_t& outW, int32_t& outH) {
    // outX and outY are the offset rectangleTriangles takes off its corners, so they tell where a
    // drawing made by transformInto belongs.
    smartImageTransformBoundsOf(stateOf(*this), x, y, w, h, outX, outY, outW, outH);
}

void ilSmartImage::mapToSource(float& x, float& y) {
    // Computed in double and narrowed once at the end, so float rounding does not build up between
    // the steps.
    double px = x, py = y;
    inverse(stateOf(*this), px, py);
    x = float(px), y = float(py);
}

void ilSmartImage::mapFromSource(float& x, float& y) {
    double px = x, py = y;
    forward(stateOf(*this), px, py);
    x = float(px), y = float(py);
}

// Two of the integer parameters are unnamed and have no effect; the size comes from the target.
// The drawing is placed relative to its own transformed box, so it starts near the target's (0,
// 0).
int32_t ilSmartImage::transformInto(int32_t x, int32_t y, int32_t w, int32_t h, ilImage* target, int32_t, int32_t,
                                    ilSmartImage* proxy, const omLinear::Point2f* clipPoints, int32_t clipCount,
                                    float reductionFactor, bool debugDraw) {
    if (target == nullptr)
        return ilStatusNoTarget;
    if (w < 1 || h < 1)
        return 0;
    const SmartImageResampleState& s = stateOf(*this);
    std::vector<omLinear::Point2f> clip;
    if (clipPoints != nullptr && clipCount > 0)
        clip.assign(clipPoints, clipPoints + clipCount);
    // Drawn into a copy of the target (its size, fill and pixels), whose data bounds then go back.
    om::RefPtr<ilSmartImage> temporary(new ilSmartImage(target));
    // The new filter's reference passes to renderSmartImageTriangles, which releases it. If that
    // call fails, the target has not been touched.
    const int32_t result = renderSmartImageTriangles(*this, rectangleTriangles(s, x, y, w, h), temporary.get(), proxy,
                                                     std::move(clip), reductionFactor, debugDraw,
                                                     chooseResampleFilter(s));
    if (result != 0)
        return result;
    ilTile bounds;
    temporary->getDataBounds(bounds);
    if (bounds.nx > 1 && bounds.ny > 1)
        return target->copyTile(bounds.x, bounds.y, 0, bounds.nx, bounds.ny, 1, temporary.get(), bounds.x, bounds.y,
                                0, nullptr, 1);
    return 0;
}

// Draws the part of the image that is visible in destRect. The image's outline is transformed and
// clipped there, and the remaining polygon is cut into triangles whose source positions come from
// the inverse transform. originX and originY receive the position, without the translation, that
// the drawing is relative to.
int32_t ilSmartImage::transformWholeInto(ilImage* target, const ilTile& destRect, float offsetX, float offsetY,
                                         float translationX, float translationY, int32_t& originX, int32_t& originY,
                                         ilSmartImage* proxy, float reductionFactor, bool debugDraw) {
    if (target == nullptr)
        return ilStatusNoTarget;
    const SmartImageResampleState& s = stateOf(*this);
    ilTile bounds;
    getDataBounds(bounds);
    std::vector<omLinear::Point2f> quad;
    const double xs[4] = {double(bounds.x), double(bounds.x) + bounds.nx, double(bounds.x) + bounds.nx, double(bounds.x)};
    const double ys[4] = {double(bounds.y), double(bounds.y), double(bounds.y) + bounds.ny, double(bounds.y) + bounds.ny};
    for (int i = 0; i < 4; ++i) {
        // The offset is added in source coordinates, before scaling and rotation; the translation
        // is added after them, in destination coordinates.
        double px = xs[i] + offsetX, py = ys[i] + offsetY;
        forward(s, px, py);
        quad.emplace_back(float(px + translationX), float(py + translationY));
    }
    // Widens the clip on the right and bottom alone: a factor of 1 adds 1.5 pixels, and a negative
    // factor counts as 0.
    const float widen = std::max(reductionFactor, 0.0f) + 0.5f;
    PolygonClipper clipper(float(destRect.x), float(destRect.y), float(destRect.x + destRect.nx) + widen,
                           float(destRect.y + destRect.ny) + widen);
    std::vector<omLinear::Point2f> polygon;
    clipper.Clip(quad, polygon);
    // Nothing of the image is visible; originX and originY are left as the caller set them.
    if (polygon.size() < 3)
        return 0;
    double minX = std::numeric_limits<double>::max(), minY = minX;
    for (omLinear::Point2f& p : polygon) {
        // destRect includes the translation but forward and inverse do not know of it, so it has
        // to come off before the points are mapped back.
        p.x -= translationX, p.y -= translationY;
        minX = std::min(minX, double(p.x)), minY = std::min(minY, double(p.y));
    }
    originX = roundAway(minX);
    originY = roundAway(minY);
    // Maps a clipped point back to the image. The offset is subtracted last because it was added
    // first on the way out.
    auto vertex = [&](const omLinear::Point2f& p) {
        double u = p.x, v = p.y;
        inverse(s, u, v);
        return ShaderVertex{p.x - double(originX), p.y - double(originY), 1.0, u - offsetX, v - offsetY};
    };
    std::vector<ShaderVertex> corners;
    // A fan around the first point: 5 points give 3 triangles, 9 corners. This relies on a convex
    // polygon, which a transformed rectangle clipped to a rectangle is.
    for (size_t i = 2; i < polygon.size(); ++i) {
        corners.push_back(vertex(polygon[0]));
        corners.push_back(vertex(polygon[i - 1]));
        corners.push_back(vertex(polygon[i]));
    }
    // Moved to the same origin as the corners so that it can serve as their clip. It has to follow
    // the loop above, since vertex reads the points before this shift.
    for (omLinear::Point2f& p : polygon)
        p.x -= float(originX), p.y -= float(originY);
    return renderSmartImageTriangles(*this, std::move(corners), target, proxy, std::move(polygon), reductionFactor,
                                     debugDraw, chooseResampleFilter(s));
}

int32_t ilSmartImage::renderToBuffer(int32_t x, int32_t y, int32_t w, int32_t h, void* buffer, int32_t bufferWidth,
                                     int32_t bufferHeight) {
    if (buffer == nullptr)
        return ilStatusNoTarget;
    if (w < 1 || h < 1 || bufferWidth < 1 || bufferHeight < 1)
        return 0;
    ilTile bounds;
    getDataBounds(bounds);
    // The rectangle is cut to the data first, and the transformed box of what remains starts at
    // the buffer's corner, not that of the rectangle asked for.
    const ilTile cut = ilTile::intersection({x, y, 0, w, h, 1}, bounds);
    if (cut.nx < 1 || cut.ny < 1)
        return 0;
    const SmartImageResampleState& s = stateOf(*this);
    // Fetched after the early returns, because the reference is given up by shade and nothing
    // before that would release it.
    ResampleFilter* filter = chooseResampleFilter(s);
    std::vector<ShaderVertex> corners = rectangleTriangles(s, cut.x, cut.y, cut.nx, cut.ny);
    validate();
    // One channel stays one; any other count is drawn as four, so the buffer needs room for four
    // channels per pixel.
    const int32_t channels = size.c == 1 ? 1 : 4;
    om::RefPtr<ilOMTiledImage> destination(
        new ilOMTiledImage(ilXYZCstruct<int32_t>{bufferWidth, bufferHeight, 1, channels}, buffer));
    // The tiled source takes the whole data bounds, so the filter can read neighbours outside the
    // cut rectangle.
    om::RefPtr<ilOMTiledImage> source(new ilOMTiledImage(bounds, fill));
    source->copyFromSmartImage(this, bounds);
    const ilTile whole{0, 0, 0, bufferWidth, bufferHeight, 1};
    shade(source.get(), bounds, destination.get(), whole, corners, {}, filter, false);
    return destination->getTile(0, 0, 0, bufferWidth, bufferHeight, 1, buffer, 0, 0, 0, bufferWidth, bufferHeight, 1,
                                nullptr);
}

// Shrinks in two steps: down to a fraction by halving, then the remaining scale straight into the
// target's pixels. The image's own record is used for this, so its filters and scales are
// different afterwards; a stored angle and origin stay in effect.
void ilSmartImage::renderThumbnail(ilKVMemoryImg* target) {
    if (target == nullptr || target->validate() != 0 || target->pixelData == nullptr)
        return;
    const int32_t tw = target->size.x, th = target->size.y;
    if (tw < 1 || th < 1)
        return;
    setMinifyFilter(1);
    setMagnifyFilter(1);
    ilTile bounds;
    getDataBounds(bounds);
    int32_t a = bounds.nx, b = bounds.ny;
    if (a < 1 || b < 1)
        return;
    float d = 1.0f;
    // Both sides must still exceed the thumbnail after halving. For 1000 x 800 into 100 x 100: 500
    // x 400, then 250 x 200, and then it stops because 200 / 2 is not above 100, leaving d at
    // 0.25.
    while (tw < a / 2 && th < b / 2) {
        a /= 2, b /= 2;
        d /= 2;
    }
    validate();
    // The thumbnail's pixels are the image's own: as many channels.
    if (target->size.c != size.c || target->dataType != ilUChar)
        return;
    ilSmartImage* source = this;
    om::RefPtr<ilSmartImage> corner;
    if (d < 1.0f) {
        // Halvings first, so the last filtering step never reduces by much more than four.
        om::RefPtr<ilSmartImage> reduced(new ilSmartImage(fill));
        // One spare column and row take the extra pixel of the destination box (1000 * 0.25 gives
        // a box of 251); the copy into corner below then keeps just a by b.
        reduced->fillTile(0, 0, 0, a + 1, b + 1, 1, fill.data, nullptr, nullptr);
        setResampleScale(d, d);
        transformInto(bounds.x, bounds.y, bounds.nx, bounds.ny, reduced.get(), a + 1, b + 1, nullptr, nullptr, 0, 1.0f,
                      false);
        corner = new ilSmartImage(fill);
        corner->copyTile(0, 0, 0, a, b, 1, reduced.get(), 0, 0, 0, nullptr, 1);
        source = corner.get();
    }
    ilTile sourceBounds;
    source->getDataBounds(sourceBounds);
    if (sourceBounds.nx < 1 || sourceBounds.ny < 1)
        return;
    // The smaller ratio fits both sides and keeps the proportions: 250 x 200 into 100 x 100 gives
    // min(0.5, 0.4) = 0.4.
    const float g = std::min(float(th) / float(sourceBounds.ny), float(tw) / float(sourceBounds.nx));
    source->setResampleScale(g, g);
    // corner is a new image with its own record, so the filters set at the top do not apply to it.
    source->setMinifyFilter(1);
    source->setMagnifyFilter(1);
    source->renderToBuffer(sourceBounds.x, sourceBounds.y, sourceBounds.nx, sourceBounds.ny, target->pixelData, tw, th);
}
