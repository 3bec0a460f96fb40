/*
 * Keeps the paper texture's derived values current, compares paint settings, and turns a numbered
 * or self-described falloff into a profile function. The setters for image, scale, tone and blend
 * mode act only on a real change and then raise a flag that setChanged can lower. Image and scale
 * changes also go through updateEffectiveScale, whose result nextOffset needs to size its range.
 * For falloffs, makeStampProfile looks numbers up through builtinStampProfile in a table filled
 * once, while profileHardness and hardnessProfile translate between those numbers and hardness
 * values.
 */
#include "BrushRendering/PaintParams.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include "Base/Random.h"

// ---- BrushTextureParameters ------------------------------------------------------------------------------

void BrushTextureParameters::setImage(om::RefPtr<ilImage>& image) {
    // The reference is taken before the comparison, so the caller's holder is emptied even when
    // the image is the one already held. In that case the changed flag stays as it was.
    om::RefPtr<ilImage> taken = std::move(image);
    if (taken == m_image) {
        return;
    }
    m_image = std::move(taken);
    // Must follow the assignment, because it reads the size from m_image.
    updateEffectiveScale();
    m_changed = true;
}

void BrushTextureParameters::setScale(float s) {
    if (s != m_scale) {
        m_scale = s;
        m_changed = true;
        updateEffectiveScale();
    }
}

void BrushTextureParameters::setInvert(bool on) {
    if (on != m_invert) {
        m_invert = on;
        m_changed = true;
    }
}

void BrushTextureParameters::setBrightness(float v) {
    if (v != m_brightness) {
        m_brightness = v;
        m_changed = true;
    }
}

void BrushTextureParameters::setContrast(float v) {
    if (v != m_contrast) {
        m_contrast = v;
        m_changed = true;
    }
}

void BrushTextureParameters::setBlendMode(int32_t m) {
    if (m != m_blendMode) {
        m_blendMode = m;
        m_changed = true;
    }
}

// Leaves the changed flag alone. Switching jitter on draws nothing yet; the offsets stay as they
// are until nextOffset runs.
void BrushTextureParameters::setOffsetJitter(bool on) {
    m_offsetJitter = on;
    if (!on) {
        m_offsetX = 0;
        m_offsetY = 0;
    }
}

void BrushTextureParameters::updateEffectiveScale() {
    if (!m_image || m_image->validate() != 0) {
        return;
    }
    const int32_t w = m_image->getWidth();
    const int32_t h = m_image->getHeight();
    if (w <= 0 || h <= 0) {
        return;
    }
    // Rounds the scaled size up to whole pixels and divides back: width 100 at scale 0.333 gives
    // 33.3, so 34 pixels and an effective scale of 0.34. Each axis is rounded by itself, so the
    // two results can differ slightly.
    m_effectiveScaleX = static_cast<float>(static_cast<int>(std::ceil(m_scale * static_cast<float>(w)))) /
                        static_cast<float>(w);
    m_effectiveScaleY = static_cast<float>(static_cast<int>(std::ceil(static_cast<float>(h) * m_scale))) /
                        static_cast<float>(h);
}

void BrushTextureParameters::nextOffset(int32_t* x, int32_t* y) {
    // On this return *x and *y are not written, so the caller must have set them beforehand.
    if (!m_offsetJitter || !m_image || m_image->validate() != 0) {
        return;
    }
    // The 0.5 absorbs float error: a product landing just under 34 would otherwise be cut to 33.
    // The lower limit of 1 keeps the remainder operations below from dividing by zero when the
    // scale is 0.
    const int spanX = std::max(1, static_cast<int>(static_cast<float>(m_image->getWidth()) * m_effectiveScaleX + 0.5f));
    const int spanY = std::max(1, static_cast<int>(static_cast<float>(m_image->getHeight()) * m_effectiveScaleY + 0.5f));
    m_offsetX = omRand() % spanX;
    m_offsetY = omRand() % spanY;
    *x = m_offsetX;
    *y = m_offsetY;
}

