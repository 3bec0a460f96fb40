#pragma once
// What the tables hand each other while a library of version 7 or 8 is rewritten in the current
// layout: old brush keys to new brush ids, the icon and texture rows split out of brushes, and the
// sets the set table made. Keys compare ordinally, with letter case.

#include <map>
#include <set>

#include "Base/String.h"

class BrushPresetConversionContext {
public:
    // Empties the three maps; set ids, marks and the reset-only flag stay.
    void clearMaps();
    void setResetOnly(bool value) { m_resetOnly = value; }
    bool resetOnly() const { return m_resetOnly; }

    void setBrushId(const omString::IString& oldKey, const omString::IString& brushId);
    // False, with out untouched, when the key is not in the map.
    bool brushIdFor(const omString::IString& oldKey, omString::IString& out) const;
    void setTextureIdFor(const omString::IString& brushId, const omString::IString& textureId);
    bool textureIdFor(const omString::IString& brushId, omString::IString& out) const;
    void setIconIdFor(const omString::IString& brushId, const omString::IString& iconId);
    bool iconIdFor(const omString::IString& brushId, omString::IString& out) const;

    void markSet(const omString::IString& setId) { m_markedSets.insert(setId); }
    bool isSetMarked(const omString::IString& setId) const { return m_markedSets.count(setId) != 0; }
    void setSplitSetIds(const omString::IString& first, const omString::IString& second);
    void splitSetIds(omString::IString& first, omString::IString& second) const;

    // The old set being split; the set table writes it, the membership table reads it.
    omString::IString convertedSetId;

private:
    using Map = std::map<omString::IString, omString::IString>;
    static bool lookUp(const Map& map, const omString::IString& key, omString::IString& out);

    Map m_brushIds;
    Map m_textureIds;
    Map m_iconIds;
    omString::IString m_firstSetId;
    omString::IString m_secondSetId;
    std::set<omString::IString> m_markedSets;
    bool m_resetOnly = false;
};
