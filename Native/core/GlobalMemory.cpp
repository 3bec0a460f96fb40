#include "native/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "native/Constants.h"
#include "native/LastError.h"

namespace native {

struct GlobalBlock {
    unsigned char* bytes = nullptr;
    std::uint64_t size = 0;
    int locks = 0;
};

namespace {

// Every live block, so that stale or foreign handles are recognised.
std::mutex g_mutex;
std::unordered_set<GlobalBlock*>& liveBlocks() {
    static std::unordered_set<GlobalBlock*> blocks;
    return blocks;
}

bool isLive(HGLOBAL block) {
    return block != nullptr && liveBlocks().count(block) != 0;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::uint64_t bytes) {
    auto* block = new (std::nothrow) GlobalBlock;
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bytes > 0) {
        block->bytes = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) != 0 ? std::calloc(1, bytes)
                                                                                : std::malloc(bytes));
        if (block->bytes == nullptr) {
            delete block;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    block->size = bytes;
    std::lock_guard lock(g_mutex);
    liveBlocks().insert(block);
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, std::uint64_t bytes, UINT flags) {
    std::lock_guard lock(g_mutex);
    if (!isLive(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (bytes == 0) {
        std::free(block->bytes);
        block->bytes = nullptr;
        block->size = 0;
        return block;
    }
    auto* bytesNow = static_cast<unsigned char*>(std::realloc(block->bytes, bytes));
    if (bytesNow == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if ((flags & GMEM_ZEROINIT) != 0 && bytes > block->size) {
        std::memset(bytesNow + block->size, 0, bytes - block->size);
    }
    block->bytes = bytesNow;
    block->size = bytes;
    return block;
}

void* GlobalLock(HGLOBAL block) {
    std::lock_guard lock(g_mutex);
    if (!isLive(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++block->locks;
    return block->bytes;
}

bool GlobalUnlock(HGLOBAL block) {
    std::lock_guard lock(g_mutex);
    if (!isLive(block)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (block->locks > 0) {
        --block->locks;
    }
    return block->locks > 0;
}

std::uint64_t GlobalSize(HGLOBAL block) {
    std::lock_guard lock(g_mutex);
    return isLive(block) ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    {
        std::lock_guard lock(g_mutex);
        if (!isLive(block)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
        liveBlocks().erase(block);
    }
    std::free(block->bytes);
    delete block;
    return nullptr;
}

}  // namespace native
