/*
 * Fills the brush palette window with the brushes of the current brush set and carries a picked
 * brush on to the tools. The window rebuilds its whole content from the brush manager, and its
 * group of item buttons is a grid inside a scroll area. A click on an item runs from the window to
 * the controller, which tells the library, marks the item, submits the brush change and switches
 * to the brush tool. Pixel sizes are computed for the current DPI, while the stored geometry is
 * divided by the scale factor. Content frame and column count must be set before the content is
 * built.
 */
#include "UI/Panes/Brushes/BrushPalette.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include "Brushes/Management/BrushLibraryManager.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/PaintingActions.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Platform/ResourceManager.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "UI/Panes/Brushes/BrushDragLogic.h"
#include "UI/Panes/Brushes/BrushItemButton.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Panes/Brushes/BrushWindowsSeams.h"
#include "UI/Qt/DragScroll.h"
#include "UI/Qt/ImageButtons.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/QtWindowMgr.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"
#include "XML/UserPreferences.h"

namespace {

constexpr int kGripHeight = 13;
constexpr int kTitleMargin = 10;
constexpr int kToggleLibraryCommand = 2510;
constexpr int kBrushTool = 0;

// These texts are the names under which the values are stored. A changed key no longer finds what
// was saved under the old one, and the default applies.
const char16_t kPalettePositionKey[] = u"QBrush Palette Position";
const char16_t kPaletteSizeKey[] = u"QBrush Palette Size";
const char16_t kDockKey[] = u"QBrush Palette Dock Position";
const char16_t kPaletteVisibleKey[] = u"QBrush Palette Visible";
const char16_t kSingleColumnKey[] = u"Single Column Brush Palette";


// Registering returns the stored value, so with nothing stored the default false gives two
// columns.
int columnsFromPreference() {
    return omUserPreference::registerBool(omString::IString(kSingleColumnKey), false, 0) ? 1 : 2;
}


// Deletes a layout with its nested layouts and widgets.
void deleteLayout(QLayout* layout) {
    if (layout == nullptr) {
        return;
    }
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            deleteLayout(nested);
        } else if (QWidget* widget = item->widget()) {
            // The widget leaves its parent at once, but its destruction waits for the event loop.
            // A rebuild started from a signal of one of these widgets therefore does not destroy
            // the sender while its handler is still running.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    delete layout;
}

}  // namespace

// ---- TpQPaletteBrushGroup ------------------------------------------------------------------------------

TpQPaletteBrushGroup::TpQPaletteBrushGroup(int columns, QWidget* parent) : TpQGroupBase(parent) {
    setGroupKind(0);
    m_columns = columns;
    // The drag logic is given a raw pointer here, so the destructor must take it out again.
    TpBrushItemDragLogic::instance().addGroup(this);
}

TpQPaletteBrushGroup::~TpQPaletteBrushGroup() {
    TpBrushItemDragLogic::instance().removeGroup(this);
}

// Places the items row by row in list order. It does nothing until a grid has been set, so
// fillGroup has to run first. With sort, the items are first put in the order of orderIndex.
void TpQPaletteBrushGroup::layoutGrid(bool sort) {
    if (m_grid == nullptr || m_columns < 1) {
        return;
    }
    if (sort) {
        // The sort is stable, so items with equal orderIndex keep their present order.
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const TpQBrushItem* a, const TpQBrushItem* b) { return a->orderIndex < b->orderIndex; });
    }
    for (int i = 0; i < m_items.size(); ++i) {
        TpQBrushItem* item = m_items[i];
        // The item is taken out of its old cell first, since a second addWidget would leave two
        // entries for it in the grid.
        m_grid->removeWidget(item);
        // With two columns, item 5 goes to row 2, column 1; with one column it goes to row 5,
        // column 0.
        m_grid->addWidget(item, i / m_columns, i % m_columns);
        if (auto* button = dynamic_cast<TpQBrushItemButton*>(item)) {
            button->loadIconIfNeeded();
        }
        item->positionIndex = i;
    }
}

