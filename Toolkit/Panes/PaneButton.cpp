#include "Toolkit/Panes/PaneButton.h"

#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PaneScrolling.h"

namespace {

omString::CString suffixed(const omString::CString& name, const char* suffix) {
    omString::CString result(name);
    result += suffix;
    return result;
}

}  // namespace

// ---- TpButton ------------------------------------------------------------------------------------------------

TpButton::TpButton(std::int32_t id, const omString::CString& name, TpPane* owner)
    : omUI::WindowLayoutItem(name), m_id(id), m_rep(new TpPaneItemBlendingRep(name)), m_owner(owner) {
    m_rep->setState(0);
    setRep(m_rep.get());
}

TpButton::~TpButton() = default;

omUI::GenericLayoutItemRep* TpButton::currentRep() {
    return m_rep.get();
}

void TpButton::setImages(const omString::IString& normal, const omString::IString& over,
                         const omString::IString& pressed) {
    m_rep->setImageNames(normal, over, pressed);
}

void TpButton::setEnabled(bool enabled) {
    if (enabled) {
        m_stateBits &= ~kDisabledBit;
    } else {
        m_stateBits |= kDisabledBit;
    }
    updateState(0);
}

void TpButton::setDown(bool down) {
    if (down) {
        m_stateBits |= kDownBit;
    } else {
        m_stateBits &= ~kDownBit;
    }
    updateState(0);
}

void TpButton::updateState(std::int32_t requested) {
    std::int32_t state = requested;
    if (!isEnabled()) {
        state = 3;
    } else if (isDown()) {
        state = 2;
    }
    omUI::GenericLayoutItemRep* rep = currentRep();
    if (rep != nullptr && rep->state() != state) {
        rep->setState(state);
        redrawSelf();
    }
}

void TpButton::redrawSelf() {
    if (m_owner != nullptr) {
        m_owner->redrawItem(this, true, false);
    }
}

bool TpButton::preVisitCustom(omUI::IWindowCustomVisitContext& context) {
    if (isItemRepResetContext(context)) {
        resetExtraReps();
    }
    return false;
}

bool TpButton::handleMouse(omUI::MouseEvent& event) {
    const bool over = findItemAt(event) == this;
    if (over && !isEnabled()) {
        return true;
    }
    updateState(over ? 1 : 0);
    if (event.pressButton() == omUI::kLeftButton && event.isInitialPress()) {
        if (!over) {
            return false;
        }
        updateState(2);
        m_stateBits |= kPressedBit;
        return true;
    }
    if (!event.isButtonRelease()) {
        return over;
    }
    if (event.clickCount() == 2) {
        onDoubleClicked();
        doubleClickedCallbacks.emitUInt(std::uint32_t(m_id));
        updateState(0);
        m_stateBits &= ~kPressedBit;
    } else if ((m_stateBits & kPressedBit) == 0 || !over) {
        updateState(0);
        m_stateBits &= ~kPressedBit;
    } else {
        onClicked();
        updateState(0);
        redrawSelf();
        m_stateBits &= ~kPressedBit;
        clickedCallbacks.emitUInt(std::uint32_t(m_id));
    }
    return over;
}

// ---- TpToggleButton ------------------------------------------------------------------------------------------

TpToggleButton::TpToggleButton(std::int32_t id, const omString::CString& name, TpPane* owner)
    : TpButton(id, name, owner) {}

TpToggleButton::~TpToggleButton() = default;

omUI::GenericLayoutItemRep* TpToggleButton::currentRep() {
    if (m_singleRep) {
        return TpButton::currentRep();
    }
    return m_checked ? m_onRep.get() : m_offRep.get();
}

bool TpToggleButton::resetExtraReps() {
    if (m_singleRep) {
        return false;
    }
    if (m_onRep) {
        m_onRep->resetImages();
    }
    if (m_offRep) {
        m_offRep->resetImages();
    }
    return true;
}

void TpToggleButton::installCheckRep() {
    setRep(m_checked ? m_onRep.get() : m_offRep.get());
}

void TpToggleButton::setChecked(bool checked) {
    if (checked != m_checked) {
        m_checked = checked;
        if (m_singleRep) {
            setDown(checked);
        } else {
            if (!checked && m_onRep) {
                m_onRep->setState(0);
            }
            installCheckRep();
            if (m_downWhenChecked) {
                setDown(checked);
            }
        }
    }
    if (!m_checkedLabel.isEmpty() && !m_uncheckedLabel.isEmpty()) {
        setLabel(checked ? m_checkedLabel : m_uncheckedLabel);
        if (owner() != nullptr && owner()->hasImplementation()) {
            owner()->updateToolTips();
        }
    }
}

void TpToggleButton::setLabels(const omString::IString& checkedLabel, const omString::IString& uncheckedLabel) {
    m_checkedLabel = checkedLabel;
    m_uncheckedLabel = uncheckedLabel;
}

void TpToggleButton::setOnOffImages(const omString::IString& onNormal, const omString::IString& offNormal,
                                    const omString::IString& over, const omString::IString& pressed) {
    m_singleRep = false;
    m_downWhenChecked = true;
    auto* on = new TpPaneItemBlendingRep(suffixed(name(), "_on"));
    auto* off = new TpPaneItemBlendingRep(suffixed(name(), "_off"));
    on->setImageNames(onNormal, over, pressed);
    off->setImageNames(offNormal, over, pressed);
    m_onRep = on;
    m_offRep = off;
    installCheckRep();
}

void TpToggleButton::setOnOffImages(const omString::IString& on, const omString::IString& off,
                                    const omString::IString& overAndPressed) {
    setOnOffImages(on, off, overAndPressed, overAndPressed);
    m_downWhenChecked = false;
}

void TpToggleButton::setOnOffItemImages(const omString::IString& onNormal, const omString::IString& onOver,
                                        const omString::IString& offNormal, const omString::IString& offOver) {
    m_singleRep = false;
    m_onRep = new TpPaneGenericItemRep(suffixed(name(), "_on"), onNormal, onOver, onNormal, onNormal);
    m_offRep = new TpPaneGenericItemRep(suffixed(name(), "_off"), offNormal, offOver, offNormal, offNormal);
    installCheckRep();
}
