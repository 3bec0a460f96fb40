#pragma once
// Movable memory blocks: the containers of clipboard data, packed bitmaps and streams. A block is reached
// through its handle, locked for access and freed by its owner. Handles are checked: a null, freed or
// foreign handle is refused (ERROR_INVALID_HANDLE) rather than dereferenced. Any thread.

#include <cstdint>

#include "native/Types.h"

namespace native {

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of the size (0 allowed); null when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::uint64_t bytes);
// Changes the size, keeping the leading bytes (new bytes are zero with GMEM_ZEROINIT); the handle stays
// valid. Null on failure, and the block is then unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::uint64_t bytes, UINT flags);
// The block's memory (counts a lock); null for a bad handle. A block of size 0 has no memory.
void* GlobalLock(HGLOBAL block);
// Counts a lock down; true while the block stays locked.
bool GlobalUnlock(HGLOBAL block);
// The block's size in bytes; 0 for a bad handle.
std::uint64_t GlobalSize(HGLOBAL block);
// Frees the block: null on success, the handle when it was not a block.
HGLOBAL GlobalFree(HGLOBAL block);

}  // namespace native
