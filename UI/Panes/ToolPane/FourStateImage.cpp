/*
 * Keeps one image for each of four states and loads named ones on demand. Naming a state marks it
 * stale; getStateImage then loads it once, through the replaceable loader or the icon manager, and
 * later calls return the held pointer. State and position changes are passed on to the owner if
 * one is set, while new names or images notify nobody.
 */
#include "UI/Panes/ToolPane/FourStateImage.h"

#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Brushes/Management/BrushPresetIconManager.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"

namespace {

TpFourStateImage::Loader& loaderStore() {
    static TpFourStateImage::Loader loader;
    return loader;
}

om::RefPtr<ilImage> loadNamed(const omString::IString& name) {
    if (name.isEmpty()) {
        return nullptr;
    }
    if (const TpFourStateImage::Loader& loader = loaderStore()) {
        return loader(name);
    }
    return TpBrushPresetIconManager::createInstance()->iconImage(name);
}

}  // namespace

void TpFourStateImage::setLoader(Loader loader) { loaderStore() = std::move(loader); }

TpFourStateImage::TpFourStateImage(int32_t id, int32_t x, int32_t y, const omString::IString& normalName,
                                   const omString::IString& hoverName, const omString::IString& selectedName,
                                   const omString::IString& disabledName, float scale)
    : m_x(x), m_y(y), m_id(id), m_scale(scale) {
    setImageNames(normalName, hoverName, selectedName, disabledName, scale);
}

TpFourStateImage::TpFourStateImage(int32_t id, int32_t x, int32_t y, ilImage* normalImage, ilImage* hoverImage,
                                   ilImage* selectedImage, ilImage* disabledImage, float scale)
    : m_images{normalImage, hoverImage, selectedImage, disabledImage}, m_x(x), m_y(y), m_id(id), m_scale(scale) {}

TpFourStateImage::~TpFourStateImage() = default;

void TpFourStateImage::load(uint32_t state) {
    omResourceManager* resources = uiResourceManager();
    // The scale factor belongs to the shared resource manager, so it is changed only around this
    // one load and then put back; otherwise later users would inherit this item's scale.
    const float saved = resources->scaleFactor;
    resources->scaleFactor = m_scale;
    m_images[state] = loadNamed(m_names[state]);
    resources->scaleFactor = saved;
}

ilImage* TpFourStateImage::getStateImage(int32_t state) {
    // The cast folds both range checks into one: -1 becomes 4294967295, which is above 3.
    const auto index = uint32_t(state);
    if (index > 3) {
        return nullptr;
    }
    if (m_stale[index]) {
        load(index);
        // Cleared even when the load gave null, so a missing image is tried once and not again on
        // every draw.
        m_stale[index] = false;
    }
    return m_images[index].get();
}

void TpFourStateImage::setStateImage(int32_t state, ilImage* image) {
    const auto index = uint32_t(state);
    if (index > 3 || m_images[index].get() == image) {
        return;
    }
    m_images[index] = image;
}

void TpFourStateImage::setImageNames(const omString::IString& normalName, const omString::IString& hoverName,
                                     const omString::IString& selectedName, const omString::IString& disabledName,
                                     float scale) {
    m_scale = scale;
    const omString::IString* names[4] = {&normalName, &hoverName, &selectedName, &disabledName};
    for (int i = 0; i < 4; ++i) {
        // Only a changed name marks its state stale; a new scale alone leaves images that are
        // already loaded as they are.
        if (!(*names[i] == m_names[i])) {
            m_names[i] = *names[i];
            m_stale[i] = !m_names[i].isEmpty();
        }
    }
}

bool TpFourStateImage::reloadStateImage(int32_t state) {
    const auto index = uint32_t(state);
    if (index > 3) {
        return false;
    }
    load(index);
    return m_images[index] != nullptr;
}

bool TpFourStateImage::hasAllImages() {
    for (int32_t state = 0; state < 4; ++state) {
        // Asking for the image loads a stale state, so this check can load up to four images. A
        // state with neither image nor name does not count as missing.
        if (getStateImage(state) == nullptr && !m_names[state].isEmpty()) {
            return false;
        }
    }
    return true;
}

void TpFourStateImage::setState(int32_t state) {
    m_state = state;
    if (m_owner != nullptr) {
        m_owner->update(state);
    }
}

void TpFourStateImage::setDisabled(bool disabled) {
    m_disabled = disabled;
    // Enabling returns to state 0 whatever the state was before, so a selected item (2) does not
    // become selected again.
    setState(disabled ? 3 : 0);
}

void TpFourStateImage::setPosition(int32_t x, int32_t y) {
    m_x = x;
    m_y = y;
    if (m_owner != nullptr) {
        m_owner->update(x);
    }
}
