/*
 * Fills the tool options bar for the selection tool and turns clicks and value changes on it into
 * calls on that tool. buildBar empties the bar, makes this controller its delegate and keeps the
 * item pointers it gets back; clearBar and the bar's own clearing drop them, so later uses test an
 * item for null first. In transform mode the bar holds just three shape buttons. The show and
 * update methods carry the tool's state back onto the items. While the quick transform tool is
 * active, a shape click steers that tool as well.
 */
#include "Tools/Selection/SelectOptions.h"

#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Selection/QuickTransformTool.h"
#include "Tools/Selection/SelectNew.h"

namespace {

constexpr int32_t kSelectOptionsQuickTransformTool = 32;

TpToolOptionsPanelController* bar() {
    return TpToolOptionsPanelController::instance();
}

struct ShapeButton {
    int32_t id;
    const char16_t* label;
    const char* image;
};
// Each id is at once the item id the bar reports, the SelectShapeMode value and the index into
// m_shapes, so the three must stay equal and within 0 to 5.
constexpr ShapeButton kShapes[] = {
    {0, u"Rectangle (M)", "select_rectangle.png"}, {1, u"Oval", "select_oval.png"},
    {2, u"Lasso (L)", "select_lasso.png"},         {3, u"Polyline", "select_polyline.png"},
    {4, u"Magic Wand", "select_magicWand.png"},
};
constexpr ShapeButton kTransformShapes[] = {
    {0, u"Rectangle", "tool_transform_rectangle.png"},
    {2, u"Lasso", "tool_transform_lasso.png"},
    {5, u"Entire Layer", "tool_transformlayer.png"},
};
// These ids follow the shape ids. Taking 6 away gives both the SelectCombineMode value and the
// m_combine slot, so Add, id 7, becomes 1.
constexpr ShapeButton kCombines[] = {{6, u"Replace", "select_replace.png"},
                                     {7, u"Add", "select_add.png"},
                                     {8, u"Remove", "select_remove.png"}};

// A selection lies on a current layer that has pixels.
bool hasSelectionOnNonEmptyLayer() {
    PaintManager& pm = PaintManager::Instance();
    if (!MaskImageManager::instance()->hasSelection()) {
        return false;
    }
    int32_t x = 0, y = 0;
    ilImage* image = pm.GetLayerImage(pm.GetLayerHandle(PaintManager::kCurrent, PaintManager::kCurrent, true),
                                      x, y, PaintManager::kCurrent);
    // An image that is not a smart image gives null here and counts as a layer without pixels.
    ilSmartImage* smart = ilSmartImage::isSmartImage(image);
    ilTile box;
    return smart != nullptr && !smart->getDataBounds(box).isEmpty();
}

}  // namespace

// Another controller may have become the delegate by now, so the bar is released only if it still
// points here; otherwise it would keep a pointer to a destroyed object.
TpSelectOptionsController::~TpSelectOptionsController() {
    if (bar() != nullptr && bar()->delegate() == this) {
        bar()->setDelegate(nullptr);
    }
}

bool TpSelectOptionsController::quickTransformActive() {
    return TpPindleToolManagerServices::current().isActive(kSelectOptionsQuickTransformTool);
}

void TpSelectOptionsController::forgetItems() {
    m_tolerance = nullptr;
    m_invert = m_deselect = m_drawOutline = m_sampleAll = nullptr;
    for (TpToolOptionButton*& b : m_shapes) {
        b = nullptr;
    }
    for (TpToolOptionButton*& b : m_combine) {
        b = nullptr;
    }
}

void TpSelectOptionsController::buildBar() {
    TpToolOptionsPanelController* panel = bar();
    if (panel == nullptr) {
        return;
    }
    panel->clear();
    // The old items went with clear, so their pointers are dropped before new ones are stored.
    // Slots that the chosen layout does not fill then stay null.
    forgetItems();
    panel->setDelegate(this);
    const int32_t shape = m_tool->shapeMode();
    if (m_tool->isTransformMode()) {
        for (const ShapeButton& s : kTransformShapes) {
            m_shapes[s.id] = panel->addToggleButton(s.id, omString::IString(s.label), s.image, shape == s.id,
                                                    1, "bk_tool_active.png");
        }
    } else {
        for (const ShapeButton& s : kShapes) {
            m_shapes[s.id] = panel->addToggleButton(s.id, omString::IString(s.label), s.image, shape == s.id,
                                                    1, "bk_tool_active.png");
        }
        panel->addSeparator();
        m_tolerance = panel->addRegulator(kTolerance, "Tolerance", omString::IString(u"Tolerance: 1~255"));
        m_tolerance->setRange(255, 1);
        m_tolerance->setValue(m_tool->tolerance());
        m_sampleAll = panel->addToggleButton(
            kSampleAllLayers, omString::IString(u"Sample All Layers"),
            m_tool->sampleAllLayers() ? "tool_sampleAllLayers_on.png" : "tool_sampleAllLayers_off.png",
            m_tool->sampleAllLayers(), 0, "");
        panel->addSeparator();
        m_drawOutline =
            panel->addButton(kDrawOutline, omString::IString(u"Draw Outline"), "select_stroke.png");
        panel->addSeparator();
        for (const ShapeButton& c : kCombines) {
            m_combine[c.id - 6] =
                panel->addToggleButton(c.id, omString::IString(c.label), c.image,
                                       m_tool->combineMode() == c.id - 6, 2, "bk_tool_selected.png");
        }
        panel->addSeparator();
        m_invert = panel->addButton(kInvert, omString::IString(u"Select_Invert"), "select_invert.png");
        m_deselect = panel->addButton(kDeselect, omString::IString(u"Deselect"), "select_deselect.png");
        // Besides the check marks, this sets the tolerance and sample-all items to enabled only if
        // the wand is the current shape.
        updateShapeButtons();
    }
    panel->showPane();
    updateEnabledState();
}

