/*
 * Supplies the picture or colour that a layout item shows in its normal, over, pressed and
 * disabled states. The picture reps build an image when imageForState first asks for a state and
 * then answer from a cache with a slot per state, so a change of names has to go through a reset
 * before it shows. The reps differ in how they build: one picture per state, the pictures of a
 * selected child rep, a base picture composed over state backgrounds, or a picture stretched to
 * the item's size. Loading uses whatever scale the shared resource manager holds at that moment.
 * The helpers at the end attach such reps to items and load pictures for code that draws without a
 * rep.
 */
#include "Toolkit/Panes/PaneItemReps.h"

#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

namespace {

// The image as an in-memory image of its own, so that later changes never reach the resources' copy.
om::RefPtr<ilKVMemoryImg> ownCopy(ilImage* image) {
    // Null stands for a missing or unreadable picture and is passed on by the callers, so a failed
    // load ends as a state without an image.
    if (image == nullptr || image->validate() != 0) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(image));
    return copy->validate() == 0 && copy->pixelData != nullptr ? copy : nullptr;
}

om::RefPtr<ilKVMemoryImg> loadAtCurrentScale(const omString::IString& name) {
    // An empty name means that no picture was given, so the resource manager is not asked at all.
    if (name.isEmpty()) {
        return nullptr;
    }
    om::RefPtr<ilImage> loaded = uiResourceManager()->loadImage(name, false);
    return ownCopy(loaded.get());
}

om::RefPtr<omUI::Image> wrap(ilImage* image) {
    // A null image stays a null wrapper, which lets callers test the toolkit image alone.
    return image != nullptr ? om::RefPtr<omUI::Image>(new omUI::Image(image, 1.0f)) : nullptr;
}

}  // namespace

// ---- TpPaneGenericItemRep --------------------------------------------------------------------------------

TpPaneGenericItemRep::TpPaneGenericItemRep(const omString::CString& name) : omUI::GenericLayoutItemRep(name) {}

TpPaneGenericItemRep::TpPaneGenericItemRep(const omString::CString& name, const omString::IString& normal,
                                           const omString::IString& over, const omString::IString& pressed,
                                           const omString::IString& disabled)
    : omUI::GenericLayoutItemRep(name), m_names{normal, over, pressed, disabled} {}

TpPaneGenericItemRep::~TpPaneGenericItemRep() = default;

om::RefPtr<ilKVMemoryImg> TpPaneGenericItemRep::loadNamed(const omString::IString& name) {
    om::RefPtr<ilKVMemoryImg> image = loadAtCurrentScale(name);
    // The notice background is only an addition: if it cannot be loaded, the picture is returned
    // without it.
    if (!image || !notice()) {
        return image;
    }
    om::RefPtr<ilKVMemoryImg> background = loadAtCurrentScale(u"bk_noticed_library_toggle.png");
    return background ? composeImageOver(image.get(), background.get()) : image;
}

omUI::Image* TpPaneGenericItemRep::cached(std::int32_t state) const {
    // The state indexes the array directly, so the range test has to come first; a state outside
    // it reads as not cached.
    return isItemState(state) ? m_cache[state].get() : nullptr;
}

void TpPaneGenericItemRep::cache(std::int32_t state, omUI::Image* image) {
    if (isItemState(state)) {
        m_cache[state] = image;
    }
}

void TpPaneGenericItemRep::dropCache() {
    for (auto& image : m_cache) {
        image.reset();
    }
}

