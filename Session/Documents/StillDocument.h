#pragma once
// The open still-image document: the file it came from and that file's format, what the format's reader
// returned (options, extra data, resolution), the change count, the undo manager, the document
// preferences and the symmetry centres. The pixels live in one layer stack of the paint manager; the
// document keeps that stack's index and builds it in load().
//
// Saving writes the file into a private folder in the per-user data folder, checks it by reading it back
// when "Save Validation" is on, and only then puts it in the target's place, so a failed or killed save
// never touches the old document. A cancelled save is no save: the document stays modified.
//
// Main thread only; the read and write run as threaded tasks while the main thread waits.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Image/Base/Image.h"
#include "Platform/FileExtraData.h"
#include "XML/UserPreferences.h"

class omImageFileInfo;
class omImageFileIO;
struct omImageFileDescriptor;
class TpPindleSnapshotImage;
class TpFileExportAction;
namespace omUndo {
class Manager;
}

// Told of every change of "Pen Mode", in registration order.
class IPenModeListener {
public:
    virtual ~IPenModeListener() = default;
    virtual void penModeChanged(bool on) = 0;

    static void addListener(IPenModeListener* listener);
    static void removeListener(IPenModeListener* listener);
    static void tellAll(bool on);
};

// Size units 0 "pixel", 1 "inch", 2 "cm", 3 "mm"; resolution units 0 "pixels/inch", 1 "pixels/cm",
// 2 "pixels/mm". Names compare without regard to case; an unknown number names "", an unknown name is -1.
omString::IString sizeUnitName(int32_t unit);
int32_t sizeUnitFromName(const omString::IString& name);
double convertPhysicalLength(double value, int32_t from, int32_t to);
double convertResolution(double value, int32_t from, int32_t to);
double convertLength(double value, int32_t from, int32_t to, double resolution, int32_t resolutionUnit);
// The number with the unit's decimals (0 pixels, 4 inches, 3 cm, 2 mm; 3 for resolutions), a blank and
// the translated unit word.
omString::IString formatLength(double value, int32_t unit);
omString::IString formatResolution(double value, int32_t unit);

// The document interface is a virtual base: the flipbook document is also the commands' flipbook.
class TpStillDocument : public virtual TpPindleDocument, public omPreferenceResetEventHandler {
public:
    TpStillDocument();
    ~TpStillDocument() override;
    TpStillDocument(const TpStillDocument&) = delete;
    TpStillDocument& operator=(const TpStillDocument&) = delete;

    static constexpr float kDefaultRadialAngle = 1.5707964f;

    // ---- the open document as the commands see it ------------------------------------------------------
    void setModified(bool modified) override;
    bool isModified() const override { return m_modificationCount != 0; }
    omString::IString path() const override { return m_path; }
    bool pageUpIsPrevious() const override { return m_pageUpIsPrevious; }
    bool importImageIntoNewLayer() const override { return m_importIntoNewLayer; }
    bool isPenMode() const override { return m_penMode; }
    void setPenMode(bool on) override;
    bool canUndo() const override;
    bool canRedo() const override;
    bool undo(bool* needsRefresh) override;
    bool redo(bool* needsRefresh) override;
    float resolution() const override;
    int32_t resolutionUnit() const override;
    bool setResolution(float value, int32_t unit) override;

    void resetPreferences(int flags) override;

