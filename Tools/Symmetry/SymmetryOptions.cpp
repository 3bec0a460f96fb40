/*
 * Turns clicks and regulator moves on the symmetry options bar into TpSymmetryRecord objects and
 * passes them to TpSymmetryToolImpl::submit, without changing a symmetry setting itself. State
 * comes back the other way: buildOptions and refreshOptions read the shared Symmetry object, the
 * tool and the current document, and set the items from them. The item pointers refer to what the
 * panel currently shows, so panelCleared nulls them and code that uses them later checks for null.
 * buildOptions must have made this object the panel's delegate before refreshOptions has any
 * effect.
 */
#include "Tools/Symmetry/SymmetryOptions.h"

#include "Commands/CommandManager/CommandRegistry.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ResourceManager.h"
#include "Session/Documents/StillDocument.h"
#include "Tools/Symmetry/SymmetryTool.h"

namespace {

// The const reference keeps this code to reading; changes go out as submitted records.
const Symmetry& shared() { return PaintManager::Instance().GetSymmetry(); }

// Without a resource manager the key itself is returned, which still reads as text because the
// keys are the English strings.
omString::IString localized(const char16_t* key) {
    if (omResourceManager* resources = omResourceManager::current) {
        return resources->localizedString(key);
    }
    return key;
}

// The command's tooltip text, or the English one before the registry knows the command.
omString::IString commandTooltip(int32_t command, const char16_t* fallback) {
    omString::IString label = commandRegistry().commandLabel(command);
    return label.length() > 0 ? label : omString::IString(fallback);
}

bool stopAtCenterPreference() {
    const TpStillDocument* doc = TpSymmetryToolImpl::document();
    return doc != nullptr && doc->symmetryStopAtCenter();
}

}  // namespace

// Each record carries the current sector count, lock and visibility next to the one setting named
// by actionType. The new value is the opposite of the current setting, not of the button's checked
// state: with Y symmetry on, a click on kY submits ySymmetry = false.
void TpSymmetryOptionsController::buttonClicked(int32_t itemId) {
    const Symmetry& s = shared();
    TpSymmetryRecord r;
    r.sectors = m_tool.sectorPreference();
    r.locked = m_tool.isLocked();
    r.visible = m_tool.isLinesVisible();
    switch (itemId) {
    case kY:
        r.actionType = TpSymmetryRecord::kYSymmetry;
        r.ySymmetry = !s.IsSymmetryY();
        break;
    case kX:
        r.actionType = TpSymmetryRecord::kXSymmetry;
        r.xSymmetry = !s.IsSymmetryX();
        break;
    case kFree:
        r.actionType = TpSymmetryRecord::kFree;
        r.free = !s.IsFree();
        break;
    case kRadial:
        r.actionType = TpSymmetryRecord::kRadial;
        r.radial = !s.IsRadial();
        // The regulator follows the requested radial state at once, before the record is
        // submitted.
        if (m_sectors != nullptr) {
            m_sectors->setEnabled(r.radial);
        }
        break;
    case kStopAtCenter:
        r.actionType = TpSymmetryRecord::kStopAtCenter;
        // The document test is needed because stopAtCenterPreference answers false without a
        // document, and negating that alone would submit true.
        r.stopAtCenter = TpSymmetryToolImpl::document() != nullptr && !stopAtCenterPreference();
        break;
    case kLock:
        r.actionType = TpSymmetryRecord::kLocked;
        r.locked = !m_tool.isLocked();
        break;
    case kShow:
        r.actionType = TpSymmetryRecord::kVisible;
        r.visible = !m_tool.isLinesVisible();
        break;
    default:
        // An unknown id submits nothing, and neither does kSectors, which is a regulator and
        // reports through the two methods below.
        return;
    }
    TpSymmetryToolImpl::submit(r);
}

void TpSymmetryOptionsController::regulatorChanged(int32_t itemId, int32_t value) {
    if (itemId != kSectors) {
        return;
    }
    TpSymmetryRecord r;
    r.actionType = TpSymmetryRecord::kSectors;
    // The value is passed on as it arrives; TpSymmetryToolImpl::setSectors clamps its own
    // argument.
    r.sectors = value;
    r.locked = m_tool.isLocked();
    r.visible = m_tool.isLinesVisible();
    TpSymmetryToolImpl::submit(r);
}

