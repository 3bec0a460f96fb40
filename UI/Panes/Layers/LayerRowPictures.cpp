// The layer pane controller's row pictures: the cached pane pictures, the label badges, the row texts
// and the row and drag pictures. Positions inside a row are counted from its top edge, as the rows lay
// their items out; the images themselves keep their bottom row first.

#include <algorithm>
#include <cmath>
#include <string>

#include "Canvas/Drawing/DrawImage.h"
#include "Canvas/View/PindleViewController.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Panes/PaneImage.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Layers/LayerPictureTools.h"

namespace {

using Picture = TpLayerPaneControllerImpl::Picture;

// Bits of the word GetLayerFlags() returns. The two shown-flags are also written in this code,
// when makeRowPicture() first meets a layer.
constexpr uint32_t k3DLayerFlag = 0x2;
constexpr uint32_t kTextLayerFlag = 0x4;
constexpr uint32_t kThumbnailShownFlag = 0x20;
constexpr uint32_t kNameShownFlag = 0x80;
constexpr const char16_t* kRowFont = u"Microsoft Sans Serif";

// Indexed by the CachedPicture values below, so both lists must keep the same order; a name
// inserted in one alone would give wrong pictures from that point on.
constexpr const char16_t* kCachedNames[TpLayerPaneControllerImpl::kCachedPictureCount] = {
    u"layer_group_select_bg.png",
    u"layer_select_bg.png",
    u"3DOverlayImage.png",
    u"TextOverlayImage.png",
    u"LockTransparencyOverlayImage.png",
    u"LockOverlayImage.png",
    u"LockOverlayImage_disable.png",
    u"LockAndTransparencyOverlayImage.png",
    u"layer_reoroder.png",
    u"layer_group_reorder.png",
    u"layer_bg.png",
    u"layer_leftShadow.png",
    u"layer_groupMark.png",
    u"layer_reorder_bg.png",
    u"PrimeMMBlue.png",
};

enum CachedPicture {
    kGroupSelectBackground,
    kSelectBackground,
    kOverlay3D,
    kTextOverlay,
    kLockTransparencyOverlay,
    kLockOverlay,
    kLockOverlayDisabled,
    kLockAndTransparencyOverlay,
    kReorderHandle,
    kGroupReorderHandle,
    kRowBackground,
    kLeftShadow,
    kGroupMark,
    kReorderBackground,
    kMenuMarker,
};

PaintManager& paintManager() { return PaintManager::Instance(); }

}  // namespace

namespace layer_pictures {

// Half pixels go outward: scaled(30, 1.25) is 37.5 and gives 38. Lengths are rounded one by one,
// so sums can differ: at 1.5 two lengths of 5 give 8 + 8 = 16, one of 10 gives 15.
int32_t scaled(float length, float scale) { return int32_t(std::lround(length * scale)); }

Picture blankPicture(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    Picture image(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
    // A picture that does not validate or has no pixels comes back as null, just like an empty
    // size, so callers need a single test.
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return nullptr;
    }
    return image;
}

// The source over the target (normal blending) with its top-left corner at (x, top), clipped to the
// target.
void drawOver(ilImage* target, ilImage* source, int32_t x, int32_t top) {
    // Null and invalid pictures are passed over, so callers hand in the result of a load or resize
    // unchecked; if it failed, the row merely lacks that part.
    if (target == nullptr || source == nullptr || source->validate() != 0 || target->validate() != 0) {
        return;
    }
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = source->size.x;
    int32_t height = source->size.y;
    // Turns the distance from the top into a row counted from the bottom: a picture 20 high at top
    // 22 in a target 66 high starts at row 66 - 22 - 20 = 24.
    int32_t y = target->size.y - top - height;
    if (x < 0) {
        sourceX = -x;
        width += x;
        x = 0;
    }
    // Here the source hangs below the target. Its bottom rows come first in memory, so they are
    // the ones to skip: y = -5 with height 20 leaves sourceY 5 and height 15. What sticks out at
    // the top or right is cut by the min() calls and needs no source offset.
    if (y < 0) {
        sourceY = -y;
        height += y;
        y = 0;
    }
    width = std::min(width, target->size.x - x);
    height = std::min(height, target->size.y - y);
    if (width <= 0 || height <= 0) {
        return;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(target));
    blender->set_blend_op(1);
    blender->rect_copy(x, y, width, height, source, sourceX, sourceY, nullptr);
}

// The picture at exactly the size, resampled when it differs.
Picture sizedTo(ilImage* image, int32_t width, int32_t height) {
    if (image == nullptr || width <= 0 || height <= 0 || image->validate() != 0) {
        return nullptr;
    }
    // At the right size the same object comes back, not a copy, so drawing into the result would
    // change the picture it came from. An image of another class goes through ilScaleImage() even
    // at equal size, which yields the picture type.
    if (image->size.x == width && image->size.y == height) {
        if (auto* memory = dynamic_cast<ilKVMemoryImg*>(image)) {
            return Picture(memory);
        }
    }
    return ilScaleImage(image, width, height);
}

// Fills a rectangle counted from the top edge with one opaque colour (red first).
void fillRows(ilImage* target, int32_t x, int32_t top, int32_t width, int32_t height, const uint8_t rgba[4]) {
    if (target == nullptr || target->validate() != 0) {
        return;
    }
    // The band is clipped to the target and turned to bottom-first rows: 2 high at top 0 in a
    // target 60 high covers rows 58 and 59. A rectangle outside the target or without width ends
    // in the return below, as the indent strip does at depth 0.
    const int32_t x0 = std::max(0, x);
    const int32_t x1 = std::min(target->size.x, x + width);
    const int32_t y0 = std::max(0, target->size.y - top - height);
    const int32_t y1 = std::min(target->size.y, target->size.y - top);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(target));
    blender->set_blend_op(0);
    blender->fill_rect(x0, y0, x1 - x0, y1 - y0, rgba);
}

