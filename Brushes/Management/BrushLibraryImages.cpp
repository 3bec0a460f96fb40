// The brush manager's icons and textures: adding with reuse, listing, renaming, deleting, and brush
// icons for a display scale.

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/BrushManagerServices.h"
#include "Image/Base/Image.h"

using omString::IString;

namespace {

// Bit 0 of an icon's flags: added by the user.
constexpr std::int32_t kUserIcon = 1;

}  // namespace

// Returns the id the library gave the icon, or an empty string on failure. The icon is stored with
// kUserIcon, which is why iconList leaves it out when only built-in icons are wanted.
IString TpBrushLibraryManager::addIcon(ilImage* image, ilImage* hdImage, const IString& personalizedName,
                                       bool rowOrder) {
    if (!m_library) {
        return IString();
    }
    IString id;
    if (!m_library->addIcon(image, hdImage, id, personalizedName, rowOrder, kUserIcon)) {
        return IString();
    }
    return id;
}

// Reuses a stored texture when name, type and kinds fit, and otherwise adds a new one. The caller
// must go on with the returned id, which can differ from the name passed in; an empty one means
// failure.
IString TpBrushLibraryManager::addTexture(ilImage* image, const IString& name, std::int32_t imageType,
                                          std::int32_t kinds, bool rowOrder) {
    if (image == nullptr || !m_library) {
        return IString();
    }
    IString id = name;
    if (!id.isEmpty() && m_library->hasTexture(id)) {
        // The stored texture must cover all the requested kinds: for kinds 3, a stored filter type
        // of 7 is enough (7 & 3 is 3), but 1 is not (1 & 3 is 1).
        if (m_library->textureFlags(id) == imageType && (m_library->textureFilterType(id) & kinds) == kinds) {
            return id;
        }
        // The name is occupied by a texture that does not fit, so the library is handed an empty
        // id instead of one that would clash.
        id = IString();
    }
    if (!m_library->addTexture(image, id, imageType, kinds, IString(), rowOrder)) {
        return IString();
    }
    return id;
}

bool TpBrushLibraryManager::deleteIcon(const IString& id) {
    return m_library && m_library->removeIcon(id);
}

bool TpBrushLibraryManager::deleteTexture(const IString& id) {
    return m_library && m_library->removeTexture(id);
}

bool TpBrushLibraryManager::renameIcon(const IString& id, const IString& name) {
    return m_library && m_library->renameIcon(id, name);
}

bool TpBrushLibraryManager::renameTexture(const IString& id, const IString& name) {
    return m_library && m_library->renameTexture(id, name);
}

bool TpBrushLibraryManager::hasIcon(const IString& id) {
    return m_library && m_library->hasIcon(id);
}

bool TpBrushLibraryManager::isBuiltInIcon(const IString& id) {
    return m_library && m_library->isBuiltInIcon(id);
}

IString TpBrushLibraryManager::iconPersonalizedName(const IString& id) const {
    return m_library ? m_library->iconName(id) : IString();
}

IString TpBrushLibraryManager::texturePersonalizedName(const IString& id) const {
    return m_library ? m_library->textureName(id) : IString();
}

// 0 also stands for a missing library or an unknown id; the flags are only read for a texture that
// exists.
int TpBrushLibraryManager::textureImageType(const IString& id) {
    return m_library && m_library->hasTexture(id) ? int(m_library->textureFlags(id)) : 0;
}

// Fills two parallel lists, where names[i] belongs to ids[i]. Both are cleared even when there is
// no library. A name can be empty if the icon has none of its own.
void TpBrushLibraryManager::iconList(std::vector<IString>& ids, std::vector<IString>& names, bool builtInOnly) const {
    ids.clear();
    names.clear();
    if (!m_library) {
        return;
    }
    for (std::size_t i = 0; i < m_library->iconCount(); ++i) {
        om::RefPtr<BrushPresetIconTable::BrushIcon> icon = m_library->iconAt(i);
        // Any flag set at all makes an icon count as not built in here, not only the user bit.
        if (!icon || (builtInOnly && icon->flags != 0)) {
            continue;
        }
        ids.push_back(icon->id);
        names.push_back(icon->personalizedName);
    }
}

// Fills parallel lists like iconList.
void TpBrushLibraryManager::textureList(std::vector<IString>& ids, std::vector<IString>& names,
                                        std::int32_t kindMask) const {
    ids.clear();
    names.clear();
    if (!m_library) {
        return;
    }
    for (std::size_t i = 0; i < m_library->textureCount(false); ++i) {
        om::RefPtr<BrushPresetTextureTable::BrushTexture> texture = m_library->textureAt(i);
        // One shared bit is enough, unlike the reuse test in addTexture: a texture with filter
        // type 1 is listed for mask 3. A mask of 0 matches nothing.
        if (texture && (texture->filterType & kindMask) != 0) {
            ids.push_back(texture->id);
            names.push_back(texture->personalizedName);
        }
    }
}

om::RefPtr<ilImage> TpBrushLibraryManager::textureImage(const IString& id, bool rowOrder) {
    if (!m_library) {
        return nullptr;
    }
    // The type flags are not asked for here; textureIcon does need them and passes a variable
    // instead.
    om::RefPtr<ilImage> image = m_library->textureImage(id, nullptr, rowOrder);
    return copyAsRGBA(image.get());
}

om::RefPtr<ilImage> TpBrushLibraryManager::textureThumbnailImage(const IString& id, bool rowOrder) {
    if (!m_library) {
        return nullptr;
    }
    om::RefPtr<ilImage> image = m_library->textureThumbnail(id, nullptr, rowOrder);
    return copyAsRGBA(image.get());
}