// Answers by emitting a signal whose slot writes into ret through the reference. That needs a
// direct connection, as fillGroup makes within one thread; with no slot connected the answer stays
// false.
bool TpQPaletteBrushGroup::isDropTarget(QPoint screenPos) {
    if (!isVisible() || !hasDraggedItem()) {
        return false;
    }
    bool ret = false;
    // The group can be taller than the visible part, so a point inside it is still checked against
    // the viewport. A point outside it, such as the free space below the last row, gets the wider
    // reorder test.
    if (rect().contains(mapFromGlobal(screenPos))) {
        emit visibleForDrag(ret, screenPos);
    } else {
        emit visibleForReorder(ret, screenPos);
    }
    return ret;
}

// ---- TpBrushPalette ------------------------------------------------------------------------------------

TpBrushPalette::TpBrushPalette() : TpQVerticalResizableWindow(3, nullptr) {
    setObjectName(QStringLiteral("brushPalette"));
    // The native window's name, apart from the program's message boxes.
    setWindowTitle(omStringToQString(localizedBrushText(u"Brush Palette")));
    // buildContent uses both the frame and the column count, so they are set before it runs.
    m_contentFrame = contentFrame();
    m_columns = columnsFromPreference();
    buildContent();
    hide();
}

TpBrushPalette::~TpBrushPalette() = default;

// Converts design pixels to the DPI of this window, so a result must not be kept across a scale
// change.
int TpBrushPalette::scaled(int pixels) {
    return scaleByWidgetDpi(pixels, this);
}

// Rebuilds when the preference differs from the columns in use, as the title direction, grid and
// widths all depend on the count. The new count is stored first because buildContent reads it.
void TpBrushPalette::followColumnPreference() {
    const int columns = columnsFromPreference();
    if (columns != m_columns) {
        m_columns = columns;
        buildContent();
    }
}

// Runs while the title is being built, after the button is made. Without a hotkey handler the
// tooltip is the plain localized label.
void TpBrushPalette::refreshLibraryTooltip() {
    if (m_libraryButton == nullptr) {
        return;
    }
    omString::IString label = localizedBrushText(u"Brush Library");
    if (TpHotkeyHandler* hotkeys = TpHotkeyHandler::instance()) {
        const omString::IString key = hotkeys->commandHotkeyText(kToggleLibraryCommand, false);
        label = hotkeys->labelWithKey(label, 1, 0);
        if (!key.isEmpty()) {
            label = qStringToIString(omStringToQString(label) + QStringLiteral(" (") + omStringToQString(key) + QStringLiteral(")"));
        }
    }
    m_libraryButton->setToolTip(omStringToQString(label));
}