Picture withOpacity(ilImage* image, float opacity) {
    return image != nullptr ? imageWithOpacity(image, opacity) : nullptr;
}

}  // namespace layer_pictures

using namespace layer_pictures;

// ---- metrics ----------------------------------------------------------------------------------------

float TpLayerPaneControllerImpl::paneScale() {
    // Without its window the pane would be drawn at the controller's scale.
    TpPane* pane = TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane);
    return pane != nullptr ? pane->scaleFactor() : m_scaleFactor;
}

int32_t TpLayerPaneControllerImpl::rowWidth() {
    // The rows fill the width the pane's list gives them once it has laid itself out.
    if (TpLayerPane* window = layerPaneWindow(); window != nullptr && window->rowsWidth() > 0) {
        return window->rowsWidth();
    }
    // The window's width above is used as it is; the default width is in unscaled units and has to
    // be multiplied here.
    return scaled(float(defaultRowWidth()), paneScale());
}

int32_t TpLayerPaneControllerImpl::rowHeight() { return scaled(float(defaultRowHeight()), paneScale()); }

// The row width back in unscaled units, as makeRowTextImage() needs it before scaling its result.
// The cast drops the fraction: 433 pixels at 1.5 give 288.
int32_t TpLayerPaneControllerImpl::listWidth() { return int32_t(float(rowWidth()) / paneScale()); }

// The same step of 30 units is written out in makeRowTextImage() and makeRowPicture(), so a new
// value has to go into all three.
int32_t TpLayerPaneControllerImpl::indentStep() const { return scaled(30, m_scaleFactor); }

int32_t TpLayerPaneControllerImpl::thumbnailInset() const { return scaled(12, m_scaleFactor); }

int32_t TpLayerPaneControllerImpl::shadowOffset() const { return scaled(5, m_scaleFactor); }

int32_t TpLayerPaneControllerImpl::textInset() const { return scaled(2, m_scaleFactor); }

bool TpLayerPaneControllerImpl::isCurrentRow(int32_t index, int32_t stackIndex) const {
    const int32_t current = paintManager().GetCurrentLayerIndex(stackIndex);
    // When the layer at index + 1 is temporary, this row answers for it: row 3 is then current
    // while the current index is 4.
    if (paintManager().IsTemporaryLayer(index + 1, stackIndex)) {
        return index + 1 == current;
    }
    return index == current;
}

// ---- cached pictures ----------------------------------------------------------------------------------

