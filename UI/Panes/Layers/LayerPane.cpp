/*
 * Lays out a scrolling list of rows above a footer and turns mouse input into opacity drags, row
 * moves, renames and scrolling. initialize builds the item tree once; layoutForFrame sizes it for
 * a frame, and refreshLayers rebuilds the rows and then lays out again. Presses, moves and
 * releases are tied together by m_draggingOpacity and m_draggingRow, and a row drag hands its
 * target through g_dropIndex to a timer callback that submits the reorder. Vertical positions run
 * upwards while scroll offsets count down from the top of the content, so setting the visible
 * rectangle converts between the two.
 */
#include "UI/Panes/Layers/LayerPane.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Base/MemoryManager.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Panes/PaneEditBox.h"
#include "Toolkit/Panes/PaneImage.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Panes/PaneRegulator.h"
#include "Toolkit/Panes/PaneScrolling.h"
#include "Toolkit/Panes/ResizeBar.h"
#include "Toolkit/Platform/Cursor.h"
#include "Toolkit/Platform/Timer.h"
#include "Toolkit/Visit/LayoutItemVisitContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Win32/Popup.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Tools/Framework/PindleToolManager.h"
#include "UI/Panes/Layers/BackgroundLayerLayout.h"
#include "UI/Panes/Layers/LayerLayoutItem.h"
#include "UI/Panes/Layers/LayerPaneController.h"
#include "UI/Panes/Layers/LayerPaneFooter.h"
#include "UI/Panes/Layers/LayerRows.h"
#include "UI/Panes/Layers/LayersLayout.h"

using omString::IString;

namespace {

constexpr int kScrollBarWidth = 14;
constexpr std::int32_t kQuickTransformTool = 32;
constexpr int kDefaultWidth = 230;
constexpr int kDefaultHeight = 560;

// The pane's process-wide drag state (one layer pane exists).
double g_dragSourceCentre = -1;
// Layer index under the dragged row, or -1 for no target. updateDropTarget sets it, endRowDrag
// starts the drop timer only when it is above 0, and commitDrop takes it and resets it.
std::int32_t g_dropIndex = -1;
// The two directions exclude each other: mouseMoved clears one as it sets the other.
bool g_autoScrollUp = false;
bool g_autoScrollDown = false;
bool g_shownOnce = false;
bool g_scaleSeen = false;
// Set once the first visited row has made itemVisibleRects refresh the current row, so that this
// happens a single time per process.
bool g_firstRowVisit = false;
// The answer of beginOpacityChange for the running drag. When false the drag still takes the
// mouse, but it changes no opacity and endOpacityChange is not called.
bool g_opacityDragAllowed = false;
om::RefPtr<omUI::Cursor> g_dragCursorCache;

// A null item matches no name, so hit-test results can be passed in unchecked.
bool named(const omUI::WindowLayoutItem* item, const char* name) {
    return item != nullptr && item->name() == omString::CString(name);
}

bool isRow(const omUI::WindowLayoutItem* item) { return dynamic_cast<const TpLayerItem*>(item) != nullptr; }

om::RefPtr<omUI::WindowLayout> layout(const char* name, std::int32_t orientation, const char* repName) {
    om::RefPtr<omUI::WindowLayout> made(new omUI::WindowLayout(name, orientation));
    made->setRep(new omUI::GenericLayoutItemRep(repName));
    return made;
}

// Asks for width times height times 8, so a 1000 by 500 canvas asks for 4,000,000. The caller must
// close the reservation with omMemoryEndReserve once the rows are rebuilt.
void reserveCanvasMemory() {
    PaintManager& pm = PaintManager::Instance();
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    pm.GetCanvasRect(x, y, width, height, PaintManager::kCurrent);
    // A negative size is raised to 0 before the cast, as it would otherwise wrap to a huge
    // unsigned number. Both factors are widened first because 50000 by 50000 already overflows 32
    // bits.
    omMemoryReserve(std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0)) * 8);
}

}  // namespace

// One shared object, made on first use. Its hooks may be unset, so the pane tests each one before
// calling it.
TpLayerPanePlacement& TpLayerPanePlacement::instance() {
    static TpLayerPanePlacement placement;
    return placement;
}

TpLayerPane::TpLayerPane() {
    setFrame(omUI::Rectangle(0, 0, kDefaultWidth, kDefaultHeight));
    m_autoScrollTimer = new omUI::Timer(0.1);
    omRTB::connect(m_autoScrollTimer->fired, this, &TpLayerPane::autoScrollTickFrom, m_tracking);
    // The drop is committed from this timer's callback and not from within endRowDrag, which keeps
    // the row rebuild out of the mouse release handling.
    m_dropTimer = new omUI::Timer(0.0);
    omRTB::connect(m_dropTimer->fired, this, &TpLayerPane::commitDropFrom, m_tracking);
}

TpLayerPane::~TpLayerPane() {
    // The connections go first, so that neither timer can call into the pane while its members are
    // being released.
    m_tracking.clear();
    m_dragCursor = nullptr;
    m_opacityEditBox = nullptr;
    if (m_autoScrollTimer) {
        m_autoScrollTimer->stop();
    }
    if (m_dropTimer) {
        m_dropTimer->stop();
    }
    m_autoScrollTimer = nullptr;
    m_dropTimer = nullptr;
    m_container = nullptr;
    m_footerRef = nullptr;
}

void TpLayerPane::autoScrollTickFrom(omUI::Timer*) { autoScrollTick(); }

void TpLayerPane::commitDropFrom(omUI::Timer*) { commitDrop(); }

std::int32_t TpLayerPane::dropIndex() const { return g_dropIndex; }
bool TpLayerPane::isAutoScrollingUp() const { return g_autoScrollUp; }
bool TpLayerPane::isAutoScrollingDown() const { return g_autoScrollDown; }

// ---- creation -----------------------------------------------------------------------------------------

omLinear::Vector2d TpLayerPane::minimumSize() const { return omLinear::Vector2d(kMinimumWidth, kMinimumHeight); }

omLinear::Vector2d TpLayerPane::maximumSize() const { return omLinear::Vector2d(kMaximumWidth, kMaximumHeight); }

