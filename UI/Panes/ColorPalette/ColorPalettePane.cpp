/*
 * Builds the content of the palette's window, moves the two libraries around the wheel and runs
 * the fade. User input goes from the layouts to the controller, and the results come back through
 * the small setters here. arrange reads the libraries' visibility and the frame's position, picks
 * an arrangement code and updates cells and frame together, so the visibility has to be set before
 * it. m_currentArrangement and m_paletteCell describe the last layout and must match the real
 * cells. The fade is counted by a timer, and its elapsed time doubles as the fading flag.
 */
#include "UI/Panes/ColorPalette/ColorPalettePane.h"

#include <cmath>

#include "Platform/Timer.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Visit/EventForwardContext.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/Windows/WindowStyle.h"
#include "UI/Panes/ColorPalette/ColorPalettePaneController.h"

using omString::CString;

namespace {

TpColorPalettePaneController& paletteController() { return TpColorPalettePaneController::instance(); }

// lround takes halves away from zero: 157.5 gives 158 and -7.5 gives -8. A plain cast would cut
// toward zero instead.
int32_t roundPixels(double v) { return int32_t(std::lround(v)); }

}  // namespace

// Gives the content of cells 0 to 3 for a code that arrange puts together from bits. 0x23 (35) has
// the flat library above the wheel and 0x83 (131) below it; adding 0x44 puts the gradient library
// on the right, 0x14 on the left. So 0x23 | 0x44 = 0x67 is entry 103, and 0x83 | 0x14 = 0x97 is
// entry 151.
const std::map<int32_t, TpColorPalettePane::Arrangement>& TpColorPalettePane::arrangements() {
    // The flat library always shares the wheel's column, the gradient library the wheel's row.
    static const std::map<int32_t, Arrangement> table = {
        {1, {kWheel, kEmpty, kEmpty, kEmpty}},     {35, {kWheel, kEmpty, kFlat, kEmpty}},
        {131, {kFlat, kEmpty, kWheel, kEmpty}},    {103, {kWheel, kGradient, kFlat, kEmpty}},
        {199, {kFlat, kEmpty, kWheel, kGradient}}, {151, {kEmpty, kFlat, kGradient, kWheel}},
        {55, {kGradient, kWheel, kEmpty, kFlat}},
    };
    return table;
}

TpColorPalettePane::TpColorPalettePane() : m_fadeTimer(std::make_unique<omTimer>(10, this, true)) {
    // Connected once here, so startFade and stopFade have only to start and stop the timer.
    omRTB::connect(m_fadeTimer->firedCallbacks, this, &TpColorPalettePane::fadeTick);
    // Shown from the start: the window is shown the moment it is made.
    markShown();
}

TpColorPalettePane::~TpColorPalettePane() {
    // The timer goes first because its callback points at this pane; a later tick would reach an
    // object that is being destroyed.
    m_fadeTimer.reset();
    trackingCallbacks.clear();
}

omUI::WindowLayout* TpColorPalettePane::cell(int32_t index) const {
    // Null for an index outside 0 to 3, and for a valid one as long as buildContent has not filled
    // m_cells.
    return index >= 0 && index < 4 ? m_cells[size_t(index)].get() : nullptr;
}

omUI::WindowLayoutItem* TpColorPalettePane::contentItem(int32_t code) const {
    // kEmpty takes the default branch, so null means that there is nothing to put in or take out.
    // arrange relies on this for the empty cells.
    switch (code) {
        case kWheel: return m_wheel.get();
        case kFlat: return m_flatLibrary.get();
        case kGradient: return m_gradientLibrary.get();
        default: return nullptr;
    }
}

// ---- building ----------------------------------------------------------------------------------------------

void TpColorPalettePane::initialize() {
    // The base class runs at each call, the build at the first one. A second build would replace
    // the layouts and connect the controller a second time.
    TpPane::initialize();
    if (!m_built) {
        buildContent();
        m_built = true;
    }
}

