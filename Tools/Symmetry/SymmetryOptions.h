#pragma once
// TpSymmetryOptionsController: the symmetry tool's options bar. Y, X, free and radial toggles, the sector
// regulator, and the stop-at-centre, lock and show toggles; every click becomes a performed symmetry
// action, so the bar's changes are recorded like the handles'.
//
// Main thread only.

#include <cstdint>

#include "Tools/Framework/ToolOptionsPanel.h"

class TpSymmetryToolImpl;

class TpSymmetryOptionsController : public IToolOptionsPanelDelegate {
public:
    // The bar's item ids.
    enum Item {
        kY = 0,
        kX = 1,
        kFree = 2,
        kRadial = 3,
        kSectors = 4,
        kStopAtCenter = 5,
        kLock = 6,
        kShow = 7,
    };

    explicit TpSymmetryOptionsController(TpSymmetryToolImpl& tool) : m_tool(tool) {}

    void buttonClicked(int32_t itemId) override;
    void regulatorChanged(int32_t itemId, int32_t value) override;
    void regulatorCommitted(int32_t itemId) override;
    void panelCleared() override;
    void preferencesReset(int32_t mask) override;

    // Hides and clears the bar, becomes its delegate, adds the items and shows it.
    void buildOptions();
    // The items follow the shared settings, only while this is the bar's delegate.
    void refreshOptions();
    // Hides and clears the bar and leaves it without a delegate.
    void clearOptions();

private:
    TpSymmetryToolImpl& m_tool;
    TpToolOptionButton* m_modes[4] = {nullptr, nullptr, nullptr, nullptr};
    TpToolOptionButton* m_toggles[3] = {nullptr, nullptr, nullptr};
    IToolOptionRegulator* m_sectors = nullptr;
};
