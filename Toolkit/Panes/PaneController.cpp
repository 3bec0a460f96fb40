/*
 * Drives own-drawn panes from two sides. Controller methods fetch their pane through the virtual
 * pane() at the time of the call and do nothing, or answer a neutral value, when it is null; the
 * manager makes, keeps and releases the panes in an indexed list. A window is created separately
 * from its pane object, on the first show or modal run, so the code tests hasImplementation()
 * before working on it. Once releaseAll() has emptied the manager's list, lookups answer null.
 */
#include "Toolkit/Panes/PaneController.h"

#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Platform/Factory.h"

namespace {

TpPaneController::ModalWindowsHook g_modalWindowsHook = nullptr;

}  // namespace

// ---- TpPaneController ------------------------------------------------------------------------------------------

void TpPaneController::setModalWindowsHook(ModalWindowsHook hook) {
    g_modalWindowsHook = hook;
}

void TpPaneController::showPane() {
    TpPane* p = pane();
    if (p == nullptr) {
        return;
    }
    if (!p->hasImplementation()) {
        // The scale goes in before createImplementation(), because creation also places the pane.
        p->setScaleFactor(uiScaleFactor());
        p->createImplementation();
    } else {
        p->invalidate(true, omUI::Rectangle());
    }
    p->show();
}

void TpPaneController::hidePane() {
    if (TpPane* p = pane()) {
        p->hide();
    }
}

// A missing pane answers 0, the same result cancelPaneModal() ends a run with, so a caller can't
// tell the two apart.
int TpPaneController::runPaneModal() {
    TpPane* p = pane();
    if (p == nullptr) {
        return 0;
    }
    if (!p->hasImplementation()) {
        p->setPopup(true);
        p->createImplementation();
    } else {
        p->invalidate(true, omUI::Rectangle());
    }
    if (g_modalWindowsHook != nullptr) {
        g_modalWindowsHook(true);
    }
    const int result = p->runModal();
    // Balances the call made before the run: the hook keeps a nesting count, so without this one
    // the other windows would stay disabled.
    if (g_modalWindowsHook != nullptr) {
        g_modalWindowsHook(false);
    }
    return result;
}

void TpPaneController::endPaneModal(int result) {
    if (TpPane* p = pane()) {
        p->endModal(result);
    }
}

void TpPaneController::cancelPaneModal() {
    if (TpPane* p = pane()) {
        p->endModal(0);
    }
}

bool TpPaneController::isPaneVisible() {
    TpPane* p = pane();
    return p != nullptr && p->isVisible();
}

void TpPaneController::refreshPane() {}

void TpPaneController::paneCloseRequested() {}

void TpPaneController::extraHook() {}

bool TpPaneController::movePaneBy(double dx, double dy) {
    TpPane* p = pane();
    if (p == nullptr || !p->hasImplementation()) {
        return false;
    }
    // Works on the pixel frame, not frame(), as the offsets are desktop pixels: a pane at (100,
    // 50) moved by (10, -5) lands at (110, 45).
    const omUI::Rectangle frame = p->pixelFrame();
    p->setPixelFrame(omUI::Rectangle(frame.x() + dx, frame.y() + dy, frame.width(), frame.height()));
    paneMoved();
    return true;
}

void TpPaneController::paneMoved() {}

// Placing acts on the argument while hidePane() and showPane() act on pane(), so both are meant to
// be the same pane. A null argument skips the placing.
void TpPaneController::setPaneVisible(TpPane* pane, bool visible) {
    if (pane == nullptr) {
        hidePane();
        if (visible) {
            showPane();
        }
        return;
    }
    pane->beginPlacing();
    hidePane();
    pane->placePane();
    if (visible) {
        // The first placing may have run before a window existed; once showPane() has made one,
        // the pane is placed again.
        showPane();
        pane->placePane();
    }
    pane->endPlacing();
}

void TpPaneController::collectPane() {
    TpPane* p = pane();
    omUI::Factory* factory = omUI::Factory::instance();
    omUI::Window* main = factory != nullptr ? factory->mainWindow() : nullptr;
    if (p == nullptr || main == nullptr || !p->isVisible()) {
        return;
    }
    const omUI::Rectangle frame = p->frame();
    const omUI::Rectangle m = main->frame();
    double x = frame.x();
    double y = frame.y();
    // The check against m.x() comes second and so wins for a pane wider than the main window. With
    // a main window from 0 to 1000, a 300 wide pane at 900 moves to 700, while a 1200 wide one
    // goes to -200 and then to 0.
    if (x + frame.width() >= m.x() + m.width()) {
        x = m.x() + m.width() - frame.width();
    }
    if (x < m.x()) {
        x = m.x();
    }
    if (y < m.y()) {
        y = m.y();
    }
    // Vertically the far edge is checked last, so a pane that is too tall keeps y + height on the
    // main window's far edge.
    if (y + frame.height() >= m.y() + m.height()) {
        y = m.y() + m.height() - frame.height();
    }
    if (x != frame.x() || y != frame.y()) {
        p->setFrame(omUI::Rectangle(x, y, frame.width(), frame.height()));
    }
}

