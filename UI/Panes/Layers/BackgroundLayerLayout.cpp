/*
 * Paints the background row into memory pictures and hands them to the layout reps as images.
 * documentColor reads the colour from the controller, setWellColor composes the round well from
 * it, rowPicture draws the band with its label, and rebuild runs all three after setting the eye.
 * The eye and the colour editor write to the controller, while tool changes, layer edits and
 * preference resets go to refresh, which ends the link. m_linked has to be set before the well is
 * painted, because setWellColor reads it to decide whether to draw the link indicator.
 */
#include "UI/Panes/Layers/BackgroundLayerLayout.h"

#include <algorithm>
#include <cstring>

#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/ImageBlender.h"
#include "Platform/ResourceManager.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PaneImage.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Colors/Editors/ColorEditorWindowController.h"
#include "UI/Panes/Layers/LayerDoubleStateLayoutItem.h"
#include "UI/Panes/Layers/LayerPane.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Layers/LayerPictureTools.h"

using omString::IString;
using namespace layer_pictures;

namespace {

constexpr std::int32_t kEyedropperTool = 7;
constexpr std::uint8_t kBandColor[4] = {248, 248, 248, 255};

// Rounds to the nearest step and clamps: 0.5 gives 127.5 + 0.5 = 128, and 1.2 gives 306, cut to
// 255.
std::uint8_t toByte(float v) { return std::uint8_t(std::clamp(int(v * 255.0f + 0.5f), 0, 255)); }

PaintColor fromQColor(const QColor& color) {
    // Values within 0.0001 of either end become exactly 0 or 1, which lets onEditorColor compare
    // with 0 directly.
    auto snap = [](double v) { return float(v < 1e-4 ? 0.0 : v > 1.0 - 1e-4 ? 1.0 : v); };
    return PaintColor{snap(color.redF()), snap(color.greenF()), snap(color.blueF()), snap(color.alphaF())};
}

QColor toQColor(const PaintColor& color) {
    return QColor::fromRgbF(std::clamp(color.red, 0.0f, 1.0f), std::clamp(color.green, 0.0f, 1.0f),
                            std::clamp(color.blue, 0.0f, 1.0f), std::clamp(color.alpha, 0.0f, 1.0f));
}

}  // namespace

// Leaves color untouched when it returns false, so callers use it only on true.
bool TpBackgroundLayerLayout::documentColor(PaintColor& color) {
    const PaintColor* stored = layerPaneController().documentBackgroundColor();
    if (stored == nullptr) {
        return false;
    }
    color = *stored;
    if (PaintColor::isBGRAOrder) {
        // The document keeps blue first here, so the swap gives the red-first order that the well
        // and the editor use. Each component then lands on a byte step: 0.5 becomes 128 and comes
        // back as about 0.502.
        std::swap(color.red, color.blue);
        // Clamped before the cut to a byte: a component past 1 would otherwise wrap to 0.
        for (float* v : {&color.red, &color.green, &color.blue, &color.alpha}) {
            *v = float(toByte(*v)) * 0.003921569f;
            *v = *v < 1e-4f ? 0.0f : *v > 0.9999f ? 1.0f : *v;
        }
    }
    return true;
}

TpBackgroundLayerLayout::TpBackgroundLayerLayout(const omString::CString& name, TpLayerPane* pane)
    : QObject(nullptr), omUI::WindowLayout(name, omUI::WindowLayout::kHorizontal), m_pane(pane) {
    // The order matters: setWellColor paints into the pictures from loadImages and reaches through
    // m_well, which build creates. The callbacks below are connected last, when everything they
    // touch exists.
    loadImages();
    build();
    setWellColor(PaintColor{1, 1, 1, 1});
    if (m_pane != nullptr) {
        omRTB::connect(m_pane->scaleFactorChanged, this, &TpBackgroundLayerLayout::onScaleFactorChanged, m_tracking);
    }
    omRTB::connect(TpPindleToolManager::instance().toolChangedCallbacks, this,
                   &TpBackgroundLayerLayout::onToolChanging, m_tracking);
    omRTB::connect(layerPaneController().layersEdited, this, &TpBackgroundLayerLayout::onLayersEdited, m_tracking);
    omPreferenceResetEventHandler::addHandler(this);
}

TpBackgroundLayerLayout::~TpBackgroundLayerLayout() {
    // The handler and the tracked callbacks go first, so that none of them finds the row with its
    // pictures already released.
    omPreferenceResetEventHandler::removeHandler(this);
    m_tracking.clear();
    m_linkIndicator = nullptr;
    m_wellFrame = nullptr;
    m_wellPicture = nullptr;
    m_wellMask = nullptr;
    m_colorPicture = nullptr;
}

