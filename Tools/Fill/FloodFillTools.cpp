/*
 * Presents the four fill modes as one tool and sends option bar input, command services and
 * recorded gestures to the mode tool in use. The group holds the shared tolerance and sample flag,
 * and only the current mode tool is handed a change, so activation and mode switches copy both
 * values over again. A change made in the bar is stored and submitted as a recorded action, while
 * the apply methods set a value without recording it. The options controller builds the bar and
 * turns its clicks into group calls. Reverse, Cancel and Ok follow the pending notifications of
 * the current mode tool, connected only while the group is active.
 */
#include "Tools/Fill/FloodFillTools.h"

#include <algorithm>

#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Platform/ResourceManager.h"
#include "Tools/Fill/EyeDropper.h"
#include "Tools/Fill/LassoFillTool.h"
#include "Tools/Fill/GradientFillTool.h"
#include "Tools/Framework/PindleToolManager.h"

namespace {

// Looked up once, on first use.
const omString::IString& localized(const char* text, omString::IString& cache, bool& done) {
    // The flag is kept apart from the text, so an empty translation also counts as looked up.
    // Without a resource manager the key itself becomes the cached text and stays so for the rest
    // of the run.
    if (!done) {
        const omString::IString key(text, omString::kUTF8Encoding);
        cache = omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
        done = true;
    }
    return cache;
}

// Each use expands to its own lambda and so has its own pair of statics; one shared function would
// return the first text for every label. The lambda captures nothing, so the argument has to be a
// literal.
#define QS_LOCALIZED(text)                                  \
    ([]() -> const omString::IString& {                     \
        static omString::IString cache;                     \
        static bool done = false;                           \
        return localized(text, cache, done);                \
    }())

omString::IString plain(const char* text) { return omString::IString(text, omString::kUTF8Encoding); }

}  // namespace

// ---- what the commands and the recorded actions reach --------------------------------------------

struct TpFloodFillTools::Services final : TpFillToolServices {
    explicit Services(TpFloodFillTools& group) : group(group) {}

    int32_t fillMode() override { return group.fillMode(); }
    void setFillMode(int32_t mode) override { group.setFillMode(mode); }
    void refreshFillOptions() override { group.selectModeButton(); }
    void cancelFillPending() override { group.cancelPending(true); }
    bool sampleAllLayers() override { return group.sampleAllLayers(); }
    void setSampleAllLayers(bool on) override { group.applySampleAllLayers(on); }
    int32_t fillTolerance() override { return group.tolerance(); }
    void setFillTolerance(int32_t tolerance) override { group.applyTolerance(tolerance); }
    // Fills only while solid is the current mode. In another mode the cast gives null and the
    // caller gets false, with no pixel touched.
    bool solidFillAt(int32_t x, int32_t y, int32_t tolerance, const PaintColor& color, bool all) override {
        auto* solid = dynamic_cast<TpSolidFillTool*>(group.currentFillTool());
        return solid != nullptr && solid->fillAt(x, y, tolerance, color, all);
    }
    // The gradient tools reverse their own stops; the solid and lasso modes have none.
    void reverseGradient() override {
        if (TpGradientFillTool* tool = gradient()) {
            tool->reverseAndRecord();
        }
    }
    void finishFillOperation(bool commit) override { group.finishOperation(commit); }
    // The mode tool is asked only when the group is the manager's current tool; the test order
    // matters, as the pending state of a group that is not current does not count as busy.
    bool isFillBusy() override { return isCurrent() && group.currentFillTool()->hasPendingFill(); }
    bool fillToolHasActiveRegion() override { return isFillBusy(); }
    TpGradientFillTool* gradient() { return dynamic_cast<TpGradientFillTool*>(group.currentFillTool()); }

    bool isCurrent() const {
        omTool* current = group.toolManager()->currentTool();
        return current == &group;
    }

    TpFloodFillTools& group;
};

// ---- the group -------------------------------------------------------------------------------------