void TpLayerPane::initialize() {
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setMaximumSize(kMaximumWidth, kMaximumHeight);
    TpBorderPair sides;
    TpBorderPair ends;
    backgroundBorders(sides, ends);
    setDockedRightBackground(IString(u"window_dock_right.png"), IString(u"window_dock_right_over.png"),
                             IString(u"window_dock_right.png"), IString(u"window_dock_right.png"), sides, ends);
    setDockedLeftBackground(IString(u"window_dock_left.png"), IString(u"window_dock_left_over.png"),
                            IString(u"window_dock_left.png"), IString(u"window_dock_left.png"), sides, ends);
    // Tested before the base call and buildLayout, which fills m_container. A repeated initialize
    // therefore neither builds a second tree nor adds the main window dock again.
    const bool first = !m_container;
    TpVerticalResizablePane::initialize();
    if (first) {
        buildLayout();
        dockStyle()->addMainWindowDock(0, omUI::kDockLeft | omUI::kDockRight);
    }
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    TpLayerPanePlacement& placement = TpLayerPanePlacement::instance();
    // A saved size is used only if the hook is set and reports success; it is then brought into
    // the pane's range, since the stored numbers may lie outside it.
    if (placement.savedSize && placement.savedSize(width, height)) {
        width = std::clamp(width, kMinimumWidth, kMaximumWidth);
        height = std::clamp(height, kMinimumHeight, kMaximumHeight);
    }
    limitSize(width, height);
    omLinear::Point2d origin;
    defaultOrigin(origin);
    setFrame(omUI::Rectangle(origin.x, origin.y, width, height));
    // Until this is set, refreshLayers and refreshRowImages return at once and preVisit rebuilds
    // nothing, so rows are not built before the pane has its starting frame.
    m_built = true;
    layoutForFrame(pixelFrame());
}

// Builds the tree from the outside in: the container holds the footer and the list area, the list
// area holds the placeholder container and the scroll bar, and the placeholder container holds the
// filler and the rows. Sizes are left to layoutForFrame.
void TpLayerPane::buildLayout() {
    omUI::WindowLayout* content = contentLayout();
    content->setOrientation(omUI::WindowLayout::kVertical);
    m_container = layout("LayerPane.Container", omUI::WindowLayout::kVertical, "ContainerRep");
    m_container->setMargins(0, 0, 0, 0);
    content->addItem(m_container.get());
    // The footer is added before the list area because the stacking starts at the bottom.
    buildFooter();
    m_layersContainer = layout("LayerPane.LayersLayoutContainer", omUI::WindowLayout::kHorizontal, "layersLayoutRep");
    m_layersContainer->setMargins(1, 0, 1, 0);
    m_container->addItem(m_layersContainer.get());
    m_placeholderContainer = layout("placeHolderContainer", omUI::WindowLayout::kVertical, "placeHolderContainerRep");
    m_placeholderContainer->rep()->setColor(new omUI::Color(214, 213, 213, 255));
    m_layersContainer->addItem(m_placeholderContainer.get());
    // The filler lies below the rows: a vertical layout stacks from the bottom, so it comes first.
    m_placeholder = new omUI::WindowLayoutItem("Placeholder");
    m_placeholder->setRep(new omUI::GenericLayoutItemRep("placeHolderRep"));
    m_placeholder->rep()->setColor(new omUI::Color(250, 250, 250, 255));
    m_placeholder->setSize(1, 1);
    m_placeholder->setInteractive(false);
    m_placeholderContainer->addItem(m_placeholder.get());
    m_layersLayout = new TpLayersLayout("LayerPane.LayersLayout", this);
    m_placeholderContainer->addItem(m_layersLayout.get());
    m_scrollBar = new TpPaneScrollBar(this, "LayerPane.ScrollBar", 1);
    const IString track(u"LayerEditor_scrollbar_v_bkg.png");
    m_scrollBar->setTrackImages(track, track, track, track);
    m_scrollBar->setMargins(0, 0, 1, 0);
    m_scrollBar->setThickness(kScrollBarWidth);
    // One handler serves all six signals: each delivers the resulting position, so line, page,
    // thumb and wheel scrolling need no separate arithmetic here.
    for (CallbackList* list : {&m_scrollBar->lineForward, &m_scrollBar->lineBack, &m_scrollBar->pageForward,
                               &m_scrollBar->pageBack, &m_scrollBar->thumbDragged, &m_scrollBar->wheelScrolled}) {
        omRTB::connect(*list, this, &TpLayerPane::onScrolled, m_tracking);
    }
    m_layersContainer->addItem(m_scrollBar.get());
}

void TpLayerPane::buildFooter() {
    // The footer is made once; a second call would add another one to the container.
    if (m_footerRef) {
        return;
    }
    // The edit box exists only in this mode. Otherwise the footer is given a null pointer, and
    // mousePressed tests the member before hiding the box.
    if (omUI::popupDefault()) {
        m_opacityEditBox = new omUI::NumEditBox("qsp.LayerPane.editBox1", this);
        m_opacityEditBox->setFrame(omUI::Rectangle(0, 0, 1, 1));
    }
    m_footerRef = new TpLayerPaneFooterLayout("LayerPane.Footer", this, m_opacityEditBox.get(), kFooterWidth,
                                              kFooterHeight, omUI::WindowLayout::kVertical);
    // m_footerRef keeps the footer alive; m_footer is a plain pointer to the same object for
    // everyday use.
    m_footer = m_footerRef.get();
    m_container->addItem(m_footer);
}

// ---- layout -------------------------------------------------------------------------------------------

int TpLayerPane::chromeHeight() const {
    return toPixels(titleHeight()) + toPixels(bottomHeight()) + toPixels(kFooterHeight);
}

std::int32_t TpLayerPane::layerRowHeight() const {
    // The default height is scaled and then rounded to whole pixels: a default of 30 at scale 1.5
    // would give 45.
    return omUI::roundToInt(TpLayerPaneControllerImpl::defaultRowHeight() * scaleFactor());
}

std::int32_t TpLayerPane::folderRowHeight() const { return layerRowHeight(); }

std::int32_t TpLayerPane::rowsWidthPixels() const {
    // The width measured by the last layoutForFrame, which is at least 1. Before there is one, the
    // scaled default width stands in.
    return m_rowsWidth > 0 ? m_rowsWidth : omUI::roundToInt(TpLayerPaneControllerImpl::defaultRowWidth() * scaleFactor());
}