Picture TpLayerPaneControllerImpl::loadPaneImage(const omString::IString& name) {
    omResourceManager* manager = uiResourceManager();
    // Above scale 1 the picture is requested at m_scaleFactor. Otherwise it is taken as loaded:
    // one with four 8-bit channels in memory is shared, another is converted into a new picture,
    // and null comes back if that does not have four channels.
    if (manager->scaleFactor > 1.0f) {
        return loadUIImageAtScale(name, m_scaleFactor);
    }
    om::RefPtr<ilImage> loaded = manager->loadImage(name);
    if (!loaded || loaded->validate() != 0) {
        return nullptr;
    }
    if (auto* memory = dynamic_cast<ilKVMemoryImg*>(loaded.get());
        memory != nullptr && memory->size.c == 4 && memory->dataType == ilUChar) {
        return Picture(memory);
    }
    Picture copy(new ilKVMemoryImg(loaded.get()));
    return copy->validate() == 0 && copy->size.c == 4 ? copy : nullptr;
}

// Loads on first use and then hands the same picture to each caller, so the result must not be
// drawn into. A failed load leaves the slot null and is tried again on the next call;
// m_pictureLoads counts such attempts too.
Picture TpLayerPaneControllerImpl::cachedPicture(int entry) {
    if (!m_pictures[entry]) {
        // A named local, so that it lives until the load on the next line is done.
        const TpResourceImageScale scale(m_scaleFactor);
        m_pictures[entry] = loadPaneImage(omString::IString(kCachedNames[entry]));
        ++m_pictureLoads;
    }
    return m_pictures[entry];
}

// Gives the caller a picture object apart from the one kept for the layer, or null if there is no
// valid label.
Picture TpLayerPaneControllerImpl::copyOfLabelImage(int64_t handle) const {
    ilImage* label = paintManager().GetLayerLabelImage(handle, stack());
    if (label == nullptr || label->validate() != 0) {
        return nullptr;
    }
    Picture copy(new ilKVMemoryImg(label));
    return copy->validate() == 0 && copy->pixelData != nullptr ? copy : nullptr;
}

void TpLayerPaneControllerImpl::updateScaleFactor() {
    TpPane* pane = TpPaneMgr::instance().existingPane(TpPaneMgr::kLayerPane);
    // While there is no layer pane the last scale stays in force.
    if (pane != nullptr) {
        setScaleFactor(pane->scaleFactor());
    }
}

void TpLayerPaneControllerImpl::setScaleFactor(float scale) {
    // Written as a negation, the second test refuses NaN as well as zero and negative scales. The
    // first spares a reload of the pictures when nothing changed.
    if (scale == m_scaleFactor || !(scale > 0.0f)) {
        return;
    }
    // The order matters: cachedPicture() reads m_scaleFactor and loads empty slots alone, so the
    // scale is set and the slots are emptied before the loop that fills them.
    m_scaleFactor = scale;
    for (Picture& picture : m_pictures) {
        picture.reset();
    }
    for (int entry = 0; entry < kCachedPictureCount; ++entry) {
        cachedPicture(entry);
    }
}

Picture TpLayerPaneControllerImpl::groupSelectBackground() { return cachedPicture(kGroupSelectBackground); }
Picture TpLayerPaneControllerImpl::selectBackground() { return cachedPicture(kSelectBackground); }
Picture TpLayerPaneControllerImpl::overlay3D() { return cachedPicture(kOverlay3D); }
Picture TpLayerPaneControllerImpl::textOverlay() { return cachedPicture(kTextOverlay); }
Picture TpLayerPaneControllerImpl::reorderHandle() { return cachedPicture(kReorderHandle); }
Picture TpLayerPaneControllerImpl::groupReorderHandle() { return cachedPicture(kGroupReorderHandle); }
Picture TpLayerPaneControllerImpl::rowBackground() { return cachedPicture(kRowBackground); }
Picture TpLayerPaneControllerImpl::leftShadow() { return cachedPicture(kLeftShadow); }
Picture TpLayerPaneControllerImpl::groupMark() { return cachedPicture(kGroupMark); }
Picture TpLayerPaneControllerImpl::reorderBackground() { return cachedPicture(kReorderBackground); }
Picture TpLayerPaneControllerImpl::menuMarker() { return cachedPicture(kMenuMarker); }

