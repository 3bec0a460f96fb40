/*
 * Creates, resets and copies presets, and finds the images that belong to one. Plain values sit
 * together in m_fields, so one assignment moves them all, while the image slots, the media
 * parameter set and the table pointer are handled separately. Constructors start from reset(), and
 * clone() and copyParameters() both go through copyFrom(). Image requests by name search the
 * libraries reached through the table; other icon and texture requests try the preset's own slot
 * first, decoding its block on demand, and then ask the library. Without a table, library lookups
 * give null and the library version counts as 0.
 */
#include "Brushes/Presets/BrushPreset.h"

#include <algorithm>

#include "Base/Data.h"
#include "Brushes/Presets/BrushPresetLibrary.h"
#include "Brushes/Presets/MediaParameterSet.h"
#include "Image/Memory/KVMemoryImg.h"

using omString::IString;

namespace {

// Raised to lo, then lowered to hi.
float clampTo(float v, float lo, float hi) {
    // If lo exceeded hi the result would be hi. A NaN passes through unchanged, because both
    // comparisons with it are false.
    return std::min(std::max(v, lo), hi);
}

}  // namespace

BrushPreset::BrushPreset(BrushPresetTableBase* table) {
    reset();
    // Must follow reset(), which sets the table to null.
    m_table = table;
}

BrushPreset::BrushPreset(float spacingBias, float spacingNoise, float rotationJitter, bool useStrokeTimer,
                         int32_t rotateToStroke, int32_t profile, float minimumRadius, float maximumRadius,
                         float minimumFlow, float maximumFlow, float squish, float angle, int32_t mediaType,
                         int32_t stampBlendType, float subImageOpacity, int32_t strokeBlendMode,
                         bool autoCleanStrokeTip) {
    reset();
    Fields& f = m_fields;
    f.spacingBias = spacingBias;
    f.spacingNoise = spacingNoise;
    f.rotationJitter = rotationJitter;
    f.useStrokeTimer = useStrokeTimer;
    f.rotateToStroke = rotateToStroke;
    setProfile(profile);
    // Each end is clamped by itself and the two are not put in order: 0.05 and 600 become 0.1 and
    // 511, while 50 and 20 stay as they are.
    f.minimumRadius = clampTo(minimumRadius, kRadiusLimits.minimum, kRadiusLimits.maximum);
    f.maximumRadius = clampTo(maximumRadius, kRadiusLimits.minimum, kRadiusLimits.maximum);
    f.minimumFlow = clampTo(minimumFlow, kFlowLimits.minimum, kFlowLimits.maximum);
    f.maximumFlow = clampTo(maximumFlow, kFlowLimits.minimum, kFlowLimits.maximum);
    f.squish = clampTo(squish, 0.01f, 1.0f);
    f.angle = angle;
    f.mediaType = mediaType;
    f.stampBlendType = stampBlendType;
    f.subImageOpacity = subImageOpacity;
    f.strokeBlendMode = strokeBlendMode;
    f.autoCleanStrokeTip = autoCleanStrokeTip;
}

// Defined here because the header only forward-declares MediaParameterSet, and the unique_ptr
// needs the complete type to delete it.
BrushPreset::~BrushPreset() = default;

// The image slots are left alone; releaseImages() is what empties those.
void BrushPreset::reset() {
    m_fields = Fields{};
    m_table = nullptr;
    m_mediaParameters.reset();
}

om::RefPtr<BrushPreset> BrushPreset::clone(const BrushPreset* source) {
    if (source == nullptr) {
        return nullptr;
    }
    om::RefPtr<BrushPreset> copy(new BrushPreset(nullptr));
    // The copy has no table, so its version is 0 and the conversion of old extra parameters in
    // copyFrom never runs for it: both texts stay as the source held them. Its id and legacy id
    // stay empty.
    copy->copyFrom(source, true, false, kCopyAll);
    return copy;
}

BrushPresetDatabase* BrushPreset::library() const {
    return m_table != nullptr ? brushPresetLibraryServices().database(*m_table) : nullptr;
}

int32_t BrushPreset::libraryVersion() const {
    BrushPresetDatabase* db = library();
    return db != nullptr ? brushPresetLibraryServices().version(*db) : 0;
}