// Discards the old content and builds title, scroll area and group anew. Pointers to items or
// widgets obtained earlier must not be used afterwards.
void TpBrushPalette::buildContent() {
    // A widget holds one layout at a time, so the old one must be gone before the new main layout
    // is attached to the frame.
    deleteLayout(m_contentFrame->layout());
    // The old widgets are now waiting for deletion. Methods that use these members test for null,
    // so they skip the work instead of reaching a discarded widget.
    m_group = nullptr;
    m_scrollArea = nullptr;
    m_libraryButton = nullptr;
    m_propertiesButton = nullptr;

    m_mainLayout = new QVBoxLayout(m_contentFrame);
    m_mainLayout->setObjectName(QStringLiteral("mainLayout"));
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_mainLayout->setAlignment(Qt::AlignTop);

    m_titleFrame = new QFrame(m_contentFrame);
    m_titleFrame->setObjectName(QStringLiteral("widgetTitle"));
    m_titleFrame->setFrameShape(QFrame::StyledPanel);
    m_titleFrame->setFrameShadow(QFrame::Sunken);
    m_mainLayout->addWidget(m_titleFrame);
    m_titleLayout = new QHBoxLayout(m_titleFrame);
    m_titleLayout->setSpacing(0);

    m_propertiesButton = new TpQIconButton(m_titleFrame);
    m_propertiesButton->setObjectName(QStringLiteral("buttonBrushPalette"));
    m_propertiesButton->setRep(new TpQIconRep("brushPaletteProperties", u"palette_property_toggle.png",
                                              u"palette_property_toggle_over.png",
                                              u"palette_property_toggle_pressed.png", omString::IString()));
    m_propertiesButton->setCheckable(false);
    m_propertiesButton->setToolTip(omStringToQString(localizedBrushText(u"Brush Properties")));
    connect(m_propertiesButton, SIGNAL(clicked()), this, SLOT(BrushPropertyButtonClicked()));

    m_libraryButton = new TpQIconButton(m_titleFrame);
    m_libraryButton->setRep(new TpQIconRep("brushPaletteLibrary", u"palette_library_toggle.png",
                                           u"palette_library_toggle_over.png", u"palette_library_toggle_pressed.png",
                                           omString::IString()));
    m_libraryButton->setCheckable(false);
    refreshLibraryTooltip();
    connect(m_libraryButton, SIGNAL(clicked()), this, SLOT(BrushLibraryButtonClicked()));

    // A single column is too narrow for two buttons side by side, so they are stacked.
    if (m_columns == 1) {
        m_titleLayout->setDirection(QBoxLayout::TopToBottom);
    }
    m_titleLayout->addWidget(m_propertiesButton, 0, Qt::AlignCenter);
    m_titleLayout->addWidget(m_libraryButton, 0, Qt::AlignCenter);

    m_scrollArea = new TpQScrollArea(m_contentFrame);
    m_scrollArea->setObjectName(QStringLiteral("brushPaletteScrollArea"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    TpBrushItemDragLogic::instance().addScrollArea(m_scrollArea);
    // The signal passes a rectangle by reference, and contentWidgetRect fills it in before the
    // emit returns.
    connect(m_scrollArea, SIGNAL(parentWidowSize(QRect&)), this, SLOT(contentWidgetRect(QRect&)));
    connect(m_scrollArea->verticalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(scrollValueChanged(int)));
    m_mainLayout->addWidget(m_scrollArea);

    m_group = new TpQPaletteBrushGroup(m_columns);
    // The group gets its grid and items before it is handed to the scroll area, which then becomes
    // its owner.
    fillGroup();
    m_scrollArea->setWidget(m_group);
    // The manager's order was just used to add the items, so no sort is needed.
    m_group->layoutGrid(false);

    adjustSizes();
    // The new buttons carry no selection, so the brush now in use is marked again.
    markBrush(TpBrush::selectedCommand(), 1);
}

// Reads the current set from the manager and makes one button per brush, owned by the group. The
// buttons are put into cells later, by layoutGrid.
void TpBrushPalette::fillGroup() {
    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    const omString::IString setName = manager.currentBrushSetName();
    m_group->setSetName(setName);
    std::vector<std::uint32_t> ids;
    manager.currentSetCommands(ids);
    auto* grid = new QGridLayout(m_group);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setAlignment(Qt::AlignTop);
    grid->setContentsMargins(0, 0, 0, 0);
    m_group->setGrid(grid);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto* item = new TpQBrushItemButton(m_group);
        item->makeBrushItem(std::int32_t(ids[i]));
        // orderIndex is the brush's rank in the set and the key for sorting; positionIndex is the
        // cell it occupies, which layoutGrid rewrites.
        item->orderIndex = int(i);
        item->positionIndex = int(i);
        item->setName = setName;
        m_group->addItem(item);
        connect(item, SIGNAL(ItemSelected(TYPE_BRUSH_ID)), this, SLOT(ItemSelected(TYPE_BRUSH_ID)));
        connect(item, SIGNAL(ScrollMove(int)), this, SLOT(ScrollMove(int)));
        connect(item, SIGNAL(ScrollEnd()), this, SLOT(ScrollEnd()));
    }
    // Both slots answer through the bool reference, which isDropTarget reads right after emitting.
    connect(m_group, SIGNAL(visibleForDrag(bool&, QPoint)), this, SLOT(isPaletteVisible(bool&, QPoint)));
    connect(m_group, SIGNAL(visibleForReorder(bool&, QPoint)), this, SLOT(isPaletteVisibleForReorder(bool&, QPoint)));
}

// Recomputes the fixed sizes from the DPI and the column count, so it must run again when either
// changes.
void TpBrushPalette::adjustSizes() {
    const int a = scaled(kBrushItemSize);
    const int b = scaled(1);
    const int grip = scaled(kGripHeight);
    const int twenty = scaled(20);
    // The width is fixed at the item columns plus one scaled pixel on both sides, so the user can
    // change just the height.
    setFixedWidth(2 * b + a * m_columns);
    if (m_titleLayout != nullptr) {
        m_titleLayout->setContentsMargins(0, scaled(kTitleMargin), 0, scaled(kTitleMargin));
    }
    // The height may range from six to 29 item rows, plus the grip and a further 20 scaled pixels.
    setMinimumHeight(grip + twenty + 6 * a);
    setMaximumHeight(29 * a + grip + twenty);
    if (m_scrollArea != nullptr) {
        // The height is read after the limits are set, as they may have resized the window. At
        // scale 1 a height of 524 leaves 524 - 13 - 40 - 20 = 451; a very low window gives 0, not
        // a negative size.
        const int h = std::max(0, height() - grip - scaled(40) - twenty);
        m_scrollArea->setFixedSize(a * m_columns, h);
        m_scrollArea->viewport()->setFixedSize(a * m_columns, h);
        // One step of the scroll bar moves by one row of brushes.
        m_scrollArea->verticalScrollBar()->setSingleStep(a);
    }
    for (TpQIconButton* button : {m_propertiesButton, m_libraryButton}) {
        if (button != nullptr) {
            button->setFixedSize(scaled(30), scaled(21));
            button->setIconSize(QSize(scaled(30), scaled(21)));
        }
    }
    update();
}

void TpBrushPalette::markBrush(int brushId, int flags) {
    if (m_group != nullptr) {
        m_group->selectItem(brushId, flags);
    }
}

// Uses the same height formula as adjustSizes; the two must be changed together. The null test
// covers resizes that come while no scroll area exists.
void TpBrushPalette::resizeEvent(QResizeEvent* e) {
    TpQVerticalResizableWindow::resizeEvent(e);
    if (m_scrollArea != nullptr) {
        const int a = scaled(kBrushItemSize);
        const int h = std::max(0, height() - scaled(kGripHeight) - scaled(40) - scaled(20));
        m_scrollArea->setFixedSize(a * m_columns, h);
        m_scrollArea->viewport()->setFixedSize(a * m_columns, h);
    }
}

bool TpBrushPalette::event(QEvent* e) {
    // Before initialization the event just goes to the base class. Afterwards the fixed sizes have
    // to be recomputed, since Qt does not adapt them to the new scale.
    if (e->type() == TpQScaleFactorChangedEvent::eventType() && isInitialized()) {
        adjustSizes();
    }
    return TpQVerticalResizableWindow::event(e);
}

void TpBrushPalette::ItemSelected(TYPE_BRUSH_ID brushId) {
    // The window does not mark the item itself; the controller does so by calling markBrush on its
    // way.
    TpBrushPaletteControllerImpl::instance().selectBrush(brushId, TpBrushPaletteControllerImpl::kPaletteFlags);
}

void TpBrushPalette::BrushPropertyButtonClicked() {
    TpBrushWindowEditorServices& editor = TpBrushWindowEditorServices::current();
    if (editor.isEditorVisible()) {
        editor.closeEditor();
    } else {
        editor.openEditor();
    }
    // Without a user library the library window is opened too, whether the click opened or closed
    // the editor.
    if (TpBrushLibraryManager::instance().noUserLibrary()) {
        TpBrushLibraryController::instance().openWindow();
    }
}

void TpBrushPalette::BrushLibraryButtonClicked() {
    TpBrushLibraryController::instance().toggleWindow();
}

// A positive deltaY lowers the scroll value: 100 with a delta of 30 becomes 70. The result is held
// within the bar's range.
void TpBrushPalette::ScrollMove(int deltaY) {
    if (m_scrollArea == nullptr) {
        return;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    bar->setValue(std::clamp(bar->value() - deltaY, bar->minimum(), bar->maximum()));
}

// Snaps to the nearest row once scrolling ends. With a row of 40 pixels, 95 has remainder 15 and
// goes back to 80, while 105 has remainder 25 and goes on to 120. The bar itself limits a value
// beyond its maximum.
void TpBrushPalette::ScrollEnd() {
    if (m_scrollArea == nullptr) {
        return;
    }
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    const int a = scaled(kBrushItemSize);
    const int v = bar->value();
    const int r = v % a;
    bar->setValue(r < a / 2 ? v - r : v - r + a);
}

// Tests the viewport, not the group, so brushes scrolled out of view do not count. Both rectangle
// and point are in screen coordinates.
void TpBrushPalette::isPaletteVisible(bool& ret, QPoint screenPos) {
    if (m_scrollArea == nullptr) {
        ret = false;
        return;
    }
    QWidget* viewport = m_scrollArea->viewport();
    ret = QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).contains(screenPos);
}

// Accepts the whole window from the top edge of the viewport down, which leaves out the title with
// its buttons. Without a scroll area the window's own top is the limit.
void TpBrushPalette::isPaletteVisibleForReorder(bool& ret, QPoint screenPos) {
    const QRect window(mapToGlobal(QPoint(0, 0)), size());
    const int viewportTop = m_scrollArea != nullptr ? m_scrollArea->viewport()->mapToGlobal(QPoint(0, 0)).y() : window.top();
    ret = window.contains(screenPos) && screenPos.y() >= viewportTop;
}

void TpBrushPalette::contentWidgetRect(QRect& rect) {
    rect = QRect(m_contentFrame->mapToGlobal(QPoint(0, 0)), m_contentFrame->size());
}

void TpBrushPalette::scrollValueChanged(int value) {
    (void)value;
    update();
}

// Returns the values as stored, divided by the scale factor. After resetSavedGeometry they are the
// unset marker, not a usable rectangle.
QRect TpBrushPalette::savedGeometry() {
    const omPreferencePoint& position = brushWindowPoint(kPalettePositionKey);
    const omPreferencePoint& size = brushWindowPoint(kPaletteSizeKey);
    return QRect(position.x, position.y, size.x, size.y);
}

void TpBrushPalette::saveGeometry() {
    // Without a valid scale factor the division is impossible, and the geometry saved before is
    // kept.
    const double s = scaleFactor();
    if (s <= 0) {
        return;
    }
    const QRect g = geometry();
    // Dividing makes the stored values independent of the scale: at factor 2, a left edge of 301
    // is stored as 150, the fraction being cut off.
    brushWindowPoint(kPalettePositionKey) = omPreferencePoint{int(g.x() / s), int(g.y() / s)};
    brushWindowPoint(kPaletteSizeKey) = omPreferencePoint{int(g.width() / s), int(g.height() / s)};
    // The registered preference is returned by reference, so the assignment changes the stored
    // value itself. defaultDockEdge reads the same key with the same default and must stay in
    // step.
    omUserPreference::registerUInt(omString::IString(kDockKey), 4, 0) = std::uint32_t(dockEdge(defaultDockTarget()));
}

// Gives a rectangle in the same unscaled units as savedGeometry. The top lies 200 units below the
// window origin, and the width matches adjustSizes at scale 1.
QRect TpBrushPalette::defaultGeometry() {
    const double s = scaleFactor() > 0 ? scaleFactor() : 1.0;
    int x = 0;
    int y = 0;
    brushWindowOrigin(this, &x, &y);
    int height = 524;
    const QScreen* screen = this->screen();
    if (screen != nullptr) {
        // On a low screen the height is cut to nine tenths of it: a screen height of 500 gives
        // 450, while 1080 leaves 524.
        height = std::min(height, int(0.9 * screen->geometry().height()));
    }
    return QRect(int(x / s), int(y / s + 200), m_columns * kBrushItemSize + 2, height);
}

// Changes just the preferences; the window itself moves when applyInitialGeometry is called, as
// postResetPreferences does next.
void TpBrushPalette::resetSavedGeometry() {
    const omPreferencePoint unset{TpQWindow::unsetGeometryValue, TpQWindow::unsetGeometryValue};
    brushWindowPoint(kPalettePositionKey) = unset;
    brushWindowPoint(kPaletteSizeKey) = unset;
}

int TpBrushPalette::defaultDockEdge() {
    return int(omUserPreference::registerUInt(omString::IString(kDockKey), 4, 0));
}

// ---- TpBrushPaletteControllerImpl ----------------------------------------------------------------------

TpBrushPaletteControllerImpl& TpBrushPaletteControllerImpl::instance() {
    static TpBrushPaletteControllerImpl controller;
    return controller;
}

// The first call of instance() runs this, so the controller is neither installed nor told of
// preference resets before then.
TpBrushPaletteControllerImpl::TpBrushPaletteControllerImpl() {
    TpBrushPaletteController::install(this);
    omPreferenceResetEventHandler::addHandler(this);
}

TpQWindow* TpBrushPaletteControllerImpl::window() {
    return TpQWindowMgr::instance()->brushPalette();
}

// Null when there is no window or it is of another type, so callers test the result.
TpBrushPalette* TpBrushPaletteControllerImpl::palette() {
    return dynamic_cast<TpBrushPalette*>(window());
}

void TpBrushPaletteControllerImpl::openWindow() {
    TpQWindowController::openWindow();
    raiseAfterEvents(window());
    // The default is true, so a palette never opened or closed counts as visible.
    omUserPreference::registerBool(omString::IString(kPaletteVisibleKey), true, 0) = true;
}

void TpBrushPaletteControllerImpl::closeWindow() {
    TpQWindowController::closeWindow();
    omUserPreference::registerBool(omString::IString(kPaletteVisibleKey), true, 0) = false;
}

// The one path for picking a brush. The library and the palette mark are updated first, then the
// tools finish pending work before the brush change is submitted, so that work is not carried over
// to the new brush.
void TpBrushPaletteControllerImpl::selectBrush(int brushId, int flags) {
    TpBrushLibraryController::instance().onBrushSelected(brushId, flags);
    if (TpBrushPalette* p = palette()) {
        p->markBrush(brushId, 1);
    }
    TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
    tools.finishPendingOperations(true);
    omActionRecorder::instance().submit(new TpChangeBrushAction(std::uint32_t(brushId), flags, this), true);
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        const PaintColor c = view->getCurrentColor();
        // All four parts zero means fully transparent black. If the brush tool does not use the
        // paint color, that color is replaced by opaque black.
        if (c.red == 0 && c.green == 0 && c.blue == 0 && c.alpha == 0 && !tools.brushUsesPaintColor(kBrushTool)) {
            omActionRecorder::instance().submit(new TpChangeColorAction(PaintColor{0, 0, 0, 1}, this, nullptr), true);
        }
    }
    tools.setCurrentTool(kBrushTool);
}

