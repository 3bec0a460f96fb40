/*
 * One object installs itself as both the options bar and the tool pane for as long as it lives.
 * Adding an item appends it to a single list and returns a raw pointer to the control that item
 * owns. Tests read that list and play the user by calling the delegate with an item id. Clearing,
 * showing and hiding are also logged by name, in call order.
 */
#pragma once
// A recording tool options bar and tool pane: the items added in order, the delegate, shown state and
// every call, so tests read what a tool put into the bar.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Tools/Framework/ToolOptionsPanel.h"

class FakeOptionsPanel : public TpToolOptionsPanelController, public TpToolPaneController {
public:
    struct Button : TpToolOptionButton {
        void setEnabled(bool on) override { enabled = on; }
        bool isEnabled() const override { return enabled; }
        void setChecked(bool on) override { checked = on; }
        bool enabled = true;
        bool checked = false;
    };
    struct Regulator : IToolOptionRegulator {
        // The maximum comes first in this call. Neither setter clamps, so a test sees exactly the
        // numbers it was given.
        void setRange(int32_t max, int32_t min) override { maximum = max, minimum = min; }
        void setValue(int32_t v) override { current = v; }
        int32_t value() const override { return current; }
        void setTooltipEnabled(bool on) override { tooltip = on; }
        void setEnabled(bool on) override { enabled = on; }
        bool enabled = true;
        int32_t maximum = 0, minimum = 0, current = 0;
        bool tooltip = true;
    };
    // One item: "button", "toggle", "regulator" or "separator".
    struct Item {
        std::string kind;
        int32_t id = -1;
        std::u16string label;
        std::string image;
        bool checked = false;
        int32_t group = -1;
        // Held on the heap so that the pointer handed to the caller stays good when the vector
        // grows and moves its items; it dies when the item is cleared.
        std::unique_ptr<Button> button;
        std::unique_ptr<Regulator> regulator;
    };

    FakeOptionsPanel() {
        TpToolOptionsPanelController::install(this);
        TpToolPaneController::install(this);
    }
    ~FakeOptionsPanel() override {
        TpToolOptionsPanelController::install(nullptr);
        TpToolPaneController::install(nullptr);
    }

    void clear() override {
        calls.push_back("clear");
        // The delegate hears of the clearing while the items still exist, so control pointers it
        // kept are valid during panelCleared(). The delegate itself stays set; only setDelegate()
        // changes it.
        if (m_delegate != nullptr) {
            m_delegate->panelCleared();
        }
        items.clear();
    }
    void setDelegate(IToolOptionsPanelDelegate* d) override { m_delegate = d; }
    IToolOptionsPanelDelegate* delegate() const override { return m_delegate; }
    TpToolOptionButton* addButton(int32_t id, const omString::IString& label, const char* image) override {
        Item& item = add("button", id, label, image);
        item.button = std::make_unique<Button>();
        return item.button.get();
    }
    TpToolOptionButton* addToggleButton(int32_t id, const omString::IString& label, const char* image, bool checked,
                              int32_t group, const char*) override {
        Item& item = add("toggle", id, label, image);
        item.checked = checked;
        item.group = group;
        item.button = std::make_unique<Button>();
        item.button->checked = checked;
        return item.button.get();
    }
    IToolOptionRegulator* addRegulator(int32_t id, const char* name, const omString::IString& tooltip) override {
        // A regulator has no label or image: its tooltip is kept as the label and its name as the
        // image.
        Item& item = add("regulator", id, tooltip, name);
        item.regulator = std::make_unique<Regulator>();
        return item.regulator.get();
    }
    void addSeparator() override { add("separator", -1, omString::IString(), ""); }
    void showPane() override {
        calls.push_back("show");
        // An empty bar does not count as shown, so items have to be added before this call for
        // shown to become true.
        shown = !items.empty();
    }
    void hidePane() override {
        calls.push_back("hide");
        shown = false;
    }

    void toolStateChanged(int32_t toolId, bool active) override { paneState[toolId] = active; }

    // The kinds of the items in order, as one text: "toggle toggle | button".
    std::string layout() const {
        std::string s;
        for (const Item& item : items) {
            s += (s.empty() ? "" : " ") + (item.kind == "separator" ? std::string("|") : item.kind);
        }
        return s;
    }

    std::vector<Item> items;
    std::vector<std::string> calls;
    // Indexing with a tool id that was never reported yields false, the same as a tool reported
    // inactive.
    std::map<int32_t, bool> paneState;
    bool shown = false;

private:
    // The returned reference holds only until the next add, which may move the items; callers
    // finish filling the item at once.
    Item& add(const char* kind, int32_t id, const omString::IString& label, const char* image) {
        Item item;
        item.kind = kind;
        item.id = id;
        item.label = label.c_str();
        item.image = image;
        items.push_back(std::move(item));
        return items.back();
    }

    IToolOptionsPanelDelegate* m_delegate = nullptr;
};