void BrushPreset::copyFrom(const BrushPreset* source, bool copyImages, bool keepPersonalizedName, int32_t mask) {
    // Copying onto itself has to stop here: the image step would otherwise empty this preset's own
    // slots, which are also the source.
    if (source == nullptr || source == this) {
        return;
    }
    const int32_t sourceVersion = source->libraryVersion();
    const int32_t version = libraryVersion();
    const Fields& s = source->m_fields;
    Fields& f = m_fields;

    if (mask & kCopyParameters) {
        // Everything but the identity, the icon and the personalized name, which have bits of their own.
        Fields kept = std::move(f);
        // Overwrites the whole struct, then the five saved fields go back. The texture and paper
        // texture names are not among them, so this bit alone carries them over; their own bits
        // matter for a mask without it, such as 4, which copies just the texture name.
        f = s;
        f.id = std::move(kept.id);
        f.legacyId = std::move(kept.legacyId);
        f.thumbnail = std::move(kept.thumbnail);
        f.useTextureIcon = kept.useTextureIcon;
        f.personalizedName = std::move(kept.personalizedName);
    }
    if (mask & kCopyIcon) {
        f.thumbnail = s.thumbnail;
        f.useTextureIcon = s.useTextureIcon;
    }
    if ((mask & kCopyPersonalizedName) && !keepPersonalizedName) {
        f.personalizedName = s.personalizedName;
    }
    if (mask & kCopyTexture) {
        f.texture = s.texture;
    }
    if (mask & kCopyPaperTexture) {
        f.paperTexture = s.paperTexture;
    }
    if (mask & kCopyParameters) {
        // Dropped first so that no set from the former media type survives when the source has
        // none to copy. The fields are already the source's when usesCustomParameters() is asked.
        m_mediaParameters.reset();
        if (!usesCustomParameters() && source->m_mediaParameters) {
            m_mediaParameters = std::make_unique<MediaParameterSet>(*source->m_mediaParameters);
        }
        // Below version 100 the extra parameters held the media parameter values.
        if (version >= 100 && sourceVersion < 100) {
            // With a source at version 90 and this preset at 120, the extra text becomes the meta
            // text, the extra text and the named map are emptied, and the values are read from the
            // moved text. The move must come before the clearing, and the reading last. The
            // opposite direction converts nothing.
            f.metaParams = f.extraParams;
            f.extraParams = IString();
            f.parameters.clear();
            readMetaParams();
        }
    }

    if (copyImages) {
        auto copySlot = [](ImageSlot& to, const ImageSlot& from) {
            // A slot with an image passes on just a copy of that image, so its block getter gives
            // null on the copy. The block is cloned only while it is still undecoded.
            to.data = nullptr;
            if (from.image) {
                to.image = ilKVMemoryImg::createCopy(from.image.get());
            } else {
                to.image = nullptr;
                if (from.data) {
                    to.data = from.data->clone();
                }
            }
        };
        copySlot(m_legacyTexture, source->m_legacyTexture);
        copySlot(m_legacyIcon, source->m_legacyIcon);
        copySlot(m_legacyIconHD, source->m_legacyIconHD);
        for (int i = 0; i < kStampCount; ++i) {
            copySlot(m_stamps[i], source->m_stamps[i]);
        }
    } else {
        releaseImages();
    }
}

void BrushPreset::copyParameters(const BrushPreset* source, bool keepPersonalizedName, int32_t mask) {
    if (source != nullptr) {
        copyFrom(source, false, keepPersonalizedName, mask);
    }
}

void BrushPreset::releaseImages() {
    for (ImageSlot* slot : {&m_legacyTexture, &m_legacyIcon, &m_legacyIconHD}) {
        *slot = ImageSlot{};
    }
    for (ImageSlot& slot : m_stamps) {
        slot = ImageSlot{};
    }
}

bool BrushPreset::isCustomBrush() const {
    return m_table != nullptr && brushPresetLibraryServices().isCustom(*m_table);
}

bool BrushPreset::resetFromLibrary(bool keepPersonalizedName, int32_t mask) {
    return m_table != nullptr &&
           brushPresetLibraryServices().resetBrush(*m_table, *this, keepPersonalizedName, mask);
}

// ---------------------------------------------------------------------------------------------------
// Images.