om::RefPtr<ilImage> TpBrushLibraryManager::iconImage(const IString& id, float scale, bool rowOrder) {
    if (!m_library) {
        return nullptr;
    }
    // The choice of resolution is made once and given to both the lookup and the scaling, since
    // the scaling has to know which of the two sizes it received.
    const bool hd = useDoubleResolutionIcons(scale);
    om::RefPtr<ilImage> image = m_library->iconImage(id, hd ? 1 : 0, rowOrder);
    return scaleIconImage(image.get(), hd, scale);
}

// Tries three sources in turn: an icon drawn from the brush's texture if the brush asks for one,
// the thumbnail stored with the brush, and last the palette icon for its media type. A brush that
// is in no set gets no icon at all.
om::RefPtr<ilImage> TpBrushLibraryManager::brushIconForCommand(std::uint32_t command, float scale, bool rowOrder,
                                                               const PaintColor* colour) {
    if (!m_library || setIndexOfCommand(command) < 0) {
        return nullptr;
    }
    const IString id = TpBrushCommandMap::instance().brushForCommand(command);
    om::RefPtr<BrushPreset> brush = id.isEmpty() ? nullptr : m_library->findBrush(id);
    if (!brush) {
        return nullptr;
    }
    const bool hd = useDoubleResolutionIcons(scale);
    if (brush->getUseTextureIcon()) {
        if (om::RefPtr<ilImage> icon = textureIcon(brush->textureName(), brush->getTextureType(),
                                                   brush->getUseHardnessEdge(), hd, colour)) {
            // An icon drawn from a texture is returned as it is; only the thumbnail and the
            // palette icon go through scaleIconImage.
            return icon;
        }
    }
    om::RefPtr<ilImage> image(brush->thumbnailImage(hd, rowOrder));
    if (!image) {
        // The palette icon is looked up in the same resolution as the thumbnail would have had, so
        // the scaling below treats both alike.
        image = m_library->iconImage(paletteIconName(*brush), hd ? 1 : 0, rowOrder);
    }
    return scaleIconImage(image.get(), hd, scale);
}

// Draws a brush icon from a texture, in one of three ways depending on textureType. Null means
// that the library, the texture or the renderer is missing, and brushIconForCommand then falls
// back to the stored icons.
om::RefPtr<ilImage> TpBrushLibraryManager::textureIcon(const IString& textureId, std::int32_t textureType,
                                                       bool hardnessEdge, bool doubleResolution,
                                                       const PaintColor* colour) {
    if (!m_library) {
        return nullptr;
    }
    std::int32_t flags = 0;
    om::RefPtr<ilImage> image = m_library->textureImage(textureId, &flags, false);
    if (!image) {
        return nullptr;
    }
    TpTextureIconRenderer* renderer = TpTextureIconRenderer::current();
    // Type 1 uses the texture as a shape that is filled with a colour.
    if (textureType == 1) {
        // Only the low four bits of the flags select the conversion, so 0x12 is handled like 2 and
        // has its alpha turned into grey.
        om::RefPtr<ilImage> shape = (flags & 0xF) == 2 ? alphaToGrey(image.get()) : copyAsRGBA(image.get());
        // Opaque black stands in when the caller names no colour.
        const PaintColor tint = colour != nullptr ? *colour : PaintColor{0.0f, 0.0f, 0.0f, 1.0f};
        return renderer != nullptr ? renderer->colouredIcon(shape.get(), hardnessEdge, tint, doubleResolution)
                                   : nullptr;
    }
    // Type 2 shows the texture itself, so the colour argument has no effect.
    if (textureType == 2) {
        om::RefPtr<ilImage> texture = copyAsRGBA(image.get());
        return renderer != nullptr ? renderer->plainIcon(texture.get(), hardnessEdge, doubleResolution) : nullptr;
    }
    // Other types share a placeholder that does not depend on the texture, with one kept for each
    // resolution. The reference lets the code below fill the chosen member directly.
    om::RefPtr<ilImage>& cached = doubleResolution ? m_placeholderIcon2x : m_placeholderIcon;
    // Nothing is stored while there is no renderer, so a later call can still create the
    // placeholder.
    if (!cached && renderer != nullptr) {
        cached = renderer->plainIcon(nullptr, hardnessEdge, doubleResolution);
    }
    return cached;
}

// Maps the media type to an icon name. The numbers have gaps, such as 10 and 11, and types without
// a case get the custom brush icon, so a new media type shows that one until it has its own line.
IString TpBrushLibraryManager::paletteIconName(const BrushPreset& brush) {
    switch (brush.getMediaType()) {
        case 0: return IString(u"palette_pencil");
        case 1: return IString(u"palette_pen");
        case 2: return IString(u"palette_brush");
        case 3: return IString(u"palette_airbrush");
        case 4: return IString(u"palette_marker");
        case 5: return IString(u"palette_smear");
        case 6: return IString(u"palette_harderaser");
        case 7: return IString(u"palette_chiselpen");
        case 8: return IString(u"palette_felttippen");
        case 9: return IString(u"palette_softeraser");
        case 12: return IString(u"palette_brushblur");
        case 13: return IString(u"palette_brushsharpen");
        case 20: return IString(u"palette_smudge_coarse_angular_brush");
        case 21: return IString(u"palette_heavy_flat_brush");
        case 26: return IString(u"palette_inkingpen");
        default: return IString(u"palette_custombrush");
    }
}

void TpBrushLibraryManager::purgeUnusedTextures() {
    if (m_library) {
        m_library->purgeUnusedTextures();
    }
}
