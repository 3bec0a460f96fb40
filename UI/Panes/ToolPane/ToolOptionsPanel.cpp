/*
 * Builds and runs the horizontal bar of tool options: the controller creates items, lays them out
 * in the panel and forwards their input to the current delegate. Input travels from a control's
 * callback list to a handler in the item, which adds the item's id, and from there to the
 * controller and the delegate. The number boxes and regulators are given one edit control owned by
 * the panel, so the panel's initialize() has to run before such items are added. Placement works
 * the other way round: the panel writes its position and docking to the user preferences when its
 * frame changes, and reads them back when asked where to appear. clear() ends one tool's set of
 * items and drops their connections along with the id and group tables.
 */
#include "UI/Panes/ToolPane/ToolOptionsPanel.h"

#include <cstdio>
#include <cstdlib>

#include "Base/RTBFunction.h"
#include "Toolkit/Core/Identifiers.h"
#include "Platform/ResourceManager.h"
#include "Tools/Framework/HudText.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PaneCheckBox.h"
#include "Toolkit/Panes/PaneEditBox.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PaneRegulator.h"
#include "Toolkit/Visit/WindowCustomVisitContext.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/WindowStyle.h"
#include "UI/Panes/ToolPane/ToolPane.h"
#include "UI/Panes/ToolPane/ToolPaneController.h"
#include "XML/UserPreferences.h"

namespace {

using omString::CString;
using omString::IString;

// Both button classes pass this same name, so a button is told apart by its id and not by its
// name.
constexpr const char* kButtonName = "tool.options.panel.button";
const PaintColor kBarSeparatorColour{217.0f / 255.0f, 219.0f / 255.0f, 223.0f / 255.0f, 1.0f};

// Null becomes an empty string, which lets callers hand over an optional image name without
// testing it first.
IString optionText(const char* text) { return IString(text != nullptr ? text : "", omString::kUTF8Encoding); }

// The committed text as a decimal integer; 1 when it holds none.
int32_t readNumber(const IString& text) {
    const char* s = text.asUTF8();
    char* end = nullptr;
    const long value = std::strtol(s, &end, 10);
    // strtol leaves end at s when it finds no digits. So "12 px" gives 12, while "abc" and an
    // empty text give 1.
    return end == s ? 1 : int32_t(value);
}

// Replaces the first %d by plain text substitution, not by printf, so other percent signs in a
// translated text are harmless. "Tolerance: %d" with 32 gives "Tolerance: 32"; a format without %d
// comes back unchanged.
IString formatValue(const IString& format, int32_t value) {
    // The format is the program's own localized text with one %d.
    std::string pattern = format.asUTF8();
    const size_t at = pattern.find("%d");
    if (at != std::string::npos) {
        pattern.replace(at, 2, std::to_string(value));
    }
    return optionText(pattern.c_str());
}

// Looks the tool pane up without creating it. The result is null when there is no such pane, when
// it is of another type, or when it has no implementation yet, so callers need a single null test.
TpToolPane* existingToolPane() {
    auto* pane = dynamic_cast<TpToolPane*>(TpPaneMgr::instance().existingPane(TpPaneMgr::kToolPane));
    return pane != nullptr && pane->hasImplementation() ? pane : nullptr;
}

}  // namespace

// ---- buttons -----------------------------------------------------------------------------------------------

TpToolOptionPushButton::TpToolOptionPushButton(int32_t id, TpPane* owner) : TpButton(id, kButtonName, owner) {}

TpToolOptionToggleButton::TpToolOptionToggleButton(int32_t id, TpPane* owner) : TpToggleButton(id, kButtonName, owner) {}

// Checking goes on to the controller, which sets the whole radio group; unchecking changes this
// button alone. selectInGroup() calls the base class version of setChecked(), so control does not
// come back here.
void TpToolOptionToggleButton::setChecked(bool checked) {
    TpToggleButton::setChecked(checked);
    if (checked) {
        TpToolOptionsPanelControllerImpl::instance().selectInGroup(TpButton::id());
    }
}

// ---- number box --------------------------------------------------------------------------------------------