ilImage* BrushPreset::findInLibraries(bool icon, const IString& name, bool hd, int32_t& kind, bool flip) {
    BrushPresetDatabase* own = library();
    // On this path kind is left as the caller set it.
    if (name.length() == 0 || own == nullptr) {
        return nullptr;
    }
    BrushPresetLibraryServices& services = brushPresetLibraryServices();
    // This library, the primary library that attached it, then the user library attached to it.
    for (BrushPresetDatabase* db : {own, services.ownerLibrary(*own), services.userLibrary(*own)}) {
        if (db == nullptr) {
            continue;
        }
        // Icons ignore kind and textures ignore hd. The first hit wins, so an image in the
        // preset's own library hides one of the same name in the other two.
        ilImage* image =
            icon ? services.findIconImage(*db, name, hd, flip) : services.findTextureImage(*db, name, kind, flip);
        if (image != nullptr) {
            return image;
        }
    }
    return nullptr;
}

ilImage* BrushPreset::decodedImage(ImageSlot& slot) {
    // Decodes once and keeps the block beside the image. An empty block counts as none, and a null
    // result is not remembered, so the next call tries again.
    if (!slot.image && slot.data && slot.data->length() > 0) {
        slot.image = brushPresetLibraryServices().decodeImage(*slot.data);
    }
    return slot.image.get();
}

ilImage* BrushPreset::iconImage(bool byName, bool hd, bool flip) {
    if (byName) {
        int32_t unused = 0;
        return findInLibraries(true, m_fields.thumbnail, hd, unused, flip);
    }
    // An image from the slot is returned as decoded; flip only reaches the library lookup. A
    // missing HD icon does not fall back to the normal slot.
    if (ilImage* image = decodedImage(hd ? m_legacyIconHD : m_legacyIcon)) {
        return image;
    }
    return m_table != nullptr ? brushPresetLibraryServices().libraryIconImage(*m_table, *this, hd, flip) : nullptr;
}

ilImage* BrushPreset::textureImage(bool byName, int32_t& kind, bool flip) {
    if (byName) {
        return findInLibraries(false, textureName(), false, kind, flip);
    }
    if (m_legacyTexture.image) {
        kind = m_fields.decodedTextureType;
        return m_legacyTexture.image.get();
    }
    if (decodedImage(m_legacyTexture) != nullptr) {
        // Records the texture type at the moment of decoding. If the type was 1 then and
        // textureType later becomes 2, the branch above still reports 1 for this image, which is
        // why it is checked first.
        m_fields.decodedTextureType = m_fields.textureType;
        kind = m_fields.decodedTextureType;
        return m_legacyTexture.image.get();
    }
    return m_table != nullptr ? brushPresetLibraryServices().libraryTextureImage(*m_table, *this, kind, flip)
                              : nullptr;
}

ilImage* BrushPreset::paperTextureImage(bool byName, int32_t& kind, bool flip) {
    if (byName) {
        return findInLibraries(false, paperTextureName(), false, kind, flip);
    }
    // Paper textures have no slot in the preset, so the library is the sole source here.
    return m_table != nullptr ? brushPresetLibraryServices().libraryPaperTextureImage(*m_table, *this, kind, flip)
                              : nullptr;
}

omData* BrushPreset::legacyTextureData() const {
    return m_legacyTexture.data.get();
}

omData* BrushPreset::legacyIconData() const {
    return m_legacyIcon.data.get();
}

omData* BrushPreset::legacyIconHDData() const {
    return m_legacyIconHD.data.get();
}

void BrushPreset::setLegacyTextureData(omData* data) {
    m_legacyTexture = ImageSlot{data, nullptr};
}

void BrushPreset::setLegacyIconData(omData* data) {
    m_legacyIcon = ImageSlot{data, nullptr};
}

void BrushPreset::setLegacyIconHDData(omData* data) {
    m_legacyIconHD = ImageSlot{data, nullptr};
}

omData* BrushPreset::stampData(int i) const {
    return i >= 0 && i < kStampCount ? m_stamps[i].data.get() : nullptr;
}

ilImage* BrushPreset::stampImage(int i) const {
    // Never decodes: a stamp given only as a block yields null here until setStampImage() supplies
    // the image.
    return i >= 0 && i < kStampCount ? m_stamps[i].image.get() : nullptr;
}

void BrushPreset::setStampData(int i, omData* data) {
    // An index outside 0 to 4 is silently ignored.
    if (i >= 0 && i < kStampCount) {
        m_stamps[i] = ImageSlot{data, nullptr};
    }
}

void BrushPreset::setStampImage(int i, ilImage* image) {
    if (i >= 0 && i < kStampCount) {
        m_stamps[i] = ImageSlot{nullptr, image};
    }
}
