/*
 * Keeps the flipbook export settings, bounds the chosen size and runs the Windows dialog that
 * edits them. The base controller holds sizes in pixels and derives one side from the other
 * through the aspect ratio; units matter only when a value is shown or read. Dialog commands go to
 * the Windows controller, whose checks write corrected values back into the fields, with
 * m_suppress set so that these writes are not taken for typing. The dialog starts from what
 * setSettings() stored, and after a run that answers true settings() holds the choice.
 */
#include "UI/Panes/Timeline/FlipBookExport.h"

#include <algorithm>
#include <cmath>

#include "Session/Application/ApplicationSeams.h"
#include "UI/Panes/Timeline/TimelineTexts.h"
#include "XML/MessageBox.h"
#include "XML/NumberFormat.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Windows.h"

using omString::IString;
using namespace native;

namespace {

constexpr int kMaximumWidth = 3840;
constexpr int kMaximumHeight = 3508;
// The order matters: onInitDialog() adds the rates to the list in this order, and exportPressed()
// uses the selected entry as an index here.
constexpr int32_t kFrameRates[] = {12, 24, 25, 30};
// The format list's entries and the format each stores.
constexpr int32_t kEntryFormats[] = {0, 1, 3, 4, 5};

// These formats get the larger minimum side, 64 instead of 16. The dialog's own tables hold 0, 1,
// 3, 4 and 5, so format 2 does not come from there.
bool isVideo(int32_t format) {
    return format == 2 || format == 3 || format == 4;
}

// Replaces one occurrence per call, so nested calls fill equal markers from left to right. A text
// without the marker comes back unchanged.
IString replaceFirst(const IString& text, const IString& marker, const IString& with) {
    const std::u16string whole(text.c_str());
    const std::u16string mark(marker.c_str());
    const size_t at = whole.find(mark);
    if (at == std::u16string::npos) {
        return text;
    }
    return IString((whole.substr(0, at) + std::u16string(with.c_str()) + whole.substr(at + mark.size())).c_str());
}

void warning(const IString& title, const IString& text) {
    omMessageBox(title, text, kMessageBoxWarning, kMessageBoxOK, kMessageBoxResultOK);
}

}  // namespace

// ---- the settings model ------------------------------------------------------------------------------------------

TpFlipBookExportController::TpFlipBookExportController()
    : m_invalidWidth(timelineText(u"Invalid Width")), m_invalidHeight(timelineText(u"Invalid Height")),
      m_rangeMessage(timelineText(u"A value between %S and %S is required. The nearest value was substituted.")) {}

TpFlipBookExportController::~TpFlipBookExportController() = default;

// The given size becomes both the document size, which percentages refer to, and the starting
// output size, which edits then move. A height of 0 gives the ratio 1 instead of a division by
// zero.
void TpFlipBookExportController::setSettings(const FlipBookExportSettings& s) {
    m_from = s.fromFrame;
    m_to = s.toFrame;
    m_format = s.format;
    m_documentWidth = s.width;
    m_documentHeight = s.height;
    m_depth = s.depth;
    m_channels = s.channels;
    m_frameRate = s.frameRate;
    m_loop = s.loop;
    m_includeBackground = s.includeBackground;
    m_width = s.width;
    m_height = s.height;
    m_aspectRatio = s.height > 0 ? double(s.width) / double(s.height) : 1.0;
    m_widthUnit = kPixels;
    m_heightUnit = kPixels;
}

// The size answered is the stored one, not the m_width and m_height being edited. An edited size
// gets here only when exportPressed() hands its record to setSettings().
FlipBookExportSettings TpFlipBookExportController::settings() const {
    FlipBookExportSettings s;
    s.fromFrame = m_from;
    s.toFrame = m_to;
    s.format = m_format;
    s.width = m_documentWidth;
    s.height = m_documentHeight;
    s.depth = m_depth;
    s.channels = m_channels;
    s.frameRate = m_frameRate;
    s.loop = m_loop;
    s.includeBackground = m_includeBackground;
    return s;
}

// The largest width whose height still fits its own limit. For 1920 x 1080 the height limit would
// allow 6237, so 3840 decides and maximumHeight() is 2160; for 1080 x 1920 the limits are 1973 and
// 3508.
int TpFlipBookExportController::maximumWidth() const {
    return std::min(int(m_aspectRatio * kMaximumHeight + 0.5), kMaximumWidth);
}

