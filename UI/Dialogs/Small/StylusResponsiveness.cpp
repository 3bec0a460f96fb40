/*
 * Connects a trackbar to the pen-pressure preference and keeps the window's texts in step with the
 * current brush. The controller owns the dialog and the dialog points back at it, so closing the
 * window ends in the controller's destructor. A slider move travels from onHScroll through
 * setPressureMultiplier to the preference and then to the canvas view. A brush change enters
 * through refreshForCurrentBrush and reaches the dialog only when the cached sensitivity flips.
 */
#include "UI/Dialogs/Small/StylusResponsiveness.h"

#include <algorithm>
#include <cmath>

#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/View/PindleViewController.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Small/SmallText.h"
#include "XML/UserPreferences.h"
#include "native/Constants.h"
#include "native/Windows.h"

using namespace native;
using omString::IString;

namespace {

constexpr const char16_t* kHelpText = u"This slider will change how the stylus responds to pressure in the program.";
constexpr const char16_t* kSensitiveAdvice =
    u"To make your brush more pressure-sensitive, create a do-it-yourself brush, and change the size and "
    u"opacity.\n\nTest the stylus on the canvas until it feels right.";
constexpr const char16_t* kInsensitiveAdvice =
    u"You need a pressure-sensitive brush to see its effects.\n\nSee Help for more information.";

// Registration happens once, on the first call. The function hands out a reference, so
// setPressureMultiplier changes the preference itself by plain assignment.
float& multiplierPreference() {
    static float& value = omUserPreference::registerFloat(u"Pen Pressure Multiplier", 1.0f);
    return value;
}

// Differs, or either is not a number.
bool differs(float a, float b) {
    return !(a == b);
}

}  // namespace

// ---- the portable controller ------------------------------------------------------------------------------

TpPenPressureController::TpPenPressureController() : m_pressureSensitive(isCurrentBrushPressureSensitive()) {}

TpPenPressureController::~TpPenPressureController() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool TpPenPressureController::isCurrentBrushPressureSensitive() {
    const om::RefPtr<BrushPreset> preset = TpBrush::getCurrentPreset();
    if (!preset) {
        return false;
    }
    const BrushPreset::Range radius = preset->getRadius();
    const BrushPreset::Range flow = preset->getFlow();
    // One varying range is enough: radius 4 to 4 with flow 0.2 to 1 counts as sensitive.
    return differs(radius.minimum, radius.maximum) || differs(flow.minimum, flow.maximum);
}

void TpPenPressureController::getSliderHelpText(IString& text) {
    text = smallLocalized(kHelpText);
}

void TpPenPressureController::getAdviceText(IString& text) {
    text = smallLocalized(isCurrentBrushPressureSensitive() ? kSensitiveAdvice : kInsensitiveAdvice);
}

float TpPenPressureController::getPressureMultiplier() {
    return multiplierPreference();
}

void TpPenPressureController::setPressureMultiplier(float multiplier) {
    multiplierPreference() = multiplier;
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->reloadPenSettings();
    }
}

float TpPenPressureController::multiplierForPosition(int position) {
    // Position 0 gives 2.0, 50 gives 1.5 and 100 gives 1.0, so higher positions mean less
    // amplification.
    return 2.0f - static_cast<float>(position) * 0.01f;
}

int TpPenPressureController::positionForMultiplier(float multiplier) {
    if (!std::isfinite(multiplier)) {
        multiplier = 1.0f;
    }
    const float position = (2.0f - multiplier) * 100.0f;
    // Clamping comes before the cast, since converting a float beyond int's range is undefined. A
    // multiplier of 1.25 gives 75, while 3.5 gives -150 and is held at 0.
    return static_cast<int>(std::clamp(position, 0.0f, 100.0f));
}

