/*
 * Turns a file selection into the list of images and the canvas size that an import action will
 * use. While the dialog is open, selection changes drive its sequence option through
 * onSelectionChanged. Once it is accepted, run expands a numbered file into its sequence if asked,
 * cuts the list to the frames that fit, and sizes the canvas from the first readable image. The
 * results go into the action, which run only fills in and does not execute. The dialog's label and
 * the final list both come from findImageSequence, so they follow the same rules.
 */
#include "UI/Panes/Timeline/ImportImages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "Base/File.h"
#include "Base/Filename.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "Session/Documents/FlipbookDocument.h"
#include "UI/Panes/Timeline/ImportImagesDialog.h"
#include "UI/Panes/Timeline/TimelineTexts.h"
#include "XML/MessageBox.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

// The text with each "%d" replaced by the next number.
IString withNumbers(const IString& text, std::initializer_list<int32_t> numbers) {
    std::u16string result(text.c_str());
    for (int32_t n : numbers) {
        // Each search restarts at the front; this works because the inserted digits never contain
        // a "%d". Numbers left over once the placeholders run out are ignored.
        const size_t at = result.find(u"%d");
        if (at == std::u16string::npos) {
            break;
        }
        const std::string digits = std::to_string(n);
        result.replace(at, 2, std::u16string(digits.begin(), digits.end()));
    }
    return IString(result.c_str());
}

// The decimal value of the digits, or false when it does not fit an int.
bool digitsValue(const IString& digits, int32_t& value) {
    if (digits.isEmpty()) {
        return false;
    }
    long long v = 0;
    for (int i = 0; i < digits.length(); ++i) {
        // Checking after each digit keeps v at or below INT_MAX before the next multiplication, so
        // a name with hundreds of digits cannot overflow it. Leading zeros are harmless: "007"
        // gives 7, while "2147483648" fails on its last digit.
        v = v * 10 + (digits.charAt(i) - u'0');
        if (v > INT_MAX) {
            return false;
        }
    }
    value = int32_t(v);
    return true;
}

bool isRegularFile(const IString& path) {
    omOS::FileStatus status;
    return omOS::getFileStatus(path, status).code() == 0 && status.exists && status.isFile;
}

}  // namespace

TpImportImagesController::TpImportImagesController(TpImportImagesAction* action)
    : m_action(action), m_sequencePreference(omUserPreference::registerBool(u"Import as Image Sequence", true, 0)) {}

TpImportImagesController::~TpImportImagesController() = default;

// The controller owns the dialog and registers itself as its delegate, so a replaced dialog is
// destroyed here.
void TpImportImagesController::setDialog(std::unique_ptr<TpImportImagesDialog> dialog) {
    m_dialog = std::move(dialog);
    if (m_dialog) {
        m_dialog->delegate = this;
    }
}

void TpImportImagesController::setSequencePreference(bool ticked) {
    m_sequencePreference = ticked;
}

// Scans back from the end of the base name, so only trailing digits count: "take2_015" gives
// "take2_" and "015". For a name made of digits alone the prefix is left untouched, and for an
// empty base name both outputs are, so callers pass in empty strings.
void TpImportImagesController::splitNumberedName(const IString& path, IString& prefix, IString& digits) {
    const IString base = omOS::Filename(path).baseName();
    if (base.isEmpty()) {
        return;
    }
    int end = base.length();
    while (end > 0 && base.charAt(end - 1) >= u'0' && base.charAt(end - 1) <= u'9') {
        --end;
    }
    if (end > 0) {
        prefix = base.substr(0, unsigned(end));
    }
    digits = base.substr(unsigned(end));
}

