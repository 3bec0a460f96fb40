/*
 * Feeds the adjustment controller's current values to the image library's preview engine and
 * stores the pictures the engine hands back. The constructor finds the layer stack, and for a
 * flipbook the frame composited with it, then builds the engine with this object as its delegate.
 * After that, update() pushes fresh settings, while setViewImage() and viewImage() write and read
 * the picture held in m_viewerParms. The controller is kept as a plain pointer, so it must outlive
 * the generator.
 */
#include "UI/Dialogs/Document/ImageColorPreview.h"

#include <utility>

#include "Canvas/Render/ViewerParms.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Documents/FlipbookDocument.h"
#include "UI/Dialogs/Document/ImageColorController.h"

// The engine gets the raw pointer of m_viewerParms, so that object is made in the initializer
// list, before the engine.
TpImageColorPreviewGenerator::TpImageColorPreviewGenerator(int32_t width, int32_t height, int32_t viewIndex,
                                                           TpImageColorController* controller)
    : m_controller(controller), m_viewerParms(std::make_unique<ViewerParms>()), m_viewIndex(viewIndex) {
    int32_t stack = PaintManager::Instance().GetCurrentLayerStackIndex();
    om::RefPtr<ilImage> overlay, backdrop;
    if (TpPindleDocument* document = slotDocument(currentDocumentSlot())) {
        if (auto* still = dynamic_cast<TpStillDocument*>(document))
            stack = still->layerStackIndex();
        // A flipbook's frame is previewed over the background frame, the background frame under the
        // frame shown at the current frame number.
        if (auto* book = dynamic_cast<TpFlipbookDocument*>(document)) {
            // Exactly one of the two images is set for a flipbook; for a still document both stay
            // null.
            if (stack == book->keyframeLayerStack())
                backdrop = book->backgroundFrameCompositeImage();
            else
                overlay = book->keyframeCompositeImage();
        }
    }
    m_engine = om::RefPtr<ImageAdjustPreviewGenerator>(new ImageAdjustPreviewGenerator(
        width, height, m_viewerParms.get(), stack, this, std::move(overlay), std::move(backdrop)));
}

TpImageColorPreviewGenerator::~TpImageColorPreviewGenerator() {
    // The engine goes first: in reduced mode it deletes its stack, whose view holds our parameters' image.
    m_engine = nullptr;
}

ImageAdjustPreviewGenerator::PreviewSettings TpImageColorPreviewGenerator::settings() const {
    ImageAdjustPreviewGenerator::PreviewSettings s;
    TpImageColorController& c = *m_controller;
    s.kind = c.type;
    s.preview = c.isPreviewChecked();
    s.showAll = c.isShowAllChecked();
    s.applyHueToGray = c.isGrayChecked();
    // Every parameter is read, whatever the type; actionValues then picks and scales the three
    // that c.type uses.
    float values[TpImageColorController::kParameterCount];
    for (int32_t p = 0; p < TpImageColorController::kParameterCount; ++p)
        values[p] = c.parameterValue(p);
    float three[3];
    // The engine inverts the hue itself, as the action does: it gets the scaled values the action gets.
    TpImageColorController::actionValues(c.type, values, three);
    s.value1 = three[0];
    s.value2 = three[1];
    s.value3 = three[2];
    return s;
}

void TpImageColorPreviewGenerator::update() {
    if (m_engine)
        m_engine->update(settings());
}

void TpImageColorPreviewGenerator::resize(int32_t width, int32_t height) {
    if (m_engine)
        m_engine->resize(width, height);
}

void TpImageColorPreviewGenerator::reloadSource() {
    if (m_engine)
        m_engine->refreshSnapshots();
}

// A null viewParams drops the picture. Otherwise the reference stored here keeps the image alive
// until the next one replaces it.
void TpImageColorPreviewGenerator::setViewImage(void* viewParams, om::RefPtr<ilKVMemoryImg> image) {
    if (auto* parms = static_cast<ViewerParms*>(viewParams))
        parms->displayImage = om::RefPtr<ilImage>(image.get());
}

om::RefPtr<ilImage> TpImageColorPreviewGenerator::viewImage(void* viewParams) {
    auto* parms = static_cast<ViewerParms*>(viewParams);
    return parms != nullptr ? parms->displayImage : om::RefPtr<ilImage>();
}

// Returned by reference so that the installer can assign to it. Until then the std::function is
// empty and must be tested before it is called.
TpImageColorPreviewMaker& imageColorPreviewMaker() {
    static TpImageColorPreviewMaker maker;
    return maker;
}
