/*
 * Presents image files as a scrolling grid of framed thumbnails and keeps the answer the user
 * gives. The controller holds the paths and their texts; the grid reads those paths in loadItems,
 * builds one button per loaded thumbnail when first needed, and draws the buttons into the target
 * picture. A process-wide generator puts the border around each thumbnail, and the button keeps
 * the result for later draws. Item positions are unscaled units counted down from the top, while
 * drawing multiplies them by the scale and turns them into the picture's upward-counting rows. New
 * paths take effect in the grid only after another loadItems.
 */
#include "UI/Dialogs/Small/Gallery.h"

#include <algorithm>

#include "Base/QtText.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ImageFileManager.h"
#include "Platform/ResourceManager.h"

using omString::IString;

namespace {

constexpr int32_t kCell = 152;     // a thumbnail's 128 pixels and a 12-pixel frame on each side
constexpr int32_t kMargin = 24;    // from the top-left corner to the first cell
constexpr int32_t kThumb = 128;
// Five cells and the left margin take 24 + 5 * 152 = 784 units, which fits the content width of
// 800.
constexpr int32_t kColumns = 5;

// A four-channel copy of the file's flattened picture, or null.
om::RefPtr<ilImage> readFlattened(const IString& path) {
    omWinImageFileManager* files = winImageFileManager();
    omImageFileDescriptor descriptor;
    descriptor.fileName = path;
    descriptor.formatTag = files->formatTag(path);
    if (!files->readFlattened(descriptor) || descriptor.image == nullptr) {
        return nullptr;
    }
    om::RefPtr<ilImage> image(descriptor.image);
    // Rejecting empty sizes here matters to loadItems, which divides by both width and height.
    if (image->validate() != 0 || image->size.c != 4 || image->getWidth() < 1 || image->getHeight() < 1) {
        return nullptr;
    }
    return image;
}

}  // namespace

// ---- the controller ---------------------------------------------------------------------------------------

void TpGalleryController::addItem(const IString& path, const Texts& texts) {
    // A path added twice is listed twice, but both entries share one pair of texts, the one given
    // last.
    m_paths.push_back(path);
    m_itemTexts[path] = texts;
}

void TpGalleryController::selectItem(const IString& path, bool flag) {
    if (!flag) {
        return;
    }
    // The lookup inserts a pair of empty texts for a path that was never added, so such a path
    // leaves the current name empty.
    const Texts& texts = m_itemTexts[path];
    m_currentName = texts.first;
    setWindowFlag(true);
    showText(texts.second);
}

// A refused name raises the window flag and leaves the current name alone; an accepted one lowers
// the flag and clears the current name.
void TpGalleryController::checkName(TpGalleryNameValidator& validator, const IString& name, int32_t flags) {
    if (!validator.isAcceptable(name, flags)) {
        setWindowFlag(true);
        return;
    }
    setWindowFlag(false);
    m_currentName = IString();
}

int32_t TpGalleryController::showGallery(int32_t mode, int32_t a, int32_t b, int32_t c) {
    m_mode = mode;
    // m_answer counts only when show succeeds. The three actions store 3, 4 and 1 in it; a false
    // result from show gives 0 whatever an earlier run left there.
    return show(mode, a, b, c) ? m_answer : 0;
}

void TpGalleryController::firstAction() {
    close(1);
    m_answer = 3;
}

void TpGalleryController::secondAction() {
    close(1);
    m_answer = 4;
}

void TpGalleryController::thirdAction() {
    close(1);
    m_answer = 1;
}

void TpGalleryController::cancel() {
    // Unlike the three actions, this leaves m_answer untouched.
    close(0);
}

void TpGalleryController::commit() {
    takeName(m_currentName);
}

void TpGalleryController::clearItems() {
    // The grid holds its own paths and thumbnails, so it goes on showing the old items until its
    // next loadItems.
    m_paths.clear();
    m_itemTexts.clear();
}

// ---- the grid ---------------------------------------------------------------------------------------------

TpGalleryImage::TpGalleryImage(TpGalleryController* controller, float scale)
    : m_controller(controller), m_scale(scale) {}

TpGalleryImage::~TpGalleryImage() = default;

void TpGalleryImage::update(int32_t value) {
    (void)value;
    invalidate();
}

