#pragma once
// The live preview of the Image Color dialog. The generator feeds the image library's preview engine with
// the dialog's current values and takes its pictures back as the engine's delegate; the window that shows
// them is a paint-core window inside the dialog's owner-drawn item, which the program's window library
// makes (installed as the maker below). The engine decides what is drawn; these decide when it is made
// again and what it is told. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "Base/ReferenceCount.h"
#include "Image/Adjust/ImageAdjustPreview.h"
#include "native/Types.h"

class TpImageColorController;
class ViewerParms;

class TpImageColorPreviewGenerator : public ImageAdjustPreviewGeneratorDelegate {
public:
    // The engine over the open document's layer stack (a flipbook's frame composites with it); the
    // preview's pictures go to the current layer of the stack viewIndex.
    TpImageColorPreviewGenerator(int32_t width, int32_t height, int32_t viewIndex, TpImageColorController* controller);
    ~TpImageColorPreviewGenerator() override;
    TpImageColorPreviewGenerator(const TpImageColorPreviewGenerator&) = delete;
    TpImageColorPreviewGenerator& operator=(const TpImageColorPreviewGenerator&) = delete;

    // A new picture from the controller's values; nothing without an engine.
    void update();
    void resize(int32_t width, int32_t height);
    // Later pictures start from the document as it is now (after Apply).
    void reloadSource();

    // The settings update() hands to the engine.
    ImageAdjustPreviewGenerator::PreviewSettings settings() const;
    ImageAdjustPreviewGenerator* engine() const { return m_engine.get(); }

    void setViewImage(void* viewParams, om::RefPtr<ilKVMemoryImg> image) override;
    om::RefPtr<ilImage> viewImage(void* viewParams) override;
    int32_t targetStackIndex() override { return m_viewIndex; }

private:
    TpImageColorController* m_controller;
    std::unique_ptr<ViewerParms> m_viewerParms;
    int32_t m_viewIndex;
    om::RefPtr<ImageAdjustPreviewGenerator> m_engine;
};

// The preview window as the dialog holds it.
class TpImageColorPreviewWindow {
public:
    virtual ~TpImageColorPreviewWindow() = default;
    // A new picture now, painted before this returns.
    virtual void refresh() = 0;
    virtual void reloadSource() = 0;
};

// Makes the preview for the controller over the dialog's item and attaches it; null when it cannot.
using TpImageColorPreviewMaker = std::function<std::unique_ptr<TpImageColorPreviewWindow>(
    TpImageColorController* controller, native::HWND dialog, int32_t item)>;
// Installed by the program's window library; unset, the dialog shows no preview.
TpImageColorPreviewMaker& imageColorPreviewMaker();
