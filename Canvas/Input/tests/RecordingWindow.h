/*
 * Appends one entry to a shared list for each pen, eraser, enter, leave or right-button callback,
 * so a test can compare a whole sequence with one string from kinds(). What the handlers ask of
 * the window, such as its height or whether a contact is accepted, is answered from public fields
 * that a test can set first. The window owns its handlers, and they hold a pointer back to it.
 */
#pragma once
// A pen-input window that records what its handlers deliver, with the sibling handlers of a real
// window base.

#include <memory>
#include <string>
#include <vector>

#include "Canvas/Input/InkInput.h"
#include "Canvas/Input/MouseManager.h"
#include "Canvas/Input/PenInputWindow.h"
#include "Canvas/Input/WintabInput.h"

struct RecordedPen {
    std::string what;  // "down", "move", "hover", "up", "eraser+", "eraser-", "enter", "leave", "right"
    TpPenEvent event;
    // Filled in for "right" only; other entries keep 0.
    native::LPARAM lParam = 0;
};

class RecordingWindow : public TpPenInputWindow {
public:
    explicit RecordingWindow(int height = 300, native::HWND handle = nullptr)
        : height(height), handle(handle) {
        // Made in the body, when height and handle are already set, so a handler that asks for
        // them while being built gets the real values.
        ink = std::make_unique<TpInkInput>(this);
        mouse = std::make_unique<TpMouseMgr>(this);
        wintab = std::make_unique<TpWintabInput>(this);
    }

    native::HWND windowHandle() const override { return handle; }
    int clientHeight() const override { return height; }
    bool pointerInside() const override { return inside; }
    // Enter is recorded only on the change from outside to inside. Since inside starts as true, it
    // must be cleared first.
    void trackMouse() override {
        ++trackCalls;
        if (!inside) {
            inside = true;
            onEnter();
        }
    }
    TpMouseMgr* mouseManager() override { return mouse.get(); }
    TpWintabInput* wintabInput() override { return wintab.get(); }
    TpInkInput* inkInput() override { return ink.get(); }

    bool acceptPointerDown(const TpPenEvent& event) override {
        // Recorded before the answer is given, so a refused contact shows up as well.
        record("accept", event);
        return acceptAnswer;
    }
    void onPenDown(const TpPenEvent& event) override { record("down", event); }
    void onPenMove(const TpPenEvent& event) override { record("move", event); }
    void onPenHover(const TpPenEvent& event) override { record("hover", event); }
    void onPenUp(const TpPenEvent& event) override { record("up", event); }
    void onEraserBegin() override { record("eraser+", {}); }
    void onEraserEnd() override { record("eraser-", {}); }
    void onEnter() override { record("enter", {}); }
    void onLeave() override { record("leave", {}); }
    void onRightButtonDown(native::LPARAM lParam, native::WPARAM) override {
        record("right", {});
        // record() stores 0, so the value is put into the entry just added.
        events.back().lParam = lParam;
    }

    // The kinds in order, space-separated.
    std::string kinds() const {
        std::string text;
        for (const RecordedPen& e : events) {
            text += (text.empty() ? "" : " ") + e.what;
        }
        return text;
    }

    int height;
    native::HWND handle;
    bool inside = true;
    bool acceptAnswer = true;
    int trackCalls = 0;
    // Declared before the handlers and so destroyed after them.
    std::vector<RecordedPen> events;
    std::unique_ptr<TpInkInput> ink;
    std::unique_ptr<TpMouseMgr> mouse;
    std::unique_ptr<TpWintabInput> wintab;

private:
    void record(const char* what, const TpPenEvent& event) { events.push_back({what, event, 0}); }
};
