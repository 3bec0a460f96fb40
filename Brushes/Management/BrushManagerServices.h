#pragma once
// What the brush manager asks of subsystems above it: the texture-brush icon composer of the brush
// editor and the one-time migration of the older brush-presets file. Each is an interface that its
// subsystem installs at start-up; until then the manager goes without (no texture-brush icons, no
// migration). Icon scaling for display scales lives here too, until the toolkit supplies its own.

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Brushes/Management/BrushImageChecks.h"  // isGreyOpaque

class ilImage;
class BrushPresetDatabase;

class TpTextureIconRenderer {
public:
    virtual ~TpTextureIconRenderer() = default;
    // The icon of a shape texture: the texture's swatch tinted with the colour, cut by the icon mask when
    // withMask, over the background; none for no texture.
    virtual om::RefPtr<ilImage> colouredIcon(ilImage* texture, bool withMask, const PaintColor& colour,
                                             bool hiRes) = 0;
    // The icon of a colour texture: its swatch in its own colours (a black swatch for no texture).
    virtual om::RefPtr<ilImage> plainIcon(ilImage* texture, bool withMask, bool hiRes) = 0;

    // Borrowed; null removes it.
    static void install(TpTextureIconRenderer* renderer) { s_current = renderer; }
    static TpTextureIconRenderer* current() { return s_current; }

private:
    static inline TpTextureIconRenderer* s_current = nullptr;
};

// The user library's setting that follows the migration of the older brushes: "pending" from the
// start that begins it, "done" in the transaction of the import that completes it. A start that
// finds it pending migrates again, so a migration cut short is never skipped for good.
inline constexpr char16_t kLegacyMigrationSetting[] = u"LegacyBrushMigration";
inline constexpr char16_t kLegacyMigrationPending[] = u"pending";
inline constexpr char16_t kLegacyMigrationImported[] = u"imported";  // the import is in, its last steps not yet
inline constexpr char16_t kLegacyMigrationDone[] = u"done";

class TpLegacyBrushMigration {
public:
    virtual ~TpLegacyBrushMigration() = default;
    // Whether the folder holds the older brush-presets file.
    virtual bool presetsFileExists(const omString::IString& folder) = 0;
    // Reads that file into the process-wide legacy preset collection.
    virtual void loadPresets(const omString::IString& folder) = 0;
    // Moves the loaded presets into the library (the caller waits until it is done); the setting above
    // becomes "done" with the rows that complete it.
    virtual void migrate(BrushPresetDatabase& library, const omString::IString& folder) = 0;
    // Empties the legacy preset collection.
    virtual void clearPresets() = 0;

    static void install(TpLegacyBrushMigration* migration) { s_current = migration; }
    static TpLegacyBrushMigration* current() { return s_current; }

private:
    static inline TpLegacyBrushMigration* s_current = nullptr;
};

// Whether icons for the display scale come from the double-resolution images.
bool useDoubleResolutionIcons(float scale);
// The image itself at scale 1 (normal) or 2 (double resolution); otherwise a new four-channel image
// resampled to the size times the scale (halved for a double-resolution image), rounded. None for none
// or an image that is not 8-bit with 1, 3 or 4 channels.
om::RefPtr<ilImage> scaleIconImage(ilImage* image, bool doubleResolution, float scale);
// A four-channel 8-bit copy (grey and RGB get alpha 255); none for none or another layout.
om::RefPtr<ilImage> copyAsRGBA(ilImage* image);
// A four-channel image whose every channel is the source pixel's alpha; none for none.
om::RefPtr<ilImage> alphaToGrey(ilImage* image);