// Both locks together have a picture of their own. In the second branch transparencyLocked is
// false, so the comparison gives the plain lock when state is false and the disabled one when it
// is true. With neither lock the result is null.
Picture TpLayerPaneControllerImpl::lockOverlay(bool locked, bool transparencyLocked, bool state) {
    if (locked && transparencyLocked) {
        return cachedPicture(kLockAndTransparencyOverlay);
    }
    if (locked) {
        return cachedPicture(transparencyLocked == state ? kLockOverlay : kLockOverlayDisabled);
    }
    return transparencyLocked ? cachedPicture(kLockTransparencyOverlay) : nullptr;
}

// Loaded anew on each call, outside the cache. Digit 7 reads Number7Image.png.
Picture TpLayerPaneControllerImpl::digitImage(int32_t digit) {
    omString::IString name;
    name.sprintf("Number%dImage.png", digit);
    return loadPaneImage(name);
}

// ---- label badge --------------------------------------------------------------------------------------

void TpLayerPaneControllerImpl::makeLabelImage(int32_t index) {
    // Paints a word for the layer's kind and, unless it is a 3D layer, a number, then stores the
    // badge with the layer. Groups get none. The layer is looked up in stack(), so index must
    // belong to that stack.
    const int32_t stackIndex = stack();
    const int64_t handle = paintManager().GetLayerHandle(index, stackIndex, true);
    if (stackIndex == -1 || handle == -1 || paintManager().IsLayerGroup(handle, stackIndex)) {
        return;
    }
    // The badge is made at its natural size whatever the pane's scale.
    const TpResourceImageScale natural(1.0f);
    Picture badge = blankPicture(172, 66);
    if (!badge) {
        return;
    }
    const uint32_t flags = paintManager().GetLayerFlags(handle, stackIndex);
    const bool is3D = (flags & k3DLayerFlag) != 0;
    const char16_t* word = is3D ? u"Text3DLayerImage.png"
                                : (flags & kTextLayerFlag) != 0 ? u"TextTextImage.png" : u"TextLayerImage.png";
    Picture wordPicture = loadPaneImage(omString::IString(word));
    omString::IString defaultName;
    if (is3D) {
        drawOver(badge.get(), sizedTo(wordPicture.get(), 120, 54).get(), 8, 25);
        defaultName = omResourceManager::current != nullptr
                          ? omResourceManager::current->localizedString(omString::IString(u"3D Layer"))
                          : omString::IString(u"3D Layer");
    } else {
        int32_t number = 0;
        // nextLayerName() also hands back the number through its argument, and the digits below
        // are drawn from it.
        defaultName = nextLayerName(number);
        drawOver(badge.get(), sizedTo(wordPicture.get(), 78, 20).get(), 8, 22);
        auto digit = [&](int32_t value, int32_t x) {
            drawOver(badge.get(), sizedTo(digitImage(value).get(), 32, 64).get(), x, 0);
        };
        // The badge has room for two digits: for 123, 123 % 100 / 10 is 2 and 123 % 10 is 3, so it
        // shows 23. The pictures are 32 wide but 16 apart, so the second is drawn over the right
        // half of the first.
        if (number > 9) {
            digit(number % 100 / 10, 78);
            digit(number % 10, 94);
        } else {
            digit(number, 78);
        }
    }
    paintManager().SetLayerLabelImage(badge.get(), handle, stackIndex);
    const omString::IString name = paintManager().GetLayerName(index, stackIndex);
    const omString::IString prefix(u"PaintLayer-");
    // Replaces a name such as PaintLayer-12 and keeps others. The strict length test leaves the
    // bare prefix alone and keeps substr() within the name.
    if (name.length() > prefix.length() && name.substr(0, unsigned(prefix.length())) == prefix) {
        paintManager().SetLayerName(defaultName, index, stackIndex);
    }
}

// ---- text ---------------------------------------------------------------------------------------------