void TpPenPressureController::refreshForCurrentBrush() {
    TpPenPressureController* controller = s_instance;
    if (controller == nullptr) {
        return;
    }
    const bool sensitive = isCurrentBrushPressureSensitive();
    // The cached flag spares the window a refresh when one brush replaces another of the same
    // kind.
    if (sensitive != controller->m_pressureSensitive) {
        controller->m_pressureSensitive = sensitive;
        controller->refresh();
    }
}

// ---- the window's controller ------------------------------------------------------------------------------

TpWinPenPressureController::TpWinPenPressureController() : m_dialog(new TpWin32PenPressureDialog(this)) {}

TpWinPenPressureController::~TpWinPenPressureController() {
    // The window goes first, while the dialog object behind it still exists.
    if (m_dialog->windowHandle() != nullptr) {
        DestroyWindow(m_dialog->windowHandle());
    }
    delete m_dialog;
}

bool TpWinPenPressureController::open(TpDialogOwner* windowController) {
    const HWND owner = windowController != nullptr ? windowController->mainFrameWindow() : nullptr;
    if (owner == nullptr) {
        return false;
    }
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        view->resetTabletInput();
    }
    return m_dialog->createModeless(TpWin32PenPressureDialog::kTemplate, owner);
}

void TpWinPenPressureController::show() {
    refresh();
    if (m_dialog->windowHandle() != nullptr) {
        ShowWindow(m_dialog->windowHandle(), SW_SHOW);
    }
}

void TpWinPenPressureController::refresh() {
    m_dialog->refresh();
}

// ---- the dialog -------------------------------------------------------------------------------------------

INT_PTR TpWin32PenPressureDialog::onInitDialog() {
    // The range is set first because a trackbar holds its position to the current range.
    setTrackbarRange(kSlider, 0, 100);
    setTrackbarPosition(kSlider, TpPenPressureController::positionForMultiplier(m_controller->getPressureMultiplier()));
    return 1;
}

void TpWin32PenPressureDialog::refresh() {
    if (windowHandle() == nullptr) {
        return;
    }
    IString text;
    m_controller->getAdviceText(text);
    setItemText(kAdviceText, text);
    m_controller->getSliderHelpText(text);
    setItemText(kHelpText, text);
    const bool sensitive = TpPenPressureController::isCurrentBrushPressureSensitive();
    for (int id : {kSlider, kLessLabel, kMoreLabel}) {
        enableItem(id, sensitive);
    }
}

INT_PTR TpWin32PenPressureDialog::onClose() {
    // The controller's destructor also deletes this dialog, so no member may be touched after this
    // line.
    delete m_controller;
    return 1;
}

INT_PTR TpWin32PenPressureDialog::onCommand(int code, int id) {
    // BN_CLICKED is 0, which is also the code Escape arrives with.
    if (id == IDCANCEL && code == BN_CLICKED) {
        return onClose();
    }
    return 0;
}

INT_PTR TpWin32PenPressureDialog::onHScroll(int request, int position, HWND scrollBar) {
    (void)position, (void)scrollBar;
    if (request >= 0 && request <= 7) {
        // Windows fills in the position only for thumb requests, so the trackbar itself is asked.
        // At 30 the multiplier becomes 1.7.
        const int current = static_cast<int>(trackbarPosition(kSlider));
        m_controller->setPressureMultiplier(TpPenPressureController::multiplierForPosition(current));
        return 1;
    }
    return request == 8 ? 1 : 0;
}

// ---- the menu command -------------------------------------------------------------------------------------

void showStylusResponsiveness(TpDialogOwner* windowController) {
    if (TpPenPressureController::instance() == nullptr) {
        auto* controller = new TpWinPenPressureController;
        // The pointer is set here and not by the constructor; the base destructor clears it, so a
        // later command makes a new window.
        TpPenPressureController::s_instance = controller;
        controller->open(windowController);
    }
    TpPenPressureController::instance()->show();
}

void closeStylusResponsiveness() {
    // Deleting a null pointer does nothing, so this may run when no window was ever opened.
    delete TpPenPressureController::instance();
}
