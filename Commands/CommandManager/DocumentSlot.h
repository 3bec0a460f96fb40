#pragma once
// The open-document slot: the process-wide holder of the one open document. The window controller
// creates, replaces and closes documents through it; every command reads the open document from it.

class TpPindleDocument;
class TpAnimDocument;

struct TpDocumentSlot {
    // The open document, owned by the slot once one of the create operations made it; null when none
    // is open.
    TpPindleDocument* document = nullptr;
};

// The slot, created empty on first use and never freed.
TpDocumentSlot* currentDocumentSlot();
// The document in the slot; null for no slot or an empty one.
TpPindleDocument* slotDocument(const TpDocumentSlot* slot);
// The document in the slot when it is a flipbook, else null.
TpAnimDocument* currentAnimDocument(const TpDocumentSlot* slot);

// The application shell installs the makers of its still and flipbook documents at start-up (null removes
// one); until then nothing can be created.
using TpPindleDocumentMaker = TpPindleDocument* (*)();
using TpAnimDocumentMaker = TpAnimDocument* (*)();
void installDocumentMakers(TpPindleDocumentMaker stillMaker, TpAnimDocumentMaker flipbookMaker);

// A new still or flipbook document stored in the slot over what it held (the caller empties the slot
// first); null, with the slot unchanged, when no slot is given or no maker is installed.
TpPindleDocument* createPindleDocument(TpDocumentSlot* slot);
TpAnimDocument* createAnimDocument(TpDocumentSlot* slot);
// Empties the slot, then deletes the document; true.
bool deleteSlotDocument(TpDocumentSlot* slot, TpPindleDocument* document);