// Places everything by hand for the given frame, from the container inwards. Each size is set both
// as the current and as the fixed pixel size. Other methods call this whenever the frame, the
// scale or the rows have changed.
void TpLayerPane::layoutForFrame(const omUI::Rectangle& pixelFrame) {
    TpVerticalResizablePane::layoutForFrame(pixelFrame);
    // A frame can be set before buildLayout has made the tree; then only the base class lays out.
    if (!m_container || !m_layersLayout) {
        return;
    }
    int cw = 0;
    int ch = 0;
    contentLayout()->pixelSize(cw, ch);
    const int fh = toPixels(kFooterHeight);
    const int sb = toPixels(kScrollBarWidth);
    // Kept at 1 or more, so that a pane no taller than its footer still gives the list a valid
    // height.
    const int listArea = std::max(1, ch - fh);
    // What remains beside the two side margins, the scroll bar and the bar's own margin. With a
    // content width of 230 at one pixel per unit this is 230 - 2 - 14 - 1 = 213.
    m_rowsWidth = std::max(1, cw - toPixels(1) * 2 - sb - toPixels(1));
    m_container->setPixelPosition(0, 0);
    m_container->setPixelSize(cw, ch);
    m_container->setFixedPixelSize(cw, ch);
    m_footer->setPixelPosition(0, 0);
    m_footer->setPixelSize(cw, fh);
    m_footer->setFixedPixelSize(cw, fh);
    // The list area starts at the footer's height because y runs upwards from the pane's bottom.
    m_layersContainer->setPixelPosition(toPixels(1), fh);
    m_layersContainer->setPixelSize(cw - 2 * toPixels(1), listArea);
    m_layersContainer->setFixedPixelSize(cw - 2 * toPixels(1), listArea);
    m_placeholderContainer->setPixelPosition(0, 0);
    m_placeholderContainer->setPixelSize(m_rowsWidth, listArea);
    m_placeholderContainer->setFixedPixelSize(m_rowsWidth, listArea);
    // The rows are laid out before the steps below, which build on each other: resizeVisibleRows
    // measures the content and sets the visible part, placeholderSize fits the filler to the
    // list's size, and updateScrollBar reads the visible rectangle.
    for (TpLayerItem* row : m_layersLayout->rows()) {
        row->relayout();
    }
    if (TpBackgroundLayerLayout* background = m_layersLayout->backgroundRow()) {
        background->relayout();
    }
    resizeVisibleRows(listArea);
    placeholderSize();
    m_scrollBar->setPixelPosition(m_rowsWidth, 0);
    m_scrollBar->setPixelSize(sb, listArea);
    m_scrollBar->setFixedPixelSize(sb, listArea);
    updateScrollBar();
    m_footer->layout();
    invalidate(true, omUI::Rectangle());
}

// Keeps a short list at the top of its area by filling the space below it. In an area 500 high, a
// list of 200 gets a filler of 300 and starts at y 300. When the list fills the area the filler
// keeps a height of 1 and the list starts at 0.
void TpLayerPane::placeholderSize() {
    int lw = 0;
    int lh = 0;
    m_layersLayout->pixelSize(lw, lh);
    int pw = 0;
    int ph = 0;
    m_placeholderContainer->pixelSize(pw, ph);
    const int height = std::max(1, ph - lh);
    m_placeholder->setPixelPosition(0, 0);
    m_placeholder->setPixelSize(m_rowsWidth, height);
    m_layersLayout->setPixelPosition(0, ph - lh);
}

// Fits the visible part to a new list height while keeping the distance scrolled from the top
// where possible. Content that fits entirely gets an empty rectangle in place of a window.
void TpLayerPane::resizeVisibleRows(int newHeight) {
    const std::int32_t content = m_layersLayout->computeContentHeight();
    if (newHeight >= content) {
        m_layersLayout->setVisibleRect(omUI::Rectangle(0, 0, 0, 0));
    } else {
        // The cap stops a growing pane from showing space past the last row. With content 1000 and
        // height 400, an offset of 700 is cut to 600.
        const int offset = std::min(m_layersLayout->scrollOffsetNow(), content - newHeight);
        // Turns the offset from the top into a y from the bottom: content 1000, height 400 and
        // offset 100 give y 500, and the largest offset, 600, gives y 0.
        m_layersLayout->setVisibleRect(
            omUI::Rectangle(0, std::max(0, content - newHeight - offset), m_rowsWidth, newHeight));
    }
    m_layersLayout->placeRows();
}

// Copies the list's window into the scroll bar. It must run after anything that moves the window
// or changes the content height, as the bar is not told otherwise.
void TpLayerPane::updateScrollBar() {
    if (!m_scrollBar || !m_layersLayout) {
        return;
    }
    const omUI::Rectangle window = m_layersLayout->visibleRectangle();
    const int content = m_layersLayout->contentHeight();
    int ignored = 0;
    int length = 0;
    m_scrollBar->pixelSize(ignored, length);
    m_scrollBar->setContentLength(std::max(1, content));
    m_scrollBar->setViewLength(std::max(1, omUI::roundToInt(std::min<double>(window.height(), content))));
    m_scrollBar->setLineStep(m_layersLayout->topRowHeight());
    const double h = window.height();
    // 0 is the top of the content and 1 the bottom: content 1000, y 500 and height 400 give (1000
    // - 500 - 400) / 600, about 0.17. The test also avoids a division by zero when the content
    // exactly fits.
    const double fraction = h < content ? (content - window.y() - h) / (content - h) : 0.0;
    m_scrollBar->setPosition(std::clamp(fraction, 0.0, 1.0));
    m_scrollBar->setVisible(h < content);
}

void TpLayerPane::onScrolled(omUI::ScrollBar*, double position) { scrollToFraction(position); }

// The inverse of the fraction in updateScrollBar. It moves the window over the existing rows
// without rebuilding them and leaves the scroll bar itself alone.
void TpLayerPane::scrollToFraction(double fraction) {
    const omUI::Rectangle window = m_layersLayout->visibleRectangle();
    const double content = m_layersLayout->contentHeight();
    const double h = window.height();
    if (h >= content) {
        return;
    }
    const double f = std::clamp(fraction, 0.0, 1.0);
    // With content 1000, height 400 and a fraction of 0.25 this is 1000 - (400 + 150) = 450.
    // Truncating keeps the window on whole pixels.
    const double y = std::trunc(content - (h + (content - h) * f));
    m_layersLayout->setVisibleRect(omUI::Rectangle(0, y, window.width(), h));
    placeholderSize();
    invalidate(true, omUI::Rectangle());
}

// Grows a frame that is below the minimum size; larger frames are left as they are.
void TpLayerPane::applyLimits() {
    omUI::Rectangle frame = pixelFrame();
    const double minW = toPixels(kMinimumWidth);
    const double minH = toPixels(kMinimumHeight);
    if (frame.width() < minW || frame.height() < minH) {
        // The top edge is held and the growth goes downwards. With a minimum height of 200, a
        // frame at y 100 and 150 high has its top at 250 and moves to y 50.
        const double top = frame.y() + frame.height();
        const double w = std::max(frame.width(), minW);
        const double h = std::max(frame.height(), minH);
        frame = omUI::Rectangle(frame.x(), top - h, w, h);
        setPixelFrame(frame);
    }
}