void TpSymmetryOptionsController::regulatorCommitted(int32_t itemId) {
    if (itemId != kSectors) {
        return;
    }
    TpSymmetryRecord r;
    r.actionType = TpSymmetryRecord::kSectorsCommitted;
    // A commit brings no value with it, so the count comes from the tool.
    r.sectors = m_tool.sectorPreference();
    r.locked = m_tool.isLocked();
    r.visible = m_tool.isLinesVisible();
    TpSymmetryToolImpl::submit(r);
}

// Drops the item pointers without deleting anything. Later refreshes then skip the missing items
// instead of touching ones the panel no longer has.
void TpSymmetryOptionsController::panelCleared() {
    for (TpToolOptionButton*& b : m_modes) {
        b = nullptr;
    }
    for (TpToolOptionButton*& b : m_toggles) {
        b = nullptr;
    }
    m_sectors = nullptr;
}

void TpSymmetryOptionsController::preferencesReset(int32_t mask) {
    // Bit 8 is the same one TpSymmetryToolImpl::resetPreferences tests before it forwards its
    // flags here.
    if ((mask & 8) != 0) {
        refreshOptions();
    }
}

void TpSymmetryOptionsController::buildOptions() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    if (panel == nullptr) {
        return;
    }
    panel->hidePane();
    // Clearing comes before any item is added, so the pointers stored below belong to the new
    // content.
    panel->clear();
    panel->setDelegate(this);
    const Symmetry& s = shared();
    // The ids kY to kRadial double as indexes into m_modes, so they must stay 0 to 3.
    m_modes[kY] = panel->addToggleButton(kY, commandTooltip(607, u"Symmetry Y (Y)"), "tool_ysymmetry.png",
                                         s.IsSymmetryY(), -1, "bk_tool_active.png");
    m_modes[kX] = panel->addToggleButton(kX, commandTooltip(606, u"Symmetry X (X)"), "tool_xsymmetry.png",
                                         s.IsSymmetryX(), -1, "bk_tool_active.png");
    m_modes[kFree] = panel->addToggleButton(kFree, commandTooltip(2031, u"Free Symmetry"), "tool_free_symmetry.png",
                                            s.IsFree(), -1, "bk_tool_active.png");
    panel->addSeparator();
    m_modes[kRadial] = panel->addToggleButton(kRadial, commandTooltip(2030, u"Radial Symmetry"),
                                              "tool_radial_symmetry.png", s.IsRadial(), -1, "bk_tool_active.png");
    m_sectors = panel->addRegulator(kSectors, "Sectors", localized(u"Sectors: 2~16"));
    if (m_sectors != nullptr) {
        m_sectors->setRange(TpSymmetryToolImpl::kMaxSectors, TpSymmetryToolImpl::kMinSectors);
        m_sectors->setValue(m_tool.sectorPreference());
        m_sectors->setEnabled(true);
    }
    panel->addSeparator();
    // Two-image toggles: the on image, and the off image in place of the pressed one.
    m_toggles[0] = panel->addToggleButton(kStopAtCenter, localized(u"Extend/Stop strokes at center line"),
                                          "Symmetry_stopCenter_on.png", stopAtCenterPreference(), -1,
                                          "Symmetry_stopCenter_off.png");
    m_toggles[1] = panel->addToggleButton(kLock, localized(u"Lock/Unlock symmetry lines"), "tool_lock_on.png",
                                          m_tool.isLocked(), -1, "tool_lock_off.png");
    m_toggles[2] = panel->addToggleButton(kShow, localized(u"Show/Hide symmetry lines"), "tool_show_on.png",
                                          m_tool.isLinesVisible(), -1, "tool_show_off.png");
    panel->showPane();
}

void TpSymmetryOptionsController::refreshOptions() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    if (panel == nullptr || panel->delegate() != this) {
        return;
    }
    const Symmetry& s = shared();
    // The order must match the item ids, since on[i] is applied to m_modes[i].
    const bool on[4] = {s.IsSymmetryY(), s.IsSymmetryX(), s.IsFree(), s.IsRadial()};
    for (int i = 0; i < 4; ++i) {
        if (m_modes[i] != nullptr) {
            m_modes[i]->setChecked(on[i]);
        }
    }
    if (m_sectors != nullptr) {
        m_sectors->setValue(m_tool.sectorPreference());
        m_sectors->setEnabled(s.IsRadial());
    }
}

void TpSymmetryOptionsController::clearOptions() {
    TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
    if (panel == nullptr) {
        return;
    }
    panel->hidePane();
    panel->clear();
    // The delegate is dropped last, so this object still holds that role while the panel is
    // cleared.
    panel->setDelegate(nullptr);
}