void TpGalleryImage::setTargetImage(ilImage* image) {
    m_target = image;
    m_picture = nullptr;
    auto* memory = dynamic_cast<ilKVMemoryImg*>(image);
    // Only a valid in-memory image with four channels yields a picture. After any other target
    // m_picture stays null and draw returns null.
    if (memory != nullptr && memory->validate() == 0 && memory->pixelData != nullptr && memory->size.c == 4) {
        m_picture = new ilKVMemoryImg(memory->pixelData, memory->size.x, memory->size.y, 1, 4, ilUChar,
                                      ilInterleaved);
    }
    invalidate();
}

IString TpGalleryImage::highResolutionPath(const IString& path) {
    const QString text = omStringToQString(path);
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    const qsizetype at = dot > slash + 1 ? dot : text.size();
    return qStringToIString(text.left(at) + QStringLiteral("@2x") + text.mid(at));
}

void TpGalleryImage::loadItems() {
    m_items.clear();
    const int32_t box = int32_t(kThumb * m_scale);
    for (const IString& path : m_controller != nullptr ? m_controller->paths() : std::vector<IString>{}) {
        om::RefPtr<ilImage> image;
        // Above scale 1 the "@2x" file is tried first; the plain file serves when that one is
        // absent or unusable.
        if (m_scale > 1.0f) {
            image = readFlattened(highResolutionPath(path));
        }
        if (!image) {
            image = readFlattened(path);
        }
        if (!image) {
            continue;
        }
        const int32_t width = image->getWidth();
        const int32_t height = image->getHeight();
        om::RefPtr<ilImage> thumbnail;
        // A picture that already touches the box on one side and stays within it on the other is
        // copied without resampling. Everything else is scaled, smaller pictures upward too.
        if ((width == box || height == box) && width <= box && height <= box) {
            thumbnail = om::RefPtr<ilImage>(new ilKVMemoryImg(image.get()));
        } else {
            // The smaller ratio keeps the proportions and fits both sides: at scale 2 the box is
            // 256, so a 512 x 256 picture gets factor 0.5 and becomes 256 x 128. The lower limit
            // of 1 saves very thin pictures, whose short side would otherwise round down to 0.
            const float factor = std::min(float(box) / float(width), float(box) / float(height));
            const int32_t tw = std::max(1, int32_t(float(width) * factor));
            const int32_t th = std::max(1, int32_t(float(height) * factor));
            thumbnail = ilScaleImage(image.get(), tw, th);
        }
        if (!thumbnail || thumbnail->validate() != 0) {
            continue;
        }
        // Counts the items loaded so far, not the paths, so a skipped file leaves no gap in the
        // grid.
        const int32_t n = int32_t(m_items.size());
        Item item;
        item.path = path;
        item.width = int32_t(float(thumbnail->getWidth()) / m_scale);
        item.height = int32_t(float(thumbnail->getHeight()) / m_scale);
        // Centres the thumbnail in its cell. Item 6 with a 256 x 128 thumbnail at scale 2 measures
        // 128 x 64 units and sits in column 1, row 1: x = 152 + 0 + 24 = 176 and y = 152 + 32 + 24
        // = 208.
        item.x = (n % kColumns) * kCell + (kThumb - item.width) / 2 + kMargin;
        item.y = (n / kColumns) * kCell + (kThumb - item.height) / 2 + kMargin;
        item.thumbnail = thumbnail;
        m_items.push_back(std::move(item));
    }
    // Button ids are indexes into m_items, so buttons from the previous list must not survive it.
    // m_hovered and m_selected point into m_buttons and have to be reset together with it.
    m_buttons.clear();
    m_buttonMap.clear();
    m_hotRegion.clear();
    m_hovered = m_selected = nullptr;
    invalidate();
}

