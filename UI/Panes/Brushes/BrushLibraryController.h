#pragma once
// The brush library window's controller: opens, closes and toggles the window and remembers whether it
// is open, holds the selected set, runs the eight commands of the brush-set marking menu and answers
// which are enabled, imports brush packages opened from outside, and keeps the window in step with
// brush changes, moves and preference resets. Brushes and sets live in the brush manager; this only
// calls it and patches the window. Main thread.

#include <cstdint>

#include "Base/String.h"
#include "UI/Qt/QtWindowController.h"

class TpBrushLibrary;
class TpBrushPersistenceHandler;

class TpBrushLibraryController : public TpQWindowController {
public:
    // The set menu's commands.
    enum Command : int {
        kNewBrush = 524, kDeleteBrush = 525, kCopyBrush = 526, kNewBrushSet = 527, kDeleteBrushSet = 528,
        kPinSet = 529, kImportBrushSet = 530, kExportBrushSet = 531
    };
    static TpBrushLibraryController& instance();

    void postResetPreferences(int flags) override;
    void openWindow() override;
    void closeWindow() override;
    TpQWindow* window() override;

    virtual bool canNewBrush() { return true; }
    virtual bool canNewBrushSet() { return true; }
    virtual bool canImportBrushSet() { return true; }
    virtual bool canExportBrushSet() { return true; }
    virtual bool canPinSet();
    virtual bool canDeleteSet();
    virtual bool canDeleteBrush(std::int32_t brushId);
    virtual bool canDeleteCurrentBrush() { return canDeleteBrush(m_currentBrush); }
    virtual bool canCopyBrush();
    // Whether the menu's command is enabled, and running it.
    bool canRunCommand(int command);
    void runCommand(int command);

    void showSetMenu(int x, int y);
    void toggleWindow();
    // The import of a package or brush file; 0 on success, else the brush manager's code (shown).
    int importFile(const omString::IString& path, int position);
    static bool isBrushPackageFile(const omString::IString& path);
    void onBrushChanged(const void* sender, int kind);
    void onColorChanged();
    void onBrushSelected(std::int32_t brushId, int kind);
    void onBrushMoved(std::int32_t brushId, const omString::IString& sourceSet, const omString::IString& targetSet,
                      int index);
    void moveSet(std::int64_t from, std::int64_t to);
    bool isRandomizeOn();
    void selectSetOfIndex(std::int64_t setIndex);
    void selectBrush(std::int32_t brushId, int kind);

    void newBrush();
    // Asks first; brushId -1 deletes the selected brush. True when a brush was deleted.
    bool deleteBrush(std::int32_t brushId);
    void copyBrush();
    void newBrushSet();
    void deleteBrushSet();
    void pinSetToPalette();
    void importBrushSet();
    void exportBrushSet();
    // The set that takes a new brush: the index when that set has room, else a new set made after it.
    bool ensureTargetSet(std::int64_t& index);

    std::int64_t selectedSetIndex() const { return m_selectedSetIndex; }
    void setSelectedSetIndex(std::int64_t index) { m_selectedSetIndex = index; }
    std::int32_t currentBrush() const { return m_currentBrush; }
    void setPersistenceHandler(TpBrushPersistenceHandler* handler) { m_persistence = handler; }

    // The library window when it has been shown once, else null.
    TpBrushLibrary* initializedLibrary();
    TpBrushLibrary* library();

private:
    TpBrushLibraryController();

    std::int64_t m_selectedSetIndex = -1;
    std::int32_t m_currentBrush = 0;
    TpBrushPersistenceHandler* m_persistence = nullptr;
};