// ---- PaintParams -------------------------------------------------------------------------------------------

void PaintParams::setTextureParameters(om::RefPtr<BrushTextureParameters>& parameters) {
    textureParameters = std::move(parameters);
}

void PaintParams::setTextureImage(om::RefPtr<ilImage>& image) {
    textureImage = std::move(image);
}

bool PaintParams::colorDiffers(const PaintParams& other) const {
    return !(color.red == other.color.red && color.green == other.color.green && color.blue == other.color.blue &&
             color.alpha == other.color.alpha);
}

bool PaintParams::strokeDiffers(const PaintParams& o) const {
    // A negated all-equal test, so a NaN field counts as a difference. Colour, flow, texture and
    // the material fields are not looked at here.
    if (!(cloneOffsetX == o.cloneOffsetX && cloneOffsetY == o.cloneOffsetY && smear == o.smear &&
          cloneLayerId == o.cloneLayerId && cloneFromLayer == o.cloneFromLayer &&
          minimumRadius == o.minimumRadius && maximumRadius == o.maximumRadius && hardness == o.hardness)) {
        return true;
    }
    const StampProfile& a = stampProfile;
    const StampProfile& b = o.stampProfile;
    if (a.profileId != b.profileId || a.profileCount != b.profileCount || a.profileKind != b.profileKind) {
        return true;
    }
    // All 62 slots are compared, not just the first profileCount, so descriptions that differ only
    // in unused slots still count as different.
    for (int i = 0; i < StampProfile::kValueCount; ++i) {
        if (!(a.profileValues[i] == b.profileValues[i])) {
            return true;
        }
    }
    return false;
}

float PaintParams::effectiveHardness() const {
    return stampProfile.profileId == StampProfile::kOwnDescription ? hardness : profileHardness(stampProfile.profileId);
}

bool PaintParams::usesSecondImage(const StrokeSettings& settings) const {
    switch (settings.stampBlendType) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 9:
        return true;
    // Either end of the flow range below 0.2 is enough. Built-in profiles 2 and 3 sit exactly at
    // 0.75 and do not qualify by hardness, while 0 and 1 at 0.28 do.
    case 8:
        return effectiveHardness() < 0.75f || minimumFlow < 0.2f || maximumFlow < 0.2f;
    default:
        return false;
    }
}

// ---- Profiles ----------------------------------------------------------------------------------------------

float profileHardness(uint32_t id) {
    switch (id) {
    case 0:
    case 1:
        return 0.28f;
    case 2:
    case 3:
        return 0.75f;
    case 4:
        return 0.88f;
    case 8:
        return 1.0f;
    default:
        return 0.0f;
    }
}

// The limits are inclusive and equal the values profileHardness gives, so 0, 2, 4 and 8 survive
// the round trip: 4 gives 0.88, and 0.88 gives 4. Profiles 1 and 3 come back as 0 and 2. Anything
// above 0.88 gives 8, and so does NaN, which fails all three tests.
int hardnessProfile(float h) {
    if (h <= 0.28f) {
        return 0;
    }
    if (h <= 0.75f) {
        return 2;
    }
    if (h <= 0.88f) {
        return 4;
    }
    return 8;
}

