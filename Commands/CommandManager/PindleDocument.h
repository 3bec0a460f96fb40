#pragma once
// The open document as the commands and the undo history reach it. The document itself (its file, layer
// stack, preferences and change count) is built with the application shell; until then this interface
// carries only what the paint-core command and the command manager call. The answers given here are
// those of a fresh untitled document with the preferences at their defaults.

#include "Base/String.h"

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
};
