// The smoothing walkers against a plain one-sample-at-a-time model of the same arithmetic: every return
// value and every output bit must match, for random and hostile pen paths, changing steps and any mix of
// the public calls. The walkers take shortcuts (blocks of sub-samples, both filter coordinates at once);
// this catches any shortcut that rounds differently or leaves a different state behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CurveKernel/Walkers/SmoothInterpolate2D.h"

namespace {

// The model: the continuous polyline walker, one coordinate spring and the smoothing walker, each sample
// handled on its own in the most direct order.
class ModelPolyline {
public:
    void addPoint(const float p[2]) {
        ++count_;
        if (count_ == 1) {
            last_[0] = current_[0] = p[0];
            last_[1] = current_[1] = p[1];
            return;
        }
        current_[0] = last_[0];
        current_[1] = last_[1];
        carried_ = remaining_;
        start_[0] = current_[0];
        start_[1] = current_[1];
        last_[0] = p[0];
        last_[1] = p[1];
        const float dx = last_[0] - start_[0];
        const float dy = last_[1] - start_[1];
        length_ = std::sqrt(dx * dx + dy * dy);
        if (length_ > 0.0f) {
            inverse_ = 1.0f / length_;
            unit_[0] = dx * inverse_;
            unit_[1] = dy * inverse_;
        } else {
            length_ = inverse_ = 0.0f;
            unit_[0] = unit_[1] = 0.0f;
        }
        current_[0] -= carried_ * unit_[0];
        current_[1] -= carried_ * unit_[1];
        remaining_ = carried_ + length_;
    }
    bool nextPoint(float step, float p[2], float* f) {
        if (count_ < 2) {
            return false;
        }
        if (first_) {
            first_ = false;
        } else {
            if (!(remaining_ >= step)) {
                return false;
            }
            const float moved = step > carried_ ? step : carried_;
            carried_ = 0.0f;
            remaining_ -= moved;
            current_[0] += moved * unit_[0];
            current_[1] += moved * unit_[1];
        }
        p[0] = current_[0];
        p[1] = current_[1];
        if (f != nullptr) {
            *f = length_ != 0.0f ? 1.0f - remaining_ * inverse_ : 0.0f;
        }
        return true;
    }
    bool endPoint(float p[2], float* f) {
        if (count_ < 2) {
            return false;
        }
        if (first_) {
            first_ = false;
            p[0] = current_[0];
            p[1] = current_[1];
            if (f != nullptr) {
                *f = 0.0f;
            }
            return true;
        }
        if (remaining_ > 0.0f) {
            current_[0] = last_[0];
            current_[1] = last_[1];
            remaining_ = 0.0f;
            p[0] = current_[0];
            p[1] = current_[1];
            if (f != nullptr) {
                *f = 1.0f;
            }
            return true;
        }
        return false;
    }
    bool direction(float* dx, float* dy) const {
        if (count_ < 2 || length_ == 0.0f) {
            return false;
        }
        *dx = unit_[0];
        *dy = unit_[1];
        return true;
    }

private:
    int32_t count_ = 0;
    float start_[2] = {0, 0}, last_[2] = {0, 0}, current_[2] = {0, 0}, unit_[2] = {0, 0};
    float length_ = 0, inverse_ = 0, remaining_ = 0, carried_ = 0;
    bool first_ = true;
};

struct ModelSpring {
    ModelSpring(float a, float b) : k(a != 0.0f ? 1.0f / a : 0.0f), damping(b) {}
    void step(float target, int32_t& count, float* out) {
        if (!started || count <= 0) {
            position = target;
            started = true;
            count = 0;
            return;
        }
        const float m = static_cast<float>(count);
        const float targetVelocity = (1.0f - damping) * ((target - position) * k + velocity);
        const float sum = 0.5f * m * (m + 1.0f);
        const float a = (targetVelocity - velocity - m * increment) / sum;
        for (int32_t i = 0; i < count; ++i) {
            increment += a;
            velocity += increment;
            position += velocity;
            out[i] = position;
        }
    }
    float k, damping, velocity = 0, increment = 0, position = 0;
    bool started = false;
};

class ModelSmooth {
public:
    ModelSmooth(float a, float b, int32_t n, int32_t levels)
        : x_(a, b), y_(a, b), n_(n > 0 ? n : 0), xs_(static_cast<size_t>(n_)), ys_(static_cast<size_t>(n_)) {
        if (levels > 1) {
            smooth_ = std::make_unique<ModelSmooth>(a, b, n, levels - 1);
        }
    }
    void addPoint(const float p[2]) {
        if (produced_ != n_ && n_ > 0) {
            inverse_n_ = 1.0f / static_cast<float>(n_);
        }
        produced_ = n_;
        x_.step(p[0], produced_, xs_.data());
        y_.step(p[1], produced_, ys_.data());
        read_ = n_ - produced_;
    }
    bool nextPoint(float step, float p[2], float* f) {
        return walk([&](float* q, float* g) { return smooth_ ? smooth_->nextPoint(step, q, g) : flt_.nextPoint(step, q, g); },
                    p, f);
    }
    bool endPoint(float p[2], float* f) {
        return walk([&](float* q, float* g) { return smooth_ ? smooth_->endPoint(q, g) : flt_.endPoint(q, g); }, p, f);
    }
    bool direction(float* dx, float* dy) const { return smooth_ ? smooth_->direction(dx, dy) : flt_.direction(dx, dy); }

private:
    template <class Ask>
    bool walk(Ask ask, float p[2], float* f) {
        while (!ask(p, f)) {
            if (read_ >= produced_) {
                return false;
            }
            const float sub[2] = {xs_[static_cast<size_t>(read_)], ys_[static_cast<size_t>(read_)]};
            ++read_;
            if (smooth_) {
                smooth_->addPoint(sub);
            } else {
                flt_.addPoint(sub);
            }
        }
        if (f != nullptr) {
            const float g = (static_cast<float>(read_ - 1) + *f) * inverse_n_;
            *f = g < 0.0f ? 0.0f : g;
        }
        return true;
    }