void TpSelectOptionsController::clearBar() {
    TpToolOptionsPanelController* panel = bar();
    if (panel == nullptr) {
        return;
    }
    panel->hidePane();
    panel->clear();
    if (panel->delegate() == this) {
        panel->setDelegate(nullptr);
    }
    forgetItems();
}

void TpSelectOptionsController::buttonClicked(int32_t id) {
    const bool quick = quickTransformActive();
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    if (id >= kRectangle && id <= kMagicWand) {
        m_tool->selectShapeMode(id);
        if (quick) {
            TpQuickTransformLayerTool* tool = TpQuickTransformLayerTool::instance();
            // In layer mode the running tool is only told to work from a selection again; it needs
            // no restart.
            if (tool != nullptr && tool->layerModeRequested()) {
                tool->useSelectionMode();
                return;
            }
            // The quick transform restarts at its selection step with the new shape.
            tools.finishOperation(4, false);
            tools.setCurrentTool(kSelectOptionsQuickTransformTool);
            return;
        }
        // The transform layout has no regulator, so the pointer can be null.
        if (m_tolerance != nullptr) {
            m_tolerance->setEnabled(id == kMagicWand);
        }
    } else if (id == kEntireLayer) {
        // Entire Layer acts only within the quick transform; otherwise the click changes nothing.
        if (quick) {
            m_tool->selectShapeMode(EntireLayer);
            if (TpQuickTransformLayerTool* tool = TpQuickTransformLayerTool::instance()) {
                tool->useLayerMode();
            }
        }
        return;
    } else if (id >= kReplace && id <= kRemove) {
        m_tool->selectCombineMode(id - kReplace);
    } else if (id == kSampleAllLayers) {
        m_tool->requestSampleAllLayers(!m_tool->sampleAllLayers());
    } else if (id == kInvert) {
        // Inverting a mask that covers the whole canvas would leave nothing selected, so that case
        // is carried out as a deselect.
        if (MaskImageManager::instance()->getMask()->isWholeCanvas()) {
            m_tool->requestDeselect();
        } else {
            m_tool->requestInvert();
        }
    } else if (id == kDeselect) {
        m_tool->requestDeselect();
    } else if (id == kDrawOutline) {
        m_tool->requestDrawOutline();
    }
    // The tool's mode is asked for instead of using id, because clicks on other items arrive here
    // too: clicking Add while the lasso is current must leave this item disabled.
    if (!quick && m_sampleAll != nullptr) {
        m_sampleAll->setEnabled(m_tool->shapeMode() == MagicWand);
    }
}

void TpSelectOptionsController::regulatorChanged(int32_t id, int32_t value) {
    if (id == kTolerance) {
        m_tool->requestTolerance(value);
    }
}

// Checks the button for mode and unchecks the other two. A mode outside 0 to 2, or a bar without
// combine buttons, leaves everything as it is.
void TpSelectOptionsController::showCombineMode(int32_t mode) {
    if (!m_tool->isTransformMode() && mode >= 0 && mode < 3 && m_combine[mode] != nullptr) {
        for (int32_t i = 0; i < 3; ++i) {
            if (m_combine[i] != nullptr) {
                m_combine[i]->setChecked(i == mode);
            }
        }
    }
}

// A mode that has no button on the present bar unchecks them all: Ellipse, 1, leaves the three
// buttons of the transform layout unchecked.
void TpSelectOptionsController::showShapeMode(int32_t mode) {
    for (int32_t i = 0; i < 6; ++i) {
        if (m_shapes[i] != nullptr) {
            m_shapes[i]->setChecked(i == mode);
        }
    }
}

void TpSelectOptionsController::updateShapeButtons() {
    showShapeMode(m_tool->shapeMode());
    const bool wand = m_tool->shapeMode() == MagicWand;
    if (m_tolerance != nullptr) {
        m_tolerance->setEnabled(wand);
    }
    if (m_sampleAll != nullptr) {
        m_sampleAll->setEnabled(wand);
    }
}

// The state is read once, at the call, so this has to run again whenever the selection or the
// current layer changes. Null items, as in the transform layout, are skipped.
void TpSelectOptionsController::updateEnabledState() {
    const bool on = hasSelectionOnNonEmptyLayer();
    for (TpToolOptionButton* b : {m_invert, m_deselect, m_drawOutline}) {
        if (b != nullptr) {
            b->setEnabled(on);
        }
    }
}