omUI::Image* TpPaneGenericItemRep::imageForState(std::int32_t state) {
    if (!isItemState(state)) {
        return nullptr;
    }
    // An empty slot looks the same as a state never built, so a named picture that failed to load
    // is tried again on the next call.
    if (omUI::Image* image = cached(state)) {
        return image;
    }
    if (!m_names[state].isEmpty()) {
        om::RefPtr<ilKVMemoryImg> loaded = loadNamed(m_names[state]);
        om::RefPtr<omUI::Image> image = wrap(loaded.get());
        // The cache has to take the image before the raw pointer is returned, because the local
        // reference ends with this block.
        cache(state, image.get());
        return image.get();
    }
    // Without a picture of its own the disabled state shows the normal one at half opacity, stored
    // in the disabled slot so that the normal picture stays as it is.
    if (state == kDisabled && !m_names[kNormal].isEmpty()) {
        // Loaded afresh: the normal image shown may already have its bytes in the window's order.
        om::RefPtr<ilKVMemoryImg> normal = loadNamed(m_names[kNormal]);
        om::RefPtr<ilKVMemoryImg> faded = imageWithOpacity(normal.get(), 0.5f);
        om::RefPtr<omUI::Image> image = wrap(faded.get());
        cache(state, image.get());
        return image.get();
    }
    // Over and pressed borrow the normal image without filling their own slots. The recursion is
    // one level deep, since the normal state itself returns null here.
    return state != kNormal ? imageForState(kNormal) : nullptr;
}

void TpPaneGenericItemRep::resetImages() {
    omUI::GenericLayoutItemRep::resetImages();
    dropCache();
}

void TpPaneGenericItemRep::setImages(const omString::IString& normal, const omString::IString& over,
                                     const omString::IString& pressed, const omString::IString& disabled) {
    // The reset has to go along with the new names: imageForState looks in the cache first and
    // would go on returning pictures of the old names. The call is virtual, so a derived rep drops
    // its own extra images as well.
    resetImages();
    storeNames(normal, over, pressed, disabled);
}

void TpPaneGenericItemRep::storeNames(const omString::IString& normal, const omString::IString& over,
                                      const omString::IString& pressed, const omString::IString& disabled) {
    // Stores the names and nothing else, so the caller has to have reset the images. The order is
    // that of the state indices by which imageForState reads them.
    m_names[0] = normal;
    m_names[1] = over;
    m_names[2] = pressed;
    m_names[3] = disabled;
}

ilImage* TpPaneGenericItemRep::ilImageForState(std::int32_t state) {
    omUI::Image* image = imageForState(state);
    return image != nullptr ? image->image() : nullptr;
}

// ---- TpMultiStateGenericItemRep --------------------------------------------------------------------------

TpMultiStateGenericItemRep::TpMultiStateGenericItemRep(const omString::CString& name) : TpPaneGenericItemRep(name) {}

TpMultiStateGenericItemRep::~TpMultiStateGenericItemRep() = default;

void TpMultiStateGenericItemRep::addStateRep(TpPaneGenericItemRep* rep) {
    if (rep != nullptr) {
        // The position in this list is the index that selectState takes, so the order of the calls
        // matters.
        m_stateReps.emplace_back(rep);
    }
}

void TpMultiStateGenericItemRep::selectState(std::int32_t index) {
    // An index outside the list leaves the current selection and its pictures as they were.
    if (index < 0 || index >= std::int32_t(m_stateReps.size())) {
        return;
    }
    m_selected = index;
    TpPaneGenericItemRep* chosen = m_stateReps[std::size_t(index)].get();
    const omString::IString* names = chosen->imageNames();
    const omString::IString copied[4] = {names[0], names[1], names[2], names[3]};
    // Its own current and cached images go; the state reps keep theirs.
    TpPaneGenericItemRep::resetImages();
    storeNames(copied[0], copied[1], copied[2], copied[3]);
    setColor(nullptr);
    // The chosen rep's normal colour is used for all four states, so its other state colours do
    // not show through this rep.
    omUI::Color* colour = chosen->stateColor(kNormal);
    setStateColors(colour, colour, colour, colour);
    markDirty();
}

omUI::Image* TpMultiStateGenericItemRep::imageForState(std::int32_t state) {
    // Until a state has been selected this behaves as a plain rep with its own names.
    if (m_selected < 0) {
        return TpPaneGenericItemRep::imageForState(state);
    }
    if (omUI::Image* image = cached(state)) {
        return image;
    }
    // The image is shared with the selected rep, not copied: both caches point to the same
    // picture.
    omUI::Image* image = m_stateReps[std::size_t(m_selected)]->imageForState(state);
    cache(state, image);
    return image;
}

