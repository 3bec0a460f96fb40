#pragma once
// TpWin32SimplePindleWindow: a paint-core window the pen draws on directly, with a fixed drawing brush
// (or an eraser brush while the pen's eraser end is in use) on the window's own layer stack. While the
// pen is over the window its stack, brush and paint parameters are current; leaving brings the previous
// ones back. Drawing starts disabled: the owner enables it once the window may be drawn on.
//
// The brush tool and the brush library sit above this library: the window reaches them through
// TpSimpleCanvasBrushHooks, which the program fills at start-up. Without hooks the window's brushes go
// into the paint manager directly and leaving restores only the paint parameters.
//
// Main thread only.

#include <cstdint>

#include "App/Windows/PaintCoreWindow.h"
#include "Base/ReferenceCount.h"
#include "native/Types.h"

class BrushPreset;
struct PaintParams;

struct TpSimpleCanvasBrushHooks {
    // The brush command id the brush tool has current; -1 when none.
    int32_t (*currentBrushCommand)() = nullptr;
    // The preset the brush library maps to a command, or null.
    om::RefPtr<BrushPreset> (*brushForCommand)(int32_t command) = nullptr;
    // Makes the preset the brush tool's current one and updates the paint parameters from it; without
    // it the preset is installed in the paint manager directly.
    void (*applyPreset)(BrushPreset* preset) = nullptr;
    // Cursor resources by file name ("brush.cur", "empty.cur", "dont.cur"); null when there is none.
    native::HCURSOR (*loadCursor)(const char16_t* name) = nullptr;

    static void install(const TpSimpleCanvasBrushHooks& hooks);
    static const TpSimpleCanvasBrushHooks& current();
};

class TpWin32SimplePindleWindow : public TpWin32DovezUdodWindow {
public:
    // The paint parameters the two brushes install.
    static constexpr float kDrawRadiusMin = 1.1f;
    static constexpr float kDrawRadiusMax = 1.4f;
    static constexpr float kDrawFlowMin = 0.05f;
    static constexpr float kDrawFlowMax = 0.4f;

    TpWin32SimplePindleWindow(int width, int height);
    ~TpWin32SimplePindleWindow() override;

    // Registers the class once, creates a bordered visible child of the rectangle, then sets up tablet
    // input and the cursor. The caller owns the object, also when the window could not be made.
    static TpWin32SimplePindleWindow* createSimplePindleWindow(int x, int y, int width, int height,
                                                               native::HWND parent);

    void onPenDown(const TpPenEvent& event) override;
    void onPenMove(const TpPenEvent& event) override;
    void onPenUp(const TpPenEvent& event) override;
    void onEnter() override;
    void onLeave() override;
    void onEraserBegin() override;
    void onEraserEnd() override;

    // Ink collection when it starts, else the tablet driver interface.
    void setUpTabletInput();
    // Forbidden while drawing is off; else by "Show Brush Cursor": 0 none, 1 brush, 2 none with ink input.
    void updateCursor();

    void setDrawingEnabled(bool on) { m_drawingEnabled = on; }
    bool drawingEnabled() const { return m_drawingEnabled; }
    bool eraser() const { return m_eraser; }
    bool inkInputOn() const { return m_inkInput; }
    int32_t savedBrushCommand() const { return m_savedBrushCommand; }
    BrushPreset* brushPreset() const { return m_brushPreset.get(); }
    native::HCURSOR brushCursor() const { return m_brushCursor; }
    native::HCURSOR emptyCursor() const { return m_emptyCursor; }
    native::HCURSOR forbiddenCursor() const { return m_forbiddenCursor; }

    // The built-in records the two brushes clone (made once per process).
    static BrushPreset* drawingBrushRecord();
    static BrushPreset* eraserBrushRecord();

private:
    void applyDrawingBrush();
    void applyEraserBrush();
    // Clones the record, keeps the clone, applies it to the brush tool, then installs the parameters
    // the edit makes of the current ones.
    void applyBrush(BrushPreset* record, void (*edit)(PaintParams&));
    native::HCURSOR cursor(native::HCURSOR& slot, const char16_t* name);

    int32_t m_savedBrushCommand = -1;
    int32_t& m_cursorPreference;
    native::HCURSOR m_brushCursor = nullptr;
    native::HCURSOR m_emptyCursor = nullptr;
    native::HCURSOR m_forbiddenCursor = nullptr;
    bool m_brushCursorLoaded = false;
    bool m_emptyCursorLoaded = false;
    bool m_forbiddenCursorLoaded = false;
    PaintParams* m_savedPaintParams = nullptr;  // owned; taken on enter, restored and freed on leave
    bool m_drawingEnabled = false;
    bool m_eraser = false;
    bool m_inkInput = false;
    om::RefPtr<BrushPreset> m_brushPreset;
};
