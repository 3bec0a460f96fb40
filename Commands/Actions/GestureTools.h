#pragma once
// The tools as the gesture actions drive them. The tools live above this library: each implements its
// interface here and installs itself under its tool id while it exists. An action looks its tool up by id
// and checks the interface's class before it calls anything, so a recording that names the wrong tool
// (or a tool that is absent) replays as nothing. Positions are view pixels.
//
// Main thread only.

#include <cstdint>
#include <map>

class TpPersistentLayerStackAction;
class TpGradientFillAction;

// The five steps of one on-canvas gesture.
class TpGestureTool {
public:
    virtual ~TpGestureTool() = default;
    virtual void begin(TpPersistentLayerStackAction& action) { (void)action; }
    virtual void press(float x, float y) { (void)x, (void)y; }
    virtual void drag(float x, float y) { (void)x, (void)y; }
    virtual void release(float x, float y) { (void)x, (void)y; }
    virtual void end() {}

    // Borrowed; null when no tool is installed under the id.
    static TpGestureTool* find(std::int32_t toolId) {
        auto it = table().find(toolId);
        return it != table().end() ? it->second : nullptr;
    }
    // Typed look-up: null when the tool is absent or of another class.
    template <class Tool>
    static Tool* find(std::int32_t toolId) {
        return dynamic_cast<Tool*>(find(toolId));
    }
    static void install(std::int32_t toolId, TpGestureTool* tool) { table()[toolId] = tool; }
    // Only when the id still names that tool, so a newer tool's entry stays.
    static void uninstall(std::int32_t toolId, TpGestureTool* tool) {
        auto it = table().find(toolId);
        if (it != table().end() && it->second == tool)
            table().erase(it);
    }

private:
    static std::map<std::int32_t, TpGestureTool*>& table() {
        static std::map<std::int32_t, TpGestureTool*> tools;
        return tools;
    }
};

// Tool 4: begin places the puck (reads or writes the action's puck offset), and the two further events.
class TpTransformGestureTool : public TpGestureTool {
public:
    // Places the clipboard image.
    virtual void pasteImage() = 0;
    // Takes the document preference "Import a image into a new layer".
    virtual void takeImportPreference() = 0;
};

// Tool 23.
class TpWarpGestureTool : public TpGestureTool {
public:
    virtual void setWarpMode(std::int32_t mode) = 0;
};

// Tool 31: a typed crop size.
class TpCropGestureTool : public TpGestureTool {
public:
    virtual bool applyCropEvent(std::int32_t a, std::int32_t b) = 0;
};

// Tool 3: scroll-bar input.
class TpScrollGestureTool : public TpGestureTool {
public:
    virtual void scroll(std::int32_t orientation, std::int32_t hitPart, float position) = 0;
};

// The lasso-fill tool of the fill-tool group (fill mode 3).
class TpLassoFillGestureTool : public TpGestureTool {};

// The gradient-fill tool of the fill-tool group (fill modes 1 and 2).
class TpGradientFillGestureTool : public TpGestureTool {
public:
    // While the recorder plays: the action's stops, useAllLayer and tolerance; the tool restores its
    // own gradient at its end step.
    virtual void takeSettings(const TpGradientFillAction& action) = 0;
};

// The fill-tool group (tool 28): its mode and its current fill tool.
class TpFillToolGroupGesture : public TpGestureTool {
public:
    virtual void selectFillMode(std::int32_t mode) = 0;
    // Borrowed; null when the group has none.
    virtual TpGestureTool* currentFillTool() = 0;
    virtual void applySampleOption() = 0;
};

// The older selection tools (rectangle select 2, lasso select 6, rectangle crop 14): begin and end are
// the tool's beginGesture and endGesture.
class TpSelectGestureTool : public TpGestureTool {
public:
    // Opens "Commit" as the current undo group; closes it.
    virtual void openUndoGroup() = 0;
    virtual void closeUndoGroup() = 0;
    virtual bool keepsTransform() = 0;
    virtual void commitTransform() = 0;
    virtual void finishTransform() = 0;
    // The clipboard image.
    virtual void paste() = 0;
    virtual void selectAll() = 0;
    virtual void cropToSelection() = 0;
};

// The combined selection tool (tool 29).
class TpSelectNewGestureTool : public TpGestureTool {
public:
    virtual void openUndoGroup() = 0;
    virtual void closeUndoGroup() = 0;
    virtual void selectAll() = 0;
    virtual void deselect() = 0;
    virtual void invertSelection() = 0;
    virtual void cropToSelection() = 0;
    virtual void drawSelectionOutline() = 0;
    virtual void setSelectionShape(std::int32_t shape) = 0;
    virtual void setCombineMode(std::int32_t mode) = 0;
    virtual void setSampleAllLayers(bool on) = 0;
    virtual void setTolerance(std::int32_t value) = 0;
    // Select event kind 6: a polygon closed by a double tap, which a replay cannot time.
    virtual void closePolygon() {}
};