    // ---- building ----------------------------------------------------------------------------------------
    // Builds the document in the new stack: a restore, a snapshot, the file (or template) read, or a blank
    // canvas. Answers the canvas image (none when the window is to size the canvas) and sets loaded when
    // content was read or restored.
    virtual om::RefPtr<ilImage> load(int32_t stack, bool& loaded);
    // The canvas view's form of load: the canvas image stays the document's until the next load.
    bool load(int32_t stackIndex, ilImage*& displayImage, bool& needsRefresh) override;
    // The view's attach steps: the device-format size check, and the symmetry reset.
    void checkCanvasSize() override;
    void resetSymmetry(bool keepAngle) override { resetSymmetry(false, !keepAngle); }
    void setInteractive(bool on) override;
    bool isCurrentLayerText() const override;
    bool isBackgroundShown() const override;
    virtual int32_t layerStackIndex() const { return m_stackIndex; }
    void setLayerStackIndex(int32_t stack) { m_stackIndex = stack; }
    // Hooks around a read and a write; nothing here.
    virtual void willRead(omImageFileDescriptor& descriptor) { (void)descriptor; }
    virtual void didRead(omImageFileDescriptor& descriptor) { (void)descriptor; }
    virtual void willWrite(omImageFileDescriptor& descriptor) { (void)descriptor; }
    virtual void storeCurrentFrame() {}
    virtual void refreshAfterDisplayChange() {}
    // A still document has no frames to export.
    virtual bool exportAnimation(TpFileExportAction& action) { return (void)action, false; }
    // Before a stroke lands: a flipbook makes sure the current frame has a keyframe.
    virtual void beforePaint() {}
    virtual bool restoreFromAutoSave(int32_t record[4]);

    bool prepareNew(const omString::IString& path);
    bool prepareFromTemplate(const omString::IString& path);
    bool setInitialImage(TpPindleSnapshotImage& snapshot);
    void setRecoverable(bool recoverable) { m_recoverable = recoverable; }
    bool isRecoverable() const { return m_recoverable; }
    // An undo or redo of the document runs.
    bool isUndoing() const { return m_undoing; }
    // The file a restored document came from: its saves go there again.
    void setRestoredPath(const omString::IString& path) {
        m_path = path;
        m_newFile = path.isEmpty();
    }
    // Rebuilds a recoverable document in its stack; the canvas size, or false when nothing came back.
    using AutoSaveRestorer = bool (*)(TpStillDocument& document, int32_t record[4]);
    static void setAutoSaveRestorer(AutoSaveRestorer restorer);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void setRequestedSize(int32_t width, int32_t height) { m_requestedWidth = width, m_requestedHeight = height; }
    void setRequestedResolution(float value, uint32_t unit) {
        m_requestedResolution = value, m_requestedResolutionUnit = unit;
    }
    om::RefPtr<ilImage> newCanvasImage();
    int32_t lengthToPixels(double value, int32_t unit) const;

    // ---- saving ------------------------------------------------------------------------------------------
    // kind 0 Save, 1 Save As, 2 Save a Copy, to path(). False when nothing was written (also when the user
    // cancelled: cancelled() tells).
    bool save(int32_t kind, bool showProgress);
    bool saveAs(const omString::IString& newPath);
    bool saveCopy(const omString::IString& copyPath, bool showProgress);
    bool canSaveInPlace() const;
    // The options the Save As dialog chose (the format's plug-in), used by Save As and Save a Copy.
    void setPendingSaveOptions(omImageFileIO* plugin) { m_pendingSaveOptions = plugin; }
    // Why the last save failed, for the window controller's message; empty when it did not.
    const omString::IString& lastSaveProblem() const { return m_saveProblem; }
    // Why the last read of a file was refused, when its reader said (empty otherwise).
    const omString::IString& lastOpenProblem() const { return m_openProblem; }

    // ---- state -------------------------------------------------------------------------------------------
    bool cancelled() const { return m_cancelled; }
    bool isReadOnly() const { return m_readOnly; }
    bool isNewFile() const { return m_newFile; }
    bool isFromTemplate() const { return m_fromTemplate; }
    bool isFromSnapshot() const { return m_fromSnapshot; }
    const omString::IString& templatePath() const { return m_templatePath; }
    const omString::CString& formatTag() const { return m_formatTag; }
    omFileExtraData* extraData() const { return m_extraData.get(); }
    omImageFileInfo* fileInfo();
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    int32_t modificationCount() const { return m_modificationCount; }
    // The document's undo manager while it is the current one, else null.
    omUndo::Manager* undoManager() const;
    void clearUndoHistory() override;
    bool isUndoSuspended() const;
    // The paint undo's suspension, only while the document has its undo manager; the previous state.
    bool setUndoSuspended(bool suspended) override;
    int32_t iosResolution() const;
    void detectIosResolution(int32_t width, int32_t height);
    bool isCurrentLayerEmpty() const;
    // "workingFolder" inside the per-user data folder, made when missing.
    omString::IString workingFolder() const;

