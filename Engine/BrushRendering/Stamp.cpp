/*
 * Keeps the settings of a brush stamp and tells observers when they change. A setter typically
 * brings its value into range, compares it with the stored one and passes a change code to
 * NotifyChange, which drops it while a BeginChanges/EndChanges bracket is open. The stamp also
 * observes the image objects in its shape, colour and auxiliary slots, and update relays their
 * changes under the code of the slot. Registration with a source must therefore follow the slot
 * contents through copying, assignment, replacement and destruction.
 */
#include "BrushRendering/Stamp.h"

#include <algorithm>
#include <cmath>

#include "BrushRendering/PaintParams.h"
#include "Image/Memory/ConstImg.h"
#include "Base/PaintColor.h"

namespace {

// v on a grid of 1/n, halves away from zero.
float roundToGrid(float v, float n) {
    return std::round(v * n) / n;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Channels are clamped before packing, and the word is split lowest byte first by shifts, so the
// pixel's byte order does not depend on the host's.
om::RefPtr<ImagePaintObj> constantSource(float r, float g, float b, float a) {
    const uint32_t word = PaintColor{clamp01(r), clamp01(g), clamp01(b), clamp01(a)}.toRGBA8();
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(word >> (8 * i));
    }
    om::RefPtr<ilImage> image(new ilConstImg(ilPixel(ilUChar, 4, bytes)));
    return om::RefPtr<ImagePaintObj>(new ImagePaintObj(image.get(), true));
}

}  // namespace

Stamp::Stamp() : m_profile(new Poly1D(1.0f, 0.0f, 1.42525f, -7.01f, 4.587f, 0.0f, 0.0f, 0.0f)) {
    // Assigned directly rather than through replaceSource, so the registration has to be made by
    // hand.
    m_colorSource = constantSource(0.0f, 0.0f, 0.0f, 1.0f);
    m_colorSource->addObserver(this);
}

// The copy shares the profile and source objects with the original. The bases are default
// constructed, so the original's observers are not taken over, and neither are its suspend count
// and last change code.
Stamp::Stamp(const Stamp& o)
    : Resource(),
      Observable(),
      Observer(),
      m_radius(o.m_radius),
      m_profile(o.m_profile),
      m_profileId(o.m_profileId),
      m_shapeSource(o.m_shapeSource),
      m_intParameter(o.m_intParameter),
      m_colorSource(o.m_colorSource),
      m_auxSource(o.m_auxSource),
      m_sourceMode(o.m_sourceMode),
      m_flags{o.m_flags[0], o.m_flags[1]},
      m_squish(o.m_squish),
      m_angle(o.m_angle),
      m_sizeLimit(o.m_sizeLimit),
      m_transform{o.m_transform[0], o.m_transform[1], o.m_transform[2], o.m_transform[3]},
      m_sourceOffset{o.m_sourceOffset[0], o.m_sourceOffset[1]},
      m_flow(o.m_flow),
      m_secondFlow(o.m_secondFlow),
      m_flowFlag(o.m_flowFlag),
      m_roundValues(o.m_roundValues) {
    // One registration for each filled slot, matching the removals in the destructor.
    for (ImagePaintObj* source : {m_shapeSource.get(), m_colorSource.get(), m_auxSource.get()}) {
        if (source != nullptr) {
            source->addObserver(this);
        }
    }
}

