/*
 * Swaps a guide's full picture for its outline and back, on the overlay view and in m_shownImage,
 * and undoes the swap when a snapped stroke ends.
 */
#include "Tools/Guides/SnapGuideTool.h"

#include "Canvas/Render/LayerStackView.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Guides/GuideToolViews.h"

void TpPictureGuideTool::setOutlineOnly(bool on) {
    TpLSVBase* view = guideview::overlayView();
    const auto showPicture = [&](const om::RefPtr<ilImage>& picture) {
        // Does nothing before the guide has a picture. m_shownImage changes last, because the view
        // finds the old overlay through it.
        if (picture != nullptr && m_guideImage != nullptr && m_shownImage != picture) {
            if (view != nullptr && m_shownImage != nullptr) {
                view->replaceOverlayImage(m_shownImage.get(), picture.get(), false);
            }
            m_shownImage = picture;
        }
    };
    if (on) {
        if (m_outlineImage == nullptr) {
            m_outlineImage = outlinePicture();
        }
        showPicture(m_outlineImage);
    } else {
        showPicture(m_guideImage);
        // With the outline dropped, the next switch asks for a new one that fits the guide's shape
        // by then.
        m_outlineImage = nullptr;
    }
    m_outlineOnly = on;
}

void TpPictureGuideTool::redraw() {
    PaintManager& pm = PaintManager::Instance();
    if (pm.IsInProxyMode(PaintManager::kCurrent)) {
        pm.ExitProxyMode(PaintManager::kCurrent);
    }
    TpToolViewServices::current().redrawCanvas();
}

bool TpPictureGuideTool::restoreAfterSnappedStroke() {
    if (!isPaintingStroke()) {
        return false;
    }
    endBrushStroke();
    // The brush stroke has ended by now even if the answer is false.
    if (!m_outlineOnly) {
        return false;
    }
    handleSet().setVisible(true);
    setOutlineOnly(false);
    if (TpLSVBase* view = guideview::overlayView(); view != nullptr && m_shownImage != nullptr) {
        view->setOverlayOpacity(m_shownImage.get(), 1.0f, false);
    }
    redraw();
    return true;
}