void TpColorPalettePane::buildContent() {
    // The field has to exist before the wheel, whose constructor takes it. With s_popupPanes off
    // the wheel gets null, so setPopupPanes must be called before the first initialize to have an
    // effect.
    if (s_popupPanes) {
        m_opacityEditBox = om::RefPtr<omUI::NumEditBox>(new omUI::NumEditBox("TpColorPalettePane.EditBox", this));
        m_opacityEditBox->setFrame(omUI::Rectangle(0, 0, 1, 1));
    }
    omUI::RootWindowLayout* root = rootLayout();
    root->setOrientation(omUI::WindowLayout::kVertical);
    const char* rowNames[2] = {"ColorPalette.Cube1And2.Layout", "ColorPalette.Cube3And4.Layout"};
    const char* cellNames[4] = {"ColorPaletteL.Cube1.Layout", "ColorPaletteL.Cube2.Layout", "ColorPalette.Cube3.Layout",
                                "ColorPalette.Cube4.Layout"};
    // Cells are numbered row by row: row 1, column 0 is cell 2, at x 0 in a line that lies at y
    // 175. Lines are 300 by 175, cells 150 by 175.
    for (int row = 0; row < 2; ++row) {
        auto* line = new omUI::WindowLayout(rowNames[row], omUI::WindowLayout::kHorizontal);
        line->setPosition(0, row * kCellHeight);
        line->setSize(2 * kCellWidth, kCellHeight);
        line->setFixedSize(2 * kCellWidth, kCellHeight);
        root->addItem(line);
        for (int column = 0; column < 2; ++column) {
            const int index = row * 2 + column;
            m_cells[size_t(index)] = om::RefPtr<omUI::WindowLayout>(
                new omUI::WindowLayout(cellNames[index], omUI::WindowLayout::kVertical));
            omUI::WindowLayout* c = m_cells[size_t(index)].get();
            c->setPosition(column * kCellWidth, 0);
            c->setSize(kCellWidth, kCellHeight);
            c->setFixedSize(kCellWidth, kCellHeight);
            line->addItem(c);
        }
    }
    m_wheel = om::RefPtr<TpColorPaletteLayout>(
        new TpColorPaletteLayout("ColorPalette.Palette.Layout", m_opacityEditBox.get(), this));
    // The wheel gets a function rather than a flag, so the answer is the controller's at the
    // moment it is asked for.
    m_wheel->setOpenTest([] { return paletteController().isOpen(); });
    m_wheel->setPosition(0, 0);
    m_cells[0]->addItem(m_wheel.get());

    // The libraries take a cell's size, so that the wheel keeps its place when they come and go.
    m_flatLibrary = om::RefPtr<TpColorLibraryLayout>(new TpColorLibraryLayout("ColorPalette.ColorFlatLib.Layout", this, true));
    m_gradientLibrary =
        om::RefPtr<TpColorLibraryLayout>(new TpColorLibraryLayout("ColorPalette.ColorGradientLib.Layout", this, true));
    // Both libraries start hidden and in no cell; arrange puts them into one once they have been
    // made visible.
    for (TpColorLibraryLayout* library : {m_flatLibrary.get(), m_gradientLibrary.get()}) {
        library->setSize(kCellWidth, kCellHeight);
        library->setFixedSize(kCellWidth, kCellHeight);
        library->setVisible(false);
    }
    m_flatLibrary->setChipImages(paletteController().flatChipImages());
    m_gradientLibrary->setChipImages(paletteController().gradientChipImages());
    // These three values describe what was just built: the wheel in cell 0 and nothing else.
    // arrange touches just the cells that differ from m_currentArrangement, so a wrong start value
    // would leave items in the wrong cells.
    m_currentArrangement = arrangements().at(1);
    m_arrangementCode = 1;
    m_paletteCell = 0;
    connectLayouts();

    root->layout();
    m_wheel->showButtons();
    // A first position until placeAt is called: centred across the main window, with the lower
    // edge at half its height. A main window of 1000 by 800 at (0, 0) gives x = 500 - 75 = 425 and
    // y = 400; without a main window the corner is (-75, 0).
    omUI::Window* main = factoryMainWindow();
    const omUI::Rectangle m = main != nullptr ? main->frame() : omUI::Rectangle(0, 0, 0, 0);
    const double x = m.x() + m.width() / 2 - kCellWidth / 2;
    const double y = m.y() + m.height() / 2;
    setFrame(omUI::Rectangle(x, y, kCellWidth, kCellHeight));
}

