#pragma once
// Shared set-up of the stamp and stroke tests: paged smart images, brush parameters, pixel reads, and a
// stroke timer the test advances by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <vector>

#include "Base/PlatformHooks.h"
#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeInterpolator.h"
#include "Image/Smart/SmartImage.h"

inline bool operator==(const ilTile& a, const ilTile& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz;
}
inline void PrintTo(const ilTile& t, std::ostream* os) {
    *os << "(" << t.x << ", " << t.y << ", " << t.z << ", " << t.nx << ", " << t.ny << ", " << t.nz << ")";
}

// Every dab due after each point, the way the stroke renderer drives the interpolator.
inline std::vector<npc::DrawStampParams> dabsOf(npc::StrokeInterpolator& in,
                                                std::vector<npc::DrawStampParams> points) {
    std::vector<npc::DrawStampParams> out;
    for (npc::DrawStampParams p : points) {
        in.addPoint(p);
        npc::DrawStampParams d;
        while (in.nextDab(d)) {
            out.push_back(d);
        }
    }
    return out;
}

inline om::RefPtr<ilImage> pagedImage() {
    const uint32_t clear = 0;
    return om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, &clear)));
}

// An opaque brush of the colour with its own hardness.
inline PaintParams brush(float hardness, PaintColor colour = {1.0f, 0.0f, 0.0f, 1.0f}, float radius = 12.0f) {
    PaintParams p;
    p.color = colour;
    p.hardness = hardness;
    p.minimumRadius = radius;
    p.maximumRadius = radius;
    p.minimumFlow = 1.0f;
    p.maximumFlow = 1.0f;
    return p;
}

// Rows of 32-bit pixels of the box.
struct Pixels {
    ilTile box;
    std::vector<uint32_t> data;
    uint32_t at(int x, int y) const {
        return data[static_cast<std::size_t>(y - box.y) * box.nx + (x - box.x)];
    }
};

inline Pixels readPixels(ilImage* image, const ilTile& box) {
    Pixels p{box, std::vector<uint32_t>(static_cast<std::size_t>(box.nx) * box.ny)};
    EXPECT_EQ(image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, p.data.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                             nullptr),
              0);
    return p;
}

// The platform's stroke timer under the test's control: advance(ms) runs every timer that falls due,
// in order, one millisecond at a time.
class FakeTimers {
public:
    FakeTimers() {
        s_self = this;
        platformHooks.startTimer = &FakeTimers::start;
        platformHooks.stopTimer = &FakeTimers::stop;
    }
    ~FakeTimers() {
        platformHooks.startTimer = nullptr;
        platformHooks.stopTimer = nullptr;
        s_self = nullptr;
    }

    void advance(int ms) {
        for (int i = 0; i < ms; ++i) {
            ++now;
            for (auto it = timers.begin(); it != timers.end();) {
                const int32_t id = it->first;
                Timer t = it->second;
                ++it;
                if (t.due == now) {
                    timers[id].due = now + t.period;
                    t.callback(t.context);  // may stop or start timers
                    it = timers.upper_bound(id);
                }
            }
        }
    }

    struct Timer {
        int32_t period;
        void (*callback)(void*);
        void* context;
        int64_t due;
    };
    std::map<int32_t, Timer> timers;
    std::vector<int32_t> periods;  // of every start, in order
    int64_t now = 0;
    int32_t nextId = 1;

private:
    static int32_t start(int32_t ms, void (*callback)(void*), void* context) {
        const int32_t id = s_self->nextId++;
        s_self->timers[id] = Timer{ms, callback, context, s_self->now + ms};
        s_self->periods.push_back(ms);
        return id;
    }
    static void stop(int32_t id) { s_self->timers.erase(id); }
    static inline FakeTimers* s_self = nullptr;
};
