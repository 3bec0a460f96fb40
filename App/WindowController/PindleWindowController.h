#pragma once
// The document window controller: the one object that creates, opens, closes, saves and exports the open
// document, asks the questions that go with it, keeps the main frame's title current ("Quillstead Pro -
// name @ 100.0%", with "[Read Only]"), keeps the recent files and hands documents to the canvas view.
// It owns the main frame and the canvas view controller (and through it the canvas window).
//
// Recordable actions call it with themselves; every answer the user gives is written back into the
// action, and while a recording replays the stored answers are used and no dialog or message box is
// shown.
//
// Main thread only.

#include <memory>
#include <vector>

#include "Base/String.h"
#include "Canvas/View/ViewWindowController.h"
#include "Commands/Actions/WindowController.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "XML/UserPreferences.h"

class TpFileNewAction;
class TpPindleSnapshotImage;
class TpStillDocument;
class TpFlipbookDocument;
class TpWin32PindleWindow;
class TpWinPindleViewController;
class omImageFileInfo;
class TpPindleWindowControllerServices;
class TpViewCommandServices;

// The format plug-ins, the image-file manager and the paint manager's access for the formats, installed
// once before the first document.
void installDocumentFormats();

// What the window controller hands to the brush windows (see setBrushWindowHooks).
struct TpBrushWindowHooks {
    bool (*isBrushPackage)(const omString::IString& path) = nullptr;
    int (*importBrushPackage)(const omString::IString& path) = nullptr;
    void (*brushChanged)(const void* sender, int32_t flags) = nullptr;
};

