// The still-image document against the real format plug-ins: round trips through layered TIFF, PSD, PNG
// and JPEG, the save road's failures (which keep the old file and leave no litter), the backup and the
// read-back, the change count across undo and redo, new-canvas sizes and units, and saves killed at
// random moments.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <random>
#include <thread>

#include <tiffio.h>

#include "Commands/Undo/Undo.h"
#include "DocumentFixture.h"
#include "Session/Documents/SaveFiles.h"
#include "Session/Documents/SnapshotImage.h"
#include "native/GlobalMemory.h"

using namespace doctest;

namespace {

// Turns the program's string into a std::string, which gtest can compare and print.
std::string utf8(const omString::IString& s) {
    return std::string(s.asUTF8());
}

// One format of the round trip. The name's extension selects the format and also becomes the
// test's suffix, so each name has to begin with four characters such as "doc.".
struct RoundTrip {
    const char* name;
    int32_t layersBack;  // 0: as many as were saved
    int tolerance;       // -1: pixels not compared (the format drops transparency)
};

class DocumentRoundTrip : public DocumentTest, public ::testing::WithParamInterface<RoundTrip> {};

// Saves a painted document, opens the file as a second document and compares the two. The first
// one stays open, so its layer count and flattened pixels can serve as the expected values.
TEST_P(DocumentRoundTrip, SavedDocumentOpensWithItsLayersAndPixels) {
    const RoundTrip& trip = GetParam();
    TpStillDocument& original = open("");
    paint(original, 3);
    paint(original, 11);
    ASSERT_TRUE(original.isModified());
    const std::string target = files.file(trip.name);
    ASSERT_TRUE(original.saveAs(wide(target))) << utf8(original.lastSaveProblem());
    EXPECT_FALSE(original.isModified());
    EXPECT_EQ(std::string(original.path().asUTF8()), target);
    EXPECT_TRUE(original.isNewFile());
    // The save works through the "saving" folder under the data folder; a finished save must leave
    // nothing there.
    EXPECT_TRUE(listFolder(data.path() + "/saving").empty());
    const std::vector<uint8_t> saved = composite(original);
    const int32_t savedLayers = layerCount(original);

    TpStillDocument& reopened = open(target);
    ASSERT_TRUE(lastLoaded);
    EXPECT_EQ(std::string(reopened.path().asUTF8()), target);
    EXPECT_FALSE(reopened.isModified());
    // TIFF and PSD give 0 and must return the saved number of layers; PNG and JPEG come back as a
    // single layer.
    EXPECT_EQ(layerCount(reopened), trip.layersBack != 0 ? trip.layersBack : savedLayers);
    int32_t x = 0, y = 0, w = 0, h = 0;
    pm.GetCanvasRect(x, y, w, h, reopened.layerStackIndex());
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    if (trip.tolerance >= 0) {
        EXPECT_LE(difference(composite(reopened), saved), trip.tolerance);
    }
}

// TIFF must return the exact pixels, PSD and PNG may differ by 1, and JPEG is not compared.
// substr(4) cuts "doc." off, so the tests end in tif, psd, png and jpg.
INSTANTIATE_TEST_SUITE_P(Formats, DocumentRoundTrip,
                         ::testing::Values(RoundTrip{"doc.tif", 0, 0}, RoundTrip{"doc.psd", 0, 1},
                                           RoundTrip{"doc.png", 1, 1}, RoundTrip{"doc.jpg", 1, -1}),
                         [](const auto& info) { return std::string(info.param.name).substr(4); });

// ---- failed saves keep the old file -----------------------------------------------------------------------

struct BadTarget {
    const char* label;
    // Puts the obstacle into the case's folder. It is a plain function pointer, so the lambdas
    // cannot capture anything and receive the folder as an argument.
    void (*make)(const std::string& folder);
    const char* target;
};

TEST_F(DocumentTest, SaveToAnUnusableTargetFailsKeepsTheOldFileAndLeavesNoLitter) {
    const BadTarget cases[] = {
        {"folder", [](const std::string& f) { mkdir((f + "/picture.tif").c_str(), 0755); }, "picture.tif"},
        {"read-only file",
         [](const std::string& f) {
             tifftest::writeBytes(f + "/picture.tif", "old bytes");
             chmod((f + "/picture.tif").c_str(), 0444);
         },
         "picture.tif"},
        {"missing folder", [](const std::string&) {}, "absent/picture.tif"},
    };
    for (const BadTarget& bad : cases) {
        SCOPED_TRACE(bad.label);
        // A new folder for each case keeps one obstacle from affecting the next.
        TempFolder folder;
        bad.make(folder.path());
        // Listed after make, so the obstacle itself belongs to the expected contents and anything
        // more is litter from the save.
        const std::vector<std::string> before = listFolder(folder.path());
        const std::string target = folder.file(bad.target);
        // These bytes matter in the read-only case, the one with an old file at the target.
        const std::string oldBytes = readBytes(target);

        TpStillDocument& document = open("");
        paint(document, 5);
        // A failed save must leave the document as changed as it was, so that the user is still
        // asked to keep the work.
        const int32_t count = document.modificationCount();
        EXPECT_FALSE(document.saveAs(wide(target)));
        EXPECT_FALSE(document.lastSaveProblem().isEmpty());
        EXPECT_TRUE(document.path().isEmpty());
        EXPECT_EQ(document.modificationCount(), count);
        EXPECT_EQ(readBytes(target), oldBytes);
        EXPECT_EQ(listFolder(folder.path()), before);
        EXPECT_TRUE(listFolder(data.path() + "/saving").empty());
        // Gives the read-only file its write permission back before the folder object goes. For
        // the missing folder there is nothing to change and the result is ignored.
        chmod((folder.path() + "/picture.tif").c_str(), 0644);
    }
}

// Three saves to one path: the first makes the file, the second runs with the preference off, the
// third with it on. The backup must then hold the second version, the one just replaced, and not
// the first.
TEST_F(DocumentTest, BackupHoldsTheOldFileOnlyWhenAskedFor) {
    const std::string target = files.file("picture.tif");
    TpStillDocument& document = open("");
    paint(document, 1);
    ASSERT_TRUE(document.saveAs(wide(target)));
    const std::string first = readBytes(target);
    paint(document, 2);
    ASSERT_TRUE(document.save(0, false));
    EXPECT_TRUE(readBytes(target + ".bak").empty());

    // The register call returns the preference itself, so the assignment switches it on for the
    // saves that follow.
    omUserPreference::registerBool(u"Create Backup File", false, 0) = true;
    const std::string second = readBytes(target);
    paint(document, 3);
    ASSERT_TRUE(document.save(0, false));
    EXPECT_EQ(readBytes(target + ".bak"), second);
    EXPECT_NE(readBytes(target), second);
    // Shows that the second save really changed the file; with equal bytes the backup check could
    // not tell which version was kept.
    EXPECT_NE(first, second);
    EXPECT_EQ(listFolder(files.path()), (std::vector<std::string>{"picture.tif", "picture.tif.bak"}));
}

// Relies on a file system that tells letter case apart. isNewFile is true after saving to the
// other spelling and false when the document is saved again under the path it already has.
TEST_F(DocumentTest, NamesDifferingInLetterCaseAreTwoFiles) {
    const std::string lower = files.file("a.tif"), upper = files.file("A.tif");
    TpStillDocument& document = open("");
    paint(document, 1);
    ASSERT_TRUE(document.saveAs(wide(lower)));
    const std::string lowerBytes = readBytes(lower);
    paint(document, 9);
    ASSERT_TRUE(document.saveAs(wide(upper)));
    EXPECT_TRUE(document.isNewFile());
    EXPECT_EQ(readBytes(lower), lowerBytes);
    EXPECT_NE(readBytes(upper), lowerBytes);
    ASSERT_TRUE(document.saveAs(wide(upper)));
    EXPECT_FALSE(document.isNewFile());
}

TEST_F(DocumentTest, SaveACopyLeavesPathAndChangeCount) {
    TpStillDocument& document = open("");
    paint(document, 1);
    ASSERT_TRUE(document.saveAs(wide(files.file("own.tif"))));
    paint(document, 2);
    paint(document, 4);
    ASSERT_TRUE(document.saveCopy(wide(files.file("copy.png")), false));
    // The saveAs set the count to 0 and the two paints made it 2. A copy that counted as a save
    // would have brought it back to 0.
    EXPECT_EQ(document.modificationCount(), 2);
    EXPECT_EQ(utf8(document.path()), files.file("own.tif"));
    EXPECT_FALSE(readBytes(files.file("copy.png")).empty());
}

TEST_F(DocumentTest, HiddenBackgroundGoesOverWhiteOnlyForFormatsWithoutTransparency) {
    TpStillDocument& document = open("", 32, 32);
    // With the background hidden and the one layer blank, the whole canvas is transparent.
    pm.SetBackgroundVisible(false, PaintManager::kCurrent, false);
    // The blank layer stays transparent: a format without transparency must show white.
    ASSERT_TRUE(document.saveCopy(wide(files.file("flat.jpg")), false));
    ASSERT_TRUE(document.saveCopy(wide(files.file("flat.png")), false));
    const QImage jpeg(QString::fromStdString(files.file("flat.jpg")));
    const QImage png(QString::fromStdString(files.file("flat.png")));
    ASSERT_FALSE(jpeg.isNull());
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(jpeg.size(), QSize(32, 32));
    ASSERT_EQ(png.size(), QSize(32, 32));
    // Compared with 250 and not 255 to leave room for JPEG's losses.
    EXPECT_GE(qRed(jpeg.pixel(5, 5)), 250);
    EXPECT_GE(qBlue(jpeg.pixel(20, 20)), 250);
    EXPECT_EQ(qAlpha(png.pixel(5, 5)), 0);
}

TEST_F(DocumentTest, AFailedOpenLeavesAnUntitledBlankDocument) {
    tifftest::writeBytes(files.file("broken.tif"), "not a tiff at all");
    TpStillDocument& document = open(files.file("broken.tif"), 40, 30);
    EXPECT_FALSE(lastLoaded);
    // The path is dropped along with the failed load, so a later save cannot write the blank
    // canvas over the broken file.
    EXPECT_TRUE(document.path().isEmpty());
    EXPECT_TRUE(document.formatTag().isEmpty());
    EXPECT_FALSE(document.isReadOnly());
    EXPECT_TRUE(document.isNewFile());
    EXPECT_EQ(layerCount(document), 1);
    EXPECT_FALSE(document.save(0, false));  // no path: nothing written
}

// ---- change count ------------------------------------------------------------------------------------------

class MarkingCommand : public omUndo::Command {
public:
    // Making the command counts as doing the change for the first time, so the document is marked
    // here already.
    MarkingCommand(omUndo::Group* group, TpPindleDocument& document) : Command(group, "mark"), m_document(document) {
        m_document.setModified(true);
    }
    bool doCommand() override { return m_document.setModified(true), true; }
    // Undo makes the same call as redo. The command does not say which way the count should go;
    // the document must work that out while its own undo or redo is running.
    bool undoCommand() override { return m_document.setModified(true), true; }

private:
    TpPindleDocument& m_document;
};

TEST_F(DocumentTest, ChangeCountFollowsUndoRedoAndSave) {
    TpStillDocument& document = open("");
    omUndo::Manager* manager = document.undoManager();
    ASSERT_EQ(omUndo::currentManager(), manager);
    omUndo::Group* group = manager->newGroup("change", false, false);
    // The constructor marks the document, which gives the count of 1 expected next.
    new MarkingCommand(group, document);
    EXPECT_EQ(document.modificationCount(), 1);
    bool refresh = false;
    // One move and the count expected after it: from 1, undo gives 0, redo 1 and undo 0 again.
    struct Step {
        bool undo;
        int32_t count;
    };
    for (const Step step : {Step{true, 0}, Step{false, 1}, Step{true, 0}}) {
        ASSERT_TRUE(step.undo ? document.undo(&refresh) : document.redo(&refresh));
        EXPECT_EQ(document.modificationCount(), step.count);
        EXPECT_EQ(document.isModified(), step.count != 0);
    }
    ASSERT_TRUE(document.redo(&refresh));
    ASSERT_TRUE(document.saveAs(wide(files.file("saved.tif"))));
    EXPECT_FALSE(document.isModified());
    ASSERT_TRUE(document.undo(&refresh));
    // The save at count 1 made that state the zero point, so undoing past it gives -1. A negative
    // count is still a change, since the canvas no longer matches the file; code that tests for a
    // count above 0 would miss this.
    EXPECT_EQ(document.modificationCount(), -1);
    EXPECT_TRUE(document.isModified());
}

// ---- new canvases ------------------------------------------------------------------------------------------

TEST_F(DocumentTest, NewCanvasSizeFromPreferencesUnitsAndLimits) {
    struct Case {
        float width;
        const char16_t* widthUnit;
        float height;
        const char16_t* heightUnit;
        float resolution;
        const char16_t* resolutionUnit;
        int32_t wantWidth, wantHeight;
    };
    // Sizes above 10000 pixels are cut to 10000, while 5 stays 5. Lengths go through the
    // resolution and are rounded: 10 cm at 100 pixels/inch is 10 / 2.54 * 100 = 393.7, so 394; 1
    // inch at 2 pixels/mm is 25.4 * 2 = 50.8, so 51. "PIXEL" shows that letter case in unit names
    // does not matter.
    const Case cases[] = {
        {40000, u"pixel", 1024, u"pixel", 100, u"pixels/inch", 10000, 1024},
        {20000, u"pixel", 20000, u"PIXEL", 100, u"pixels/inch", 10000, 10000},
        {5, u"pixel", 5, u"pixel", 100, u"pixels/inch", 5, 5},
        {8, u"inch", 10, u"cm", 100, u"pixels/inch", 800, 394},
        {10, u"mm", 1, u"inch", 2, u"pixels/mm", 20, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The second argument is the default and the assignment sets the value in use. All six
        // preferences are set in each round, so nothing carries over from the case before.
        omUserPreference::registerFloat(u"New Canvas Width", 1024) = c.width;
        omUserPreference::registerString(u"New Canvas Width Unit", u"pixel", 0) = c.widthUnit;
        omUserPreference::registerFloat(u"New Canvas Height", 1024) = c.height;
        omUserPreference::registerString(u"New Canvas Height Unit", u"pixel", 0) = c.heightUnit;
        omUserPreference::registerFloat(u"New Canvas Resolution", 100) = c.resolution;
        omUserPreference::registerString(u"New Canvas Resolution Unit", u"pixels/inch", 0) = c.resolutionUnit;
        TpStillDocument document;
        document.prepareNew(omString::IString());
        const int32_t stack = pm.CreateLayerStack(nullptr);
        // Starts as true so that the check can see load change it: a canvas made new does not
        // count as loaded from a file.
        bool loaded = true;
        om::RefPtr<ilImage> canvas = document.load(stack, loaded);
        EXPECT_FALSE(loaded);
        ASSERT_NE(canvas, nullptr);
        canvas->validate();
        EXPECT_EQ(canvas->getWidth(), c.wantWidth);
        EXPECT_EQ(canvas->getHeight(), c.wantHeight);
    }
    // A resolution of 2 pixels/mm is kept as 20 pixels/cm.
    TpStillDocument document;
    ASSERT_TRUE(document.setResolution(2, 2));
    EXPECT_FLOAT_EQ(document.resolution(), 20);
    EXPECT_EQ(document.resolutionUnit(), 1);
    // A resolution this small is refused, and so is unit 3 on the next line, because the
    // resolution units here are 0 to 2.
    EXPECT_FALSE(document.setResolution(0.0001f, 0));
    EXPECT_FALSE(document.setResolution(100, 3));
}

TEST_F(DocumentTest, CanvasSizeFromTheWindowMakesNoImage) {
    // With this preference on, load gives no canvas, so callers must accept a null image that does
    // not come from a broken file.
    omUserPreference::registerBool(u"New Canvas Size From Window", true, 0) = true;
    TpStillDocument document;
    document.prepareNew(omString::IString());
    bool loaded = true;
    EXPECT_EQ(document.load(pm.CreateLayerStack(nullptr), loaded), nullptr);
    EXPECT_FALSE(loaded);
}

// The symmetry centres and angle the document keeps reach the paint manager's shared settings, the
// centre with the canvas origin added; the stop-at-centre preference is copied when a document is made.
TEST_F(DocumentTest, SymmetryStateReachesTheSharedSettings) {
    // A reference to the settings shared by all documents, so the later checks see what the
    // document's calls wrote there.
    Symmetry& shared = pm.GetSymmetry();
    omUserPreference::registerBool(u"Default symmetry stop at center", false, 0) = true;
    TpStillDocument& document = open("", 80, 60);
    EXPECT_TRUE(shared.GetStopAtCenter());
    // Reset as soon as the document has taken its copy, so that the value does not reach documents
    // made later.
    omUserPreference::resetByName(u"Default symmetry stop at center");
    int32_t ox = 0, oy = 0;
    pm.GetCanvasOrigin(ox, oy, PaintManager::kCurrent);

    float x = 0, y = 0;
    // False means that no centre has been set, yet x is still filled in with the canvas middle: 80
    // / 2 = 40, less the canvas origin.
    EXPECT_FALSE(document.symmetryCenter(1, x, y));
    EXPECT_EQ(x, 40.0f - float(ox));
    document.setSymmetryCenter(10, 20, 1, false);
    EXPECT_TRUE(document.symmetryCenter(1, x, y));
    EXPECT_EQ(shared.centerX, 10.0f + float(ox));
    EXPECT_EQ(shared.centerY, 20.0f + float(oy));
    // A set angle must reach both the angle in use and the free angle.
    document.setRadialAngle(0.5f);
    EXPECT_EQ(shared.GetAngle(), 0.5f);
    EXPECT_EQ(shared.GetFreeAngle(), 0.5f);

    // Reset: the centres are the canvas middle again, and with radial symmetry on so is the shared one.
    shared.SetRadial(true);
    document.resetSymmetry(false, true);
    EXPECT_FALSE(document.symmetryCenter(1, x, y));
    EXPECT_EQ(document.radialAngle(), TpStillDocument::kDefaultRadialAngle);
    // The document's own centre is 40 less the origin and the origin is added on the way out, so
    // the shared centre is exactly 40, and 60 / 2 = 30 down the canvas.
    EXPECT_EQ(shared.centerX, 40.0f);
    EXPECT_EQ(shared.centerY, 30.0f);
    EXPECT_EQ(shared.GetAngle(), TpStillDocument::kDefaultRadialAngle);
    // The shared settings outlive this document, so they are put back to their defaults for the
    // next test.
    shared = Symmetry();
}

// Fixes the unit numbers. Lengths: 0 pixel, 1 inch, 2 cm, 3 mm. Resolutions: 0 pixels/inch, 1
// pixels/cm, 2 pixels/mm. Conversions with an unknown unit give 0, an unknown name gives -1 and an
// unknown number an empty name.
TEST(DocumentUnits, ConversionsAndNames) {
    EXPECT_NEAR(convertLength(8, 1, 0, 100, 0), 800, 1e-9);
    EXPECT_NEAR(convertLength(10, 2, 0, 100, 0), 393.7007874, 1e-6);
    EXPECT_NEAR(convertLength(800, 0, 1, 100, 0), 8, 1e-9);
    // From inch to mm no pixels are involved, so a resolution of 0 must do no harm.
    EXPECT_NEAR(convertLength(1, 1, 3, 0, 0), 25.4, 1e-9);
    EXPECT_NEAR(convertResolution(2, 2, 1), 20, 1e-9);
    EXPECT_NEAR(convertResolution(100, 0, 1), 100 / 2.54, 1e-9);
    EXPECT_EQ(convertResolution(1, 0, 3), 0);
    EXPECT_EQ(convertLength(1, 4, 0, 100, 0), 0);
    EXPECT_EQ(sizeUnitFromName(u"CM"), 2);
    EXPECT_EQ(sizeUnitFromName(u"furlong"), -1);
    EXPECT_TRUE(sizeUnitName(4).isEmpty());
}

// ---- snapshots ---------------------------------------------------------------------------------------------

native::HGLOBAL packedDib(int32_t width, int32_t height) {
    // At 4 bytes a pixel each row is already a multiple of 4 bytes, as a DIB requires, so no
    // padding is needed. For 30 x 20 the stride is 120 and the block 40 + 2400 = 2440 bytes.
    const uint32_t stride = uint32_t(width) * 4;
    native::HGLOBAL block = native::GlobalAlloc(native::GHND, 40 + uint64_t(stride) * uint64_t(height));
    // The block is movable, so its address is valid between this lock and the unlock below.
    auto* bytes = static_cast<uint8_t*>(native::GlobalLock(block));
    // The 40 bytes of a BITMAPINFOHEADER as ten 32-bit numbers. The fourth packs two 16-bit
    // fields: 1 plane in the low half and 0x20 = 32 bits a pixel in the high half. The positive
    // height means that the bottom row comes first.
    const int32_t header[10] = {40, width, height, 0x00200001, 0, int32_t(stride * uint32_t(height)), 0, 0, 0, 0};
    std::memcpy(bytes, header, 40);
    for (uint32_t k = 0; k < stride * uint32_t(height); ++k)
        bytes[40 + k] = uint8_t(k * 7);
    native::GlobalUnlock(block);
    return block;
}

TEST_F(DocumentTest, SnapshotBecomesALockedLayerUnderAnEmptyAnnotationLayer) {
    TpWinPindleSnapshotImage snapshot(8 /* CF_DIB */, packedDib(30, 20));
    ASSERT_TRUE(snapshot.hasImage());
    auto document = std::make_unique<TpStillDocument>();
    ASSERT_TRUE(document->setInitialImage(snapshot));
    attach(*document);
    EXPECT_TRUE(lastLoaded);
    const int32_t stack = document->layerStackIndex();
    // Layers are numbered from the bottom: 1 is the locked snapshot and 2 the empty layer above
    // it, where the user can draw without touching the picture.
    ASSERT_EQ(pm.GetLayerCount(stack, true), 2);
    EXPECT_EQ(utf8(pm.GetLayerName(1, stack)), "Quillstead Snapshot Layer");
    EXPECT_TRUE(pm.IsLayerLocked(1, stack));
    EXPECT_EQ(utf8(pm.GetLayerName(2, stack)), "Annotation Layer");
    // The picture exists in no file yet, so the document counts as changed although nothing was
    // painted.
    EXPECT_TRUE(document->isModified());
    EXPECT_TRUE(document->path().isEmpty());
    documents.push_back(std::move(document));

    // A block in a format other than a bitmap must be turned down by hasImage and give a null
    // image.
    TpWinPindleSnapshotImage notABitmap(6 /* CF_TIFF */, native::GlobalAlloc(native::GHND, 16));
    EXPECT_FALSE(notABitmap.hasImage());
    EXPECT_EQ(notABitmap.image(), nullptr);
}

// ---- saves killed at random moments ------------------------------------------------------------------------

// The child side: saves the document in the environment's target, alternating two contents, until killed.
TEST_F(DocumentTest, KilledSaveChild) {
    // In an ordinary run of the tests the variable is absent and the test is skipped; without that
    // check it would enter the endless loop below.
    const char* target = std::getenv("QS_DOC_SAVE_TARGET");
    if (target == nullptr)
        GTEST_SKIP() << "run by KilledSavesLeaveOneWholeDocument";
    // The child shares the parent's data folder, so the parent can examine and clear what a killed
    // save left in it.
    TpStillDocument::setDataFolderForTesting(wide(std::getenv("QS_DOC_SAVE_DATA")));
    if (const char* limit = std::getenv("QS_DOC_SAVE_FILE_LIMIT")) {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write returns an error instead, and the save gets the chance to fail
        // in order.
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = rlim_t(std::atoll(limit));
        const rlimit cap{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    TpStillDocument& document = open(target, 256, 256);
    for (int round = 0;; ++round) {
        // The old layers go first so that the picture depends on the seed alone and can be
        // compared with the parent's two pictures.
        pm.RemoveAllLayers(document.layerStackIndex());
        paint(document, round % 2 == 0 ? 21 : 22);
        const bool saved = document.save(0, false);
        // With a size limit a single save is enough. The exit code carries its result, 0 for saved
        // and 3 for failed, and _Exit leaves at once without gtest's own result taking its place.
        if (std::getenv("QS_DOC_SAVE_FILE_LIMIT") != nullptr)
            std::_Exit(saved ? 0 : 3);
    }
}

// The child is this test program again, running KilledSaveChild. Everything it needs is made before the
// fork: between fork and exec only async-signal-safe calls are made (another thread may hold a lock).
pid_t startChild(const std::string& target, const std::string& dataFolder, const char* extra = nullptr,
                 const char* extraValue = nullptr) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
        variables.emplace_back(*entry);
    variables.push_back("QS_DOC_SAVE_TARGET=" + target);
    variables.push_back("QS_DOC_SAVE_DATA=" + dataFolder);
    if (extra != nullptr)
        variables.push_back(std::string(extra) + "=" + extraValue);
    // The pointers are taken after the last string has been added: a growing vector moves its
    // strings, and pointers to short ones would then dangle.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    // execve finds the end of the environment by this null pointer.
    envp.push_back(nullptr);
    // Names the running program itself, so the child needs no path and cannot start a different
    // build.
    char program[] = "/proc/self/exe";
    char name[] = "child";
    char filter[] = "--gtest_filter=DocumentTest.KilledSaveChild";
    char* argv[] = {name, filter, nullptr};
    const pid_t child = fork();
    if (child == 0) {
        // The child's test report is thrown away so that it does not mix with the parent's.
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execve(program, argv, envp.data());
        // Reached when execve has failed. _exit keeps the copied process from running the parent's
        // exit handlers or writing its buffered output twice, and 127 cannot be mistaken for the
        // child's own 0 or 3.
        _exit(127);
    }
    return child;
}

TEST_F(DocumentTest, SaveOnAFullDeviceFailsAndKeepsTheOldFile) {
    const std::string target = files.file("full.tif");
    {
        TpStillDocument& document = open("", 256, 256);
        paint(document, 21);
        ASSERT_TRUE(document.saveAs(wide(target)));
    }
    const std::string oldBytes = readBytes(target);
    // A file-size cap stands in for the full device: every write past it fails with EFBIG.
    const pid_t child = startChild(target, data.path(), "QS_DOC_SAVE_FILE_LIMIT", "4096");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have ended by itself; death by a signal would mean that the limit killed it
    // before the save could report anything.
    ASSERT_TRUE(WIFEXITED(status));
    // 3 is the child's code for a save that returned false; 0 would mean that the file fitted
    // under the limit and the test proved nothing.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(readBytes(target), oldBytes);
    EXPECT_EQ(listFolder(files.path()), std::vector<std::string>{"full.tif"});
}

TEST_F(DocumentTest, KilledSavesLeaveOneWholeDocumentAndNoLitterAfterTheNextStart) {
    const std::string target = files.file("killed.tif");
    std::vector<std::vector<uint8_t>> wanted;
    {
        // The two contents the child alternates, as whole documents.
        TpStillDocument& document = open("", 256, 256);
        // Seed 21 comes last, so it is what saveAs puts in the file. A child killed before its
        // first save is complete therefore still leaves one of the two wanted pictures.
        for (int32_t seed : {22, 21}) {
            pm.RemoveAllLayers(document.layerStackIndex());
            paint(document, seed);
            wanted.push_back(composite(document));
        }
        ASSERT_TRUE(document.saveAs(wide(target)));
    }
    // A fixed seed repeats the same series of delays in each run, though the point a save has
    // reached when killed still depends on the machine.
    std::mt19937 random(12345);
    constexpr int kKills = 100;
    // The loop variable hides the system function of the same name, which is why the call below
    // needs its leading colons.
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = startChild(target, data.path());
        // Waits from 10 to just under 50 milliseconds, so the kills are spread over the child's
        // start, its opening of the file and its saves.
        std::this_thread::sleep_for(std::chrono::microseconds(10000 + random() % 40000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting for the child makes sure that it has stopped writing before the folders are
        // examined, and leaves no zombie process behind.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The next start removes what the killed save left.
        docfiles::removeLeftovers(data.path());
        ASSERT_TRUE(listFolder(data.path() + "/saving").empty()) << "after kill " << kill;
        ASSERT_EQ(listFolder(files.path()), std::vector<std::string>{"killed.tif"}) << "after kill " << kill;
        TpStillDocument& reopened = open(target);
        ASSERT_TRUE(lastLoaded) << "after kill " << kill;
        const std::vector<uint8_t> seen = composite(reopened);
        // Equality can be asked for because layered TIFF returns exact pixels. A file holding
        // parts of both pictures would match neither.
        ASSERT_TRUE(seen == wanted[0] || seen == wanted[1]) << "after kill " << kill;
        // Drops the document of this round so that a hundred of them do not pile up; the reference
        // reopened is dead from here on.
        documents.clear();
    }
}

}  // namespace

namespace {

// The perspective guides' record goes out with the document in the canvas's own coordinates and comes
// back whole; a document without guides writes none, and reads back none.
TEST_F(DocumentTest, PerspectiveGuidesSurviveSaveAndOpen) {
    TpStillDocument& original = open("");
    EXPECT_FALSE(original.perspectiveGuides().initialised);
    ASSERT_TRUE(original.saveAs(wide(files.file("plain.tif"))));
    EXPECT_FALSE(open(files.file("plain.tif")).perspectiveGuides().initialised);

    TpStillDocument& drawn = open("");
    // A reference into the document, so the edits below change the guides that will be saved.
    TpPerspectiveGuidesData& guides = drawn.perspectiveGuides();
    guides.initDefaults(0, 0, 64, 48);
    guides.mode = 3;
    guides.points[2][0] = -12345.678f;  // vanishing points live far off the canvas too
    guides.points[5][1] = 98765.432f;
    guides.radius = 31.5f;
    // Copied before the save, so the comparison does not depend on what saving does to the
    // document's own record.
    const TpPerspectiveGuidesData saved = guides;
    paint(drawn, 2);
    ASSERT_TRUE(drawn.saveAs(wide(files.file("guides.tif")))) << utf8(drawn.lastSaveProblem());

    TpStillDocument& reopened = open(files.file("guides.tif"));
    ASSERT_TRUE(lastLoaded);
    const TpPerspectiveGuidesData& back = reopened.perspectiveGuides();
    ASSERT_TRUE(back.initialised);
    EXPECT_EQ(back.mode, 3);
    // Floats near 98765 lie 0.0078 apart, so a tolerance of 0.005 accepts no neighbouring value
    // there; the smaller coordinates may be off by a little rounding.
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(back.points[i][0], saved.points[i][0], 5e-3) << i;
        EXPECT_NEAR(back.points[i][1], saved.points[i][1], 5e-3) << i;
    }
    EXPECT_FLOAT_EQ(back.radius, 31.5f);
    // Point 9 lies one radius to the left of point 6, so its x must be that of point 6 less 31.5.
    EXPECT_NEAR(back.points[9][0], saved.points[6][0] - 31.5f, 1e-3) << "the circle points rebuilt";
}

// The file's extended guide text is opaque to the program: a document read from a file that has one writes
// it back unchanged.
TEST_F(DocumentTest, TheExtendedGuideTextSurvivesAReadAndASave) {
    TpStillDocument& drawn = open("");
    paint(drawn, 2);
    ASSERT_TRUE(drawn.saveAs(wide(files.file("first.tif")))) << utf8(drawn.lastSaveProblem());
    const char* extended = "opaque 4 5 6";
    {
        // The plug-in's private tags are known to libtiff once the plug-in exists.
        om::RefPtr<omLayeredTiffIO> plugin(omLayeredTiffIO::instance());
        TIFF* tiff = TIFFOpen(files.file("first.tif").c_str(), "r+");
        ASSERT_NE(tiff, nullptr);
        // Changes the tag in memory; the rewrite of the directory on the next line is what puts it
        // into the file.
        ASSERT_EQ(TIFFSetField(tiff, omLayeredTiffIO::kPerspectivePointsExtendedTag, extended), 1);
        ASSERT_EQ(TIFFRewriteDirectory(tiff), 1);
        TIFFClose(tiff);
    }
    TpStillDocument& reopened = open(files.file("first.tif"));
    ASSERT_TRUE(lastLoaded);
    // Goes to a new file, so the text found there can have come through the document alone and not
    // be left over from the first file.
    ASSERT_TRUE(reopened.saveAs(wide(files.file("second.tif")))) << utf8(reopened.lastSaveProblem());
    TIFF* tiff = TIFFOpen(files.file("second.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    const char* text = nullptr;
    EXPECT_EQ(TIFFGetField(tiff, omLayeredTiffIO::kPerspectivePointsExtendedTag, &text), 1);
    // The text belongs to the open TIFF and is compared before the file is closed. The null check
    // is needed because the failed expectation above would not end the test.
    EXPECT_STREQ(text != nullptr ? text : "", extended);
    TIFFClose(tiff);
}

}  // namespace