// Only regular files (or links to them) are members: a folder or a fifo named like one is not. A run
// of digits beyond the int range is no number, and the walk never passes the frame limit.
void TpImportImagesController::findImageSequence(const IString& path, std::vector<IString>& list) {
    if (path.isEmpty()) {
        return;
    }
    IString prefix, digits;
    splitNumberedName(path, prefix, digits);
    int32_t start = 0;
    const bool numbered = digitsValue(digits, start);
    // The chosen file goes in before any check that may return early, so an unnumbered name or an
    // unreadable folder still yields that one image.
    list.push_back(path);
    if (!numbered) {
        return;
    }
    const omOS::Filename chosen(path);
    omString::IStringList entries;
    omOS::File folder(chosen.directory().isEmpty() ? IString(u".") : chosen.directory());
    if (folder.list(entries, true).code() != 0) {
        return;
    }
    // Keyed by number because the walk below needs numeric order, whatever order the folder is
    // listed in. Names such as "a_4" and "a_04" share a key, and the one listed later wins.
    std::map<int32_t, IString> candidates;
    for (const IString& entry : entries) {
        const omOS::Filename name(entry);
        if (name.extension().compare(chosen.extension()) != 0) {
            continue;
        }
        IString entryPrefix, entryDigits;
        splitNumberedName(entry, entryPrefix, entryDigits);
        int32_t number = 0;
        // The file status is queried last, so it is only asked for names that already match.
        if (entryDigits.isEmpty() || entryPrefix.compare(prefix) != 0 || !digitsValue(entryDigits, number) ||
            !isRegularFile(entry)) {
            continue;
        }
        candidates[number] = entry;
    }
    // Runs forward from the chosen file and stops at the first gap: picking 3 among 1, 3, 4, 5 and
    // 7 gives 3, 4, 5. The 64-bit counter lets a start of INT_MAX end the loop at once instead of
    // overflowing.
    for (int64_t k = int64_t(start) + 1; k <= INT_MAX && list.size() <= size_t(kFrameLimit); ++k) {
        const auto found = candidates.find(int32_t(k));
        if (found == candidates.end()) {
            break;
        }
        list.push_back(found->second);
    }
}

void TpImportImagesController::findImageSequenceOfFirst(const std::vector<IString>& paths, std::vector<IString>& list) {
    if (!paths.empty()) {
        findImageSequence(paths.front(), list);
    }
}

// Shrinks in two steps, width first, and never enlarges. For 4000 x 3000 within 1920 x 1080, the
// first step gives 1920 x 1440 and the second 1440 x 1080. The second step can only reduce the
// width further, so the first limit still holds. The result tells whether the size was changed.
bool TpImportImagesController::fitWithin(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight) {
    const auto round = [](double v) { return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); };
    bool changed = false;
    if (width > maxWidth) {
        const double f = double(maxWidth) / width;
        height = round(height * f);
        width = round(width * f);
        changed = true;
    }
    if (height > maxHeight) {
        const double f = double(maxHeight) / height;
        height = round(height * f);
        width = round(width * f);
        changed = true;
    }
    if (changed) {
        // An extreme proportion would otherwise fit to a side of 0.
        width = std::max(width, 1);
        height = std::max(height, 1);
    }
    return changed;
}

bool TpImportImagesController::isFlipbookOpen() {
    return currentAnimDocument(currentDocumentSlot()) != nullptr;
}

IString TpImportImagesController::sequenceLabel(int32_t found) {
    const IString text = withNumbers(timelineText(found < 2 ? u"(%d image detected)" : u"(%d images detected)"), {found});
    return IString((std::u16string(timelineText(u"Image Sequence").c_str()) + u" " + text.c_str()).c_str());
}

void TpImportImagesController::onSelectionChanged() {
    if (!m_dialog) {
        return;
    }
    std::vector<IString> files;
    m_dialog->getSelectedFiles(files);
    // The option is offered only for a single file whose name ends in digits. Digits too large for
    // an int still enable it, but the sequence is then just that file and the label counts 1.
    bool numbered = false;
    if (files.size() == 1) {
        IString prefix, digits;
        splitNumberedName(files.front(), prefix, digits);
        numbered = !digits.isEmpty();
    }
    m_dialog->setSequenceOptionEnabled(numbered);
    m_dialog->setSequenceOptionChecked(numbered && m_sequencePreference);
    IString label = timelineText(u"Image Sequence");
    if (numbered) {
        std::vector<IString> sequence;
        findImageSequence(files.front(), sequence);
        label = sequenceLabel(int32_t(sequence.size()));
    }
    m_dialog->setSequenceOptionLabel(label);
}