// The full refresh: rebuilds the rows, lays the pane out, restores the scroll offset and updates
// the footer. showTop scrolls to the top only if the refresh is forced or the layer count has
// jumped; in a small refresh the offset is kept.
void TpLayerPane::refreshLayers(bool force, bool showTop, bool) {
    if (!m_built || !m_layersLayout) {
        return;
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    // A small refresh is dropped while updates are blocked. A forced one, or one after a jump in
    // the layer count, goes through regardless.
    const bool small = !force && !m_layersLayout->layerCountJumped();
    if (small && c.updateBlockCount() > 0) {
        return;
    }
    // Read before the rebuild, while the list still describes the old rows.
    const int offset = (showTop && !small) ? 0 : m_layersLayout->scrollOffsetNow();
    reserveCanvasMemory();
    m_layersLayout->rebuildRows(false);
    omMemoryEndReserve();
    applyLimits();
    // Laid out before the offset is restored, because the content height and window read below
    // must belong to the new rows.
    layoutForFrame(pixelFrame());
    const std::int32_t content = m_layersLayout->contentHeight();
    const omUI::Rectangle window = m_layersLayout->visibleRectangle();
    if (window.height() < content) {
        // The rebuilt content may be shorter. If it shrinks to 600 in a window of 400, an old
        // offset of 500 becomes 200, the furthest it can scroll.
        const int kept = std::min(offset, content - int(window.height()));
        m_layersLayout->setVisibleRect(
            omUI::Rectangle(0, std::max(0, content - kept - int(window.height())), window.width(), window.height()));
        placeholderSize();
    }
    updateScrollBar();
    if (m_footer != nullptr) {
        m_footer->refresh();
        // In a flipbook document the footer is refreshed but its opacity is not set here.
        if (!c.isFlipbookDocument()) {
            m_footer->showOpacity(c.currentOpacity());
        }
    }
    invalidate(true, omUI::Rectangle());
}

void TpLayerPane::refreshLayersLayout(bool relayoutNow) {
    if (!m_container || !m_layersLayout) {
        return;
    }
    if (m_footer == nullptr && m_footerRef) {
        m_footer = m_footerRef.get();
        m_container->addItem(m_footer);
    }
    // Refreshes the rows in place, where refreshLayers rebuilds them, so this path needs no canvas
    // memory reservation and does not depend on the update block count.
    m_layersLayout->refreshLayerRows();
    if (relayoutNow) {
        layoutForFrame(pixelFrame());
    }
    refreshFooter();
    showOpacity(layerPaneController().currentOpacity());
}

// Rebuilds with the flag set to true where refreshLayers passes false, and does no layout of its
// own. A call made while updates are blocked is dropped and not remembered.
void TpLayerPane::refreshRowImages() {
    if (!m_built || !m_layersLayout || layerPaneController().updateBlockCount() > 0) {
        return;
    }
    reserveCanvasMemory();
    m_layersLayout->rebuildRows(true);
    omMemoryEndReserve();
    invalidate(true, omUI::Rectangle());
}

void TpLayerPane::refreshSelectedRows() {
    if (!m_layersLayout) {
        return;
    }
    std::vector<std::int32_t> layers = m_layersLayout->selectedLayers();
    // With nothing selected, the controller's current layer is refreshed instead.
    if (layers.empty()) {
        layers.push_back(layerPaneController().currentLayerIndex());
    }
    for (const std::int32_t layer : layers) {
        // A layer may have no row, in which case it is passed over.
        if (TpLayerItem* row = m_layersLayout->rowForLayer(layer)) {
            row->refresh(true);
            m_layersLayout->invalidateRow(row);
        }
    }
}

void TpLayerPane::setCurrentRow(std::int32_t layer) {
    if (!m_layersLayout) {
        return;
    }
    m_layersLayout->setCurrentRow(layer);
    // The opacity shown is what the controller reports once the row has been set; it is not looked
    // up from the index.
    showOpacity(layerPaneController().currentOpacity());
    invalidate(true, omUI::Rectangle());
}

bool TpLayerPane::extendSelectionTo(std::int32_t layer) {
    return m_layersLayout && m_layersLayout->selectRange(layer);
}

bool TpLayerPane::toggleRow(std::int32_t layer) { return m_layersLayout && m_layersLayout->toggleRow(layer); }

void TpLayerPane::showOpacity(float opacity) {
    if (m_footer != nullptr) {
        m_footer->showOpacity(opacity);
    }
}

void TpLayerPane::refreshFooter() {
    if (m_footer != nullptr) {
        m_footer->refresh();
        redrawItem(m_footer, false, false);
    }
}

void TpLayerPane::updateCommandTooltip(std::int32_t commandId) {
    if (m_footer != nullptr) {
        m_footer->updateCommandTooltip(commandId);
    }
}

void TpLayerPane::refreshBackgroundRow() {
    if (m_layersLayout) {
        m_layersLayout->refreshBackgroundRow();
    }
}

void TpLayerPane::refreshFrameRows() {
    if (m_layersLayout) {
        m_layersLayout->refreshFrameRows();
    }
}

void TpLayerPane::clearLayersLayoutState() {
    if (m_layersLayout) {
        m_layersLayout->clearRows();
    }
}

TpLayerItem* TpLayerPane::currentRow() const { return m_layersLayout ? m_layersLayout->currentRow() : nullptr; }

// ---- window hooks -------------------------------------------------------------------------------------

void TpLayerPane::relayout() {
    // The scale object lives until the method returns, so the refresh and the layout below both
    // run within it.
    const TpResourceImageScale scale(scaleFactor());
    if (!g_shownOnce) {
        // Set before the refresh, so that a relayout reached from inside it does not start a
        // second one. The flag belongs to the process, not to the pane object.
        g_shownOnce = true;
        refreshLayers(true, true, true);
        layoutForFrame(pixelFrame());
        if (m_footer != nullptr) {
            m_footer->setVisible(true);
        }
    }
}

void TpLayerPane::onScaleFactorChanged() {
    TpVerticalResizablePane::onScaleFactorChanged();
    // The first report is only noted. Later changes leave the refresh to the next onFrameChanged,
    // where the rows are rebuilt after the pane has been laid out for its new frame.
    if (!g_scaleSeen) {
        g_scaleSeen = true;
        return;
    }
    m_refreshOnResize = true;
}

void TpLayerPane::onFrameChanged(const omUI::Rectangle& pixelFrame) {
    layoutForFrame(pixelFrame);
    if (m_refreshOnResize) {
        // Cleared before the refresh, because refreshLayers can itself set the frame through
        // applyLimits and lead back here.
        m_refreshOnResize = false;
        refreshLayers(false, true, true);
    }
}

void TpLayerPane::onMoveSizeEnded(const omUI::Rectangle& pixelFrame) {
    layoutForFrame(pixelFrame);
    paneMovedOrSized();
}

void TpLayerPane::paneMovedOrSized() {
    TpLayerPanePlacement& placement = TpLayerPanePlacement::instance();
    // A frame set while the pane is being placed is not a choice of the user and is not saved.
    if (!placement.saveFrame || isPlacing()) {
        return;
    }
    // The position kept is the top-left corner (y up), which the placement at the next start reads back.
    const omUI::Rectangle f = frame();
    // With y running up, a frame at y 100 and 560 high is stored with y 660.
    placement.saveFrame(omUI::roundToInt(f.x()), omUI::roundToInt(f.y() + f.height()), omUI::roundToInt(f.width()),
                        omUI::roundToInt(f.height()), dockedEdge(factoryMainWindow()));
}

// Catches layer count changes that reached the pane without a refresh, just before its items are
// visited. It waits while updates are blocked, and while a row is dragged, since the drag relies
// on the present rows and their drop marker.
bool TpLayerPane::preVisit(omUI::ILayoutItemVisitContext& context) {
    const TpResourceImageScale scale(scaleFactor());
    const bool go = TpVerticalResizablePane::preVisit(context);
    if (go && m_built && m_layersLayout && m_layersLayout->layerCountChanged() &&
        layerPaneController().updateBlockCount() == 0 && !m_draggingRow) {
        m_rebuiltOnVisit = true;
        refreshLayers(true, false, false);
        // The hovered item and the last row may be ones the rebuild has replaced, so neither may
        // be used afterwards.
        clearHoverItem();
        m_lastLayerItem = nullptr;
    }
    return go;
}

void TpLayerPane::postVisit(omUI::ILayoutItemVisitContext& context) {
    TpVerticalResizablePane::postVisit(context);
    // A rebuild during the visit asks for one more complete redraw after it; clearing the flag
    // first keeps that from repeating.
    if (m_rebuiltOnVisit) {
        m_rebuiltOnVisit = false;
        invalidate(true, omUI::Rectangle());
    }
}

void TpLayerPane::redrawItem(omUI::WindowLayoutItem* item, bool updateNow, bool whole) {
    // Requests to redraw a resize bar by itself are ignored.
    if (dynamic_cast<omUI::ResizeBar*>(item) != nullptr) {
        return;
    }
    TpVerticalResizablePane::redrawItem(item, updateNow, whole);
}

// Narrows the base class's rectangles to the part of the list in view. Returning false means
// nothing of the item is visible, which is the result for a row scrolled wholly out of the list.
bool TpLayerPane::itemVisibleRects(omUI::WindowUpdateContext& context, omUI::WindowLayoutItem* item,
                                   std::vector<omUI::Rectangle>& rects) {
    if (!TpVerticalResizablePane::itemVisibleRects(context, item, rects)) {
        return false;
    }
    if (!g_firstRowVisit && isRow(item)) {
        g_firstRowVisit = true;
        if (TpLayerItem* row = currentRow()) {
            row->refresh(true);
        }
    }
    // Rows and their items are clipped to the list's window.
    const auto& path = context.path();
    // An item belongs to the list if the list is on the current visit path. The list itself and
    // everything outside it keep the base result.
    if (!m_layersLayout || item == m_layersLayout.get() ||
        std::find(path.begin(), path.end(), m_layersLayout.get()) == path.end()) {
        return true;
    }
    omUI::Rectangle list;
    omLinear::Point2d origin;
    // Without both positions no clipping can be worked out, so the rectangles stay as they are.
    if (!omUI::findLayoutItemPixelFrame(this, m_layersLayout.get(), list) || !itemOrigin(context, item, origin)) {
        return true;
    }
    std::vector<omUI::Rectangle> clipped;
    for (const omUI::Rectangle& r : rects) {
        // The rectangles are relative to the item, so they are moved into window coordinates, cut,
        // and moved back. For an item at y 90, 40 high, in a list starting at y 100, the common
        // part is 100 to 130 and the result starts at y 10 with height 30.
        const omUI::Rectangle inWindow(r.x() + origin.x, r.y() + origin.y, r.width(), r.height());
        omUI::Rectangle common;
        // Slivers of half a pixel or less, which rounding can leave at the edges, are dropped.
        if (inWindow.intersect(list, common) && common.width() > 0.5 && common.height() > 0.5) {
            clipped.emplace_back(common.x() - origin.x, common.y() - origin.y, common.width(), common.height());
        }
    }
    rects.swap(clipped);
    return !rects.empty();
}

// ---- hover --------------------------------------------------------------------------------------------

bool TpLayerPane::isHoverable(omUI::WindowLayoutItem* item) const {
    return isRow(item) || dynamic_cast<TpLayerLayoutItem*>(item) != nullptr ||
           dynamic_cast<TpPanImageItem*>(item) != nullptr ||
           dynamic_cast<TpBackgroundLayerLayout*>(item) != nullptr || named(item, "LayerPane.FooterDropList");
}

// Lights an item up under the pointer. The representation states used here are 0 at rest, 1
// hovered and 2 pressed; rows keep their state, and a disabled item stays disabled.
void TpLayerPane::hoverOver(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    if (!isHoverable(item)) {
        return;
    }
    if (item->rep() != nullptr && item->rep()->state() != 1 && !isRow(item) &&
        item->rep()->state() != omUI::WindowLayoutItemRep::kDisabled) {
        item->rep()->setState(1);
    }
    if (dynamic_cast<TpLayerLayoutItem*>(item) != nullptr) {
        // Items with callback lists also receive the event, in their own coordinates, so that
        // their listeners learn of the hover.
        omUI::MouseEvent local = eventFor(item, event);
        item->handleMouse(local);
    }
    redrawItem(item, false, false);
    if (auto* row = dynamic_cast<TpLayerItem*>(item)) {
        m_lastLayerItem = row;
    }
}

bool TpLayerPane::enterItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    if (TpVerticalResizablePane::enterItem(event, item)) {
        return true;
    }
    // No hover while a button is held, so that dragging across the pane does not light up the
    // items passed. Rows and the background row are left out as well.
    if (item != nullptr && event.buttons() == 0 && item->isInteractive() && !isRow(item) &&
        dynamic_cast<TpBackgroundLayerLayout*>(item) == nullptr) {
        hoverOver(event, item);
    }
    return true;
}

