/*
 * Both classes make themselves the global instance when built and clear it when destroyed, so the
 * touch code finds them without being given a pointer, and only one of each should live at a time.
 * What arrives is kept in order and read back as text, with log() for gestures and penKinds() for
 * canvas strokes. The gesture log is guarded by a mutex. The pen list is not, so it should be read
 * only when no samples are being delivered.
 */
#pragma once
// Fakes of the touch code's surroundings: a notification center that records the gesture messages
// instead of sending them, and view services with a fixed view.

#include <mutex>
#include <string>
#include <vector>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Input/Touch/GestureNotification.h"
#include "Canvas/Input/Touch/TouchViewServices.h"
#include "native/Windows.h"

class RecordingCenter : public TpWinGestureNotificationCenter {
public:
    RecordingCenter() { install(this); }
    ~RecordingCenter() override { install(nullptr); }

    void gestureBegin() override { add("begin"); }
    void gestureTransform(const GestureTransform& t) override {
        // One lock covers both lists, so a reader sees as many transforms as there are steps in
        // the log.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back("step");
        m_steps.push_back(t);
    }
    void gestureEnd() override { add("end"); }
    void gestureDoubleTap() override { add("tap"); }

    // Joins the entries with spaces and folds a run of steps into one: begin, step, step, end
    // reads "begin step end".
    std::string log() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string text;
        for (const std::string& s : m_log) {
            // Steps are coalesced: only whether any came between is stable.
            if (s == "step" && !text.empty() && text.size() >= 4 && text.compare(text.size() - 4, 4, "step") == 0) {
                continue;
            }
            text += (text.empty() ? "" : " ") + s;
        }
        return text;
    }
    // Returns a copy, which the caller can use without the lock. Here the steps are not folded.
    std::vector<GestureTransform> steps() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_steps;
    }

private:
    void add(const char* what) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(what);
    }
    // Mutable because the const readers have to lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_log;
    std::vector<GestureTransform> m_steps;
};

class FakeViewServices : public TpTouchViewServices {
public:
    FakeViewServices() { setCurrentTouchViewServices(this); }
    ~FakeViewServices() override { setCurrentTouchViewServices(nullptr); }

    native::HWND mainFrameWindow() override { return mainFrame; }
    int canvasAreaWidth() override { return 800; }
    int canvasAreaHeight() override { return 600; }
    // An unscaled, unrotated view at the origin, so a gesture's result is not mixed with an
    // earlier view.
    void getViewParameters(float& scale, float& angle, float& x, float& y) override {
        scale = 1.0f;
        angle = 0.0f;
        x = 0.0f;
        y = 0.0f;
    }
    bool isOpenGLCanvasUsable() override { return rotation; }
    // Keeps the zoom between 0.05 and 32: 0.01 becomes 0.05 and 40 becomes 32. Not-a-number fails
    // both comparisons and is returned as it is.
    float clampZoom(float scale) override { return scale < 0.05f ? 0.05f : scale > 32.0f ? 32.0f : scale; }
    void endGesture(bool) override {
        std::lock_guard<std::mutex> lock(mutex);
        ++directEnds;
    }
    bool screenToCanvas(int sx, int sy, float& x, float& y) override {
        // Without a canvas the outputs are left untouched, so the caller has to check the answer.
        if (canvas == nullptr) {
            return false;
        }
        native::POINT p{sx, sy};
        native::ScreenToClient(canvas, &p);
        native::RECT r;
        native::GetClientRect(canvas, &r);
        x = static_cast<float>(p.x);
        // Turns top-down into bottom-up: in a client area 300 high, 60 becomes 240.
        y = static_cast<float>(r.bottom - p.y);
        return true;
    }
    bool canvasIsDrawable() override { return drawable; }
    void canvasPenDown(const TpPenEvent& e) override { pen.push_back({"down", e}); }
    void canvasPenMove(const TpPenEvent& e) override { pen.push_back({"move", e}); }
    void canvasPenUp(const TpPenEvent& e) override { pen.push_back({"up", e}); }
    bool setTouchMessageFilter(IWin32TouchHandler* f) override {
        // Stored even when the answer is false. Passing null removes the filter, which the
        // shutdown test checks.
        filter = f;
        return canvas != nullptr;
    }

    std::string penKinds() const {
        std::string text;
        for (const auto& [what, e] : pen) {
            text += (text.empty() ? "" : " ") + what;
        }
        return text;
    }

    native::HWND mainFrame = nullptr;
    native::HWND canvas = nullptr;
    bool rotation = true;
    bool drawable = true;
    IWin32TouchHandler* filter = nullptr;
    std::mutex mutex;
    int directEnds = 0;
    std::vector<std::pair<std::string, TpPenEvent>> pen;
};