TpToolOptionNumberEditbox::TpToolOptionNumberEditbox(int32_t id, const char* name, omUI::EditBox* sharedEdit,
                                                     TpToolOptionsPanel* panel, const IString& label, int32_t width,
                                                     int32_t editWidth)
    : omUI::WindowLayout(CString(name), kHorizontal), m_id(id), m_panel(panel) {
    // The label takes what the edit part leaves. With width 120 and editWidth 40 the label is 80
    // wide, the edit box starts at x = 80, and its text is 32 wide with 4 free on either side.
    m_label = new TpPanTextItem("edit box name");
    m_label->setText(label, 10.0f, 1);
    m_label->setPosition(0, 4);
    m_label->setSize(width - editWidth, 20);
    addItem(m_label.get());
    m_edit = new TpEditBox(CString(name), sharedEdit, panel);
    m_edit->setTextSize(editWidth - 8, 20);
    m_edit->setTextPosition(4, 4);
    m_edit->setPosition(width - editWidth, 0);
    m_edit->setSize(editWidth, 26);
    addItem(m_edit.get());
    setSize(width, 26);
    omRTB::connect(m_edit->valueChangedCallbacks, this, &TpToolOptionNumberEditbox::onCommitted, trackingCallbacks);
}

// Defined here because the header merely forward-declares the item types held by the RefPtr
// members, and releasing them can need the complete types.
TpToolOptionNumberEditbox::~TpToolOptionNumberEditbox() = default;

void TpToolOptionNumberEditbox::setRange(int32_t maximum, int32_t minimum) { m_edit->setRange(maximum, minimum); }

void TpToolOptionNumberEditbox::setSuffix(const IString& text) { m_edit->setSuffix(text); }

void TpToolOptionNumberEditbox::setValue(int32_t value, bool redraw) {
    m_edit->setValue(value);
    // A caller that sets several things before a repaint can pass redraw as false. The panel
    // pointer may be null, since the controller passes on whatever panel it found.
    if (redraw && m_panel != nullptr) {
        m_panel->redrawPart(m_edit.get());
    }
}

void TpToolOptionNumberEditbox::onCommitted(TpEditBox* box, const IString& text) {
    (void)box;
    // The edit box reports itself and its text; listeners get the item's id and a number instead,
    // so they need no pointer to the control.
    valueChanged.emitArgs<int32_t, int32_t>(m_id, readNumber(text));
}

// ---- regulator ---------------------------------------------------------------------------------------------

TpToolOptionRegulator::TpToolOptionRegulator(int32_t id, const char* name, omUI::EditBox* sharedEdit,
                                             TpToolOptionsPanel* panel)
    : omUI::WindowLayout(CString(name), kHorizontal), m_id(id), m_panel(panel) {
    m_tooltipFormat = uiResourceManager()->localizedString(u"Tolerance: %d");
    m_edit = new TpEditBox("ToolOption.Tolerance.EditBox", sharedEdit, panel);
    m_edit->setBackgroundImages(u"Tolerance_InputBox_normal.png", u"Tolerance_InputBox_active.png");
    m_edit->setTextSize(26, 16);
    m_edit->setTextPosition(3, 3);
    // The 21 high box sits at 11 in the 42 high item, leaving 10 below it, which centres it beside
    // the slider as nearly as whole units allow.
    m_edit->setPosition(0, 11);
    m_edit->setSize(29, 21);
    addItem(m_edit.get());
    m_slider = new TpVerticalSlider("ToolOption.Tolerance.Slider", panel);
    m_slider->setLineImages(u"Tolerance_Slider_Bkg.png", u"Tolerance_Slider_Active.png", 15, 40);
    m_slider->setMarkImage(u"Tolerance_Slider_Handle.png", 15, 5);
    m_slider->setMarkShift(1);
    // Matches the initial 10 of m_value, so slider and value() agree before the first setValue().
    m_slider->setValue(10);
    m_slider->setSize(15, 42);
    m_slider->setMargins(6, 0, 2, 0);
    addItem(m_slider.get());
    setSize(50, 42);
    // The handlers are connected after the controls are set up, so nothing done while building can
    // reach them.
    omRTB::connect(m_slider->valueChanged, this, &TpToolOptionRegulator::onSliderMoved, trackingCallbacks);
    omRTB::connect(m_slider->dragStateChanged, this, &TpToolOptionRegulator::onSliderDrag, trackingCallbacks);
    omRTB::connect(m_edit->valueChangedCallbacks, this, &TpToolOptionRegulator::onTextCommitted, trackingCallbacks);
}

