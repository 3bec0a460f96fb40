#pragma once
// The parameter object of one brush dab: radius, falloff profile, shape and colour sources, flow,
// squish, angle and a few carried values. It owns no pixels. Observers hear every change with its
// reason in lastChange; the stamp itself watches its three sources and passes their changes on.

#include <cstdint>

#include "Base/Observable.h"
#include "Base/ReferenceCount.h"
#include "Base/Resource.h"
#include "CurveKernel/Walkers/Profile.h"
#include "PaintSource/ImagePaintObj.h"

struct StampProfile;

// The reason of a stamp notification.
enum StampChange : int32_t {
    kStampRadius = 1,
    kStampProfile = 2,
    kStampColorSource = 3,
    kStampAuxSource = 4,
    kStampShapeSource = 5,
    kStampIntParameter = 6,
    kStampSourceMode = 7,
    kStampFlow = 8,
    kStampSquish = 9,
    kStampAngle = 10,
    kStampTransform = 11,
    kStampSourceOffset = 12,
    kStampEverything = 13,
};

class Stamp : public Resource, public Observable, public Observer {
public:
    Stamp();
    // Copies every value, shares the profile and the sources (watching them too); no suspension, no
    // last change.
    Stamp(const Stamp& other);
    // Copies the values and the profile, replaces the sources that differ, rounds, tells reason 13.
    Stamp& operator=(const Stamp& other);
    ~Stamp() override;

    virtual void BeginChanges();
    // The end of the outermost batch tells reason 13; an unmatched end does nothing.
    virtual void EndChanges();

    // A source's change: reason 3, 4 or 5 for each of the colour, aux and shape sources it is.
    void update(Observable* source) override;

    // ≤ 0 becomes 0.01; with rounding at most 511 on a 1/16 grid.
    void SetRadius(float r);
    void SetProfile(GenericFunction* profile);
    void SetProfileId(const StampProfile& block);
    void SetShapeSource(ImagePaintObj* source);
    void SetColorSource(ImagePaintObj* source);
    void SetAuxSource(ImagePaintObj* source);
    // A new constant colour source of the clamped colour; observers hear it at once, even in a batch,
    // and lastChange keeps its value.
    void SetColor(float r, float g, float b, float a);
    void SetAuxColor(float r, float g, float b, float a);
    void SetIntParameter(int32_t value);
    void SetSourceMode(int32_t mode);
    void SetFlow(float flow);
    void SetFlows(float flow, float secondFlow, uint8_t flag);
    void SetSquish(float squish);
    void SetAngle(float angle);
    void SetTransform(float a, float b, float c, float d);
    void ResetTransform();
    void SetSourceOffset(int32_t x, int32_t y);
    void SetSizeLimit(float limit) { m_sizeLimit = limit; }
    void SetRoundValues(bool on) { m_roundValues = on ? 1 : 0; }

    float GetRadius() const { return m_radius; }
    float GetSquish() const { return m_squish; }
    float GetAngle() const { return m_angle; }
    float GetFlow() const { return m_flow; }
    float GetSecondFlow() const { return m_secondFlow; }
    uint8_t GetFlowFlag() const { return m_flowFlag; }
    float GetSizeLimit() const { return m_sizeLimit; }
    void GetSourceOffset(int32_t& x, int32_t& y) const {
        x = m_sourceOffset[0];
        y = m_sourceOffset[1];
    }
    int32_t GetProfileId() const { return m_profileId; }
    int32_t GetIntParameter() const { return m_intParameter; }
    int32_t GetSourceMode() const { return m_sourceMode; }
    const float* GetTransform() const { return m_transform; }
    GenericFunction* GetProfile() const { return m_profile.get(); }
    ImagePaintObj* GetShapeSource() const { return m_shapeSource.get(); }
    ImagePaintObj* GetColorSource() const { return m_colorSource.get(); }
    ImagePaintObj* GetAuxSource() const { return m_auxSource.get(); }
    int32_t GetLastChange() const { return m_lastChange; }
    int32_t GetSuspendCount() const { return m_suspendCount; }

private:
    void NotifyChange(int32_t code);
    void replaceSource(om::RefPtr<ImagePaintObj>& slot, ImagePaintObj* source);
    void roundAll();

    float m_radius = 5.0f;
    om::RefPtr<GenericFunction> m_profile;
    int32_t m_profileId = 0;
    om::RefPtr<ImagePaintObj> m_shapeSource;
    int32_t m_intParameter = 40;
    om::RefPtr<ImagePaintObj> m_colorSource;
    om::RefPtr<ImagePaintObj> m_auxSource;
    int32_t m_sourceMode = 0;
    uint8_t m_flags[2] = {1, 0};
    float m_squish = 1.0f;
    float m_angle = 0.0f;
    float m_sizeLimit = 511.0f;
    float m_transform[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_sourceOffset[2] = {0, 0};
    int32_t m_suspendCount = 0;
    float m_flow = 1.0f;
    float m_secondFlow = 1.0f;
    uint8_t m_flowFlag = 0;
    uint8_t m_roundValues = 1;
    int32_t m_lastChange = 0;
};
