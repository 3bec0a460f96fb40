#pragma once
// The text layers' RTF form, which the text editor's dialogs provide: a text object written as RTF and
// parsed back. Until the editor installs the converters, a text object writes as the empty string and no
// string parses (the text-layer action then refuses to run).

#include "Base/ReferenceCount.h"
#include "Base/String.h"

class LayerTextObj;

struct TpTextLayerRtf {
    // Null text gives the empty string.
    static omString::IString toRtf(const LayerTextObj* text) {
        return text != nullptr && s_toRtf != nullptr ? s_toRtf(*text) : omString::IString();
    }
    // A new text object, or null when the string is no text the converter accepts.
    static om::RefPtr<LayerTextObj> fromRtf(const omString::IString& rtf) {
        return s_fromRtf != nullptr ? s_fromRtf(rtf) : om::RefPtr<LayerTextObj>();
    }

    static void install(omString::IString (*toRtf)(const LayerTextObj&),
                        om::RefPtr<LayerTextObj> (*fromRtf)(const omString::IString&)) {
        s_toRtf = toRtf;
        s_fromRtf = fromRtf;
    }

private:
    static inline omString::IString (*s_toRtf)(const LayerTextObj&) = nullptr;
    static inline om::RefPtr<LayerTextObj> (*s_fromRtf)(const omString::IString&) = nullptr;
};
