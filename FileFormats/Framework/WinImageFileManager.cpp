/*
 * Picks the plug-in that reads, measures, checks or writes a picture file, by the file's extension
 * and each plug-in's stated abilities. Two lists hold the same plug-ins in different orders: one
 * puts the layered formats first, the other puts GDI+ first for flat pictures. Reading tries
 * document formats and falls back to a flattened picture placed as a single layer, so in both
 * cases the pixels end up in the layer stack and the caller gets an image that carries only the
 * size. Reading also records the plug-in in the descriptor, and a later write prefers it. Plug-in
 * makers must be registered before the manager is first built.
 */
#include "FileFormats/Framework/WinImageFileManager.h"

#include <algorithm>

#include "Base/Utility/AsyncTaskProgress.h"
#include "FileFormats/Framework/FileSystemManager.h"
#include "FileFormats/Framework/GdiPlusFileIO.h"
#include "FileFormats/Framework/PaintManagerAccess.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"

namespace {

// Static storage starts out null, so a slot nobody registered is simply skipped by the
// constructor.
omWinImageFileManager::PluginMaker g_makers[omWinImageFileManager::kSlotCount] = {};

// The lookup key of a tag: "." and the tag in lower case; an empty tag means "tiff" where asked.
omString::CString keyOf(const omString::CString& tag, bool emptyIsTiff) {
    // "PSD" gives ".psd". An empty tag gives ".tiff" with emptyIsTiff and a bare "." without it.
    omString::CString key(".");
    key += tag.isEmpty() && emptyIsTiff ? omString::CString("tiff") : tag;
    key.toLower();
    return key;
}

// A descriptor without a progress object cannot be cancelled.
bool cancelled(const omImageFileDescriptor& descriptor) {
    return descriptor.progress != nullptr && descriptor.progress->isCancelled();
}

// Leaves a cancelled task's state as it is, so that finishing late does not overwrite the
// cancellation.
void settle(const omImageFileDescriptor& descriptor) {
    if (descriptor.progress != nullptr && !descriptor.progress->isCancelled()) {
        descriptor.progress->setState(0);
    }
}

// Stands for a picture whose pixels are already in the layer stack; callers of read can rely on
// its width and height, not its content.
om::RefPtr<ilImage> emptyImage(int32_t width, int32_t height) {
    return om::RefPtr<ilImage>(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
}

}  // namespace

// Affects only managers built afterwards, because the constructor reads the table once. A slot out
// of range is ignored.
void omWinImageFileManager::setPluginMaker(Slot slot, PluginMaker maker) {
    if (slot >= 0 && slot < kSlotCount) {
        g_makers[slot] = maker;
    }
}

omWinImageFileManager::omWinImageFileManager() {
    // A maker may be absent or return null; either way the slot gets no plug-in. m_slots keeps a
    // plain pointer for lookup by slot, while the reference in m_plugins keeps the object alive.
    auto add = [this](Slot slot) {
        if (g_makers[slot] != nullptr) {
            if (omImageFileIO* made = g_makers[slot]()) {
                m_slots[slot] = made;
                m_plugins.emplace_back(made);
            }
        }
    };
    // The order of these calls is the search order: where two plug-ins claim an extension, the
    // earlier one is asked first.
    add(kLayeredTiff);
    add(kAnimation);
    m_gdiPlus = new omGdiPlusFileIO;
    m_plugins.emplace_back(m_gdiPlus);
    add(kPsd);
    add(kImageSequence);
    // With all slots filled, m_plugins is layered TIFF, animation, GDI+, PSD, image sequence, and
    // m_flatPlugins is GDI+, layered TIFF, animation, PSD, image sequence.
    m_flatPlugins.emplace_back(m_gdiPlus);
    for (const om::RefPtr<omImageFileIO>& plugin : m_plugins) {
        if (plugin.get() != m_gdiPlus) {
            m_flatPlugins.push_back(plugin);
        }
    }
}

omWinImageFileManager::~omWinImageFileManager() = default;

// The pointer is borrowed from m_plugins; an index out of range gives null, so callers can count
// up until they meet it.
omImageFileIO* omWinImageFileManager::plugin(int32_t index) const {
    return index >= 0 && size_t(index) < m_plugins.size() ? m_plugins[size_t(index)].get() : nullptr;
}

omString::CString omWinImageFileManager::formatTag(const omString::IString& fileName) {
    return formatTagOf(fileName);
}

// Document formats go first so that a layered file is described by the reader that knows its
// layers. The first match in either pass has the last word: if its readInfo fails, no other
// plug-in is tried.
bool omWinImageFileManager::readImageInfo(omImageFileDescriptor& descriptor, omImageFileInfo& info) {
    const omString::CString key = keyOf(formatTag(descriptor.fileName), true);
    for (const om::RefPtr<omImageFileIO>& plugin : m_plugins) {
        if (plugin->canRead() && plugin->isDocumentFormat() && plugin->hasReadExtension(key)) {
            return plugin->readInfo(descriptor, info);
        }
    }
    for (const om::RefPtr<omImageFileIO>& plugin : m_flatPlugins) {
        if (plugin->canRead() && !plugin->isDocumentFormat() && plugin->hasReadExtension(key)) {
            return plugin->readInfo(descriptor, info);
        }
    }
    return false;
}

// On failure count keeps the caller's value.
bool omWinImageFileManager::layerCount(omImageFileDescriptor& descriptor, int32_t& count) {
    omImageFileInfo info;
    const bool result = readImageInfo(descriptor, info);
    if (result) {
        count = info.layerCount;
    }
    return result;
}

// Loads the file into descriptor.layerStack and returns a blank image of its size, or null on
// cancellation, refusal or failure.
om::RefPtr<ilImage> omWinImageFileManager::read(omImageFileDescriptor& descriptor) {
    const omString::CString tag = formatTag(descriptor.fileName);
    descriptor.formatTag = tag.isEmpty() ? omString::CString("tiff") : tag;
    const omString::CString key = keyOf(tag, true);
    // The size from the file's header first, so that a big picture gets the progress bar early; a
    // layered reader publishes its own count later.
    int32_t headerWidth = 0, headerHeight = 0;
    if (descriptor.progress != nullptr && !descriptor.progress->hasDetail() &&
        imageSize(descriptor.fileName, descriptor.fileDescriptor, headerWidth, headerHeight)) {
        descriptor.progress->setDetail(headerWidth, headerHeight, 1);
    }
    for (const om::RefPtr<omImageFileIO>& plugin : m_plugins) {
        // Cleared on each turn so that a flag left by an earlier reader, or by the caller, is not
        // taken for this plug-in's success.
        descriptor.layersLoaded = false;
        bool done = false;
        if (plugin->canRead() && plugin->isDocumentFormat() && plugin->hasReadExtension(key)) {
            done = plugin->read(descriptor);
        }
        if (cancelled(descriptor)) {
            return nullptr;
        }
        // A reader that returns true without loading layers does not end the search; it may have
        // left a flat image in the descriptor, which is used further down.
        if (done && descriptor.layersLoaded) {
            // write tries descriptor.plugin first, so a TIFF read through its Photoshop data is
            // tied to the PSD plug-in when there is one.
            descriptor.plugin = descriptor.readAsPhotoshopTiff && m_slots[kPsd] != nullptr ? m_slots[kPsd] : plugin.get();
            break;
        }
    }
    if (cancelled(descriptor)) {
        return nullptr;
    }
    // A document reader that gave its reason refused the file: its flattened picture would open in its
    // place without the damaged layer's data, and a save would then replace the file's layers with it.
    if (!descriptor.layersLoaded && !descriptor.failureReason.isEmpty()) {
        return nullptr;
    }
    // Worked out before readFlattened, which resets formatTag without the "tiff" default; for a
    // name with no extension the answer would then be looked up under ".".
    const bool writable = canWriteFormat(descriptor.formatTag);
    om::RefPtr<ilImage> result;
    if (descriptor.layersLoaded) {
        result = emptyImage(descriptor.canvasSize.width, descriptor.canvasSize.height);
        // A format that cannot be written is read-only whatever the file's permissions say.
        descriptor.readOnly = writable ? omFileSystemManager::instance()->isReadOnly(descriptor.fileName) : true;
        descriptor.setImage(nullptr);
    } else {
        if (descriptor.image == nullptr) {
            readFlattened(descriptor);
        }
        om::RefPtr<ilImage> image(descriptor.image);
        omPaintManagerAccess* access = paintManagerAccess();
        // Tested before RemoveAllLayers, so a file that gave no picture leaves the stack's present
        // layers in place.
        if (!image || access == nullptr || descriptor.layerStack < 0) {
            return nullptr;
        }
        access->RemoveAllLayers(descriptor.layerStack);
        om::RefPtr<ilSmartImage> layer(new ilSmartImage(image.get()));
        access->AddLayer(descriptor.layerStack, layer.get());
        // Every page read now and the flat image let go: as the layer's source it would otherwise stay,
        // a canvas-sized copy of what the pages hold, for as long as the layer lives.
        layer->realizeAllPages();
        // Must follow realizeAllPages, since the pages are filled from this source.
        layer->setSourceImage(nullptr);
        descriptor.readOnly = writable ? omFileSystemManager::instance()->isReadOnly(descriptor.fileName) : true;
        const int32_t width = image->getWidth();
        const int32_t height = image->getHeight();
        descriptor.setImage(nullptr);
        image = nullptr;
        result = emptyImage(width, height);
    }
    settle(descriptor);
    return result;
}

// Asks GDI+ first, whatever the extension, then the plug-ins that claim it, until one succeeds.
bool omWinImageFileManager::readFlattened(omImageFileDescriptor& descriptor) {
    descriptor.formatTag = formatTag(descriptor.fileName);
    const omString::CString key = keyOf(descriptor.formatTag, false);
    for (const om::RefPtr<omImageFileIO>& plugin : m_flatPlugins) {
        if (plugin->canRead() && (plugin.get() == m_gdiPlus || plugin->hasReadExtension(key)) &&
            plugin->readFlattened(descriptor)) {
            return true;
        }
    }
    return false;
}

// Unlike isSizeWithin, goes on to the next plug-in when one cannot tell the size.
bool omWinImageFileManager::imageSize(const omString::IString& fileName, int32_t fileDescriptor, int32_t& width,
                                      int32_t& height) {
    const omString::CString key = keyOf(formatTag(fileName), false);
    for (const om::RefPtr<omImageFileIO>& plugin : m_flatPlugins) {
        if (!plugin->canRead() || (plugin.get() != m_gdiPlus && !plugin->hasReadExtension(key))) {
            continue;
        }
        if (plugin->imageSize(fileName, fileDescriptor, width, height)) {
            return true;
        }
    }
    return false;
}

// Only the first reader of the tag is asked. A failure counts as 0 x 0, which a positive smallest
// rejects. With largest 4096 and smallest 16, 4096 x 16 passes and 4097 x 16 does not.
bool omWinImageFileManager::isSizeWithin(const omString::IString& fileName, int32_t fileDescriptor,
                                         const omString::CString& tag, int32_t largest, int32_t smallest) {
    const omString::CString key = keyOf(tag, true);
    int32_t width = 0;
    int32_t height = 0;
    for (const om::RefPtr<omImageFileIO>& plugin : m_plugins) {
        if (plugin->canRead() && plugin->hasReadExtension(key)) {
            if (!plugin->imageSize(fileName, fileDescriptor, width, height)) {
                width = height = 0;
            }
            break;
        }
    }
    return smallest <= width && width <= largest && smallest <= height && height <= largest;
}

bool omWinImageFileManager::canReadFormat(const omString::CString& tag) {
    const omString::CString key = keyOf(tag, false);
    return std::any_of(m_plugins.begin(), m_plugins.end(), [&](const om::RefPtr<omImageFileIO>& plugin) {
        return plugin->canRead() && plugin->hasReadExtension(key);
    });
}

bool omWinImageFileManager::canWriteFormat(const omString::CString& tag) {
    const omString::CString key = keyOf(tag, false);
    return std::any_of(m_plugins.begin(), m_plugins.end(), [&](const om::RefPtr<omImageFileIO>& plugin) {
        return plugin->canWrite() && plugin->hasWriteExtension(key);
    });
}

bool omWinImageFileManager::canWriteDocumentFormat(const omString::CString& tag) {
    const omString::CString key = keyOf(tag, false);
    return std::any_of(m_plugins.begin(), m_plugins.end(), [&](const om::RefPtr<omImageFileIO>& plugin) {
        return plugin->canWrite() && plugin->isDocumentFormat() && plugin->hasWriteExtension(key);
    });
}

// Writes with the descriptor's own plug-in if it fits, else with the first match in m_plugins,
// else with GDI+.
bool omWinImageFileManager::write(omImageFileDescriptor& descriptor) {
    const omString::CString key = keyOf(descriptor.formatTag, true);
    omImageFileIO* preset = descriptor.plugin;
    bool result = false;
    bool written = false;
    if (descriptor.frameMode) {
        if (preset != nullptr && preset->supportsFrameExport()) {
            result = preset->write(descriptor);
            written = true;
        } else {
            for (const om::RefPtr<omImageFileIO>& plugin : m_plugins) {
                if (plugin->supportsFrameExport() && plugin->acceptsExportExtension(key, descriptor.exportRange)) {
                    result = plugin->write(descriptor);
                    if (result) {
                        descriptor.plugin = plugin.get();
                    }
                    // Set even when the write failed: a plug-in that took the job and failed ends
                    // the attempt, and GDI+ does not then write a flat picture under the same
                    // name.
                    written = true;
                    break;
                }
            }
        }
    } else if (preset != nullptr && preset->canWrite() && preset->hasWriteExtension(key) &&
               preset->isDocumentFormat()) {
        result = preset->write(descriptor);
        written = true;
    } else {
        for (const om::RefPtr<omImageFileIO>& plugin : m_plugins) {
            if (plugin->canWrite() && plugin->isDocumentFormat() && plugin->hasWriteExtension(key)) {
                result = plugin->write(descriptor);
                if (result) {
                    descriptor.plugin = plugin.get();
                }
                written = true;
                break;
            }
        }
    }
    if (!written) {
        result = writeWithGdiPlus(descriptor);
    }
    if (!result) {
        return false;
    }
    settle(descriptor);
    return true;
}

bool omWinImageFileManager::writeWithGdiPlus(omImageFileDescriptor& descriptor) {
    const bool result = m_gdiPlus->writeImage(descriptor, gdiPlusQualityPending, gdiPlusQuality);
    // The pending quality serves one write, successful or not; the next one starts without it.
    gdiPlusQualityPending = false;
    descriptor.plugin = m_gdiPlus;
    return result;
}

// Any reader of the extension will do here, not only a document format, and the first one's
// verdict is final.
bool omWinImageFileManager::verify(omImageFileDescriptor& descriptor) {
    const omString::CString tag = formatTag(descriptor.fileName);
    descriptor.formatTag = tag.isEmpty() ? omString::CString("tiff") : tag;
    const omString::CString key = keyOf(tag, true);
    for (const om::RefPtr<omImageFileIO>& plugin : m_plugins) {
        descriptor.layersLoaded = false;
        if (plugin->canRead() && plugin->hasReadExtension(key)) {
            return plugin->verify(descriptor);
        }
    }
    return false;
}

bool omWinImageFileManager::listImageFiles(const omString::IString& folder, std::vector<omString::IString>& list) {
    list.clear();
    omFileSystemManager* files = omFileSystemManager::instance();
    if (!files->listFiles(folder, list)) {
        return false;
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const omString::IString& file) {
                                  const omString::CString tag = formatTag(file);
                                  // Files without an extension are left out here, although read
                                  // would try them as TIFF.
                                  return tag.isEmpty() || !canReadFormat(tag);
                              }),
               list.end());
    omFileSystemManager::sortByName(list);
    return true;
}

