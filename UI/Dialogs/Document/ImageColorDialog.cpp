/*
 * Runs the colour adjustment dialog: an outer window with the buttons and preview, and a child
 * page with the sliders and edit fields of one adjustment type. A slider move or an edit field
 * losing focus goes to the controller's setParameter, which clamps the value and comes back
 * through display to update slider, field and preview together. run connects the two objects just
 * for the modal loop, and outside it the controller's window operations do nothing or return 0 or
 * false. Size and position are written to the preferences as the window changes and read back in
 * onInitDialog.
 */
#include "UI/Dialogs/Document/ImageColorDialog.h"

#include <algorithm>

#include "Session/Application/ApplicationSeams.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "UI/Dialogs/Document/DocumentTexts.h"
#include "UI/Dialogs/Document/ImageColorPreview.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "XML/UserPreferences.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Monitors.h"
#include "native/Windows.h"

using namespace native;

namespace {

using Dialog = TpWin32ImageColorDialog;
using Controller = TpImageColorController;

constexpr const char16_t* kPositionKey = u"Image Color Editor Position";
constexpr const char16_t* kSizeKey = u"Image Color Editor Size";
constexpr const char* kTitles[3] = {"Brightness/Contrast", "Hue/Saturation", "Color Balance"};

// Returns a reference to the registered preference, so assigning to the result stores a new value.
// A kUnset coordinate means that nothing has been remembered yet.
omPreferencePoint& remembered(const char16_t* key) {
    return omUserPreference::registerPoint(key, omPreferencePoint{Dialog::kUnset, Dialog::kUnset});
}

bool leftHanded() {
    return omUserPreference::lookupBool(u"Left Handed");
}

int rectWidth(const RECT& r) {
    return r.right - r.left;
}
int rectHeight(const RECT& r) {
    return r.bottom - r.top;
}

// The parameter whose slider or edit field has the id; -1 for none.
int parameterOfControl(int id, bool edit) {
    for (int p = 0; p < Controller::kParameterCount; ++p) {
        if ((edit ? Dialog::kControls[p].edit : Dialog::kControls[p].slider) == id)
            return p;
    }
    return -1;
}

}  // namespace

// ---- the window side of the controller ------------------------------------------------------------------

std::unique_ptr<TpImageColorController> createImageColorController(int32_t type) {
    return std::make_unique<TpWinImageColorController>(type);
}

TpWinImageColorController::TpWinImageColorController(int32_t type) : TpImageColorController(type) {}

TpWinImageColorController::~TpWinImageColorController() = default;

// Without a main window nothing is opened and the result is the same as for Cancel. The fields can
// be read just while the dialog exists, so the results have to be collected in accept, before the
// modal loop ends.
bool TpWinImageColorController::run(TpMainWindowController* windowController) {
    const auto owner = windowController != nullptr ? static_cast<HWND>(windowController->mainWindowHandle()) : nullptr;
    if (owner == nullptr)
        return false;
    TpWin32ImageColorDialog dialog(this);
    m_dialog = &dialog;
    const INT_PTR result = dialog.runModal(TpWin32ImageColorDialog::outerTemplate(), owner);
    // The dialog is a local object, so the pointer must not outlive this call.
    m_dialog = nullptr;
    return result == IDOK;
}

void TpWinImageColorController::setRange(int32_t parameter, int32_t minimum, int32_t maximum) {
    if (m_dialog == nullptr)
        return;
    const int slider = TpWin32ImageColorDialog::kControls[parameter].slider;
    // The low end is converted to a slider position as well: contrast from -50 to 100 gives a
    // slider from -100 to 100, with 0 in the middle.
    const int low = TpWin32ImageColorDialog::sliderPosition(parameter, minimum);
    m_dialog->page().setTrackbarRange(slider, low, maximum);
    // The ends and three inner marks; eleven marks for the colour pairs.
    m_dialog->page().setEvenTrackbarTicks(slider, parameter >= kCyanRed ? 11 : 5);
}

void TpWinImageColorController::display(int32_t parameter, int32_t value) {
    if (m_dialog == nullptr)
        return;
    const TpWin32ImageColorDialog::ParameterControls& c = TpWin32ImageColorDialog::kControls[parameter];
    m_dialog->page().setTrackbarPosition(c.slider, TpWin32ImageColorDialog::sliderPosition(parameter, value));
    // The field is written before the preview is refreshed, because parameterValue reads its
    // number from the field.
    m_dialog->page().setItemInt(c.edit, value);
    m_dialog->refreshPreview();
}