// Returns false when no set has the target name or the manager refuses the move. In both cases
// neither the palette nor the library window is touched.
bool TpBrushPaletteControllerImpl::moveBrushToSet(std::int32_t brushId, const omString::IString& sourceSet,
                                                  const omString::IString& targetSet, std::int32_t index) {
    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    std::vector<BrushSetEntry> sets;
    manager.brushSetList(sets);
    const BrushSetEntry* target = nullptr;
    for (const BrushSetEntry& entry : sets) {
        if (entry.name == targetSet) {
            target = &entry;
            break;
        }
    }
    if (target == nullptr) {
        return false;
    }
    // The anchor is the brush now standing at the index, and it is looked up before the move
    // shifts positions. In a set of five, index 2 gives the third brush; index 5 or a negative
    // index leaves -1, meaning no anchor.
    std::int64_t anchor = -1;
    const std::size_t count = manager.brushCountInSet(target->index);
    if (index >= 0 && std::size_t(index) < count) {
        anchor = manager.commandOfBrushAt(target->index, std::size_t(index));
    }
    if (!manager.moveBrush(std::uint32_t(brushId), target->index, anchor)) {
        return false;
    }
    const omString::IString pinned = manager.currentBrushSetName();
    // The palette shows the current set alone, so a move between two other sets needs no rebuild.
    if (pinned == sourceSet || pinned == targetSet) {
        rebuildPalette();
    }
    // The library window is told last, when the manager already holds the new order.
    TpBrushLibraryController::instance().onBrushMoved(brushId, sourceSet, targetSet, index);
    return true;
}

