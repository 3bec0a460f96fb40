#pragma once
// omUI::WindowLayoutItem: one element of a toolkit window's layout tree (a button, a text, an image,
// a slider part, a box layout). Its geometry is held twice and kept in step: in logical units (the
// design size at scale 1) and in pixels (logical x scale factor, rounded half away from zero). Every
// change of its frame is announced with one "Frame" message, also when the value stays the same.
//
// Setting a frame in logical units makes the pixels follow the scale; setting it in pixels keeps the
// pixels exact and derives the logical values (pixel / scale), so that a later scale change
// recomputes the pixels from those. Positions are of the bottom-left corner in the parent's frame,
// y upwards. Drawing is delegated to the item's rep; input arrives through the interaction-handler
// base; walks over the tree (update, draw, hit test, custom) go through accept.

#include <cstdint>

#include "Base/Linear/Vector2.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Core/Entity.h"
#include "Toolkit/Geometry/Rectangle.h"
#include "Toolkit/Input/InteractionHandler.h"

namespace omUI {

class ILayoutItemVisitContext;
class IWindowCustomVisitContext;
class PositionEvent;
class WindowDrawContext;
class WindowHitContext;
class WindowLayoutItemRep;
class WindowUpdateContext;

// Logical margins that a parent layout keeps free around an item.
struct Margins {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

class WindowLayoutItem : public Entity, public IWindowInteractionHandler {
public:
    // Scale 1, visible, interactive, no position or size set, empty label, no rep; no message.
    explicit WindowLayoutItem(const omString::CString& name);
    // Releases the rep.
    ~WindowLayoutItem() override;

    // ---- visits (see Toolkit/Visit/LayoutItemVisitContext.h) -------------------------------------------
    // Entry of every walk: update, draw and hit walks skip an invisible item, custom walks do not; the
    // kind's pre-visit hook may take the item (and everything below it) out of the walk; otherwise
    // traverse.
    virtual void accept(ILayoutItemVisitContext& context);
    // An interactive item whose logical frame holds the context's current point (half-open), and whose
    // rep's hit shape, when it has one, holds it too, becomes the hit: the layouts on the path are
    // collected and the walk goes on only when the item is a layout. Answers whether it was hit.
    virtual bool hitTest(WindowHitContext& context);
    virtual bool isLayout() const { return false; }
    // Stores a factor more than 1e-6 away from the current one and recomputes the pixel values that
    // are set from the logical ones; no message. Layouts pass the factor on to their children.
    virtual void setScaleFactor(float scale);
    // Stores the flag; no message, no redraw. Invisible items are not updated, drawn, hit or laid out.
    virtual void setVisible(bool visible) { m_visible = visible; }
    // The default handling of one walk, answering whether the item took part: update refreshes the
    // rep, draw hands the item to the draw context unless it suppresses drawing, hit runs hitTest,
    // custom hands the item to the context's visit.
    virtual bool handleVisit(ILayoutItemVisitContext& context);
    // Asks the rep; false without one.
    virtual bool isNative() const;
    // Puts the item on the path and makes it the current item while it is handled: by the context's
    // delegate window when there is one, else by handleVisit. Layouts go on into their children.
    virtual void traverse(ILayoutItemVisitContext& context);
    // True takes the item out of the walk; false in the base.
    virtual bool preVisitDraw(WindowDrawContext& context);
    virtual bool preVisitUpdate(WindowUpdateContext& context);
    virtual bool preVisitHit(WindowHitContext& context);
    virtual bool preVisitCustom(IWindowCustomVisitContext& context);
    // The item hit at the event's local position (each coordinate as int(v + 0.5)) in this item's
    // parent's coordinates: the deepest interactive item there, or null.
    virtual WindowLayoutItem* findItemAt(const PositionEvent& event);

    const omString::CString& name() const { return m_name; }
    void setName(const omString::CString& name) { m_name = name; }
    const omString::IString& label() const { return m_label; }
    // A different text is stored and announced with one "Label" message; an equal one changes nothing.
    void setLabel(const omString::IString& label);
    WindowLayoutItemRep* rep() const { return m_rep.get(); }
    // Holds a reference to the new rep (null allowed) and switches its red/blue swap on: the window
    // draws into blue, green, red, alpha pixels.
    void setRep(WindowLayoutItemRep* rep);
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool interactive) { m_interactive = interactive; }
    bool isVisible() const { return m_visible; }
    float scaleFactor() const { return m_scale; }

    // ---- logical geometry; every setter ends with one "Frame" message ----------------------------------
    void setPosition(double x, double y);
    void setPosition(int x, int y) { setPosition(double(x), double(y)); }
    void setSize(double width, double height);
    void setSize(int width, int height) { setSize(double(width), double(height)); }
    void setFrame(const Rectangle& frame);
    // Clear the flag only: the values stay, no message.
    void clearPosition() { m_positionSet = false; }
    void clearSize() { m_sizeSet = false; }
    bool hasPosition() const { return m_positionSet; }
    bool hasSize() const { return m_sizeSet; }
    // False while the flag is clear; the int forms round half away from zero.
    bool getPosition(double& x, double& y) const;
    bool getPosition(int& x, int& y) const;
    bool getSize(double& width, double& height) const;
    bool getSize(int& width, int& height) const;
    // The logical position and size, whatever the flags.
    Rectangle frame() const;

    void setMargins(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    const Margins& margins() const { return m_margins; }
    Margins pixelMargins() const;
    // The logical size a layout takes in a dimension where it is above 0.
    void setFixedSize(double width, double height);
    void setFixedPixelSize(int width, int height);
    const omLinear::Vector2d& fixedSize() const { return m_fixedSize; }
    void fixedPixelSize(int& width, int& height) const;

    // ---- pixel geometry (layouts and drawing) ----------------------------------------------------------
    // Stores the pixels as given and derives the logical position; nothing more (no message) when the
    // position is set and the derived values equal the stored ones within 1e-12.
    void setPixelPosition(int x, int y);
    void setPixelSize(int width, int height);
    // Stores the pixels (rounded first when round is set), derives the logical values that differ,
    // sets both flags and always sends one "Frame" message.
    void setPixelFrame(const Rectangle& frame, bool round);
    // False while the flag is clear, else the values rounded to ints.
    bool pixelPosition(int& x, int& y) const;
    bool pixelSize(int& width, int& height) const;
    Rectangle pixelFrame() const;

    // ---- conversions with the item's factor ------------------------------------------------------------
    // Rounded half away from zero.
    int toPixels(double value) const;
    omLinear::Point2d toPixels(const omLinear::Point2d& point) const;
    Rectangle toPixels(const Rectangle& rectangle) const;
    // Divided, not rounded.
    double toLogical(double value) const;
    omLinear::Point2d toLogical(const omLinear::Point2d& point) const;
    Rectangle toLogical(const Rectangle& rectangle) const;

private:
    void sendFrameMessage();

    omString::CString m_name;
    omLinear::Point2d m_position;
    omLinear::Vector2d m_size;
    Margins m_margins;
    omLinear::Vector2d m_fixedSize;
    float m_scale = 1.0f;
    omLinear::Point2d m_pixelPosition;
    omLinear::Vector2d m_pixelSize;
    om::RefPtr<WindowLayoutItemRep> m_rep;
    omString::IString m_label;
    bool m_interactive = true;
    bool m_visible = true;
    bool m_positionSet = false;
    bool m_sizeSet = false;
    // Set while a pixel setter writes the logical value, so that the pixels it was given survive.
    bool m_updatingFromPixels = false;
};

}  // namespace omUI
