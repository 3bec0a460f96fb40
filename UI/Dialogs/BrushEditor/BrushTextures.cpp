// Shape and paper textures, icons, texture capture and the preview images of the brush editor.

#include "UI/Dialogs/BrushEditor/BrushTextures.h"

#include <algorithm>
#include <cmath>

#include "Brushes/Management/BrushImageChecks.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Platform/ImageFileManager.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorDialogView.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "UI/Dialogs/BrushEditor/PreviewGenerator.h"
#include "XML/MessageBox.h"

using omString::IString;

namespace {

// Both are in pixels. A picture whose larger side is 68 sits in the 80-pixel icon with (80 - 68) /
// 2 = 6 transparent pixels at either end of that side.
constexpr int32_t kIconSide = 80;
constexpr int32_t kIconPicture = 68;

TpBrushEditorServices& textureServices() { return TpBrushEditorServices::current(); }

// Depth 1 and four interleaved 8-bit channels. An image that reports an error or has no pixel
// memory is dropped and the answer is none, so callers test the result before they draw into it.
om::RefPtr<ilKVMemoryImg> newRGBAImage(int32_t width, int32_t height) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return nullptr;
    }
    return image;
}

// The image scaled by the factor in both directions. Each side is the scaled side rounded up, less a
// trace of rounding error, so that a side that scales to a whole number keeps it.
om::RefPtr<ilImage> scaledUniformly(ilImage* image, double factor) {
    // For 3000 x 2000 fitted to 1024 the factor is about 0.3413: the width comes out as 1024 and
    // the height, 682.67, as 683. Without the 1e-3 a product a hair above 1024 would round up to
    // 1025 and break the size limit. The lower bound of 1 keeps a very thin image from losing a
    // side altogether.
    const int32_t w = std::max(1, int32_t(std::ceil(image->getWidth() * factor - 1e-3)));
    const int32_t h = std::max(1, int32_t(std::ceil(image->getHeight() * factor - 1e-3)));
    return ilScaleImage(image, w, h);
}

// The image centred on transparent black in a width × height image.
om::RefPtr<ilImage> centredIn(ilImage* image, int32_t width, int32_t height) {
    // The picture goes into a new image, so the one passed in stays as it was.
    om::RefPtr<ilKVMemoryImg> result = newRGBAImage(width, height);
    if (!result) {
        return nullptr;
    }
    const int32_t w = image->getWidth(), h = image->getHeight();
    // The offsets are whole halves of the spare room: a 68 x 34 picture in 80 x 80 lands at (6,
    // 23). When the spare room is odd, the extra pixel falls on the right or at the bottom.
    image->copyTile(0, 0, 0, w, h, 1, result.get(), (width - w) / 2, (height - h) / 2, 0, nullptr, 0);
    return result;
}

// Shared by the capture messages below: a warning with a single OK button.
void warning(const char16_t* text) {
    textureServices().messageBox(brushEditorText(text), IString(), kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
}

}  // namespace

// ---- images ---------------------------------------------------------------------------------------------------