Stamp& Stamp::operator=(const Stamp& o) {
    if (this == &o) {
        return *this;
    }
    m_radius = o.m_radius;
    m_profile = o.m_profile;
    m_profileId = o.m_profileId;
    m_intParameter = o.m_intParameter;
    m_sourceMode = o.m_sourceMode;
    m_flags[0] = o.m_flags[0];
    m_flags[1] = o.m_flags[1];
    m_squish = o.m_squish;
    m_angle = o.m_angle;
    m_sizeLimit = o.m_sizeLimit;
    std::copy(std::begin(o.m_transform), std::end(o.m_transform), m_transform);
    m_sourceOffset[0] = o.m_sourceOffset[0];
    m_sourceOffset[1] = o.m_sourceOffset[1];
    m_flow = o.m_flow;
    m_secondFlow = o.m_secondFlow;
    m_flowFlag = o.m_flowFlag;
    m_roundValues = o.m_roundValues;
    if (m_shapeSource.get() != o.m_shapeSource.get()) {
        replaceSource(m_shapeSource, o.m_shapeSource.get());
    }
    if (m_colorSource.get() != o.m_colorSource.get()) {
        replaceSource(m_colorSource, o.m_colorSource.get());
    }
    if (m_auxSource.get() != o.m_auxSource.get()) {
        replaceSource(m_auxSource, o.m_auxSource.get());
    }
    // The rounding switch has just been copied, so the right-hand side decides whether the values
    // are put on the grid.
    if (m_roundValues) {
        roundAll();
    }
    NotifyChange(kStampEverything);
    return *this;
}

// Sources are reference counted and may outlive the stamp; without this they would keep a dangling
// observer pointer.
Stamp::~Stamp() {
    for (ImagePaintObj* source : {m_shapeSource.get(), m_colorSource.get(), m_auxSource.get()}) {
        if (source != nullptr) {
            source->removeObserver(this);
        }
    }
}

void Stamp::BeginChanges() {
    ++m_suspendCount;
}

// Brackets nest, and only the outermost end notifies. Codes raised inside were dropped, not
// queued, so it reports kStampEverything, even if nothing changed. An unmatched call leaves the
// count at 0 and stays silent.
void Stamp::EndChanges() {
    if (m_suspendCount <= 0) {
        m_suspendCount = 0;
        return;
    }
    if (--m_suspendCount == 0) {
        NotifyChange(kStampEverything);
    }
}

void Stamp::NotifyChange(int32_t code) {
    if (m_suspendCount != 0) {
        return;
    }
    // Stored before the call so that observers can read the code while they are being notified.
    m_lastChange = code;
    notifyObservers();
}

void Stamp::replaceSource(om::RefPtr<ImagePaintObj>& slot, ImagePaintObj* source) {
    if (slot.get() == source) {
        return;
    }
    // Unregister first: the assignment below may release the last reference to the old source.
    if (slot) {
        slot->removeObserver(this);
    }
    slot = source;
    if (source != nullptr) {
        source->addObserver(this);
    }
}

void Stamp::roundAll() {
    // Steps of 1/16 for the radius and 1/256 for the flows: a flow of 0.3 gives 76.8, rounds to 77
    // and becomes 0.30078125.
    m_radius = roundToGrid(m_radius, 16.0f);
    m_flow = roundToGrid(m_flow, 256.0f);
    m_secondFlow = roundToGrid(m_secondFlow, 256.0f);
}

void Stamp::update(Observable* source) {
    // All slots are read before any notification, since an observer may replace a source in its
    // callback. The tests are independent because one object can fill several slots, and then each
    // slot's code is sent.
    const Observable* colour = m_colorSource.get();
    const Observable* aux = m_auxSource.get();
    const Observable* shape = m_shapeSource.get();
    if (source == colour) {
        NotifyChange(kStampColorSource);
    }
    if (source == aux) {
        NotifyChange(kStampAuxSource);
    }
    if (source == shape) {
        NotifyChange(kStampShapeSource);
    }
}

void Stamp::SetRadius(float r) {
    if (r <= 0.0f) {
        r = 0.01f;
    }
    if (m_roundValues) {
        // The cap of 511 applies only with rounding on. For example 10.03 × 16 = 160.48 rounds to
        // 160, giving 10.0; if that is already stored, nothing is announced.
        r = roundToGrid(std::min(r, 511.0f), 16.0f);
    }
    if (r != m_radius) {
        m_radius = r;
        NotifyChange(kStampRadius);
    }
}