TpToolOptionRegulator::~TpToolOptionRegulator() = default;

void TpToolOptionRegulator::setRange(int32_t maximum, int32_t minimum) {
    m_edit->setRange(maximum, minimum);
    // The slider takes its minimum first, the opposite of this method and of the edit box.
    // Swapping the two arguments would still compile.
    m_slider->setRange(minimum, maximum, 1);
}

// Brings the edit box, the slider and m_value to the same number. The value is stored as passed,
// with no range check here, so callers should keep it within what they gave to setRange().
void TpToolOptionRegulator::setValue(int32_t value) {
    m_edit->setValue(value);
    m_slider->setValue(value);
    m_value = value;
    if (m_panel != nullptr) {
        m_panel->redrawPart(m_slider.get());
    }
}

void TpToolOptionRegulator::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    m_edit->setDisabled(!enabled);
    m_slider->setDisabled(!enabled);
    // The item itself also stops being interactive, in addition to its two controls.
    setInteractive(enabled);
    if (m_panel != nullptr) {
        m_panel->redrawPart(m_slider.get());
        m_panel->redrawPart(this);
    }
}

bool TpToolOptionRegulator::preVisitCustom(omUI::IWindowCustomVisitContext& context) {
    if (m_enabled) {
        return omUI::WindowLayout::preVisitCustom(context);
    }
    // While disabled, the answer is false for the tooltip walk and true for any other id, and the
    // base class is not consulted.
    return !(context.id() == CString(omUI::kIdentifierPrefix) + ".tooltip");
}

// Formats m_value, so a caller has to store the new value before asking for the readout. With the
// tooltip switched off, neither showing nor hiding touches the HUD.
void TpToolOptionRegulator::showValueTip(bool show) {
    if (!m_tooltipEnabled) {
        return;
    }
    TpHudReadout& hud = TpHudReadout::instance();
    if (show) {
        hud.setHUDText(formatValue(m_tooltipFormat, m_value));
        hud.showHUD();
    } else {
        hud.hideHUD();
    }
}

void TpToolOptionRegulator::onSliderMoved(omUI::Slider* slider, int32_t value) {
    (void)slider;
    // The slider already stands at the new value, so the edit box and m_value are what must
    // follow. m_value is set before showValueTip(), which would otherwise show the previous
    // number.
    m_edit->setValue(value);
    m_value = value;
    showValueTip(true);
    valueChanged.emitArgs<int32_t, int32_t>(m_id, value);
}

void TpToolOptionRegulator::onSliderDrag(omUI::Slider* slider, bool started) {
    (void)slider;
    if (started) {
        showValueTip(true);
        return;
    }
    // The end of a drag hides the readout and then reports the commit. A drag thus gives a
    // valueChanged for each reported move and one committed at its end, which lets a listener
    // preview cheaply and apply once.
    showValueTip(false);
    committed.emitArgs<int32_t>(m_id);
}

void TpToolOptionRegulator::onTextCommitted(TpEditBox* box, const IString& text) {
    (void)box;
    // The edit box has clamped the number to its range before it reports it.
    const int32_t value = readNumber(text);
    // Typed input has no drag phase, so both signals go out in one call. After typing 25, the
    // slider and m_value are 25 before listeners receive valueChanged(id, 25) and then
    // committed(id).
    m_slider->setValue(value);
    if (m_panel != nullptr) {
        m_panel->redrawPart(m_slider.get());
    }
    m_value = value;
    valueChanged.emitArgs<int32_t, int32_t>(m_id, value);
    committed.emitArgs<int32_t>(m_id);
}

// ---- the panel ---------------------------------------------------------------------------------------------

TpToolOptionsPanel::TpToolOptionsPanel() = default;

TpToolOptionsPanel::~TpToolOptionsPanel() = default;