void TpMultiStateGenericItemRep::setState(std::int32_t state) {
    // The reps that are not selected follow too, so a later selectState finds them in the current
    // state.
    for (auto& rep : m_stateReps) {
        rep->setState(state);
    }
    TpPaneGenericItemRep::setState(state);
}

void TpMultiStateGenericItemRep::resetImages() {
    // Both levels have to be cleared. Dropping just the own cache would fetch the old pictures
    // again from the state reps, and dropping just theirs would leave the old ones in the own
    // cache.
    for (auto& rep : m_stateReps) {
        rep->resetImages();
    }
    TpPaneGenericItemRep::resetImages();
}

// ---- TpPaneItemBlendingRep -------------------------------------------------------------------------------

TpPaneItemBlendingRep::TpPaneItemBlendingRep(const omString::CString& name) : omUI::GenericLayoutItemRep(name) {}

TpPaneItemBlendingRep::TpPaneItemBlendingRep(const omString::CString& name, const omString::IString& normal,
                                             const omString::IString& over, const omString::IString& pressed)
    : omUI::GenericLayoutItemRep(name), m_names{normal, over, pressed, {}} {}

TpPaneItemBlendingRep::~TpPaneItemBlendingRep() = default;

om::RefPtr<ilKVMemoryImg> TpPaneItemBlendingRep::base() {
    // The flag, not the pointer, records the attempt, so a base that failed to load is not tried
    // again until resetImages.
    if (!m_baseLoaded) {
        m_base = loadAtCurrentScale(m_names[kNormal]);
        m_baseLoaded = true;
    }
    return m_base;
}

omUI::Image* TpPaneItemBlendingRep::imageForState(std::int32_t state) {
    if (!isItemState(state)) {
        return nullptr;
    }
    if (m_cache[state]) {
        return m_cache[state].get();
    }
    om::RefPtr<ilKVMemoryImg> baseImage = base();
    // The base is part of the look of each state, so without it there is no image at all, even if
    // the over or pressed picture exists.
    if (!baseImage) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> noticed = notice() ? loadAtCurrentScale(u"bk_noticed_normal.png") : nullptr;
    // The base over the background, or the base alone when there is none.
    auto over = [&](ilKVMemoryImg* background) {
        return background != nullptr ? composeImageOver(baseImage.get(), background) : ownCopy(baseImage.get());
    };
    om::RefPtr<ilKVMemoryImg> result;
    switch (state) {
    case kNormal:
        if (noticed) {
            result = over(noticed.get());
        } else if (swapRedBlue()) {
            // The shown image has its bytes exchanged in place; the cached base must keep its own.
            result = ownCopy(baseImage.get());
        } else {
            // With nothing to compose and no bytes to exchange, the shown image may share the
            // base's pixels, which saves a copy.
            result = baseImage;
        }
        break;
    case kOver: {
        om::RefPtr<ilKVMemoryImg> hover = loadAtCurrentScale(m_names[kOver]);
        // The layers from bottom to top are the notice background, the hover picture and the base.
        // Without a hover picture the notice background takes its place, and without either the
        // result is a copy of the base.
        if (hover && noticed) {
            hover = composeImageOver(hover.get(), noticed.get());
        }
        result = over(hover ? hover.get() : noticed.get());
        break;
    }
    case kPressed: {
        // The pressed picture alone lies under the base; the notice background takes no part in
        // this state.
        om::RefPtr<ilKVMemoryImg> pressed = loadAtCurrentScale(m_names[kPressed]);
        result = over(pressed.get());
        break;
    }
    default: {
        // The disabled look is the normal one, with the notice background if there is one, at 0.3
        // opacity. It is built from the base, so no separate name is needed for it.
        om::RefPtr<ilKVMemoryImg> look = over(noticed.get());
        result = imageWithOpacity(look.get(), 0.3f);
        break;
    }
    }
    m_cache[state] = wrap(result.get());
    return m_cache[state].get();
}

void TpPaneItemBlendingRep::resetImages() {
    omUI::GenericLayoutItemRep::resetImages();
    for (auto& image : m_cache) {
        image.reset();
    }
    m_base.reset();
    // The flag has to be cleared together with the base; if it stayed set, base() would return
    // null from then on and no state would have an image.
    m_baseLoaded = false;
}

