#pragma once
// The eyedropper: TpEyeDropperTool (tool 7) owns a pick, which picks a colour from the canvas (the open
// document's composite, un-premultiplied) or from the screen and makes it the current colour, or hands
// it to the colour palette pane when the pane asked for one. The pick runs its own nested loop over the
// main thread's native message queue until it ends: after one button release, or, while the colour
// picker key is held, when the key is released. Any other key, or another application coming to the
// front, ends it without a colour.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "Base/PaintColor.h"
#include "Image/Base/Image.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/ToolTimer.h"
#include "native/Types.h"

class CallbackConnection;
class QPixmap;
class TpEyeDropperMagnifier;
class TpEyeDropperTool;

// What the pick asks of the desktop and of the user interface above this library. The defaults: the
// current view controller's canvas window, the screen read through Qt, the application always in front,
// Alt as the only picker key, no palette pane waiting and nothing previewed.
class TpEyeDropperPlatform {
public:
    virtual ~TpEyeDropperPlatform() = default;
    // The canvas window, or null.
    virtual native::HWND canvasWindow();
    // The screen pixel (red in the low byte); false when it cannot be read.
    virtual bool screenPixel(int32_t x, int32_t y, uint32_t& out);
    // The size x size screen area centred on the point (null when it cannot be read).
    virtual QPixmap screenArea(int32_t x, int32_t y, int32_t size);
    // The pointer's screen position; false when unknown.
    virtual bool pointerPosition(int32_t& x, int32_t& y);
    // Another application's window is in front.
    virtual bool foregroundLost() { return false; }
    // The command the hotkey handler binds to the virtual key; -1 for none.
    virtual int32_t commandForKey(uint32_t virtualKey);
    // One of the program's own windows or on-canvas controls lies over the canvas at the screen point.
    virtual bool overProgramWindow(int32_t x, int32_t y) { return (void)x, (void)y, false; }
    // The colour palette pane waits for a picked colour: it takes it and answers true.
    virtual bool paletteTakesColor(const PaintColor& color) { return (void)color, false; }
    // The colour puck and the lagoon's colour indicator show the colour under the pointer.
    virtual void previewColor(const PaintColor& color) { (void)color; }
    // A monotonic clock in milliseconds.
    virtual double nowMs();

    static TpEyeDropperPlatform& current();
    // Borrowed; null returns to the defaults.
    static void install(TpEyeDropperPlatform* platform);
};

// The portable part of a pick: magnifier timing and the link back to its tool.
class TpEyeDropper {
public:
    explicit TpEyeDropper(TpEyeDropperTool* tool) : m_tool(tool) {}
    virtual ~TpEyeDropper();
    TpEyeDropper(const TpEyeDropper&) = delete;
    TpEyeDropper& operator=(const TpEyeDropper&) = delete;

    virtual void runPick(bool startPressed) = 0;
    virtual void finishPick() = 0;
    virtual void cancelPick() = 0;
    virtual bool ownsCursor() const { return false; }
    virtual void showMagnifier();
    virtual void hideMagnifier();

    TpEyeDropperTool* tool() const { return m_tool; }
    bool keyHeld() const { return m_keyHeld; }
    void setKeyHeld(bool held) { m_keyHeld = held; }
    bool magnifierShown() const { return m_magnifierShown; }

    CallbackList trackingCallbacks;

protected:
    // The 200 ms one-shot that shows the magnifier while the button is held still.
    void startMagnifierDelay();
    void stopMagnifierDelay();

private:
    void onMagnifierDelay(TpToolTimer* timer);

    TpEyeDropperTool* m_tool;
    bool m_keyHeld = false;
    bool m_magnifierShown = false;
    std::unique_ptr<TpToolTimer> m_magnifierDelay;
};

// The pick over the native message queue.
class TpWinEyeDropper : public TpEyeDropper {
public:
    explicit TpWinEyeDropper(TpEyeDropperTool* tool);
    ~TpWinEyeDropper() override;

    void runPick(bool startPressed) override;
    void finishPick() override;
    void cancelPick() override {}
    void showMagnifier() override;
    void hideMagnifier() override;