// Undoes the hover. Rows and the regulator are not reset here, and a disabled item keeps its
// state.
bool TpLayerPane::leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    if (TpVerticalResizablePane::leaveItem(event, item)) {
        return true;
    }
    if (item == nullptr) {
        return true;
    }
    if (item->rep() != nullptr && item->rep()->state() != 0 && !isRow(item) && !named(item, "TpRegulator") &&
        item->rep()->state() != omUI::WindowLayoutItemRep::kDisabled) {
        item->rep()->setState(0);
        redrawItem(item, false, false);
    }
    if (item->handleLeave()) {
        redrawItem(item, false, false);
    }
    // The remembered row is repainted when some other item is left, and is then forgotten.
    if (m_lastLayerItem != nullptr && m_lastLayerItem != item) {
        m_layersLayout->invalidateRow(m_lastLayerItem);
        m_lastLayerItem = nullptr;
    }
    return true;
}

bool TpLayerPane::onLeave() {
    bool changed = false;
    if (omUI::WindowLayoutItem* hovered = hoverItem()) {
        // Leaving the window brings no mouse event, so a blank one is passed on. The hover item is
        // cleared only after leaveItem has used it.
        omUI::MouseEvent event;
        leaveItem(event, hovered);
        clearHoverItem();
        changed = true;
    }
    if (m_lastLayerItem != nullptr) {
        m_layersLayout->invalidateRow(m_lastLayerItem);
        m_lastLayerItem = nullptr;
        changed = true;
    }
    if (m_scrollBar) {
        // The call stands first so that the short circuit cannot skip it; the scroll bar must hear
        // of the leave even when something else has changed.
        changed = m_scrollBar->onLeave() || changed;
    }
    return changed ? true : TpVerticalResizablePane::onLeave();
}

// ---- mouse --------------------------------------------------------------------------------------------

