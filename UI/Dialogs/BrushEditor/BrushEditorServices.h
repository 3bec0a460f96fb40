#pragma once
// What the brush editor reaches outside its own folder: the brush manager's brushes, icons and textures,
// the brush tool's current brush and capture flag, the tool manager, the paint manager, the listeners of
// brush changes, and the questions it puts to the user. The built-in services are the program's own;
// tests install their fakes in their place.
//
// Main thread only.

#include <cstdint>

#include "Base/PaintColor.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Brushes/Management/CommandItemTable.h"

class BrushPreset;
class ilImage;
struct PaintParams;
struct StrokeSettings;

class TpBrushEditorServices {
public:
    virtual ~TpBrushEditorServices() = default;

    // ---- the brush manager -------------------------------------------------------------------------
    // The manager's own preset of the brush command (the object the brush tool paints with), or none.
    virtual om::RefPtr<BrushPreset> brushForCommand(int32_t command);
    // Writes the brush into the library (a factory brush becomes a user copy); false on failure.
    virtual bool saveBrush(BrushPreset* brush);
    virtual omString::IString lastLibraryError();
    virtual omString::IString brushNameForCommand(int32_t command);
    virtual omString::IString displayName(BrushPreset& brush);
    virtual TpBrushCommandInfo commandItemForBrush(BrushPreset& brush);
    // Store a new texture (colour kind 1 grey, 2 colour; texture kind 1 shape, 2 paper) or icon in the
    // user library and answer its name; empty on failure.
    virtual omString::IString addTextureImage(ilImage* image, const omString::IString& name, int32_t colorKind,
                                              int32_t textureKind);
    virtual omString::IString addIconImage(ilImage* image, ilImage* hdImage);
    // Deletes the user library's textures that no brush uses.
    virtual void purgeUnusedTextures();
    // A copy of the library's texture image of that name, or none.
    virtual om::RefPtr<ilImage> textureImage(const omString::IString& name);

    // ---- the brush tool ----------------------------------------------------------------------------
    virtual int32_t currentBrushCommand();
    // The brush tool paints with the command's preset as it is now.
    virtual void applyBrushCommand(int32_t command);
    virtual bool isCaptureModeOn();
    virtual void setCaptureMode(bool on);
    virtual void applyPresetToPaintParameters(BrushPreset* preset, PaintParams& params, StrokeSettings& settings);
    // The current paint colour (opaque, or the transparent colour's marker).
    virtual PaintColor currentColor();
    virtual void suspendStrokeModifiers();
    virtual void finishPendingOperations(bool commit);

    // ---- the paint manager ---------------------------------------------------------------------------
    virtual void clearStampTarget();
    virtual void regeneratePaperTexture();
    // The current layer stack's two rendering flags (off while a blur or sharpen slider is held).
    virtual void setStackRenderFlags(bool on);

    // ---- listeners ---------------------------------------------------------------------------------
    // The window controller's brush-changed broadcast (palette, library, this editor).
    virtual void brushChanged(const void* source, int32_t what);
    // The marking menus' item of the brush command.
    virtual void updateCommandItem(const TpBrushCommandInfo& item);
    virtual void refreshPenPressure();
    // 0: the colour comes from the brush's texture; 1: normal.
    virtual void setColorEditorMode(int32_t mode);

    // ---- questions ---------------------------------------------------------------------------------
    virtual int32_t messageBox(const omString::IString& text, const omString::IString& details, int32_t icon,
                               int32_t buttons, int32_t defaultButton);
    // An image file chosen in the open dialog ("*.png;*.jpg;*.tiff;*.tif", any letter case); false when
    // cancelled.
    virtual bool chooseImageFile(omString::IString& path);

    // The installed services, or the program's.
    static TpBrushEditorServices& current();
    // Borrowed; null returns to the program's.
    static void install(TpBrushEditorServices* services);
};