// True means the action is ready to use. False comes from a missing action, a dismissed dialog or
// a refused question; the action's file list may have been replaced by then, but its canvas size
// is unchanged.
bool TpImportImagesController::run() {
    if (m_action == nullptr) {
        return false;
    }
    if (!m_dialog) {
        setDialog(std::make_unique<TpWin32ImportImagesDialog>());
    }
    if (!m_dialog->show()) {
        return false;
    }
    std::vector<IString> chosen;
    m_dialog->getSelectedFiles(chosen);
    std::vector<IString> list;
    if (m_dialog->isSequenceOptionChecked() && chosen.size() == 1) {
        findImageSequence(chosen.front(), list);
    } else {
        list = chosen;
    }
    m_action->files.clear();
    for (const IString& path : list) {
        m_action->files.push_back(omOS::Filename(path));
    }
    int32_t limit = kFrameLimit;
    int32_t maxWidth = kMaximumWidth, maxHeight = kMaximumHeight;
    // Inserting into an open flipbook is bound by the room left at its current frame and by the
    // action's canvas size. If no flipbook is current, the general limits stay in force.
    if (!m_action->asNewFlipbook) {
        if (auto* flipbook = dynamic_cast<TpFlipbookDocument*>(currentAnimDocument(currentDocumentSlot()))) {
            limit = int32_t(flipbook->frameList().InsertCapacity(uint32_t(flipbook->getCurrentFrame())));
            maxWidth = m_action->canvasWidth;
            maxHeight = m_action->canvasHeight;
        }
    }
    if (int32_t(m_action->files.size()) > limit) {
        const IString detail =
            withNumbers(timelineText(limit == 1 ? u"Only %d image will be imported." : u"Only %d images will be imported."), {limit});
        const int32_t answer = omMessageBox(withNumbers(timelineText(u"Quillstead can only support up to %d frames."), {kFrameLimit}),
                                            detail, kMessageBoxWarning, kMessageBoxOKCancel, kMessageBoxResultCancel);
        if (answer != kMessageBoxResultOK) {
            return false;
        }
        // Files are dropped from the end: with 12 chosen and room for 5, the first 5 remain. The
        // clamp keeps a negative limit from turning into a huge size.
        m_action->files.resize(size_t(std::max(limit, 0)));
    }
    // The action's own size is the fallback when no header can be read. Otherwise the first
    // readable file decides for the whole list, and since the list is already cut, a dropped file
    // cannot set the size.
    int32_t width = m_action->canvasWidth, height = m_action->canvasHeight;
    if (omWinImageFileManager* files = winImageFileManager()) {
        for (const omOS::Filename& file : m_action->files) {
            omImageFileDescriptor descriptor;
            descriptor.fileName = file.path();
            omImageFileInfo info;
            // A header with a side of 0 counts as unreadable.
            if (files->readImageInfo(descriptor, info) && info.width > 0 && info.height > 0 &&
                info.width <= uint32_t(INT_MAX) && info.height <= uint32_t(INT_MAX)) {
                width = int32_t(info.width);
                height = int32_t(info.height);
                break;
            }
        }
    }
    if (fitWithin(width, height, maxWidth, maxHeight)) {
        const int32_t answer = omMessageBox(withNumbers(timelineText(u"Images will be resized to %d x %d."), {width, height}),
                                            IString(), kMessageBoxWarning, kMessageBoxOKCancel, kMessageBoxResultOK);
        if (answer != kMessageBoxResultOK) {
            return false;
        }
    }
    // Stored only after the last question, so a cancelled import keeps the former size.
    m_action->canvasWidth = width;
    m_action->canvasHeight = height;
    return true;
}