bool TpLayerPane::itemFrame(omUI::WindowLayoutItem* item, omUI::Rectangle& frame) {
    return omUI::findLayoutItemFrame(this, item, frame);
}

// Moves the event into the item's coordinates: a pointer at (60, 210) over an item at (40, 200)
// becomes (20, 10). If the item cannot be found in the pane, the position stays relative to the
// pane.
omUI::MouseEvent TpLayerPane::eventFor(omUI::WindowLayoutItem* item, const omUI::MouseEvent& event) {
    omUI::Rectangle frame;
    omLinear::Point2d local = event.localPosition();
    if (itemFrame(item, frame)) {
        local = omLinear::Point2d(local.x - frame.x(), local.y - frame.y());
    }
    return omUI::MouseEvent(event, local);
}

// The opacity regulator and the scroll bar are offered the event directly, whether or not the base
// class has taken it. mousePressed passes over the regulator for this reason. During a row drag
// neither gets it, so the drag cannot move them.
bool TpLayerPane::onMouseEvent(omUI::MouseEvent& event) {
    bool taken = TpVerticalResizablePane::onMouseEvent(event);
    if (!m_draggingRow && m_footer != nullptr && m_footer->opacityRegulator() != nullptr) {
        taken = m_footer->opacityRegulator()->handleMouse(event) || taken;
    }
    if (!m_draggingRow && m_scrollBar && m_scrollBar->isVisible() && m_scrollBar->handleMouse(event)) {
        setCursor(factoryCursor(omUI::Cursor::kArrow));
        taken = true;
    }
    return taken;
}

bool TpLayerPane::pressItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    bool changed = false;
    if (item->rep() != nullptr && !isRow(item) && !named(item, "TpRegulator") &&
        item->rep()->state() != omUI::WindowLayoutItemRep::kDisabled && item->rep()->state() != 2) {
        item->rep()->setState(2);
        changed = true;
    }
    omUI::MouseEvent local = eventFor(item, event);
    // Held for the length of the call, because the item's handler may rebuild the rows and release
    // the item, which is still needed for the redraw.
    om::RefPtr<omUI::WindowLayoutItem> keep(item);
    changed = item->handleMouse(local) || changed;
    if (changed) {
        redrawItem(item, false, false);
    }
    return changed;
}

// Reads the opacity from the pointer's height on the current row's slider and shows it on that
// row. When there is no usable slider it returns false and leaves opacity untouched, which
// mouseReleased relies on.
bool TpLayerPane::opacityAt(const omUI::MouseEvent& event, float& opacity) {
    TpLayerItem* row = currentRow();
    if (row == nullptr || row->opacitySlider() == nullptr) {
        return false;
    }
    omUI::Rectangle slider;
    if (!itemFrame(row->opacitySlider(), slider) || slider.height() <= 0) {
        return false;
    }
    // The slider stands upright and fills from the bottom: the height under the pointer is the opacity.
    opacity = float(std::clamp((event.localPosition().y - slider.y()) / slider.height(), 0.0, 1.0));
    row->setOpacity(opacity, true);
    return true;
}

// Sorts a press in order: base class, rename, opacity drag, row drag, then an ordinary press on
// the item. The first two drags set a flag that mouseMoved and mouseReleased follow.
bool TpLayerPane::mousePressed(omUI::MouseEvent& event) {
    if (TpVerticalResizablePane::mousePressed(event)) {
        return true;
    }
    omUI::WindowLayoutItem* item = omUI::findItemAt(this, event.localPosition());
    if (item == nullptr || named(item, "TpRegulator") || (item->rep() == nullptr && !item->isInteractive())) {
        return false;
    }
    // A press anywhere but on an editable text item closes the opacity edit box.
    if (m_opacityEditBox && dynamic_cast<TpPanEditableTextItem*>(item) == nullptr && event.buttons() == 1) {
        m_opacityEditBox->setVisible(false);
    }
    TpLayerPaneControllerImpl& c = layerPaneController();
    // A double click on a row's name renames its layer, which the first press made current.
    if (auto* row = dynamic_cast<TpLayerItem*>(item);
        row != nullptr && event.buttons() == 1 && !event.hasCtrl() && !event.hasShift()) {
        // The call also records the press, so it has to run for each plain press on a row, not
        // only for suspected double clicks.
        if (isSecondPressOnName(event, row)) {
            c.renameCurrentLayer();
            return true;
        }
    } else {
        // A press elsewhere, or with a modifier, breaks the pair: two presses on a row with one on
        // a button between them do not rename.
        m_lastPressLayer = -1;
    }
    const bool slider = named(item, "opacity_slider");
    const bool mover = named(item, "MoverHandler");
    // Tool 32 is replaced by tool 0 before either kind of drag begins.
    if ((slider || mover) && TpPindleToolManager::instance().currentToolId() == kQuickTransformTool) {
        TpPindleToolManager::instance().setCurrentTool(0);
    }
    if (slider) {
        // Stays open for the whole drag; mouseReleased closes it. The drag flag is set even if the
        // change is refused, so that the release still gets there.
        c.beginLayerChange();
        m_draggingOpacity = true;
        g_opacityDragAllowed = c.beginOpacityChange(c.selectedIndices());
        float opacity = 0;
        if (g_opacityDragAllowed && opacityAt(event, opacity)) {
            // false marks a value passing by during the drag; the release sends the last one with
            // true.
            c.setOpacity(opacity, false);
            showOpacity(opacity);
        }
        return true;
    }
    if (mover) {
        // A mover without an owner has no row to drag and is handled as an ordinary press below.
        if (auto* handle = dynamic_cast<TpLayerLayoutItem*>(item); handle != nullptr && handle->owner() != nullptr) {
            beginRowDrag(event, handle->owner());
            return true;
        }
    }
    // Worked out before pressItem, after which the item may no longer exist.
    const bool rowPress = m_lastPressLayer != -1 && dynamic_cast<TpLayerItem*>(item) != nullptr;
    const bool taken = pressItem(event, item);
    // A press on a name may open the row's marking menu until its release: the double-click time runs from
    // the end of that, so that a slow refresh or the menu's flash does not eat into it.
    if (rowPress) {
        m_lastPressTime = std::chrono::steady_clock::now();
    }
    return taken;
}

bool TpLayerPane::isSecondPressOnName(const omUI::MouseEvent& event, TpLayerItem* row) {
    // The platform reports both presses of a double click as presses: the second is told by its time and
    // place. Only the name and picture count, right of the eye column.
    const omUI::MouseEvent local = eventFor(row, event);
    const auto now = std::chrono::steady_clock::now();
    const QStyleHints* hints = QGuiApplication::styleHints();
    const auto interval = std::chrono::milliseconds(hints != nullptr ? hints->mouseDoubleClickInterval() : 400);
    const double reach = hints != nullptr ? hints->mouseDoubleClickDistance() : 5;
    // Same layer, within the time limit and close to the first press in both directions. With an
    // interval of 400 ms, presses 250 ms apart on one spot count and presses 500 ms apart do not.
    const bool second = m_lastPressLayer == row->layerIndex() && now - m_lastPressTime <= interval &&
                        std::abs(event.localPosition().x - m_lastPressPoint.x) <= reach &&
                        std::abs(event.localPosition().y - m_lastPressPoint.y) <= reach &&
                        local.localPosition().x > 25;
    // A completed pair is forgotten, so a third quick press starts a new pair and does not rename
    // again.
    m_lastPressLayer = second ? -1 : row->layerIndex();
    m_lastPressTime = now;
    m_lastPressPoint = event.localPosition();
    return second;
}

