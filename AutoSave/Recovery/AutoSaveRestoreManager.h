#pragma once
// The auto-save manager: the one object that decides when the open document is saved in the background
// (after "Auto-Save Delay" without a change of its undo history), saves once more when a modified
// document closes, keeps the unclean-shutdown flag file, and offers and performs the restore after a run
// that did not end cleanly. It also owns the paths of the auto-save folders.
//
// Main thread only, except the writer's completion, which may arrive on the writing thread and only
// forgets the writer there.

#include <QString>

#include <array>
#include <atomic>
#include <memory>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "XML/UserPreferences.h"

class ilKVMemoryImg;
class TpAutoSaveIO;
class TpOverlayItem;
class TpPindleDocument;
class TpStillDocument;
class omTimer;

class TpAutoSaveRestoreManager final : public omPreferenceResetEventHandler {
public:
    static TpAutoSaveRestoreManager& instance();
    ~TpAutoSaveRestoreManager() override;

    // Creates the idle timer and subscribes to the window controller's document lists.
    void hookUp();
    // Auto-save is on and the previous run left the flag file.
    bool checkUncleanShutdown();
    void setUncleanShutdownFlag(bool on);
    bool readRestoreInfo(omString::IString& name, int32_t& type);
    std::array<int32_t, 4> restoreContent(TpStillDocument& document);
    // "Open previous recovery": something to restore, a document open, and no pen-down on it yet.
    bool canOpenRecovery();
    bool startSave(TpStillDocument* document);
    void stopAllTimers();
    void deleteAutoSaveFolder();
    // With QSP_AUTOSAVE_INDICATOR set, the indicator picture lies over the canvas, 53 pixels in from its right
    // edge and 73 from its top (overlay places count from the bottom), from the start of each save that
    // writes until it has ended, and at least a second and a half, so that it can be seen.
    void setIndicatorVisible(bool show);
    bool isIndicatorVisible() const { return m_indicatorOverlay != nullptr; }
    void resetPreferences(int flags) override;

    // ---- paths: empty when a folder cannot be made ----------------------------------------------------
    static QString sharedDataFolderPath();
    static QString autoSaveFolderPath(bool create);
    static QString autoSaveSubFolderPath(const QString& name);
    static QString tempFolderPath();
    static QString tempSubFolderPath(const QString& name);
    static QString uncleanShutdownFlagPath();

    // ---- what the manager is subscribed to (public for the tests) ------------------------------------
    void onMainWindowClosed();
    void onCanvasPenDown();
    void onLayersMoved();
    void onIdleTimerFired();
    void onDocumentClosed(TpPindleDocument* document);
    void onNewDocument(TpPindleDocument* document);
    void onUndoQueueChanged(bool changed);

    bool isIdleTimerRunning() const;
    int idleTimerInterval() const;
    bool isSaving() const { return m_writer.load() != nullptr; }
    bool forcingFullSave() const { return m_forceFullSave; }
    bool autoSaveEnabled() const { return m_enabled; }
    // Waits for a running save (tests, shutdown).
    void waitForSave();

    // Fills the application's auto-save steps, the commands' recovery question and the still document's
    // restore.
    static void install();

private:
    TpAutoSaveRestoreManager();
    void onIdleTimer();
    void onSaveDone(TpAutoSaveIO* writer);

    CallbackList m_tracking;
    bool& m_showSetup;
    bool& m_enabled;
    int32_t& m_delay;
    bool& m_autoRestore;
    bool& m_indicator;
    std::unique_ptr<omTimer> m_idleTimer;
    CallbackConnection* m_documentClosedConnection = nullptr;
    CallbackConnection* m_undoConnection = nullptr;
    CallbackList* m_undoList = nullptr;
    bool m_hookedUp = false;
    bool m_penDownSeen = false;
    bool m_forceFullSave = false;
    bool m_indicatorForced = false;
    om::RefPtr<ilKVMemoryImg> m_indicatorImage;
    TpOverlayItem* m_indicatorOverlay = nullptr;
    qint64 m_indicatorShownAt = 0;
    std::atomic<TpAutoSaveIO*> m_writer{nullptr};
};