int TpFlipBookExportController::maximumHeight() const {
    return std::min(int(kMaximumWidth / m_aspectRatio + 0.5), kMaximumHeight);
}

// Neither side may fall below the base, so the shorter side decides. For 1920 x 1080 as video, a
// height of 64 needs a width of 113.8, hence 114; minimumHeight() computes 36 and answers 64.
int TpFlipBookExportController::minimumWidth() const {
    const int base = isVideo(m_format) ? 64 : 16;
    return std::max(int(m_aspectRatio * base + 0.5), base);
}

int TpFlipBookExportController::minimumHeight() const {
    const int base = isVideo(m_format) ? 64 : 16;
    return std::max(int(base / m_aspectRatio + 0.5), base);
}

// Percent refers to the document's own side: 960 pixels of a 1920 wide document are 50. With a
// side of 0 the pixels are returned as they are, which avoids dividing by zero.
double TpFlipBookExportController::toUnit(double pixels, int32_t unit, bool horizontal) const {
    const double side = horizontal ? m_documentWidth : m_documentHeight;
    return unit == kPercent && side > 0 ? pixels / side * 100.0 : pixels;
}

double TpFlipBookExportController::fromUnit(double value, int32_t unit, bool horizontal) const {
    const double side = horizontal ? m_documentWidth : m_documentHeight;
    return unit == kPercent ? side * value / 100.0 : value;
}

// The limit arrives in pixels and is worded in the field's unit, so that it can be compared with
// what was typed. It can have a fraction: 16 * 1920 / 1080 is 28.44 and reads as 28 pixels.
IString TpFlipBookExportController::limitText(double pixels, int32_t unit, bool horizontal) const {
    if (unit == kPercent) {
        omNumberFormat percent;
        percent.kind = omNumberFormat::kPercent;
        percent.decimals = 2;
        percent.trimZeros = true;
        return omNumberFormat::format(percent, toUnit(pixels, unit, horizontal), true);
    }
    // Whole pixels without a thousands separator, as the fields show them.
    const std::string number = std::to_string(int(std::floor(pixels + 0.5)));
    return IString((std::u16string(number.begin(), number.end()) + u" " + timelineText(u"pixels").c_str()).c_str());
}

// The inner call uses up the first %S, so the outer one finds the second. Exchanging the two would
// exchange the limits in the message.
IString TpFlipBookExportController::rangeText(const IString& low, const IString& high) const {
    return replaceFirst(replaceFirst(m_rangeMessage, IString(u"%S"), low), IString(u"%S"), high);
}

// Stores the raw w in m_width and returns the bounded width; callers compare the two to learn
// whether a limit was hit, then store or restore. The height follows the bounded width, with a
// half added so that a later int() rounds: at 1920 x 1080 a width of 1001 gives 563.06 + 0.5,
// which is shown as 563.
double TpFlipBookExportController::clampWidth(double w) {
    m_width = w;
    const double b = w < minimumWidth() ? double(minimumWidth()) : std::min(w, double(maximumWidth()));
    m_height = b / m_aspectRatio + 0.5;
    const double clamped = std::clamp(m_height, double(minimumHeight()), double(maximumHeight()));
    // A smaller excess can come from the added half alone, so it is left in place.
    if (std::fabs(clamped - m_height) >= 0.5) {
        m_height = clamped;
    }
    return b;
}

// The mirror of clampWidth(): m_height keeps the raw value and the width follows the bounded
// height.
double TpFlipBookExportController::clampHeight(double h) {
    m_height = h;
    const double b = h < minimumHeight() ? double(minimumHeight()) : std::min(h, double(maximumHeight()));
    m_width = b * m_aspectRatio + 0.5;
    const double clamped = std::clamp(m_width, double(minimumWidth()), double(maximumWidth()));
    if (std::fabs(clamped - m_width) >= 0.5) {
        m_width = clamped;
    }
    return b;
}

