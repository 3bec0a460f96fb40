#pragma once

// The other row order of a held image, as a copy of its own: the held image may be a live paint
// parameter's, so it is never reversed in place.

#include "Base/ReferenceCount.h"
#include "Image/Memory/KVMemoryImg.h"

class RowOrderCopy {
public:
    // held in the asked order itself, else its reversed copy, made again once held is replaced.
    ilImage* of(const om::RefPtr<ilKVMemoryImg>& held, bool heldReversed, bool reversed) {
        if (!held || heldReversed == reversed) {
            return held.get();
        }
        if (m_source != held) {
            m_copy = ilKVMemoryImg::createCopy(held.get());
            if (m_copy) {
                ilKVMemoryImg::flipRows(m_copy.get());
            }
            m_source = held;  // kept so a new image can never take the old one's address
        }
        return m_copy.get();
    }

private:
    om::RefPtr<ilKVMemoryImg> m_source;
    om::RefPtr<ilKVMemoryImg> m_copy;
};