void TpToolOptionsPanel::initialize() {
    // The content layout is missing only before the first run, so this has to be read before the
    // base class call. Without the early return, a later run would replace the shared edit control
    // while existing items still hold the old one.
    const bool first = contentLayout() == nullptr;
    TpHorizontalPanel::initialize();
    if (!first) {
        return;
    }
    // Square like the tool pane it docks to.
    style()->setCornerExtents(0, 0, 0, 0);
    contentLayout()->setSize(0, kHeight);
    // The program's panels are popups, so the bar always has the shared number control.
    m_sharedEdit = new omUI::NumEditBox("ToolOption.EditBox", this);
    m_sharedEdit->setFrame(omUI::Rectangle(0, 0, 1, 1));
    rootLayout()->layout();
    // Besides the main window's top and bottom (the framework's), above or below the tool pane.
    if (TpToolPane* toolPane = existingToolPane()) {
        // This dock is added only if the tool pane already has its implementation when the bar is
        // first initialized.
        dockStyle()->addDock(toolPane, omUI::kDockStacked, omUI::kDockTop | omUI::kDockBottom);
    }
}

void TpToolOptionsPanel::onImplementationCreated() {
    TpHorizontalPanel::onImplementationCreated();
    if (m_sharedEdit) {
        // The shared control stays hidden until it is needed for editing.
        m_sharedEdit->setVisible(false);
    }
}

bool TpToolOptionsPanel::mousePressed(omUI::MouseEvent& event) {
    if (TpHorizontalPanel::mousePressed(event)) {
        return true;
    }
    // A press that nothing handled, made away from an editable field, ends editing. A null hover
    // item fails the cast too and so counts as away from a field. The result stays false, so the
    // press still counts as unhandled.
    if (m_sharedEdit && event.buttons() == 1 && dynamic_cast<TpPanEditableTextItem*>(hoverItem()) == nullptr) {
        m_sharedEdit->setFocus(false);
        m_sharedEdit->setVisible(false);
    }
    return false;
}

bool TpToolOptionsPanel::storedFrame(omUI::Rectangle& frame) {
    const omPreferencePoint& stored = omUserPreference::lookupPoint(u"Tool Options Panel Position");
    // 32767 in both coordinates marks that no position is stored; the caller is then told so by
    // false and its frame is left untouched.
    if (stored.x == 32767 && stored.y == 32767) {
        return false;
    }
    const omUI::Rectangle size = this->frame();
    // The preference holds the bottom left corner, as onFrameChanged() writes it, so the height
    // comes off again. A bar at y = 100 with height 44 is stored as 144, and 144 - 44 gives 100.
    const omUI::Rectangle candidate(stored.x, stored.y - size.height(), size.width(), size.height());
    // A position saved on a screen that is no longer there is refused, so the bar cannot reappear
    // out of reach.
    if (!liesOnAScreen(*this, candidate)) {
        return false;
    }
    frame = candidate;
    return true;
}

void TpToolOptionsPanel::defaultOrigin(omLinear::Point2d& origin) {
    const omUI::Rectangle size = this->frame();
    const double w = size.width(), h = size.height();
    TpToolPane* toolPane = existingToolPane();
    omUI::Window* main = factoryMainWindow();
    const omUI::Rectangle m = main != nullptr ? main->frame() : omUI::Rectangle(0, 0, 0, 0);
    if (toolPane != nullptr && toolPane->isVisible()) {
        const omUI::Rectangle t = toolPane->frame();
        // Above the tool pane if the bar fits between it and the top of the main window, otherwise
        // directly below. With h = 44 and the main window at 0, a tool pane at y = 200 puts the
        // bar at 156; at y = 30 there is too little room, so it goes to the pane's lower edge.
        const double y = h > t.y() - m.y() ? t.y() + t.height() : t.y() - h;
        origin = omLinear::Point2d(int(t.x() + (t.width() - w) * 0.5), y);
        return;
    }
    // With no visible tool pane, the bar is centred across the main window, its top 90 above the
    // lower edge. For a window 1000 by 800 at the origin and a bar 200 wide, that is (400, 710).
    origin = omLinear::Point2d(int(m.x() + (m.width() - w) * 0.5), int(m.y() + m.height() - 90));
}