void TpGalleryImage::buildButtons() {
    m_buttons.clear();
    m_buttonMap.clear();
    m_hotRegion.clear();
    m_hovered = m_selected = nullptr;
    m_selectedIndex = -1;
    for (int32_t i = 0; i < int32_t(m_items.size()); ++i) {
        const Item& item = m_items[size_t(i)];
        // The button starts without state images; draw makes each one when that state is first
        // shown.
        auto button = std::make_unique<TpFourStateImage>(i, item.x, item.y, nullptr, nullptr, nullptr, nullptr, 1.0f);
        button->setOwner(this);
        // The map only borrows the pointer. m_buttons owns the button on the heap, so growth of
        // the vector does not move it.
        m_buttonMap[i] = button.get();
        // Rounds to nearest, where item.width was cut off: at scale 1.5 a thumbnail 100 pixels
        // wide gives 67 here and 66 there. The hot region is in unscaled content units, so itemAt
        // expects its point in those units as well, with scrolling already added.
        const int32_t w = int32_t(float(item.thumbnail->getWidth()) / m_scale + 0.5f);
        const int32_t h = int32_t(float(item.thumbnail->getHeight()) / m_scale + 0.5f);
        m_hotRegion.addRect(i, item.x, item.y, w, h);
        // When a path occurs more than once, the first item wins.
        if (item.path == m_currentName && m_selectedIndex == -1) {
            m_selectedIndex = i;
        }
        m_buttons.push_back(std::move(button));
    }
}

void TpGalleryImage::setViewport(const TpGalleryViewport& viewport) {
    if (!(viewport == m_lastViewport)) {
        m_lastViewport = viewport;
        // Needed because the viewport has just been stored: draw would find it equal to the last
        // one and return the old picture.
        invalidate();
    }
}

ilKVMemoryImg* TpGalleryImage::draw(const TpGalleryViewport& viewport) {
    if (!m_dirty && viewport == m_lastViewport) {
        return m_picture.get();
    }
    if (!m_picture) {
        return nullptr;
    }
    // Happens on the first draw after loadItems, which drops the buttons.
    if (m_buttons.empty() && !m_items.empty()) {
        buildButtons();
    }
    ++m_drawCount;
    const int32_t pictureHeight = m_picture->getHeight();
    om::RefPtr<ImageBlender> blender(new ImageBlender(m_picture.get()));
    const uint32_t clear = 0;
    // Each pass starts from an all-zero picture, so nothing drawn at an earlier scroll position
    // remains.
    blender->fill_rect(0, 0, m_picture->getWidth(), pictureHeight, &clear);
    blender->set_blend_op(1);
    TpGalleryIconGenerator& generator = TpGalleryIconGenerator::instance();
    for (const std::unique_ptr<TpFourStateImage>& button : m_buttons) {
        // The generator is shared, so another grid may have left a different scale in it. With an
        // unchanged scale the call returns at once.
        generator.setScale(m_scale);
        const int32_t state = button->getState();
        ilImage* image = button->getStateImage(state);
        // States 0, 1 and 2 pick the normal, highlighted and selected frames. State 3 marks a
        // disabled item, for which the three-entry table has no frame; such a button is skipped
        // unless it already has an image.
        if (image == nullptr && button->getId() < int32_t(m_items.size()) && state != 3) {
            static const TpGalleryIconGenerator::State frames[] = {TpGalleryIconGenerator::kNormal,
                                                                   TpGalleryIconGenerator::kHighlight,
                                                                   TpGalleryIconGenerator::kSelected};
            om::RefPtr<ilKVMemoryImg> framed =
                generator.frame(m_items[size_t(button->getId())].thumbnail.get(), frames[state]);
            button->setStateImage(state, framed.get());
            image = button->getStateImage(state);
        }
        if (image == nullptr || image->validate() != 0) {
            continue;
        }
        const int32_t border = generator.borderWidth();
        const int32_t w = image->getWidth();
        const int32_t h = image->getHeight();
        const int32_t x = int32_t(float(button->x()) * m_scale - float(border));
        // The border lies outside the item's position, hence the subtraction. With item 6 at (176,
        // 208), scale 2, a border of 24 and viewport.top 152, x is 352 - 24 = 328 and top is 416 -
        // 24 - 304 = 88. The framed image is 128 + 48 = 176 high, so in a picture 816 high y
        // becomes 816 - (88 + 176 + 1) = 551.
        const int32_t top = int32_t(float(button->y()) * m_scale - float(border) - float(viewport.top) * m_scale);
        const int32_t y = pictureHeight - (top + h + 1);
        if (y >= pictureHeight || y + h <= 0) {
            continue;  // wholly below or above the picture
        }
        blender->rect_copy(x, y, w, h, image, 0, 0, nullptr);
    }
    // The clean flag and the remembered viewport together let the next call return this picture
    // without drawing.
    m_dirty = false;
    m_lastViewport = viewport;
    return m_picture.get();
}

