#pragma once
// Format-specific data that travels with a document from a read to its next save: a plug-in produces
// it while reading or writing, the document keeps it and hands it back to the writer.

#include <cstdint>

#include "Base/ReferenceCount.h"

class omFileExtraData : public om::ReferenceCount {
public:
    ~omFileExtraData() override = default;
    virtual int32_t value() = 0;
};
