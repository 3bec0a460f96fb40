/*
 * Finds resources by name, in the mounted language library first and then in the program module,
 * and turns them into images, bitmaps, text and localized strings. Typed data, text and images all
 * go through findResource, so a language library can override anything the program carries. Image
 * lookups add a choice between a "-2x" name and the plain one, and remember which scale was found
 * so that the result can be resized to scaleFactor. Strings come from tables that are parsed once
 * and cached; the cache has to be emptied whenever the language changes.
 */
#include "Platform/WinResourceManager.h"

#include <algorithm>

#include "Base/Filename.h"
#include "Image/Base/Image.h"
#include "Image/Memory/ImageScaling.h"
#include "Platform/WinImage.h"
#include "Platform/WinImageResources.h"

namespace {

// The table searched when a caller names none; its text is the resource "Localizable.strings".
const omString::IString kLocalizable(u"Localizable");

}  // namespace

omWinResourceManager::omWinResourceManager() {
    // The program's resource tree is indexed before this manager exists, so it outlives the
    // manager's destructor at exit.
    native::GetModuleHandle(nullptr);
}

omWinResourceManager::~omWinResourceManager() {
    freeLanguageLibrary();
    clearStringTables();
    // Another manager may have been put in force meanwhile, so the shared pointer is cleared just
    // when it still refers to this one.
    if (omResourceManager::current == this) {
        omResourceManager::current = nullptr;
    }
}

omWinResourceManager* omWinResourceManager::current() {
    if (!omResourceManager::current) {
        omResourceManager::instance();
    }
    return dynamic_cast<omWinResourceManager*>(omResourceManager::current);
}

bool omWinResourceManager::isHighDPI() const {
    return scaleFactor > 1.0f;
}

// Changes the name in place: at a scaleFactor of 1.5, "open.png" becomes "open-2x.png". A name
// that already has a scale suffix is left alone, so calling this twice does not add a second one.
void omWinResourceManager::scaledName(omString::IString& name) const {
    if (!isHighDPI() || omHasScaleSuffix(name)) {
        return;
    }
    const omOS::Filename parts(name);
    name = omOS::joinPath(parts.directory(), parts.baseName() + u"-2x." + parts.extension());
}

bool omWinResourceManager::findResource(native::LPCWSTR name, native::LPCWSTR type, native::HMODULE* module,
                                        native::HRSRC* resource) {
    if (!name || !type) {
        return false;
    }
    // holder follows the search, because a resource handle is meaningful just together with the
    // module it was found in. Both out-values stay untouched when nothing is found.
    native::HMODULE holder = m_languageLibrary;
    native::HRSRC found = holder ? native::FindResource(holder, name, type) : nullptr;
    if (!found) {
        holder = programModule;
        found = native::FindResource(holder, name, type);
    }
    if (!found) {
        return false;
    }
    if (module) {
        *module = holder;
    }
    if (resource) {
        *resource = found;
    }
    return true;
}

omWinResourceData omWinResourceManager::loadTyped(native::LPCWSTR nameOrId, native::LPCWSTR type) {
    native::HMODULE module = nullptr;
    native::HRSRC resource = nullptr;
    if (!findResource(nameOrId, type, &module, &resource)) {
        return {};
    }
    return {native::LoadResource(module, resource), native::SizeofResource(module, resource)};
}

omWinResourceData omWinResourceManager::loadDialogTemplate(native::LPCWSTR nameOrId) {
    return loadTyped(nameOrId, native::RT_DIALOG);
}

omWinResourceData omWinResourceManager::loadAccelerators(native::LPCWSTR nameOrId) {
    return loadTyped(nameOrId, native::RT_ACCELERATOR);
}

omWinResourceData omWinResourceManager::loadMenu(native::LPCWSTR nameOrId) {
    return loadTyped(nameOrId, native::RT_MENU);
}

omWinResourceData omWinResourceManager::loadCursor(native::LPCWSTR nameOrId) {
    return loadTyped(nameOrId, native::RT_CURSOR);
}

// A missing resource reaches the decoder as a null pointer with size 0.
omString::IString omWinResourceManager::dataText(const omString::IString& name) {
    const omWinResourceData text = loadTyped(name.c_str(), native::RT_DATA);
    return omDecodeTextResource(text.data, text.size);
}

// The old library and its tables go before the new file is tried. If loading fails, the manager is
// left without a language library, and lookups are answered from the program module.
bool omWinResourceManager::loadLanguageLibrary(const omString::IString& path) {
    freeLanguageLibrary();
    clearStringTables();
    m_languageLibrary = native::LoadLibraryAsData(path.asUTF8());
    return m_languageLibrary != nullptr;
}

void omWinResourceManager::freeLanguageLibrary() {
    if (m_languageLibrary) {
        native::FreeLibrary(m_languageLibrary);
        // With the handle null, later searches skip the freed library and a second call does
        // nothing, which the destructor relies on.
        m_languageLibrary = nullptr;
    }
}

// The reference points to a heap object owned by the cache, so adding further tables does not move
// it. It dangles once clearStringTables or loadLanguageLibrary has run, so callers must not keep
// it across a language change.
const omStringTable& omWinResourceManager::stringTable(const omString::IString& tableName) {
    const auto cached = m_stringTables.find(tableName);
    if (cached != m_stringTables.end()) {
        return *cached.value();
    }
    auto* table = new omStringTable;
    // A missing or malformed table parses as empty and stays cached that way.
    omParseStringsTable(dataText(tableName + u".strings"), *table);
    m_stringTables.insert(tableName, table);
    return *table;
}