void TpColorPalettePane::connectLayouts() {
    // These connections go on the controller's own tracking list and end when the controller
    // clears it.
    TpColorPalettePaneController* c = &paletteController();
    CallbackList& tracking = c->trackingCallbacks;
    omRTB::connect(m_flatLibrary->colorDropped, c, &TpColorPalettePaneController::colorDroppedOnFlatChip, tracking);
    omRTB::connect(m_flatLibrary->chipClicked, c, &TpColorPalettePaneController::flatChipClicked, tracking);
    omRTB::connect(m_flatLibrary->dragStarted, c, &TpColorPalettePaneController::flatDragStarted, tracking);
    omRTB::connect(m_gradientLibrary->colorDropped, c, &TpColorPalettePaneController::gradientDroppedOnChip, tracking);
    omRTB::connect(m_gradientLibrary->chipClicked, c, &TpColorPalettePaneController::gradientChipClicked, tracking);
    omRTB::connect(m_gradientLibrary->dragStarted, c, &TpColorPalettePaneController::gradientDragStarted, tracking);
    omRTB::connect(m_wheel->pickerClicked, c, &TpColorPalettePaneController::pickerClicked, tracking);
    omRTB::connect(m_wheel->librarySwitchClicked, c, &TpColorPalettePaneController::librarySwitchClicked, tracking);
    omRTB::connect(m_wheel->transparentClicked, c, &TpColorPalettePaneController::transparentClicked, tracking);
    omRTB::connect(m_wheel->colorCommitted, c, &TpColorPalettePaneController::wheelColorCommitted, tracking);
    omRTB::connect(m_wheel->colorChanging, c, &TpColorPalettePaneController::wheelColorChanging, tracking);
    omRTB::connect(m_wheel->colorPressed, c, &TpColorPalettePaneController::wheelColorPressed, tracking);
    omRTB::connect(m_wheel->opacityChanged, c, &TpColorPalettePaneController::opacityChanged, tracking);
    // This signal stays in the pane. It sets the flag that keeps onLeave from fading the window
    // while an opacity is being typed.
    omRTB::connect(m_wheel->opacityEditing, this, &TpColorPalettePane::setOpacityEditing);
}

void TpColorPalettePane::onImplementationCreated() {
    TpPane::onImplementationCreated();
    if (m_opacityEditBox) {
        m_opacityEditBox->setVisible(false);
    }
}

// ---- what the controller calls -----------------------------------------------------------------------------

void TpColorPalettePane::refreshFlatLibrary() {
    // The controller draws the whole set anew, chip 0 for the current colour and the others for
    // the presets. For a single changed chip there is setFlatChipImage.
    if (m_flatLibrary) {
        m_flatLibrary->setChipImages(paletteController().flatChipImages());
        redrawItem(m_flatLibrary.get(), false, false);
    }
}

void TpColorPalettePane::refreshGradientLibrary() {
    if (m_gradientLibrary) {
        m_gradientLibrary->setChipImages(paletteController().gradientChipImages());
        redrawItem(m_gradientLibrary.get(), false, false);
    }
}

void TpColorPalettePane::setFlatChipImage(int32_t n, ilImage* image) {
    // Before the build there is no library and the image is dropped; nothing is lost, since
    // buildContent asks for the full set itself.
    if (m_flatLibrary) {
        m_flatLibrary->setChipImage(n, image);
    }
}

void TpColorPalettePane::setGradientChipImage(int32_t n, ilImage* image) {
    if (m_gradientLibrary) {
        m_gradientLibrary->setChipImage(n, image);
    }
}

void TpColorPalettePane::setFlatDragImage(ilImage* image) {
    if (m_flatLibrary) {
        m_flatLibrary->setDragImage(image);
    }
}

void TpColorPalettePane::setGradientDragImage(ilImage* image) {
    if (m_gradientLibrary) {
        m_gradientLibrary->setDragImage(image);
    }
}

// Changes the flag alone. Cells and frame follow at the next arrange, which reads isVisible.
void TpColorPalettePane::setFlatLibraryVisible(bool on) {
    if (m_flatLibrary) {
        m_flatLibrary->setVisible(on);
    }
}

void TpColorPalettePane::setGradientLibraryVisible(bool on) {
    if (m_gradientLibrary) {
        m_gradientLibrary->setVisible(on);
    }
}

