/*
 * Shows the current tint as a small swatch and lets a left press replace it. A press inside the
 * item runs the shared menu runner, and a positive answer goes through pick, which stores the
 * command, tells the listeners and swaps the rep's images. The constructor ends with the same
 * image update, so the swatch matches its command before the first event.
 */
#include "UI/Panes/Timeline/GhostColorItem.h"

#include "Canvas/MarkingMenus/MarkingMenu.h"
#include "Canvas/View/PindleViewController.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "UI/Panes/Timeline/TimelinePanel.h"

using omString::IString;

namespace {

struct SwatchRow {
    int32_t command;
    const char16_t* image;
};

// Searched by command, so the row order carries no meaning; the menu takes its own order from
// kTints.
constexpr SwatchRow kSwatches[] = {
    {2133, u"flipbook_colorghost_mm_no_tint.png"}, {2134, u"flipbook_colorghost_mm_red.png"},
    {2135, u"flipbook_colorghost_mm_orange.png"},  {2136, u"flipbook_colorghost_mm_yellow.png"},
    {2137, u"flipbook_colorghost_mm_green.png"},   {2138, u"flipbook_colorghost_mm_blue.png"},
    {2139, u"flipbook_colorghost_mm_violet.png"},  {2140, u"flipbook_colorghost_mm_gray.png"},
};

const char16_t* const kNoSwatch = u"flipbook_colorghost_mm_nocolor.png";

int32_t runTintMenu(double screenX, double screenY) {
    static const int32_t kTints[8] = {2140, 2133, 2134, 2139, 2135, 2138, 2137, 2136};
    TpMarkingMenu menu(TpPindleViewController::current(), kTints);
    return menu.markMenu().show(int32_t(screenX), omUI::flipScreenYInt(int(screenY)), true);
}

// One runner is shared by all items, so replacing it also changes what existing items open.
TpGhostColorLayout::MenuRunner g_menuRunner = &runTintMenu;

}  // namespace

void TpGhostColorLayout::setMenuRunner(MenuRunner runner) {
    g_menuRunner = runner != nullptr ? runner : &runTintMenu;
}

TpGhostColorLayout::TpGhostColorLayout(const omString::CString& name, TpTimelinePanel* panel, int32_t colourCommand)
    : omUI::WindowLayoutItem(name), m_panel(panel), m_colourCommand(colourCommand),
      m_rep(new TpPaneGenericItemRep(paneRepName(name), IString(kNoSwatch), IString(kNoSwatch), IString(kNoSwatch),
                                     IString(kNoSwatch))) {
    setRep(m_rep.get());
    setInteractive(true);
    setSize(20, 20);
    setMargins(0, 0, 0, 10);
    updateImages();
}

TpGhostColorLayout::~TpGhostColorLayout() {
    trackingCallbacks.clear();
}

// A command without a row, such as 0, matches nothing in the loop and leaves the rep as the reset
// made it.
void TpGhostColorLayout::updateImages() {
    m_rep->resetImages();
    for (const SwatchRow& row : kSwatches) {
        if (row.command == m_colourCommand) {
            const IString image(row.image);
            m_rep->setImages(image, image, image, image);
        }
    }
    if (m_panel != nullptr) {
        m_panel->redrawItem(this, true, true);
    }
}

void TpGhostColorLayout::pick(int32_t command) {
    m_colourCommand = command;
    // Listeners run after the store but before the image update: colourCommand() already gives
    // them the new value, while the swatch still has its former images.
    changed.emitArgs<std::uint32_t>(std::uint32_t(command));
    updateImages();
}

bool TpGhostColorLayout::handleMouse(omUI::MouseEvent& event) {
    double x = 0, y = 0;
    getPosition(x, y);
    // With the item at (50, 10), an event at (55, 14) becomes (5, 4).
    omUI::MouseEvent local(event, omLinear::Point2d(event.localPosition().x - x, event.localPosition().y - y));
    return onMouseEvent(local);
}

bool TpGhostColorLayout::onMouseEvent(omUI::MouseEvent& event) {
    const omUI::Rectangle own = frame();
    const double x = event.localPosition().x, y = event.localPosition().y;
    // The far edges are outside: at a width of 20, x = 19.9 hits and x = 20 misses.
    if (x < 0 || y < 0 || x >= own.width() || y >= own.height()) {
        return false;
    }
    if (event.pressButton() == 1 && event.isInitialPress()) {
        const int32_t picked = g_menuRunner(event.screenPosition().x, event.screenPosition().y);
        if (picked > 0) {
            pick(picked);
        }
        return true;
    }
    return event.isButtonRelease();
}
