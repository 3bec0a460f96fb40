// Dropped files: the local files of one drop in drop order, until DragFinish.
#include "Native/window/DropFiles.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "Native/window/HostWidget.h"
#include "Native/window/WindowRecord.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace native {

struct DropRecord {
    std::vector<std::u16string> files;
    POINT point;
};

namespace {

// Live drop records, so that a stale or foreign handle is never read.
std::mutex g_dropMutex;
std::unordered_set<DropRecord*>& liveDrops() {
    static auto* drops = new std::unordered_set<DropRecord*>;
    return *drops;
}

// Looks the handle up by its address alone and gives null for one not in the set.
DropRecord* findDrop(HDROP drop) {
    std::lock_guard lock(g_dropMutex);
    return liveDrops().count(drop) != 0 ? drop : nullptr;
}

}  // namespace

// The record is filled before it joins the live set. Whoever gets the handle owes it a DragFinish.
HDROP newDropRecord(const QStringList& files, POINT point) {
    auto* record = new DropRecord{{}, point};
    for (const QString& file : files) {
        record->files.push_back(file.toStdU16String());
    }
    std::lock_guard lock(g_dropMutex);
    liveDrops().insert(record);
    return record;
}

void DragAcceptFiles(HWND window, bool accept) {
    Window* record = ownWindow(window);
    if (record == nullptr) {
        return;
    }
    // Both switches are needed: Qt delivers drag events only to widgets that accept drops, and
    // HostWidget::event then checks the style bit.
    record->exStyle = accept ? record->exStyle | WS_EX_ACCEPTFILES : record->exStyle & ~WS_EX_ACCEPTFILES;
    if (record->host) {
        record->host->setAcceptDrops(accept);
    }
}

UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size) {
    DropRecord* record = findDrop(drop);
    if (record == nullptr) {
        return 0;
    }
    // This index asks for the number of files, not for a name.
    if (index == 0xFFFFFFFF) {
        return static_cast<UINT>(record->files.size());
    }
    if (index >= record->files.size()) {
        return 0;
    }
    const std::u16string& name = record->files[index];
    // The length leaves out the terminator, so the caller needs a buffer one unit larger.
    if (buffer == nullptr) {
        return static_cast<UINT>(name.size());
    }
    if (size == 0) {
        return 0;
    }
    // One unit is kept for the terminator: a name of 10 units with size 8 copies 7 and returns 7.
    const UINT n = std::min<UINT>(static_cast<UINT>(name.size()), size - 1);
    std::copy_n(name.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

void DragFinish(HDROP drop) {
    std::lock_guard lock(g_dropMutex);
    // erase reports whether the handle was live, so finishing a drop twice does not delete it
    // twice.
    if (liveDrops().erase(drop) != 0) {
        delete drop;
    }
}

}  // namespace native