    ModelSpring x_, y_;
    int32_t n_;
    std::vector<float> xs_, ys_;
    int32_t read_ = 0, produced_ = 0;
    float inverse_n_ = 0;
    std::unique_ptr<ModelSmooth> smooth_;
    ModelPolyline flt_;
};

uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The same bits, signed zeros included. A NaN only has to be a NaN: which operand's sign and payload an
// operation passes on depends on the operand order the compiler picks, not on the walker.
bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum class Path { Wavy, Repeated, Still, Huge, Tiny, NonFinite, Random };
enum class Steps { Fixed, Changing, Extreme, Subnormal };
enum class Calls { Drain, Mixed };

std::vector<float> makePath(Path kind, std::mt19937& rng, int samples) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<float> xy;
    float x = 100, y = 100;
    for (int i = 0; i < samples; ++i) {
        switch (kind) {
        case Path::Wavy:  // the brush stroke benchmark's path
            x = 100.0f + 3800.0f * static_cast<float>(i) / static_cast<float>(samples - 1);
            y = 1500.0f + 1000.0f * std::sin(x / 600.0f);
            break;
        case Path::Repeated:  // the pen resting, then jumping
            if (i % 7 < 4) {
                x += 3.0f * unit(rng);
                y += 3.0f * unit(rng);
            } else if (i % 13 == 0) {
                x += 400.0f * unit(rng);
            }
            break;
        case Path::Still:  // the pen held still: zero-length segments that a zero step exactly reaches
            if (i >= 40) {
                x += 4.0f * unit(rng);
            }
            break;
        case Path::Huge:  // squares of the differences overflow
            x = 3e38f * unit(rng);
            y = i % 5 == 0 ? -3e38f : 1e20f * unit(rng);
            break;
        case Path::Tiny:  // squares of the differences go subnormal or vanish
            x = 1e-18f * static_cast<float>(i % 9) + 1e-21f * unit(rng);
            y = 1e-19f * unit(rng);
            break;
        case Path::NonFinite: {
            x += 5.0f * unit(rng);
            y += 5.0f * unit(rng);
            const float bad[] = {kNaN, kInf, -kInf};
            const bool inX = i % 2 == 0;
            const float v = i % 37 == 11 ? bad[(i / 37) % 3] : inX ? x : y;
            xy.push_back(inX ? v : x);
            xy.push_back(inX ? y : v);
            continue;
        }
        case Path::Random:
            x += 20.0f * unit(rng) * unit(rng);
            y += 20.0f * unit(rng) * unit(rng);
            break;
        }
        xy.push_back(x);
        xy.push_back(y);
    }
    return xy;
}

