#pragma once
// The process-wide resource manager: every user-visible text and interface image of the program.
//
// It looks in the resource library of the chosen user-interface language first and then in the
// program's own resources, so that a language library carries only what it translates. Texts come
// from ".strings" string tables, the English text being the key; images come from "DATA"
// resources, with their "-2x" variants on high-DPI scales. The manager is used from the main thread
// only; nothing here is locked.

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class ilImage;

// The name of a string table ("Localizable" is the resource "LOCALIZABLE.STRINGS"), kept apart from
// texts so that the (key, table) and (key, default text) forms of localizedString cannot be mixed up.
struct omStringTableName {
    explicit omStringTableName(const omString::IString& tableName) : name(tableName) {}
    omString::IString name;
};

class omResourceManager {
public:
    virtual ~omResourceManager();

    // The image of a "DATA" resource made for scaleFactor, or null. Unless plainNameOnly, the "-2x"
    // variant of the name is tried first on high-DPI scales; the unchanged name is tried last. An
    // image whose scale (2 for a "-2x" name, else 1) differs from scaleFactor is resampled. Never a
    // single-channel image.
    virtual om::RefPtr<ilImage> loadImage(const omString::IString& name, bool plainNameOnly) = 0;
    // As loadImage(name, false), but a greyscale resource gives a one-channel image.
    virtual om::RefPtr<ilImage> loadImage(const omString::IString& name) = 0;
    // The text of a "DATA" resource (see omDecodeTextResource); empty when it is missing.
    virtual omString::IString dataText(const omString::IString& name) = 0;
    // The key's text in the table "Localizable", else the key itself (or the default text).
    virtual omString::IString localizedString(const omString::IString& key) = 0;
    virtual omString::IString localizedString(const omString::IString& key,
                                              const omString::IString& defaultText) = 0;
    // The key's text in the table, else the key itself (or the default text).
    virtual omString::IString localizedString(const omString::IString& key,
                                              const omStringTableName& table) = 0;
    virtual omString::IString localizedString(const omString::IString& key, const omStringTableName& table,
                                              const omString::IString& defaultText) = 0;
    // scaleFactor > 1.
    virtual bool isHighDPI() const = 0;
    // On high-DPI scales, a name without the suffix gets "-2x" before its extension
    // ("icons/a.png" -> "icons/a-2x.png", "a" -> "a-2x."); otherwise it stays as it is.
    virtual void scaledName(omString::IString& name) const = 0;

    // The display scale images are made for. Callers that need another scale store it, load, and
    // store the previous value back.
    float scaleFactor = 1.0f;

    // Creates the one manager (an omWinResourceManager) on the first call, safely against
    // concurrent first calls, destroys it at exit, and publishes it in `current`. Returns nothing:
    // callers read `current` and call this only while it is null.
    static void instance();
    static omResourceManager* current;

protected:
    omResourceManager() = default;
    omResourceManager(const omResourceManager&) = delete;
    omResourceManager& operator=(const omResourceManager&) = delete;
};

// True when the base name of the path (its last component without the extension) contains "-2x"
// (exact letter case).
bool omHasScaleSuffix(const omString::IString& path);