namespace {

constexpr int kBuiltinCount = 255;

struct BuiltinEntry {
    int32_t kind;
    int32_t count;
    float values[11];
};

// Numbers 0..6; number 7 (the striped linear profile) is generated.
constexpr BuiltinEntry kBuiltins[] = {
    {0, 5, {1.0f, 0.0f, 1.42525f, -7.01f, 4.587f}},
    {2, 6, {0.0f, 1.0f, 0.2f, 0.786628f, 0.4f, 0.382893f}},
    {1, 1, {0.9f}},
    {1, 1, {0.95f}},
    {1, 1, {0.99f}},
    {3, 11, {0.0f, 1.0f, 0.115306f, 0.88608f, 0.181868f, 0.49504f, 0.3f, 1.0f, 0.381546f, 0.50336f, 0.498026f}},
    {3, 11, {0.0f, 0.0416f, 0.115306f, 0.88608f, 0.198508f, 0.0f, 0.3f, 1.0f, 0.398186f, 0.0f, 0.498026f}},
};

StampProfile* builtinTable() {
    static StampProfile table[kBuiltinCount];
    static std::once_flag filled;
    // Concurrent first callers wait here until the table is complete. Afterwards it is only read,
    // so no further locking is needed.
    std::call_once(filled, [] {
        for (uint32_t n = 0; n < static_cast<uint32_t>(kBuiltinCount); ++n) {
            // Numbers 8 to 254 stay in this empty state, kind 0 with count 0, which
            // makeStampProfile turns into a polynomial with all coefficients 0. The id has to be
            // set, because the default 255 marks an own description.
            table[n] = StampProfile{};
            table[n].profileId = n;
        }
        for (std::size_t n = 0; n < std::size(kBuiltins); ++n) {
            table[n].profileKind = kBuiltins[n].kind;
            table[n].profileCount = kBuiltins[n].count;
            std::copy(std::begin(kBuiltins[n].values), std::end(kBuiltins[n].values), table[n].profileValues);
        }
        // (0, 0), (0.05, 1), (0.1, 0), ... alternating every 0.05 up to (1.0, 0).
        StampProfile& stripes = table[7];
        stripes.profileKind = 3;
        stripes.profileCount = 42;
        for (int i = 0; i <= 20; ++i) {
            stripes.profileValues[2 * i] = static_cast<float>(i) * 0.05f;
            stripes.profileValues[2 * i + 1] = (i % 2 == 1) ? 1.0f : 0.0f;
        }
    });
    return table;
}

}  // namespace

const StampProfile& builtinStampProfile(uint32_t n) {
    static const StampProfile empty{};
    return n < static_cast<uint32_t>(kBuiltinCount) ? builtinTable()[n] : empty;
}

// The spline and linear kinds hold (x, y) pairs: count values make count / 2 pairs, an odd last value is
// not used.
om::RefPtr<GenericFunction> makeStampProfile(const StampProfile& block, float x) {
    const StampProfile& d = block.profileId == StampProfile::kOwnDescription ? block : builtinStampProfile(block.profileId);
    const float* v = d.profileValues;
    const int32_t count = d.profileCount;
    // A negative count would break the copy and the pair counts below.
    if (count < 0) {
        return nullptr;
    }
    switch (d.profileKind) {
    case 0: {
        if (count > 8) {
            return nullptr;
        }
        // Coefficients that are not supplied stay 0: built-in 0 has five, so c[5] to c[7] are 0.
        float c[8] = {};
        std::copy(v, v + count, c);
        return om::RefPtr<GenericFunction>(new Poly1D(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));
    }
    case 1: {
        if (count > 1) {
            return nullptr;
        }
        const float a = v[0];
        // b controls how much a small radius dims the level. For a = 0.9, b runs from 2 at x = 0
        // to 8 at x = 255, taking the level from 0.45 up to 0.9. Above 0.98 b is fixed at 8, so a
        // = 0.99 already starts at about 0.866.
        const float b = a > 0.98f ? 8.0f : x / 255.0f * 6.0f + 2.0f;
        const float level = (x / (b * 255.0f) + (1.0f - 1.0f / b)) * a;
        return om::RefPtr<GenericFunction>(new SolidProfile(level));
    }
    case 2:
        // At most 31 values, which is 15 pairs; kind 3 may fill the whole record, 62 values or 31
        // pairs.
        if (count >= 32) {
            return nullptr;
        }
        return om::RefPtr<GenericFunction>(new SplineProfile(count / 2, v));
    case 3:
        if (count > StampProfile::kValueCount) {
            return nullptr;
        }
        return om::RefPtr<GenericFunction>(new LinearProfile(count / 2, v));
    default:
        return nullptr;
    }
}