float nextStep(Steps kind, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    switch (kind) {
    case Steps::Fixed:
        return 9.6f;
    case Steps::Subnormal:
        return 2e-21f * (1.0f + unit(rng));
    case Steps::Changing:
        return 0.05f + 30.0f * unit(rng) * unit(rng);
    case Steps::Extreme: {
        const float steps[] = {0.0f, -1.0f, 1e-3f, 1e6f, kNaN, kInf, 1e-30f, 2.5f, 0.125f};
        return steps[rng() % (sizeof steps / sizeof steps[0])];
    }
    }
    return 1.0f;
}

struct Case {
    const char* name;
    int32_t n, levels;
    bool givenInner;  // built over inner walkers passed by pointer
    Path path;
    Steps steps;
    Calls calls;
};

// Builds the walker the way the brush engine does, or over inner walkers given by pointer; the release at
// the end of the test deletes it with its inner walkers.
Interpolate2D* build(const Case& c) {
    if (!c.givenInner) {
        return new SmoothInterpolate2D(0.9f, 0.921f, c.n, c.levels);
    }
    Interpolate2D* inner = new FltInterpolate2D(true);  // each level holds the only reference to the next
    for (int32_t level = 1; level < c.levels; ++level) {
        inner = new SmoothInterpolate2D(0.9f, 0.921f, c.n, inner);
    }
    return new SmoothInterpolate2D(0.9f, 0.921f, c.n, inner);
}