    // The window showing the magnifier; null until first shown.
    TpEyeDropperMagnifier* magnifierWindow() const { return m_magnifierWindow.get(); }

    // The colour (red in the low byte) of the screen point: the composite's pixel un-premultiplied where
    // the canvas window shows the document and nothing of the program lies over it, else the screen's.
    bool sampleAt(int32_t screenX, int32_t screenY, uint32_t& out);
    // The composite's RGBA pixel at a document point, un-premultiplied; a fully transparent pixel reads as
    // white. False outside the image.
    static bool imagePixel(ilImage* image, int32_t x, int32_t y, uint32_t& out);
    static PaintColor colorOf(uint32_t colorref);

    bool colorValid() const { return m_colorValid; }
    const PaintColor& color() const { return m_color; }

private:
    enum class Step { Continue, End, EndAndRepost };
    Step handle(const native::MSG& msg);
    Step release(int32_t screenX, int32_t screenY, bool atLastPoint);
    void pointerAt(int32_t screenX, int32_t screenY);
    void beginPress();
    void onSampleTick(TpToolTimer* timer);
    void samplePending();
    void updateMagnifier();

    om::RefPtr<ilImage> m_composite;
    bool m_pressed = false;
    bool m_keyReleased = false;
    double m_pressTime = -1.0;
    bool m_haveLastPoint = false;
    int32_t m_lastPoint[2] = {-1, -1};
    int64_t m_lastColor = -1;
    PaintColor m_color{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_colorValid = false;
    bool m_samplePending = false;
    bool m_applied = false;
    bool m_running = false;
    bool m_endRequested = false;
    std::unique_ptr<TpToolTimer> m_sampleTimer;
    native::MSG m_repost;
    std::unique_ptr<TpEyeDropperMagnifier> m_magnifierWindow;
};

class TpEyeDropperTool : public TpTool {
public:
    static constexpr int32_t kColorPickerCommand = 2040;
    static constexpr int32_t kAltPickCommand = 9000;

    explicit TpEyeDropperTool(omToolManager* manager);
    ~TpEyeDropperTool() override;

    // The colour editor's eyedropper button, pressed while the tool is active; set by the shell, may be
    // null.
    static inline void (*editorEyeDropperActive)(bool active) = nullptr;

    bool activate() override;
    bool deactivate() override;
    void updateCursor() override;
    int32_t id() const override { return 7; }
    const char* name() const override { return "EyeDropperTool"; }
    bool isInUse() const override { return m_modeOn; }
    omString::IString modeIndicatorImage() const override { return omString::IString(u"modeIndicator_eyeDropper.png"); }

    // Blocks in the pick's loop until it ends; nothing while a pick runs.
    void beginScreenPick(bool startPressed);
    void finishScreenPick();
    void cancelScreenPick();
    // The pick's end: the colour applied when valid, pick mode left, the pick deleted.
    void finish(bool valid, const PaintColor& color);
    void applyColor(bool valid, const PaintColor& color);
    void leavePickMode();

    bool modeOn() const { return m_modeOn; }
    bool endAfterPick() const { return m_endAfterPick; }
    void setEndAfterPick(bool on) { m_endAfterPick = on; }
    // Whether a held press shows the magnifier; on unless a caller turns it off for its next picks.
    bool magnifier() const { return m_magnifier; }
    void setMagnifier(bool on) { m_magnifier = on; }
    TpEyeDropper* screenPick() const { return m_screenPick.get(); }

private:
    void onPenMove(const TpPenEvent& event);
    void onPenDown(const TpPenEvent& event) { (void)event; }

    std::unique_ptr<TpEyeDropper> m_screenPick;
    bool m_modeOn = false;
    bool m_endAfterPick = true;
    bool m_magnifier = true;
    struct Services;
    std::unique_ptr<Services> m_services;
    CallbackConnection* m_down = nullptr;
    CallbackConnection* m_move = nullptr;
    CallbackConnection* m_hover = nullptr;
    CallbackConnection* m_up = nullptr;
};

// Puts the eyedropper into the program's tool table (before the tool manager is made).
void installEyeDropperTool();
