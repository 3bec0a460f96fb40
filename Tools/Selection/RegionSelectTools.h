#pragma once
// The three older region tools on TpSelectImpl: the rectangle selection (tool 2, "SelectTool") and the
// lasso selection (tool 6, "LassoTool") lift the selected pixels into the floating layer as the pen is
// released; the rectangle crop (tool 14, "CropTool") keeps an outline and shows a crop button at the
// rectangle's top-right corner that crops the canvas to it. Main thread only.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Tools/Selection/RegionSelect.h"

class ilImage;

class TpRectSelect : public TpSelectImpl {
public:
    using TpSelectImpl::TpSelectImpl;
    int32_t id() const override { return 2; }
    const char* name() const override { return "SelectTool"; }

protected:
    TpSelectActionBase* createAction() override { return new TpSelectAction(true); }
    bool extractSelection(om::RefPtr<ilImage>& image, int32_t& x, int32_t& y) override;
    void clearSelectedArea() override;
    void addPoint(float viewX, float viewY) override;
    // Exactly the region's pixels: the rectangle lifts its region whole.
    std::vector<uint8_t> outlineCoverage(const ilTile& box) const override;
    // The region's pixels of the whole current layer, unmasked.
    virtual om::RefPtr<ilImage> copySelectedPixels(int32_t& x, int32_t& y);
};

class TpLassoSelect : public TpSelectImpl {
public:
    static constexpr int32_t kPointLimit = 16382;
    using TpSelectImpl::TpSelectImpl;
    int32_t id() const override { return 6; }
    const char* name() const override { return "LassoTool"; }

protected:
    TpSelectActionBase* createAction() override { return new TpLassoAction(true); }
    bool extractSelection(om::RefPtr<ilImage>& image, int32_t& x, int32_t& y) override;
    void clearSelectedArea() override;
    void addPoint(float viewX, float viewY) override;
    // The layer's pixels inside the polygon; the region shrinks to them.
    virtual om::RefPtr<ilImage> copySelectedPixels(int32_t& x, int32_t& y);
};

class TpRectCrop : public TpRectSelect {
public:
    using TpRectSelect::TpRectSelect;
    int32_t id() const override { return 14; }
    const char* name() const override { return "CropTool"; }
    bool activate() override;
    bool deactivate() override;
    using TpSelectImpl::updateCursor;
    void updateCursor(float x, float y) override;
    void penDown(float x, float y) override;
    void penUp(float x, float y) override;
    void updateOverlays() override;
    bool hitsButton(float x, float y) const override;

    // State 2 or 3 with a positive size.
    bool hasCropRect() const;
    void cropNow();
    void loadButtonImages();
    bool isButtonHover() const { return m_buttonHover != 0; }
    void buttonPosition(int32_t& x, int32_t& y) const { x = m_buttonPos[0], y = m_buttonPos[1]; }
    // The opacities of the normal and hover button overlays (0 while not shown).
    float buttonOpacity() const { return m_buttonShown ? (m_buttonHover != 0 ? 0.0f : 1.0f) : 0.0f; }
    float buttonHoverOpacity() const { return m_buttonShown ? (m_buttonHover != 0 ? 1.0f : 0.0f) : 0.0f; }
    // Sets the hover state from a view position (the cursor step of the tool).
    void updateHover(float x, float y);

    using TpSelectImpl::penDown;
    using TpSelectImpl::penUp;

protected:
    TpSelectActionBase* createAction() override { return new TpCropAction(true); }
    void onViewChanged() override { updateOverlays(); }

private:
    void removeButtonOverlays();
    om::RefPtr<ilImage> m_buttonImage, m_buttonHoverImage;
    int32_t m_buttonPos[2] = {0, 0};
    int32_t m_buttonSize[2] = {0, 0};
    uint8_t m_buttonHover = 0;
    bool m_buttonShown = false;
    bool m_overlaysAdded = false;
};

// Puts the three tools into the program's tool table and their actions into the action registry.
void installRegionSelectTools();
