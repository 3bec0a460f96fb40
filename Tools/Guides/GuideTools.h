#pragma once
// TpGuideTools (tool 34, "GuideTool"): one tool-pane entry for the ruler, the curve ruler, the ellipse and
// the French curve, of which one is the selected guide. It drives the tool manager's own guide tools by
// id, so a recorded show of a guide and the selector reach the same instance. Its options bar holds one
// toggle per guide.
//
// Main thread only.

#include <cstdint>

#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/ToolCommandServices.h"
#include "Tools/Framework/ToolOptionsPanel.h"

class TpGuideTools;

class TpGuideOptionsController : public IToolOptionsPanelDelegate {
public:
    explicit TpGuideOptionsController(TpGuideTools& tools) : m_tools(tools) {}
    void buttonClicked(int32_t itemId) override;
    // Clears the bar, becomes its delegate, adds the four toggles (the selected one on) and opens it.
    void fillOptions();
    void clearOptions();
    void showOptionsBar(bool show);

private:
    TpGuideTools& m_tools;
};

class TpGuideTools : public TpTool, public TpGuideSelection {
public:
    // Ruler 11, curve ruler 35, ellipse 12, French curve 20.
    static constexpr int32_t kGuideIds[4] = {11, 35, 12, 20};

    explicit TpGuideTools(omToolManager* manager);
    ~TpGuideTools() override;

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    int32_t id() const override { return 34; }
    const char* name() const override { return "GuideTool"; }
    omString::IString modeIndicatorImage() const override;

    // Switches to the guide and shows it; an unforced choice of the selected guide changes nothing.
    void selectGuide(int32_t index, bool force);
    void selectGuideForced(int32_t index) override { selectGuide(index, true); }
    int32_t selectedGuideIndex() const { return m_selected; }
    omTool* selectedGuide() const;
    TpGuideOptionsController& options() { return m_options; }

private:
    TpGuideOptionsController m_options;
    int32_t m_selected = 0;
};
