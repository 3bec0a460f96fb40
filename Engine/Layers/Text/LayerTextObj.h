#pragma once
// The text of a text layer: its styled runs and placement. A reference-counted object that a text layer
// holds; copying a layer copies its text object. So far the object carries no runs of its own: the text
// layer code fills in its fields.

#include "Base/ReferenceCount.h"
#include "Base/Resource.h"

class LayerTextObj : public Resource {
public:
    LayerTextObj() = default;
    // A deep copy: a new object (new resource id) with the same content.
    explicit LayerTextObj(const LayerTextObj& other) : Resource() { (void)other; }
    LayerTextObj& operator=(const LayerTextObj&) = delete;
};
