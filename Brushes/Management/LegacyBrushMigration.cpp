// The migration of the older brushes into the brush library: conversion into a library file beside
// the older file, the import of that file, and the command numbers carried over.

#include "Brushes/Management/LegacyBrushMigration.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushMetaParameters.h"
#include "Brushes/Management/CustomBrushManager.h"
#include "Brushes/Management/LegacyBrushPresets.h"
#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"
#include "XML/ValueText.h"

using omString::IString;

namespace {

// Moves the older brushes into the brush library in two stages: convertInto writes them to a
// scratch library file, then migrateLegacyBrushes imports that file and binds command numbers to
// the resulting ids. The import may give a brush a different id, so the placed sets and a snapshot
// of the library's ids are carried across it to match both sides. The service reads the presets
// into a shared store, runs the migration as a waiting task and clears the store. Presets must be
// loaded before migrating and cleared only afterwards. A setting in the library records how far
// the migration got.
Q_LOGGING_CATEGORY(migrationLog, "brushes.migration", QtWarningMsg)

IString legacyBrushMigrationLocalized(const IString& key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

// Removes only the last extension: "a.b.tif" gives "a.b", and a text without a dot comes back
// unchanged.
IString cutAtLastDot(const IString& text) {
    const int dot = text.rfind(u'.');
    return dot < 0 ? text : text.substr(0, unsigned(dot));
}

IString legacyBrushMigrationLowered(IString text) {
    text.toLower();
    return text;
}

bool exists(const IString& path) {
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
    // occupying the name.
    return ::lstat(path.asUTF8(), &info) == 0;
}

// The file and the journal an interrupted earlier run may have left beside it.
bool deleteLibraryFile(const IString& path) {
    const IString journal = path + IString(u"-journal");
    // The journal goes first because SQLite takes a leftover "-journal" file as belonging to
    // whatever database has the matching name, and could roll its old pages into the new one. The
    // result speaks for the library file alone.
    if (exists(journal)) {
        ::unlink(journal.asUTF8());
    }
    return ::unlink(path.asUTF8()) == 0;
}

// What the library import reports its progress to, over the task's progress record.
class ImportProgress : public BrushPresetDatabase::Progress {
public:
    // The progress record is borrowed and must outlive this adapter. Since both directions use the
    // same fraction, the import carries on from the value the conversion reached.
    explicit ImportProgress(omUtil::AsyncTaskProgress& progress) : m_progress(&progress) {}
    float progressValue() const override { return m_progress->fraction(); }
    void setProgressValue(float value) override { m_progress->setFraction(value); }

private:
    omUtil::AsyncTaskProgress* m_progress;
};

// The ids of every brush in the library's sets, lower-cased (ids ignore case).
std::set<IString> setBrushIds(BrushPresetDatabase& library) {
    std::set<IString> ids;
    // Empty slots are skipped, both for sets and for brushes. Callers must lower-case an id before
    // looking it up in the result.
    for (std::size_t s = 0; s < library.brushSetCount(); ++s) {
        const om::RefPtr<BrushPresetSet> set = library.brushSetAt(s);
        for (std::size_t b = 0; set && b < set->brushCount(); ++b) {
            if (const om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                ids.insert(legacyBrushMigrationLowered(brush->getId()));
            }
        }
    }
    return ids;
}

// The brushes the conversion added to one set of the migration library, in order.
struct PlacedSet {
    IString name;
    std::vector<IString> brushIds;
};

// The id each brush of the migration library has in the library after the import, by its lower-cased
// migration id. A brush the library knew keeps its id; a new brush gets one of its own, and the import
// appends new brushes to the set of their set's name in the migration library's order, so the n-th new
// brush of a set there is the n-th new brush of that set in the library.
std::map<IString, IString> idsGivenByImport(BrushPresetDatabase& library, const std::vector<PlacedSet>& placed,
                                            const std::set<IString>& before) {
    std::map<IString, IString> ids;
    for (const PlacedSet& source : placed) {
        // A set that is not found yields no new ids; brushes the library already knew are still
        // mapped to themselves below.
        const om::RefPtr<BrushPresetSet> target = library.findBrushSet(source.name);
        std::vector<IString> added;
        for (std::size_t b = 0; target && b < target->brushCount(); ++b) {
            const om::RefPtr<BrushPreset> brush = target->brushAt(b);
            if (brush && before.count(legacyBrushMigrationLowered(brush->getId())) == 0) {
                added.push_back(brush->getId());
            }
        }
        // Known brushes do not use up a new id. With migration ids a, b, c, of which b was known,
        // and new library ids X, Y, the result is a to X, b to b and c to Y. If the new ids run
        // out, the remaining brushes get no entry and the caller falls back to their migration id.
        std::size_t next = 0;
        for (const IString& id : source.brushIds) {
            const IString key = legacyBrushMigrationLowered(id);
            if (before.count(key) != 0) {
                ids[key] = id;
            } else if (next < added.size()) {
                ids[key] = added[next++];
            }
        }
    }
    return ids;
}

bool convertInto(TpBrushPresetStore& store, BrushPresetDatabase& library, const IString& path,
                 std::map<std::uint32_t, IString>& pairs, omUtil::AsyncTaskProgress* progress, float share,
                 std::vector<PlacedSet>* placed);

std::int32_t stampBlendStyleOf(const omBrushPresetParameters& record, std::int32_t id) {
    // The marker flag outranks the stored style, and the id ranges below outrank both. Id 105
    // becomes acrylic even with the marker flag set, while id 120 with that flag stays marker.
    std::int32_t style = record.stroke.useMarkerBlend ? omStampBlendMarker : record.stroke.stampBlendStyle;
    if (id >= 100 && id <= 117) {
        style = omStampBlendAcrylic;
    } else if (id >= 149 && id <= 157) {
        style = omStampBlendSmudge;
    } else if (id >= 165 && id <= 168) {
        style = omStampBlendMarkerColorless;
    } else if (id >= 174 && id <= 178) {
        style = omStampBlendGlowBrush;
    }
    return style;
}

}  // namespace

// Gives these sets the same id in every migration library. A group whose name is not a key here
// gets a newly generated id in convertInto.
const std::map<IString, IString>& legacyBrushSetIds() {
    static const std::map<IString, IString> ids = {
        {u"Basic", u"349D3148430CEF2EF328DC891787B36F"},
        {u"Synthetic Paint", u"7D75E9854923FCA0345B5FB235AB9472"},
        {u"Traditional", u"8DE9DC4249FB737A097F86B66E22B893"},
        {u"Texture", u"83A4BE4741AD9790504EBB9B250E2FF8"},
        {u"Shape", u"218E50784F71404AB13685953295B968"},
        {u"Splatter", u"78FD0F8D43A8B77DE13C539D51A0D77A"},
        {u"Smudge", u"9A0959DD4CE9D5D84F67FDB9CE1006FF"},
        {u"Glow Brush", u"999A585D4DDF1CDDA9F936921F82D0CD"},
        {u"Colorless Blender", u"81FC18474117B9FF7B653D84A4CAC053"},
        {u"Texture Essentials", u"546553014659D30B14F46FBCA67CE5DD"},
    };
    return ids;
}

IString localizedSetName(const IString& name) {
    return legacyBrushMigrationLocalized(name);
}

// Fills a brush from the item's current parameters without storing it anywhere; convertInto adds
// it to a library afterwards. The numeric id matters as much as the record, since it selects the
// blend style, the sub media type and the naming rule.
void convertLegacyBrush(const TpBrushPresetItem& item, BrushPreset& brush) {
    const omBrushPresetParameters& r = item.current();
    const std::int32_t id = item.id();

    IString icon;
    item.iconName(icon);
    icon = cutAtLastDot(icon);
    const IString texture = cutAtLastDot(r.customBrushName);

    PaintParams paint;
    paint.minimumRadius = r.brush.minRadius;
    paint.maximumRadius = r.brush.maxRadius;
    // The older opacity range feeds the flow range. Stroke opacity is a separate quantity, set
    // further down.
    paint.minimumFlow = r.brush.minOpacity;
    paint.maximumFlow = r.brush.maxOpacity;
    paint.wetness = r.brush.wetness;
    paint.strength = r.brush.strength;
    paint.blending = r.brush.blending;
    paint.stampProfile.profileId = std::uint32_t(r.stroke.profile);

    StrokeSettings stroke;
    stroke.spacing = r.stroke.spacingBias;
    stroke.spacingNoise = r.stroke.spacingNoise;
    stroke.rotationJitter = r.stroke.rotationJitter;
    stroke.flowJitter = r.stroke.opacityJitter;
    stroke.strokeOpacityJitter = 0.0f;
    stroke.radiusJitter = r.stroke.radiusJitter;
    stroke.markerMode = r.stroke.useMarkerBlend;
    stroke.useStrokeTimer = r.stroke.useStrokeTimer;
    stroke.rotateToStroke = r.stroke.rotateToStroke;
    stroke.scaleSaturation = r.stroke.scaleSaturation;
    stroke.strokeBlendMode = r.stroke.strokeBlendMode;
    stroke.autoCleanStrokeTip = r.stroke.autoCleanStrokeTip;
    stroke.strokeOpacity = 1.0f;
    stroke.tiltFactor = 1.0f;
    // Only inking pens carry their stroke opacity range over. Other media get 1.0 for both ends,
    // whatever their record holds.
    const bool inkingPen = r.mediaType == omMediaInkingPen;
    stroke.minimumStrokeOpacity = inkingPen ? r.stroke.minStrokeOpacity : 1.0f;
    stroke.maximumStrokeOpacity = inkingPen ? r.stroke.maxStrokeOpacity : 1.0f;

    if (r.mediaType == omMediaCustom) {
        brush.setMediaType(BrushPreset::kCustom);
        brush.setCustomizable(true);
    } else {
        brush.setMediaType(r.mediaType);
    }
    stroke.stampBlendType = stampBlendStyleOf(r, id);

    brush.setAngle(r.brush.angle);
    brush.setSquish(r.brush.squish);
    // This is the exact opposite of the condition given to setUseTextureIcon below, so a brush has
    // either its icon or its texture as picture. A record that asks for the texture icon but names
    // no texture falls back to the icon.
    if (!r.useTextureIcon || texture.isEmpty()) {
        brush.setThumbnail(icon);
    }
    // 0 stands for neither kind, 1 for shape and 2 for texture. convertInto reads this value back
    // when it stores the image.
    std::int32_t textureType = 0;
    if (omXML::equalsIgnoreCase(r.customBrushType, IString(u"shape"))) {
        textureType = 1;
    } else if (omXML::equalsIgnoreCase(r.customBrushType, IString(u"texture"))) {
        textureType = 2;
    }
    brush.setTextureName(texture);
    brush.setTexture(texture, textureType);
    brush.takeFromPaint(paint, stroke);
    brush.setProfile(r.stroke.profile);

    // The two id ranges become one unbroken run of sub media types: 100 to 117 give 1 to 18, and
    // 149 to 157 give 19 to 27. The same ranges choose acrylic and smudge in stampBlendStyleOf, so
    // a change to one belongs in both.
    if (id >= 100 && id <= 117) {
        brush.setSubMediaType(id - 99);
    } else if (id >= 149 && id <= 157) {
        brush.setSubMediaType(id - 130);
    }
    brush.setUseTextureIcon(r.useTextureIcon && !texture.isEmpty());
    brush.setName(item.name());
    brush.setPersonalizedName(item.displayName(true));
    // The library keeps no brush names, and the import gives the user's own brushes new ids: without a
    // personalized name the older name would be lost.
    if (id > 9999 && brush.getPersonalizedName().isEmpty() && !item.name().isEmpty()) {
        brush.setPersonalizedName(legacyBrushMigrationLocalized(item.name()));
    }
    brush.setTier(20);

    // Only the value of each meta parameter is kept. They are applied last, on a brush that
    // already holds its paint and stroke settings.
    std::map<IString, float> values;
    for (auto entry = r.metaParameters.begin(); entry != r.metaParameters.end(); ++entry) {
        values[entry.key()] = entry.value().value;
    }
    applyMetaParameters(values, &brush);
}

bool convertLegacyBrushes(TpBrushPresetStore& store, BrushPresetDatabase& library, const IString& path,
                          std::map<std::uint32_t, IString>& pairs, omUtil::AsyncTaskProgress* progress, float share) {
    return convertInto(store, library, path, pairs, progress, share, nullptr);
}

namespace {

bool convertInto(TpBrushPresetStore& store, BrushPresetDatabase& library, const IString& path,
                 std::map<std::uint32_t, IString>& pairs, omUtil::AsyncTaskProgress* progress, float share,
                 std::vector<PlacedSet>* placed) {
    const std::map<IString, IString>& setIds = legacyBrushSetIds();
    TpCustomBrushManager* customBrushes = TpCustomBrushManager::createInstance();
    // The manager lives until exit, so its relative folders are derived again here in case the
    // data-folder setting has changed since it was made.
    customBrushes->initFolderNames();

    BrushPresetDatabase target;
    if (!target.open(path, IString()) || !target.loadSets()) {
        qCWarning(migrationLog, "The migration library %s could not be made: %s", path.asUTF8(),
                  BrushPresetDatabase::lastError().asUTF8());
    }
    // The migration library is a scratch file: one transaction instead of a commit per brush. Each
    // addition below lands whole or not at all inside it.
    const bool transaction = target.handle() != nullptr && target.beginTransaction() == 0;

    std::set<IString> usedNames;
    std::map<std::int32_t, IString> migratedIds;  // older brush id -> id in the migration library
    std::size_t total = 0;
    for (std::size_t g = 0; g < store.groupCount(); ++g) {
        total += store.groupAt(g)->brushCount();
    }
    // Each brush advances the progress equally: with a share of 0.5 and 200 brushes a step is
    // 0.0025, so 100 brushes add 0.25 to the starting fraction. The lower bound of 1 avoids a
    // division by zero for an empty store.
    const float step = share / float(std::max<std::size_t>(total, 1));
    const float base = progress != nullptr ? progress->fraction() : 0.0f;
    std::size_t done = 0;

    for (std::size_t g = 0; g < store.groupCount(); ++g) {
        const TpBrushPresetGroup& group = *store.groupAt(g);
        IString setId;
        const auto fixed = setIds.find(group.name());
        if (fixed != setIds.end()) {
            setId = fixed->second;
        } else {
            BrushPresetDatabase::newId(setId);
        }
        const bool setAdded = target.addBrushSet(group.name(), group.displayName(), setId, -1, -1) != nullptr;
        // Only a set that was really added gets an entry, and the same flag guards the use of
        // back() below. Without that pairing, brushes of a failed set would be listed under the
        // set before it.
        if (placed != nullptr && setAdded) {
            placed->push_back(PlacedSet{group.name(), {}});
        }

        for (std::size_t b = 0; b < group.brushCount(); ++b) {
            const om::RefPtr<TpBrushPresetItem> item = group.brushAt(b);
            om::RefPtr<BrushPreset> brush(new BrushPreset());
            convertLegacyBrush(*item, *brush);

            const IString texture = brush->textureName();
            // Brushes often share a texture: it is read and stored once.
            if (!texture.isEmpty() && !library.hasTexture(texture) && !target.hasTexture(texture)) {
                if (const om::RefPtr<ilImage> image = customBrushes->loadTexture(texture + IString(u".tif"))) {
                    IString id = texture;
                    // Everything but a shape is stored as kind 2, including a brush whose texture
                    // type is 0.
                    const std::int32_t kinds = brush->getTextureType() == 1 ? 1 : 2;
                    if (target.addTexture(image.get(), id, kinds, 1, IString(), true)) {
                        brush->setTextureName(texture);
                    }
                }
            }

            // Names must be unique without regard to case. The number is appended to the item's
            // own name, not to the previous attempt, so a third "Round" becomes "Round2" and not
            // "Round12". On the first clash the localized older name goes into the personalized
            // name, which keeps it available beside the numbered one.
            for (int k = 1; usedNames.count(legacyBrushMigrationLowered(brush->getName())) != 0; ++k) {
                IString numbered;
                numbered.sprintf(u"%S%d", item->name().c_str(), k);
                brush->setName(numbered);
                if (k == 1) {
                    brush->setPersonalizedName(legacyBrushMigrationLocalized(item->name()));
                }
                brush->setId(IString());
            }

            // From here on the id of the stored brush counts, not that of the one passed in. A
            // brush that could not be added leaves no trace in the maps, but still advances the
            // progress.
            if (const om::RefPtr<BrushPreset> added = target.addBrush(brush.get(), setId, false, -1, nullptr, transaction)) {
                usedNames.insert(legacyBrushMigrationLowered(added->getName()));
                migratedIds[item->id()] = added->getId();
                if (placed != nullptr && setAdded) {
                    placed->back().brushIds.push_back(added->getId());
                }
                // Only the user's own brushes, numbered from 10000, hand a command number on to
                // migrateLegacyBrushes.
                if (item->id() > 9999) {
                    pairs[std::uint32_t(item->id())] = added->getId();
                }
            }
            ++done;
            if (progress != nullptr) {
                progress->setFraction(base + float(done) * step);
            }
        }
    }

    // Each quick-group brush by the id it was added under: its older name may have gone to a namesake.
    std::vector<IString> favourites;
    for (const std::int32_t id : store.quickCommands()) {
        const auto migrated = migratedIds.find(id);
        // A quick-group number without a migrated brush is passed on by its older name instead of
        // an id.
        favourites.push_back(migrated != migratedIds.end() ? migrated->second : store.brushName(id));
    }
    target.setFavorites(favourites, false, int(BrushPresetDatabase::kLibraryTier));
    // The commit has to come before close, because SQLite rolls back a transaction that is still
    // open when its connection closes.
    if (transaction && target.commitTransaction() != 0) {
        qCWarning(migrationLog, "The migration library %s could not be written: %s", path.asUTF8(),
                  BrushPresetDatabase::lastError().asUTF8());
    }
    target.close();
    return true;
}

}  // namespace

// Picks a free path beside the older presets file. If that file is "p.xml", the candidates are
// "p.sqlite3", "p_1.sqlite3", "p_2.sqlite3" and so on, and a leftover file that can be deleted
// frees its name at once.
IString legacyMigrationLibraryPath(const IString& folder) {
    TpBrushPresetIO io;
    io.placeInFolder(folder);
    const IString base = cutAtLastDot(io.filePath());
    IString path = base + IString(u".sqlite3");
    // A name that cannot be freed is left alone and the next numbered one tried.
    for (int n = 1; exists(path) && !deleteLibraryFile(path); ++n) {
        // The last name tried ends in "_1000". After that the empty path makes
        // migrateLegacyBrushes return false before it converts anything.
        if (n > 1000) {
            return IString();
        }
        path.sprintf(u"%S_%d.sqlite3", base.c_str(), n);
    }
    return path;
}

bool migrateLegacyBrushes(TpBrushPresetStore& store, BrushPresetDatabase& library, const IString& folder,
                          omUtil::AsyncTaskProgress* progress) {
    const IString path = legacyMigrationLibraryPath(folder);
    if (path.isEmpty()) {
        return false;
    }
    if (progress != nullptr) {
        progress->setDetail(0, 0, 0);
    }
    std::map<std::uint32_t, IString> pairs;
    std::vector<PlacedSet> placed;
    // Conversion takes the first half of the progress and the import below the second, hence 0.5
    // in both calls.
    convertInto(store, library, path, pairs, progress, 0.5f, &placed);

    // The snapshot must be taken before the import. Afterwards, new brushes could no longer be
    // told from those the library already had, and idsGivenByImport would match nothing correctly.
    const std::set<IString> before = setBrushIds(library);
    std::unique_ptr<ImportProgress> importProgress(progress != nullptr ? new ImportProgress(*progress) : nullptr);
    // Marked with the import's own rows: a start after a kill either imports again or finishes.
    auto markImported = [](BrushPresetDatabase& user) {
        return user.configurations().setValue(kLegacyMigrationSetting, kLegacyMigrationImported, 1);
    };
    // A failed import ends the work here, before any command number is bound and before the
    // migration is marked as done.
    if (!library.importLibrary(path, &localizedSetName, importProgress.get(), 0.5f, markImported)) {
        qCWarning(migrationLog, "The older brushes could not be imported: %s", BrushPresetDatabase::lastError().asUTF8());
        return true;
    }
    const std::map<IString, IString> importedIds = idsGivenByImport(library, placed, before);
    TpBrushCommandMap& commands = TpBrushCommandMap::instance();
    // The pairs hold ids from the scratch library, which the import may have replaced, so each is
    // translated first. A brush without a translation keeps its migration id.
    for (const auto& [number, migratedId] : pairs) {
        const auto imported = importedIds.find(legacyBrushMigrationLowered(migratedId));
        commands.addCommand(number, imported != importedIds.end() ? imported->second : migratedId);
    }
    // Comes last so that an interruption while binding commands leaves the migration marked as
    // imported and not as done.
    finishLegacyBrushMigration(library);
    return true;
}

// Needs neither the older store nor the scratch file, so it can also complete a migration whose
// import already went through. The done mark is written after the two deletions, and only when
// there is a user library to hold it.
void finishLegacyBrushMigration(BrushPresetDatabase& library) {
    library.deleteBrush(u"Soft Eraser 1");
    library.deleteBrush(u"PaintBrush 4");
    if (BrushPresetDatabase* user = library.userLibrary()) {
        user->configurations().setValue(kLegacyMigrationSetting, kLegacyMigrationDone, 3);
    }
}

// ---- task ----------------------------------------------------------------------------------------------

TpThreadedTaskMigrateBrushes::TpThreadedTaskMigrateBrushes(BrushPresetDatabase& library, TpBrushPresetStore& store,
                                                           const IString& folder)
    : m_library(library), m_store(store), m_folder(folder) {}

void TpThreadedTaskMigrateBrushes::run(omUtil::AsyncTaskProgress& progress) {
    // An Info of zeros: the dialog opens at once.
    progress.setDetail(0, 0, 0);
    migrateLegacyBrushes(m_store, m_library, m_folder, &progress);
}

IString TpThreadedTaskMigrateBrushes::title() {
    const QString name = QCoreApplication::applicationName();
    // The string chosen by the conditional is a temporary that lives to the end of this statement,
    // so the IString must be built here; a pointer from utf16() kept in a variable would dangle.
    // The fixed name serves when the application has not set one.
    return IString(reinterpret_cast<const char16_t*>((name.isEmpty() ? QStringLiteral("Quillstead") : name).utf16()));
}

IString TpThreadedTaskMigrateBrushes::detailTitle() {
    return legacyBrushMigrationLocalized(IString(u"Thanks for upgrading Quillstead!"));
}

IString TpThreadedTaskMigrateBrushes::detailText() {
    return legacyBrushMigrationLocalized(
        IString(u"We are trying to migrate your brushes to our new powerful brush engine. This may take you "
                u"one moment for "
                u"the first time..."));
}

// ---- the manager's seam ---------------------------------------------------------------------------------

TpLegacyBrushMigrationService& TpLegacyBrushMigrationService::instance() {
    static TpLegacyBrushMigrationService service;
    return service;
}

bool TpLegacyBrushMigrationService::presetsFileExists(const IString& folder) {
    TpBrushPresetIO io;
    io.placeInFolder(folder);
    struct stat info {};
    const IString path = io.filePath();
    // Only a regular file counts, so a folder of that name does not start a migration.
    return !path.isEmpty() && ::stat(path.asUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

void TpLegacyBrushMigrationService::loadPresets(const IString& folder) {
    TpBrushPresetIO io;
    io.placeInFolder(folder);
    // Cleared first, so that an error from an earlier load is not reported by the next migrate. A
    // failed read does not stop the migration: migrate still converts what the store holds and
    // reports the problem at the end.
    m_readError = IString();
    if (!io.read(TpBrushPresetStore::instance())) {
        m_readError = io.errorText();
        qCWarning(migrationLog, "The older brush presets file was not read whole: %s", m_readError.asUTF8());
    }
}

void TpLegacyBrushMigrationService::migrate(BrushPresetDatabase& library, const IString& folder) {
    TpThreadedTaskMigrateBrushes task(library, TpBrushPresetStore::instance(), folder);
    TpThreadedTask::runAndWait(task);
    // The read error is published after the task has ended, so that it is the last error left
    // standing, even if database calls during the migration reported their own.
    if (!m_readError.isEmpty()) {
        IString text;
        text.sprintf(u"The older brush presets could not all be migrated: %S", m_readError.c_str());
        BrushPresetDatabase::setLastError(text);
    }
}

void TpLegacyBrushMigrationService::clearPresets() {
    // The store is shared by the whole process and migrate reads from it, so this belongs after
    // migrate has returned.
    TpBrushPresetStore::instance().clear();
}

void installLegacyBrushMigration() {
    // The installed object is a function-local static that lives until exit, so the pointer stays
    // valid while the program runs.
    TpLegacyBrushMigration::install(&TpLegacyBrushMigrationService::instance());
}