om::RefPtr<ilImage> loadImageFile(const IString& path) {
    om::RefPtr<ilImage> image;
    omImageFileManager* files = omImageFileManager::createInstance();
    int32_t width = 0, height = 0;
    // The size is asked for before the file is read, so a picture beyond the canvas limits is
    // refused without being decoded. An empty path ends in the same message as an unreadable file.
    if (files != nullptr && !path.isEmpty() && files->imageSize(path, -1, width, height) &&
        PaintManager::Instance().IsCanvasSizeAllowed(width, height)) {
        omImageFileDescriptor descriptor;
        descriptor.fileName = path;
        // The decoded image is tested again, because the first check only saw the size reported
        // for the file. Four channels are required here, which the later steps rely on when they
        // copy into four-channel images.
        if (files->readFlattened(descriptor) && descriptor.image != nullptr && descriptor.image->validate() == 0 &&
            descriptor.image->size.c == 4 &&
            PaintManager::Instance().IsCanvasSizeAllowed(descriptor.image->getWidth(), descriptor.image->getHeight())) {
            image = descriptor.image;
        }
    }
    if (!image) {
        // The path is put in place of %S by hand. If the text has no %S, it is shown as it stands,
        // without the path; otherwise the two characters of the marker are skipped and the rest
        // follows the path.
        IString text = brushEditorText(u"Couldn't open the file \"%S\".");
        const std::u16string units(text.c_str(), size_t(text.length()));
        const size_t at = units.find(u"%S");
        const std::u16string shown = at == std::u16string::npos
                                         ? units
                                         : units.substr(0, at) + std::u16string(path.c_str(), size_t(path.length())) +
                                               units.substr(at + 2);
        textureServices().messageBox(IString(shown.c_str()),
                              brushEditorText(u"This is not a valid image file, its format or its size is not "
                                              u"supported, or you may not have read permission for it."),
                              kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
    }
    return image;
}

om::RefPtr<ilImage> prepareTextureImage(ilImage* image, int32_t minimum, int32_t maximum, bool keepShape) {
    if (image == nullptr || image->validate() != 0) {
        return nullptr;
    }
    const int32_t w = image->getWidth(), h = image->getHeight();
    const auto inRange = [&](int32_t side) { return side >= minimum && side <= maximum; };
    // A square image already in range is returned as the same object, not a copy, so a caller that
    // changes the result changes its input too.
    if (inRange(w) && inRange(h) && w == h) {
        return om::RefPtr<ilImage>(image);
    }
    const int32_t larger = std::max(w, h);
    // The factor comes from the larger side in both cases. With limits 16 and 1024, 2048 x 1024
    // gets 0.5 and becomes 1024 x 512, while 8 x 4 gets 2 and becomes 16 x 8. An image with one
    // side below the minimum and the other in range keeps factor 1.
    double factor = 1.0;
    if (w > maximum || h > maximum) {
        factor = double(maximum) / larger;
    } else if (w < minimum && h < minimum) {
        factor = double(minimum) / larger;
    }
    om::RefPtr<ilImage> scaled(image);
    if (factor != 1.0) {
        scaled = scaledUniformly(image, factor);
        if (!scaled) {
            return nullptr;
        }
    }
    const int32_t sw = scaled->getWidth(), sh = scaled->getHeight();
    if (sw == sh) {
        return scaled;
    }
    // Continuing the example, 1024 x 512 becomes a 1024 x 1024 shape with 256 transparent rows
    // above and below. With keepShape the target has the scaled size itself, so nothing is added
    // and the result is just a separate four-channel image.
    const int32_t side = std::max(sw, sh);
    return keepShape ? centredIn(scaled.get(), sw, sh) : centredIn(scaled.get(), side, side);
}

om::RefPtr<ilImage> loadTextureImage(const IString& path, bool paper) {
    om::RefPtr<ilImage> image = loadImageFile(path);
    if (!image) {
        return nullptr;
    }
    // The lower limit for paper is 2 and for a shape 16. Only a shape is padded to a square; paper
    // keeps its proportions.
    return paper ? prepareTextureImage(image.get(), 2, 1024, true) : prepareTextureImage(image.get(), 16, 1024, false);
}

om::RefPtr<ilImage> makeBrushIconImage(const IString& path) {
    om::RefPtr<ilImage> image = loadImageFile(path);
    if (!image) {
        return nullptr;
    }
    const int32_t w = image->getWidth(), h = image->getHeight();
    // A picture is scaled unless its larger side is exactly 68. A 200 x 100 file gets 68 / 200 =
    // 0.34 and becomes 68 x 34; a 20 x 10 file is enlarged to the same size.
    if (w > kIconPicture || h > kIconPicture || (w < kIconPicture && h < kIconPicture)) {
        image = scaledUniformly(image.get(), double(kIconPicture) / std::max(w, h));
        if (!image) {
            return nullptr;
        }
    }
    // The larger side is 68 by now, so this step puts the picture into a new 80 x 80 image. The
    // mask is then blended into that copy and not into the image read from the file.
    if (image->getWidth() != kIconSide || image->getHeight() != kIconSide) {
        image = centredIn(image.get(), kIconSide, kIconSide);
        if (!image) {
            return nullptr;
        }
    }
    // The current resource manager may not exist yet; asking for the instance is meant to set it,
    // and the pointer is tested again afterwards.
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    if (omResourceManager* resources = omResourceManager::current) {
        om::RefPtr<ilImage> mask = resources->loadImage(IString(u"bk_brush_icon_mask@2x.png"), true);
        // Without the mask picture the icon is still returned, only uncut.
        if (mask) {
            om::RefPtr<ilKVMemoryImg> alpha = createAlphaMask(mask.get());
            blendImageInto(alpha.get(), image.get());
        }
    }
    return image;
}

bool isGrayOpaqueImage(ilImage* image) { return isGreyOpaque(image); }

void showCaptureLockedLayerMessage() {
    warning(u"Can't capture the brush because the current layer is locked or hidden.");
}

void showCaptureEmptyAreaMessage() { warning(u"Can't complete the capture command because the selected area is empty."); }

// Kinds outside the listed cases, 1 among them, show nothing.
void showCaptureModeMessage(int32_t kind) {
    switch (kind) {
    case 0: warning(u"Please quit the capture mode before you switch to the other brush."); break;
    case 2: warning(u"Please quit the capture mode before you reset the current brush."); break;
    case 3: warning(u"Please quit the capture mode before you export the current brush."); break;
    case 4: warning(u"Please quit the capture mode."); break;
    default: break;
    }
}

// ---- the controller's textures -----------------------------------------------------------------------------------

void TpQBrushEditorDialogController::textureChanged(bool updateShape, bool parametersChanged, bool fromNewImage) {
    if (!m_editedBrush) {
        return;
    }
    if (updateShape) {
        updateShapePreview();
    }
    // When the brush takes its icon from the texture, a new texture is a new icon as well, so the
    // icon bit joins the change and the icon is shown again below.
    const bool iconFromTexture = m_editedBrush->getUseTextureIcon();
    const int32_t what = kBrushChangeShapeTexture | (parametersChanged ? kBrushChangeParameters : 0) |
                         (iconFromTexture ? kBrushChangeIcon : 0);
    // A newly stored image is saved at once, before the textures no brush uses are purged.
    commitChange(true, true, what, !fromNewImage);
    if (fromNewImage) {
        textureServices().purgeUnusedTextures();
    }
    // refreshEditor takes the place of the single icon and preview updates that follow, hence the
    // early return.
    if (parametersChanged) {
        refreshEditor(false);
        return;
    }
    if (iconFromTexture) {
        showBrushIcon(m_editedCommand);
    }
    refreshPreview();
}

void TpQBrushEditorDialogController::setShapeTexture(const IString& name, bool fromNewImage) {
    // Choosing the texture the brush already has changes nothing, so there is no commit and no
    // redraw.
    if (!m_editedBrush || name == m_editedBrush->textureName()) {
        return;
    }
    m_editedBrush->setTextureName(name);
    textureChanged(true, false, fromNewImage);
}

void TpQBrushEditorDialogController::setPaperTexture(const IString& name, bool fromNewImage) {
    if (!m_editedBrush || name == m_editedBrush->paperTextureName()) {
        return;
    }
    m_editedBrush->setPaperTexture(name);
    updatePaperTexturePreview();
    // The commit has to come before the purge, as for a shape: the image just added counts as used
    // only once the brush that names it is saved.
    commitChange(true, true, kBrushChangePaperTexture, !fromNewImage);
    if (fromNewImage) {
        textureServices().purgeUnusedTextures();
    }
    refreshPreview();
}

// The type is a brush parameter and not an image, so the shape preview is left alone and nothing
// is purged, but the editor is refreshed.
void TpQBrushEditorDialogController::setTextureType(int32_t type) {
    if (!m_editedBrush || type == m_editedBrush->getTextureType()) {
        return;
    }
    m_editedBrush->setTextureType(type);
    textureChanged(false, true, false);
    // Type 2 selects mode 0 of the colour editor, any other type mode 1. It is set last, after the
    // editor has been refreshed for the new type.
    textureServices().setColorEditorMode(type == 2 ? 0 : 1);
}

// A library texture is already stored, so it is applied with fromNewImage false and no purge
// follows. Other kinds are ignored.
void TpQBrushEditorDialogController::chooseLibraryTexture(int32_t kind, const IString& name) {
    if (kind == kShapeTexture) {
        setShapeTexture(name, false);
    } else if (kind == kPaperTexture) {
        setPaperTexture(name, false);
    }
}

void TpQBrushEditorDialogController::importTexture(int32_t kind) {
    // The kind is checked before the file dialog opens, so the user is not asked for a file that
    // could not be used.
    if (!m_editedBrush || (kind != kShapeTexture && kind != kPaperTexture)) {
        return;
    }
    IString path;
    if (!textureServices().chooseImageFile(path)) {
        return;
    }
    om::RefPtr<ilImage> image = loadTextureImage(path, kind == kPaperTexture);
    if (!image) {
        return;
    }
    // The test sees the fitted image. A grey picture that was padded to a square has transparent
    // pixels and therefore counts as a colour texture.
    const int32_t colorKind = isGrayOpaqueImage(image.get()) ? kGreyTexture : kColorTexture;
    const IString name = textureServices().addTextureImage(image.get(), IString(), colorKind, kind);
    // An empty name means the image was not stored; the brush then keeps the texture it had.
    if (name.isEmpty()) {
        return;
    }
    kind == kShapeTexture ? setShapeTexture(name, true) : setPaperTexture(name, true);
}

// ---- icons ---------------------------------------------------------------------------------------------------------

void TpQBrushEditorDialogController::importIconImage() {
    if (!m_editedBrush) {
        return;
    }
    IString path;
    if (!textureServices().chooseImageFile(path)) {
        return;
    }
    om::RefPtr<ilImage> large = makeBrushIconImage(path);
    if (!large) {
        return;
    }
    // Two sizes are stored together, 40 x 40 and 80 x 80. If the scaling fails, the name stays
    // empty and the brush is not touched.
    om::RefPtr<ilImage> small = ilScaleImage(large.get(), 0.5f, 0.5f);
    const IString name = small ? textureServices().addIconImage(small.get(), large.get()) : IString();
    if (name.isEmpty()) {
        return;
    }
    // An icon of its own and the texture icon exclude each other, so the flag is cleared along
    // with setting the thumbnail. The change is committed and the editor refreshed before other
    // listeners hear of the new icon.
    m_editedBrush->setUseTextureIcon(false);
    m_editedBrush->setThumbnail(name);
    commitChange(true, false, kBrushChangeParameters, true);
    refreshEditor(false);
    broadcastBrushChange(kBrushChangeIcon);
}

void TpQBrushEditorDialogController::setIcon(const IString& name) {
    if (!m_editedBrush || name == m_editedBrush->thumbnail()) {
        return;
    }
    m_editedBrush->setThumbnail(name);
    m_editedBrush->setUseTextureIcon(false);
    commitChange(true, false, kBrushChangeParameters, true);
    refreshEditor(false);
    broadcastBrushChange(kBrushChangeIcon);
}

void TpQBrushEditorDialogController::useTextureAsIcon() {
    int32_t kind = 0;
    // Refused when the brush has no texture image to show. The icon popup disables its menu entry
    // on the same condition.
    if (!m_editedBrush || m_editedBrush->getUseTextureIcon() || m_editedBrush->findTextureImage(kind, false) == nullptr) {
        return;
    }
    // The thumbnail name is left in place; only the flag decides which of the two is shown.
    m_editedBrush->setUseTextureIcon(true);
    commitChange(true, false, kBrushChangeParameters, true);
    refreshEditor(false);
    broadcastBrushChange(kBrushChangeIcon);
}

void TpQBrushEditorDialogController::showBrushIcon(int32_t command) {
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        dialog->showBrushIcon(command);
    }
}

