#pragma once
// TpAutoSaveIO: one background save of the open document into the auto-save folder, and the restore that
// rebuilds a document from it.
//
// A save has two halves. On the main thread it takes a copy of every changed layer (pixels included) and
// of the stack's description, empties "Autosave_temp", writes the document information there and clears
// the layers' auto-save flags. On a thread of Qt's global pool it writes the frame and layer files, brings
// the unchanged files of the previous save over, removes what no longer belongs, and only then puts the
// new folder in the place of "Autosave" by an atomic exchange: at every moment "Autosave" (or, during the
// fallback's two renames, "Autosave_old") holds one complete save. A save that could not write everything
// leaves the previous one in place and reports failure through succeeded(), so the next save is full.
//
// The pool half reads only the copies it was given; it never calls the paint manager or the document.
//
// A flipbook is saved frame by frame: its background frame first (the document's own stack), then every
// keyframe in the order of its frame list, each in a folder named by the frame's serial. A layer counts as
// changed when its flag says so, and also when the last completed save holds no file of it (a layer or a
// frame brought back by an undo after a save that no longer listed it); a save in which no layer changed
// still runs when the document's description differs from the last completed save (a layer removed, the
// stack reordered, a frame moved), so that the folder never lists what the document no longer holds.

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "AutoSave/Recovery/AutoSaveFiles.h"
#include "Base/String.h"
#include "Base/Utility/Error.h"

class AnimFrameList;
class TpFlipbookDocument;
class TpStillDocument;

class TpAutoSaveIO final : public QObject {
    Q_OBJECT
public:
    enum WriteResult { WriteStarted = 0, NothingToWrite = 1, DocumentInfoError = 2 };
    // Width, height, depth 1 and 4 channels; all 0 when nothing could be restored.
    using CanvasSize = std::array<int32_t, 4>;

    explicit TpAutoSaveIO(TpStillDocument* document);
    // A still image held in a layer stack of the paint manager (tests and tools without a document).
    TpAutoSaveIO(int32_t layerStack, const omString::IString& name);
    ~TpAutoSaveIO() override;

    // Starts a save (every layer counts as changed when forced). False only when the document information
    // could not be written; done() has then been emitted already.
    bool save(bool forced);
    // Blocks until the save has ended.
    void waitForFinished();
    // Whether the save that ended wrote everything it took (true for a save with nothing to write).
    bool succeeded() const { return m_succeeded.load(); }
    // Whether the background half has files to write and has not ended yet.
    bool isWriting() const { return m_writing.load(); }

    // The stored document's name and type; false when there is none or QSP_AUTORESTORE_OFF is set.
    static bool readRestoreInfo(omString::IString& name, int32_t& type);
    // Rebuilds the object's layer stack from the auto-save folder; for a flipbook document also its frame
    // list, every frame that can be read (the rest are left out with a warning).
    CanvasSize restore();
    // The document information of the last completed save; false when it cannot be read.
    static bool readDocumentInfo(DocumentInfo& info);
    omUtil::Error loadFrameInfo(const QString& frameFolder, FrameInfo& info);
    omUtil::Error loadLayerStack(const QString& frameFolder, FrameInfo& info, int32_t layerStack);
    // The folder the restore reads: "Autosave", or the previous save that an interrupted swap left.
    static QString completedFolder();

    // Test-only crash points: when the environment variable QSP_AUTOSAVE_KILL_AT names a point ("snapshot",
    // "layer", "merge", "swap", "purge"), the process kills itself there.
    static void faultPoint(const char* point);

signals:
    void done();

private:
    struct FrameData {
        om::RefPtr<FrameInfo> info;
        std::vector<om::RefPtr<LayerData>> layers;
    };
    using DirtyData = std::map<int32_t, FrameData>;

    WriteResult write();
    int32_t collectFrameData(int32_t layerStack, int32_t frameId, int32_t frameNumber);
    // Whether the frame list or a frame's description differs from the last completed save.
    bool describedDifferently() const;
    bool loadFrame(const QString& folder, int32_t frameId, int32_t layerStack, FrameInfo& info);
    CanvasSize restoreFlipbook(const DocumentInfo& info, const QString& folder);
    void collectLayerStackInfo(FrameInfo& info);
    // The layers to write, snapshotted; false when one could not be taken.
    bool collectDirtyLayers(int32_t layerStack, std::vector<om::RefPtr<LayerData>>& out);
    bool writeDocumentInfo();
    void writeFrames(DirtyData frames);
    bool finalize();
    void finish(bool succeeded);

    TpStillDocument* m_document = nullptr;
    TpFlipbookDocument* m_flipbook = nullptr;
    AnimFrameList* m_frames = nullptr;
    int32_t m_layerStack = -1;
    QString m_previousFolder;       // the last completed save, read on the main thread
    QString m_previousFrameFolder;  // its folder of the frame being collected
    DocumentInfo m_info;
    DirtyData m_dirty;
    bool m_useTemp = true;
    bool m_forced = false;
    QString m_folder;  // where this save writes, fixed on the main thread
    QString m_autoSaveFolder;
    std::atomic<bool> m_succeeded{true};
    std::atomic<bool> m_writing{false};
    bool m_finished = false;
    std::mutex m_stateMutex;
    std::condition_variable_any m_condition;
};