// Also false before the library has been built.
bool TpColorPalettePane::isFlatLibraryVisible() const { return m_flatLibrary && m_flatLibrary->isVisible(); }

bool TpColorPalettePane::isGradientLibraryVisible() const {
    return m_gradientLibrary && m_gradientLibrary->isVisible();
}

void TpColorPalettePane::setWheelColor(const PaintColor& colour) {
    // Called for colours that come from elsewhere than the wheel; the controller leaves it out
    // when the wheel itself reported the colour.
    if (m_wheel) {
        m_wheel->setColor(colour);
    }
}

void TpColorPalettePane::setWheelOpacity(int32_t percent) {
    if (m_wheel) {
        m_wheel->setOpacity(percent);
    }
}

void TpColorPalettePane::setTransparencyMode(int32_t mode) {
    if (m_wheel) {
        m_wheel->setTransparencyMode(mode);
    }
}

void TpColorPalettePane::setTransparentSwatch(const PaintColor& colour) {
    if (m_wheel) {
        m_wheel->setTransparentSwatch(colour);
    }
}

void TpColorPalettePane::currentChipSize(int32_t& width, int32_t& height) const {
    // At a scale of 1.5 the width is 157.5, rounded to 158, and the height 42. The controller
    // draws chip 0 in this size.
    const double s = uiScaleFactor();
    width = roundPixels(105 * s);
    height = roundPixels(28 * s);
}

void TpColorPalettePane::libraryChipSize(int32_t& width, int32_t& height) const {
    const double s = uiScaleFactor();
    // One rounding serves both sides, so the chips stay square: 35 * 1.5 = 52.5 gives 53 by 53.
    width = height = roundPixels(35 * s);
}

// ---- arranging and placing ---------------------------------------------------------------------------------

bool TpColorPalettePane::mainWindowRects(double scale, omUI::Rectangle& bounds, omUI::Rectangle& frame) const {
    // Dividing by the scale turns pixels into units: at 1.5, a main window 1920 pixels wide is
    // 1280 units. On failure the rectangles are left as they were; arrange and placeAt ignore the
    // result and depend on having set them to zero.
    omUI::Window* main = factoryMainWindow();
    if (main == nullptr || scale <= 0) {
        return false;
    }
    const omUI::Rectangle pixels = main->pixelFrame();
    bounds = omUI::Rectangle(pixels.x() / scale, pixels.y() / scale, pixels.width() / scale, pixels.height() / scale);
    frame = bounds;
    return true;
}