TpFourStateImage* TpGalleryImage::itemAt(int32_t x, int32_t y) {
    const int32_t id = m_hotRegion.hitTest(x, y);
    return id < 0 ? nullptr : buttonForId(id);
}

TpFourStateImage* TpGalleryImage::buttonForId(int32_t id) {
    // Lets an id be looked up after loadItems even before anything has been drawn.
    if (m_buttons.empty()) {
        buildButtons();
    }
    const auto it = m_buttonMap.find(id);
    return it == m_buttonMap.end() ? nullptr : it->second;
}

const TpGalleryImage::Item* TpGalleryImage::itemRecord(int32_t index) const {
    // The pointer reaches into m_items and is valid only until the next loadItems; an index out of
    // range gives null.
    return index >= 0 && index < int32_t(m_items.size()) ? &m_items[size_t(index)] : nullptr;
}

void TpGalleryImage::setHovered(TpFourStateImage* button) {
    // Only a button still in the highlighted state goes back to normal, so one that was selected
    // or disabled in the meantime keeps its state.
    if (m_hovered != nullptr && m_hovered != button && m_hovered->getState() == 1) {
        m_hovered->setState(0);
    }
    m_hovered = button;
    if (button != nullptr && button->getState() != 2 && button->getState() != 3) {
        button->setState(1);
    }
}

void TpGalleryImage::setSelected(TpFourStateImage* button) {
    if (button == nullptr || button == m_selected || button->getState() == 2) {
        m_selectedIndex = -1;
        return;
    }
    // The previous selection returns to normal before the new one is recorded, while m_selected
    // still points to it.
    if (m_selected != nullptr) {
        m_selected->setState(0);
    }
    button->setState(2);
    m_selected = button;
    m_selectedIndex = button->getId();
    m_hovered = nullptr;
}

void TpGalleryImage::setItemEnabled(TpFourStateImage* button, bool enabled) {
    if (button != nullptr) {
        // Enabling sets the normal state, whatever the button showed before, so a selected button
        // loses its selected look.
        button->setState(enabled ? 0 : 3);
    }
}

void TpGalleryImage::setItemSelected(TpFourStateImage* button, bool selected) {
    if (button != nullptr) {
        // Changes the button's state alone; m_selected and m_selectedIndex do not follow.
        button->setState(selected ? 2 : 0);
    }
}

int32_t TpGalleryImage::contentWidth() const {
    return int32_t(800 * m_scale);
}

int32_t TpGalleryImage::minimumHeight() const {
    return int32_t(408 * m_scale);
}

int32_t TpGalleryImage::contentHeight() const {
    // Rounds up to whole rows: 5 items give 1, 6 give 2 and 11 give 3, for a height of 3 * 152 +
    // 24 = 480 units. An empty grid counts as one row, since -1 / 5 is 0, and the minimum of 408
    // applies.
    const int32_t rows = (int32_t(m_items.size()) - 1) / kColumns + 1;
    return int32_t(float(std::max(408, kCell * rows + kMargin)) * m_scale);
}

// ---- the frames -------------------------------------------------------------------------------------------

TpGalleryIconGenerator& TpGalleryIconGenerator::instance() {
    // Created on first use and never deleted, so the border pieces stay loaded until the process
    // ends.
    static TpGalleryIconGenerator* generator = new TpGalleryIconGenerator;
    return *generator;
}

TpGalleryIconGenerator::TpGalleryIconGenerator() {
    loadPieces();
}

void TpGalleryIconGenerator::setScale(float scale) {
    if (scale == m_scale) {
        return;
    }
    m_scale = scale;
    // Pieces of the old scale are dropped first, so one that fails to load at the new scale stays
    // empty instead of keeping the wrong size.
    for (om::RefPtr<ilImage>& piece : m_pieces) {
        piece = nullptr;
    }
    loadPieces();
}