std::int32_t TpToolOptionsPanel::dockEdges() {
    int32_t edge = omUserPreference::lookupInt(u"Tool Options Panel Dock Position");
    // Edge 0 means not docked, and a non-zero target means the main window; in both cases the
    // stored edge stands. What follows concerns docking to the tool pane.
    if (edge == 0 || omUserPreference::lookupInt(u"Tool Options Panel Dock Target") != 0) {
        return edge;
    }
    TpToolPane* toolPane = existingToolPane();
    omUI::Window* main = factoryMainWindow();
    if (toolPane == nullptr || main == nullptr) {
        return edge;
    }
    const omUI::Rectangle t = toolPane->frame();
    const omUI::Rectangle m = main->frame();
    // Edge 2 needs room above the tool pane and edge 1 room below it, measured by the pane's own
    // height. With the main window from 0 to 800 and a pane 60 high, y = 30 turns 2 into 1 because
    // 60 > 30, and y = 700 turns 1 into 2 because 120 > 100. The else keeps one call from
    // switching twice. The preference itself is not changed.
    if (edge == 2 && t.height() > t.y() - m.y()) {
        edge = 1;
    } else if (edge == 1 && 2 * t.height() > m.y() + m.height() - t.y()) {
        edge = 2;
    }
    return edge;
}

std::int32_t TpToolOptionsPanel::dockMode() {
    return omUserPreference::lookupInt(u"Tool Options Panel Dock Target") == 0 ? omUI::kDockStacked
                                                                            : omUI::kDockAligned;
}

omUI::Window* TpToolOptionsPanel::dockTarget() {
    if (omUserPreference::lookupInt(u"Tool Options Panel Dock Target") == 0) {
        if (TpToolPane* toolPane = existingToolPane()) {
            return toolPane;
        }
    }
    // Reached for a main window target, and also when the tool pane was the target but does not
    // exist now.
    return factoryMainWindow();
}

void TpToolOptionsPanel::onFrameChanged(const omUI::Rectangle& pixelFrame) {
    TpHorizontalPanel::onFrameChanged(pixelFrame);
    // Frames set while the bar is being placed, or before it has an implementation, are not the
    // user's choice and must not overwrite the saved position.
    if (isPlacing() || !hasImplementation()) {
        return;
    }
    const omUI::Rectangle f = frame();
    // The lookup functions return references into the preferences, so these assignments store the
    // values. The lower edge is saved, which storedFrame() relies on.
    omUserPreference::lookupPoint(u"Tool Options Panel Position") =
        omPreferencePoint{int(f.x()), int(f.y() + f.height())};
    const int32_t mainEdge = dockedEdge(factoryMainWindow());
    if (mainEdge != 0) {
        omUserPreference::lookupInt(u"Tool Options Panel Dock Position") = mainEdge;
        omUserPreference::lookupInt(u"Tool Options Panel Dock Target") = 1;
    } else {
        // Not docked to the main window: target 0 covers both the tool pane and a floating bar,
        // and the edge tells them apart, being 0 when the bar floats.
        TpToolPane* toolPane = existingToolPane();
        omUserPreference::lookupInt(u"Tool Options Panel Dock Position") =
            toolPane != nullptr ? dockedEdge(toolPane) : 0;
        omUserPreference::lookupInt(u"Tool Options Panel Dock Target") = 0;
    }
}

// ---- the controller ----------------------------------------------------------------------------------------

TpToolOptionsPanelControllerImpl& TpToolOptionsPanelControllerImpl::instance() {
    static TpToolOptionsPanelControllerImpl controller;
    return controller;
}

TpToolOptionsPanelControllerImpl::TpToolOptionsPanelControllerImpl() {
    omPreferenceResetEventHandler::addHandler(this);
}

TpToolOptionsPanelControllerImpl::~TpToolOptionsPanelControllerImpl() {
    omPreferenceResetEventHandler::removeHandler(this);
}

TpPane* TpToolOptionsPanelControllerImpl::pane() {
    TpPane* p = TpPaneMgr::instance().toolOptionsPanel();
    if (p != nullptr) {
        // The controller attaches itself on each lookup, so a pane that was created anew is
        // connected as soon as anyone asks for it.
        p->setController(this);
    }
    return p;
}

TpToolOptionsPanel* TpToolOptionsPanelControllerImpl::panel() { return dynamic_cast<TpToolOptionsPanel*>(pane()); }