namespace {

// "a.png" gives ".", "/a.png" gives "/", and "/b/a.png" gives "/b".
omString::IString folderOf(const omString::IString& file) {
    const int slash = file.rfind(u'/');
    return slash < 0 ? omString::IString(u".") : slash == 0 ? omString::IString(u"/") : file.substr(0, unsigned(slash));
}

}  // namespace

bool omWinImageFileManager::listImageFilesAfter(const omString::IString& file, std::vector<omString::IString>& list) {
    if (!listImageFiles(folderOf(file), list)) {
        return false;
    }
    // The list is sorted by name, so everything from the first greater entry on comes after the
    // file. From a, b, c, asking after b leaves c, even if b itself is no longer in the folder.
    auto first = std::find_if(list.begin(), list.end(), [&](const omString::IString& entry) {
        return omFileSystemManager::compareNames(entry, file) > 0;
    });
    list.erase(list.begin(), first);
    return true;
}

bool omWinImageFileManager::listImageFilesBefore(const omString::IString& file, std::vector<omString::IString>& list) {
    if (!listImageFiles(folderOf(file), list)) {
        return false;
    }
    // Stopping at an equal name keeps the file itself out: from a, b, c, asking before b leaves a.
    auto first = std::find_if(list.begin(), list.end(), [&](const omString::IString& entry) {
        return omFileSystemManager::compareNames(entry, file) >= 0;
    });
    list.erase(first, list.end());
    return true;
}

// The first call runs the constructor and so fixes the set of plug-ins for the rest of the
// process.
omWinImageFileManager* winImageFileManager() {
    // Made once and left to process exit: plug-ins may still be in use by late tasks.
    static omWinImageFileManager* manager = new omWinImageFileManager;
    return manager;
}

void installImageFileManager() {
    // The factory hands out the shared manager, not a new one per call, and nothing is built until
    // it is asked.
    omImageFileManager::installFactory([]() -> omImageFileManager* { return winImageFileManager(); });
}
