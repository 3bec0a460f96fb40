/*
 * Supplies what the file formats share: an information record that owns its C strings, the
 * gathering of a document's layers, and plain answers for information reads and extension lookups.
 * The record's texts are all replaced through setText, which keeps ownership in one place. Layers
 * come from the paint manager access, stack by stack, and receive their names by position from the
 * descriptor.
 */
#include "FileFormats/Framework/FileIO.h"

#include <cstdlib>
#include <cstring>

#include "FileFormats/Framework/PaintManagerAccess.h"

// reset frees the old texts before it sets anything, so the text pointers must already be null
// when this body runs.
omImageFileInfo::omImageFileInfo() {
    reset();
}

omImageFileInfo::~omImageFileInfo() {
    for (char** text : {&artist, &imageDescription, &dateTime, &copyright, &make, &model, &documentName,
                        &pageName}) {
        setText(*text, nullptr);
    }
}

void omImageFileInfo::setText(char*& field, const char* text) {
    // The old text is released first, so text must not point into the field's own value. Fields
    // are freed with free, so they may hold only malloc or strdup memory.
    std::free(field);
    field = text != nullptr ? strdup(text) : nullptr;
}

void omImageFileInfo::reset() {
    for (char** text : {&artist, &imageDescription, &dateTime, &copyright, &make, &model, &documentName,
                        &pageName}) {
        setText(*text, nullptr);
    }
    xPosition = yPosition = 0;
    xResolution = yResolution = 100;
    pageNumber[0] = pageNumber[1] = 0;
    resolutionUnit = 1;
    width = height = 0;
    layerCount = textLayerCount = groupCount = 0;
    isAnimation = false;
    backgroundColor = 0xFFFFFFFFu;
    backgroundVisible = true;
    isLayeredDocument = false;
    formatVersion = 0;
    anyLayerLocked = anyLayerPreservesTransparency = anyLayerHidden = false;
    writerPlatform = omString::CString();
    writerProduct = omString::CString();
    writerVersion = omString::CString();
}

namespace {

// Appends the stack's layers, naming entry k (counted over every walk of one collection) from names.
void walkStack(omPaintManagerAccess& access, int32_t stack, const std::vector<omString::IString>* names,
               size_t& counter, omLayerList& list) {
    omLayerList walked;
    access.iterateLayers(stack, walked);
    for (omLayerEntry& entry : walked) {
        // Whatever name the entry arrived with is replaced; it becomes empty when there is no name
        // list or the list is too short.
        entry.name = names != nullptr && counter < names->size() ? (*names)[counter] : omString::IString();
        ++counter;
        list.push_back(std::move(entry));
    }
}

}  // namespace

// The list is cleared before the access is looked up, so without a paint manager the caller gets
// an empty list and not its old contents.
void collectLayers(const omImageFileDescriptor& descriptor, omLayerList& list) {
    list.clear();
    omPaintManagerAccess* access = paintManagerAccess();
    if (access == nullptr) {
        return;
    }
    // One counter runs across both walks: if the background has 2 layers they take names 0 and 1,
    // and the frame's first layer takes name 2. A stack that is absent uses up no names.
    size_t counter = 0;
    if (descriptor.frameMode && descriptor.frames != nullptr) {
        const int32_t background = access->backgroundFrameLayerStack(descriptor.frames);
        if (background >= 0) {
            walkStack(*access, background, &descriptor.layerNames, counter, list);
        }
        // Only the first frame of the export range is walked; its layers stand for the animation.
        const int32_t shown = access->frameLayerStack(descriptor.frames, descriptor.exportRange.firstFrame);
        if (shown >= 0) {
            walkStack(*access, shown, &descriptor.layerNames, counter, list);
        }
        return;
    }
    if (descriptor.layerStack >= 0) {
        walkStack(*access, descriptor.layerStack, nullptr, counter, list);
    }
}

// Reports success with fixed values and does not look at the file, so a format that knows its real
// size has to supply its own answer.
bool omFileIO::readInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) {
    (void)descriptor;
    info.width = 100;
    info.height = 100;
    info.layerCount = 1;
    return true;
}

bool omFileIO::hasReadExtension(const omString::CString& extension) const {
    const omString::IString wide(extension, omString::kUTF8Encoding);
    for (const omString::IString& entry : m_readExtensions) {
        if (entry == wide) {
            return true;
        }
    }
    return false;
}

bool omFileIO::hasWriteExtension(const omString::CString& extension) const {
    const omString::IString wide(extension, omString::kUTF8Encoding);
    for (const omString::IString& entry : m_writeExtensions) {
        // An entry of "*" accepts whatever extension is asked for. The lookup for reading has no
        // such wildcard.
        if (entry == omString::IString(u"*") || entry == wide) {
            return true;
        }
    }
    return false;
}