// Not a pure query: it creates the panel's content when there is none yet. Without a panel the
// count is 0.
int32_t TpToolOptionsPanelControllerImpl::itemCount() {
    TpToolOptionsPanel* p = panel();
    if (p == nullptr) {
        return 0;
    }
    if (p->contentLayout() == nullptr) {
        p->createContent();
    }
    return p->contentLayout() != nullptr ? p->contentLayout()->itemCount() : 0;
}

void TpToolOptionsPanelControllerImpl::append(omUI::WindowLayoutItem* item) {
    TpToolOptionsPanel* p = panel();
    if (p == nullptr) {
        return;
    }
    if (p->contentLayout() == nullptr) {
        p->createContent();
    }
    p->contentLayout()->addItem(item);
    // The item takes over the panel's current scale. The layout's size is then cleared before
    // relayout(), so that the bar is measured again with the new item included.
    item->setScaleFactor(p->scaleFactor());
    p->contentLayout()->clearSize();
    p->relayout();
    repaintPaneSoon(TpPaneMgr::kToolOptionsPanel);
}

void TpToolOptionsPanelControllerImpl::connectButton(TpButton* button) {
    // Connections go into m_tracking, so that clear() can cut them all in one step.
    omRTB::connect(button->clickedCallbacks, this, &TpToolOptionsPanelControllerImpl::buttonClicked, m_tracking);
    omRTB::connect(button->doubleClickedCallbacks, this, &TpToolOptionsPanelControllerImpl::buttonDoubleClicked,
                   m_tracking);
}

TpToolOptionButton* TpToolOptionsPanelControllerImpl::addButton(int32_t id, const IString& label, const char* image) {
    om::RefPtr<TpToolOptionPushButton> button(new TpToolOptionPushButton(id, panel()));
    button->setImages(optionText(image), u"bk_tool_over.png", u"bk_tool_press.png");
    button->setLabel(label);
    button->setSize(40, 40);
    button->setMargins(0, 2, 0, 2);
    connectButton(button.get());
    // The map holds a reference, which keeps the button alive for the raw pointer returned below
    // until clear() empties the map. Adding an id twice leaves the map pointing at the later
    // button.
    m_buttons[id] = button.get();
    append(button.get());
    return button.get();
}

TpToolOptionButton* TpToolOptionsPanelControllerImpl::addToggleButton(int32_t id, const IString& label,
                                                                      const char* image, bool checked, int32_t group,
                                                                      const char* pressedImage) {
    om::RefPtr<TpToolOptionToggleButton> button(new TpToolOptionToggleButton(id, panel()));
    // A given image wins. Otherwise a negative group, meaning a toggle on its own, gets the
    // options image, and a member of a radio group gets the active one.
    const char* pressed = pressedImage != nullptr && *pressedImage != 0 ? pressedImage
                          : group < 0                                   ? "bk_tool_options_press.png"
                                                                        : "bk_tool_active.png";
    button->setImages(optionText(image), u"bk_tool_over.png", optionText(pressed));
    button->setLabels(label, label);
    button->setLabel(label);
    button->setSize(40, 40);
    button->setMargins(0, 2, 0, 2);
    // The qualified call bypasses the override, so setting the initial state does not reselect the
    // group. The caller decides which member starts checked.
    button->TpToggleButton::setChecked(checked);
    // Both directions are recorded: adding ids 5 and 6 with group 0 gives m_groupOf 5 to 0 and 6
    // to 0, and m_members 0 to {5, 6}.
    if (group >= 0) {
        m_groupOf[id] = group;
        m_members[group].push_back(id);
    }
    connectButton(button.get());
    m_buttons[id] = button.get();
    append(button.get());
    return button.get();
}

TpToggleButton* TpToolOptionsPanelControllerImpl::addLabeledToggleButton(int32_t id, const IString& checkedLabel,
                                                                         const IString& uncheckedLabel,
                                                                         const char* onImage, const char* offImage,
                                                                         bool checked) {
    om::RefPtr<TpToolOptionToggleButton> button(new TpToolOptionToggleButton(id, panel()));
    button->setOnOffImages(optionText(onImage), optionText(offImage), u"bk_tool_over.png");
    button->setLabels(checkedLabel, uncheckedLabel);
    button->setSize(40, 40);
    button->setMargins(0, 2, 0, 2);
    button->TpToggleButton::setChecked(checked);
    // The current label has to match the initial state, while setLabels() supplies the texts for
    // both states. These buttons join no radio group.
    button->setLabel(checked ? checkedLabel : uncheckedLabel);
    connectButton(button.get());
    m_buttons[id] = button.get();
    append(button.get());
    return button.get();
}