// ---- capture ---------------------------------------------------------------------------------------------------------

void TpQBrushEditorDialogController::enterCaptureMode(int32_t kind) {
    // Pending operations are finished and stroke modifiers suspended before the mode goes on, so
    // that capture does not start in the middle of another operation.
    textureServices().finishPendingOperations(true);
    textureServices().suspendStrokeModifiers();
    // The kind is kept until the next capture: leaveCaptureMode hands it to the dialog and
    // captureFinished uses it to pick the texture to set.
    m_captureKind = kind;
    textureServices().setCaptureMode(true);
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        dialog->setCaptureMode(true, kind);
    }
}

void TpQBrushEditorDialogController::leaveCaptureMode() {
    // Calling this while capture is off does nothing, so callers need not check first.
    if (!textureServices().isCaptureModeOn()) {
        return;
    }
    textureServices().setCaptureMode(false);
    if (TpBrushEditorDialogView* dialog = editorDialog()) {
        dialog->setCaptureMode(false, m_captureKind);
    }
}

void TpQBrushEditorDialogController::captureFinished(const IString& name) {
    if (!m_editedBrush) {
        return;
    }
    // The mode ends before the name is looked at, so a capture without a result also leaves it.
    // With an empty name the brush keeps its texture.
    leaveCaptureMode();
    if (name.isEmpty()) {
        return;
    }
    if (m_captureKind == kShapeTexture) {
        setShapeTexture(name, true);
    } else if (m_captureKind == kPaperTexture) {
        setPaperTexture(name, true);
    }
}