    // ---- symmetry ----------------------------------------------------------------------------------------
    void defaultSymmetryCenter(bool raw, float& x, float& y) const;
    // kind 0 mirror, 1 radial; answers whether the point was placed by the user.
    bool symmetryCenter(int32_t kind, float& x, float& y) const;
    // Stores the centre (canvas coordinates) and gives it, plus the canvas origin, to the shared settings.
    void setSymmetryCenter(float x, float y, int32_t kind, bool useDefault);
    void resetSymmetry(bool keepRadial, bool resetAngle);
    float radialAngle() const { return m_radialAngle; }
    // Also both angles of the shared settings.
    void setRadialAngle(float angle);
    void resetRadialAngle() { setRadialAngle(kDefaultRadialAngle); }
    // The preference "Default symmetry stop at center".
    bool symmetryStopAtCenter() const { return m_symmetryStopAtCenter; }
    void setSymmetryStopAtCenter(bool on) { m_symmetryStopAtCenter = on; }

    // The per-user data folder (a setting of the application); tests point it elsewhere.
    static omString::IString dataFolder();
    static void setDataFolderForTesting(const omString::IString& folder);

private:
    bool writeFile(omImageFileDescriptor& descriptor, const omString::IString& target, int32_t kind,
                   bool showProgress);
    om::RefPtr<ilImage> readFile(int32_t stack, const omString::IString& readPath, bool& loaded);
    void makeBlankCanvas(int32_t stack, om::RefPtr<ilImage>& result);

    omUndo::Manager* m_undoManager = nullptr;
    omString::IString m_path;
    omString::CString m_formatTag;
    bool m_newFile = true;
    bool m_recoverable = false;
    bool m_readOnly = false;
    int32_t m_modificationCount = 0;
    bool m_undoing = false;
    bool m_fromSnapshot = false;
    om::RefPtr<ilImage> m_initialImage;
    bool m_fromTemplate = false;
    omString::IString m_templatePath;
    std::unique_ptr<omImageFileInfo> m_fileInfo;
    int32_t m_requestedWidth = 0;
    int32_t m_requestedHeight = 0;
    float m_requestedResolution = 0;
    uint32_t m_requestedResolutionUnit = 0;

    bool& m_sizeFromWindow;
    float& m_newWidth;
    omString::IString& m_newWidthUnit;
    float& m_newHeight;
    omString::IString& m_newHeightUnit;
    float& m_newResolution;
    omString::IString& m_newResolutionUnit;
    uint32_t& m_undoQueueSize;
    bool& m_layersIntroduction;
    bool& m_pageUpIsPrevious;
    bool& m_importIntoNewLayer;
    bool& m_penMode;
    bool& m_defaultSaveTiff;
    bool& m_symmetryStopAtCenter;

    bool m_cancelled = false;
    omImageFileIO* m_saveOptions = nullptr;
    omImageFileIO* m_pendingSaveOptions = nullptr;
    om::RefPtr<omFileExtraData> m_extraData;
    // The file's extended perspective-guide text: opaque to the program, written back as it was read.
    omString::CString m_perspectiveTextExtended;
    int32_t m_stackIndex = -1;
    float m_mirrorCenter[2] = {0, 0};
    float m_radialCenter[2] = {0, 0};
    bool m_mirrorCenterSet = false;
    bool m_radialCenterSet = false;
    float m_radialAngle = kDefaultRadialAngle;
    omString::IString m_saveProblem;
    omString::IString m_openProblem;
    om::RefPtr<ilImage> m_loadedCanvas;
};
