/*
 * Keeps links between old and new rows in memory while a library is converted: brush ids are filed
 * under the old key, texture and icon ids under the brush id. A link has to be set before another
 * table asks for it, because a lookup that fails adds nothing. BrushPresetDatabase owns one such
 * object and empties its maps when it closes.
 */
#include "Brushes/Database/Library/BrushPresetConversionContext.h"

void BrushPresetConversionContext::clearMaps() {
    m_brushIds.clear();
    m_textureIds.clear();
    m_iconIds.clear();
}

// Uses find because operator[] would insert an empty id for an unknown key, and the next lookup of
// that key would then succeed.
bool BrushPresetConversionContext::lookUp(const Map& map, const omString::IString& key, omString::IString& out) {
    auto found = map.find(key);
    if (found == map.end()) {
        return false;
    }
    out = found->second;
    return true;
}

// Setting the same key again replaces the earlier id.
void BrushPresetConversionContext::setBrushId(const omString::IString& oldKey, const omString::IString& brushId) {
    m_brushIds[oldKey] = brushId;
}

bool BrushPresetConversionContext::brushIdFor(const omString::IString& oldKey, omString::IString& out) const {
    return lookUp(m_brushIds, oldKey, out);
}

void BrushPresetConversionContext::setTextureIdFor(const omString::IString& brushId,
                                                   const omString::IString& textureId) {
    m_textureIds[brushId] = textureId;
}

bool BrushPresetConversionContext::textureIdFor(const omString::IString& brushId, omString::IString& out) const {
    return lookUp(m_textureIds, brushId, out);
}

void BrushPresetConversionContext::setIconIdFor(const omString::IString& brushId, const omString::IString& iconId) {
    m_iconIds[brushId] = iconId;
}

bool BrushPresetConversionContext::iconIdFor(const omString::IString& brushId, omString::IString& out) const {
    return lookUp(m_iconIds, brushId, out);
}

void BrushPresetConversionContext::setSplitSetIds(const omString::IString& first, const omString::IString& second) {
    m_firstSetId = first;
    m_secondSetId = second;
}

void BrushPresetConversionContext::splitSetIds(omString::IString& first, omString::IString& second) const {
    first = m_firstSetId;
    second = m_secondSetId;
}