void Stamp::SetProfile(GenericFunction* profile) {
    if (profile == m_profile.get()) {
        return;
    }
    m_profile = profile;
    NotifyChange(kStampProfile);
}

void Stamp::SetProfileId(const StampProfile& block) {
    m_profileId = static_cast<int32_t>(block.profileId);
}

// Null empties the slot. Observers are notified even when the same source is set again.
void Stamp::SetShapeSource(ImagePaintObj* source) {
    replaceSource(m_shapeSource, source);
    NotifyChange(kStampShapeSource);
}

void Stamp::SetColorSource(ImagePaintObj* source) {
    replaceSource(m_colorSource, source);
    NotifyChange(kStampColorSource);
}

void Stamp::SetAuxSource(ImagePaintObj* source) {
    replaceSource(m_auxSource, source);
    NotifyChange(kStampAuxSource);
}

void Stamp::SetColor(float r, float g, float b, float a) {
    om::RefPtr<ImagePaintObj> source = constantSource(r, g, b, a);
    replaceSource(m_colorSource, source.get());
    notifyObservers();
}

void Stamp::SetAuxColor(float r, float g, float b, float a) {
    om::RefPtr<ImagePaintObj> source = constantSource(r, g, b, a);
    SetAuxSource(source.get());
}

void Stamp::SetIntParameter(int32_t value) {
    if (value != m_intParameter) {
        m_intParameter = value;
        NotifyChange(kStampIntParameter);
    }
}

void Stamp::SetSourceMode(int32_t mode) {
    if (mode != m_sourceMode) {
        m_sourceMode = mode;
        NotifyChange(kStampSourceMode);
    }
}

void Stamp::SetFlow(float flow) {
    flow = clamp01(flow);
    if (m_roundValues) {
        flow = roundToGrid(flow, 256.0f);
    }
    // Clearing the flag counts as a change by itself, so a flagged stamp notifies even when the
    // flow stays equal. The second flow keeps its value.
    const bool wasFlagged = m_flowFlag != 0;
    m_flowFlag = 0;
    if (flow != m_flow || wasFlagged) {
        m_flow = flow;
        NotifyChange(kStampFlow);
    }
}

// Sets both flows and the flag together, with at most one notification.
void Stamp::SetFlows(float flow, float secondFlow, uint8_t flag) {
    flow = clamp01(flow);
    secondFlow = clamp01(secondFlow);
    if (m_roundValues) {
        flow = roundToGrid(flow, 256.0f);
        secondFlow = roundToGrid(secondFlow, 256.0f);
    }
    if (flow != m_flow || secondFlow != m_secondFlow || flag != m_flowFlag) {
        m_flow = flow;
        m_secondFlow = secondFlow;
        m_flowFlag = flag;
        NotifyChange(kStampFlow);
    }
}

void Stamp::SetSquish(float squish) {
    squish = std::clamp(squish, -1.0f, 1.0f);
    if (squish != m_squish) {
        m_squish = squish;
        NotifyChange(kStampSquish);
    }
}

void Stamp::SetAngle(float angle) {
    // Compared and stored as given, without wrapping.
    if (angle != m_angle) {
        m_angle = angle;
        NotifyChange(kStampAngle);
    }
}

// Notifies on every call, without comparing against the stored matrix.
void Stamp::SetTransform(float a, float b, float c, float d) {
    m_transform[0] = a;
    m_transform[1] = b;
    m_transform[2] = c;
    m_transform[3] = d;
    NotifyChange(kStampTransform);
}

void Stamp::ResetTransform() {
    SetTransform(1.0f, 0.0f, 0.0f, 1.0f);
}

void Stamp::SetSourceOffset(int32_t x, int32_t y) {
    if (x != m_sourceOffset[0] || y != m_sourceOffset[1]) {
        m_sourceOffset[0] = x;
        m_sourceOffset[1] = y;
        NotifyChange(kStampSourceOffset);
    }
}