void TpGalleryIconGenerator::loadPieces() {
    if (omResourceManager::current == nullptr) {
        // Called for its effect on current, which is read again just below. If that is still null,
        // the pieces stay empty and frames come out with a blank border.
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return;
    }
    // The order must match the values of State, because frame picks its set with state * 8.
    // "selected_left.png", for example, lands at 1 * 8 + 2 = 10.
    static const char16_t* const sets[] = {u"highlight", u"selected", u"normal"};
    static const char16_t* const pieces[] = {u"top",         u"bottom",       u"left",     u"right",
                                             u"bottom_left", u"bottom_right", u"top_left", u"top_right"};
    // The scale factor belongs to the shared resource manager, so it is changed only for these
    // loads and then put back. An early return inside the loops would leave the wrong scale for
    // other users.
    const float previous = resources->scaleFactor;
    resources->scaleFactor = m_scale;
    for (int s = 0; s < 3; ++s) {
        for (int p = 0; p < 8; ++p) {
            IString name(sets[s]);
            name.append(u"_").append(pieces[p]).append(u".png");
            m_pieces[s * 8 + p] = resources->loadImage(name, false);
        }
    }
    resources->scaleFactor = previous;
}

om::RefPtr<ilKVMemoryImg> TpGalleryIconGenerator::frame(ilImage* image, State state) {
    if (image == nullptr || image->validate() != 0) {
        return nullptr;
    }
    const int32_t b = borderWidth();
    const int32_t w = image->getWidth();
    const int32_t h = image->getHeight();
    // The border is added on both sides: a 256 x 128 thumbnail with a border of 24 gives 304 x
    // 176.
    om::RefPtr<ilKVMemoryImg> framed(new ilKVMemoryImg(w + 2 * b, h + 2 * b, 1, 4, ilUChar, ilInterleaved));
    if (framed->validate() != 0) {
        return nullptr;
    }
    om::RefPtr<ImageBlender> blender(new ImageBlender(framed.get()));
    const uint32_t clear = 0;
    blender->fill_rect(0, 0, w + 2 * b, h + 2 * b, &clear);
    om::RefPtr<ilImage>* set = &m_pieces[int(state) * 8];
    // Must keep the same order as the piece names in loadPieces, since these values index the set
    // directly.
    enum { kTop, kBottom, kLeft, kRight, kBottomLeft, kBottomRight, kTopLeft, kTopRight };
    // Places a piece at (x, y), scaled to w x h first when its size differs (il images count y upward).
    auto place = [&](int piece, int32_t x, int32_t y, int32_t pw, int32_t ph) {
        om::RefPtr<ilImage> source = set[piece];
        // A missing piece is left out and that part of the border stays transparent; the frame is
        // still made.
        if (!source || source->validate() != 0 || pw < 1 || ph < 1) {
            return;
        }
        if (source->getWidth() != pw || source->getHeight() != ph) {
            source = ilScaleImage(source.get(), pw, ph);
            if (!source) {
                return;
            }
        }
        blender->rect_copy(x, y, pw, ph, source.get(), 0, 0, nullptr);
    };
    // With y counting upward the bottom pieces sit at 0 and the top ones at h + b. Corners keep
    // the size b x b, while the sides stretch along the thumbnail's width or height.
    place(kBottomLeft, 0, 0, b, b);
    place(kTopLeft, 0, h + b, b, b);
    place(kTopRight, w + b, h + b, b, b);
    place(kBottomRight, w + b, 0, b, b);
    place(kLeft, 0, b, b, h);
    place(kRight, w + b, b, b, h);
    place(kTop, b, h + b, w, b);
    place(kBottom, b, 0, w, b);
    // Fills the middle at offset b, an area that none of the border pieces cover.
    blender->rect_copy(b, b, w, h, image, 0, 0, nullptr);
    return framed;
}

// ---- the file browser -------------------------------------------------------------------------------------

int TpGalleryFileBrowserControllerImpl::openWithExtensions(const IString& extensionList) {
    (void)extensionList;
    return 1;
}

int TpGalleryFileBrowserControllerImpl::openDocument(bool includeAnimations) {
    (void)includeAnimations;
    return 1;
}

int TpGalleryFileBrowserControllerImpl::saveDocument(bool saveACopy, TpSaveOptionController* saveOptions,
                                                     bool isAnimation, bool exporting,
                                                     const TpFileBrowserExportSettings& exportSettings) {
    (void)saveACopy, (void)saveOptions, (void)isAnimation, (void)exporting, (void)exportSettings;
    return 1;
}
