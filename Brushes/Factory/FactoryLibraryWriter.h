#pragma once
// Writes the factory brush library file from its source through the library's own tables: the
// textures, then each brush twice (the "Brush" table and its "BrushFactoryDefaults" twin) with its
// icon at normal and double resolution, then the sets and their membership (with their factory
// twins). The file is written beside the target and renamed over it only when complete.

#include <string>

struct FactoryBrushSource;

// Icon sizes: normal resolution; the double-resolution icon is twice each side.
constexpr int kFactoryIconWidth = 80;
constexpr int kFactoryIconHeight = 40;

bool writeFactoryLibrary(const FactoryBrushSource& source, const std::string& path, std::string& error);
