// Font-face enumeration over fontconfig.
#include "native/FontFaces.h"

#include <fontconfig/fontconfig.h>

#include <QString>

namespace native {

std::vector<FontFace> enumFontFaces(const std::u16string& family) {
    std::vector<FontFace> faces;
    // Only the first 31 UTF-16 units take part in the match, so a 40-unit family name is looked up
    // by its first 31.
    const QByteArray name = QString::fromStdU16String(family.substr(0, 31)).toUtf8();
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return faces;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    // Listed patterns carry just these properties, so anything read in the loop must be named
    // here; the null ends the argument list.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_OUTLINE, FC_FONTFORMAT, FC_FULLNAME, FC_STYLE, nullptr);
    FcFontSet* set = objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* font = set->fonts[i];
            // Stays false when the font lacks the property, which reports the face as raster.
            FcBool outline = FcFalse;
            FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
            FcChar8* fullName = nullptr;
            QString full;
            // The returned string belongs to the pattern, so it is copied into a QString before
            // the set is destroyed.
            if (FcPatternGetString(font, FC_FULLNAME, 0, &fullName) == FcResultMatch) {
                full = QString::fromUtf8(reinterpret_cast<const char*>(fullName));
            } else {
                FcChar8* style = nullptr;
                // Without a full name, family and style are joined: "Foo" and "Bold" give "Foo
                // Bold".
                full = QString::fromUtf8(name);
                if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch) {
                    full += u' ' + QString::fromUtf8(reinterpret_cast<const char*>(style));
                }
            }
            faces.push_back({full.toStdU16String(), outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE});
        }
        FcFontSetDestroy(set);
    }
    if (objects != nullptr) {
        FcObjectSetDestroy(objects);
    }
    FcPatternDestroy(pattern);
    return faces;
}

}  // namespace native