// Answers true only when the value was out of range, was replaced and the message was shown. After
// typing, tryWidth() has already taken a valid width, so the first test ends the call. For a 1920
// x 1080 PNG sequence, 5000 becomes 3840 with a height of 2160, and the message names 28 and 3840
// pixels.
bool TpFlipBookExportController::setWidth(double value) {
    const double w = fromUnit(value, m_widthUnit, true);
    if (std::fabs(w - m_width) < 0.5) {
        return false;
    }
    const double b = clampWidth(w);
    // Within the limits m_width already holds the new value. Only the height field is rewritten,
    // so the typed width text stays as it is.
    if (std::fabs(b - m_width) < 0.5) {
        showHeight(m_height, m_heightUnit);
        return false;
    }
    m_width = b;
    showWidth(m_width, m_widthUnit);
    showHeight(m_height, m_heightUnit);
    // For a landscape document this is the exact width at the minimum height. minimumWidth() is
    // already rounded, which would shift the limit when it is worded in percent: 28.44 of 1920 is
    // 1.48, but 28 is 1.46.
    const double low = m_aspectRatio > 1 ? minimumHeight() * m_aspectRatio : double(minimumWidth());
    showWidthError(m_invalidWidth, rangeText(limitText(low, m_widthUnit, true),
                                             limitText(maximumWidth(), m_widthUnit, true)));
    return true;
}

// Runs on each change of the text, so it refuses without a message. Typing 1200 passes through 1
// and 12, both below a minimum of 28; the last good size is put back and the height field stays.
// From 120 on the height follows. The width field is not rewritten, since the user is typing in
// it.
bool TpFlipBookExportController::tryWidth(double value) {
    const double keptWidth = m_width, keptHeight = m_height;
    const double w = fromUnit(value, m_widthUnit, true);
    const double b = clampWidth(w);
    if (std::fabs(b - w) >= 0.5) {
        m_width = keptWidth;
        m_height = keptHeight;
        return false;
    }
    showHeight(m_height, m_heightUnit);
    return true;
}

// Works as setWidth() does with the sides exchanged; here it is a portrait document whose low
// limit comes from the other side.
bool TpFlipBookExportController::setHeight(double value) {
    const double h = fromUnit(value, m_heightUnit, false);
    if (std::fabs(h - m_height) < 0.5) {
        return false;
    }
    const double b = clampHeight(h);
    if (std::fabs(b - m_height) < 0.5) {
        showWidth(m_width, m_widthUnit);
        return false;
    }
    m_height = b;
    showWidth(m_width, m_widthUnit);
    showHeight(m_height, m_heightUnit);
    const double low = m_aspectRatio < 1 ? minimumWidth() / m_aspectRatio : double(minimumHeight());
    showHeightError(m_invalidHeight, rangeText(limitText(low, m_heightUnit, false),
                                               limitText(maximumHeight(), m_heightUnit, false)));
    return true;
}

bool TpFlipBookExportController::tryHeight(double value) {
    const double keptWidth = m_width, keptHeight = m_height;
    const double h = fromUnit(value, m_heightUnit, false);
    const double b = clampHeight(h);
    if (std::fabs(b - h) >= 0.5) {
        m_width = keptWidth;
        m_height = keptHeight;
        return false;
    }
    showWidth(m_width, m_widthUnit);
    return true;
}

// The size is kept in pixels, so a new unit changes only the text: a width of 1920 in a 1920 wide
// document turns into 100, and m_width stays.
void TpFlipBookExportController::setWidthUnit(int32_t unit) {
    if (unit != m_widthUnit) {
        m_widthUnit = unit;
        showWidth(m_width, m_widthUnit);
        showHeight(m_height, m_heightUnit);
    }
}

void TpFlipBookExportController::setHeightUnit(int32_t unit) {
    if (unit != m_heightUnit) {
        m_heightUnit = unit;
        showWidth(m_width, m_widthUnit);
        showHeight(m_height, m_heightUnit);
    }
}

// Answers true when the range is refused; the fields then go back to the stored range. With 1 to
// 24 stored, 5 to 10 passes, while 5 to 5 and 5 to 30 do not. The unchanged range passes first,
// which lets a flipbook of one frame through as 1 to 1. An accepted range is not stored here.
bool TpFlipBookExportController::validateRange(int32_t from, int32_t to) {
    if ((from == m_from && to == m_to) || (0 < from && from < to && to <= m_to)) {
        return false;
    }
    showRange(m_from, m_to);
    warning(timelineText(u"Invalid Range"),
            rangeText(IString(std::to_string(m_from).c_str(), omString::kUTF8Encoding), IString(std::to_string(m_to).c_str(), omString::kUTF8Encoding)));
    return true;
}

