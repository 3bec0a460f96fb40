#pragma once
// The tool options bar: a horizontal panel showing the current tool's options (buttons, toggle buttons in
// radio groups, check boxes, number boxes, regulators and separators). It knows no tool: the active
// tool's options controller fills it through TpToolOptionsPanelControllerImpl (the tools'
// TpToolOptionsPanelController) and hears the user's input through IToolOptionsPanelDelegate. It docks
// below or above the tool pane, or to the main window, or floats.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/HorizontalPanel.h"
#include "Toolkit/Panes/PaneButton.h"
#include "Toolkit/Panes/PaneController.h"

class TpCheckBox;
class TpEditBox;
class TpPanTextItem;
class TpToolOptionsPanel;
class TpVerticalSlider;

namespace omUI {
class EditBox;
class Slider;
}  // namespace omUI

// The bar's push button as the tools hold it.
class TpToolOptionPushButton : public TpButton, public TpToolOptionButton {
public:
    TpToolOptionPushButton(int32_t id, TpPane* owner);
    void setEnabled(bool enabled) override { TpButton::setEnabled(enabled); }
    bool isEnabled() const override { return TpButton::isEnabled(); }
};

// The bar's toggle button; checking it from a tool unchecks the others of its radio group.
class TpToolOptionToggleButton : public TpToggleButton, public TpToolOptionButton {
public:
    TpToolOptionToggleButton(int32_t id, TpPane* owner);
    void setEnabled(bool enabled) override { TpButton::setEnabled(enabled); }
    bool isEnabled() const override { return TpButton::isEnabled(); }
    void setChecked(bool checked) override;
};

// A labelled number box.
class TpToolOptionNumberEditbox : public omUI::WindowLayout {
public:
    TpToolOptionNumberEditbox(int32_t id, const char* name, omUI::EditBox* sharedEdit, TpToolOptionsPanel* panel,
                              const omString::IString& label, int32_t width, int32_t editWidth);
    ~TpToolOptionNumberEditbox() override;
    // Maximum first.
    void setRange(int32_t maximum, int32_t minimum);
    void setSuffix(const omString::IString& text);
    void setValue(int32_t value, bool redraw);
    int32_t id() const { return m_id; }
    TpEditBox* editBox() const { return m_edit.get(); }

    // (int32_t id, int32_t value): the committed number.
    CallbackList valueChanged;
    CallbackList trackingCallbacks;

private:
    void onCommitted(TpEditBox* box, const omString::IString& text);

    int32_t m_id;
    TpToolOptionsPanel* m_panel;
    om::RefPtr<TpPanTextItem> m_label;
    om::RefPtr<TpEditBox> m_edit;
};

// A number box with a vertical slider (50 x 42); the slider's moves show the value in the canvas HUD.
class TpToolOptionRegulator : public omUI::WindowLayout, public IToolOptionRegulator {
public:
    TpToolOptionRegulator(int32_t id, const char* name, omUI::EditBox* sharedEdit, TpToolOptionsPanel* panel);
    ~TpToolOptionRegulator() override;

    void setRange(int32_t maximum, int32_t minimum) override;
    void setValue(int32_t value) override;
    int32_t value() const override { return m_value; }
    void setEnabled(bool enabled) override;
    void setTooltipEnabled(bool on) override { m_tooltipEnabled = on; }
    void setTooltipFormat(const omString::IString& format) { m_tooltipFormat = format; }
    bool isEnabled() const { return m_enabled; }
    int32_t id() const { return m_id; }
    TpEditBox* editBox() const { return m_edit.get(); }
    TpVerticalSlider* slider() const { return m_slider.get(); }

    // A disabled regulator keeps the toolkit's custom walks (other than the tooltip walk) from its children.
    bool preVisitCustom(omUI::IWindowCustomVisitContext& context) override;

    // (int32_t id, int32_t value) and (int32_t id).
    CallbackList valueChanged;
    CallbackList committed;
    CallbackList trackingCallbacks;

private:
    void onSliderMoved(omUI::Slider* slider, int32_t value);
    void onSliderDrag(omUI::Slider* slider, bool started);
    void onTextCommitted(TpEditBox* box, const omString::IString& text);
    void showValueTip(bool show);

