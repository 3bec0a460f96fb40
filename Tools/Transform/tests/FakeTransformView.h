/*
 * Stands in for the canvas view and the tool timers while a test runs. Constructing either fake
 * puts it in place globally and destroying it takes it out again, so tests hold them as scoped
 * objects. Tools then write into plain public fields, which the test sets beforehand or reads
 * afterwards, and time passes only when the test calls tick().
 */
#pragma once
// A recording canvas view for the transform tools' tests: the view transform and size, the puck on show,
// overlays, invalidations, cursors and the read-out; resource images are small blank images, one per name.
// FakeTimers makes every tool timer a fake that fires only on tick().

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Image/Base/ImageTypes.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Tools/Framework/ToolTimer.h"
#include "Tools/Transform/Puck.h"
#include "Tools/Transform/TransformViewServices.h"

// Calls not overridden here, such as moveOverlay and setOverlayOpacity, run the base versions,
// which do nothing without a view controller. Destruction installs null rather than an earlier
// fake, so keep one alive at a time.
struct FakeTransformView : TpTransformViewServices {
    FakeTransformView() { install(this); }
    ~FakeTransformView() override {
        // Runs while this fake is still installed, so any view call the reset makes lands here.
        TpPuck::resetFlashState();
        install(nullptr);
    }

    float uiScaleFactor() override { return scale; }
    void viewSize(int32_t& w, int32_t& h) override { w = width, h = height; }
    Transform2D viewTransform() override { return transform; }
    void setViewTransform(const Transform2D& t) override { transform = t; }
    void viewTransformChanged() override { ++viewChanges; }
    void redrawCanvas() override { ++redraws; }
    void invalidateBox(const ilTile& box) override { invalidated.push_back(box); }
    void updateScrollBars() override { ++scrollBarUpdates; }
    void setCursorId(int32_t id) override { cursor = id; }
    bool isCursorShowing() override { return cursorShowing; }
    void cursorPosition(int32_t& x, int32_t& y) override { x = cursorAt[0], y = cursorAt[1]; }
    bool canRotateCanvas() override { return canRotate; }
    void setWindowZoom(float z) override { windowZoom = z; }
    int32_t currentStackIndex() override { return stackIndex; }

    om::RefPtr<ilImage> loadImage(const omString::IString& name, float) override { return image(name); }
    ilImage* image(const omString::IString& name) {
        std::u16string key(name.c_str(), size_t(name.length()));
        // The map owns the image, and asking again for a name returns the same object. A test can
        // therefore compare puckImage with image(name).
        om::RefPtr<ilKVMemoryImg>& slot = images[key];
        if (!slot) {
            slot = new ilKVMemoryImg(4, 4, 1, 4, ilUChar, ilInterleaved);
        }
        return slot.get();
    }
    void addOverlay(ilImage* i, int32_t, int32_t, float) override { overlays.push_back(i); }
    // Erases every entry of the image, even if it was added twice.
    void removeOverlay(ilImage* i) override { std::erase(overlays, i); }

    void setPuckImage(ilImage* i) override { puckImage = i; }
    void setPuckOutlineImage(ilImage* i) override { puckOutline = i; }
    void setPuckPosition(int32_t x, int32_t y) override { puckPosition[0] = x, puckPosition[1] = y; }
    void showHud(const omString::IString& text) override { hud = std::u16string(text.c_str(), size_t(text.length())); }
    void hideHud() override { hud.clear(); }

    float scale = 1.0f;
    int32_t width = 800, height = 600;
    Transform2D transform;
    int viewChanges = 0, redraws = 0, scrollBarUpdates = 0;
    std::vector<ilTile> invalidated;
    int32_t cursor = -1;
    bool cursorShowing = false;
    int32_t cursorAt[2] = {0, 0};
    bool canRotate = true;
    float windowZoom = 0;
    int32_t stackIndex = -1;
    std::map<std::u16string, om::RefPtr<ilKVMemoryImg>> images;
    // Borrowed pointers in the order added; position and opacity are not recorded.
    std::vector<ilImage*> overlays;
    ilImage* puckImage = nullptr;
    ilImage* puckOutline = nullptr;
    int32_t puckPosition[2] = {0, 0};
    std::u16string hud;
};

class FakeTimers {
public:
    FakeTimers() {
        // The factory captures this object, so it has to be cleared before the object goes.
        TpToolTimer::setFactory([this](int ms) { return std::unique_ptr<TpToolTimer>(new Timer(*this, ms)); });
    }
    ~FakeTimers() {
        // Done while m_timers still exists, because a timer destroyed by the reset erases itself
        // from that list.
        TpPuck::resetFlashState();
        TpToolTimer::setFactory({});
    }
    // Fires every running timer once.
    void tick() {
        // A copy, since a handler may create or destroy timers. If the first timer's handler
        // destroys the second, the search below misses it and its dead pointer is never followed;
        // timers made meanwhile wait for the next tick.
        const std::vector<Timer*> running = m_timers;
        for (Timer* t : running) {
            if (std::find(m_timers.begin(), m_timers.end(), t) != m_timers.end() && t->running) {
                t->tick();
            }
        }
    }
    // The timer made last, while it exists.
    TpToolTimer* last() const { return m_timers.empty() ? nullptr : m_timers.back(); }

private:
    class Timer final : public TpToolTimer {
    public:
        Timer(FakeTimers& owner, int ms) : TpToolTimer(ms), owner(owner) { owner.m_timers.push_back(this); }
        ~Timer() override { std::erase(owner.m_timers, this); }
        void start() override { running = true; }
        void stop() override { running = false; }
        bool isRunning() const override { return running; }
        void tick() { fire(); }
        // Used by the destructor, so a timer must not outlive its FakeTimers.
        FakeTimers& owner;
        bool running = false;
    };
    std::vector<Timer*> m_timers;
};
