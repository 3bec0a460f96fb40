/*
 * Keeps the points of the four guide modes in one flat array and converts them to the document's
 * text form and back. Mode and index pairs are checked by inBlock and then offset by kFirstPoint,
 * so a bad pair never reaches the array. Points 7 to 10 are derived from point 6 and the radius,
 * so the text leaves them out and the parser rebuilds them. The writer and Reader have to agree on
 * the order of the fields.
 */
#include "Commands/CommandManager/VanishingPointRecord.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {

// m is tested before j because it indexes kBlockSize. For mode 2 the valid j are 0 to 2, which
// land on points 3 to 5.
bool inBlock(int32_t m, int32_t j) {
    return m >= 0 && m < TpPerspectiveGuidesData::kModeCount && j >= 0 && j < TpPerspectiveGuidesData::kBlockSize[m];
}

}  // namespace

void TpPerspectiveGuidesData::guidesPoint(int32_t m, int32_t j, float out[2]) const {
    if (!inBlock(m, j)) {
        out[0] = out[1] = 0;
        return;
    }
    const float* p = points[kFirstPoint[m] + j];
    out[0] = p[0], out[1] = p[1];
}

// Stores this one point only: after the fisheye centre (mode 3, j 0) moves, points 7 to 10 keep
// their old places until updateFisheyeCircle runs.
void TpPerspectiveGuidesData::setGuidesPoint(int32_t m, int32_t j, const float point[2]) {
    if (inBlock(m, j)) {
        float* p = points[kFirstPoint[m] + j];
        p[0] = point[0], p[1] = point[1];
    }
}

void TpPerspectiveGuidesData::updateFisheyeCircle() {
    const float cx = points[6][0], cy = points[6][1];
    for (int i = 0; i < 4; ++i) {
        // Quarter turns starting on the positive x side: centre (100, 50) with radius 40 puts
        // point 7 at (140, 50) and point 8 at (100, 90).
        const double a = i * (M_PI / 2);
        points[7 + i][0] = float(cx + radius * std::cos(a));
        points[7 + i][1] = float(cy + radius * std::sin(a));
    }
}

void TpPerspectiveGuidesData::initDefaults(int32_t x, int32_t y, int32_t w, int32_t h) {
    w = std::max(w, 1), h = std::max(h, 1);
    const auto set = [this](int i, int32_t px, int32_t py) { points[i][0] = float(px), points[i][1] = float(py); };
    mode = 1;
    const int32_t cx = x + w / 2, cy = y + h / 2;
    set(0, cx, cy);
    set(6, cx, cy);
    set(1, x + w / 10, cy);
    set(2, x + w - w / 10, cy);
    set(3, x + w / 10, y + h / 10);
    set(4, x + w - w / 10, y + h / 10);
    set(5, cx, y + h - h / 10);
    radius = 0.4f * float(std::min(w, h));
    updateFisheyeCircle();
    initialised = true;
}

// The text is the same in every locale: numbers go through to_chars and from_chars, never printf.
std::string TpPerspectiveGuidesData::formatGuidesData(float dx, float dy) const {
    if (!initialised) {
        return {};
    }
    std::string text = std::to_string(mode);
    const auto number = [&text](float v) {
        // The longest finite float takes a sign, 39 digits, the point and three decimals, 44
        // characters in all, so 64 are enough.
        char digits[64];
        const auto result = std::to_chars(digits, digits + sizeof digits, double(v), std::chars_format::fixed, 3);
        text.append(digits, result.ptr);
    };
    for (int i = 0; i < 7; ++i) {
        text += ", {";
        number(points[i][0] + dx);
        text += ", ";
        number(points[i][1] + dy);
        text += "}";
    }
    text += ", ";
    number(radius);
    return text;
}

namespace {

// The reading side of "%d, {%f, %f}, ... , %f": blanks before any field or mark are skipped.
class Reader {
public:
    explicit Reader(const char* text) : m_p(text), m_end(text + std::strlen(text)) {}
    bool mark(char c) {
        skipBlanks();
        if (m_p == m_end || *m_p != c) {
            return false;
        }
        ++m_p;
        return true;
    }
    bool integer(int& v) {
        skipSign();
        const auto result = std::from_chars(m_p, m_end, v);
        return finish(result.ec, result.ptr);
    }
    bool real(float& v) {
        skipSign();
        const auto result = std::from_chars(m_p, m_end, v);
        return finish(result.ec, result.ptr) && std::isfinite(v);
    }

private:
    void skipBlanks() {
        while (m_p != m_end && std::isspace(static_cast<unsigned char>(*m_p))) {
            ++m_p;
        }
    }
    // from_chars takes a minus but no plus.
    void skipSign() {
        skipBlanks();
        if (m_p != m_end && *m_p == '+') {
            ++m_p;
        }
    }
    // The position moves past a number only on success. from_chars also reports a number too large
    // for its type as an error, so such a text is refused.
    bool finish(std::errc ec, const char* end) {
        if (ec != std::errc()) {
            return false;
        }
        m_p = end;
        return true;
    }
    const char* m_p;
    const char* m_end;
};

}  // namespace

bool TpPerspectiveGuidesData::parseGuidesData(const char* text) {
    initialised = false;
    if (text == nullptr) {
        return false;
    }
    Reader in(text);
    int m = 0;
    // Read into locals first, so that a text failing half-way leaves mode, points and radius as
    // they were and clears only initialised.
    float p[7][2] = {};
    float r = 0;
    bool ok = in.integer(m);
    for (auto& q : p) {
        ok = ok && in.mark(',') && in.mark('{') && in.real(q[0]) && in.mark(',') && in.real(q[1]) && in.mark('}');
    }
    ok = ok && in.mark(',') && in.real(r);
    if (!ok || m < 0 || m >= kModeCount) {
        return false;
    }
    mode = m;
    // The 14 floats are points 0 to 6. Point 6 and the radius must be stored before the circle is
    // rebuilt from them.
    std::copy(&p[0][0], &p[0][0] + 14, &points[0][0]);
    radius = r;
    updateFisheyeCircle();
    initialised = true;
    return true;
}