// Starts a row drag. Unlike the opacity drag, its layer change is opened and closed within this
// method; the reorder itself is submitted later by commitDrop.
void TpLayerPane::beginRowDrag(omUI::MouseEvent& event, TpLayerItem* row) {
    TpLayerPaneControllerImpl& c = layerPaneController();
    c.beginLayerChange();
    m_draggingRow = true;
    // The source is remembered by layer index and not by pointer, so endRowDrag can look the row
    // up again even if it is gone by then.
    m_layersLayout->setDragSourceLayer(row->layerIndex());
    row->beginMove();
    omUI::Rectangle frame;
    if (itemFrame(row, frame)) {
        g_dragSourceCentre = frame.y() + frame.height() / 2;
    }
    // A press and release without a move leaves this at -1, and nothing is dropped.
    g_dropIndex = -1;
    m_dragPoint = event.localPosition();
    // In this mode the drag uses one file cursor, loaded on the first drag and kept for later
    // ones. In the other mode the cursor is a picture of the dragged row, made anew for each drag
    // because endRowDrag lets it go.
    if (!omUI::popupDefault()) {
        setCursor(nullptr);
        if (!g_dragCursorCache) {
            g_dragCursorCache = new omUI::Cursor(IString(u"LayerPane.Drag"), IString(u"drag.cur"), omLinear::Point2d(0, 0));
        }
        m_dragCursor = g_dragCursorCache;
    } else if (!m_dragCursor) {
        om::RefPtr<omUI::Image> picture = row->dragImage();
        if (picture && picture->image() != nullptr) {
            omLinear::Point2d hotspot(0, 0);
            if (itemFrame(row, frame)) {
                // The hotspot is counted down from the picture's top-left corner while y runs up,
                // hence the subtraction: on a row at y 200 and 40 high, a pointer at y 230 lies 10
                // below the top.
                hotspot = omLinear::Point2d(toPixels(event.localPosition().x - frame.x()),
                                            toPixels(frame.y() + frame.height() - event.localPosition().y));
            }
            m_dragCursor = new omUI::Cursor(IString(u"LayerPane.Preview"), picture.get(), hotspot);
        }
    }
    setCursor(m_dragCursor.get());
    // Applied at once, so the cursor changes on the press and not only with the first move. It can
    // be null when the row gave no picture.
    if (m_dragCursor) {
        m_dragCursor->apply();
    }
    c.endLayerChange();
}

void TpLayerPane::endRowDrag() {
    m_draggingRow = false;
    // Looked up before the source layer is reset below. The row may have gone during the drag.
    if (TpLayerItem* row = m_layersLayout->rowForLayer(m_layersLayout->dragSourceLayer())) {
        row->endMove();
    }
    setCursor(factoryCursor(omUI::Cursor::kArrow));
    g_dragSourceCentre = -1;
    m_autoScrollTimer->stop();
    g_autoScrollUp = g_autoScrollDown = false;
    // With a drop pending the marker stays on its row, because commitDrop reads the drop mode from
    // there. Without one, it is removed now.
    if (g_dropIndex > 0) {
        m_dropTimer->start();
    } else {
        m_layersLayout->showDropTarget(-1, 0);
    }
    m_layersLayout->setDragSourceLayer(-1);
    m_dragCursor = nullptr;
}

bool TpLayerPane::mouseReleased(omUI::MouseEvent& event) {
    if (m_draggingOpacity) {
        m_draggingOpacity = false;
        TpLayerPaneControllerImpl& c = layerPaneController();
        if (g_opacityDragAllowed) {
            // The starting value stands if opacityAt fails, so the change is always closed with a
            // valid opacity.
            float opacity = c.currentOpacity();
            opacityAt(event, opacity);
            c.setOpacity(opacity, true);
            showOpacity(opacity);
            // Closed only if it was opened, whereas the layer change below was opened for every
            // slider press.
            c.endOpacityChange();
        }
        c.endLayerChange();
        return true;
    }
    if (m_draggingRow) {
        m_dragPoint = event.localPosition();
        // The drop goes to the target found by the last move or scroll step; the release position
        // does not choose a new one.
        endRowDrag();
        return true;
    }
    return TpVerticalResizablePane::mouseReleased(event);
}

bool TpLayerPane::mouseMoved(omUI::MouseEvent& event, bool dragging) {
    if (m_draggingOpacity) {
        float opacity = 0;
        if (g_opacityDragAllowed && opacityAt(event, opacity)) {
            layerPaneController().setOpacity(opacity, false);
            showOpacity(opacity);
        }
        return true;
    }
    if (m_draggingRow) {
        m_dragPoint = event.localPosition();
        const double height = frame().height();
        // Above the pane the list scrolls up, below it down. The timer is restarted only when the
        // direction changes, since restarting it on every move would keep putting off its next
        // tick.
        if (m_dragPoint.y > height) {
            if (!g_autoScrollUp) {
                g_autoScrollUp = true;
                g_autoScrollDown = false;
                m_autoScrollTimer->stop();
                m_autoScrollTimer->start();
            }
        } else if (m_dragPoint.y < 0) {
            if (!g_autoScrollDown) {
                g_autoScrollDown = true;
                g_autoScrollUp = false;
                m_autoScrollTimer->stop();
                m_autoScrollTimer->start();
            }
        } else {
            if (g_autoScrollUp || g_autoScrollDown) {
                m_autoScrollTimer->stop();
                g_autoScrollUp = g_autoScrollDown = false;
            }
            // Within the pane the target follows the pointer; outside it, autoScrollTick updates
            // the target after each scroll step.
            updateDropTarget();
        }
        if (m_dragCursor) {
            m_dragCursor->apply();
        }
        return true;
    }
    if (!dragging) {
        omUI::WindowLayoutItem* item = omUI::findItemAt(this, event.localPosition());
        if (named(item, "MoverHandler") || named(item, "FolderIcon")) {
            setCursor(factoryCursor(omUI::Cursor::kPointHand));
        }
    }
    return TpVerticalResizablePane::mouseMoved(event, dragging);
}

// A hidden scroll bar means the whole list fits, so the wheel is left untaken.
bool TpLayerPane::wheelTurned(omUI::WheelEvent& event) {
    return m_scrollBar && m_scrollBar->isVisible() && m_scrollBar->handleWheel(event);
}