TpFloodFillTools::TpFloodFillTools(omToolManager* manager)
    : TpTool(manager, true), m_controller(std::make_unique<TpFloodFillOptionsController>(this)) {
    // The slot index is the mode number, which fillToolAt and the casts of slots 1 and 2 rely on.
    // Only the solid tool gets the options here, as mode 0 is the starting one; the others get
    // theirs when they are chosen or activated.
    m_tools[0] = std::make_unique<TpSolidFillTool>(manager);
    m_tools[1] = std::make_unique<TpLinearFillTool>(manager);
    m_tools[2] = std::make_unique<TpRadialFillTool>(manager);
    m_tools[3] = std::make_unique<TpLassoFillTool>(manager);
    m_tools[0]->setSampleAllLayers(m_sampleAllLayers);
    m_tools[0]->setTolerance(m_tolerance);
    m_services = std::make_unique<Services>(*this);
    // The services, the gradient handler and the gesture tool are registered as raw pointers into
    // this group, so the destructor has to take them back before the members go.
    TpFillToolServices::install(m_services.get());
    IGradientFillCommandHandler::install(static_cast<TpGradientFillTool*>(m_tools[1].get()),
                                         static_cast<TpGradientFillTool*>(m_tools[2].get()));
    m_gesture = makeFillToolGroupGesture(*this);
    TpGestureTool::install(id(), m_gesture.get());
}

TpFloodFillTools::~TpFloodFillTools() {
    TpGestureTool::uninstall(id(), m_gesture.get());
    // Cleared only if the registration is still this group's, so that one installed later by
    // another group survives this destructor. The gradient handler below is tested the same way.
    if (TpFillToolServices::current() == m_services.get()) {
        TpFillToolServices::install(nullptr);
    }
    if (IGradientFillCommandHandler::linear() == static_cast<TpGradientFillTool*>(m_tools[1].get())) {
        IGradientFillCommandHandler::install(nullptr, nullptr);
    }
    // Disconnected before the mode tools are deactivated, so a pending notification sent while
    // they shut down no longer reaches the controller.
    disconnectPending();
    for (auto& tool : m_tools) {
        if (tool->isActive()) {
            tool->deactivate();
        }
    }
}

TpFillTool* TpFloodFillTools::fillToolAt(int32_t mode) const {
    // An out-of-range mode gives the nearest slot: -1 the solid tool, 7 the lasso tool. The result
    // is never null once the constructor has filled the array.
    return m_tools[size_t(std::clamp(mode, 0, 3))].get();
}

TpFillTool* TpFloodFillTools::currentFillTool() {
    // Resolved on first use from the stored mode; after that setFillMode keeps the pointer in step
    // with m_mode.
    if (m_current == nullptr) {
        m_current = fillToolAt(m_mode);
    }
    return m_current;
}

void TpFloodFillTools::connectPending() {
    // At most one connection exists. Its source is remembered, because the disconnect has to go to
    // the list the connection was made on, even if the current mode tool is another one by then.
    if (m_pending != nullptr) {
        return;
    }
    m_pendingSource = currentFillTool();
    m_pending = omRTB::connect(m_pendingSource->pendingChanged, this, &TpFloodFillTools::onPendingChanged);
}

void TpFloodFillTools::disconnectPending() {
    if (m_pending != nullptr) {
        m_pendingSource->pendingChanged.disconnect(m_pending);
        m_pending = nullptr;
        m_pendingSource = nullptr;
    }
}

bool TpFloodFillTools::activate() {
    // The bar comes before the connection, so the buttons exist by the time a pending notification
    // can switch them on.
    m_controller->buildPanel();
    setToolPaneState(true);
    connectPending();
    m_groupActive = true;
    setActive(true);
    TpFillTool* tool = currentFillTool();
    // Set before the tool is activated, since a gradient tool copies the sample flag and the
    // tolerance into the action it opens.
    tool->setSampleAllLayers(m_sampleAllLayers);
    tool->setTolerance(m_tolerance);
    tool->activate();
    return true;
}

bool TpFloodFillTools::deactivate() {
    // The bar and the pending connection go first, so the mode tool shuts down without calling
    // back into buttons that the controller has already forgotten.
    m_controller->detachPanel();
    setToolPaneState(false);
    disconnectPending();
    m_groupActive = false;
    setActive(false);
    currentFillTool()->deactivate();
    return true;
}

bool TpFloodFillTools::suspend() {
    // Unlike deactivate, this keeps the pending connection and m_groupActive, which is why resume
    // does not set them again.
    setToolPaneState(false);
    currentFillTool()->suspend();
    return true;
}

