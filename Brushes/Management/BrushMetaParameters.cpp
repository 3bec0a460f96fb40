/*
 * Hands named values to a brush as media-type parameters, first turning three prefixed smudge
 * names into their short forms.
 */
#include "Brushes/Management/BrushMetaParameters.h"

#include "Brushes/Presets/BrushPreset.h"

using omString::IString;

void applyMetaParameters(const std::map<IString, float>& values, BrushPreset* brush) {
    if (brush == nullptr) {
        return;
    }
    static const struct {
        const char16_t* from;
        const char16_t* to;
    } kRenames[] = {
        {u"smudge_strength", u"strength"},
        {u"smudge_blending", u"blending"},
        {u"smudge_coloring", u"coloring"},
    };
    for (const auto& [name, value] : values) {
        // Names outside the table pass unchanged; if the map holds both forms of one, the later in
        // key order wins.
        IString key = name;
        for (const auto& rename : kRenames) {
            if (name == IString(rename.from)) {
                key = rename.to;
                break;
            }
        }
        brush->setMediaParameter(key, value);
    }
}