bool TpLayerPane::wantsArrowCursor(omUI::MouseEvent& event) {
    // Refused during a row drag, so that the arrow does not replace the drag cursor.
    return m_draggingRow ? false : TpVerticalResizablePane::wantsArrowCursor(event);
}

// ---- row drag -----------------------------------------------------------------------------------------

void TpLayerPane::autoScrollTick() {
    // Each tick stops the timer and starts it again only if the list has moved and the drag goes
    // on, so scrolling ends by itself at either end of the list.
    m_autoScrollTimer->stop();
    updateScrollBar();
    const bool scrolled = (g_autoScrollUp && m_layersLayout->scrollUp()) || (g_autoScrollDown && m_layersLayout->scrollDown());
    if (scrolled) {
        if (m_draggingRow) {
            m_autoScrollTimer->start();
        } else {
            g_autoScrollUp = g_autoScrollDown = false;
        }
        // The rows have moved under a pointer that may be still, so another row may now be the
        // target.
        updateDropTarget();
        placeholderSize();
        updateScrollBar();
        invalidate(true, omUI::Rectangle());
    } else {
        // Cleared so that a later move outside the pane can start the timer again.
        g_autoScrollUp = g_autoScrollDown = false;
    }
}

// Finds the shown row at height y and how far below that row's top edge the point lies, in pixels.
// Rows are stored from the bottom up, so the reverse walk goes down from the top. With rows 40
// high, a point 95 below the content's top is in the third row at offset 15. Returns -1 if no row
// is shown.
std::int32_t TpLayerPane::dropTargetAt(double y, std::int32_t& offset) {
    offset = 0;
    omUI::Rectangle list;
    if (!omUI::findLayoutItemPixelFrame(this, m_layersLayout.get(), list)) {
        return -1;
    }
    // Pixels below the content's top edge.
    const double below = (list.y() + list.height()) - toPixels(y) + m_layersLayout->scrollOffsetNow();
    const std::vector<TpLayerItem*>& rows = m_layersLayout->rows();
    std::int32_t last = -1;
    double top = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        TpLayerItem* row = *it;
        // A row that is not shown takes up no height and cannot be a target.
        if (!row->isShown()) {
            continue;
        }
        const double total = m_layersLayout->rowTotalHeight(row);
        // Above the content: the topmost shown row with offset 0, which updateDropTarget reads as
        // a drop above it.
        if (below < 0) {
            return row->layerIndex();
        }
        if (below < top + total) {
            offset = std::int32_t(below - top);
            return row->layerIndex();
        }
        // Remembered for a point below the last row. Three rows of 40 and a point at 130 give the
        // third row with offset 50, which counts as a drop below it.
        last = row->layerIndex();
        top += total;
        offset = std::int32_t(below - (top - total));
    }
    return last;
}

void TpLayerPane::updateDropTarget() {
    std::int32_t offset = 0;
    std::int32_t index = dropTargetAt(m_dragPoint.y, offset);
    TpLayerPaneControllerImpl& c = layerPaneController();
    const std::int32_t count = c.listedLayerCount();
    // No valid row under the pointer: a release now starts no drop.
    if (index < 1 || count < 1) {
        g_dropIndex = -1;
        return;
    }
    index = std::clamp(index, 1, count);
    TpLayerItem* row = m_layersLayout->rowForLayer(index);
    const double h = m_layersLayout->rowTotalHeight(row);
    // For a group 40 high the limits are 13 and 26: offsets 14 to 25 drop into it, smaller ones
    // above and larger ones below. Any other row is split at its middle, so 19 is above and 20
    // below.
    const double third = std::trunc(h / 3);
    const double twoThirds = std::trunc(2 * h / 3);
    std::int32_t mode = TpLayerItem::kDropAbove;
    if (offset > third && offset < twoThirds && row != nullptr && row->isGroup()) {
        mode = TpLayerItem::kDropInto;
    } else if (offset >= h / 2) {
        mode = TpLayerItem::kDropBelow;
    }
    g_dropIndex = index;
    m_layersLayout->showDropTarget(index, mode);
    invalidate(true, omUI::Rectangle());
}

// Carries out the drop after the drag has ended. It moves the whole selection, not just the row
// that was held.
void TpLayerPane::commitDrop() {
    // Stopped first, so that one release gives one drop.
    m_dropTimer->stop();
    const std::vector<std::int32_t> selection = m_layersLayout->selectedLayers();
    const std::int32_t index = g_dropIndex;
    // Taken and reset before the reorder and the refresh, so that nothing they trigger sees a
    // pending drop.
    g_dropIndex = -1;
    if (!selection.empty() && index > 0) {
        TpLayerItem* row = m_layersLayout->rowForLayer(index);
        // A row that has gone gives mode 0, and the reorder is then not submitted.
        const std::int32_t mode = row != nullptr ? row->dropMode() : 0;
        TpLayerPaneControllerImpl& c = layerPaneController();
        if (mode != 0 && c.canReorder(selection, index, mode)) {
            c.submitReorder(selection, index, mode);
        }
        // The marker is removed and the rows are refreshed even when the controller refuses the
        // reorder.
        m_layersLayout->showDropTarget(-1, 0);
        refreshLayers(false, true, true);
    }
}

// ---- placement ----------------------------------------------------------------------------------------

void TpLayerPane::defaultOrigin(omLinear::Point2d& origin) {
    TpLayerPanePlacement& placement = TpLayerPanePlacement::instance();
    int x = kUnsetOrigin;
    int y = kUnsetOrigin;
    if (!placement.savedPosition || !placement.savedPosition(x, y)) {
        // If the hook fails, anything it wrote is discarded, so validatedOrigin receives either a
        // complete saved position or the unset pair.
        x = y = kUnsetOrigin;
    }
    validatedOrigin(omLinear::Point2d(x, y), omUI::kDockRight, false, kDefaultDockSize, origin);
}

bool TpLayerPane::storedFrame(omUI::Rectangle& frame) {
    TpLayerPanePlacement& placement = TpLayerPanePlacement::instance();
    int x = 0;
    int y = 0;
    // Unlike defaultOrigin, this reports failure when no position is saved; only x is compared
    // with the unset mark.
    if (!placement.savedPosition || !placement.savedPosition(x, y) || x == kUnsetOrigin) {
        return false;
    }
    omLinear::Point2d origin;
    validatedOrigin(omLinear::Point2d(x, y), omUI::kDockRight, false, kDefaultDockSize, origin);
    // The parameter hides the method of the same name, hence this->. Only the position is restored
    // here; the size is the pane's present one.
    const omUI::Rectangle current = this->frame();
    frame = omUI::Rectangle(origin.x, origin.y, current.width(), current.height());
    return true;
}

std::int32_t TpLayerPane::dockEdges() {
    TpLayerPanePlacement& placement = TpLayerPanePlacement::instance();
    const std::int32_t saved = placement.savedDock ? placement.savedDock() : omUI::kDockRight;
    // A missing hook or a negative value means the right edge; 0 is a valid answer and is passed
    // on.
    return saved >= 0 ? saved : omUI::kDockRight;
}