// Answers from the model, in the units on show. The Windows controller reads the fields instead,
// where text not yet accepted may stand.
void TpFlipBookExportController::readSize(double& width, int32_t& widthUnit, double& height, int32_t& heightUnit) {
    width = toUnit(m_width, m_widthUnit, true);
    height = toUnit(m_height, m_heightUnit, false);
    widthUnit = m_widthUnit;
    heightUnit = m_heightUnit;
}

void TpFlipBookExportController::readRange(int32_t& from, int32_t& to) {
    from = m_from;
    to = m_to;
}

void TpFlipBookExportController::showWidthError(const IString& title, const IString& text) {
    warning(title, text);
}

void TpFlipBookExportController::showHeightError(const IString& title, const IString& text) {
    warning(title, text);
}

// ---- the Windows side -------------------------------------------------------------------------------------------

TpWinFlipBookExportController& TpWinFlipBookExportController::instance() {
    // Built on first use and kept until the program ends, so the settings of one run of the dialog
    // are still there afterwards.
    static TpWinFlipBookExportController controller;
    return controller;
}

TpWinFlipBookExportController::TpWinFlipBookExportController() : m_dialog(this) {}

TpWinFlipBookExportController::~TpWinFlipBookExportController() = default;

// True only when the dialog ended with 1, which exportPressed() passes; Cancel, closing and a
// missing main window all answer false. The edit flags are cleared so that an edit left over from
// an earlier run is not judged in this one.
bool TpWinFlipBookExportController::runDialog(TpMainWindowController* windowController) {
    HWND main = windowController != nullptr ? static_cast<HWND>(windowController->mainWindowHandle()) : nullptr;
    if (main == nullptr) {
        return false;
    }
    m_suppress = false;
    m_widthEdited = m_heightEdited = m_rangeEdited = false;
    return m_dialog.runModal(TpWin32FlipBookExportDialog::kTemplate, main) == 1;
}

void TpWinFlipBookExportController::endDialog(int result) {
    if (m_dialog.windowHandle() != nullptr) {
        EndDialog(m_dialog.windowHandle(), result);
    }
}

// Changing an edit's text sends EN_CHANGE back during the call. Without m_suppress onCommand()
// would take that for typing and recompute the other side, whose field would then be written in
// turn.
void TpWinFlipBookExportController::showWidth(double pixels, int32_t unit) {
    m_suppress = true;
    if (unit == kPixels) {
        m_dialog.setItemInt(TpWin32FlipBookExportDialog::kWidthEdit, int(pixels));
    } else {
        omNumberFormat plain;
        plain.decimals = 2;
        plain.trimZeros = true;
        m_dialog.setItemText(TpWin32FlipBookExportDialog::kWidthEdit,
                             omNumberFormat::format(plain, std::fabs(toUnit(pixels, unit, true)), true));
    }
    m_suppress = false;
    // CB_SETCURSEL sends no CBN_SELCHANGE, so this needs no suppression. An unknown unit passes
    // -1, which clears the selection.
    m_dialog.selectEntry(TpWin32FlipBookExportDialog::kWidthUnitList, unit == 0 || unit == 1 ? unit : -1);
}

void TpWinFlipBookExportController::showHeight(double pixels, int32_t unit) {
    m_suppress = true;
    if (unit == kPixels) {
        m_dialog.setItemInt(TpWin32FlipBookExportDialog::kHeightEdit, int(pixels));
    } else {
        omNumberFormat plain;
        plain.decimals = 2;
        plain.trimZeros = true;
        m_dialog.setItemText(TpWin32FlipBookExportDialog::kHeightEdit,
                             omNumberFormat::format(plain, std::fabs(toUnit(pixels, unit, false)), true));
    }
    m_suppress = false;
    m_dialog.selectEntry(TpWin32FlipBookExportDialog::kHeightUnitList, unit == 0 || unit == 1 ? unit : -1);
}

// The values are in the units selected in the lists, as setWidth() and setHeight() expect. A list
// without a selection answers -1 and counts as its first entry, pixels.
void TpWinFlipBookExportController::readSize(double& width, int32_t& widthUnit, double& height, int32_t& heightUnit) {
    width = m_dialog.fieldNumber(TpWin32FlipBookExportDialog::kWidthEdit);
    height = m_dialog.fieldNumber(TpWin32FlipBookExportDialog::kHeightEdit);
    widthUnit = std::max(m_dialog.selectedEntry(TpWin32FlipBookExportDialog::kWidthUnitList), 0);
    heightUnit = std::max(m_dialog.selectedEntry(TpWin32FlipBookExportDialog::kHeightUnitList), 0);
}