TEST(SmoothInterpolate2DExact, EveryOutputMatchesTheOneSampleModel) {
    const Case cases[] = {
        {"brush stroke", 6, 2, false, Path::Wavy, Steps::Fixed, Calls::Drain},
        {"brush stroke, mixed calls", 6, 2, false, Path::Wavy, Steps::Changing, Calls::Mixed},
        {"given inner walkers", 6, 2, true, Path::Random, Steps::Changing, Calls::Mixed},
        {"one level", 6, 1, false, Path::Random, Steps::Changing, Calls::Drain},
        {"three levels", 3, 3, false, Path::Random, Steps::Changing, Calls::Mixed},
        {"one sub-sample", 1, 2, false, Path::Random, Steps::Changing, Calls::Mixed},
        {"long blocks", 11, 2, false, Path::Random, Steps::Changing, Calls::Mixed},
        {"resting pen", 6, 2, false, Path::Repeated, Steps::Changing, Calls::Mixed},
        {"resting pen, extreme steps", 5, 1, false, Path::Repeated, Steps::Extreme, Calls::Mixed},
        {"still pen, extreme steps", 6, 2, false, Path::Still, Steps::Extreme, Calls::Mixed},
        {"huge coordinates", 6, 2, false, Path::Huge, Steps::Extreme, Calls::Mixed},
        {"tiny coordinates", 6, 2, false, Path::Tiny, Steps::Extreme, Calls::Mixed},
        {"tiny coordinates, tiny steps", 6, 2, false, Path::Tiny, Steps::Subnormal, Calls::Drain},
        {"NaN and infinity", 6, 2, false, Path::NonFinite, Steps::Changing, Calls::Mixed},
        {"NaN, extreme steps", 6, 2, false, Path::NonFinite, Steps::Extreme, Calls::Mixed},
        {"no sub-samples", 0, 2, false, Path::Random, Steps::Changing, Calls::Mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(1234u + static_cast<unsigned>(c.n * 31 + c.levels));
        const std::vector<float> path = makePath(c.path, rng, c.calls == Calls::Drain ? 400 : 250);
        ModelSmooth model(0.9f, 0.921f, c.n, c.levels);
        Interpolate2D* walker = build(c);
        int64_t emitted = 0;
        // Compares one call of each; outputs start from the same junk, so a write on failure shows too.
        auto check = [&](int op, float step, bool withFraction, const std::string& where) {
            float p[2] = {-7, -7}, q[2] = {-7, -7}, f = -7, g = -7;
            bool got = false, want = false;
            switch (op) {
            case 0:
                got = walker->nextPoint(step, p, withFraction ? &f : nullptr);
                want = model.nextPoint(step, q, withFraction ? &g : nullptr);
                break;
            case 1:
                got = walker->endPoint(p, withFraction ? &f : nullptr);
                want = model.endPoint(q, withFraction ? &g : nullptr);
                break;
            default:
                got = walker->direction(&p[0], &p[1]);
                want = model.direction(&q[0], &q[1]);
                break;
            }
            EXPECT_EQ(got, want) << where;
            EXPECT_TRUE(same(p[0], q[0])) << where << " x " << p[0] << " vs " << q[0];
            EXPECT_TRUE(same(p[1], q[1])) << where << " y " << p[1] << " vs " << q[1];
            EXPECT_TRUE(same(f, g)) << where << " fraction " << f << " vs " << g;
            emitted += got && op == 0 ? 1 : 0;
            return got && want;
        };
        for (size_t i = 0; i + 1 < path.size() && !HasFailure(); i += 2) {
            walker->addPoint(&path[i]);
            model.addPoint(&path[i]);
            const std::string where = "sample " + std::to_string(i / 2);
            if (c.calls == Calls::Drain) {
                const float step = nextStep(c.steps, rng);
                for (int k = 0; k < 100000 && check(0, step, true, where); ++k) {
                    check(2, 0, false, where);
                }
                continue;
            }
            // A few calls of any kind between samples; the walk is usually left unfinished.
            for (int k = static_cast<int>(rng() % 8); k > 0; --k) {
                const int op = rng() % 10 < 7 ? 0 : static_cast<int>(1 + rng() % 2);
                check(op, nextStep(c.steps, rng), rng() % 4 != 0, where);
            }
        }
        walker->release();
        if (c.n > 0 && c.path != Path::NonFinite && c.steps != Steps::Extreme) {
            EXPECT_GT(emitted, 20);  // the case really walked
        }
    }
}

// A run of samples taken in one call stops exactly where taking them one by one would first make a point
// due, also when a step is met exactly and while the first point is still pending.
TEST(SmoothInterpolate2DExact, ARunOfSamplesStopsAtTheFirstPointDue) {
    struct Case {
        const char* name;
        bool continuous;
        int added;    // samples of the line (0, 0), (1, 0), ... added one by one first
        float drain;  // points walked at this step before the run; 0: none
        int run;      // the next samples of the line, taken in one call
        float step;
        int taken;
        float nextX, nextFraction;  // the point then due; NaN: none
    } cases[] = {
        {"fresh walker", true, 0, 0, 4, 5, 2, 0, 0},
        {"first point pending", true, 2, 0, 3, 10, 1, 0, -1},  // stepped back by the unwalked rest
        {"step met exactly", true, 2, 2, 3, 2, 1, 2, 1},
        {"step passed", true, 2, 2.5f, 3, 2.5f, 2, 2.5f, 0.5f},
        {"run too short", true, 2, 2, 3, 100, 3, kNaN, kNaN},
        {"without carry", false, 2, 2, 3, 0.75f, 1, 0.75f, 0.375f},  // a new segment from (0, 0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FltInterpolate2D w(c.continuous);
        float xs[8], ys[8] = {}, q[2], f;
        for (int i = 0; i < 8; ++i) {
            xs[i] = static_cast<float>(i);
        }
        for (int i = 0; i < c.added; ++i) {
            const float p[2] = {xs[i], 0};
            w.addPoint(p);
        }
        while (c.drain > 0 && w.nextPoint(c.drain, q, &f)) {
        }
        EXPECT_EQ(w.addPointsUntilDue(xs + c.added, ys, c.run, c.step), c.taken);
        const bool due = w.nextPoint(c.step, q, &f);
        EXPECT_EQ(due, !std::isnan(c.nextX));
        if (due) {
            EXPECT_EQ(q[0], c.nextX);
            EXPECT_EQ(q[1], 0);
            EXPECT_EQ(f, c.nextFraction);
        }
    }
}

}  // namespace
