// The onion-skin settings and the choice of the neighbouring frames it draws.
#include <algorithm>

#include "Image/Smart/SmartImage.h"
#include "PaintManager/Frames/AnimFrameList.h"

void AnimFrameList::SetOnionSkinEnabled(bool previous, bool next) {
    if (previous == onionPrevious && next == onionNext) {
        return;
    }
    onionPrevious = previous;
    onionNext = next;
    DropOnionCaches();
    displayChanged.emitBool(true);
}

void AnimFrameList::GetOnionSkinEnabled(bool& previous, bool& next) const {
    previous = onionPrevious;
    next = onionNext;
}

void AnimFrameList::SetOnionSkinOpacities(const std::vector<float>& previous, const std::vector<float>& next) {
    previousOpacities = previous;
    nextOpacities = next;
    DropOnionCaches();
    if (onionPrevious || onionNext) {
        displayChanged.emitBool(true);
    }
}

void AnimFrameList::GetOnionSkinOpacities(std::vector<float>& previous, std::vector<float>& next) const {
    previous = previousOpacities;
    next = nextOpacities;
}

void AnimFrameList::SetOnionSkinCounts(int32_t previous, int32_t next) {
    SetOnionSkinOpacities(std::vector<float>(size_t(std::max(previous, 0)), 0.2f),
                          std::vector<float>(size_t(std::max(next, 0)), 0.2f));
}

void AnimFrameList::SetOnionTintPrevious(bool on) {
    tintPrevious = on;
    if (onionPrevious) {
        DropOnionCaches();
        displayChanged.emitBool(true);
    }
}

void AnimFrameList::SetOnionTintNext(bool on) {
    tintNext = on;
    if (onionNext) {
        DropOnionCaches();
        displayChanged.emitBool(true);
    }
}

void AnimFrameList::SetOnionColorPrevious(uint32_t rgba) {
    tintColorPrevious = rgba;
    if (onionPrevious) {
        DropOnionCaches();
        displayChanged.emitBool(true);
    }
}

void AnimFrameList::SetOnionColorNext(uint32_t rgba) {
    tintColorNext = rgba;
    if (onionNext) {
        DropOnionCaches();
        displayChanged.emitBool(true);
    }
}

void AnimFrameList::DropOnionCaches() {
    onionPreviousIndices.clear();
    onionNextIndices.clear();
    onionComposite.Drop();
    for (const om::RefPtr<AnimFrame>& frame : frames) {
        frame->onionImage.reset();
    }
}

std::vector<AnimFrameList::OnionEntry> AnimFrameList::OnionSkinFrames() const {
    std::vector<OnionEntry> out;
    int32_t c = -1;
    FindFrameIndex(currentFrameNumber, c);
    const int32_t previousCount = static_cast<int32_t>(previousOpacities.size());
    if (onionPrevious && previousCount >= 1 && c >= 1) {
        // The list's last entries, the very last for the nearest frame.
        const int32_t count = std::min(previousCount, c);
        for (int32_t i = 0; i < count; ++i) {
            out.push_back({c - count + i, previousOpacities[size_t(previousCount - count + i)], true});
        }
    }
    const int32_t nextCount = static_cast<int32_t>(nextOpacities.size());
    if (onionNext && nextCount >= 1) {
        const int32_t count = std::min(nextCount, FrameCount() - c - 1);
        for (int32_t j = 0; j < count; ++j) {
            out.push_back({c + 1 + j, nextOpacities[size_t(j)], false});
        }
    }
    return out;
}