void TpWinFlipBookExportController::showRange(int32_t from, int32_t to) {
    m_suppress = true;
    m_dialog.setItemInt(TpWin32FlipBookExportDialog::kFromEdit, from);
    m_dialog.setItemInt(TpWin32FlipBookExportDialog::kToEdit, to);
    m_suppress = false;
}

// Fractions are cut off. A field without a number gives -1, which validateRange() refuses.
void TpWinFlipBookExportController::readRange(int32_t& from, int32_t& to) {
    from = int32_t(m_dialog.fieldNumber(TpWin32FlipBookExportDialog::kFromEdit));
    to = int32_t(m_dialog.fieldNumber(TpWin32FlipBookExportDialog::kToEdit));
}

// ---- the dialog ---------------------------------------------------------------------------------------------------

int TpWin32FlipBookExportDialog::groupOfEntry(int entry) {
    // WMV and MP4, entries 2 and 3, share a group because the same controls apply to both. An
    // entry outside the list, such as -1 for no selection, counts as group 0.
    static constexpr int kGroups[] = {0, 1, 2, 2, 3};
    return entry >= 0 && entry < 5 ? kGroups[entry] : 0;
}

int TpWin32FlipBookExportDialog::selectedEntry(int id) {
    return int(SendMessage(getItem(id), CB_GETCURSEL, 0, 0));
}

void TpWin32FlipBookExportDialog::selectEntry(int id, int entry) {
    SendMessage(getItem(id), CB_SETCURSEL, WPARAM(entry), 0);
}

// An empty, unreadable or infinite entry gives -1. That lies below every size minimum and below
// the first frame, so the ordinary range checks deal with it.
double TpWin32FlipBookExportDialog::fieldNumber(int id) {
    const IString text = getItemText(id, 64);
    double value = 0;
    if (text.isEmpty() || !omNumberFormat::parseLeading(text, &value, true) || !std::isfinite(value)) {
        return -1;
    }
    return value;
}

