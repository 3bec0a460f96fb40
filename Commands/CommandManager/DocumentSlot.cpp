/*
 * Keeps one process-wide slot for the open document and fills it through two installed maker
 * functions. A maker has to be installed before its create call can succeed, and the create call
 * stores the new pointer over whatever the slot held. Deletion takes the document as its own
 * argument and clears the slot first.
 */
#include "Commands/CommandManager/DocumentSlot.h"

#include "Commands/CommandManager/AnimDocument.h"

namespace {

TpPindleDocumentMaker g_stillMaker = nullptr;
TpAnimDocumentMaker g_flipbookMaker = nullptr;

}  // namespace

TpDocumentSlot* currentDocumentSlot() {
    static TpDocumentSlot* slot = new TpDocumentSlot;
    return slot;
}

TpPindleDocument* slotDocument(const TpDocumentSlot* slot) { return slot != nullptr ? slot->document : nullptr; }

TpAnimDocument* currentAnimDocument(const TpDocumentSlot* slot) {
    TpPindleDocument* document = slotDocument(slot);
    // The virtual isAnimated test comes first, so a still document skips the cast; a document that
    // claims to be animated but is another class still gives null.
    return document != nullptr && document->isAnimated() ? dynamic_cast<TpAnimDocument*>(document) : nullptr;
}

void installDocumentMakers(TpPindleDocumentMaker stillMaker, TpAnimDocumentMaker flipbookMaker) {
    g_stillMaker = stillMaker;
    g_flipbookMaker = flipbookMaker;
}

TpPindleDocument* createPindleDocument(TpDocumentSlot* slot) {
    if (slot == nullptr || g_stillMaker == nullptr) {
        return nullptr;
    }
    slot->document = g_stillMaker();
    return slot->document;
}

TpAnimDocument* createAnimDocument(TpDocumentSlot* slot) {
    if (slot == nullptr || g_flipbookMaker == nullptr) {
        return nullptr;
    }
    TpAnimDocument* document = g_flipbookMaker();
    slot->document = document;
    return document;
}

bool deleteSlotDocument(TpDocumentSlot* slot, TpPindleDocument* document) {
    if (slot != nullptr) {
        // Cleared before the delete, so code that reads the slot during destruction finds null and
        // not a half-destroyed document.
        slot->document = nullptr;
    }
    delete document;
    return true;
}