bool TpFloodFillTools::resume() {
    setToolPaneState(true);
    m_controller->buildPanel();
    currentFillTool()->resume();
    return true;
}

void TpFloodFillTools::finishOperation(bool commit) {
    // The test matters for the gradient modes: their finishOperation swaps to the previous tool,
    // so a call on an inactive one would take the user out of whatever tool is in use.
    if (currentFillTool()->isActive()) {
        currentFillTool()->finishOperation(commit);
    }
}

void TpFloodFillTools::commitPending() {
    if (currentFillTool()->isActive()) {
        currentFillTool()->commitPending();
    }
}

void TpFloodFillTools::setFillMode(int32_t mode) {
    mode = std::clamp(mode, 0, 3);
    // Choosing the mode already set must not disturb a fill that is still being edited, so nothing
    // is deactivated.
    if (mode == m_mode) {
        return;
    }
    // The old tool has to be deactivated before m_current changes, because currentFillTool would
    // otherwise return the new one. Its pending connection is still in place at that point and is
    // dropped right after.
    if (m_groupActive) {
        currentFillTool()->deactivate();
    }
    disconnectPending();
    m_mode = mode;
    m_current = fillToolAt(mode);
    if (m_groupActive) {
        m_current->activate();
    }
    m_current->setSampleAllLayers(m_sampleAllLayers);
    m_current->setTolerance(m_tolerance);
    if (m_groupActive) {
        connectPending();
    }
    // The buttons stay off until the new tool reports a pending fill. With no bar built the
    // controller holds no buttons and this does nothing.
    m_controller->setActionButtonsEnabled(false);
}

void TpFloodFillTools::setSampleAllLayers(bool on) {
    // Stored before the action is made, as the action is given no value of its own here.
    m_sampleAllLayers = on;
    omActionRecorder::instance().submit(new TpFloodFillChangeSampleOptionAction(), true);
}

void TpFloodFillTools::setTolerance(int32_t tolerance) {
    // Values are brought into 1 to 255 before the comparison, so 300 while the tolerance is 255
    // submits nothing. The comparison also ends a loop: if the regulator reports the value
    // applyTolerance has just given it, that value is already stored.
    tolerance = std::clamp(tolerance, 1, 255);
    if (tolerance == m_tolerance) {
        return;
    }
    m_tolerance = tolerance;
    omActionRecorder::instance().submit(new TpFloodFillChangeToleranceAction(), true);
}

void TpFloodFillTools::applySampleAllLayers(bool on) {
    // Nothing is submitted here, so performing a recorded change does not record a second one.
    m_sampleAllLayers = on;
    currentFillTool()->setSampleAllLayers(on);
}

// A recorded value out of range is brought into it, as the regulator would.
void TpFloodFillTools::applyTolerance(int32_t tolerance) {
    // Stored before the regulator is set, so a report coming back from it finds the value
    // unchanged. The regulator is null while no bar is built.
    m_tolerance = std::clamp(tolerance, 1, 255);
    currentFillTool()->setTolerance(m_tolerance);
    if (IToolOptionRegulator* regulator = m_controller->toleranceRegulator()) {
        regulator->setValue(m_tolerance);
    }
}

void TpFloodFillTools::reverseGradient() {
    omActionRecorder::instance().submit(new TpGradientFillReverseAction(), true);
    // After a reversal the selected stop may have another colour, so the colour display is brought
    // up to date. Modes without stops ignore the call.
    currentFillTool()->refreshStopColor();
}

void TpFloodFillTools::cancelPending(bool deferred) {
    if (currentFillTool()->isActive()) {
        currentFillTool()->cancelPending(deferred);
    }
}

TpFillTool* TpFloodFillTools::syncCurrentFillTool() {
    // Copies only the sample flag; the tolerance of the mode tool stays as it is.
    currentFillTool()->setSampleAllLayers(m_sampleAllLayers);
    return currentFillTool();
}

// ---- the options bar -------------------------------------------------------------------------------