INT_PTR TpWin32FlipBookExportDialog::onInitDialog() {
    const auto addEntries = [this](int id, std::initializer_list<IString> entries) {
        const HWND list = getItem(id);
        SendMessage(list, CB_RESETCONTENT, 0, 0);
        for (const IString& text : entries) {
            SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        SendMessage(list, CB_SETCURSEL, 0, 0);
    };
    setTitle(timelineText(u"Export Flipbook"));
    const struct {
        int id;
        const char16_t* text;
    } kTexts[] = {
        {kExportAsLabel, u"Export As"},     {kBackgroundGroup, u"Background Color"},
        {kIncludeBackground, u"Include Background Color"},
        {kRangeGroup, u"Range"},            {kExportLabel, u"Export:"},
        {kAllFrames, u"All Frames"},        {kRangeFrames, u"From"},
        {kToLabel, u"To:"},                 {kSizeGroup, u"Size and Frame Rate"},
        {kMatchDocument, u"Match Document Settings"},
        {kWidthLabel, u"Width:"},           {kHeightLabel, u"Height:"},
        {kFrameRateLabel, u"Frame Rate:"},  {kFpsLabel, u"fps"},
        {kLoopPlayback, u"Loop Playback"},  {kExportButton, u"Export"},
        {kCancelButton, u"Cancel"},
    };
    for (const auto& row : kTexts) {
        setItemText(row.id, timelineText(row.text));
    }
    addEntries(kFormatList, {timelineText(u"PNG Sequence"), timelineText(u"PSD Sequence"), timelineText(u"WMV"),
                             timelineText(u"MP4"), timelineText(u"Animated GIF")});
    addEntries(kWidthUnitList, {timelineText(u"pixels"), timelineText(u"percent")});
    addEntries(kHeightUnitList, {timelineText(u"pixels"), timelineText(u"percent")});
    const HWND rates = getItem(kFrameRateList);
    SendMessage(rates, CB_RESETCONTENT, 0, 0);
    int rateEntry = 0;
    for (int k = 0; k < 4; ++k) {
        const IString text(std::to_string(kFrameRates[k]).c_str(), omString::kUTF8Encoding);
        SendMessage(rates, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // A stored rate that is not in the list leaves the first entry, 12, selected.
        if (kFrameRates[k] == m_controller->frameRate()) {
            rateEntry = k;
        }
    }
    SendMessage(rates, CB_SETCURSEL, WPARAM(rateEntry), 0);
    setItemChecked(kIncludeBackground, false);
    checkRadioButton(kAllFrames, kRangeFrames, kAllFrames);
    setItemChecked(kMatchDocument, true);
    setItemChecked(kLoopPlayback, true);
    // Filling the fields must not count as editing: the flag keeps onCommand() from setting the
    // edited marks and from running tryWidth() on a half-filled dialog.
    m_controller->m_suppress = true;
    setItemInt(kFromEdit, m_controller->fromFrame());
    setItemInt(kToEdit, m_controller->toFrame());
    setItemInt(kWidthEdit, m_controller->documentWidth());
    setItemInt(kHeightEdit, m_controller->documentHeight());
    m_controller->m_suppress = false;
    // Matches the first format entry selected above; onCommand() compares with it to notice a
    // change of group. applyGroup() comes after the Match Document box is set, because it reads
    // that box.
    m_group = 0;
    m_controller->setFormat(0);
    applyGroup(0);
    enableRangeControls();
    return 1;
}

// Group 1, the PSD sequence, keeps the document's size, so its size fields stay disabled whatever
// the box says.
void TpWin32FlipBookExportDialog::enableSizeControls() {
    const bool own = !isItemChecked(kMatchDocument) && m_group != 1;
    for (int id : {int(kSizeGroup), int(kWidthLabel), int(kWidthEdit), int(kWidthUnitList), int(kHeightLabel),
                   int(kHeightEdit), int(kHeightUnitList)}) {
        enableItem(id, own);
    }
}

void TpWin32FlipBookExportDialog::enableRangeControls() {
    const bool range = !isItemChecked(kAllFrames);
    for (int id : {int(kFromEdit), int(kToEdit), int(kToLabel)}) {
        enableItem(id, range);
    }
}

// Sets what each group allows: the background is a choice only for PNG, off for PSD and on for
// video and GIF; a frame rate applies to video and GIF, looping to GIF alone. It works from its
// argument, since onCommand() updates m_group only afterwards and enableSizeControls() would still
// see the old group.
void TpWin32FlipBookExportDialog::applyGroup(int group) {
    static constexpr int32_t kFormats[] = {0, 1, 3, 5};
    // This format serves the size limits while the dialog is open. WMV and MP4 both get 3, which
    // has the same minimum as 4; exportPressed() stores the format of the entry itself.
    m_controller->setFormat(kFormats[std::clamp(group, 0, 3)]);
    enableItem(kIncludeBackground, group == 0);
    setItemChecked(kIncludeBackground, group == 2 || group == 3);
    // Has to come before the box is read for the size controls below.
    if (group == 1) {
        setItemChecked(kMatchDocument, true);
    }
    enableItem(kMatchDocument, group != 1);
    const bool size = group != 1 && !isItemChecked(kMatchDocument);
    for (int id : {int(kSizeGroup), int(kWidthLabel), int(kWidthEdit), int(kWidthUnitList), int(kHeightLabel),
                   int(kHeightEdit), int(kHeightUnitList)}) {
        enableItem(id, size);
    }
    const bool rate = group == 2 || group == 3;
    for (int id : {int(kFrameRateLabel), int(kFpsLabel), int(kFrameRateList)}) {
        enableItem(id, rate);
    }
    enableItem(kLoopPlayback, group == 3);
    setItemChecked(kLoopPlayback, group == 3);
}

INT_PTR TpWin32FlipBookExportDialog::onClose() {
    m_controller->endDialog(0);
    return 1;
}

// Answers 1 for a command dealt with here and 0 for one left alone. Typing is tried silently on
// each change, and the check that may show a message waits until the field loses the focus.
INT_PTR TpWin32FlipBookExportDialog::onCommand(int code, int id) {
    TpWinFlipBookExportController& c = *m_controller;
    if (id >= kFromEdit && id <= kHeightEdit && id != 1015) {
        if (code == int(EN_CHANGE)) {
            // Changes written by the show methods stop here, so the edited marks stand for the
            // user's typing alone.
            if (!c.m_suppress) {
                const double value = fieldNumber(id);
                if (id == kWidthEdit) {
                    c.m_widthEdited = true;
                    c.tryWidth(value);
                } else if (id == kHeightEdit) {
                    c.m_heightEdited = true;
                    c.tryHeight(value);
                } else {
                    c.m_rangeEdited = true;
                }
            }
            return 1;
        }
        if (code == int(EN_KILLFOCUS)) {
            // The mark is cleared before the check, so one edit is judged once, even if the focus
            // moves again while the message box is up. A field that was only passed through is not
            // checked.
            if (id == kWidthEdit && c.m_widthEdited) {
                c.m_widthEdited = false;
                c.setWidth(fieldNumber(id));
            } else if (id == kHeightEdit && c.m_heightEdited) {
                c.m_heightEdited = false;
                c.setHeight(fieldNumber(id));
            } else if ((id == kFromEdit || id == kToEdit) && c.m_rangeEdited) {
                c.m_rangeEdited = false;
                c.validateRange(int32_t(fieldNumber(kFromEdit)), int32_t(fieldNumber(kToEdit)));
            }
            return 1;
        }
        return 0;
    }
    if (code == int(CBN_SELCHANGE) && id == kFormatList) {
        const int group = groupOfEntry(selectedEntry(kFormatList));
        // Going from WMV to MP4 stays within one group, so the boxes the user has set are left
        // alone.
        if (group != m_group) {
            applyGroup(group);
            m_group = group;
        }
        return 1;
    }
    if (code == int(CBN_SELCHANGE) && (id == kWidthUnitList || id == kHeightUnitList)) {
        const int unit = std::max(selectedEntry(id), 0);
        if (id == kWidthUnitList) {
            c.setWidthUnit(unit);
        } else {
            c.setHeightUnit(unit);
        }
        // Puts the user back in the field whose unit was changed.
        SetFocus(getItem(id == kWidthUnitList ? kWidthEdit : kHeightEdit));
        return 1;
    }
    if (code != int(BN_CLICKED)) {
        return 0;
    }
    switch (id) {
        case kAllFrames:
        case kRangeFrames:
            enableRangeControls();
            return 1;
        case kMatchDocument:
            enableSizeControls();
            return 1;
        case kCancelButton:
        // The dialog manager sends IDCANCEL for Esc and can send IDOK for Enter, so the keys act
        // like the buttons.
        case IDCANCEL:
            c.endDialog(0);
            return 1;
        case kExportButton:
        case IDOK:
            exportPressed();
            return 1;
        default:
            return 0;
    }
}

// Checks the fields again before it stores anything, since Enter can export while a field still
// has the focus and has not had its check. A refused width or range leaves the dialog open with
// the corrected values showing.
void TpWin32FlipBookExportDialog::exportPressed() {
    TpWinFlipBookExportController& c = *m_controller;
    const bool matchDocument = isItemChecked(kMatchDocument);
    if (!matchDocument) {
        double width = 0, height = 0;
        int32_t widthUnit = 0, heightUnit = 0;
        c.readSize(width, widthUnit, height, heightUnit);
        // True means that the width was replaced and the message shown, so the user sees the new
        // size before exporting.
        if (c.setWidth(width)) {
            return;
        }
        c.setHeight(height);
    }
    const bool allFrames = isItemChecked(kAllFrames);
    int32_t from = c.fromFrame(), to = c.toFrame();
    if (!allFrames) {
        c.readRange(from, to);
        if (c.validateRange(from, to)) {
            return;
        }
    }
    FlipBookExportSettings record;
    // Without a selection the entry is -1, which the clamp turns into the first format.
    const int entry = std::clamp(selectedEntry(kFormatList), 0, 4);
    record.format = kEntryFormats[entry];
    // All Frames exports the whole flipbook, whatever the disabled range fields were left holding.
    record.fromFrame = allFrames ? 1 : from;
    record.toFrame = allFrames ? c.toFrame() : to;
    // The cast truncates; a derived side carries the half added in clampWidth() or clampHeight(),
    // so 563.56 is exported as 563.
    record.width = matchDocument ? c.documentWidth() : int32_t(c.width());
    record.height = matchDocument ? c.documentHeight() : int32_t(c.height());
    record.depth = 0;
    record.channels = 0;
    record.frameRate = kFrameRates[std::clamp(selectedEntry(kFrameRateList), 0, 3)];
    record.loop = isItemChecked(kLoopPlayback);
    record.includeBackground = isItemChecked(kIncludeBackground);
    // Stored before the dialog ends, so that settings() already answers the choice when
    // runDialog() returns true. The exported size thereby becomes the controller's document size
    // too.
    c.setSettings(record);
    c.endDialog(1);
}