void TpBackgroundLayerLayout::loadImages() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    const TpResourceImageScale scale(m_pane != nullptr ? m_pane->scaleFactor() : 1.0f);
    // A mask that fails to load leaves the previous m_wellMask in place. With no mask at all the
    // pictures are 42 by 42 and the colour fills the whole square.
    if (Picture mask = c.loadPaneImage(IString(u"layer_colorWell_mask.png"))) {
        m_wellMask = createAlphaMask(mask.get());
    }
    const int w = m_wellMask ? m_wellMask->size.x : 42;
    const int h = m_wellMask ? m_wellMask->size.y : 42;
    // Both pictures start blank and must share one size, since setWellColor clears the second
    // using the pixel count of the first. After a reload the well has to be painted again.
    m_wellPicture = blankPicture(w, h);
    m_colorPicture = blankPicture(w, h);
    m_wellFrame = c.loadPaneImage(IString(u"layer_colorWell.png"));
    m_linkIndicator = c.loadPaneImage(IString(u"color_wheel_normal_state_indicator.png"));
}

void TpBackgroundLayerLayout::build() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    m_width = c.listWidth();
    m_height = TpLayerPaneControllerImpl::defaultRowHeight();
    setSize(m_width, m_height);
    setFixedSize(m_width, m_height);
    setInteractive(true);
    om::RefPtr<TpLayerDoubleStateLayoutItem> eye(new TpLayerDoubleStateLayoutItem("eye"));
    // With this plain rep in place setOnRep does not show the on rep itself; setState(1) below
    // does, as the state moves from 0 to 1.
    eye->setRep(new omUI::WindowLayoutItemRep("eye_rep"));
    eye->setOnRep(new TpPaneGenericItemRep("eye_on_rep", IString(u"LayerEye.png"), IString(u"LayerEyeOver.png"),
                                           IString(u"LayerEyeOver.png"), IString(u"LayerEyeOver.png")));
    eye->setOffRep(new TpPaneGenericItemRep("eye_off_rep", IString(u"LayerEyeClose.png"),
                                            IString(u"LayerEyeCloseOver.png"), IString(u"LayerEyeCloseOver.png"),
                                            IString(u"LayerEyeCloseOver.png")));
    eye->setSize(20, 20);
    eye->setState(1);
    eye->setPosition(3, (m_height - 20) / 2);
    // The local reference ends with this method, so the raw m_eye stays valid only as long as the
    // row holds the item. The same goes for m_well.
    m_eye = eye.get();
    addItem(m_eye);
    omRTB::connect(m_eye->toggled, this, &TpBackgroundLayerLayout::onEyeToggled, m_tracking);
    m_label = layerPaneText(u"Background");
    om::RefPtr<TpPanImageItem> well(new TpPanImageItem("ColorWell"));
    well->setRep(new TpPaneGenericItemRep("ColorWellRep"));
    well->setSize(42, 42);
    // 57 is the well's 42 plus a margin of 15 on the right; isInMenuArea counts on the same
    // margin.
    well->setPosition(m_width - 57, (m_height - 42) / 2);
    m_well = well.get();
    addItem(m_well);
    omRTB::connect(m_well->dragCallbacks, this, &TpBackgroundLayerLayout::onWellMouse, m_tracking);
}

// Unlike rebuild, which only reads the new width and height, this also applies them to the row and
// moves the eye and the well to fit.
void TpBackgroundLayerLayout::relayout() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    m_width = c.listWidth();
    m_height = TpLayerPaneControllerImpl::defaultRowHeight();
    setSize(m_width, m_height);
    setFixedSize(m_width, m_height);
    m_eye->setPosition(3, (m_height - 20) / 2);
    m_well->setPosition(m_width - 57, (m_height - 42) / 2);
    rebuild();
}