bool TpQBrushEditorDialogController::isCaptureModeOn() { return textureServices().isCaptureModeOn(); }

// ---- previews ----------------------------------------------------------------------------------------------------------

om::RefPtr<ilImage> TpQBrushEditorDialogController::brushPreviewImage(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // A generator draws into the image it was made with, so a new size replaces both. If the image
    // cannot be made, both are none, and the next call tries again.
    if (!m_previewImage || m_previewImage->getWidth() != width || m_previewImage->getHeight() != height) {
        m_previewImage = newRGBAImage(width, height);
        m_previewGenerator = m_previewImage ? om::RefPtr<TpPreviewGenerator>(new TpPreviewGenerator(m_previewImage.get()))
                                            : nullptr;
    }
    if (m_previewGenerator) {
        m_previewGenerator->renderBrushPreview();
    }
    return m_previewImage;
}

// As brushPreviewImage, but for the dab of the brush given by command, with its own image and
// generator so that the two previews do not overwrite each other.
om::RefPtr<ilImage> TpQBrushEditorDialogController::libraryPreviewImage(int32_t command, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    if (!m_libraryPreviewImage || m_libraryPreviewImage->getWidth() != width ||
        m_libraryPreviewImage->getHeight() != height) {
        m_libraryPreviewImage = newRGBAImage(width, height);
        m_libraryPreviewGenerator = m_libraryPreviewImage
                                        ? om::RefPtr<TpPreviewGenerator>(new TpPreviewGenerator(m_libraryPreviewImage.get()))
                                        : nullptr;
    }
    if (m_libraryPreviewGenerator) {
        m_libraryPreviewGenerator->renderDabPreview(command);
    }
    return m_libraryPreviewImage;
}