void TpBrushPaletteControllerImpl::brushChanged(const void* sender, int flags) {
    // selectBrush has already marked the brush and passes this controller along with its actions,
    // so a change that names it as sender needs no second marking.
    if (sender == static_cast<const void*>(this)) {
        return;
    }
    if (TpBrushPalette* p = palette()) {
        p->markBrush(TpBrush::selectedCommand(), flags);
    }
}

void TpBrushPaletteControllerImpl::rebuildPalette() {
    if (TpBrushPalette* p = palette()) {
        p->buildContent();
    }
}

// Rebuilds whenever a palette exists; whether it is visible is not tested.
void TpBrushPaletteControllerImpl::refreshIfOpen() {
    rebuildPalette();
}

// Opens the window first, then rebuilds its content, and saves the geometry last so that it
// reflects the result.
void TpBrushPaletteControllerImpl::showAndRefresh() {
    if (TpQWindow* w = window()) {
        w->open();
    }
    rebuildPalette();
    storeWindowState();
}

void TpBrushPaletteControllerImpl::storeWindowState() {
    if (TpQWindow* w = window()) {
        w->saveGeometry();
    }
}

// Acts on bit 0x01 alone. Commands are registered before the marking menus replace their brush
// items, and brush 0 is selected at the end.
void TpBrushPaletteControllerImpl::resetPreferences(int flags) {
    if ((flags & 0x01) == 0) {
        return;
    }
    TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
    // While the manager is reloading, registration is skipped here, but the menus and the
    // selection are still renewed.
    if (!manager.isReloading()) {
        manager.registerBrushCommands();
    }
    if (TpMM* menus = markingMenuSet()) {
        menus->replaceLibraryBrushItems();
    }
    selectBrush(0, 0);
}

// The two bits are independent: 0x11 restores the geometry and then rebuilds the content. Either
// one also opens the palette, even if it was closed before.
void TpBrushPaletteControllerImpl::postResetPreferences(int flags) {
    TpBrushPalette* p = palette();
    if (p == nullptr) {
        return;
    }
    if ((flags & 0x10) != 0) {
        // The saved values must be cleared first, or the initial geometry would be taken from them
        // again.
        p->resetSavedGeometry();
        p->applyInitialGeometry();
        openWindow();
    }
    if ((flags & 0x01) != 0) {
        p->buildContent();
        openWindow();
    }
}