Picture TpLayerPaneControllerImpl::makeNameImage(int32_t width, const omString::IString& text) {
    // The height is fixed at 24 units whatever the text, so names and blend modes take the same
    // space in each row; long text is fitted to the width below.
    const int32_t height = scaled(24, m_scaleFactor);
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    om::RefPtr<TpDrawImage> surface = createDrawImage(width, height);
    if (!surface) {
        return nullptr;
    }
    const float size = 9.0f * m_scaleFactor;
    const omString::IString font(kRowFont);
    const omString::IString shown = fitTextToWidth(*surface, text, float(width), size, font, 0);
    const PaintColor black{0, 0, 0, 1};
    const char* utf8 = shown.asUTF8();
    const char* family = font.asUTF8();
    // Either conversion may have given null, which is replaced by an empty string before the call.
    surface->drawText(utf8 != nullptr ? utf8 : "", float(textInset()), float(textInset()), size, &black, 0,
                      family != nullptr ? family : "", nullptr);
    // The draw image writes blue first; the pictures are red first like every other image.
    ilKVMemoryImg::swapRedBlue(surface.get());
    // The result holds its own reference to the surface, so the pixels outlive the local pointer.
    return Picture(surface.get());
}

Picture TpLayerPaneControllerImpl::makeRowTextImage(int32_t stackIndex, int32_t index, const omString::IString& text) {
    const int32_t depth = paintManager().GetLayerDepth(index, stackIndex, true);
    // Takes 30 units per level and a margin of 28 from the width. At depth 1 with a list width of
    // 288 an ordinary row has 288 - 58 - 4 = 226 units, or 339 pixels at 1.5; the current row is
    // measured from nameAreaWidth() instead. Nesting that uses up the width gives null, and no
    // text is drawn.
    const int32_t units = isCurrentRow(index, stackIndex) ? nameAreaWidth() - (depth * 30 + 28) + 2
                                                          : listWidth() - (depth * 30 + 28) - 4;
    const int32_t width = scaled(float(units), m_scaleFactor);
    return width > 0 ? makeNameImage(width, text) : nullptr;
}

// ---- row and drag pictures --------------------------------------------------------------------------

Picture TpLayerPaneControllerImpl::scaleLabelImage(ilImage* image, float factor) {
    if (image == nullptr || !(factor > 0.0f)) {
        return nullptr;
    }
    return ilScaleImage(image, factor, factor);
}

// Draws the empty cards that show behind a dragged row; makeRowPicture() adds the row itself. A
// single layer gets no card, just a blank picture of the card's size.
Picture TpLayerPaneControllerImpl::makeDragStackImage() {
    const std::vector<int64_t> selected = getSelectedLayers();
    if (selected.empty()) {
        return nullptr;
    }
    const float s = m_scaleFactor;
    const int32_t a = scaled(8, s);
    const int32_t corner = scaled(6, s);
    Picture source = reorderBackground();
    if (!source) {
        return nullptr;
    }
    Picture card = nineSliceImage(source.get(), corner, corner, corner, corner, source->size.y, rowWidth());
    if (!card) {
        return nullptr;
    }
    const int32_t count = int32_t(selected.size());
    // One card fewer than the selected layers, three at most. Three layers at scale 1 give n = 2
    // and a picture 16 pixels wider and higher than a card.
    const int32_t n = count < 5 ? count - 1 : 3;
    Picture picture = blankPicture(a * n + rowWidth(), card->size.y + a * n);
    if (!picture) {
        return nullptr;
    }
    // Card 0 sits in the top right corner and each later one a step left and down, over the one
    // before. The lower left corner stays free for the row.
    for (int32_t i = 0; i < n; ++i) {
        drawOver(picture.get(), card.get(), picture->size.x - a * i - rowWidth(), a * i);
    }
    return picture;
}

