#pragma once
// The factory library's stamp shapes, stroke textures and paper textures, drawn procedurally from a
// pattern name and a seed: the same record always gives the same pixels.

#include "Base/ReferenceCount.h"

class ilKVMemoryImg;
struct FactoryTextureRecord;

// A one-channel 8-bit square image of the record's size (255 where the shape or grain paints), or
// none for an unknown pattern.
om::RefPtr<ilKVMemoryImg> drawFactoryTexture(const FactoryTextureRecord& record);

// The texture table's image type (1 shape, 2 texture) and kind bits (1 brush texture, 2 paper).
int factoryTextureFlags(const FactoryTextureRecord& record);
int factoryTextureFilterType(const FactoryTextureRecord& record);
