#pragma once
// omUI::WindowLayoutItemRep: the drawing delegate of a layout item. It knows the colour and the image
// that currently represent the item, which of the four visual states the item is in (0 normal,
// 1 under the pointer, 2 pressed, 3 disabled), whether the item has a precise hit shape and whether it
// hosts a native control. Reps are plain reference-counted objects used on the toolkit's thread; they
// send no messages. State changes, new images or colours only mark a rep dirty; the update visit
// refreshes it.
//
// An item switches its rep's red/blue swap on when it attaches it: from then on every colour and image
// that reaches the rep is held in blue, green, red, alpha order.

#include <cstdint>

#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

namespace omUI {

class Color;
class Image;
class WindowLayoutItem;

class WindowLayoutItemRep : public om::ReferenceCount {
public:
    enum State : std::int32_t { kNormal = 0, kOver = 1, kPressed = 2, kDisabled = 3 };

    // State 0, dirty, without colour or image.
    explicit WindowLayoutItemRep(const omString::CString& name);
    ~WindowLayoutItemRep() override;

    // A change is written into the current colour's byte-order flag and the current image's swap.
    virtual void setSwapRedBlue(bool swap);
    // A different state is stored and marks the rep dirty.
    virtual void setState(std::int32_t state);
    // State 3 for true, 0 for false (the item is not used).
    virtual void setDisabled(bool disabled, WindowLayoutItem* item);
    virtual bool isNative() const { return false; }
    virtual bool isGeneric() const { return false; }
    // Drops the current image and marks the rep dirty.
    virtual void resetImages();
    // Refreshes the rep for the item (which may be null) at the update visit; the base only clears the
    // dirty flag.
    virtual void update(WindowLayoutItem* item);
    // Whether the item has a shape of its own at the point, tested with hitTestLocal.
    virtual bool hasHitShape(const omLinear::Point2d& point) const;
    // The point relative to the item's bottom-left corner.
    virtual bool hitTestLocal(WindowLayoutItem* item, std::int32_t x, std::int32_t y) const;
    virtual void markDirty() { m_dirty = true; }

    const omString::CString& name() const { return m_name; }
    void setName(const omString::CString& name) { m_name = name; }
    std::int32_t state() const { return m_state; }
    bool isDisabled() const { return m_state == kDisabled; }
    // Holds a reference to the colour (null allowed) and writes the swap flag into its byte order.
    void setColor(Color* color);
    Color* currentColor() const;
    Image* currentImage() const;
    bool swapRedBlue() const { return m_swapRedBlue; }
    // Pane drawing skips items whose rep is hidden; a change marks the rep dirty.
    void setHidden(bool hidden);
    bool isHidden() const { return m_hidden; }
    bool isDirty() const { return m_dirty; }

protected:
    void clearDirty() { m_dirty = false; }
    void setCurrentImage(Image* image);

private:
    omString::CString m_name;
    std::int32_t m_state = kNormal;
    om::RefPtr<Color> m_currentColor;
    om::RefPtr<Image> m_currentImage;
    bool m_swapRedBlue = false;
    bool m_hidden = false;
    bool m_dirty = true;
};

}  // namespace omUI
