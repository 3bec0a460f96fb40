#pragma once
// TpSelectOptionsController: the tool options bar of the selection tool. It fills the bar while the tool
// is current and turns clicks and value changes into the tool's recorded operations. Owned by the tool.

#include <cstdint>

#include "Tools/Framework/ToolOptionsPanel.h"

class TpSelectNew;

class TpSelectOptionsController : public IToolOptionsPanelDelegate {
public:
    // Item ids the bar reports back.
    enum Item : int32_t {
        kRectangle = 0,
        kOval = 1,
        kLasso = 2,
        kPolyline = 3,
        kMagicWand = 4,
        kEntireLayer = 5,
        kReplace = 6,
        kAdd = 7,
        kRemove = 8,
        kTolerance = 9,
        kSampleAllLayers = 10,
        kInvert = 11,
        kDeselect = 12,
        kDrawOutline = 13,
    };

    explicit TpSelectOptionsController(TpSelectNew* tool) : m_tool(tool) {}
    ~TpSelectOptionsController() override;

    void buttonClicked(int32_t itemId) override;
    void regulatorChanged(int32_t itemId, int32_t value) override;
    void panelCleared() override { forgetItems(); }

    void buildBar();
    void clearBar();
    void showCombineMode(int32_t mode);
    void showShapeMode(int32_t mode);
    void updateShapeButtons();
    void updateEnabledState();

    IToolOptionRegulator* toleranceRegulator() const { return m_tolerance; }

private:
    void forgetItems();
    static bool quickTransformActive();

    TpSelectNew* m_tool;
    IToolOptionRegulator* m_tolerance = nullptr;
    TpToolOptionButton* m_invert = nullptr;
    TpToolOptionButton* m_deselect = nullptr;
    TpToolOptionButton* m_drawOutline = nullptr;
    TpToolOptionButton* m_shapes[6] = {};
    TpToolOptionButton* m_combine[3] = {};
    TpToolOptionButton* m_sampleAll = nullptr;
};
