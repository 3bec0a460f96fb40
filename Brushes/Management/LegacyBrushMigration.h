#pragma once
// The one-time migration of the older brush-presets file into the brush library: the store's groups
// and brushes are written into a library file beside the older file ("brushPresets.sqlite3", left on
// disk), that file is imported into the open library, and the command numbers of the user's own
// brushes are carried over to the brush-command map.
//
// installLegacyBrushMigration fills the brush manager's migration seam (BrushManagerServices.h) with
// TpLegacyBrushMigrationService, which reads the file into TpBrushPresetStore::instance and runs the
// migration on the asynchronous worker while the calling thread waits.

#include <cstdint>
#include <map>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/Thread/AsyncTask.h"
#include "Base/Utility/AsyncTaskProgress.h"
#include "Base/Utility/ThreadedTask.h"
#include "Brushes/Management/BrushManagerServices.h"

class BrushPreset;
class BrushPresetDatabase;
class TpBrushPresetItem;
class TpBrushPresetStore;

// Set UUIDs of the older named groups ("Basic", "Synthetic Paint", ...), looked up by exact name.
const std::map<omString::IString, omString::IString>& legacyBrushSetIds();

// The name handed to the library import for favourites: the localized text of the name.
omString::IString localizedSetName(const omString::IString& name);

// Fills brush from the current record of the older brush.
void convertLegacyBrush(const TpBrushPresetItem& item, BrushPreset& brush);

// Writes the store into a new library at path. library is only asked which textures it has already.
// pairs receives, for every older brush of id 10000 or more that was added, its id and the id of the
// added brush. Progress rises by share over all brushes. Always true: what cannot be added is skipped.
bool convertLegacyBrushes(TpBrushPresetStore& store, BrushPresetDatabase& library, const omString::IString& path,
                          std::map<std::uint32_t, omString::IString>& pairs, omUtil::AsyncTaskProgress* progress,
                          float share);

// The whole migration from the older file in folder into library. False only when no migration
// library file could be placed; a failed import records no command numbers.
bool migrateLegacyBrushes(TpBrushPresetStore& store, BrushPresetDatabase& library, const omString::IString& folder,
                          omUtil::AsyncTaskProgress* progress);

// The migration library path beside the older file in folder: "brushPresets.sqlite3", or with "_1",
// "_2", ... before the extension when a file of that name cannot be deleted. Empty when none can be
// freed.
omString::IString legacyMigrationLibraryPath(const omString::IString& folder);
// The steps after the import (two factory brushes the older versions lacked leave their sets), then
// the migration is marked done. A start that finds the import in but not done runs them.
void finishLegacyBrushMigration(BrushPresetDatabase& library);

// The migration as a body of the asynchronous worker: not cancellable, always behind the detailed
// progress dialog (a logo and two lines of text), the application's name as the caption.
class TpThreadedTaskMigrateBrushes final : public TpThreadedTaskWithProgress {
public:
    TpThreadedTaskMigrateBrushes(BrushPresetDatabase& library, TpBrushPresetStore& store, const omString::IString& folder);

    void run(omUtil::AsyncTaskProgress& progress) override;
    omString::IString title() override;
    bool wantsProgressDialog(const Info& info) override { return (void)info, true; }
    bool isCancellable() override { return false; }
    bool wantsDetailedDialog() override { return true; }
    omString::IString detailTitle() override;
    omString::IString detailText() override;

private:
    BrushPresetDatabase& m_library;
    TpBrushPresetStore& m_store;
    omString::IString m_folder;
};

class TpLegacyBrushMigrationService : public TpLegacyBrushMigration {
public:
    static TpLegacyBrushMigrationService& instance();

    bool presetsFileExists(const omString::IString& folder) override;
    // A file that cannot be read whole leaves in the store what came before the fault; the reason is
    // kept, logged and given as the library's last error once the migration has run.
    void loadPresets(const omString::IString& folder) override;
    void migrate(BrushPresetDatabase& library, const omString::IString& folder) override;
    void clearPresets() override;

    // Why the last read of the older file failed; empty when it succeeded.
    const omString::IString& readError() const { return m_readError; }

private:
    omString::IString m_readError;
};

// Makes the brush manager migrate through TpLegacyBrushMigrationService.
void installLegacyBrushMigration();
