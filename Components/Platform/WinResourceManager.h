#pragma once
// The resource manager over the native resource store: the program's own resources, and the
// resource library of the user-interface language loaded as data.

#include <cstddef>

#include "Base/Tree.h"
#include "Platform/ResourceManager.h"
#include "Platform/StringsTable.h"
#include "native/Resources.h"

namespace native {
struct GdiObject;
using HBITMAP = GdiObject*;
namespace Gdiplus {
class Bitmap;
}
}  // namespace native

// The bytes of a found resource, valid while the module that holds it stays loaded. Dialog
// templates, menus, accelerator tables and cursors are found as such; what turns them into windows,
// menus, tables and cursors belongs to the window layer.
struct omWinResourceData {
    const void* data = nullptr;
    std::size_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

class omWinResourceManager : public omResourceManager {
public:
    omWinResourceManager();
    // Frees the language library and the string tables.
    ~omWinResourceManager() override;

    om::RefPtr<ilImage> loadImage(const omString::IString& name, bool plainNameOnly) override;
    om::RefPtr<ilImage> loadImage(const omString::IString& name) override;
    omString::IString dataText(const omString::IString& name) override;
    omString::IString localizedString(const omString::IString& key) override;
    omString::IString localizedString(const omString::IString& key,
                                      const omString::IString& defaultText) override;
    omString::IString localizedString(const omString::IString& key, const omStringTableName& table) override;
    omString::IString localizedString(const omString::IString& key, const omStringTableName& table,
                                      const omString::IString& defaultText) override;
    bool isHighDPI() const override;
    void scaledName(omString::IString& name) const override;

    // The language library first, then the program module; names and types match without regard
    // to letter case. False for a null name or type. The module that holds the resource and the
    // resource go to the out-values when given.
    bool findResource(native::LPCWSTR name, native::LPCWSTR type, native::HMODULE* module = nullptr,
                      native::HRSRC* resource = nullptr);

    // Bitmaps of "DATA" resources found as loadImage finds them: a new 32-bit ARGB bitmap, rescaled to
    // scaleFactor when rescale is set (callers set it), or a DIB section as the resource holds it.
    // Both belong to the caller; null when nothing is found or decoded.
    native::Gdiplus::Bitmap* loadBitmap(const omString::IString& name, bool rescale);
    native::HBITMAP loadHBitmap(const omString::IString& name);

    // Frees the current language library, deletes every cached string table, then mounts the file
    // as data (nothing in it runs); true when it was mounted.
    bool loadLanguageLibrary(const omString::IString& path);
    // Frees the language library; the string-table cache stays.
    void freeLanguageLibrary();
    native::HMODULE languageLibrary() const { return m_languageLibrary; }

    // Resources found by name or integer identifier (native::MAKEINTRESOURCE), language library
    // first. Empty when missing. The program's main menu is 1001.
    omWinResourceData loadDialogTemplate(native::LPCWSTR nameOrId);
    omWinResourceData loadAccelerators(native::LPCWSTR nameOrId);
    omWinResourceData loadMenu(native::LPCWSTR nameOrId);
    omWinResourceData loadCursor(native::LPCWSTR nameOrId);

    // The table, read from the resource "<name>.strings" and parsed on first use. A table whose
    // resource is missing or does not parse stays cached empty; tables live until the next
    // loadLanguageLibrary.
    const omStringTable& stringTable(const omString::IString& tableName);
    // The key's value (exact comparison) into out; false when the table has no such key.
    bool lookupString(const omString::IString& tableName, const omString::IString& key,
                      omString::IString& out);
    void clearStringTables();

    // The process-wide manager as this class: creates it when `omResourceManager::current` is
    // null; null when the manager in force is of another class.
    static omWinResourceManager* current();

    // The program's own resources; null (as after construction) means the program module too. The
    // application stores its instance handle here at start-up.
    native::HINSTANCE programModule = nullptr;

private:
    // One attempt at an image resource: the name, "-2x" unless plainNameOnly, looked up as "DATA".
    struct ImageResource {
        omString::IString name;
        float scale = 1.0f;  // 2 for a "-2x" name
        native::HMODULE module = nullptr;
    };
    bool findImage(const omString::IString& name, bool plainNameOnly, ImageResource& found);
    om::RefPtr<ilImage> loadImage(const omString::IString& name, bool plainNameOnly, bool allowGrey);
    omWinResourceData loadTyped(native::LPCWSTR nameOrId, native::LPCWSTR type);

    native::HMODULE m_languageLibrary = nullptr;
    omMapOf<omString::IString, omStringTable*> m_stringTables;  // owned
};