// Chooses a code from the visible libraries and the room around the wheel, moves the items whose
// cell changes, then shifts the frame so that the wheel stands still. With the wheel at y 300 and
// a flat library 175 high going below it, the wheel moves to cell 2 and the frame to y = 125.
// Switching the library off with keep adds the 175 again and gives 300.
void TpColorPalettePane::arrange(bool keep) {
    // The wheel stands for the libraries too, since buildContent makes the three together.
    if (!m_wheel) {
        return;
    }
    const double s = scaleFactor();
    omUI::Rectangle M(0, 0, 0, 0), R(0, 0, 0, 0);
    mainWindowRects(s, M, R);
    int32_t wheelW = 0, wheelH = 0, flatW = 0, flatH = 0, gradW = 0, gradH = 0;
    m_wheel->getSize(wheelW, wheelH);
    m_flatLibrary->getSize(flatW, flatH);
    m_gradientLibrary->getSize(gradW, gradH);
    const omUI::Rectangle own = frame();
    const int32_t px = roundPixels(own.x()), py = roundPixels(own.y());
    (void)flatW, (void)gradH;

    int32_t code = 1;
    int32_t flatOffset[2] = {0, 0}, gradientOffset[2] = {0, 0};
    const bool flat = m_flatLibrary->isVisible(), gradient = m_gradientLibrary->isVisible();
    if (flat) {
        flatOffset[0] = 16;
        // Little room below the wheel: the flat library goes above it.
        if (M.y() + flatH >= py) {
            code = 35;
            // y grows upwards, so -12 draws a library above the wheel down to it, and the 10 in
            // the other branch draws one below up to it.
            flatOffset[1] = -12;
        } else {
            code = 131;
            flatOffset[1] = 10;
        }
    }
    if (gradient) {
        gradientOffset[1] = 7;
        // Right of the wheel if both widths fit. With the main window's right edge at 1000 and
        // widths of 150, a pane at x 600 would end at 900 and the library goes right; at x 750 it
        // would end at 1050, so it goes left.
        if (M.x() + M.width() > px + gradW + wheelW) {
            code |= 0x44;
            gradientOffset[0] = 5;
        } else {
            code |= 0x14;
            gradientOffset[0] = 26;
        }
    }
    // A gradient library shown without the flat one gives 69 or 21, which the table does not hold.
    // Cells, code and frame then stay as they were.
    const auto found = arrangements().find(code);
    if (found == arrangements().end()) {
        return;
    }
    const Arrangement& next = found->second;
    int32_t wheelCell = m_paletteCell;
    for (int32_t i = 0; i < 4; ++i) {
        if (next[size_t(i)] == kWheel) {
            wheelCell = i;
        }
        // Skipping an equal cell also skips setPosition. That works because an offset depends on
        // the cell alone: the flat library has y 10 in cells 0 and 1 and -12 in 2 and 3, the
        // gradient library x 5 in cells 1 and 3 and 26 in 0 and 2.
        if (next[size_t(i)] == m_currentArrangement[size_t(i)]) {
            continue;
        }
        if (omUI::WindowLayoutItem* old = contentItem(m_currentArrangement[size_t(i)])) {
            m_cells[size_t(i)]->removeItem(old);
        }
        if (omUI::WindowLayoutItem* item = contentItem(next[size_t(i)])) {
            const int32_t* offset =
                next[size_t(i)] == kFlat ? flatOffset : (next[size_t(i)] == kGradient ? gradientOffset : nullptr);
            // Keeps a reference while the item is between two cells.
            om::RefPtr<omUI::WindowLayoutItem> hold(item);
            // An item still in another cell leaves it first.
            for (auto& other : m_cells) {
                other->removeItem(item);
            }
            item->setPosition(offset != nullptr ? offset[0] : 0, offset != nullptr ? offset[1] : 0);
            m_cells[size_t(i)]->addItem(item);
        }
    }
    m_currentArrangement = next;
    m_arrangementCode = code;

    const double width = wheelW + (flat && gradient ? gradW : 0);
    const double height = wheelH + (flat ? flatH : 0);
    double x = std::trunc(own.x()), y = std::trunc(own.y());
    const int32_t before = m_paletteCell;
    // The frame's corner is the wheel's corner only with the wheel in cell 0. When it returns
    // there, the width or height that an earlier call took off is added back.
    if (wheelCell != before && wheelCell == 0 && keep) {
        if (before == 1 || before == 3) {
            x += gradW;
        }
        if (before == 2 || before == 3) {
            y += flatH;
        }
    }
    // A library in the left column or the lower row comes before the wheel, so the frame has to
    // start earlier by its size: a wheel at x 800 beside a library 150 wide gives a frame at 650.
    if (wheelCell == 1 || wheelCell == 3) {
        x -= gradW;
    }
    if (wheelCell == 2 || wheelCell == 3) {
        y -= flatH;
    }
    m_paletteCell = wheelCell;
    setFrame(omUI::Rectangle(x, y, width, height));
    invalidateRect(omUI::Rectangle(), false);
}

// Puts the wheel's middle on the point, then pushes the position back inside the main window. With
// that window at (100, 50), the point (20, 30) and a wheel of 150 by 175, nx = 100 + 20 - 75 = 45
// is raised to 100 and ny = 50 + 30 - 87 = -7 to 50.
void TpColorPalettePane::placeAt(double x, double y) {
    const double s = uiScaleFactor();
    omUI::Rectangle B(0, 0, 0, 0), R(0, 0, 0, 0);
    mainWindowRects(s, B, R);
    const omUI::Rectangle root = frame();
    int32_t wheelW = kCellWidth, wheelH = kCellHeight;
    if (m_wheel) {
        m_wheel->getSize(wheelW, wheelH);
    }
    int32_t nx = roundPixels(R.x() + x - wheelW / 2);
    int32_t ny = roundPixels(R.y() + y - wheelH / 2);
    const int32_t bx = int32_t(B.x()), by = int32_t(B.y()), bw = int32_t(B.width()), bh = int32_t(B.height());
    // Without a main window the rectangle is empty, and the position is used without limits.
    if (bw > 0 && bh > 0) {
        if (nx < bx) {
            nx = bx;
        } else if (bx + bw < nx + wheelW) {
            nx = bx + bw - wheelW;
        }
        if (ny < by) {
            ny = by;
        } else if (by + bh < ny + wheelH) {
            ny = by + bh - wheelH;
        }
    }
    // The position was worked out in units of this scale, which arrange later reads back through
    // scaleFactor.
    setScaleFactor(float(s));
    // The size is kept. The limits above count the wheel's size, not that of the libraries.
    setFrame(omUI::Rectangle(nx, ny, root.width(), root.height()));
}