void TpBackgroundLayerLayout::setWellColor(const PaintColor& color) {
    if (!m_colorPicture || !m_wellPicture) {
        return;
    }
    const std::uint8_t r = toByte(color.red), g = toByte(color.green), b = toByte(color.blue), a = toByte(color.alpha);
    const std::uint8_t pixel[4] = {r, g, b, a};
    const std::size_t count = std::size_t(m_colorPicture->size.x) * std::size_t(m_colorPicture->size.y);
    auto* bytes = static_cast<std::uint8_t*>(m_colorPicture->pixelData);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(bytes + 4 * i, pixel, 4);
    }
    // The mask shapes the plain colour square before it goes over the cleared well picture. The
    // frame comes next and the link indicator last, so that it stays on top.
    if (m_wellMask) {
        blendImageInto(m_wellMask.get(), m_colorPicture.get());
    }
    std::memset(m_wellPicture->pixelData, 0, count * 4);
    drawOver(m_wellPicture.get(), m_colorPicture.get(), 0, 0);
    drawOver(m_wellPicture.get(), m_wellFrame.get(), 0, 0);
    if (m_linked) {
        drawOver(m_wellPicture.get(), m_linkIndicator.get(), 0, 0);
    }
    auto* rep = dynamic_cast<omUI::GenericLayoutItemRep*>(m_well->rep());
    if (rep == nullptr) {
        return;
    }
    // With the background hidden the well is drawn at 0.7 opacity and takes no input, so a click
    // on it cannot start or end the link until the background is shown again.
    if (layerPaneController().isBackgroundVisible()) {
        Picture copy(new ilKVMemoryImg(m_wellPicture.get()));
        rep->setImage(new omUI::Image(copy.get(), 1.0f));
        m_well->setInteractive(true);
    } else {
        Picture faded = withOpacity(m_wellPicture.get(), 0.7f);
        rep->setImage(faded ? new omUI::Image(faded.get(), 1.0f) : nullptr);
        m_well->setInteractive(false);
    }
}

Picture TpBackgroundLayerLayout::rowPicture() {
    // Layout units become pixels here: at a scale of 1.5 the label starts at 45 pixels rather than
    // 30, which keeps it clear of the eye.
    const float s = m_pane != nullptr ? m_pane->scaleFactor() : 1.0f;
    const int W = omUI::roundToInt(m_width * s);
    const int H = omUI::roundToInt(m_height * s);
    Picture picture = blankPicture(W, H);
    if (!picture) {
        return nullptr;
    }
    fillRows(picture.get(), 0, 0, W, H, kBandColor);
    m_label = layerPaneText(u"Background");
    if (Picture text = layerPaneController().makeNameImage(omUI::roundToInt((m_width - 30) * s), m_label)) {
        drawOver(picture.get(), text.get(), omUI::roundToInt(30 * s), (H - text->size.y) / 2);
    }
    // The fade covers band and label alike. The drop line is drawn after it and so keeps its full
    // strength on a hidden background; the null check is there because withOpacity's result
    // replaces the picture.
    if (!layerPaneController().isBackgroundVisible()) {
        picture = withOpacity(picture.get(), 0.7f);
    }
    if (picture && m_dropMode == 4) {
        fillRows(picture.get(), 0, 0, omUI::roundToInt(m_width * s), omUI::roundToInt(2 * s), kSelectionColor);
    }
    return picture;
}

void TpBackgroundLayerLayout::rebuild() {
    TpLayerPaneControllerImpl& c = layerPaneController();
    c.updateScaleFactor();
    m_width = c.listWidth();
    m_height = TpLayerPaneControllerImpl::defaultRowHeight();
    // The eye follows the controller, not the last click. setState ignores an unchanged state, so
    // repeated rebuilds do not reset the eye's images.
    if (c.isBackgroundVisible()) {
        m_eye->setState(1);
        m_eye->setLabel(layerPaneText(u"Hide Layer"));
    } else {
        m_eye->setState(2);
        m_eye->setLabel(layerPaneText(u"Show Layer"));
    }
    PaintColor color;
    // Without a document colour the well and the row keep the images they had; only the eye and
    // the sizes have been brought up to date.
    if (!documentColor(color)) {
        return;
    }
    setWellColor(color);
    if (rep() == nullptr) {
        setRep(new TpPaneGenericItemRep("LayerGroupThumbnail"));
    }
    if (auto* generic = dynamic_cast<omUI::GenericLayoutItemRep*>(rep())) {
        Picture picture = rowPicture();
        generic->setImage(picture ? new omUI::Image(picture.get(), 1.0f) : nullptr);
    }
}

void TpBackgroundLayerLayout::refresh() {
    // toggleEditorLink connects its lambda with this row as context, so this wildcard disconnect
    // removes it too. It comes first so that no editor colour can arrive while the document's
    // colour is being restored.
    QObject::disconnect(TpQColorEditorWindowController::instance(), nullptr, this, nullptr);
    m_linked = false;
    PaintColor color;
    if (documentColor(color)) {
        setWellColor(color);
    }
    if (m_pane != nullptr) {
        m_pane->redrawItem(m_well, true, false);
    }
    rebuild();
}

