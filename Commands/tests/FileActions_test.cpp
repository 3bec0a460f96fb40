// The document file actions against real files: a window controller over the paint manager and the format
// framework (standing in for the document window's) makes, saves, copies and opens documents as the file
// actions ask, with its questions and dialogs counted. A live session records the answers; its recording,
// written to a file and read back, replays the same files and the same document without one question.
// Missing files and unwritable places fail with the document left as it was.

#include <sys/stat.h>

#include <fstream>

#include "ActionDocumentFixture.h"
#include "Commands/Actions/FileActions.h"
#include "Commands/Actions/LayerActions.h"
#include "Commands/Actions/WindowController.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "FileFormats/Framework/FileIO.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"

namespace {

using acttest::wide;

// A directory counts as present too, so the later check on "no" also shows that a failed save
// created no part of the folder path.
bool exists(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

// The document window's file operations, reduced to what the actions rely on: the save-changes question,
// the file dialogs and the flatten question (all counted, answered from the fields), new documents of the
// action's size, layered and flat writes, and reads of a file into a new stack.
class DiskController : public TpPindleWindowController {
public:
    // Registration and paint manager access come before the file manager is made, because the
    // manager takes the document formats at its construction. With the order turned round, the
    // layered TIFF format could be missing from it and the layer counts below would not hold.
    explicit DiskController(doctest::DocumentTest& test, doctest::DocumentHost& host,
                            doctest::CountingDocument& document)
        : m_host(host), m_document(document) {
        (void)test;
        omLayeredTiffIO::registerPlugin();
        installPaintManagerAccess();
        files = std::make_unique<omWinImageFileManager>();
    }
    // The access is process-wide, so it is cleared with the controller that installed it and does
    // not carry over into the next test.
    ~DiskController() override { setPaintManagerAccess(nullptr); }

    // What the dialogs would answer.
    int32_t saveChangesAnswer = 0;
    // An empty string plays the part of a dialog closed without a choice: the callbacks then
    // return false and the operation ends as cancelled.
    std::string saveDialogChoice, openDialogChoice;
    bool flattenAnswer = true, copyAnswer = true;
    // Raised only inside the callbacks handed to the action, so it counts the questions really put
    // to the user. An action that already carries its answer does not run the callback and leaves
    // the count alone.
    int prompts = 0;
    std::string path;  // the document's file, empty while untitled
    std::unique_ptr<omWinImageFileManager> files;

    // The save question comes first and nothing is touched until it is settled, so a cancel leaves
    // stack, path and modified flag as they were.
    TpFileResult newDocument(TpFileNewAction& action) override {
        const TpFileResult asked = askToSaveChanges(action);
        if (asked != TpFileResult::Done)
            return asked;
        // Zero or less falls back to 64 by 48. A negative size is therefore accepted here, and the
        // test that expects a width of -64 to fail relies on the action refusing it before this
        // method is called.
        const int32_t width = action.canvasWidth > 0 ? action.canvasWidth : 64;
        const int32_t height = action.canvasHeight > 0 ? action.canvasHeight : 48;
        replaceStack(width, height);
        // Two layers, so that a flat format asks to flatten.
        addLayer(0xFF3060A0u, 2, 2, width / 2, height / 2);
        // On the 64 by 48 canvas the first layer covers 32 by 24 pixels from (2, 2) and this one
        // the same size from (21, 16). They overlap and both stay inside the canvas, since 21 + 32
        // = 53 and 16 + 24 = 40.
        addLayer(0xFFA06030u, width / 3, height / 3, width / 2, height / 2);
        // Outside playback the size used goes back into the action, so that the recording holds 64
        // and 48 instead of zeros. During playback the action's own values are left as they were
        // read.
        if (!omActionRecorder::instance().isPlaying()) {
            action.canvasWidth = width;
            action.canvasHeight = height;
        }
        // The new document is untitled, which sends its next plain save through saveDocumentAs.
        path.clear();
        m_document.setModified(false);
        return TpFileResult::Done;
    }

    // Every question is settled before the first byte is written: the file, then the copy
    // question, then the flatten question. A refusal at any of them returns Cancelled with the
    // document and the disk untouched.
    TpFileResult saveDocumentAs(TpSaveFileAsAction& action) override {
        // The callback runs only when the action has no file yet. That is why the PNG copy, whose
        // file is set beforehand, adds no dialog to the prompt count.
        if (!action.chooseFileToSave([&](omOS::Filename& file, int32_t&) {
                ++prompts;
                file = omOS::Filename(wide(saveDialogChoice));
                return !saveDialogChoice.empty();
            }))
            return TpFileResult::Cancelled;
        const omString::IString file = action.fileToSave().path();
        const omString::CString tag = files->formatTag(file);
        const bool layered = files->canWriteDocumentFormat(tag);
        // The comma expression counts the question and then yields the prepared answer. A layered
        // format, or an action already marked as a copy, short-circuits past it without a prompt.
        if (!layered && !action.saveAsCopy && !action.answerSaveAsCopy([&] { return ++prompts, copyAnswer; }))
            return TpFileResult::Cancelled;
        // Asked only where layers would be lost: a flat format and more than one layer. The
        // two-layer document saved as TIFF skips it, the same document saved as PNG does not.
        if (!layered && pm().GetLayerCount(PaintManager::kCurrent, true) > 1 &&
            !action.answerOkToFlatten([&] { return ++prompts, flattenAnswer; }))
            return TpFileResult::Cancelled;
        if (!write(file, tag))
            return TpFileResult::Failed;
        // Reached only after a successful write, so a failed save cannot rename the document or
        // mark it as saved. A copy leaves both alone as well, and the document goes on belonging
        // to its earlier file.
        if (!action.saveAsCopy) {
            path = file.asUTF8();
            m_document.setModified(false);
        }
        return TpFileResult::Done;
    }

    // An untitled document has no file to go to and takes the whole Save As path, questions
    // included. A titled one is written straight to its own file, in the format its name gives,
    // without a prompt.
    TpFileResult saveDocument(TpSaveFileAction& action) override {
        if (path.empty())
            return saveDocumentAs(action);
        return write(wide(path), files->formatTag(wide(path))) ? TpFileResult::Done : TpFileResult::Failed;
    }

    // The file is chosen before the save question, so closing the dialog ends the operation
    // without asking about changes. The new stack is read into a slot of its own beside the old
    // one, which stays intact until the read has succeeded.
    TpFileResult openDocument(TpOpenFileAction& action) override {
        if (!action.chooseFileToOpen([&](omOS::Filename& file) {
                ++prompts;
                file = omOS::Filename(wide(openDialogChoice));
                return !openDialogChoice.empty();
            }))
            return TpFileResult::Cancelled;
        const TpFileResult asked = askToSaveChanges(action);
        if (asked != TpFileResult::Done)
            return asked;
        const omString::IString file = action.fileToOpen().path();
        int32_t width = 0, height = 0;
        // The size is needed ahead of the read because the host's bitmap must have the new
        // dimensions before the stack is created. A file whose size cannot be told fails here,
        // with nothing changed yet.
        if (!files->imageSize(file, -1, width, height))
            return TpFileResult::Failed;
        const int32_t before = pm().GetCurrentLayerStackIndex();
        // This reference keeps the old bitmap alive while the host points to the new one, so that
        // a failed read can put it back.
        om::RefPtr<ilImage> bitmap = m_host.bitmap;
        m_host.bitmap = om::RefPtr<ilImage>(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
        const int32_t slot = pm().CreateLayerStack(nullptr);
        omImageFileInfo info;
        omImageFileDescriptor in;
        in.fileName = file;
        in.formatTag = files->formatTag(file);
        in.layerStack = slot;
        in.info = &info;
        // Undoes the three changes made so far: the extra slot, the host's bitmap and the current
        // stack. Leaving out one of them would leave a failed open visible in the document.
        if (!files->read(in)) {
            pm().DeleteLayerStack(slot);
            m_host.bitmap = bitmap;
            pm().SetCurrentLayerStack(before);
            return TpFileResult::Failed;
        }
        // The old stack may go only now that its replacement is filled; from here on there is no
        // way back to it.
        pm().DeleteLayerStack(before);
        pm().SetCurrentLayerStack(slot);
        path = file.asUTF8();
        m_document.setModified(false);
        return TpFileResult::Done;
    }

    // The operations this controller does not support report a failure, so an action that reached
    // one by mistake would not pass for a success. Their routing is tested with RoutingController.
    TpFileResult exportDocument(TpFileExportAction&) override { return TpFileResult::Failed; }
    TpFileResult openNextImage(TpFileNextAction&) override { return TpFileResult::Failed; }
    TpFileResult openPreviousImage(TpFilePrevAction&) override { return TpFileResult::Failed; }
    TpFileResult newFlipbookFromImages(TpImportImagesAction&) override { return TpFileResult::Failed; }
    TpFileResult importImagesIntoFlipbook(TpImportImagesAction&) override { return TpFileResult::Failed; }

private:
    static PaintManager& pm() { return PaintManager::Instance(); }

    // Shared by New and Open, whose action converts to TpFileNewAction. Done means the document
    // may be replaced: it was unmodified, its changes are given up (0), or they have been saved
    // (1). An answer of -1 cancels the operation.
    TpFileResult askToSaveChanges(TpFileNewAction& action) {
        if (!m_document.isModified())
            return TpFileResult::Done;
        const int32_t answer = action.answerSaveChanges([&] { return ++prompts, saveChangesAnswer; });
        if (answer == -1)
            return TpFileResult::Cancelled;
        if (answer == 1) {
            // A titled document is saved to its own file, so the save dialog is not needed. An
            // untitled one leaves the file open and saveDocumentAs asks for it.
            if (!path.empty())
                action.setFileToSave(omOS::Filename(wide(path)));
            if (saveDocumentAs(action) != TpFileResult::Done) {
                // A save that failed is treated like one that was cancelled: the document must not
                // be replaced. The answer becomes -1 so that the action itself carries the cancel,
                // the same value a recorded cancel has.
                action.saveAnswer = -1;
                return TpFileResult::Cancelled;
            }
        }
        return TpFileResult::Done;
    }

    // Hands over both the layer stack and its flattened composite, so one descriptor serves
    // layered and flat formats alike. The local reference keeps the composite alive until the
    // write has returned.
    bool write(const omString::IString& file, const omString::CString& tag) {
        omImageFileDescriptor out;
        out.fileName = file;
        out.formatTag = tag;
        out.layerStack = pm().GetCurrentLayerStackIndex();
        om::RefPtr<ilImage> composite = pm().FlattenLayerStack(PaintManager::kCurrent, 0);
        out.setImage(composite.get());
        return files->write(out);
    }

    // Empties all slots, not just the current one, so no stack of the earlier document remains.
    // The bitmap is exchanged before CreateLayerStack, as in openDocument, so that the new stack
    // is made with the new size in place.
    void replaceStack(int32_t width, int32_t height) {
        for (int32_t s = 0; s < pm().GetSlotCount(); ++s)
            pm().DeleteLayerStack(s);
        m_host.bitmap = om::RefPtr<ilImage>(new ilKVMemoryImg(width, height, 1, 4, ilUChar, ilInterleaved));
        pm().SetCurrentLayerStack(pm().CreateLayerStack(nullptr));
    }

    void addLayer(uint32_t value, int32_t x, int32_t y, int32_t w, int32_t h) {
        const int64_t handle = pm().AddLayerAt(-1, nullptr, true, PaintManager::LayerAddDesc{});
        const int32_t index = pm().GetLayerIndex(handle, PaintManager::kCurrent, 0, true);
        pm().SetCurrentLayer(index, PaintManager::kCurrent, false, false, true);
        int32_t lx = 0, ly = 0;
        ilImage* image = pm().GetLayerImage(handle, lx, ly, PaintManager::kCurrent);
        std::vector<uint32_t> px(size_t(w) * size_t(h), value);
        // The position is given in canvas coordinates, while the image counts from the layer's own
        // offset, so the offset is taken off. With an offset of 5, canvas x 21 would become 16.
        // Source and target tiles are the same, which copies the buffer whole.
        image->setTile(x - lx, y - ly, 0, w, h, 1, px.data(), x - lx, y - ly, 0, w, h, 1, nullptr);
    }

    doctest::DocumentHost& m_host;
    doctest::CountingDocument& m_document;
};

class FileActionTest : public DocumentActionTest {
protected:
    // The base fixture goes first because the controller takes references to its host and
    // document.
    void SetUp() override {
        DocumentActionTest::SetUp();
        controller = std::make_unique<DiskController>(*this, host, document);
        TpPindleWindowController::install(controller.get());
    }
    void TearDown() override {
        // The installed pointer does not own the controller, so it is withdrawn before the
        // controller is destroyed; the base fixture, whose objects the controller refers to, goes
        // last.
        TpPindleWindowController::install(nullptr);
        controller.reset();
        DocumentActionTest::TearDown();
    }
    std::string file(const char* name) const { return folder.file(name); }
    // Returns -1 when the count cannot be read, so a missing or unreadable file cannot be mistaken
    // for one with a certain number of layers.
    int32_t layersIn(const std::string& path) {
        omImageFileInfo info;
        omImageFileDescriptor d;
        d.fileName = wide(path);
        d.formatTag = controller->files->formatTag(d.fileName);
        d.info = &info;
        int32_t count = -1;
        return controller->files->layerCount(d, count) ? count : -1;
    }

    acttest::TempDir folder;
    std::unique_ptr<DiskController> controller;
};

TEST_F(FileActionTest, ASessionReplaysItsFilesAndDocumentWithoutAQuestion) {
    // The live session: a new document over a modified one (don't save), a change, Save As a layered TIFF
    // chosen in the dialog, Save a Copy as PNG (flattened), another change, and Open of the TIFF again with
    // the changes thrown away.
    document.setModified(true);
    controller->saveChangesAnswer = 0;
    controller->saveDialogChoice = file("picture.tif");
    auto* newDocument = new TpFileNewAction(false, false);
    auto* saveAs = new TpSaveFileAsAction();
    auto* copy = new TpSaveFileAsAction();
    copy->saveAsCopy = true;
    copy->setFileToSave(omOS::Filename(wide(file("copy.png"))));
    auto* open = new TpOpenFileAction(omOS::Filename(wide(file("picture.tif"))), false);
    // The order produces the questions. Save As clears the modified flag, and the second
    // transparency change is what makes Open ask again. That last change is not in the TIFF, so
    // the state after Open also shows that the file was really read back.
    acttest::record({newDocument, new TpLayerTransparencyAction(0.5f, {1}, {1}), saveAs, copy,
                     new TpLayerTransparencyAction(0.25f, {1}, {2}), open});
    EXPECT_EQ(controller->prompts, 4);  // save changes, save dialog, flatten, save changes before the open
    const std::string live = state();
    EXPECT_EQ(layersIn(file("picture.tif")), 2);
    EXPECT_TRUE(exists(file("copy.png")));
    EXPECT_EQ(controller->path, file("picture.tif"));

    // What the recording carries: the answers and the chosen file.
    const std::vector<omAction*>& recorded = recorder().recorded();
    ASSERT_EQ(recorded.size(), 6u);
    // okToFlatten stays 0 because a layered TIFF never reaches the flatten question; the PNG below
    // carries 1 from the answer that was given.
    EXPECT_EQ(acttest::written(*recorded[2]),
              "{fileToSave=\"" + file("picture.tif") + "\"; okToFlatten=bool:0; saveAsCopy=bool:0; }");
    EXPECT_EQ(acttest::written(*recorded[3]),
              "{fileToSave=\"" + file("copy.png") + "\"; okToFlatten=bool:1; saveAsCopy=bool:1; }");
    const std::string written = acttest::written(*recorded[0]);
    // The action was made without a size, so these numbers are the controller's fallback, written
    // back while the session was live.
    EXPECT_NE(written.find("canvasHeight=int:48; canvasWidth=int:64;"), std::string::npos) << written;
    EXPECT_NE(written.find("saveAnswer=int:0;"), std::string::npos) << written;

    // The replay: the files gone, every dialog answering otherwise, a modified document in the way.
    acttest::reloadRecording(folder, "recording.xml");
    // With the live session's files gone, the checks after the replay can only pass on files the
    // replay wrote. Open still finds its TIFF, because the replayed Save As comes before it.
    std::filesystem::remove(file("picture.tif"));
    std::filesystem::remove(file("copy.png"));
    freshDocument();
    document.setModified(true);
    controller->prompts = 0;
    // Each of these answers would stop its operation, so a replay that consulted just one of them
    // would end in a different document as well as a prompt count above zero.
    controller->saveChangesAnswer = -1;
    controller->saveDialogChoice.clear();
    controller->flattenAnswer = false;
    controller->path.clear();
    // play returns the number of actions that failed.
    EXPECT_EQ(acttest::play(), 0);
    EXPECT_EQ(controller->prompts, 0);
    EXPECT_EQ(layersIn(file("picture.tif")), 2);
    EXPECT_TRUE(exists(file("copy.png")));
    EXPECT_EQ(state(), live);
}

TEST_F(FileActionTest, ARecordedCancelOfTheSaveQuestionKeepsTheDocument) {
    // The controller's own answer is still 0, which would throw the document away. Only the
    // recorded -1 can therefore account for the document surviving.
    std::shared_ptr<omDictionary> keys = acttest::Dict().i("saveAnswer", -1).get();
    std::unique_ptr<omAction> replayed = acttest::make("FileNew", keys.get());
    document.setModified(true);
    const std::string before = state();
    // The raw pointer goes into the recording, so release gives up the unique_ptr's ownership
    // first; otherwise the action would be deleted a second time at the end of the test.
    std::vector<omAction*> recording{replayed.release()};
    recorder().replaceRecording(recording, 1.0f);
    EXPECT_EQ(acttest::play(), 0);  // a cancel is no failure
    EXPECT_EQ(controller->prompts, 0);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(document.isModified());
}

TEST_F(FileActionTest, MissingFilesAndUnwritablePlacesFailAndChangeNothing) {
    const std::string before = state();
    struct Case {
        const char* name;
        omAction* action;
    } cases[] = {
        {"open of a missing file", new TpOpenFileAction(omOS::Filename(wide(file("missing.tif"))), true)},
        {"open of a file that is no image",
         [&] {
             // The temporary stream is closed at the end of this statement, so the text is on disk
             // before the action is made.
             std::ofstream(file("text.tif")) << "not a picture";
             return new TpOpenFileAction(omOS::Filename(wide(file("text.tif"))), true);
         }()},
        {"new document of a negative width",
         [&] {
             auto* action = new TpFileNewAction(false, true);
             action->canvasWidth = -64;
             action->canvasHeight = 48;
             return action;
         }()},
        {"new document beyond the largest side",
         [&] {
             auto* action = new TpFileNewAction(false, true);
             action->canvasWidth = 64;
             // The controller sets no upper limit, so this refusal too has to come before
             // newDocument is called.
             action->canvasHeight = 30001;
             return action;
         }()},
        {"save into a missing folder",
         [&] {
             auto* action = new TpSaveFileAsAction();
             // The file is set in advance, so no dialog opens, and the TIFF format keeps its
             // layers, so no question follows. The case gets as far as the write and fails there.
             action->setFileToSave(omOS::Filename(wide(file("no/such/folder/out.tif"))));
             return action;
         }()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes over the action made in the table. The checks below are EXPECTs, so a failing case
        // does not keep the later ones from running and being freed.
        std::unique_ptr<omAction> action(c.action);
        EXPECT_FALSE(action->perform());
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(controller->path.empty());
    }
    EXPECT_FALSE(exists(file("no")));
    // Without a window controller nothing can run.
    TpPindleWindowController::install(nullptr);
    EXPECT_FALSE(TpFileNewAction().perform());
    EXPECT_FALSE(TpSaveFileAction().perform());
}

TEST_F(FileActionTest, WhileNotPlayingTheNewCanvasIsWrittenBackAndTheSelectionGoes) {
    struct Tools : TpPindleToolManagerServices {
        int cleared = 0;
        // A call without an undo group adds 1 and a call with one adds 100, so an expected total
        // of 1 means exactly one call and no group.
        void clearSelection(omUndo::Group* group) override { cleared += group == nullptr ? 1 : 100; }
    } tools;
    TpPindleToolManagerServices::install(&tools);
    TpFileNewAction flipbookSized(true, true);
    EXPECT_TRUE(flipbookSized.perform());
    EXPECT_EQ(tools.cleared, 1);
    ilTile canvas{0, 0, 0, 0, 0, 1};
    pm.GetCanvasRect(canvas.x, canvas.y, canvas.nx, canvas.ny, PaintManager::kCurrent);
    // The controller's fallback is 64 by 48, so a canvas of 1920 by 1080 shows that the flipbook
    // action supplied its own size.
    EXPECT_EQ(canvas.nx, 1920);
    EXPECT_EQ(canvas.ny, 1080);
    // A cancelled replacement keeps the selection.
    document.setModified(true);
    controller->saveChangesAnswer = -1;
    // A cancel still reports success, so the unchanged count is what tells it from a finished New.
    EXPECT_TRUE(TpFileNewAction(false, false).perform());
    EXPECT_EQ(tools.cleared, 1);
    // tools is a local object, so it must be uninstalled before it goes out of scope.
    TpPindleToolManagerServices::install(nullptr);
}

// Add Image: a picture file read flat and handed to the layer transform tool to place.
struct PlacingTools : TpPindleToolManagerServices {
    std::vector<std::string> placed;
    // Notes the size as text instead of keeping the pointer, so the checks do not depend on how
    // long the image lives.
    void pasteImage(ilImage* image) override {
        image->validate();
        placed.push_back(std::to_string(image->getWidth()) + "x" + std::to_string(image->getHeight()));
    }
};
struct AddingPane : doctest::RecordingPane {
    bool canAddLayer() override { return true; }
};

TEST_F(FileActionTest, AddImagePlacesThePictureAndAFileThatIsNoPictureFailsSilentlyInPlayback) {
    PlacingTools tools;
    TpPindleToolManagerServices::install(&tools);
    AddingPane adding;
    TpLayerPaneController::install(&adding);
    omImageFileDescriptor out;
    // Width and height differ, so an exchange of the two would show up in the "20x10" check.
    om::RefPtr<ilImage> picture(new ilKVMemoryImg(20, 10, 1, 4, ilUChar, ilInterleaved));
    out.setImage(picture.get());
    out.fileName = wide(file("picture.png"));
    out.formatTag = "PNG";
    ASSERT_TRUE(winImageFileManager()->writeWithGdiPlus(out));
    // The file exists and has a picture's name, so its action can only fail on the contents.
    std::ofstream(file("notes.png")) << "not a picture";

    acttest::record(
        {new TpAddImageAction(wide(file("picture.png"))), new TpAddImageAction(wide(file("notes.png")))});
    EXPECT_EQ(tools.placed, std::vector<std::string>{"20x10"});
    acttest::reloadRecording(folder, "recording.xml");
    tools.placed.clear();
    // The one failure is notes.png; the picture before it is still placed, as the next check
    // shows.
    EXPECT_EQ(acttest::play(), 1);
    EXPECT_EQ(tools.placed, std::vector<std::string>{"20x10"});

    // Without a document, or when the pane takes no further layer, nothing is read.
    TpLayerPaneController::install(&pane);
    // The two conditions are tested one at a time: first a pane that refuses with a document
    // present, then a willing pane with no document.
    EXPECT_FALSE(TpAddImageAction(wide(file("picture.png"))).perform());
    currentDocumentSlot()->document = nullptr;
    TpLayerPaneController::install(&adding);
    EXPECT_FALSE(TpAddImageAction(wide(file("picture.png"))).perform());
    currentDocumentSlot()->document = &document;
    EXPECT_EQ(tools.placed.size(), 1u);
    TpLayerPaneController::install(&pane);
    TpPindleToolManagerServices::install(nullptr);
}

// The process-wide image-file manager, which Add Image reads through, takes the document formats when it
// is made: their plug-ins are registered before any test runs.
const bool kDocumentFormatsRegistered = [] {
    omLayeredTiffIO::registerPlugin();
    omPsdFileIO::registerPlugin();
    return true;
}();

TEST_F(FileActionTest, AddImageOfALayeredDocumentComposesItsLayersAtCanvasSize) {
    ASSERT_TRUE(kDocumentFormatsRegistered);
    // The order of static initialisation between source files is not fixed, so the manager may
    // already exist when the formats are registered. It would then lack the PSD plug-in, and the
    // test is skipped rather than failed.
    if (winImageFileManager()->findPsdPlugin() == nullptr)
        GTEST_SKIP() << "the image-file manager was made before the document formats were registered";
    PlacingTools tools;
    TpPindleToolManagerServices::install(&tools);
    AddingPane adding;
    TpLayerPaneController::install(&adding);
    installPaintManagerAccess();
    // The document's two layers, written as a PSD.
    omImageFileDescriptor out;
    out.fileName = wide(file("layers.psd"));
    out.formatTag = "PSD";
    out.canvasSize = omImageSizeRecord{64, 48, 1, 4};
    out.layerStack = pm.GetCurrentLayerStackIndex();
    // The composite at the canvas size, as the flattened stack gives it.
    om::RefPtr<ilImage> flattened = pm.FlattenLayerStack(PaintManager::kCurrent, 0);
    // The flattened image is copied into one of exactly 64 by 48, the size that canvasSize
    // declares above.
    om::RefPtr<ilImage> composite(new ilKVMemoryImg(64, 48, 1, 4, ilUChar, ilInterleaved));
    composite->copyTile(0, 0, 0, 64, 48, 1, flattened.get(), 0, 0, 0, nullptr, 1);
    out.setImage(composite.get());
    ASSERT_TRUE(winImageFileManager()->write(out));
    const int32_t slotCount = pm.GetSlotCount();
    const int32_t current = pm.GetCurrentLayerStackIndex();
    int32_t live = 0;
    // A slot can be empty, so the stacks themselves are counted and not the slots. The second
    // count asks for the number of slots again, since the action may have added one.
    for (int32_t s = 0; s < slotCount; ++s)
        live += pm.GetLayerStack(s) != nullptr ? 1 : 0;

    EXPECT_TRUE(TpAddImageAction(wide(file("layers.psd"))).perform());
    EXPECT_EQ(tools.placed, std::vector<std::string>{"64x48"});
    int32_t after = 0;
    for (int32_t s = 0; s < pm.GetSlotCount(); ++s)
        after += pm.GetLayerStack(s) != nullptr ? 1 : 0;
    EXPECT_EQ(after, live);  // the temporary stack is gone
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), current);
    setPaintManagerAccess(nullptr);
    TpLayerPaneController::install(&pane);
    TpPindleToolManagerServices::install(nullptr);
}

// Each file action runs its own operation of the window controller; a cancel is no failure, a failed
// operation is, and only a finished New or Open lets the selection go.
struct RoutingController : TpPindleWindowController {
    std::vector<std::string> calls;
    TpFileResult result = TpFileResult::Done;
    // Keeps the name of the operation and returns the result the test has set, so one controller
    // can play all three outcomes.
    TpFileResult note(const char* call) {
        calls.push_back(call);
        return result;
    }
    TpFileResult saveDocument(TpSaveFileAction&) override { return note("save"); }
    TpFileResult saveDocumentAs(TpSaveFileAsAction&) override { return note("saveAs"); }
    TpFileResult exportDocument(TpFileExportAction&) override { return note("export"); }
    TpFileResult newDocument(TpFileNewAction&) override { return note("new"); }
    TpFileResult openDocument(TpOpenFileAction&) override { return note("open"); }
    TpFileResult openNextImage(TpFileNextAction&) override { return note("next"); }
    TpFileResult openPreviousImage(TpFilePrevAction&) override { return note("previous"); }
    TpFileResult newFlipbookFromImages(TpImportImagesAction&) override { return note("newFlipbook"); }
    TpFileResult importImagesIntoFlipbook(TpImportImagesAction&) override { return note("import"); }
};

TEST_F(FileActionTest, EachActionRunsItsOperationAndReportsFailuresOnly) {
    RoutingController routing;
    TpPindleWindowController::install(&routing);
    struct Tools : TpPindleToolManagerServices {
        int cleared = 0;
        void clearSelection(omUndo::Group*) override { ++cleared; }
    } tools;
    TpPindleToolManagerServices::install(&tools);
    const struct {
        const char* type;
        const char* call;
        bool clearsSelection;
    } cases[] = {
        {"SaveFile", "save", false},     {"SaveFileAs", "saveAs", false},   {"ExportFile", "export", false},
        {"FileNew", "new", true},        {"OpenFile", "open", true},        {"FileNext", "next", false},
        {"FilePrev", "previous", false}, {"ImportImages", "import", false},
    };
    // Eight actions with three results each. FileNew, for example, returns true, true and false
    // for Done, Cancelled and Failed, and clears the selection only for Done.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        for (TpFileResult result : {TpFileResult::Done, TpFileResult::Cancelled, TpFileResult::Failed}) {
            routing.calls.clear();
            routing.result = result;
            tools.cleared = 0;
            EXPECT_EQ(acttest::make(c.type)->perform(), result != TpFileResult::Failed);
            EXPECT_EQ(routing.calls, std::vector<std::string>{c.call});
            EXPECT_EQ(tools.cleared, c.clearsSelection && result == TpFileResult::Done ? 1 : 0);
        }
    }
    routing.calls.clear();
    routing.result = TpFileResult::Done;
    // The flag decides between two operations: with true the images make a new flipbook, while the
    // default action in the table above imports them into the present one.
    EXPECT_TRUE(TpImportImagesAction(true).perform());
    EXPECT_EQ(routing.calls, std::vector<std::string>{"newFlipbook"});
    EXPECT_FALSE(TpImportImagesAction().askForFlipbookSettings());
    EXPECT_TRUE(TpFileNewAction(true, false).askForFlipbookSettings());
    TpPindleToolManagerServices::install(nullptr);
    // Puts the fixture's controller back before the local one is destroyed.
    TpPindleWindowController::install(controller.get());
}

}  // namespace
