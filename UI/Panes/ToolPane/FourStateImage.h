#pragma once
// TpFourStateImage: one clickable picture inside an own-drawn image strip: an id, a position in the
// owner's coordinates, a state (0 normal, 1 hover, 2 selected, 3 disabled) and one image per state. The
// images are given ready-made or named; named ones are loaded through the brush preset icon manager
// only when first needed, at the scale the item was given. The owner draws the current state's image
// and is told whenever the state or the position changes.
//
// Main thread only.

#include <cstdint>
#include <functional>

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class ilImage;

// The owner of four-state images (an image strip); told to redraw.
class TpIconImage {
public:
    virtual ~TpIconImage() = default;
    virtual void update(int32_t value) = 0;
};

class TpFourStateImage {
public:
    TpFourStateImage(int32_t id, int32_t x, int32_t y, const omString::IString& normalName,
                     const omString::IString& hoverName, const omString::IString& selectedName,
                     const omString::IString& disabledName, float scale);
    TpFourStateImage(int32_t id, int32_t x, int32_t y, ilImage* normalImage, ilImage* hoverImage,
                     ilImage* selectedImage, ilImage* disabledImage, float scale);
    ~TpFourStateImage();
    TpFourStateImage(const TpFourStateImage&) = delete;
    TpFourStateImage& operator=(const TpFourStateImage&) = delete;

    int32_t getId() const { return m_id; }
    void setId(int32_t id) { m_id = id; }
    int32_t getState() const { return m_state; }
    bool isDisabled() const { return m_disabled; }
    void setOwner(TpIconImage* owner) { m_owner = owner; }
    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }

    // Null above state 3 (and for negative states); a stale state is loaded first.
    ilImage* getStateImage(int32_t state);
    // The stale flag stays as it is.
    void setStateImage(int32_t state, ilImage* image);
    // Stores the scale; each state whose name changes is marked stale.
    void setImageNames(const omString::IString& normalName, const omString::IString& hoverName,
                       const omString::IString& selectedName, const omString::IString& disabledName, float scale);
    // Loads the state's image from its name at once; whether an image resulted.
    bool reloadStateImage(int32_t state);
    bool hasAllImages();
    void setState(int32_t state);
    // State 3 when disabled, else 0.
    void setDisabled(bool disabled);
    void setPosition(int32_t x, int32_t y);

    // The loader of named images (the brush preset icon manager's unless replaced, for tests); null
    // puts the icon manager back.
    using Loader = std::function<om::RefPtr<ilImage>(const omString::IString& name)>;
    static void setLoader(Loader loader);

private:
    void load(uint32_t state);

    om::RefPtr<ilImage> m_images[4];
    omString::IString m_names[4];
    bool m_stale[4] = {false, false, false, false};
    bool m_disabled = false;
    TpIconImage* m_owner = nullptr;
    int32_t m_state = 0;
    int32_t m_x;
    int32_t m_y;
    int32_t m_id;
    float m_scale;
};