// Paints from back to front: background, thumbnail or badge, type overlay, texts, then the fade,
// the selection frame and the drop bar. Later steps cover earlier ones, so their order counts. A
// call can also change the layer, by storing its display toggles or making its badge.
Picture TpLayerPaneControllerImpl::makeRowPicture(int32_t stackIndex, int32_t index, int32_t kind, bool dragImage,
                                                  bool selected, bool noMarker) {
    const float s = m_scaleFactor;
    // On a drag picture the thumbnail, overlays and name sit 5 units lower than in a row of the
    // list.
    const int32_t t = dragImage ? scaled(5, s) : 0;
    const int32_t width = rowWidth();
    const int32_t height = rowHeight();
    // Serves a drag picture too when the reorder background cannot be loaded or stretched.
    Picture row = blankPicture(width, height);
    if (dragImage) {
        const int32_t corner = scaled(6, s);
        if (Picture card = reorderBackground()) {
            if (Picture stretched = nineSliceImage(card.get(), corner, corner, corner, corner, card->size.y, width)) {
                row = stretched;
            }
        }
    }
    if (!row) {
        return nullptr;
    }
    // With no layer to show, the result is the bare row background, faded.
    if (stackIndex == -1 || index == -1) {
        drawOver(row.get(), sizedTo(rowBackground().get(), width, height).get(), 0, 0);
        return withOpacity(row.get(), 0.7f);
    }
    const int64_t handle = paintManager().GetLayerHandle(index, stackIndex, true);
    if (handle == -1) {
        return nullptr;
    }
    const int32_t depth = paintManager().GetLayerDepth(index, stackIndex, true);
    bool groupsVisible = true;
    const bool visible = paintManager().IsLayerVisible(index, stackIndex, &groupsVisible);
    const bool current = isCurrentRow(index, stackIndex);
    uint32_t flags = paintManager().GetLayerFlags(handle, stackIndex);

    bool showThumbnail = true;
    bool showName = true;
    if (paintManager().AreLayerTogglesInitialized(index, stackIndex)) {
        showThumbnail = (flags & kThumbnailShownFlag) != 0;
        showName = (flags & kNameShownFlag) != 0;
    } else {
        // The first drawing settles a layer's toggles: the view's settings are stored in its flags
        // and it is marked, so a later change of those settings does not reach it here. With no
        // view controller both are shown. The other bits are kept, as the 3D and text tests below
        // read the same variable.
        if (const TpPindleViewController* view = TpPindleViewController::current()) {
            showThumbnail = view->displayLayerThumbnail();
            showName = view->displayLayerTextName();
        }
        flags = showThumbnail ? flags | kThumbnailShownFlag : flags & ~kThumbnailShownFlag;
        flags = showName ? flags | kNameShownFlag : flags & ~kNameShownFlag;
        paintManager().SetLayerFlags(flags, handle, stackIndex);
        paintManager().SetLayerTogglesInitialized(true, index, stackIndex);
    }
    // The badge is made for the controller's own stack, which is the one the rows show.
    const auto resolved = [](int32_t index) {
        return index == PaintManager::kCurrent ? paintManager().GetCurrentLayerStackIndex() : index;
    };
    // makeLabelImage() would look index up in the controller's stack and so badge the wrong layer
    // for another one. Both sides are resolved because kCurrent and a plain index can mean the
    // same stack.
    if (paintManager().GetLayerLabelImage(handle, stackIndex) == nullptr && resolved(stackIndex) == resolved(stack())) {
        makeLabelImage(index);
    }

    const int32_t boxWidth = scaled(50, s);
    const int32_t boxHeight = scaled(40, s);
    // Before scaling, the box starts at 30 for depth 0, at 42 for depth 1 and at 72 for depth 2.
    // The name and the blend mode use the same left edge.
    const int32_t boxX = depth == 0 ? scaled(30, s) : scaled(30.0f * float(depth) + 12.0f, s);
    // Leaves 6 units under the box; in a row too low for that the box starts at the top edge.
    const int32_t boxTop = std::max(0, height - boxHeight - scaled(6, s));

    if (!dragImage) {
        const int32_t indent = scaled(30.0f * float(depth), s);
        fillRows(row.get(), 0, 0, indent, height, kIndentColor);
        drawOver(row.get(), sizedTo(rowBackground().get(), width - indent, height).get(), indent, 0);
        if (depth != 0) {
            // The shadow starts 5 units left of the background and so falls on the indent strip,
            // which a row at depth 0 does not have.
            drawOver(row.get(), leftShadow().get(), indent - scaled(5, s), 0);
        }
    }

    Picture inBox;
    // A layer with thumbnails on but no valid thumbnail leaves the box empty; the badge does not
    // take its place.
    if (showThumbnail) {
        if (LayerStack* layers = paintManager().GetLayerStack(stackIndex)) {
            // The proxy of a stack in proxy mode is drawn from the same layers: one thumbnail serves both.
            om::RefPtr<ilImage> thumbnail = layers->GetLayerThumbnail(index, s);
            if (thumbnail && thumbnail->validate() == 0) {
                // Asking for the picture's own size changes no dimension; it serves to get the
                // picture type that drawing and inBox use.
                inBox = sizedTo(thumbnail.get(), thumbnail->size.x, thumbnail->size.y);
            }
        }
    } else if (ilImage* label = paintManager().GetLayerLabelImage(handle, stackIndex); label != nullptr && label->validate() == 0) {
        // The smaller ratio keeps the proportions and fits both sides: a badge of 172 by 66 in a
        // box of 50 by 40 is scaled by 50/172, to about 50 by 19.
        const float factor = std::min(float(boxWidth) / float(label->size.x), float(boxHeight) / float(label->size.y));
        inBox = scaleLabelImage(label, factor);
    }
    if (inBox) {
        // Centred in the box. A picture larger than the box starts at its corner, so it does not
        // spill to the left or upward.
        const int32_t x = boxX + std::max(0, (boxWidth - inBox->size.x) / 2);
        const int32_t y = boxTop + std::max(0, (boxHeight - inBox->size.y) / 2);
        drawOver(row.get(), inBox.get(), x, y + t);
    }
    if ((flags & k3DLayerFlag) != 0) {
        drawOver(row.get(), overlay3D().get(), scaled(5, s), scaled(5, s) + t);
    } else if ((flags & kTextLayerFlag) != 0) {
        if (Picture overlay = textOverlay()) {
            drawOver(row.get(), overlay.get(), scaled(5, s), (height - overlay->size.y) / 2 + t);
        }
    }
    if (showName) {
        drawOver(row.get(), makeRowTextImage(stackIndex, index, paintManager().GetLayerName(index, stackIndex)).get(), boxX,
                 scaled(3, s) + t);
    }
    if (current && selected && !noMarker && !dragImage) {
        if (Picture marker = menuMarker()) {
            drawOver(row.get(), marker.get(), (width - marker->size.x) / 2, (height - marker->size.y) / 2);
        }
    }
    const int32_t mode = paintManager().GetLayerBlendMode(handle, stackIndex);
    // Mode 0 is not written out. Other modes stand on the row's bottom edge and, drawn after the
    // thumbnail, lie over it where they meet.
    if (mode != 0) {
        if (Picture text = makeRowTextImage(stackIndex, index, blendModeName(mode))) {
            drawOver(row.get(), text.get(), boxX, height - text->size.y);
        }
    }

    // The row goes over the cards at the lower left: with 16 pixels of steps above it, its top is
    // at 16. Returning here keeps the fade, the frame and the drop bar off the drag picture;
    // without a stack picture the row goes out alone.
    if (dragImage) {
        Picture stackPicture = makeDragStackImage();
        if (!stackPicture) {
            return row;
        }
        drawOver(stackPicture.get(), row.get(), 0, stackPicture->size.y - row->size.y);
        return stackPicture;
    }
    // A visible layer inside a hidden group is faded too. Fading before the frame and the drop bar
    // are drawn leaves those at full strength.
    if (!visible || !groupsVisible) {
        row = withOpacity(row.get(), 0.7f);
        if (!row) {
            return nullptr;
        }
    }
    // At a scale such as 0.4 the line would round to 0 and the frame would vanish, hence the
    // minimum of one pixel.
    const int32_t line = std::max(1, scaled(1, s));
    if (selected) {
        fillRows(row.get(), 0, 0, width, line, kSelectionColor);
        fillRows(row.get(), 0, height - line, width, line, kSelectionColor);
        fillRows(row.get(), 0, 0, line, height, kSelectionColor);
        fillRows(row.get(), width - line, 0, line, height, kSelectionColor);
    }
    // A drop above the row marks its top edge, one below its bottom edge, where the layers will land.
    const int32_t bar = scaled(2, s);
    // Other kinds draw no bar. It has the frame's colour but twice its unscaled thickness, so on a
    // selected row it shows as a thicker edge.
    if (kind == 1) {
        fillRows(row.get(), 0, 0, width, bar, kSelectionColor);
    } else if (kind == 3) {
        fillRows(row.get(), 0, height - bar, width, bar, kSelectionColor);
    }
    return row;
}