TpToggleButton* TpToolOptionsPanelControllerImpl::addImageToggleButton(int32_t id, const IString& label,
                                                                       const char* onImage, const char* offImage,
                                                                       bool checked) {
    return addLabeledToggleButton(id, label, label, onImage, offImage, checked);
}

TpCheckBox* TpToolOptionsPanelControllerImpl::addCheckBox(int32_t id, const IString& label, bool checked) {
    om::RefPtr<TpCheckBox> box(new TpCheckBox(id, "tool.options.panel.checkbox", label, panel()));
    box->setLabel(label);
    box->setChecked(checked);
    box->setSize(box->preferredWidth(), 40);
    box->setMargins(0, 2, 0, 2);
    // The delegate hears a check box through buttonClicked(), like a button. The box is not
    // entered in m_buttons, so setLabel() and setSelected() do not find its id.
    omRTB::connect(box->toggledCallbacks, this, &TpToolOptionsPanelControllerImpl::buttonClicked, m_tracking);
    omRTB::connect(box->doubleClickedCallbacks, this, &TpToolOptionsPanelControllerImpl::buttonDoubleClicked,
                   m_tracking);
    append(box.get());
    return box.get();
}

TpToolOptionNumberEditbox* TpToolOptionsPanelControllerImpl::addNumberEditbox(int32_t id, const char* name,
                                                                              const IString& tooltip,
                                                                              const IString& label, int32_t width,
                                                                              int32_t editWidth) {
    TpToolOptionsPanel* p = panel();
    om::RefPtr<TpToolOptionNumberEditbox> box(new TpToolOptionNumberEditbox(
        id, name, p != nullptr ? p->sharedEditControl() : nullptr, p, label, width, editWidth));
    // The tooltip goes in as the item's own label; the visible text was passed to the constructor.
    box->setLabel(tooltip);
    int32_t w = 0, h = 0;
    box->getSize(w, h);
    // Half of the height the box leaves free in the bar: (44 - 26) / 2 = 9.
    box->setMargins(0, 0, 2, (TpToolOptionsPanel::kHeight - h) / 2);
    omRTB::connect(box->valueChanged, this, &TpToolOptionsPanelControllerImpl::numberChanged, m_tracking);
    append(box.get());
    return box.get();
}

IToolOptionRegulator* TpToolOptionsPanelControllerImpl::addRegulator(int32_t id, const char* name,
                                                                     const IString& tooltip) {
    TpToolOptionsPanel* p = panel();
    om::RefPtr<TpToolOptionRegulator> regulator(
        new TpToolOptionRegulator(id, name, p != nullptr ? p->sharedEditControl() : nullptr, p));
    regulator->setLabel(tooltip);
    regulator->setMargins(2, 1, 2, 1);
    omRTB::connect(regulator->valueChanged, this, &TpToolOptionsPanelControllerImpl::regulatorChanged, m_tracking);
    omRTB::connect(regulator->committed, this, &TpToolOptionsPanelControllerImpl::regulatorCommitted, m_tracking);
    append(regulator.get());
    return regulator.get();
}

void TpToolOptionsPanelControllerImpl::addSeparator() {
    om::RefPtr<omUI::WindowLayoutItem> line(new omUI::WindowLayoutItem("seperator"));
    line->setInteractive(false);
    line->setSize(1, TpToolOptionsPanel::kHeight - 2);
    line->setMargins(2, 0, 2, 1);
    om::RefPtr<TpPaneItemColorRep> rep(new TpPaneItemColorRep("seperator_rep", kBarSeparatorColour));
    line->setRep(rep.get());
    append(line.get());
}