// A key with an empty value counts as found. On failure out keeps its previous content.
bool omWinResourceManager::lookupString(const omString::IString& tableName, const omString::IString& key,
                                        omString::IString& out) {
    const omStringTable& table = stringTable(tableName);
    const auto entry = table.find(key);
    if (entry == table.end()) {
        return false;
    }
    out = entry.value();
    return true;
}

void omWinResourceManager::clearStringTables() {
    // The map holds plain pointers, so the tables must be deleted one by one before the entries
    // are dropped.
    for (auto it = m_stringTables.begin(); it != m_stringTables.end(); ++it) {
        delete it.value();
    }
    m_stringTables.clear();
}

omString::IString omWinResourceManager::localizedString(const omString::IString& key) {
    return localizedString(key, omStringTableName(kLocalizable));
}

omString::IString omWinResourceManager::localizedString(const omString::IString& key,
                                                        const omString::IString& defaultText) {
    return localizedString(key, omStringTableName(kLocalizable), defaultText);
}

omString::IString omWinResourceManager::localizedString(const omString::IString& key,
                                                        const omStringTableName& table) {
    omString::IString text;
    // An untranslated key is returned as its own text.
    return lookupString(table.name, key, text) ? text : key;
}

omString::IString omWinResourceManager::localizedString(const omString::IString& key,
                                                        const omStringTableName& table,
                                                        const omString::IString& defaultText) {
    omString::IString text;
    return lookupString(table.name, key, text) ? text : defaultText;
}

// Tries at most two names, each in both modules. At a scaleFactor of 2, "open.png" is looked up as
// "open-2x.png" and then as "open.png"; a "-2x" picture in the program therefore wins over a plain
// one in the language library. With plainNameOnly there is a single pass.
bool omWinResourceManager::findImage(const omString::IString& name, bool plainNameOnly,
                                     ImageResource& found) {
    // The caller's choice first; when that finds nothing, the unchanged name.
    for (const bool plain : {plainNameOnly, true}) {
        found.name = name;
        if (!plain) {
            scaledName(found.name);
        }
        // The scale is read from the name actually tried, so a caller who passes a "-2x" name gets
        // 2 even with plainNameOnly.
        found.scale = omHasScaleSuffix(found.name) ? 2.0f : 1.0f;
        if (findResource(found.name.c_str(), native::RT_DATA, &found.module)) {
            return true;
        }
        if (plain) {
            break;
        }
    }
    return false;
}

om::RefPtr<ilImage> omWinResourceManager::loadImage(const omString::IString& name, bool plainNameOnly,
                                                    bool allowGrey) {
    ImageResource found;
    if (!findImage(name, plainNameOnly, found)) {
        return nullptr;
    }
    om::RefPtr<ilImage> image =
        omWinImageFromResource(found.name.c_str(), native::RT_DATA, found.module, allowGrey);
    if (!image || scaleFactor == found.scale) {
        return image;
    }
    image->validate();
    // Scales one side and rounds to the nearest pixel: 101 pixels of a "-2x" picture at a
    // scaleFactor of 1.5 give 75.75, hence 76. The lower bound of 1 keeps a very thin picture from
    // losing a side.
    const auto scaled = [this, &found](int32_t side) {
        return std::max(1, static_cast<int>(static_cast<float>(side) * scaleFactor / found.scale + 0.5f));
    };
    return ilScaleImageToSize(image.get(), scaled(image->getWidth()), scaled(image->getHeight()));
}

om::RefPtr<ilImage> omWinResourceManager::loadImage(const omString::IString& name, bool plainNameOnly) {
    return loadImage(name, plainNameOnly, false);
}

// Unlike the overload with plainNameOnly, this one lets a grey picture come back with a single
// channel.
om::RefPtr<ilImage> omWinResourceManager::loadImage(const omString::IString& name) {
    return loadImage(name, false, true);
}

native::Gdiplus::Bitmap* omWinResourceManager::loadBitmap(const omString::IString& name, bool rescale) {
    ImageResource found;
    if (!findImage(name, false, found)) {
        return nullptr;
    }
    native::Gdiplus::Bitmap* bitmap =
        omWinBitmapFromResource(found.name.c_str(), native::RT_DATA, found.module);
    if (bitmap && rescale && scaleFactor != found.scale) {
        // The factor is relative to the picture found: a "-2x" bitmap at a scaleFactor of 1.5 is
        // scaled by 0.75, so 40 pixels become 30.
        native::Gdiplus::Bitmap* scaled = omWinScaleBitmap(bitmap, scaleFactor / found.scale);
        // Scaling may hand back the same object, which must then survive. When it gives null, the
        // original is still deleted and the caller receives null.
        if (scaled != bitmap) {
            delete bitmap;
        }
        bitmap = scaled;
    }
    return bitmap;
}

native::HBITMAP omWinResourceManager::loadHBitmap(const omString::IString& name) {
    ImageResource found;
    if (!findImage(name, false, found)) {
        return nullptr;
    }
    // found.scale is not used here: a "-2x" picture keeps its full pixel size, and the caller has
    // to allow for that.
    return omWinHBitmapFromResource(found.name.c_str(), native::RT_DATA, found.module);
}