void TpPaneItemBlendingRep::setImageNames(const omString::IString& normal, const omString::IString& over,
                                          const omString::IString& pressed) {
    resetImages();
    m_names[kNormal] = normal;
    m_names[kOver] = over;
    m_names[kPressed] = pressed;
}

void TpPaneItemBlendingRep::setImageName(std::int32_t index, const omString::IString& name) {
    if (!isItemState(index)) {
        return;
    }
    // A single new name drops the pictures of all states, because the normal picture is composed
    // into each of them.
    resetImages();
    m_names[index] = name;
}

// ---- TpPaneItemColorRep ----------------------------------------------------------------------------------

TpPaneItemColorRep::TpPaneItemColorRep(const omString::CString& name) : omUI::GenericLayoutItemRep(name) {}

TpPaneItemColorRep::TpPaneItemColorRep(const omString::CString& name, const PaintColor& normal, const PaintColor& over,
                                       const PaintColor& pressed, const PaintColor& disabled)
    : omUI::GenericLayoutItemRep(name) {
    setColors(normal, over, pressed, disabled);
}

TpPaneItemColorRep::TpPaneItemColorRep(const omString::CString& name, const PaintColor& colour)
    : omUI::GenericLayoutItemRep(name) {
    setColors(colour, colour, colour, colour);
}

void TpPaneItemColorRep::setColors(const PaintColor& normal, const PaintColor& over, const PaintColor& pressed,
                                   const PaintColor& disabled) {
    // The temporary colours live until the end of this statement, so the raw pointers stay valid
    // throughout the call.
    setStateColors(toToolkitColor(normal).get(), toToolkitColor(over).get(), toToolkitColor(pressed).get(),
                   toToolkitColor(disabled).get());
}

// ---- TpPaneNineSliceRep ----------------------------------------------------------------------------------

TpPaneNineSliceRep::TpPaneNineSliceRep(const omString::CString& name) : TpPaneGenericItemRep(name) {}

TpPaneNineSliceRep::TpPaneNineSliceRep(const omString::CString& name, const omString::IString& normal,
                                       const omString::IString& over, const omString::IString& pressed,
                                       const omString::IString& disabled)
    : TpPaneGenericItemRep(name, normal, over, pressed, disabled) {}

void TpPaneNineSliceRep::setBorders(std::int32_t firstX, std::int32_t firstY, std::int32_t secondX,
                                    std::int32_t secondY) {
    m_borders[0] = firstX;
    m_borders[1] = firstY;
    m_borders[2] = secondX;
    m_borders[3] = secondY;
    m_targetWidth = 0;
    markDirty();
}

void TpPaneNineSliceRep::update(omUI::WindowLayoutItem* item) {
    int width = 0;
    int height = 0;
    // If the item cannot give its size, the last known size stays in use. A new size is recorded
    // before the base class updates, because imageForState builds its pictures to it.
    if (item != nullptr && item->pixelSize(width, height) && (width != m_targetWidth || height != m_targetHeight)) {
        m_targetWidth = width;
        m_targetHeight = height;
        markDirty();
    }
    TpPaneGenericItemRep::update(item);
}

omUI::Image* TpPaneNineSliceRep::imageForState(std::int32_t state) {
    if (!isItemState(state)) {
        return nullptr;
    }
    omUI::Image* held = cached(state);
    // Until update has seen a real size there is nothing to stretch to, and the picture is used as
    // loaded.
    const bool sized = m_targetWidth > 0 && m_targetHeight > 0;
    // A cached picture counts only while it fits: one of 40 x 20 is rebuilt when the target
    // becomes 60 x 20. This also replaces a picture that was cached unstretched before the size
    // was known.
    if (held != nullptr &&
        (!sized || (held->pixelWidth() == m_targetWidth && held->pixelHeight() == m_targetHeight))) {
        return held;
    }
    const omString::IString& name = imageNames()[state];
    if (name.isEmpty()) {
        // Here the disabled state falls back to the plain normal picture too; it is not faded as
        // in the base class.
        return state != kNormal ? imageForState(kNormal) : nullptr;
    }
    om::RefPtr<ilKVMemoryImg> loaded = loadNamed(name);
    if (loaded && sized) {
        const float scale = uiResourceManager()->scaleFactor;
        // The borders are given for scale 1, while the loaded picture follows the manager's scale,
        // so they have to grow with it: an inset of 5 at scale 1.5 is 7.5 and rounds to 8.
        auto scaled = [scale](std::int32_t inset) { return omUI::roundToInt(double(inset) * scale); };
        loaded = stretchNineSlice(loaded.get(), scaled(m_borders[0]), scaled(m_borders[1]), scaled(m_borders[2]),
                                  scaled(m_borders[3]), m_targetHeight, m_targetWidth);
    }
    om::RefPtr<omUI::Image> image = wrap(loaded.get());
    cache(state, image.get());
    return image.get();
}

