#include "Commands/CommandManager/DocumentSlot.h"

TpDocumentSlot* currentDocumentSlot() {
    static TpDocumentSlot* slot = new TpDocumentSlot;
    return slot;
}

TpPindleDocument* slotDocument(const TpDocumentSlot* slot) { return slot != nullptr ? slot->document : nullptr; }
