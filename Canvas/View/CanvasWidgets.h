#pragma once
// The on-canvas widgets the view controller offers pen events to before the tools, and the few
// services around them, as seams their owners fill: the lagoon toolbar (TpCanvasLagoon, made by an
// installed maker), the marking menus and the zoom read-out (TpCanvasWidgetHooks). Without an owner
// each answers "not mine" and shows nothing.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "Base/String.h"

class TpPenEvent;
class TpPindleViewController;

class TpCanvasLagoon {
public:
    virtual ~TpCanvasLagoon() = default;
    // Each answers true when the event was on the lagoon and it took it.
    virtual bool penDown(const TpPenEvent& event) { return (void)event, false; }
    virtual bool penUp(const TpPenEvent& event) { return (void)event, false; }
    // Over the lagoon it highlights its hot spot and asks for the arrow cursor.
    virtual bool hover(const TpPenEvent& event) { return (void)event, false; }
    // A marking menu the lagoon opened is showing: moves go nowhere.
    virtual bool popupShowing() const { return false; }
    // The window point (y from the bottom) lies on the lagoon.
    virtual bool contains(int32_t x, int32_t y) const { return (void)x, (void)y, false; }
    virtual int32_t width() const { return 0; }
    virtual int32_t height() const { return 0; }
    virtual bool onRightSide() const { return false; }
    // Re-places itself after the canvas window changed size.
    virtual void windowResized() {}
    // Lays itself out again at a new display scale.
    virtual void relayout() {}
    // The left-handed layout (which stores "Left Handed") and the small nub form.
    virtual void setLeftHanded(bool on) { (void)on; }
    virtual void setNub(bool on) { (void)on; }
    // Shows the current tool's mode-indicator image.
    virtual void setCurrentToolIconWithOutBK(const omString::IString& image) { (void)image; }
};

struct TpCanvasWidgetHooks {
    // Makes the lagoon of a controller; null (or no maker) leaves the controller without one.
    std::unique_ptr<TpCanvasLagoon> (*makeLagoon)(TpPindleViewController& controller) = nullptr;
    // The marking menus are built again from the current command set.
    void (*rebuildMarkingMenus)() = nullptr;
    // The marking-menu library's scale factor (the canvas window's display scale).
    void (*setMarkingMenuScale)(float scale) = nullptr;
    // Pops marking menu index (0..6) at a screen point; the chosen command id, 0 for none.
    int32_t (*showMarkingMenu)(int32_t index, int32_t screenX, int32_t screenY) = nullptr;
    // Runs a command through the command dispatcher.
    void (*executeCommand)(int32_t commandId) = nullptr;
    // A brush stroke is in progress.
    bool (*strokeInProgress)() = nullptr;
    // The zoom read-out on the canvas HUD.
    void (*setHudText)(const omString::IString& text) = nullptr;
    void (*showHud)(bool on) = nullptr;
    // The colour editor takes the reset colour.
    void (*colorEditorTakeColor)() = nullptr;
    // The initial brush and colour through the action recorder (the change-brush, change-colour and
    // nub actions); without them nothing is recorded or changed.
    bool (*brushCommandExists)(int32_t commandId) = nullptr;
    int32_t (*firstBrushOfCurrentSet)() = nullptr;
    // The brush of the command is usable as the first brush (not an eraser, not a smear brush).
    bool (*brushUsableAtStart)(int32_t commandId) = nullptr;
    void (*submitChangeBrush)(int32_t commandId) = nullptr;
    void (*submitChangeColor)() = nullptr;
    void (*submitNub)(bool isNub, bool fullScreen, bool leftHanded) = nullptr;
    // The current brush uses the paint colour (false for texture type 2, blur, sharpen and smear).
    bool (*currentBrushUsesPaintColor)() = nullptr;

    static void install(const TpCanvasWidgetHooks& hooks);
    static const TpCanvasWidgetHooks& current();
};