// ---- fading ------------------------------------------------------------------------------------------------

bool TpColorPalettePane::isFadeRunning() const { return m_fadeTimer && m_fadeTimer->isRunning(); }

float TpColorPalettePane::windowOpacity() const { return style()->opacity(); }

void TpColorPalettePane::applyOpacity(float opacity) {
    style()->setOpacity(opacity);
    invalidateRect(omUI::Rectangle(), true);
}

void TpColorPalettePane::startFade() {
    m_fadeElapsed = 0;
    m_fadeTimer->start();
}

// Adds one step per tick. Up to the 24th the opacity is untouched, at the 32nd it is (0.15 - 0.07)
// / 0.15, about 0.53, and at the 40th the pane closes. The step is slightly more than 0.01, so
// that rounding in the sum does not put these limits off by a tick.
void TpColorPalettePane::fadeTick() {
    m_fadeElapsed += kFadeStep;
    if (m_fadeElapsed <= kFadeHold) {
        return;
    }
    if (m_fadeElapsed - kFadeHold >= kFadeLength) {
        stopFade(false);
        return;
    }
    applyOpacity(float((kFadeLength - (m_fadeElapsed - kFadeHold)) / kFadeLength));
}

void TpColorPalettePane::stopFade(bool keepOpen) {
    m_fadeTimer->stop();
    // Cleared before the controller is called, so isFading is already false during whatever the
    // closing sets off.
    m_fadeElapsed = 0;
    if (keepOpen) {
        applyOpacity(1.0f);
    } else {
        // The window is hidden before its opacity is set back; the other way round it could flash
        // up at full strength. Without the reset the next opening would start nearly invisible.
        paletteController().paneCloseRequested();
        style()->setOpacity(1.0f);
    }
}

// ---- events ------------------------------------------------------------------------------------------------

bool TpColorPalettePane::resetItemReps() {
    const bool result = TpPane::resetItemReps();
    // Pictures are loaded again before anything is drawn from them, and the chips come last, made
    // by the controller for the present interface scale.
    if (m_wheel) {
        m_wheel->loadImages();
        m_wheel->renderCurrent();
        m_wheel->transparentToggle()->loadImages();
        m_wheel->repaintSwatch();
        m_flatLibrary->resetImages();
        m_gradientLibrary->resetImages();
        m_flatLibrary->setChipImages(paletteController().flatChipImages());
        m_gradientLibrary->setChipImages(paletteController().gradientChipImages());
    }
    return result;
}

bool TpColorPalettePane::onMouseEvent(omUI::MouseEvent& event) {
    // An event that the base class handles ends here and does not stop a fade.
    if (TpPane::onMouseEvent(event)) {
        return true;
    }
    // Other mouse events count as use of the pane, during the hold as well, because isFading is
    // true from the first tick.
    if (isFading()) {
        stopFade(true);
    }
    // The layouts get a copy marked as forwarded. The result is true whatever they do with it.
    omUI::MouseEvent forwarded(event, event.localPosition());
    forwarded.setForwarded(true);
    omUI::forwardMouseEvent(rootLayout(), forwarded);
    return true;
}

bool TpColorPalettePane::leaveItem(omUI::MouseEvent& event, omUI::WindowLayoutItem* item) {
    TpPane::leaveItem(event, item);
    return true;
}

bool TpColorPalettePane::onWheelEvent(omUI::WheelEvent&) { return true; }

bool TpColorPalettePane::onLeave() {
    TpPane::onLeave();
    // A second start would begin the hold again, and a fade on a closed pane would end in another
    // close request.
    if (!m_opacityEditing && !isFading() && paletteController().isOpen()) {
        startFade();
    }
    return true;
}