// ---- helpers --------------------------------------------------------------------------------------------

omString::CString paneRepName(const omString::CString& itemName) {
    // Works on a copy, so the item's own name is unchanged: Save gives SaveRep.
    omString::CString name(itemName);
    name += "Rep";
    return name;
}

void setItemImages(omUI::WindowLayoutItem* item, const omString::IString& normal, const omString::IString& over,
                   const omString::IString& pressed, const omString::IString& disabled, bool tiled) {
    if (item == nullptr) {
        return;
    }
    auto* rep = dynamic_cast<TpPaneGenericItemRep*>(item->rep());
    // An item without a rep, or with one of another kind, gets a new generic rep in place of the
    // old one. The tiled flag is applied only to a rep made here; an existing one keeps its image
    // mode.
    if (rep == nullptr) {
        om::RefPtr<TpPaneGenericItemRep> made(new TpPaneGenericItemRep(paneRepName(item->name())));
        if (tiled) {
            made->setImageMode(omUI::GenericLayoutItemRep::kImageTiled);
        }
        item->setRep(made.get());
        // The pointer is used after made has gone out of scope, which relies on the item holding
        // its own reference to the rep.
        rep = made.get();
    }
    rep->setImages(normal, over, pressed, disabled);
}

om::RefPtr<omUI::Color> toToolkitColor(const PaintColor& colour) {
    // Channels are expected from 0 to 1. Adding 0.5 makes the cast round to the nearest value: 0.5
    // gives 127.5 + 0.5 = 128, and 1.0 gives 255.
    auto channel = [](float c) { return std::int32_t(c * 255.0f + 0.5f) & 0xff; };
    return omUI::Color::create(channel(colour.red), channel(colour.green), channel(colour.blue), channel(colour.alpha));
}

om::RefPtr<ilKVMemoryImg> loadPaneImage(const omString::IString& name, bool plainNameOnly) {
    om::RefPtr<ilImage> loaded = uiResourceManager()->loadImage(name, plainNameOnly);
    om::RefPtr<ilKVMemoryImg> image = ownCopy(loaded.get());
    if (image) {
        // The exchange is done in place on the private copy, so the resources' picture keeps its
        // byte order and the same name can be loaded again with the same result.
        ilKVMemoryImg::swapRedBlue(image.get());
    }
    return image;
}

om::RefPtr<ilKVMemoryImg> loadPaneImageAtScale(const omString::IString& name, float scale) {
    if (scale == 1.0f) {
        return loadPaneImage(name, false);
    }
    omResourceManager* manager = uiResourceManager();
    // The scale belongs to the shared manager, so the old value is put back before returning;
    // otherwise later loads elsewhere would come out at this scale.
    const float saved = manager->scaleFactor;
    manager->scaleFactor = scale;
    om::RefPtr<ilKVMemoryImg> image = loadPaneImage(name, false);
    manager->scaleFactor = saved;
    return image;
}

void loadFourImages(const omString::IString names[4], om::RefPtr<omUI::Image> images[4]) {
    for (int i = 0; i < 4; ++i) {
        // Slot i belongs to name i. A picture that cannot be loaded leaves its slot null,
        // replacing whatever the slot held before.
        om::RefPtr<ilKVMemoryImg> image = loadPaneImage(names[i], false);
        images[i] = wrap(image.get());
    }
}
