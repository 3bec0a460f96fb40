#pragma once
// The open-document slot: the process-wide holder of the one open document. So far only reading it; the
// command manager adds the operations that create, replace and close documents through it.

class TpPindleDocument;

struct TpDocumentSlot {
    // The open document, not owned here yet; null when none is open.
    TpPindleDocument* document = nullptr;
};

// The slot, created empty on first use and never freed.
TpDocumentSlot* currentDocumentSlot();
// The document in the slot; null for no slot or an empty one.
TpPindleDocument* slotDocument(const TpDocumentSlot* slot);