int32_t TpWinImageColorController::fieldValue(int32_t parameter) {
    if (m_dialog == nullptr)
        return 0;
    return m_dialog->page().getItemInt(TpWin32ImageColorDialog::kControls[parameter].edit);
}

bool TpWinImageColorController::isPreviewChecked() {
    return m_dialog != nullptr && m_dialog->isItemChecked(TpWin32ImageColorDialog::kPreviewCheck);
}

bool TpWinImageColorController::isGrayChecked() {
    return m_dialog != nullptr && m_dialog->isItemChecked(TpWin32ImageColorDialog::kGrayCheck);
}

bool TpWinImageColorController::isShowAllChecked() {
    return m_dialog != nullptr && m_dialog->isItemChecked(TpWin32ImageColorDialog::kShowAll);
}

// ---- the dialog -----------------------------------------------------------------------------------------

int TpWin32ImageColorDialog::sliderPosition(int32_t parameter, int32_t value) {
    // Doubles the negative side of contrast, whose range is half as long as the positive side: -50
    // sits at -100 and -20 at -40, while 100 stays at 100.
    return parameter == Controller::kContrast && value < 0 ? 2 * value : value;
}

int32_t TpWin32ImageColorDialog::valueAtPosition(int32_t parameter, int position) {
    // The division drops the remainder toward zero, so -41 gives -20 and -1 gives 0. display then
    // puts the slider at the position of that value, here -40 and 0, so an odd negative position
    // does not stay.
    return parameter == Controller::kContrast && position < 0 ? position / 2 : position;
}

int TpWin32ImageColorDialog::outerTemplate() {
    return leftHanded() ? kLeftHandedTemplate : kTemplate;
}

TpWin32ImageColorDialog::TpWin32ImageColorDialog(TpWinImageColorController* controller) : m_controller(controller) {}

TpWin32ImageColorDialog::~TpWin32ImageColorDialog() {
    m_preview.reset();
    if (HWND page = m_page.windowHandle())
        DestroyWindow(page);
}

HWND TpWin32ImageColorDialog::owner() const {
    // For an owned top-level window, GetParent returns the owner.
    return windowHandle() != nullptr ? GetParent(windowHandle()) : nullptr;
}

void TpWin32ImageColorDialog::refreshPreview() {
    if (m_preview)
        m_preview->refresh();
}

