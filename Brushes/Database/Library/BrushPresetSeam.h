#pragma once
// What the brush library uses of a brush preset, until the preset record of the presets library
// takes this place: a counted object with its id that writes itself into a brush table and copies
// itself for the user library. The record will derive from this interface (or this alias will name
// the record); the library's code speaks only of `BrushPreset`.

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class BrushPresetTableBase;

class BrushPresetLink : public om::ReferenceCount {
public:
    virtual omString::IString getId() const = 0;
    // The whole row (every parameter column) and the five stamp columns, by id, into the table.
    virtual bool writeToTable(BrushPresetTableBase* table, bool direct) = 0;
    virtual bool writeStampsToTable(BrushPresetTableBase* table) = 0;
    // A new preset with every parameter and image of this one and the same id (copy masks 0 and 255).
    virtual om::RefPtr<BrushPresetLink> copyForLibrary() const = 0;
    // The table the preset belongs to; set by the table that caches it.
    virtual BrushPresetTableBase* sourceTable() const = 0;
    virtual void setTable(BrushPresetTableBase* table) = 0;
};

using BrushPreset = BrushPresetLink;
