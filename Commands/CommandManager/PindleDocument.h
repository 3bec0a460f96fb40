#pragma once
// The open document as the commands and the undo history reach it. The document itself (its file, layer
// stack, preferences and change count) is built with the application shell; until then this interface
// carries only what the paint-core command and the command manager call. The answers given here are
// those of a fresh untitled document with the preferences at their defaults.

#include <cstdint>

#include "Base/String.h"
#include "Commands/CommandManager/VanishingPointRecord.h"

class ilImage;

class TpPindleDocument {
public:
    virtual ~TpPindleDocument() = default;

    // true adds 1 to the change count, or subtracts 1 while the document's undo or redo runs; false sets
    // it to 0. The document is modified while the count is not 0.
    virtual void setModified(bool modified) = 0;
    // The change count is not 0.
    virtual bool isModified() const { return false; }
    // True for a flipbook (TpAnimDocument).
    virtual bool isAnimated() const { return false; }
    // The full path of the document's file; empty while the document is untitled.
    virtual omString::IString path() const { return omString::IString(); }

    // The document preferences the commands read: "Page Up Is Previous", "Import a image into a new
    // layer" and "Pen Mode".
    virtual bool pageUpIsPrevious() const { return true; }
    virtual bool importImageIntoNewLayer() const { return true; }
    virtual bool isPenMode() const { return false; }
    // Stores "Pen Mode" and tells the pen-mode listeners when the value changes.
    virtual void setPenMode(bool on) { (void)on; }
    // Run after the preferences dialog changed the preferences; nothing in a still image.
    virtual void preferencesChanged() {}

    // ---- what the document commands ask ------------------------------------------------------------
    // Makes the stack current (when it is not) and the layer current in it, with redraw. The built-in
    // answer does so through the paint manager.
    virtual void setCurrentLayer(int32_t stackIndex, int32_t layerIndex);
    // The undo history's walks, with the document's undo-or-redo flag set around them so that the change
    // count moves down. The built-in answers walk the current undo manager without that flag.
    virtual bool canUndo() const;
    virtual bool canRedo() const;
    virtual bool undo(bool* needsRefresh);
    virtual bool redo(bool* needsRefresh);
    // The document resolution in its unit; setResolution refuses values below 0.001 or above 100000.
    virtual float resolution() const { return m_resolution; }
    virtual int32_t resolutionUnit() const { return m_resolutionUnit; }
    virtual bool setResolution(float value, int32_t unit);

    // ---- what the canvas view asks (defaults: a document that keeps nothing of its own) ------------
    // Builds the document into the view's new layer stack. displayImage, when set, is the image the
    // view shows (borrowed; the view takes its own reference); needsRefresh asks for a refresh of the
    // stack with its caches dropped. False when nothing was built.
    virtual bool load(int32_t stackIndex, ilImage*& displayImage, bool& needsRefresh) {
        (void)stackIndex, displayImage = nullptr, needsRefresh = false;
        return false;
    }
    // The document's own undo recording (not the paint undo); answers the previous state.
    virtual bool setUndoSuspended(bool suspended) { return (void)suspended, false; }
    virtual void clearUndoHistory() {}
    // Checks whether the canvas size is one of the special mobile sizes.
    virtual void checkCanvasSize() {}
    // Resets the symmetry centres (and the angle unless keepAngle) and applies them again.
    virtual void resetSymmetry(bool keepAngle) { (void)keepAngle; }
    // Interactive redraw while a gesture runs (the fast, reduced-quality drawing).
    virtual void setInteractive(bool on) { (void)on; }
    // The current layer is a text layer.
    virtual bool isCurrentLayerText() const { return false; }
    // The canvas background is drawn (a frozen snapshot draws a checkerboard otherwise).
    virtual bool isBackgroundShown() const { return true; }
    // Canvas input resumed: the lagoon and the tool pane follow the undo manager's changes again.
    virtual void reconnectUndoListeners() {}

    // The perspective guides' geometry, saved with the document; not initialised in a new one.
    TpPerspectiveGuidesData& perspectiveGuides() { return m_perspectiveGuides; }
    const TpPerspectiveGuidesData& perspectiveGuides() const { return m_perspectiveGuides; }

private:
    TpPerspectiveGuidesData m_perspectiveGuides;
    float m_resolution = 72.0f;
    int32_t m_resolutionUnit = 0;
};