class TpWinPindleWindowController final : public TpPindleWindowController,
                                          public TpMainWindowController,
                                          public TpViewWindowController,
                                          public TpDialogOwner,
                                          public omPreferenceResetEventHandler {
public:
    TpWinPindleWindowController();
    ~TpWinPindleWindowController() override;
    TpWinPindleWindowController(const TpWinPindleWindowController&) = delete;
    TpWinPindleWindowController& operator=(const TpWinPindleWindowController&) = delete;

    // ---- the application's side --------------------------------------------------------------------
    bool createWindows() override;
    bool openPath(const omString::IString& path) override;
    void refreshCursor() override;
    void* mainWindowHandle() override;
    void enableMenuBar(bool enabled) override;
    void updateMenuHotkeyLabel(int32_t commandId, int32_t key) override;
    bool restoreDocuments(const omString::IString& location, int32_t kind) override;

    // ---- the recordable file actions -----------------------------------------------------------------
    TpFileResult saveDocument(TpSaveFileAction& action) override;
    TpFileResult saveDocumentAs(TpSaveFileAsAction& action) override;
    TpFileResult exportDocument(TpFileExportAction& action) override;
    TpFileResult newDocument(TpFileNewAction& action) override;
    TpFileResult openDocument(TpOpenFileAction& action) override;
    TpFileResult openNextImage(TpFileNextAction& action) override;
    TpFileResult openPreviousImage(TpFilePrevAction& action) override;
    TpFileResult newFlipbookFromImages(TpImportImagesAction& action) override;
    TpFileResult importImagesIntoFlipbook(TpImportImagesAction& action) override;

    // ---- the image and flipbook commands: a dialog, then a recorded, undoable action ------------------
    bool addImage();
    bool importImagesAsFrames(TpImportImagesAction& action);
    bool importImagesAsNewFlipbook(TpImportImagesAction& action);
    bool changeCanvasSize();
    bool changeImageSize();
    bool adjustBrightnessContrast() { return adjustColor(0); }
    bool adjustHueSaturation() { return adjustColor(1); }
    bool adjustColorBalance() { return adjustColor(2); }
    // Asks for the target when the action names none (only with showUI), then has the flipbook write.
    bool exportWithDialog(TpFileExportAction& action, bool showUI);
    // The name the export dialog proposes for the kind and frame range; documentPath may be empty.
    static omString::IString exportDefaultName(int32_t kind, int32_t firstFrame, int32_t lastFrame,
                                               const omString::IString& documentPath);
    // A chosen export path without an extension takes the kind's.
    static omString::IString withExportExtension(const omString::IString& path, int32_t kind);

    // The file dialogs of the brush database (save asks before overwriting, open needs an existing file)
    // and of recordings; true and the path when the user accepts.
    bool chooseBrushDatabaseSaveFile(omString::IString& path);
    bool chooseBrushDatabaseOpenFile(omString::IString& path);
    bool chooseRecordingToLoad(omString::IString& path) { return chooseRecordingFile(true, path); }
    bool chooseRecordingSaveFile(omString::IString& path) { return chooseRecordingFile(false, path); }

    // Prints the image the canvas shows, after the tools finished what they were doing.
    void printDocument();

    // ---- brushes and colours ------------------------------------------------------------------------
    // The brush editor follows every change of the brush (source: the object that made it).
    void brushChanged(const void* source, int32_t what);
    void colorChanged(const void* source, const PaintColor& color, const void* extra) override;

    // ---- the recording commands of the Action menu ----------------------------------------------------
    // Each asks for a file; a failure is reported in a warning box.
    void loadRecording();
    void saveRecording();

    // ---- the view's and the dialogs' side -----------------------------------------------------------
    native::HWND mainFrameWindow() override;
    native::HWND mainFrameWindow() const override;
    void setModalDialogController(TpAboutBoxController* controller) override { m_aboutBox = controller; }
    void setZoom(float zoom) override;
    void setFullScreen(bool on) override;

    void resetPreferences(int flags) override;

    // ---- the same commands without an action (menus, start-up, crash paths) -------------------------
    TpFileResult newDocument(TpFileNewAction* action);
    bool closeDocument(bool quitting);
    bool showMainWindow();
    bool openDroppedFiles(const std::vector<omString::IString>& paths);
    bool openSnapshot(TpPindleSnapshotImage& snapshot);
    bool restoreDocument(int32_t kind);
    // Closes the open document (after asking about its changes) and restores the auto-saved one.
    void openPreviousRecovery();
    void addRecentFile(const omString::IString& path);
    std::vector<omString::IString> recentFileNames();
    void updateTitle();
    // The title as it is set on the frame.
    omString::IString titleText() const;

    // Told of every path handed over (command line, second start, a dropped file) before it is opened;
    // the shell notes them in its phase log.
    using PathObserver = void (*)(const omString::IString& path);
    static void setPathObserver(PathObserver observer) { s_pathObserver = observer; }
    // The brush windows: a brush package opened from outside goes to the brush library (0: imported),
    // and a performed brush change reaches the palette, the library and the editor.
    using BrushWindowHooks = TpBrushWindowHooks;
    static void setBrushWindowHooks(const BrushWindowHooks& hooks) { s_brushWindowHooks = hooks; }
    static const BrushWindowHooks& brushWindowHooks() { return s_brushWindowHooks; }

    TpStillDocument* document() const { return m_document; }
    // The open document when it is a flipbook, else null.
    TpFlipbookDocument* flipbook() const;
    TpWinPindleViewController* viewController() const { return m_view.get(); }
    TpWin32PindleWindow* frame() const { return m_frame.get(); }
    float zoom() const { return m_zoom; }

private:
    class FrameSide;
    enum Reason { kClosing = 0, kNew = 1, kOpenOther = 2, kSnapshot = 3, kOpenSame = 4 };

    bool replaying() const;
    // -1 cancel, 0 discard, 1 save (saved or nothing to save): whether the document may be replaced.
    bool confirmSaveChanges(TpFileNewAction* action, int reason);
    int askSaveChanges(int reason);
    bool detachDocument(bool keepCache);
    TpStillDocument* createStillDocument(const omString::IString& path, bool asTemplate);
    TpFlipbookDocument* createFlipbookDocument(const omString::IString& path);
    bool adjustColor(int32_t kind);
    bool askFlipbookProperties(TpFileNewAction& action);
    bool chooseRecordingFile(bool open, omString::IString& path);
    void refreshTimeline();
    bool attachDocumentToView(bool tidy);
    // Hands the document to the view and tells the new-document list.
    void showDocument(TpStillDocument* document, bool tidy);
    bool probeFileForOpen(const omString::IString& path, omImageFileInfo& info, bool& readOnly);
    bool finishOpen(const omString::IString& path, TpFileNewAction* action);
    void placeCanvas();
    TpFileResult askOpenFile(TpOpenFileAction& action, bool& openAsTemplate);
    bool askSaveAsFile(TpSaveFileAsAction* action, bool& saveCopy, bool& showErrors, omString::IString& path);
    void suggestSaveLocation(omString::IString& folder, omString::IString& name);
    bool confirmLayerMerge(const omString::IString& path, TpSaveFileAsAction* action);
    bool confirmDeviceFormat();
    TpFileResult saveInPlace(bool showErrors);
    TpFileResult saveToNewPath(const omString::IString& path, bool showErrors);
    TpFileResult saveCopyTo(const omString::IString& path, bool showErrors);
    TpFileResult saveAnswered(bool saved, const omString::IString& path, const char* headline, bool showErrors,
                              bool remember, bool isCopy);
    void documentSaved(const omString::IString& path, bool remember, bool isCopy);
    TpFileResult stepImage(TpFileNewAction& action, bool forward);
    bool loadIntoDocument(const omString::IString& path);
    // The reader's reason, when it gave one, takes the place of the general explanation.
    void showOpenError(const omString::IString& path, const omString::IString& reason = omString::IString());
    // Open offers the animation formats too; Add Image only the pictures.
    bool runOpenFileDialog(const omString::IString& folder, omString::IString& path, bool includeAnimations = true);
    // Also asks the chosen format's options and keeps the plug-in of the chosen filter for the save.
    bool runSaveFileDialog(const omString::IString& folder, const omString::IString& name, bool saveCopy,
                           omString::IString& path);

    static inline PathObserver s_pathObserver = nullptr;
    static inline BrushWindowHooks s_brushWindowHooks{};

    std::unique_ptr<FrameSide> m_frameSide;
    // What the command manager asks of the controller, installed while it lives.
    std::unique_ptr<TpPindleWindowControllerServices> m_commandServices;
    // What the command manager asks of the view, installed while the canvas window exists.
    std::unique_ptr<TpViewCommandServices> m_viewServices;
    std::unique_ptr<TpWin32PindleWindow> m_frame;
    std::unique_ptr<TpWinPindleViewController> m_view;
    TpStillDocument* m_document = nullptr;
    TpAboutBoxController* m_aboutBox = nullptr;
    float m_zoom = 1.0f;
    omString::IString& m_lastDirectory;
    omString::IString& m_lastSaveFileName;
    omString::IString& m_lastTemplateDirectory;
    omString::IString& m_lastAddImageDirectory;
};
