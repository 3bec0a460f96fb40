/*
 * Converts points, lengths and rectangles between view, canvas and document coordinates, changing
 * its arguments in place. The origin and view transform are fetched from the paint manager for the
 * current stack on each call, so results follow the view as it is now. Document points are canvas
 * points with the canvas origin added.
 */
#include "Tools/Framework/ToolCoordinates.h"

#include <algorithm>
#include <cmath>

#include "Commands/CommandManager/PindleDocument.h"
#include "PaintManager/Manager/PaintManagerAccess.h"

namespace {
using paint_manager_access::kCurrent;
using paint_manager_access::pm;
}  // namespace

void removeCanvasOffset(float& x, float& y) {
    int32_t ox = 0, oy = 0;
    pm().GetCanvasOrigin(ox, oy, kCurrent);
    // The exact inverse of addCanvasOffset: with origin (100, 50), canvas point (10, 10) becomes
    // (-90, -40) here and (110, 60) there.
    x -= static_cast<float>(ox);
    y -= static_cast<float>(oy);
}

void addCanvasOffset(float& x, float& y) {
    int32_t ox = 0, oy = 0;
    pm().GetCanvasOrigin(ox, oy, kCurrent);
    x += static_cast<float>(ox);
    y += static_cast<float>(oy);
}

void viewToCanvas(float& x, float& y) { pm().ViewToCanvas(x, y, kCurrent); }

void canvasToView(float& x, float& y) { pm().CanvasToView(x, y, kCurrent); }

void canvasToViewInt(int32_t& x, int32_t& y) {
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    canvasToView(fx, fy);
    // Truncates toward zero, not down: 3.9 becomes 3 and -0.5 becomes 0.
    x = static_cast<int32_t>(std::trunc(fx));
    y = static_cast<int32_t>(std::trunc(fy));
}

void canvasRectToView(ilTile& rect) {
    const Transform2D* view = pm().GetViewTransform(kCurrent);
    const bool rotated = view != nullptr && view->rotation != 0.0f;
    const float x0 = static_cast<float>(rect.x), y0 = static_cast<float>(rect.y);
    // The far corner is the last pixel inside, so x 10 with width 5 spans 10 to 14; the + 1 below
    // turns the span back into a width, 14 - 10 + 1 = 5.
    const float x1 = static_cast<float>(rect.x + rect.nx - 1), y1 = static_cast<float>(rect.y + rect.ny - 1);
    float minX, minY, maxX, maxY;
    if (rotated) {
        // Under rotation any corner can become an extreme, so all four are mapped and the result
        // is the upright box around them.
        const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        minX = minY = INFINITY;
        maxX = maxY = -INFINITY;
        for (const auto& c : corners) {
            float x = c[0], y = c[1];
            canvasToView(x, y);
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    } else {
        // The first corner gives the smallest coordinates, the second the largest.
        minX = x0, minY = y0, maxX = x1, maxY = y1;
        canvasToView(minX, minY);
        canvasToView(maxX, maxY);
    }
    rect.x = static_cast<int32_t>(minX);
    rect.y = static_cast<int32_t>(minY);
    rect.z = 0;
    rect.nx = static_cast<int32_t>(maxX - minX + 1.0f);
    rect.ny = static_cast<int32_t>(maxY - minY + 1.0f);
    rect.nz = 1;
}

void canvasToViewUnrotated(float& x, float& y) {
    addCanvasOffset(x, y);
    // Without a view transform the point keeps just the added origin.
    if (const Transform2D* view = pm().GetViewTransform(kCurrent)) {
        view->apply(x, y, true);
    }
}

float scaleToView(float length) {
    const Transform2D* view = pm().GetViewTransform(kCurrent);
    // Only the horizontal scale is used, whatever direction the length runs in.
    return view != nullptr ? length * view->scaleX : length;
}

void rotateAroundPoint(float point[2], float degrees, const float centre[2]) {
    if (degrees == 0.0f) {
        return;
    }
    // The factor is minus pi / 180, so positive degrees turn (1, 0) toward negative y: 90 degrees
    // about (0, 0) gives (0, -1).
    const double theta = degrees * -0.01745329251994;
    const double c = std::cos(theta), s = std::sin(theta);
    // Both differences are taken before point is written, since the second result still needs the
    // old x.
    const double dx = point[0] - centre[0], dy = point[1] - centre[1];
    point[0] = static_cast<float>(c * dx - s * dy + centre[0]);
    point[1] = static_cast<float>(c * dy + s * dx + centre[1]);
}

bool viewToDocumentPoint(const TpPindleDocument* document, float& x, float& y) {
    // On false x and y are unchanged. The document is only tested for null; the conversion itself
    // uses the current stack.
    if (document == nullptr) {
        return false;
    }
    viewToCanvas(x, y);
    // A flipbook's frames share one canvas whose origin is the current stack's as well.
    addCanvasOffset(x, y);
    return true;
}