void TpFloodFillOptionsController::buildPanel() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    if (panel == nullptr) {
        return;
    }
    // The kept regulator and button pointers belong to the earlier contents of the bar; each of
    // them is assigned again below.
    panel->clear();
    panel->setDelegate(this);
    struct Mode {
        int32_t id;
        const char* label;
        const char* image;
    };
    // The first four ids equal the mode numbers, so an id can be compared with fillMode and handed
    // to setFillMode unchanged. Renumbering one side alone would select the wrong tool.
    static constexpr Mode kModes[] = {{kSolid, "Solid Fill", "tool_solidFill.png"},
                                      {kLinear, "Linear Fill", "tool_linearFill.png"},
                                      {kRadial, "Radial Fill", "tool_radialFill.png"},
                                      {kLasso, "Lasso Fill", "select_lasso.png"}};
    for (const Mode& mode : kModes) {
        panel->addToggleButton(mode.id, plain(mode.label), mode.image, m_group->fillMode() == mode.id, 1, "");
    }
    panel->addSeparator();
    m_tolerance = panel->addRegulator(kTolerance, "Tolerance", QS_LOCALIZED("Tolerance: 1~255"));
    // A panel may return no regulator; the bar then works without one, and applyTolerance skips
    // it.
    if (m_tolerance != nullptr) {
        m_tolerance->setRange(255, 1);
        m_tolerance->setValue(m_group->tolerance());
    }
    panel->addToggleButton(kSampleAll, QS_LOCALIZED("Sample one/Sample all layers"), "tool_sampleAllLayers_off.png",
                           m_group->sampleAllLayers(), -1, "tool_sampleAllLayers_on.png");
    panel->addSeparator();
    m_reverse = panel->addButton(kReverse, QS_LOCALIZED("Reverse"), "tool_gradient_fill_reverse.png");
    panel->addSeparator();
    m_cancel = panel->addButton(kCancel, QS_LOCALIZED("Cancel"), "tool_cancel.png");
    m_ok = panel->addButton(kOk, QS_LOCALIZED("Ok"), "tool_commit.png");
    panel->showPane();
    m_built = true;
    setActionButtonsEnabled(false);
}

void TpFloodFillOptionsController::detachPanel() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    // Another tool may have taken the bar over by now. Its contents are then left alone, and only
    // the pointers kept here are dropped.
    if (panel != nullptr && panel->delegate() == this) {
        panel->clear();
        panel->setDelegate(nullptr);
        panel->hidePane();
    }
    forget();
    m_built = false;
}

void TpFloodFillOptionsController::setActionButtonsEnabled(bool enabled) {
    // The pointers are null before the first build and after forget, so this may be called at any
    // time.
    for (TpToolOptionButton* button : {m_reverse, m_cancel, m_ok}) {
        if (button != nullptr) {
            button->setEnabled(enabled);
        }
    }
}

void TpFloodFillOptionsController::selectModeButton() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    // A bar that is not shown, or that belongs to another delegate, needs no refresh: the next
    // buildPanel reads the mode afresh.
    if (m_built && panel != nullptr && panel->delegate() == this) {
        buildPanel();
    }
}

void TpFloodFillOptionsController::buttonClicked(int32_t id) {
    switch (id) {
        case kSolid:
        case kLinear:
        case kRadial:
        case kLasso: m_group->setFillMode(id); break;
        case kReverse: m_group->reverseGradient(); break;
        case kSampleAll: m_group->setSampleAllLayers(!m_group->sampleAllLayers()); break;
        // Deferred, because cancelling a gradient swaps the tool, which can clear the bar while
        // the click of its own button is still being handled.
        case kCancel: m_group->cancelPending(true); break;
        case kOk: m_group->commitPending(); break;
        default: break;
    }
}

void TpFloodFillOptionsController::valueChanged(int32_t id, int32_t value) {
    if (id == kTolerance) {
        m_group->setTolerance(value);
    }
}

// ---- installation ----------------------------------------------------------------------------------

namespace {
omTool* makeFloodFill(TpPindleToolManager& manager) { return new TpFloodFillTools(&manager); }
}  // namespace

void installFillTools() {
    // Only the maker is stored here; the group and its four mode tools are built when the maker is
    // called.
    TpPindleToolManager::setToolMaker(TpToolId::kFloodFill, &makeFloodFill);
    installEyeDropperTool();
}
