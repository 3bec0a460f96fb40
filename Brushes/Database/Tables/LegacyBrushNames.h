#pragma once
// What libraries older than version 100 called their built-in brushes: the legacy identity of a brush
// gives its media type and sub media type, and a legacy resource name gives the current brush, icon and
// texture names. Lookups are exact (case-sensitive); a miss gives custom, 0 or an empty string.

#include <cstdint>

#include "Base/String.h"

std::int32_t legacyMediaType(const omString::IString& legacyId);
std::int32_t legacySubMediaType(const omString::IString& legacyId);
// The first cell of the name table (rows of legacy name, brush name, icon name, texture name; an empty
// text is no translation) and the number of cells, four per row.
const char* const* legacyNameTable(std::int32_t& cellCount);
omString::IString legacyBrushName(const omString::IString& name);
// Icon names keep their "palette_" prefix; the caller strips it.
omString::IString legacyIconName(const omString::IString& name);
omString::IString legacyTextureName(const omString::IString& name);