void TpToolOptionsPanelControllerImpl::clear() {
    if (m_delegate != nullptr) {
        // The delegate is told first, while the items still exist, so it can let go of pointers it
        // keeps to them. The connections go next, before the items, so that no callback arrives
        // during the teardown. The delegate itself stays set.
        m_delegate->panelCleared();
    }
    m_tracking.clear();
    if (TpToolOptionsPanel* p = panel(); p != nullptr && p->contentLayout() != nullptr) {
        p->contentLayout()->clearItems();
        p->contentLayout()->clearSize();
        p->relayout();
        repaintPaneSoon(TpPaneMgr::kToolOptionsPanel);
    }
    m_groupOf.clear();
    m_members.clear();
    m_buttons.clear();
}

// For an id outside any group, on decides the state. For a group member it is not used: the given
// id goes down and the others come up. Unknown ids are ignored.
void TpToolOptionsPanelControllerImpl::setSelected(int32_t id, bool on) {
    auto group = m_groupOf.find(id);
    if (group == m_groupOf.end()) {
        auto button = m_buttons.find(id);
        if (button != m_buttons.end()) {
            button->second->setDown(on);
        }
        return;
    }
    for (int32_t member : m_members[group->second]) {
        auto button = m_buttons.find(member);
        if (button != m_buttons.end()) {
            button->second->setDown(member == id);
        }
    }
}

void TpToolOptionsPanelControllerImpl::selectInGroup(int32_t id) {
    auto group = m_groupOf.find(id);
    if (group == m_groupOf.end()) {
        return;
    }
    for (int32_t member : m_members[group->second]) {
        auto button = m_buttons.find(member);
        if (auto* toggle = button != m_buttons.end() ? dynamic_cast<TpToggleButton*>(button->second.get()) : nullptr) {
            // The base class version is called on purpose: the override would call selectInGroup()
            // again for the checked member and never end. With members 5, 6 and 7, selecting 6
            // sets them to false, true, false.
            toggle->TpToggleButton::setChecked(member == id);
        }
    }
}

void TpToolOptionsPanelControllerImpl::setLabel(int32_t id, const IString& text) {
    auto button = m_buttons.find(id);
    if (button == m_buttons.end()) {
        return;
    }
    button->second->setLabel(text);
    if (TpToolOptionsPanel* p = panel()) {
        p->refresh();
    }
}

void TpToolOptionsPanelControllerImpl::showPane() {
    // An empty bar is not shown, so a tool has to add its items before calling this.
    if (itemCount() == 0) {
        return;
    }
    TpPaneController::showPane();
    repaintPaneSoon(TpPaneMgr::kToolOptionsPanel);
}

void TpToolOptionsPanelControllerImpl::hidePane() { TpPaneController::hidePane(); }

void TpToolOptionsPanelControllerImpl::postResetPreferences(int flags) {
    // Either bit is enough to apply the pane's current visibility again. The delegate is told
    // afterwards whatever the flags are.
    if ((flags & (0x08 | 0x10)) != 0) {
        if (TpPane* p = pane(); p != nullptr && p->hasImplementation()) {
            setPaneVisible(p, p->isVisible());
        }
    }
    if (m_delegate != nullptr) {
        m_delegate->preferencesReset(flags);
    }
}

void TpToolOptionsPanelControllerImpl::buttonClicked(std::uint32_t id) {
    // The group is settled before the delegate runs, so it sees the final state. This also keeps a
    // checked radio member checked when it is clicked again.
    selectInGroup(int32_t(id));
    if (m_delegate != nullptr) {
        m_delegate->buttonClicked(int32_t(id));
    }
}

void TpToolOptionsPanelControllerImpl::buttonDoubleClicked(std::uint32_t id) {
    if (m_delegate != nullptr) {
        m_delegate->buttonDoubleClicked(int32_t(id));
    }
}

void TpToolOptionsPanelControllerImpl::numberChanged(int32_t id, int32_t value) {
    if (m_delegate != nullptr) {
        m_delegate->numberChanged(id, value);
    }
}

void TpToolOptionsPanelControllerImpl::regulatorChanged(int32_t id, int32_t value) {
    if (m_delegate != nullptr) {
        m_delegate->regulatorChanged(id, value);
    }
}

void TpToolOptionsPanelControllerImpl::regulatorCommitted(int32_t id) {
    if (m_delegate != nullptr) {
        m_delegate->regulatorCommitted(id);
    }
}
