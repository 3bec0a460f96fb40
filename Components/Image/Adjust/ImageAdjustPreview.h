#pragma once
// The pane-sized picture of the Image Color dialog: the current layer (or the whole picture) with the
// adjustment its sliders describe. The generator keeps snapshots of the pixels it needs and the cached
// colour analysis, so that each update only adjusts and composes pixels at preview size. Documents larger
// than 800 pixels a side, or whose layers need the whole stack to be drawn right (a floating layer, groups
// with their own blend mode), are previewed through a reduced copy of the stack that the paint manager
// makes and the dialog renders; the others are drawn directly from the document's snapshots.
//
// Everything above the image library is reached through the installed ImageAdjustPreviewHost; the dialog
// side is the delegate. Main thread only.

#include <cstdint>

#include "Base/ReferenceCount.h"

class ColorAdjustAnalysis;
class ilImage;
class ilKVMemoryImg;
class ilSmartImage;

class ImageAdjustPreviewGeneratorDelegate {
public:
    virtual ~ImageAdjustPreviewGeneratorDelegate() = default;
    // Stores the image in the view parameters' image slot; the delegate takes over the reference.
    virtual void setViewImage(void* viewParams, om::RefPtr<ilKVMemoryImg> image) = 0;
    // The image in that slot: the rendered reduced document.
    virtual om::RefPtr<ilImage> viewImage(void* viewParams) = 0;
    // The layer stack whose current layer displays the preview.
    virtual int32_t targetStackIndex() = 0;
};

class ImageAdjustPreviewGenerator : public om::ReferenceCount {
public:
    // The settings of one update, filled by the dialog.
    struct PreviewSettings {
        int32_t kind = 0;  // 0 Brightness/Contrast, 1 Hue/Saturation, 2 Color Balance
        bool preview = true;
        bool showAll = false;  // compose the adjusted layer with the other layers
        bool applyHueToGray = false;
        // Brightness, contrast; hue, saturation, lightness; cyan-red, magenta-green, yellow-blue.
        float value1 = 0.0f, value2 = 0.0f, value3 = 0.0f;
    };
    static constexpr int32_t kReducedSide = 800;

    // Takes over the two optional images (move the caller's holders in). viewParams and the delegate are not
    // owned and outlive the generator.
    ImageAdjustPreviewGenerator(int32_t viewWidth, int32_t viewHeight, void* viewParams, int32_t stackIndex,
                                ImageAdjustPreviewGeneratorDelegate* delegate, om::RefPtr<ilImage> overlay,
                                om::RefPtr<ilImage> backdrop);
    // In reduced mode the original stack becomes current again and the reduced copy is deleted.
    ~ImageAdjustPreviewGenerator() override;

    // Recomputes the preview and hands it to the delegate's target stack.
    void update(const PreviewSettings& settings);
    // A new pane size; only a change of size drops the analysis cache.
    void resize(int32_t viewWidth, int32_t viewHeight);
    // Retakes the snapshots and drops the analysis cache.
    void refreshSnapshots();

    bool isReduced() const { return previewStackIndex != -1; }
    float getPreviewScale() const { return previewScale; }
    int32_t getStackIndex() const { return stackIndex; }
    int32_t getPreviewStackIndex() const { return previewStackIndex; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    // The pane-sized picture handed to the target: the composition when one was made, else the preview.
    ilKVMemoryImg* getPreviewImage() const { return previewImage.get(); }
    ilKVMemoryImg* getComposedImage() const { return composedImage.get(); }
    const ColorAdjustAnalysis* getAnalysisCache() const { return analysisCache; }

private:
    void fit();
    void releaseAnalysis();
    bool stackExists() const;
    void applyAdjustment(const PreviewSettings& settings, ilKVMemoryImg* image);
    void compose(ilKVMemoryImg* adjusted);
    void composeDirect(ilKVMemoryImg* adjusted);
    void composeReduced(ilKVMemoryImg* adjusted);
    // The adjusted image into the current layer of the reduced stack.
    void putIntoReducedStack(ilKVMemoryImg* adjusted);
    // A canvas-sized image sampled into a new pane-sized one, the canvas centred as the fit places it.
    om::RefPtr<ilKVMemoryImg> sampleToPane(ilImage* source) const;

    int32_t viewWidth = 0, viewHeight = 0;
    int32_t offsetX = 0, offsetY = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool aboveCompositeInUse = false;
    om::RefPtr<ilKVMemoryImg> previewImage;
    om::RefPtr<ilKVMemoryImg> composedImage;
    om::RefPtr<ilSmartImage> layerSnapshot;
    om::RefPtr<ilSmartImage> sourceSnapshot;
    om::RefPtr<ilImage> aboveSource;
    om::RefPtr<ilKVMemoryImg> aboveScaled;
    om::RefPtr<ilImage> belowSource;
    om::RefPtr<ilKVMemoryImg> belowScaled;
    ColorAdjustAnalysis* analysisCache = nullptr;  // the slot's own reference
    int32_t canvasWidth = 0, canvasHeight = 0;
    int32_t stackIndex = -1;
    float previewScale = 1.0f;
    int32_t previewStackIndex = -1;
    int32_t originalStackIndex = -1;
    om::RefPtr<ilKVMemoryImg> fullCopy;
    om::RefPtr<ilImage> backdropImage;
    om::RefPtr<ilImage> overlayImage;
    void* viewParams = nullptr;
    ImageAdjustPreviewGeneratorDelegate* delegate = nullptr;
};