void TpBackgroundLayerLayout::toggleEditorLink() {
    // A second click ends the link through refresh, which also repaints the well without the
    // indicator.
    if (m_linked) {
        refresh();
        return;
    }
    m_linked = true;
    TpQColorEditorWindowController* editor = TpQColorEditorWindowController::instance();
    // Connected before setActiveColor, so if that call emits a change it already comes back
    // through onEditorColor. The colour passed is the document's own, which starts the editor from
    // the current background.
    QObject::connect(editor, &TpQColorEditorWindowController::activeColorChanged, this,
                     [this](const QColor& color) { onEditorColor(fromQColor(color)); });
    PaintColor color;
    if (documentColor(color)) {
        editor->setActiveColor(toQColor(color));
    }
    editor->showEditor();
    rebuild();
}

void TpBackgroundLayerLayout::onEditorColor(const PaintColor& color) {
    // All four components at zero mean no background, so the layer is hidden and its stored colour
    // is not overwritten. Opaque black has alpha 1 and goes on as a normal colour.
    if (color.red == 0 && color.green == 0 && color.blue == 0 && color.alpha == 0) {
        layerPaneController().setBackgroundVisible(false);
        return;
    }
    setWellColor(color);
    layerPaneController().setBackgroundColor(color);
    if (m_pane != nullptr) {
        m_pane->redrawItem(m_well, true, false);
    }
}

void TpBackgroundLayerLayout::onEyeToggled(bool visible) {
    // The eye has already flipped itself by now. rebuild sets it again from the controller, so it
    // ends up showing the document's real state.
    layerPaneController().setBackgroundVisible(visible);
    rebuild();
    if (m_pane != nullptr) {
        m_pane->redrawItem(this, true, false);
    }
}

void TpBackgroundLayerLayout::onScaleFactorChanged(omUI::Window*, float) {
    // loadImages leaves the well picture blank, hence the repaint straight after it.
    loadImages();
    PaintColor color;
    if (documentColor(color)) {
        setWellColor(color);
    }
}

void TpBackgroundLayerLayout::onToolChanging(std::int32_t toolId) {
    // Picking a colour from the canvas keeps the tie.
    if (toolId != kEyedropperTool) {
        refresh();
    }
}

void TpBackgroundLayerLayout::onWellMouse(TpPanLayoutItem*, omUI::MouseEvent& event) {
    // Only the first press counts; later events of the same drag would otherwise switch the link
    // on and off.
    if (event.isInitialPress()) {
        toggleEditorLink();
    }
}

void TpBackgroundLayerLayout::onLayersEdited() { refresh(); }

void TpBackgroundLayerLayout::resetPreferences(int flags) {
    // Tests a single bit: flags of 2, 3 or 6 refresh the row, 1 or 4 do not.
    if ((flags & 2) != 0) {
        refresh();
    }
}

bool TpBackgroundLayerLayout::preVisitUpdate(omUI::WindowUpdateContext& context) {
    // Draws the row again if its rep has lost its image, before the base class goes on with the
    // update. A row that has no rep yet is left for a direct rebuild call.
    if (rep() != nullptr && rep()->currentImage() == nullptr) {
        rebuild();
    }
    return omUI::WindowLayout::preVisitUpdate(context);
}

bool TpBackgroundLayerLayout::isInMenuArea(const omLinear::Point2d& point) const {
    double eyeWidth = 0;
    double wellWidth = 0;
    double rowWidth = 0;
    double ignored = 0;
    if (m_eye == nullptr || !m_eye->getSize(eyeWidth, ignored)) {
        eyeWidth = 0;
    }
    if (m_well == nullptr || !m_well->getSize(wellWidth, ignored)) {
        wellWidth = 0;
    }
    if (!getSize(rowWidth, ignored)) {
        rowWidth = 0;
    }
    // In a row 300 wide with a 20 wide eye and a 42 wide well, x must lie between 20 and 243, and
    // 243 is the well's left edge. Only x is tested, and a size that cannot be read counts as 0.
    return eyeWidth < point.x && point.x < rowWidth - 15 - wellWidth;
}

bool TpBackgroundLayerLayout::onMouseEvent(omUI::MouseEvent& event) {
    // The buttons must equal 1 exactly, so a press with a second button held does nothing. The
    // begin and end calls enclose the menu and stay paired even when the press falls outside the
    // menu area.
    if (event.isDown() && event.buttons() == 1) {
        TpLayerPaneControllerImpl& c = layerPaneController();
        c.beginLayerChange();
        if (isInMenuArea(event.localPosition())) {
            c.showRowMenu(0, float(event.screenPosition().x), float(omUI::flipScreenY(event.screenPosition().y)),
                          false);
        }
        c.endLayerChange();
    }
    return true;
}