bool TpPaneController::paneFrame(omUI::Rectangle& frame) {
    TpPane* p = pane();
    if (p == nullptr) {
        return false;
    }
    frame = p->frame();
    return true;
}

float TpPaneController::paneScaleFactor() {
    TpPane* p = pane();
    return p != nullptr ? p->scaleFactor() : 1.0f;
}

void TpPaneController::refreshTooltips() {
    TpPane* p = pane();
    if (p != nullptr && p->hasImplementation()) {
        p->updateToolTips();
    }
}

// ---- TpPaneMgr -----------------------------------------------------------------------------------------------

TpPaneMgr::TpPaneMgr() : m_panes(kPaneCount, nullptr) {}

TpPaneMgr::~TpPaneMgr() {
    releaseAll();
}

TpPaneMgr& TpPaneMgr::instance() {
    static TpPaneMgr manager;
    return manager;
}

// A new maker leaves an existing pane in place; the next paneAt() swaps it if the new class check
// rejects it. An empty check accepts any pane.
void TpPaneMgr::registerMaker(int index, Maker maker, ClassCheck isOfClass) {
    if (index < 0 || index >= kPaneCount) {
        return;
    }
    m_entries[index].maker = std::move(maker);
    m_entries[index].isOfClass = std::move(isOfClass);
}

void TpPaneMgr::registerController(int index, TpPaneController* controller) {
    if (index >= 0 && index < kPaneCount) {
        m_entries[index].controller = controller;
    }
}

TpPaneController* TpPaneMgr::controllerAt(int index) const {
    return index >= 0 && index < kPaneCount ? m_entries[index].controller : nullptr;
}

bool TpPaneMgr::hasMakers() const {
    for (const Entry& entry : m_entries) {
        if (entry.maker) {
            return true;
        }
    }
    return false;
}

TpPane* TpPaneMgr::paneAt(int index) {
    // Tests the list's size, not kPaneCount: after releaseAll() it is 0, so no pane is made again.
    if (index < 0 || index >= int(m_panes.size())) {
        return nullptr;
    }
    Entry& entry = m_entries[index];
    TpPane*& slot = m_panes[std::size_t(index)];
    if (slot != nullptr && entry.isOfClass && !entry.isOfClass(slot)) {
        // An entry of another class is replaced; the old pane goes as releaseAll would take it.
        if (slot->hasImplementation()) {
            slot->destroyImplementation();
        }
        slot->release();
        slot = nullptr;
    }
    // A maker that returns null leaves the slot empty, and the next request asks it again.
    if (slot == nullptr && entry.maker) {
        slot = entry.maker();
        if (slot != nullptr) {
            slot->retain();  // the manager's reference, given back in releaseAll
        }
    }
    return slot;
}

TpPane* TpPaneMgr::existingPane(int index) const {
    return index >= 0 && index < int(m_panes.size()) ? m_panes[std::size_t(index)] : nullptr;
}

TpPane* TpPaneMgr::toolPane() {
    return paneAt(kToolPane);
}

TpPane* TpPaneMgr::layerPane() {
    return paneAt(kLayerPane);
}

TpPane* TpPaneMgr::toolOptionsPanel() {
    return paneAt(kToolOptionsPanel);
}

TpPane* TpPaneMgr::timelinePanel() {
    return paneAt(kTimelinePanel);
}

TpPane* TpPaneMgr::colorPalettePane() {
    return paneAt(kColorPalettePane);
}

void TpPaneMgr::releaseAll() {
    // Taken out of the list first, so that a getter called while a pane goes finds nothing.
    std::vector<TpPane*> panes;
    panes.swap(m_panes);
    m_released = true;
    for (TpPane* pane : panes) {
        if (pane == nullptr) {
            continue;
        }
        // The window is destroyed explicitly, since release() gives up one reference and a pane
        // held elsewhere lives on.
        if (pane->hasImplementation()) {
            pane->destroyImplementation();
        }
        pane->release();
    }
}

bool TpPaneMgr::hitsVisiblePane(int x, int y) const {
    for (TpPane* pane : m_panes) {
        if (pane == nullptr || !pane->isVisible()) {
            continue;
        }
        const omUI::Rectangle frame = pane->pixelFrame();
        // Half-open on both axes: a pane at x 100 and 50 wide takes 100 to 149, not 150.
        if (x >= frame.x() && x < frame.x() + frame.width() && y >= frame.y() && y < frame.y() + frame.height()) {
            return true;
        }
    }
    return false;
}

bool TpPaneMgr::hitsVisiblePaneAt(int x, int y) {
    return instance().hitsVisiblePane(x, y);
}