    int32_t m_id;
    TpToolOptionsPanel* m_panel;
    om::RefPtr<TpEditBox> m_edit;
    om::RefPtr<TpVerticalSlider> m_slider;
    bool m_enabled = true;
    omString::IString m_tooltipFormat;
    int32_t m_value = 10;
    bool m_tooltipEnabled = true;
};

class TpToolOptionsPanel : public TpHorizontalPanel {
public:
    static constexpr int kHeight = 44;

    TpToolOptionsPanel();
    ~TpToolOptionsPanel() override;

    int panelHeight() override { return kHeight; }
    void initialize() override;
    void onImplementationCreated() override;
    bool mousePressed(omUI::MouseEvent& event) override;
    void defaultOrigin(omLinear::Point2d& origin) override;
    bool storedFrame(omUI::Rectangle& frame) override;
    std::int32_t dockEdges() override;
    std::int32_t dockMode() override;
    omUI::Window* dockTarget() override;
    void onFrameChanged(const omUI::Rectangle& pixelFrame) override;

    omUI::EditBox* sharedEditControl() const { return m_sharedEdit.get(); }
    void redrawPart(omUI::WindowLayoutItem* item) { redrawItem(item, true, false); }

private:
    om::RefPtr<omUI::EditBox> m_sharedEdit;
};

class TpToolOptionsPanelControllerImpl : public TpPaneController, public TpToolOptionsPanelController {
public:
    static TpToolOptionsPanelControllerImpl& instance();

    // ---- the tools' seam --------------------------------------------------------------------------------
    void clear() override;
    void setDelegate(IToolOptionsPanelDelegate* delegate) override { m_delegate = delegate; }
    IToolOptionsPanelDelegate* delegate() const override { return m_delegate; }
    TpToolOptionButton* addButton(int32_t id, const omString::IString& label, const char* image) override;
    TpToolOptionButton* addToggleButton(int32_t id, const omString::IString& label, const char* image, bool checked,
                                        int32_t group, const char* pressedImage) override;
    IToolOptionRegulator* addRegulator(int32_t id, const char* name, const omString::IString& tooltip) override;
    void addSeparator() override;
    void showPane() override;
    void hidePane() override;

    // ---- the bar's own operations ------------------------------------------------------------------------
    TpToggleButton* addLabeledToggleButton(int32_t id, const omString::IString& checkedLabel,
                                           const omString::IString& uncheckedLabel, const char* onImage,
                                           const char* offImage, bool checked);
    TpToggleButton* addImageToggleButton(int32_t id, const omString::IString& label, const char* onImage,
                                         const char* offImage, bool checked);
    TpCheckBox* addCheckBox(int32_t id, const omString::IString& label, bool checked);
    TpToolOptionNumberEditbox* addNumberEditbox(int32_t id, const char* name, const omString::IString& tooltip,
                                                const omString::IString& label, int32_t width, int32_t editWidth);
    void setSelected(int32_t id, bool on);
    void selectInGroup(int32_t id);
    void setLabel(int32_t id, const omString::IString& text);
    TpToolOptionsPanel* panel();
    int32_t itemCount();

    // ---- the pane framework ----------------------------------------------------------------------------
    void postResetPreferences(int flags) override;
    TpPane* pane() override;

    // The item's input, passed to the delegate of the moment (dropped without one).
    void buttonClicked(std::uint32_t id);
    void buttonDoubleClicked(std::uint32_t id);
    void numberChanged(int32_t id, int32_t value);
    void regulatorChanged(int32_t id, int32_t value);
    void regulatorCommitted(int32_t id);

private:
    TpToolOptionsPanelControllerImpl();
    ~TpToolOptionsPanelControllerImpl() override;

    void append(omUI::WindowLayoutItem* item);
    void connectButton(TpButton* button);

    IToolOptionsPanelDelegate* m_delegate = nullptr;
    std::map<int32_t, int32_t> m_groupOf;
    std::map<int32_t, std::vector<int32_t>> m_members;
    std::map<int32_t, om::RefPtr<TpButton>> m_buttons;
    CallbackList m_tracking;
};
