#pragma once
// The open and save dialogs of brush files, sharing one remembered folder kept as the preference "Last
// Brush File Directory" (back to empty on a reset of the general preferences). Main thread.

#include "Base/String.h"
#include "XML/UserPreferences.h"

class TpBrushPersistenceHandler : public omPreferenceResetEventHandler {
public:
    static TpBrushPersistenceHandler& instance();
    ~TpBrushPersistenceHandler() override;

    omString::IString lastFolder() const;
    void setLastFolder(const omString::IString& folder);
    void resetPreferences(int flags) override;

    // True with the chosen file's full path; false when cancelled.
    virtual bool chooseImportFile(omString::IString& path) = 0;
    // True with the chosen path; the suggested name (or "Custom Brush Set") is offered.
    virtual bool chooseExportFile(omString::IString& path, const omString::IString& suggestedName) = 0;

protected:
    TpBrushPersistenceHandler();
    // The folder part of a chosen path becomes the remembered folder.
    void rememberFolderOf(const omString::IString& path);

private:
    omString::IString* m_lastFolder;
};

// The dialogs over the platform's open and save dialogs, owned by the brush palette's window.
class TpWin32BrushPersistenceHandler final : public TpBrushPersistenceHandler {
public:
    bool chooseImportFile(omString::IString& path) override;
    bool chooseExportFile(omString::IString& path, const omString::IString& suggestedName) override;
};

// A set name as a file name: separators, NUL and control characters dropped, at most 200 characters.
omString::IString brushFileNameFromSetName(const omString::IString& name);