om::RefPtr<ilImage> TpQBrushEditorDialogController::paperTexturePreviewImage() {
    if (!m_editedBrush) {
        return nullptr;
    }
    // Fetched anew at each call, so it follows the brush's current paper; the member keeps a
    // reference to the image last handed out.
    m_paperTextureImage = textureServices().textureImage(m_editedBrush->paperTextureName());
    return m_paperTextureImage;
}

om::RefPtr<ilImage> TpQBrushEditorDialogController::shapePreviewImage(int32_t width, int32_t height) {
    if (!m_editedBrush) {
        return nullptr;
    }
    om::RefPtr<ilImage> image = textureServices().textureImage(m_editedBrush->textureName());
    // One factor, taken from the width, serves both directions and so keeps the proportions: a
    // 1024 x 1024 texture asked for at 128 x 128 gets 0.125. The tests for a positive width guard
    // the division and the scaling.
    if (image && (image->getWidth() != width || image->getHeight() != height) && image->getWidth() > 0 && width > 0) {
        const float factor = float(width) / float(image->getWidth());
        image = ilScaleImage(image.get(), factor, factor);
    }
    m_shapeTextureImage = image;
    return m_shapeTextureImage;
}

void TpQBrushEditorDialogController::updateShapePreview() {
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !m_editedBrush) {
        return;
    }
    // While the texture is in use its preview is scheduled; when it is switched off the preview is
    // refreshed directly. The paper preview below follows the same rule with its own flag.
    m_editedBrush->getUseTexture() ? dialog->scheduleShapePreview() : dialog->refreshShapePreview(true);
}

void TpQBrushEditorDialogController::updatePaperTexturePreview() {
    TpBrushEditorDialogView* dialog = editorDialog();
    if (dialog == nullptr || !m_editedBrush) {
        return;
    }
    m_editedBrush->getUsePaperTexture() ? dialog->schedulePaperTexturePreview() : dialog->refreshPaperTexturePreview(true);
}

void TpQBrushEditorDialogController::refreshTexturePreviews() {
    refreshPreview();
    updateShapePreview();
    updatePaperTexturePreview();
}