INT_PTR TpWin32ImageColorDialog::onInitDialog() {
    if (m_controller == nullptr)
        return 0;
    // The preview is optional: without a registered maker m_preview stays empty, and its uses
    // check for that.
    if (const TpImageColorPreviewMaker& make = imageColorPreviewMaker())
        m_preview = make(m_controller, windowHandle(), kPreviewItem);
    // Keeps the index inside the three page templates and titles.
    const int type = std::clamp(m_controller->type, 0, 2);
    m_page.createChild(this, kPageTemplates[type]);
    setTitle(localizedText(omString::IString(kTitles[type], omString::kUTF8Encoding)));
    if (type == Controller::kColorBalance)
        enableItem(kGrayCheck, true);
    else
        hideItem(kGrayCheck, true);
    // The placeholder only marks the page's place.
    hideItem(kPagePlace, true);
    RECT place;
    if (m_page.windowHandle() != nullptr && itemRect(getItem(kPagePlace), &place)) {
        SetWindowPos(m_page.windowHandle(), nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(m_page.windowHandle(), SW_SHOW);
    }
    setItemChecked(kPreviewCheck, true);
    setItemChecked(kShowAll, false);
    RECT client;
    GetClientRect(windowHandle(), &client);
    m_lastWidth = rectWidth(client);
    m_lastHeight = rectHeight(client);
    // The page has to exist by now, since onSize lays nothing out without it. The size comes
    // before the position, because centring needs the final frame size.
    restoreSize();
    restorePosition();
    // Comes after the page is made, as it sets the ranges and zero values on the page's controls.
    m_controller->initialise();
    return 1;
}

void TpWin32ImageColorDialog::restoreSize() {
    const omPreferencePoint stored = remembered(kSizeKey);
    RECT frame, client;
    GetWindowRect(windowHandle(), &frame);
    GetClientRect(windowHandle(), &client);
    int w = 0, h = 0;
    // With no remembered size the dialog takes half the owner's client width and height.
    if (stored.x == kUnset || stored.y == kUnset) {
        RECT ownerClient{0, 0, 0, 0};
        GetClientRect(owner(), &ownerClient);
        w = rectWidth(ownerClient) / 2;
        h = rectHeight(ownerClient) / 2;
    } else {
        // onSize stores the client size while SetWindowPos wants the outer size, so the borders
        // are added. With a frame of 516 around a client of 500, a stored width of 600 becomes
        // 616.
        w = stored.x + rectWidth(frame) - rectWidth(client);
        h = stored.y + rectHeight(frame) - rectHeight(client);
    }
    SetWindowPos(windowHandle(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
}

void TpWin32ImageColorDialog::restorePosition() {
    const omPreferencePoint stored = remembered(kPositionKey);
    RECT frame;
    GetWindowRect(windowHandle(), &frame);
    if (stored.x != kUnset && stored.y != kUnset) {
        // The toolkit counts y upward from the bottom of the primary screen.
        const int x = stored.x, y = omUI::flipScreenYInt(stored.y);
        const RECT proposed{x, y, x + rectWidth(frame), y + rectHeight(frame)};
        // A remembered place whose title bar would be off the screen could not be dragged back, so
        // the dialog is centred over the owner instead.
        if (isTitleBarOnScreen(&proposed)) {
            SetWindowPos(windowHandle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            return;
        }
    }
    RECT ownerClient{0, 0, 0, 0};
    GetClientRect(owner(), &ownerClient);
    // An owner 1000 wide and a frame 600 wide give an offset of 200. A frame larger than the
    // owner's client area gets 0, so it starts at the owner's top left corner and not beyond it.
    POINT corner{std::max(0, (rectWidth(ownerClient) - rectWidth(frame)) / 2),
                 std::max(0, (rectHeight(ownerClient) - rectHeight(frame)) / 2)};
    ClientToScreen(owner(), &corner);
    SetWindowPos(windowHandle(), nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

INT_PTR TpWin32ImageColorDialog::onCommand(int code, int id) {
    if (m_controller == nullptr)
        return id == IDOK || id == IDCANCEL ? (EndDialog(windowHandle(), id), 1) : 0;
    // Tested before the switch, because here the code matters and the id just tells which field
    // lost the focus.
    if (code == static_cast<int>(EN_KILLFOCUS)) {
        const int parameter = parameterOfControl(id, true);
        if (parameter < 0)
            return 0;
        // Writes the clamped number back as well: 500 typed for brightness becomes 150 in both the
        // field and the slider.
        m_controller->setParameter(parameter, m_page.getItemInt(id));
        return 1;
    }
    switch (id) {
        case kReset:
            m_controller->reset();
            return 1;
        case kPreviewCheck:
        case kShowAll:
        case kGrayCheck:
            refreshPreview();
            return 1;
        case kApply:
            // The order matters. apply reads the fields, so it must run before reset. The preview
            // then reloads its source, and the reset to 0 keeps the same adjustment from being
            // previewed or applied a second time.
            m_controller->apply();
            if (m_preview)
                m_preview->reloadSource();
            m_controller->reset();
            return 1;
        case IDOK:
            // accept reads and clamps the fields itself, so a number still being typed when Enter
            // is pressed counts too.
            if (m_controller->accept())
                EndDialog(windowHandle(), IDOK);
            return 1;
        case IDCANCEL:
            m_controller->cancel();
            EndDialog(windowHandle(), IDCANCEL);
            return 1;
        default:
            return 0;
    }
}

INT_PTR TpWin32ImageColorDialog::onHScroll(int, int, HWND scrollBar) {
    const int parameter = parameterOfControl(GetDlgCtrlID(scrollBar), false);
    if (m_controller == nullptr || parameter < 0)
        return 0;
    const int position = static_cast<int>(SendMessage(scrollBar, TBM_GETPOS, 0, 0));
    // Setting a trackbar's position from code sends no scroll message, so the update that display
    // makes does not come back here.
    m_controller->setParameter(parameter, valueAtPosition(parameter, position));
    return 1;
}

void TpWin32ImageColorDialog::onGetMinMaxInfo(MINMAXINFO* info) {
    if (info == nullptr)
        return;
    // The smallest size the user can drag the window to, scaled to its DPI.
    info->ptMinTrackSize = POINT{scaleByWindowDpi(560, windowHandle()), scaleByWindowDpi(330, windowHandle())};
    MONITORINFO monitor;
    if (GetMonitorInfoW(MonitorFromWindow(windowHandle(), MONITOR_DEFAULTTONEAREST), &monitor))
        info->ptMaxTrackSize = POINT{2 * rectWidth(monitor.rcWork) / 3, 2 * rectHeight(monitor.rcWork) / 3};
}

void TpWin32ImageColorDialog::onMove(int, int) {
    RECT frame;
    if (!GetWindowRect(windowHandle(), &frame))
        return;
    omUI::Rectangle r = omUI::rectFromRECT(frame);
    omUI::flipScreenRect(r);
    // After the flip y() is the bottom edge, so adding the height gives the top edge that
    // restorePosition expects. On a primary screen 1080 high, a window from 100 to 500 has y 580
    // and height 400, and 980 is stored.
    remembered(kPositionKey) = omPreferencePoint{static_cast<int32_t>(r.x()), static_cast<int32_t>(r.y() + r.height())};
}

void TpWin32ImageColorDialog::onSize(int w, int h) {
    const HWND page = m_page.windowHandle();
    // Sizes that arrive before the page is made are neither laid out nor remembered, so they
    // cannot overwrite the stored size.
    if (page == nullptr)
        return;
    const int m = scaleByWindowDpi(4, windowHandle());
    const int g = scaleByWindowDpi(8, windowHandle());
    const bool left = leftHanded();
    RECT pageRect{0, 0, 0, 0};
    itemRect(page, &pageRect);
    const int pw = rectWidth(pageRect), ph = rectHeight(pageRect);
    // The page keeps its own size and sits at the right, or at the left for left-handed use; the
    // preview takes the rest. With w 800, pw 300 and m 4, the page starts at 496 and the preview
    // ends at 492. Left-handed, the page covers 4 to 304 and the preview 308 to 800.
    const int pageLeft = left ? m : w - pw - m;
    const int pageRight = pageLeft + pw;
    MoveWindow(page, pageLeft, 0, pw, ph, true);

    const int previewLeft = left ? pageRight + m : 0;
    const int previewRight = left ? w : pageLeft - m;
    MoveWindow(getItem(kPreviewItem), previewLeft, 0, std::max(0, previewRight - previewLeft), h, true);

    RECT cancel{0, 0, 0, 0};
    itemRect(getItem(IDCANCEL), &cancel);
    // Cancel's size is used for the other buttons and sets the height of the check boxes. Cancel
    // and OK are placed from the page's right edge, Reset and Apply from its left. In the
    // right-handed example with bw 70, Cancel is at 726, OK at 652, Reset at 496 and Apply at 570.
    const int bw = rectWidth(cancel), bh = rectHeight(cancel);
    const int buttonsTop = h - g - bh;
    const int cancelLeft = pageRight - bw;
    const int okLeft = cancelLeft - m - bw;
    MoveWindow(getItem(IDCANCEL), cancelLeft, buttonsTop, bw, bh, true);
    MoveWindow(getItem(IDOK), okLeft, buttonsTop, bw, bh, true);
    MoveWindow(getItem(kReset), pageLeft, buttonsTop, bw, bh, true);
    MoveWindow(getItem(kApply), pageLeft + bw + m, buttonsTop, bw, bh, true);
    const int rowTop = buttonsTop - m - bh;
    MoveWindow(getItem(kPreviewCheck), cancelLeft, rowTop, bw, bh, true);
    MoveWindow(getItem(kShowAll), okLeft, rowTop, bw, bh, true);
    // Gets the width left over before the neighbouring box, 652 - 4 - 496 = 152 in the same
    // example, and 0 if there is no room.
    MoveWindow(getItem(kGrayCheck), pageLeft, rowTop, std::max(0, okLeft - m - pageLeft), bh, true);

    m_lastWidth = w;
    m_lastHeight = h;
    // This is the client size; restoreSize adds the borders again.
    remembered(kSizeKey) = omPreferencePoint{w, h};
    // The controls' side, where the page and buttons moved.
    const RECT beside = left ? RECT{0, 0, previewLeft, h} : RECT{previewRight, 0, w, h};
    InvalidateRect(windowHandle(), &beside, true);
}
