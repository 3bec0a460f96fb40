#pragma once
// The open document as the commands and the undo history reach it. The document itself (its file, layer
// stack, preferences and change count) is built with the application shell; until then this interface
// carries only what the paint-core command calls.

class TpPindleDocument {
public:
    virtual ~TpPindleDocument() = default;

    // true adds 1 to the change count, or subtracts 1 while the document's undo or redo runs; false sets
    // it to 0. The document is modified while the count is not 0.
    virtual void setModified(bool modified) = 0;
};
